// The create page of the tablespaces window: the new tablespace's files and options, composed
// into CREATE TABLESPACE, shown or run.
#include "core/images.h"
#include "core/orabase.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "editor/textframes.h"
#include "objects/common/radiogroup.h"
#include "objects/common/storageclausepanel.h"
#include "objects/common/widgetmakers.h"
#include "storage/tablespaces/datafiledialog.h"
#include "storage/tablespaces/storageform.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Image index that writeFileRow passes to SetItemImage for every datafile row.
constexpr int kFileIcon = 25;

// Makes a captioned tool button with an object name and tooltip, owned by the given parent through
// Qt's parent-child tree.
QToolButton* tool(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* t = new QToolButton(parent);
    t->setObjectName(QLatin1String(name));
    t->setText(text);
    t->setToolTip(hint);
    return t;
}

} // namespace

// Builds the create page and stores every widget in the form's fields, so that createChoices and
// the click handlers can read them later. The three option tabs are added first and the SQL tab
// last. The SQL tab is always found with indexOf rather than by a fixed position. The page ends
// with updateCreatePages, so the Storage and Extent Management tabs start hidden, matching the
// override boxes, which start unchecked.
QWidget* TStorageForm::buildCreatePage() {
    tsCreateTablespace = new QWidget(this);
    tsCreateTablespace->setObjectName(QStringLiteral("tsCreateTablespace"));
    QWidget* page = tsCreateTablespace;
    ledTablespaceName = new QLineEdit(page);
    ledTablespaceName->setObjectName(QStringLiteral("ledTablespaceName"));
    lvCrDatafiles = new QTreeWidget(page);
    lvCrDatafiles->setObjectName(QStringLiteral("lvCrDatafiles"));
    // The column order is shared with writeFileRow and fileOfRow, which both address the columns
    // by position 0 to 5.
    lvCrDatafiles->setHeaderLabels({QStringLiteral("DATAFILE"), QStringLiteral("SIZE"),
                                    QStringLiteral("REUSE"), QStringLiteral("AUTOEXTEND"),
                                    QStringLiteral("NEXT"), QStringLiteral("MAXSIZE")});
    // The datafile rows are flat top-level items, so no expand decoration is needed.
    lvCrDatafiles->setRootIsDecorated(false);
    tbCrPlusfile = tool(page, "tbCrPlusfile", QStringLiteral("+"), QStringLiteral("Add datafile"));
    tbCrMinusfile =
        tool(page, "tbCrMinusfile", QStringLiteral("-"), QStringLiteral("Remove datafile"));
    ToolButton1 = tool(page, "ToolButton1", QStringLiteral("..."),
                       QStringLiteral("Edit information"));
    spbnCreateTablespace = new QPushButton(QStringLiteral("Create tablespace"), page);
    spbnCreateTablespace->setObjectName(QStringLiteral("spbnCreateTablespace"));
    spbnShowTablespaceSQL = new QPushButton(QStringLiteral("Show SQL"), page);
    spbnShowTablespaceSQL->setObjectName(QStringLiteral("spbnShowTablespaceSQL"));

    // The tab widget exists before the tab builders run, and updateCreatePages is only called
    // directly once all four tabs have been added.
    pcCrTablespace = new QTabWidget(page);
    pcCrTablespace->setObjectName(QStringLiteral("pcCrTablespace"));
    pcCrTablespace->addTab(buildCreateGeneral(), QStringLiteral("General"));
    pcCrTablespace->addTab(buildCreateStorage(), QStringLiteral("Storage"));
    pcCrTablespace->addTab(buildCreateExtent(), QStringLiteral("Extent Management"));
    // The SQL tab wraps a TDDLFrame whose reDDL editor receives the composed statement in
    // showSqlClicked.
    tsTablespaceSQL = new QWidget(pcCrTablespace);
    tsTablespaceSQL->setObjectName(QStringLiteral("tsTablespaceSQL"));
    TablespaceDDL = new TDDLFrame(tsTablespaceSQL);
    TablespaceDDL->setObjectName(QStringLiteral("TablespaceDDL"));
    (new QVBoxLayout(tsTablespaceSQL))->addWidget(TablespaceDDL);
    pcCrTablespace->addTab(tsTablespaceSQL, QStringLiteral("Tablespace SQL"));

    auto* tools = new QHBoxLayout;
    tools->addWidget(tbCrPlusfile);
    tools->addWidget(tbCrMinusfile);
    tools->addWidget(ToolButton1);
    // The stretch keeps the file buttons on the left and pushes Show SQL and Create to the right.
    tools->addStretch(1);
    tools->addWidget(spbnShowTablespaceSQL);
    tools->addWidget(spbnCreateTablespace);
    auto* name = new QFormLayout;
    name->addRow(QStringLiteral("Tablespace name"), ledTablespaceName);
    auto* l = new QVBoxLayout(page);
    l->addLayout(name);
    // Stretch factors 1 and 2 give the option tabs twice the spare height that the datafile list
    // gets.
    l->addWidget(lvCrDatafiles, 1);
    l->addLayout(tools);
    l->addWidget(pcCrTablespace, 2);

    connect(tbCrPlusfile, &QToolButton::clicked, this, &TStorageForm::addCreateFile);
    // Deleting a QTreeWidgetItem takes it out of the tree; with no current row the pointer is null
    // and the delete does nothing.
    connect(tbCrMinusfile, &QToolButton::clicked, this, [this] {
        delete lvCrDatafiles->currentItem();
    });
    connect(ToolButton1, &QToolButton::clicked, this, &TStorageForm::editCreateFile);
    connect(spbnShowTablespaceSQL, &QPushButton::clicked, this, &TStorageForm::showSqlClicked);
    connect(spbnCreateTablespace, &QPushButton::clicked, this, &TStorageForm::createClicked);
    // Moving to any other tab hides the SQL tab again, so it only stays visible while it is the
    // current tab after Show SQL.
    connect(pcCrTablespace, &QTabWidget::currentChanged, this, [this](int index) {
        if (pcCrTablespace->widget(index) != tsTablespaceSQL)
            pcCrTablespace->setTabVisible(pcCrTablespace->indexOf(tsTablespaceSQL), false);
    });
    updateCreatePages();
    return page;
}

