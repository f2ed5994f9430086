/*
 * Builds and drives a modal wizard that writes DDL for one schema into a script file. The option
 * widgets feed a TExtractOptions, and in selected-objects mode the picked objects are rebuilt from
 * item data roles on lvSelected. btOkayClick then runs TDdlExtraction in the same call, with the
 * dialog itself as the progress sink. During the run setRunning locks the inputs, the progress
 * overrides move the gauge, and stopRequested pumps events so Stop or Escape can set stop_. A
 * finished run stores the script name and accepts the dialog; a stopped or failed run leaves
 * fileName_ empty.
 */
#include "objects/extract/extractwizard.h"

#include "core/appsettings.h"
#include "core/dialogs.h"
#include "core/images.h"
#include "core/orabase.h"
#include "objects/common/radiogroup.h"
#include "objects/triggers/triggerwizard.h"
#include "workspace/nodekinds.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

using orv::extract::TExtractKind;
using orv::extract::TExtractObject;

namespace {

// Item data roles on list rows. cbSchemasChange writes owner, name and kind into them and
// selectedObjects reads them back, so both sides must use the same roles.
constexpr int kOwnerRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;
constexpr int kKindRole = Qt::UserRole + 3;

// cbObjTypes by position; "(All)" (0) lists nothing.
constexpr TExtractKind kTypeKinds[] = {TExtractKind::Index,     TExtractKind::Function,
                                       TExtractKind::Package,   TExtractKind::Procedure,
                                       TExtractKind::Table,     TExtractKind::Trigger,
                                       TExtractKind::View};
// Combo position of "Tables". In selected-objects mode, cbConsNames can be used only while this
// type is chosen.
constexpr int kTablesType = 5;

// Shown under the lists at all times, not only when cbTableData is checked.
const char* const kWarning =
    "WARNING! If you choose extract with data tables, all datatypes except any numeric, any "
    "string/memo and any date/time fields will be presented as NULL in the result script. "
    "Supports of the others datatypes will be included in the next versions.";

// Creates a named tool button owned by parent; it is used for the four move buttons and the file
// picker.
QToolButton* moveButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    return b;
}

// Single selection matters here: sbOneToRightClick and sbOneDeleteClick act only on the current
// item.
QListWidget* objectList(QWidget* parent, const char* name) {
    auto* l = new QListWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

} // namespace

// Maps a kind and its validity to a NodeKind image id. Indexes and tables have no invalid picture,
// so valid is ignored for them; -1 is reached only for a value outside the enumeration.
int TExtractor::RowImage(TExtractKind kind, bool valid) {
    switch (kind) {
    case TExtractKind::Index:
        return NodeKind::Index;
    case TExtractKind::Function:
        return valid ? NodeKind::Function : NodeKind::InvalidFunction;
    case TExtractKind::Package:
        return valid ? NodeKind::Package : NodeKind::InvalidPackage;
    case TExtractKind::Procedure:
        return valid ? NodeKind::Procedure : NodeKind::InvalidProcedure;
    case TExtractKind::Table:
        return NodeKind::Table;
    case TExtractKind::Trigger:
        return valid ? NodeKind::Trigger : NodeKind::InvalidTrigger;
    case TExtractKind::View:
        return valid ? NodeKind::View : NodeKind::InvalidView;
    }
    return -1;
}

