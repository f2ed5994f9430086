// The trigger window on an embedded database: the create wizard for a table, a view and the
// database, its checks and column list; a shown trigger's information, DDL, enable/disable,
// recompile (of an invalid trigger too, and failing) and drop.
#include "../code/objectsfixture.h"
#include "core/outputlog.h"
#include "editor/textframes.h"
#include "objects/code/objectwindow.h"
#include "objects/dependencies/dependencyframe.h"
#include "objects/triggers/triggerform.h"
#include "objects/triggers/triggerwizard.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <Qsci/qsciscintilla.h>

namespace {
// Trigger body shared by the wizard test and createBiu, so the DDL expected in
// shownTriggerInformationAndDDL can end with exactly this text plus a newline; it replaces a null
// SAL with 0.
const QString kBody = QStringLiteral("BEGIN\n  :new.sal := nvl(:new.sal, 0);\nEND;");
}

// Qt Test class: each private slot is one test, and init and cleanup run around every one of them,
// so each test starts from a fresh schema and fixture.
class TstTriggerForm : public QObject {
    Q_OBJECT
private slots:
    // Builds a new fixture holding table EMP with three columns, a view EMP_V over two of them and
    // procedure NOTE_IT, which some triggers call.
    void init();
    // Fails the test if any queued dialog answer was left unused, then drops the fixture.
    void cleanup();

    void wizardCreatesRowTriggerOnTable();
    void wizardChecksNameAndEvents();
    void wizardEventsAndColumnList();
    void wizardInsteadOfTriggerOnView();
    void databaseTriggerHasNoDependencies();
    void shownTriggerInformationAndDDL();
    void enableAndDisable();
    void recompileInvalidTrigger();
    void recompileFailures();
    void dropAnsweredNoThenYes();

private:
    // Opens the form in create mode for owner APP; an empty parent leaves the wizard's parent
    // choice to the test.
    std::unique_ptr<TTriggerForm> createWindow(const QString& parent = QString()) {
        auto form = std::make_unique<TTriggerForm>(fx_->database());
        form->ShowCreate(QStringLiteral("APP"), parent);
        return form;
    }
    // Opens the form on an existing APP trigger; the name must be in upper case as stored in the
    // dictionary.
    std::unique_ptr<TTriggerForm> showWindow(const QString& name) {
        auto form = std::make_unique<TTriggerForm>(fx_->database());
        form->ShowTrigger(QStringLiteral("APP"), name);
        return form;
    }
    // Creates EMP_BIU straight through the fixture's APP session rather than through the form: a
    // before insert or update row trigger with a when clause and kBody as its body.
    void createBiu() {
        fx_->app.setAutoCommit(true);
        orv::test::exec(fx_->app, "create or replace trigger emp_biu before insert or update on "
                                  "emp for each row when (new.sal > 0)\n" +
                                      kBody);
    }
    // Builds the query by string joining, so name must be an upper-case literal; the expected rows
    // in the tests show selected columns joined by " | ".
    QStringList trigger(const QString& columns, const QString& name) {
        return fx_->rows("select " + columns + " from user_triggers where trigger_name = '" + name +
                         "'");
    }

    // Recreated by init and released by cleanup for each test.
    std::unique_ptr<ObjectsFixture> fx_;
};

void TstTriggerForm::init() {
    fx_ = std::make_unique<ObjectsFixture>();
    QVERIFY(fx_->setUp({"create table emp (id number, name varchar2(30), sal number)",
                        "create view emp_v as select id, name from emp",
                        "create or replace procedure note_it is begin null; end;"}));
}

void TstTriggerForm::cleanup() {
    QCOMPARE(fx_->dialogs->unanswered(), 0);
    fx_.reset();
}

