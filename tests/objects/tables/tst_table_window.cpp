// The table window on an embedded database: every page on a sample table, each information,
// alter and structure action with the statement it sends and its outcome, drop, the reorganise
// script, constraints with an exceptions table, and partitions planned, added and dropped.
#include "core/outputlog.h"
#include "editor/editframe.h"
#include "editor/editorform.h"
#include "editor/textframes.h"
#include "objects/common/includelist.h"
#include "objects/common/radiogroup.h"
#include "objects/dependencies/dependencyframe.h"
#include "objects/objectsfixture.h"
#include "objects/tables/constraintspage.h"
#include "objects/tables/partitionsframe.h"
#include "objects/tables/tabledesigner.h"
#include "objects/tables/tableform.h"
#include "objects/tables/tableframe.h"
#include "orv/access/monitor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>
#include <QtTest>
#include <functional>

using namespace objfixture;

namespace {

// Reads column c of the top-level items only, in their list order.
QStringList column(const QTreeWidget* list, int c = 0) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(c);
    return out;
}

// The statements the program sends while it lives; reads and session set-up left out.
class Sent : public QObject {
public:
    // Connects to the process-wide statement monitor, so every statement sent while this object
    // lives is seen, whichever window sends it. The filter tests a trimmed, lower-cased copy; the
    // stored text is the original. Any text starting with "begin" or "declare" is dropped too.
    Sent() {
        connect(orv::access::StatementMonitor::instance(),
                &orv::access::StatementMonitor::statementSent, this,
                [this](const QString& text, const QDateTime&) {
                    const QString t = text.trimmed().toLower();
                    for (const char* skipped : {"select", "alter session", "begin", "declare",
                                                "commit", "rollback"})
                        if (t.startsWith(QLatin1String(skipped))) return;
                    all.append(text);
                });
    }
    // Returns an empty string when nothing was recorded, so a comparison against an expected
    // statement then fails.
    QString last() const { return all.isEmpty() ? QString() : all.last(); }
    QStringList all;
};

} // namespace

class TstTableWindow : public QObject, public ObjectsFixture {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(fixtureInitCase()); }
    // Each test starts from a fresh schema with an index and a trigger on app.emp, so the indexes
    // and triggers pages have rows. The last argument is true only for the two named tests.
    void init() {
        fixtureInit();
        // Tablespace lists are read on DBA connections.
        const QByteArray test = QTest::currentTestFunction();
        QVERIFY(openSchema({"create index app.emp_job on app.emp (job)",
                            "create trigger app.emp_bi before insert on app.emp for each row "
                            "begin null; end;"},
                           test == "alterActions" || test == "partitions"));
    }
    void cleanup() { QCOMPARE(fixtureCleanup(), 0); }
    void cleanupTestCase() { fixtureCleanupCase(); }

    void everyPageOpens();
    void informationActions();
    void alterActions();
    void structure();
    void dropTable();
    void reorganizeScript();
    void constraintsWithExceptions();
    void createEachConstraintKind_data();
    void createEachConstraintKind();
    void partitions();
    void openedFromTree();

private:
    // Opens the table through the main window and takes the newest table window; nullptr when none
    // opened, which each test checks with QVERIFY.
    TTableForm* manage(const QString& table, const QString& owner = QStringLiteral("APP")) {
        main_->OpenObject(owner, table, NodeKind::Table, database());
        const QList<TTableForm*> open = windows<TTableForm>();
        return open.isEmpty() ? nullptr : open.last();
    }
    QString one(const QString& sql) const {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QStringLiteral("<none>") : r.first();
    }
};

