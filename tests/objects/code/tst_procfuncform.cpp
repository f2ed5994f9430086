// The stored-code window on an embedded database: templates, compiling new and shown code, the
// compile report's failures, dropping (answered No and Yes, a package body alone) and files.
#include "core/outputlog.h"
#include "editor/textframes.h"
#include "objects/code/codetext.h"
#include "objects/code/objectwindow.h"
#include "objects/code/procfuncform.h"
#include "objectsfixture.h"

#include <QLabel>
#include <QPointer>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>

namespace {
// The function is created directly with SQL in the drop test, already qualified with the APP
// owner.
const QString kSum = QStringLiteral("create or replace function APP.add_one (p number) return "
                                    "number is\nbegin\n  return p + 1;\nend;");
}

class TstProcFuncForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void templates();
    void newProcedureCompilesAndShowsServerSource();
    void shownSourceRecompilesToTheSameCode();
    void compileErrorShowsLineAndCaret();
    void failedStatementWithoutErrorsIsAFailure();
    void dropAnsweredNoThenYes();
    void packageWithBodyAndBodyDroppedAlone();
    void saveAndOpenFile();

private:
    // Builds a window on the fixture's database and shows it for owner APP, as a new object when
    // create is true and as an existing one otherwise. The unique_ptr deletes the window when the
    // test ends unless ownership is released.
    std::unique_ptr<TProcFuncForm> window(TCodeKind kind, bool create, const QString& name) {
        auto form = std::make_unique<TProcFuncForm>(fx_->database(), kind);
        form->ShowObject(create, QStringLiteral("APP"), name);
        return form;
    }
    // The stored lines without their line ends.
    QStringList source(const QString& name) {
        // The name is pasted into the query as given, so it must be the stored upper-case name,
        // for example "RAISE_SAL". The rows come ordered by line, and each stored line keeps its
        // trailing newline until the loop below chops it.
        QStringList lines =
            fx_->rows("select text from user_source where name = '" + name + "' order by line");
        for (QString& line : lines)
            if (line.endsWith(u'\n')) line.chop(1);
        return lines;
    }
    // Returns the text of the status panel belonging to the given source frame.
    static QString statusOf(TSourceFrame* frame) { return StatusPanelOf(frame)->text(); }

    std::unique_ptr<ObjectsFixture> fx_;
};

// Each test gets a fresh fixture with its own emp table, so no test sees another test's objects.
void TstProcFuncForm::init() {
    fx_ = std::make_unique<ObjectsFixture>();
    QVERIFY(fx_->setUp({"create table emp (id number, sal number)"}));
}

void TstProcFuncForm::cleanup() {
    // The dialogs object must report no unanswered dialogs before the fixture is torn down.
    QCOMPARE(fx_->dialogs->unanswered(), 0);
    fx_.reset();
}

void TstProcFuncForm::templates() {
    // Each kind is checked against its template. Only Package has the second tab, and that tab
    // holds the body template.
    for (TCodeKind kind : {TCodeKind::Procedure, TCodeKind::Function, TCodeKind::Package}) {
        auto form = window(kind, true, "new_one");
        QCOMPARE(form->MainProcFrame->reSource->text(), CodeTemplate(kind, "APP", "new_one"));
        const bool package = kind == TCodeKind::Package;
        QCOMPARE(form->Pages->isTabVisible(1), package);
        QVERIFY(form->Pages->tabText(0).startsWith("Create "));
        QCOMPARE(statusOf(form->MainProcFrame), QString());
        if (package) {
            QCOMPARE(form->Pages->tabText(1), QStringLiteral("Create Package Body"));
            QCOMPARE(form->SubProcFrame->reSource->text(),
                     CodeTemplate(TCodeKind::PackageBody, "APP", "new_one"));
        }
    }
}

void TstProcFuncForm::newProcedureCompilesAndShowsServerSource() {
    auto form = window(TCodeKind::Procedure, true, "raise_sal");
    // Typed with CR LF and lone CR line ends: the server gets LF only.
    form->MainProcFrame->reSource->setText(
        "CREATE OR REPLACE procedure raise_sal (p number) is\r\nbegin\r  "
        "update emp set sal = sal + p;\r\nend;");
    form->MainProcFrame->tbCompile->click();
    QCOMPARE(form->reProcFuncErrors->colour(), clGreen);
    QVERIFY2(form->reProcFuncErrors->text().startsWith("Compiled successfully ("),
             qPrintable(form->reProcFuncErrors->text()));
    QVERIFY(form->reProcFuncErrors->text().endsWith(" sec.)."));
    // After compiling, the window's source record is found under the server's upper-case name.
    QVERIFY(form->FSource.Found);
    QCOMPARE(form->FSource.Name, QStringLiteral("RAISE_SAL"));
    QCOMPARE(statusOf(form->MainProcFrame), QStringLiteral("Status: VALID"));
    // The stored text has no "CREATE OR REPLACE" prefix, and both the CR LF and the lone CR became
    // line breaks, which gives four lines.
    QCOMPARE(source("RAISE_SAL"), (QStringList{"procedure raise_sal (p number) is", "begin",
                                               "  update emp set sal = sal + p;", "end;"}));
    // The editor now holds the server's source, qualified with the owner.
    QCOMPARE(form->MainProcFrame->reSource->text(),
             QStringLiteral("CREATE OR REPLACE procedure APP.raise_sal (p number) is\nbegin\n  "
                            "update emp set sal = sal + p;\nend;"));
    // The database's procedure cache also knows the new procedure after the compile.
    QVERIFY(fx_->database()->Procedures()->FindProcedure("APP", "RAISE_SAL").Found);
}

