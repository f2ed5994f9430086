/*
 * Builds the create page for triggers and turns its controls into a TTriggerSpec. The parent
 * chosen in cbParentName decides, through ParentNameChanged, whether the object or the database
 * event boxes are enabled. Spec later reads that enabled state back to pick a table or database
 * parent. Ticking insert or update without delete shows the parent table's columns, and the rows
 * marked YES become an UPDATE OF clause. Choosing row level shows the When tab, whose text counts
 * only while the tab is visible, and TDropDownCombo refills the parent list each time it opens.
 */
#include "objects/triggers/triggerwizard.h"

#include "core/helpers.h"
#include "core/images.h"
#include "core/orabase.h"
#include "editor/textframes.h"
#include "objects/code/codetext.h"
#include "objects/common/objectwindow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace {

// Image indexes passed to SetItemImage; every freshly loaded column row gets kNoImage together
// with the text NO.
constexpr int kYesImage = 6;
constexpr int kNoImage = 7;

// Returns the same pointer, so a widget can be created, named and stored in one expression.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QCheckBox* checkBox(QWidget* parent, QLayout* layout, const char* name, const char* text) {
    auto* box = named(new QCheckBox(QString::fromLatin1(text), parent), name);
    layout->addWidget(box);
    return box;
}

// The group must already have a layout, because the button goes into group->layout(); the
// QButtonGroup makes the radios exclusive.
QRadioButton* radio(QGroupBox* group, QButtonGroup* buttons, const char* text) {
    auto* button = new QRadioButton(QString::fromLatin1(text), group);
    group->layout()->addWidget(button);
    buttons->addButton(button);
    return button;
}

TDropDownCombo* comboBox(QWidget* parent, const char* name) {
    auto* combo = named(new TDropDownCombo(parent), name);
    combo->setEditable(true);
    // NoInsert keeps typed text out of the list, so the list holds only what the drop-down
    // callback loads.
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

} // namespace

// The callback may clear the list, which would lose what the user typed, so the text is saved
// before the refill and put back after it. Without a callback the popup opens like a plain combo.
void TDropDownCombo::showPopup() {
    if (onDropDown) {
        const QString text = currentText();
        onDropDown();
        setCurrentText(text);
    }
    QComboBox::showPopup();
}

