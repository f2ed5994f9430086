// Table and index partitions: bounds, the catalog rows, and the triggers that keep rows in
// their partition.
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

// -1, 0 or 1 as bound value a sorts before, with or after b (Oracle's comparison rules)
int compareBound(DdlContext& cx, const std::string& a, const std::string& b) {
    const bool ma = isMaxValue(a), mb = isMaxValue(b);
    if (ma || mb) return ma == mb ? 0 : ma ? 1 : -1;
    auto q = cx.prepare("SELECT CASE WHEN (" + a + ") < (" + b + ") THEN -1 WHEN (" + a + ") = (" +
                        b + ") THEN 0 ELSE 1 END FROM DUAL");
    q->execute();
    if (!q->fetch()) return 1;
    const Value v = q->value(0);
    if (auto* i = std::get_if<std::int64_t>(&v.v)) return int(*i);
    if (auto* d = std::get_if<double>(&v.v)) return int(*d);
    return 1; // NULL bounds never collate lower
}

int compareBounds(DdlContext& cx, const std::vector<std::string>& a,
                  const std::vector<std::string>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (int c = compareBound(cx, a[i], b[i])) return c;
    return 0;
}

void addPartition(DdlContext& cx, int objId, const std::string& type, size_t keyCount,
                  const ast::PartitionDef& d, int defaultTs, bool adding) {
    if (ast::sqlName(d.kind) != type) throw OraError(922, "missing or invalid option", d.offset);
    const int id = cx.catalog.nextObjectId();
    std::string name = d.name;
    if (name.empty()) name = "SYS_P" + std::to_string(id);
    {
        Stmt dup(cx.db, "SELECT 1 FROM orv_part WHERE obj=? AND name=?");
        dup.bind(1, objId).bind(2, name);
        if (dup.step()) throw OraError(14013, "duplicate partition name", d.offset);
    }
    int pos = 1;
    std::string lastName, lastHigh;
    {
        Stmt last(cx.db, "SELECT pos, name, high_value FROM orv_part WHERE obj=? ORDER BY pos "
                         "DESC LIMIT 1");
        last.bind(1, objId);
        if (last.step()) {
            pos = int(last.integer(0)) + 1;
            lastName = last.text(1);
            lastHigh = last.text(2);
        }
    }
    if (type == "RANGE") {
        if (d.bounds.size() > keyCount)
            throw OraError(14017, "partition bound list contains too many elements", d.offset);
        if (d.bounds.size() < keyCount)
            throw OraError(14018, "partition bound list contains too few elements", d.offset);
        if (pos > 1 && compareBounds(cx, d.bounds, splitBounds(lastHigh)) <= 0) {
            if (adding)
                throw OraError(14074,
                               "partition bound must collate higher than that of the last "
                               "partition",
                               d.offset);
            throw OraError(14037, "partition bound of partition \"" + lastName + "\" is too high",
                           d.offset);
        }
    } else if (type == "LIST") {
        Stmt others(cx.db, "SELECT high_value FROM orv_part WHERE obj=?");
        others.bind(1, objId);
        while (others.step()) {
            for (const auto& o : splitBounds(others.text(0))) {
                if (upperAscii(o) == "DEFAULT")
                    throw OraError(14323, "cannot add partition when DEFAULT partition exists",
                                   d.offset);
                for (const auto& b : d.bounds)
                    if (upperAscii(b) != "DEFAULT" && upperAscii(o) != "NULL" &&
                        compareBound(cx, o, b) == 0)
                        throw OraError(14310,
                                       "VALUES LIST of partition \"" + name +
                                           "\" must contain at least one value not in other "
                                           "partitions",
                                       d.offset);
            }
        }
    }
    int ts = defaultTs;
    if (!d.phys.tablespace.empty())
        ts = tablespaceOf(cx, d.phys.tablespace, d.phys.tablespaceOffset);
    cx.write.addPartition(id, objId, pos, name,
                          type == "HASH" ? std::nullopt : std::optional(d.highValue), ts);
    cx.write.storeSegment(id, d.phys);
}

