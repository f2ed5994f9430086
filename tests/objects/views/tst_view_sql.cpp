// The view window's statement texts, composed without a database.
#include "objects/views/viewsql.h"

#include <QtTest>

using namespace ViewSql;

class TstViewSql : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a composed statement with its expected text; texts only compares the two.
    void texts_data();
    void texts();
};

void TstViewSql::texts_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    const QString head = QStringLiteral("CREATE OR REPLACE VIEW \"APP\".\"V\"");
    // Each name is quoted and the names are joined with a comma and a space.
    QTest::newRow("column list") << JoinColumnList({"A", "B"}) << "\"A\", \"B\"";
    // ViewDdl puts a non-empty column text between ' ( ' and ')'; with no columns the parentheses
    // are left out.
    QTest::newRow("ddl") << ViewDdl("APP", "V", "\"A\", \"B\"", "select a, b from t")
                         << head + " ( \"A\", \"B\") AS select a, b from t";
    QTest::newRow("ddl without columns") << ViewDdl("APP", "V", "", "select a from gone")
                                         << head + " AS select a from gone";
    // CreateView wraps the columns in plain parentheses and appends the chosen option clause after
    // the query.
    QTest::newRow("create read only") << CreateView("APP", "V", "A, B", "select 1, 2 from dual",
                                                    CheckOption::ReadOnly)
                                      << head + " (A, B) AS select 1, 2 from dual WITH READ ONLY";
    QTest::newRow("create check option")
        << CreateView("APP", "V", "A", "select a from t where a > 0", CheckOption::CheckOption)
        << head + " (A) AS select a from t where a > 0 WITH CHECK OPTION";
    // A column text of only blanks and newlines counts as no columns.
    QTest::newRow("create without columns")
        << CreateView("APP", "V", " \n ", "select a from t", CheckOption::None)
        << head + " AS select a from t";
    // ReplaceView pads the columns on both sides and leaves two spaces before the query, but only
    // one when the column text is empty.
    QTest::newRow("replace") << ReplaceView("APP", "V", "\"A\"", "select a from t")
                             << head + " ( \"A\" ) AS  select a from t";
    QTest::newRow("replace without columns") << ReplaceView("APP", "V", "", "select a from t")
                                             << head + " AS select a from t";
    QTest::newRow("compile") << CompileView("APP", "V") << "alter view \"APP\".\"V\" compile";
    QTest::newRow("drop") << DropView("APP", "V") << "drop view \"APP\".\"V\"";
}

void TstViewSql::texts() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(sql, expected);
}

QTEST_GUILESS_MAIN(TstViewSql)
#include "tst_view_sql.moc"
