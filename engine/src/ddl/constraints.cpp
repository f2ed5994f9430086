// Constraints added, dropped, enabled and disabled on existing tables.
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

// ================================================================= constraints on and off
//
// Checks and foreign keys are clauses of the SQLite table definition, NOT NULL is part of the
// column's definition there, and keys are unique indexes named K<constraint id>. None of them
// changes how rows are stored, so switching one on or off edits the definition in place (or
// creates / drops the key's index).

ConInfo constraintInfo(DdlContext& cx, int conId) {
    ConInfo k;
    Stmt q(cx.db,
           "SELECT k.id, k.name, k.type, k.search_condition, u.name, k.ref_con, x.status, "
           "x.validated, k.delete_rule FROM orv_con k JOIN orv_user u ON u.id = k.owner LEFT JOIN orv_constate "
           "x ON x.con = k.id WHERE k.id = ?");
    q.bind(1, conId);
    if (!q.step()) throw OraError(2443, "Cannot drop constraint  - nonexistent constraint");
    k.id = int(q.integer(0));
    k.name = q.text(1);
    k.type = q.text(2);
    k.cond = q.text(3);
    k.owner = q.text(4);
    k.refCon = q.isNull(5) ? 0 : int(q.integer(5));
    if (!q.isNull(6)) k.status = q.text(6);
    if (!q.isNull(7)) k.validated = q.text(7);
    if (!q.isNull(8)) k.deleteRule = q.text(8);
    Stmt c(cx.db, "SELECT name FROM orv_ccol WHERE con = ? ORDER BY pos");
    c.bind(1, conId);
    while (c.step())
        k.cols.push_back(c.text(0));
    return k;
}

void setConstraintState(DdlContext& cx, int conId, const std::string& status,
                        const std::string& validated) {
    cx.write.setConstraintState(conId, status, validated);
}