// An Oracle expression over the key columns of a range or list partitioned table giving the
// position of the partition a row belongs to, NULL when it maps to none; empty for other tables.
// A NULL key sorts above every bound (only a MAXVALUE partition takes it) and matches a list
// only through NULL or DEFAULT.
std::string partitionPosition(DdlContext& cx, int objId) {
    std::vector<std::string> keys;
    {
        Stmt k(cx.db, "SELECT name FROM orv_partkey WHERE obj=? ORDER BY pos");
        k.bind(1, objId);
        while (k.step())
            keys.push_back(quoteIdent(k.text(0)));
    }
    std::string type;
    {
        Stmt t(cx.db, "SELECT partitioning FROM orv_seg WHERE obj=?");
        t.bind(1, objId);
        if (t.step()) type = t.text(0);
    }
    std::vector<std::string> highs;
    {
        Stmt p(cx.db, "SELECT high_value FROM orv_part WHERE obj=? ORDER BY pos");
        p.bind(1, objId);
        while (p.step())
            highs.push_back(p.text(0));
    }
    if (keys.empty() || highs.empty() || (type != "RANGE" && type != "LIST")) return {};
    std::string e = "CASE";
    if (type == "RANGE") {
        for (size_t i = 0; i < highs.size(); ++i) {
            // keys < bound, compared column by column
            const auto b = splitBounds(highs[i]);
            std::string c = "1=0";
            for (size_t j = b.size(); j-- > 0;) {
                if (j >= keys.size()) continue;
                if (isMaxValue(b[j])) {
                    c = "1=1";
                    continue;
                }
                c = "(" + keys[j] + " < (" + b[j] + ") OR (" + keys[j] + " = (" + b[j] + ") AND " +
                    c + "))";
            }
            e += " WHEN " + c + " THEN " + std::to_string(i + 1);
        }
        return e + " END";
    }
    std::string other;
    for (size_t i = 0; i < highs.size(); ++i) {
        if (upperAscii(highs[i]) == "DEFAULT") {
            other = " ELSE " + std::to_string(i + 1);
            continue;
        }
        std::string values;
        bool withNull = false;
        for (const auto& v : splitBounds(highs[i])) {
            if (upperAscii(v) == "NULL")
                withNull = true;
            else
                values += (values.empty() ? "" : ", ") + v;
        }
        std::string c = values.empty() ? "" : keys[0] + " IN (" + values + ")";
        if (withNull) c = keys[0] + " IS NULL" + (c.empty() ? "" : " OR " + c);
        if (c.empty()) continue;
        e += " WHEN " + c + " THEN " + std::to_string(i + 1);
    }
    if (e == "CASE") return other.empty() ? "NULL" : other.substr(6);
    return e + other + " END";
}

// An Oracle condition true for the rows that belong to one partition of a range or list
// partitioned table.
std::string partitionCondition(DdlContext& cx, int objId, int partId) {
    const std::string at = partitionPosition(cx, objId);
    Stmt p(cx.db, "SELECT pos FROM orv_part WHERE id=? AND obj=?");
    p.bind(1, partId).bind(2, objId);
    if (at.empty() || !p.step()) return "1=0";
    return "(" + at + ") = " + std::to_string(p.integer(0));
}

