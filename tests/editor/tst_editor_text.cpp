// The editor's text rules: what runs as a query, the clock text, secrets, grid values.
#include "editor/sqltext.h"

#include <QDateTime>
#include <QtTest>

class TstEditorText : public QObject {
    Q_OBJECT
private slots:
    void statementKind_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("select"); // IsSelectText
        QTest::addColumn<bool>("query");  // IsQueryText
        QTest::newRow("plain") << "SELECT 1 FROM DUAL" << true << true;
        QTest::newRow("blanks, lower case") << "  \n\tselect * from t" << true << true;
        QTest::newRow("with") << "with a as (select 1 x from dual) select x from a" << false
                              << true;
        QTest::newRow("parenthesis") << "(select 1 from dual)" << false << true;
        QTest::newRow("line comment") << "-- hello\nselect 1 from dual" << false << true;
        QTest::newRow("block comment") << "/* a */ /*b*/ Select 1 from dual" << false << true;
        QTest::newRow("open comment") << "/* select" << false << false;
        QTest::newRow("update") << "update t set a = 1" << false << false;
        QTest::newRow("selected word") << "selected_rows" << true << false;
        QTest::newRow("withdraw") << "withdraw" << false << false;
        QTest::newRow("empty") << "   " << false << false;
    }
    void statementKind() {
        QFETCH(QString, text);
        QFETCH(bool, select);
        QFETCH(bool, query);
        QCOMPARE(IsSelectText(text), select);
        QCOMPARE(IsQueryText(text), query);
    }

    void elapsed() {
        QCOMPARE(ElapsedText(0), QStringLiteral("0:00:00"));
        QCOMPARE(ElapsedText(3999), QStringLiteral("0:00:03"));
        QCOMPARE(ElapsedText((2 * 3600 + 5 * 60 + 7) * 1000LL), QStringLiteral("2:05:07"));
        QCOMPARE(ElapsedText(30 * 3600 * 1000LL), QStringLiteral("30:00:00"));
    }

    void refetched() {
        QCOMPARE(RefetchedText(50, "Fetched 25 rows. (0:00:01)"),
                 QStringLiteral("Fetched 50 rows. (0:00:01)"));
        QCOMPARE(RefetchedText(7, "no time"), QStringLiteral("Fetched 7 rows. "));
    }

    void secrets() {
        QVERIFY(HoldsSecret("create user x identified by pw"));
        QVERIFY(HoldsSecret("alter user x IDENTIFIED  BY \"p w\""));
        QVERIFY(!HoldsSecret("select * from dba_users"));
    }

    void gridText() {
        QCOMPARE(GridText(QVariant(), ""), QString());
        QCOMPARE(GridText(QVariant(qint64(42)), ""), QStringLiteral("42"));
        QCOMPARE(GridText(QVariant(1.5), ""), QStringLiteral("1.5"));
        QCOMPARE(GridText(QVariant(QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6))), "DD.MM.YYYY"),
                 QStringLiteral("03.02.2024"));
        const QString longText(5000, u'x');
        const QString shown = GridText(QVariant(longText), "", 100);
        QCOMPARE(shown, QString(100, u'x') + "...");
        QCOMPARE(GridText(QVariant(QByteArray("\x01\xAB", 2)), ""), QStringLiteral("01AB"));
        QCOMPARE(GridText(QVariant(QByteArray(100, '\x10')), "", 8), QStringLiteral("10101010..."));
    }

    void statementAtCaret_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("marked"); // "|" stands for the caret
        QTest::addColumn<QString>("statement");
        const QString two = QStringLiteral("select 1 a from dual;\nselect 2 b from dual;\n");
        QTest::newRow("alone") << "select 1 from dual" << "sel|ect" << "select 1 from dual";
        QTest::newRow("first of two") << two << "select 1 a| from" << "select 1 a from dual";
        QTest::newRow("second of two") << two << "select 2| b" << "select 2 b from dual";
        QTest::newRow("just after the terminator")
            << two << "from dual;|" << "select 1 a from dual";
        QTest::newRow("before everything")
            << "\n\n  select 3 from dual;" << "\n|" << "select 3 from dual";
        QTest::newRow("a block keeps its semicolons")
            << "begin\n  null;\n  null;\nend;\n/\nselect 4 from dual;" << "  nu|ll;"
            << "begin\n  null;\n  null;\nend;";
        QTest::newRow("semicolon in a literal")
            << "select ';' x from dual;\nselect 5 from dual;" << "x fr|om"
            << "select ';' x from dual";
        QTest::newRow("directive skipped")
            << "set serveroutput on\nselect 6 from dual;" << "server|output"
            << "select 6 from dual";
    }
    void statementAtCaret() {
        QFETCH(QString, text);
        QFETCH(QString, marked);
        QFETCH(QString, statement);
        const QString before = marked.section(u'|', 0, 0);
        const int at = int(text.indexOf(before + marked.section(u'|', 1)));
        QVERIFY(at >= 0);
        const CaretStatement found = StatementAtCaret(text, at + int(before.size()));
        QCOMPARE(found.text, statement);
        QCOMPARE(text.mid(found.offset, statement.size()), statement);
    }
    void noStatement() {
        QCOMPARE(StatementAtCaret(QStringLiteral("  \n -- only a comment\n"), 3).offset, -1);
        QCOMPARE(StatementAtCaret(QString(), 0).offset, -1);
    }
};

QTEST_MAIN(TstEditorText)
#include "tst_editor_text.moc"
