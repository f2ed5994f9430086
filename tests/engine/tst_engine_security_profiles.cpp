// Profiles: their statements and DBA_PROFILES, and the limits a logon enforces (failed
// attempts, lock time, password life and grace, reuse, sessions per user).
#include "common/enginetest.h"
#include "exec/instance_area.h"
#include "exec/logon_memory.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

// Logs on through Session::open rather than openDb, so a refused logon comes back as its error
// code (0 when it succeeds) instead of stopping the test; the session closes when the try block
// ends.
int logonError(const QString& path, const std::string& user, const std::string& pw,
               const std::string& newPw = {}, std::string* warning = nullptr) {
    try {
        OpenOptions o;
        o.path = path.toStdString();
        o.newPassword = newPw;
        auto s = Session::open(o, user, pw, ConnectMode::Normal);
        // The warning is copied only when the logon succeeds and the caller asked for it.
        if (warning) *warning = s->logonWarning();
    } catch (const OraError& e) {
        return e.code();
    }
    return 0;
}

// Moves an account's dates into the past, as time passing would (the file written directly).
void backdate(const QString& db, const char* sql) {
    sqlite3* h = nullptr;
    // QVERIFY and QCOMPARE return from this helper on failure, which is why it returns void; the
    // file is opened with SQLite directly, outside the engine.
    QVERIFY(sqlite3_open(QFile::encodeName(db).constData(), &h) == SQLITE_OK);
    // Writes the stored dates in orv_user without going through the engine's statements, so the
    // logon checks that follow see an account as if time had passed.
    QCOMPARE(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);
}

} // namespace

