// The parts of the export and import tools that need no database: record escaping, parameters
// (command line and parameter files), owner remapping and the text form of row values.
#include "ddltext.h"
#include "dumpformat.h"
#include "importer.h"
#include "params.h"
#include "values.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>

using namespace orv::dump;

// Covers the export and import helpers that work on texts and files only.
class TestDumpUnits : public QObject {
    Q_OBJECT
private slots:
    // Covers tabs, line breaks, backslashes, a null next to an empty string and non-ASCII text. A
    // backslash-N in text must come back as text, not as null.
    void fieldsRoundTrip() {
        const QList<Field> values{{QStringLiteral("plain"), false},
                                  {QStringLiteral("tab\there"), false},
                                  {QStringLiteral("line\nbreak\r\n"), false},
                                  {QStringLiteral("back\\slash \\N not null"), false},
                                  {QString(), true},
                                  {QString(), false},
                                  {QStringLiteral("ünïcode ✓"), false}};
        QByteArray line;
        for (const Field& f : values)
            AppendField(line, f.text, f.isNull);
        // A record must fit on one line, so line breaks inside fields cannot appear as raw '\n'
        // bytes.
        QVERIFY(!line.contains('\n'));
        // The first byte of the built line is dropped before splitting. Each field must come back
        // with the same text and null flag.
        const QList<Field> back = SplitRecord(QByteArrayView(line).sliced(1));
        QCOMPARE(back.size(), values.size());
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(back[i].isNull, values[i].isNull);
            QCOMPARE(back[i].text, values[i].text);
        }
    }

    void params_data() {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("error"); // start of the message, empty when it parses
        QTest::addColumn<QString>("check"); // name=expected as read back
        // A bare first word is taken as userid.
        QTest::newRow("positional user id") << QStringList{"hr/pw@db", "rows=n"} << ""
                                            << "userid=hr/pw@db";
        // A flag given as "No" reads back as N.
        QTest::newRow("flag read back") << QStringList{"rows=No"} << ""
                                        << "rows=N";
        // The surrounding quotes are removed; the spaces inside stay.
        QTest::newRow("quoted user id") << QStringList{"userid=\"sys/a b@db as sysdba\""} << ""
                                        << "userid=sys/a b@db as sysdba";
        QTest::newRow("unknown name") << QStringList{"bogus=1"} << "LRM-00101"
                                      << "";
        QTest::newRow("flag not Y or N") << QStringList{"rows=maybe"} << "LRM-00121"
                                         << "";
        QTest::newRow("integer not a number") << QStringList{"buffer=12k"} << "LRM-00121"
                                              << "";
        QTest::newRow("choice not allowed") << QStringList{"statistics=ALL"} << "LRM-00121"
                                            << "";
        // Only one positional word is accepted.
        QTest::newRow("second positional") << QStringList{"a/b@c", "d/e@f"} << "LRM-00112"
                                           << "";
        QTest::newRow("missing parfile") << QStringList{"parfile=/nonexistent/x.par"} << "LRM-00109"
                                         << "";
    }
    void params() {
        QFETCH(QStringList, words);
        QFETCH(QString, error);
        QFETCH(QString, check);
        Params p;
        // Parsed against the export parameter definitions; the error text is read only on failure.
        const bool ok = p.parse(ExportParams(), words);
        QCOMPARE(ok, error.isEmpty());
        if (!ok) QVERIFY2(p.error().startsWith(error), qPrintable(p.error()));
        // Splits the check at its first '=', so the expected values here must contain none.
        if (!check.isEmpty()) QCOMPARE(p.text(check.section(u'=', 0, 0)), check.section(u'=', 1));
    }

    void lists() {
        Params p;
        // Unquoted names are upper-cased and trimmed after commas; quoted names keep their quotes
        // and case.
        QVERIFY(p.parse(ExportParams(), {"tables=(emp, hr.dept,\"Mixed\")", "owner=hr"}));
        QCOMPARE(p.list("tables"), (QStringList{"EMP", "HR.DEPT", "\"Mixed\""}));
        QCOMPARE(p.list("owner"), QStringList{"HR"});
        // An unknown name gives an empty list, not an error.
        QVERIFY(p.list("nothing").isEmpty());
    }

    void parfile() {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.par");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // '#' starts a comment outside quotes but is kept inside them. A line may hold two
        // settings, and a list may be given in parentheses.
        f.write("# the logon\nuserid=\"hr/p#w d@db\"\nrows=n  grants=y # two on a line\n"
                "tables=(a, b)\n");
        f.close();
        Params p;
        // A later word overrides the file's value.
        QVERIFY2(p.parse(ImportParams(), {"parfile=" + path, "grants=n"}), qPrintable(p.error()));
        QCOMPARE(p.text("userid"), QStringLiteral("hr/p#w d@db"));
        // The default of true applies only when the name is absent; rows=n from the file wins.
        QCOMPARE(p.flag("rows", true), false);
        QCOMPARE(p.flag("grants", true), false);
        QCOMPARE(p.list("tables"), (QStringList{"A", "B"}));

        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A line without '=' fails the whole parse with LRM-00118.
        f.write("rows=y\nnonsense\n");
        f.close();
        Params bad;
        QVERIFY(!bad.parse(ImportParams(), {"parfile=" + path}));
        QVERIFY2(bad.error().startsWith("LRM-00118"), qPrintable(bad.error()));
    }

    void remapOwner() {
        // Only the quoted owner identifier is replaced, wherever it occurs, including after
        // REFERENCES.
        QCOMPARE(RemapOwner("CREATE TABLE \"HR\".\"T\" (\"A\" NUMBER)", "HR", "COPY"),
                 QStringLiteral("CREATE TABLE \"COPY\".\"T\" (\"A\" NUMBER)"));
        QCOMPARE(RemapOwner("ALTER TABLE \"HR\".\"E\" ADD CONSTRAINT \"F\" FOREIGN KEY (\"D\") "
                            "REFERENCES \"HR\".\"D\" (\"ID\")",
                            "HR", "X"),
                 QStringLiteral("ALTER TABLE \"X\".\"E\" ADD CONSTRAINT \"F\" FOREIGN KEY (\"D\") "
                                "REFERENCES \"X\".\"D\" (\"ID\")"));
        // Literals and other owners keep their text; a longer name is not a prefix match.
        QCOMPARE(RemapOwner("COMMENT ON TABLE \"HR\".\"T\" IS 'see \"HR\".\"T\"'", "HR", "X"),
                 QStringLiteral("COMMENT ON TABLE \"X\".\"T\" IS 'see \"HR\".\"T\"'"));
        // HRX is a different owner, so it is left as it is.
        QCOMPARE(RemapOwner("SELECT * FROM \"HRX\".\"T\"", "HR", "X"),
                 QStringLiteral("SELECT * FROM \"HRX\".\"T\""));
    }

    // The object's own name in stored texts becomes "OWNER"."NAME", whatever its author wrote.
    void qualifiedHeads() {
        // The name after the object-type words is replaced with the given qualified name, whatever
        // its case, quoting or spacing. Text without a recognised head is returned unchanged.
        const QString q = "\"HR\".\"P\"";
        QCOMPARE(QualifyCodeHead("procedure hr.p is begin null; end;", q),
                 "procedure " + q + " is begin null; end;");
        QCOMPARE(QualifyCodeHead("PACKAGE BODY \"Hr\" . pkg AS", q), "PACKAGE BODY " + q + " AS");
        QCOMPARE(QualifyCodeHead("function f return number", q),
                 "function " + q + " return number");
        QCOMPARE(QualifyCodeHead("garbage", q), QStringLiteral("garbage"));
        // Both the trigger's name and the table after "on" are replaced; the column on_hand is not
        // taken for the word on.
        QCOMPARE(QualifyTriggerHead("hr.trg before update of on_hand on hr.stock\nfor each row",
                                    "\"X\".\"TRG\"", "\"X\".\"STOCK\""),
                 QStringLiteral(
                     "\"X\".\"TRG\" before update of on_hand on \"X\".\"STOCK\"\nfor each row"));
        // The generated name SYS_C0001 is dropped along with its CONSTRAINT keyword; a name like
        // PK stays.
        QCOMPARE(WithoutSystemName("CONSTRAINT \"SYS_C0001\" PRIMARY KEY(\"ID\")"),
                 QStringLiteral("PRIMARY KEY(\"ID\")"));
        QCOMPARE(WithoutSystemName("CONSTRAINT \"PK\" PRIMARY KEY(\"ID\")"),
                 QStringLiteral("CONSTRAINT \"PK\" PRIMARY KEY(\"ID\")"));
    }

    // Each row gives a value as fetched, its kind, its text form and the value bound back from
    // that text.
    void values_data() {
        QTest::addColumn<QVariant>("fetched");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("bound");
        QTest::newRow("integer") << QVariant(qlonglong(-42)) << int(ValueKind::Number) << "-42"
                                 << QVariant(qlonglong(-42));
        QTest::newRow("fraction") << QVariant(0.1) << int(ValueKind::Number) << "0.1"
                                  << QVariant(0.1);
        // Passed as a string, so digits beyond a double's precision survive both ways.
        QTest::newRow("long decimal")
            << QVariant(QStringLiteral("12345678901234567890.5")) << int(ValueKind::Number)
            << "12345678901234567890.5" << QVariant(QStringLiteral("12345678901234567890.5"));
        const QDateTime d(QDate(2024, 2, 29), QTime(23, 5, 1));
        // Dates use year-month-day and 24-hour time; a leap day is included.
        QTest::newRow("date") << QVariant(d) << int(ValueKind::Date) << "2024-02-29 23:05:01"
                              << QVariant(d);
        const QDateTime ms(QDate(2024, 1, 2), QTime(3, 4, 5, 678));
        // Milliseconds are added after a dot only in this row.
        QTest::newRow("timestamp")
            << QVariant(ms) << int(ValueKind::Date) << "2024-01-02 03:04:05.678" << QVariant(ms);
        // Bytes are written as lower-case hex, two digits each.
        QTest::newRow("binary") << QVariant(QByteArray("\x00\xff\x10", 3)) << int(ValueKind::Binary)
                                << "00ff10" << QVariant(QByteArray("\x00\xff\x10", 3));
    }
    void values() {
        QFETCH(QVariant, fetched);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QVariant, bound);
        const auto k = static_cast<ValueKind>(kind);
        // Text is made from the fetched value and bound back. A null field binds to a null
        // QVariant for every kind.
        QCOMPARE(ValueText(fetched, k), text);
        QCOMPARE(BindValue({text, false}, k), bound);
        QVERIFY(BindValue({QString(), true}, k).isNull());
    }
};

// The tests need no widgets, so no QApplication is made.
QTEST_GUILESS_MAIN(TestDumpUnits)
#include "tst_dump_units.moc"
