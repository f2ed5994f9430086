// The index window's statement texts, composed without a database.
#include "objects/indexes/indexsql.h"

#include <QtTest>

using namespace IndexSql;

// Lets CreateChoices travel as a QTest data column.
Q_DECLARE_METATYPE(IndexSql::CreateChoices)

class TstIndexSql : public QObject {
    Q_OBJECT
private slots:
    void maintenance_data();
    void maintenance();
    void createText_data();
    void createText();
    void createRefusals_data();
    void createRefusals();
    void ddlLines();
    void validateReport();
};

// Each row holds a statement composed while the table is built, together with its exact expected
// text; maintenance only compares the two.
void TstIndexSql::maintenance_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // Common head of the alter statements, with owner and index double-quoted and case kept.
    const QString h = QStringLiteral("alter index \"APP\".\"I\"");
    QTest::newRow("drop") << Drop("APP", "I") << "drop index \"APP\".\"I\"";
    QTest::newRow("rename") << Rename("APP", "I", "J") << h + " rename to \"J\"";
    // A zero size with no file gives a bare allocate extent. A size, a file, or both go into one
    // parenthesised clause.
    QTest::newRow("allocate nothing") << AllocateExtent("APP", "I", QString(), 0)
                                      << h + " allocate extent";
    QTest::newRow("allocate size") << AllocateExtent("APP", "I", QString(), 65536)
                                   << h + " allocate extent (size 65536)";
    // The file name goes in single quotes, with its own quote doubled.
    QTest::newRow("allocate size in file")
        << AllocateExtent("APP", "I", "/d/o'1.dbf", 8192)
        << h + " allocate extent (size 8192 datafile '/d/o''1.dbf')";
    QTest::newRow("allocate file") << AllocateExtent("APP", "I", "f.dbf", 0)
                                   << h + " allocate extent (datafile 'f.dbf')";
    // A keep of 0 drops the keep clause and its unit, so K is ignored. Keep 2 with unit M gives
    // keep 2 M.
    QTest::newRow("deallocate") << DeallocateUnused("APP", "I", "K", 0) << h + " deallocate unused";
    QTest::newRow("deallocate keep") << DeallocateUnused("APP", "I", "M", 2)
                                     << h + " deallocate unused keep 2 M";
    QTest::newRow("coalesce") << Coalesce("APP", "I") << h + " coalesce";
    // The text always has a blank after rebuild, and each option adds its own leading blank, hence
    // the double blank once options are set.
    QTest::newRow("rebuild default") << Rebuild("APP", "I", {}) << h + " rebuild ";
    QTest::newRow("rebuild online") << Rebuild("APP", "I", {.online = true, .tablespace = {}})
                                    << h + " rebuild  online";
    // With every flag set, both nologging and logging are written, followed by compute statistics
    // and then the tablespace.
    QTest::newRow("rebuild all")
        << Rebuild("APP", "I", {true, true, true, true, "USERS"})
        << h + " rebuild  online nologging logging compute statistics tablespace USERS";
    // Default choices give compute statistics.
    QTest::newRow("analyze compute") << Analyze("APP", "I", {})
                                     << "analyze index \"APP\".\"I\" compute statistics";
    // 500 rows with no percent samples rows; no rows with 20 percent samples a percentage.
    QTest::newRow("analyze estimate rows")
        << Analyze("APP", "I", {AnalyzeMode::Estimate, 500, 0})
        << "analyze index \"APP\".\"I\" estimate statistics sample 500 rows";
    QTest::newRow("analyze estimate percent")
        << Analyze("APP", "I", {AnalyzeMode::Estimate, 0, 20})
        << "analyze index \"APP\".\"I\" estimate statistics sample 20 percent";
    // Delete ignores both sample numbers.
    QTest::newRow("analyze delete") << Analyze("APP", "I", {AnalyzeMode::Delete, 5, 5})
                                    << "analyze index \"APP\".\"I\" delete statistics";
    // The validate statement starts with a blank, unlike analyze.
    QTest::newRow("validate") << ValidateStructure("APP", "I")
                              << " analyze index \"APP\".\"I\" validate structure";
}

