// The security windows' statements: their text for the cases that matter, and what they do
// when the embedded engine runs them (the grantee then able or unable to act, checked through
// a second connection).
#include "common/enginetest.h"
#include "security/common/secnames.h"
#include "security/grants/grantstatements.h"
#include "security/profiles/profilestatements.h"
#include "security/roles/rolestatements.h"
#include "security/users/userstatements.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

// Each private slot below runs once, in declaration order, against one database file, so the
// users, grants and profiles that statementsTakeEffect creates are visible only to the slots that
// follow it.
class TstSecurityStatements : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Path of the engine's database file inside dir_. It is set in initTestCase, and every later
    // openDb call opens this same file.
    QString db_;
    // SYSTEM session that run() sends statements through. It is declared after dir_, so it is
    // destroyed first and the session closes before the temporary directory and its database file
    // are removed.
    std::unique_ptr<Session> sys_;

    // Sends a statement from one of the builders as SYSTEM.
    void run(const QString& sql) {
        // A builder that refuses its input returns an empty text. This records a failed check
        // instead of sending an empty statement. The check returns from run only, so the calling
        // slot goes on.
        QVERIFY2(!sql.isEmpty(), "no statement was built");
        exec(*sys_, sql.toStdString());
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        db_ = dir_.filePath("stmts.db");
        // This session stays open for every slot, and both run() and the dba_* queries use it.
        sys_ = openDb(db_, "SYSTEM", "Manager#1", ConnectMode::Normal, true);
    }

    // Each row pairs a builder's output with the exact text it must produce. An empty expected
    // text means the builder refused its input and built nothing.
    void texts_data() {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        // The last two fields are left empty, and the sixth is the quota text (compare the "5 M"
        // user created in statementsTakeEffect).
        TNewUser u{"APP", "s3cret", "USERS", "TEMP", {}, {}};
        QTest::newRow("create user") << CreateUserSql(u)
                                     << "create user \"APP\" identified by \"s3cret\" default "
                                        "tablespace \"USERS\" temporary tablespace \"TEMP\"";
        // The quota from QuotaClauseValue("10", "M") is placed on the default tablespace, giving
        // "quota 10 M on "USERS"".
        u.quota = QuotaClauseValue("10", "M");
        QTest::newRow("create user with quota")
            << CreateUserSql(u)
            << "create user \"APP\" identified by \"s3cret\" default tablespace \"USERS\" "
               "temporary tablespace \"TEMP\" quota 10 M on \"USERS\"";
        // A quota is given but there is no default tablespace to put it on, so the quota clause is
        // dropped rather than left incomplete.
        TNewUser noTs{"APP", "pw", {}, {}, {}, "10 M"};
        QTest::newRow("quota without a tablespace")
            << CreateUserSql(noTs) << "create user \"APP\" identified by \"pw\"";
        // Changing only the password adds no account lock or unlock clause, so the account's lock
        // state is left untouched.
        QTest::newRow("password keeps the lock")
            << AlterUserSql("APP", {.password = "n3w"}) << "alter user \"APP\" identified by \"n3w\"";
        QTest::newRow("tablespace without quota")
            << AlterUserSql("APP", {.defaultTablespace = "USERS"})
            << "alter user \"APP\" default tablespace \"USERS\"";
        QTest::newRow("lock") << AlterUserSql("APP", {.lock = true})
                              << "alter user \"APP\" account lock";
        // The keyword NONE stays unquoted, while a real role name such as CONNECT is quoted.
        QTest::newRow("default role words stay bare") << SetDefaultRoleSql("APP", "NONE")
                                                      << "alter user \"APP\" default role NONE";
        QTest::newRow("default role") << SetDefaultRoleSql("APP", "CONNECT")
                                      << "alter user \"APP\" default role \"CONNECT\"";
        // The object type "PACKAGE BODY" becomes "alter package ... compile body", not "alter
        // package body".
        QTest::newRow("package body") << CompileObjectSql("APP", "PKG", "PACKAGE BODY")
                                      << "alter package \"APP\".\"PKG\" compile body";
        QTest::newRow("object grant")
            << GrantObjectSql("SELECT", "APP", "EMP", "CLERK", true)
            << "grant SELECT on \"APP\".\"EMP\" to \"CLERK\" with grant option";
        // Revoking REFERENCES also adds cascade constraints.
        QTest::newRow("references revoke")
            << RevokeObjectSql("REFERENCES", "APP", "EMP", "CLERK")
            << "revoke REFERENCES on \"APP\".\"EMP\" from \"CLERK\" cascade constraints";
        QTest::newRow("role grant") << GrantRoleSql("CONNECT", "APP", true)
                                    << "grant \"CONNECT\" to \"APP\"";
        QTest::newRow("role with password")
            << CreateAlterRoleSql("APP_ROLE", TRoleIdentification::Password, "pw", true)
            << "create role \"APP_ROLE\" IDENTIFIED BY \"pw\"";
        // With Password identification but an empty password, the text falls back to NOT
        // IDENTIFIED. The false argument gives "alter" where true gave "create".
        QTest::newRow("role password left empty")
            << CreateAlterRoleSql("APP_ROLE", TRoleIdentification::Password, "", false)
            << "alter role \"APP_ROLE\" NOT IDENTIFIED";
        // NormalisedLimit turns a blank or empty value into one that CreateProfileSql leaves out,
        // so only SESSIONS_PER_USER 3 remains.
        QTest::newRow("blank limits left out")
            << CreateProfileSql("P", {{"SESSIONS_PER_USER", "3"},
                                      {"PRIVATE_SGA", NormalisedLimit("PRIVATE_SGA", " ")},
                                      {"PASSWORD_VERIFY_FUNCTION",
                                       NormalisedLimit("PASSWORD_VERIFY_FUNCTION", "")}})
            << "create profile \"P\" limit SESSIONS_PER_USER 3";
        QTest::newRow("drop profile cascade") << DropProfileSql("P", true)
                                              << "drop profile \"P\" cascade";
        // what cannot be sent safely is not built at all
        QTest::newRow("password with a quote")
            << AlterUserSql("APP", {.password = "a\"b"}) << QString();
        // The name carries a quote followed by extra statement text, and the whole drop is
        // refused.
        QTest::newRow("name with a quote") << DropUserSql("A\" cascade --") << QString();
        // The limit value holds a second resource name and value, so the statement is refused.
        QTest::newRow("limit that is no limit")
            << AlterProfileLimitSql("P", "IDLE_TIME", "3 cpu_per_call 4") << QString();
        QTest::newRow("privilege that is no privilege")
            << GrantSystemSql("DBA TO X; --", "APP", false) << QString();
        // Quota sizes must be plain digits, so the exponent form 1e3 is refused.
        QTest::newRow("quota that is no number") << QuotaClauseValue("1e3", "M") << QString();
    }

    void texts() {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }

    void userDdlLines() {
        // A quota of -1 bytes stands for an unlimited quota. 10485760 is 10 × 1024 × 1024, written
        // out in bytes. The last field is unlimitedTablespace.
        TUserDdlFacts f{"APP", "USERS", "TEMP", "DEFAULT", {{"USERS", 10485760}, {"TOOLS", -1}},
                        false};
        // A "/" ends each statement. The create statement spans five lines, and each quota gets
        // its own ALTER USER statement.
        QCOMPARE(UserDdlLines(f),
                 QStringList({"CREATE USER \"APP\"", "IDENTIFIED BY <Password>",
                              "DEFAULT TABLESPACE \"USERS\"", "TEMPORARY TABLESPACE \"TEMP\"",
                              "PROFILE \"DEFAULT\"", "/",
                              "ALTER USER \"APP\" QUOTA 10485760 ON \"USERS\"", "/",
                              "ALTER USER \"APP\" QUOTA UNLIMITED ON \"TOOLS\"", "/"}));
        f.quotas.clear();
        f.unlimitedTablespace = true;
        // mid(6) skips the five create lines and their "/". With no quotas left, only the
        // UNLIMITED TABLESPACE grant follows.
        QCOMPARE(UserDdlLines(f).mid(6),
                 QStringList({"GRANT UNLIMITED TABLESPACE TO \"APP\"", "/"}));
    }

    // the statements do on the engine what the windows promise
    void statementsTakeEffect() {
        // CLERK is given a "5 M" quota through the sixth field. It later receives only CREATE
        // SESSION, so each grant below is tested starting from a user with no other privileges.
        run(CreateUserSql({"CLERK", "Clerk_pw1", "USERS", "TEMP", {}, "5 M"}));
        run(GrantSystemSql("CREATE SESSION", "CLERK", false));
        run(CreateUserSql({"OWNR", "Ownr_pw1", "USERS", "TEMP", {}, {}}));
        // OWNR gets RESOURCE so it can create the table that is then granted to CLERK.
        run(GrantRoleSql("RESOURCE", "OWNR", true));
        run(GrantSystemSql("CREATE SESSION", "OWNR", false));
        // The owner and the clerk each open their own sessions on the same file, and the clerk's
        // results show whether each grant took effect.
        auto owner = openDb(db_, "OWNR", "Ownr_pw1");
        exec(*owner, "create table emp (id number)");
        auto clerk = openDb(db_, "CLERK", "Clerk_pw1");
        // A code of 0 means the statement succeeded. Before the grant, 942 is returned because the
        // clerk cannot see OWNR.EMP.
        QCOMPARE(failure(*clerk, "select * from ownr.emp").code, 942);
        exec(*owner, GrantObjectSql("SELECT", "OWNR", "EMP", "CLERK", false).toStdString());
        QCOMPARE(failure(*clerk, "select * from ownr.emp").code, 0);
        exec(*owner, RevokeObjectSql("SELECT", "OWNR", "EMP", "CLERK").toStdString());
        QCOMPARE(failure(*clerk, "select * from ownr.emp").code, 942);

        // 1031 is the insufficient-privileges failure the clerk gets while it holds no CREATE
        // TABLE privilege.
        QCOMPARE(failure(*clerk, "create table t (x number)").code, 1031);
        run(GrantSystemSql("CREATE TABLE", "CLERK", true));
        QCOMPARE(failure(*clerk, "create table t (x number)").code, 0);
        run(RevokeSystemSql("CREATE TABLE", "CLERK"));
        // This uses a new name, t2, because t now exists. Creating t again would fail for the name
        // and not for the revoked privilege.
        QCOMPARE(failure(*clerk, "create table t2 (x number)").code, 1031);

        // a locked account stays locked through a password change
        run(AlterUserSql("CLERK", {.lock = true}));
        run(AlterUserSql("CLERK", {.password = "Clerk_pw2"}));
        // query() gives column values joined by "|" and rows joined by newlines. Here that is a
        // single value.
        QCOMPARE(query(*sys_, "select account_status from dba_users where username = 'CLERK'"),
                 std::string("LOCKED"));
        // The account is unlocked again before the drop test below.
        run(AlterUserSql("CLERK", {.lock = false}));
        // a connected user cannot be dropped; once the session ends it can
        QCOMPARE(failure(*sys_, DropUserSql("CLERK").toStdString()).code, 1940);
        // Destroying the session ends the clerk's connection, and after that the drop succeeds.
        clerk.reset();
        QCOMPARE(failure(*sys_, DropUserSql("CLERK").toStdString()).code, 0);

        // profile limits come back as they were sent
        run(CreateProfileSql("P_ROUND", {{"PRIVATE_SGA", "10M"}, {"PASSWORD_LOCK_TIME", "1/24"}}));
        run(AlterProfileLimitSql("P_ROUND", "PASSWORD_LIFE_TIME", ".5"));
        // 1/24 comes back as .0417, which is 0.041666… rounded to four places. .5 and 10M come
        // back as sent.
        QCOMPARE(query(*sys_, "select resource_name, limit from dba_profiles where profile = "
                              "'P_ROUND' and resource_name in ('PRIVATE_SGA', "
                              "'PASSWORD_LOCK_TIME', 'PASSWORD_LIFE_TIME') order by 1"),
                 std::string("PASSWORD_LIFE_TIME|.5\nPASSWORD_LOCK_TIME|.0417\nPRIVATE_SGA|10M"));
        // The values that came back are sent again. The second query shows they stay the same on a
        // second round trip.
        run(AlterProfileLimitSql("P_ROUND", "PASSWORD_LOCK_TIME", ".0417"));
        run(AlterProfileLimitSql("P_ROUND", "PRIVATE_SGA", "10M"));
        QCOMPARE(query(*sys_, "select limit from dba_profiles where profile = 'P_ROUND' and "
                              "resource_name in ('PRIVATE_SGA', 'PASSWORD_LOCK_TIME') order by "
                              "resource_name"),
                 std::string(".0417\n10M"));
        // cascade drops the profile even if users are assigned to it.
        run(DropProfileSql("P_ROUND", true));
    }
};

QTEST_MAIN(TstSecurityStatements)
#include "tst_security_statements.moc"