void editTableSql(DdlContext& cx, const std::string& storage,
                  const std::function<std::string(const std::string&)>& edit) {
    long long version = 0;
    {
        Stmt v(cx.db, "PRAGMA schema_version");
        if (v.step()) version = v.integer(0);
    }
    std::string sql;
    {
        Stmt q(cx.db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
        q.bind(1, storage);
        if (q.step()) sql = q.text(0);
    }
    const std::string edited = edit(sql);
    if (edited.empty()) throw OraError(600, "internal error code, arguments: [table definition]");
    if (edited == sql) return;
    exec(cx.db, "PRAGMA writable_schema = ON");
    try {
        Stmt u(cx.db, "UPDATE sqlite_master SET sql = ? WHERE type = 'table' AND name = ?");
        u.bind(1, edited).bind(2, storage).run();
        exec(cx.db, "PRAGMA schema_version = " + std::to_string(version + 1));
    } catch (...) {
        sqlite3_exec(cx.db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
        throw;
    }
    exec(cx.db, "PRAGMA writable_schema = OFF");
}

// An Oracle condition, over the table aliased T, true for the rows that break the constraint.
std::string violationCondition(DdlContext& cx, const ConInfo& k, const ObjectRow& obj) {
    const std::string table = quoteIdent(obj.owner) + "." + quoteIdent(obj.name);
    std::vector<std::string> q;
    for (const auto& c : k.cols)
        q.push_back(quoteIdent(c));
    if (isNotNullCheck(k.type, k.cond, k.cols)) return "t." + q[0] + " IS NULL";
    if (k.type == "C") return "NOT (" + k.cond + ")";
    if (k.type == "P" || k.type == "U") {
        std::string same;
        for (const auto& c : q)
            same += "x." + c + " = t." + c + " AND ";
        std::string cond =
            "EXISTS (SELECT 1 FROM " + table + " x WHERE " + same + "x.ROWID <> t.ROWID)";
        if (k.type == "P")
            for (const auto& c : q)
                cond += " OR t." + c + " IS NULL";
        return cond;
    }
    if (k.type == "R") {
        Stmt p(cx.db, "SELECT u.name, o.name FROM orv_con r JOIN orv_obj o ON o.id = r.obj "
                      "JOIN orv_user u ON u.id = o.owner WHERE r.id = ?");
        p.bind(1, k.refCon);
        if (!p.step()) return "1=0";
        const std::string parent = quoteIdent(p.text(0)) + "." + quoteIdent(p.text(1));
        ConInfo pk = constraintInfo(cx, k.refCon);
        std::string cond, match;
        for (size_t i = 0; i < q.size() && i < pk.cols.size(); ++i) {
            cond += "t." + q[i] + " IS NOT NULL AND ";
            match += std::string(i ? " AND " : "") + "p." + quoteIdent(pk.cols[i]) + " = t." + q[i];
        }
        return cond + "NOT EXISTS (SELECT 1 FROM " + parent + " p WHERE " + match + ")";
    }
    return "1=0";
}

// Fails like the server when existing rows break the constraint; with EXCEPTIONS INTO the
// offending rows are recorded first, and kept although the statement fails.
void validateConstraint(DdlContext& cx, const ConInfo& k, const ObjectRow& obj,
                        const ast::Name* exceptions) {
    const std::string cond = violationCondition(cx, k, obj);
    const std::string from =
        " FROM " + quoteIdent(obj.owner) + "." + quoteIdent(obj.name) + " t WHERE " + cond;
    long long bad = 0;
    {
        const std::string text = "SELECT count(*)" + from;
        auto parsed = parseStatement(text);
        SessionState owner = definerState(cx, obj.ownerId, obj.owner);
        Compiler c(owner, text);
        Compiled sel = c.select(*parsed.as<ast::Query>().select);
        Stmt n(cx.db, sel.sql);
        if (n.step()) bad = n.integer(0);
    }
    if (bad == 0) return;
    const std::string what = "(" + k.owner + "." + k.name + ")";
    if (exceptions && !exceptions->parts.empty()) {
        const std::string text = "INSERT INTO " + quotedName(*exceptions) + " SELECT t.ROWID, " +
                                 quoteLiteral(obj.owner) + ", " + quoteLiteral(obj.name) + ", " +
                                 quoteLiteral(k.name) + from;
        auto parsed = parseStatement(text);
        Compiler c(cx.state, text);
        Compiled ins = c.insert(parsed.as<ast::Insert>());
        exec(cx.db, ins.sql);
        // the rows recorded outlive the failing statement (the session sees its transaction
        // end when the statement fails)
        exec(cx.db, "COMMIT");
    }
    if (isNotNullCheck(k.type, k.cond, k.cols))
        throw OraError(2296, "cannot enable " + what + " - null values found");
    if (k.type == "P") throw OraError(2437, "cannot validate " + what + " - primary key violated");
    if (k.type == "U") throw OraError(2299, "cannot validate " + what + " - duplicate keys found");
    if (k.type == "R") throw OraError(2298, "cannot validate " + what + " - parent keys not found");
    throw OraError(2293, "cannot validate " + what + " - check constraint violated");
}

namespace {

// A primary or unique key is in force while its unique index K<id> exists (or while a unique
// index of the user's on its columns enforces it); a primary key's columns are NOT NULL then.
void enforceKey(DdlContext& cx, const ConInfo& k, const ObjectRow& obj, bool on) {
    const std::string kName = "K" + std::to_string(k.id);
    std::string tableSql;
    {
        Stmt q(cx.db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
        q.bind(1, obj.storage);
        if (q.step()) tableSql = q.text(0);
    }
    // keys written into the table definition by earlier versions cannot be switched off
    if (tableSql.find(quoteIdent(kName) + (k.type == "P" ? " PRIMARY KEY" : " UNIQUE")) !=
        std::string::npos)
        throw OraError(3001, "unimplemented feature");
    // a unique index of the user's on the same columns keeps enforcing the key
    {
        Stmt own(cx.db, "SELECT o.storage FROM orv_ind i JOIN orv_obj o ON o.id = i.obj "
                        "WHERE i.con = ? AND o.storage IS NOT NULL AND i.uniqueness = "
                        "'UNIQUE'");
        own.bind(1, k.id);
        if (own.step()) return;
    }
    bool exists = false;
    {
        // no statement may be left open on the schema while an index is dropped
        Stmt ex(cx.db, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?");
        ex.bind(1, kName);
        exists = ex.step();
    }
    if (k.type == "P") {
        // the key's columns are mandatory while it is in force, unless NOT NULL of their own
        for (const auto& c : k.cols) {
            bool own = false;
            {
                Stmt nn(cx.db, "SELECT 1 FROM orv_con x LEFT JOIN orv_constate y ON "
                               "y.con = x.id WHERE x.obj = ? AND x.type = 'C' AND "
                               "x.search_condition = ? AND coalesce(y.status, "
                               "'ENABLED') = 'ENABLED'");
                nn.bind(1, obj.id).bind(2, "\"" + c + "\" IS NOT NULL");
                own = nn.step();
            }
            if (own) continue;
            editTableSql(cx, obj.storage,
                         [&](const std::string& sql) { return withNotNull(sql, c, on); });
            cx.write.setNullable(obj.id, c, !on);
        }
    }
    if (on && !exists) {
        std::vector<std::string> q;
        for (const auto& c : k.cols)
            q.push_back(quoteIdent(c));
        exec(cx.db, "CREATE UNIQUE INDEX " + quoteIdent(kName) + " ON " + quoteIdent(obj.storage) +
                        " (" + joinCols(q) + ")");
    } else if (!on && exists) {
        exec(cx.db, "DROP INDEX " + quoteIdent(kName));
    }
}

// The CHECK clause of the SQLite table definition, compiled with the owner's rights.
std::string checkClause(DdlContext& cx, const ConInfo& k, const ObjectRow& obj) {
    const std::string kName = "K" + std::to_string(k.id);
    ResolvedTable self;
    self.columns = obj.columns;
    self.owner = obj.owner;
    self.name = obj.name;
    SessionState owner = definerState(cx, obj.ownerId, obj.owner);
    Compiler cc(owner, k.cond);
    auto e = parseExpression(k.cond);
    VType vt;
    return ", CONSTRAINT " + quoteIdent(kName) + " CHECK (" + cc.columnExpression(*e, &self, &vt) +
           ")";
}

// The FOREIGN KEY clause of the SQLite table definition; the parent key must be in force.
std::string foreignKeyClause(DdlContext& cx, const ConInfo& k, const ObjectRow& obj) {
    const std::string kName = "K" + std::to_string(k.id);
    ConInfo pk = constraintInfo(cx, k.refCon);
    std::string parentStorage;
    {
        Stmt p(cx.db, "SELECT o.storage, o.id FROM orv_con r JOIN orv_obj o ON o.id = "
                      "r.obj WHERE r.id = ?");
        p.bind(1, k.refCon);
        if (p.step()) {
            parentStorage = p.text(0);
            if (cx.temp.isTemporary(obj.id) || cx.temp.isTemporary(int(p.integer(1))))
                throw OraError(14455, "attempt to create referential integrity constraint on "
                                      "temporary table");
        }
    }
    if (parentStorage.empty())
        throw OraError(2270, "no matching unique or primary key for this column-list");
    if (pk.status == "DISABLED")
        throw OraError(2270, "no matching unique or primary key for this column-list");
    std::vector<std::string> q, pq;
    for (const auto& c : k.cols)
        q.push_back(quoteIdent(c));
    for (const auto& c : pk.cols)
        pq.push_back(quoteIdent(c));
    return ", CONSTRAINT " + quoteIdent(kName) + " FOREIGN KEY (" + joinCols(q) + ") REFERENCES " +
           quoteIdent(parentStorage) + " (" + joinCols(pq) + ")" + sqliteDeleteAction(k.deleteRule);
}

} // namespace

void enforceConstraint(DdlContext& cx, const ConInfo& k, const ObjectRow& obj, bool on) {
    if (k.type == "P" || k.type == "U") {
        enforceKey(cx, k, obj, on);
        return;
    }
    if (isNotNullCheck(k.type, k.cond, k.cols)) {
        editTableSql(cx, obj.storage,
                     [&](const std::string& sql) { return withNotNull(sql, k.cols[0], on); });
        cx.write.setNullable(obj.id, k.cols[0], !on);
        return;
    }
    if (!on) {
        editTableSql(cx, obj.storage, [&](const std::string& sql) {
            std::string e = withoutForeignKey(sql, k.id);
            if (e.empty()) e = withoutCheck(sql, k.id);
            return e.empty() ? sql : e;
        });
        return;
    }
    std::string clause;
    if (k.type == "C")
        clause = checkClause(cx, k, obj);
    else if (k.type == "R")
        clause = foreignKeyClause(cx, k, obj);
    else
        return;
    editTableSql(cx, obj.storage, [&](const std::string& sql) {
        size_t close = sql.rfind(')');
        if (close == std::string::npos) return std::string();
        return sql.substr(0, close) + clause + sql.substr(close);
    });
}

void constraintState(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj) {
    int conId = 0;
    {
        Stmt f(cx.db, "SELECT id FROM orv_con WHERE obj = ? AND name = ?");
        f.bind(1, obj.id).bind(2, st.newName);
        if (!f.step()) {
            if (st.alterAction == ast::AlterAction::ModifyConstraint && st.enable.value_or(true))
                throw OraError(2430,
                               "cannot enable constraint (" + st.newName +
                                   ") - no such constraint",
                               st.newNameOffset);
            throw OraError(2431,
                           "cannot disable constraint (" + st.newName + ") - no such constraint",
                           st.newNameOffset);
        }
        conId = int(f.integer(0));
    }
    ConInfo k = constraintInfo(cx, conId);
    // MODIFY CONSTRAINT: RELY is a flag of its own; VALIDATE or NOVALIDATE alone keeps the
    // constraint enabled or disabled as it is
    const bool modify = st.alterAction == ast::AlterAction::ModifyConstraint;
    if (modify && st.rely) cx.write.setConstraintRely(k.id, *st.rely);
    if (modify && !st.enable && !st.validate) return;
    const bool enable = modify ? st.enable.value_or(k.status == "ENABLED")
                               : st.alterAction == ast::AlterAction::EnableConstraint;
    if (!enable) {
        if (k.type == "P" || k.type == "U") {
            // enabled foreign keys that lean on this key
            std::vector<int> children;
            Stmt ch(cx.db, "SELECT k.id FROM orv_con k LEFT JOIN orv_constate x ON x.con = "
                           "k.id WHERE k.ref_con = ? AND coalesce(x.status, 'ENABLED') = "
                           "'ENABLED'");
            ch.bind(1, k.id);
            while (ch.step())
                children.push_back(int(ch.integer(0)));
            if (!children.empty() && !st.cascade)
                throw OraError(2297,
                               "cannot disable constraint (" + k.owner + "." + k.name +
                                   ") - dependencies exist",
                               st.newNameOffset);
            for (int child : children) {
                ConInfo ck = constraintInfo(cx, child);
                Stmt co(cx.db, "SELECT o.owner, o.name FROM orv_con k JOIN orv_obj o ON o.id "
                               "= k.obj WHERE k.id = ?");
                co.bind(1, child);
                if (co.step())
                    if (auto childObj = cx.catalog.findObject(int(co.integer(0)), co.text(1)))
                        enforceConstraint(cx, ck, *childObj, false);
                setConstraintState(cx, child, "DISABLED", "NOT VALIDATED");
            }
        }
        if (k.status == "ENABLED") enforceConstraint(cx, k, obj, false);
        setConstraintState(cx, k.id, "DISABLED",
                           st.validate.value_or(false) ? "VALIDATED" : "NOT VALIDATED");
        return;
    }
    const bool validate = st.validate.value_or(true);
    // keys are unique indexes: their rows are always checked
    if (validate || k.type == "P" || k.type == "U" || isNotNullCheck(k.type, k.cond, k.cols))
        validateConstraint(cx, k, obj,
                           st.exceptionsInto.parts.empty() ? nullptr : &st.exceptionsInto);
    if (k.status != "ENABLED") enforceConstraint(cx, k, obj, true);
    setConstraintState(cx, k.id, "ENABLED",
                       validate || k.validated == "VALIDATED" ? "VALIDATED" : "NOT VALIDATED");
}

void addConstraints(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj) {
    for (const auto& tc : st.constraints) {
        for (const auto& col : tc.columns) {
            bool ok = false;
            for (const auto& c : obj.columns)
                if (c.name == col) ok = true;
            if (!ok) throw OraError(904, "\"" + col + "\": invalid identifier", tc.offset);
        }
        const int id = cx.catalog.nextConstraintId();
        ConInfo k;
        k.id = id;
        k.type = ast::sqlName(tc.type);
        k.cols = tc.columns;
        if (k.type == "C" && k.cols.empty()) k.cols = checkColumns(tc.checkSql, obj.columns);
        k.owner = obj.owner;
        k.cond = tc.checkSql;
        k.name = tc.name;
        if (k.name.empty()) {
            char b[32];
            std::snprintf(b, sizeof b, "SYS_C%07d", id);
            k.name = b;
        }
        {
            Stmt chk(cx.db, "SELECT 1 FROM orv_con WHERE owner=? AND name=?");
            chk.bind(1, obj.ownerId).bind(2, k.name);
            if (chk.step())
                throw OraError(2264, "name already used by an existing constraint", tc.offset);
        }
        for (const auto& other : cx.catalog.constraintsOf(obj.id)) {
            if (k.type == "P" && other.type == "P")
                throw OraError(2260, "table can have only one primary key", tc.offset);
            if ((k.type == "P" || k.type == "U") && (other.type == "P" || other.type == "U") &&
                other.columns == k.cols)
                throw OraError(2261, "such unique or primary key already exists in the table",
                               tc.offset);
        }
        if (k.type == "C") {
            // the condition must compile against the table
            ResolvedTable self;
            self.columns = obj.columns;
            self.owner = obj.owner;
            self.name = obj.name;
            Compiler cc(cx.state, tc.checkSql);
            auto e = parseExpression(tc.checkSql);
            VType vt;
            cc.columnExpression(*e, &self, &vt);
        }
        std::string deleteRule;
        if (k.type == "R") {
            Compiler rc(cx.state, "");
            ResolvedTable parent = rc.resolveTable(tc.refTable, TableAccess::Select);
            if (parent.dictionary || parent.isView)
                throw OraError(942, "table or view does not exist", tc.refTable.offset());
            const ConstraintRow* match = nullptr;
            auto parentCons = cx.catalog.constraintsOf(parent.objId);
            for (const auto& pc : parentCons) {
                if (pc.type != "P" && pc.type != "U") continue;
                if (tc.refCols.empty() ? pc.type == "P" : pc.columns == tc.refCols) match = &pc;
            }
            if (!match || match->columns.size() != k.cols.size())
                throw OraError(2270, "no matching unique or primary key for this column-list",
                               tc.offset);
            k.refCon = match->id;
            deleteRule = ast::sqlName(tc.deleteRule);
            k.deleteRule = deleteRule;
        }
        NewConstraint row;
        row.id = id;
        row.ownerId = obj.ownerId;
        row.name = k.name;
        row.objId = obj.id;
        row.type = k.type;
        row.columns = k.cols;
        if (k.refCon) row.refCon = k.refCon;
        row.deleteRule = deleteRule;
        row.condition = k.cond;
        row.generatedName = tc.name.empty();
        cx.write.addConstraint(row);
        if (k.type == "P" || k.type == "U") {
            // an existing unique index on the same columns becomes the key's index
            int indexId = 0;
            Stmt ix(cx.db,
                    "SELECT i.obj, (SELECT group_concat(name, ',') FROM (SELECT name FROM orv_icol "
                    "WHERE obj = i.obj ORDER BY pos)) FROM orv_ind i WHERE i.tab = ? AND i.con IS "
                    "NULL AND i.uniqueness = 'UNIQUE'");
            ix.bind(1, obj.id);
            while (ix.step())
                if (ix.text(1) == joinCols(k.cols)) indexId = int(ix.integer(0));
            if (indexId) {
                cx.write.setIndexConstraint(indexId, id);
            } else {
                Stmt t(cx.db, "SELECT ts FROM orv_obj WHERE id=?");
                t.bind(1, obj.id);
                const int ts = t.step() && !t.isNull(0) ? int(t.integer(0)) : 4;
                addIndexRows(cx, cx.catalog.nextObjectId(), obj.ownerId, k.name, obj.id, "", true,
                             false, id, k.cols, std::vector<bool>(k.cols.size(), false), ts);
            }
        }
        if (tc.disabled) {
            setConstraintState(cx, id, "DISABLED", "NOT VALIDATED");
            continue;
        }
        if (!tc.novalidate || k.type == "P" || k.type == "U")
            validateConstraint(cx, k, obj, nullptr);
        if (k.type == "P")
            for (const auto& c : k.cols)
                editTableSql(cx, obj.storage,
                             [&](const std::string& sql) { return withNotNull(sql, c, true); });
        if (k.type == "P") {
            for (const auto& c : k.cols)
                cx.write.setNullable(obj.id, c, false);
        }
        k.status = "DISABLED"; // not yet in force
        enforceConstraint(cx, k, obj, true);
        if (tc.novalidate) setConstraintState(cx, id, "ENABLED", "NOT VALIDATED");
    }
}

// ALTER TABLE DROP CONSTRAINT of a key or of NOT NULL.
void dropKeyOrNotNull(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj,
                      const ConInfo& k) {
    if (k.type == "P" || k.type == "U") {
        std::vector<std::pair<int, std::string>> children;
        Stmt ch(cx.db, "SELECT k.id, o.storage FROM orv_con k JOIN orv_obj o ON o.id = k.obj "
                       "WHERE k.ref_con = ?");
        ch.bind(1, k.id);
        while (ch.step())
            children.emplace_back(int(ch.integer(0)), ch.text(1));
        if (!children.empty() && !st.cascade)
            throw OraError(2273, "this unique/primary key is referenced by some foreign keys",
                           st.newNameOffset);
        if (!children.empty()) {
            for (const auto& c : children)
                cx.write.clearConstraintState(c.first);
            dropForeignKeys(cx, children);
        }
        if (k.status == "ENABLED") enforceConstraint(cx, k, obj, false);
        // the key's own index goes with it and a user's index stays, unless KEEP INDEX or
        // DROP INDEX says otherwise
        std::vector<std::pair<int, std::string>> indexes;
        {
            Stmt ix(cx.db, "SELECT i.obj, o.storage FROM orv_ind i JOIN orv_obj o ON o.id = "
                           "i.obj WHERE i.con = ?");
            ix.bind(1, k.id);
            while (ix.step())
                indexes.emplace_back(int(ix.integer(0)), ix.text(1));
        }
        for (const auto& [id, storage] : indexes) {
            const bool owned = storage.empty();
            if (owned && st.keyIndex == ast::KeyIndex::Keep && k.status == "ENABLED") {
                // the key's rows are unique: they stay indexed under an index of its own
                std::vector<std::string> q;
                for (const auto& c : k.cols)
                    q.push_back(quoteIdent(c));
                const std::string own = "I" + std::to_string(id);
                exec(cx.db, "CREATE UNIQUE INDEX " + quoteIdent(own) + " ON " +
                                quoteIdent(obj.storage) + " (" + joinCols(q) + ")");
                cx.write.setObjectStorage(id, own);
                cx.write.setIndexConstraint(id, std::nullopt);
            } else if (owned || st.keyIndex == ast::KeyIndex::Drop) {
                if (!owned) exec(cx.db, "DROP INDEX IF EXISTS " + quoteIdent(storage));
                cx.write.forgetObject(id);
            } else {
                cx.write.setIndexConstraint(id, std::nullopt);
            }
        }
        if (k.type == "P") {
            // columns without a NOT NULL of their own take NULL again
            for (const auto& c : k.cols) {
                Stmt nn(cx.db, "SELECT 1 FROM orv_con WHERE obj = ? AND type = 'C' AND "
                               "search_condition = ?");
                nn.bind(1, obj.id).bind(2, "\"" + c + "\" IS NOT NULL");
                if (nn.step()) continue;
                editTableSql(cx, obj.storage,
                             [&](const std::string& sql) { return withNotNull(sql, c, false); });
                cx.write.setNullable(obj.id, c, true);
            }
        }
    } else {
        if (k.status == "ENABLED") enforceConstraint(cx, k, obj, false);
    }
    cx.write.dropConstraint(k.id);
}

void dropConstraintById(DdlContext& cx, int conId, int offset) {
    std::optional<ObjectRow> table;
    {
        Stmt o(cx.db, "SELECT o.owner, o.name FROM orv_con k JOIN orv_obj o ON o.id = k.obj "
                      "WHERE k.id = ?");
        o.bind(1, conId);
        if (!o.step()) return; // gone with an earlier one
        table = cx.catalog.findObject(int(o.integer(0)), o.text(1));
    }
    if (!table) return;
    ast::AlterTable how;
    how.cascade = true;
    how.newNameOffset = offset;
    dropKeyOrNotNull(cx, how, *table, constraintInfo(cx, conId));
}

// ALTER TABLE MODIFY column NULL / NOT NULL
void modifyNullability(DdlContext& cx, const ast::ColumnDef& c, const ObjectRow& obj) {
    const ColumnRow* col = nullptr;
    for (const auto& x : obj.columns)
        if (x.name == c.name) col = &x;
    if (!col) throw OraError(904, "\"" + c.name + "\": invalid identifier", c.offset);
    if (c.nullability == 2) {
        if (!col->nullable)
            throw OraError(1442, "column to be modified to NOT NULL is already NOT NULL",
                           c.nullOffset);
        const int id = cx.catalog.nextConstraintId();
        ConInfo k;
        k.id = id;
        k.type = "C";
        k.cols = {c.name};
        k.cond = "\"" + c.name + "\" IS NOT NULL";
        k.owner = obj.owner;
        char b[32];
        std::snprintf(b, sizeof b, "SYS_C%07d", id);
        k.name = c.notNullName.empty() ? std::string(b) : c.notNullName;
        if (!c.notNullName.empty()) {
            Stmt used(cx.db, "SELECT 1 FROM orv_con WHERE owner = ? AND name = ?");
            used.bind(1, obj.ownerId).bind(2, k.name);
            if (used.step())
                throw OraError(2264, "name already used by an existing constraint", c.nullOffset);
        }
        validateConstraint(cx, k, obj, nullptr);
        NewConstraint row;
        row.id = id;
        row.ownerId = obj.ownerId;
        row.name = k.name;
        row.objId = obj.id;
        row.type = "C";
        row.columns = {c.name};
        row.condition = k.cond;
        row.generatedName = c.notNullName.empty();
        cx.write.addConstraint(row);
        enforceConstraint(cx, k, obj, true);
        return;
    }
    if (col->nullable)
        throw OraError(1451, "column to be modified to NULL cannot be modified to NULL",
                       c.nullOffset);
    std::vector<int> notNulls;
    Stmt q(cx.db, "SELECT id FROM orv_con WHERE obj = ? AND type = 'C' AND search_condition = ?");
    q.bind(1, obj.id).bind(2, "\"" + c.name + "\" IS NOT NULL");
    while (q.step())
        notNulls.push_back(int(q.integer(0)));
    // a primary key column stays mandatory
    for (const auto& k : cx.catalog.constraintsOf(obj.id))
        if (k.type == "P")
            for (const auto& kc : k.columns)
                if (kc == c.name)
                    throw OraError(1451, "column to be modified to NULL cannot be modified to NULL",
                                   c.nullOffset);
    for (int id : notNulls) {
        ConInfo k = constraintInfo(cx, id);
        ast::AlterTable none;
        dropKeyOrNotNull(cx, none, obj, k);
    }
    if (notNulls.empty()) {
        ConInfo k;
        k.type = "C";
        k.cols = {c.name};
        k.cond = "\"" + c.name + "\" IS NOT NULL";
        enforceConstraint(cx, k, obj, false);
    }
}

} // namespace orv::engine::ddl
