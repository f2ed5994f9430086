/*
 * Builds the constraints page of a table window: a list of the table's constraints beside three
 * tabs for details, state changes and drop, and creation. setTable stores owner and table, reloads
 * the list through the Constraints manager and resets the add tab. Selecting a constraint or
 * switching tabs refills the details from FindConstraint and a column query. Each action composes
 * its statement through ConstraintSql, runs it into the log and emits changed so the window reads
 * the table again. Creation and the exceptions-table path use a red log colour as the sign that a
 * statement failed.
 */
#include "objects/tables/constraintspage.h"

#include "core/dialogs.h"
#include "core/helpers.h"
#include "core/images.h"
#include "core/orabase.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "core/textconv.h"
#include "editor/editframe.h"
#include "editor/editorform.h"
#include "objects/common/includelist.h"
#include "objects/common/objectwindow.h"
#include "objects/common/radiogroup.h"
#include "objects/common/widgetmakers.h"
#include "workspace/mainform.h"
#include "workspace/nodekinds.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Image indexes for constraint rows and constraint-column rows, passed to FillList and
// SetItemImage as they stand.
constexpr int kConstraintIcon = 8;
constexpr int kColumnIcon = 6;

// Created without a parent; the grid's addWidget reparents it to the group box.
QLineEdit* readOnly(const char* name) {
    auto* e = Named(new QLineEdit, name);
    e->setReadOnly(true);
    return e;
}

// Returns the first-column text only when the current item is also selected; a current item that
// is not selected counts as no choice and gives an empty string.
QString selectedText(const QTreeWidget* list) {
    const QTreeWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->text(0) : QString();
}

// Column names in the order GetTableColumns returns them; without a database the list is empty, so
// the include lists are simply cleared.
QStringList columnNames(TOrabase* db, const QString& owner, const QString& table) {
    QStringList names;
    if (!db) return names;
    for (const TColumns& c : db->Tables()->GetTableColumns(owner, table).Columns)
        names << c.Name;
    return names;
}

} // namespace

TConstraintsPage::TConstraintsPage(TOrabase* database, TOutputLog* log, QWidget* parent)
    : QWidget(parent), database_(database), log_(log) {
    setObjectName(QStringLiteral("ConstraintsPage"));
    lvConstraints = Named(new QTreeWidget(this), "lvConstraints");
    lvConstraints->setRootIsDecorated(false);
    lvConstraints->setHeaderLabels({QStringLiteral("CONSTRAINTS")});
    InstallListFind(lvConstraints);
    lSubtitle = Named(new QLabel(QStringLiteral("View constraints information"), this), "lSubtitle");
    pcConstraints = Named(new QTabWidget(this), "pcConstraints");
    pcConstraints->addTab(buildInfo(), QStringLiteral("Constraints Information"));
    pcConstraints->addTab(buildModify(), QStringLiteral("Modify/Drop Constraints"));
    pcConstraints->addTab(buildAdd(), QStringLiteral("Add Constraint"));
    auto* right = new QVBoxLayout;
    right->addWidget(lSubtitle);
    right->addWidget(pcConstraints, 1);
    auto* l = new QHBoxLayout(this);
    l->addWidget(lvConstraints, 1);
    l->addLayout(right, 3);
    // Connections are made after all three tabs are built, so these slots only run once every
    // widget they touch exists.
    connect(lvConstraints, &QTreeWidget::itemSelectionChanged, this,
            &TConstraintsPage::ShowConstraintInfo);
    connect(pcConstraints, &QTabWidget::currentChanged, this, &TConstraintsPage::subPageChanged);
}