// SQLite triggers on a range or list partitioned table that refuse rows whose key maps to no
// partition (ORA-14400) and, unless row movement is enabled, updates that would move a row to
// another partition (ORA-14402). Written again whenever the partitions or the setting change.
void writePartitionTriggers(DdlContext& cx, int objId, const std::string& storage,
                            const std::vector<ColumnRow>& columns) {
    const std::string id = std::to_string(objId);
    exec(cx.db, "DROP TRIGGER IF EXISTS main." + quoteIdent("P" + id + "$ins"));
    exec(cx.db, "DROP TRIGGER IF EXISTS main." + quoteIdent("P" + id + "$upd"));
    const std::string at = partitionPosition(cx, objId);
    if (at.empty()) return;
    ResolvedTable self;
    self.columns = columns;
    Compiler cc(cx.state, at);
    VType vt;
    const std::string pos = cc.columnExpression(*parseExpression(at), &self, &vt);
    std::vector<std::string> keys;
    {
        Stmt k(cx.db, "SELECT name FROM orv_partkey WHERE obj=? ORDER BY pos");
        k.bind(1, objId);
        while (k.step())
            keys.push_back(quoteIdent(k.text(0)));
    }
    auto of = [&](const char* row) {
        std::string sel;
        for (const auto& k : keys)
            sel += (sel.empty() ? "" : ", ") + std::string(row) + "." + k + " AS " + k;
        return "(SELECT " + pos + " FROM (SELECT " + sel + "))";
    };
    bool rowMovement = false;
    {
        Stmt r(cx.db, "SELECT 1 FROM orv_rowmove WHERE obj=?");
        r.bind(1, objId);
        rowMovement = r.step();
    }
    const std::string unmapped = "SELECT RAISE(ABORT, 'ORA-14400: inserted partition key does not "
                                 "map to any partition') WHERE " +
                                 of("NEW") + " IS NULL;";
    exec(cx.db, "CREATE TRIGGER main." + quoteIdent("P" + id + "$ins") + " BEFORE INSERT ON " +
                    quoteIdent(storage) + " BEGIN " + unmapped + " END");
    std::string keyList;
    for (const auto& k : keys)
        keyList += (keyList.empty() ? "" : ", ") + k;
    std::string body = unmapped;
    if (!rowMovement)
        body += " SELECT RAISE(ABORT, 'ORA-14402: updating partition key column would cause a "
                "partition change') WHERE " +
                of("NEW") + " IS NOT " + of("OLD") + ";";
    exec(cx.db, "CREATE TRIGGER main." + quoteIdent("P" + id + "$upd") + " BEFORE UPDATE OF " +
                    keyList + " ON " + quoteIdent(storage) + " BEGIN " + body + " END");
}

void deletePartitionRows(DdlContext& cx, const ObjectRow& obj, int partId) {
    const std::string cond = partitionCondition(cx, obj.id, partId);
    const std::string text =
        "DELETE FROM " + quoteIdent(obj.owner) + "." + quoteIdent(obj.name) + " WHERE " + cond;
    auto parsed = parseStatement(text);
    SessionState owner = definerState(cx, obj.ownerId, obj.owner);
    Compiler c(owner, text);
    Compiled del = c.remove(parsed.as<ast::Delete>());
    exec(cx.db, del.sql);
}

