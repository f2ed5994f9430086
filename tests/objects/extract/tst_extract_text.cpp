// The texts the extraction composes without a database: INSERT values by column kind, the
// schema's constraint statements from the query's rows, and the duplicate's name substitution.
#include "objects/extract/core/duplicate.h"
#include "objects/extract/core/insertvalues.h"
#include "objects/extract/core/schemaconstraints.h"

#include <QtTest>

using namespace orv::extract;

// Each slot feeds one composing function fixed inputs and compares whole strings, so any change in
// spacing, quoting or comma placement in the produced text fails it.
class TstExtractText : public QObject {
    Q_OBJECT
private slots:
    void valueKinds();
    void insertValues_data();
    void insertValues();
    void insertLineDropsLastComma();
    void rowsQueryReadsTimestampsAsText();
    void constraints_data();
    void constraints();
    void substitution();
};

// The cases show that NUMBER and FLOAT both count as numbers, and that character types and CLOB
// count as text. A TIMESTAMP keeps its kind despite the precision suffix, and BLOB and RAW fall to
// Other.
void TstExtractText::valueKinds() {
    QCOMPARE(ValueKindOf("NUMBER"), TValueKind::Number);
    QCOMPARE(ValueKindOf("FLOAT"), TValueKind::Number);
    QCOMPARE(ValueKindOf("VARCHAR2"), TValueKind::Text);
    QCOMPARE(ValueKindOf("NCHAR"), TValueKind::Text);
    QCOMPARE(ValueKindOf("CLOB"), TValueKind::Text);
    QCOMPARE(ValueKindOf("DATE"), TValueKind::Date);
    QCOMPARE(ValueKindOf("TIMESTAMP(6)"), TValueKind::Timestamp);
    QCOMPARE(ValueKindOf("BLOB"), TValueKind::Other);
    QCOMPARE(ValueKindOf("RAW"), TValueKind::Other);
}

// Each row gives a column kind as an int, which insertValues casts back to TValueKind. It also
// gives the fetched text, whether the value was null, and the expected literal, which always ends
// in a comma for InsertLine to remove.
void TstExtractText::insertValues_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("null");
    QTest::addColumn<QString>("expected");
    const int text = int(TValueKind::Text), number = int(TValueKind::Number);
    // Single quotes are doubled and the line break stays inside the literal, so it's\nhere becomes
    // 'it''s\nhere'.
    QTest::newRow("quote and line break") << text << "it's\nhere" << false << "'it''s\nhere',";
    QTest::newRow("empty text") << text << "" << false << "'',";
    // A null text value still gives an empty quoted literal, not NULL, unlike the number and date
    // kinds below.
    QTest::newRow("null text") << text << "" << true << "'',";
    // All 38 digits come through unchanged, so the number text is copied as fetched rather than
    // converted to a floating value.
    QTest::newRow("38 digits kept") << number << "12345678901234567890123456789012345678"
                                    << false << "12345678901234567890123456789012345678,";
    QTest::newRow("decimal point") << number << "-0.25" << false << "-0.25,";
    QTest::newRow("null number") << number << "" << true << "NULL,";
    // A number text made only of blanks is written as NULL, like a real null.
    QTest::newRow("blank number") << number << " " << false << "NULL,";
    // The fetched date in year-month-day order is rewritten inside to_date as day.month.year:
    // 2004-03-17 09:05:00 becomes '17.03.2004 09:05:00'.
    QTest::newRow("date") << int(TValueKind::Date) << "2004-03-17 09:05:00" << false
                          << "to_date('17.03.2004 09:05:00', 'DD.MM.RRRR HH24:MI:SS'),";
    QTest::newRow("null date") << int(TValueKind::Date) << "" << true << "NULL,";
    // Timestamps keep the fetched text as it is; its nine fractional digits match the FF9 mask,
    // the same mask the rows query uses to read them.
    QTest::newRow("timestamp") << int(TValueKind::Timestamp) << "2004-03-17 09:05:00.123456789"
                               << false
                               << "to_timestamp('2004-03-17 09:05:00.123456789', "
                                  "'YYYY-MM-DD HH24:MI:SS.FF9'),";
    // The Other kind writes NULL with a leading blank whatever the input, so binary columns never
    // carry their contents.
    QTest::newRow("blob") << int(TValueKind::Other) << "" << false << " NULL,";
}

