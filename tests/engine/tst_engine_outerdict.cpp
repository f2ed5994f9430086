// Outer joins to dictionary views: they reach the view's rows through the catalog's indexes,
// and must give the same rows, with the same visibility, as reading the whole view.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

// The query with {V} naming the view directly, and the same with the view behind an inline
// view (which the engine reads whole).
std::string withView(std::string sql, const std::string& view, bool inlineView) {
    const std::string ref = inlineView ? "(select * from " + view + ")" : view;
    for (size_t p; (p = sql.find("{V}")) != std::string::npos;)
        sql.replace(p, 3, ref);
    return sql;
}

} // namespace

class TstEngineOuterDict : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<Session> sys_, dev_, other_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString db = dir_.filePath("outer.db");
        sys_ = openDb(db, "sys", "Change_me1", ConnectMode::SysDba, true);
        exec(*sys_, "create user dev identified by Dev_pw1");
        exec(*sys_, "grant create session, create table to dev");
        exec(*sys_, "create user other identified by Other_pw1");
        exec(*sys_, "grant create session to other");
        dev_ = openDb(db, "dev", "Dev_pw1");
        other_ = openDb(db, "other", "Other_pw1");
        exec(*dev_, "create table parent (a number, b number, note varchar2(10) not null, "
                    "constraint pk_parent primary key (a, b))");
        exec(*dev_, "create table child (id number constraint pk_child primary key, x number, y number, "
                    "amount number constraint ck_amount check (amount > 0), "
                    "constraint fk_child foreign key (x, y) references parent (a, b))");
        exec(*dev_, "create table sales (id number, d date) partition by range (id) "
                    "(partition p1 values less than (10), partition p2 values less than "
                    "(maxvalue))");
        exec(*dev_, "create index child_amount on child (amount)");
    }

    // The constraint query of the table DDL text: a foreign key's local and referenced columns
    // paired by position, a check without columns in the outer join, the referenced side empty
    // for keys and checks.
    void constraintQuery() {
        const std::string sql =
            "select a.constraint_name, a.constraint_type, c.column_name, f.column_name, "
            "f.owner, f.table_name from all_constraints a, all_cons_columns c, {V} f "
            "where a.owner = 'DEV' and a.table_name = 'CHILD' and a.owner = c.owner(+) and "
            "a.constraint_name = c.constraint_name(+) and a.r_owner = f.owner(+) and "
            "a.r_constraint_name = f.constraint_name(+) and c.position = f.position(+) "
            "order by a.constraint_type, a.constraint_name, c.position";
        const std::string rows = query(*dev_, withView(sql, "all_cons_columns", false));
        QCOMPARE(rows, std::string("CK_AMOUNT|C|AMOUNT|<null>|<null>|<null>\n"
                                   "PK_CHILD|P|ID|<null>|<null>|<null>\n"
                                   "FK_CHILD|R|X|A|DEV|PARENT\n"
                                   "FK_CHILD|R|Y|B|DEV|PARENT"));
        QCOMPARE(query(*dev_, withView(sql, "all_cons_columns", true)), rows);
    }

    // Each view with the keyed form, outer-joined with (+) and with LEFT JOIN ... ON, against
    // the same query over the whole view; a condition on the view's own columns in the join
    // keeps the outer rows.
    void sameRowsAsWholeView_data() {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("sql");
        const char* byName =
            "select n.name, v.owner, v.table_name from (select 'PARENT' name from dual union all "
            "select 'CHILD' from dual union all select 'NOPE' from dual union all select 'SALES' "
            "from dual) n, {V} v where n.name = v.table_name(+) and v.owner(+) = 'DEV' order by 1";
        for (const char* v : {"all_tables", "dba_tables", "all_tab_comments", "all_part_tables"})
            QTest::newRow(v) << v << byName;
        QTest::newRow("all_tab_columns")
            << "all_tab_columns"
            << "select t.table_name, c.column_name, c.data_type, c.nullable from user_tables t "
               "left join {V} c on c.owner = 'DEV' and c.table_name = t.table_name and "
               "c.column_id = 1 order by 1, 2";
        QTest::newRow("user_tab_columns, condition on the view only")
            << "user_tab_columns"
            << "select t.table_name, c.column_name from user_tables t, {V} c where "
               "t.table_name = c.table_name(+) and c.data_type(+) = 'DATE' order by 1, 2";
        QTest::newRow("all_col_comments")
            << "all_col_comments"
            << "select t.table_name, c.column_name from user_tables t, {V} c where "
               "t.table_name = c.table_name(+) and c.column_name(+) = 'NOTE' order by 1, 2";
        QTest::newRow("all_indexes")
            << "all_indexes"
            << "select t.table_name, i.index_name, i.uniqueness from user_tables t left join {V} "
               "i on i.table_owner = 'DEV' and i.table_name = t.table_name order by 1, 2";
        QTest::newRow("all_ind_columns")
            << "all_ind_columns"
            << "select i.index_name, c.column_name, c.column_position from user_indexes i, {V} c "
               "where i.index_name = c.index_name(+) and c.index_owner(+) = 'DEV' order by 1, 3";
        QTest::newRow("all_constraints")
            << "all_constraints"
            << "select t.table_name, k.constraint_type, k.status from user_tables t, {V} k "
               "where t.table_name = k.table_name(+) and k.constraint_type(+) = 'R' order by 1";
        QTest::newRow("all_objects")
            << "all_objects"
            << "select t.table_name, o.object_type, o.status from user_tables t left join {V} o "
               "on o.owner = 'DEV' and o.object_name = t.table_name || '_X' order by 1";
        QTest::newRow("grouped outer query")
            << "all_cons_columns"
            << "select k.constraint_name, count(c.column_name) from user_constraints k, {V} c "
               "where k.constraint_name = c.constraint_name(+) and c.owner(+) = 'DEV' group by "
               "k.constraint_name order by 1";
    }
    void sameRowsAsWholeView() {
        QFETCH(QString, view);
        QFETCH(QString, sql);
        // DBA_ views are read by SYS
        Session& s = view.startsWith("dba_") ? *sys_ : *dev_;
        const std::string direct =
            query(s, withView(sql.toStdString(), view.toStdString(), false));
        const std::string whole = query(s, withView(sql.toStdString(), view.toStdString(), true));
        QVERIFY(!direct.empty());
        QCOMPARE(direct, whole);
    }

    // An outer join must not show what the view hides from the user, and shows it once granted.
    void visibility() {
        const std::string sql = "select d.dummy, t.table_name from dual d, all_tables t where "
                                "t.owner(+) = 'DEV' and t.table_name(+) = 'PARENT'";
        QCOMPARE(query(*other_, sql), std::string("X|<null>"));
        QCOMPARE(query(*other_, "select d.dummy, c.column_name from dual d left join "
                                "all_cons_columns c on c.owner = 'DEV' and c.table_name = "
                                "'PARENT'"),
                 std::string("X|<null>"));
        exec(*dev_, "grant select on parent to other");
        QCOMPARE(query(*other_, sql), std::string("X|PARENT"));
        exec(*dev_, "revoke select on parent from other");
        QCOMPARE(query(*other_, sql), std::string("X|<null>"));
        // DBA_ views stay closed to a user without the right, outer join or not
        QCOMPARE(failure(*other_, "select d.dummy from dual d, dba_tables t where "
                                  "t.owner(+) = 'DEV'")
                     .code,
                 942);
    }
};

QTEST_GUILESS_MAIN(TstEngineOuterDict)
#include "tst_engine_outerdict.moc"
