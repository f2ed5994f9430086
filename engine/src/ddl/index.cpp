// CREATE, ALTER and DROP INDEX.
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

// Records an index already built in SQLite: first the object row with its storage and tablespace,
// then the index row with its columns and DESC flags.
void addIndexRows(DdlContext& cx, int indexId, int ownerId, const std::string& name, int tableId,
                  const std::string& storage, bool unique, bool bitmap, int conId,
                  const std::vector<std::string>& cols, const std::vector<bool>& desc, int ts) {
    // The name is checked again here because callers other than createIndex reach this directly.
    if (cx.catalog.findIndex(ownerId, name))
        throw OraError(955, "name is already used by an existing object");
    const std::string now = dateToStorage(nowLocal());
    NewObject o{indexId, ownerId, name, "INDEX", 4};
    o.storage = storage;
    o.ts = ts;
    cx.write.addObject(o, now);
    // A conId of 0 stores no constraint, so dropIndex can later drop the index. Any other id ties
    // the index to that constraint.
    cx.write.addIndex(indexId, tableId, unique, bitmap,
                      conId ? std::optional<int>(conId) : std::nullopt, cols, desc);
}

void createIndex(DdlContext& cx, const ast::CreateIndex& ix) {
    Compiler comp(cx.state, "");
    ResolvedTable t = comp.resolveTable(ix.table, TableAccess::Select);
    // Dictionary tables cannot be indexed, nor can views.
    if (t.dictionary) throw OraError(1031, "insufficient privileges", ix.table.offset());
    if (t.isView) throw OraError(1702, "a view is not appropriate here", ix.table.offset());
    int ownerId = cx.state.schemaId;
    std::string owner = cx.state.schema;
    // A two-part index name must name a user (type 1); a role or an unknown name gives ORA-01918.
    if (ix.name.parts.size() == 2) {
        auto u = cx.catalog.findUser(ix.name.parts[0]);
        if (!u || u->type != 1)
            throw OraError(1918, "user '" + ix.name.parts[0] + "' does not exist",
                           ix.name.offset());
        ownerId = u->id;
        owner = u->name;
    }
    // Another schema's index needs CREATE ANY INDEX; one's own on another user's table the
    // INDEX privilege on it.
    if (!cx.state.has("CREATE ANY INDEX") &&
        (ownerId != cx.state.userId ||
         (t.ownerId != cx.state.userId &&
          !cx.catalog.objectPrivileges(t.objId, cx.state.ids).count("INDEX"))))
        throw OraError(1031, "insufficient privileges", ix.name.offset());
    // keys that are expressions are indexed as the compiled expression and shown as hidden
    // columns SYS_NC<n>$, numbered on from the table's columns
    std::vector<std::string> names = ix.columns, keySql(ix.columns.size());
    bool functionBased = false;
    // Hidden column numbers continue after the table's columns, or after the highest SYS_NC number
    // already used on this table's indexes. For example, with 3 columns and an existing
    // SYS_NC00005$, the next expression key becomes SYS_NC00006$; with no hidden columns yet it
    // would be SYS_NC00004$.
    int hidden = int(t.columns.size());
    {
        // substr from position 7 for 5 characters takes the five digits that follow "SYS_NC".
        Stmt nc(cx.db, "SELECT max(CAST(substr(c.name, 7, 5) AS INTEGER)) FROM orv_icol c JOIN "
                       "orv_ind i ON i.obj = c.obj WHERE i.tab = ? AND c.name LIKE 'SYS_NC%$'");
        nc.bind(1, t.objId);
        if (nc.step() && !nc.isNull(0)) hidden = std::max(hidden, int(nc.integer(0)));
    }
    for (size_t k = 0; k < ix.expressions.size(); ++k) {
        // An empty expression text marks a plain column key.
        if (ix.expressions[k].empty()) continue;
        functionBased = true;
        const int at = ix.columnOffsets[k];
        try {
            auto e = parseExpression(ix.expressions[k]);
            Compiler ec(cx.state, ix.expressions[k]);
            VType vt;
            keySql[k] = "(" + ec.columnExpression(*e, &t, &vt) + ")";
        } catch (const OraError& e) {
            // Errors from the expression are moved to the key's place in the statement. For
            // example, an error at offset 2 inside a key that starts at offset 40 is reported at
            // 42, and one with no offset is reported at 40.
            throw OraError(e.code(), e.text(), e.offset() >= 0 ? at + e.offset() : at);
        }
        char b[32];
        std::snprintf(b, sizeof b, "SYS_NC%05d$", ++hidden);
        names[k] = b;
    }
    // Each plain key must be a column of the table (ORA-00904). A repeat is reported at its second
    // occurrence (ORA-00957).
    for (size_t k = 0; k < ix.columns.size(); ++k) {
        if (!keySql[k].empty()) continue;
        bool found = false;
        for (const auto& c : t.columns)
            if (c.name == ix.columns[k]) found = true;
        if (!found)
            throw OraError(904, "\"" + ix.columns[k] + "\": invalid identifier",
                           ix.columnOffsets[k]);
        for (size_t j = 0; j < k; ++j)
            if (ix.columns[j] == ix.columns[k])
                throw OraError(957, "duplicate column name", ix.columnOffsets[k]);
    }
    if (cx.catalog.findIndex(ownerId, ix.name.last()))
        throw OraError(955, "name is already used by an existing object", ix.name.offset());
    {
        // Each existing index's key names, joined with commas in position order, are compared with
        // the new list. Order counts but DESC does not. An expression key always gets a fresh
        // hidden name, so a list with one never matches.
        Stmt same(cx.db, "SELECT group_concat(name, ',') FROM (SELECT i.obj, c.name FROM orv_ind i "
                         "JOIN orv_icol c ON c.obj = i.obj WHERE i.tab = ? ORDER BY i.obj, c.pos) "
                         "GROUP BY obj");
        same.bind(1, t.objId);
        std::string mine;
        for (size_t k = 0; k < names.size(); ++k)
            mine += (k ? "," : "") + names[k];
        while (same.step())
            if (same.text(0) == mine)
                throw OraError(1408, "such column list already indexed", ix.columnOffsets[0]);
    }
    auto indexOwner = cx.catalog.userById(ownerId);
    // The owner's default tablespace applies unless TABLESPACE names another.
    int ts = indexOwner ? indexOwner->defaultTs : 4;
    if (!ix.tablespace.empty()) ts = tablespaceOf(cx, ix.tablespace, ix.phys.tablespaceOffset);
    const int id = cx.catalog.nextObjectId();
    const std::string storage = "I" + std::to_string(id);
    std::string cols;
    for (size_t k = 0; k < ix.columns.size(); ++k)
        cols += (k ? ", " : "") + (keySql[k].empty() ? quoteIdent(ix.columns[k]) : keySql[k]) +
                (ix.descending[k] ? " DESC" : "");
    // The SQLite index is built before any catalog row is written, so a failure here leaves no
    // trace in the catalog.
    int rc = sqlite3_exec(cx.db,
                          ("CREATE " + std::string(ix.unique ? "UNIQUE " : "") + "INDEX " +
                           quoteIdent(storage) + " ON " + t.mainStorage + " (" + cols + ")")
                              .c_str(),
                          nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // Duplicate keys under UNIQUE map to ORA-01452. A non-deterministic function in an
        // expression key maps to ORA-01743, and every other failure goes out through throwSqlite.
        if ((rc & 0xff) == SQLITE_CONSTRAINT ||
            sqlite3_extended_errcode(cx.db) == SQLITE_CONSTRAINT_UNIQUE)
            throw OraError(1452, "cannot CREATE UNIQUE INDEX; duplicate keys found",
                           ix.name.offset());
        if (functionBased && std::strstr(sqlite3_errmsg(cx.db), "non-deterministic"))
            throw OraError(1743, "only pure functions can be indexed", ix.columnOffsets[0]);
        throwSqlite(cx.db, rc);
    }
    addIndexRows(cx, id, ownerId, ix.name.last(), t.objId, storage, ix.unique, ix.bitmap, 0, names,
                 ix.descending, ts);
    if (functionBased) {
        std::vector<std::pair<std::string, std::string>> keys;
        // One pair per key, as source text and compiled SQL, with empty text for plain columns, so
        // positions line up with the key names.
        for (size_t k = 0; k < keySql.size(); ++k)
            keys.emplace_back(keySql[k].empty() ? std::string() : ix.expressions[k], keySql[k]);
        cx.write.addIndexExpressions(id, keys);
    }
    cx.write.storeSegment(id, ix.phys);
    // Partitions are added only for LOCAL or GLOBAL locality, after the index row exists.
    if (ix.locality != ast::IndexLocality::None) addIndexPartitions(cx, ix, id, t.objId, ts, names);
    if (ix.computeStatistics)
        analyzeIndex(cx, id, "COMPUTE", 0, false, dateToStorage(nowLocal()), false);
}