// Builds the details tab whose widgets nullInfo and ShowConstraintInfo fill.
QWidget* TConstraintsPage::buildInfo() {
    tsConstraintsInfo = Named(new QWidget, "tsConstraintsInfo");
    gbConsInfo = Named(new QGroupBox(QStringLiteral("Constraint"), tsConstraintsInfo), "gbConsInfo");
    auto* grid = new QGridLayout(gbConsInfo);
    mSearchCondition = Named(new QPlainTextEdit, "mSearchCondition");
    mSearchCondition->setReadOnly(true);
    mSearchCondition->setMaximumHeight(60);
    grid->addWidget(new QLabel(QStringLiteral("Search Condition")), 0, 0);
    grid->addWidget(mSearchCondition, 0, 1, 1, 3);
    // Each entry pairs the member to set with its object name and its label, in the order they are
    // laid out.
    const std::pair<QLineEdit**, std::pair<const char*, const char*>> fields[] = {
        {&ledType, {"ledType", "Constraint type    "}},
        {&ledConsStatus, {"ledConsStatus", "Status     "}},
        {&ledDefferable, {"ledDefferable", "Deferrable     "}},
        {&ledDeffered, {"ledDeffered", "Deferred     "}},
        {&ledValidated, {"ledValidated", "Validated     "}},
        {&ledGenerated, {"ledGenerated", "Name generated     "}},
        {&ledLastChange, {"ledLastChange", "Last change     "}},
        {&ledIndexOwner, {"ledIndexOwner", "Index owner     "}},
        {&ledIndexName, {"ledIndexName", "Index name     "}},
        {&ledRefOwner, {"ledRefOwner", "Ref owner     "}},
        {&ledRefConstraint, {"ledRefConstraint", "Ref constraint     "}},
    };
    int at = 0;
    // Two fields share a grid row: entry at goes to row 1 + at / 2 (row 0 holds the search
    // condition), its label to column (at % 2) * 2 and its editor to the next column. For example,
    // at 3 (Deferred) lands in row 2, with the label in column 2 and the editor in column 3.
    for (const auto& [member, text] : fields) {
        *member = readOnly(text.first);
        grid->addWidget(new QLabel(QLatin1String(text.second)), 1 + at / 2, (at % 2) * 2);
        grid->addWidget(*member, 1 + at / 2, (at % 2) * 2 + 1);
        ++at;
    }
    bShowRef = Named(new QPushButton(QStringLiteral("Manage referenced table")), "bShowRef");
    // Stays disabled until ShowConstraintInfo finds both a referenced owner and a referenced
    // constraint.
    bShowRef->setEnabled(false);
    // After the eleven fields at is 11, so the button goes to row 6, column 3, beside the last
    // field, which fills columns 0 and 1 of the same row.
    grid->addWidget(bShowRef, 1 + at / 2, 3);
    lvConsCols = Named(new QTreeWidget, "lvConsCols");
    lvConsCols->setRootIsDecorated(false);
    lvConsCols->setHeaderLabels({QStringLiteral("COLUMN"), QStringLiteral("TABLE")});
    auto* l = new QVBoxLayout(tsConstraintsInfo);
    l->addWidget(gbConsInfo);
    l->addWidget(new QLabel(QStringLiteral("Constraint columns")));
    l->addWidget(lvConsCols, 1);
    connect(bShowRef, &QPushButton::clicked, this, &TConstraintsPage::bShowRefClick);
    return tsConstraintsInfo;
}

// The five state choices share one exclusive group, and every toggle reruns stateChoiceChanged.
QWidget* TConstraintsPage::buildModify() {
    tsModifyConstraints = Named(new QWidget, "tsModifyConstraints");
    auto* group = new QButtonGroup(tsModifyConstraints);
    rbDisCons = Named(new QRadioButton(QStringLiteral("Disable")), "rbDisCons");
    rbEnaCons = Named(new QRadioButton(QStringLiteral("Enable")), "rbEnaCons");
    rbEnaEx = Named(new QRadioButton(QStringLiteral("Enable into")), "rbEnaEx");
    rbDisval = Named(new QRadioButton(QStringLiteral("Disable validate")), "rbDisval");
    rbEnaNoval = Named(new QRadioButton(QStringLiteral("Enable novalidate")), "rbEnaNoval");
    edEx = Named(new QLineEdit(QStringLiteral("SYS.EXCEPTIONS")), "edEx");
    cbCascade = Named(new QCheckBox(QStringLiteral("Cascade disable")), "cbCascade");
    spbnDisEnaCons = Named(new QPushButton(QStringLiteral("Apply Disable/Enable")), "spbnDisEnaCons");
    spbnDropCons = Named(new QPushButton(QStringLiteral("Drop constraint")), "spbnDropCons");
    auto* l = new QGridLayout(tsModifyConstraints);
    int row = 0;
    // Rows 0 to 4 hold Disable, Enable, Enable into, Disable validate and Enable novalidate,
    // leaving row at 5.
    for (QRadioButton* b : {rbDisCons, rbEnaCons, rbEnaEx, rbDisval, rbEnaNoval}) {
        group->addButton(b);
        l->addWidget(b, row++, 0);
        connect(b, &QRadioButton::toggled, this, &TConstraintsPage::stateChoiceChanged);
    }
    // Row 2 is Enable into, so the exceptions table name sits beside it; cascade sits beside
    // Disable in row 0.
    l->addWidget(edEx, 2, 1);
    l->addWidget(cbCascade, 0, 1);
    // The buttons take row 5, and the stretch on row 6 keeps the rows above packed at the top.
    l->addWidget(spbnDisEnaCons, row, 0);
    l->addWidget(spbnDropCons, row, 1);
    l->setRowStretch(row + 1, 1);
    // The page starts on Disable, so cascade is usable and the exceptions name is not.
    rbDisCons->setChecked(true);
    stateChoiceChanged();
    connect(spbnDisEnaCons, &QPushButton::clicked, this, &TConstraintsPage::spbnDisEnaConsClick);
    connect(spbnDropCons, &QPushButton::clicked, this, &TConstraintsPage::spbnDropConsClick);
    return tsModifyConstraints;
}