TTriggerWizard::TTriggerWizard(TOrabase* database, QWidget* parent)
    : QWidget(parent), database_(database) {
    setObjectName(QStringLiteral("TriggerWizard"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    layout->addLayout(top);

    rgTiming = named(new QGroupBox(QStringLiteral("Timing"), this), "rgTiming");
    rgTiming->setLayout(new QVBoxLayout);
    auto* timing = new QButtonGroup(rgTiming);
    rbBefore = radio(rgTiming, timing, "Befor");
    rbAfter = radio(rgTiming, timing, "After");
    rbInsteadOf = radio(rgTiming, timing, "Instead of");
    rbBefore->setChecked(true);
    top->addWidget(rgTiming);

    auto* names = new QFormLayout;
    cbTriggerOwner = comboBox(this, "cbTriggerOwner");
    CrTriggerName = named(new QLineEdit(this), "CrTriggerName");
    cbParentOwner = comboBox(this, "cbParentOwner");
    cbParentName = comboBox(this, "cbParentName");
    names->addRow(QStringLiteral("Trigger owner"), cbTriggerOwner);
    names->addRow(QStringLiteral("Trigger name     "), CrTriggerName);
    names->addRow(QStringLiteral("Parent owner"), cbParentOwner);
    names->addRow(QStringLiteral("Parent object"), cbParentName);
    top->addLayout(names, 1);

    gbObjectEvents = named(new QGroupBox(QStringLiteral("Object events"), this), "gbObjectEvents");
    auto* objectLayout = new QVBoxLayout(gbObjectEvents);
    cbInsert = checkBox(gbObjectEvents, objectLayout, "cbInsert", "Insert");
    cbDelete = checkBox(gbObjectEvents, objectLayout, "cbDelete", "Delete");
    cbUpdate = checkBox(gbObjectEvents, objectLayout, "cbUpdate", "Update");
    top->addWidget(gbObjectEvents);

    gbDatabaseEvents =
        named(new QGroupBox(QStringLiteral("Database events"), this), "gbDatabaseEvents");
    auto* dbLayout = new QGridLayout(gbDatabaseEvents);
    const std::pair<const char*, const char*> dbEvents[] = {
        {"cbCreate", "Create"},    {"cbAlter", "Alter"},
        {"cbDrop", "Drop"},        {"cbServerError", "Server error"},
        {"cbLogOn", "Log on"},     {"cbLogOff", "Log off"},
        {"cbStartUp", "Start up"}, {"cbShutDown", "Shut down"}};
    QCheckBox** targets[] = {&cbCreate, &cbAlter,  &cbDrop,    &cbServerError,
                             &cbLogOn,  &cbLogOff, &cbStartUp, &cbShutDown};
    // i % 4 picks the row and i / 4 the column, giving two columns of four: Create to Server
    // error, then Log on to Shut down.
    for (int i = 0; i < 8; ++i) {
        *targets[i] =
            named(new QCheckBox(QString::fromLatin1(dbEvents[i].second), gbDatabaseEvents),
                  dbEvents[i].first);
        dbLayout->addWidget(*targets[i], i % 4, i / 4);
    }
    top->addWidget(gbDatabaseEvents);

    auto* middle = new QHBoxLayout;
    layout->addLayout(middle);
    pcFireFor = named(new QTabWidget(this), "pcFireFor");
    tsFor = named(new QWidget, "tsFor");
    tsWhen = named(new QWidget, "tsWhen");
    auto* forLayout = new QVBoxLayout(tsFor);
    rgFireFor = named(new QGroupBox(tsFor), "rgFireFor");
    rgFireFor->setLayout(new QVBoxLayout);
    auto* fireFor = new QButtonGroup(rgFireFor);
    rbForStatement = radio(rgFireFor, fireFor, "For statement");
    rbForEachRow = radio(rgFireFor, fireFor, "For each row");
    rbForStatement->setChecked(true);
    forLayout->addWidget(rgFireFor);
    auto* whenLayout = new QVBoxLayout(tsWhen);
    meWhen = named(new QPlainTextEdit(tsWhen), "meWhen");
    whenLayout->addWidget(meWhen);
    pcFireFor->addTab(tsFor, QStringLiteral("For"));
    pcFireFor->addTab(tsWhen, QStringLiteral("When"));
    // The When tab starts hidden because For statement starts checked; FireForChanged shows it for
    // row-level triggers.
    pcFireFor->setTabVisible(1, false);
    middle->addWidget(pcFireFor, 1);

    ColPad = named(new QWidget(this), "ColPad");
    auto* colLayout = new QVBoxLayout(ColPad);
    colLayout->setContentsMargins(0, 0, 0, 0);
    lvTriggerColumns = named(new QTreeWidget(ColPad), "lvTriggerColumns");
    lvTriggerColumns->setColumnCount(2);
    lvTriggerColumns->setHeaderLabels({QStringLiteral("Use"), QStringLiteral("Column")});
    lvTriggerColumns->setRootIsDecorated(false);
    colLayout->addWidget(lvTriggerColumns);
    ColPad->setVisible(false);
    middle->addWidget(ColPad, 1);

    HCreateTrigger = new TSourceFrame(this);
    HCreateTrigger->setObjectName(QStringLiteral("HCreateTrigger"));
    // Nothing to drop before the trigger exists: the button's tool-bar entry goes.
    for (QAction* action : HCreateTrigger->ToolBar1->actions())
        if (HCreateTrigger->ToolBar1->widgetForAction(action) == HCreateTrigger->tbDrop)
            action->setVisible(false);
    HCreateTrigger->tbCompile->setText(QStringLiteral("Create/Compile"));
    HCreateTrigger->tbCompile->setToolTip(QStringLiteral("Create/Compile (Ctrl + F9)"));
    layout->addWidget(HCreateTrigger, 2);

    ReloadOwnersOnDropDown(cbTriggerOwner, database_);
    ReloadOwnersOnDropDown(cbParentOwner, database_);
    // The parent list is filled on each drop-down from the parent owner currently typed.
    cbParentName->onDropDown = [this] { fillParents(); };
    connect(cbParentOwner, &QComboBox::currentTextChanged, this,
            &TTriggerWizard::ParentOwnerChanged);
    connect(cbParentName, &QComboBox::currentTextChanged, this, &TTriggerWizard::ParentNameChanged);
    for (QCheckBox* box : objectEvents())
        connect(box, &QCheckBox::clicked, this, &TTriggerWizard::EventClicked);
    // toggled fires both when For statement is checked and when it is unchecked, so any switch
    // between the two radios updates the When tab.
    connect(rbForStatement, &QRadioButton::toggled, this, &TTriggerWizard::FireForChanged);
    connect(lvTriggerColumns, &QTreeWidget::itemDoubleClicked, this,
            [this] { ToggleYesNo(lvTriggerColumns); });
    // Called once so the enabled states match the empty starting parent name: object events
    // enabled, database events disabled.
    ParentNameChanged();
}

// Changing these texts emits currentTextChanged, so ParentOwnerChanged and ParentNameChanged reset
// the event boxes for the new parent.
void TTriggerWizard::Prepare(const QString& owner, const QString& parentName) {
    cbTriggerOwner->setCurrentText(owner);
    cbParentOwner->setCurrentText(owner);
    cbParentName->setCurrentText(parentName);
    HCreateTrigger->reSource->setText(kBodyPreset);
}

QList<QCheckBox*> TTriggerWizard::objectEvents() const {
    return {cbInsert, cbDelete, cbUpdate};
}

QList<QCheckBox*> TTriggerWizard::databaseEvents() const {
    return {cbCreate, cbAlter, cbDrop, cbServerError, cbLogOn, cbLogOff, cbStartUp, cbShutDown};
}

// Each manager is loaded once if its cache is empty. Names are read for the owner as typed and,
// when different, upper-cased, and each list is sorted case-insensitively before tables and views
// are joined. The database entry is always added last, even with no database.
void TTriggerWizard::fillParents() {
    cbParentName->clear();
    if (database_) {
        const QString owner = cbParentOwner->currentText();
        // Tables first, then views (for INSTEAD OF triggers); the owner as typed or upper-cased.
        auto namesOf = [&](auto* manager) {
            if (manager->count() == 0) manager->Load();
            QStringList names = NamesOf(manager->names(owner));
            if (owner.toUpper() != owner) names += NamesOf(manager->names(owner.toUpper()));
            names.sort(Qt::CaseInsensitive);
            return names;
        };
        cbParentName->addItems(namesOf(database_->Tables()) + namesOf(database_->Views()));
    }
    cbParentName->addItem(kDatabaseParent);
}

// Insert and Update are unchecked and the columns hidden, because any column list belongs to the
// previous owner's object; Delete keeps its state.
void TTriggerWizard::ParentOwnerChanged() {
    cbInsert->setChecked(false);
    cbUpdate->setChecked(false);
    ColPad->setVisible(false);
}

// Only one group stays usable: the database entry enables the database events, and any other text
// enables the object events. The disabled group is cleared. Spec relies on cbInsert's enabled
// state set here to pick the parent kind.
void TTriggerWizard::ParentNameChanged() {
    const bool database = cbParentName->currentText() == kDatabaseParent;
    for (QCheckBox* box : databaseEvents()) {
        box->setEnabled(database);
        if (!database) box->setChecked(false);
    }
    for (QCheckBox* box : objectEvents()) {
        box->setEnabled(!database);
        if (database) box->setChecked(false);
    }
    gbDatabaseEvents->setEnabled(database);
    gbObjectEvents->setEnabled(!database);
    cbInsert->setChecked(false);
    cbUpdate->setChecked(false);
    ColPad->setVisible(false);
}

// Columns apply only to INSERT or UPDATE without DELETE, so ticking both update and delete hides
// the list. The list is cleared and reloaded from the table on every click, which discards earlier
// YES marks; each new row starts as NO.
void TTriggerWizard::EventClicked() {
    const bool show = (cbInsert->isChecked() || cbUpdate->isChecked()) && !cbDelete->isChecked();
    ColPad->setVisible(show);
    lvTriggerColumns->clear();
    const QString owner = cbParentOwner->currentText();
    const QString parent = cbParentName->currentText();
    // Without an owner, a parent name or a database, the list is shown but left empty.
    if (!show || owner.isEmpty() || parent.isEmpty() || !database_) return;
    const TColumnSet columns = database_->Tables()->GetTableColumns(owner, DictionaryName(parent));
    for (const TColumns& c : columns.Columns) {
        auto* row = new QTreeWidgetItem(lvTriggerColumns);
        row->setText(0, QStringLiteral("NO"));
        row->setText(1, c.Name);
        SetItemImage(row, kNoImage);
    }
    fitColumns();
}

void TTriggerWizard::FireForChanged() {
    pcFireFor->setTabVisible(1, RowLevel());
}

// The array order must match kEventWords and TTriggerEvent, with bit i standing for box i; for
// example, ticking Insert and Update gives 1 | 4 = 5.
unsigned TTriggerWizard::Events() const {
    const QCheckBox* boxes[] = {cbInsert,      cbDelete, cbUpdate, cbCreate,  cbAlter,   cbDrop,
                                cbServerError, cbLogOn,  cbLogOff, cbStartUp, cbShutDown};
    unsigned events = 0;
    for (unsigned i = 0; i < std::size(boxes); ++i)
        if (boxes[i]->isChecked()) events |= 1u << i;
    return events;
}

QString TTriggerWizard::Timing() const {
    if (rbAfter->isChecked()) return QStringLiteral("AFTER");
    if (rbInsteadOf->isChecked()) return QStringLiteral("INSTEAD OF");
    // Falls back to BEFORE, which is also the radio checked at start.
    return QStringLiteral("BEFORE");
}

bool TTriggerWizard::RowLevel() const {
    return rbForEachRow->isChecked();
}

bool TTriggerWizard::WhenShown() const {
    return pcFireFor->isTabVisible(1);
}

TTriggerSpec TTriggerWizard::Spec() const {
    TTriggerSpec s;
    s.owner = DictionaryName(cbTriggerOwner->currentText());
    s.name = DictionaryName(CrTriggerName->text());
    s.timing = Timing();
    s.events = Events();
    // The enabled state, not the parent text, decides the kind; ParentNameChanged keeps cbInsert
    // enabled for every parent except the database entry.
    s.parent = cbInsert->isEnabled() ? TTriggerParent::Table : TTriggerParent::Database;
    s.parentOwner = DictionaryName(cbParentOwner->currentText());
    s.parentName = DictionaryName(cbParentName->currentText());
    s.rowLevel = RowLevel();
    // A WHEN text left in the editor is dropped while the When tab is hidden.
    if (WhenShown() && !meWhen->toPlainText().isEmpty()) s.whenText = meWhen->toPlainText();
    // isHidden reads the explicit hide flag, so it answers correctly even while the wizard itself
    // is off screen; only rows whose first cell reads YES are taken.
    if (!ColPad->isHidden()) {
        QStringList chosen;
        for (int i = 0; i < lvTriggerColumns->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = lvTriggerColumns->topLevelItem(i);
            if (row->text(0) == QLatin1String("YES")) chosen.append(row->text(1));
        }
        s.columnClause = UpdateColumnsClause(chosen);
    }
    s.body = HCreateTrigger->reSource->text();
    return s;
}

// The second column takes whatever width the first leaves, less 5 pixels, and never goes below
// zero.
void TTriggerWizard::fitColumns() {
    const int first = lvTriggerColumns->columnWidth(0);
    lvTriggerColumns->setColumnWidth(1, std::max(0, lvTriggerColumns->width() - first - 5));
}

// The fill width depends on the tree's width, so it is recomputed after each resize.
void TTriggerWizard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitColumns();
}
