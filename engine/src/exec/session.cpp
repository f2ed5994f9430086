#include "ddl/ddl.h"
#include "catalog/profiles.h"
#include "exec/account.h"
#include "exec/explain.h"
#include "exec/session_impl.h"
#include "dictionary/sysobjects.h"
#include "orv/engine/secrets.h"
#include "redo/logs.h"
#include "redo/supplied.h"
#include "runtime/timezone.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <thread>

namespace orv::engine {

namespace fs = std::filesystem;

namespace {

// The static makes every session in the process report the time of the first call.
std::string processStartup() {
    static const std::string t = dateToStorage(nowLocal());
    return t;
}

std::string hostName() {
    char b[256] = {};
    // The buffer is zero-filled and one byte is held back, so the name always ends in a
    // terminating zero; on failure "localhost" is used.
    if (gethostname(b, sizeof b - 1) != 0) return "localhost";
    return b;
}

// A break ends the statement a call runs now, unless DML (ora_alive() ends it) or the
// transaction's own undo and commit writes are under way. Outside calls (a prepare after a
// break) nothing is stopped.
int breakHandler(void* p) {
    // Used as SQLite's progress handler every 1000 steps; a nonzero return makes SQLite interrupt
    // the running statement.
    auto* core = static_cast<Core*>(p);
    // a kill from another session ends the running call at once
    if (core->killFlags && (core->killFlags->load() & kKilled))
        return core->txn && core->txn->shielded() ? 0 : 1;
    if (!core->interrupted || core->runningDml) return 0;
    if (core->callDepth == 0 && !core->fetching) return 0;
    return core->txn && core->txn->shielded() ? 0 : 1;
}

// Databases hold password hashes and everyone's data: what the engine creates is for its
// owner only. Folders that exist already keep their mode.
void createPrivateFolders(const fs::path& folder) {
    // Collects missing folders upward until one exists or the root is reached, then creates them
    // outermost first with mode 0700: with /a present, /a/b/c creates /a/b, then /a/b/c. Failures
    // of mkdir are ignored.
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = folder; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        ::mkdir(it->c_str(), 0700);
}

// The new database file, before SQLite opens it: SQLite gives the -wal and -shm files the mode
// of the database file.
bool createPrivateFile(const fs::path& file) {
    // O_EXCL fails if the file already exists and O_NOFOLLOW refuses a symbolic link as the final
    // component; either way the caller reports ORA-12154.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// "Scott" in quotes gives Scott; scott gives SCOTT.
std::string nameOf(const std::string& logon) {
    // quoted names keep their case; others are upper-cased as the server does
    if (logon.size() >= 2 && logon.front() == '"' && logon.back() == '"')
        return logon.substr(1, logon.size() - 2);
    return upperAscii(logon);
}

} // namespace

Session::~Session() = default;
Statement::~Statement() = default;

// ================================================================= open and logon

std::unique_ptr<Session> Session::open(const OpenOptions& options, const std::string& user,
                                       const std::string& password, ConnectMode mode) {
    const std::string logonName = nameOf(user);
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(options.path), ec);
    if (options.path.empty() || ec)
        throw OraError(12154, "TNS:could not resolve the connect identifier specified");
    bool exists = fs::exists(path, ec);
    if (exists && fs::is_directory(path, ec))
        throw OraError(12154, "TNS:could not resolve the connect identifier specified");
    bool creating = false;
    // Only a SYS or SYSTEM logon with createIfMissing may create a database, and it must give a
    // password.
    if (!exists) {
        if (!options.createIfMissing || (logonName != "SYS" && logonName != "SYSTEM"))
            throw OraError(12154, "TNS:could not resolve the connect identifier specified");
        if (password.empty()) throw OraError(1005, "null password given; logon denied");
        creating = true;
        createPrivateFolders(path.parent_path());
        if (!createPrivateFile(path))
            throw OraError(12154, "TNS:could not resolve the connect identifier specified");
    }
    // SQLite's global memory statistics take a mutex on every allocation; nothing reads them.
    // Set before SQLite starts (when something else started it first, this changes nothing).
    static const int noMemStatus = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)noMemStatus;
    auto core = std::make_shared<Core>();
    core->tempSpace = std::make_unique<TempSpace>(options.tempSpaceLimit);
    // no connection mutex: a session serves one call at a time (Core::calls), and every use of
    // the connection, the reaper's hand-over included, happens under that lock
    int flags = SQLITE_OPEN_READWRITE | (creating ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    // On failure a file just created is removed again, so the next attempt starts from nothing.
    int rc = sqlite3_open_v2(path.string().c_str(), &core->db, flags, core->tempSpace->vfsName());
    if (rc != SQLITE_OK) {
        if (creating) {
            fs::remove(path, ec);
            throw OraError(12154, "TNS:could not resolve the connect identifier specified");
        }
        throw OraError(1115, "IO error reading block from file");
    }
    sqlite3_extended_result_codes(core->db, 1);
    // The transaction is made before the busy handler and the txn functions, which both receive
    // it.
    core->txn = std::make_unique<Txn>(core->db, path.string(), core->calls, core->interrupted);
    registerTxnFunctions(core->db, core->txn.get());
    sqlite3_busy_handler(core->db, writeBusyHandler, core->txn.get());
    sqlite3_progress_handler(core->db, 1000, breakHandler, core.get());
    const std::string stem = path.stem().string();
    core->ctx.dbDir = path.parent_path().string();
    core->ctx.dbName = stem;
    core->ctx.hostName = hostName();
    core->ctx.startupTime = processStartup();
    core->ctx.statementTime = nowLocal();
    core->ctx.timeZone = machineZone();
    core->ctx.cancel = &core->interrupted;
    registerFunctions(core->db, &core->ctx);
    // ORV_CHANGE_JOURNAL=off leaves the journal out, only to measure what it costs
    const char* journal = std::getenv("ORV_CHANGE_JOURNAL");
    // The journal is on unless the variable is exactly "off".
    core->journal = std::make_unique<redo::Journal>(
        core->db, !(journal && std::string(journal) == "off"));
    core->changeHook = ChangeHook{core->txn.get(), core->journal.get()};
    core->changeHook.install(core->db);
    core->logminer = std::make_unique<redo::LogMiner>(core->db);
    Catalog cat(core->db);
    // For an existing database this is replaced by the version stored in the catalog.
    std::string version = options.versionText.empty() ? "10.2.0.1.0" : options.versionText;
    try {
        exec(core->db, "PRAGMA foreign_keys = ON; PRAGMA case_sensitive_like = ON; "
                       "PRAGMA synchronous = FULL");
        if (creating) {
            // A new catalog and redo catalog are written in one immediate transaction, so a
            // failure leaves no half-built catalog behind.
            exec(core->db, "PRAGMA journal_mode = WAL");
            exec(core->db, "BEGIN IMMEDIATE");
            cat.create(password, version, stem);
            redo::createRedoCatalog(core->db);
            exec(core->db, "COMMIT");
        } else {
            if (!cat.isDatabase()) throw OraError(1507, "database not mounted");
            cat.upgrade();
            redo::upgradeRedoCatalog(core->db);
            exec(core->db, "PRAGMA journal_mode = WAL");
            version = cat.fact("version");
            // what sessions of processes that died left uncommitted goes now
            core->txn->recover();
        }
        // statements hand the write transaction over without a sync; commits sync
        exec(core->db, "PRAGMA synchronous = NORMAL");
    } catch (const OraError& e) {
        if (creating) {
            // The connection is released first so the files can be removed; a 1578 failure is
            // reported as ORA-1507.
            core.reset();
            fs::remove(path, ec);
            fs::remove(fs::path(path.string() + "-wal"), ec);
            fs::remove(fs::path(path.string() + "-shm"), ec);
        }
        if (e.code() == 1578) throw OraError(1507, "database not mounted");
        throw;
    }
    core->ctx.version = version;
    // dump folders the server would keep next to its files
    for (const char* d : {"udump", "bdump", "cdump", "utl"})
        createPrivateFolders(path.parent_path() / (stem + "_dump") / d);

    auto s = std::make_unique<SessionImpl>(core, version);
    s->catalog_ = std::make_unique<Catalog>(core->db);
    s->temp_ = std::make_unique<TempTables>(core->db);
    s->catalog_->temp = s->temp_.get();
    s->state_.catalog = s->catalog_.get();
    s->logon(logonName, password, mode, options.newPassword);
    s->startCode();
    if (creating) {
        try {
            {
                // enterDefiner returns a function that restores the session's identity; Back calls
                // it when the scope ends, even on an exception, so the plan table is created as
                // SYS and the identity is back before the commit.
                const auto restore = s->enterDefiner("SYS");
                struct Back {
                    const std::function<void()>& f;
                    ~Back() {
                        if (f) f();
                    }
                } back{restore};
                createPlanTable(*s);
            }
            s->commit();
            if (options.withDemo) {
                fillDemo(*s, core->db);
                s->commit();
            }
        } catch (...) {
            // a half-filled demo is worse than none: start again on the next connection
            s.reset();
            core.reset();
            fs::remove(path, ec);
            fs::remove(fs::path(path.string() + "-wal"), ec);
            fs::remove(fs::path(path.string() + "-shm"), ec);
            throw;
        }
    }
    SessionFacts facts;
    facts.audsid = core->ctx.sessionId;
    facts.userId = s->state_.userId;
    facts.user = facts.schema = s->state_.user;
    facts.logonTime = dateToStorage(nowLocal());
    s->registration_ = std::make_unique<SessionRegistration>(core->db, facts);
    // The callback keeps a raw pointer to the registration, which the session owns.
    core->ctx.appInfoChanged = [reg = s->registration_.get()](const SessionContext& ctx) {
        reg->setApplicationInfo(ctx.appInfo[0], ctx.appInfo[1], ctx.appInfo[2]);
    };
    s->startWatch();
    // The profile's idle limit is in minutes and the watch takes milliseconds: 15 minutes becomes
    // 900000.
    if (s->idleMinutes_) s->watch_->setIdleLimit(std::llround(*s->idleMinutes_ * 60000));
    s->afterLogon();
    return s;
}

void SessionImpl::logon(const std::string& name, const std::string& password, ConnectMode mode,
                        const std::string& newPassword) {
    const OraError denied(1017, "invalid username/password; logon denied");
    if (password.empty()) throw OraError(1005, "null password given; logon denied");
    auto u = catalog_->findUser(name);
    // unknown user and wrong password look the same; both still pay for one hash
    if (!u || u->type != 1 || u->passwordHash.empty()) {
        verifyPassword(password,
                       "pbkdf2-sha256$100000$00000000000000000000000000000000$"
                       "0000000000000000000000000000000000000000000000000000000000000000");
        throw denied;
    }
    logonWarning_ = admitAccount(core_->db, *u, {password, newPassword, mode == ConnectMode::Normal});
    if (mode == ConnectMode::Normal) {
        // The session count and idle limit apply only to Normal connections.
        checkSessionCount(core_->db, *u, SessionRegistration::countOf(core_->db, u->id));
        idleMinutes_ = profileLimit(core_->db, u->profile, ProfileResource::IdleTime);
    }
    mode_ = mode;
    // Either privilege must be held directly; SYSDBA then acts as SYS with the sysdba flag and
    // SYSOPER as PUBLIC.
    if (mode == ConnectMode::SysDba || mode == ConnectMode::SysOper) {
        const char* priv = mode == ConnectMode::SysDba ? "SYSDBA" : "SYSOPER";
        if (!catalog_->holdsDirect(u->id, priv)) throw OraError(1031, "insufficient privileges");
        if (mode == ConnectMode::SysDba) {
            state_.userId = state_.schemaId = kSysId;
            state_.user = state_.schema = "SYS";
            state_.sysdba = true;
        } else {
            state_.userId = state_.schemaId = kPublicId;
            state_.user = state_.schema = "PUBLIC";
        }
    } else {
        state_.userId = state_.schemaId = u->id;
        state_.user = state_.schema = u->name;
    }
    exec(
        core_->db,
        "CREATE TEMP TABLE IF NOT EXISTS orv_session_privs(name TEXT PRIMARY KEY, is_role INTEGER);"
        "CREATE TEMP TABLE IF NOT EXISTS orv_session_ids(id INTEGER PRIMARY KEY);"
        // the last ANALYZE INDEX ... VALIDATE STRUCTURE of this session, for INDEX_STATS
        "CREATE TEMP TABLE IF NOT EXISTS orv_index_stats(height INTEGER, blocks INTEGER, name "
        "TEXT, lf_rows INTEGER, lf_blks INTEGER, lf_rows_len INTEGER, lf_blk_len INTEGER, "
        "br_rows INTEGER, br_blks INTEGER, br_rows_len INTEGER, br_blk_len INTEGER, "
        "distinct_keys INTEGER, most_repeated_key INTEGER, btree_space INTEGER, used_space "
        "INTEGER, pct_used INTEGER, rows_per_key REAL, blks_gets_per_access REAL)");
    dict::fillSystemObjects(core_->db);
    // Forced, because the privileges have never been read for this session yet.
    refreshPrivileges(true);
    if (mode == ConnectMode::Normal && !state_.has("CREATE SESSION"))
        throw OraError(1045,
                       "user " + state_.user + " lacks CREATE SESSION privilege; logon denied");
    if (mode == ConnectMode::SysOper) {
        // refreshPrivileges returns early for SYSOPER, so this fixed set is what the session
        // keeps.
        state_.privileges = {"CREATE SESSION", "SYSOPER", "ALTER DATABASE", "RESTRICTED SESSION"};
    }
    core_->ctx.user = state_.user;
    core_->ctx.userId = state_.userId;
}

// Caches per table whether triggers exist; the cache is valid while data_version and
// codeGeneration_ are unchanged. If the version cannot be read (dv stays -1) nothing is cached and
// the catalog is asked every time.
bool SessionImpl::triggersFire(int tableId) {
    if (!code_) return false;
    long long dv = -1;
    if (!dataVersionSt_) {
        int rc = SQLITE_OK;
        dataVersionSt_ = prepareHandle(core_->db, "PRAGMA data_version", &rc);
        if (rc != SQLITE_OK) dataVersionSt_.reset();
    }
    if (dataVersionSt_) {
        if (sqlite3_step(dataVersionSt_.get()) == SQLITE_ROW)
            dv = sqlite3_column_int64(dataVersionSt_.get(), 0);
        sqlite3_reset(dataVersionSt_.get());
    }
    if (dv < 0 || dv != triggersVersion_ || codeGeneration_ != triggersGeneration_) {
        triggersKnown_.clear();
        triggersVersion_ = dv;
        triggersGeneration_ = codeGeneration_;
    }
    if (auto it = triggersKnown_.find(tableId); it != triggersKnown_.end()) return it->second;
    const bool fire = catalog_->hasTriggers(tableId);
    if (dv >= 0) triggersKnown_[tableId] = fire;
    return fire;
}

void SessionImpl::refreshPrivileges(bool force) {
    long long dv = 0;
    {
        Stmt v(core_->db, "PRAGMA data_version");
        if (v.step()) dv = v.integer(0);
    }
    const bool changed = force || dv != dataVersion_;
    // Nothing to do unless the data changed, or a refresh was put off inside stored code and the
    // session is back in its own rights.
    if (!changed && !(privilegesStale_ && definerId_ < 0)) return;
    if (changed) {
        dataVersion_ = dv;
        ++codeGeneration_;
        definerRights_.clear();
    }
    // inside stored code the state is the owner's: the session's own is read once out of it
    if (definerId_ >= 0) {
        privilegesStale_ = true;
        return;
    }
    privilegesStale_ = false;
    if (mode_ == ConnectMode::SysOper) return;
    state_.ids = catalog_->sessionIds(state_.userId, enabledRoles_);
    state_.privileges = catalog_->privilegesHeldBy(state_.ids);
    if (state_.sysdba) {
        for (const auto& p : systemPrivileges())
            state_.privileges.insert(p);
    }
    // The privileges and ids are copied into temp tables so SQL can read them.
    exec(core_->db, "DELETE FROM temp.orv_session_privs; DELETE FROM temp.orv_session_ids");
    Stmt ins(core_->db, "INSERT OR IGNORE INTO temp.orv_session_privs VALUES(?, ?)");
    for (const auto& p : state_.privileges) {
        ins.bind(1, p).bind(2, isSystemPrivilege(p) ? 0 : 1).run();
        sqlite3_reset(ins.handle());
    }
    Stmt id(core_->db, "INSERT OR IGNORE INTO temp.orv_session_ids VALUES(?)");
    for (int i : state_.ids) {
        id.bind(1, i).run();
        sqlite3_reset(id.handle());
    }
    // our own writes bump nothing; read the version after them so they do not count
    Stmt v(core_->db, "PRAGMA data_version");
    if (v.step()) dataVersion_ = v.integer(0);
}

void SessionImpl::runTransactionControl(const ast::Statement& st) {
    switch (st.kind()) {
    case ast::StmtKind::Commit:
        commit();
        break;
    case ast::StmtKind::Rollback: {
        const std::string& savepoint = st.as<ast::Rollback>().savepoint;
        if (savepoint.empty()) {
            rollback();
        } else {
            // The transaction is rolled back first; the journal follows only when the savepoint
            // exists.
            if (!core_->txn->rollbackTo(savepoint))
                throw OraError(1086, "savepoint '" + savepoint +
                                         "' never established in this session or is invalid");
            core_->journal->rollbackToSavepoint(savepoint);
            keepSequenceNumbers();
        }
        break;
    }
    case ast::StmtKind::Savepoint:
        core_->txn->savepoint(st.as<ast::Savepoint>().savepoint);
        core_->journal->savepoint(st.as<ast::Savepoint>().savepoint);
        break;
    case ast::StmtKind::AlterSystem: {
        // neither commits the session's transaction
        requirePrivilege("ALTER SYSTEM", st.offset);
        const auto& sys = st.as<ast::AlterSystem>();
        if (sys.alterAction == ast::AlterAction::KillSession) {
            SessionRegistration::kill(core_->db, sys.sessionId, sys.sessionIdOffset,
                                      registration_.get());
        } else if (sys.alterAction == ast::AlterAction::FlushSharedPool) {
            flushSharedPool();
        } else if (sys.alterAction == ast::AlterAction::FlushBufferCache) {
            sqlite3_db_release_memory(core_->db);
        } else {
            // the log switch is no part of the session's transaction
            Txn& t = *core_->txn;
            // The log switch joins a write transaction the session already holds; otherwise it
            // takes its own and commits or rolls it back here.
            const bool own = !t.holding();
            t.acquire();
            try {
                redo::switchLogfile(core_->db);
            } catch (...) {
                if (own) t.rollbackHeld();
                throw;
            }
            if (own) t.durableCommit();
        }
        break;
    }
    case ast::StmtKind::SetRole:
        setRole(st.as<ast::SetRole>());
        break;
    case ast::StmtKind::LockTable:
        lockTables(st.as<ast::LockTable>());
        break;
    case ast::StmtKind::AlterSession: {
        const auto& set = st.as<ast::AlterSession>();
        for (size_t i = 0; i < set.settings.size(); ++i) {
            const auto& [name, value] = set.settings[i];
            if (name == "NLS_DATE_FORMAT") {
                // Formatting a fixed date raises the error for a bad model before the setting
                // changes.
                formatDate(DateTime{2000, 1, 1, 0, 0, 0, 0}, value); // rejects a bad model now
                core_->ctx.nlsDateFormat = value;
            } else if (name == "NLS_TIMESTAMP_FORMAT") {
                formatDate(DateTime{2000, 1, 1, 0, 0, 0, 0}, value);
                core_->ctx.nlsTimestampFormat = value;
            } else if (name == "TIME_ZONE") {
                const std::string up = upperAscii(value);
                try {
                    // LOCAL takes the machine zone, DBTIMEZONE +00:00 and anything else a
                    // normalized zone; an error is raised again at the setting's offset.
                    core_->ctx.timeZone = up == "LOCAL"        ? machineZone()
                                          : up == "DBTIMEZONE" ? std::string("+00:00")
                                                               : normalizeZone(value);
                } catch (const OraError& e) {
                    throw OraError(e.code(), e.text(), set.settingOffsets[i]);
                }
            } else if (name == "CURRENT_SCHEMA") {
                // Only the schema changes; the user and its privileges stay.
                auto u = catalog_->findUser(value);
                if (!u || u->type != 1)
                    throw OraError(1435, "user does not exist", set.settingOffsets[i]);
                state_.schema = u->name;
                state_.schemaId = u->id;
                if (registration_) registration_->setSchema(u->name);
            } else {
                setTraceEvent(name, value, set.settingOffsets[i]);
            }
            // other parameters (optimizer, SQL trace ...) have no effect here
        }
        break;
    }
    default:
        break;
    }
}

// SET ROLE: the roles named (with their passwords), ALL granted directly but those excepted and
// those with a password, or NONE; what they hold applies from the next statement on.
void SessionImpl::setRole(const ast::SetRole& st) {
    const std::set<int> granted = catalog_->enabledIds(state_.userId);
    std::set<int> named;
    for (size_t i = 0; i < st.roles.size(); ++i) {
        const auto& [name, pw] = st.roles[i];
        const int offset = st.roleOffsets[i];
        auto role = catalog_->findUser(name);
        // Every role named must be an existing role, not PUBLIC, and one the user holds; a
        // password is checked only for the Named form.
        if (!role || role->type != 0 || role->id == kPublicId || !granted.count(role->id))
            throw OraError(1924, "role '" + name + "' not granted or does not exist", offset);
        if (st.which == ast::SetRole::Which::Named && !role->passwordHash.empty() &&
            (pw.empty() || !verifyPassword(pw, role->passwordHash)))
            throw OraError(1979, "missing or invalid password for role '" + name + "'", offset);
        named.insert(role->id);
    }
    std::set<int> enabled;
    if (st.which == ast::SetRole::Which::Named) {
        enabled = named;
    } else if (st.which == ast::SetRole::Which::All) {
        // ALL enables directly granted roles that have no password, minus those named as
        // exceptions.
        Stmt d(core_->db, "SELECT u.id FROM orv_sysauth a JOIN orv_user u ON u.name=a.privilege "
                          "WHERE a.grantee=? AND a.is_role=1 AND u.password IS NULL");
        d.bind(1, state_.userId);
        while (d.step())
            if (!named.count(int(d.integer(0)))) enabled.insert(int(d.integer(0)));
    }
    enabledRoles_ = std::move(enabled);
    refreshPrivileges(true);
}

// ================================================================= DDL

DdlContext SessionImpl::ddlContext(const std::string& text) {
    return DdlContext{core_->db,
                      state_,
                      *catalog_,
                      CatalogWriter(core_->db),
                      *temp_,
                      text,
                      [this](const std::string& sql) { return prepare(sql); },
                      code_.get()};
}

void SessionImpl::runDdl(const ast::Statement& st, const std::string& sql) {
    // The existing transaction is committed before anything else, so a failing DDL never undoes
    // the user's earlier work.
    commit(); // DDL commits what came before, even when it fails itself
    // what DDL triggers do is committed as the DDL is; a failing BEFORE trigger stops it
    auto fireTriggers = [&](const char* timing) {
        try {
            fireDdlTriggers(timing, sql);
            commit();
        } catch (...) {
            rollback();
            throw;
        }
    };
    fireTriggers("BEFORE");
    // Open cursors are ended before the catalog changes under them.
    for (auto* open : core_->statements)
        open->endCursor();
    Txn& t = *core_->txn;
    t.acquire();
    bool compileErrors = false;
    try {
        t.dropTriggers();
        DdlLockCheck locks(core_->db, t);
        DdlContext cx = ddlContext(sql);
        {
            redo::JournalPause pause(core_->journal.get()); // DDL is journaled as its text
            ddl::execute(cx, st);
        }
        recordLongNumbers(); // rows of CREATE TABLE ... AS SELECT
        compileErrors = cx.compiledWithErrors;
        locks.finish();
        // passwords never reach the log: LogMiner shows the text
        if (st.kind() != ast::StmtKind::AlterDatabaseLog)
            core_->journal->ddl(state_.schema, maskSecrets(sql));
        journalCommit();
        // rows the statement wrote through the session (AS SELECT ...) are its own
        t.commitHeld();
        t.durableCommit();
    } catch (...) {
        // On failure the held writes are rolled back and the pending journal entries discarded,
        // and the error goes on.
        t.rollbackHeld();
        t.commitHeld();
        journalDiscard();
        throw;
    }
    // Bumping the generation drops cached trigger lookups in triggersFire.
    ++codeGeneration_;
    if (ddl::changesPrivileges(st.kind())) refreshPrivileges(true);
    fireTriggers("AFTER");
    // the unit is stored, INVALID, with its errors in ALL_ERRORS
    if (compileErrors) throw OraError(24344, "success with compilation error");
}

void SessionImpl::refreshMView(const std::string& owner, const std::string& name, bool fast) {
    ast::RefreshMView r;
    r.owner = owner;
    r.name = name;
    r.method = fast ? ast::MViewRefresh::Fast : ast::MViewRefresh::Complete;
    // Owner SCOTT and name MV give the text BEGIN DBMS_MVIEW.REFRESH('"SCOTT"."MV"'); END;
    const std::string shown = (owner.empty() ? std::string() : "\"" + owner + "\".") + "\"" +
                              name + "\"";
    runDdl(ast::Statement{0, std::move(r)}, "BEGIN DBMS_MVIEW.REFRESH('" + shown + "'); END;");
}

// Marks in the catalog the tables the change hook collected, then empties the list so each is
// marked once.
void SessionImpl::recordLongNumbers() {
    auto& tables = core_->changeHook.longNumbers;
    if (tables.empty()) return;
    CatalogWriter(core_->db).markLongNumbers(tables);
    tables.clear();
}

void SessionImpl::revalidateOnUse(const std::vector<int>& views) {
    Txn& t = *core_->txn;
    // The session's own write transaction is used when it holds one; otherwise one try is made and
    // the revalidation is skipped if it fails.
    const bool own = !t.holding();
    // a query never waits for another session's write lock to tidy a status
    if (own && !t.tryAcquire()) return;
    try {
        exec(core_->db, "SAVEPOINT orv_revalidate");
        static const std::string noText;
        DdlContext cx = ddlContext(noText);
        for (int id : views)
            ddl::compileView(cx, id, false);
        exec(core_->db, "RELEASE orv_revalidate");
    } catch (const OraError&) {
        // A view that still fails to compile is rolled back to the savepoint and the error
        // swallowed, so the query that triggered the check goes on.
        sqlite3_exec(core_->db, "ROLLBACK TO orv_revalidate; RELEASE orv_revalidate", nullptr,
                     nullptr, nullptr);
    }
    if (own) t.release();
}

// ================================================================= PL/SQL

void SessionImpl::runPlsql(const std::string& text, const std::map<std::string, Value>& binds,
                           std::vector<std::string>& output) {
    // the block is one statement: auto-commit waits for its end, and an unhandled error undoes
    // what it did since it started (or since its own last COMMIT)
    const bool ac = autoCommit_;
    autoCommit_ = false;
    // Nested blocks get their own savepoints by call depth: a block at depth 2 uses orv$block2.
    const std::string mark = "orv$block" + std::to_string(core_->callDepth);
    core_->txn->savepoint(mark);
    const auto journalMark = core_->journal->mark();
    BlockHost host;
    host.prepare = [this](const std::string& sql) { return prepare(sql); };
    host.isSupplied = redo::isSuppliedCall;
    host.suppliedConstant = redo::suppliedConstant;
    host.callSupplied = [this](const std::string& name, const std::vector<std::string>& names,
                               const std::vector<Value>& args, int offset) {
        redo::callSupplied(*core_->logminer, name, names, args, offset);
    };
    host.cancelled = [this] { return core_->interrupted.load() || killed(); };
    host.lastInsertRowid = [this] { return lastInsertRowid(); };
    host.refreshMView = [this](const std::string& o, const std::string& n, bool fast) {
        refreshMView(o, n, fast);
    };
    host.code = code_.get();
    host.supplied = [this](const std::string& n, const std::vector<Value>* a,
                           const std::vector<std::string>* names) {
        return suppliedCall(n, a, names);
    };
    try {
        runBlock(text, binds, host, output);
    } catch (...) {
        autoCommit_ = ac;
        // If the block's savepoint is gone, the whole transaction is rolled back; otherwise the
        // journal is cut back to its mark as well.
        if (!core_->txn->rollbackTo(mark))
            rollback();
        else
            core_->journal->rollbackTo(journalMark);
        throw;
    }
    // The setting is restored before committing, and the commit happens only if auto-commit was
    // on.
    autoCommit_ = ac;
    if (ac) commit();
}

} // namespace orv::engine
