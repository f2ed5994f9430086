/*
 * Builds the tablespaces window: a list of tablespace names beside a tab widget with the
 * information, alter and create pages, and an output log underneath that collects messages.
 * Selecting a tablespace or switching pages calls selectionChanged. That fills either the
 * information page (fields, used and size labels, and a bar chart of each datafile) or the alter
 * page's file part, whichever is current. The tables and indexes lists are filled only on demand
 * from their check boxes. Dropping runs the composed DROP statement, then reloads the list and
 * clears the information page. RegisterTablespaceWindows links the window to the Tablespaces node.
 */
#include "storage/tablespaces/storageform.h"

#include "core/dialogs.h"
#include "core/helpers.h"
#include "core/images.h"
#include "core/orabase.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "core/textconv.h"
#include "objects/common/radiogroup.h"
#include "storage/tablespaces/tablespacefiles.h"
#include "workspace/dispatcher.h"
#include "workspace/mainform.h"
#include "workspace/nodekinds.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

// Image indices for the list rows. kTableIcon and kIndexIcon are also passed to OpenObject as the
// kind of object to open.
constexpr int kTablespaceIcon = 74;
constexpr int kTableIcon = 5;
constexpr int kIndexIcon = 24;

// Makes a named line edit that only displays values.
QLineEdit* readOnlyField(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    return e;
}

// Makes a named flat list with single selection, so one row at most is selected, and with list
// search installed.
QTreeWidget* reportList(QWidget* parent, const char* name, const QStringList& columns) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setHeaderLabels(columns);
    l->setRootIsDecorated(false);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    InstallListFind(l);
    return l;
}

// Makes a fixed 14 by 14 colour swatch. Auto-fill is needed for the palette's Window colour to
// actually paint the background. The red and green swatches match the Used and Size bar colours in
// drawChart.
QFrame* colourMark(QWidget* parent, const char* name, const QColor& colour) {
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFixedSize(14, 14);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, colour);
    f->setPalette(p);
    return f;
}

} // namespace

// Builds the three pages in order, so buildCreatePage's initial updateCreatePages runs during
// construction. The selection signals are connected after that. The list is loaded last.
TStorageForm::TStorageForm(TOrabase* database, QWidget* parent) : TBaseForm(database, parent) {
    setObjectName(QStringLiteral("TStorageForm"));
    pcStorage = new QTabWidget(this);
    pcStorage->setObjectName(QStringLiteral("pcStorage"));
    tsTabspaceInfo = new QWidget(pcStorage);
    tsTabspaceInfo->setObjectName(QStringLiteral("tsTabspaceInfo"));
    pcStorage->addTab(tsTabspaceInfo, QStringLiteral("Tablespaces management"));

    lvTablespaces = reportList(tsTabspaceInfo, "lvTablespaces", {QStringLiteral("TABLESPACE")});
    pcTablespace = new QTabWidget(tsTabspaceInfo);
    pcTablespace->setObjectName(QStringLiteral("pcTablespace"));
    pcTablespace->addTab(buildInformationPage(), QStringLiteral("Tablespace information"));
    pcTablespace->addTab(buildAlterPage(), QStringLiteral("Alter tablespace"));
    pcTablespace->addTab(buildCreatePage(), QStringLiteral("Create tablespace"));
    auto* split = new QSplitter(tsTabspaceInfo);
    split->addWidget(lvTablespaces);
    split->addWidget(pcTablespace);
    // The tab side gets most of the extra width; 170 and 700 are only the starting split.
    split->setStretchFactor(1, 3);
    split->setSizes({170, 700});
    auto* infoLayout = new QVBoxLayout(tsTabspaceInfo);
    infoLayout->addWidget(split);

    reStorageErrors = new TOutputLog(this);
    reStorageErrors->setObjectName(QStringLiteral("reStorageErrors"));
    // Caps the log's height so the tab pages keep most of the window.
    reStorageErrors->setMaximumHeight(70);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcStorage, 1);
    layout->addWidget(reStorageErrors);

    connect(lvTablespaces, &QTreeWidget::itemSelectionChanged, this,
            &TStorageForm::selectionChanged);
    // Switching page re-runs selectionChanged, so the page just shown is filled for the tablespace
    // already selected.
    connect(pcTablespace, &QTabWidget::currentChanged, this, &TStorageForm::selectionChanged);

    // Without a database the title stays unset, and fillTablespaces returns at once.
    if (database)
        setWindowTitle(QStringLiteral("Tablespaces on ") + database->server().toUpper());
    fillTablespaces(true);
}

