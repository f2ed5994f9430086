// ROWNUM over joins, grouping and sorting; DML through views and synonyms; MERGE; as a 10g
// server answers them.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

class TstEngineRownumDml : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<Session> sys_;

    std::string q(const std::string& sql) { return rowsOrError(*sys_, sql); }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        sys_ =
            openDb(dir_.filePath("rownum_dml.db"), "sys", "Change_me1", ConnectMode::SysDba, true);
        for (const char* sql : {
                 "create table dept (deptno number(2) primary key, dname varchar2(14))",
                 "create table emp (empno number(4) primary key, ename varchar2(10), "
                 "deptno number(2) references dept, sal number(7,2))",
                 "insert into dept values (10, 'ACCOUNTING')",
                 "insert into dept values (20, 'RESEARCH')",
                 "insert into dept values (30, 'SALES')",
                 "insert into dept values (40, 'OPERATIONS')",
                 // stored in this order: the order a full scan numbers them
                 "insert into emp values (1, 'KING', 10, 5000)",
                 "insert into emp values (2, 'BLAKE', 30, 2850)",
                 "insert into emp values (3, 'ALLEN', 30, 1600)",
                 "insert into emp values (4, 'WARD', 30, 1250)",
                 "insert into emp values (5, 'SMITH', 20, 800)",
                 "insert into emp values (6, 'MILLER', null, 1300)",
             })
            exec(*sys_, sql);
        sys_->commit();
    }

    // ROWNUM is given to the rows of the FROM and WHERE, before grouping, DISTINCT and sorting
    // of the same block, whatever the number of tables.
    void rownumBeforeSortAndGrouping_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        auto row = [](const char* name, const char* sql, const char* expected) {
            QTest::newRow(name) << QString(sql) << QString(expected);
        };
        row("one table, order by", "select rownum, ename from emp where deptno = 30 order by ename",
            "2|ALLEN\n1|BLAKE\n3|WARD");
        row("one table, limit then order", "select ename from emp where rownum <= 3 order by sal",
            "ALLEN\nBLAKE\nKING");
        row("join, limit then order",
            "select e.ename from emp e, dept d where e.deptno = d.deptno and d.deptno = 30 "
            "and rownum <= 2 order by e.ename desc",
            "BLAKE\nALLEN");
        row("join, limit then group",
            "select d.dname, count(*) from emp e, dept d where e.deptno = d.deptno and "
            "rownum <= 3 group by d.dname order by 1",
            "ACCOUNTING|1\nSALES|2");
        row("ansi join, limit then distinct",
            "select distinct d.dname from emp e join dept d on d.deptno = e.deptno "
            "where rownum < 3 order by 1",
            "ACCOUNTING\nSALES");
        row("outer join, limit then aggregate",
            "select count(d.dname), count(*) from emp e, dept d where e.deptno = d.deptno(+) "
            "and rownum <= 6",
            "5|6");
        row("join, rownum in the select list, order by",
            "select rownum, e.ename, d.dname from emp e, dept d where e.deptno = d.deptno and "
            "d.deptno = 30 order by e.ename",
            "2|ALLEN|SALES\n1|BLAKE|SALES\n3|WARD|SALES");
        row("join, rownum in the select list and a limit",
            "select rownum, e.ename from emp e, dept d where e.deptno = d.deptno and "
            "rownum <= 2 order by 2",
            "2|BLAKE\n1|KING");
        row("rowid through the limit",
            "select count(distinct e.rowid) from emp e, dept d where e.deptno = d.deptno and "
            "rownum <= 4",
            "4");
        row("top-n over a sorted inline view",
            "select * from (select ename, sal from emp order by sal desc) where rownum <= 3",
            "KING|5000\nBLAKE|2850\nALLEN|1600");
        row("top-n over a sorted join",
            "select ename, dname from (select e.ename, d.dname from emp e, dept d "
            "where e.deptno = d.deptno order by e.sal) where rownum <= 2",
            "SMITH|RESEARCH\nWARD|SALES");
        row("page of a sorted list",
            "select ename, rn from (select a.*, rownum rn from (select ename from emp "
            "order by sal desc) a where rownum <= 4) where rn >= 3",
            "ALLEN|3\nMILLER|4");
        row("limits in the blocks of a compound query",
            "select ename from emp where rownum <= 1 union all select dname from dept "
            "where rownum < 3 minus select 'BLAKE' from dual where rownum = 1 order by 1",
            "ACCOUNTING\nKING\nRESEARCH");
        row("rownum > 1 gives nothing",
            "select count(*) from emp e, dept d where e.deptno = d.deptno and rownum > 1", "0");
        row("rownum >= 1 gives everything",
            "select count(*) from emp e, dept d where e.deptno = d.deptno and rownum >= 1", "5");
    }
    void rownumBeforeSortAndGrouping() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(q(sql.toStdString())), expected);
    }

    // DML through a view over one table: plain columns map onto the table's, the view's
    // condition limits the rows, WITH CHECK OPTION checks the new ones.
    void dmlThroughSimpleViews() {
        exec(*sys_, "create table book (id number primary key, title varchar2(40) not null, "
                    "shelf varchar2(5) default 'NEW', copies number)");
        exec(*sys_, "insert into book values (1, 'Dune', 'A1', 2)");
        exec(*sys_, "insert into book values (2, 'Emma', 'B2', 1)");
        exec(*sys_, "create view shelf_a (book_id, name, copies, twice) as select id, title, "
                    "copies, copies * 2 from book where shelf like 'A%'");
        exec(*sys_, "create view shelf_a_checked as select id, title, shelf from book "
                    "where shelf like 'A%' with check option");
        exec(*sys_, "create view shelf_a_more as select book_id, name from shelf_a "
                    "where copies > 1 with check option");

        // the column missing from the view takes its default
        QCOMPARE(
            exec(*sys_, "insert into shelf_a (book_id, name, copies) values (3, 'Ulysses', 5)"),
            std::int64_t(1));
        QCOMPARE(q("select shelf, copies from book where id = 3"), std::string("NEW|5"));
        // only the rows the view shows change, the user's condition named by view columns
        QCOMPARE(exec(*sys_, "update shelf_a set copies = copies + 1 where name like '%e%'"),
                 std::int64_t(1));
        QCOMPARE(exec(*sys_, "update shelf_a v set v.copies = 0"), std::int64_t(1));
        QCOMPARE(q("select id, copies from book order by id"), std::string("1|0\n2|1\n3|5"));
        QCOMPARE(exec(*sys_, "delete from shelf_a where book_id in (2, 3)"), std::int64_t(0));

        // an expression is no column to write
        Failure f = failure(*sys_, "update shelf_a set twice = 4");
        QCOMPARE(f.code, 1733);
        QCOMPARE(f.offset, 19);
        QCOMPARE(failure(*sys_, "insert into shelf_a values (9, 'X', 1, 2)").code, 1733);

        // WITH CHECK OPTION: a row the view would not show is refused, and nothing changes
        QCOMPARE(failure(*sys_, "insert into shelf_a_checked values (4, 'Iliad', 'B1')").code,
                 1402);
        QCOMPARE(failure(*sys_, "insert into shelf_a_checked (id, title) values (4, 'Iliad')").code,
                 1402); // the default shelf 'NEW' is outside the view
        QCOMPARE(failure(*sys_, "update shelf_a_checked set shelf = 'B9'").code, 1402);
        QCOMPARE(q("select count(*) from book where shelf like 'B%'"), std::string("1"));
        QCOMPARE(exec(*sys_, "insert into shelf_a_checked values (4, 'Iliad', 'A7')"),
                 std::int64_t(1));
        QCOMPARE(exec(*sys_, "update shelf_a_checked set shelf = 'A2' where id = 4"),
                 std::int64_t(1));
        // a NULL condition is not true either
        QCOMPARE(failure(*sys_, "update shelf_a_checked set shelf = null where id = 4").code, 1402);

        // a view over a view: both conditions apply, the check covers the one below too
        exec(*sys_, "update book set copies = 3 where id = 4");
        QCOMPARE(q("select book_id from shelf_a_more"), std::string("4"));
        QCOMPARE(exec(*sys_, "update shelf_a_more set name = 'Odyssey'"), std::int64_t(1));
        QCOMPARE(q("select title from book where id = 4"), std::string("Odyssey"));
        QCOMPARE(failure(*sys_, "insert into shelf_a_more values (5, 'Aeneid')").code, 1402);

        // constraints of the table still hold, named as the table's
        QCOMPARE(failure(*sys_, "insert into shelf_a (book_id, name) values (1, 'Again')").code, 1);
        sys_->commit();
    }

    // Views that cannot take DML say why, with the codes of the target version.
    void dmlRefusedOnViews_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        auto row = [](const char* name, const char* sql, int code) {
            QTest::newRow(name) << QString(sql) << code;
        };
        row("read only: insert", "insert into ro_book values (7, 'X')", 1733);
        row("read only: update", "update ro_book set title = 'X'", 1733);
        row("read only: delete", "delete from ro_book", 1752);
        row("join: update", "update emp_dept set ename = 'X'", 1779);
        row("join: insert", "insert into emp_dept (empno, ename) values (9, 'X')", 1779);
        row("join: delete", "delete from emp_dept", 1752);
        row("group by", "delete from dept_count", 1732);
        row("aggregate only", "update emp_total set total = 1", 1732);
        row("distinct", "delete from emp_depts", 1732);
        row("set operation", "delete from emp_union", 1732);
        row("rownum", "update emp_top set ename = 'X'", 1732);
    }
    void dmlRefusedOnViews() {
        QFETCH(QString, sql);
        QFETCH(int, code);
        static bool made = false;
        if (!made) {
            made = true;
            for (const char* v : {
                     "create view ro_book as select id, title from book with read only",
                     "create view emp_dept as select e.empno, e.ename, d.dname from emp e, dept d "
                     "where e.deptno = d.deptno",
                     "create view dept_count as select deptno, count(*) n from emp group by deptno",
                     "create view emp_total as select sum(sal) total from emp",
                     "create view emp_depts as select distinct deptno from emp",
                     "create view emp_union as select empno from emp union select deptno from dept",
                     "create view emp_top as select empno, ename from emp where rownum < 3",
                 })
                exec(*sys_, v);
        }
        const std::string before =
            q("select count(*), sum(empno) from emp") + q("select count(*), max(title) from book");
        QCOMPARE(failure(*sys_, sql.toStdString()).code, code);
        QCOMPARE(q("select count(*), sum(empno) from emp") +
                     q("select count(*), max(title) from book"),
                 before);
    }

    // A view's DML runs with the owner's rights on the table; the caller needs them on the view.
    void viewDmlRights() {
        exec(*sys_, "create user lib identified by Lib_pw1");
        exec(*sys_, "grant create session, create table, create view to lib");
        exec(*sys_, "alter user lib quota unlimited on users");
        exec(*sys_, "create user reader identified by Reader_pw1");
        exec(*sys_, "grant create session to reader");
        exec(*sys_, "create table lib.item (id number, note varchar2(10))");
        exec(*sys_, "create view lib.item_v as select id, note from lib.item where id > 0");
        exec(*sys_, "grant select, insert on lib.item_v to reader");
        sys_->commit();
        auto reader = openDb(dir_.filePath("rownum_dml.db"), "reader", "Reader_pw1");
        QCOMPARE(exec(*reader, "insert into lib.item_v values (1, 'a')"), std::int64_t(1));
        QCOMPARE(failure(*reader, "update lib.item_v set note = 'b'").code, 1031);
        QCOMPARE(failure(*reader, "insert into lib.item values (2, 'c')").code, 942);
        // MERGE needs the right of each branch it has
        const char* both = "merge into lib.item_v v using dual on (v.id = 5) when matched then "
                           "update set note = 'm' when not matched then insert values (5, 'm')";
        QCOMPARE(failure(*reader, both).code, 1031);
        QCOMPARE(exec(*reader, "merge into lib.item_v v using dual on (v.id = 5) when not "
                               "matched then insert values (5, 'm')"),
                 std::int64_t(1));
        QCOMPARE(failure(*reader, "delete from lib.item_v where id = 5").code, 1031);
        reader->commit();
        QCOMPARE(q("select id, note from lib.item order by id"), std::string("1|a\n5|m"));
        exec(*sys_, "delete from lib.item where id = 5");
        sys_->commit();

        // the view's owner may update the table but not insert: neither may anyone through it
        exec(*sys_, "create user clerk identified by Clerk_pw1");
        exec(*sys_, "grant create session, create view to clerk");
        exec(*sys_, "grant select, update on lib.item to clerk");
        exec(*sys_, "create view clerk.item_u as select id, note from lib.item");
        QCOMPARE(exec(*sys_, "update clerk.item_u set note = note"), std::int64_t(1));
        QCOMPARE(failure(*sys_, "insert into clerk.item_u values (6, 'x')").code, 1031);
        QCOMPARE(failure(*sys_, "merge into clerk.item_u v using dual on (v.id = 1) when matched "
                                "then update set note = 'x' when not matched then insert "
                                "values (6, 'x')")
                     .code,
                 1031);
        sys_->rollback();
    }

    // Synonyms for sequences, views and DML targets; a name is the schema's own object (a
    // private synonym included) before a public synonym.
    void synonymsEverywhere() {
        exec(*sys_, "create sequence lib.item_seq start with 100");
        exec(*sys_, "create public synonym item_seq for lib.item_seq");
        exec(*sys_, "create public synonym item_view for lib.item_v");
        exec(*sys_, "create public synonym item for lib.item");
        exec(*sys_, "grant select on lib.item_seq to reader");
        exec(*sys_, "grant update, delete on lib.item_v to reader");
        sys_->commit();
        auto reader = openDb(dir_.filePath("rownum_dml.db"), "reader", "Reader_pw1");
        QCOMPARE(query(*reader, "select item_seq.nextval from dual"), std::string("100"));
        QCOMPARE(query(*reader, "select item_seq.currval from dual"), std::string("100"));
        // through a view's synonym: query, insert with a sequence's synonym, update, delete
        QCOMPARE(exec(*reader, "insert into item_view values (item_seq.nextval, 'syn')"),
                 std::int64_t(1));
        QCOMPARE(query(*reader, "select id, note from item_view order by id"),
                 std::string("1|a\n101|syn"));
        QCOMPARE(exec(*reader, "update item_view set note = 'via' where id = 101"),
                 std::int64_t(1));
        QCOMPARE(exec(*reader, "delete from item_view where id = 101"), std::int64_t(1));
        // the table behind its own public synonym still needs rights on the table
        QCOMPARE(failure(*reader, "insert into item values (3, 'x')").code, 942);
        reader->commit();

        // a private synonym wins over the public one, the schema's own object over both
        exec(*sys_, "create sequence lib.other_seq start with 500");
        exec(*sys_, "create synonym reader.item_seq for lib.other_seq");
        exec(*sys_, "grant select on lib.other_seq to reader");
        exec(*sys_, "create table reader.item (id number)");
        exec(*sys_, "insert into reader.item values (42)");
        sys_->commit();
        QCOMPARE(query(*reader, "select item_seq.nextval from dual"), std::string("500"));
        QCOMPARE(query(*reader, "select id from item"), std::string("42"));
        // lib sees its own sequence, not the reader's synonym
        exec(*sys_, "grant create session to lib");
        auto lib = openDb(dir_.filePath("rownum_dml.db"), "lib", "Lib_pw1");
        QCOMPARE(query(*lib, "select item_seq.nextval from dual"), std::string("102"));

        // a synonym whose sequence is gone, or that names a table
        exec(*sys_, "create synonym reader.gone_seq for lib.no_such_seq");
        exec(*sys_, "create synonym reader.not_seq for lib.item");
        QCOMPARE(failure(*reader, "select gone_seq.nextval from dual").code, 980);
        QCOMPARE(failure(*reader, "select not_seq.nextval from dual").code, 2289);
        QCOMPARE(failure(*reader, "select no_such.nextval from dual").code, 2289);
    }

    // MERGE: matched rows take the UPDATE, the others the INSERT, and the count is both.
    void mergeRows() {
        exec(*sys_, "create table stock (sku varchar2(5) primary key, qty number not null, "
                    "note varchar2(10) default 'new')");
        exec(*sys_, "create table delivery (sku varchar2(5), qty number)");
        exec(*sys_, "insert into stock (sku, qty, note) values ('A', 1, 'old')");
        exec(*sys_, "insert into stock (sku, qty, note) values ('B', 2, 'old')");
        exec(*sys_, "insert into delivery values ('A', 10)");
        exec(*sys_, "insert into delivery values ('C', 30)");
        exec(*sys_, "insert into delivery values ('D', 0)");
        QCOMPARE(exec(*sys_, "merge into stock s using delivery d on (s.sku = d.sku) "
                             "when matched then update set s.qty = s.qty + d.qty "
                             "when not matched then insert (sku, qty) values (d.sku, d.qty) "
                             "where d.qty > 0"),
                 std::int64_t(2));
        QCOMPARE(q("select sku, qty, note from stock order by sku"),
                 std::string("A|11|old\nB|2|old\nC|30|new"));
        // a subquery as the source, binds, only one branch, the branches in either order
        QCOMPARE(exec(*sys_, "merge into stock s using (select 'B' k, 5 n from dual) x on "
                             "(s.sku = x.k) when not matched then insert values (x.k, x.n, 'x') "
                             "when matched then update set qty = x.n, note = 'upd' "
                             "where s.qty < x.n"),
                 std::int64_t(1));
        QCOMPARE(q("select qty, note from stock where sku = 'B'"), std::string("5|upd"));
        QCOMPARE(exec(*sys_, "merge into stock s using dual on (s.sku = 'E') "
                             "when not matched then insert (sku, qty) values ('E', 1)"),
                 std::int64_t(1));
        QCOMPARE(q("select count(*) from stock"), std::string("4"));

        // errors leave the rows as they were
        const std::string before = q("select sku || qty || note from stock order by sku");
        // two source rows for one target row
        exec(*sys_, "insert into delivery values ('A', 1)");
        QCOMPARE(failure(*sys_, "merge into stock s using delivery d on (s.sku = d.sku) "
                                "when matched then update set qty = d.qty")
                     .code,
                 30926);
        Failure onCol = failure(*sys_, "merge into stock s using delivery d on (s.sku = d.sku) "
                                       "when matched then update set s.sku = d.sku");
        QCOMPARE(onCol.code, 38104);
        QCOMPARE(onCol.offset, 84);
        QCOMPARE(failure(*sys_, "merge into stock s using delivery d on (s.sku = d.sku) "
                                "when not matched then insert (sku, qty) values (d.sku, null)")
                     .code,
                 1400);
        QCOMPARE(failure(*sys_, "merge into stock s using delivery d on (s.sku = d.sku) "
                                "when not matched then insert (sku) values (d.sku, 1)")
                     .code,
                 913);
        QCOMPARE(failure(*sys_, "merge into stock s using delivery d on (s.sku = d.sku) "
                                "when not matched then insert (sku, qty) values (s.note, 1)")
                     .code,
                 904);
        QCOMPARE(failure(*sys_, "merge into stock s using delivery d on s.sku = d.sku "
                                "when matched then update set qty = 1")
                     .code,
                 906);
        QCOMPARE(q("select sku || qty || note from stock order by sku"), before);

        // DELETE WHERE takes updated rows that meet it, never rows the same MERGE inserted
        exec(*sys_, "create table tally (k varchar2(1) primary key, n number)");
        exec(*sys_, "insert into tally values ('a', 1)");
        exec(*sys_, "insert into tally values ('b', 5)");
        QCOMPARE(exec(*sys_, "merge into tally t using (select 'a' k, -1 d from dual union all "
                             "select 'b', 1 from dual union all select 'c', 0 from dual) s "
                             "on (t.k = s.k) when matched then update set t.n = t.n + s.d "
                             "delete where t.n = 0 when not matched then insert values (s.k, s.d)"),
                 std::int64_t(3));
        QCOMPARE(q("select k, n from tally order by k"), std::string("b|6\nc|0"));
        QCOMPARE(exec(*sys_, "merge into tally t using dual on (t.k = 'b') when matched then "
                             "update set n = 0 delete where n = 0"),
                 std::int64_t(1));
        QCOMPARE(q("select k, n from tally order by k"), std::string("c|0"));

        // through a view with a check option: its condition limits both branches
        exec(*sys_, "create view big_stock as select sku, qty from stock where qty >= 10 "
                    "with check option");
        exec(*sys_, "delete from delivery where sku = 'A' and qty = 1");
        QCOMPARE(exec(*sys_, "merge into big_stock b using delivery d on (b.sku = d.sku) "
                             "when matched then update set qty = b.qty + 1"),
                 std::int64_t(2));
        QCOMPARE(q("select sku, qty from stock where sku in ('A', 'C') order by 1"),
                 std::string("A|12\nC|31"));
        QCOMPARE(failure(*sys_, "merge into big_stock b using delivery d on (b.sku = d.sku) "
                                "when not matched then insert values (d.sku, d.qty)")
                     .code,
                 1402); // 'D' with 0 is outside the view
        sys_->commit();
    }
};

QTEST_GUILESS_MAIN(TstEngineRownumDml)
#include "tst_engine_rownum_dml.moc"