// Builds the add tab: name, constraint type, state, the column include list, and a stacked area
// whose page follows the type.
QWidget* TConstraintsPage::buildAdd() {
    tsAddConstraint = Named(new QWidget, "tsAddConstraint");
    ledConsName = Named(new QLineEdit, "ledConsName");
    rgConstype = new TRadioGroup(QStringLiteral("rgConstype"), QStringLiteral("Constraint type"),
                                 {QStringLiteral("Primary key"), QStringLiteral("Unique"),
                                  QStringLiteral("Check"), QStringLiteral("Foreign key")},
                                 0, tsAddConstraint);
    auto* states = new QGroupBox(QStringLiteral("State"), tsAddConstraint);
    auto* stateLayout = new QVBoxLayout(states);
    auto* stateGroup = new QButtonGroup(states);
    rbEnable = Named(new QRadioButton(QStringLiteral("Enable")), "rbEnable");
    rbDisable = Named(new QRadioButton(QStringLiteral("Disable")), "rbDisable");
    rbDeferrable = Named(new QRadioButton(QStringLiteral("Deferrable")), "rbDeferrable");
    rbNotDeferrable = Named(new QRadioButton(QStringLiteral("Not deferrable")), "rbNotDeferrable");
    for (QRadioButton* b : {rbEnable, rbDisable, rbDeferrable, rbNotDeferrable}) {
        stateGroup->addButton(b);
        stateLayout->addWidget(b);
    }
    rbEnable->setChecked(true);
    ConsColumns = new TIncludeList("lvConsColumns", QStringLiteral("COLUMN"), "tbUp", "tbDown",
                                   tsAddConstraint);
    pcKind = Named(new QStackedWidget(tsAddConstraint), "pcKind");
    // Page 0 stays blank for primary key and unique, page 1 holds the check condition, and page 2
    // holds the referenced table and its columns.
    pcKind->addWidget(new QWidget);
    auto* check = new QWidget;
    mCondition = Named(new QPlainTextEdit, "mCondition");
    auto* checkLayout = new QVBoxLayout(check);
    checkLayout->addWidget(new QLabel(QStringLiteral("Check condition")));
    checkLayout->addWidget(mCondition);
    pcKind->addWidget(check);
    auto* foreign = new QWidget;
    lvRefTable = Named(new QTreeWidget, "lvRefTable");
    lvRefTable->setRootIsDecorated(false);
    lvRefTable->setHeaderLabels({QStringLiteral("REFERENCE TABLE")});
    InstallListFind(lvRefTable);
    RefColumns = new TIncludeList("lvRefColumns", QStringLiteral("REFERENCE COLUMNS"), "tbRefUp",
                                  "tbRefDown", foreign);
    auto* fkLayout = new QHBoxLayout(foreign);
    fkLayout->addWidget(lvRefTable);
    fkLayout->addWidget(RefColumns);
    pcKind->addWidget(foreign);
    spbnCreateCons = Named(new QPushButton(QStringLiteral("Create constraint")), "spbnCreateCons");

    auto* top = new QFormLayout;
    top->addRow(QStringLiteral("Constraint name"), ledConsName);
    auto* choices = new QHBoxLayout;
    choices->addWidget(rgConstype);
    choices->addWidget(states);
    auto* lists = new QHBoxLayout;
    lists->addWidget(ConsColumns, 1);
    lists->addWidget(pcKind, 2);
    auto* l = new QVBoxLayout(tsAddConstraint);
    l->addLayout(top);
    l->addLayout(choices);
    l->addLayout(lists, 1);
    l->addWidget(spbnCreateCons, 0, Qt::AlignRight);
    // The condition editor starts with the template lines joined by newlines.
    mCondition->setPlainText(ConstraintSql::ConditionTemplate().join(QLatin1Char('\n')));
    connect(rgConstype, &TRadioGroup::itemChanged, this, [this](int index) {
        // Radio index 2 (Check) shows page 1, index 3 (Foreign key) shows page 2, and indexes 0
        // and 1 show the blank page 0.
        pcKind->setCurrentIndex(index == 2 ? 1 : index == 3 ? 2 : 0);
    });
    connect(lvRefTable, &QTreeWidget::itemSelectionChanged, this,
            &TConstraintsPage::refTableChanged);
    connect(spbnCreateCons, &QPushButton::clicked, this, &TConstraintsPage::spbnCreateConsClick);
    return tsAddConstraint;
}