void TstExtractText::insertValues() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, null);
    QFETCH(QString, expected);
    QCOMPARE(InsertValueText(TValueKind(kind), text, null), expected);
}

// InsertLine joins the pieces and removes only the last piece's trailing comma, so "1," and
// "NULL," give VALUES(1,NULL). Schema and table names are double-quoted with their case kept.
void TstExtractText::insertLineDropsLastComma() {
    QCOMPARE(InsertLine("S", "T", {"1,", "NULL,"}), QString("INSERT INTO \"S\".\"T\" VALUES(1,NULL);"));
    QCOMPARE(InsertLine("s", "Mixed", {" NULL,"}),
             QString("INSERT INTO \"s\".\"Mixed\" VALUES( NULL);"));
}

// Each column is quoted in the select list. Timestamps are read through to_char with the FF9 mask,
// so their text reaches InsertValueText whole, and Other columns are selected as a literal null.
void TstExtractText::rowsQueryReadsTimestampsAsText() {
    const QString sql = TableRowsQuery("S", "T", {{"A", TValueKind::Number},
                                                  {"ts", TValueKind::Timestamp},
                                                  {"B", TValueKind::Other}});
    QCOMPARE(sql, QString("select \"A\", to_char(\"ts\", 'YYYY-MM-DD HH24:MI:SS.FF9'), null "
                          "from \"S\".\"T\""));
}

using Rows = QList<TSchemaConstraintRow>;
// Lets the row list travel as a QTest data column.
Q_DECLARE_METATYPE(Rows)