void dropIndex(DdlContext& cx, const ast::ObjectTarget& st) {
    int ownerId = cx.state.schemaId;
    if (st.object.parts.size() == 2) {
        auto u = cx.catalog.findUser(st.object.parts[0]);
        // An unknown or non-user owner reads as a missing index, not as a missing user.
        if (!u || u->type != 1)
            throw OraError(1418, "specified index does not exist", st.object.offset());
        ownerId = u->id;
    }
    auto id = cx.catalog.findIndex(ownerId, st.object.last());
    if (!id) throw OraError(1418, "specified index does not exist", st.object.offset());
    if (ownerId != cx.state.userId && !cx.state.has("DROP ANY INDEX"))
        throw OraError(1031, "insufficient privileges", st.object.offset());
    std::string storage;
    {
        Stmt s(
            cx.db,
            "SELECT i.con, o.storage FROM orv_ind i JOIN orv_obj o ON o.id = i.obj WHERE i.obj=?");
        s.bind(1, *id);
        if (!s.step()) throw OraError(1418, "specified index does not exist", st.object.offset());
        // An index that enforces a constraint (con not null) cannot be dropped this way.
        if (!s.isNull(0))
            throw OraError(2429, "cannot drop index used for enforcement of unique/primary key",
                           st.object.offset());
        storage = s.text(1);
    }
    // The SQLite index is dropped first, and only then are the catalog rows removed.
    if (!storage.empty()) exec(cx.db, "DROP INDEX IF EXISTS " + quoteIdent(storage));
    cx.write.forgetObject(*id);
}