// Builds the information page: read-only detail fields, a used-and-size key, the chart, optional
// lists of tables and indexes, and the drop controls.
QWidget* TStorageForm::buildInformationPage() {
    tsTabspaceInformation = new QWidget(this);
    tsTabspaceInformation->setObjectName(QStringLiteral("tsTabspaceInformation"));
    QWidget* page = tsTabspaceInformation;
    ledTabspaceName = readOnlyField(page, "ledTabspaceName");
    ledIncludeBackup = readOnlyField(page, "ledIncludeBackup");
    ledTablespaceContent = readOnlyField(page, "ledTablespaceContent");
    ledExtentManagement = readOnlyField(page, "ledExtentManagement");
    ledTablespacelogging = readOnlyField(page, "ledTablespacelogging");
    ledTablespaceStatus = readOnlyField(page, "ledTablespaceStatus");
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Tablespace name"), ledTabspaceName);
    fields->addRow(QStringLiteral("Included in backup"), ledIncludeBackup);
    fields->addRow(QStringLiteral("Tablespace content"), ledTablespaceContent);
    fields->addRow(QStringLiteral("Extent management"), ledExtentManagement);
    fields->addRow(QStringLiteral("Tablespace logging"), ledTablespacelogging);
    fields->addRow(QStringLiteral("Status"), ledTablespaceStatus);

    laUsed = new QLabel(page);
    laUsed->setObjectName(QStringLiteral("laUsed"));
    laAll = new QLabel(page);
    laAll->setObjectName(QStringLiteral("laAll"));
    Shape1 = colourMark(page, "Shape1", Qt::red);
    Shape2 = colourMark(page, "Shape2", Qt::green);
    auto* space = new QHBoxLayout;
    space->addWidget(Shape1);
    space->addWidget(laUsed);
    space->addSpacing(20);
    space->addWidget(Shape2);
    space->addWidget(laAll);
    space->addStretch(1);
    // The key starts hidden; showInformation shows it only when it is given a tablespace name.
    for (QWidget* w : {static_cast<QWidget*>(laUsed), static_cast<QWidget*>(laAll),
                       static_cast<QWidget*>(Shape1), static_cast<QWidget*>(Shape2)})
        w->setVisible(false);

    DBChart = new QChartView(new QChart, page);
    DBChart->setObjectName(QStringLiteral("DBChart"));
    // The chart's own legend stays hidden because the swatches and labels above serve as its key.
    DBChart->chart()->legend()->hide();
    DBChart->setMinimumHeight(160);

    cbShowTables = new QCheckBox(QStringLiteral("Show tablespace tables"), page);
    cbShowTables->setObjectName(QStringLiteral("cbShowTables"));
    lvCurrentTables = reportList(page, "lvCurrentTables", {QStringLiteral("TABLESPACE TABLES")});
    cbShowIndexes = new QCheckBox(QStringLiteral("Show tablespace indexes"), page);
    cbShowIndexes->setObjectName(QStringLiteral("cbShowIndexes"));
    lvCurrentIndexes =
        reportList(page, "lvCurrentIndexes", {QStringLiteral("TABLESPACE INDEXES")});
    auto* objects = new QHBoxLayout;
    auto* tablesCol = new QVBoxLayout;
    tablesCol->addWidget(cbShowTables);
    tablesCol->addWidget(lvCurrentTables);
    auto* indexesCol = new QVBoxLayout;
    indexesCol->addWidget(cbShowIndexes);
    indexesCol->addWidget(lvCurrentIndexes);
    objects->addLayout(tablesCol);
    objects->addLayout(indexesCol);

    cbIncludeContents = new QCheckBox(QStringLiteral("Including contents"), page);
    cbIncludeContents->setObjectName(QStringLiteral("cbIncludeContents"));
    cbCascadeConstr = new QCheckBox(QStringLiteral("Cascade constraints"), page);
    cbCascadeConstr->setObjectName(QStringLiteral("cbCascadeConstr"));
    spbnDropTablespace = new QPushButton(QStringLiteral("Drop tablespace"), page);
    spbnDropTablespace->setObjectName(QStringLiteral("spbnDropTablespace"));
    auto* drop = new QHBoxLayout;
    drop->addWidget(cbIncludeContents);
    drop->addWidget(cbCascadeConstr);
    drop->addStretch(1);
    drop->addWidget(spbnDropTablespace);

    auto* l = new QVBoxLayout(page);
    l->addLayout(fields);
    l->addLayout(space);
    l->addWidget(DBChart, 2);
    l->addLayout(objects, 1);
    l->addLayout(drop);

    connect(cbShowTables, &QCheckBox::clicked, this, &TStorageForm::showTablesClicked);
    connect(cbShowIndexes, &QCheckBox::clicked, this, &TStorageForm::showIndexesClicked);
    connect(spbnDropTablespace, &QPushButton::clicked, this, &TStorageForm::dropClicked);
    // Opens the double-clicked table or index. The row's owner-qualified text is split with
    // OwnerOf and NameOf, and nothing happens without a row or a main form instance.
    auto open = [this](QTreeWidgetItem* item, int kind) {
        if (!item || !TMainForm::instance()) return;
        TMainForm::instance()->OpenObject(OwnerOf(item->text(0)), NameOf(item->text(0)), kind,
                                          database());
    };
    connect(lvCurrentTables, &QTreeWidget::itemDoubleClicked, this,
            [open](QTreeWidgetItem* i) { open(i, kTableIcon); });
    connect(lvCurrentIndexes, &QTreeWidget::itemDoubleClicked, this,
            [open](QTreeWidgetItem* i) { open(i, kIndexIcon); });
    return page;
}