void TConstraintsPage::setTable(const QString& owner, const QString& table) {
    // Both calls below read owner_ and table_, so these are set first.
    owner_ = owner;
    table_ = table;
    LoadList();
    PrepareAddCons();
}

void TConstraintsPage::LoadList() {
    // The selected name is kept before the clear so the same constraint can be selected again
    // after the reload.
    const QString keep = selectedConstraint();
    lvConstraints->clear();
    if (!database_) return;
    database_->Constraints()->LoadConstraints(owner_, table_);
    FillList(lvConstraints, database_->Constraints()->ConstraintNames(owner_, table_),
             kConstraintIcon);
    // setCurrentItem also selects the item under the list's default single selection, which
    // selectedText requires; if a name appears twice, the last match stays current.
    for (int i = 0; i < lvConstraints->topLevelItemCount(); ++i)
        if (lvConstraints->topLevelItem(i)->text(0) == keep)
            lvConstraints->setCurrentItem(lvConstraints->topLevelItem(i));
    // Refreshes the details for the reselected constraint, or blanks them when the name is no
    // longer listed.
    ShowConstraintInfo();
}

QString TConstraintsPage::selectedConstraint() const {
    return selectedText(lvConstraints);
}

// Puts every detail widget, the group title and the referenced-table button back to the state with
// no selection.
void TConstraintsPage::nullInfo() {
    gbConsInfo->setTitle(QStringLiteral("Constraint"));
    mSearchCondition->clear();
    for (QLineEdit* e : {ledType, ledConsStatus, ledDefferable, ledDeffered, ledValidated,
                         ledGenerated, ledLastChange, ledIndexOwner, ledIndexName, ledRefOwner,
                         ledRefConstraint})
        e->clear();
    bShowRef->setEnabled(false);
    lvConsCols->clear();
}

// Looks the selected name up in the data the Constraints manager has loaded, fills the fields and
// then queries the constraint's columns afresh.
void TConstraintsPage::ShowConstraintInfo() {
    const QString name = selectedConstraint();
    if (name.isEmpty() || !database_) {
        nullInfo();
        return;
    }
    const TOConstraint c = database_->Constraints()->FindConstraint(owner_, name);
    gbConsInfo->setTitle(QStringLiteral("Constraint (") + name + QLatin1Char(')'));
    mSearchCondition->setPlainText(c.SearchCondition);
    ledConsStatus->setText(c.Status);
    // The status text is black only for ENABLED; any other value, an empty one included, is shown
    // in red.
    QPalette p = ledConsStatus->palette();
    p.setColor(QPalette::Text, c.Status == QLatin1String("ENABLED") ? Qt::black : Qt::red);
    ledConsStatus->setPalette(p);
    ledType->setText(ConstraintSql::TypeText(c.ConstraintType));
    ledDefferable->setText(c.Deferrable);
    ledDeffered->setText(c.Deferred);
    ledValidated->setText(c.Validated);
    ledGenerated->setText(c.Generated);
    // Only the date part is shown; an invalid timestamp leaves the field empty.
    ledLastChange->setText(c.LastChange.isValid()
                               ? c.LastChange.date().toString(QStringLiteral("yyyy-MM-dd"))
                               : QString());
    ledIndexOwner->setText(c.IndexOwner);
    ledIndexName->setText(c.IndexName);
    ledRefOwner->setText(c.ROwner);
    ledRefConstraint->setText(c.RConstraintName);
    // Blank or whitespace-only referenced names keep the button disabled, since bShowRefClick
    // needs both.
    bShowRef->setEnabled(!c.ROwner.trimmed().isEmpty() && !c.RConstraintName.trimmed().isEmpty());
    lvConsCols->clear();
    // The columns are read with the constraint's own owner, c.Owner; fields 0 and 1 of each row
    // fill COLUMN and TABLE, and a query that failed to open adds nothing.
    auto q = OpenQuery(database_->Constraints(), ConstraintSql::ConsColumnsSql(c.Owner, name));
    for (; q->isOpen() && !q->eof(); q->next()) {
        auto* item = new QTreeWidgetItem(lvConsCols, QStringList{q->asString(0), q->asString(1)});
        SetItemImage(item, kColumnIcon);
    }
}

