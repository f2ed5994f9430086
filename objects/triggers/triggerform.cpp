/*
 * A tabbed window for one trigger. It has read-only dictionary fields, an editable body with
 * compile, drop and enable/disable actions, DDL and dependency pages, and a create page holding
 * the wizard. The constructor builds all five pages and wires the buttons; ShowTrigger or
 * ShowCreate then picks the mode by hiding pages. FTrigger is the shared state: it is looked up in
 * the database's trigger cache, shown by fillInfo and read again by reload after each change,
 * while reTriggerErrors collects each statement's outcome. DDL and dependencies are fetched only
 * when their tab becomes current.
 */
#include "objects/triggers/triggerform.h"

#include "core/dialogs.h"
#include "core/orabase.h"
#include "core/outputlog.h"
#include "editor/textframes.h"
#include "objects/code/objectwindow.h"
#include "objects/common/objectwindow.h"
#include "objects/dependencies/dependencyframe.h"
#include "objects/triggers/triggerops.h"
#include "objects/triggers/triggerwizard.h"
#include "workspace/mainform.h"
#include "workspace/nodekinds.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace {

// The button caption doubles as state: spbnDisableEnableClick compares the text with kDisable to
// decide which way to alter the trigger.
const QString kDisable = QStringLiteral("Disable trigger");
const QString kEnable = QStringLiteral("Enable trigger");

// Adds an empty tab with an object name and returns it for the caller to lay out.
QWidget* page(QTabWidget* tabs, const char* name, const QString& caption) {
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    tabs->addTab(w, caption);
    return w;
}

} // namespace

TTriggerForm::TTriggerForm(TOrabase* database, TMainForm* main, QWidget* parent)
    : TBaseForm(database, parent), main_(main) {
    setObjectName(QStringLiteral("TriggerForm"));
    auto* layout = new QVBoxLayout(this);
    pcTriggers = new QTabWidget(this);
    pcTriggers->setObjectName(QStringLiteral("pcTriggers"));
    layout->addWidget(pcTriggers, 1);
    reTriggerErrors = new TOutputLog(this);
    reTriggerErrors->setObjectName(QStringLiteral("reTriggerErrors"));
    // Caps the log's height so the tab widget, added with stretch 1, takes the rest of the space.
    reTriggerErrors->setMaximumHeight(90);
    layout->addWidget(reTriggerErrors);

    tsTriggerInfo = page(pcTriggers, "tsTriggerInfo", QStringLiteral("Trigger Information"));
    tsModifyDropTrigger =
        page(pcTriggers, "tsModifyDropTrigger", QStringLiteral("Modify/Drop Trigger"));
    tsCreateTrigger = page(pcTriggers, "tsCreateTrigger", QStringLiteral("Create Trigger"));
    tsDDL = page(pcTriggers, "tsDDL", QStringLiteral("DDL"));
    tsDeps = page(pcTriggers, "tsDeps", QStringLiteral("Dependencies"));

    auto* infoLayout = new QVBoxLayout(tsTriggerInfo);
    gbTriggerInfo = new QGroupBox(tsTriggerInfo);
    gbTriggerInfo->setObjectName(QStringLiteral("gbTriggerInfo"));
    infoLayout->addWidget(gbTriggerInfo);
    infoLayout->addStretch(1);
    auto* fields = new QFormLayout(gbTriggerInfo);
    // Pairs each member slot with its object name; the loop stores each new edit through the slot
    // pointer, so the order must match labels.
    const std::pair<QLineEdit**, const char*> rows[] = {
        {&ledTriggerOwner, "ledTriggerOwner"},   {&ledTriggerName, "ledTriggerName"},
        {&ledTriggerType, "ledTriggerType"},     {&ledTriggeringEvent, "ledTriggeringEvent"},
        {&ledTableOwner, "ledTableOwner"},       {&ledBaseObjectType, "ledBaseObjectType"},
        {&ledTableName, "ledTableName"},         {&ledRefNames, "ledRefNames"},
        {&ledWhenClause, "ledWhenClause"},       {&ledTriggerState, "ledTriggerState"},
        {&ledTriggerStatus, "ledTriggerStatus"}, {&ledDescription, "ledDescription"}};
    const char* const labels[] = {"Trigger owner     ", "Trigger name     ",
                                  "Trigger type     ",  "Triggering event     ",
                                  "Table owner     ",   "Base object type     ",
                                  "Table name     ",    "References names     ",
                                  "When clause     ",   "State     ",
                                  "Status     ",        "Description     "};
    // 12 is the length of both arrays; a new field means extending rows and labels together.
    for (int i = 0; i < 12; ++i) {
        auto* edit = new QLineEdit(gbTriggerInfo);
        edit->setObjectName(QString::fromLatin1(rows[i].second));
        edit->setReadOnly(true);
        *rows[i].first = edit;
        fields->addRow(QString::fromLatin1(labels[i]), edit);
    }

    auto* bodyLayout = new QVBoxLayout(tsModifyDropTrigger);
    HTriggerBody = new TSourceFrame(tsModifyDropTrigger);
    HTriggerBody->setObjectName(QStringLiteral("HTriggerBody"));
    StatusPanelOf(HTriggerBody);
    spbnDisableEnable = new QPushButton(kDisable, tsModifyDropTrigger);
    spbnDisableEnable->setObjectName(QStringLiteral("spbnDisableEnable"));
    bodyLayout->addWidget(HTriggerBody, 1);
    bodyLayout->addWidget(spbnDisableEnable, 0, Qt::AlignLeft);

    auto* createLayout = new QVBoxLayout(tsCreateTrigger);
    Wizard = new TTriggerWizard(database, tsCreateTrigger);
    createLayout->addWidget(Wizard);

    auto* ddlLayout = new QVBoxLayout(tsDDL);
    DDLFr = new TDDLFrame(tsDDL);
    DDLFr->setObjectName(QStringLiteral("DDLFr"));
    ddlLayout->addWidget(DDLFr);

    auto* depsLayout = new QVBoxLayout(tsDeps);
    DepFr = new TDependencyFrame(tsDeps);
    DepFr->setObjectName(QStringLiteral("DepFr"));
    // The frame gets the database here, before PageChanged asks it to fill its dependency tree.
    DepFr->setDatabase(database);
    depsLayout->addWidget(DepFr);

    connect(HTriggerBody->tbCompile, &QToolButton::clicked, this,
            &TTriggerForm::TriggerBodytbCompileClick);
    connect(HTriggerBody->tbDrop, &QToolButton::clicked, this,
            &TTriggerForm::TriggerBodytbDropClick);
    connect(spbnDisableEnable, &QPushButton::clicked, this, &TTriggerForm::spbnDisableEnableClick);
    connect(Wizard->HCreateTrigger->tbCompile, &QToolButton::clicked, this,
            &TTriggerForm::HCreateTriggertbCompileClick);
    connect(pcTriggers, &QTabWidget::currentChanged, this, &TTriggerForm::PageChanged);
}

