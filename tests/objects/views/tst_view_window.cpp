// The view window on an embedded database: the wizard, the data page, compile and recreate (a
// failure keeps the old view and its grants), Get DDL and drop.
#include "core/outputlog.h"
#include "editor/editframe.h"
#include "editor/textframes.h"
#include "objects/views/viewform.h"
#include "objects/objectsfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTabWidget>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using namespace objfixture;

// Each test starts from the schema set up in init, and cleanup fails the test unless
// fixtureCleanup returns 0.
class TstViewWindow : public QObject, public ObjectsFixture {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(fixtureInitCase()); }
    void init() {
        fixtureInit();
        // SCOTT's select grant on EMP_V is what changeQuery checks after a replace, to show grants
        // survive.
        QVERIFY(openSchema({"create view app.emp_v as select ename, sal from app.emp",
                            "create user scott identified by x", "grant connect to scott",
                            "grant select on app.emp_v to scott"}));
    }
    // Waits up to 20 seconds per open view window for its data page to stop before the fixture
    // tears the schema down.
    void cleanup() {
        // Data pages may still be fetching.
        for (TViewForm* f : windows<TViewForm>())
            QTRY_VERIFY_WITH_TIMEOUT(!f->ViewDataFrame->isRunning(), 20000);
        QCOMPARE(fixtureCleanup(), 0);
    }
    void cleanupTestCase() { fixtureCleanupCase(); }

    void wizard();
    void wizardRefusalsAndNoColumns();
    void showsView();
    void changeQuery_data();
    void changeQuery();
    void compileRevalidates();
    void drop();

private:
    // Opens through the main window and takes the newest view window, or nullptr when none is
    // open.
    TViewForm* open(const QString& name) {
        main_->OpenObject(QStringLiteral("APP"), name, NodeKind::View, database());
        const QList<TViewForm*> open = windows<TViewForm>();
        return open.isEmpty() ? nullptr : open.last();
    }
    // Both helpers splice the name into the query text and match the dictionary's stored names, so
    // callers pass upper-case names.
    QStringList viewText(const QString& name) {
        return rows("select text from dba_views where owner = 'APP' and view_name = '" + name +
                    "'");
    }
    QStringList status(const QString& name) {
        return rows("select status from dba_objects where owner = 'APP' and object_name = '" +
                    name + "' and object_type = 'VIEW'");
    }
};

void TstViewWindow::wizard() {
    // The true argument opens the form as a create wizard: its create page is current, the data
    // tab hidden and the error pad shown.
    auto* f = show(new TViewForm(database(), true, QStringLiteral("APP"), QString()));
    QCOMPARE(f->Pages->currentWidget(), f->tsCreateView);
    QVERIFY(!f->Pages->isTabVisible(f->Pages->indexOf(f->tsData)));
    QVERIFY(f->ViewErrPad->isVisible());
    QCOMPARE(f->cbOwner->currentText(), QStringLiteral("APP"));
    f->edView->setText(QStringLiteral("DEPT10"));
    f->reCreateColumns->setPlainText(QStringLiteral("NAME, PAY"));
    f->CrViewDDL->reDDL->setText(QStringLiteral("select ename, sal from emp where deptno = 10"));
    // cbCheck asks for WITH CHECK OPTION, which the dictionary records as a constraint of type V;
    // the column list renames ename and sal to NAME and PAY.
    f->cbCheck->click();
    f->spbnCreateView->click();
    QCOMPARE(f->reViewErrors->colour(), clGreen);
    QCOMPARE(viewText("DEPT10"), QStringList{"select ename, sal from emp where deptno = 10"});
    QCOMPARE(rows("select constraint_type from dba_constraints where owner = 'APP' and "
                  "table_name = 'DEPT10'"),
             QStringList{"V"});
    QCOMPARE(rows("select column_name from dba_tab_columns where owner = 'APP' and "
                  "table_name = 'DEPT10' order by column_id"),
             (QStringList{"NAME", "PAY"}));
    // The new view opens in its own window and shows its rows at once; the wizard stays.
    const QList<TViewForm*> views = windows<TViewForm>();
    QCOMPARE(views.size(), 2);
    TViewForm* v = views.last();
    QCOMPARE(v->view().Name, QStringLiteral("DEPT10"));
    QCOMPARE(v->Pages->currentWidget(), v->tsData);
    // The count comes from the fixture's EMP rows for department 10 and is polled because the data
    // page is still fetching.
    QTRY_COMPARE_WITH_TIMEOUT(v->ViewDataFrame->DataGrid->model()->rowCount(), 3, 20000);

    // Read only: the second option.
    f->edView->setText(QStringLiteral("DEPT_RO"));
    f->reCreateColumns->clear();
    f->CrViewDDL->reDDL->setText(QStringLiteral("select * from dept"));
    // cbReadOnly gives WITH READ ONLY, recorded as constraint type O; the column list was cleared,
    // so the view takes dept's own names.
    f->cbReadOnly->click();
    f->spbnCreateView->click();
    QCOMPARE(f->reViewErrors->colour(), clGreen);
    QCOMPARE(rows("select constraint_type from dba_constraints where owner = 'APP' and "
                  "table_name = 'DEPT_RO'"),
             QStringList{"O"});
}