// The window opens on the data page with the error pad hidden and the partitions tab hidden, since
// EMP is not partitioned. The pages are then visited one by one.
void TstTableWindow::everyPageOpens() {
    TTableForm* f = manage(QStringLiteral("EMP"));
    QVERIFY(f);
    QCOMPARE(f->windowTitle(), "Table APP.EMP on " + database()->server());
    QCOMPARE(f->PageTable->currentWidget(), f->tsData);
    QVERIFY(!f->TabErrPad->isVisibleTo(f));
    QCOMPARE(f->TabDataFrame->DataGrid->model()->rowCount(), 6);
    QVERIFY(!f->PageTable->isTabVisible(f->PageTable->indexOf(f->tsPartitions)));

    f->PageTable->setCurrentWidget(f->tsInfo);
    // The error pad becomes visible once the information page is current.
    QVERIFY(f->TabErrPad->isVisibleTo(f));
    QCOMPARE(f->ledTable->text(), QStringLiteral("APP.EMP"));
    QCOMPARE(f->ledTablespace->text(), QStringLiteral("USERS"));
    QCOMPARE(f->ledPartitioned->text(), QStringLiteral("N"));
    QCOMPARE(f->ledNumRows->text(), QString()); // never analysed

    f->PageTable->setCurrentWidget(f->tsStructure);
    QTreeWidget* cols = f->StrucFrame->lvAddColumn;
    QCOMPARE(column(cols), (QStringList{"EMPNO", "ENAME", "JOB", "SAL", "DEPTNO"}));
    // In the structure list, column 2 holds the length, 3 the scale and 4 the nullability.
    QCOMPARE(cols->topLevelItem(0)->text(2), QStringLiteral("4"));
    QCOMPARE(cols->topLevelItem(0)->text(4), QStringLiteral("Not Null")); // the key's column
    QCOMPARE(cols->topLevelItem(1)->text(4), QString());
    QCOMPARE(cols->topLevelItem(3)->text(3), QStringLiteral("2"));

    f->PageTable->setCurrentWidget(f->tsTabDDL);
    QVERIFY2(f->TabDDL->reDDL->text().startsWith(QLatin1String("CREATE TABLE \"APP\".\"EMP\"")),
             qPrintable(f->TabDDL->reDDL->text()));

    f->PageTable->setCurrentWidget(f->tsConstraints);
    QTreeWidget* cons = f->ConsPage->lvConstraints;
    QCOMPARE(cons->topLevelItemCount(), 1);
    cons->setCurrentItem(cons->topLevelItem(0));
    QCOMPARE(f->ConsPage->ledType->text(), QStringLiteral("PRIMARY KEY"));
    QCOMPARE(f->ConsPage->ledConsStatus->text(), QStringLiteral("ENABLED"));
    QCOMPARE(column(f->ConsPage->lvConsCols), QStringList{"EMPNO"});
    // The referenced-table button stays disabled for a primary key; createEachConstraintKind shows
    // it enabled for a foreign key.
    QVERIFY(!f->ConsPage->bShowRef->isEnabled());

    f->PageTable->setCurrentWidget(f->tsTriggers);
    QCOMPARE(column(f->lvTriggers), QStringList{"APP.EMP_BI"});
    f->PageTable->setCurrentWidget(f->tsIndexes);
    QVERIFY(column(f->lvIndexes).contains(QStringLiteral("APP.EMP_JOB")));
    f->PageTable->setCurrentWidget(f->tsDeps);
    QVERIFY(f->DepFr->tvDependency->topLevelItemCount() > 0);

    // Double-clicking an index opens its window.
    QVERIFY(selectRow(f->lvIndexes, QStringLiteral("APP.EMP_JOB")));
    // The double-click signal is emitted directly, and the index window joins the MDI area as a
    // second subwindow.
    emit f->lvIndexes->itemDoubleClicked(f->lvIndexes->currentItem(), 0);
    QCOMPARE(main_->MDIArea->subWindowList().size(), 2);
}

// The steps depend on each other. Compute runs first so the row count reads 6, and later choices
// reuse the same form.
void TstTableWindow::informationActions() {
    Sent sent;
    TTableForm* f = manage(QStringLiteral("EMP"));
    QVERIFY(f);
    f->PageTable->setCurrentWidget(f->tsInfo);

    f->spbnAnalyzeTable->click();
    QCOMPARE(sent.last(), QStringLiteral("analyze table \"APP\".\"EMP\" compute statistics"));
    QCOMPARE(f->reTabErrors->colour(), clGreen);
    QCOMPARE(f->ledNumRows->text(), QStringLiteral("6"));
    QVERIFY(!f->ledLastAnalyzed->text().isEmpty());
    QVERIFY(f->ledAvgRowlength->text().toInt() > 0);

    // The estimate-by-rows choice enables the row box and disables the percent box.
    f->rbEstimateRows->click();
    QVERIFY(f->seRows->isEnabled());
    QVERIFY(!f->sePercent->isEnabled());
    f->seRows->setValue(3);
    f->spbnAnalyzeTable->click();
    QCOMPARE(sent.last(), QStringLiteral("analyze table \"APP\".\"EMP\" estimate statistics sample 3 rows"));
    QCOMPARE(f->reTabErrors->colour(), clGreen);

    // Choosing Delete resets the row box to 1. Analysing then clears the shown row count, and the
    // dictionary value becomes null.
    f->rbDelete->click();
    QCOMPARE(f->seRows->value(), 1);
    f->spbnAnalyzeTable->click();
    QCOMPARE(f->ledNumRows->text(), QString());
    QCOMPARE(one("select nvl(to_char(num_rows), 'null') from dba_tables where owner = 'APP' and "
                 "table_name = 'EMP'"),
             QStringLiteral("null"));

    f->rbValidate->click();
    f->spbnAnalyzeTable->click();
    QCOMPARE(sent.last(), QStringLiteral("analyze table \"APP\".\"EMP\" validate structure"));
    QCOMPARE(f->reTabErrors->colour(), clGreen);

    // A comment: blank sends nothing, a quote is doubled.
    const int before = sent.all.size();
    f->edComment->setText(QStringLiteral("   "));
    f->spbnTabComment->click();
    QCOMPARE(sent.all.size(), before);
    f->edComment->setText(QStringLiteral("Staff's list"));
    f->spbnTabComment->click();
    QCOMPARE(sent.last(), QStringLiteral("comment on table \"APP\".\"EMP\" is 'Staff''s list'"));
    QCOMPARE(one("select comments from dba_tab_comments where owner = 'APP' and table_name = 'EMP'"),
             QStringLiteral("Staff's list"));
    QCOMPARE(f->edComment->text(), QStringLiteral("Staff's list"));

    // Truncate asks; No keeps the rows.
    dialogs_->answerYesNo(false);
    f->spbnTruncate->click();
    QCOMPARE(dialogs_->shown().last().text, QStringLiteral("Really truncate table?"));
    QCOMPARE(one("select count(*) from app.emp"), QStringLiteral("6"));
    dialogs_->answerYesNo(true);
    f->cbReuseStorage->setChecked(true);
    f->spbnTruncate->click();
    // Reuse storage keeps the double space of the truncate builder, and the data grid is refreshed
    // to empty.
    QCOMPARE(sent.last(), QStringLiteral("truncate table \"APP\".\"EMP\"  reuse storage"));
    QCOMPARE(one("select count(*) from app.emp"), QStringLiteral("0"));
    QCOMPARE(f->TabDataFrame->DataGrid->model()->rowCount(), 0);
}

