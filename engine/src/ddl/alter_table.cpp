// ALTER TABLE: columns added, modified and dropped, constraints, segment attributes and
// partitions; RENAME.
#include "catalog/segments.h"
#include "ddl/executors.h"
#include "exec/temptables.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "runtime/values.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace orv::engine::ddl {

void rename(DdlContext& cx, int ownerId, const ObjectRow& obj, const std::string& newName,
            int offset) {
    if (ownerId != cx.state.userId && !cx.state.has("ALTER ANY TABLE"))
        throw OraError(1031, "insufficient privileges", offset);
    if (cx.catalog.findObject(ownerId, newName))
        throw OraError(955, "name is already used by an existing object", offset);
    cx.write.renameObject(obj.id, newName);
    cx.write.touchObject(obj.id, dateToStorage(nowLocal()));
}

namespace {

// ALTER TABLE DROP CONSTRAINT name
void dropNamedConstraint(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj) {
    int conId = 0;
    {
        Stmt k(cx.db, "SELECT id FROM orv_con WHERE obj=? AND name=?");
        k.bind(1, obj.id).bind(2, st.newName);
        if (!k.step())
            throw OraError(2443, "Cannot drop constraint  - nonexistent constraint",
                           st.newNameOffset);
        conId = int(k.integer(0));
    }
    try {
        dropKeyOrNotNull(cx, st, obj, constraintInfo(cx, conId));
    } catch (OraError& e) {
        if (e.offset() < 0) throw OraError(e.code(), e.text(), st.newNameOffset);
        throw;
    }
}

// ALTER TABLE DROP COLUMN: not a partitioning column, nor one a key or an index uses
void dropColumns(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj) {
    const std::string table = quoteIdent(obj.storage);
    std::set<std::string> gone(st.dropColumns.begin(), st.dropColumns.end());
    if (gone.size() >= obj.columns.size())
        throw OraError(12983, "cannot drop all columns in a table", st.dropColumnOffsets[0]);
    gone.clear();
    for (size_t i = 0; i < st.dropColumns.size(); ++i) {
        const std::string& c = st.dropColumns[i];
        const int coff = st.dropColumnOffsets[i];
        bool known = false;
        for (const auto& col : obj.columns)
            if (col.name == c) known = true;
        if (!known) throw OraError(904, "\"" + c + "\": invalid identifier", coff);
        Stmt pk(cx.db, "SELECT 1 FROM orv_partkey WHERE obj=? AND name=?");
        pk.bind(1, obj.id).bind(2, c);
        if (pk.step()) throw OraError(12984, "cannot drop partitioning column", coff);
        Stmt k(cx.db, "SELECT count(*) FROM orv_ccol cc JOIN orv_con k ON k.id = cc.con "
                      "WHERE k.obj=? AND cc.name=? AND NOT (k.type='C' AND "
                      "k.search_condition LIKE '% IS NOT NULL')");
        k.bind(1, obj.id).bind(2, c);
        k.step();
        Stmt x(cx.db, "SELECT count(*) FROM orv_icol ic JOIN orv_ind i ON i.obj = ic.obj "
                      "WHERE i.tab=? AND ic.name=?");
        x.bind(1, obj.id).bind(2, c);
        x.step();
        // keys and indexes on the column are not dropped with it yet
        if (k.integer(0) > 0 || x.integer(0) > 0)
            throw OraError(3001, "unimplemented feature", coff);
        gone.insert(c);
    }
    for (const auto& c : gone) {
        exec(cx.db, "ALTER TABLE " + table + " DROP COLUMN " + quoteIdent(c));
        cx.write.dropColumn(obj.id, c);
    }
    cx.write.renumberColumns(obj.id);
}

// ALTER TABLE MODIFY: default, nullability, and a type or size the stored values still fit
void modifyColumns(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj) {
    const std::string table = quoteIdent(obj.storage);
    for (const auto& c : st.columns) {
        const ColumnRow* old = nullptr;
        for (const auto& col : obj.columns)
            if (col.name == c.name) old = &col;
        if (!old) throw OraError(904, "\"" + c.name + "\": invalid identifier", c.offset);
        const std::string col = quoteIdent(c.name);
        auto count = [&](const std::string& where) {
            Stmt n(cx.db, "SELECT count(*) FROM " + table + " WHERE " + where);
            n.step();
            return n.integer(0);
        };
        if (c.hasDefault) {
            cx.write.setColumnDefault(obj.id, c.name, c.defaultSql);
        }
        if (c.nullability) modifyNullability(cx, c, obj);
        if (c.type.empty()) continue;
        std::string type = c.type;
        if (type == "INTEGER" || type == "INT" || type == "SMALLINT") type = "NUMBER";
        const bool hasValues = count(col + " IS NOT NULL") > 0;
        if (affinity(type) != affinity(old->type) || (type == "CHAR") != (old->type == "CHAR")) {
            if (hasValues)
                throw OraError(1439, "column to be modified must be empty to change datatype",
                               c.typeOffset);
            // the stored form of the column cannot change in place yet
            throw OraError(3001, "unimplemented feature", c.typeOffset);
        }
        int length = old->length, precision = old->precision, scale = old->scale;
        bool hasPrecision = old->hasPrecision, hasScale = old->hasScale;
        if (type == "NUMBER") {
            hasPrecision = c.hasPrecision && c.precision > 0;
            hasScale = c.hasScale;
            precision = c.precision;
            scale = c.scale;
            const bool narrower =
                (hasPrecision && (!old->hasPrecision || precision < old->precision)) ||
                scale < old->scale;
            if (narrower && hasValues)
                throw OraError(1440,
                               "column to be modified must be empty to decrease precision or "
                               "scale",
                               c.typeOffset);
        } else if (type == "VARCHAR2" || type == "NVARCHAR2" || type == "VARCHAR" ||
                   type == "RAW" || type == "CHAR") {
            length = c.length;
            if (type == "CHAR" && length != old->length && hasValues)
                throw OraError(3001, "unimplemented feature", c.typeOffset); // re-padding
            if (length < old->length &&
                count("length(CAST(" + col + " AS BLOB)) > " + std::to_string(length)) > 0)
                throw OraError(1441, "cannot decrease column length because some value is too big",
                               c.typeOffset);
        } else if (type != old->type) {
            if (hasValues)
                throw OraError(1439, "column to be modified must be empty to change datatype",
                               c.typeOffset);
        }
        if (type == "VARCHAR") type = "VARCHAR2";
        ColumnRow shape;
        shape.type = type;
        shape.length = length;
        shape.precision = precision;
        shape.hasPrecision = hasPrecision;
        shape.scale = scale;
        shape.hasScale = hasScale;
        cx.write.setColumnType(obj.id, c.name, shape);
    }
}

// ALTER TABLE ADD: existing rows take the default, as the server fills them
void addColumns(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj) {
    const std::string table = quoteIdent(obj.storage);
    int colNo = int(obj.columns.size());
    for (const auto& c : st.columns) {
        for (const auto& col : obj.columns)
            if (col.name == c.name)
                throw OraError(1430, "column being added already exists in table", c.offset);
        if (colNo >= 1000)
            throw OraError(1792, "maximum number of columns in a table or view is 1000", c.offset);
        // existing rows take the default, as the server fills them
        Value fill;
        if (!c.defaultSql.empty()) {
            auto q = cx.prepare("SELECT " + c.defaultSql + " FROM DUAL");
            q->execute();
            if (q->fetch()) fill = q->value(0);
        }
        if (c.notNull && fill.isNull()) {
            Stmt n(cx.db, "SELECT EXISTS (SELECT 1 FROM " + table + ")");
            n.step();
            if (n.integer(0))
                throw OraError(1758, "table must be empty to add mandatory (NOT NULL) column",
                               c.offset);
        }
        std::string type = c.type;
        int length = c.length;
        if (type == "INTEGER" || type == "INT" || type == "SMALLINT") type = "NUMBER";
        if (type == "NUMBER" || type == "FLOAT")
            length = 22;
        else if (type == "DATE")
            length = 7;
        else if (type == "TIMESTAMP")
            length = 11;
        else if (type == "CLOB" || type == "BLOB" || type == "NCLOB")
            length = 4000;
        exec(cx.db,
             "ALTER TABLE " + table + " ADD COLUMN " + quoteIdent(c.name) + " " + affinity(type));
        if (!fill.isNull()) {
            Stmt u(cx.db, "UPDATE " + table + " SET " + quoteIdent(c.name) + " = ?");
            if (auto* i = std::get_if<std::int64_t>(&fill.v))
                u.bind(1, (long long)*i);
            else if (auto* d = std::get_if<double>(&fill.v))
                sqlite3_bind_double(u.handle(), 1, *d);
            else if (auto* t = std::get_if<std::string>(&fill.v))
                u.bind(1, *t);
            else if (auto* dt = std::get_if<DateTime>(&fill.v))
                u.bind(1, dateToStorage(*dt));
            u.run();
        }
        ColumnRow row;
        row.colNo = ++colNo;
        row.name = c.name;
        row.type = type;
        row.length = length;
        row.hasPrecision = c.hasPrecision && c.precision > 0;
        row.precision = c.precision;
        row.scale = c.scale;
        row.hasScale = c.hasScale;
        // added nullable, then made NOT NULL as MODIFY does (SQLite cannot add a NOT NULL column
        // in place); the rows hold the default by then
        row.nullable = true;
        row.defaultSql = c.defaultSql;
        cx.write.addColumns(obj.id, {row});
        if (c.notNull) {
            auto fresh = cx.catalog.findObject(obj.ownerId, obj.name);
            ast::ColumnDef notNull = c;
            notNull.nullability = 2;
            notNull.nullOffset = c.offset;
            if (fresh) modifyNullability(cx, notNull, *fresh);
        }
    }
}

} // namespace