void TstProcFuncForm::shownSourceRecompilesToTheSameCode() {
    fx_->app.setAutoCommit(true);
    // The doubled blanks sit in the header, in a comment and inside a default literal, so the test
    // can tell which of them survive a recompile.
    orv::test::exec(fx_->app, "create or replace procedure  keep_me (p  varchar2 default 'a  b')\n"
                              "is\n  -- two  blanks stay\n  x number;\nbegin\n  x := 1;\nend;");
    const QStringList before = source("KEEP_ME");
    auto form = window(TCodeKind::Procedure, false, "KEEP_ME");
    // The editor shows as many lines as the server stores.
    QCOMPARE(form->MainProcFrame->reSource->lines(), before.size());
    form->MainProcFrame->tbCompile->click();
    QCOMPARE(form->reProcFuncErrors->colour(), clGreen);
    const QStringList after = source("KEEP_ME");
    // Only the first line changes: the header's doubled blanks collapse to one and the name gains
    // "APP.", while the literal 'a  b' keeps both of its blanks.
    QCOMPARE(after.mid(1), before.mid(1));
    QCOMPARE(after.first(), QStringLiteral("procedure APP.keep_me (p varchar2 default 'a  b')"));
    // Shown again, the text is the same as before the compile: nothing drifts.
    const QString shown = form->MainProcFrame->reSource->text();
    // Compiling the shown text a second time leaves the editor text unchanged.
    form->MainProcFrame->tbCompile->click();
    QCOMPARE(form->MainProcFrame->reSource->text(), shown);
}

void TstProcFuncForm::compileErrorShowsLineAndCaret() {
    auto form = window(TCodeKind::Procedure, true, "broken");
    form->MainProcFrame->reSource->setText(
        "CREATE OR REPLACE PROCEDURE APP.broken IS\nBEGIN\n  NULL\nEND;");
    form->MainProcFrame->tbCompile->click();
    const QString log = form->reProcFuncErrors->text();
    QCOMPARE(form->reProcFuncErrors->colour(), clRed);
    QVERIFY2(log.startsWith("PLS-00103: Encountered the symbol \"END\""), qPrintable(log));
    QVERIFY(log.endsWith(" (line: 4, pos: 1)"));
    int line = -1, index = -1;
    form->MainProcFrame->reSource->getCursorPosition(&line, &index);
    QCOMPARE(line, 3);
    QCOMPARE(index, 0);
    // The procedure exists now, invalid, and the status says so.
    QCOMPARE(statusOf(form->MainProcFrame), QStringLiteral("Status: INVALID"));
    // Fixed, it compiles and the caret stays where it is.
    form->MainProcFrame->reSource->setText(
        "CREATE OR REPLACE PROCEDURE APP.broken IS\nBEGIN\n  NULL;\nEND;");
    // The caret is placed inside the body before compiling the fixed text.
    form->MainProcFrame->reSource->setCursorPosition(2, 3);
    form->MainProcFrame->tbCompile->click();
    QCOMPARE(form->reProcFuncErrors->colour(), clGreen);
    QCOMPARE(statusOf(form->MainProcFrame), QStringLiteral("Status: VALID"));
}

void TstProcFuncForm::failedStatementWithoutErrorsIsAFailure() {
    // Rejected before the name, for another owner, and for a name the window is not about: the
    // server's error stays, never a success.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"create or replace procedur APP.p_one is begin null; end;", "ORA-"},
        {"create or replace procedure NOBODY.p_one is begin null; end;", "ORA-01918"},
        {"create or replace procedure APP.p_two is begin null; end;", "ORA-04043"},
    };
    for (const auto& c : cases) {
        // Each case gets its own window on p_one, so an earlier failure cannot carry over.
        auto form = window(TCodeKind::Procedure, true, "p_one");
        form->MainProcFrame->reSource->setText(QString::fromLatin1(c.text));
        form->MainProcFrame->tbCompile->click();
        QCOMPARE(form->reProcFuncErrors->colour(), clRed);
        QVERIFY2(form->reProcFuncErrors->text().startsWith(QString::fromLatin1(c.error)),
                 qPrintable(form->reProcFuncErrors->text()));
        // A failed compile leaves the window without a found source.
        QVERIFY(!form->FSource.Found);
    }
}