void TstViewWindow::wizardRefusalsAndNoColumns() {
    auto* f = show(new TViewForm(database(), true, QStringLiteral("APP"), QString()));
    f->CrViewDDL->reDDL->setText(QStringLiteral("select job from emp"));
    // No view name is set yet, so the wizard refuses before sending anything and shows its message
    // in red.
    f->spbnCreateView->click();
    QCOMPARE(f->reViewErrors->text(), QStringLiteral("Not defined all CREATE VIEW conditions..."));
    QCOMPARE(f->reViewErrors->colour(), clRed);
    // A server error opens nothing.
    f->edView->setText(QStringLiteral("JOBS"));
    f->CrViewDDL->reDDL->setText(QStringLiteral("select nosuch from emp"));
    f->spbnCreateView->click();
    // The unknown column makes the server fail the create; the text starts with the server's error
    // code and only the wizard window exists.
    QVERIFY(f->reViewErrors->text().startsWith(QLatin1String("ORA-00904")));
    QCOMPARE(windows<TViewForm>().size(), 1);
    // Without a column list the view takes the query's names.
    f->CrViewDDL->reDDL->setText(QStringLiteral("select job from emp"));
    f->spbnCreateView->click();
    QCOMPARE(f->reViewErrors->colour(), clGreen);
    QCOMPARE(rows("select column_name from dba_tab_columns where owner = 'APP' and table_name = "
                  "'JOBS'"),
             QStringList{"JOB"});
}

void TstViewWindow::showsView() {
    // An existing view opens on its data page with the create tab hidden; the error pad shows only
    // on the other pages.
    TViewForm* f = open(QStringLiteral("EMP_V"));
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), "View APP.EMP_V on " + database()->server());
    QVERIFY(!f->Pages->isTabVisible(f->Pages->indexOf(f->tsCreateView)));
    QVERIFY(!f->ViewErrPad->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(f->ViewDataFrame->DataGrid->model()->rowCount(), 6, 20000);
    // The data page queries the whole view by its quoted owner and name.
    QCOMPARE(f->ViewDataFrame->reQuerySQL->text(), QStringLiteral("SELECT * FROM \"APP\".\"EMP_V\""));

    f->Pages->setCurrentWidget(f->tsViewInfo);
    QVERIFY(f->ViewErrPad->isVisible());
    QCOMPARE(f->ledView->text(), QStringLiteral("APP.EMP_V"));
    QCOMPARE(f->ledViewStatus->text(), QStringLiteral("VALID"));
    QCOMPARE(f->lvViewColumns->topLevelItemCount(), 2);
    QCOMPARE(f->lvViewColumns->topLevelItem(1)->text(0), QStringLiteral("SAL"));
    QCOMPARE(f->lvViewColumns->topLevelItem(1)->text(1), QStringLiteral("NUMBER"));

    // The definition label holds the statement head up to the open parenthesis, reColumns the
    // quoted column names, and the editor the stored query text.
    QCOMPARE(f->lDefinition->text(), QStringLiteral("CREATE OR REPLACE VIEW \"APP\".\"EMP_V\" ("));
    QCOMPARE(f->reColumns->toPlainText(), QStringLiteral("\"ENAME\", \"SAL\""));
    QCOMPARE(f->ViewDDL->reDDL->text(), QStringLiteral("select ename, sal from app.emp"));
    // Get DDL brings back the stored text.
    f->ViewDDL->reDDL->setText(QStringLiteral("edited"));
    f->reColumns->setPlainText(QStringLiteral("X"));
    // Get DDL reloads both the query and the column list from the dictionary, dropping the edits.
    f->spbnViewDDL->click();
    QCOMPARE(f->ViewDDL->reDDL->text(), QStringLiteral("select ename, sal from app.emp"));
    QCOMPARE(f->reColumns->toPlainText(), QStringLiteral("\"ENAME\", \"SAL\""));
}

void TstViewWindow::changeQuery_data() {
    QTest::addColumn<bool>("compile");
    // Compile and recreate run through the same script: a failure must leave the stored view alone
    // and a success must keep its grants.
    QTest::newRow("compile") << true;
    QTest::newRow("recreate") << false;
}

