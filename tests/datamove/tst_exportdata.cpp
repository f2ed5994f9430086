// "Export Data to text" driven as a user would: both file kinds, the header rules, the ROWID
// option, stopping, and the failures it reports.
#include "datamove/exportdata.h"
#include "datamove_fixture.h"

#include "core/testing/scripteddialogs.h"
#include "orv/access/table.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

using orv::datamove::TExportSource;

using orv::test::readFile;

class TestExportData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void textFileWithHeader();
    void quoteAndDelimiter_data();
    void quoteAndDelimiter();
    void rowidOption();
    void loaderFileForQuery();
    void loaderFileForTable();
    void stopAfterTenRows();
    void failures();

private:
    QString path(const QString& name) const { return db.db.filePath(name); }
    DatamoveFixture db;
    QStringList opened;
};

void TestExportData::initTestCase() {
    QVERIFY(db.setUp());
    TExportData::setResultOpener([this](const QString& p) { opened << p; });
}

void TestExportData::init() {
    opened.clear();
}

void TestExportData::cleanup() {
    QFile::remove(path("out.txt"));
    QFile::remove(path("out.ctl"));
}

void TestExportData::textFileWithHeader() {
    ScriptedDialogs dialogs;
    auto q = db.open("select a, b, c from t order by a");
    TExportData dlg(TExportSource::fromQuery(q.get()));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Export Data to text"));
    // Defaults.
    QCOMPARE(dlg.ledDelimiter->text(), QStringLiteral(";"));
    QCOMPARE(dlg.ledQuote->text(), QStringLiteral("\""));
    QVERIFY(dlg.ledDestination->text().endsWith(QStringLiteral("exportdata.txt")));
    QVERIFY(dlg.cbShowresult->isChecked());
    QVERIFY(!dlg.cbRowid->isChecked() && !dlg.cbFirstAsCap->isChecked());
    QCOMPARE(dlg.kindExport(), 0);

    dlg.ledDestination->setText(path("out.txt"));
    dlg.cbFirstAsCap->setChecked(true);
    dlg.spbnExportData->click();
    QCOMPARE(readFile(path("out.txt")), QByteArray("\"A\";\"B\";\"C\";\r\n"
                                                   "\"1\";\"one\";\"p\";\r\n"
                                                   "\"2\";\"two; half\";\"q\";\r\n"
                                                   "\"3\";\"\";\"r\"\"s\";\r\n"));
    QCOMPARE(opened, QStringList{path("out.txt")});
    QCOMPARE(dlg.spbnExportClose->text(), QStringLiteral("Close"));
    QVERIFY(dlg.lInfo->text().isEmpty());
    QVERIFY(dialogs.shown().isEmpty());
    // The grid's own query was left where it was.
    QCOMPARE(q->recordCount(), 3);

    // Without the header and without showing: the rows alone, nothing opened.
    opened.clear();
    dlg.cbFirstAsCap->setChecked(false);
    dlg.cbShowresult->setChecked(false);
    dlg.spbnExportData->click();
    QVERIFY(readFile(path("out.txt")).startsWith("\"1\";\"one\";\"p\";\r\n"));
    QVERIFY(opened.isEmpty());
    QCOMPARE(dlg.spbnExportClose->text(), QStringLiteral("Close"));
}

void TestExportData::quoteAndDelimiter_data() {
    QTest::addColumn<QString>("quote");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QByteArray>("firstLines");
    QTest::newRow("no quote") << ""
                              << ";" << QByteArray("A;B;C;\r\n1;one;p;\r\n");
    QTest::newRow("no delimiter") << "\""
                                  << "" << QByteArray("\"A\"\"B\"\"C\"\r\n\"1\"\"one\"\"p\"\r\n");
    QTest::newRow("other characters") << "'"
                                      << "|" << QByteArray("'A'|'B'|'C'|\r\n'1'|'one'|'p'|\r\n");
}

void TestExportData::quoteAndDelimiter() {
    QFETCH(QString, quote);
    QFETCH(QString, delimiter);
    QFETCH(QByteArray, firstLines);
    ScriptedDialogs dialogs;
    auto q = db.open("select a, b, c from t order by a");
    TExportData dlg(TExportSource::fromQuery(q.get()));
    dlg.ledDestination->setText(path("out.txt"));
    dlg.cbFirstAsCap->setChecked(true);
    dlg.ledQuote->setText(quote);
    dlg.ledDelimiter->setText(delimiter);
    dlg.spbnExportData->click();
    QCOMPARE(readFile(path("out.txt")).left(firstLines.size()), firstLines);
}