void TTriggerForm::setPageVisible(QWidget* page, bool visible) {
    pcTriggers->setTabVisible(pcTriggers->indexOf(page), visible);
}

// The cache is searched first and is reloaded and searched again only on a miss. With no database
// or cache, FTrigger keeps its previous value.
void TTriggerForm::ShowTrigger(const QString& owner, const QString& name) {
    TOTriggers* triggers = database() ? database()->Triggers() : nullptr;
    if (triggers) {
        FTrigger = triggers->FindTrigger(owner, name);
        if (!FTrigger.Found) {
            triggers->LoadTriggers();
            FTrigger = triggers->FindTrigger(owner, name);
        }
    }
    // Only the create page is hidden here; fillInfo then decides whether the Dependencies tab
    // shows.
    setPageVisible(tsCreateTrigger, false);
    fillInfo(true);
    pcTriggers->setCurrentWidget(tsTriggerInfo);
}

void TTriggerForm::ShowCreate(const QString& owner, const QString& parentName) {
    for (QWidget* p : {tsTriggerInfo, tsModifyDropTrigger, tsDDL, tsDeps})
        setPageVisible(p, false);
    setPageVisible(tsCreateTrigger, true);
    pcTriggers->setCurrentWidget(tsCreateTrigger);
    QString who = owner;
    // With no owner given, the session's schema is used; the owner stays empty only when there is
    // also no database.
    if (who.isEmpty() && database()) who = database()->schema();
    Wizard->Prepare(who, parentName);
}

void TTriggerForm::fillInfo(bool withBody) {
    const TOTrigger& t = FTrigger;
    gbTriggerInfo->setTitle(QStringLiteral("Trigger (") + t.TriggerName + QLatin1Char(')'));
    const std::pair<QLineEdit*, const QString*> fields[] = {
        {ledTriggerOwner, &t.Owner},      {ledTriggerName, &t.TriggerName},
        {ledTriggerType, &t.TriggerType}, {ledTriggeringEvent, &t.TriggeringEvent},
        {ledTableOwner, &t.TableOwner},   {ledBaseObjectType, &t.BaseObjectType},
        {ledTableName, &t.TableName},     {ledRefNames, &t.ReferencingNames},
        {ledWhenClause, &t.WhenClause},   {ledTriggerState, &t.State},
        {ledTriggerStatus, &t.Status},    {ledDescription, &t.Description}};
    for (const auto& [edit, value] : fields)
        edit->setText(*value);
    ShowStatus(HTriggerBody, t.Status);
    // When withBody is false the editor text is kept, so a failed compile or an enable/disable
    // leaves the user's edits in place.
    if (withBody) {
        // A trigger that was not found clears the editor.
        const QStringList body =
            t.Found ? GetTriggerBody(database()->Triggers(), t.Owner, t.TriggerName)
                    : QStringList();
        HTriggerBody->reSource->setText(body.join(QLatin1Char('\n')));
    }
    const QString base = t.BaseObjectType.trimmed();
    // Triggers on DATABASE or SCHEMA hide the Dependencies tab; every other base object type shows
    // it.
    setPageVisible(tsDeps, base != QLatin1String("DATABASE") && base != QLatin1String("SCHEMA"));
    // Any state other than exactly "ENABLED" makes the button offer enabling.
    spbnDisableEnable->setText(t.State == QLatin1String("ENABLED") ? kDisable : kEnable);
}

