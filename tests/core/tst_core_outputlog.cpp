// The output log widget and WriteLog: line splitting, colours, and the editor selection whose
// offsets count every line break as two characters.
#include "core/outputlog.h"

#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <Qsci/qsciscintilla.h>

class TstCoreOutputLog : public QObject {
    Q_OBJECT
private slots:
    void splitting_data();
    void splitting();
    void colourAndReplace();
    void widgetLook();
    void noLogNoEditor();
    void selection_data();
    void selection();
};

void TstCoreOutputLog::splitting_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("one line") << "Statement completed. (0 sec.)"
                              << QStringList{"Statement completed. (0 sec.)"};
    QTest::newRow("trailing LF gives an empty last line")
        << "ORA-00942: table or view does not exist\n"
        << QStringList{"ORA-00942: table or view does not exist", ""};
    QTest::newRow("CR stays before its LF") << "a\r\nb" << QStringList{"a\r", "b"};
    QTest::newRow("lone CR is no break") << "a\rb" << QStringList{"a\rb"};
    QTest::newRow("empty lines kept") << "a\n\nb" << QStringList{"a", "", "b"};
    QTest::newRow("empty message") << "" << QStringList{""};
}

void TstCoreOutputLog::splitting() {
    QFETCH(QString, message);
    QFETCH(QStringList, lines);
    TOutputLog log;
    WriteLog(message, &log, clRed);
    QCOMPARE(log.lines(), lines);
    QCOMPARE(log.text(), message);
    QCOMPARE(log.colour(), clRed);
    // What the widget shows: the lines without the CR of a CR LF.
    QStringList shown = lines;
    for (QString& l : shown) {
        if (l.endsWith('\r')) l.chop(1);
        l.replace('\r', ' ');
    }
    QCOMPARE(log.toPlainText(), shown.join('\n'));
}

void TstCoreOutputLog::colourAndReplace() {
    TOutputLog log;
    WriteLog("Please wait...", &log, clBlack);
    QCOMPARE(log.colour(), clBlack);
    WriteLog("Statement completed. (0.047 sec.)", &log, clGreen);
    QCOMPARE(log.text(), QStringLiteral("Statement completed. (0.047 sec.)"));
    QCOMPARE(log.colour(), clGreen);
    QCOMPARE(log.palette().color(QPalette::Text), QColor(0, 128, 0));
    WriteLog("ORA-00904: invalid identifier", &log, clRed);
    QCOMPARE(log.lines(), QStringList{"ORA-00904: invalid identifier"});
    QCOMPARE(log.palette().color(QPalette::Text), QColor(255, 0, 0));
    WriteLog("Please wait...", &log, clBlack);
    QCOMPARE(log.palette().color(QPalette::Text), QColor(0, 0, 0));
}

void TstCoreOutputLog::widgetLook() {
    TOutputLog log;
    QVERIFY(log.isReadOnly());
    QCOMPARE(log.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QVERIFY(log.font().bold());
    // measured, not asked: a family name may map to a proportional font
    const QFontMetricsF m(log.font());
    QVERIFY(m.horizontalAdvance(QLatin1Char('M')) > 0);
    for (QChar c : QStringLiteral("il.W0"))
        QCOMPARE(m.horizontalAdvance(c), m.horizontalAdvance(QLatin1Char('M')));
}

void TstCoreOutputLog::noLogNoEditor() {
    QPlainTextEdit editor;
    editor.setPlainText("select 1 from dual");
    // No log and a negative position: nothing happens and nothing crashes.
    WriteLog("x", nullptr, clRed, -1, &editor);
    QVERIFY(!editor.textCursor().hasSelection());
    WriteLog("x", nullptr, clRed, 3, nullptr);
}

void TstCoreOutputLog::selection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("selected"); // "\n" when the selection is the line break

    QTest::newRow("first line") << "select x from dual" << 7 << 0 << 7 << "x";
    // "select *\nfrom dualx": line 1 starts at offset 8 + 2.
    QTest::newRow("second line start") << "select *\nfrom dualx" << 10 << 1 << 0 << "f";
    QTest::newRow("second line inside") << "select *\nfrom dualx" << 19 << 1 << 9 << "x";
    QTest::newRow("third line") << "a\nbb\nccc" << 9 << 2 << 2 << "c";
    QTest::newRow("on the break") << "ab\ncd" << 2 << 0 << 2 << "\n";
    QTest::newRow("second char of the break") << "ab\ncd" << 3 << 0 << 2 << "\n";
    QTest::newRow("past the end") << "ab\ncd" << 40 << 1 << 2 << "";
    QTest::newRow("empty first line") << "\nxyz" << 3 << 1 << 1 << "y";
}

void TstCoreOutputLog::selection() {
    QFETCH(QString, text);
    QFETCH(int, position);
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, selected);
    TOutputLog log;

    QPlainTextEdit plain;
    plain.setPlainText(text);
    WriteLog("ORA-00904", &log, clRed, position, &plain);
    QTextCursor pc = plain.textCursor();
    const QTextBlock startBlock = plain.document()->findBlock(pc.selectionStart());
    QCOMPARE(startBlock.blockNumber(), line);
    QCOMPARE(pc.selectionStart() - startBlock.position(), column);
    QString plainSelected = pc.selectedText().replace(QChar::ParagraphSeparator, '\n');
    QCOMPARE(plainSelected, selected);

    QTextEdit rich;
    rich.setPlainText(text);
    WriteLog("ORA-00904", &log, clRed, position, &rich);
    QString richSelected =
        rich.textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n');
    QCOMPARE(richSelected, selected);
    QCOMPARE(rich.textCursor().selectionStart(), pc.selectionStart());

    QsciScintilla sci;
    sci.setText(text);
    WriteLog("ORA-00904", &log, clRed, position, &sci);
    int lineFrom = -1, indexFrom = -1, lineTo = -1, indexTo = -1;
    if (selected.isEmpty())
        sci.getCursorPosition(&lineFrom, &indexFrom); // nothing to select: the caret is there
    else
        sci.getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    QCOMPARE(lineFrom, line);
    QCOMPARE(indexFrom, column);
    QCOMPARE(sci.selectedText(), selected);
}

QTEST_MAIN(TstCoreOutputLog)
#include "tst_core_outputlog.moc"