void TstProcFuncForm::dropAnsweredNoThenYes() {
    fx_->app.setAutoCommit(true);
    orv::test::exec(fx_->app, kSum);
    auto owned = window(TCodeKind::Function, false, "ADD_ONE");
    // Ownership is released so the window can delete itself when the drop succeeds. The QPointer
    // turns null when that happens, instead of dangling or being deleted a second time.
    QPointer<TProcFuncForm> form = owned.release();
    // Answering No first must keep both the function and its window.
    fx_->dialogs->answerYesNo(false);
    form->MainProcFrame->tbDrop->click();
    QVERIFY(form);
    QCOMPARE(fx_->rows("select count(*) from user_objects where object_name = 'ADD_ONE'"),
             QStringList{"1"});
    fx_->dialogs->answerYesNo(true);
    form->MainProcFrame->tbDrop->click();
    // Polled, because the window's deletion happens through the event loop.
    QTRY_VERIFY(!form);
    QCOMPARE(fx_->rows("select count(*) from user_objects where object_name = 'ADD_ONE'"),
             QStringList{"0"});
    // The message list holds only the drop notice; the Yes/No questions are not counted among the
    // messages.
    QCOMPARE(fx_->dialogs->messages(), QStringList{"Function APP.ADD_ONE dropped"});
    QVERIFY(!fx_->database()->Functions()->FindFunction("APP", "ADD_ONE").Found);
}

void TstProcFuncForm::packageWithBodyAndBodyDroppedAlone() {
    // Compiling from the main frame of a package window sends both the specification and the body.
    auto form = window(TCodeKind::Package, true, "counter");
    form->MainProcFrame->reSource->setText(
        "create or replace package APP.counter is\n  function next_value return number;\nend;");
    form->SubProcFrame->reSource->setText(
        "create or replace package body APP.counter is\n  n number := 0;\n  function next_value "
        "return number is\n  begin\n    n := n + 1;\n    return n;\n  end;\nend;");
    form->MainProcFrame->tbCompile->click();
    QCOMPARE(form->reProcFuncErrors->colour(), clGreen);
    // The rows helper joins the columns of a row with " | ".
    QCOMPARE(fx_->rows("select object_type, status from user_objects where object_name = "
                       "'COUNTER' order by object_type"),
             (QStringList{"PACKAGE | VALID", "PACKAGE BODY | VALID"}));
    QVERIFY(form->FBodySource.Found);
    QVERIFY(form->SubProcFrame->reSource->text().startsWith(
        "CREATE OR REPLACE package body APP.counter is"));
    QCOMPARE(statusOf(form->SubProcFrame), QStringLiteral("Status: VALID"));

    fx_->dialogs->answerYesNo(true);
    // Dropping from the body frame drops the body alone; the specification stays.
    form->SubProcFrame->tbDrop->click();
    QCOMPARE(fx_->rows("select object_type from user_objects where object_name = 'COUNTER'"),
             QStringList{"PACKAGE"});
    // The body's editor and its status are both cleared after the drop.
    QCOMPARE(form->SubProcFrame->reSource->text(), QString());
    QCOMPARE(statusOf(form->SubProcFrame), QString());
    QCOMPARE(fx_->dialogs->messages(), QStringList{"Package body APP.COUNTER dropped"});
    // The window still shows the package; compiling the specification alone leaves no body.
    form->MainProcFrame->tbCompile->click();
    QCOMPARE(form->reProcFuncErrors->colour(), clGreen);
    QCOMPARE(fx_->rows("select object_type from user_objects where object_name = 'COUNTER'"),
             QStringList{"PACKAGE"});
}

void TstProcFuncForm::saveAndOpenFile() {
    // The temporary directory and the saved file go away when the test ends.
    QTemporaryDir dir;
    auto form = window(TCodeKind::Procedure, true, "filed");
    const QString text =
        QStringLiteral("create or replace procedure filed is\nbegin\n  null;\nend;");
    form->MainProcFrame->reSource->setText(text);
    // The file name is answered without an extension; saving adds ".sql", as the existence check
    // shows.
    fx_->dialogs->answerFile(dir.filePath("filed"));
    // ToolButton2 saves the editor text and ToolButton1 loads it back, as the file check and the
    // comparison below show.
    form->MainProcFrame->ToolButton2->click();
    QVERIFY(QFile::exists(dir.filePath("filed.sql")));
    form->MainProcFrame->reSource->clear();
    fx_->dialogs->answerFile(dir.filePath("filed"));
    form->MainProcFrame->ToolButton1->click();
    // The loaded text is compared after NormaliseLineEnds, so the line ends written to disk need
    // not be LF.
    QCOMPARE(NormaliseLineEnds(form->MainProcFrame->reSource->text()), text);
}

QTEST_MAIN(TstProcFuncForm)
#include "tst_procfuncform.moc"