void TstTriggerForm::wizardCreatesRowTriggerOnTable() {
    auto form = createWindow("EMP");
    TTriggerWizard* w = form->Wizard;
    // In create mode the information tab is hidden and the create tab is current.
    QVERIFY(!form->pcTriggers->isTabVisible(form->pcTriggers->indexOf(form->tsTriggerInfo)));
    QCOMPARE(form->pcTriggers->currentWidget(), form->tsCreateTrigger);
    QCOMPARE(w->HCreateTrigger->reSource->text(), TTriggerWizard::kBodyPreset);
    w->CrTriggerName->setText("emp_biu");
    w->cbInsert->click();
    w->cbUpdate->click();
    // The column pad appears once update is among the events; the pad holds one row per EMP
    // column, three in all.
    QVERIFY(!w->ColPad->isHidden());
    QCOMPARE(w->lvTriggerColumns->topLevelItemCount(), 3);
    QTreeWidgetItem* sal = w->lvTriggerColumns->findItems("SAL", Qt::MatchExactly, 1).value(0);
    QVERIFY(sal);
    // Column 0 holds the chosen flag and column 1 the column name; a double click flips NO to YES,
    // which later gives the "OF SAL" seen in the description.
    QCOMPARE(sal->text(0), QStringLiteral("NO"));
    w->lvTriggerColumns->setCurrentItem(sal);
    emit w->lvTriggerColumns->itemDoubleClicked(sal, 0);
    QCOMPARE(sal->text(0), QStringLiteral("YES"));
    // Tab 1 of pcFireFor carries the when clause and is shown only once the trigger fires for each
    // row.
    QVERIFY(!w->pcFireFor->isTabVisible(1));
    w->rbForEachRow->click();
    QVERIFY(w->pcFireFor->isTabVisible(1));
    w->meWhen->setPlainText("new.sal > 0");
    w->HCreateTrigger->reSource->setText(kBody);
    w->HCreateTrigger->tbCompile->click();

    // Success in create mode is green text starting "Compiled successfully (".
    QCOMPARE(form->reTriggerErrors->colour(), clGreen);
    QVERIFY2(form->reTriggerErrors->text().startsWith("Compiled successfully ("),
             qPrintable(form->reTriggerErrors->text()));
    // The server stores the when clause without the WHEN keyword or its parentheses.
    QCOMPARE(trigger("trigger_type, triggering_event, table_name, when_clause", "EMP_BIU"),
             QStringList{"BEFORE EACH ROW | INSERT OR UPDATE | EMP | new.sal > 0"});
    QVERIFY(trigger("description", "EMP_BIU").value(0).contains("OF SAL"));
    // The database object's trigger list also finds the new trigger after the compile.
    QVERIFY(fx_->database()->Triggers()->FindTrigger("APP", "EMP_BIU").Found);
}

void TstTriggerForm::wizardChecksNameAndEvents() {
    auto form = createWindow("EMP");
    TTriggerWizard* w = form->Wizard;
    // With no name the name check fails first; after a name is set the event check fails next.
    // Both messages end in a space, and neither compile reaches the server, so the count stays 0.
    w->HCreateTrigger->tbCompile->click();
    QCOMPARE(form->reTriggerErrors->text(), QStringLiteral("Not defined trigger name or owner "));
    QCOMPARE(form->reTriggerErrors->colour(), clRed);
    w->CrTriggerName->setText("EMP_T");
    w->HCreateTrigger->tbCompile->click();
    QCOMPARE(form->reTriggerErrors->text(), QStringLiteral("Not defined trigger event "));
    QCOMPARE(fx_->rows("select count(*) from user_triggers"), QStringList{"0"});
}

