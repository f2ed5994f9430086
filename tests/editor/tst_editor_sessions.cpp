// Two SQL editors on one embedded database, each with its own session: uncommitted changes in
// one never stop the other, nor the program's own session, nor the plans of either.
#include "editor_fixture.h"

#include "core/outputlog.h"
#include "core/settings/settingsstore.h"
#include "core/testing/scripteddialogs.h"
#include "editor/editframe.h"
#include "editor/editorform.h"

#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>

namespace {
constexpr int kRunTimeout = 60000;
} // namespace

class TstEditorSessions : public QObject {
    Q_OBJECT

    EditorFixture fx_;
    std::unique_ptr<ScriptedDialogs> dialogs_;

    // Runs the text in the editor and returns what its output line says.
    static QString run(TEditorForm& form, const QString& text) {
        TEditFrameF* f = form.EditorFrame;
        f->reQuerySQL->setText(text);
        f->tbRunQueryClick();
        if (!QTest::qWaitFor([f] { return !f->isRunning(); }, kRunTimeout)) return "timed out";
        return f->reErrors->text();
    }

    void plan(TEditorForm& form, const QString& text, const QString& name) {
        TEditFrameF* f = form.EditorFrame;
        f->reQuerySQL->setText(text);
        dialogs_->answerText(name);
        f->ToolButton4Click();
    }

    void commit(TEditorForm& form) {
        dialogs_->answerYesNo(true);
        form.EditorFrame->btCommitClick();
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        QVERIFY(fx_.setUp());
        dialogs_ = std::make_unique<ScriptedDialogs>();
        orv::test::exec(*fx_.database(), "create table dropped_meanwhile (n number)");
    }

    void editorsWorkSideBySide() {
        auto a = std::make_unique<TEditorForm>();
        auto b = std::make_unique<TEditorForm>();
        a->show();
        b->show();
        // the first plan makes the plan table (DDL, committed at once)
        plan(*a, "select id from s", "setup");
        a->EditorFrame->spbnClearPlan->click();

        // each inserts into its own table without committing: both go through
        QVERIFY(run(*a, "insert into s values (1)").startsWith("Affected 1 rows"));
        QVERIFY(run(*b, "insert into t values (101, 'row 101')").startsWith("Affected 1 rows"));
        QCOMPARE(fx_.scalar("select count(*) from s"), 0);
        QCOMPARE(fx_.scalar("select count(*) from t"), 100);

        // a plan in A writes plan rows in A's transaction; B goes on writing and reading
        plan(*a, "select name from t where id = 5", "P");
        QCOMPARE(a->EditorFrame->lvPlanStatement->topLevelItemCount(), 1);
        QVERIFY(run(*b, "insert into s values (2)").startsWith("Affected 1 rows"));
        QVERIFY(run(*b, "update t set name = 'b' where id = 1").startsWith("Affected 1 rows"));
        QVERIFY(!run(*b, "select count(*) from plan_table").startsWith("ORA-"));

        // the program's own session drops an object meanwhile (as the schema tree does)
        orv::test::exec(*fx_.database(), "drop table dropped_meanwhile");
        QCOMPARE(fx_.scalar("select count(*) from user_tables where table_name = "
                            "'DROPPED_MEANWHILE'"),
                 0);

        // Clear Plans in A empties the plan table
        a->EditorFrame->spbnClearPlan->click();
        QCOMPARE(dialogs_->unanswered(), 0);
        QCOMPARE(a->EditorFrame->lvPlanStatement->topLevelItemCount(), 0);
        QCOMPARE(fx_.scalar("select count(*) from plan_table"), 0);

        commit(*a);
        commit(*b);
        QCOMPARE(fx_.scalar("select count(*) from s"), 2);
        QCOMPARE(fx_.scalar("select count(*) from t where id = 101 or name = 'b'"), 2);
        QVERIFY(dialogs_->allAnswersUsed());
    }
};

QTEST_MAIN(TstEditorSessions)
#include "tst_editor_sessions.moc"
