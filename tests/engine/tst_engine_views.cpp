// Views, dependencies, indexes on expressions, and the constraint rows the DDL generator reads.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

// All slots share one SYSDBA session on views.db, which can read the DBA_ views and SYS.VIEW$.
// Each slot creates its objects in schema APP and drops them before returning, so later slots
// start clean. Sessions as app or ix are opened on the same file when a slot checks what another
// user may see or how locks interact.
class TstEngineViews : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<Session> s_;

    // Runs a statement and ignores any OraError, for a drop whose object may not exist.
    void dropQuietly(const std::string& sql) {
        try {
            exec(*s_, sql);
        } catch (const OraError&) {
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Connects as sys in SysDba mode, which creates the user and grants below and reads the
        // dictionary tables.
        s_ = openDb(dir_.filePath("views.db"), "sys", "Change_me1", ConnectMode::SysDba, true);
        exec(*s_, "create user app identified by App_pw1");
        exec(*s_, "grant create session, create table, create view, create procedure to app");
        exec(*s_, "alter user app quota unlimited on users");
    }

    // A foreign key to its own table declared with the table names the table's key; an
    // out-of-line check lists the columns its condition uses.
    void constraintRowsOfCreateTable() {
        // emp_self2 references emp with no column list, so it points at the table's primary key,
        // and both foreign keys report EMP_PK. The check emp_range names hi both plainly and
        // quoted as "HI"; these are the same column.
        exec(*s_, "create table app.emp (id number constraint emp_pk primary key, mgr number "
                  "constraint emp_mgr_fk references app.emp(id), lo number, hi number, note "
                  "varchar2(10), constraint emp_range check (lo <= hi and \"HI\" < 100), "
                  "constraint emp_self2 foreign key (lo) references emp)");
        QCOMPARE(query(*s_, "select constraint_name, r_owner, r_constraint_name from "
                            "dba_constraints where owner = 'APP' and constraint_type = 'R' "
                            "order by 1"),
                 std::string("EMP_MGR_FK|APP|EMP_PK\nEMP_SELF2|APP|EMP_PK"));
        // A check constraint lists each column its condition uses once, and leaves position NULL.
        QCOMPARE(query(*s_, "select column_name, position from dba_cons_columns where owner = "
                            "'APP' and constraint_name = 'EMP_RANGE' order by column_name"),
                 std::string("HI|<null>\nLO|<null>"));
        // the same for a check added later, and the foreign key really guards the rows
        exec(*s_, "alter table app.emp add constraint emp_note check (upper(note) <> 'X')");
        QCOMPARE(query(*s_, "select column_name from dba_cons_columns where constraint_name = "
                            "'EMP_NOTE'"),
                 std::string("NOTE"));
        // Row 1 has a NULL mgr and passes. Row 2 names mgr 7, which no row has as its id, so the
        // foreign key rejects it with 2291.
        exec(*s_, "insert into app.emp values (1, null, 1, 2, 'a')");
        QCOMPARE(failure(*s_, "insert into app.emp values (2, 7, 1, 2, 'a')").code, 2291);
        s_->rollback();
        // CASCADE CONSTRAINTS lets the table go together with its self-referencing foreign keys.
        exec(*s_, "drop table app.emp cascade constraints");
    }

    // Column lists, WITH READ ONLY / CHECK OPTION as view constraints, and OR REPLACE dropping
    // them again.
    void viewOptions() {
        exec(*s_, "create table app.dept (id number primary key, name varchar2(20), loc "
                  "varchar2(20))");
        exec(*s_, "insert into app.dept values (10, 'Sales', 'Paris')");
        // A named READ ONLY constraint appears with type O and "USER NAME". The unnamed CHECK
        // OPTION on v_chk appears with type V and "GENERATED NAME".
        exec(*s_, "create view app.v_ro (dept_no, dept_name) as select id, name from app.dept "
                  "with read only constraint v_ro_ro");
        exec(*s_, "create view app.v_chk as select * from app.dept where id > 5 with check option");
        // The escaped "\_" matches a literal underscore, so only names starting with V_ are
        // selected.
        QCOMPARE(query(*s_, "select table_name, constraint_type, generated, search_condition from "
                            "dba_constraints where owner = 'APP' and table_name like 'V\\_%' "
                            "escape '\\' order by 1"),
                 std::string("V_CHK|V|GENERATED NAME|<null>\nV_RO|O|USER NAME|<null>"));
        QCOMPARE(query(*s_, "select constraint_name from dba_constraints where table_name = "
                            "'V_RO'"),
                 std::string("V_RO_RO"));
        QCOMPARE(query(*s_, "select column_name from dba_tab_columns where owner = 'APP' and "
                            "table_name = 'V_RO' order by column_id"),
                 std::string("DEPT_NO\nDEPT_NAME"));
        QCOMPARE(query(*s_, "select dept_name from app.v_ro"), std::string("Sales"));
        // 2264: the constraint name v_ro_ro is already taken by v_ro.
        QCOMPARE(failure(*s_, "create view app.v_dup as select 1 x from dual with read only "
                              "constraint v_ro_ro")
                     .code,
                 2264);
        // Replacing the view without the clause and the column list removes its constraint and
        // restores the query's own column names.
        exec(*s_, "create or replace view app.v_ro as select id, name from app.dept");
        QCOMPARE(query(*s_, "select count(*) from dba_constraints where table_name = 'V_RO'"),
                 std::string("0"));
        QCOMPARE(query(*s_, "select column_name from dba_tab_columns where owner = 'APP' and "
                            "table_name = 'V_RO' order by column_id"),
                 std::string("ID\nNAME"));
        exec(*s_, "drop view app.v_chk");
        QCOMPARE(query(*s_, "select count(*) from dba_constraints where owner = 'APP' and "
                            "constraint_type = 'V'"),
                 std::string("0"));
        exec(*s_, "drop view app.v_ro");
        exec(*s_, "drop table app.dept");
    }

    // FORCE over a missing table, then ALTER VIEW ... COMPILE once the table exists.
    void forceAndCompile() {
        // FORCE creates the view although app.late does not exist yet, and records it as INVALID.
        exec(*s_, "create force view app.v_late (a, b) as select id, val from app.late");
        QCOMPARE(query(*s_, "select status from dba_objects where object_name = 'V_LATE'"),
                 std::string("INVALID"));
        // Compiling a view that does not exist gives 942, while compiling one that exists but is
        // still broken raises nothing.
        QCOMPARE(failure(*s_, "alter view app.v_none compile").code, 942);
        exec(*s_, "alter view app.v_late compile"); // still broken: succeeds, stays INVALID
        QCOMPARE(query(*s_, "select status from dba_objects where object_name = 'V_LATE'"),
                 std::string("INVALID"));
        exec(*s_, "create table app.late (id number, val varchar2(5))");
        exec(*s_, "insert into app.late values (1, 'x')");
        exec(*s_, "alter view app.v_late compile");
        QCOMPARE(query(*s_, "select status from dba_objects where object_name = 'V_LATE'"),
                 std::string("VALID"));
        // the column list given at creation names the columns
        QCOMPARE(query(*s_, "select column_name || ':' || data_type from dba_tab_columns where "
                            "table_name = 'V_LATE' order by column_id"),
                 std::string("A:NUMBER\nB:VARCHAR2"));
        QCOMPARE(query(*s_, "select b from app.v_late"), std::string("x"));
        // RECOMPILE is not accepted in place of COMPILE and gives 922.
        QCOMPARE(failure(*s_, "alter view app.v_late recompile").code, 922);
        exec(*s_, "drop view app.v_late");
        exec(*s_, "drop table app.late");
    }

    // A DBA edits a view's text through SYS.VIEW$ by ROWID, as an editable grid does; a compile
    // then uses it.
    void viewTextThroughViewDollar() {
        exec(*s_, "create table app.nums (n number)");
        for (int n = 1; n <= 5; ++n)
            exec(*s_, "insert into app.nums values (:n)", {Value(n)});
        exec(*s_, "create view app.v_small as select n from app.nums where n < 3");
        const std::string id =
            query(*s_, "select object_id from dba_objects where object_name = 'V_SMALL'");
        // The row is found by the view's object id. Column 0 is the rowid and column 2 is the
        // stored text.
        auto st = s_->prepare("select t.rowid, t.* from sys.view$ t where obj# = :id");
        st->bind("id", Value(std::stoi(id)));
        st->execute();
        QVERIFY(st->fetch());
        const std::string rid = render(st->value(0));
        QCOMPARE(render(st->value(2)), std::string("select n from app.nums where n < 3"));
        QVERIFY(!st->fetch());
        // Releases the cursor on sys.view$ before the same session updates that table.
        st.reset();
        // exec returns the number of rows changed, which is exactly one for the view's rowid.
        QCOMPARE(exec(*s_, "update sys.view$ set text = :t where rowid = :rid",
                      {Value(std::string("select n from app.nums where n > 3")), Value(rid)}),
                 std::int64_t(1));
        s_->commit();
        QCOMPARE(query(*s_, "select text from dba_views where view_name = 'V_SMALL'"),
                 std::string("select n from app.nums where n > 3"));
        // The edited text takes effect after the compile, so the view returns 4 and 5 instead of 1
        // and 2.
        exec(*s_, "alter view app.v_small compile");
        QCOMPARE(query(*s_, "select n from app.v_small order by n"), std::string("4\n5"));
        // OBJ# is not for changing, rows are neither added nor removed, and others cannot look
        QCOMPARE(failure(*s_, "update sys.view$ set obj# = 1").code, 1031);
        QCOMPARE(failure(*s_, "delete from sys.view$").code, 1031);
        auto app = openDb(dir_.filePath("views.db"), "app", "App_pw1");
        // The non-DBA user cannot see sys.view$ at all, so it gets 942 rather than a privilege
        // error.
        QCOMPARE(failure(*app, "select * from sys.view$").code, 942);
        app.reset();
        exec(*s_, "drop view app.v_small");
        exec(*s_, "drop table app.nums");
    }

    // What views and stored code name is recorded; changing or dropping it invalidates them,
    // and a use or a compile makes them valid again.
    void dependencies() {
        // The procedure names v1 and t without an owner, and they resolve to APP because the
        // procedure is created in that schema.
        exec(*s_, "create table app.t (id number, name varchar2(10))");
        exec(*s_, "insert into app.t values (1, 'one')");
        exec(*s_, "create sequence app.s");
        exec(*s_, "create view app.v1 as select id, name from app.t");
        exec(*s_, "create view app.v2 as select v.name, d.dummy from app.v1 v, dual d");
        exec(*s_,
             "create procedure app.p is n number; begin select count(*) into n from v1; "
             "insert into t (id, name) values (app.s.nextval, 'p'); dbms_output.put_line(n); end;");
        const std::string deps =
            "select name || '>' || referenced_owner || '.' || referenced_name || ':' || "
            "referenced_type || ':' || dependency_type || ':' || nvl(referenced_link_name, '-') "
            "from dba_dependencies where owner = 'APP' order by 1";
        // Rows sort by the whole string. The procedure depends on the sequence, the table, the
        // view and DBMS_OUTPUT. v2 depends on v1 and SYS.DUAL, but not directly on t.
        QCOMPARE(query(*s_, deps),
                 std::string("P>APP.S:SEQUENCE:HARD:-\nP>APP.T:TABLE:HARD:-\n"
                             "P>APP.V1:VIEW:HARD:-\nP>SYS.DBMS_OUTPUT:PACKAGE:HARD:-\n"
                             "V1>APP.T:TABLE:HARD:-\nV2>APP.V1:VIEW:HARD:-\n"
                             "V2>SYS.DUAL:TABLE:HARD:-"));
        // the owner sees them in USER_ and ALL_, others not
        auto app = openDb(dir_.filePath("views.db"), "app", "App_pw1");
        QCOMPARE(query(*app, "select count(*) from user_dependencies where name = 'V1'"),
                 std::string("1"));
        // 7 is every row shown above, all of which are owned by APP.
        QCOMPARE(query(*app, "select count(*) from all_dependencies"), std::string("7"));
        QCOMPARE(failure(*app, "select * from dba_dependencies").code, 942);

        const std::string status = "select object_name || ':' || status from dba_objects where "
                                   "owner = 'APP' and object_name in ('V1','V2','P') order by 1";
        QCOMPARE(query(*s_, status), std::string("P:VALID\nV1:VALID\nV2:VALID"));
        // Adding a column invalidates v1 directly, and through it v2 and p.
        exec(*s_, "alter table app.t add (extra number)");
        QCOMPARE(query(*s_, status), std::string("P:INVALID\nV1:INVALID\nV2:INVALID"));
        // using the outer view revalidates the chain; the procedure waits for a compile
        QCOMPARE(query(*app, "select name from v2"), std::string("one"));
        QCOMPARE(query(*s_, status), std::string("P:INVALID\nV1:VALID\nV2:VALID"));
        exec(*s_, "alter procedure app.p compile");
        QCOMPARE(query(*s_, status), std::string("P:VALID\nV1:VALID\nV2:VALID"));
        // storage changes leave dependants alone
        exec(*s_, "alter table app.t allocate extent");
        QCOMPARE(query(*s_, status), std::string("P:VALID\nV1:VALID\nV2:VALID"));

        // Dropping the table invalidates all three objects and removes the dependency rows that
        // point to T.
        exec(*s_, "drop table app.t");
        QCOMPARE(query(*s_, status), std::string("P:INVALID\nV1:INVALID\nV2:INVALID"));
        QCOMPARE(failure(*app, "select * from v2").code, 4063);
        QCOMPARE(query(*s_, "select count(*) from dba_dependencies where referenced_name = 'T'"),
                 std::string("0"));
        exec(*s_, "create table app.t (id number, name varchar2(10))");
        // Only v1 is compiled, so v2 stays INVALID until it is next used. The count of 0 below
        // comes from the new, empty table.
        exec(*s_, "alter view app.v1 compile");
        QCOMPARE(query(*s_, status), std::string("P:INVALID\nV1:VALID\nV2:INVALID"));
        QCOMPARE(query(*s_, "select count(*) from dba_dependencies where name = 'V1' and "
                            "referenced_name = 'T'"),
                 std::string("1"));
        QCOMPARE(query(*app, "select count(*) from v2"), std::string("0"));
        QCOMPARE(query(*s_, status), std::string("P:INVALID\nV1:VALID\nV2:VALID"));
        // replacing a view invalidates what is built on it
        exec(*s_, "create or replace view app.v1 as select id, name from app.t where id > 0");
        QCOMPARE(query(*s_, status), std::string("P:INVALID\nV1:VALID\nV2:INVALID"));
        app.reset();
        // Dependants are dropped before the objects they use. After that, no dependency rows owned
        // by APP remain.
        for (const char* d : {"drop procedure app.p", "drop view app.v2", "drop view app.v1",
                              "drop table app.t", "drop sequence app.s"})
            exec(*s_, d);
        QCOMPARE(query(*s_, "select count(*) from dba_dependencies where owner = 'APP'"),
                 std::string("0"));
    }

    // A revalidating query does not wait for another session's open transaction.
    void useDoesNotWaitForTheLock() {
        // Adding the column leaves vw INVALID before the other session opens its transaction.
        exec(*s_, "create table app.w (id number)");
        exec(*s_, "create view app.vw as select id from app.w");
        exec(*s_, "alter table app.w add (x number)");
        auto app = openDb(dir_.filePath("views.db"), "app", "App_pw1");
        exec(*app, "insert into w values (1, 2)"); // holds the write lock
        QCOMPARE(query(*s_, "select status from dba_objects where object_name = 'VW'"),
                 std::string("INVALID"));
        // The uncommitted row is not visible, so the count is 0. The view is used without waiting
        // for the lock, but its status stays INVALID.
        QCOMPARE(query(*s_, "select count(*) from app.vw"), std::string("0"));
        QCOMPARE(query(*s_, "select status from dba_objects where object_name = 'VW'"),
                 std::string("INVALID"));
        app->commit();
        // After the commit the row is visible, and this use records vw as VALID.
        QCOMPARE(query(*s_, "select count(*) from app.vw"), std::string("1"));
        QCOMPARE(query(*s_, "select status from dba_objects where object_name = 'VW'"),
                 std::string("VALID"));
        app.reset();
        exec(*s_, "drop view app.vw");
        exec(*s_, "drop table app.w");
    }

    // Keys that are expressions: hidden SYS_NC columns, the expressions as written, and the
    // index really holds the computed values (uniqueness, statistics).
    void functionBasedIndexes() {
        // The table has four columns, so hidden expression columns are numbered from 5 in index
        // creation order. E_UP gets SYS_NC00005$, E_MIX gets SYS_NC00006$, and E_UQ later gets
        // SYS_NC00007$.
        exec(*s_, "create table app.e (id number, ename varchar2(20), sal number, comm number)");
        exec(*s_, "insert into app.e values (1, 'King', 5000, null)");
        exec(*s_, "insert into app.e values (2, 'ward', 1250, 500)");
        exec(*s_, "insert into app.e values (3, 'WARD', 1000, null)");
        exec(*s_, "create index app.e_up on app.e (upper(ename))");
        exec(*s_, "create index app.e_mix on app.e (id, sal + nvl(comm, 0) desc) compute "
                  "statistics");
        QCOMPARE(query(*s_, "select index_name, index_type from dba_indexes where table_name = "
                            "'E' order by 1"),
                 std::string("E_MIX|FUNCTION-BASED NORMAL\nE_UP|FUNCTION-BASED NORMAL"));
        QCOMPARE(query(*s_, "select index_name, column_name, column_position, descend from "
                            "dba_ind_columns where table_name = 'E' order by 1, 3"),
                 std::string("E_MIX|ID|1|ASC\nE_MIX|SYS_NC00006$|2|DESC\nE_UP|SYS_NC00005$|1|ASC"));
        QCOMPARE(
            query(*s_, "select index_owner, index_name, table_owner, table_name, "
                       "column_expression, column_position from dba_ind_expressions where "
                       "table_name = 'E' order by 2"),
            std::string("APP|E_MIX|APP|E|sal + nvl(comm, 0)|2\nAPP|E_UP|APP|E|upper(ename)|1"));
        QCOMPARE(query(*s_, "select id from app.e where upper(ename) = 'WARD' order by id"),
                 std::string("2\n3"));
        // the keys are the computed values: two WARDs are one key
        exec(*s_, "analyze index app.e_up compute statistics");
        // The names 'King', 'ward' and 'WARD' become the keys KING, WARD and WARD, so there are 2
        // distinct keys.
        QCOMPARE(query(*s_, "select distinct_keys from dba_indexes where index_name = 'E_UP'"),
                 std::string("2"));
        // upper(ename) is WARD for both rows 2 and 3, so a unique index fails with 1452.
        // lower(ename) || id gives king1, ward2 and ward3, which are all distinct.
        QCOMPARE(failure(*s_, "create unique index app.e_uq on app.e (upper(ename))").code, 1452);
        exec(*s_, "create unique index app.e_uq on app.e (lower(ename) || id)");
        QCOMPARE(query(*s_, "select uniqueness || ' ' || index_type from dba_indexes where "
                            "index_name = 'E_UQ'"),
                 std::string("UNIQUE FUNCTION-BASED NORMAL"));
        QCOMPARE(query(*s_, "select column_name from dba_ind_columns where index_name = 'E_UQ'"),
                 std::string("SYS_NC00007$"));

        struct Bad {
            const char* sql;
            int code, offset;
        };
        // Offsets count from 0. In the first statement the parenthesis is at 30 and sysdate starts
        // at 31. In the second, upper( starts at 31 and nosuch at 37. An offset of -2 means only
        // the code is checked.
        for (const Bad& b : {Bad{"create index app.e_x on app.e (sysdate - id)", 1743, 31},
                             Bad{"create index app.e_x on app.e (upper(nosuch))", 904, 37},
                             Bad{"create index app.e_x on app.e (id, upper(ename) +)", 936, -2}}) {
            Failure f = failure(*s_, b.sql);
            QCOMPARE(f.code, b.code);
            if (b.offset >= 0) QCOMPARE(f.offset, b.offset);
        }
        // None of the failed statements leaves an index behind.
        QCOMPARE(query(*s_, "select count(*) from dba_indexes where index_name = 'E_X'"),
                 std::string("0"));
        exec(*s_, "drop index app.e_up");
        QCOMPARE(query(*s_, "select count(*) from dba_ind_expressions where index_name = 'E_UP'"),
                 std::string("0"));
        exec(*s_, "drop table app.e");
        QCOMPARE(query(*s_, "select count(*) from dba_ind_expressions where table_name = 'E'"),
                 std::string("0"));
    }

    // COMPUTE STATISTICS on CREATE INDEX and on REBUILD fills the figures ALL_INDEXES shows; an
    // index of one's own on another user's table needs the INDEX privilege on it.
    void indexStatisticsAndIndexPrivilege() {
        // Tag is 'b' for i = 0, 4, 8, 12 and 16, and 'a' for the rest, so the 20 rows have 2
        // distinct tags.
        exec(*s_, "create table app.pts (id number, tag varchar2(5))");
        for (int i = 0; i < 20; ++i)
            exec(*s_, "insert into app.pts values (" + std::to_string(i) + ", '" +
                          (i % 4 ? "a" : "b") + "')");
        s_->commit();
        const std::string stats = "select num_rows, distinct_keys, nvl2(last_analyzed, 'dated', "
                                  "'never') from dba_indexes where index_name = ";
        exec(*s_, "create index app.pts_tag on app.pts (tag)");
        // Without COMPUTE STATISTICS the figures stay NULL and last_analyzed is unset.
        QCOMPARE(query(*s_, stats + "'PTS_TAG'"), std::string("<null>|<null>|never"));
        exec(*s_, "create index app.pts_id on app.pts (id) nologging compute statistics");
        QCOMPARE(query(*s_, stats + "'PTS_ID'"), std::string("20|20|dated"));
        exec(*s_, "alter index app.pts_tag rebuild online compute statistics");
        // The rebuild fills in the statistics: 20 rows over the two tags.
        QCOMPARE(query(*s_, stats + "'PTS_TAG'"), std::string("20|2|dated"));

        exec(*s_, "create user ix identified by Ix_pw1");
        exec(*s_, "grant create session, create table to ix");
        auto ix = openDb(dir_.filePath("views.db"), "ix", "Ix_pw1");
        exec(*s_, "grant select on app.pts to ix");
        const Failure denied = failure(*ix, "create index pts_x on app.pts (tag, id)");
        QCOMPARE(denied.code, 1031);
        // Offset 13 is just after "create index ", where the index name pts_x starts.
        QCOMPARE(denied.offset, 13);
        exec(*s_, "grant index on app.pts to ix");
        exec(*ix, "create index pts_x on app.pts (tag, id)");
        QCOMPARE(query(*s_, "select owner || '.' || table_owner || '.' || table_name from "
                            "dba_indexes where index_name = 'PTS_X'"),
                 std::string("IX.APP.PTS"));
        // another schema's index still needs CREATE ANY INDEX
        QCOMPARE(failure(*ix, "create index app.pts_y on app.pts (id, tag, id + 1)").code, 1031);
        exec(*s_, "drop table app.pts");
        ix.reset();
        exec(*s_, "drop user ix cascade");
    }

    // A grid often leaves its query half-fetched on the session that then runs DDL: the DDL
    // works, and the cut cursor says so on its next fetch rather than passing for the last row.
    void ddlWhileAQueryIsOpen() {
        // 300 rows, so one fetch leaves the cursor partway through the result.
        exec(*s_, "create table app.big (id number, tag varchar2(5))");
        for (int i = 0; i < 300; ++i)
            exec(*s_, "insert into app.big values (" + std::to_string(i) + ", 'x')");
        exec(*s_, "create or replace view app.big_v as select id from app.big");
        s_->commit();
        auto open = s_->prepare("select id from app.big order by id");
        open->execute();
        QVERIFY(open->fetch());
        auto onView = s_->prepare("select * from app.big_v");
        onView->execute();
        QVERIFY(onView->fetch());
        // Each of these DDL statements works while both cursors are still open. They replace,
        // compile and drop the view, add an index, and add a column to the table.
        exec(*s_, "create or replace view app.big_v as select id, tag from app.big");
        exec(*s_, "alter view app.big_v compile");
        exec(*s_, "create index app.big_i on app.big (tag)");
        exec(*s_, "alter table app.big add (note varchar2(10))");
        exec(*s_, "drop view app.big_v");
        // Both cursors raise 8103 on their next fetch, whether they read the table directly or
        // went through the now-dropped view.
        for (auto* cut : {open.get(), onView.get()}) {
            try {
                cut->fetch();
                QFAIL("a cut cursor fetched");
            } catch (const OraError& e) {
                QCOMPARE(e.code(), 8103);
            }
            QVERIFY(!cut->fetch()); // said once; then simply at its end
        }
        // Executing again reads the whole table from the start, so all 300 rows come back.
        open->execute(); // run again, it reads every row
        int rows = 0;
        while (open->fetch())
            ++rows;
        QCOMPARE(rows, 300);
        open.reset();
        onView.reset();
        exec(*s_, "drop table app.big");
    }
};

QTEST_GUILESS_MAIN(TstEngineViews)
#include "tst_engine_views.moc"