void alterTable(DdlContext& cx, const ast::AlterTable& st) {
    const int off = st.object.offset();
    int ownerId = cx.state.schemaId;
    if (st.object.parts.size() == 2) {
        auto u = cx.catalog.findUser(st.object.parts[0]);
        if (!u || u->type != 1) throw OraError(942, "table or view does not exist", off);
        ownerId = u->id;
    }
    auto obj = cx.catalog.findObject(ownerId, st.object.last());
    if (!obj || obj->type != "TABLE") throw OraError(942, "table or view does not exist", off);
    requireTableAccess(cx, *obj, "ALTER", "ALTER ANY TABLE", off);
    const std::string now = dateToStorage(nowLocal());
    if (st.alterAction == ast::AlterAction::Rename) {
        rename(cx, ownerId, *obj, st.newName, st.newNameOffset);
        return;
    }
    if (st.alterAction == ast::AlterAction::EnableRowMovement ||
        st.alterAction == ast::AlterAction::DisableRowMovement) {
        cx.write.setRowMovement(obj->id, st.alterAction == ast::AlterAction::EnableRowMovement);
        writePartitionTriggers(cx, obj->id, obj->storage, obj->columns);
        return;
    }
    static const std::set<ast::AlterAction> segmentActions = {
        ast::AlterAction::Move,           ast::AlterAction::Attributes,
        ast::AlterAction::AllocateExtent, ast::AlterAction::DeallocateUnused,
        ast::AlterAction::AddPartition,   ast::AlterAction::DropPartition,
        ast::AlterAction::TruncatePartition};
    if (segmentActions.count(st.alterAction)) {
        alterSegment(cx, st, *obj);
        cx.write.touchObject(obj->id, now);
        return;
    }
    if (st.alterAction == ast::AlterAction::EnableConstraint ||
        st.alterAction == ast::AlterAction::DisableConstraint) {
        constraintState(cx, st, *obj);
    } else if (st.alterAction == ast::AlterAction::AddConstraint) {
        addConstraints(cx, st, *obj);
    } else if (st.alterAction == ast::AlterAction::DropConstraint) {
        dropNamedConstraint(cx, st, *obj);
    } else if (st.alterAction == ast::AlterAction::DropColumn) {
        dropColumns(cx, st, *obj);
    } else if (st.alterAction == ast::AlterAction::Modify) {
        modifyColumns(cx, st, *obj);
    } else if (st.alterAction == ast::AlterAction::Add) {
        addColumns(cx, st, *obj);
    }
    cx.write.touchObject(obj->id, now);
}