void TstTableWindow::alterActions() {
    Sent sent;
    TTableForm* f = manage(QStringLiteral("EMP"));
    QVERIFY(f);
    f->PageTable->setCurrentWidget(f->tsAlterTable);

    // Move needs a tablespace.
    f->spbnMove->click();
    QCOMPARE(f->reTabErrors->text(), QStringLiteral("Select necessary tablespace "));
    QCOMPARE(f->reTabErrors->colour(), clRed);

    // Each step runs an action and names the statement it should send. It may also give a
    // dictionary query and its expected answer, joined by "|".
    struct Step {
        const char* what;
        std::function<void()> act;
        QString statement;
        QString check; // a query and its answer, "query|answer"
    };
    const QString dict = "from dba_tables where owner = 'APP' and table_name = 'EMP'";
    // The order matters: move precedes the logging and cache steps, and the cache step precedes
    // nocache, which undoes it.
    const Step steps[] = {
        {"allocate without size",
         [f] {
             f->seAlloc->setValue(0);
             f->spbnAlloc->click();
         },
         "alter table \"APP\".\"EMP\" allocate extent", {}},
        {"allocate with size",
         [f] {
             f->seAlloc->setValue(65536);
             f->spbnAlloc->click();
         },
         "alter table \"APP\".\"EMP\" allocate extent (size 65536)", {}},
        {"deallocate keep",
         [f] {
             f->cbKeep->setChecked(true);
             f->seDealloc->setValue(8);
             f->cbKM->setCurrentText(QStringLiteral("K"));
             f->spbnDealloc->click();
         },
         "alter table \"APP\".\"EMP\" deallocate unused keep 8 K", {}},
        {"move",
         [f] {
             QVERIFY(selectRow(f->lvMoveTablespace, QStringLiteral("SYSAUX")));
             f->spbnMove->click();
         },
         "alter table \"APP\".\"EMP\" move tablespace \"SYSAUX\"", "select tablespace_name " + dict + "|SYSAUX"},
        {"nologging",
         [f] {
             f->rbAlterNologging->setChecked(true);
             f->spbnAlterLogging->click();
         },
         "alter table \"APP\".\"EMP\" nologging", "select logging " + dict + "|NO"},
        {"cache",
         [f] {
             f->rbAlterCache->setChecked(true);
             f->spbnAltercache->click();
         },
         "alter table \"APP\".\"EMP\" cache", "select trim(cache) " + dict + "|Y"},
        {"nocache",
         [f] {
             f->rbAlterNocache->setChecked(true);
             f->spbnAltercache->click();
         },
         "alter table \"APP\".\"EMP\" nocache", "select trim(cache) " + dict + "|N"},
    };
    for (const Step& s : steps) {
        // Resetting the pad to black before each action means the green check proves that this
        // step succeeded, not an earlier one.
        f->reTabErrors->write(QStringLiteral("-"), clBlack);
        s.act();
        QVERIFY2(f->reTabErrors->colour() == clGreen,
                 qPrintable(QLatin1String(s.what) + ": " + f->reTabErrors->text()));
        QCOMPARE(sent.last(), s.statement);
        if (!s.check.isEmpty())
            QCOMPARE(one(s.check.section('|', 0, 0)), s.check.section('|', 1));
    }
    // The information fields were refreshed by the move and the logging change.
    QCOMPARE(f->ledTablespace->text(), QStringLiteral("SYSAUX"));
    QCOMPARE(f->ledLogging->text(), QStringLiteral("N"));
    // The rows came along with the move.
    QCOMPARE(one("select count(*) from app.emp"), QStringLiteral("6"));

    // Rename: a blank name is refused; then the window follows the table.
    f->edRename->setText(QStringLiteral("  "));
    f->spbnRename->click();
    QCOMPARE(f->reTabErrors->text(), QStringLiteral("Not specified new table name"));
    // The name is trimmed before use, and the input box is cleared after a successful rename. The
    // window's title field then shows the new name.
    f->edRename->setText(QStringLiteral(" EMP2 "));
    f->spbnRename->click();
    QCOMPARE(sent.last(), QStringLiteral("alter table \"APP\".\"EMP\" rename to \"EMP2\""));
    QCOMPARE(f->reTabErrors->colour(), clGreen);
    QCOMPARE(f->ledTable->text(), QStringLiteral("APP.EMP2"));
    QCOMPARE(f->edRename->text(), QString());
    QCOMPARE(one("select count(*) from app.emp2"), QStringLiteral("6"));
    // A name in use: the error stays, the window keeps its table.
    f->edRename->setText(QStringLiteral("DEPT"));
    f->spbnRename->click();
    QCOMPARE(f->reTabErrors->colour(), clRed);
    QVERIFY(f->reTabErrors->text().startsWith(QLatin1String("ORA-00955")));
    QCOMPARE(f->ledTable->text(), QStringLiteral("APP.EMP2"));
}