// All slots share one database file and the SYSTEM session, and each uses its own profile and user
// names; idleFetchEndsTheSession uses the idle1 profile created in idleTimeEndsTheSession, so slot
// order matters.
class TstEngineSecurityProfiles : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString db_;
    std::unique_ptr<Session> sys_;

    // Every user gets the password Pw_1 and CREATE SESSION, so a logon fails only because of a
    // profile rule.
    void makeUser(const std::string& name, const std::string& profile) {
        exec(*sys_, "create user " + name + " identified by Pw_1 profile " + profile);
        exec(*sys_, "grant create session to " + name);
    }
    // dba_users holds names in upper case, so callers pass, for example, "FL" for the user fl.
    std::string status(const std::string& user) {
        return query(*sys_, "select account_status from dba_users where username = '" + user +
                                "'");
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        db_ = dir_.filePath("prof.db");
        sys_ = openDb(db_, "SYSTEM", "Manager#1", ConnectMode::Normal, true);
    }

    void defaultProfileRows() {
        QCOMPARE(query(*sys_, "select resource_name, resource_type, limit from dba_profiles "
                              "where profile = 'DEFAULT' and resource_name in "
                              "('SESSIONS_PER_USER', 'FAILED_LOGIN_ATTEMPTS', "
                              "'PASSWORD_VERIFY_FUNCTION') order by 1"),
                 std::string("FAILED_LOGIN_ATTEMPTS|PASSWORD|10\nPASSWORD_VERIFY_FUNCTION|"
                             "PASSWORD|NULL\nSESSIONS_PER_USER|KERNEL|UNLIMITED"));
        // Every profile has 16 rows, one for each resource, the DEFAULT profile included.
        QCOMPARE(query(*sys_, "select count(*) from dba_profiles where profile = 'DEFAULT'"),
                 std::string("16"));
    }

    void createAlterDrop() {
        // PASSWORD_LOCK_TIME 1/24 is shown as .0417, which is 0.041666 rounded to four places; the
        // resources not named are stored as DEFAULT, and the query filters them out.
        exec(*sys_, "create profile p1 limit private_sga 10M password_lock_time 1/24 "
                    "sessions_per_user 2 idle_time unlimited");
        QCOMPARE(query(*sys_, "select resource_name, limit from dba_profiles where profile = 'P1' "
                              "and limit <> 'DEFAULT' order by 1"),
                 std::string("IDLE_TIME|UNLIMITED\nPASSWORD_LOCK_TIME|.0417\nPRIVATE_SGA|10M\n"
                             "SESSIONS_PER_USER|2"));
        QCOMPARE(query(*sys_, "select count(*) from dba_profiles where profile = 'P1'"),
                 std::string("16"));
        // Setting a limit to default turns it back to DEFAULT; ordering by resource_name puts
        // CPU_PER_CALL first, hence "3000" before "DEFAULT".
        exec(*sys_, "alter profile p1 limit sessions_per_user default cpu_per_call 3000");
        QCOMPARE(query(*sys_, "select limit from dba_profiles where profile = 'P1' and "
                              "resource_name in ('SESSIONS_PER_USER', 'CPU_PER_CALL') order by "
                              "resource_name"),
                 std::string("3000\nDEFAULT"));
        makeUser("pu", "p1");
        QCOMPARE(query(*sys_, "select profile from dba_users where username = 'PU'"),
                 std::string("P1"));
        // A profile that a user holds cannot be dropped (2382); with cascade, its users move to
        // DEFAULT.
        QCOMPARE(failure(*sys_, "drop profile p1").code, 2382);
        exec(*sys_, "drop profile p1 cascade");
        QCOMPARE(query(*sys_, "select profile from dba_users where username = 'PU'"),
                 std::string("DEFAULT"));
    }

    void statementErrors_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("at"); // the text the error offset points at
        QTest::newRow("unknown resource") << "create profile e1 limit no_such 3" << 2376
                                          << "no_such";
        // A resource named twice is reported at its second appearance, so the expected text
        // includes the value 4.
        QTest::newRow("named twice") << "create profile e1 limit idle_time 3 idle_time 4" << 2376
                                     << "idle_time 4";
        QTest::newRow("zero") << "create profile e1 limit sessions_per_user 0" << 2377 << "0";
        QTest::newRow("fraction of a count")
            << "create profile e1 limit sessions_per_user 1.5" << 2377 << "1.5";
        QTest::newRow("unit on a count") << "create profile e1 limit idle_time 3K" << 2377 << "3K";
        QTest::newRow("exists") << "create profile default limit idle_time 3" << 2379
                                << "default";
        QTest::newRow("missing") << "alter profile nope limit idle_time 3" << 2380 << "nope";
        QTest::newRow("drop default") << "drop profile default" << 2381 << "default";
        // The missing profile is reported, but the offset points at the user's name.
        QTest::newRow("user with missing profile")
            << "create user e1 identified by x profile nope" << 2380 << "e1";
    }

    void statementErrors() {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(QString, at);
        const Failure f = failure(*sys_, sql.toStdString());
        QCOMPARE(f.code, code);
        // The offset must equal the first index of the row's text in the statement: "no_such" in
        // "create profile e1 limit no_such 3" starts at 24.
        QCOMPARE(f.offset, int(sql.indexOf(at)));
    }

    void failedLogonsLockForTheLockTime() {
        exec(*sys_, "create profile three limit failed_login_attempts 3 password_lock_time 1");
        makeUser("fl", "three");
        // One wrong password counts a single failure, below the limit of three.
        QCOMPARE(logonError(db_, "fl", "wrong"), 1017);
        QCOMPARE(logonError(db_, "fl", "Pw_1"), 0); // a good logon clears the count
        for (int i = 0; i < 3; ++i)
            QCOMPARE(logonError(db_, "fl", "wrong"), 1017);
        // The third failure locks the account for the lock time, marks it LOCKED(TIMED) and sets
        // lock_date.
        QCOMPARE(status("FL"), std::string("LOCKED(TIMED)"));
        QCOMPARE(query(*sys_, "select count(*) from dba_users where username = 'FL' and "
                              "lock_date is not null"),
                 std::string("1"));
        // While the account is locked, even the right password is refused with 28000.
        QCOMPARE(logonError(db_, "fl", "Pw_1"), 28000);
        // With lock_date pushed far into the past the lock time has passed, so the next good logon
        // opens the account again.
        backdate(db_, "update orv_user set lock_date = '2001-01-01 00:00:00' where name = 'FL'");
        QCOMPARE(logonError(db_, "fl", "Pw_1"), 0);
        QCOMPARE(status("FL"), std::string("OPEN"));
        // an administrator's unlock clears a timed lock at once
        for (int i = 0; i < 3; ++i)
            logonError(db_, "fl", "wrong");
        // Three new failures lock the account again, and the unlock opens it without waiting for
        // the lock time.
        exec(*sys_, "alter user fl account unlock");
        QCOMPARE(logonError(db_, "fl", "Pw_1"), 0);
    }

    void passwordLifeAndGrace() {
        exec(*sys_, "create profile life limit password_life_time 30 password_grace_time 5");
        makeUser("lf", "life");
        // A fresh account expires PASSWORD_LIFE_TIME (30) after its creation, so expiry_date is
        // more than sysdate + 29.
        QCOMPARE(query(*sys_, "select count(*) from dba_users where username = 'LF' and "
                              "expiry_date > sysdate + 29"),
                 std::string("1"));
        // Once the expiry date has passed, the first logon still succeeds but starts the grace
        // period, reporting 28002 as a warning.
        backdate(db_, "update orv_user set expiry_date = '2001-01-01 00:00:00' where name = 'LF'");
        std::string warning;
        QCOMPARE(logonError(db_, "lf", "Pw_1", {}, &warning), 0);
        QCOMPARE(warning, std::string("ORA-28002: the password will expire within 5 days"));
        QCOMPARE(status("LF"), std::string("EXPIRED(GRACE)"));
        // a changed password or profile leaves the lock state as it is
        exec(*sys_, "alter user lf account lock");
        exec(*sys_, "alter user lf profile default");
        // Both states are shown together, joined by " & ".
        QCOMPARE(status("LF"), std::string("EXPIRED(GRACE) & LOCKED"));
        exec(*sys_, "alter user lf account unlock profile life");
        // Backdating again while already in grace leaves no grace time, so the logon fails with
        // 28001 and the account shows EXPIRED.
        backdate(db_, "update orv_user set expiry_date = '2001-01-01 00:00:00' where name = 'LF'");
        QCOMPARE(logonError(db_, "lf", "Pw_1"), 28001);
        QCOMPARE(status("LF"), std::string("EXPIRED"));
        // the client's change of an expired password at logon
        QCOMPARE(logonError(db_, "lf", "Pw_1", "Pw_2"), 0);
        QCOMPARE(status("LF"), std::string("OPEN"));
        QCOMPARE(logonError(db_, "lf", "Pw_2"), 0);
        // An administrator's password expire gives 28001 at once, whatever the profile says.
        exec(*sys_, "alter user lf password expire");
        QCOMPARE(logonError(db_, "lf", "Pw_2"), 28001);
    }

    void passwordReuse() {
        // With PASSWORD_REUSE_TIME unlimited an old password is never accepted again, not even the
        // current one.
        exec(*sys_, "create profile noreuse limit password_reuse_max 2 password_reuse_time "
                    "unlimited");
        makeUser("ru", "noreuse");
        auto self = openDb(db_, "ru", "Pw_1");
        QCOMPARE(failure(*self, "alter user ru identified by Pw_1").code, 28007);
        exec(*self, "alter user ru identified by Pw_2");
        QCOMPARE(failure(*self, "alter user ru identified by Pw_1").code, 28007);
        // With PASSWORD_REUSE_TIME 0 only the count of changes matters: the change from Pw_1 to
        // Pw_2, made under the earlier profile, counts as one, and the change to Pw_3 makes two,
        // reaching the limit of 2.
        exec(*sys_, "create profile after2 limit password_reuse_max 2 password_reuse_time 0");
        exec(*sys_, "alter user ru profile after2");
        QCOMPARE(failure(*self, "alter user ru identified by Pw_1").code, 28007); // one change
        exec(*self, "alter user ru identified by Pw_3");
        QCOMPARE(failure(*self, "alter user ru identified by Pw_1").code, 0); // two changes
    }

    // A logon repeated at once is not derived again, but every rule still holds for it: only
    // the very password proven against the very stored hash is remembered.
    void repeatedLogonKeepsTheRules() {
        // The memory matches only when both the password and the hash are identical, and never for
        // an empty password.
        QVERIFY(!recentlyVerified("Pw_1", "hash-a"));
        rememberVerified("Pw_1", "hash-a");
        QVERIFY(recentlyVerified("Pw_1", "hash-a"));
        QVERIFY(!recentlyVerified("Pw_2", "hash-a"));
        QVERIFY(!recentlyVerified("Pw_1", "hash-b"));
        QVERIFY(!recentlyVerified("", "hash-a"));

        makeUser("rl", "default");
        QCOMPARE(logonError(db_, "rl", "Pw_1"), 0);
        QCOMPARE(logonError(db_, "rl", "Pw_1"), 0);
        // A password that differs only in case does not match the remembered one, so it is refused
        // with 1017.
        QCOMPARE(logonError(db_, "rl", "pw_1"), 1017);
        exec(*sys_, "alter user rl identified by Pw_2");
        QCOMPARE(logonError(db_, "rl", "Pw_1"), 1017); // the old password is gone with its hash
        QCOMPARE(logonError(db_, "rl", "Pw_2"), 0);
        exec(*sys_, "alter user rl account lock");
        // A remembered password does not get round the lock or the expiry; each is checked on
        // every logon.
        QCOMPARE(logonError(db_, "rl", "Pw_2"), 28000);
        exec(*sys_, "alter user rl account unlock");
        exec(*sys_, "alter user rl password expire");
        QCOMPARE(logonError(db_, "rl", "Pw_2"), 28001);
    }

    void sessionsPerUser() {
        exec(*sys_, "create profile two limit sessions_per_user 2");
        makeUser("sp", "two");
        // a and b stay open, using both of the sessions the profile allows; a logonError session
        // closes as soon as it returns.
        auto a = openDb(db_, "sp", "Pw_1");
        auto b = openDb(db_, "sp", "Pw_1");
        QCOMPARE(logonError(db_, "sp", "Pw_1"), 2391);
        b.reset();
        // Closing b frees a session, so the next logon succeeds.
        QCOMPARE(logonError(db_, "sp", "Pw_1"), 0);
    }

    // Past IDLE_TIME without a call the next call ends the session (ORA-02396) and undoes its
    // transaction; any call, a fetch too, starts the idle time again.
    void idleTimeEndsTheSession() {
        exec(*sys_, "create profile idle1 limit idle_time 1");
        makeUser("it", "idle1");
        exec(*sys_, "grant create table, unlimited tablespace to it");
        auto s = openDb(db_, "it", "Pw_1");
        exec(*s, "create table t (n number)");
        exec(*s, "insert into t values (1)");
        exec(*s, "insert into t values (2)");
        // The open statement serves later as a call that restarts the idle time.
        auto reading = s->prepare("select n from t");
        reading->execute();
        advanceClockForTests(50'000);
        // Two steps of 50'000 add up to more than the 61'000 that ends the session; they stay
        // within the limit only because the fetch and then the query between them restart the idle
        // time.
        QVERIFY(reading->fetch());
        advanceClockForTests(50'000);
        QCOMPARE(query(*s, "select count(*) from t"), std::string("2"));
        advanceClockForTests(61'000);
        // The call made past the idle time ends the session with 2396, and v$session shows SNIPED.
        QCOMPARE(failure(*s, "select count(*) from t").code, 2396);
        QCOMPARE(query(*sys_, "select status from v$session where username = 'IT'"),
                 std::string("SNIPED"));
        // After the session has ended, every further call fails with 1012.
        QCOMPARE(failure(*s, "select 1 from dual").code, 1012);
        // the DEFAULT profile's UNLIMITED never ends one
        advanceClockForTests(3'600'000);
        QCOMPARE(query(*sys_, "select 1 from dual"), std::string("1"));
        // closing the ended session commits nothing; it no longer keeps its user
        reading.reset();
        s.reset();
        QCOMPARE(query(*sys_, "select count(*) from it.t"), std::string("0"));
        exec(*sys_, "drop user it cascade");
    }

    // A fetch after the idle time ends the session too.
    void idleFetchEndsTheSession() {
        // The idle1 profile was created by the previous slot.
        makeUser("if1", "idle1");
        auto s = openDb(db_, "if1", "Pw_1");
        auto st = s->prepare("select username from all_users");
        st->execute();
        QVERIFY(st->fetch());
        advanceClockForTests(61'000);
        try {
            // A fetch that returns instead of throwing fails the test; the expected exception is
            // 2396.
            st->fetch();
            QFAIL("the fetch went on");
        } catch (const OraError& e) {
            QCOMPARE(e.code(), 2396);
        }
    }
};

// Runs the private slots in declaration order, so idle1 already exists when
// idleFetchEndsTheSession runs.
QTEST_GUILESS_MAIN(TstEngineSecurityProfiles)
#include "tst_engine_security_profiles.moc"
