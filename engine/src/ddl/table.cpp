#include "ddl/executors.h"
#include "catalog/segments.h"
#include "exec/temptables.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "runtime/values.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace orv::engine::ddl {

void createTable(DdlContext& cx, const ast::CreateTable& st) {
    const ast::CreateTable& ct = st;
    const int off = ct.name.offset();
    int ownerId = cx.state.schemaId;
    std::string owner = cx.state.schema;
    if (ct.name.parts.size() == 2) {
        auto u = cx.catalog.findUser(ct.name.parts[0]);
        if (!u || u->type != 1)
            throw OraError(1918, "user '" + ct.name.parts[0] + "' does not exist", off);
        ownerId = u->id;
        owner = u->name;
    }
    if (ownerId == cx.state.userId && !cx.state.sysdba) {
        if (!cx.state.has("CREATE TABLE") && !cx.state.has("CREATE ANY TABLE"))
            cx.requirePrivilege("CREATE TABLE", st.offset);
    } else if (!cx.state.sysdba) {
        cx.requirePrivilege("CREATE ANY TABLE", st.offset);
    }
    const std::string& name = ct.name.last();
    if (cx.catalog.findObject(ownerId, name))
        throw OraError(955, "name is already used by an existing object", off);
    // CREATE TABLE ... AS SELECT: the columns come from the query
    std::vector<ast::ColumnDef> columnDefs = ct.columns;
    std::string fillSql;
    if (ct.asSelect) {
        Compiler q(cx.state, cx.text);
        Compiled c = q.select(*ct.asSelect);
        if (!q.binds().empty())
            throw OraError(1027, "bind variables not allowed for data definition operations",
                           ct.asSelect->offset);
        std::string list;
        for (size_t i = 0; i < c.columns.size(); ++i) {
            const Column& m = c.columns[i].meta;
            ast::ColumnDef d;
            d.offset = ct.asSelect->offset;
            d.name = m.name;
            bool plain = !m.name.empty();
            for (char ch : m.name)
                if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '$' ||
                      ch == '#' || static_cast<unsigned char>(ch) >= 0x80 || ch == ' '))
                    plain = false;
            if (!plain)
                throw OraError(998, "must name this expression with a column alias",
                               ct.asSelect->items.size() == c.columns.size()
                                   ? ct.asSelect->items[i].offset
                                   : ct.asSelect->offset);
            switch (m.type) {
            case ColumnType::Number:
                d.type = "NUMBER";
                d.precision = m.precision;
                d.scale = m.scale;
                d.hasPrecision = m.precision > 0;
                break;
            case ColumnType::Char:
                d.type = "CHAR";
                d.length = std::max(1, m.size);
                break;
            case ColumnType::Date:
                d.type = "DATE";
                break;
            case ColumnType::Timestamp:
                d.type = "TIMESTAMP";
                d.scale = 6;
                break;
            case ColumnType::Clob:
            case ColumnType::Long:
                d.type = "CLOB";
                break;
            case ColumnType::Blob:
                d.type = "BLOB";
                break;
            case ColumnType::Raw:
                d.type = "RAW";
                d.length = std::max(1, m.size);
                break;
            default:
                d.type = "VARCHAR2";
                d.length = m.size > 0 && m.size <= 4000 ? m.size : 4000;
                break;
            }
            d.notNull = !m.nullable;
            columnDefs.push_back(d);
            list += (i ? ", " : "") + quoteIdent(m.name);
        }
        std::string src;
        for (size_t i = 0; i < c.columns.size(); ++i)
            src += (i ? ", " : "") + std::string("s.c") + std::to_string(i + 1);
        fillSql = "(" + list + ") SELECT " + src + " FROM (" + c.sql + ") AS s";
    }
    auto owningUser = cx.catalog.userById(ownerId);
    int ts = owningUser ? owningUser->defaultTs : 4;
    if (!ct.tablespace.empty()) {
        if (ct.temporary)
            throw OraError(14451, "unsupported feature with temporary table",
                           ct.phys.tablespaceOffset);
        ts = tablespaceOf(cx, ct.tablespace, ct.phys.tablespaceOffset);
    }
    const int objId = cx.catalog.nextObjectId();
    const std::string storage = "T" + std::to_string(objId);
    const std::string now = dateToStorage(nowLocal());
    // columns
    std::vector<ColumnRow> cols;
    for (const auto& c : columnDefs) {
        for (const auto& prev : cols)
            if (prev.name == c.name) throw OraError(957, "duplicate column name", c.offset);
        ColumnRow r;
        r.colNo = int(cols.size()) + 1;
        r.name = c.name;
        r.type = c.type;
        r.hasPrecision = c.hasPrecision && c.precision > 0;
        r.precision = c.precision;
        r.scale = c.scale;
        r.hasScale = c.hasScale;
        r.nullable = !c.notNull && !c.primaryKey;
        r.defaultSql = c.defaultSql;
        if (c.type == "NUMBER" || c.type == "FLOAT")
            r.length = 22;
        else if (c.type == "DATE")
            r.length = 7;
        else if (c.type == "TIMESTAMP")
            r.length = 11;
        else if (c.type == "CLOB" || c.type == "BLOB" || c.type == "NCLOB")
            r.length = 4000;
        else if (c.type == "LONG" || c.type == "LONG RAW")
            r.length = 0;
        else if (c.type == "ROWID")
            r.length = 10;
        else
            r.length = c.length;
        if (c.type == "FLOAT") r.precision = c.precision ? c.precision : 126, r.hasPrecision = true;
        cols.push_back(std::move(r));
    }
    if (cols.size() > 1000)
        throw OraError(1792, "maximum number of columns in a table or view is 1000", off);
    // constraints, gathered from column and table clauses
    struct Con {
        std::string name, type;
        std::vector<std::string> cols;
        std::string checkSql, refSql, deleteRule;
        int refCon = 0;
        int offset = 0;
        bool generated = false;
        bool disabled = false, novalidate = false;
    };
    std::vector<Con> cons;
    for (const auto& c : columnDefs) {
        if (c.notNull)
            cons.push_back({c.notNullName,
                            "C",
                            {c.name},
                            "\"" + c.name + "\" IS NOT NULL",
                            "",
                            "",
                            0,
                            c.offset,
                            c.notNullName.empty()});
        if (c.primaryKey)
            cons.push_back({c.pkName, "P", {c.name}, "", "", "", 0, c.offset, c.pkName.empty()});
        if (c.unique)
            cons.push_back(
                {c.uniqueName, "U", {c.name}, "", "", "", 0, c.offset, c.uniqueName.empty()});
        if (!c.checkSql.empty())
            cons.push_back(
                {c.checkName, "C", {c.name}, c.checkSql, "", "", 0, c.offset, c.checkName.empty()});
        if (!c.refTable.parts.empty()) {
            Con k{c.refName, "R", {c.name}, "", "", "", 0, c.offset, c.refName.empty()};
            // resolved below with the table constraints
            cons.push_back(k);
            cons.back().refSql = joinCols(c.refTable.parts) + "|" + joinCols(c.refCols);
        }
    }
    for (const auto& tc : ct.constraints) {
        Con k{tc.name, ast::sqlName(tc.type), tc.columns, tc.checkSql, "", "", 0, tc.offset, tc.name.empty()};
        if (tc.type == ast::ConstraintType::Check && k.cols.empty()) k.cols = checkColumns(tc.checkSql, cols);
        k.disabled = tc.disabled;
        k.novalidate = tc.novalidate;
        if (tc.type == ast::ConstraintType::ForeignKey) k.refSql = joinCols(tc.refTable.parts) + "|" + joinCols(tc.refCols);
        cons.push_back(k);
    }
    int pkCount = 0;
    for (const auto& k : cons)
        if (k.type == "P") ++pkCount;
    if (pkCount > 1) throw OraError(2260, "table can have only one primary key", st.offset);
    // primary key columns are mandatory, whichever clause names the key
    for (const auto& k : cons)
        if (k.type == "P" && !k.disabled)
            for (auto& c : cols)
                for (const auto& kc : k.cols)
                    if (c.name == kc) c.nullable = false;
    // build the SQLite table
    ResolvedTable self;
    self.columns = cols;
    self.owner = owner;
    self.name = name;
    std::string ddl = "CREATE TABLE " + quoteIdent(storage) + " (";
    for (size_t i = 0; i < cols.size(); ++i) {
        const auto& c = cols[i];
        bool notNull = !c.nullable;
        ddl += (i ? ", " : "") + quoteIdent(c.name) + " " + affinity(c.type) +
               (notNull ? " NOT NULL" : "");
        if (!c.defaultSql.empty()) {
            // the DEFAULT is applied by INSERT; check here that it compiles
            Compiler dc(cx.state, c.defaultSql);
            VType vt;
            auto e = parseExpression(c.defaultSql);
            dc.columnExpression(*e, nullptr, &vt);
        }
    }
    int conId = cx.catalog.nextConstraintId();
    const int firstConId = conId; // cons[i] gets firstConId + i
    struct Backing {
        std::string name;
        int con;
        std::vector<std::string> cols;
        std::vector<bool> desc;
    };
    std::vector<Backing> backingIndexes; // primary and unique keys are kept by indexes
    std::vector<std::string> keyIndexes;
    Stmt insCon(cx.db, "INSERT INTO orv_con(id,owner,name,obj,type,cols,ref_con,delete_rule,"
                           "search_condition,generated) VALUES(?,?,?,?,?,?,?,?,?,?)");
    for (auto& k : cons) {
        for (const auto& col : k.cols) {
            bool ok = false;
            for (const auto& c : cols)
                if (c.name == col) ok = true;
            if (!ok) throw OraError(904, "\"" + col + "\": invalid identifier", k.offset);
        }
        int id = conId++;
        if (k.name.empty()) {
            char b[32];
            std::snprintf(b, sizeof b, "SYS_C%07d", id);
            k.name = b;
        }
        {
            Stmt chk(cx.db, "SELECT 1 FROM orv_con WHERE owner=? AND name=?");
            chk.bind(1, ownerId).bind(2, k.name);
            if (chk.step())
                throw OraError(2264, "name already used by an existing constraint", k.offset);
            for (const auto& other : cons)
                if (&other != &k && other.name == k.name)
                    throw OraError(2264, "name already used by an existing constraint", k.offset);
        }
        std::vector<std::string> q;
        for (const auto& c : k.cols)
            q.push_back(quoteIdent(c));
        if (k.type == "P" || k.type == "U")
            backingIndexes.push_back({k.name, id, k.cols, std::vector<bool>(k.cols.size(), false)});
        if (k.disabled) {
            // kept in the catalog only; ENABLE puts it into force
        } else if (k.type == "P" || k.type == "U") {
            // keys are unique indexes of their own, so that they can be disabled and enabled
            keyIndexes.push_back("CREATE UNIQUE INDEX " + quoteIdent("K" + std::to_string(id)) +
                                 " ON " + quoteIdent(storage) + " (" + joinCols(q) + ")");
        } else if (k.type == "C" && !k.checkSql.empty() &&
                   k.checkSql.find(" IS NOT NULL") == std::string::npos) {
            Compiler cc(cx.state, k.checkSql);
            auto e = parseExpression(k.checkSql);
            VType vt;
            std::string x = cc.columnExpression(*e, &self, &vt);
            ddl += ", CONSTRAINT " + quoteIdent("K" + std::to_string(id)) + " CHECK (" + x + ")";
        } else if (k.type == "R") {
            auto bar = k.refSql.find('|');
            std::string tname = k.refSql.substr(0, bar), rcols = k.refSql.substr(bar + 1);
            ast::Name rn;
            size_t p = 0;
            while (true) {
                size_t d = tname.find(',', p);
                rn.parts.push_back(
                    tname.substr(p, d == std::string::npos ? std::string::npos : d - p));
                rn.offsets.push_back(k.offset);
                if (d == std::string::npos) break;
                p = d + 1;
            }
            std::vector<std::string> refCols;
            p = 0;
            while (!rcols.empty()) {
                size_t d = rcols.find(',', p);
                refCols.push_back(
                    rcols.substr(p, d == std::string::npos ? std::string::npos : d - p));
                if (d == std::string::npos) break;
                p = d + 1;
            }
            if (ct.temporary)
                throw OraError(14455,
                               "attempt to create referential integrity constraint on temporary "
                               "table",
                               k.offset);
            Compiler rc(cx.state, "");
            bool selfRef = (rn.parts.size() == 1 && rn.parts[0] == name) ||
                           (rn.parts.size() == 2 && rn.parts[0] == owner && rn.parts[1] == name);
            std::string parentStorage;
            std::vector<ConstraintRow> parentCons;
            if (selfRef) {
                parentStorage = storage;
                // the table's own keys are being created with it
                for (const auto& other : cons)
                    if (other.type == "P" || other.type == "U") {
                        ConstraintRow cr;
                        cr.id = firstConId + int(&other - cons.data());
                        cr.type = other.type;
                        cr.columns = other.cols;
                        cr.name = other.name;
                        parentCons.push_back(cr);
                    }
            } else {
                ResolvedTable parent = rc.resolveTable(rn, TableAccess::Select);
                if (parent.dictionary)
                    throw OraError(942, "table or view does not exist", k.offset);
                if (cx.temp.isTemporary(parent.objId))
                    throw OraError(14455,
                                   "attempt to create referential integrity constraint on "
                                   "temporary table",
                                   k.offset);
                parentStorage = parent.storage.substr(1, parent.storage.size() - 2);
                parentCons = cx.catalog.constraintsOf(parent.objId);
            }
            const ConstraintRow* match = nullptr;
            for (const auto& pc : parentCons) {
                if (pc.type != "P" && pc.type != "U") continue;
                if (refCols.empty() ? pc.type == "P" : pc.columns == refCols) match = &pc;
            }
            if (!match || match->columns.size() != k.cols.size())
                throw OraError(2270, "no matching unique or primary key for this column-list",
                               k.offset);
            std::vector<std::string> pq;
            for (const auto& c : match->columns)
                pq.push_back(quoteIdent(c));
            k.refCon = match->id;
            ddl += ", CONSTRAINT " + quoteIdent("K" + std::to_string(id)) + " FOREIGN KEY (" +
                   joinCols(q) + ") REFERENCES " + quoteIdent(parentStorage) + " (" + joinCols(pq) +
                   ")";
            k.deleteRule = "NO ACTION";
        }
        insCon.bind(1, id)
            .bind(2, ownerId)
            .bind(3, k.name)
            .bind(4, objId)
            .bind(5, k.type)
            .bind(6, joinCols(k.cols));
        if (k.refCon)
            insCon.bind(7, k.refCon);
        else
            insCon.bindNull(7);
        if (k.type == "R")
            insCon.bind(8, k.deleteRule);
        else
            insCon.bindNull(8);
        if (k.type == "C")
            insCon.bind(9, k.checkSql);
        else
            insCon.bindNull(9);
        insCon.bind(10, std::string(k.generated ? "GENERATED NAME" : "USER NAME"));
        insCon.run();
        sqlite3_reset(insCon.handle());
        sqlite3_clear_bindings(insCon.handle());
        Stmt cc(cx.db, "INSERT INTO orv_ccol(con, pos, name) VALUES(?,?,?)");
        for (size_t p = 0; p < k.cols.size(); ++p) {
            cc.bind(1, id).bind(2, int(p) + 1).bind(3, k.cols[p]).run();
            sqlite3_reset(cc.handle());
        }
        if (k.disabled || k.novalidate)
            setConstraintState(cx, id, k.disabled ? "DISABLED" : "ENABLED",
                               k.novalidate ? "NOT VALIDATED" : "VALIDATED");
    }
    ddl += ")";
    exec(cx.db, ddl);
    for (const auto& x : keyIndexes)
        exec(cx.db, x);
    {
        Stmt o(
            cx.db,
            "INSERT INTO orv_obj(id,owner,name,type,namespace,created,last_ddl,status,storage,ts)"
            " VALUES(?,?,?,'TABLE',1,?,?,'VALID',?,?)");
        o.bind(1, objId)
            .bind(2, ownerId)
            .bind(3, name)
            .bind(4, now)
            .bind(5, now)
            .bind(6, storage)
            .bind(7, ts)
            .run();
    }
    for (size_t k = 0; k < backingIndexes.size(); ++k) {
        const auto& b = backingIndexes[k];
        addIndexRows(cx, cx.catalog.nextObjectId(), ownerId, b.name, objId, "", true, false, b.con,
                     b.cols, b.desc, ts);
    }
    {
        std::vector<std::pair<std::string, std::string>> extra;
        if (ct.temporary) {
            extra.emplace_back("temporary", "Y");
            extra.emplace_back("duration", ct.preserveRows ? "SYS$SESSION" : "SYS$TRANSACTION");
        }
        if (ct.organizationIndex) {
            if (pkCount == 0) throw OraError(25175, "no PRIMARY KEY constraint found", st.offset);
            extra.emplace_back("iot", "Y");
        }
        if (ct.partitioning) extra.emplace_back("partitioning", ast::sqlName(ct.partitioning->type));
        storeSegment(cx.db, objId, ct.phys, extra);
    }
    if (ct.partitioning) {
        const auto& p = *ct.partitioning;
        for (size_t i = 0; i < p.columns.size(); ++i) {
            const ColumnRow* col = nullptr;
            for (const auto& c : cols)
                if (c.name == p.columns[i]) col = &c;
            if (!col)
                throw OraError(904, "\"" + p.columns[i] + "\": invalid identifier",
                               p.columnOffsets[i]);
            if (col->type == "CLOB" || col->type == "BLOB" || col->type == "LONG" ||
                col->type == "LONG RAW")
                throw OraError(14135, "a LOB column cannot serve as a partitioning column",
                               p.columnOffsets[i]);
            for (size_t j = 0; j < i; ++j)
                if (p.columns[j] == p.columns[i])
                    throw OraError(957, "duplicate column name", p.columnOffsets[i]);
            Stmt k(cx.db, "INSERT INTO orv_partkey(obj, pos, name) VALUES(?,?,?)");
            k.bind(1, objId).bind(2, int(i) + 1).bind(3, p.columns[i]).run();
        }
        for (const auto& d : p.partitions)
            addPartition(cx, objId, ast::sqlName(p.type), p.columns.size(), d, ts, false);
    }
    if (ct.rowMovement) {
        Stmt r(cx.db, "INSERT INTO orv_rowmove(obj) VALUES(?)");
        r.bind(1, objId).run();
    }
    if (ct.partitioning) writePartitionTriggers(cx, objId, storage, cols);
    if (!fillSql.empty() && !ct.temporary)
        exec(cx.db, "INSERT INTO " + quoteIdent(storage) + " " + fillSql);
    // a temporary table's rows are the creating session's: kept when they outlive the DDL's
    // commit, never in the shared definition table
    if (!fillSql.empty() && ct.temporary && ct.preserveRows)
        exec(cx.db, "INSERT INTO " + quoteIdent(cx.temp.storageFor(objId, storage)) + " " +
                            fillSql);
    Stmt c(cx.db,
           "INSERT INTO orv_col(obj,col,name,type,length,precision,scale,nullable,default_sql)"
           " VALUES(?,?,?,?,?,?,?,?,?)");
    for (const auto& col : cols) {
        c.bind(1, objId).bind(2, col.colNo).bind(3, col.name).bind(4, col.type).bind(5, col.length);
        if (col.hasPrecision)
            c.bind(6, col.precision);
        else
            c.bindNull(6);
        if (col.type == "NUMBER" && !col.hasPrecision && col.scale == 0 && !col.hasScale)
            c.bindNull(7);
        else
            c.bind(7, col.scale);
        c.bind(8, col.nullable ? 1 : 0);
        if (col.defaultSql.empty())
            c.bindNull(9);
        else
            c.bind(9, col.defaultSql);
        c.run();
        sqlite3_reset(c.handle());
        sqlite3_clear_bindings(c.handle());
    }
}