void TstTableWindow::structure() {
    // The columns are added before the window opens, so the list shows the stored default
    // undoubled as O'Brien in column 5.
    run(db_, {"alter table app.emp add (note clob, who varchar2(20) default 'O''Brien')"});
    Sent sent;
    TTableForm* f = manage(QStringLiteral("EMP"));
    QVERIFY(f);
    f->PageTable->setCurrentWidget(f->tsStructure);
    TTableFrameF* s = f->StrucFrame;
    QVERIFY(selectRow(s->lvAddColumn, QStringLiteral("WHO")));
    QCOMPARE(s->lvAddColumn->currentItem()->text(5), QStringLiteral("O'Brien"));

    // Add: the statement, the comment after it, the row and the data kept.
    s->edFieldName->setText(QStringLiteral("COMM"));
    s->cbFieldType->setEditText(QStringLiteral("NUMBER"));
    s->seFieldLength->setValue(7);
    s->seFieldScale->setValue(2);
    s->ledDefault->setText(QStringLiteral("0"));
    s->cbNotNullable->setChecked(true);
    s->meComment->setPlainText(QStringLiteral("bonus"));
    s->spbnAddModify->click();
    QVERIFY2(f->reTabErrors->colour() == clGreen, qPrintable(f->reTabErrors->text()));
    // The add is looked for anywhere in the list because the comment statement is sent after it.
    QVERIFY(sent.all.contains(QStringLiteral(
        "alter table \"APP\".\"EMP\" add (\"COMM\" NUMBER(7,2) DEFAULT 0 CONSTRAINT NN_COMM NOT NULL )")));
    QCOMPARE(sent.last(), QStringLiteral("COMMENT ON COLUMN \"APP\".\"EMP\".\"COMM\" IS 'bonus'"));
    QCOMPARE(one("select nullable||' '||data_precision||' '||data_scale from dba_tab_columns where "
                 "owner = 'APP' and table_name = 'EMP' and column_name = 'COMM'"),
             QStringLiteral("N 7 2"));
    // Adding NOT NULL with DEFAULT 0 filled the default into all six existing rows.
    QCOMPARE(one("select count(*) from app.emp where comm = 0"), QStringLiteral("6"));
    QVERIFY(selectRow(s->lvAddColumn, QStringLiteral("COMM")));
    QCOMPARE(s->lvAddColumn->currentItem()->text(4), QStringLiteral("Not Null"));
    QCOMPARE(s->lvAddColumn->currentItem()->text(6), QStringLiteral("bonus"));

    // Modify: widening keeps the data; the NOT NULL the column has is not stated again.
    s->GetItemInfo(s->lvAddColumn->currentItem());
    s->seFieldLength->setValue(9);
    s->meComment->clear();
    s->spbnAddModify->click();
    QCOMPARE(sent.last(), QStringLiteral("alter table \"APP\".\"EMP\" modify (\"COMM\" NUMBER(9,2) DEFAULT 0)"));
    QCOMPARE(f->reTabErrors->colour(), clGreen);
    // Narrowing a column that holds values: the server's refusal in red.
    QVERIFY(selectRow(s->lvAddColumn, QStringLiteral("ENAME")));
    s->GetItemInfo(s->lvAddColumn->currentItem());
    s->seFieldLength->setValue(2);
    s->spbnAddModify->click();
    QCOMPARE(f->reTabErrors->colour(), clRed);
    QVERIFY2(f->reTabErrors->text().startsWith(QLatin1String("ORA-01441")), qPrintable(f->reTabErrors->text()));

    // A LOB column is not modified: a red note, nothing sent.
    const int before = sent.all.size();
    // The pad is set to green first, so the red that follows comes from the LOB refusal itself.
    f->reTabErrors->write(QStringLiteral("earlier"), clGreen);
    QVERIFY(selectRow(s->lvAddColumn, QStringLiteral("NOTE")));
    s->GetItemInfo(s->lvAddColumn->currentItem());
    s->meComment->setPlainText(QStringLiteral("x"));
    s->spbnAddModify->click();
    QCOMPARE(sent.all.size(), before);
    QCOMPARE(f->reTabErrors->colour(), clRed);
    QCOMPARE(f->reTabErrors->text(), QStringLiteral("LOB columns cannot be modified here"));

    // Drop asks; No keeps the column.
    QVERIFY(selectRow(s->lvAddColumn, QStringLiteral("SAL")));
    dialogs_->answerYesNo(false);
    s->spbnDropColumn->click();
    QCOMPARE(dialogs_->shown().last().text, QStringLiteral("Really drop column SAL?"));
    QCOMPARE(sent.all.size(), before);
    QVERIFY(column(s->lvAddColumn).contains(QStringLiteral("SAL")));
    dialogs_->answerYesNo(true);
    s->spbnDropColumn->click();
    QCOMPARE(sent.last(), QStringLiteral("alter table \"APP\".\"EMP\" drop column \"SAL\""));
    QVERIFY(!column(s->lvAddColumn).contains(QStringLiteral("SAL")));
    QCOMPARE(one("select count(*) from dba_tab_columns where owner = 'APP' and table_name = 'EMP' "
                 "and column_name = 'SAL'"),
             QStringLiteral("0"));
}