// The radio groups here are read by index in createChoices: index 1 of the kind group means Undo.
// The logging and permanent indices are cast straight to TTriState, so the order of the option
// labels and the enum's order go together.
QWidget* TStorageForm::buildCreateGeneral() {
    tsCrTablespaceGeneral = new QWidget(this);
    tsCrTablespaceGeneral->setObjectName(QStringLiteral("tsCrTablespaceGeneral"));
    QWidget* p = tsCrTablespaceGeneral;
    rgTablespaceKind = new TRadioGroup(QStringLiteral("rgTablespaceKind"),
                                       QStringLiteral("Tablespace type"),
                                       {QStringLiteral("Default"), QStringLiteral("Undo")}, 0, p);
    cbOverrideStorage = new QCheckBox(QStringLiteral("Override default storage preferences"), p);
    cbOverrideStorage->setObjectName(QStringLiteral("cbOverrideStorage"));
    cbOverrideExtent = new QCheckBox(QStringLiteral("Override default extent management"), p);
    cbOverrideExtent->setObjectName(QStringLiteral("cbOverrideExtent"));
    seMinimumExtent = MakeSpin(p, "seMinimumExtent", 999999);
    cbMinExKM = MakeUnitBox(p, "cbMinExKM");
    seBlockSize = MakeSpin(p, "seBlockSize", 999999);
    rgTablespaceLogging = new TRadioGroup(
        QStringLiteral("rgTablespaceLogging"), QStringLiteral("Tablespace logging option"),
        {QStringLiteral("Default"), QStringLiteral("Logging"), QStringLiteral("Nologging")}, 0, p);
    cbForceLogging = new QCheckBox(QStringLiteral("Force logging"), p);
    cbForceLogging->setObjectName(QStringLiteral("cbForceLogging"));
    rgPermanent = new TRadioGroup(
        QStringLiteral("rgPermanent"), QStringLiteral("Tablespace permanent option"),
        {QStringLiteral("Default"), QStringLiteral("Permanent"), QStringLiteral("Temporary")}, 0,
        p);
    auto* form = new QFormLayout(p);
    form->addRow(rgTablespaceKind);
    form->addRow(cbOverrideStorage);
    form->addRow(cbOverrideExtent);
    form->addRow(QStringLiteral("MINIMUM EXTENT"), MakeRow(p, {seMinimumExtent, cbMinExKM}));
    form->addRow(QStringLiteral("BLOCKSIZE"), seBlockSize);
    form->addRow(rgTablespaceLogging);
    form->addRow(cbForceLogging);
    form->addRow(rgPermanent);
    // Each override box shows or hides its tab through updateCreatePages; the values on a hidden
    // tab are still collected by createChoices.
    connect(cbOverrideStorage, &QCheckBox::toggled, this, &TStorageForm::updateCreatePages);
    connect(cbOverrideExtent, &QCheckBox::toggled, this, &TStorageForm::updateCreatePages);
    return p;
}