void dropTable(DdlContext& cx, const ast::TableTarget& st, bool truncate) {
    Compiler comp(cx.state, "");
    ResolvedTable t;
    try {
        t = comp.resolveTable(st.object, truncate ? TableAccess::Delete : TableAccess::Drop);
    } catch (const OraError& e) {
        if (e.code() == 1031 && !truncate) {
            // the dictionary views are no tables of the user's
            throw;
        }
        throw;
    }
    if (t.dictionary) throw OraError(1031, "insufficient privileges", st.object.offset());
    if (t.isView) throw OraError(942, "table or view does not exist", st.object.offset());
    if (t.ownerId != cx.state.userId && !cx.state.sysdba &&
        !cx.state.has(truncate ? "DELETE ANY TABLE" : "DROP ANY TABLE"))
        throw OraError(1031, "insufficient privileges", st.object.offset());
    std::string storage = t.storage;
    if (truncate) {
        // REUSE STORAGE keeps every extent the table has; DROP STORAGE (the default) gives back
        // all but the initial ones
        std::vector<int> segs = {t.objId};
        {
            Stmt p(cx.db, "SELECT id FROM orv_part WHERE obj = ?");
            p.bind(1, t.objId);
            while (p.step())
                segs.push_back(int(p.integer(0)));
        }
        {
            Stmt ix(cx.db, "SELECT obj FROM orv_ind WHERE tab = ?");
            ix.bind(1, t.objId);
            while (ix.step())
                segs.push_back(int(ix.integer(0)));
        }
        ast::Physical none;
        for (int seg : segs) {
            storeSegment(cx.db, seg, none);
            if (st.reuseStorage) keepAllocation(cx.db, seg);
        }
        exec(cx.db, "DELETE FROM " + storage);
        if (!st.reuseStorage)
            for (int seg : segs) {
                Stmt u(cx.db, "UPDATE orv_seg SET extra_bytes = 0 WHERE obj = ?");
                u.bind(1, seg).run();
            }
        Stmt u(cx.db, "UPDATE orv_obj SET last_ddl=? WHERE id=?");
        u.bind(1, dateToStorage(nowLocal())).bind(2, t.objId).run();
        return;
    }
    // tables whose foreign keys point here
    std::vector<std::pair<int, std::string>> childKeys; // constraint id, child storage
    {
        Stmt ch(cx.db,
                "SELECT k.id, o.storage FROM orv_con k JOIN orv_con p ON p.id = k.ref_con "
                "JOIN orv_obj o ON o.id = k.obj WHERE k.type = 'R' AND p.obj = ? AND k.obj <> ?");
        ch.bind(1, t.objId).bind(2, t.objId);
        while (ch.step())
            childKeys.emplace_back(int(ch.integer(0)), ch.text(1));
    }
    if (!childKeys.empty()) {
        if (!st.cascade)
            throw OraError(2449, "unique/primary keys in table referenced by foreign keys",
                           st.object.offset());
        dropForeignKeys(cx, childKeys);
    }
    exec(cx.db, "DROP TABLE " + storage);
    cx.temp.forget(t.objId);
    cx.catalog.forgetObject(t.objId);
}



