// DML and install-script statements as a 10g server answers them: foreign keys' delete actions,
// INSERT ALL / FIRST, joins under CONNECT BY, directories, constraint states, system privileges,
// and the features an embedded engine refuses by name.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

using Case = DialectCase;

} // namespace

// A Qt test fixture that drives two sessions on one database file in a temporary directory: a
// SYSDBA session and a normal one for the user dml, which initTestCase creates. Each slot runs its
// setup statements through run, then checks an array of cases through check, then usually rolls
// back. Cases pair a statement with its expected answer: rows on lines with columns split by |,
// '#n' for rows changed, or an ORA code. QtTest runs the slots in declaration order, and later
// slots rely on what earlier ones left behind. src and t3 come from insertAllAndFirst, and DDL and
// committed rows are never undone.
class TstEngineDialectDml : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Both sessions open the same file, dml.db; a slot that needs a third view of the data opens
    // another session on that file.
    std::unique_ptr<Session> sys_, dml_;

    // Passes the half-open range [begin, end) of a case array to checkCases, so each slot can hand
    // over std::begin and std::end of a local array.
    void check(Session& s, const Case* begin, const Case* end) { checkCases(s, begin, end); }
    // Runs setup statements in the order given; the first OraError fails the test with the
    // statement's text and the error message.
    void run(Session& s, std::initializer_list<const char*> sqls) {
        for (const char* sql : sqls) {
            try {
                exec(s, sql);
            } catch (const OraError& e) {
                QFAIL(qPrintable(QString("%1: %2").arg(sql, e.what())));
            }
        }
    }