void TstTableWindow::dropTable() {
    // The foreign key from EMP to DEPT makes the plain drop fail with ORA-02449.
    run(db_, {"alter table app.emp add constraint emp_dept_fk foreign key (deptno) references "
              "app.dept (deptno)"});
    Sent sent;
    // QPointer becomes null once the window is deleted, which shows whether the drop closed it.
    QPointer<TTableForm> f = manage(QStringLiteral("DEPT"));
    QVERIFY(f);
    dialogs_->answerYesNo(false);
    f->spbnDropTable->click();
    QCOMPARE(dialogs_->shown().last().text, QStringLiteral("Really drop table DEPT?"));
    QVERIFY(sent.all.isEmpty());
    // Referenced by a foreign key: the error stays and so does the window.
    dialogs_->answerYesNo(true);
    f->spbnDropTable->click();
    QCOMPARE(sent.last(), QStringLiteral("DROP TABLE \"APP\".\"DEPT\" "));
    QCOMPARE(f->reTabErrors->colour(), clRed);
    QVERIFY(f->reTabErrors->text().startsWith(QLatin1String("ORA-02449")));
    QVERIFY(!f.isNull());
    dialogs_->answerYesNo(true);
    f->cbDropCascade->setChecked(true);
    f->spbnDropTable->click();
    QCOMPARE(sent.last(), QStringLiteral("DROP TABLE \"APP\".\"DEPT\"  cascade constraints"));
    QCOMPARE(one("select count(*) from dba_tables where owner = 'APP' and table_name = 'DEPT'"),
             QStringLiteral("0"));
    // The window closes after the click returns, so the check waits for the event loop.
    QTRY_VERIFY(f.isNull());
}

// The script goes to a new editor window with "as script" checked, and the DDL shown on the DDL
// page is embedded in it with a trailing ";".
void TstTableWindow::reorganizeScript() {
    TTableForm* f = manage(QStringLiteral("DEPT"));
    QVERIFY(f);
    f->PageTable->setCurrentWidget(f->tsTabDDL);
    const QString ddl = f->TabDDL->reDDL->text();
    QVERIFY(!ddl.isEmpty());
    f->spbnReorgTable->click();
    const QList<TEditorForm*> editors = windows<TEditorForm>();
    QCOMPARE(editors.size(), 1);
    TEditFrameF* e = editors.first()->EditorFrame;
    QVERIFY(e->cbAsscript->isChecked());
    const QString script = e->reQuerySQL->text();
    QVERIFY(script.startsWith("CREATE TABLE \"APP\".\"DEPT_NEW\" AS (SELECT * FROM \"APP\".\"DEPT\");\r\n\r\n"
                              "DROP TABLE \"APP\".\"DEPT\" CASCADE CONSTRAINTS;\r\n\r\n" + ddl + ";"));
    QVERIFY(script.endsWith("\r\n-- DROP TABLE \"APP\".\"DEPT_NEW\" CASCADE CONSTRAINTS;"));
    // Nothing ran.
    QCOMPARE(one("select count(*) from dba_tables where table_name = 'DEPT_NEW'"), QStringLiteral("0"));
}