void TstExtractText::constraints_data() {
    // Each row gives the constraint rows as the dictionary query returns them, whether constraint
    // names are written, and the expected statements in order.
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<bool>("names");
    QTest::addColumn<QStringList>("expected");
    // The third field equals the number of rows its constraint arrives as in every case here: 1
    // for a single-column key, 2 for two columns, 4 for the two-by-two foreign key.
    auto pk = [](const QString& col, int n) {
        return TSchemaConstraintRow{"PRIMARY KEY(\"" + col + "\")", "", n, col, "T", "T_PK", "P", "", "", "", ""};
    };
    QTest::newRow("primary key, no names")
        << Rows{pk("ID", 1)} << false
        << QStringList{" ALTER TABLE \"S\".\"T\" ADD PRIMARY KEY(\"ID\");"};
    // With names on, the CONSTRAINT clause carries the name from the rows, and both key columns go
    // in one list in row order.
    QTest::newRow("two-column key with its name")
        << Rows{pk("ID", 2), pk("ID2", 2)} << true
        << QStringList{" ALTER TABLE \"S\".\"T\" ADD CONSTRAINT \"T_PK\" PRIMARY KEY(\"ID\",\"ID2\");"};
    // A check involving two columns arrives as one row per column, but only one statement comes
    // out, with the condition text wrapped in parentheses.
    const TSchemaConstraintRow check{"CHECK", "A > B", 2, "A", "T", "T_CK", "C", "", "", "", ""};
    TSchemaConstraintRow check2 = check;
    check2.column = "B";
    QTest::newRow("check over two columns")
        << Rows{check, check2} << false
        << QStringList{" ALTER TABLE \"S\".\"T\" ADD CHECK(A > B);"};
    // The fields after the name give the kind R, the referenced schema, table and column, and the
    // delete rule. NO ACTION adds no ON DELETE clause.
    const TSchemaConstraintRow fk{"FOREIGN KEY(", "", 1, "D", "T", "T_FK", "R", "S", "P", "Id", "NO ACTION"};
    QTest::newRow("foreign key, quoted names")
        << Rows{fk} << false
        << QStringList{" ALTER TABLE \"S\".\"T\" ADD FOREIGN KEY(\"D\") REFERENCES \"S\".\"P\" (\"Id\");"};
    // Two rows sharing the constraint name but differing in delete rule give two statements, each
    // ending in its own ON DELETE clause.
    TSchemaConstraintRow cascade = fk, setNull = fk;
    cascade.deleteRule = "CASCADE";
    setNull.deleteRule = "SET NULL";
    QTest::newRow("foreign keys keep their delete rule")
        << Rows{cascade, setNull} << false
        << QStringList{" ALTER TABLE \"S\".\"T\" ADD FOREIGN KEY(\"D\") REFERENCES \"S\".\"P\" (\"Id\") ON DELETE CASCADE;",
                       " ALTER TABLE \"S\".\"T\" ADD FOREIGN KEY(\"D\") REFERENCES \"S\".\"P\" (\"Id\") ON DELETE SET NULL;"};
    // Every pair of local and referenced columns comes: ID x (K1, K2), ID2 x (K1, K2).
    Rows pairs;
    // Four rows describe one two-column foreign key. The expected text lists each local and each
    // referenced column once, in first-seen order.
    for (const char* local : {"ID", "ID2"})
        for (const char* ref : {"K1", "K2"})
            pairs.append({"FOREIGN KEY(", "", 4, local, "T", "T_FK2", "R", "S", "P", ref, ""});
    // Here the primary key row comes after the foreign key rows, and its statement also comes
    // last.
    QTest::newRow("foreign key on two columns")
        << (pairs + Rows{pk("ID", 1)}) << false
        << QStringList{" ALTER TABLE \"S\".\"T\" ADD FOREIGN KEY(\"ID\",\"ID2\") REFERENCES "
                       "\"S\".\"P\" (\"K1\",\"K2\");",
                       " ALTER TABLE \"S\".\"T\" ADD PRIMARY KEY(\"ID\");"};
}

// "S" is the schema written into each ALTER TABLE, whatever schema the rows name.
void TstExtractText::constraints() {
    QFETCH(Rows, rows);
    QFETCH(bool, names);
    QFETCH(QStringList, expected);
    QCOMPARE(SchemaConstraintStatements(rows, "S", names), expected);
}

void TstExtractText::substitution() {
    const QString ddl = "CREATE TABLE \"APP\".\"EMP\" (\n  \"EMPNO\" NUMBER (4,0),\n  \"emp_x\" DATE\n )";
    // The old name is replaced regardless of case, even inside longer identifiers: EMPNO becomes
    // EMP_NEWNO and emp_x becomes EMP_NEW_x. The trailing blank of the new name is dropped.
    QCOMPARE(SubstituteName(ddl, "EMP", "EMP_NEW "),
             QString("CREATE TABLE \"APP\".\"EMP_NEW\" (\n  \"EMP_NEWNO\" NUMBER (4,0),\n  "
                     "\"EMP_NEW_x\" DATE\n )"));
    // Cleared name: the name goes from the text; nothing is substituted afterwards.
    QCOMPARE(SubstituteName("A EMP B", "EMP", ""), QString("A  B"));
    // An empty old name leaves the text untouched.
    QCOMPARE(SubstituteName("A  B", "", "X"), QString("A  B"));
    // The copy-with-rows statement always names the target as the source name plus _NEW and fills
    // it through CREATE TABLE ... AS SELECT.
    QCOMPARE(WithDataStatement("APP", "EMP"),
             QString("CREATE TABLE \"APP\".\"EMP_NEW\" AS (SELECT * FROM \"APP\".\"EMP\")"));
}

QTEST_MAIN(TstExtractText)
#include "tst_extract_text.moc"