// ALTER INDEX: the segment's attributes, tablespace and extents, and its name.
void alterIndex(DdlContext& cx, const ast::AlterIndex& st) {
    const int off = st.object.offset();
    int ownerId = cx.state.schemaId;
    if (st.object.parts.size() == 2) {
        auto u = cx.catalog.findUser(st.object.parts[0]);
        if (!u || u->type != 1) throw OraError(1418, "specified index does not exist", off);
        ownerId = u->id;
    }
    auto id = cx.catalog.findIndex(ownerId, st.object.last());
    if (!id) throw OraError(1418, "specified index does not exist", off);
    if (ownerId != cx.state.userId && !cx.state.has("ALTER ANY INDEX"))
        throw OraError(1031, "insufficient privileges", off);
    const ast::AlterAction a = st.alterAction;
    ast::Physical none;
    if (a == ast::AlterAction::Rename) {
        // The new name must be free both among indexes and among the owner's other objects.
        if (cx.catalog.findIndex(ownerId, st.newName) || cx.catalog.findObject(ownerId, st.newName))
            throw OraError(955, "name is already used by an existing object", st.newNameOffset);
        cx.write.renameObject(*id, st.newName);
    } else if (a == ast::AlterAction::Rebuild) {
        if (!st.phys.tablespace.empty()) {
            const int ts = tablespaceOf(cx, st.phys.tablespace, st.phys.tablespaceOffset);
            cx.write.setObjectTablespace(*id, ts);
        }
        cx.write.storeSegment(*id, st.phys);
        // a rebuilt index has no space left over
        cx.write.clearExtraSpace(*id);
        if (st.computeStatistics)
            analyzeIndex(cx, *id, "COMPUTE", 0, false, dateToStorage(nowLocal()), false);
    } else if (a == ast::AlterAction::AllocateExtent) {
        cx.write.storeSegment(*id, none);
        long long bytes = st.extentBytes;
        // An extent size of 0 takes the segment's NEXT extent size, else its INITIAL size. It
        // falls back to 65536 bytes when both are null or there is no segment row.
        if (bytes == 0) {
            Stmt g(cx.db, "SELECT coalesce(next_extent, initial_extent, 65536) FROM orv_seg "
                          "WHERE obj = ?");
            g.bind(1, *id);
            bytes = g.step() ? g.integer(0) : 65536;
        }
        allocateExtent(cx.db, *id, bytes);
    } else if (a == ast::AlterAction::DeallocateUnused) {
        // The default Physical passed here carries no attribute changes from the statement.
        cx.write.storeSegment(*id, none);
        deallocateUnused(cx.db, *id, st.extentBytes);
    } else if (a == ast::AlterAction::Attributes) {
        cx.write.storeSegment(*id, st.phys);
    }
    // COALESCE: the SQLite index has no free leaf blocks to merge
    cx.write.touchObject(*id, dateToStorage(nowLocal()));
}

} // namespace orv::engine::ddl