// Builds the Storage tab: a storage clause panel next to a compress group whose index becomes a
// TTriState in createChoices.
QWidget* TStorageForm::buildCreateStorage() {
    tsTablespaceStorage = new QWidget(this);
    tsTablespaceStorage->setObjectName(QStringLiteral("tsTablespaceStorage"));
    StoragePanel = new TStorageClausePanel(true, tsTablespaceStorage);
    rgCompress = new TRadioGroup(
        QStringLiteral("rgCompress"), QStringLiteral("Storage"),
        {QStringLiteral("Default"), QStringLiteral("Compress"), QStringLiteral("Nocompress")}, 0,
        tsTablespaceStorage);
    auto* l = new QHBoxLayout(tsTablespaceStorage);
    l->addWidget(StoragePanel, 1);
    l->addWidget(rgCompress);
    return tsTablespaceStorage;
}

// Builds the Extent Management tab. Index 1 of rgExtentManag means Local, which reveals LocalPan.
// Index 2 of rgLocal means Uniform, which enables the size and unit controls.
QWidget* TStorageForm::buildCreateExtent() {
    tsExtentManag = new QWidget(this);
    tsExtentManag->setObjectName(QStringLiteral("tsExtentManag"));
    rgExtentManag = new TRadioGroup(QStringLiteral("rgExtentManag"),
                                    QStringLiteral("Extent Management"),
                                    {QStringLiteral("Dictionary"), QStringLiteral("Local")}, 0,
                                    tsExtentManag);
    LocalPan = new QWidget(tsExtentManag);
    LocalPan->setObjectName(QStringLiteral("LocalPan"));
    rgLocal = new TRadioGroup(
        QStringLiteral("rgLocal"), QStringLiteral("Local options"),
        {QStringLiteral("Default"), QStringLiteral("Autoallocate"), QStringLiteral("Uniform")}, 0,
        LocalPan);
    seUniformSize = MakeSpin(LocalPan, "seUniformSize", 999999);
    cbUniKM = MakeUnitBox(LocalPan, "cbUniKM");
    auto* local = new QFormLayout(LocalPan);
    local->addRow(rgLocal);
    local->addRow(QStringLiteral("UNIFORM SIZE"), MakeRow(LocalPan, {seUniformSize, cbUniKM}));
    auto* l = new QHBoxLayout(tsExtentManag);
    l->addWidget(rgExtentManag);
    l->addWidget(LocalPan, 1);
    // Any change in either group re-runs updateCreatePages, so the panel and the uniform controls
    // follow the current choice.
    connect(rgExtentManag, &TRadioGroup::itemChanged, this, &TStorageForm::updateCreatePages);
    connect(rgLocal, &TRadioGroup::itemChanged, this, &TStorageForm::updateCreatePages);
    return tsExtentManag;
}

// Recomputes which tabs and controls are visible from the current choices. For example, checking
// only Override storage with Local and Uniform chosen shows the Storage tab, hides Extent
// Management, shows LocalPan and enables the uniform size.
void TStorageForm::updateCreatePages() {
    if (!pcCrTablespace) return;
    pcCrTablespace->setTabVisible(pcCrTablespace->indexOf(tsTablespaceStorage),
                                  cbOverrideStorage->isChecked());
    pcCrTablespace->setTabVisible(pcCrTablespace->indexOf(tsExtentManag),
                                  cbOverrideExtent->isChecked());
    // The SQL tab is kept hidden unless it is the current tab, the same rule the currentChanged
    // handler applies.
    if (tsTablespaceSQL && pcCrTablespace->currentWidget() != tsTablespaceSQL)
        pcCrTablespace->setTabVisible(pcCrTablespace->indexOf(tsTablespaceSQL), false);
    LocalPan->setVisible(rgExtentManag->itemIndex() == 1);
    // The uniform controls are only disabled, not cleared, so createChoices still reads their
    // values whatever option is chosen.
    const bool uniform = rgLocal->itemIndex() == 2;
    seUniformSize->setEnabled(uniform);
    cbUniKM->setEnabled(uniform);
}

// Writes one datafile into the six columns. The two flags become the fixed words REUSE and
// AUTOEXTEND ON, and an unset flag or an empty NEXT or MAXSIZE becomes a single space. fileOfRow
// reverses this: with Reuse false and Next empty, columns 2 and 4 hold a space and are read back
// as false and an empty string.
void TStorageForm::writeFileRow(QTreeWidgetItem* item, const TDataFileInfo& f) {
    const QString blank = QStringLiteral(" ");
    item->setText(0, f.FileName);
    item->setText(1, f.Size);
    item->setText(2, f.Reuse ? QStringLiteral("REUSE") : blank);
    item->setText(3, f.Autoextend ? QStringLiteral("AUTOEXTEND ON") : blank);
    item->setText(4, f.Next.isEmpty() ? blank : f.Next);
    item->setText(5, f.MaxSize.isEmpty() ? blank : f.MaxSize);
    SetItemImage(item, kFileIcon);
}

