// EXPLAIN PLAN in the embedded engine: the plan rows written into the plan table for access
// paths, joins and sorts, their figures, and the errors of a bad EXPLAIN.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {
const char* const kPlanTable =
    "CREATE TABLE SYSTEM.plan_table (statement_id VARCHAR2(30),\n"
    "timestamp DATE, remarks VARCHAR2(80), operation VARCHAR2(30),\n"
    "options VARCHAR2(255), object_node VARCHAR2(128), object_owner VARCHAR2(30),\n"
    "object_name VARCHAR2(30), object_instance NUMBER(*,0), object_type VARCHAR2(30),\n"
    "optimizer VARCHAR2(255), search_columns NUMBER, id NUMBER(*,0), parent_id NUMBER(*,0),\n"
    "position NUMBER(*,0), cost NUMBER(*,0), cardinality NUMBER(*,0), bytes NUMBER(*,0),\n"
    "other_tag VARCHAR2(255), partition_start VARCHAR2(255), partition_stop VARCHAR2(255),\n"
    "partition_id NUMBER(*,0), other LONG, distribution VARCHAR2(30), cpu_cost NUMBER(*,0),\n"
    "io_cost NUMBER(*,0), temp_space NUMBER(*,0))";
} // namespace

class TstExplainEngine : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<Session> s_;

    // The plan as the tree query reads it: one line per row, "level|operation options|object".
    std::string tree(const std::string& id) {
        return query(*s_, "select level, operation || ' ' || options, object_owner || '.' || "
                          "object_name from system.plan_table start with id = 0 and "
                          "statement_id = '" +
                              id +
                              "' connect by prior id = parent_id and "
                              "statement_id = '" +
                              id + "'");
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        s_ = openDb(dir_.filePath("plan.db"), "system", "Change_me1", ConnectMode::Normal, true);
        exec(*s_, kPlanTable);
        exec(*s_, "create table dept (deptno number constraint dept_pk primary key, "
                  "dname varchar2(20))");
        exec(*s_, "create table emp (empno number constraint emp_pk primary key, "
                  "ename varchar2(20), deptno number, sal number)");
        exec(*s_, "create index emp_dept on emp (deptno)");
        exec(*s_, "create view emp_v as select empno, ename, sal from emp where sal > 100");
        for (int d = 1; d <= 4; ++d)
            exec(*s_, "insert into dept values (" + std::to_string(d) + ", 'D" + std::to_string(d) +
                          "')");
        for (int e = 1; e <= 200; ++e)
            exec(*s_, "insert into emp values (" + std::to_string(e) + ", 'E" + std::to_string(e) +
                          "', " + std::to_string(e % 4 + 1) + ", " + std::to_string(e * 10) + ")");
        s_->commit();
    }

    void plans_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        QTest::newRow("full scan") << "select * from emp where sal > 100"
                                   << "1|SELECT STATEMENT |.\n2|TABLE ACCESS FULL|SYSTEM.EMP";
        QTest::newRow("unique scan of the key index")
            << "select ename from emp where empno = 7"
            << "1|SELECT STATEMENT |.\n2|TABLE ACCESS BY INDEX ROWID|SYSTEM.EMP\n"
               "3|INDEX UNIQUE SCAN|SYSTEM.EMP_PK";
        QTest::newRow("range scan of a plain index")
            << "select ename from emp where deptno = 2"
            << "1|SELECT STATEMENT |.\n2|TABLE ACCESS BY INDEX ROWID|SYSTEM.EMP\n"
               "3|INDEX RANGE SCAN|SYSTEM.EMP_DEPT";
        QTest::newRow("join by the key, then sorted")
            << "select e.ename, d.dname from emp e, dept d where d.deptno = e.deptno "
               "order by e.ename"
            << "1|SELECT STATEMENT |.\n2|SORT ORDER BY|.\n3|NESTED LOOPS |.\n"
               "4|TABLE ACCESS FULL|SYSTEM.EMP\n4|TABLE ACCESS BY INDEX ROWID|SYSTEM.DEPT\n"
               "5|INDEX UNIQUE SCAN|SYSTEM.DEPT_PK";
        QTest::newRow("through a view, merged")
            << "select ename from emp_v where empno = 7"
            << "1|SELECT STATEMENT |.\n2|TABLE ACCESS BY INDEX ROWID|SYSTEM.EMP\n"
               "3|INDEX UNIQUE SCAN|SYSTEM.EMP_PK";
        QTest::newRow("group by")
            << "select sal, count(*) from emp group by sal"
            << "1|SELECT STATEMENT |.\n2|SORT GROUP BY|.\n3|TABLE ACCESS FULL|SYSTEM.EMP";
        QTest::newRow("aggregate over all rows")
            << "select max(sal) from emp"
            << "1|SELECT STATEMENT |.\n2|SORT AGGREGATE|.\n3|TABLE ACCESS FULL|SYSTEM.EMP";
        QTest::newRow("update through the index")
            << "update emp set sal = sal + 1 where deptno = 3"
            << "1|UPDATE STATEMENT |.\n2|UPDATE |SYSTEM.EMP\n"
               "3|TABLE ACCESS BY INDEX ROWID|SYSTEM.EMP\n4|INDEX RANGE SCAN|SYSTEM.EMP_DEPT";
        QTest::newRow("delete by full scan")
            << "delete from dept where dname = 'X'"
            << "1|DELETE STATEMENT |.\n2|DELETE |SYSTEM.DEPT\n3|TABLE ACCESS FULL|SYSTEM.DEPT";
        QTest::newRow("dual") << "select 1 from dual"
                              << "1|SELECT STATEMENT |.\n2|FAST DUAL |.";
    }
    void plans() {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        const std::string id = QTest::currentDataTag();
        exec(*s_, "explain plan set statement_id = '" + id + "' into system.plan_table for " +
                      statement.toStdString());
        QCOMPARE(QString::fromStdString(tree(id)), expected);
        // the plan describes, it does not run: nothing changed
        QCOMPARE(QString::fromStdString(query(*s_, "select count(*), sum(sal) from emp")),
                 QStringLiteral("200|201000"));
    }

    void figures() {
        exec(*s_, "explain plan set statement_id = 'fig' into plan_table for "
                  "select * from emp e, dept d where d.deptno = e.deptno and e.empno = 5");
        // root: optimizer, cost as position; each row numbered with its parent and position
        QCOMPARE(QString::fromStdString(query(
                     *s_, "select id, nvl(parent_id, -1), optimizer, decode(position, cost, 'C', "
                          "position) from plan_table where statement_id = 'fig' order by id")),
                 QStringLiteral("0|-1|ALL_ROWS|C\n1|0|<null>|1\n2|1|<null>|1\n3|2|<null>|1\n"
                                "4|1|<null>|2\n5|4|<null>|1"));
        // cardinalities follow the rows: one employee by key, one department per employee
        QCOMPARE(QString::fromStdString(
                     query(*s_, "select operation, options, cardinality from plan_table where "
                                "statement_id = 'fig' and id > 0 order by id")),
                 QStringLiteral("NESTED LOOPS|<null>|1\nTABLE ACCESS|BY INDEX ROWID|1\n"
                                "INDEX|UNIQUE SCAN|1\nTABLE ACCESS|BY INDEX ROWID|1\n"
                                "INDEX|UNIQUE SCAN|1"));
        exec(*s_, "explain plan set statement_id = 'all' into plan_table for select * from emp");
        QCOMPARE(QString::fromStdString(
                     query(*s_, "select cardinality, sign(cost), sign(bytes), sign(io_cost), "
                                "object_type, object_instance from plan_table where statement_id = "
                                "'all' and id = 1")),
                 QStringLiteral("200|1|1|1|TABLE|1"));
        // a full scan of the bigger table reads more than one of the small table
        exec(*s_, "explain plan set statement_id = 'small' into plan_table for select * from dept");
        QCOMPARE(QString::fromStdString(query(
                     *s_, "select count(*) from plan_table a, plan_table b where a.statement_id "
                          "= 'all' and b.statement_id = 'small' and a.id = 1 and b.id = 1 and "
                          "a.bytes > b.bytes and a.cpu_cost > b.cpu_cost and a.cost >= b.cost and "
                          "b.cardinality = 4")),
                 QStringLiteral("1"));
    }

    void statementIds() {
        exec(*s_, "delete from plan_table");
        exec(*s_, "explain plan set statement_id = 'A' into plan_table for select * from dept");
        exec(*s_, "explain plan set statement_id = 'B' into plan_table for select * from emp");
        exec(*s_, "explain plan into plan_table for select * from emp");
        QCOMPARE(QString::fromStdString(
                     query(*s_, "select statement_id, count(*) from plan_table group by "
                                "statement_id order by statement_id")),
                 QStringLiteral("A|2\nB|2\n<null>|2"));
        // the rows belong to the transaction like any insert
        s_->rollback();
        QCOMPARE(QString::fromStdString(query(*s_, "select count(*) from plan_table")),
                 QStringLiteral("0"));
    }

    void errors_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("at"); // the text the error offset points at
        QTest::newRow("unknown table in the statement")
            << "explain plan set statement_id = 'x' into plan_table for select * from nothere"
            << 942 << "nothere";
        QTest::newRow("unknown column in the statement")
            << "explain plan set statement_id = 'x' into plan_table for select nocol from emp"
            << 904 << "nocol from emp";
        QTest::newRow("missing plan table")
            << "explain plan set statement_id = 'x' into noplan for select * from emp" << 942
            << "noplan for";
        QTest::newRow("missing FOR")
            << "explain plan set statement_id = 'x' into plan_table select * from emp" << 905
            << "select";
        QTest::newRow("statement id not a string")
            << "explain plan set statement_id = x into plan_table for select * from emp" << 1780
            << "x into";
        QTest::newRow("nothing to explain")
            << "explain plan set statement_id = 'x' into plan_table for create table q (a number)"
            << 900 << "create";
    }
    void errors() {
        QFETCH(QString, statement);
        QFETCH(int, code);
        QFETCH(QString, at);
        const std::string sql = statement.toStdString();
        const Failure f = failure(*s_, sql);
        QCOMPARE(f.code, code);
        QVERIFY2(f.offset >= 0, f.text.c_str());
        QCOMPARE(QString::fromStdString(sql.substr(size_t(f.offset), size_t(at.size()))), at);
        QCOMPARE(QString::fromStdString(query(*s_, "select count(*) from plan_table where "
                                                   "statement_id = 'x'")),
                 QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TstExplainEngine)
#include "tst_explain_engine.moc"