void TstTableWindow::constraintsWithExceptions() {
    Sent sent;
    TTableForm* f = manage(QStringLiteral("EMP"));
    QVERIFY(f);
    f->PageTable->setCurrentWidget(f->tsConstraints);
    TConstraintsPage* c = f->ConsPage;
    // A check that three of the six rows break, created disabled.
    c->pcConstraints->setCurrentWidget(c->tsAddConstraint);
    c->ledConsName->setText(QStringLiteral("EMP_SAL_CK"));
    // Index 2 of the type group is the check kind, as the statement below shows.
    c->rgConstype->setItemIndex(2);
    c->mCondition->setPlainText(QStringLiteral("sal < 1300"));
    QVERIFY(c->ConsColumns->select(QStringLiteral("SAL")));
    c->ConsColumns->toggleSelected();
    c->rbDisable->setChecked(true);
    c->spbnCreateCons->click();
    QCOMPARE(sent.last(), QStringLiteral(" alter table \"APP\".\"EMP\" add constraint \"EMP_SAL_CK\" check (sal < 1300) disable"));
    QCOMPARE(f->reTabErrors->colour(), clGreen);
    QVERIFY(selectRow(c->lvConstraints, QStringLiteral("EMP_SAL_CK")));
    QCOMPARE(c->ledConsStatus->text(), QStringLiteral("DISABLED"));

    // Enable into an exceptions table that is not there: asked, made, filled, and shown.
    c->pcConstraints->setCurrentWidget(c->tsModifyConstraints);
    // Enabling with exceptions enables the table name box and disables cascade.
    c->rbEnaEx->setChecked(true);
    QVERIFY(c->edEx->isEnabled());
    QVERIFY(!c->cbCascade->isEnabled());
    // With no owner given, the table is taken in APP, the schema the window belongs to.
    c->edEx->setText(QStringLiteral("exceptions"));
    dialogs_->answerYesNo(true);
    c->spbnDisEnaCons->click();
    QCOMPARE(dialogs_->shown().last().text, QStringLiteral("Exceptions table not exists. Create?"));
    QCOMPARE(sent.last(), QStringLiteral("alter table \"APP\".\"EMP\" enable constraint \"EMP_SAL_CK\" "
                                         "exceptions into \"APP\".\"EXCEPTIONS\""));
    // The enable fails with ORA-02293, but the offending rows have already been recorded in the
    // new table.
    QCOMPARE(f->reTabErrors->colour(), clRed);
    QVERIFY(f->reTabErrors->text().startsWith(QLatin1String("ORA-02293")));
    const QString offending = "select count(*) from app.exceptions x, app.emp e where x.row_id = "
                              "e.rowid and x.constraint = 'EMP_SAL_CK' and e.sal >= 1300";
    QCOMPARE(one("select count(*) from app.exceptions"), QStringLiteral("3"));
    QCOMPARE(one(offending), QStringLiteral("3"));
    const QList<TEditorForm*> editors = windows<TEditorForm>();
    QCOMPARE(editors.size(), 1);
    QCOMPARE(editors.first()->EditorFrame->reQuerySQL->text(),
             QStringLiteral("SELECT * FROM \"APP\".\"EXCEPTIONS\""));
    // The editor runs the SELECT on the exceptions table and fills its grid later, hence the
    // waiting compare.
    QTRY_COMPARE(editors.first()->EditorFrame->DataGrid->model()->rowCount(), 3);
    const TEditFrameF* results = editors.first()->EditorFrame;
    QVERIFY(!results->DataPage->isTabVisible(results->DataPage->indexOf(results->tsLogMiner)));

    // Again with the table there: emptied first, not asked, the same three rows.
    run(db_, {"update app.emp set sal = 1000 where sal = 1500"});
    c->spbnDisEnaCons->click();
    QCOMPARE(one("select count(*) from app.exceptions"), QStringLiteral("2"));
    QVERIFY(sent.all.contains(QStringLiteral("truncate table \"APP\".\"EXCEPTIONS\"")));

    // A table of another layout is never emptied.
    c->edEx->setText(QStringLiteral("app.dept"));
    c->spbnDisEnaCons->click();
    QCOMPARE(f->reTabErrors->colour(), clRed);
    QCOMPARE(f->reTabErrors->text(), QStringLiteral("Table APP.DEPT is not an exceptions table"));
    QCOMPARE(one("select count(*) from app.dept"), QStringLiteral("2"));

    // Enable novalidate leaves the rows as they are; disable again.
    QVERIFY(selectRow(c->lvConstraints, QStringLiteral("EMP_SAL_CK")));
    // Novalidate enables the constraint without checking the rows, so the dictionary shows ENABLED
    // NOT VALIDATED.
    c->rbEnaNoval->setChecked(true);
    c->spbnDisEnaCons->click();
    QCOMPARE(sent.last(), QStringLiteral("alter table \"APP\".\"EMP\" enable novalidate constraint \"EMP_SAL_CK\""));
    QCOMPARE(one("select status||' '||validated from dba_constraints where constraint_name = 'EMP_SAL_CK'"),
             QStringLiteral("ENABLED NOT VALIDATED"));
    c->rbDisCons->setChecked(true);
    c->spbnDisEnaCons->click();
    QCOMPARE(sent.last(), QStringLiteral("alter table \"APP\".\"EMP\" disable constraint \"EMP_SAL_CK\""));
    QCOMPARE(one("select status from dba_constraints where constraint_name = 'EMP_SAL_CK'"),
             QStringLiteral("DISABLED"));

    // Drop asks nothing.
    QVERIFY(selectRow(c->lvConstraints, QStringLiteral("EMP_SAL_CK")));
    // Dropping a constraint asks no question, and the constraint list is refreshed without it.
    c->spbnDropCons->click();
    QCOMPARE(sent.last(), QStringLiteral("alter table \"APP\".\"EMP\" drop constraint \"EMP_SAL_CK\""));
    QVERIFY(!column(c->lvConstraints).contains(QStringLiteral("EMP_SAL_CK")));
}