void TConstraintsPage::subPageChanged() {
    const int i = pcConstraints->currentIndex();
    // Index 0 selects the view text, 1 the modify text and any other index the add text; the
    // details are refreshed on each switch.
    lSubtitle->setText(i == 0   ? QStringLiteral("View constraints information")
                       : i == 1 ? QStringLiteral("Modify constraints behaviour ")
                                : QStringLiteral("Add new table constraint"));
    ShowConstraintInfo();
}

void TConstraintsPage::stateChoiceChanged() {
    // Cascade is usable only with plain Disable and is unticked otherwise, so Disable validate,
    // which also reads the box, always receives false.
    cbCascade->setEnabled(rbDisCons->isChecked());
    if (!cbCascade->isEnabled()) cbCascade->setChecked(false);
    edEx->setEnabled(rbEnaEx->isChecked());
}

// Finds the table of the referenced constraint from the trimmed field texts and opens it as a
// table node in the main window; without a row or a main form nothing happens.
void TConstraintsPage::bShowRefClick() {
    if (!database_) return;
    auto q = OpenQuery(database_->Constraints(),
                       ConstraintSql::ReferencedTableSql(ledRefOwner->text().trimmed(),
                                                         ledRefConstraint->text().trimmed()));
    if (!q->isOpen() || q->eof()) return;
    if (TMainForm* main = TMainForm::instance())
        main->OpenObject(q->asString(0), q->asString(1), NodeKind::Table, database_);
}

// The two flags passed to Disable and Enable choose the validate or novalidate variant. The last
// branch is Enable into, which returns without emitting changed when EnableConstraintInto stops
// before enabling.
void TConstraintsPage::spbnDisEnaConsClick() {
    const QString name = selectedConstraint();
    if (name.isEmpty() || !database_) return;
    TBaseClass* m = database_->Constraints();
    if (rbDisCons->isChecked())
        ExecStatement(m, ConstraintSql::Disable(owner_, table_, name, false, cbCascade->isChecked()), log_);
    else if (rbDisval->isChecked())
        ExecStatement(m, ConstraintSql::Disable(owner_, table_, name, true, cbCascade->isChecked()), log_);
    else if (rbEnaCons->isChecked())
        ExecStatement(m, ConstraintSql::Enable(owner_, table_, name, false), log_);
    else if (rbEnaNoval->isChecked())
        ExecStatement(m, ConstraintSql::Enable(owner_, table_, name, true), log_);
    else if (!EnableConstraintInto(name, edEx->text()))
        return;
    emit changed();
}

bool TConstraintsPage::EnableConstraintInto(const QString& name, const QString& exceptionsText) {
    // The typed text is parsed with owner_ passed alongside it; a name that does not parse is
    // logged in red and nothing runs.
    const ConstraintSql::ExceptionsTable ex =
        ConstraintSql::ParseExceptionsTable(exceptionsText, owner_);
    if (!ex.Valid) {
        WriteLog(QStringLiteral("Not a valid exceptions table name: ") + exceptionsText, log_, clRed);
        return false;
    }
    TOTables* tables = database_->Tables();
    QStringList columns;
    // Reads the candidate table's columns; an empty result is treated as the table not existing.
    auto q = OpenQuery(tables, QStringLiteral("select column_name from all_tab_columns where "
                                              "owner = %1 and table_name = %2")
                                   .arg(QUOTE(ex.Owner), QUOTE(ex.Name)));
    for (; q->isOpen() && !q->eof(); q->next())
        columns << q->asString(0);
    q->close();
    if (!columns.isEmpty()) {
        // Only a table of the exceptions layout is emptied: any other would lose its rows.
        if (!ConstraintSql::HasExceptionsLayout(columns)) {
            WriteLog(QStringLiteral("Table ") + ex.Owner + QLatin1Char('.') + ex.Name +
                         QStringLiteral(" is not an exceptions table"),
                     log_, clRed);
            return false;
        }
        // The table is emptied before the enable, so the query opened afterwards shows only rows
        // from this run; the owner and name are put in double quotes as parsed.
        if (!ExecStatement(tables, QStringLiteral("truncate table \"") + ex.Owner +
                                       QStringLiteral("\".\"") + ex.Name + QLatin1Char('"'),
                           log_))
            return false;
    } else {
        // Declining the question returns false, and no table is created.
        if (!dialogs().askYesNo(QStringLiteral("Exceptions table not exists. Create?"),
                                QStringLiteral("Information"), Dialogs::Icon::Information))
            return false;
        // The result of creating the table is not used; a red log colour afterwards is taken as
        // failure, and the enable is then skipped.
        ExecStatementLines(tables, ConstraintSql::CreateExceptionsTable(ex.Owner, ex.Name), log_);
        if (log_->colour() == clRed) return false;
    }
    // The enable's own result is not checked; from here on the method returns true.
    ExecStatement(database_->Constraints(),
                  ConstraintSql::EnableExceptions(owner_, table_, name, ex), log_);
    // The exceptions query is opened in an editor and run at once.
    if (TEditorForm* editor = OpenEditorWith(database_, ConstraintSql::ExceptionsQuery(ex), false)) {
        // a plain results editor: the LogMiner page stays hidden whatever the query returns
        TEditFrameF* frame = editor->EditorFrame;
        frame->DataPage->setTabVisible(frame->DataPage->indexOf(frame->tsLogMiner), false);
        frame->tbRunQueryClick();
    }
    return true;
}