// Builds every widget, lays them out, wires the handlers, then picks the starting schema. The
// order at the end matters: fillSchemas loads the user list before setCurrentText can match an
// entry, and the signal blocker keeps that selection from firing cbSchemasChange.
TExtractor::TExtractor(TOrabase* database, const QString& schema, QWidget* parent)
    : QDialog(parent), database_(database) {
    setObjectName(QStringLiteral("TExtractor"));
    setWindowTitle(QStringLiteral("Extract Wizard"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setModal(true);

    cbSchemas = new TDropDownCombo(this);
    cbSchemas->setObjectName(QStringLiteral("cbSchemas"));
    cbSchemas->onDropDown = [this] { fillSchemas(); };
    rgExtract = new TRadioGroup(
        QStringLiteral("rgExtract"), QStringLiteral("Extract type"),
        {QStringLiteral("Extract schema objects"), QStringLiteral("Extract selected objects")}, 0,
        this);
    cbTableData = new QCheckBox(QStringLiteral("With tables data (INSERT INTO)"), this);
    cbTableData->setObjectName(QStringLiteral("cbTableData"));
    edFilename = new QLineEdit(this);
    edFilename->setObjectName(QStringLiteral("edFilename"));
    // The default output is extract.sql in the configured output directory, written with native
    // separators.
    edFilename->setText(
        QDir::toNativeSeparators(QDir(AppSettings().OutputDir).filePath(QStringLiteral("extract.sql"))));
    SpeedButton1 = moveButton(this, "SpeedButton1", QStringLiteral("..."));
    cbConsNames = new QCheckBox(QStringLiteral("With constraints user-defined names"), this);
    cbConsNames->setObjectName(QStringLiteral("cbConsNames"));
    cbWithStorage = new QCheckBox(QStringLiteral("With STORAGE clause"), this);
    cbWithStorage->setObjectName(QStringLiteral("cbWithStorage"));
    cbIndexes = new QCheckBox(QStringLiteral("With indexes"), this);
    cbIndexes->setObjectName(QStringLiteral("cbIndexes"));
    laObjTypes = new QLabel(QStringLiteral("Objects type"), this);
    cbObjTypes = new QComboBox(this);
    cbObjTypes->setObjectName(QStringLiteral("cbObjTypes"));
    cbObjTypes->addItems({QStringLiteral("(All)"), QStringLiteral("Indexes"),
                          QStringLiteral("Functions"), QStringLiteral("Packages"),
                          QStringLiteral("Procedures"), QStringLiteral("Tables"),
                          QStringLiteral("Triggers"), QStringLiteral("Views")});
    lvAvailable = objectList(this, "lvAvailable");
    lvSelected = objectList(this, "lvSelected");
    sbOneToRight = moveButton(this, "sbOneToRight", QStringLiteral(">"));
    sbOneDelete = moveButton(this, "sbOneDelete", QStringLiteral("<"));
    sbAllToRight = moveButton(this, "sbAllToRight", QStringLiteral(">>"));
    sbAllDelete = moveButton(this, "sbAllDelete", QStringLiteral("<<"));
    pbGauge = new QProgressBar(this);
    pbGauge->setObjectName(QStringLiteral("pbGauge"));
    laStatus = new QLabel(this);
    laStatus->setObjectName(QStringLiteral("laStatus"));
    btOkay = new QPushButton(QStringLiteral("Extract"), this);
    btOkay->setObjectName(QStringLiteral("btOkay"));
    btStop = new QPushButton(QStringLiteral("Stop"), this);
    btStop->setObjectName(QStringLiteral("btStop"));
    btCancel = new QPushButton(QStringLiteral("Close"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    auto* warning = new QLabel(QLatin1String(kWarning), this);
    warning->setWordWrap(true);

    // Layout: options on top, the two lists with their move buttons, progress, buttons.
    auto* options = new QGridLayout;
    options->addWidget(new QLabel(QStringLiteral("Schema for extract"), this), 0, 0);
    options->addWidget(cbSchemas, 0, 1);
    options->addWidget(new QLabel(QStringLiteral("Output script filename"), this), 1, 0);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edFilename, 1);
    fileRow->addWidget(SpeedButton1);
    options->addLayout(fileRow, 1, 1);
    auto* checks = new QVBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(cbTableData), static_cast<QWidget*>(cbConsNames),
                       static_cast<QWidget*>(cbWithStorage), static_cast<QWidget*>(cbIndexes)})
        checks->addWidget(w);
    auto* top = new QHBoxLayout;
    top->addWidget(rgExtract);
    top->addLayout(checks, 1);

    auto* moves = new QVBoxLayout;
    moves->addStretch();
    for (QToolButton* b : {sbOneToRight, sbAllToRight, sbOneDelete, sbAllDelete})
        moves->addWidget(b);
    moves->addStretch();
    auto* available = new QVBoxLayout;
    available->addWidget(new QLabel(QStringLiteral("AVAILABLE OBJECTS"), this));
    available->addWidget(lvAvailable);
    auto* selected = new QVBoxLayout;
    selected->addWidget(new QLabel(QStringLiteral("SELECTED OBJECTS"), this));
    selected->addWidget(lvSelected);
    auto* lists = new QHBoxLayout;
    lists->addLayout(available, 1);
    lists->addLayout(moves);
    lists->addLayout(selected, 1);
    auto* types = new QHBoxLayout;
    types->addWidget(laObjTypes);
    types->addWidget(cbObjTypes, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(laStatus, 1);
    buttons->addWidget(btOkay);
    buttons->addWidget(btStop);
    buttons->addWidget(btCancel);

    auto* main = new QVBoxLayout(this);
    main->addLayout(options);
    main->addLayout(top);
    main->addLayout(types);
    main->addLayout(lists, 1);
    main->addWidget(warning);
    main->addWidget(pbGauge);
    main->addLayout(buttons);
    resize(640, 560);

    // Every input that is disabled during a run. btStop is left out because it must stay
    // clickable; afterwards setRunning re-enables this list before rgExtractClick restores the
    // mode-dependent states.
    lockedWhileRunning_ = {cbSchemas, rgExtract, cbTableData, edFilename, SpeedButton1,
                           cbConsNames, cbWithStorage, cbIndexes, cbObjTypes, lvAvailable,
                           lvSelected, sbOneToRight, sbOneDelete, sbAllToRight, sbAllDelete,
                           btOkay, btCancel};
    // Progress, status and Stop are visible only while setRunning(true) is in force.
    pbGauge->hide();
    laStatus->hide();
    btStop->hide();

    connect(btOkay, &QPushButton::clicked, this, &TExtractor::btOkayClick);
    connect(btCancel, &QPushButton::clicked, this, &TExtractor::btCancelClick);
    connect(btStop, &QPushButton::clicked, this, &TExtractor::btStopClick);
    connect(rgExtract, &TRadioGroup::itemChanged, this, &TExtractor::rgExtractClick);
    connect(cbObjTypes, &QComboBox::currentIndexChanged, this, &TExtractor::cbObjTypesChange);
    connect(cbSchemas, &QComboBox::currentIndexChanged, this, &TExtractor::cbSchemasChange);
    connect(sbOneToRight, &QToolButton::clicked, this, &TExtractor::sbOneToRightClick);
    connect(sbAllToRight, &QToolButton::clicked, this, &TExtractor::sbAllToRightClick);
    connect(sbOneDelete, &QToolButton::clicked, this, &TExtractor::sbOneDeleteClick);
    connect(sbAllDelete, &QToolButton::clicked, this, &TExtractor::sbAllDeleteClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TExtractor::SpeedButton1Click);

    fillSchemas();
    // The starting schema is the caller's, else the connected user's name upper-cased. With no
    // database it stays empty, and btOkayClick will then refuse to run.
    const QString first =
        !schema.isEmpty() ? schema : (database_ ? database_->userName().toUpper() : QString());
    const QSignalBlocker block(cbSchemas);
    cbSchemas->setCurrentText(first);
    // Applies the initial enabled states for mode 0 (whole schema).
    rgExtractClick();
}

// Reloads the user list on each drop-down while keeping the typed or chosen schema. Does nothing
// without a database.
void TExtractor::fillSchemas() {
    if (!database_) return;
    QStringList users;
    database_->Users()->LoadUsers(&users);
    const QString current = cbSchemas->currentText();
    // Blocks currentIndexChanged so clearing and refilling the combo does not rebuild lvAvailable
    // midway.
    const QSignalBlocker block(cbSchemas);
    cbSchemas->clear();
    cbSchemas->addItems(users);
    cbSchemas->setCurrentText(current);
}

void TExtractor::rgExtractClick() {
    // Mode 1 (selected objects) enables the type combo, the lists and the move buttons; mode 0
    // enables cbIndexes instead. cbConsNames is on in mode 0, and in mode 1 only while the type is
    // Tables (combo position 5).
    const bool picked = rgExtract->itemIndex() == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{laObjTypes, cbObjTypes, lvAvailable,
                                                      lvSelected, sbOneToRight, sbOneDelete,
                                                      sbAllToRight, sbAllDelete})
        w->setEnabled(picked);
    cbIndexes->setEnabled(!picked);
    cbConsNames->setEnabled(!picked || cbObjTypes->currentIndex() == kTablesType);
}

// Re-evaluates cbConsNames for the new type, then refills the available list.
void TExtractor::cbObjTypesChange() {
    cbConsNames->setEnabled(cbObjTypes->currentIndex() == kTablesType);
    cbSchemasChange();
}

// Refills lvAvailable for the chosen schema and type. lvSelected is left as is, so picks from
// other types or schemas are kept.
void TExtractor::cbSchemasChange() {
    if (!database_) return;
    lvAvailable->clear();
    const int type = cbObjTypes->currentIndex();
    // Position 0 "(All)", or anything past the table, leaves the list empty. Position p maps to
    // kTypeKinds[p - 1]; for example, 5 (Tables) gives TExtractKind::Table.
    if (type <= 0 || type > int(std::size(kTypeKinds))) return;
    const TExtractKind kind = kTypeKinds[type - 1];
    const QString owner = cbSchemas->currentText();
    const auto objects = orv::extract::ObjectsOfKind(database_, kind, owner, false);
    // Reload the kind's cache when it holds nothing at all.
    const auto rows = objects.isEmpty() ? orv::extract::ObjectsOfKind(database_, kind, owner, true)
                                        : objects;
    // Each row shows OWNER.NAME with the kind's valid or invalid image, and carries owner, name
    // and kind in its roles for selectedObjects.
    for (const TExtractObject& o : rows) {
        auto* item = new QListWidgetItem(o.owner + QLatin1Char('.') + o.name, lvAvailable);
        const int image = RowImage(kind, o.valid);
        item->setIcon(SharedImages::icon(image));
        item->setData(SharedImages::ImageIndexRole, image);
        item->setData(kOwnerRole, o.owner);
        item->setData(kNameRole, o.name);
        item->setData(kKindRole, int(kind));
    }
}

// QListWidgetItem's copy constructor copies text, icon and data roles but not the owning list, so
// the copy can be added to lvSelected.
QListWidgetItem* TExtractor::copyRow(const QListWidgetItem* row) const {
    auto* item = new QListWidgetItem(*row);
    return item;
}

void TExtractor::sbOneToRightClick() {
    const QListWidgetItem* row = lvAvailable->currentItem();
    if (!row) return;
    // Rows are matched by their OWNER.NAME text, so the same object is never picked twice. With no
    // current row nothing happens.
    if (!lvSelected->findItems(row->text(), Qt::MatchExactly).isEmpty()) return;
    lvSelected->addItem(copyRow(row));
}

void TExtractor::sbAllToRightClick() {
    // Clearing first makes >> replace the whole selection with the current available list rather
    // than append to it, which also avoids duplicates.
    lvSelected->clear();
    for (int i = 0; i < lvAvailable->count(); ++i)
        lvSelected->addItem(copyRow(lvAvailable->item(i)));
}

void TExtractor::sbOneDeleteClick() {
    // Deleting the item removes it from the list. With no current item this deletes null and does
    // nothing.
    delete lvSelected->currentItem();
}

void TExtractor::sbAllDeleteClick() {
    lvSelected->clear();
}

// Lets the user pick the output file. A cancelled dialog returns an empty name and leaves the
// field unchanged.
void TExtractor::SpeedButton1Click() {
    QString name = dialogs().pickSaveFile(QStringLiteral("Output script filename"),
                                          QStringLiteral("SQL Script (*.sql);;All Files (*)"),
                                          edFilename->text());
    if (name.isEmpty()) return;
    // Adds .sql only when the file part has no dot at all: "script" becomes "script.sql", while
    // "data.txt" is kept.
    if (!QFileInfo(name).fileName().contains(QLatin1Char('.'))) name += QStringLiteral(".sql");
    edFilename->setText(QDir::toNativeSeparators(name));
}

// Rebuilds extraction objects from lvSelected's roles in display order. valid is set to true
// because the pick list stores no validity.
QList<TExtractObject> TExtractor::selectedObjects() const {
    QList<TExtractObject> out;
    for (int i = 0; i < lvSelected->count(); ++i) {
        const QListWidgetItem* row = lvSelected->item(i);
        out.append({TExtractKind(row->data(kKindRole).toInt()), row->data(kOwnerRole).toString(),
                    row->data(kNameRole).toString(), true});
    }
    return out;
}

// Switches the dialog between idle and running. stop_ is cleared on both edges so a stale Stop
// never ends the next run.
void TExtractor::setRunning(bool on) {
    running_ = on;
    stop_ = false;
    for (QWidget* w : lockedWhileRunning_)
        w->setEnabled(!on);
    // The blanket enable above would also turn on controls that the current mode keeps off, so the
    // mode rules are reapplied.
    if (!on) rgExtractClick();
    pbGauge->setVisible(on);
    laStatus->setVisible(on);
    btStop->setVisible(on);
    btStop->setEnabled(on);
}

// Validates the input, runs the extraction within this call and reports the outcome.
void TExtractor::btOkayClick() {
    if (running_) return;
    const QString schema = cbSchemas->currentText().trimmed();
    if (schema.isEmpty()) {
        dialogs().inform(QStringLiteral("Not define schema for extract"), windowTitle());
        return;
    }
    // Cleared before the run so fileName() stays empty if this run stops or fails.
    fileName_.clear();
    orv::extract::TExtractOptions options;
    options.schema = cbSchemas->currentText();
    options.fileName = edFilename->text().trimmed();
    options.withData = cbTableData->isChecked();
    options.constraintNames = cbConsNames->isChecked();
    options.withStorage = cbWithStorage->isChecked();
    options.withIndexes = cbIndexes->isChecked();
    // The tree may not have read every kind yet; its caches hold every owner.
    options.loadCaches = orv::extract::TCacheLoad::All;
    // Checked after the options are built but before setRunning, so a missing file name never
    // locks the dialog.
    if (options.fileName.isEmpty()) {
        dialogs().inform(QString::fromLatin1(orv::extract::kNoScriptFileName), windowTitle());
        return;
    }
    setRunning(true);
    // The dialog passes itself as the progress sink. Its startKind, status, advance and
    // stopRequested overrides are called while extractSchema or extractSelected runs.
    orv::extract::TDdlExtraction extraction(database_, options, this);
    // Mode 0 extracts the whole schema; mode 1 extracts only the objects in lvSelected.
    const orv::extract::TExtractOutcome outcome = rgExtract->itemIndex() == 0
                                                      ? extraction.extractSchema()
                                                      : extraction.extractSelected(selectedObjects());
    setRunning(false);
    // setRunning(false) hid the status label, so it is shown again to keep "Stopped" visible. The
    // dialog stays open.
    if (outcome.stopped) {
        laStatus->setText(QStringLiteral("Stopped"));
        laStatus->show();
        return;
    }
    if (!outcome.ok()) {
        dialogs().showError(outcome.error);
        return;
    }
    // Only a successful run stores the script name and accepts the dialog.
    fileName_ = outcome.fileName;
    accept();
}

void TExtractor::btCancelClick() {
    // Close is ignored during a run.
    if (!running_) QDialog::reject();
}

void TExtractor::btStopClick() {
    // Only raises the flag; the run sees it at its next stopRequested call.
    stop_ = true;
}

void TExtractor::reject() {
    if (running_)
        stop_ = true; // Escape while running stops; the dialog stays until the run has ended
    else
        QDialog::reject();
}

void TExtractor::startKind(int objects) {
    // Resets the gauge for one kind. A range of at least 1 keeps a kind with zero objects from
    // giving a 0..0 range, which QProgressBar draws as a busy indicator.
    pbGauge->setRange(0, std::max(objects, 1));
    pbGauge->setValue(0);
}

void TExtractor::status(const QString& text) {
    laStatus->setText(text);
}

void TExtractor::advance() {
    pbGauge->setValue(pbGauge->value() + 1);
}

bool TExtractor::stopRequested() {
    // The extraction runs on the GUI thread, so pumping events here is what lets Stop clicks,
    // Escape and repaints reach the dialog between objects.
    QCoreApplication::processEvents();
    return stop_;
}