// A current item that is no longer selected counts as no selection and gives an empty name.
QString TStorageForm::selectedTablespace() const {
    const QTreeWidgetItem* item = lvTablespaces->currentItem();
    return item && item->isSelected() ? item->text(0) : QString();
}

// Returns false and writes a red message to the log when no tablespace is selected.
bool TStorageForm::requireTablespace() {
    if (!selectedTablespace().isEmpty()) return true;
    reStorageErrors->write(QStringLiteral("Select necessary tablespace "), clRed);
    return false;
}

// With reload set, the tablespace cache is refreshed from the database before the list is refilled
// from it.
void TStorageForm::fillTablespaces(bool reload) {
    if (!database()) return;
    if (reload) database()->Tablespaces()->LoadTablespaces();
    FillList(lvTablespaces, TablespaceNames(database(), 0), kTablespaceIcon);
}

// Does nothing without a selection. Otherwise it fills whichever of the information or alter pages
// is current; on the create page it only shows the wait message.
void TStorageForm::selectionChanged() {
    const QString name = selectedTablespace();
    if (name.isEmpty()) return;
    ShowPleaseWait(QStringLiteral("Please wait..."));
    if (pcTablespace->currentWidget() == tsTabspaceInformation)
        showInformation(name);
    else if (pcTablespace->currentWidget() == tsAlterTablespace)
        showFiles(name);
}

// An empty name clears the page. The key is hidden, LoadTablespaceFiles returns no files so the
// chart is emptied, and the fields take a default TOTablespace. The tables and indexes boxes are
// always unchecked and their lists cleared, so they must be checked again to refill.
void TStorageForm::showInformation(const QString& name) {
    const bool shown = !name.isEmpty();
    for (QWidget* w : {static_cast<QWidget*>(laUsed), static_cast<QWidget*>(laAll),
                       static_cast<QWidget*>(Shape1), static_cast<QWidget*>(Shape2)})
        w->setVisible(shown);
    const QList<TFileSpace> files = LoadTablespaceFiles(database(), name);
    const TSpaceTexts texts = SpaceTexts(files);
    laUsed->setText(texts.Used);
    laAll->setText(texts.All);
    drawChart(files);
    const TOTablespace t = (shown && database()) ? database()->Tablespaces()->FindTablespace(name)
                                                 : TOTablespace{};
    // ynYes shows Y, ynNo shows N, and any other value leaves the field empty.
    ledIncludeBackup->setText(t.IncludedInBackup == ynYes  ? QStringLiteral("Y")
                              : t.IncludedInBackup == ynNo ? QStringLiteral("N")
                                                           : QString());
    ledTabspaceName->setText(t.Name);
    ledTablespaceContent->setText(t.Contents);
    ledExtentManagement->setText(t.ExtentManagement);
    ledTablespacelogging->setText(t.Logging);
    ledTablespaceStatus->setText(t.Status);
    cbShowTables->setChecked(false);
    cbShowIndexes->setChecked(false);
    lvCurrentTables->clear();
    lvCurrentIndexes->clear();
}

