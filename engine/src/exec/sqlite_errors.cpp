#include "exec/sqlite_errors.h"

#include "catalog/catalog.h"
#include "exec/fk_probe.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace orv::engine {

namespace {

// "owner.name" of a catalog object, or nothing.
std::optional<std::pair<std::string, std::string>> objectName(sqlite3* db, int objId) {
    Stmt s(db, "SELECT u.name, o.name FROM orv_obj o JOIN orv_user u ON u.id = o.owner "
               "WHERE o.id = ?");
    s.bind(1, objId);
    if (!s.step()) return std::nullopt;
    return std::make_pair(s.text(0), s.text(1));
}

// The table a SQLite constraint message names ("...failed: T12.A, T12.B"), and its columns.
struct Failed {
    std::string storage;
    std::vector<std::string> columns;
};

Failed failedColumns(const std::string& message) {
    Failed out;
    const char* prefix = "failed: ";
    auto p = message.find(prefix);
    if (p == std::string::npos) return out;
    const std::string what = message.substr(p + std::strlen(prefix));
    size_t b = 0;
    while (b < what.size()) {
        size_t e = what.find(", ", b);
        std::string item = what.substr(b, e == std::string::npos ? std::string::npos : e - b);
        auto dot = item.find('.');
        out.storage = item.substr(0, dot);
        out.columns.push_back(dot == std::string::npos ? item : item.substr(dot + 1));
        if (e == std::string::npos) break;
        b = e + 2;
    }
    return out;
}

// The table a constraint failed on: the statement's target, or the one SQLite names (a
// trigger may write another table).
int failedTable(Catalog& cat, const Failed& f, const FailureContext& what) {
    if (!f.storage.empty())
        if (auto obj = cat.objectByStorage(f.storage)) return obj->id;
    return what.targetObjId;
}

[[noreturn]] void notNull(sqlite3* db, Catalog& cat, const Failed& f, const FailureContext& what) {
    const int table = failedTable(cat, f, what);
    auto name = table >= 0 ? objectName(db, table) : std::nullopt;
    const std::string col = f.columns.empty() ? "" : f.columns.back();
    const std::string q =
        name ? "(\"" + name->first + "\".\"" + name->second + "\".\"" + col + "\")" : "()";
    if (what.step == CompiledKind::Update) throw OraError(1407, "cannot update " + q + " to NULL");
    throw OraError(1400, "cannot insert NULL into " + q);
}

[[noreturn]] void unique(sqlite3* db, Catalog& cat, const Failed& f, const FailureContext& what) {
    std::string name = "UNKNOWN";
    const int table = failedTable(cat, f, what);
    if (table >= 0) {
        // the index whose columns failed (constraints own theirs under the same name)
        Stmt ix(db, "SELECT u.name || '.' || o.name, (SELECT group_concat(name, ',') "
                    "FROM (SELECT name FROM orv_icol WHERE obj = i.obj ORDER BY pos)) "
                    "FROM orv_ind i JOIN orv_obj o ON o.id = i.obj JOIN orv_user u "
                    "ON u.id = o.owner WHERE i.tab = ? AND i.uniqueness = 'UNIQUE'");
        ix.bind(1, table);
        std::string want;
        for (size_t k = 0; k < f.columns.size(); ++k)
            want += (k ? "," : "") + f.columns[k];
        while (ix.step())
            if (ix.text(1) == want) name = ix.text(0);
        if (name == "UNKNOWN")
            for (const auto& k : cat.constraintsOf(table))
                if ((k.type == "P" || k.type == "U") && k.columns == f.columns)
                    name = k.owner + "." + k.name;
    }
    throw OraError(1, "unique constraint (" + name + ") violated");
}

[[noreturn]] void check(sqlite3* db, const std::string& message) {
    // CHECK constraints are named K<constraint id> in the table's SQLite definition
    std::string name = "UNKNOWN";
    auto p = message.find("failed: ");
    if (p != std::string::npos && message.size() > p + 9 && message[p + 8] == 'K') {
        Stmt s(db, "SELECT u.name || '.' || c.name FROM orv_con c JOIN orv_user u "
                   "ON u.id = c.owner WHERE c.id=?");
        s.bind(1, std::atoll(message.c_str() + p + 9));
        if (s.step()) name = s.text(0);
    }
    throw OraError(2290, "check constraint (" + name + ") violated");
}

// Whether a NO ACTION key of the table being deleted from has a child row among the rows the
// statement deletes (a child that is deleted itself, as in a self-reference, holds nothing).
bool holdsBack(sqlite3* db, const ChildKey& k, int parentId, const FailureContext& what) {
    if (what.rowsSql.empty() || !what.finds) return false;
    Stmt p(db, "SELECT storage FROM orv_obj WHERE id = ?");
    p.bind(1, parentId);
    if (!p.step()) return false;
    const std::string parent = "\"" + p.text(0) + "\"";
    std::string childCols, parentCols;
    for (size_t i = 0; i < k.columns.size(); ++i) {
        childCols += (i ? ", " : "") + std::string("orv_c.\"") + k.columns[i] + "\"";
        parentCols += (i ? ", " : "") + std::string("orv_p.\"") + k.parentColumns[i] + "\"";
    }
    std::string sql = "SELECT 1 FROM \"" + k.childStorage + "\" AS orv_c WHERE (" + childCols +
                      ") IN (SELECT " + parentCols + " FROM " + parent +
                      " AS orv_p WHERE orv_p.rowid IN (" + what.rowsSql + "))";
    if (k.childId == parentId) sql += " AND orv_c.rowid NOT IN (" + what.rowsSql + ")";
    try {
        return what.finds(sql + " LIMIT 1");
    } catch (...) {
        return false;
    }
}

[[noreturn]] void childFound(sqlite3* db, Catalog& cat, const FailureContext& what) {
    // SQLite does not say which key failed: the NO ACTION keys of the table (the one that has
    // children of the rows deleted, when that can be told), then those of the tables its
    // cascades reach
    std::string name = "UNKNOWN";
    std::vector<int> tables{what.targetObjId};
    std::set<int> seen{what.targetObjId};
    std::vector<ChildKey> blocking;
    for (size_t i = 0; i < tables.size() && what.targetObjId >= 0; ++i)
        for (auto& k : cat.childKeys(tables[i])) {
            if (k.deleteRule == "CASCADE" && seen.insert(k.childId).second)
                tables.push_back(k.childId);
            if (k.deleteRule != "NO ACTION") continue;
            if (i == 0 && name == "UNKNOWN" && holdsBack(db, k, what.targetObjId, what))
                name = k.owner + "." + k.name;
            blocking.push_back(std::move(k));
        }
    if (name == "UNKNOWN" && !blocking.empty())
        name = blocking.front().owner + "." + blocking.front().name;
    throw OraError(2292, "integrity constraint (" + name + ") violated - child record found");
}

[[noreturn]] void foreignKey(sqlite3* db, Catalog& cat, const FailureContext& what) {
    std::string name = "UNKNOWN";
    if (what.step == CompiledKind::Delete) childFound(db, cat, what);
    if (what.firstValue) {
        // SQLite does not say which key failed: the rows are checked against each
        std::optional<std::string> key;
        try {
            key = keyWithoutParent(db, cat, what.targetObjId, what.written, what.firstValue);
            if (!key && what.step == CompiledKind::Update) {
                key = keyWithChildren(db, cat, what.targetObjId, what.written, what.firstValue);
                if (key)
                    throw OraError(2292, "integrity constraint (" + *key +
                                             ") violated - child record found");
            }
        } catch (const OraError& e) {
            if (e.code() == 2292) throw;
            key.reset(); // the probe itself failed: the first key is the best guess left
        }
        if (key)
            throw OraError(2291, "integrity constraint (" + *key +
                                     ") violated - parent key not found");
    }
    if (what.targetObjId >= 0)
        for (const auto& k : cat.constraintsOf(what.targetObjId))
            if (k.type == "R") {
                name = k.owner + "." + k.name;
                break;
            }
    throw OraError(2291, "integrity constraint (" + name + ") violated - parent key not found");
}

// SQLite's limits, for statement forms the compiler lets through: the Oracle error of the
// nearest Oracle limit, or ORA-03001 where Oracle has none.
struct LimitMessage {
    const char* text;
    int code;
    const char* oracleText;
};
const LimitMessage kLimits[] = {
    {"too many columns", 1792, "maximum number of columns in a table or view is 1000"},
    {"too many SQL variables", 1745, "invalid host/bind variable name"},
    {"too many arguments on function", 939, "too many arguments for function"},
    {"at most 64 tables in a join", 3001, "unimplemented feature"},
    {"too many terms in compound SELECT", 3001, "unimplemented feature"},
    {"parser stack overflow", 3001, "unimplemented feature"},
    {"Expression tree is too large", 3001, "unimplemented feature"},
    {"too many FROM clause terms", 3001, "unimplemented feature"},
};

} // namespace

