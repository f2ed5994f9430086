// The exported line forms: which fields go out, the control file header, and how values that
// would break a line are escaped while plain ones stay byte for byte.
#include "datamove/exportformat.h"
#include "datamove/exportsource.h"
#include "orv/access/format.h"

#include <QRandomGenerator>
#include <cmath>
#include <cstdio>

#include <QtTest>

using namespace orv::datamove;

class TestExportFormat : public QObject {
    Q_OBJECT
private slots:
    void textValue_data();
    void textValue();
    void loaderValue_data();
    void loaderValue();
    void rowidSelection();
    void loaderHeader();
    void numbersAsDisplayed();
};

void TestExportFormat::textValue_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("quote");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "abc"
                           << "\""
                           << ";"
                           << "\"abc\";";
    QTest::newRow("empty value") << ""
                                 << "\""
                                 << ";"
                                 << "\"\";";
    QTest::newRow("quote doubled") << "say \"hi\""
                                   << "\""
                                   << ";"
                                   << "\"say \"\"hi\"\"\";";
    QTest::newRow("other quote char") << "it's"
                                      << "'"
                                      << ","
                                      << "'it''s',";
    QTest::newRow("delimiter inside quotes kept") << "a;b"
                                                  << "\""
                                                  << ";"
                                                  << "\"a;b\";";
    QTest::newRow("line break inside quotes kept") << "a\r\nb"
                                                   << "\""
                                                   << ";"
                                                   << "\"a\r\nb\";";
    QTest::newRow("no quote: byte for byte") << "a\"b;c"
                                             << ""
                                             << ";"
                                             << "a\"b;c;";
    QTest::newRow("no delimiter") << "x"
                                  << "\""
                                  << ""
                                  << "\"x\"";
    QTest::newRow("neither") << "x y"
                             << ""
                             << ""
                             << "x y";
}

void TestExportFormat::textValue() {
    QFETCH(QString, value);
    QFETCH(QString, quote);
    QFETCH(QString, delimiter);
    QFETCH(QString, expected);
    QString line = QStringLiteral("<");
    AppendTextValue(line, value, quote, delimiter);
    QCOMPARE(line, u'<' + expected);
}

void TestExportFormat::loaderValue_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "abc"
                           << ";"
                           << "abc;";
    QTest::newRow("empty (NULL)") << ""
                                  << ";"
                                  << ";";
    QTest::newRow("single quote is plain") << "it's"
                                           << ";"
                                           << "it's;";
    QTest::newRow("delimiter") << "a;b"
                               << ";"
                               << "\"a;b\";";
    QTest::newRow("other delimiter only") << "a;b"
                                          << "|"
                                          << "a;b|";
    QTest::newRow("double quote") << "5\" disk"
                                  << ";"
                                  << "\"5\"\" disk\";";
    QTest::newRow("line feed") << "a\nb"
                               << ";"
                               << "\"a\nb\";";
    QTest::newRow("carriage return") << "a\rb"
                                     << ";"
                                     << "\"a\rb\";";
    QTest::newRow("empty delimiter") << "a;b"
                                     << ""
                                     << "a;b";
}

void TestExportFormat::loaderValue() {
    QFETCH(QString, value);
    QFETCH(QString, delimiter);
    QFETCH(QString, expected);
    QString line;
    AppendLoaderValue(line, value, delimiter);
    QCOMPARE(line, expected);
}

void TestExportFormat::rowidSelection() {
    const QStringList names{"ROWID", "A", "rowid", "ROWID_X", "RowId"};
    QCOMPARE(SelectedFields(names, false), (QList<int>{1, 3}));
    QCOMPARE(SelectedFields(names, true), (QList<int>{0, 1, 2, 3, 4}));
    QVERIFY(SelectedFields({}, false).isEmpty());
}

void TestExportFormat::loaderHeader() {
    QCOMPARE(LoaderHeader(QString(), ";", {"A", "B"}),
             (QStringList{"LOAD DATA", "INFILE *", "APPEND INTO TABLE <table_name>",
                          "FIELDS TERMINATED BY \";\" OPTIONALLY ENCLOSED BY '\"'", "(A,B)",
                          "BEGINDATA"}));
    const QStringList table = LoaderHeader("\"APP\".\"T\"", "|", {});
    QCOMPARE(table.value(2), QStringLiteral("APPEND INTO TABLE \"APP\".\"T\""));
    QCOMPARE(table.value(3),
             QStringLiteral("FIELDS TERMINATED BY \"|\" OPTIONALLY ENCLOSED BY '\"'"));
    QCOMPARE(table.value(4), QString()); // no columns: an empty line, not "()"
    QCOMPARE(table.size(), 6);
}

namespace {

// The display form of a number worked out the long way, from printf's 15 significant digits.
QString printfForm(double value) {
    if (value == 0) return QStringLiteral("0");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", value);
    const QString s = QString::fromLatin1(buf);
    const int e = int(s.indexOf(u'e'));
    QString digits = s.left(e).remove(u'-').remove(u'.');
    const int exponent = s.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    QString out;
    if (exponent >= 38 || exponent < -20)
        out = digits.left(1) + (digits.size() > 1 ? u'.' + digits.mid(1) : QString()) +
              QStringLiteral("E%1%2")
                  .arg(QLatin1Char(exponent < 0 ? '-' : '+'))
                  .arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
    else if (exponent < 0)
        out = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    else if (digits.size() <= exponent + 1)
        out = digits + QString(exponent + 1 - int(digits.size()), u'0');
    else
        out = digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
    return value < 0 ? u'-' + out : out;
}

void compareForms(double v) {
    QByteArray appended("x");
    orv::access::appendNumberText(v, appended);
    QCOMPARE(orv::access::numberText(v), printfForm(v));
    QCOMPARE(appended, "x" + printfForm(v).toLatin1());
}

} // namespace

// Exports write numbers exactly as the grid shows them, through the quick appending form.
void TestExportFormat::numbersAsDisplayed() {
    const double fixed[] = {1,
                            -1,
                            0.5,
                            -0.25,
                            0.1 + 0.2,
                            100000,
                            1e14,
                            1e15,
                            1e16,
                            123456789012345678.0,
                            1.5e-7,
                            -2.5e-19,
                            1e-20,
                            1e-21,
                            9.99e37,
                            1e38,
                            -3.7e40,
                            0.001,
                            12.34,
                            1234.5678,
                            1.0 / 3,
                            2.0 / 3,
                            -0.0,
                            99999999999999.9,
                            0.000123456789012345};
    for (double v : fixed) {
        compareForms(v);
        if (QTest::currentTestFailed()) QFAIL(qPrintable(QString::number(v, 'g', 17)));
    }
    QRandomGenerator rng(7);
    for (int i = 0; i < 20000; ++i) {
        const double mantissa = rng.generateDouble() * 2 - 1;
        const double v = std::ldexp(mantissa, rng.bounded(-80, 140));
        const double cents = std::round(rng.bounded(-1000000, 1000000)) / 100;
        compareForms(v);
        compareForms(cents);
        if (QTest::currentTestFailed()) QFAIL(qPrintable(QString::number(v, 'g', 17)));
    }
}

QTEST_APPLESS_MAIN(TestExportFormat)
#include "tst_exportformat.moc"