// Looks the trigger up again by the owner and name held in FTrigger; a trigger that no longer
// exists leaves FTrigger not found.
void TTriggerForm::reload(bool withBody) {
    TOTriggers* triggers = database()->Triggers();
    triggers->LoadTriggers();
    FTrigger = triggers->FindTrigger(FTrigger.Owner, FTrigger.TriggerName);
    fillInfo(withBody);
}

void TTriggerForm::TriggerBodytbCompileClick() {
    if (!FTrigger.Found) return;
    const QString owner = FTrigger.Owner;
    const QString name = FTrigger.TriggerName;
    // The text is normalised and written back before it is read, so the compiled body and the one
    // used below to place errors are the same text.
    SetSourceText(HTriggerBody, NormaliseLineEnds(HTriggerBody->reSource->text()));
    const QString body = HTriggerBody->reSource->text();
    // The stored description and when clause are reused, so only the body comes from the editor.
    const TErrorPosition pos =
        ReplaceTrigger(database()->Triggers(), owner, name, FTrigger.Description,
                       FTrigger.WhenClause, body.split(QLatin1Char('\n')), reTriggerErrors);
    // A failed recompile keeps the user's text in the editor.
    reload(pos.Success);
    refreshTree(owner, name);
    if (pos.Line > 0) PutCaret(HTriggerBody, EditorSpotOfError(body, pos.Line, pos.Column));
}

void TTriggerForm::spbnDisableEnableClick() {
    if (!FTrigger.Found) return;
    const bool disable = spbnDisableEnable->text() == kDisable;
    AlterTrigger(database()->Triggers(), FTrigger.Owner, FTrigger.TriggerName, QString(), disable,
                 reTriggerErrors);
    // A green log counts as success, and only then does the caption flip; reload(false) then sets
    // it again from the fresh state.
    if (reTriggerErrors->colour() == clGreen)
        spbnDisableEnable->setText(disable ? kEnable : kDisable);
    reload(false);
}

void TTriggerForm::TriggerBodytbDropClick() {
    const QString owner = FTrigger.Owner;
    const QString name = FTrigger.TriggerName;
    if (!dialogs().askYesNo(QStringLiteral("Really drop trigger ") + name + QLatin1Char('?'),
                            QStringLiteral("Confirm")))
        return;
    const bool dropped = DropTrigger(database()->Triggers(), owner, name, reTriggerErrors);
    // The cache is reloaded and the folder refreshed even when the drop fails; only a successful
    // drop closes the window.
    database()->Triggers()->LoadTriggers();
    refreshTree(owner, QString());
    if (dropped) CloseObjectWindow(this);
}

void TTriggerForm::HCreateTriggertbCompileClick() {
    const TTriggerSpec spec = Wizard->Spec();
    // Both checks write a red log line and stop before any statement runs; an events value of 0
    // means no event was chosen.
    if (spec.owner.trimmed().isEmpty() || spec.name.trimmed().isEmpty()) {
        WriteLog(QStringLiteral("Not defined trigger name or owner "), reTriggerErrors, clRed);
        return;
    }
    if (spec.events == 0) {
        WriteLog(QStringLiteral("Not defined trigger event "), reTriggerErrors, clRed);
        return;
    }
    const TErrorPosition pos = CreateTrigger(database()->Triggers(), spec, reTriggerErrors);
    TOTriggers* triggers = database()->Triggers();
    triggers->LoadTriggers();
    refreshTree(spec.owner, spec.name);
    // On a compile error the caret goes to the wizard's editor and no new window opens.
    if (pos.Line > 0) {
        PutCaret(Wizard->HCreateTrigger, EditorSpotOfError(spec.body, pos.Line, pos.Column));
        return;
    }
    // The new trigger in a window of its own, once it exists.
    if (main_ && triggers->FindTrigger(spec.owner, spec.name).Found)
        main_->OpenObject(spec.owner, spec.name, NodeKind::Trigger, database());
}

void TTriggerForm::PageChanged(int index) {
    QWidget* current = pcTriggers->widget(index);
    // The DDL is rebuilt from FTrigger on every visit to the tab.
    if (current == tsDDL) {
        DDLFr->reDDL->clear();
        DDLFr->reDDL->setText(GetTriggerDDL(database()->Triggers(), FTrigger));
    } else if (current == tsDeps && FTrigger.Found) {
        TriggerDependencies(database()->Triggers(), FTrigger.Owner, FTrigger.TriggerName,
                            DepFr->tvDependency);
    }
}

void TTriggerForm::refreshTree(const QString& owner, const QString& name) {
    // An empty name, as after a drop, refreshes the owner's triggers folder without naming a
    // trigger.
    RefreshObjectFolder(main_, database(), NodeKind::TriggersFolder, owner, name);
}