// ALTER TABLE clauses that change only the segment: attributes, tablespace, extents, partitions.
void alterSegment(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj) {
    std::string partitioning, temporary;
    long long next = 0, initial = 0;
    {
        Stmt g(cx.db, "SELECT partitioning, temporary, next_extent, initial_extent FROM "
                      "orv_seg WHERE obj=?");
        g.bind(1, obj.id);
        if (g.step()) {
            partitioning = g.text(0);
            temporary = g.text(1);
            next = g.isNull(2) ? 0 : g.integer(2);
            initial = g.isNull(3) ? 0 : g.integer(3);
        }
    }
    const ast::AlterAction a = st.alterAction;
    const bool partitionAction = a == ast::AlterAction::AddPartition ||
                                 a == ast::AlterAction::DropPartition ||
                                 a == ast::AlterAction::TruncatePartition;
    const int off = st.object.offset();
    if (temporary == "Y" && !partitionAction)
        throw OraError(14451, "unsupported feature with temporary table", off);
    if (partitionAction) {
        if (partitioning.empty()) throw OraError(14501, "object is not partitioned", off);
        if (a == ast::AlterAction::AddPartition) {
            Stmt k(cx.db, "SELECT count(*) FROM orv_partkey WHERE obj=?");
            k.bind(1, obj.id);
            k.step();
            Stmt t(cx.db, "SELECT ts FROM orv_obj WHERE id=?");
            t.bind(1, obj.id);
            const int ts = t.step() && !t.isNull(0) ? int(t.integer(0)) : 4;
            addPartition(cx, obj.id, partitioning, size_t(k.integer(0)), st.partitions.front(), ts,
                         true);
            writePartitionTriggers(cx, obj.id, obj.storage, obj.columns);
            followLocalIndexes(cx, obj.id, 0);
            return;
        }
        if (partitioning == "HASH" && a == ast::AlterAction::TruncatePartition)
            throw OraError(3001, "unimplemented feature", st.newNameOffset);
        if (partitioning == "HASH")
            throw OraError(14255,
                           "table is not partitioned by Range, List, Composite Range or "
                           "Composite List method",
                           st.newNameOffset);
        Stmt p(cx.db, "SELECT id FROM orv_part WHERE obj=? AND name=?");
        p.bind(1, obj.id).bind(2, st.newName);
        if (!p.step()) throw OraError(2149, "Specified partition does not exist", st.newNameOffset);
        const int partId = int(p.integer(0));
        if (a == ast::AlterAction::TruncatePartition) {
            deletePartitionRows(cx, obj, partId);
            return;
        }
        Stmt n(cx.db, "SELECT count(*) FROM orv_part WHERE obj=?");
        n.bind(1, obj.id);
        n.step();
        if (n.integer(0) == 1)
            throw OraError(14083, "cannot drop the only partition of a partitioned table",
                           st.newNameOffset);
        // the partition's rows go with it, and the LOCAL index partitions at its place
        deletePartitionRows(cx, obj, partId);
        {
            Stmt at(cx.db, "SELECT pos FROM orv_part WHERE id=?");
            at.bind(1, partId);
            if (at.step()) followLocalIndexes(cx, obj.id, int(at.integer(0)));
        }
        cx.write.dropPartition(obj.id, partId);
        writePartitionTriggers(cx, obj.id, obj.storage, obj.columns);
        return;
    }
    if (!partitioning.empty() &&
        (a == ast::AlterAction::Move || a == ast::AlterAction::AllocateExtent || a == ast::AlterAction::DeallocateUnused))
        throw OraError(14511, "cannot perform operation on a partitioned object", off);
    if (a == ast::AlterAction::Move) {
        if (!st.phys.tablespace.empty()) {
            const int ts = tablespaceOf(cx, st.phys.tablespace, st.phys.tablespaceOffset);
            cx.write.setObjectTablespace(obj.id, ts);
        }
        // a moved segment is rebuilt: no unused space is left over
        cx.write.storeSegment(obj.id, st.phys);
        cx.write.clearExtraSpace(obj.id);
    } else if (a == ast::AlterAction::Attributes) {
        cx.write.storeSegment(obj.id, st.phys);
    } else if (a == ast::AlterAction::AllocateExtent) {
        long long bytes = st.extentBytes;
        if (bytes == 0) bytes = next ? next : initial ? initial : 65536;
        ast::Physical none;
        cx.write.storeSegment(obj.id, none);
        allocateExtent(cx.db, obj.id, bytes);
    } else if (a == ast::AlterAction::DeallocateUnused) {
        ast::Physical none;
        cx.write.storeSegment(obj.id, none);
        deallocateUnused(cx.db, obj.id, st.extentBytes);
    }
}

} // namespace orv::engine::ddl