void TstTableWindow::createEachConstraintKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("type");
    // The columns are picked JOB then ENAME; the test then moves JOB to the top, so the statement
    // lists JOB first.
    QTest::newRow("unique, moved first")
        << 1 << QStringList{"JOB", "ENAME"}
        << " alter table \"APP\".\"EMP\" add constraint \"C1\" unique (\"JOB\",\"ENAME\")" << "U";
    QTest::newRow("check")
        << 2 << QStringList{"SAL"}
        << " alter table \"APP\".\"EMP\" add constraint \"C1\" check (sal > 0)" << "C";
    QTest::newRow("foreign key")
        << 3 << QStringList{"DEPTNO"}
        << " alter table \"APP\".\"EMP\" add constraint \"C1\" foreign key (\"DEPTNO\") references "
           "\"APP\".\"DEPT\"(\"DEPTNO\")"
        << "R";
    // Run last among the rows; the test first drops EMP's existing primary key, as a table can
    // have only one.
    QTest::newRow("primary key after the old one goes")
        << 0 << QStringList{"ENAME"}
        << " alter table \"APP\".\"EMP\" add constraint \"C1\" primary key (\"ENAME\")" << "P";
}

void TstTableWindow::createEachConstraintKind() {
    QFETCH(int, kind);
    QFETCH(QStringList, columns);
    QFETCH(QString, statement);
    QFETCH(QString, type);
    if (kind == 0)
        run(db_, {"alter table app.emp drop constraint " +
                  one("select constraint_name from dba_constraints where owner = 'APP' and "
                      "table_name = 'EMP' and constraint_type = 'P'")});
    Sent sent;
    TTableForm* f = manage(QStringLiteral("EMP"));
    QVERIFY(f);
    TConstraintsPage* c = f->ConsPage;
    c->pcConstraints->setCurrentWidget(c->tsAddConstraint);
    // Nothing chosen yet.
    c->spbnCreateCons->click();
    QCOMPARE(f->reTabErrors->text(), QStringLiteral("Not defined column(s) for constraint "));
    c->ledConsName->setText(QStringLiteral("C1"));
    c->rgConstype->setItemIndex(kind);
    c->mCondition->setPlainText(QStringLiteral("sal > 0"));
    for (const QString& col : columns) {
        QVERIFY(c->ConsColumns->select(col));
        c->ConsColumns->toggleSelected();
    }
    // The last chosen column goes first.
    if (columns.size() > 1) {
        QVERIFY(c->ConsColumns->select(columns.first()));
        // tbUp moves the current column up one place per click until it reaches index 0.
        while (c->ConsColumns->list->indexOfTopLevelItem(c->ConsColumns->list->currentItem()) > 0)
            c->ConsColumns->tbUp->click();
    }
    // A foreign key is refused first for lacking a reference table, then for lacking reference
    // columns. Double-clicking DEPTNO in the reference list supplies that column.
    if (kind == 3) {
        c->spbnCreateCons->click();
        QCOMPARE(f->reTabErrors->text(), QStringLiteral("Not define reference table. "));
        QVERIFY(selectRow(c->lvRefTable, QStringLiteral("APP.DEPT")));
        QCOMPARE(column(c->RefColumns->list, 1), (QStringList{"DEPTNO", "DNAME"}));
        c->spbnCreateCons->click();
        QCOMPARE(f->reTabErrors->text(), QStringLiteral("Not defined all references conditions. "));
        QVERIFY(c->RefColumns->select(QStringLiteral("DEPTNO")));
        emit c->RefColumns->list->itemDoubleClicked(c->RefColumns->list->currentItem(), 0);
    }
    c->spbnCreateCons->click();
    QCOMPARE(f->reTabErrors->colour(), clGreen);
    QCOMPARE(sent.last(), statement);
    QCOMPARE(one("select constraint_type from dba_constraints where owner = 'APP' and "
                 "constraint_name = 'C1'"),
             type);
    QVERIFY(column(c->lvConstraints).contains(QStringLiteral("C1")));
    // The details of a foreign key enable the referenced-table button, which opens DEPT in a new
    // table window.
    if (kind == 3) {
        // The referenced table opens from the details.
        QVERIFY(selectRow(c->lvConstraints, QStringLiteral("C1")));
        QVERIFY(c->bShowRef->isEnabled());
        c->bShowRef->click();
        QCOMPARE(windows<TTableForm>().last()->tableName(), QStringLiteral("DEPT"));
    }
}

