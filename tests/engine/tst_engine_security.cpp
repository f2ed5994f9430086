// Creation and logon rules, password storage, privileges.
#include "common/enginetest.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFileInfo>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {
// Returns the ORA code of the OraError thrown while opening a session, or 0 when the logon
// succeeds. The returned session is a temporary that is dropped at once. Exceptions of any other
// type are not caught and reach the caller.
int logonError(const QString& path, const std::string& user, const std::string& pw,
               ConnectMode mode, bool create = false) {
    try {
        openDb(path, user, pw, mode, create);
    } catch (const OraError& e) {
        return e.code();
    }
    return 0;
}

// Gives the permission bits of a path, masked with 07777 so the setuid, setgid and sticky bits are
// kept and the file type is not. It returns -1 when stat fails, for example when the path does not
// exist, so a missing file never equals 0600 or 0700.
int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return int(st.st_mode & 07777);
}

// orv_user.password of an account, read from the file itself
std::string storedHash(const QString& db, const char* user) {
    // Reads the row through SQLite directly rather than through the engine, so the test sees
    // exactly what is on disk. The result is empty when the open fails, no row matches or the
    // column is NULL.
    sqlite3* h = nullptr;
    std::string out;
    if (sqlite3_open_v2(QFile::encodeName(db).constData(), &h, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // The name is compared exactly as given, so callers pass upper-case names such as "SYS".
        // SQLITE_STATIC is enough here because user outlives the statement.
        sqlite3_prepare_v2(h, "SELECT password FROM orv_user WHERE name = ?", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, user, -1, SQLITE_STATIC);
        if (st && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    // A handle may be returned even when the open fails, and closing a null handle does nothing,
    // so it is closed on every path.
    sqlite3_close(h);
    return out;
}

// A short or failed write is only reported through perror and is not retried.
void writeLine(int fd, const std::string& text) {
    const std::string line = text + "\n";
    if (::write(fd, line.data(), line.size()) != ssize_t(line.size())) ::perror("write");
}

// Reads a byte at a time so nothing after the newline is taken from the pipe. The newline is
// dropped, and at end of file or on a read error the partial text is returned, which may be empty.
std::string readLine(int fd) {
    std::string out;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        out += c;
    return out;
}

// Another process (this program again, as SQLite connections must not cross a fork) holding a
// session of the user until told to end.
struct SessionElsewhere {
    // These stay -1 when a pipe cannot be made. pid is also -1 when fork fails, and the destructor
    // skips waitpid in that case.
    pid_t pid = -1;
    int to = -1, from = -1;
    SessionElsewhere(const QString& db, const char* user, const char* password) {
        // down carries lines from this process to the child's stdin, and up carries the child's
        // stdout back.
        int down[2], up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0) return;
        pid = ::fork();
        // In the child, stdin and stdout become the pipe ends and the same executable is started
        // again with --hold, which main sends to holdSession. _exit(127) runs only when execl
        // returns, and it skips the copied parent's exit handlers.
        if (pid == 0) {
            ::dup2(down[0], 0);
            ::dup2(up[1], 1);
            // /proc/self/exe is the platform's link to the running executable.
            const QByteArray self = QFileInfo("/proc/self/exe").symLinkTarget().toLocal8Bit();
            const QByteArray path = db.toLocal8Bit();
            ::execl(self.constData(), self.constData(), "--hold", path.constData(), user,
                    password, nullptr);
            ::_exit(127);
        }
        ::close(down[0]);
        ::close(up[1]);
        // The parent keeps only its own ends. The child's ends were closed above, so a read on
        // from sees end of file once the child is gone.
        to = down[1];
        from = up[0];
    }
    // Blocks until the child's first line arrives. That line is "ready" once its session is open,
    // or the ORA code if its logon failed.
    std::string ready() { return readLine(from); }
    // Asks the child to end and waits for it, so its session is closed before the destructor
    // returns. The DROP USER after the scope in dropUserWhileConnected depends on this.
    ~SessionElsewhere() {
        writeLine(to, "end");
        int status = 0;
        if (pid > 0) ::waitpid(pid, &status, 0);
        ::close(to);
        ::close(from);
    }
};

// The child side of SessionElsewhere. The session s stays alive while readLine blocks on stdin,
// until the parent writes a line or closes the pipe. The exit status is always 0, and a logon
// failure is reported only as the code written to stdout.
int holdSession(const char* db, const char* user, const char* password) {
    try {
        auto s = openDb(QString::fromLocal8Bit(db), user, password);
        writeLine(1, "ready");
        readLine(0);
    } catch (const OraError& e) {
        writeLine(1, std::to_string(e.code()));
    }
    return 0;
}
} // namespace

// All slots except the ones that make their own files share db_, built in initTestCase. Slots run
// in declaration order and depend on earlier ones: for example, passwordsNeverInClear sets weak's
// password that privilegesOnObjects logs on with, and app is kept alive for setRole.
class TstEngineSecurity : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString db_;

private slots:
    // Creates the shared database as SYSTEM with create set, which gives SYS the same password
    // Manager#1 (see creationRules). It then makes the accounts the later rows rely on: app with a
    // quoted password holding / and @, weak with only CREATE SESSION, locked created locked, and
    // nosession with no privilege at all.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        db_ = dir_.filePath("sec.db");
        auto sys = openDb(db_, "SYSTEM", "Manager#1", ConnectMode::Normal, true);
        exec(*sys, "create user app identified by \"s3cret/@pw\" default tablespace users "
                   "temporary tablespace temp");
        exec(*sys, "grant connect, resource to app");
        exec(*sys, "create user weak identified by weakpw");
        exec(*sys, "grant create session to weak");
        exec(*sys, "create user locked identified by lockedpw account lock");
        exec(*sys, "grant connect to locked");
        exec(*sys, "create user nosession identified by nosessionpw");
    }

    void creationRules() {
        // The sub folder does not exist yet, so a successful creation must also make the folder.
        const QString fresh = dir_.filePath("sub/fresh.db");
        // only SYS or SYSTEM may create, and only when asked to
        QCOMPARE(logonError(fresh, "sys", "pw1", ConnectMode::SysDba, false), 12154);
        QCOMPARE(logonError(fresh, "scott", "tiger", ConnectMode::Normal, true), 12154);
        QVERIFY(!QFile::exists(fresh));
        // An empty password is refused with 1005 before anything is written.
        QCOMPARE(logonError(fresh, "sys", "", ConnectMode::SysDba, true), 1005);
        QVERIFY(!QFile::exists(fresh));
        {
            // The scope closes this session before the logon as system below.
            auto s = openDb(fresh, "sys", "FirstPw9", ConnectMode::SysDba, true);
            QCOMPARE(s->userName(), std::string("SYS"));
            // The reported version is the fixed string expected here.
            QCOMPARE(s->serverVersion(), std::string("10.2.0.1.0"));
            // both administrators got the password and SYSDBA
            QCOMPARE(query(*s, "select username, sysdba from v$pwfile_users order by 1"),
                     std::string("SYS|TRUE\nSYSTEM|TRUE"));
            QCOMPARE(query(*s, "select tablespace_name, contents from dba_tablespaces order by 1"),
                     std::string("SYSAUX|PERMANENT\nSYSTEM|PERMANENT\nTEMP|TEMPORARY\nUNDOTBS1|"
                                 "UNDO\nUSERS|PERMANENT"));
            // the dump folders exist on this machine
            auto dirs =
                query(*s, "select a.value, b.value from (select value from  v$parameter p where "
                          "p.name ='user_dump_dest') a, (select value from  v$parameter p where "
                          "p.name ='background_dump_dest') b");
            // query joins columns with '|' and rows with '\n', so the two folder paths are split
            // at the first bar.
            auto bar = dirs.find('|');
            QVERIFY(bar != std::string::npos);
            QVERIFY(QFileInfo(QString::fromStdString(dirs.substr(0, bar))).isDir());
            QVERIFY(QFileInfo(QString::fromStdString(dirs.substr(bar + 1))).isDir());
        }
        // A SYSDBA logon by SYSTEM gives a session whose user name is SYS, not SYSTEM.
        auto system = openDb(fresh, "system", "FirstPw9", ConnectMode::SysDba);
        QCOMPARE(system->userName(), std::string("SYS"));
        // The password differs only in case and is refused with 1017.
        QCOMPARE(logonError(fresh, "system", "firstpw9", ConnectMode::Normal),
                 1017); // case matters
        // a file that is no database is refused without touching it
        const QString junk = dir_.filePath("junk.db");
        {
            QFile f(junk);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file holds plain text where a database header would be, and asking to create
            // must not overwrite it.
            f.write("this is not a database file at all, just some text.......................");
        }
        int code = logonError(junk, "sys", "x", ConnectMode::SysDba, true);
        // Either code is accepted as the refusal, and the size check below shows the file was not
        // emptied.
        QVERIFY(code == 1507 || code == 1578);
        QVERIFY(QFile(junk).size() > 0);
    }

    // Each row gives a user, a password, a ConnectMode stored as int and the expected ORA code,
    // where 0 means the logon succeeds. The rows only read state made in initTestCase.
    void logonRules_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("code");
        auto row = [](const char* name, const char* u, const char* p, ConnectMode m, int code) {
            QTest::newRow(name) << QString(u) << QString(p) << int(m) << code;
        };
        row("normal ok", "app", "s3cret/@pw", ConnectMode::Normal, 0);
        row("wrong password", "app", "wrong", ConnectMode::Normal, 1017);
        row("unknown user", "nobody", "s3cret/@pw", ConnectMode::Normal, 1017);
        row("role name is no user", "dba", "x", ConnectMode::Normal, 1017);
        row("locked", "locked", "lockedpw", ConnectMode::Normal, 28000);
        // The lock is reported only with the right password; with a wrong one the answer is the
        // same 1017 as for an unknown user.
        row("locked with wrong password says 1017", "locked", "nope", ConnectMode::Normal, 1017);
        row("sysdba without privilege", "app", "s3cret/@pw", ConnectMode::SysDba, 1031);
        row("sysoper without privilege", "app", "s3cret/@pw", ConnectMode::SysOper, 1031);
        row("no create session", "nosession", "nosessionpw", ConnectMode::Normal, 1045);
        row("system as sysdba", "system", "Manager#1", ConnectMode::SysDba, 0);
        row("sys normal", "SYS", "Manager#1", ConnectMode::Normal, 0);
    }

    void logonRules() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, mode);
        QFETCH(int, code);
        // The int column is turned back into ConnectMode for the call.
        QCOMPARE(logonError(db_, user.toStdString(), password.toStdString(), ConnectMode(mode)),
                 code);
    }

    // The view shows the password column as "<null>", which is how query renders NULL. The raw
    // bytes of the database and its -wal file are then searched for each plain password, and a
    // file that cannot be opened is skipped.
    void passwordsNeverInClear() {
        {
            auto sys = openDb(db_, "sys", "Manager#1", ConnectMode::SysDba);
            exec(*sys, "alter user weak identified by VeryDistinctivePassword42");
            QCOMPARE(query(*sys, "select password from dba_users where username = 'WEAK'"),
                     std::string("<null>"));
        }
        auto weak = openDb(db_, "weak", "VeryDistinctivePassword42", ConnectMode::Normal);
        // The session is closed before the files are read.
        weak.reset();
        for (const QString& f : {db_, db_ + "-wal"}) {
            QFile file(f);
            if (!file.open(QIODevice::ReadOnly)) continue;
            QByteArray bytes = file.readAll();
            QVERIFY(!bytes.contains("VeryDistinctivePassword42"));
            QVERIFY(!bytes.contains("s3cret/@pw"));
            QVERIFY(!bytes.contains("Manager#1"));
        }
    }

    // SYSDBA is checked against the grant at each logon: refused with 1031 before the grant,
    // accepted after it, and refused again once it is revoked.
    void sysdbaIsCheckedAgainstAGrant() {
        auto sys = openDb(db_, "sys", "Manager#1", ConnectMode::SysDba);
        exec(*sys, "create user dba2 identified by dba2pw");
        QCOMPARE(logonError(db_, "dba2", "dba2pw", ConnectMode::SysDba), 1031);
        exec(*sys, "grant sysdba to dba2");
        auto s = openDb(db_, "dba2", "dba2pw", ConnectMode::SysDba);
        QCOMPARE(s->userName(), std::string("SYS"));
        QCOMPARE(s->mode(), ConnectMode::SysDba);
        exec(*sys, "revoke sysdba from dba2");
        QCOMPARE(logonError(db_, "dba2", "dba2pw", ConnectMode::SysDba), 1031);
        // only a SYSDBA session hands out SYSDBA
        auto system = openDb(db_, "system", "Manager#1", ConnectMode::Normal);
        // SYSTEM in a Normal session holds SYSDBA in v$pwfile_users, yet still cannot grant it.
        QCOMPARE(failure(*system, "grant sysdba to dba2").code, 1031);
    }

    // locked is unlocked and then locked again, so it ends as initTestCase left it. The failures
    // below give the code for each bad DDL: 1918 for an unknown user, 1920 for a name in use, 959
    // for an unknown tablespace, 1919 for an unknown role, 1917 for an unknown grantee and 1951
    // for a role that was never granted.
    void accountsLockAndUnlock() {
        auto sys = openDb(db_, "system", "Manager#1", ConnectMode::Normal);
        exec(*sys, "alter user locked account unlock");
        QCOMPARE(query(*sys, "select account_status from dba_users where username = 'LOCKED'"),
                 std::string("OPEN"));
        QCOMPARE(logonError(db_, "locked", "lockedpw", ConnectMode::Normal), 0);
        exec(*sys, "alter user locked account lock");
        QCOMPARE(logonError(db_, "locked", "lockedpw", ConnectMode::Normal), 28000);
        QCOMPARE(failure(*sys, "alter user nobody account lock").code, 1918);
        QCOMPARE(failure(*sys, "create user app identified by x").code, 1920);
        QCOMPARE(failure(*sys, "create user z identified by z default tablespace nosuch").code,
                 959);
        QCOMPARE(failure(*sys, "grant nosuchrole to app").code, 1919);
        QCOMPARE(failure(*sys, "grant connect to nobody").code, 1917);
        QCOMPARE(failure(*sys, "revoke dba from app").code, 1951);
    }

    void tablespaceQuotas() {
        auto sys = openDb(db_, "system", "Manager#1", ConnectMode::Normal);
        exec(*sys, "create user quoted identified by quotedpw quota 10M on users quota 8k on "
                   "system quota unlimited on sysaux");
        const std::string q = "select tablespace_name, max_bytes, max_blocks from dba_ts_quotas "
                              "where username = 'QUOTED' order by 1";
        // The values are bytes and 8192-byte blocks. 10M is 10485760 bytes, which is 1280 blocks;
        // 8k is 8192 bytes, which is 1 block; unlimited shows as -1 in both columns.
        QCOMPARE(query(*sys, q), std::string("SYSAUX|-1|-1\nSYSTEM|8192|1\nUSERS|10485760|1280"));
        // the last clause for a tablespace wins; a quota of 0 takes it away
        exec(*sys, "alter user quoted quota 0 on system quota 64k on users quota 5m on users");
        // The 64k on users is overridden by the later 5m, which is 5242880 bytes or 640 blocks.
        // The quota of 0 removes the SYSTEM row entirely.
        QCOMPARE(query(*sys, q), std::string("SYSAUX|-1|-1\nUSERS|5242880|640"));
        // a failing clause changes nothing
        QCOMPARE(failure(*sys, "alter user quoted quota 1m on sysaux quota 1m on nosuch").code,
                 959);
        // The rows are as they were before the failing statement, including SYSAUX, which its
        // first clause would have changed.
        QCOMPARE(query(*sys, q), std::string("SYSAUX|-1|-1\nUSERS|5242880|640"));
        exec(*sys, "grant create session to quoted");
        // changing one's own password does not let a user grant himself space
        auto self = openDb(db_, "quoted", "quotedpw", ConnectMode::Normal);
        // The password part alone would be allowed, but the quota clause makes the whole statement
        // fail with 1031, and the next query shows the quota unchanged.
        QCOMPARE(
            failure(*self, "alter user quoted identified by newpw1 quota unlimited on users").code,
            1031);
        QCOMPARE(query(*self, "select tablespace_name, max_bytes from user_ts_quotas order by 1"),
                 std::string("SYSAUX|-1\nUSERS|5242880"));
        // The DBA view is invisible to the user, giving 942 rather than 1031.
        QCOMPARE(failure(*self, "select * from dba_ts_quotas").code, 942);
        self.reset();
        // Dropping the user also removes its quota rows.
        exec(*sys, "drop user quoted");
        QCOMPARE(query(*sys, "select count(*) from dba_ts_quotas where username = 'QUOTED'"),
                 std::string("0"));
    }

    void privilegesOnObjects() {
        auto app = openDb(db_, "app", "s3cret/@pw", ConnectMode::Normal);
        QCOMPARE(app->userName(), std::string("APP"));
        exec(*app, "create table notes (id number primary key, txt varchar2(100))");
        exec(*app, "insert into notes values (1, 'mine')");
        app->commit();
        // normal users do not see DBA and V$ views
        QCOMPARE(failure(*app, "select * from dba_users").code, 942);
        QCOMPARE(failure(*app, "select * from v$instance").code, 942);
        QCOMPARE(failure(*app, "select * from sys.user$").code, 942);
        QCOMPARE(query(*app, "select username from user_users"), std::string("APP"));
        // all_users is readable by a normal user and is not empty.
        QVERIFY(query(*app, "select count(*) from all_users") != "0");
        // a user without CREATE TABLE cannot create one
        auto weak = openDb(db_, "weak", "VeryDistinctivePassword42", ConnectMode::Normal);
        QCOMPARE(failure(*weak, "create table t (x number)").code, 1031);
        // Without a grant the table gives 942, as if it did not exist.
        QCOMPARE(failure(*weak, "select * from app.notes").code, 942);
        // Creating in another schema gives 1031 rather than 942.
        QCOMPARE(failure(*weak, "create table app.t (x number)").code, 1031);
        QCOMPARE(query(*weak, "select count(*) from all_tables where owner = 'APP'"),
                 std::string("0"));
        // The owner's grant makes the table both selectable and listed in all_tables for weak, but
        // DELETE still needs its own privilege.
        exec(*app, "grant select on notes to weak");
        QCOMPARE(query(*weak, "select txt from app.notes"), std::string("mine"));
        QCOMPARE(query(*weak, "select table_name from all_tables where owner = 'APP'"),
                 std::string("NOTES"));
        QCOMPARE(failure(*weak, "delete from app.notes").code, 1031);
        exec(*app, "revoke select on notes from weak");
        QCOMPARE(failure(*weak, "select * from app.notes").code, 942);
        // drop user needs CASCADE when it owns objects
        app.reset();
        auto sys = openDb(db_, "sys", "Manager#1", ConnectMode::SysDba);
        QCOMPARE(failure(*sys, "drop user app").code, 1922);
    }

    // Any session of the user, in this process or another, keeps it from being dropped.
    void dropUserWhileConnected() {
        auto sys = openDb(db_, "sys", "Manager#1", ConnectMode::SysDba);
        exec(*sys, "create user busy identified by Busy_pw1");
        exec(*sys, "grant create session to busy");
        {
            auto here = openDb(db_, "busy", "Busy_pw1");
            const Failure f = failure(*sys, "drop user busy");
            QCOMPARE(f.code, 1940);
            // The offset is zero-based at the user name: in "drop user busy" the b is at index 10.
            QCOMPARE(f.offset, 10);
            QCOMPARE(f.text, std::string("ORA-01940: cannot drop a user that is currently connected"));
        }
        {
            // The session is held by a child process, and ready() waits until it is open. Leaving
            // the scope ends the child, so the plain drop afterwards succeeds.
            SessionElsewhere other(db_, "busy", "Busy_pw1");
            QCOMPARE(other.ready(), std::string("ready"));
            QCOMPARE(failure(*sys, "drop user busy").code, 1940);
        }
        exec(*sys, "drop user busy");
        QCOMPARE(query(*sys, "select count(*) from dba_users where username = 'BUSY'"),
                 std::string("0"));
    }

    // ALTER TABLE and ANALYZE of another user's table the user cannot see fail as for a table
    // that does not exist; once it is visible, the missing privilege is named.
    void ddlDoesNotDiscloseHiddenTables() {
        auto sys = openDb(db_, "sys", "Manager#1", ConnectMode::SysDba);
        exec(*sys, "create user keeper identified by keeperpw");
        exec(*sys, "grant connect, resource to keeper");
        exec(*sys, "create user peeker identified by peekerpw");
        exec(*sys, "grant create session to peeker");
        auto keeper = openDb(db_, "keeper", "keeperpw", ConnectMode::Normal);
        exec(*keeper, "create table hidden (x number)");
        auto peeker = openDb(db_, "peeker", "peekerpw", ConnectMode::Normal);
        // Each pair names a table that exists but that peeker cannot see, and one that does not
        // exist. The failures must match in code, offset and text so that nothing tells them
        // apart.
        const std::vector<std::pair<std::string, std::string>> statements = {
            {"alter table keeper.hidden add (y number)",
             "alter table keeper.absent add (y number)"},
            {"analyze table keeper.hidden compute statistics",
             "analyze table keeper.absent compute statistics"},
        };
        for (const auto& [existing, missing] : statements) {
            const Failure hidden = failure(*peeker, existing);
            const Failure absent = failure(*peeker, missing);
            QCOMPARE(hidden.code, 942);
            QCOMPARE(absent.code, 942);
            QCOMPARE(hidden.offset, absent.offset);
            QCOMPARE(hidden.text, absent.text);
        }
        // Once the table is visible, the existing one gives 1031 while the missing one still gives
        // 942.
        exec(*keeper, "grant select on hidden to peeker");
        for (const auto& [existing, missing] : statements) {
            QCOMPARE(failure(*peeker, existing).code, 1031);
            QCOMPARE(failure(*peeker, missing).code, 942);
        }
        // the table was left as it was
        QCOMPARE(
            query(*keeper, "select count(*) from user_tab_columns where table_name = 'HIDDEN'"),
            std::string("1"));
        // The table still has exactly one column and has never been analyzed.
        QCOMPARE(query(*keeper, "select count(*) from user_tables where table_name = 'HIDDEN' and "
                                "last_analyzed is null"),
                 std::string("1"));
    }

    void demoAccountsAreLocked() {
        const QString demo = dir_.filePath("demo.db");
        // The extra true argument gives a new database that also holds the HR and OE demo schemas
        // checked below.
        auto sys = openDb(demo, "sys", "DemoPw1", ConnectMode::SysDba, true, true);
        QCOMPARE(query(*sys, "select username, account_status from dba_users where username in "
                             "('HR', 'OE') order by 1"),
                 std::string("HR|EXPIRED & LOCKED\nOE|EXPIRED & LOCKED"));
        // The demo account is refused with 1017, not 28000.
        QCOMPARE(logonError(demo, "hr", "hr", ConnectMode::Normal), 1017);
        QVERIFY(std::stoi(query(*sys, "select count(*) from hr.employees")) >= 100);
        QVERIFY(std::stoi(query(*sys, "select count(*) from oe.order_items")) >= 100);
        // The outer join with the null filter counts employees with no matching department,
        // including those with a null department_id, and finds none.
        QCOMPARE(query(*sys, "select count(*) from hr.employees e, hr.departments d where "
                             "e.department_id = d.department_id(+) and d.department_id is null"),
                 std::string("0"));
        // the demo shows partitioned tables, index kinds and a disabled constraint
        QCOMPARE(query(*sys, "select owner, table_name, partitioning_type, partition_count from "
                             "dba_part_tables order by 1, 2"),
                 std::string("HR|EMP_AUDIT|HASH|4\nOE|ORDER_HISTORY|RANGE|3"));
        // order_history holds the same number of rows as orders.
        QCOMPARE(query(*sys, "select count(*) from oe.order_history"),
                 query(*sys, "select count(*) from oe.orders"));
        QCOMPARE(query(*sys, "select index_name, index_type, uniqueness from dba_indexes where "
                             "index_name in ('ORD_MODE_IX', 'PROD_NAME_UK') order by 1"),
                 std::string("ORD_MODE_IX|BITMAP|NONUNIQUE\nPROD_NAME_UK|NORMAL|UNIQUE"));
        QCOMPARE(query(*sys, "select i.index_type, e.column_expression from dba_indexes i, "
                             "dba_ind_expressions e where i.index_name = 'EMP_UPPER_NAME_IX' "
                             "and e.index_owner = i.owner and e.index_name = i.index_name"),
                 std::string("FUNCTION-BASED NORMAL|UPPER(last_name)"));
        QCOMPARE(query(*sys, "select status from dba_constraints where constraint_name = "
                             "'ORDER_TOTAL_MIN'"),
                 std::string("DISABLED"));
        // after unlocking with a password the account works
        exec(*sys, "alter user hr identified by Hr_pw1 account unlock");
        auto hr = openDb(demo, "hr", "Hr_pw1", ConnectMode::Normal);
        // HR owns 7 tables, and the next line shows it can read OE's customers.
        QCOMPARE(query(*hr, "select count(*) from user_tables"), std::string("7"));
        QCOMPARE(query(*hr, "select count(*) from oe.customers") != "0", true);
        hr.reset();
        // dropping a schema with its tables, foreign keys and grants, also keys pointing into it
        exec(*sys, "create table oe.emp_notes (employee_id number(6) references "
                   "hr.employees(employee_id))");
        exec(*sys, "insert into oe.emp_notes values (100)");
        exec(*sys, "drop user hr cascade");
        QCOMPARE(query(*sys, "select count(*) from oe.emp_notes"), std::string("1"));
        QCOMPARE(query(*sys, "select count(*) from dba_constraints where owner = 'OE' and "
                             "table_name = 'EMP_NOTES'"),
                 std::string("0"));
        QCOMPARE(query(*sys, "select count(*) from dba_objects where owner = 'HR'"),
                 std::string("0"));
        QCOMPARE(failure(*sys, "select * from hr.employees").code, 942);
        QCOMPARE(query(*sys, "select count(*) from dba_users where username = 'HR'"),
                 std::string("0"));
        // Once dropped, the user can no longer log on, even with the password it last had.
        QCOMPARE(logonError(demo, "hr", "Hr_pw1", ConnectMode::Normal), 1017);
    }

    void createdFilesAreForTheOwnerOnly() {
        // the usual umask would leave them readable by everyone
        const mode_t saved = ::umask(022);
        // dir_ existed before the call, and its mode is checked at the end to be unchanged.
        const int before = modeOf(dir_.path());
        const QString top = dir_.filePath("private");
        const QString db = top + "/deeper/owner.db";
        {
            auto s = openDb(db, "sys", "Owner_pw1", ConnectMode::SysDba, true);
            exec(*s, "create table t (n number)");
            exec(*s, "insert into t values (1)");
            s->commit();
            // the -wal and -shm files exist while a session is open
            for (const QString& f : {db, db + "-wal", db + "-shm"})
                QVERIFY2(modeOf(f) == 0600, qPrintable(f + QString(" mode %1").arg(modeOf(f), 0, 8)));
            // The engine creates these folders, the two above the database and the dump folders
            // beside it, and each must be 0700.
            for (const QString& d : {top, top + "/deeper", top + "/deeper/owner_dump",
                                     top + "/deeper/owner_dump/udump"})
                QVERIFY2(modeOf(d) == 0700, qPrintable(d + QString(" mode %1").arg(modeOf(d), 0, 8)));
        }
        ::umask(saved);
        // a folder that was there keeps its mode
        QCOMPARE(modeOf(dir_.path()), before);
    }

    void administratorsHaveTheirOwnSalts() {
        const QString db = dir_.filePath("salts.db");
        // reset on the returned session closes it at once, leaving only the file.
        openDb(db, "sys", "Same_pw1", ConnectMode::SysDba, true).reset();
        // The names are upper case because storedHash compares them exactly.
        const std::string sys = storedHash(db, "SYS"), system = storedHash(db, "SYSTEM");
        QVERIFY(sys.rfind("pbkdf2-sha256$", 0) == 0);
        QVERIFY(system.rfind("pbkdf2-sha256$", 0) == 0);
        // pbkdf2-sha256$rounds$salt$hash: neither the salt nor the hash is shared
        auto field = [](const std::string& h, int k) {
            size_t b = 0;
            for (int i = 0; i < k; ++i)
                b = h.find('$', b) + 1;
            return h.substr(b, h.find('$', b) - b);
        };
        // Both administrators share the password Same_pw1, yet neither the salt nor the hash is
        // the same.
        QVERIFY(field(sys, 2) != field(system, 2));
        QVERIFY(field(sys, 3) != field(system, 3));
        QCOMPARE(logonError(db, "sys", "Same_pw1", ConnectMode::SysDba), 0);
        QCOMPARE(logonError(db, "system", "Same_pw1", ConnectMode::Normal), 0);
    }

    // Each row is named by its SQL. code 0 means SET ROLE succeeds, and text is the message that
    // follows "ORA-nnnnn: " on failure.
    void setRole_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        auto row = [](const char* sql, int code, const char* text) {
            QTest::newRow(sql) << sql << code << text;
        };
        row("set role connect", 0, "");
        row("set role connect, resource", 0, "");
        row("set role all", 0, "");
        row("set role none", 0, "");
        row("set role dba", 1924, "role 'DBA' not granted or does not exist");
        row("set role connect, no_such_role", 1924,
            "role 'NO_SUCH_ROLE' not granted or does not exist");
        row("set role app", 1924, "role 'APP' not granted or does not exist"); // a user
        // PUBLIC cannot be named in SET ROLE and is refused like an unknown role.
        row("set role public", 1924, "role 'PUBLIC' not granted or does not exist");
        // The role named after EXCEPT is checked too, and DBA is not granted to app.
        row("set role all except dba", 1924, "role 'DBA' not granted or does not exist");
        row("set role all except connect", 0, "");
        row("set role guarded", 1979, "missing or invalid password for role 'GUARDED'");
        row("set role guarded identified by \"wrong\"", 1979,
            "missing or invalid password for role 'GUARDED'");
        row("set role guarded identified by \"Guard_pw1\"", 0, "");
    }

    void setRole() {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(QString, text);
        {
            auto sys = openDb(db_, "sys", "Manager#1", ConnectMode::SysDba);
            // Runs for every row, but CREATE ROLE succeeds only the first time, when failure
            // returns code 0; the grant to app is made only then.
            if (failure(*sys, "create role guarded identified by \"Guard_pw1\"").code == 0)
                exec(*sys, "grant guarded to app");
        }
        auto app = openDb(db_, "app", "s3cret/@pw", ConnectMode::Normal);
        const Failure f = failure(*app, sql.toStdString());
        QCOMPARE(f.code, code);
        if (code == 1924 || code == 1979) {
            // The code is zero-padded to five digits, so 1924 becomes "ORA-01924: ...".
            QCOMPARE(QString::fromStdString(f.text), QString("ORA-%1: %2").arg(code, 5, 10, QChar('0')).arg(text));
            // the offset is that of the role named
            const std::string name = text.section('\'', 1, 1).toLower().toStdString();
            QCOMPARE(f.offset, int(sql.toStdString().find(name)));
        }
        // a refused SET ROLE leaves the roles as they were; one that runs enables what it names
        const bool connectOn = code != 0 || sql == "set role all" ||
                               (sql.contains("connect") && !sql.contains("except"));
        QCOMPARE(query(*app, "select count(*) from session_roles where role = 'CONNECT'"),
                 std::string(connectOn ? "1" : "0"));
    }
};

int main(int argc, char** argv) {
    // When started by SessionElsewhere with --hold and three more arguments, the process only
    // holds a session; every other start runs the tests.
    if (argc == 5 && std::string(argv[1]) == "--hold") return holdSession(argv[2], argv[3], argv[4]);
    TstEngineSecurity t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_engine_security.moc"