// Rebuilds the chart from scratch: bars_, the series and the axes are cleared first, so an empty
// file list leaves an empty chart and chartBars returns nothing. Each file adds a used and a size
// value and one category label.
void TStorageForm::drawChart(const QList<TFileSpace>& files) {
    bars_.clear();
    QChart* chart = DBChart->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* a : chart->axes())
        chart->removeAxis(a);
    if (files.isEmpty()) return;
    auto* used = new QBarSet(QStringLiteral("Used"));
    used->setColor(Qt::red);
    auto* size = new QBarSet(QStringLiteral("Size"));
    size->setColor(Qt::green);
    QStringList names;
    for (const TFileSpace& f : files) {
        *used << f.UsedMb;
        *size << f.AllMb;
        // the file's own name marks its bars; the folder only where two names are alike
        const QString shortName = QFileInfo(f.FileName).fileName();
        // For example, with /u01/users01.dbf and then /u02/users01.dbf, the first bar is labelled
        // users01.dbf and the second uses its full path, because that short name is already taken.
        names << (names.contains(shortName) ? f.FileName : shortName);
        // bars_ keeps the full file name for each bar pair, whatever label the axis shows.
        bars_.append({f.FileName, f.UsedMb, f.AllMb});
    }
    auto* series = new QHorizontalBarSeries;
    series->append(used);
    series->append(size);
    chart->addSeries(series);
    // the file names mark the bars; no value axis, no lines, no legend
    auto* category = new QBarCategoryAxis;
    category->append(names);
    category->setLineVisible(false);
    category->setGridLineVisible(false);
    chart->addAxis(category, Qt::AlignLeft);
    series->attachAxis(category);
    // The value axis is attached so the bars scale, but it is hidden.
    auto* values = new QValueAxis;
    values->setVisible(false);
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(values);
    chart->legend()->hide();
}

// With no selection the box is unchecked again. Otherwise unchecking clears the tables list and
// checking fills it for the selected tablespace.
void TStorageForm::showTablesClicked() {
    const QString name = selectedTablespace();
    if (name.isEmpty()) {
        cbShowTables->setChecked(false);
        return;
    }
    if (!cbShowTables->isChecked())
        lvCurrentTables->clear();
    else
        FillList(lvCurrentTables, TablespaceTables(database(), name), kTableIcon);
}

// Same as showTablesClicked, for the indexes list.
void TStorageForm::showIndexesClicked() {
    const QString name = selectedTablespace();
    if (name.isEmpty()) {
        cbShowIndexes->setChecked(false);
        return;
    }
    if (!cbShowIndexes->isChecked())
        lvCurrentIndexes->clear();
    else
        FillList(lvCurrentIndexes, TablespaceIndexes(database(), name), kIndexIcon);
}

// Needs a selection and a yes to the confirmation. The statement's INCLUDING CONTENTS and CASCADE
// CONSTRAINTS parts follow the two check boxes. Afterwards the list is reloaded and the
// information page cleared, whatever the statement's outcome.
void TStorageForm::dropClicked() {
    if (!requireTablespace()) return;
    const QString name = selectedTablespace();
    if (!dialogs().askYesNo(QStringLiteral("Really drop tablespace ") + name + QLatin1Char('?'),
                            windowTitle()))
        return;
    ExecStatement(database()->Tablespaces(),
                  DropTablespaceSql(name, cbIncludeContents->isChecked(),
                                    cbCascadeConstr->isChecked()),
                  reStorageErrors);
    fillTablespaces(true);
    showInformation(QString());
}

// The factory creates the form with the request's database and no parent.
void RegisterTablespaceWindows() {
    RegisterWindowFactory(NodeKind::Tablespaces, [](const TWindowRequest& r) -> QWidget* {
        return new TStorageForm(r.database);
    });
}