void TstTriggerForm::wizardEventsAndColumnList() {
    auto form = createWindow("EMP");
    TTriggerWizard* w = form->Wizard;
    // On a table the DML events are enabled and the database-only logon event is not.
    QVERIFY(w->cbInsert->isEnabled());
    QVERIFY(!w->cbLogOn->isEnabled());
    w->cbInsert->click();
    QVERIFY(!w->ColPad->isHidden());
    // Insert and delete together hide the pad; insert alone, or update, shows it.
    w->cbDelete->click();
    QVERIFY(w->ColPad->isHidden());
    w->cbDelete->click();
    w->cbInsert->click();
    w->cbUpdate->click();
    QVERIFY(!w->ColPad->isHidden());
    // Another parent owner starts the object events afresh.
    w->cbParentOwner->setCurrentText("SYSTEM");
    QVERIFY(!w->cbUpdate->isChecked());
    QVERIFY(w->ColPad->isHidden());
    // The parent list: the owner's tables, then views, then the database.
    w->cbParentOwner->setCurrentText("APP");
    // The parent items are read only after the popup has been opened and closed once.
    w->cbParentName->showPopup();
    w->cbParentName->hidePopup();
    QStringList parents;
    for (int i = 0; i < w->cbParentName->count(); ++i)
        parents << w->cbParentName->itemText(i);
    QCOMPARE(parents, (QStringList{"EMP", "EMP_V", "<DATABASE>"}));
    // Delete is checked first so the switch to the database parent can be seen to both uncheck and
    // disable it.
    w->cbDelete->click();
    w->cbParentName->setCurrentText("<DATABASE>");
    QVERIFY(!w->cbDelete->isEnabled());
    QVERIFY(!w->cbDelete->isChecked());
    QVERIFY(w->cbLogOn->isEnabled());
    QCOMPARE(w->Spec().parent, TTriggerParent::Database);
}

void TstTriggerForm::wizardInsteadOfTriggerOnView() {
    auto form = createWindow();
    TTriggerWizard* w = form->Wizard;
    // Typed in lower case, yet the trigger ends up on EMP_V, as the query below shows.
    w->cbParentName->setCurrentText("emp_v");
    w->CrTriggerName->setText("EMP_V_II");
    w->rbInsteadOf->click();
    w->cbInsert->click();
    w->HCreateTrigger->reSource->setText(
        "BEGIN\n  insert into emp (id, name) values (:new.id, :new.name);\nEND;");
    w->HCreateTrigger->tbCompile->click();
    QCOMPARE(form->reTriggerErrors->colour(), clGreen);
    // An INSTEAD OF trigger reports VIEW as its base object type.
    QCOMPARE(trigger("trigger_type, triggering_event, base_object_type, table_name", "EMP_V_II"),
             QStringList{"INSTEAD OF | INSERT | VIEW | EMP_V"});
}

void TstTriggerForm::databaseTriggerHasNoDependencies() {
    // Database triggers are an administrator's: SYS makes one for APP.
    DatabaseList dba;
    // Opens a second connection as SYS with the SYSDBA mode; the form then works on that
    // connection while still creating the trigger for owner APP.
    TOrabase* database = dba.openDatabase(
        orv::test::connectParams(fx_->db.server(), "sys", fx_->db.sysPassword(), cmSysDBA));
    QVERIFY(database);
    auto form = std::make_unique<TTriggerForm>(database);
    form->ShowCreate(QStringLiteral("APP"), QString());
    TTriggerWizard* w = form->Wizard;
    w->cbParentName->setCurrentText("<DATABASE>");
    w->CrTriggerName->setText("ON_LOGON");
    w->rbAfter->click();
    w->cbLogOn->click();
    // The body calls APP's NOTE_IT, which exists from init.
    w->HCreateTrigger->reSource->setText("BEGIN\n  note_it;\nEND;");
    w->HCreateTrigger->tbCompile->click();
    QVERIFY2(form->reTriggerErrors->colour() == clGreen, qPrintable(form->reTriggerErrors->text()));
    // The trigger belongs to APP, so the APP session's user_triggers sees it; simplified collapses
    // extra spaces in the row before the compare.
    QCOMPARE(trigger("base_object_type, triggering_event", "ON_LOGON").value(0).simplified(),
             QStringLiteral("DATABASE | LOGON"));

    auto shown = std::make_unique<TTriggerForm>(database);
    shown->ShowTrigger(QStringLiteral("APP"), QStringLiteral("ON_LOGON"));
    // A database trigger has no parent object, and its dependencies tab is hidden.
    QVERIFY(!shown->pcTriggers->isTabVisible(shown->pcTriggers->indexOf(shown->tsDeps)));
    shown->pcTriggers->setCurrentWidget(shown->tsDDL);
    QVERIFY2(shown->DDLFr->reDDL->text().contains("\nON DATABASE\n"),
             qPrintable(shown->DDLFr->reDDL->text()));
}