void TstIndexSql::maintenance() {
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(sql, expected);
}

namespace {
// Three columns on APP.EMP, with SAL left out by its include flag. The direction text goes into
// the statement as given.
CreateChoices empChoices() {
    CreateChoices c;
    c.owner = "APP";
    c.name = "I";
    c.table = "APP.EMP";
    c.columns = {{"\"ENAME\"", "DESC", true}, {"\"SAL\"", "ASC", false}, {"\"JOB\"", "ASC", true}};
    return c;
}
} // namespace

void TstIndexSql::createText_data() {
    QTest::addColumn<CreateChoices>("choices");
    QTest::addColumn<QStringList>("lines");
    // Included columns each take an indented line, with a comma after all but the last. SAL is
    // absent.
    QTest::newRow("two columns, descending")
        << empChoices()
        << QStringList{"CREATE INDEX \"APP\".\"I\"", "ON \"APP\".\"EMP\"(", "  \"ENAME\" DESC,",
                       "  \"JOB\" ASC", ")"};
    CreateChoices all = empChoices();
    all.kind = IndexKind::Unique;
    all.logging = IndexLogging::Nologging;
    all.compute = true;
    all.online = true;
    all.tablespace = "USERS";
    all.compress = true;
    all.compressColumns = 1;
    all.sort = IndexSort::Reverse;
    // Options follow the column list one per line, in this order: logging, statistics, online,
    // tablespace, compress with its column count, then sort.
    QTest::newRow("unique with every option")
        << all
        << QStringList{"CREATE UNIQUE INDEX \"APP\".\"I\"", "ON \"APP\".\"EMP\"(",
                       "  \"ENAME\" DESC,", "  \"JOB\" ASC", ")", "NOLOGGING",
                       "COMPUTE STATISTICS", "ONLINE", "TABLESPACE USERS", "COMPRESS 1", "REVERSE"};
    CreateChoices bitmap = empChoices();
    bitmap.kind = IndexKind::Bitmap;
    bitmap.logging = IndexLogging::Logging;
    bitmap.sort = IndexSort::Nosort;
    bitmap.columns = {{"UPPER(\"ENAME\")", "ASC", true}};
    // An expression stands in place of a column name, exactly as written.
    QTest::newRow("bitmap on an expression")
        << bitmap
        << QStringList{"CREATE BITMAP INDEX \"APP\".\"I\"", "ON \"APP\".\"EMP\"(",
                       "  UPPER(\"ENAME\") ASC", ")", "LOGGING", "NOSORT"};
}

void TstIndexSql::createText() {
    QFETCH(CreateChoices, choices);
    QFETCH(QStringList, lines);
    // ComposeCreate returns an outcome, the lines and an error text. Ready means the lines form a
    // complete statement.
    const CreateText t = ComposeCreate(choices);
    QCOMPARE(t.outcome, CreateOutcome::Ready);
    QCOMPARE(t.lines, lines);
}

// Each refusal row gives the changed choices, the expected outcome and the expected message.
void TstIndexSql::createRefusals_data() {
    QTest::addColumn<CreateChoices>("choices");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("error");
    CreateChoices noOwner = empChoices();
    // An owner made of blanks counts as missing and draws the same message as a missing name.
    noOwner.owner = "  ";
    QTest::newRow("no owner") << noOwner << int(CreateOutcome::Invalid)
                              << "No defined specific owner and index name";
    CreateChoices noName = empChoices();
    noName.name.clear();
    QTest::newRow("no name") << noName << int(CreateOutcome::Invalid)
                             << "No defined specific owner and index name";
    // ONLINE together with NOSORT is refused.
    CreateChoices nosortOnline = empChoices();
    nosortOnline.sort = IndexSort::Nosort;
    nosortOnline.online = true;
    QTest::newRow("online nosort") << nosortOnline << int(CreateOutcome::Invalid)
                                   << "Not support online create and nosort option";
    CreateChoices noTable = empChoices();
    noTable.table.clear();
    // A missing table has its own outcome, NoTable, with no message.
    QTest::newRow("no table") << noTable << int(CreateOutcome::NoTable) << QString();
    CreateChoices noColumn = empChoices();
    // Excluding every column is refused.
    for (CreateColumn& c : noColumn.columns)
        c.include = false;
    QTest::newRow("no column") << noColumn << int(CreateOutcome::Invalid)
                               << "Not defined column(s) for index";
}