private slots:
    // Opens the file as SYS first, with true as the last argument only on this first open, and
    // creates the user the other slots run as.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        sys_ = openDb(dir_.filePath("dml.db"), "sys", "Change_me1", ConnectMode::SysDba, true);
        // RESOURCE lets dml create the tables, sequences, triggers and code used below; the two
        // ANY DIRECTORY privileges serve directories().
        run(*sys_, {"create user dml identified by Dml_pw_1",
                    "grant create session, resource, create any directory, drop any directory "
                    "to dml"});
        // Committed before dml's session opens, so the new user and its grants are there to log in
        // with.
        sys_->commit();
        dml_ = openDb(dir_.filePath("dml.db"), "dml", "Dml_pw_1", ConnectMode::Normal, false);
        QVERIFY(dml_);
    }

    // ON DELETE CASCADE and SET NULL are kept and carried out through every level, a table's
    // reference to itself included; ORA-02292 names the NO ACTION key that held the delete.
    void foreignKeyActions() {
        // p is the root of two cascades (c then g) and one SET NULL (n); emp2 refers to itself; a1
        // has two NO ACTION children, b1 holding key 1 and b2 holding key 2.
        run(*dml_,
            {"create table p (id number primary key, name varchar2(10))",
             "create table c (id number primary key, pid number constraint c_p_fk references p "
             "on delete cascade)",
             "create table g (id number primary key, cid number, constraint g_c_fk foreign key "
             "(cid) references c (id) on delete cascade)",
             "create table n (id number primary key, pid number constraint n_p_fk references p "
             "on delete set null)",
             "create table emp2 (id number primary key, mgr number constraint emp2_mgr_fk "
             "references emp2 on delete cascade)",
             "create table a1 (id number primary key)",
             "create table b1 (x number constraint b1_fk references a1)",
             "create table b2 (x number constraint b2_fk references a1)",
             "insert into p values (1, 'one')", "insert into p values (2, 'two')",
             "insert into p values (3, 'three')", "insert into c values (10, 1)",
             "insert into c values (11, 1)", "insert into c values (20, 2)",
             "insert into c values (30, 3)", "insert into g values (100, 10)",
             "insert into g values (200, 20)", "insert into n values (1, 1)",
             "insert into n values (2, 2)", "insert into emp2 values (1, null)",
             "insert into emp2 values (2, 1)", "insert into emp2 values (3, 2)",
             "insert into emp2 values (4, null)", "insert into emp2 values (5, 4)",
             "insert into a1 values (1)", "insert into a1 values (2)",
             "insert into b1 values (1)", "insert into b2 values (2)"});
        // The commit makes the loaded rows the state that each case's rollback returns to.
        dml_->commit();
        // Deleting p id 1 removes c rows 10 and 11, then g row 100 through cid 10, and sets n row
        // 1's pid to null. The count stays '#1' because only the row of p is counted. Deleting
        // emp2 id 1 takes 2, then 3 (mgr 2), which leaves 4 and 5.
        const Case cases[] = {
            {"select constraint_name, delete_rule from user_constraints where constraint_type = "
             "'R' order by 1",
             "B1_FK|NO ACTION\nB2_FK|NO ACTION\nC_P_FK|CASCADE\nEMP2_MGR_FK|CASCADE\n"
             "G_C_FK|CASCADE\nN_P_FK|SET NULL"},
            {"delete from p where id = 1", "#1"},
            {"select id from c order by 1", "20\n30"},
            {"select id from g", "200"},
            {"select id, nvl(pid, -1) from n order by 1", "1|-1\n2|2"},
            {"rollback", ""},
            {"select count(*) from c", "4"},
            {"select count(*) from g", "2"},
            {"select pid from n where id = 1", "1"},
            // a whole branch of a self-referencing table
            {"delete from emp2 where id = 1", "#1"},
            {"select id from emp2 order by 1", "4\n5"},
            {"rollback", ""},
            // the key that has children of the rows deleted, not the table's first one
            {"delete from a1 where id = 2", "ORA-02292:(DML.B2_FK)"},
            {"delete from a1 where id = 1", "ORA-02292:(DML.B1_FK)"},
            {"select count(*) from a1", "2"},
        };
        // The rollback cases above bring each table back to its committed rows before the next
        // group runs.
        check(*dml_, std::begin(cases), std::end(cases));
        // a NO ACTION key further down the cascade holds the whole delete back
        run(*dml_, {"create table g2 (gid number constraint g2_g_fk references g)",
                    "insert into g2 values (200)"});
        // Deleting p id 2 would cascade to c row 20 and then to g row 200, which g2 holds, so
        // nothing goes and c keeps its row. p id 3 cascades only to c row 30, which has no g row,
        // so it goes.
        const Case deeper[] = {
            {"delete from p where id = 2", "ORA-02292:(DML.G2_G_FK)"},
            {"select count(*) from c where pid = 2", "1"},
            {"delete from p where id = 3", "#1"},
            {"select count(*) from c where pid = 3", "0"},
        };
        check(*dml_, std::begin(deeper), std::end(deeper));
        // Undoes the p id 3 delete and the g2 row; g2 itself, made by DDL, stays.
        dml_->rollback();
    }

    // The children's triggers fire for the rows the actions change, and the rows are locked by
    // the deleting transaction.
    void foreignKeyActionsFireAndLock() {
        // fc cascades and fn sets null from fp; the two row triggers write what the actions did
        // into flog, so the log shows that the actions reached the child tables.
        run(*dml_,
            {"create table fp (id number primary key)",
             "create table fc (id number primary key, pid number references fp on delete "
             "cascade)",
             "create table fn (id number primary key, pid number references fp on delete set "
             "null)",
             "create table flog (msg varchar2(40))",
             "create trigger fc_bd before delete on fc for each row begin insert into flog "
             "values ('deleted ' || :old.id); end;",
             "create trigger fn_bu before update on fn for each row begin insert into flog "
             "values ('emptied ' || :old.id || ' ' || nvl(to_char(:new.pid), 'null')); end;",
             "insert into fp values (1)", "insert into fp values (2)",
             "insert into fc values (10, 1)", "insert into fc values (11, 1)",
             "insert into fc values (20, 2)", "insert into fn values (5, 1)"});
        dml_->commit();
        // Deleting fp 1 fires fc_bd for rows 10 and 11 and fn_bu for row 5. In fn_bu :new.pid is
        // null, so nvl writes 'emptied 5 null'.
        const Case cases[] = {
            {"delete from fp where id = 1", "#1"},
            {"select msg from flog order by 1", "deleted 10\ndeleted 11\nemptied 5 null"},
            {"select id from fc", "20"},
        };
        check(*dml_, std::begin(cases), std::end(cases));
        // A second session on the same file tests the locks that dml_'s delete still holds.
        auto other = openDb(dir_.filePath("dml.db"), "dml", "Dml_pw_1", ConnectMode::Normal, false);
        // fn row 5 was changed only by the SET NULL action, yet the other session cannot lock it
        // without waiting; error 54 is the expected result.
        QCOMPARE(failure(*other, "select id from fn where id = 5 for update nowait").code, 54);
        dml_->rollback();
        // After dml_ rolls back, the other session counts fc's three committed rows: 10, 11 and
        // 20.
        QCOMPARE(QString::fromStdString(rowsOrError(*other, "select count(*) from fc")),
                 QString("3"));
    }

    // Every INTO clause takes the source's rows its WHEN holds for; FIRST stops at the first
    // WHEN that holds; ELSE takes the rows no WHEN held for.
    void insertAllAndFirst() {
        // src is committed and left in place; insertAllFiresTriggers reads it, and
        // unsupportedFeatures uses t3.
        run(*dml_, {"create table src (id number, name varchar2(10), sal number)",
                    "insert into src values (1, 'A', 100)", "insert into src values (2, 'B', 200)",
                    "insert into src values (3, 'C', 300)",
                    "create table t1 (id number, name varchar2(10))",
                    "create table t2 (id number, sal number)", "create table t3 (id number)"});
        dml_->commit();
        // Traced over src's sals 100, 200 and 300. ALL with sal > 150 sends ids 2 and 3 to t3, sal
        // > 250 sends 30, and ELSE sends 1 to t1: '#4'. FIRST gives 0 for 100, -2 for 200 and 3
        // for 300. With id 1 the alias twice is 101, and t2 without VALUES takes (1, 101).
        const Case cases[] = {
            {"insert all into t1 values (id, name) into t2 (id, sal) values (id, sal * 2) "
             "select id, name, sal from src",
             "#6"},
            {"select * from t2 order by 1", "1|200\n2|400\n3|600"},
            {"select * from t1 order by 1", "1|A\n2|B\n3|C"},
            {"rollback", ""},
            {"select count(*) from t1", "0"},
            {"select count(*) from t2", "0"},
            {"insert all when sal > 150 then into t3 values (id) when sal > 250 then into t3 "
             "values (id * 10) else into t1 values (id, 'low') select * from src",
             "#4"},
            {"select id from t3 order by 1", "2\n3\n30"},
            {"select * from t1", "1|low"},
            {"delete from t3", "#3"},
            {"insert first when sal > 250 then into t3 values (id) when sal > 150 then into t3 "
             "values (-id) else into t3 values (0) select * from src",
             "#3"},
            {"select id from t3 order by 1", "-2\n0\n3"},
            // the source's column aliases; no VALUES: the source's columns in order
            {"insert all into t3 values (twice) into t2 select id, sal + 1 twice from src where "
             "id = 1",
             "#2"},
            {"select * from t2", "1|101"},
            {"select count(*) from t3 where id = 101", "1"},
            {"insert all into t1 values (id) select id, name from src",
             "ORA-00947@id) select id, name from src"},
            {"insert all into t1 values (id, nosuch) select id from src",
             "ORA-00904@nosuch) select id from src"},
            {"insert all into t3 values (id) values (1)", "ORA-00928@values (1)"},
            {"insert first into t3 values (id) select id from src",
             "ORA-00905@into t3 values (id) select id from src"},
        };
        // The last four cases fail at the tail of the statement shown after '@': one value for
        // t1's two columns, an unknown column, VALUES in place of a subquery, and FIRST with no
        // WHEN.
        check(*dml_, std::begin(cases), std::end(cases));
        dml_->rollback();
    }

    // The source is read once, before any row goes in: a source reading a target sees none of
    // the statement's rows, SYS_GUID and DBMS_RANDOM give one value per source row, and a
    // sequence gives one number per source row however many INTO clauses take it.
    void insertAllReadsSourceOnce() {
        // The rows 1 and 2 in mi_one are left uncommitted; the rollback at the end removes them
        // along with everything the cases add.
        run(*dml_,
            {"create table mi_one (id number, g raw(16), r number)",
             "create table mi_two (id number, g raw(16), r number)", "create sequence mi_seq",
             "insert into mi_one (id) values (1)", "insert into mi_one (id) values (2)"});
        // The first insert reads mi_one's two rows and writes four, which gives 1, 1, 2, 2, 101
        // and 102. The delete then removes 101, 102 and one copy of each id, back to 1 and 2. With
        // the source 11 and 12, the join of 2 shows that both targets got the same guid and random
        // value for a row.
        const Case cases[] = {
            {"insert all into mi_one (id) values (id) into mi_one (id) values (id + 100) "
             "select id from mi_one",
             "#4"},
            {"select id from mi_one order by 1", "1\n1\n2\n2\n101\n102"},
            {"delete from mi_one where id > 2 or rowid not in (select min(rowid) from mi_one group "
             "by id)",
             "#4"},
            {"insert all into mi_one (id, g, r) values (id, g, r) into mi_two (id, g, r) values "
             "(id, g, r) select id + 10 id, sys_guid() g, dbms_random.value r from mi_one",
             "#4"},
            {"select count(*) from mi_one o join mi_two t on t.id = o.id and t.g = o.g and t.r = "
             "o.r",
             "2"},
            {"select count(distinct g) from mi_two", "2"},
            {"insert all into mi_one (id) values (mi_seq.nextval) into mi_two (id) values "
             "(mi_seq.nextval) into mi_two (id, r) values (mi_seq.nextval, 0) "
             "select * from mi_one where id < 10",
             "#6"},
            {"select count(*), min(id), max(id) from mi_one where id < 10", "4|1|2"},
            {"select id, r from mi_two where id < 10 order by id, r",
             "1|0\n1|<null>\n2|0\n2|<null>"},
            {"select mi_seq.currval from dual", "2"},
        };
        // The sequence cases read mi_one rows 1 and 2 and call nextval three times per row. Each
        // row still gets one number, 1 and 2, so mi_two holds each id twice and currval ends at 2.
        check(*dml_, std::begin(cases), std::end(cases));
        dml_->rollback();
    }

    // Each target's statement triggers fire mi_one around all rows, its row triggers per row it
    // takes; a BEFORE ROW trigger's change to :NEW is what goes in.
    void insertAllFiresTriggers() {
        // tlog_seq numbers every log row, so ordering by n gives the order in which the triggers
        // fired. ta_br lowers the name before the row goes in, and tb_br logs only ids above 1.
        run(*dml_, {"create table ta (id number, name varchar2(10))", "create table tb (id number)",
                    "create table tlog (n number, what varchar2(20))", "create sequence tlog_seq",
                    "create trigger ta_bs before insert on ta begin insert into tlog values "
                    "(tlog_seq.nextval, 'ta before'); end;",
                    "create trigger ta_br before insert on ta for each row begin :new.name := "
                    "lower(:new.name); insert into tlog values (tlog_seq.nextval, 'ta row ' || "
                    ":new.id); end;",
                    "create trigger ta_ar after insert on ta for each row begin insert into tlog "
                    "values (tlog_seq.nextval, 'ta after row ' || :new.name); end;",
                    "create trigger ta_as after insert on ta begin insert into tlog values "
                    "(tlog_seq.nextval, 'ta after'); end;",
                    "create trigger tb_bs before insert on tb begin insert into tlog values "
                    "(tlog_seq.nextval, 'tb before'); end;",
                    "create trigger tb_as after insert on tb begin insert into tlog values "
                    "(tlog_seq.nextval, 'tb after'); end;",
                    "create trigger tb_br before insert on tb for each row when (new.id > 1) "
                    "begin insert into tlog values (tlog_seq.nextval, 'tb row ' || :new.id); "
                    "end;"});
        // Over src's ids 1 to 3, ta gets 1 and 2 and tb gets all three: '#5'. Both BEFORE
        // statement triggers fire first. Then each source row fires ta's and tb's row triggers in
        // turn: 'a' is ta_ar seeing ta_br's lowered 'A', and tb row 1 is missing because of the
        // WHEN. Both AFTER statement triggers fire last.
        const Case cases[] = {
            {"insert all when id < 3 then into ta values (id, name) when 1 = 1 then into tb "
             "values (id) select id, name from src",
             "#5"},
            {"select what from tlog order by n",
             "ta before\ntb before\nta row 1\nta after row a\nta row 2\nta after row b\n"
             "tb row 2\ntb row 3\nta after\ntb after"},
            {"select id, name from ta order by id", "1|a\n2|b"},
            {"select count(*) from tb", "3"},
        };
        check(*dml_, std::begin(cases), std::end(cases));
        dml_->rollback();
    }

    // ORA-02291 names the key the row broke, whichever of the table's keys it is and whatever
    // statement wrote the row; changing a parent key that children hold is ORA-02292.
    void violatedForeignKeyNamed() {
        // fk3 has three keys, including one to itself. fsrc feeds multi-row inserts and merges.
        // fk3t's empty row trigger puts its writes on the row-by-row path.
        run(*dml_,
            {"create table fa (id number primary key)", "create table fb (id number primary key)",
             "create table fk3 (id number primary key, a number constraint fk3_a "
             "references fa, b number constraint fk3_b references fb, p number "
             "constraint fk3_self references fk3)",
             "create table fsrc (id number, a number, b number, p number)",
             "create table fk3t (id number, b number constraint fk3t_b references fb)",
             "create trigger fk3t_br before insert or update on fk3t for each row begin "
             "null; end;",
             "insert into fa values (1)", "insert into fb values (1)",
             "insert into fk3 values (1, 1, 1, null)"});
        dml_->commit();
        // The full messages expected for the three keys of fk3.
        const char* const a =
            "ORA-02291: integrity constraint (DML.FK3_A) violated - parent key not found";
        const char* const b =
            "ORA-02291: integrity constraint (DML.FK3_B) violated - parent key not found";
        const char* const self =
            "ORA-02291: integrity constraint (DML.FK3_SELF) violated - parent key not found";
        // Each case breaks exactly one key: an insert of (id, b) leaves a and p null, so only
        // FK3_B is checked. In the second fsrc load, row 3's parent 2 is in the same statement and
        // row 4's b of 6 is missing from fb. So insert-select, INSERT ALL and MERGE all name
        // FK3_B.
        const Case cases[] = {
            {"insert into fk3 values (2, 9, 1, null)", a},
            {"insert into fk3 values (2, 1, 9, null)", b},
            {"insert into fk3 values (2, 1, 1, 7)", self},
            {"insert into fk3 (id, b) values (2, 5)", b},
            {"update fk3 set b = 5 where id = 1", b},
            {"update fk3 set a = 1, p = 8", self},
            // several rows: the one that breaks a key; a parent among the same rows is no fault
            {"insert into fsrc values (2, 1, 1, null)", "#1"},
            {"insert into fsrc values (3, 1, 1, 2)", "#1"},
            {"insert into fk3 select * from fsrc", "#2"},
            {"rollback", ""},
            {"insert into fsrc values (2, 1, 1, null)", "#1"},
            {"insert into fsrc values (3, 1, 1, 2)", "#1"},
            {"insert into fsrc values (4, 1, 6, 3)", "#1"},
            {"insert into fk3 select * from fsrc", b},
            {"insert all into fk3 values (id, a, b, p) select * from fsrc", b},
            {"merge into fk3 t using fsrc s on (t.id = s.id) when not matched then insert "
             "values (s.id, s.a, s.b, s.p)",
             b},
            {"merge into fk3 t using (select 1 id, 9 a from dual) s on (t.id = s.id) when "
             "matched then update set t.a = s.a",
             a},
            // row by row under triggers
            {"insert into fk3t values (1, 7)",
             "ORA-02291: integrity constraint (DML.FK3T_B) violated"},
            {"insert into fk3t values (1, 1)", "#1"},
            {"update fk3t set b = 7", "ORA-02291: integrity constraint (DML.FK3T_B) violated"},
            {"update fa set id = 5",
             "ORA-02292: integrity constraint (DML.FK3_A) violated - child record found"},
            {"update fb set id = 5 where id = 1",
             "ORA-02292: integrity constraint (DML.FK3_B) violated - child record found"},
            {"insert into fk3 values (2, 1, 1, 1)", "#1"},
            {"update fk3 set id = 5 where id = 1",
             "ORA-02292: integrity constraint (DML.FK3_SELF) violated - child record found"},
            {"select count(*) from fk3", "2"},
        };
        // Two rows are expected at the end: 1 and 2, the latter added to be the child for the
        // FK3_SELF case.
        check(*dml_, std::begin(cases), std::end(cases));
        dml_->rollback();
    }

    // The server joins first, walks the hierarchy over the joined rows, then applies the rest
    // of WHERE.
    void hierarchicalJoins() {
        // KING heads ACCOUNTING, JONES and SCOTT are in RESEARCH under him, and BLAKE and ALLEN
        // are in SALES. Each case's answer shows whether the join, the walk or the filter came
        // first.
        run(*dml_, {"create table hd (deptno number primary key, dname varchar2(10))",
                    "create table he (empno number primary key, ename varchar2(10), mgr number, "
                    "deptno number)",
                    "insert into hd values (10, 'ACCOUNTING')",
                    "insert into hd values (20, 'RESEARCH')", "insert into hd values (30, 'SALES')",
                    "insert into he values (1, 'KING', null, 10)",
                    "insert into he values (2, 'JONES', 1, 20)",
                    "insert into he values (3, 'SCOTT', 2, 20)",
                    "insert into he values (4, 'BLAKE', 1, 30)",
                    "insert into he values (5, 'ALLEN', 4, 30)"});
        // In the SCOTT path each level adds its joined dname: KING gives ACCOUNTING, JONES gives
        // RESEARCH, SCOTT gives RESEARCH. In the outer join case, the walk from BLAKE reaches only
        // ALLEN, so the count is 2.
        const Case cases[] = {
            {"select level, e.ename, d.dname from he e, hd d where e.deptno = d.deptno start "
             "with e.mgr is null connect by prior e.empno = e.mgr order siblings by e.ename",
             "1|KING|ACCOUNTING\n2|BLAKE|SALES\n3|ALLEN|SALES\n2|JONES|RESEARCH\n"
             "3|SCOTT|RESEARCH"},
            // the filter comes after the walk: KING still starts it
            {"select level, ename from he e, hd d where e.deptno = d.deptno and d.dname = "
             "'SALES' start with mgr is null connect by prior empno = mgr order by 1",
             "2|BLAKE\n3|ALLEN"},
            {"select level, e.ename from he e join hd d on e.deptno = d.deptno where d.dname <> "
             "'RESEARCH' start with e.mgr is null connect by prior e.empno = e.mgr order "
             "siblings by e.ename",
             "1|KING\n2|BLAKE\n3|ALLEN"},
            {"select sys_connect_by_path(d.dname, '/') from he e, hd d where e.deptno = "
             "d.deptno and e.ename = 'SCOTT' start with e.mgr is null connect by prior e.empno "
             "= e.mgr",
             "/ACCOUNTING/RESEARCH/RESEARCH"},
            {"select count(*) from he e, hd d where e.deptno = d.deptno(+) start with e.empno = 4 "
             "connect by prior e.empno = e.mgr",
             "2"},
        };
        check(*dml_, std::begin(cases), std::end(cases));
        dml_->rollback();
    }

    // dml creates the directory through its ANY DIRECTORY privileges, and SYS checks and drops it.
    // No rollback is needed because every change is DDL or a grant.
    void directories() {
        // A directory is owned by SYS whoever creates it. The creator receives READ and WRITE with
        // grant option. dml can't read dba_directories, and SELECT is not a directory privilege.
        const Case cases[] = {
            {"create directory data_dir as '/srv/orv/data'", ""},
            {"select owner, directory_name, directory_path from all_directories",
             "SYS|DATA_DIR|/srv/orv/data"},
            {"create directory data_dir as '/srv/other'", "ORA-00955@data_dir as '/srv/other'"},
            {"create or replace directory data_dir as '/srv/other'", ""},
            {"select directory_path from dba_directories", "ORA-00942"},
            {"grant read on directory data_dir to public", ""},
            {"grant select on directory data_dir to public", "ORA-22928@select on directory "
                                                             "data_dir to public"},
            {"select privilege, grantable from user_tab_privs where table_name = 'DATA_DIR' "
             "and grantee = 'DML' order by 1",
             "READ|YES\nWRITE|YES"},
        };
        check(*dml_, std::begin(cases), std::end(cases));
        // SYS sees the path the replace set, the object row, and the three grants. A second drop
        // fails on the missing name, and the drop removes the grants.
        const Case bySys[] = {
            {"select directory_path from dba_directories where directory_name = 'DATA_DIR'",
             "/srv/other"},
            {"select owner, object_type from dba_objects where object_name = 'DATA_DIR'",
             "SYS|DIRECTORY"},
            {"select grantee, privilege from dba_tab_privs where table_name = 'DATA_DIR' order "
             "by 1, 2",
             "DML|READ\nDML|WRITE\nPUBLIC|READ"},
            {"drop directory data_dir", ""},
            {"drop directory data_dir", "ORA-04043@data_dir"},
            {"select count(*) from dba_tab_privs where table_name = 'DATA_DIR'", "0"},
        };
        check(*sys_, std::begin(bySys), std::end(bySys));
    }

    // MODIFY CONSTRAINT changes what it names and keeps the rest of the state.
    void modifyConstraint() {
        // mc is not dropped; the row (1, -1) that the cases insert stays in dml_'s open
        // transaction.
        run(*dml_, {"create table mc (id number constraint mc_pk primary key, v number "
                    "constraint mc_ck check (v > 0))"});
        // nvl turns an empty rely column into '-'.
        const char* state = "select status, validated, nvl(rely, '-') from user_constraints "
                            "where constraint_name = 'MC_CK'";
        // NORELY empties rely, and a disabled check lets -1 in. A plain ENABLE also validates, so
        // it fails on that row, while ENABLE NOVALIDATE passes and still blocks a new -1. A name
        // alone with no state is an error.
        const Case cases[] = {
            {"alter table mc modify constraint mc_ck rely", ""},
            {state, "ENABLED|VALIDATED|RELY"},
            {"alter table mc modify constraint mc_ck disable norely", ""},
            {state, "DISABLED|NOT VALIDATED|-"},
            {"insert into mc values (1, -1)", "#1"},
            {"alter table mc modify constraint mc_ck novalidate", ""},
            {state, "DISABLED|NOT VALIDATED|-"},
            {"alter table mc modify constraint mc_ck enable", "ORA-02293"},
            {"alter table mc modify constraint mc_ck enable novalidate", ""},
            {state, "ENABLED|NOT VALIDATED|-"},
            {"insert into mc values (2, -1)", "ORA-02290"},
            {"alter table mc modify constraint nosuch enable", "ORA-02430@nosuch enable"},
            {"alter table mc modify constraint mc_ck", "ORA-00905"},
        };
        check(*dml_, std::begin(cases), std::end(cases));
    }

    // What the install scripts of the sample schemas grant, recorded even where the object
    // kind is not there; the version banner.
    void systemPrivilegesAndVersion() {
        // Granted by SYS, since these system privileges come from SYS and not from dml.
        run(*sys_, {"grant create materialized view, query rewrite, global query rewrite, "
                    "create dimension, create type, create any context, drop any context, "
                    "create indextype, create operator, on commit refresh to dml"});
        // The filter drops dml's directory privileges and the ones in CREATE SESSION and UNLIMITED
        // TABLESPACE, leaving the ten granted above. The map lists the four names asked for.
        const Case cases[] = {
            {"select privilege from dba_sys_privs where grantee = 'DML' and privilege not like "
             "'% ANY DIRECTORY' and privilege not in ('CREATE SESSION', 'UNLIMITED TABLESPACE') "
             "order by 1",
             "CREATE ANY CONTEXT\nCREATE DIMENSION\nCREATE INDEXTYPE\nCREATE MATERIALIZED VIEW\n"
             "CREATE OPERATOR\nCREATE TYPE\nDROP ANY CONTEXT\nGLOBAL QUERY REWRITE\n"
             "ON COMMIT REFRESH\nQUERY REWRITE"},
            {"select count(*) from system_privilege_map where name in ('CREATE DIMENSION', "
             "'QUERY REWRITE', 'CREATE ANY DIRECTORY', 'ON COMMIT REFRESH')",
             "4"},
            {"select count(*) from v$version where banner like 'Oracle Database 10g%'", "1"},
        };
        check(*sys_, std::begin(cases), std::end(cases));
        sys_->commit();
    }

    // Install scripts grant EXECUTE on their code to the schemas that call it.
    void grantExecute() {
        // A second user who owns nothing, to call dml's code from another schema.
        run(*sys_, {"create user oth identified by Oth_pw_1", "grant create session to oth"});
        sys_->commit();
        run(*dml_, {"create or replace function twice (n number) return number is begin return "
                    "n * 2; end;",
                    "create or replace procedure bump (n in out number) is begin n := n + 1; "
                    "end;"});
        // oth's session is opened before the grants and sees them afterwards without reconnecting.
        auto oth = openDb(dir_.filePath("dml.db"), "oth", "Oth_pw_1", ConnectMode::Normal, false);
        QVERIFY(oth);
        // Without EXECUTE, dml.twice is not found at all and gives ORA-00904.
        const Case before[] = {{"select dml.twice(21) from dual", "ORA-00904"}};
        check(*oth, std::begin(before), std::end(before));
        run(*dml_, {"grant execute on twice to oth", "grant execute on bump to oth"});
        // The block raises -20001 unless bump turned 1 into 2, so the empty answer means the IN
        // OUT argument came back changed.
        const Case after[] = {
            {"select dml.twice(21) from dual", "42"},
            {"declare n number := 1; begin dml.bump(n); if n <> 2 then raise_application_error("
             "-20001, 'bump'); end if; end;",
             ""},
        };
        check(*oth, std::begin(after), std::end(after));
    }

    // Features outside an embedded engine fail at their first word, with their name.
    void unsupportedFeatures() {
        // '@' cases give the statement's tail from the word that fails, and ':' cases give the
        // feature's name. The Oracle Text index appears twice to check both. t3 is left from
        // insertAllAndFirst.
        const Case cases[] = {
            {"create or replace and compile java source named \"Hello\" as public class Hello {}",
             "ORA-03001@and compile java source named \"Hello\" as public class Hello {}"},
            {"create java source named x as class X {}", "ORA-03001:Java"},
            {"create dimension d level c is t.c", "ORA-03001@dimension d level c is t.c"},
            {"create context app_ctx using app_pkg", "ORA-03001:application contexts"},
            {"create index tx on t3 (id) indextype is ctxsys.context",
             "ORA-03001@indextype is ctxsys.context"},
            {"create index sx on t3 (id) indextype is mdsys.spatial_index",
             "ORA-03001:Spatial indexes"},
            {"create index tx on t3 (id) indextype is ctxsys.context", "ORA-03001:Oracle Text"},
            {"create table ext (a number) organization external (type oracle_loader default "
             "directory d location ('a.csv'))",
             "ORA-03001@organization external (type oracle_loader default directory d location "
             "('a.csv'))"},
            {"create table xt of xmltype", "ORA-03001@of xmltype"},
            {"create indextype my_it for op using my_type", "ORA-03001:extensible indexing"},
        };
        check(*dml_, std::begin(cases), std::end(cases));
    }

    // Closes dml's session, then SYS's, after the last slot.
    void cleanupTestCase() {
        dml_.reset();
        sys_.reset();
    }
};

QTEST_GUILESS_MAIN(TstEngineDialectDml)
#include "tst_engine_dialect_dml.moc"
