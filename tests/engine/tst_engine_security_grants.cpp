// System privileges against the statements they allow, object privileges with their grant
// options, roles through roles, default roles and SET ROLE.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

class TstEngineSecurityGrants : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString db_;
    std::unique_ptr<Session> sys_;

    // Each call opens a separate session on the shared database file; the returned pointer owns
    // it, so a reset or the end of scope closes it.
    std::unique_ptr<Session> as(const char* user, const char* pw) {
        return openDb(db_, user, pw, ConnectMode::Normal);
    }

private slots:
    // Runs once, before the other slots, which read what it builds: owner1 owns t with the single
    // row (1, 'one') and victim, and other slots expect "1" when they select a from owner1.t.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        db_ = dir_.filePath("grants.db");
        sys_ = openDb(db_, "SYSTEM", "Manager#1", ConnectMode::Normal, true);
        exec(*sys_, "create user owner1 identified by ownerpw");
        exec(*sys_, "grant connect, resource to owner1");
        // The owner's session is local, so it closes when this slot returns, after the commit.
        auto o = as("owner1", "ownerpw");
        exec(*o, "create table t (a number, b varchar2(10))");
        exec(*o, "insert into t values (1, 'one')");
        exec(*o, "create table victim (a number)");
        // Without the commit the inserted row would stay in owner1's transaction, and sessions
        // opened later could not see it.
        exec(*o, "commit");
    }

    // each system privilege, granted and revoked, against a statement it allows
    void systemPrivilegeAllows_data() {
        // Qt runs systemPrivilegeAllows once for each row below, and each row takes its own user.
        QTest::addColumn<QString>("privilege");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("without"); // the error before the grant
        // 1031 is expected where the statement itself needs the privilege; 942 (table or view does
        // not exist) where the object is in another schema and cannot be seen without it.
        QTest::newRow("create table") << "CREATE TABLE" << "create table mine (x number)" << 1031;
        QTest::newRow("create view") << "CREATE VIEW" << "create view v as select 1 x from dual"
                                     << 1031;
        QTest::newRow("create sequence") << "CREATE SEQUENCE" << "create sequence s" << 1031;
        QTest::newRow("create synonym") << "CREATE SYNONYM" << "create synonym sy for owner1.t"
                                        << 1031;
        QTest::newRow("create procedure")
            << "CREATE PROCEDURE" << "create procedure p is begin null; end;" << 1031;
        // Creating in owner1's schema is refused with 1031, while reading or changing owner1.t
        // without a privilege reports 942.
        QTest::newRow("create any table")
            << "CREATE ANY TABLE" << "create table owner1.made (x number)" << 1031;
        QTest::newRow("select any table") << "SELECT ANY TABLE" << "select a from owner1.t" << 942;
        QTest::newRow("insert any table")
            << "INSERT ANY TABLE" << "insert into owner1.t values (2, 'two')" << 942;
        QTest::newRow("update any table")
            << "UPDATE ANY TABLE" << "update owner1.t set b = 'x' where a = 9" << 942;
        QTest::newRow("delete any table")
            << "DELETE ANY TABLE" << "delete from owner1.t where a = 9" << 942;
        QTest::newRow("create user") << "CREATE USER" << "create user made1 identified by pw"
                                     << 1031;
        QTest::newRow("create role") << "CREATE ROLE" << "create role made_role" << 1031;
        QTest::newRow("create profile") << "CREATE PROFILE"
                                        << "create profile made_prof limit sessions_per_user 3"
                                        << 1031;
        // dba_users is a dictionary view, so a user without SELECT ANY DICTIONARY gets the same
        // 942 as for a table of another schema.
        QTest::newRow("select any dictionary")
            << "SELECT ANY DICTIONARY" << "select count(*) from dba_users" << 942;
        // victim is used only by this row, so dropping it leaves t to the later slots.
        QTest::newRow("drop any table") << "DROP ANY TABLE" << "drop table owner1.victim" << 942;
    }

    // Each row makes a fresh user, checks the statement fails with the row's code, grants the
    // privilege and checks that the same statement now succeeds.
    void systemPrivilegeAllows() {
        QFETCH(QString, privilege);
        QFETCH(QString, statement);
        QFETCH(int, without);
        // The name is "G_" plus the privilege text's hash reduced modulo 100000, so it has at most
        // five digits, and the user is dropped at the end, so rows never meet each other's users.
        const std::string user = "G_" + QString::number(qHash(privilege) % 100000).toStdString();
        exec(*sys_, "create user " + user + " identified by pw");
        // CREATE SESSION lets the logon succeed, and the quota lets the table-making rows store
        // data in users.
        exec(*sys_, "grant create session to " + user);
        exec(*sys_, "alter user " + user + " quota unlimited on users");
        auto s = as(user.c_str(), "pw");
        const std::string sql = statement.toStdString();
        QCOMPARE(failure(*s, sql).code, without);
        // The grant goes to the session that is already open, so the second check shows that a new
        // privilege takes effect without a new logon.
        exec(*sys_, "grant " + privilege.toStdString() + " to " + user);
        QCOMPARE(failure(*s, sql).code, 0);
        // Undoes the insert and update rows, so owner1.t keeps just its one row for the slots that
        // read it later.
        s->rollback();
        // The session closes before the drop, so the user has no open session when it is dropped
        // with cascade.
        s.reset();
        exec(*sys_, "drop user " + user + " cascade");
    }

    // A system privilege held WITH ADMIN OPTION can be passed on; one held without it cannot,
    // until GRANT ANY PRIVILEGE covers every privilege.
    void adminOptionAndGrantAny() {
        exec(*sys_, "create user adm identified by pw");
        exec(*sys_, "create user plain identified by pw");
        exec(*sys_, "grant create session to adm, plain");
        exec(*sys_, "grant create table to adm with admin option");
        exec(*sys_, "grant create view to adm");
        auto adm = as("adm", "pw");
        QCOMPARE(failure(*adm, "grant create table to plain").code, 0);
        QCOMPARE(failure(*adm, "grant create view to plain").code, 1031);
        // order by 1 sorts by privilege name; YES appears only on the privilege granted with the
        // admin option, and adm's grant to plain adds no row for ADM.
        QCOMPARE(query(*sys_, "select privilege, admin_option from dba_sys_privs where grantee = "
                              "'ADM' order by 1"),
                 std::string("CREATE SESSION|NO\nCREATE TABLE|YES\nCREATE VIEW|NO"));
        // adm's session stays open, so the second attempt at the create view grant shows that the
        // new privilege applies to it at once.
        exec(*sys_, "grant grant any privilege to adm");
        QCOMPARE(failure(*adm, "grant create view to plain").code, 0);
        // the map lists privileges nobody holds
        QCOMPARE(query(*sys_, "select count(*) from system_privilege_map where name in "
                              "('BECOME USER', 'CREATE SESSION', 'SELECT ANY DICTIONARY')"),
                 std::string("3"));
        QCOMPARE(query(*sys_, "select name from table_privilege_map where privilege = 9"),
                 std::string("SELECT"));
    }

    // a holder WITH GRANT OPTION passes the privilege on; revoking it from that holder takes
    // it from those it was passed to
    void grantOptionCascades() {
        exec(*sys_, "create user mid identified by pw");
        exec(*sys_, "create user last identified by pw");
        exec(*sys_, "grant create session to mid, last");
        auto o = as("owner1", "ownerpw");
        // The owner names t without a schema; every other user has to write owner1.t.
        exec(*o, "grant select on t to mid with grant option");
        auto mid = as("mid", "pw");
        auto last = as("last", "pw");
        // Before mid passes the privilege on, last cannot even see the table.
        QCOMPARE(failure(*last, "select a from owner1.t").code, 942);
        exec(*mid, "grant select on owner1.t to last");
        QCOMPARE(query(*last, "select a from owner1.t"), std::string("1"));
        // last received SELECT without the grant option, so it cannot pass it on, even back to
        // mid.
        QCOMPARE(failure(*last, "grant select on owner1.t to mid").code, 1031);
        // Each row records who granted it: last's grant came from MID and is not grantable, mid's
        // came from OWNER1 and is.
        QCOMPARE(query(*sys_, "select grantee, grantor, grantable from dba_tab_privs where "
                              "table_name = 'T' and owner = 'OWNER1' order by 1"),
                 std::string("LAST|MID|NO\nMID|OWNER1|YES"));
        // Revoking from mid also removes the grant mid made to last, so last is refused again and
        // no row for T is left.
        exec(*o, "revoke select on t from mid");
        QCOMPARE(failure(*last, "select a from owner1.t").code, 942);
        QCOMPARE(query(*sys_, "select count(*) from dba_tab_privs where table_name = 'T' and "
                              "owner = 'OWNER1'"),
                 std::string("0"));
        // only the grantor may revoke
        exec(*o, "grant select on t to last, mid");
        // Now both grants come straight from owner1; mid made none of them, so its revoke is
        // refused with 1927.
        QCOMPARE(failure(*mid, "revoke select on owner1.t from last").code, 1927);
    }

    // UPDATE granted on column b only lets colu change b; other columns and other operations on t
    // are refused.
    void columnPrivileges() {
        exec(*sys_, "create user colu identified by pw");
        exec(*sys_, "grant create session to colu");
        auto o = as("owner1", "ownerpw");
        exec(*o, "grant update (b) on t to colu");
        QCOMPARE(query(*sys_, "select grantee, table_name, column_name, privilege from "
                              "dba_col_privs where grantee = 'COLU'"),
                 std::string("COLU|T|B|UPDATE"));
        auto c = as("colu", "pw");
        // where a = 9 matches no row, so the statement tests the privilege and changes no data.
        QCOMPARE(failure(*c, "update owner1.t set b = 'x' where a = 9").code, 0);
        // Setting a, which the grant does not cover, is refused with 1031, not the 942 a table
        // that cannot be seen gives.
        QCOMPARE(failure(*c, "update owner1.t set a = 2 where a = 9").code, 1031);
        QCOMPARE(failure(*c, "delete from owner1.t where a = 9").code, 1031);
        // Ends the transaction the permitted update opened, before the privilege is taken away.
        c->rollback();
        // A table-level revoke of UPDATE also removes the grant made on one column.
        exec(*o, "revoke update on t from colu");
        QCOMPARE(query(*sys_, "select count(*) from dba_col_privs where grantee = 'COLU'"),
                 std::string("0"));
    }

    // privileges reach users through roles granted to roles; no role reaches itself
    void rolesThroughRoles() {
        // rr is granted only outer_r; the sequence privilege and the select on t are held by
        // inner_r, which rr reaches only through outer_r.
        exec(*sys_, "create role inner_r");
        exec(*sys_, "create role outer_r");
        exec(*sys_, "grant create sequence to inner_r");
        exec(*sys_, "grant inner_r to outer_r");
        exec(*sys_, "create user rr identified by pw");
        exec(*sys_, "grant create session, outer_r to rr");
        auto o = as("owner1", "ownerpw");
        exec(*o, "grant select on t to inner_r");
        auto rr = as("rr", "pw");
        QCOMPARE(failure(*rr, "create sequence rs").code, 0);
        QCOMPARE(query(*rr, "select a from owner1.t"), std::string("1"));
        // Enabling outer_r also enables the role inside it, so both appear in the session's roles.
        QCOMPARE(query(*rr, "select role from session_roles order by 1"),
                 std::string("INNER_R\nOUTER_R"));
        // rr sees exactly one row in each of these views, for the roles it holds.
        QCOMPARE(query(*rr, "select role, granted_role from role_role_privs"),
                 std::string("OUTER_R|INNER_R"));
        QCOMPARE(query(*rr, "select role, privilege from role_sys_privs"),
                 std::string("INNER_R|CREATE SEQUENCE"));
        QCOMPARE(query(*rr, "select role, table_name, privilege from role_tab_privs"),
                 std::string("INNER_R|T|SELECT"));
        // inner_r is already inside outer_r, so granting outer_r to inner_r would close a loop,
        // and it is refused with 1934.
        QCOMPARE(failure(*sys_, "grant outer_r to inner_r").code, 1934);
        // rr's session stays open, and it loses the select at once: the privilege came only
        // through the revoked path.
        exec(*sys_, "revoke inner_r from outer_r");
        QCOMPARE(failure(*rr, "select a from owner1.t").code, 942);
    }

    // Stored code counts only what was granted to its owner directly or to PUBLIC: what the
    // owner holds through a role serves plain SQL and anonymous blocks, not the owner's units
    // (ORA-00942 at compile time, ORA-00942 / ORA-01031 from dynamic SQL at run time).
    void definerRightsWithoutRoles() {
        // dr holds CREATE TABLE and the select on t only through dr_role, and CREATE PROCEDURE
        // directly.
        exec(*sys_, "create user dr identified by pw quota unlimited on users");
        exec(*sys_, "grant create session, create procedure to dr");
        exec(*sys_, "create role dr_role");
        exec(*sys_, "grant create table to dr_role");
        exec(*sys_, "grant dr_role to dr");
        auto o = as("owner1", "ownerpw");
        exec(*o, "grant select on t to dr_role");
        auto dr = as("dr", "pw");
        // Plain SQL counts the role, and so does the anonymous block's dynamic SQL below.
        QCOMPARE(query(*dr, "select a from owner1.t"), std::string("1"));
        const std::string dynamicRead = "declare n number; begin execute immediate 'select "
                                        "count(*) from owner1.t' into n; end;";
        QCOMPARE(failure(*dr, dynamicRead).code, 0);

        // The static reference is checked at compile time without dr's roles, so the procedure is
        // stored with errors (24344) and user_errors gets the underlying message.
        QCOMPARE(failure(*dr, "create procedure readit is n number; begin select count(*) "
                              "into n from owner1.t; end;").code,
                 24344);
        QCOMPARE(query(*dr, "select text from user_errors where name = 'READIT' and text like "
                            "'%ORA-%'"),
                 std::string("PL/SQL: ORA-00942: table or view does not exist"));
        // Dynamic SQL is not checked at compile time, so dyn and mk compile; they fail only when
        // they run, with 942 for the read and 1031 for the create table.
        exec(*dr, "create procedure dyn is n number; begin execute immediate 'select count(*) "
                  "from owner1.t' into n; end;");
        exec(*dr, "create procedure mk is begin execute immediate 'create table made (x "
                  "number)'; end;");
        QCOMPARE(failure(*dr, "begin dyn; end;").code, 942);
        QCOMPARE(failure(*dr, "begin mk; end;").code, 1031);

        // granted to the owner itself, the same units work
        exec(*o, "grant select on t to dr");
        exec(*sys_, "grant create table to dr");
        // readit stays invalid after the grants until it is compiled again.
        exec(*dr, "alter procedure readit compile");
        QCOMPARE(query(*dr, "select status from user_objects where object_name = 'READIT'"),
                 std::string("VALID"));
        QCOMPARE(failure(*dr, "begin dyn; mk; end;").code, 0);
        // The session closes before dr is dropped; the next slot creates a user named dr again, so
        // the drop of the user and the role is required.
        dr.reset();
        exec(*sys_, "drop user dr cascade");
        exec(*sys_, "drop role dr_role");
    }

    void defaultRolesAndSetRole() {
        exec(*sys_, "create role r_plain");
        exec(*sys_, "create role r_pw identified by rolepw");
        exec(*sys_, "grant create view to r_plain");
        exec(*sys_, "grant create synonym to r_pw");
        exec(*sys_, "create user dr identified by pw");
        exec(*sys_, "grant create session, r_plain, r_pw to dr");
        // Only r_plain is enabled at logon; r_pw stays granted but off until SET ROLE turns it on.
        exec(*sys_, "alter user dr default role r_plain");
        QCOMPARE(query(*sys_, "select granted_role, default_role from dba_role_privs where "
                              "grantee = 'DR' order by 1"),
                 std::string("R_PLAIN|YES\nR_PW|NO"));
        auto dr = as("dr", "pw");
        QCOMPARE(query(*dr, "select role from session_roles"), std::string("R_PLAIN"));
        QCOMPARE(failure(*dr, "create synonym sy1 for dual").code, 1031);
        // Enabling a role that has a password needs that password: leaving it out or giving a
        // wrong one both fail with 1979.
        QCOMPARE(failure(*dr, "set role r_pw").code, 1979);
        QCOMPARE(failure(*dr, "set role r_pw identified by wrong").code, 1979);
        // SET ROLE replaces the enabled set, so r_plain goes off; that is why create view is
        // refused with 1031 afterwards.
        exec(*dr, "set role r_pw identified by rolepw");
        QCOMPARE(query(*dr, "select role from session_roles"), std::string("R_PW"));
        QCOMPARE(failure(*dr, "create synonym sy1 for dual").code, 0);
        QCOMPARE(failure(*dr, "create view v1 as select 1 x from dual").code, 1031);
        // After none, no role is enabled, so only directly granted privileges apply.
        exec(*dr, "set role none");
        QCOMPARE(query(*dr, "select count(*) from session_roles"), std::string("0"));
        exec(*dr, "set role all"); // a role with a password stays off
        QCOMPARE(query(*dr, "select role from session_roles"), std::string("R_PLAIN"));
        // dr was never granted dba, so it cannot be a default role (1955); a role that does not
        // exist gives 1919.
        QCOMPARE(failure(*sys_, "alter user dr default role dba").code, 1955);
        QCOMPARE(failure(*sys_, "alter user dr default role nosuch").code, 1919);
        // Dropping the password changes password_required in dba_roles from YES to NO.
        exec(*sys_, "alter role r_pw not identified");
        QCOMPARE(query(*sys_, "select password_required from dba_roles where role = 'R_PW'"),
                 std::string("NO"));
    }

    // The predefined roles are already in a fresh database: CONNECT holds only CREATE SESSION,
    // RESOURCE holds eight system privileges, and DBA holds SELECT ANY DICTIONARY with the admin
    // option.
    void predefinedRoles() {
        QCOMPARE(query(*sys_, "select role from dba_roles where role in ('CONNECT', 'RESOURCE', "
                              "'DBA', 'SELECT_CATALOG_ROLE', 'EXP_FULL_DATABASE', "
                              "'IMP_FULL_DATABASE') order by 1"),
                 std::string("CONNECT\nDBA\nEXP_FULL_DATABASE\nIMP_FULL_DATABASE\nRESOURCE\n"
                             "SELECT_CATALOG_ROLE"));
        QCOMPARE(query(*sys_, "select privilege from dba_sys_privs where grantee = 'CONNECT' "
                              "order by 1"),
                 std::string("CREATE SESSION"));
        QCOMPARE(query(*sys_, "select count(*) from dba_sys_privs where grantee = 'RESOURCE'"),
                 std::string("8"));
        QCOMPARE(query(*sys_, "select count(*) from dba_sys_privs where grantee = 'DBA' and "
                              "privilege = 'SELECT ANY DICTIONARY' and admin_option = 'YES'"),
                 std::string("1"));
    }
};

// Qt's test main runs the private slots in declaration order, without a GUI application; several
// slots above depend on that order.
QTEST_GUILESS_MAIN(TstEngineSecurityGrants)
#include "tst_engine_security_grants.moc"