void TstViewWindow::changeQuery() {
    QFETCH(bool, compile);
    TViewForm* f = open(QStringLiteral("EMP_V"));
    QVERIFY(f);
    QPushButton* button = compile ? f->spbnCompile : f->spbnRecreate;
    f->Pages->setCurrentWidget(f->tsAlterView);

    // A text that fails leaves the view, its text and its grants as they were.
    f->ViewDDL->reDDL->setText(QStringLiteral("select ename, nosuch from app.emp"));
    // The failing text is rejected with the server's error, and the view's stored text and VALID
    // status are both unchanged.
    button->click();
    QCOMPARE(f->reViewErrors->colour(), clRed);
    QVERIFY(f->reViewErrors->text().startsWith(QLatin1String("ORA-00904")));
    QCOMPARE(viewText("EMP_V"), QStringList{"select ename, sal from app.emp"});
    QCOMPARE(status("EMP_V"), QStringList{"VALID"});
    QCOMPARE(f->ledViewStatus->text(), QStringLiteral("VALID"));
    // The editor keeps what the user typed.
    QCOMPARE(f->ViewDDL->reDDL->text(), QStringLiteral("select ename, nosuch from app.emp"));

    // A good text with a column more replaces it, grants kept.
    f->reColumns->setPlainText(QStringLiteral("\"ENAME\", \"SAL\", \"JOB\""));
    f->ViewDDL->reDDL->setText(QStringLiteral("select ename, sal, job from app.emp"));
    button->click();
    QCOMPARE(f->reViewErrors->colour(), clGreen);
    QCOMPARE(viewText("EMP_V"), QStringList{"select ename, sal, job from app.emp"});
    QCOMPARE(f->ledViewStatus->text(), QStringLiteral("VALID"));
    QCOMPARE(f->lvViewColumns->topLevelItemCount(), 3);
    QCOMPARE(f->reColumns->toPlainText(), QStringLiteral("\"ENAME\", \"SAL\", \"JOB\""));
    QCOMPARE(rows("select grantee||' '||privilege from dba_tab_privs where owner = 'APP' and "
                  "table_name = 'EMP_V'"),
             QStringList{"SCOTT SELECT"});
    // An empty column list takes the query's names.
    f->reColumns->clear();
    f->ViewDDL->reDDL->setText(QStringLiteral("select ename from app.emp"));
    button->click();
    QCOMPARE(f->reViewErrors->colour(), clGreen);
    QCOMPARE(f->reColumns->toPlainText(), QStringLiteral("\"ENAME\""));
}

void TstViewWindow::compileRevalidates() {
    // Dropping the column the new view selects leaves it INVALID in the dictionary.
    run(db_, {"create view app.emp_jobs as select ename, job from app.emp",
              "alter table app.emp drop column job"});
    QCOMPARE(status("EMP_JOBS"), QStringList{"INVALID"});
    TViewForm* f = open(QStringLiteral("EMP_JOBS"));
    QVERIFY(f);
    QCOMPARE(f->ledViewStatus->text(), QStringLiteral("INVALID"));
    f->ViewDDL->reDDL->setText(QStringLiteral("select ename, sal from app.emp"));
    // The column list names ENAME and JOB over a query of ename and sal, so JOB here labels the
    // sal values; compiling with it makes the view VALID again.
    f->reColumns->setPlainText(QStringLiteral("\"ENAME\", \"JOB\""));
    f->spbnCompile->click();
    QCOMPARE(f->reViewErrors->colour(), clGreen);
    QCOMPARE(f->ledViewStatus->text(), QStringLiteral("VALID"));
    QCOMPARE(status("EMP_JOBS"), QStringList{"VALID"});
}

void TstViewWindow::drop() {
    // QPointer turns null once the window is deleted, so the test can tell whether a drop closed
    // it.
    QPointer<TViewForm> f = open(QStringLiteral("EMP_V"));
    QVERIFY(f);
    // Answering No leaves the view in place; the question names the view.
    dialogs_->answerYesNo(false);
    f->spbnDropView->click();
    QCOMPARE(dialogs_->shown().last().text, QStringLiteral("Really drop view EMP_V?"));
    QCOMPARE(viewText("EMP_V").size(), 1);
    // A drop that fails keeps the window.
    run(db_, {"drop view app.emp_v"});
    dialogs_->answerYesNo(true);
    f->spbnDropView->click();
    QVERIFY(f->reViewErrors->text().startsWith(QLatin1String("ORA-00942")));
    // Events are processed so that a pending deletion would have happened before the check.
    QCoreApplication::processEvents();
    QVERIFY(!f.isNull());
    // With the view back, a confirmed drop removes it and the window closes, polled because it may
    // not close at once.
    run(db_, {"create view app.emp_v as select ename from app.emp"});
    dialogs_->answerYesNo(true);
    f->spbnDropView->click();
    QVERIFY(viewText("EMP_V").isEmpty());
    QTRY_VERIFY(f.isNull());
}

QTEST_MAIN(TstViewWindow)
#include "tst_view_window.moc"