void TstIndexSql::createRefusals() {
    QFETCH(CreateChoices, choices);
    QFETCH(int, outcome);
    QFETCH(QString, error);
    const CreateText t = ComposeCreate(choices);
    QCOMPARE(int(t.outcome), outcome);
    QCOMPARE(t.error, error);
    // Without columns the ON line has already lost its parenthesis.
    if (error == QLatin1String("Not defined column(s) for index"))
        QCOMPARE(t.lines, (QStringList{"CREATE INDEX \"APP\".\"I\"", "ON \"APP\".\"EMP\""}));
}

void TstIndexSql::ddlLines() {
    // The table belongs to another schema than the index; expressions replace their column.
    const QList<DdlColumn> cols = {{"HR", "EMP", "SYS_NC00005$", "UPPER(\"ENAME\")", false},
                                   {"HR", "EMP", "JOB", "", true}};
    // The first flag makes the index UNIQUE. The tablespace is quoted and upper-cased. The
    // expression replaces its generated column name and takes no direction, JOB's true flag gives
    // DESC, and only the last column closes the parenthesis.
    QCOMPARE(DdlLines("APP", "I", {true, false, "users"}, cols, {}),
             (QStringList{"CREATE UNIQUE INDEX \"APP\".\"I\" ON \"HR\".\"EMP\" (",
                          "UPPER(\"ENAME\"),", "\"JOB\" DESC)", "TABLESPACE \"USERS\""}));
    // No tablespace: no TABLESPACE line; storage only when filled.
    TStorageClause storage;
    storage.PctFree = "10";
    storage.IniTrans = "2";
    storage.MaxTrans = "255";
    // Filled is still false, so the storage values are left out and no TABLESPACE line appears.
    const QStringList bare = DdlLines("APP", "I", {false, true, ""}, cols.mid(1), storage);
    QCOMPARE(bare, (QStringList{"CREATE BITMAP INDEX \"APP\".\"I\" ON \"HR\".\"EMP\" (",
                                "\"JOB\" DESC)"}));
    // Once Filled is set, the storage block is written: seven lines for one column, with PCTFREE,
    // INITRANS and MAXTRANS on the third.
    storage.Filled = true;
    const QStringList withStorage = DdlLines("APP", "I", {}, cols.mid(1), storage);
    QCOMPARE(withStorage.size(), 7);
    QCOMPARE(withStorage.at(2), QStringLiteral(" PCTFREE 10 INITRANS 2 MAXTRANS 255"));
    // With no columns there are no lines at all, even with storage filled.
    QVERIFY(DdlLines("APP", "I", {}, {}, storage).isEmpty());
}

// One row of ten fields gives a heading plus one labelled line per field, 11 in all. Height comes
// from the first field, Distinct Keys from the sixth and Rows Per Key from the tenth.
void TstIndexSql::validateReport() {
    const QStringList r =
        ValidateReport({{"1", "14", "1", "200", "7996", "14", "1", "8000", "200", "1"}});
    QCOMPARE(r.size(), 11);
    QCOMPARE(r.first(), QStringLiteral("Analyze index validate structure results: "));
    QCOMPARE(r.at(1), QStringLiteral(" Height: 1"));
    QCOMPARE(r.at(6), QStringLiteral(" Distinct Keys: 14"));
    QCOMPARE(r.last(), QStringLiteral(" Rows Per Key: 1"));
    // An empty result gives no report, not even the heading.
    QVERIFY(ValidateReport({}).isEmpty());
}


// Runs without a GUI application, since only strings are composed.
QTEST_GUILESS_MAIN(TstIndexSql)
#include "tst_index_sql.moc"