// Drops the selected constraint without asking first, then emits changed so the window reads the
// table again.
void TConstraintsPage::spbnDropConsClick() {
    const QString name = selectedConstraint();
    if (name.isEmpty() || !database_) return;
    ExecStatement(database_->Constraints(), ConstraintSql::Drop(owner_, table_, name), log_);
    emit changed();
}

// Resets the add tab. columnNames copes with a missing database itself, so the columns are set
// before the database check, while the reference list stays empty without a database.
void TConstraintsPage::PrepareAddCons() {
    ledConsName->clear();
    RefColumns->clear();
    QStringList columns = columnNames(database_, owner_, table_);
    ConsColumns->setNames(columns);
    lvRefTable->clear();
    if (!database_) return;
    TMarkedNames names;
    // Every cached table is offered as OWNER.TABLE, sorted, for the foreign-key choice.
    for (const TOTable& t : database_->Tables()->cache())
        names.append({t.Owner + QLatin1Char('.') + t.TableName, 1});
    SortMarkedNames(names);
    FillList(lvRefTable, NamesOf(names), NodeKind::Table);
}

// Splits the selected OWNER.TABLE with OwnerOf and NameOf and offers that table's columns as
// reference columns; clearing the selection empties them.
void TConstraintsPage::refTableChanged() {
    const QString ref = selectedText(lvRefTable);
    if (ref.isEmpty()) {
        RefColumns->clear();
        return;
    }
    RefColumns->setNames(columnNames(database_, OwnerOf(ref), NameOf(ref)));
}

void TConstraintsPage::spbnCreateConsClick() {
    if (!database_) return;
    ConstraintSql::CreateChoices c;
    c.Owner = owner_;
    c.Table = table_;
    c.Name = ledConsName->text();
    // An index below 0 (no choice) falls back to 0. The radio index is cast straight to
    // ConstraintSql::Kind, so the code relies on Kind listing its values in the radio order
    // Primary key, Unique, Check, Foreign key.
    c.kind = ConstraintSql::Kind(std::max(0, rgConstype->itemIndex()));
    // Enable is the result when none of the other three state buttons is checked.
    c.state = rbDisable->isChecked()         ? ConstraintSql::State::Disable
              : rbDeferrable->isChecked()    ? ConstraintSql::State::Deferrable
              : rbNotDeferrable->isChecked() ? ConstraintSql::State::NotDeferrable
                                             : ConstraintSql::State::Enable;
    // Columns, condition, referenced table and referenced columns are all filled whatever the
    // kind, and Create receives them all.
    c.Columns = ConsColumns->included();
    c.Condition = mCondition->toPlainText();
    c.RefTable = selectedText(lvRefTable);
    c.RefColumns = RefColumns->included();
    const ConstraintSql::CreateText text = ConstraintSql::Create(c);
    // A composition error is logged in red, and no statement runs.
    if (!text.error.isEmpty()) {
        WriteLog(text.error, log_, clRed);
        return;
    }
    ExecStatement(database_->Constraints(), text.statement, log_);
    // changed is emitted only when the log colour is not red after the statement runs.
    if (log_->colour() != clRed) emit changed();
}