void TestExportData::rowidOption() {
    ScriptedDialogs dialogs;
    auto q = db.open("select rowid, a from t order by a");
    TExportData dlg(TExportSource::fromQuery(q.get()));
    dlg.ledDestination->setText(path("out.txt"));
    dlg.cbFirstAsCap->setChecked(true);
    dlg.cbShowresult->setChecked(false);
    QVERIFY(dlg.SQLoad->text().contains(QStringLiteral("\n(A)\n")));
    dlg.spbnExportData->click();
    QCOMPARE(readFile(path("out.txt")), QByteArray("\"A\";\r\n\"1\";\r\n\"2\";\r\n\"3\";\r\n"));

    dlg.cbRowid->setChecked(true);
    QVERIFY(dlg.SQLoad->text().contains(QStringLiteral("\n(ROWID,A)\n")));
    dlg.spbnExportData->click();
    const QList<QByteArray> lines = readFile(path("out.txt")).split('\n');
    QCOMPARE(lines.size(), 5); // four lines and the empty rest after the last line end
    QCOMPARE(lines[0], QByteArray("\"ROWID\";\"A\";\r"));
    for (int i = 1; i <= 3; ++i) {
        const QList<QByteArray> values = lines[i].split(';');
        QCOMPARE(values.size(), 3);
        QVERIFY2(values[0].size() > 2, lines[i].constData()); // a ROWID, not an empty value
        QCOMPARE(values[1], "\"" + QByteArray::number(i) + "\"");
    }
}

void TestExportData::loaderFileForQuery() {
    ScriptedDialogs dialogs;
    auto q = db.open("select a, b, c from t order by a");
    TExportData dlg(TExportSource::fromQuery(q.get()));
    dlg.ledDestination->setText(path("out.txt"));
    dlg.rbLoaderFile->click();
    QCOMPARE(dlg.kindExport(), 1);
    QCOMPARE(dlg.pcKind->currentWidget(), dlg.tsSQLLoader);
    QCOMPARE(dlg.ledDestination->text(), path("out.ctl"));
    dlg.spbnExportData->click();
    QCOMPARE(readFile(path("out.ctl")),
             QByteArray("LOAD DATA\r\nINFILE *\r\nAPPEND INTO TABLE <table_name>\r\n"
                        "FIELDS TERMINATED BY \";\" OPTIONALLY ENCLOSED BY '\"'\r\n"
                        "(A,B,C)\r\nBEGINDATA\r\n"
                        "1;one;p;\r\n2;\"two; half\";q;\r\n3;;\"r\"\"s\";\r\n"));
    QCOMPARE(opened, QStringList{path("out.ctl")});

    // An edited header is written as it stands, until an option rebuilds it.
    dlg.SQLoad->setText(QStringLiteral("LOAD DATA\nINFILE *\nAPPEND INTO TABLE app.t\n"
                                       "FIELDS TERMINATED BY \";\"\n(A,B,C)\nBEGINDATA"));
    dlg.spbnExportData->click();
    QVERIFY(readFile(path("out.ctl"))
                .startsWith("LOAD DATA\r\nINFILE *\r\nAPPEND INTO TABLE app.t\r\n"));
    dlg.ledDelimiter->setText(QStringLiteral("|"));
    QVERIFY(dlg.SQLoad->text().contains(QStringLiteral("APPEND INTO TABLE <table_name>")));
    QVERIFY(dlg.SQLoad->text().contains(QStringLiteral("FIELDS TERMINATED BY \"|\"")));

    dlg.rbTextFile->click();
    QCOMPARE(dlg.ledDestination->text(), path("out.txt"));
    QCOMPARE(dlg.pcKind->currentWidget(), dlg.tsTextfile);
}

void TestExportData::loaderFileForTable() {
    ScriptedDialogs dialogs;
    orv::access::EditableTable table(&db.app);
    table.setTable("APP", "T");
    table.open();
    TExportData dlg(TExportSource::fromTable(&table, &db.app));
    dlg.setKindExport(1);
    QStringList header = dlg.SQLoad->text().split(u'\n');
    QCOMPARE(header.value(2), QStringLiteral("APPEND INTO TABLE \"APP\".\"T\""));
    QCOMPARE(header.value(4), QStringLiteral("(A,B,C)"));
    dlg.cbRowid->setChecked(true);
    header = dlg.SQLoad->text().split(u'\n');
    QCOMPARE(header.value(4), QStringLiteral("(ROWID,A,B,C)"));

    dlg.ledDestination->setText(path("out.ctl"));
    dlg.cbShowresult->setChecked(false);
    dlg.spbnExportData->click();
    const QList<QByteArray> lines = readFile(path("out.ctl")).split('\n');
    QCOMPARE(lines.size(), 6 + 3 + 1);
    QSet<QByteArray> rowids;
    for (int i = 0; i < table.rowCount(); ++i)
        rowids << table.rowId(i).toLatin1();
    QSet<QByteArray> written;
    for (int i = 6; i < 9; ++i)
        written << lines[i].split(';').value(0);
    QCOMPARE(written, rowids);
}

