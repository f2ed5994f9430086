// The stored-code and trigger windows opened from the main window's tree and menus: a new
// procedure asked for by name, compiled into the tree and dropped with its window; the trigger
// wizard opening the trigger it made.
#include "core/outputlog.h"
#include "editor/textframes.h"
#include "objects/code/procfuncform.h"
#include "objects/objects.h"
#include "objects/triggers/triggerform.h"
#include "objects/triggers/triggerwizard.h"
#include "workspace/workspacefixture.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <Qsci/qsciscintilla.h>

using namespace wsfixture;

namespace {
// Only the direct children of node are searched, and the match is on a prefix of the first column,
// so "APP" finds the first child whose text starts with APP. A null node ends the loop at once and
// yields null.
QTreeWidgetItem* childNamed(QTreeWidgetItem* node, const QString& prefix) {
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->text(0).startsWith(prefix)) return node->child(i);
    return nullptr;
}
} // namespace

class TstCodeWorkspace : public QObject, protected WorkspaceFixture {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(fixtureInitCase());
        RegisterObjectWindows();
    }
    void init() { fixtureInit(); }
    // Every test must leave fixtureCleanup returning 0, or it fails here.
    void cleanup() { QCOMPARE(fixtureCleanup(), 0); }
    void cleanupTestCase() { fixtureCleanupCase(); }

    void newProcedureFromTheTree();
    void triggerWizardOpensTheNewTrigger();

private:
    // Finds the APP node under the first child of the database's root and expands it before
    // looking for the folder among its children. The APP node must exist, which prepare ensures by
    // creating the app user.
    QTreeWidgetItem* folder(const QString& db, const QString& word) {
        QTreeWidgetItem* app = childNamed(root(db)->child(0), "APP");
        app->setExpanded(true);
        return childNamed(app, word);
    }
    // QMdiArea lists sub-windows in creation order by default, so this is the inner widget of the
    // newest window, or null when none is open.
    QWidget* lastWindow() {
        const auto subs = main_->MDIArea->subWindowList();
        return subs.isEmpty() ? nullptr : subs.last()->widget();
    }
    // Creates a database with user app and its emp table, registers it and opens the main window;
    // the returned name is what root, folder and connectAs look it up by.
    QString prepare() {
        const QString db =
            newDatabase({"create user app identified by App_pw1", "grant connect, resource to app",
                         "create table app.emp (id number, sal number)"});
        registerRaw(db);
        openMain();
        return db;
    }
};

void TstCodeWorkspace::newProcedureFromTheTree() {
    const QString db = prepare();
    QVERIFY(connectAs(db, "sys", kPassword));
    main_->tvObjects->setCurrentItem(folder(db, "Procedures"));
    // The answer is queued before the action is triggered, so the name prompt that CreateProc
    // raises receives it.
    dialogs_->answerText("raise_sal");
    main_->CreateProc->trigger();
    // The owner in the caption comes from the APP folder selected in the tree.
    QCOMPARE(dialogs_->shown().last().caption, QStringLiteral("Procedure name (APP)"));
    auto* form = qobject_cast<TProcFuncForm*>(lastWindow());
    QVERIFY(form);
    QVERIFY(form->windowTitle().startsWith("Create Procedure on "));
    QVERIFY(form->MainProcFrame->reSource->text().startsWith(
        "CREATE OR REPLACE PROCEDURE APP.raise_sal \n"));
    form->MainProcFrame->reSource->setText("create or replace procedure APP.raise_sal is\nbegin\n  "
                                           "update app.emp set sal = sal;\nend;");
    form->MainProcFrame->tbCompile->click();
    // Green in the error panel is the sign of a successful compile.
    QCOMPARE(form->reProcFuncErrors->colour(), clGreen);
    QVERIFY(childNamed(folder(db, "Procedures"), "RAISE_SAL"));

    // Dropped, the procedure leaves the tree and its window the main window's area.
    const int windows = int(main_->MDIArea->subWindowList().size());
    dialogs_->answerYesNo(true);
    form->MainProcFrame->tbDrop->click();
    // This is polled, because the window may only disappear once the event loop has run.
    QTRY_COMPARE(int(main_->MDIArea->subWindowList().size()), windows - 1);
    QVERIFY(!childNamed(folder(db, "Procedures"), "RAISE_SAL"));
}

void TstCodeWorkspace::triggerWizardOpensTheNewTrigger() {
    const QString db = prepare();
    QVERIFY(connectAs(db, "sys", kPassword));
    main_->tvObjects->setCurrentItem(folder(db, "Triggers"));
    main_->aCreateTrigger->trigger();
    auto* wizardForm = qobject_cast<TTriggerForm*>(lastWindow());
    QVERIFY(wizardForm);
    TTriggerWizard* w = wizardForm->Wizard;
    // The owner is preset from the APP Triggers folder selected before the wizard opened.
    QCOMPARE(w->cbTriggerOwner->currentText(), QStringLiteral("APP"));
    w->cbParentName->setCurrentText("EMP");
    w->CrTriggerName->setText("emp_bi");
    w->cbInsert->click();
    w->HCreateTrigger->reSource->setText("BEGIN\n  null;\nEND;");
    w->HCreateTrigger->tbCompile->click();
    QCOMPARE(wizardForm->reTriggerErrors->colour(), clGreen);
    // After compiling, a second trigger window becomes the newest one, distinct from the wizard's
    // window.
    auto* shown = qobject_cast<TTriggerForm*>(lastWindow());
    QVERIFY(shown && shown != wizardForm);
    QVERIFY(shown->windowTitle().startsWith("Trigger APP.EMP_BI on "));
    // The triggering event comes from the cbInsert box clicked in the wizard.
    QCOMPARE(shown->ledTriggeringEvent->text(), QStringLiteral("INSERT"));
    QVERIFY(childNamed(folder(db, "Triggers"), "EMP_BI"));
}

QTEST_MAIN(TstCodeWorkspace)
#include "tst_codeworkspace.moc"