// Range partitions are planned in the designer. The same name added twice gives one entry, and P2
// has no tablespace after the selection is cleared.
void TstTableWindow::partitions() {
    // Planned in the designer, then created.
    auto* d = show(new TTableDesigner(database(), QStringLiteral("APP")));
    d->edTableName->setText(QStringLiteral("SALES"));
    d->TabFrame->appendRow(RowFromEditor("ID", "NUMBER", 10, 0, false, "", ""));
    d->TabFrame->appendRow(RowFromEditor("AMOUNT", "NUMBER", 10, 2, false, "", ""));
    TPartitionsF* plan = d->CrPartFrame;
    plan->ledPartitionName->setText(QStringLiteral("P1"));
    plan->spbnAddModify->click();
    QCOMPARE(d->reTabErrors->text(), QStringLiteral("Not specified partition name or column(s). "));
    plan->ledPartitionColumns->setText(QStringLiteral("ID"));
    plan->spbnAddModify->click();
    QCOMPARE(d->reTabErrors->text(), QStringLiteral("Not specified value for range partition. "));
    plan->ledValue->setText(QStringLiteral("100"));
    QVERIFY(selectRow(plan->lvPartTablespace, QStringLiteral("USERS")));
    plan->spbnAddModify->click();
    plan->spbnAddModify->click(); // the same name again adds nothing
    plan->ledPartitionName->setText(QStringLiteral("P2"));
    plan->ledValue->setText(QStringLiteral("200"));
    plan->lvPartTablespace->clearSelection();
    plan->spbnAddModify->click();
    QCOMPARE(column(plan->lvPartitions), (QStringList{"P1", "P2"}));
    // The DDL is rendered with "\n" line breaks and the partition lines from PartitionClause.
    d->spbnShowSQL->click();
    QVERIFY2(d->CrTabDDL->reDDL->text().contains(
                 "  PARTITION BY RANGE(ID) (\n    PARTITION \"P1\" VALUES LESS THAN (100) "
                 "TABLESPACE \"USERS\",\n    PARTITION \"P2\" VALUES LESS THAN (200) \n  )"),
             qPrintable(d->CrTabDDL->reDDL->text()));
    d->PageTable->setCurrentWidget(d->tsCreateTable);
    d->spbnCreateTable->click();
    QCOMPARE(d->reTabErrors->colour(), clGreen);
    // The value 50 falls in P1 and 150 in P2, which matters when P2 is dropped.
    run(db_, {"insert into app.sales values (50, 1)", "insert into app.sales values (150, 2)"});

    // Managed: the partitions page, add and drop with the question.
    Sent sent;
    TTableForm* f = manage(QStringLiteral("SALES"));
    QVERIFY(f);
    // The partitions tab is visible for a partitioned table, and the column is shown quoted as
    // "ID".
    QVERIFY(f->PageTable->isTabVisible(f->PageTable->indexOf(f->tsPartitions)));
    TPartitionsF* part = f->PartFrame;
    QCOMPARE(column(part->lvPartitions), (QStringList{"P1", "P2"}));
    QCOMPARE(part->lvPartitions->topLevelItem(0)->text(1), QStringLiteral("RANGE"));
    QCOMPARE(part->lvPartitions->topLevelItem(0)->text(2), QStringLiteral("\"ID\""));
    QCOMPARE(part->lvPartitions->topLevelItem(1)->text(3), QStringLiteral("200"));
    part->ledPartitionName->setText(QStringLiteral("P3"));
    part->ledPartitionColumns->setText(QStringLiteral("ID"));
    part->ledValue->setText(QStringLiteral("300"));
    part->spbnAddModify->click();
    QCOMPARE(sent.last(), QStringLiteral("alter table \"APP\".\"SALES\"  add partition \"P3\" VALUES LESS THAN (300)"));
    QCOMPARE(f->reTabErrors->colour(), clGreen);
    QCOMPARE(column(part->lvPartitions), (QStringList{"P1", "P2", "P3"}));

    // Dropping without a selected partition gives a note and sends nothing.
    part->spbnDrop->click();
    QCOMPARE(f->reTabErrors->text(), QStringLiteral("Select necessary partition "));
    QVERIFY(selectRow(part->lvPartitions, QStringLiteral("P2")));
    dialogs_->answerYesNo(false);
    part->spbnDrop->click();
    QCOMPARE(dialogs_->shown().last().text, QStringLiteral("Really drop partition P2?"));
    QCOMPARE(column(part->lvPartitions).size(), 3);
    dialogs_->answerYesNo(true);
    part->spbnDrop->click();
    QCOMPARE(sent.last(), QStringLiteral("alter table \"APP\".\"SALES\"  drop partition \"P2\""));
    QCOMPARE(column(part->lvPartitions), (QStringList{"P1", "P3"}));
    // The partition's rows went with it.
    QCOMPARE(one("select count(*) from app.sales"), QStringLiteral("1"));

    // The information page: the partitions and the storage and statistics of one.
    f->PageTable->setCurrentWidget(f->tsInfo);
    QCOMPARE(column(f->lvPartitions), (QStringList{"P1", "P3"}));
    f->PageTable->setCurrentWidget(f->tsInfo);
    // After analysing, selecting P1 shows that partition's tablespace and row count. The cache
    // field stays blank for a partition.
    f->spbnAnalyzeTable->click();
    QVERIFY(selectRow(f->lvPartitions, QStringLiteral("P1")));
    QCOMPARE(f->ledTablespace->text(), QStringLiteral("USERS"));
    QCOMPARE(f->ledNumRows->text(), QStringLiteral("1"));
    QCOMPARE(f->ledCache->text(), QString());
}

void TstTableWindow::openedFromTree() {
    QTreeWidgetItem* node = objectNode(QStringLiteral("APP"), NodeKind::TablesFolder, QStringLiteral("DEPT"));
    QVERIFY(node);
    main_->tvObjects->setCurrentItem(node);
    // Selecting a table node in the object tree enables the manage action, which opens one window
    // for DEPT.
    QVERIFY(main_->ManageTable->isEnabled());
    main_->ManageTable->trigger();
    QCOMPARE(windows<TTableForm>().size(), 1);
    QCOMPARE(windows<TTableForm>().first()->currentTable().TableName, QStringLiteral("DEPT"));
}

QTEST_MAIN(TstTableWindow)
#include "tst_table_window.moc"