// A LOCAL index has one partition per partition of its table, named after it unless named here;
// a GLOBAL PARTITION BY index has partitions of its own. The rows stay in the one SQLite index.
void addIndexPartitions(DdlContext& cx, const ast::CreateIndex& ix, int indexId, int tableId,
                        int ts, const std::vector<std::string>& names) {
    if (ix.locality == ast::IndexLocality::Global && !ix.partitioning) return; // an ordinary index
    const bool tsGiven = !ix.tablespace.empty();
    std::string tableType;
    {
        Stmt g(cx.db, "SELECT partitioning FROM orv_seg WHERE obj=?");
        g.bind(1, tableId);
        if (g.step() && !g.isNull(0)) tableType = g.text(0);
    }
    int pos = 0;
    auto add = [&](std::string name, const std::optional<std::string>& high, int pts,
                   const ast::Physical& phys, int offset) {
        const int pid = cx.catalog.nextObjectId();
        if (name.empty()) name = "SYS_P" + std::to_string(pid);
        Stmt dup(cx.db, "SELECT 1 FROM orv_ipart WHERE obj=? AND name=?");
        dup.bind(1, indexId).bind(2, name);
        if (dup.step()) throw OraError(14013, "duplicate partition name", offset);
        cx.write.addIndexPartition(pid, indexId, ++pos, name, high, pts);
        cx.write.storeSegment(pid, phys);
    };
    std::string type;
    std::vector<std::string> keyCols; // a GLOBAL index's own partitioning key
    if (ix.locality == ast::IndexLocality::Local) {
        if (tableType.empty())
            throw OraError(14016,
                           "underlying table of a LOCAL partitioned index must be partitioned",
                           ix.localityOffset);
        struct Part {
            std::string name;
            std::optional<std::string> high;
            int ts;
        };
        std::vector<Part> parts;
        {
            Stmt p(cx.db, "SELECT name, high_value, ts FROM orv_part WHERE obj=? ORDER BY pos");
            p.bind(1, tableId);
            while (p.step())
                parts.push_back({p.text(0),
                                 p.isNull(1) ? std::nullopt : std::optional<std::string>(p.text(1)),
                                 p.isNull(2) ? ts : int(p.integer(2))});
        }
        if (!ix.localPartitions.empty() && ix.localPartitions.size() != parts.size())
            throw OraError(14024,
                           "number of partitions of LOCAL index must equal that of the "
                           "underlying table",
                           ix.localityOffset);
        for (size_t i = 0; i < parts.size(); ++i) {
            const ast::PartitionDef* d =
                ix.localPartitions.empty() ? nullptr : &ix.localPartitions[i];
            int pts = tsGiven ? ts : parts[i].ts;
            if (d && !d->phys.tablespace.empty())
                pts = tablespaceOf(cx, d->phys.tablespace, d->phys.tablespaceOffset);
            add(d && !d->name.empty() ? d->name : parts[i].name, parts[i].high, pts,
                d ? d->phys : ast::Physical(), d ? d->offset : ix.localityOffset);
        }
        type = tableType;
    } else {
        const auto& p = *ix.partitioning;
        type = ast::sqlName(p.type);
        // the partitioning key must lead the index's columns
        for (size_t i = 0; i < p.columns.size(); ++i)
            if (i >= names.size() || p.columns[i] != names[i])
                throw OraError(14038, "GLOBAL partitioned index must be prefixed",
                               p.columnOffsets[i]);
        std::vector<std::string> prev;
        for (const auto& d : p.partitions) {
            if (type == "RANGE") {
                if (d.bounds.size() > p.columns.size())
                    throw OraError(14017, "partition bound list contains too many elements",
                                   d.offset);
                if (d.bounds.size() < p.columns.size())
                    throw OraError(14018, "partition bound list contains too few elements",
                                   d.offset);
                if (!prev.empty() && compareBounds(cx, d.bounds, prev) <= 0)
                    throw OraError(14037,
                                   "partition bound of partition \"" + d.name + "\" is too high",
                                   d.offset);
                prev = d.bounds;
            }
            int pts = ts;
            if (!d.phys.tablespace.empty())
                pts = tablespaceOf(cx, d.phys.tablespace, d.phys.tablespaceOffset);
            add(d.name, type == "RANGE" ? std::optional<std::string>(d.highValue) : std::nullopt,
                pts, d.phys, d.offset);
        }
        // a global range index covers every key: its last bound is MAXVALUE throughout
        if (type == "RANGE")
            for (const auto& b : prev)
                if (!isMaxValue(b))
                    throw OraError(14021, "MAXVALUE must be specified for all columns",
                                   p.partitions.back().offset);
        keyCols = p.columns;
    }
    cx.write.addPartitionedIndex(indexId, ast::sqlName(ix.locality), type,
                                 tsGiven ? std::optional<int>(ts) : std::nullopt, keyCols);
}

// The LOCAL indexes of a table follow its partitions: a partition added at the end, or one
// dropped at a position.
void followLocalIndexes(DdlContext& cx, int tableId, int droppedPos) {
    std::vector<std::pair<int, std::optional<int>>> locals; // index, default tablespace
    {
        Stmt l(cx.db, "SELECT i.obj, p.def_ts FROM orv_ind i JOIN orv_pindex p ON p.obj = "
                      "i.obj WHERE i.tab = ? AND p.locality = 'LOCAL'");
        l.bind(1, tableId);
        while (l.step())
            locals.emplace_back(int(l.integer(0)),
                                l.isNull(1) ? std::nullopt : std::optional<int>(l.integer(1)));
    }
    for (const auto& [index, defTs] : locals) {
        if (droppedPos > 0) {
            cx.write.dropIndexPartitionAt(index, droppedPos);
            continue;
        }
        Stmt last(cx.db, "SELECT name, high_value, ts, pos FROM orv_part WHERE obj = ? ORDER "
                         "BY pos DESC LIMIT 1");
        last.bind(1, tableId);
        if (!last.step()) continue;
        const int pid = cx.catalog.nextObjectId();
        std::string name = last.text(0);
        {
            Stmt dup(cx.db, "SELECT 1 FROM orv_ipart WHERE obj=? AND name=?");
            dup.bind(1, index).bind(2, name);
            if (dup.step()) name = "SYS_P" + std::to_string(pid);
        }
        cx.write.addIndexPartition(pid, index, int(last.integer(3)), name,
                                   last.isNull(1) ? std::nullopt : std::optional(last.text(1)),
                                   defTs ? *defTs : int(last.integer(2)));
    }
}

} // namespace orv::engine::ddl
