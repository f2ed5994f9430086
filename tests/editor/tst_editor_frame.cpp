// The SQL editor window and frame driven against an embedded database: query and statement
// reports, errors, cancel, fetch modes, scripts, transactions, history and the SQL monitor.
#include "editor_fixture.h"

#include "core/images.h"
#include "core/outputlog.h"
#include "core/settings/settingsstore.h"
#include "core/testing/scripteddialogs.h"
#include "editor/editframe.h"
#include "editor/editorform.h"
#include "editor/gridlook.h"
#include "editor/history.h"
#include "editor/monitorform.h"
#include "editor/resultmodel.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QFile>
#include <QLineEdit>
#include <QHeaderView>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>

namespace {
constexpr int kRunTimeout = 60000;

bool matches(const QString& text, const QString& pattern) {
    return QRegularExpression("^" + pattern + "$").match(text).hasMatch();
}
const QString kTime = QStringLiteral(R"(\(\d+:\d\d:\d\d\))");
const QString kSeconds = QStringLiteral(R"(\d+(\.\d+)?)");

// Asks the grid's model for further rows until the query has none left; each batch is read on
// the model's worker.
void fetchToEnd(QAbstractItemModel* m) {
    auto* model = qobject_cast<TQueryModel*>(m);
    QVERIFY(model);
    while (model->canFetchMore(QModelIndex()) || model->isFetching()) {
        if (model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
        QVERIFY(QTest::qWaitFor([model] { return !model->isFetching(); }, kRunTimeout));
    }
}
} // namespace

class TstEditorFrame : public QObject {
    Q_OBJECT

    EditorFixture fx_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<TEditorForm> form_;

    TEditFrameF* frame() const { return form_->EditorFrame; }
    // Runs the text and waits for the outcome.
    bool run(const QString& text) {
        frame()->reQuerySQL->setText(text);
        frame()->tbRunQueryClick();
        return QTest::qWaitFor([this] { return !frame()->isRunning(); }, kRunTimeout);
    }
    QString log() const { return form_->EditorFrame->reErrors->text(); }
    LogTone colour() const { return form_->EditorFrame->reErrors->colour(); }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        QVERIFY(fx_.setUp());
    }
    void init() {
        AppSettings() = TAppSettings();
        AppSettings().OutputDir = DefaultOutputDir();
        dialogs_ = std::make_unique<ScriptedDialogs>();
        form_ = std::make_unique<TEditorForm>();
        form_->show();
    }
    void cleanup() {
        form_.reset();
        QVERIFY2(dialogs_->allAnswersUsed(), "an answer was left unused");
        QCOMPARE(dialogs_->unanswered(), 0);
        dialogs_.reset();
        orv::test::exec(*fx_.database(), "delete from s");
        fx_.database()->commit();
    }

    void windowLayoutAndCaptions() {
        QCOMPARE(form_->windowTitle(), QStringLiteral("SQL Editor 1"));
        {
            TEditorForm second;
            QCOMPARE(second.windowTitle(), QStringLiteral("SQL Editor 2"));
        }
        TEditFrameF* f = frame();
        // Editor only at first; no Cancel, no script log, no results tab.
        QVERIFY(!f->GridPanel->isVisible());
        QVERIFY(!f->CancelPan->isVisible());
        QVERIFY(!f->PageControl1->isTabVisible(f->PageControl1->indexOf(f->tsResultPan)));
        QVERIFY(!f->pcScriptRuler->isTabVisible(1));
        QVERIFY(f->cbFetchOnly->isChecked());
        QCOMPARE(f->seFetchRows->value(), 25);
        QVERIFY(f->btCommit->isEnabled());
        QCOMPARE(f->edPlanTable->text(), QStringLiteral("APP.PLAN_TABLE"));
        QVERIFY(f->reQuerySQL->lexer());
        // Settings apply to open frames.
        AppSettings().SyntaxHighLight = false;
        AppSettings().UseTransactions = false;
        ApplyEditorSettings(form_.get());
        QVERIFY(!f->reQuerySQL->lexer());
        QVERIFY(!f->btCommit->isEnabled());
        AppSettings().SyntaxHighLight = true;
        AppSettings().UseTransactions = true;
        ApplyEditorSettings(form_.get());
        QVERIFY(f->reQuerySQL->lexer());
        QVERIFY(f->btCommit->isEnabled());
        // Empty text: nothing runs.
        f->reQuerySQL->setText("   \n ");
        f->tbRunQueryClick();
        QVERIFY(!f->isRunning());
        QCOMPARE(log(), QString());
    }

    void queryFetchesInBatchesAsTheGridScrolls() {
        QSignalSpy finished(frame(), &TEditFrameF::runFinished);
        QVERIFY(run("  select id, name from t order by id"));
        QCOMPARE(finished.count(), 1);
        QVERIFY2(matches(log(), "Fetched 25 rows\\. " + kTime), qPrintable(log()));
        QCOMPARE(colour(), clGreen);
        const QString time = log().mid(log().indexOf('('));
        QTableView* grid = frame()->DataGrid;
        QVERIFY(frame()->GridPanel->isVisible());
        QCOMPARE(grid->model()->rowCount(), 25);
        QCOMPARE(grid->model()->columnCount(), 2);
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("NAME"));
        QCOMPARE(grid->model()->index(24, 1).data().toString(), QStringLiteral("row 25"));
        QVERIFY(frame()->spbnExport->isEnabled());
        QVERIFY(!frame()->CancelPan->isVisible());
        QCOMPARE(frame()->FQuery()->recordCount(), 25); // memory follows the rows fetched

        // Scrolling to the end asks for the next batch; the message keeps the time.
        grid->resize(400, 200);
        QCoreApplication::processEvents();
        grid->scrollToBottom();
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        QTRY_VERIFY_WITH_TIMEOUT(grid->model()->rowCount() > 25, kRunTimeout);
        QVERIFY2(matches(log(), "Fetched \\d+ rows\\. " + kTime), qPrintable(log()));
        QVERIFY(log().endsWith(time));
        QCOMPARE(frame()->FQuery()->recordCount(), grid->model()->rowCount());