void TestExportData::stopAfterTenRows() {
    ScriptedDialogs dialogs;
    auto q = db.open("select id from big order by id");
    TExportData dlg(TExportSource::fromQuery(q.get()));
    dlg.ledDestination->setText(path("out.txt"));
    dlg.cbShowresult->setChecked(false);
    dlg.setSliceRows(1);
    dlg.show();
    QStringList progress;
    connect(&dlg, &TExportData::rowsExported, &dlg, [&](int rows) {
        progress << dlg.lInfo->text();
        QCOMPARE(dlg.spbnExportClose->text(), QStringLiteral("Stop Export..."));
        QVERIFY(dlg.exporting());
        if (rows == 10) dlg.spbnExportClose->click();
    });
    dlg.spbnExportData->click();
    QByteArray expected;
    for (int i = 1; i <= 10; ++i)
        expected += "\"" + QByteArray::number(i) + "\";\r\n";
    QCOMPARE(readFile(path("out.txt")), expected);
    QCOMPARE(progress.value(0), QStringLiteral("  Exported 1 rows..."));
    QCOMPARE(progress.value(9), QStringLiteral("  Exported 10 rows..."));
    QCOMPARE(progress.size(), 10);
    QVERIFY(!dlg.isVisible());
    QVERIFY(!dlg.exporting());

    // A new export clears the stop request and writes every row.
    dlg.setSliceRows(7);
    dlg.spbnExportData->click();
    QCOMPARE(readFile(path("out.txt")).count('\n'), 100);
    // The grid's half-read query goes on where it was.
    QCOMPARE(q->recordCount(), 25);
    QVERIFY(q->fetchMore());
    QCOMPARE(q->recordCount(), 50);
    QCOMPARE(q->valueAt(49, 0).toLongLong(), 50);
}

void TestExportData::failures() {
    ScriptedDialogs dialogs;
    auto q = db.open("select a from t");
    {
        TExportData dlg(TExportSource::fromQuery(q.get()));
        dlg.ledDestination->setText(QStringLiteral("   "));
        dlg.spbnExportData->click();
        QCOMPARE(dialogs.messages(), QStringList{"Not defined filename"});
        QCOMPARE(dlg.spbnExportClose->text(), QStringLiteral("Stop Export..."));

        dialogs.clear();
        dlg.ledDestination->setText(path("no/such/folder/out.txt"));
        dlg.spbnExportData->click();
        QCOMPARE(dialogs.errors().size(), 1);
        QVERIFY(dialogs.errors().value(0).contains(path("no/such/folder/out.txt")));
        QVERIFY(opened.isEmpty());
    }
    {
        // An unopened dataset gives a file without rows.
        dialogs.clear();
        orv::access::Query closed(&db.app);
        closed.setSql("select a from t");
        TExportData dlg(TExportSource::fromQuery(&closed));
        dlg.ledDestination->setText(path("out.txt"));
        dlg.cbFirstAsCap->setChecked(true);
        dlg.spbnExportData->click();
        QCOMPARE(readFile(path("out.txt")), QByteArray());
        QCOMPARE(opened, QStringList{path("out.txt")});
        QVERIFY(dialogs.shown().isEmpty());
    }
    {
        // The statement fails when read again (the table went away): the error box, no viewer.
        dialogs.clear();
        opened.clear();
        orv::test::exec(db.app, "create table gone (x number)");
        auto g = db.open("select x from gone");
        orv::test::exec(db.app, "drop table gone");
        TExportData dlg(TExportSource::fromQuery(g.get()));
        dlg.ledDestination->setText(path("out.txt"));
        dlg.spbnExportData->click();
        QCOMPARE(dialogs.errors().size(), 1);
        QVERIFY(dialogs.errors().value(0).startsWith(QStringLiteral("ORA-00942")));
        QVERIFY(opened.isEmpty());
        QCOMPARE(dlg.spbnExportClose->text(), QStringLiteral("Close"));
    }
}

QTEST_MAIN(TestExportData)
#include "tst_exportdata.moc"