void throwStatementError(sqlite3* db, Catalog& cat, int rc, const FailureContext& what) {
    const char* msg = sqlite3_errmsg(db);
    const std::string m = msg ? msg : "";
    const int ext = sqlite3_extended_errcode(db);
    if ((rc & 0xff) == SQLITE_CONSTRAINT || (ext & 0xff) == SQLITE_CONSTRAINT) {
        switch (ext) {
        case SQLITE_CONSTRAINT_NOTNULL:
            notNull(db, cat, failedColumns(m), what);
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            unique(db, cat, failedColumns(m), what);
        case SQLITE_CONSTRAINT_CHECK:
            check(db, m);
        case SQLITE_CONSTRAINT_FOREIGNKEY:
            foreignKey(db, cat, what);
        default:
            break;
        }
    }
    if ((rc & 0xff) == SQLITE_FULL && what.tempSpaceExhausted)
        throw OraError(1652, "unable to extend temp segment by 128 in tablespace TEMP");
    if ((rc & 0xff) == SQLITE_ERROR && m.compare(0, 4, "ORA-") != 0) {
        if (m.find("no such table") != std::string::npos)
            throw OraError(942, "table or view does not exist");
        if (m.find("no such column") != std::string::npos)
            throw OraError(904, "invalid identifier");
        for (const auto& l : kLimits)
            if (m.find(l.text) != std::string::npos) throw OraError(l.code, l.oracleText);
    }
    throwSqlite(db, rc);
}

} // namespace orv::engine