        // Fetching to the end stops at the last row.
        fetchToEnd(grid->model());
        QCOMPARE(grid->model()->rowCount(), 100);
        QCOMPARE(log(), "Fetched 100 rows. " + time);
        QCOMPARE(grid->model()->index(99, 0).data().toString(), QStringLiteral("100"));
    }

    void queryWithAndParenthesisShowRows() {
        QVERIFY(run("-- first a comment\nwith x as (select id from t where id <= 3) select * "
                    "from x"));
        QVERIFY2(matches(log(), "Fetched 3 rows\\. " + kTime), qPrintable(log()));
        QCOMPARE(frame()->DataGrid->model()->rowCount(), 3);
        // F9 in the editor runs it too.
        frame()->reQuerySQL->setText("(select id from t where id = 5)");
        QTest::keyClick(frame()->reQuerySQL, Qt::Key_F9);
        QTRY_VERIFY_WITH_TIMEOUT(!frame()->isRunning(), kRunTimeout);
        QVERIFY2(matches(log(), "Fetched 1 rows\\. " + kTime), qPrintable(log()));
        QCOMPARE(frame()->DataGrid->model()->index(0, 0).data().toString(), QStringLiteral("5"));
    }

    void runKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("whole");
        // The caret is on the second statement: F9, whatever modifier is held, sends the whole
        // text (two statements, which the database refuses as one); Ctrl+Enter only the
        // statement at the caret.
        QTest::newRow("F9") << int(Qt::Key_F9) << int(Qt::NoModifier) << true;
        QTest::newRow("Ctrl+F9") << int(Qt::Key_F9) << int(Qt::ControlModifier) << true;
        QTest::newRow("Shift+F9") << int(Qt::Key_F9) << int(Qt::ShiftModifier) << true;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl+Enter (keypad)")
            << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << false;
    }
    void runKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, whole);
        QsciScintilla* ed = frame()->reQuerySQL;
        ed->setText("select id from t where id = 1\n/\nselect id from t where id = 2\n");
        ed->setCursorPosition(2, 3);
        QTest::keyClick(ed, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY_WITH_TIMEOUT(!frame()->isRunning(), kRunTimeout);
        if (whole) {
            QVERIFY2(log().startsWith("ORA-"), qPrintable(log()));
        } else {
            QVERIFY2(matches(log(), "Fetched 1 rows\\. " + kTime), qPrintable(log()));
            QCOMPARE(frame()->DataGrid->model()->index(0, 0).data().toString(), QStringLiteral("2"));
        }
        // The keys never reach the text.
        QCOMPARE(ed->text(), QStringLiteral("select id from t where id = 1\n/\n"
                                            "select id from t where id = 2\n"));
    }

    void errorInTheStatementAtTheCaretIsMarkedInTheEditor() {
        QsciScintilla* ed = frame()->reQuerySQL;
        ed->setText("select 1 x from dual;\nselect nosuch from dual;\n");
        ed->setCursorPosition(1, 2);
        frame()->RunStatementAtCaret();
        QTRY_VERIFY_WITH_TIMEOUT(!frame()->isRunning(), kRunTimeout);
        QVERIFY2(log().startsWith("ORA-00904"), qPrintable(log()));
        int line = -1, col = -1, endLine = -1, endCol = -1;
        ed->getSelection(&line, &col, &endLine, &endCol);
        QCOMPARE(line, 1);
        QCOMPARE(ed->text(line).mid(col, 6), QStringLiteral("nosuch"));
    }

    void nullsAndColumnWidths() {
        QVERIFY(run("select id, cast(null as varchar2(10)) n, ' ' blank, rpad('w', 300, 'w') "
                    "wide, name from t where id = 7"));
        QTableView* grid = frame()->DataGrid;
        const QModelIndex nullCell = grid->model()->index(0, 1);
        // NULL and the empty text read the same to copying and export, but not on the screen.
        QCOMPARE(nullCell.data().toString(), QString());
        QVERIFY(nullCell.data(kNullCellRole).toBool());
        QVERIFY(!grid->model()->index(0, 0).data(kNullCellRole).toBool());
        QCOMPARE(ShownCellText(nullCell), QStringLiteral("(null)"));
        QCOMPARE(ShownCellText(grid->model()->index(0, 2)), QStringLiteral(" "));
        AppSettings().NullAsText = false;
        QCOMPARE(ShownCellText(nullCell), QString());
        AppSettings().NullAsText = true;

        // Columns fit their header and values, the very wide one within a bound.
        const QFontMetrics fm = grid->fontMetrics();
        QHeaderView* header = grid->horizontalHeader();
        QVERIFY(header->sectionSize(4) >= fm.horizontalAdvance(QStringLiteral("row 7")));
        QVERIFY(header->sectionSize(1) >= fm.horizontalAdvance(QStringLiteral("(null)")));
        QVERIFY(header->sectionSize(3) < fm.horizontalAdvance(QString(300, u'w')));
        QVERIFY(header->sectionSize(3) > header->sectionSize(4));
    }

    void rowsGrowToShowTheirLines() {
        // Row 3 holds three lines, row 90 two (far below the first screen), the rest one.
        QVERIFY(run("select id, case id when 3 then 'one' || chr(10) || 'two' || chr(10) || 'three' "
                    "when 90 then 'a' || chr(10) || 'b' else name end txt from t order by id"));
        QTableView* grid = frame()->DataGrid;
        const int oneLine = grid->verticalHeader()->defaultSectionSize();
        const int lineStep = grid->fontMetrics().lineSpacing();
        QTRY_COMPARE(grid->rowHeight(2), oneLine + 2 * lineStep);
        QCOMPARE(grid->rowHeight(1), oneLine);
        QCOMPARE(grid->rowHeight(3), oneLine);
        // The widest line sets the column, not only the first.
        QVERIFY(grid->horizontalHeader()->sectionSize(1) >=
                grid->fontMetrics().horizontalAdvance(QStringLiteral("three")));

        fetchToEnd(grid->model());
        QCOMPARE(grid->rowHeight(89), oneLine); // not measured until seen
        grid->scrollTo(grid->model()->index(89, 0));
        QTRY_COMPARE(grid->rowHeight(89), oneLine + lineStep);

        // A new query starts over: no height is left from the last rows.
        QVERIFY(run("select id, name from t where id <= 5 order by id"));
        QTRY_COMPARE(grid->rowHeight(2), oneLine);
    }

    void rowsComeBeforeAnEarlierPlan() {
        frame()->DataPage->setTabVisible(frame()->DataPage->indexOf(frame()->tsPlanView), true);
        frame()->DataPage->setCurrentWidget(frame()->tsPlanView);
        QVERIFY(run("select id from t where id < 3"));
        QCOMPARE(frame()->DataPage->currentWidget(), frame()->tsDataView);
    }

    void eachRunTakesTheCurrentDatabase() {
        QVERIFY(run("select user from dual"));
        QCOMPARE(frame()->DataGrid->model()->index(0, 0).data().toString(), QStringLiteral("APP"));
        DatabaseList* list = fx_.list.get();
        const int app = list->CurrentDatabase();
        QVERIFY(list->openDatabase(orv::test::connectParams(fx_.server, "system", "Sys_pw_1")));
        QVERIFY(run("select user from dual"));
        QCOMPARE(frame()->DataGrid->model()->index(0, 0).data().toString(),
                 QStringLiteral("SYSTEM"));
        // No current database: a clear error, nothing runs.
        list->setCurrentDatabase(-1);
        QVERIFY(run("select user from dual"));
        QCOMPARE(log(), QStringLiteral("No database is connected"));
        QCOMPARE(colour(), clRed);
        list->remove(list->count() - 1);
        list->setCurrentDatabase(app);
        QCOMPARE(list->current(), fx_.database());
    }

    void failureWhileFetchingMoreRows() {
        QVERIFY(run("select id, 10 / (id - 40) q from t"));
        QVERIFY2(matches(log(), "Fetched 25 rows\\. " + kTime), qPrintable(log()));
        QAbstractItemModel* m = frame()->DataGrid->model();
        fetchToEnd(m);
        QCOMPARE(colour(), clRed);
        QVERIFY2(log().startsWith("ORA-01476"), qPrintable(log()));
        // The rows read before the failure stay.
        QVERIFY(m->rowCount() >= 25 && m->rowCount() < 40);
    }

    void statementReportsAffectedRows() {
        QVERIFY(run("update t set name = name where id <= 7"));
        QVERIFY2(matches(log(), "Affected 7 rows\\. " + kTime), qPrintable(log()));
        QCOMPARE(colour(), clGreen);
        QVERIFY(!frame()->GridPanel->isVisible());
        QVERIFY(!frame()->CancelPan->isVisible());
        QVERIFY(frame()->tbRunQuery->isEnabled());
        // Changing the fetch mode does not run the statement again.
        QSignalSpy finished(frame(), &TEditFrameF::runFinished);
        dialogs_->answerYesNo(true);
        frame()->cbFetchOnly->setChecked(false);
        QVERIFY(!frame()->isRunning());
        QCOMPARE(finished.count(), 0);
        QVERIFY(!frame()->seFetchRows->isEnabled());
        frame()->cbFetchOnly->setChecked(true);
    }

    void errorSelectsTheFailingCharacter_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << "select nosuch from dual";
        QTest::newRow("crlf and multi-byte") << "select 'äö€😀' x,\r\n 'ü' y,\r\n nosuch from dual";
        QTest::newRow("lf") << "select 1 x,\n\n  nosuch\n from dual";
    }
    void errorSelectsTheFailingCharacter() {
        QFETCH(QString, text);
        QVERIFY(run(text));
        QVERIFY2(log().startsWith("ORA-00904"), qPrintable(log()));
        QCOMPARE(colour(), clRed);
        QCOMPARE(frame()->reQuerySQL->selectedText(), QStringLiteral("n"));
        int line = -1, col = -1, endLine = -1, endCol = -1;
        frame()->reQuerySQL->getSelection(&line, &col, &endLine, &endCol);
        QCOMPARE(frame()->reQuerySQL->text(line).mid(col, 6), QStringLiteral("nosuch"));
        // the elapsed time is gone; the caret's place may show there once the editor repaints
        QVERIFY(!frame()->StatusBar->currentMessage().startsWith(QStringLiteral("Elapsed")));
        QVERIFY(!frame()->CancelPan->isVisible());
    }

    // Statements far longer than anyone types, pasted and run: the program answers (rows or an
    // ORA error) instead of running out of stack.
    void pastedHugeExpressionRuns() {
        QString text = QStringLiteral("select 1");
        for (int i = 1; i < 18000; ++i)
            text += QStringLiteral("+1");
        text += QStringLiteral(" total from dual");
        QGuiApplication::clipboard()->setText(text);
        frame()->reQuerySQL->clear();
        frame()->reQuerySQL->paste();
        QCOMPARE(frame()->reQuerySQL->text(), text);
        frame()->tbRunQueryClick();
        QVERIFY(QTest::qWaitFor([this] { return !frame()->isRunning(); }, kRunTimeout));
        QVERIFY2(!log().startsWith(QStringLiteral("ORA-")), qPrintable(log().left(200)));
        QCOMPARE(frame()->DataGrid->model()->index(0, 0).data().toString(), QStringLiteral("18000"));

        // deep nesting is refused with an error, not a crash
        QVERIFY(run(QStringLiteral("select ") + QString(20000, QLatin1Char('(')) +
                    QStringLiteral("1") + QString(20000, QLatin1Char(')')) +
                    QStringLiteral(" from dual")));
        QVERIFY2(log().startsWith(QStringLiteral("ORA-")), qPrintable(log().left(200)));
        QVERIFY(!log().startsWith(QStringLiteral("ORA-00600")));
        QCOMPARE(colour(), clRed);
    }

    void cancelStopsALongStatement() {
        TEditFrameF* f = frame();
        f->reQuerySQL->setText("select count(*) from t a, t b, t c, t d, t e");
        f->tbRunQueryClick();
        QVERIFY(f->isRunning());
        QVERIFY(f->CancelPan->isVisible());
        QVERIFY(!f->tbRunQuery->isEnabled());
        // Run is refused while the statement runs.
        f->tbRunQueryClick();
        QTRY_VERIFY(f->StatusBar->currentMessage().startsWith("Elapsed time: 0:00:"));
        dialogs_->answerYesNo(true);
        f->buCancel1Click();
        QCOMPARE(dialogs_->shown().last().text, QStringLiteral("Do you wish cancel execution?"));
        QVERIFY(f->FCancelRequested);
        QTRY_VERIFY_WITH_TIMEOUT(!f->isRunning(), kRunTimeout);
        QVERIFY2(log().startsWith("ORA-01013"), qPrintable(log()));
        QCOMPARE(colour(), clRed);
        QVERIFY(!f->FCancelRequested);
        QVERIFY(f->tbRunQuery->isEnabled());
        // A cancel answered No changes nothing; the next run is unaffected.
        dialogs_->answerYesNo(false);
        f->buCancel1Click();
        QVERIFY(!f->FCancelRequested);
        QVERIFY(run("select count(*) from t"));
        QVERIFY2(matches(log(), "Fetched 1 rows\\. " + kTime), qPrintable(log()));
    }

    void closingWhileRunningWaitsForTheWorker() {
        frame()->reQuerySQL->setText("select count(*) from t a, t b, t c, t d, t e");
        frame()->tbRunQueryClick();
        QTRY_VERIFY(frame()->StatusBar->currentMessage().startsWith("Elapsed time: "));
        QVERIFY(frame()->isRunning());
        form_.reset(); // interrupts and waits
        // The database is usable at once by others.
        QCOMPARE(fx_.scalar("select count(*) from t"), 100);
        form_ = std::make_unique<TEditorForm>();
    }

    void fetchAllQuestion() {
        QVERIFY(run("select id from t order by id"));
        QCOMPARE(frame()->DataGrid->model()->rowCount(), 25);
        QSignalSpy finished(frame(), &TEditFrameF::runFinished);
        // No puts the tick back, which applies fast fetch again.
        dialogs_->answerYesNo(false);
        frame()->cbFetchOnly->setChecked(false);
        QVERIFY(frame()->cbFetchOnly->isChecked());
        QCOMPARE(dialogs_->shown(ScriptedDialogs::Kind::YesNo).size(), 1);
        QCOMPARE(dialogs_->shown().last().text,
                 QStringLiteral("All fetching perhaps require many time and memory. Continue?"));
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, kRunTimeout);
        QCOMPARE(frame()->DataGrid->model()->rowCount(), 25);
        // Yes fetches every row.
        dialogs_->answerYesNo(true);
        frame()->cbFetchOnly->setChecked(false);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, kRunTimeout);
        QVERIFY2(matches(log(), "Fetched 100 rows\\. " + kTime), qPrintable(log()));
        QCOMPARE(frame()->DataGrid->model()->rowCount(), 100);
        QVERIFY(!frame()->DataGrid->model()->canFetchMore(QModelIndex()));
        // The mode and the batch size stay for later runs.
        QVERIFY(run("select id from t where id > 10"));
        QVERIFY2(matches(log(), "Fetched 90 rows\\. " + kTime), qPrintable(log()));
        // Ticking the box again opens the last query again in batches.
        frame()->cbFetchOnly->setChecked(true);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 4, kRunTimeout);
        QVERIFY2(matches(log(), "Fetched 25 rows\\. " + kTime), qPrintable(log()));
        frame()->seFetchRows->setValue(7);
        QVERIFY(run("select id from t"));
        QVERIFY2(matches(log(), "Fetched 7 rows\\. " + kTime), qPrintable(log()));
    }

    void scriptWithAFailingStatement_data() {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void scriptWithAFailingStatement() {
        QFETCH(bool, goOn);
        TEditFrameF* f = frame();
        f->cbAsscript->setChecked(true);
        QVERIFY(!f->btCommit->isEnabled());
        dialogs_->answerYesNo(goOn);
        QVERIFY(run("insert into s values (1);\ninsert into nosuch values (2);\n"
                    "insert into s values (3);\ninsert into nosuch2 values (4);"));
        QCOMPARE(dialogs_->shown(ScriptedDialogs::Kind::YesNo).size(), 1);
        QCOMPARE(dialogs_->shown().last().text,
                 QStringLiteral("Error was raised. Continue executing?"));
        QVERIFY2(matches(log(), "Executing completed with errors \\(" + kSeconds + " sec\\.\\) "),
                 qPrintable(log()));
        QCOMPARE(colour(), clRed);
        // Scripts commit as they go: another session sees their rows.
        QCOMPARE(fx_.scalar("select count(*) from s"), goOn ? 2 : 1);
        QCOMPARE(fx_.scalar("select count(*) from s where id = 3"), goOn ? 1 : 0);
        const QStringList errors = f->FScriptErrors();
        QCOMPARE(errors.size(), goOn ? 4 : 2);
        QVERIFY2(errors[0].startsWith("ORA-00942"), qPrintable(errors[0]));
        QVERIFY(errors[0].endsWith("\r\ninsert into nosuch values (2)"));
        QCOMPARE(errors[1], QStringLiteral(" "));
        if (goOn) QVERIFY(errors[2].endsWith("\r\ninsert into nosuch2 values (4)"));
        QVERIFY(f->pcScriptRuler->isTabVisible(1));
        QCOMPARE(f->pcScriptRuler->currentWidget(), f->tsScriptLog);
        QVERIFY(f->meScriptLog->toPlainText().startsWith("ORA-00942"));
        QVERIFY(f->meScriptLog->toPlainText().contains("\ninsert into nosuch values (2)\n "));
        QVERIFY(!f->GridPanel->isVisible());

        // A clean script: the green summary, and the log tab goes away.
        QVERIFY(run("insert into s values (5);\ndelete from s where id = 5;"));
        QVERIFY2(matches(log(), "Executing complete \\(" + kSeconds + " sec\\.\\) "),
                 qPrintable(log()));
        QCOMPARE(colour(), clGreen);
        QVERIFY(!f->pcScriptRuler->isTabVisible(1));
        // A query is not run as a script.
        QVERIFY(run("select * from s"));
        QCOMPARE(log(), QStringLiteral("Use usual run for this statement "));
        QCOMPARE(colour(), clRed);
        f->cbAsscript->setChecked(false);
        QVERIFY(f->btCommit->isEnabled());
    }

    void commitAndRollback() {
        TEditFrameF* f = frame();
        QVERIFY(run("insert into s values (10)"));
        QVERIFY2(matches(log(), "Affected 1 rows\\. " + kTime), qPrintable(log()));
        QCOMPARE(fx_.scalar("select count(*) from s"), 0); // not committed yet
        dialogs_->answerYesNo(false);
        f->btCommitClick();
        QCOMPARE(fx_.scalar("select count(*) from s"), 0);
        dialogs_->answerYesNo(true);
        f->btCommitClick();
        QCOMPARE(dialogs_->shown().last().text,
                 QStringLiteral("Are you sure to commit transaction?"));
        QVERIFY2(matches(log(), "Commited \\(" + kSeconds + " sec\\.\\)"), qPrintable(log()));
        QCOMPARE(colour(), clGreen);
        QCOMPARE(fx_.scalar("select count(*) from s"), 1);

        QVERIFY(run("update s set id = 11"));
        dialogs_->answerYesNo(true);
        f->btRollbackClick();
        QCOMPARE(dialogs_->shown().last().text,
                 QStringLiteral("Are you sure to rollback transaction?"));
        QVERIFY2(matches(log(), "Rollbacked \\(" + kSeconds + " sec\\.\\)"), qPrintable(log()));
        QCOMPARE(fx_.scalar("select count(*) from s where id = 10"), 1);

        // The next run replaces the session and commits what it left open.
        QVERIFY(run("insert into s values (12)"));
        QCOMPARE(fx_.scalar("select count(*) from s where id = 12"), 0);
        QVERIFY(run("select * from dual"));
        QCOMPARE(fx_.scalar("select count(*) from s where id = 12"), 1);
        // So does closing the window.
        QVERIFY(run("insert into s values (13)"));
        form_.reset();
        QCOMPARE(fx_.scalar("select count(*) from s where id = 13"), 1);
        form_ = std::make_unique<TEditorForm>();
    }

    void withoutTransactionsEachStatementCommits() {
        AppSettings().UseTransactions = false;
        form_ = std::make_unique<TEditorForm>();
        QVERIFY(!frame()->btCommit->isEnabled());
        QVERIFY(run("insert into s values (20)"));
        QCOMPARE(fx_.scalar("select count(*) from s where id = 20"), 1);
    }

    void resultTab() {
        AppSettings().ResultTab = true;
        form_ = std::make_unique<TEditorForm>();
        form_->show();
        TEditFrameF* f = frame();
        QVERIFY(run("select * from t"));
        QVERIFY(f->PageControl1->isTabVisible(f->PageControl1->indexOf(f->tsResultPan)));
        QCOMPARE(f->PageControl1->currentWidget(), f->tsResultPan);
        QVERIFY(f->tsResultPan->isAncestorOf(f->DataGrid));
        f->PageControl1->setCurrentWidget(f->tsQueryPan);
        QVERIFY(run("select nosuch from t"));
        QCOMPARE(colour(), clRed);
        QCOMPARE(f->PageControl1->currentWidget(), f->tsQueryPan);
        QVERIFY(run("delete from s"));
        QVERIFY(!f->PageControl1->isTabVisible(f->PageControl1->indexOf(f->tsResultPan)));
    }

    void defaultQuery() {
        TEditFrameF* f = frame();
        f->reQuerySQL->setText("anything");
        f->tbDefaultQueryClick();
        QCOMPARE(f->reQuerySQL->text(), QString());
        f->FOwnerName = "APP";
        f->FObjectName = "T";
        f->tbDefaultQueryClick();
        QCOMPARE(f->reQuerySQL->text(), QStringLiteral("SELECT * FROM \"APP\".\"T\""));
        // One undo step brings back what was there.
        f->reQuerySQL->undo();
        QCOMPARE(f->reQuerySQL->text(), QString());
        f->reQuerySQL->setText("kept");
        f->FOwnerName.clear();
        f->tbDefaultQueryClick();
        QTest::keyClick(f->reQuerySQL, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f->reQuerySQL->text(), QStringLiteral("kept"));
    }

    void automaticHistory() {
        AppSettings().KeepHistory = true;
        QueryHistoryStore::clear();
        form_ = std::make_unique<TEditorForm>();
        QVERIFY(run("select 1 from dual"));
        QVERIFY(run("select 1 from dual"));
        QVERIFY(run("SELECT 1 FROM DUAL"));
        QVERIFY(run("select 2 from dual\nwhere 1 = 1"));
        // A text carrying a password is never stored.
        QVERIFY(run("alter user app identified by " + fx_.appPassword));
        QCOMPARE(QueryHistoryStore::load(), QStringList({"select 1 from dual", "SELECT 1 FROM DUAL",
                                                         "select 2 from dual\nwhere 1 = 1"}));
        QTreeWidget* lv = frame()->lvHistory;
        QCOMPARE(lv->topLevelItemCount(), 3);

        // Deleting the second entry renumbers the store.
        lv->topLevelItem(1)->setSelected(true);
        QTest::keyClick(lv, Qt::Key_Delete);
        QCOMPARE(QueryHistoryStore::load(),
                 QStringList({"select 1 from dual", "select 2 from dual\nwhere 1 = 1"}));
        {
            auto key = orv::settings::RegKey::open({"QueryHistory"});
            QVERIFY(key);
            QCOMPARE(key->readString("1"), QStringLiteral("select 1 from dual"));
            QCOMPARE(key->readString("2"), QStringLiteral("select 2 from dual\nwhere 1 = 1"));
            QVERIFY(!key->valueExists("3"));
        }
        // Choosing an entry puts it in the editor.
        lv->setCurrentItem(lv->topLevelItem(1));
        QCOMPARE(frame()->reQuerySQL->text(), QStringLiteral("select 2 from dual\nwhere 1 = 1"));

        // A new window reads the entries back in numeric order.
        {
            auto key = orv::settings::RegKey::create({"QueryHistory"});
            for (int i = 3; i <= 10; ++i)
                key.writeString(QString::number(i), QStringLiteral("q%1").arg(i));
        }
        form_ = std::make_unique<TEditorForm>();
        QCOMPARE(frame()->lvHistory->topLevelItemCount(), 10);
        QCOMPARE(frame()->lvHistory->topLevelItem(9)->text(0), QStringLiteral("q10"));

        // Showing the history with an unsaved text adds a row for it, not to the store.
        frame()->reQuerySQL->setText("select 3 from dual");
        QTest::keyClick(frame()->reQuerySQL, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(frame()->HistoryPad->isVisibleTo(form_.get()));
        QCOMPARE(frame()->lvHistory->topLevelItemCount(), 11);
        QCOMPARE(frame()->lvHistory->currentItem()->text(0), QStringLiteral("select 3 from dual"));
        QCOMPARE(QueryHistoryStore::load().size(), 10);
        // Enter in the list goes back to the editor and puts the list away.
        QTest::keyClick(frame()->lvHistory, Qt::Key_Return);
        QVERIFY(!frame()->HistoryPad->isVisibleTo(form_.get()));

        // Clearing removes the key; the next save starts again at "1".
        frame()->spbnClearHistoryClick();
        QCOMPARE(frame()->lvHistory->topLevelItemCount(), 0);
        QVERIFY(!QueryHistoryStore::exists());
        QVERIFY(run("select 4 from dual"));
        auto key = orv::settings::RegKey::open({"QueryHistory"});
        QVERIFY(key);
        QCOMPARE(key->valueNames(), QStringList{"1"});
        QueryHistoryStore::clear();
    }

    // Whatever writes the history (a run, the list saved after a delete, the store itself, an
    // entry left by an earlier version), the settings file never holds the password.
    void historyNeverHoldsPasswords() {
        AppSettings().KeepHistory = true;
        QueryHistoryStore::clear();
        const QString pw = QStringLiteral("Hist_Pw_77");
        auto stored = [] {
            QFile file(orv::settings::openStore()->fileName());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        orv::settings::RegKey::create({"QueryHistory"})
            .writeString("1", "alter user app identified\nby " + pw);
        QVERIFY(stored().contains(pw.toUtf8()));
        form_ = std::make_unique<TEditorForm>();
        QCOMPARE(frame()->lvHistory->topLevelItemCount(), 0);
        QVERIFY(!stored().contains(pw.toUtf8()));

        // No such user: the history takes a text whatever its outcome, and app keeps its password.
        const QStringList secrets = {
            "alter user nobody_here identified /**/ by " + pw,
            "alter user nobody_here identified -- new\nby \"" + pw + "\" account unlock",
            "begin\n  execute immediate 'alter user nobody_here identified by ' || '" + pw +
                "';\nend;",
            "create role r identified by " + pw + " /* not lexed: */ '",
            "connect app/" + pw + "@x",
        };
        for (const QString& text : secrets)
            QVERIFY(run(text));
        QVERIFY(run("select 1 from dual"));
        QVERIFY(run("select 2 from dual"));
        QVERIFY(stored().contains("select 2 from dual"));
        QVERIFY(!stored().contains(pw.toUtf8()));
        QCOMPARE(QueryHistoryStore::load(),
                 QStringList({"select 1 from dual", "select 2 from dual"}));

        // The list shows the unsaved text; deleting an entry saves the list without it.
        QTreeWidget* lv = frame()->lvHistory;
        frame()->reQuerySQL->setText(secrets[0]);
        QTest::keyClick(frame()->reQuerySQL, Qt::Key_H, Qt::ControlModifier);
        QCOMPARE(lv->topLevelItemCount(), 3);
        lv->clearSelection();
        lv->topLevelItem(0)->setSelected(true);
        QTest::keyClick(lv, Qt::Key_Delete);
        QVERIFY(!stored().contains(pw.toUtf8()));
        QCOMPARE(QueryHistoryStore::load(), QStringList{"select 2 from dual"});

        // The store itself refuses them.
        QVERIFY(QueryHistoryStore::rewrite({secrets[1], "select 3 from dual", secrets[2]}));
        QVERIFY(QueryHistoryStore::append(secrets[3]));
        const QByteArray file = stored();
        QVERIFY(file.contains("select 3 from dual"));
        QVERIFY2(!file.contains(pw.toUtf8()), file.constData());
        QueryHistoryStore::clear();
    }

    void manualHistory() {
        AppSettings().KeepHistory = true;
        AppSettings().HistoryKind = 1;
        QueryHistoryStore::clear();
        form_ = std::make_unique<TEditorForm>();
        QVERIFY(run("select 5 from dual"));
        QVERIFY(!QueryHistoryStore::exists());
        frame()->btManualHistoryClick();
        QCOMPARE(dialogs_->messages(),
                 QStringList{"Current query text has been saved in the history list"});
        QCOMPARE(QueryHistoryStore::load(), QStringList{"select 5 from dual"});
        QueryHistoryStore::clear();
    }

    void monitorShowsStatementsOfOtherWindows() {
        TMonitorForm monitor;
        QVERIFY(monitor.reDDL->isReadOnly());
        QVERIFY(monitor.reDDL->text().startsWith("-- Started: "));
        QVERIFY(run("select id\nfrom t where id = 1"));
        QVERIFY(run("alter user app identified by " + fx_.appPassword));
        QTRY_VERIFY(monitor.reDDL->text().contains("-- Statement executed at "));
        QTRY_VERIFY(monitor.reDDL->text().contains("identified by *****"));
        const QString text = monitor.reDDL->text();
        QVERIFY2(text.contains("\n \n/* New SQL...      */ \nselect id\nfrom t where id = 1\n"
                               "-- Statement executed at "),
                 qPrintable(text));
        QVERIFY(!text.contains(fx_.appPassword));
        // Typing does not change it.
        QTest::keyClicks(monitor.reDDL, "xyz");
        QCOMPARE(monitor.reDDL->text(), text);
    }

    void tableDataMode() {
        TOrabase* db = fx_.database();
        for (int id : {1, 2, 3})
            orv::test::exec(*db, QStringLiteral("insert into s values (%1)").arg(id));
        db->commit();
        TEditFrameF* f = frame();
        QWidget* top = form_.get();
        f->FOwnerName = "APP";
        f->FObjectName = "S";
        f->ChangeView(false, "APP", "S");
        QVERIFY(!f->cbViewAsQuery->isChecked());
        QVERIFY(!f->QueryPan->isVisibleTo(top));
        QVERIFY(f->DBNavigator->isVisibleTo(top));
        QCOMPARE(f->DataGrid->model(), f->TableModel);
        QAbstractItemModel* m = f->TableModel;
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(m->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
        // With explicit transactions only moving and refreshing are offered.
        for (const char* name : {"First", "Prior", "Next", "Last", "Refresh"})
            QVERIFY(f->navigatorButton(name)->isVisibleTo(top));
        for (const char* name : {"Insert", "Delete", "Edit", "Post", "Cancel"})
            QVERIFY(!f->navigatorButton(name)->isVisibleTo(top));
        QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!m->setData(m->index(0, 0), "9"));

        AppSettings().UseTransactions = false;
        f->SetNavigatorButtons();
        for (const char* name : {"Insert", "Delete", "Edit", "Post", "Cancel"})
            QVERIFY(f->navigatorButton(name)->isVisibleTo(top));
        // A changed cell is posted and committed at once.
        const int first = m->index(0, 0).data().toInt();
        QVERIFY(m->setData(m->index(0, 0), "10"));
        QCOMPARE(m->index(0, 0).data().toString(), QStringLiteral("10"));
        QCOMPARE(fx_.scalar(QStringLiteral("select count(*) from s where id = %1").arg(first)), 0);
        QCOMPARE(fx_.scalar("select count(*) from s where id = 10"), 1);
        // A new row is sent when posted.
        f->navigatorClick("Insert");
        QCOMPARE(m->rowCount(), 4);
        QVERIFY(m->setData(m->index(3, 0), "20"));
        QCOMPARE(fx_.scalar("select count(*) from s where id = 20"), 0);
        f->navigatorClick("Post");
        QCOMPARE(fx_.scalar("select count(*) from s where id = 20"), 1);
        QCOMPARE(m->rowCount(), 4);
        // Deleting asks first; No keeps the row silently.
        f->DataGrid->setCurrentIndex(m->index(0, 0));
        dialogs_->answerYesNo(false);
        QTest::keyClick(f->DataGrid, Qt::Key_Delete);
        QCOMPARE(dialogs_->shown().last().text,
                 QStringLiteral("Do you really wish delete record?"));
        QCOMPARE(m->rowCount(), 4);
        QCOMPARE(fx_.scalar("select count(*) from s where id = 10"), 1);
        dialogs_->answerYesNo(true);
        QTest::keyClick(f->DataGrid, Qt::Key_Delete);
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(fx_.scalar("select count(*) from s where id = 10"), 0);
        // Without the confirmation setting no question is asked.
        AppSettings().ConfirmDeleteRecords = false;
        f->DataGrid->setCurrentIndex(m->index(0, 0));
        QTest::keyClick(f->DataGrid, Qt::Key_Delete);
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(fx_.scalar("select count(*) from s"), 2);

        // The query view shows the same table through a query.
        f->cbViewAsQuery->click();
        QVERIFY(f->cbViewAsQuery->isChecked());
        QCOMPARE(f->reQuerySQL->text(), QStringLiteral("SELECT  * FROM \"APP\".\"S\""));
        QVERIFY(f->QueryPan->isVisibleTo(top));
        QVERIFY(!f->DBNavigator->isVisibleTo(top));
        QCOMPARE(f->DataGrid->model(), f->ResultModel);
        QCOMPARE(f->DataGrid->model()->rowCount(), 2);
    }

    void fetchingMoreRowsKeepsTheWindowResponsive() {
        TEditFrameF* f = frame();
        f->seFetchRows->setValue(100);
        // The first 100 rows come at once; the next batch scans 100^4 rows and finds none.
        QVERIFY(run("select e.id from t a, t b, t c, t d, t e where a.id + b.id + c.id + d.id "
                    "= 4"));
        QVERIFY2(matches(log(), "Fetched 100 rows\\. " + kTime), qPrintable(log()));
        TQueryModel* model = f->ResultModel;
        QVERIFY(model->canFetchMore(QModelIndex()));
        model->fetchMore(QModelIndex());
        QVERIFY(model->isFetching());
        QVERIFY(!model->canFetchMore(QModelIndex()));
        // The grid still paints the rows it shows while the worker reads.
        QCOMPARE(model->index(99, 0).data().toString(), QStringLiteral("100"));
        int ticks = 0;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start();
        QTRY_VERIFY(ticks >= 5);
        QVERIFY(model->isFetching());
        // Closing the window interrupts the fetch and waits for it.
        form_.reset();
        QCOMPARE(fx_.scalar("select count(*) from t"), 100);
        form_ = std::make_unique<TEditorForm>();
    }

    void explainPlans() {
        TEditFrameF* f = frame();
        auto own = [this](const QString& sql) {
            orv::access::Query q(fx_.database());
            q.setSql(sql);
            q.open();
            return q.eof() ? qint64(-1) : q.asInteger(0);
        };
        auto listed = [f] {
            QStringList ids;
            for (int i = 0; i < f->lvPlanStatement->topLevelItemCount(); ++i)
                ids << f->lvPlanStatement->topLevelItem(i)->text(0);
            ids.sort();
            return ids;
        };
        auto treeLines = [f] {
            QStringList out;
            std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int d) {
                out << QString(d, u'.') + item->text(0);
                for (int k = 0; k < item->childCount(); ++k)
                    walk(item->child(k), d + 1);
            };
            for (int k = 0; k < f->tvPlan->topLevelItemCount(); ++k)
                walk(f->tvPlan->topLevelItem(k), 0);
            return out;
        };
        QCOMPARE(own("select count(*) from all_tables where table_name = 'PLAN_TABLE'"), 0);
        QVERIFY(!f->DataPage->isTabVisible(f->DataPage->indexOf(f->tsPlanView)));

        // The first plan creates APP.plan_table, then lists and shows the plan.
        f->reQuerySQL->setText("select name from t where id = 5");
        dialogs_->answerText("A");
        QTest::keyClick(f->reQuerySQL, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(dialogs_->shown().last().caption, QStringLiteral("Statement name"));
        QCOMPARE(dialogs_->shown().last().text, QStringLiteral("Enter name for this statement:"));
        QCOMPARE(own("select count(*) from all_tables where owner = 'APP' and table_name = "
                     "'PLAN_TABLE'"),
                 1);
        QVERIFY(f->DataPage->isTabVisible(f->DataPage->indexOf(f->tsPlanView)));
        QCOMPARE(f->DataPage->currentWidget(), f->tsPlanView);
        QVERIFY(f->GridPanel->isVisible());
        QCOMPARE(listed(), QStringList{"A"});
        QCOMPARE(ItemImage(f->lvPlanStatement->topLevelItem(0)), 22);
        QStringList a = treeLines();
        QCOMPARE(a.size(), 2);
        QCOMPARE(a[0], QStringLiteral(" SELECT STATEMENT (Optimizer: ALL_ROWS)"));
        QVERIFY2(matches(a[1], R"(\. TABLE ACCESS FULL \(APP\.T\)  Pos = 1 Cost = \d+ Card = 100 )"
                               R"(Bytes = \d+ \(IO_Cost = \d+\))"),
                 qPrintable(a[1]));

        // A second plan with a join and a sort; both names listed.
        f->reQuerySQL->setText("select t.name from t, s where s.id = t.id order by t.name");
        dialogs_->answerText("B");
        f->ToolButton4Click();
        QCOMPARE(listed(), QStringList({"A", "B"}));
        const QStringList b = treeLines();
        QCOMPARE(b.size(), 5); // root, sort, join, two full scans
        QVERIFY2(b[1].startsWith(". SORT ORDER BY  Pos = 1"), qPrintable(b.join('\n')));
        QVERIFY2(b[2].startsWith("..") && b[2].contains("JOIN"), qPrintable(b.join('\n')));
        QVERIFY(b.filter("TABLE ACCESS FULL (APP.T)").size() == 1);
        QVERIFY(b.filter("TABLE ACCESS FULL (APP.S)").size() == 1);

        // Choosing A in the list shows A's tree again.
        QTreeWidgetItem* itemA = f->lvPlanStatement->findItems("A", Qt::MatchExactly).value(0);
        QVERIFY(itemA);
        f->lvPlanStatement->setCurrentItem(itemA);
        QTest::mouseClick(f->lvPlanStatement->viewport(), Qt::LeftButton, {},
                          f->lvPlanStatement->visualItemRect(itemA).center());
        QCOMPARE(treeLines(), a);

        // A failing explain reports in red and leaves list and tree alone.
        f->reQuerySQL->setText("select nosuch from t");
        dialogs_->answerText("C");
        f->ToolButton4Click();
        QVERIFY2(log().startsWith("ORA-00904"), qPrintable(log()));
        QCOMPARE(colour(), clRed);
        QCOMPARE(listed(), QStringList({"A", "B"}));
        QCOMPARE(treeLines(), a);
        // Cancelling the name plans nothing; a blank name plans but is not listed.
        f->reQuerySQL->setText("select id from s");
        dialogs_->cancelText();
        f->ToolButton4Click();
        QCOMPARE(own("select count(*) from plan_table where statement_id is not null and "
                     "trim(statement_id) is null"),
                 0);
        dialogs_->answerText("  ");
        f->ToolButton4Click();
        QCOMPARE(listed(), QStringList({"A", "B"}));
        QCOMPARE(own("select count(*) from plan_table where statement_id = '  '"), 2);

        // Delete in the list removes that plan's rows.
        QTreeWidgetItem* itemB = f->lvPlanStatement->findItems("B", Qt::MatchExactly).value(0);
        f->lvPlanStatement->setCurrentItem(itemB);
        QTest::keyClick(f->lvPlanStatement, Qt::Key_Delete);
        QCOMPARE(listed(), QStringList{"A"});
        QCOMPARE(own("select count(*) from plan_table where statement_id = 'B'"), 0);
        QVERIFY(own("select count(*) from plan_table where statement_id = 'A'") > 0);
        QCOMPARE(f->tvPlan->topLevelItemCount(), 0);

        // Clear Plans empties the plan table and puts the Plan tab away.
        f->spbnClearPlan->click();
        QCOMPARE(own("select count(*) from plan_table"), 0);
        QCOMPARE(f->lvPlanStatement->topLevelItemCount(), 0);
        QVERIFY(!f->DataPage->isTabVisible(f->DataPage->indexOf(f->tsPlanView)));
        // Without the Results tab the Data tab shows beside the plans: the result area stays.
        QVERIFY(f->DataPage->isTabVisible(f->DataPage->indexOf(f->tsDataView)));
        QVERIFY(f->GridPanel->isVisible());
        orv::test::exec(*fx_.database(), "drop table plan_table");
    }

    void mainToolbarFollowsTheActiveFrame() {
        QToolBar bar;
        for (const char* name : {"ebRun", "ebHome", "ebCommit", "ebRollback", "ebHistory",
                                 "ebManualHistory", "ebPlan", "ebGoto", "ebPrintGrid"}) {
            auto* a = bar.addAction(QLatin1String(name));
            a->setObjectName(QLatin1String(name));
        }
        TEditFrameF::setMainToolbar(&bar);
        form_ = std::make_unique<TEditorForm>();
        QVERIFY(!frame()->tbRunQuery->isVisibleTo(form_.get()));
        frame()->BindMainToolbar(true);
        QCOMPARE(TEditFrameF::boundFrame(), frame());
        auto* run = bar.findChild<QAction*>("ebRun");
        QVERIFY(run->isEnabled());
        QVERIFY(bar.findChild<QAction*>("ebPlan")->isEnabled());
        QVERIFY(!bar.findChild<QAction*>("ebHistory")->isEnabled()); // history off
        // The text tools follow the "Editor" tab; printing does not.
        auto* goTo = bar.findChild<QAction*>("ebGoto");
        QVERIFY(goTo->isEnabled());
        frame()->PageControl1->setCurrentIndex(1);
        QVERIFY(!goTo->isEnabled());
        QVERIFY(bar.findChild<QAction*>("ebPrintGrid")->isEnabled());
        frame()->PageControl1->setCurrentIndex(0);
        QVERIFY(goTo->isEnabled());
        frame()->reQuerySQL->setText("select count(*) from t");
        run->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!frame()->isRunning(), kRunTimeout);
        QVERIFY2(matches(log(), "Fetched 1 rows\\. " + kTime), qPrintable(log()));
        frame()->BindMainToolbar(false);
        QVERIFY(!run->isEnabled());
        QCOMPARE(TEditFrameF::boundFrame(), nullptr);

        // Editor windows inside an area: the active one holds the tool bar.
        {
            QMdiArea area;
            area.resize(800, 600);
            area.show();
            QPointer<TEditorForm> one = ShowNewSQLEditor(&area);
            QCOMPARE(one->windowTitle(), QStringLiteral("SQL Editor 2"));
            QVERIFY(one->parentWidget()->isMaximized());
            QVERIFY(!one->EditorFrame->GridPanel->isVisible());
            QPointer<TEditorForm> two = ShowNewSQLEditor(&area);
            QCOMPARE(two->windowTitle(), QStringLiteral("SQL Editor 3"));
            area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(two->parentWidget()));
            QCOMPARE(TEditFrameF::boundFrame(), two->EditorFrame);
            area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(one->parentWidget()));
            QCOMPARE(TEditFrameF::boundFrame(), one->EditorFrame);
            area.closeAllSubWindows();
            QTRY_VERIFY(one.isNull() && two.isNull());
            QCOMPARE(TEditFrameF::boundFrame(), nullptr);
        }
        TEditFrameF::setMainToolbar(nullptr);
    }
};

QTEST_MAIN(TstEditorFrame)
#include "tst_editor_frame.moc"
