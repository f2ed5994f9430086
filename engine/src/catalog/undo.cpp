// The undo store: schema, shadow tables and marking triggers, consistent-read sources,
// undo and recovery of transactions.
#include "catalog/undo.h"

#include "catalog/catalog.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace orv::engine::undo {

namespace {

constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS orv_txn(id INTEGER PRIMARY KEY AUTOINCREMENT, pid INTEGER NOT NULL,
  pstart INTEGER NOT NULL, waits_for INTEGER);
CREATE TABLE IF NOT EXISTS orv_txnobj(obj INTEGER NOT NULL, txn INTEGER NOT NULL,
  mode INTEGER NOT NULL, PRIMARY KEY(obj, txn)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS orv_rowlock(obj INTEGER NOT NULL, rid INTEGER NOT NULL,
  txn INTEGER NOT NULL, ep INTEGER NOT NULL, op INTEGER NOT NULL,
  PRIMARY KEY(obj, rid, txn)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS orv_insrange(obj INTEGER NOT NULL, txn INTEGER NOT NULL,
  lo INTEGER NOT NULL, hi INTEGER NOT NULL, ep INTEGER NOT NULL,
  PRIMARY KEY(obj, txn, lo)) WITHOUT ROWID;
)";

std::string q(const std::string& s) {
    std::string out = "\"";
    for (char c : s)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

struct ColumnDecl {
    std::string name, type;
};

std::vector<ColumnDecl> columnsOf(sqlite3* db, const std::string& table) {
    std::vector<ColumnDecl> out;
    Stmt s(db, "SELECT name, type FROM pragma_table_info(?, 'main')");
    s.bind(1, table);
    while (s.step())
        out.push_back({s.text(0), s.text(1)});
    return out;
}

std::string columnList(const std::vector<ColumnDecl>& cols, const std::string& prefix) {
    std::string out;
    for (const auto& c : cols)
        out += ", " + prefix + q(c.name);
    return out;
}

// A row another transaction inserted is not there for this statement: skipped, as a
// consistent read would not see it. A row another transaction changed is refused; orv_blocker()
// tells the session whom it waits for. Only armed while another transaction has marks on the
// table.
std::string lockCheckBody(int id) {
    const std::string n = std::to_string(id);
    return "SELECT RAISE(IGNORE) WHERE EXISTS(SELECT 1 FROM main.orv_insrange WHERE obj = " + n +
           " AND txn <> orv_txn() AND lo <= old.rowid AND hi >= old.rowid); "
           "SELECT RAISE(ABORT, 'orv-row-locked') WHERE orv_blocker((SELECT txn FROM "
           "main.orv_rowlock WHERE obj = " +
           n + " AND rid = old.rowid AND txn <> orv_txn() AND op = 2 LIMIT 1)) IS NOT NULL;";
}

struct TriggerDef {
    std::string name, sql;
};

// Before-images and row locks are taken by the session's pre-update hook (exec/row_images.h);
// the triggers only check rows against other transactions' marks.
std::vector<TriggerDef> triggersFor(int id, const std::string& storage) {
    const std::string n = std::to_string(id);
    std::vector<TriggerDef> out;
    for (const char* ev : {"UPDATE", "DELETE"}) {
        const std::string name = std::string("orv_l") + (ev[0] == 'U' ? "u" : "d") + "_" + n;
        // SQLite reads the WHERE clause of an UPDATE or DELETE with BEFORE triggers in a pass
        // of its own: the row-by-row cancel check (ora_alive) is made here too
        out.push_back({name, "CREATE TEMP TRIGGER " + q(name) + " BEFORE " + ev + " ON main." +
                                 q(storage) + " WHEN ora_alive() AND orv_marking() AND "
                                 "orv_contended(" + n + ") BEGIN " + lockCheckBody(id) + " END"});
    }
    return out;
}

bool tableExists(sqlite3* db, const std::string& schema, const std::string& name) {
    Stmt s(db, "SELECT 1 FROM " + schema + ".sqlite_master WHERE type = 'table' AND name = ?");
    s.bind(1, name);
    return s.step();
}

long long readStartTime(long long pid) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    if (!f) return -1;
    std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    // fields after the command name start at 3 (state); the start time is field 22
    for (int i = 3; i <= 22 && (rest >> field); ++i)
        if (i == 22) return std::stoll(field);
    return -1;
}

std::vector<long long> objectsOf(sqlite3* db, long long txn) {
    std::vector<long long> out;
    Stmt s(db, "SELECT obj FROM orv_txnobj WHERE txn = ?");
    s.bind(1, txn);
    while (s.step())
        out.push_back(s.integer(0));
    return out;
}

} // namespace

bool conflicts(LockMode wanted, LockMode held) {
    // Oracle's table lock compatibility
    static constexpr bool k[5][5] = {
        //          RS     RX     S      SRX    X      held
        /* RS  */ {false, false, false, false, true},
        /* RX  */ {false, false, true, true, true},
        /* S   */ {false, true, false, true, true},
        /* SRX */ {false, true, true, true, true},
        /* X   */ {true, true, true, true, true},
    };
    return k[int(wanted) - 2][int(held) - 2];
}

void ensureSchema(sqlite3* db) {
    if (tableExists(db, "main", "orv_insrange")) return;
    exec(db, kSchema);
}

std::string shadowName(int objId) {
    return "U" + std::to_string(objId);
}

bool prepareTable(sqlite3* db, int objId, const std::string& storage) {
    const auto cols = columnsOf(db, storage);
    if (cols.empty()) return false;
    const std::string shadow = shadowName(objId);
    auto have = columnsOf(db, shadow);
    bool same = have.size() == cols.size() + 4;
    for (size_t i = 0; same && i < cols.size(); ++i)
        same = have[i + 4].name == cols[i].name && have[i + 4].type == cols[i].type;
    if (!same) {
        // the table's columns changed since (DDL waits for no marks): images of none are kept
        if (!have.empty()) exec(db, "DROP TABLE main." + q(shadow));
        std::string def = "CREATE TABLE main." + q(shadow) +
                          "(\"rowid\" INTEGER NOT NULL, \"orv$txn\" INTEGER NOT NULL, "
                          "\"orv$ep\" INTEGER NOT NULL, \"orv$first\" INTEGER NOT NULL";
        for (const auto& c : cols)
            def += ", " + q(c.name) + (c.type.empty() ? "" : " " + c.type);
        def += ", PRIMARY KEY(\"rowid\", \"orv$txn\", \"orv$ep\")) WITHOUT ROWID";
        exec(db, def);
    }
    return true;
}

void armRowChecks(sqlite3* db, int objId, const std::string& storage) {
    const auto wanted = triggersFor(objId, storage);
    bool current = true;
    for (const auto& t : wanted) {
        Stmt s(db, "SELECT sql FROM temp.sqlite_master WHERE type = 'trigger' AND name = ?");
        s.bind(1, t.name);
        current = current && s.step() && s.text(0) == t.sql;
    }
    if (current) return;
    for (const auto& t : wanted)
        exec(db, "DROP TRIGGER IF EXISTS temp." + q(t.name));
    for (const auto& t : wanted)
        exec(db, t.sql);
}

std::string consistentSource(sqlite3* db, int objId, const std::string& storage) {
    const auto cols = columnsOf(db, storage);
    const std::string n = std::to_string(objId);
    return "(SELECT x.rowid AS rowid" + columnList(cols, "x.") + " FROM main." + q(storage) +
           " AS x WHERE NOT EXISTS(SELECT 1 FROM main.orv_rowlock l WHERE l.obj = " + n +
           " AND l.rid = x.rowid AND l.txn <> orv_txn() AND l.op = 2) AND NOT EXISTS(SELECT 1 "
           "FROM main.orv_insrange r WHERE r.obj = " +
           n +
           " AND r.txn <> orv_txn() AND r.lo <= x.rowid AND r.hi >= x.rowid) UNION ALL SELECT "
           "u.\"rowid\"" +
           columnList(cols, "u.") + " FROM main." + q(shadowName(objId)) +
           " AS u WHERE u.\"orv$txn\" <> orv_txn() AND u.\"orv$first\")";
}

void undoTo(sqlite3* db, long long txn, int epoch) {
    exec(db, "PRAGMA defer_foreign_keys = ON");
    for (long long obj : objectsOf(db, txn)) {
        const std::string n = std::to_string(obj);
        const std::string table = "T" + n;
        const std::string shadow = shadowName(int(obj));
        if (!tableExists(db, "main", table)) continue;
        const bool images = tableExists(db, "main", shadow);
        const std::string t = std::to_string(txn), e = std::to_string(epoch);
        const std::string mine = " AND \"orv$txn\" = " + t + " AND \"orv$ep\" > " + e;
        const std::string inRange = "SELECT 1 FROM main.orv_insrange r WHERE r.obj = " + n +
                                    " AND r.txn = " + t + " AND r.lo <= @ AND r.hi >= @";
        auto rangeCheck = [&](const std::string& rowid, bool later) {
            std::string s = inRange;
            for (size_t p; (p = s.find('@')) != std::string::npos;)
                s.replace(p, 1, rowid);
            return later ? s + " AND r.ep > " + e : s;
        };
        if (images) {
            // the current versions of rows that get their images back
            exec(db, "DELETE FROM main." + q(table) + " WHERE rowid IN (SELECT \"rowid\" FROM main." +
                         q(shadow) + " WHERE 1" + mine +
                         ") AND (EXISTS(SELECT 1 FROM main.orv_rowlock WHERE obj = " + n +
                         " AND rid = " + q(table) + ".rowid AND txn = " + t + " AND op = 2) OR EXISTS(" +
                         rangeCheck(q(table) + ".rowid", false) + "))");
        }
        {
            Stmt ranges(db, "SELECT lo, hi FROM main.orv_insrange WHERE obj = ? AND txn = ? AND "
                            "ep > ?");
            ranges.bind(1, obj).bind(2, txn).bind(3, epoch);
            std::vector<std::pair<long long, long long>> rs;
            while (ranges.step())
                rs.emplace_back(ranges.integer(0), ranges.integer(1));
            for (const auto& [lo, hi] : rs) {
                Stmt del(db, "DELETE FROM main." + q(table) + " WHERE rowid BETWEEN ? AND ?");
                del.bind(1, lo).bind(2, hi).run();
            }
        }
        if (images) {
            const auto cols = columnsOf(db, table);
            // per row, the oldest image after the savepoint; rows inserted after it stay gone.
            // A row of someone else's (it has this transaction's row lock) comes back even when
            // its rowid lies in an inserted range: deleted, its rowid went to a later insert.
            const std::string restore =
                " INTO main." + q(table) + "(rowid" + columnList(cols, "") +
                ") SELECT CASE WHEN EXISTS(SELECT 1 FROM main." + q(table) +
                " c WHERE c.rowid = u.\"rowid\") THEN NULL ELSE u.\"rowid\" END" +
                columnList(cols, "u.") + " FROM main." + q(shadow) + " u WHERE 1" + mine +
                " AND u.\"orv$ep\" = (SELECT min(v.\"orv$ep\") FROM main." + q(shadow) +
                " v WHERE v.\"rowid\" = u.\"rowid\" AND v.\"orv$txn\" = " + t +
                " AND v.\"orv$ep\" > " + e + ") AND (EXISTS(SELECT 1 FROM main.orv_rowlock l " +
                "WHERE l.obj = " + n + " AND l.rid = u.\"rowid\" AND l.txn = " + t +
                ") OR NOT EXISTS(" + rangeCheck("u.\"rowid\"", true) + "))";
            // a key another session took meanwhile keeps its row rather than fail the rollback
            if (sqlite3_exec(db, ("INSERT" + restore).c_str(), nullptr, nullptr, nullptr) !=
                SQLITE_OK)
                exec(db, "INSERT OR IGNORE" + restore);
            exec(db, "UPDATE main.orv_rowlock SET op = 2 WHERE obj = " + n + " AND txn = " + t +
                         " AND rid IN (SELECT \"rowid\" FROM main." + q(shadow) + " WHERE 1" +
                         mine + ")");
            exec(db, "DELETE FROM main." + q(shadow) + " WHERE 1" + mine);
        }
        exec(db, "DELETE FROM main.orv_rowlock WHERE obj = " + n + " AND txn = " + t +
                     " AND ep > " + e);
        exec(db, "DELETE FROM main.orv_insrange WHERE obj = " + n + " AND txn = " + t +
                     " AND ep > " + e);
    }
}

void forget(sqlite3* db, long long txn) {
    for (long long obj : objectsOf(db, txn)) {
        Stmt a(db, "DELETE FROM main.orv_rowlock WHERE obj = ? AND txn = ?");
        a.bind(1, obj).bind(2, txn).run();
        Stmt b(db, "DELETE FROM main.orv_insrange WHERE obj = ? AND txn = ?");
        b.bind(1, obj).bind(2, txn).run();
        if (tableExists(db, "main", shadowName(int(obj)))) {
            Stmt c(db, "DELETE FROM main." + q(shadowName(int(obj))) + " WHERE \"orv$txn\" = ?");
            c.bind(1, txn).run();
        }
    }
    Stmt o(db, "DELETE FROM main.orv_txnobj WHERE txn = ?");
    o.bind(1, txn).run();
    Stmt t(db, "DELETE FROM main.orv_txn WHERE id = ?");
    t.bind(1, txn).run();
}

ProcessId thisProcess() {
    static const ProcessId self{static_cast<long long>(::getpid()), readStartTime(::getpid())};
    return self;
}

bool processAlive(const ProcessId& p) {
    const long long start = readStartTime(p.pid);
    if (start >= 0) return start == p.start;
    // no /proc: only whether the pid exists
    return ::kill(pid_t(p.pid), 0) == 0 || errno == EPERM;
}

int recoverDead(sqlite3* db) {
    std::vector<long long> dead;
    {
        Stmt s(db, "SELECT id, pid, pstart FROM main.orv_txn");
        while (s.step())
            if (!processAlive({s.integer(1), s.integer(2)})) dead.push_back(s.integer(0));
    }
    for (long long txn : dead) {
        undoTo(db, txn, -1);
        forget(db, txn);
    }
    return int(dead.size());
}

bool exists(sqlite3* db, long long txn) {
    Stmt s(db, "SELECT 1 FROM main.orv_txn WHERE id = ?");
    s.bind(1, txn);
    return s.step();
}

} // namespace orv::engine::undo