void TstTriggerForm::shownTriggerInformationAndDDL() {
    createBiu();
    auto form = showWindow("EMP_BIU");
    // In show mode the information tab is current, the create tab hidden and the dependencies tab
    // shown.
    QCOMPARE(form->pcTriggers->currentWidget(), form->tsTriggerInfo);
    QVERIFY(!form->pcTriggers->isTabVisible(form->pcTriggers->indexOf(form->tsCreateTrigger)));
    QVERIFY(form->pcTriggers->isTabVisible(form->pcTriggers->indexOf(form->tsDeps)));
    QCOMPARE(form->gbTriggerInfo->title(), QStringLiteral("Trigger (EMP_BIU)"));
    QCOMPARE(form->ledTriggerType->text(), QStringLiteral("BEFORE EACH ROW"));
    QCOMPARE(form->ledTableName->text(), QStringLiteral("EMP"));
    QCOMPARE(form->ledWhenClause->text(), QStringLiteral("new.sal > 0"));
    QCOMPARE(form->ledTriggerState->text(), QStringLiteral("ENABLED"));
    QCOMPARE(form->ledTriggerStatus->text(), QStringLiteral("VALID"));
    QCOMPARE(StatusPanelOf(form->HTriggerBody)->text(), QStringLiteral("Status: VALID"));
    QCOMPARE(form->HTriggerBody->reSource->text(), kBody);
    // The button label names the action opposite to the current state.
    QCOMPARE(form->spbnDisableEnable->text(), QStringLiteral("Disable trigger"));
    form->pcTriggers->setCurrentWidget(form->tsDeps);
    // MatchRecursive searches nested items too, so EMP may sit at any depth of the dependency
    // tree.
    QVERIFY(!form->DepFr->tvDependency->findItems("EMP", Qt::MatchContains | Qt::MatchRecursive)
                 .isEmpty());

    form->pcTriggers->setCurrentWidget(form->tsDDL);
    // The DDL quotes owner and names, puts each clause on its own line, adds the REFERENCING
    // clause, wraps the when clause in parentheses and ends with a newline after the body.
    QCOMPARE(form->DDLFr->reDDL->text(),
             "CREATE OR REPLACE TRIGGER \"APP\".\"EMP_BIU\"\nBEFORE INSERT OR UPDATE\nON "
             "\"APP\".\"EMP\"\nREFERENCING NEW AS NEW OLD AS OLD\nFOR EACH ROW\nWHEN (new.sal > "
             "0)\n" +
                 kBody + "\n");
}

void TstTriggerForm::enableAndDisable() {
    createBiu();
    auto form = showWindow("EMP_BIU");
    // Each click toggles the server state and then refreshes the button label and the state field;
    // the second click restores ENABLED.
    form->spbnDisableEnable->click();
    QCOMPARE(form->reTriggerErrors->colour(), clGreen);
    QCOMPARE(trigger("status", "EMP_BIU"), QStringList{"DISABLED"});
    QCOMPARE(form->spbnDisableEnable->text(), QStringLiteral("Enable trigger"));
    QCOMPARE(form->ledTriggerState->text(), QStringLiteral("DISABLED"));
    form->spbnDisableEnable->click();
    QCOMPARE(trigger("status", "EMP_BIU"), QStringList{"ENABLED"});
    QCOMPARE(form->spbnDisableEnable->text(), QStringLiteral("Disable trigger"));
}