// Rebuilds a TDataFileInfo from a row. The name and size are taken as they stand, the flags by an
// exact match on the words writeFileRow wrote, and NEXT and MAXSIZE trimmed so the single space
// turns back into empty.
TDataFileInfo TStorageForm::fileOfRow(const QTreeWidgetItem* item) const {
    TDataFileInfo f;
    f.FileName = item->text(0);
    f.Size = item->text(1);
    f.Reuse = item->text(2) == QLatin1String("REUSE");
    f.Autoextend = item->text(3) == QLatin1String("AUTOEXTEND ON");
    f.Next = item->text(4).trimmed();
    f.MaxSize = item->text(5).trimmed();
    return f;
}

// Opens the datafile dialog with empty info. No row is added if Run returns false or the file name
// is blank or only spaces.
void TStorageForm::addCreateFile() {
    TDataFileInfo info;
    if (!TAddDataFileForm::Run(this, info) || info.FileName.trimmed().isEmpty()) return;
    auto* item = new QTreeWidgetItem(lvCrDatafiles);
    writeFileRow(item, info);
}

// Edits the current row in place. The dialog is seeded from the row's own values and its result
// goes into a separate info, so the row is only overwritten when Run succeeds with a non-blank
// file name. With no current row nothing happens.
void TStorageForm::editCreateFile() {
    QTreeWidgetItem* item = lvCrDatafiles->currentItem();
    if (!item) return;
    const TDataFileInfo initial = fileOfRow(item);
    TDataFileInfo info;
    if (!TAddDataFileForm::Run(this, info, &initial) || info.FileName.trimmed().isEmpty()) return;
    writeFileRow(item, info);
}

// Snapshots every create-page control, including those on hidden tabs. The datafiles are listed in
// their list order. The override flags tell the composer whether the storage and extent values
// count.
TCreateTablespace TStorageForm::createChoices() const {
    TCreateTablespace c;
    c.Name = ledTablespaceName->text();
    for (int i = 0; i < lvCrDatafiles->topLevelItemCount(); ++i)
        c.Files.append(fileOfRow(lvCrDatafiles->topLevelItem(i)));
    // Only index 1 selects Undo; any other index gives Default.
    c.Kind = rgTablespaceKind->itemIndex() == 1 ? TTablespaceKind::Undo : TTablespaceKind::Default;
    c.MinimumExtent = seMinimumExtent->value();
    c.MinimumExtentUnit = cbMinExKM->currentText();
    c.BlockSize = seBlockSize->value();
    c.Logging = TTriState(rgTablespaceLogging->itemIndex());
    c.ForceLogging = cbForceLogging->isChecked();
    c.OverrideStorage = cbOverrideStorage->isChecked();
    c.Storage = StoragePanel->choice();
    c.Compress = TTriState(rgCompress->itemIndex());
    c.Permanent = TTriState(rgPermanent->itemIndex());
    c.OverrideExtent = cbOverrideExtent->isChecked();
    // Index 1 means Local; any other index means Dictionary.
    c.Extent = rgExtentManag->itemIndex() == 1 ? TExtentManagement::Local
                                                : TExtentManagement::Dictionary;
    c.Local = TLocalOption(rgLocal->itemIndex());
    c.UniformSize = seUniformSize->value();
    c.UniformUnit = cbUniKM->currentText();
    return c;
}

// Composes the statement from the current choices and writes any composer error to the log in red.
// The SQL is returned either way, and an empty result makes both callers stop.
QString TStorageForm::composeCreate() {
    QString error;
    const QString sql = ComposeCreateTablespace(createChoices(), &error);
    if (!error.isEmpty()) reStorageErrors->write(error, clRed);
    return sql;
}

// Shows the composed statement in the SQL tab. The tab is made visible and then made current. The
// currentChanged handler leaves it visible because the new current widget is the SQL tab itself.
void TStorageForm::showSqlClicked() {
    const QString sql = composeCreate();
    if (sql.isEmpty()) return;
    const int index = pcCrTablespace->indexOf(tsTablespaceSQL);
    pcCrTablespace->setTabVisible(index, true);
    TablespaceDDL->reDDL->setText(sql);
    pcCrTablespace->setCurrentIndex(index);
}

// Runs the statement only when composing produced one. The tablespace list is then reloaded unless
// the log's colour is clRed, the colour composeCreate uses for errors.
void TStorageForm::createClicked() {
    const QString sql = composeCreate();
    if (!sql.isEmpty()) ExecStatement(database()->Tablespaces(), sql, reStorageErrors);
    if (reStorageErrors->colour() != clRed) fillTablespaces(true);
}