// DROP TABLE ... CASCADE CONSTRAINTS: the children's foreign keys go. Removing a foreign key
// does not change how SQLite stores the table, so its definition is edited in place.
void dropForeignKeys(DdlContext& cx, const std::vector<std::pair<int, std::string>>& keys) {
    long long version = 0;
    {
        Stmt v(cx.db, "PRAGMA schema_version");
        if (v.step()) version = v.integer(0);
    }
    exec(cx.db, "PRAGMA writable_schema = ON");
    try {
        for (const auto& [conId, storage] : keys) {
            std::string sql;
            {
                Stmt q(cx.db,
                       "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
                q.bind(1, storage);
                if (q.step()) sql = q.text(0);
            }
            std::string edited = withoutForeignKey(sql, conId);
            if (edited.empty()) edited = withoutCheck(sql, conId);
            if (edited.empty())
                throw OraError(600, "internal error code, arguments: [foreign key]");
            Stmt u(cx.db, "UPDATE sqlite_master SET sql = ? WHERE type = 'table' AND name = ?");
            u.bind(1, edited).bind(2, storage).run();
            for (const char* d :
                 {"DELETE FROM orv_ccol WHERE con = ?", "DELETE FROM orv_con WHERE id = ?"}) {
                Stmt del(cx.db, d);
                del.bind(1, conId).run();
            }
        }
        exec(cx.db, "PRAGMA schema_version = " + std::to_string(version + 1));
    } catch (...) {
        sqlite3_exec(cx.db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
        throw;
    }
    exec(cx.db, "PRAGMA writable_schema = OFF");
}


} // namespace orv::engine::ddl
