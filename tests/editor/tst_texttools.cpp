// The editor frames' text tools: the text rules as tables, then the find, replace and go-to
// dialogs, files, the caret read-out and drops driven on real frames.
#include "common/testdatabase.h"
#include "core/appsettings.h"
#include "core/helpers.h"
#include "core/settings/settingsstore.h"
#include "core/testing/scripteddialogs.h"
#include "editor/editframe.h"
#include "editor/textframes.h"
#include "editor/texttools.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using orv::test::readFile;

namespace {

// Drops a mime payload on the editor's viewport as a drag from an item view would.
bool drop(QsciScintilla* editor, QMimeData* mime) {
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(editor->viewport(), &enter);
    QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                         Qt::NoModifier);
    QCoreApplication::sendEvent(editor->viewport(), &dropEvent);
    return enter.isAccepted() && dropEvent.isAccepted();
}

QMimeData* treeMime(const QString& text) {
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray());
    if (!text.isNull()) mime->setText(text);
    return mime;
}

} // namespace

class TstTextTools : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(dir_.isValid());
        orv::settings::setStoreFile(dir_.filePath("settings.ini"));
        AppSettings().OutputDir = dir_.path();
    }

    // ---- text rules ----

    void findForward_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<int>("hit");
        QTest::newRow("hit at the first character") << "emp x"
                                                    << "emp" << 0 << true << 0;
        QTest::newRow("case kept") << "EMP emp"
                                   << "emp" << 0 << true << 4;
        QTest::newRow("case ignored") << "EMP emp"
                                      << "emp" << 0 << false << 0;
        QTest::newRow("continues after start") << "emp emp"
                                               << "emp" << 1 << true << 4;
        QTest::newRow("no wrap") << "emp x"
                                 << "emp" << 1 << true << -1;
        // Upper-casing the text would turn the sharp s into two letters and shift the hit.
        QTest::newRow("offset not shifted") << u"straße EMP"_qs << "emp" << 0 << false << 7;
        QTest::newRow("empty find text") << "emp"
                                         << "" << 0 << false << -1;
        QTest::newRow("start past the end") << "emp"
                                            << "emp" << 9 << false << -1;
    }
    void findForward() {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(int, start);
        QFETCH(bool, matchCase);
        QFETCH(int, hit);
        QCOMPARE(FindForward(text, what, start, matchCase), hit);
    }

    void replaceInText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("with");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("newSelStart");
        QTest::addColumn<int>("newSelLength");
        QTest::newRow("first in whole text") << "emp emp emp" << 0 << 0 << "emp"
                                             << "dept" << false << "dept emp emp" << -1 << 0;
        QTest::newRow("all in whole text") << "emp emp emp" << 0 << 0 << "emp"
                                           << "d" << true << "d d d" << -1 << 0;
        QTest::newRow("case-sensitive") << "EMP emp" << 0 << 0 << "emp"
                                        << "x" << true << "EMP x" << -1 << 0;
        QTest::newRow("first inside the selection")
            << "emp emp emp emp" << 4 << 7 << "emp"
            << "dept" << false << "emp dept emp emp" << 4 << 8;
        QTest::newRow("all inside the selection, the rest kept")
            << "emp emp emp emp" << 4 << 7 << "emp"
            << "e" << true << "emp e e emp" << 4 << 3;
        QTest::newRow("not found") << "emp" << 0 << 0 << "dept"
                                   << "x" << true << "emp" << -1 << 0;
        QTest::newRow("empty find text") << "emp" << 0 << 0 << ""
                                         << "x" << true << "emp" << -1 << 0;
    }
    void replaceInText() {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, what);
        QFETCH(QString, with);
        QFETCH(bool, all);
        QFETCH(QString, result);
        QFETCH(int, newSelStart);
        QFETCH(int, newSelLength);
        const TReplaceResult r = ReplaceInText(text, selStart, selLength, what, with, all);
        QCOMPARE(r.text, result);
        QCOMPARE(r.changed, result != text);
        if (r.changed) {
            QCOMPARE(r.selectionStart, newSelStart);
            QCOMPARE(r.selectionLength, newSelLength);
        }
    }

    void frameFileName_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("used");
        const int edit = int(TTextFrameKind::Edit), source = int(TTextFrameKind::Source),
                  ddl = int(TTextFrameKind::DDL);
        QTest::newRow("editor: no dot") << edit << "/d/query" << true << "/d/query.sql";
        QTest::newRow("editor: own extension") << edit << "/d/query.txt" << true << "/d/query.txt";
        QTest::newRow("editor: open takes the rule too") << edit << "/d/q" << false << "/d/q.sql";
        QTest::newRow("editor: dot in a folder only")
            << edit << "/d/my.dir/query" << true << "/d/my.dir/query.sql";
        QTest::newRow("source: .sql anywhere")
            << source << "/d/a.sql.bak" << true << "/d/a.sql.bak";
        QTest::newRow("source: upper case is not .sql")
            << source << "/d/a.SQL" << false << "/d/a.SQL.sql";
        QTest::newRow("ddl: save appends") << ddl << "/d/table.txt" << true << "/d/table.txt.sql";
        QTest::newRow("ddl: open unchanged") << ddl << "/d/trace.trc" << false << "/d/trace.trc";
        QTest::newRow("cancelled") << edit << "" << true << "";
    }
    void frameFileName() {
        QFETCH(int, kind);
        QFETCH(QString, chosen);
        QFETCH(bool, save);
        QFETCH(QString, used);
        QCOMPARE(FrameFileName(TTextFrameKind(kind), chosen, save), used);
    }

    void fileFilters() {
        QCOMPARE(ToolkitFileFilter(FrameFileFilter(TTextFrameKind::Edit)),
                 QStringLiteral("SQL (*.sql);;Text (*.txt);;All files (*.*)"));
        QCOMPARE(ToolkitFileFilter(FrameFileFilter(TTextFrameKind::Source)),
                 QStringLiteral("*.SQL (*.sql)"));
        QCOMPARE(ToolkitFileFilter(FrameFileFilter(TTextFrameKind::DDL)).split(";;").size(), 4);
    }

    void splitLines() {
        QCOMPARE(SplitLines("a\r\nb\nc\rd\r\n"), QStringList({"a", "b", "c", "d"}));
        QCOMPARE(SplitLines("a\r\n\r\nb"), QStringList({"a", "", "b"}));
        QCOMPARE(SplitLines(""), QStringList());
    }

    void wordBeforeCaret_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("word");
        QTest::newRow("alias") << "select * from app.emp e where e."
                               << "e";
        QTest::newRow("quoted schema") << "(\"APP\"."
                                       << "APP";
        QTest::newRow("trailing blanks and line end") << "where app.  \r\n"
                                                      << "app";
        QTest::newRow("last part of a dotted name") << "x app.emp."
                                                    << "emp";
        QTest::newRow("after a parenthesis and comma") << "nvl(a,emp."
                                                       << "emp";
        QTest::newRow("after a column list") << "select e.empno,e."
                                             << "e";
        QTest::newRow("lone dot kept, then cut") << "."
                                                 << "";
        QTest::newRow("word on a new line") << "select\nemp."
                                            << "emp";
        QTest::newRow("empty") << ""
                               << "";
    }
    void wordBeforeCaret() {
        QFETCH(QString, text);
        QFETCH(QString, word);
        QCOMPARE(WordBeforeCaret(text), word);
    }

    void resolveAlias_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret"); // -1: the end
        QTest::addColumn<QString>("table");
        QTest::newRow("alias after the table") << "select * from emp e where e." << -1 << "EMP";
        QTest::newRow("alias before a comma")
            << "select * from emp e, dept d where d." << -1 << "DEPT";
        QTest::newRow("alias at a line end") << "select *\nfrom emp e\nwhere e." << -1 << "EMP";
        QTest::newRow("alias at a CR LF line end")
            << "select *\r\nfrom emp e\r\nwhere e." << -1 << "EMP";
        QTest::newRow("declared after the caret") << "select e. from emp e where 1=1" << 9 << "EMP";
        QTest::newRow("view alias") << "select * from emp_v v where v." << -1 << "EMP_V";
        QTest::newRow("exact spelling of a quoted name")
            << "select * from mixed m where m." << -1 << "mixed";
        QTest::newRow("table name itself is no alias") << "select emp. from x" << 10 << "";
        QTest::newRow("unknown word before the alias")
            << "select * from nothing n where n." << -1 << "";
        QTest::newRow("upper spelling wins") << "select * from Dept d where d." << -1 << "DEPT";
    }
    void resolveAlias() {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, table);
        const QSet<QString> tables{"EMP", "DEPT", "mixed", "Dept"};
        const QSet<QString> views{"EMP_V"};
        QCOMPARE(ResolveAlias(text, caret < 0 ? int(text.size()) : caret, tables, views), table);
    }

    // ---- dialogs on frames ----

    void findDialog() {
        TDDLFrame frame;
        frame.show();
        QsciScintilla* ed = frame.reDDL;
        ed->setText("emp x EMP y emp");
        ed->setCursorPosition(0, 14); // caret far down: the search still starts at the top
        frame.btFind->click();
        TFindDialog* dialog = frame.TextTools->FindDialog();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->cbMatchCase->isVisible());
        QVERIFY(!dialog->cbWholeWord->isVisible());
        QTest::keyClicks(dialog->edFindText, "emp");
        dialog->cbMatchCase->setChecked(true);
        auto selected = [&] { return frame.TextTools->selection(); };
        QTest::mouseClick(dialog->btFindNext, Qt::LeftButton);
        QCOMPARE(selected(), std::make_pair(0, 3));
        QTest::mouseClick(dialog->btFindNext, Qt::LeftButton);
        QCOMPARE(selected(), std::make_pair(12, 3));
        // No further hit: nothing changes, no wrap to the top.
        QTest::mouseClick(dialog->btFindNext, Qt::LeftButton);
        QCOMPARE(selected(), std::make_pair(12, 3));
        // Without match case the upper-case word is found after the first hit.
        dialog->cbMatchCase->setChecked(false);
        frame.TextTools->selectRange(0, 3);
        QTest::mouseClick(dialog->btFindNext, Qt::LeftButton);
        QCOMPARE(selected(), std::make_pair(6, 3));
        // F3 repeats with the same text.
        QTest::keyClick(ed, Qt::Key_F3);
        QCOMPARE(selected(), std::make_pair(12, 3));
        // The dialog keeps its text for the frame's life.
        dialog->hide();
        QTest::keyClick(ed, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->edFindText->text(), QStringLiteral("emp"));
    }

    void findSelectsCharactersNotBytes() {
        TSourceFrame frame;
        frame.reSource->setText(u"-- Größe\nselect größe from t"_qs);
        frame.btFind->click();
        TFindDialog* dialog = frame.TextTools->FindDialog();
        dialog->edFindText->setText(u"GRÖSSE"_qs);
        QTest::mouseClick(dialog->btFindNext, Qt::LeftButton);
        QCOMPARE(frame.TextTools->selection().second, 0);
        dialog->edFindText->setText(u"größe"_qs);
        QTest::mouseClick(dialog->btFindNext, Qt::LeftButton);
        QCOMPARE(frame.TextTools->selection(), std::make_pair(3, 5));
        QCOMPARE(frame.reSource->selectedText(), u"Größe"_qs);
        QTest::mouseClick(dialog->btFindNext, Qt::LeftButton);
        QCOMPARE(frame.TextTools->selection(), std::make_pair(16, 5));
        QCOMPARE(frame.reSource->selectedText(), u"größe"_qs);
    }

    void replaceDialog() {
        TSourceFrame frame;
        frame.show();
        QsciScintilla* ed = frame.reSource;
        QTest::keyClick(ed, Qt::Key_R, Qt::ControlModifier);
        TReplaceDialog* dialog = frame.TextTools->ReplaceDialog();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(!dialog->cbMatchCase->isVisible() && !dialog->cbMatchCase->isEnabled());
        QVERIFY(!dialog->cbWholeWord->isVisible());
        QTest::keyClicks(dialog->edFindText, "emp");
        QTest::keyClicks(dialog->edReplaceText, "dept");

        // Without a selection: the first occurrence of the whole text, upper case untouched.
        ed->setText("EMP emp emp");
        frame.TextTools->selectRange(11, 0);
        QTest::mouseClick(dialog->btReplace, Qt::LeftButton);
        QCOMPARE(ed->text(), QStringLiteral("EMP dept emp"));

        // With a selection: only inside it, the changed part selected, the rest whole.
        ed->setText("emp emp emp emp");
        frame.TextTools->selectRange(4, 7);
        QTest::mouseClick(dialog->btReplaceAll, Qt::LeftButton);
        QCOMPARE(ed->text(), QStringLiteral("emp dept dept emp"));
        QCOMPARE(frame.TextTools->selection(), std::make_pair(4, 9));

        // Replace all over the whole text, and undo brings it back in one step.
        ed->setText("emp x emp");
        frame.TextTools->selectRange(0, 0);
        QTest::mouseClick(dialog->btReplaceAll, Qt::LeftButton);
        QCOMPARE(ed->text(), QStringLiteral("dept x dept"));
        ed->undo();
        QCOMPARE(ed->text(), QStringLiteral("emp x emp"));

        // Nothing found: nothing changes.
        dialog->edFindText->setText("zzz");
        QTest::mouseClick(dialog->btReplaceAll, Qt::LeftButton);
        QCOMPARE(ed->text(), QStringLiteral("emp x emp"));
    }

    void goToLine() {
        ScriptedDialogs dialogs;
        TDDLFrame frame;
        frame.show();
        QsciScintilla* ed = frame.reDDL;
        QStringList lines;
        for (int i = 1; i <= 30; ++i)
            lines << QStringLiteral("line %1 text").arg(i);
        ed->setText(lines.join('\n'));
        ed->setMarginWidth(TTextTools::kBookmarkMargin, 16);
        ed->setCursorPosition(3, 4);

        dialogs.answerText("12");
        QTest::keyClick(ed, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(dialogs.shown(ScriptedDialogs::Kind::AskText).size(), 1);
        QCOMPARE(dialogs.shown().last().caption, QStringLiteral("Go to line"));
        QCOMPARE(dialogs.shown().last().text, QStringLiteral("Go to line:"));
        int line = -1, index = -1;
        ed->getCursorPosition(&line, &index);
        QCOMPARE(line, 11);
        QCOMPARE(index, 0);
        QVERIFY(ed->markersAtLine(11) & (1u << TTextTools::kBookmarkMarker));
        QCOMPARE(ed->marginWidth(TTextTools::kBookmarkMargin), 0);

        // Not a number: the error box, the caret stays.
        dialogs.answerText("twelve");
        frame.btGoto->click();
        QCOMPARE(dialogs.errors().size(), 1);
        QVERIFY(dialogs.errors().first().contains("twelve"));
        ed->getCursorPosition(&line, &index);
        QCOMPARE(line, 11);

        // Cancel: nothing moves. Beyond the end: the last line.
        dialogs.cancelText();
        frame.btGoto->click();
        ed->getCursorPosition(&line, &index);
        QCOMPARE(line, 11);
        dialogs.answerText("500");
        frame.btGoto->click();
        ed->getCursorPosition(&line, &index);
        QCOMPARE(line, 29);
        QVERIFY(!(ed->markersAtLine(11) & (1u << TTextTools::kBookmarkMarker)));
        QVERIFY(dialogs.allAnswersUsed());
    }

    // ---- files ----

    void saveAndOpen() {
        ScriptedDialogs dialogs;
        TDDLFrame ddl;
        ddl.reDDL->setText("create table t\n(id number)\n");
        dialogs.answerFile(dir_.filePath("table.txt"));
        ddl.ToolButton2->click();
        QCOMPARE(readFile(dir_.filePath("table.txt.sql")),
                 QByteArray("create table t\r\n(id number)\r\n"));
        QVERIFY(!QFile::exists(dir_.filePath("table.txt")));

        // The SQL editor's rule on a plain editor with the tools attached.
        QsciScintilla editor;
        auto* tools = new TTextTools(&editor, TTextFrameKind::Edit);
        QToolBar bar;
        tools->addButtons(&bar);
        QCOMPARE(tools->saveButton()->objectName(), QStringLiteral("ToolButton6"));
        QCOMPARE(tools->saveButton()->toolTip(), QStringLiteral("Save SQL file (Ctrl + S)"));
        editor.setText(u"select 'ä' from dual"_qs);
        dialogs.answerFile(dir_.filePath("query"));
        QTest::keyClick(&editor, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(readFile(dir_.filePath("query.sql")), QByteArray("select 'ä' from dual\r\n"));
        dialogs.answerFile(dir_.filePath("query.txt"));
        tools->saveButton()->click();
        QVERIFY(QFile::exists(dir_.filePath("query.txt")));

        // Open replaces the text; CR LF lines come back as the editor's lines.
        editor.setText("old");
        dialogs.answerFile(dir_.filePath("table.txt.sql"));
        QTest::keyClick(&editor, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(SplitLines(editor.text()), QStringList({"create table t", "(id number)"}));
        QVERIFY(!editor.text().contains('\r'));

        // Cancelled picks change nothing; the folder offered is the output directory.
        dialogs.answerFile(QString());
        tools->openButton()->click();
        QCOMPARE(SplitLines(editor.text()).size(), 2);
        QCOMPARE(dialogs.shown(ScriptedDialogs::Kind::OpenFile).size(), 2);
        QVERIFY(dialogs.allAnswersUsed());
    }

    void fileErrorsKeepTheText() {
        ScriptedDialogs dialogs;
        TSourceFrame frame;
        frame.reSource->setText("keep me");
        dialogs.answerFile(dir_.filePath("missing.sql"));
        frame.ToolButton1->click();
        QCOMPARE(frame.reSource->text(), QStringLiteral("keep me"));
        QCOMPARE(dialogs.errors().size(), 1);
        QVERIFY(dialogs.errors().first().contains("missing.sql"));

        dialogs.answerFile(dir_.filePath("no/such/folder/x.sql"));
        frame.ToolButton2->click();
        QCOMPARE(dialogs.errors().size(), 2);
        QCOMPARE(frame.reSource->text(), QStringLiteral("keep me"));
    }

    // ---- caret, keys, drops ----

    void caretReadOut() {
        TSourceFrame frame;
        frame.show();
        QsciScintilla* ed = frame.reSource;
        ed->setFocus();
        ed->setText(u"select\n  äöü x\n"_qs);
        QTest::keyClick(ed, Qt::Key_Down);
        QCOMPARE(frame.StatusPanel0->text(), QStringLiteral("Line: 2 Pos: 1"));
        // After three two-byte letters the column still counts characters.
        QTest::keyClick(ed, Qt::Key_End);
        QCOMPARE(frame.StatusPanel0->text(), QStringLiteral("Line: 2 Pos: 8"));
        QTest::keyClicks(ed, "yz");
        QCOMPARE(frame.StatusPanel0->text(), QStringLiteral("Line: 2 Pos: 10"));
        QTest::mouseClick(ed->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 2));
        QTRY_COMPARE(frame.StatusPanel0->text().left(8), QStringLiteral("Line: 1 "));
    }

    void trailingBlanksGoWhenTheCaretLeavesTheLine() {
        TSourceFrame frame;
        frame.show();
        QsciScintilla* ed = frame.reSource;
        ed->setFocus();
        ed->setText(u"select 1\nfrom dual"_qs);
        QTest::keyClick(ed, Qt::Key_End);
        QTest::keyClicks(ed, "   ");
        QCOMPARE(ed->text(0), QStringLiteral("select 1   \n"));
        QTest::keyClick(ed, Qt::Key_Down);
        // The editor reports caret moves when it updates its view.
        QTRY_COMPARE(ed->text(0), QStringLiteral("select 1\n"));
        // The caret may stand past the end of a short line; typing there pads with blanks.
        QTest::keyClick(ed, Qt::Key_End);
        QTest::keyClick(ed, Qt::Key_Up);
        int line = -1, index = -1;
        ed->getCursorPosition(&line, &index);
        QCOMPARE(line, 0);
        QTest::keyClicks(ed, "x");
        QTRY_COMPARE(ed->text(0), QStringLiteral("select 1 x\n"));
        // Blanks inside a selection's lines are left alone.
        ed->setText(u"a  \nb"_qs);
        ed->setSelection(0, 0, 1, 1);
        QCOMPARE(ed->text(0), QStringLiteral("a  \n"));
    }

    void buttonsAndHints() {
        TSourceFrame source;
        QCOMPARE(source.ToolButton1->toolTip(), QStringLiteral("Open SQL"));
        QCOMPARE(source.ToolButton2->toolTip(), QStringLiteral("Save SQL"));
        QCOMPARE(source.btReplace->toolTip(), QStringLiteral("Replace (Ctrl + R)"));
        QCOMPARE(source.btGoto->toolTip(), QStringLiteral("Go to Line (Ctrl + G)"));
        TDDLFrame ddl;
        QCOMPARE(ddl.ToolButton1->toolTip(), QStringLiteral("Load"));
        QVERIFY(ddl.btReplace->toolTip().isEmpty());
        QCOMPARE(ddl.btFind->toolTip(), QStringLiteral("Find (Ctrl + F)"));
        // The DDL frame's tool bar lies below its editor.
        ddl.resize(400, 300);
        ddl.show();
        QVERIFY(ddl.ToolBar1->geometry().top() >= ddl.reDDL->geometry().bottom());

        // Ctrl+F9 in the source frame is the compile button; Ctrl+S is not the source's key.
        int compiled = 0;
        connect(source.tbCompile, &QToolButton::clicked, [&] { ++compiled; });
        QTest::keyClick(source.reSource, Qt::Key_F9, Qt::ControlModifier);
        QCOMPARE(compiled, 1);
        ScriptedDialogs dialogs;
        QTest::keyClick(source.reSource, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(dialogs.shown().isEmpty());
    }

    void dropsFromTheTree() {
        TSourceFrame frame;
        frame.show();
        QsciScintilla* ed = frame.reSource;
        ed->setText("select * from ");
        frame.TextTools->selectRange(14, 0);
        std::unique_ptr<QMimeData> table(treeMime("EMP"));
        QVERIFY(drop(ed, table.get()));
        QCOMPARE(ed->text(), QStringLiteral("select * from EMP"));

        // A node the tree puts no name on (an invalid view) is refused.
        std::unique_ptr<QMimeData> invalid(treeMime(QString()));
        QVERIFY(!drop(ed, invalid.get()));
        QCOMPARE(ed->text(), QStringLiteral("select * from EMP"));

        // The remembered name of the tree wins over the dragged text.
        TTextTools::setDraggedNameProvider([] { return QStringLiteral("DEPT"); });
        frame.TextTools->selectRange(0, 0);
        std::unique_ptr<QMimeData> again(treeMime("EMP"));
        QVERIFY(drop(ed, again.get()));
        QCOMPARE(ed->text(), QStringLiteral("DEPTselect * from EMP"));
        TTextTools::setDraggedNameProvider({});

        // The DDL frame takes no drop.
        TDDLFrame ddl;
        ddl.show();
        std::unique_ptr<QMimeData> refused(treeMime("EMP"));
        QVERIFY(!drop(ddl.reDDL, refused.get()));
        QVERIFY(ddl.reDDL->text().isEmpty());
    }

    void sqlEditorFrame() {
        ScriptedDialogs dialogs;
        TEditFrameF frame;
        frame.show();
        QsciScintilla* ed = frame.reQuerySQL;
        const QList<std::pair<const char*, const char*>> buttons{
            {"ToolButton5", "Open SQL file (Ctrl + O)"},
            {"ToolButton6", "Save SQL file (Ctrl + S)"},
            {"btFind", "Find (Ctrl + F)"},
            {"ToolButton9", "Replace (Ctrl + R)"},
            {"btGoto", "Go to Line (Ctrl + G)"}};
        for (const auto& [name, hint] : buttons) {
            auto* b = frame.findChild<QToolButton*>(name);
            QVERIFY2(b, name);
            QCOMPARE(b->toolTip(), QString::fromLatin1(hint));
        }

        // Find shows its note in this frame only, then selects the hit.
        ed->setText("select * from emp");
        ed->setFocus();
        QTest::keyClick(ed, Qt::Key_F, Qt::ControlModifier);
        TFindDialog* find = frame.TextTools->FindDialog();
        QVERIFY(find && find->isVisible());
        find->edFindText->setText("EMP");
        QTest::mouseClick(find->btFindNext, Qt::LeftButton);
        QCOMPARE(ed->selectedText(), QStringLiteral("emp"));
        bool noteShown = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* note = qobject_cast<TfPleaseWait*>(w))
                noteShown |= note->lNote->text() == QStringLiteral("Finding. Please wait...");
        QVERIFY(noteShown);

        // The caret read-out is the status bar's text.
        ed->setCursorPosition(0, 0);
        QTest::keyClick(ed, Qt::Key_End);
        QCOMPARE(frame.StatusBar->currentMessage(), QStringLiteral("Line: 1 Pos: 18"));

        // A table dragged from the tree lands at the caret.
        std::unique_ptr<QMimeData> table(treeMime("DEPT"));
        QVERIFY(drop(ed, table.get()));
        QCOMPARE(ed->text(), QStringLiteral("select * from empDEPT"));

        // Ctrl+S is the save button: "query" becomes query.sql.
        dialogs.answerFile(dir_.filePath("frame_query"));
        QTest::keyClick(ed, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(readFile(dir_.filePath("frame_query.sql")),
                 QByteArray("select * from empDEPT\r\n"));
        QVERIFY(dialogs.allAnswersUsed());
    }
};

QTEST_MAIN(TstTextTools)
#include "tst_texttools.moc"