void TstTriggerForm::recompileInvalidTrigger() {
    fx_->app.setAutoCommit(true);
    // The trigger calls NOTE_IT; replacing the procedure afterwards leaves the dependent trigger
    // INVALID, which the next query confirms.
    orv::test::exec(fx_->app, "create or replace trigger emp_bi before insert on emp for each "
                              "row\nbegin\n  note_it;\nend;");
    orv::test::exec(fx_->app, "create or replace procedure note_it is begin null; null; end;");
    QCOMPARE(fx_->rows("select status from user_objects where object_name = 'EMP_BI'"),
             QStringList{"INVALID"});
    auto form = showWindow("EMP_BI");
    QCOMPARE(form->ledTriggerStatus->text(), QStringLiteral("INVALID"));
    // Lines end in CRLF here; the body stored on the server afterwards has LF only.
    form->HTriggerBody->reSource->setText("begin\r\n  note_it;\r\n  note_it;\r\nend;");
    form->HTriggerBody->tbCompile->click();
    QCOMPARE(form->reTriggerErrors->colour(), clGreen);
    // Recompiling a shown trigger reports "Statement completed. (" rather than the create wizard's
    // message.
    QVERIFY(form->reTriggerErrors->text().startsWith("Statement completed. ("));
    QCOMPARE(fx_->rows("select status from user_objects where object_name = 'EMP_BI'"),
             QStringList{"VALID"});
    QCOMPARE(trigger("trigger_body", "EMP_BI"), QStringList{"begin\n  note_it;\n  note_it;\nend;"});
    QCOMPARE(form->ledTriggerStatus->text(), QStringLiteral("VALID"));
    QCOMPARE(StatusPanelOf(form->HTriggerBody)->text(), QStringLiteral("Status: VALID"));
}

void TstTriggerForm::recompileFailures() {
    createBiu();
    auto form = showWindow("EMP_BIU");
    // Rejected outright: the server's error stays, the typed text too.
    const QString typo = QStringLiteral("begn\n  null;\nend;");
    form->HTriggerBody->reSource->setText(typo);
    form->HTriggerBody->tbCompile->click();
    QCOMPARE(form->reTriggerErrors->colour(), clRed);
    QVERIFY2(form->reTriggerErrors->text().startsWith("ORA-"),
             qPrintable(form->reTriggerErrors->text()));
    QCOMPARE(form->HTriggerBody->reSource->text(), typo);

    // Kept with compile errors: the first one, with the caret on it.
    form->HTriggerBody->reSource->setText("begin\n  :new.sal := 1\nend;");
    form->HTriggerBody->tbCompile->click();
    QCOMPARE(form->reTriggerErrors->colour(), clRed);
    QVERIFY2(form->reTriggerErrors->text().endsWith(" (line: 3, pos: 1)"),
             qPrintable(form->reTriggerErrors->text()));
    // Starting at -1 shows whether getCursorPosition set both values.
    int line = -1, index = -1;
    form->HTriggerBody->reSource->getCursorPosition(&line, &index);
    QCOMPARE(line, 2);
    QCOMPARE(form->ledTriggerStatus->text(), QStringLiteral("INVALID"));
}

void TstTriggerForm::dropAnsweredNoThenYes() {
    createBiu();
    // The form is released from its unique_ptr because a confirmed drop closes and destroys it;
    // the QPointer becomes null once that happens.
    QPointer<TTriggerForm> form = showWindow("EMP_BIU").release();
    // The answer is queued before the click that asks the question; cleanup checks that every
    // queued answer was used.
    fx_->dialogs->answerYesNo(false);
    form->HTriggerBody->tbDrop->click();
    QVERIFY(form);
    QCOMPARE(fx_->dialogs->shown().last().text, QStringLiteral("Really drop trigger EMP_BIU?"));
    QCOMPARE(fx_->rows("select count(*) from user_triggers"), QStringList{"1"});
    fx_->dialogs->answerYesNo(true);
    form->HTriggerBody->tbDrop->click();
    // QTRY_VERIFY keeps processing events until the pointer clears, so a deletion that happens
    // after the click returns is still seen.
    QTRY_VERIFY(!form);
    QCOMPARE(fx_->rows("select count(*) from user_triggers"), QStringList{"0"});
}

// Creates the application object and runs every test slot of the class in order.
QTEST_MAIN(TstTriggerForm)
#include "tst_triggerform.moc"
