/*
 * Implements the index window, which works in one of two modes fixed at construction. In manage
 * mode the info, alter, DDL and dependency pages act on FIndex. Each action builds a statement
 * with IndexSql, runs it through ExecStatement on database()->Indexes(), logs to reIndErrors, then
 * calls IndexRefresh to reload the cache and refill the pages through Init. In create mode only
 * Create Index shows; CreateChoices gathers its widgets and IndexSql::ComposeCreate makes SQL,
 * which DoCreateIndex shows or executes. A red log after a run marks failure.
 */
#include "objects/indexes/indexform.h"

#include "core/dialogs.h"
#include "core/helpers.h"
#include "core/images.h"
#include "core/orabase.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "core/textconv.h"
#include "editor/textframes.h"
#include "objects/common/objectwindow.h"
#include "objects/dependencies/dependencyframe.h"
#include "objects/indexes/indexreads.h"
#include "workspace/dispatcher.h"
#include "workspace/mainform.h"
#include "workspace/nodekinds.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace {

// Sets the Qt object name and hands the widget back, so creating and naming fit in one expression.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Flat single-selection report list. A lone header is hidden only when its caption is empty.
QTreeWidget* reportList(QWidget* parent, const char* name, const QStringList& headers) {
    auto* list = named(new QTreeWidget(parent), name);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(headers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    if (headers.size() == 1) list->setHeaderHidden(headers.first().isEmpty());
    return list;
}

// Adds a named radio button both to a button group, under id, and to a layout; the ids are what
// checkedId later returns.
QRadioButton* radio(QButtonGroup* group, QLayout* layout, const QString& caption, int id,
                    const char* name) {
    auto* b = named(new QRadioButton(caption), name);
    group->addButton(b, id);
    layout->addWidget(b);
    return b;
}

// -1 (never analysed, no value) shows as one blank.
QString statText(qint64 value) {
    // Any other value, 0 included, is shown as a number.
    return value == -1 ? QStringLiteral(" ") : QString::number(value);
}

// Returns the text of the current row only if that row is also selected. An empty result is how
// callers tell that nothing is chosen.
QString selectedText(const QTreeWidget* list, int column = 0) {
    const QTreeWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->text(column) : QString();
}

// Loads the tablespace cache only while it is still empty, then fills list from it. Does nothing
// without a database.
void fillTablespaces(TOrabase* database, QTreeWidget* list) {
    if (!database) return;
    if (database->Tablespaces()->count() == 0) database->Tablespaces()->Load();
    FillList(list, TablespaceNames(database, 2), 74);
}

} // namespace

// Builds all pages in a fixed tab order: info, alter, DDL, dependencies, create, Show SQL. It then
// shows only the pages of the mode: create hides the four manage pages, manage hides Create Index,
// and Show SQL starts hidden in both.
TIndexForm::TIndexForm(TOrabase* database, bool create, const QString& owner, const QString& name,
                       QWidget* parent)
    : TBaseForm(database, parent), create_(create), owner_(owner), name_(name) {
    setObjectName(QStringLiteral("IndexForm"));
    auto* layout = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Vertical, this);
    Pages = named(new QTabWidget(split), "Pages");
    reIndErrors = named(new TOutputLog(split), "reIndErrors");
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 1);
    layout->addWidget(split);

    buildInfoPage();
    buildAlterPage();
    tsIndexDDL = named(new QWidget, "tsIndexDDL");
    IndexDDL = named(new TDDLFrame(tsIndexDDL), "IndexDDL");
    (new QVBoxLayout(tsIndexDDL))->addWidget(IndexDDL);
    Pages->addTab(tsIndexDDL, QStringLiteral("DDL"));
    tsDeps = named(new QWidget, "tsDeps");
    DepFr = new TDependencyFrame(tsDeps);
    DepFr->setDatabase(database);
    (new QVBoxLayout(tsDeps))->addWidget(DepFr);
    Pages->addTab(tsDeps, QStringLiteral("Dependencies"));
    buildCreatePage();
    tsShowSQL = named(new QWidget, "tsShowSQL");
    CrIndexDDL = named(new TDDLFrame(tsShowSQL), "CrIndexDDL");
    (new QVBoxLayout(tsShowSQL))->addWidget(CrIndexDDL);
    Pages->addTab(tsShowSQL, QStringLiteral("Show SQL"));
    Pages->setTabVisible(Pages->indexOf(tsShowSQL), false);

    for (QWidget* page : {tsIndexInfo, tsAlterIndex, tsIndexDDL, tsDeps})
        Pages->setTabVisible(Pages->indexOf(page), !create_);
    Pages->setTabVisible(Pages->indexOf(tsCreateIndex), create_);
    connect(Pages, &QTabWidget::currentChanged, this, &TIndexForm::PagesChange);

    if (create_) {
        QString start = owner;
        // Without an owner, the new index defaults to the connected schema, upper-cased.
        if (start.isEmpty() && database) start = database->schema().toUpper();
        cbOwner->setEditText(start);
        Pages->setCurrentWidget(tsCreateIndex);
        if (database) {
            // The table list is filled once from the Tables cache, loading it if empty. Entries
            // are OWNER.TABLE, sorted, and lvTablesChange splits them back.
            if (database->Tables()->count() == 0) database->Tables()->Load();
            TMarkedNames names;
            for (const TOTable& t : database->Tables()->cache())
                names.append({t.Owner + QLatin1Char('.') + t.TableName, 1});
            SortMarkedNames(names);
            FillList(lvTables, NamesOf(names), NodeKind::Table);
        }
    } else {
        if (database) {
            // The cache may not hold the index yet (never loaded, or made since).
            FIndex = database->Indexes()->FindIndex(owner, name);
            // If the second lookup also fails, FIndex stays not found and Init falls back to
            // owner_ and name_.
            if (!FIndex.Found) {
                database->Indexes()->LoadIndexes();
                FIndex = database->Indexes()->FindIndex(owner, name);
            }
        }
        Pages->setCurrentWidget(tsIndexInfo);
        Init();
    }
    // Seeds PagesChange with the starting page, so leaving that page is recognised.
    lastPage_ = Pages->currentIndex();
}

// Builds the read-only properties grid, the column list, and the analyze and drop controls.
void TIndexForm::buildInfoPage() {
    tsIndexInfo = named(new QWidget, "tsIndexInfo");
    auto* grid = new QGridLayout;
    int row = 0, col = 0;
    // Places label/edit pairs three to a row. Field n (counted from 0) goes to row n / 3, with its
    // label in column (n % 3) * 2 and its edit one column after; the 21 fields fill seven rows.
    const auto field = [&](const char* name, const QString& caption) {
        auto* edit = named(new QLineEdit(tsIndexInfo), name);
        edit->setReadOnly(true);
        grid->addWidget(new QLabel(caption), row, col * 2);
        grid->addWidget(edit, row, col * 2 + 1);
        if (++col == 3) {
            col = 0;
            ++row;
        }
        return edit;
    };
    ledIndexName = field("ledIndexName", QStringLiteral("Index Name"));
    ledIndexTable = field("ledIndexTable", QStringLiteral("Table"));
    ledIndexUnique = field("ledIndexUnique", QStringLiteral("Unique"));
    ledIndexTablespace = field("ledIndexTablespace", QStringLiteral("Tablespace"));
    ledIndexType = field("ledIndexType", QStringLiteral("Index Type"));
    ledIndexPctfree = field("ledIndexPctfree", QStringLiteral("Pct Free"));
    ledPcttreshold = field("ledPcttreshold", QStringLiteral("Pct Threshold"));
    ledInitialExtent = field("ledInitialExtent", QStringLiteral("Initial Extent"));
    ledNextExtent = field("ledNextExtent", QStringLiteral("Next Extent"));
    ledMinExtent = field("ledMinExtent", QStringLiteral("Min Extents"));
    ledMaxExtent = field("ledMaxExtent", QStringLiteral("Max Extents"));
    ledPctInc = field("ledPctInc", QStringLiteral("Pct Increase"));
    ledNumRows = field("ledNumRows", QStringLiteral("Num Rows"));
    ledDistinctKeys = field("ledDistinctKeys", QStringLiteral("Distinct Keys"));
    ledLeafBlocks = field("ledLeafBlocks", QStringLiteral("Leaf Blocks"));
    ledSampleSize = field("ledSampleSize", QStringLiteral("Sample Size"));
    ledLogging = field("ledLogging", QStringLiteral("Logging"));
    ledPartitioned = field("ledPartitioned", QStringLiteral("Partitioned"));
    ledStatus = field("ledStatus", QStringLiteral("Status"));
    ledLastAnalyzed = field("ledLastAnalyzed", QStringLiteral("Last Analyzed"));
    ledAVGData = field("ledAVGData", QStringLiteral("AVG Data Blocks "));

    lvIndColumns = reportList(tsIndexInfo, "lvIndColumns",
                              {QStringLiteral("COLUMN NAME"), QStringLiteral("COLUMN TYPE"),
                               QStringLiteral("COLUMN LENGTH"), QStringLiteral("COLUMN SCALE"),
                               QStringLiteral("FUNCTION")});
    InstallListFind(lvIndColumns);

    auto* analyze = new QGroupBox(QStringLiteral("Analyze Index"), tsIndexInfo);
    auto* al = new QGridLayout(analyze);
    // Exclusive group, so only one analyze mode is checked at a time. spbnAnalyzeIndexClick reads
    // the three non-compute choices in order.
    auto* modes = new QButtonGroup(this);
    rbCompute = named(new QRadioButton(QStringLiteral("Compute Statistics")), "rbCompute");
    rbEstimateRows = named(new QRadioButton(QStringLiteral("Estimate Statistics Rows")),
                           "rbEstimateRows");
    rbEstimatePercent = named(new QRadioButton(QStringLiteral("Estimate Statistics Percent")),
                              "rbEstimatePercent");
    rbDelete = named(new QRadioButton(QStringLiteral("Delete Statistics")), "rbDelete");
    for (QRadioButton* b : {rbCompute, rbEstimateRows, rbEstimatePercent, rbDelete})
        modes->addButton(b);
    rbCompute->setChecked(true);
    seRows = named(new QSpinBox, "seRows");
    // Rows range from 1 to 999999999 and percent from 1 to 99. Both start disabled because Compute
    // is checked by default.
    seRows->setRange(1, 999999999);
    sePercent = named(new QSpinBox, "sePercent");
    sePercent->setRange(1, 99);
    seRows->setEnabled(false);
    sePercent->setEnabled(false);
    cbValidate = named(new QCheckBox(QStringLiteral("Analyze Validate Structure")), "cbValidate");
    spbnAnalyzeIndex = named(new QPushButton(QStringLiteral("Analyze Index")), "spbnAnalyzeIndex");
    al->addWidget(rbCompute, 0, 0);
    al->addWidget(rbEstimateRows, 1, 0);
    al->addWidget(seRows, 1, 1);
    al->addWidget(rbEstimatePercent, 2, 0);
    al->addWidget(sePercent, 2, 1);
    al->addWidget(rbDelete, 3, 0);
    al->addWidget(cbValidate, 4, 0);
    al->addWidget(spbnAnalyzeIndex, 5, 0);
    // A spin box is enabled only with its choice; a disabled one goes back to its lowest value.
    connect(modes, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool) {
        seRows->setEnabled(rbEstimateRows->isChecked());
        sePercent->setEnabled(rbEstimatePercent->isChecked());
        if (!seRows->isEnabled()) seRows->setValue(seRows->minimum());
        if (!sePercent->isEnabled()) sePercent->setValue(sePercent->minimum());
    });
    spbnDropIndex = named(new QPushButton(QStringLiteral("Drop Index")), "spbnDropIndex");

    auto* right = new QVBoxLayout;
    right->addWidget(analyze);
    right->addWidget(spbnDropIndex);
    right->addStretch();
    auto* lower = new QHBoxLayout;
    lower->addWidget(lvIndColumns, 1);
    lower->addLayout(right);
    auto* page = new QVBoxLayout(tsIndexInfo);
    page->addLayout(grid);
    page->addLayout(lower, 1);
    Pages->addTab(tsIndexInfo, QStringLiteral("Index Information"));
    connect(spbnAnalyzeIndex, &QPushButton::clicked, this, &TIndexForm::spbnAnalyzeIndexClick);
    connect(spbnDropIndex, &QPushButton::clicked, this, &TIndexForm::spbnDropIndexClick);
}

// Builds the allocate, deallocate, coalesce, rebuild and rename controls that act on the current
// index.
void TIndexForm::buildAlterPage() {
    tsAlterIndex = named(new QWidget, "tsAlterIndex");
    auto* page = new QGridLayout(tsAlterIndex);

    auto* alloc = new QGroupBox(QStringLiteral("Allocate Extent"), tsAlterIndex);
    auto* a = new QGridLayout(alloc);
    spbnAlloc = named(new QPushButton(QStringLiteral("Allocate Extent")), "spbnAlloc");
    seAlloc = named(new QSpinBox, "seAlloc");
    // seAlloc accepts 0. spbnAllocClick treats 0 as no size and then sends no data file either.
    seAlloc->setRange(0, 2147483647);
    cbInData = named(new QCheckBox(QStringLiteral("In DataFile")), "cbInData");
    lvIndexAllocate = reportList(alloc, "lvIndexAllocate", {QStringLiteral("DATAFILE")});
    // The data file list is enabled and filled only while In DataFile is checked (see
    // cbInDataClick).
    lvIndexAllocate->setEnabled(false);
    a->addWidget(spbnAlloc, 0, 0);
    a->addWidget(seAlloc, 0, 1);
    a->addWidget(cbInData, 1, 0);
    a->addWidget(lvIndexAllocate, 2, 0, 1, 2);

    auto* dealloc = new QGroupBox(QStringLiteral("Deallocate unused"), tsAlterIndex);
    auto* d = new QGridLayout(dealloc);
    spbnDealloc = named(new QPushButton(QStringLiteral("Deallocate unused")), "spbnDealloc");
    cbKeep = named(new QCheckBox(QStringLiteral("Keep")), "cbKeep");
    seDealloc = named(new QSpinBox, "seDealloc");
    seDealloc->setRange(0, 2147483647);
    cbKM = named(new QComboBox, "cbKM");
    cbKM->addItems({QStringLiteral("K"), QStringLiteral("M")});
    seDealloc->setEnabled(false);
    cbKM->setEnabled(false);
    d->addWidget(spbnDealloc, 0, 0);
    d->addWidget(cbKeep, 1, 0);
    d->addWidget(seDealloc, 1, 1);
    d->addWidget(cbKM, 1, 2);
    spbnCoalesce = named(new QPushButton(QStringLiteral("Coalesce")), "spbnCoalesce");
    d->addWidget(spbnCoalesce, 2, 0);

    auto* rebuild = new QGroupBox(QStringLiteral("Rebuild Options"), tsAlterIndex);
    auto* r = new QVBoxLayout(rebuild);
    // The ids rbDefault to rbLogging are the values spbnRebuildIndexClick switches on. Default is
    // checked, so a rebuild with no other choice adds no option.
    rgRebuild = new QButtonGroup(this);
    radio(rgRebuild, r, QStringLiteral("Default"), rbDefault, "rbRebuildDefault")->setChecked(true);
    radio(rgRebuild, r, QStringLiteral("Nologging"), rbNologging, "rbRebuildNologging");
    radio(rgRebuild, r, QStringLiteral("Online"), rbOnline, "rbRebuildOnline");
    radio(rgRebuild, r, QStringLiteral("Compute statistics"), rbComputeStatistics,
          "rbRebuildCompute");
    radio(rgRebuild, r, QStringLiteral("Tablespace"), rbTablespace, "rbRebuildTablespace");
    radio(rgRebuild, r, QStringLiteral("Logging"), rbLogging, "rbRebuildLogging");
    lvRebuildTablespace = reportList(rebuild, "lvRebuildTablespace", {QStringLiteral("TABLESPACE")});
    // Stays disabled and empty until the Tablespace rebuild option is picked.
    lvRebuildTablespace->setEnabled(false);
    r->addWidget(lvRebuildTablespace);
    spbnRebuildIndex = named(new QPushButton(QStringLiteral("Rebuild Index")), "spbnRebuildIndex");
    r->addWidget(spbnRebuildIndex);

    auto* rename = new QGroupBox(QStringLiteral("Rename Index"), tsAlterIndex);
    auto* n = new QHBoxLayout(rename);
    edRename = named(new QLineEdit, "edRename");
    SpeedButton1 = named(new QPushButton(QStringLiteral("Rename Index")), "SpeedButton1");
    n->addWidget(edRename);
    n->addWidget(SpeedButton1);

    page->addWidget(alloc, 0, 0);
    page->addWidget(dealloc, 1, 0);
    page->addWidget(rebuild, 0, 1, 2, 1);
    page->addWidget(rename, 2, 0, 1, 2);
    Pages->addTab(tsAlterIndex, QStringLiteral("Alter Index"));

    connect(spbnAlloc, &QPushButton::clicked, this, &TIndexForm::spbnAllocClick);
    connect(cbInData, &QCheckBox::clicked, this, &TIndexForm::cbInDataClick);
    // Keep enables the size and its K/M unit together; spbnDeallocClick ignores the size while
    // Keep is off.
    connect(cbKeep, &QCheckBox::toggled, this, [this](bool on) {
        seDealloc->setEnabled(on);
        cbKM->setEnabled(on);
    });
    connect(spbnDealloc, &QPushButton::clicked, this, &TIndexForm::spbnDeallocClick);
    connect(spbnCoalesce, &QPushButton::clicked, this, &TIndexForm::spbnCoalesceClick);
    // idClicked fires on user clicks, so the tablespace list is refilled whenever Tablespace is
    // chosen and cleared for the other choices.
    connect(rgRebuild, &QButtonGroup::idClicked, this, [this](int) { rgRebuildClick(); });
    connect(spbnRebuildIndex, &QPushButton::clicked, this, &TIndexForm::spbnRebuildIndexClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TIndexForm::SpeedButton1Click);
}

// Builds the owner and name fields, the table list, the column grid with its editing tools, and
// the option groups.
void TIndexForm::buildCreatePage() {
    tsCreateIndex = named(new QWidget, "tsCreateIndex");
    auto* page = new QGridLayout(tsCreateIndex);

    auto* head = new QFormLayout;
    cbOwner = named(new QComboBox, "cbOwner");
    cbOwner->setEditable(true);
    edIndexName = named(new QLineEdit, "edIndexName");
    head->addRow(QStringLiteral("Owner"), cbOwner);
    head->addRow(QStringLiteral("Index Name"), edIndexName);
    ReloadOwnersOnDropDown(cbOwner, database());

    lvTables = reportList(tsCreateIndex, "lvTables", {QStringLiteral("TABLE")});
    InstallListFind(lvTables);
    // Column grid layout: 0 is INCLUDE (YES/NO), 1 is the column name or function expression, 2 is
    // the data type, 3 is ASC/DESC. CreateChoices reads columns 0, 1 and 3.
    clbColumns = reportList(tsCreateIndex, "clbColumns",
                            {QStringLiteral("INCLUDE"), QStringLiteral("COLUMN"),
                             QStringLiteral("TYPE"), QStringLiteral("SORT")});

    auto* colTools = new QHBoxLayout;
    ledFunction = named(new QLineEdit, "ledFunction");
    spbnApply = named(new QPushButton(QStringLiteral("Apply")), "spbnApply");
    auto* sorts = new QButtonGroup(this);
    rbAsc = named(new QRadioButton(QStringLiteral("ASC")), "rbAsc");
    rbDesc = named(new QRadioButton(QStringLiteral("DESC")), "rbDesc");
    sorts->addButton(rbAsc);
    sorts->addButton(rbDesc);
    rbAsc->setChecked(true);
    tbDown = named(new QToolButton, "tbDown");
    tbDown->setArrowType(Qt::DownArrow);
    tbUp = named(new QToolButton, "tbUp");
    tbUp->setArrowType(Qt::UpArrow);
    colTools->addWidget(new QLabel(QStringLiteral("Function")));
    colTools->addWidget(ledFunction, 1);
    colTools->addWidget(spbnApply);
    colTools->addWidget(rbAsc);
    colTools->addWidget(rbDesc);
    colTools->addWidget(tbDown);
    colTools->addWidget(tbUp);

    auto* options = new QVBoxLayout;
    // Each group gets ids 0, 1, 2 in listed order, with the first checked. CreateChoices casts the
    // checked id straight to the IndexSql enum, so the listed order fixes the value sent.
    const auto group = [&](const QString& caption, QButtonGroup*& g,
                           std::initializer_list<std::pair<const char*, const char*>> items) {
        auto* box = new QGroupBox(caption, tsCreateIndex);
        auto* l = new QVBoxLayout(box);
        g = new QButtonGroup(this);
        int id = 0;
        for (const auto& [text, name] : items)
            radio(g, l, QString::fromLatin1(text), id++, name);
        g->button(0)->setChecked(true);
        options->addWidget(box);
    };
    group(QStringLiteral("Index Kind"), rgKindIndex,
          {{"Usual", "rbUsual"}, {"Bitmap", "rbBitmap"}, {"Unique", "rbUnique"}});
    group(QStringLiteral("Logging"), rgLogging,
          {{"Default", "rbLogDefault"}, {"Logging", "rbLogging"}, {"Nologging", "rbNologging"}});
    group(QStringLiteral("Sort"), rgSort,
          {{"Default", "rbSortDefault"}, {"Nosort", "rbNosort"}, {"Reverse", "rbReverse"}});
    cbCompute = named(new QCheckBox(QStringLiteral("Compute Statistics")), "cbCompute");
    cbOnline = named(new QCheckBox(QStringLiteral("Online")), "cbOnline");
    cbCompress = named(new QCheckBox(QStringLiteral("Compress")), "cbCompress");
    seCompress = named(new QSpinBox, "seCompress");
    // The compress width starts at 0..0; clbColumnsDblClick grows the maximum by one for each
    // column that becomes included.
    seCompress->setRange(0, 0);
    seCompress->setEnabled(false);
    cbTablespace = named(new QCheckBox(QStringLiteral("Tablespace")), "cbTablespace");
    lvTablespace = reportList(tsCreateIndex, "lvTablespace", {QStringLiteral("TABLESPACE")});
    for (QWidget* w : std::initializer_list<QWidget*>{cbCompute, cbOnline, cbCompress, seCompress,
                                                      cbTablespace, lvTablespace})
        options->addWidget(w);
    spbnCreateIndex = named(new QPushButton(QStringLiteral("Create Index")), "spbnCreateIndex");
    spbnShowIndexSQL = named(new QPushButton(QStringLiteral("Show SQL")), "spbnShowIndexSQL");
    options->addWidget(spbnCreateIndex);
    options->addWidget(spbnShowIndexSQL);

    auto* left = new QVBoxLayout;
    left->addLayout(head);
    left->addWidget(lvTables, 1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(clbColumns, 1);
    middle->addLayout(colTools);
    page->addLayout(left, 0, 0);
    page->addLayout(middle, 0, 1);
    page->addLayout(options, 0, 2);
    page->setColumnStretch(1, 2);
    Pages->addTab(tsCreateIndex, QStringLiteral("Create Index"));

    connect(lvTables, &QTreeWidget::itemSelectionChanged, this, &TIndexForm::lvTablesChange);
    // Double-clicking toggles whether a column is included; selecting a row loads its text and
    // sort into the tools below the grid.
    connect(clbColumns, &QTreeWidget::itemDoubleClicked, this, [this] { clbColumnsDblClick(); });
    connect(clbColumns, &QTreeWidget::itemSelectionChanged, this, &TIndexForm::clbColumnsChange);
    connect(rbAsc, &QRadioButton::clicked, this, [this] { setSelectedSort(QStringLiteral("ASC")); });
    connect(rbDesc, &QRadioButton::clicked, this,
            [this] { setSelectedSort(QStringLiteral("DESC")); });
    connect(spbnApply, &QPushButton::clicked, this, &TIndexForm::spbnApplyClick);
    connect(ledFunction, &QLineEdit::returnPressed, this, &TIndexForm::spbnApplyClick);
    // Down moves the current column one place later and Up one place earlier; the grid order is
    // the column order passed to CreateChoices.
    connect(tbDown, &QToolButton::clicked, this, [this] { MoveSelected(1); });
    connect(tbUp, &QToolButton::clicked, this, [this] { MoveSelected(-1); });
    connect(cbTablespace, &QCheckBox::clicked, this, &TIndexForm::cbTablespaceClick);
    connect(cbCompress, &QCheckBox::toggled, seCompress, &QSpinBox::setEnabled);
    connect(spbnCreateIndex, &QPushButton::clicked, this, &TIndexForm::spbnCreateIndexClick);
    connect(spbnShowIndexSQL, &QPushButton::clicked, this, &TIndexForm::spbnShowIndexSQLClick);
}

// ---- manage mode ----

void TIndexForm::Init() {
    // When the index was not found, owner and name fall back to those the window was opened with,
    // so the name field is still filled.
    TOIndex x = FIndex;
    if (!x.Found) {
        x.Owner = owner_;
        x.IndexName = name_;
    }
    ledIndexName->setText(x.Owner + QLatin1Char('.') + x.IndexName);
    ledIndexTable->setText(x.TableName);
    ledIndexUnique->setText(x.Unique ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    ledIndexTablespace->setText(x.Tablespace);
    ledIndexType->setText(x.IndexType);
    ledIndexPctfree->setText(QString::number(x.PctFree));
    ledPcttreshold->setText(statText(x.PctThreshold));
    ledInitialExtent->setText(statText(x.InitialExtent));
    ledNextExtent->setText(statText(x.NextExtent));
    ledMinExtent->setText(statText(x.MinExtents));
    ledMaxExtent->setText(statText(x.MaxExtents));
    ledPctInc->setText(statText(x.PctIncrease));
    ledNumRows->setText(statText(x.NumRows));
    ledDistinctKeys->setText(statText(x.DistinctKeys));
    ledLeafBlocks->setText(statText(x.LeafBlocks));
    ledSampleSize->setText(statText(x.SampleSize));
    ledLogging->setText(YesNoText(x.Logging));
    ledPartitioned->setText(YesNoText(x.Partitioned));
    ledStatus->setText(x.Status);
    ledLastAnalyzed->setText(x.LastAnalyzed.isValid()
                                 ? x.LastAnalyzed.date().toString(QStringLiteral("yyyy-MM-dd"))
                                 : QString());
    // The allocate size starts at the initial extent, capped at the spin box's int range. A -1 (no
    // value) is passed as -1 and QSpinBox clamps it to its minimum, 0.
    seAlloc->setValue(int(std::min<qint64>(x.InitialExtent, seAlloc->maximum())));

    lvIndColumns->clear();
    const TColumnSet set = GetIndexColumns(database(), x.Owner, x.IndexName);
    // The info fields above are filled even when the column lookup finds no index; only the column
    // list stays empty.
    if (!set.Found) {
        WriteLog(QStringLiteral("This index does not exists"), reIndErrors, clRed);
        return;
    }
    for (const TColumns& c : set.Columns) {
        auto* item = new QTreeWidgetItem(
            lvIndColumns, QStringList{c.Name, c.DataType, QString::number(c.Length),
                                      QString::number(c.Scale), c.Expression});
        SetItemImage(item, 9);
    }
}

// Reloads the index cache, re-reads the current index, then refills the info page. The name is
// newName after a rename, else FIndex's own; if that is also empty (index never found), name_ is
// used. The owner falls back to owner_ the same way.
void TIndexForm::IndexRefresh(const QString& newName) {
    TOrabase* db = database();
    if (!db) return;
    db->Indexes()->LoadIndexes();
    const QString name = newName.isEmpty() ? FIndex.IndexName : newName;
    const QString owner = FIndex.Found ? FIndex.Owner : owner_;
    FIndex = db->Indexes()->FindIndex(owner, name.isEmpty() ? name_ : name);
    Init();
}

void TIndexForm::spbnAnalyzeIndexClick() {
    // Validate Structure takes precedence over the statistics choices and skips the refresh. The
    // report is logged green only on success.
    if (cbValidate->isChecked()) {
        const TValidateOutcome out =
            ValidateIndexStructure(database(), FIndex.Owner, FIndex.IndexName, reIndErrors);
        if (out.succeeded) WriteLog(out.report.join(QLatin1Char('\n')), reIndErrors, clGreen);
        return;
    }
    IndexSql::AnalyzeOptions o;
    // Rows and percent are exclusive: only the field of the checked choice is set, and Compute
    // leaves o as constructed.
    if (rbEstimateRows->isChecked()) {
        o.mode = IndexSql::AnalyzeMode::Estimate;
        o.rows = seRows->value();
    } else if (rbEstimatePercent->isChecked()) {
        o.mode = IndexSql::AnalyzeMode::Estimate;
        o.percent = sePercent->value();
    } else if (rbDelete->isChecked()) {
        o.mode = IndexSql::AnalyzeMode::Delete;
    }
    if (!database()) return;
    ExecStatement(database()->Indexes(), IndexSql::Analyze(FIndex.Owner, FIndex.IndexName, o),
                  reIndErrors);
    IndexRefresh();
}

void TIndexForm::spbnDropIndexClick() {
    // Asks for confirmation first, then checks that the cache still holds the index before
    // dropping it.
    if (!dialogs().askYesNo("Really drop index" + FIndex.IndexName + "?",
                            QStringLiteral("Warning"), Dialogs::Icon::Warning))
        return;
    TOrabase* db = database();
    if (!db) return;
    const QString owner = FIndex.Owner, name = FIndex.IndexName;
    if (!db->Indexes()->FindIndex(owner, name).Found) {
        WriteLog("Index " + owner + "." + name + " not exists", reIndErrors, clRed);
        return;
    }
    ExecStatement(db->Indexes(), IndexSql::Drop(owner, name), reIndErrors);
    // ExecStatement reports failure by turning the log red; in that case the window stays open on
    // the old index.
    if (reIndErrors->colour() == clRed) return;
    db->Indexes()->LoadIndexes();
    // On success the cache and tree are refreshed and this window is closed, since its index no
    // longer exists.
    RefreshSelectedNode(owner, QString());
    CloseObjectWindow(this);
}

// Fills the data file list from freshly loaded data files while In DataFile is checked; unchecking
// empties and disables it.
void TIndexForm::cbInDataClick() {
    lvIndexAllocate->clear();
    lvIndexAllocate->setEnabled(cbInData->isChecked());
    if (!cbInData->isChecked() || !database()) return;
    database()->dataFiles()->LoadDataFiles();
    FillList(lvIndexAllocate, database()->dataFiles()->DataFileNames(), 75);
}

void TIndexForm::spbnAllocClick() {
    if (!database()) return;
    const qint64 size = seAlloc->value();
    // A data file is sent only with a size of at least 1 and In DataFile checked. For example,
    // size 0 with a file selected sends no file and size 0; no row selected also gives an empty
    // file.
    const QString file =
        size >= 1 && cbInData->isChecked() ? selectedText(lvIndexAllocate) : QString();
    ExecStatement(database()->Indexes(),
                  IndexSql::AllocateExtent(FIndex.Owner, FIndex.IndexName, file, size >= 1 ? size : 0),
                  reIndErrors);
    IndexRefresh();
}

void TIndexForm::spbnDeallocClick() {
    if (!database()) return;
    // Without Keep the kept amount is 0; the K/M unit is passed either way.
    const qint64 keep = cbKeep->isChecked() ? seDealloc->value() : 0;
    ExecStatement(database()->Indexes(),
                  IndexSql::DeallocateUnused(FIndex.Owner, FIndex.IndexName, cbKM->currentText(),
                                             keep),
                  reIndErrors);
    IndexRefresh();
}

void TIndexForm::spbnCoalesceClick() {
    if (!database()) return;
    ExecStatement(database()->Indexes(), IndexSql::Coalesce(FIndex.Owner, FIndex.IndexName),
                  reIndErrors);
    IndexRefresh();
}

void TIndexForm::rgRebuildClick() {
    lvRebuildTablespace->clear();
    // Only the Tablespace choice enables and fills the list; any other choice clears and disables
    // it.
    const bool tablespace = rgRebuild->checkedId() == rbTablespace;
    lvRebuildTablespace->setEnabled(tablespace);
    if (tablespace) fillTablespaces(database(), lvRebuildTablespace);
}

void TIndexForm::spbnRebuildIndexClick() {
    if (!database()) return;
    IndexSql::RebuildOptions o;
    // Each choice sets one option; Default and any other id set none.
    switch (rgRebuild->checkedId()) {
    case rbNologging:
        o.nologging = true;
        break;
    case rbOnline:
        o.online = true;
        break;
    case rbComputeStatistics:
        o.computeStatistics = true;
        break;
    case rbTablespace:
        o.tablespace = selectedText(lvRebuildTablespace);
        // Tablespace with no row selected returns without running anything.
        if (o.tablespace.isEmpty()) return;
        break;
    case rbLogging:
        o.logging = true;
        break;
    default:
        break;
    }
    ExecStatement(database()->Indexes(), IndexSql::Rebuild(FIndex.Owner, FIndex.IndexName, o),
                  reIndErrors);
    IndexRefresh();
}

void TIndexForm::SpeedButton1Click() {
    // Renames the current index. An empty new name is refused with a red log line.
    const QString newName = edRename->text().trimmed();
    if (newName.isEmpty()) {
        WriteLog(QStringLiteral("Not specified new index name"), reIndErrors, clRed);
        return;
    }
    if (!database()) return;
    // The window moves to the new name only when the rename went through.
    if (!ExecStatement(database()->Indexes(),
                       IndexSql::Rename(FIndex.Owner, FIndex.IndexName, newName), reIndErrors))
        return;
    // Re-reads the index under its new name, then retitles the window and refreshes the parent of
    // the tree's current node so it lists the new name.
    IndexRefresh(newName);
    edRename->clear();
    setWindowTitle(WindowCaption(NodeKind::Index, FIndex.Owner, FIndex.IndexName,
                                 database()->server().toUpper()));
    if (TMainForm* main = TMainForm::instance()) {
        QTreeWidgetItem* node = main->tvObjects->currentItem();
        if (node && node->parent()) main->RefreshTree(node->parent());
    }
}

void TIndexForm::spbnIndexDDLClick() {
    // Re-reads the DDL each time PagesChange opens the DDL page, so it reflects alters made in the
    // meantime.
    IndexDDL->reDDL->setText(
        GetIndexDDL(database(), FIndex.Owner, FIndex.IndexName, reIndErrors).join(QLatin1Char('\n')));
}

void TIndexForm::ShowDependencies() {
    // Loads the dependency tree each time PagesChange opens the page.
    if (!database()) return;
    IndexDependencies(database()->Indexes(), FIndex.Owner, FIndex.IndexName, DepFr->tvDependency);
}

void TIndexForm::PagesChange(int index) {
    // Tracks the page being left in lastPage_ so Show SQL can be hidden on leaving it, and reloads
    // DDL or dependencies when their page is entered.
    QWidget* page = Pages->widget(index);
    // Leaving the Show SQL page hides it.
    if (lastPage_ >= 0 && Pages->widget(lastPage_) == tsShowSQL && page != tsShowSQL)
        Pages->setTabVisible(Pages->indexOf(tsShowSQL), false);
    lastPage_ = Pages->currentIndex();
    if (page == tsIndexDDL) spbnIndexDDLClick();
    if (page == tsDeps) ShowDependencies();
}

// ---- create mode ----

void TIndexForm::lvTablesChange() {
    // A new table resets the column grid, the function field and the compress range, since all of
    // them describe the previous table's columns.
    clbColumns->clear();
    ledFunction->clear();
    seCompress->setRange(0, 0);
    const QString table = selectedText(lvTables);
    if (table.isEmpty() || !database()) return;
    // The selected OWNER.TABLE text is split by OwnerOf and NameOf, and each part is quoted into a
    // query on all_tab_columns.
    const QStringList lines = {"select column_name, data_type from all_tab_columns where owner =" +
                                   QUOTE(OwnerOf(table)),
                               " and table_name = " + QUOTE(NameOf(table))};
    auto q = OpenQueryLines(database()->Tables(), lines);
    for (; q->isOpen() && !q->eof(); q->next()) {
        // Column names are wrapped in double quotes so they keep their exact case in the generated
        // SQL. Each column starts excluded and ascending.
        auto* item = new QTreeWidgetItem(
            clbColumns, QStringList{QStringLiteral("NO"), "\"" + q->asString(0) + "\"",
                                    q->asString(1), QStringLiteral("ASC")});
        SetItemImage(item, 7);
    }
}

void TIndexForm::clbColumnsDblClick() {
    QTreeWidgetItem* item = clbColumns->currentItem();
    if (!item) return;
    // Flips the INCLUDE cell of the current row.
    ToggleYesNo(clbColumns);
    // The compress spin box counts the included columns.
    const int step = item->text(0) == QLatin1String("YES") ? 1 : -1;
    // After the flip, YES means the column was just included. With two included columns the
    // maximum goes from 2 to 3, and excluding one brings it back to 2. std::max keeps it from
    // dropping below 0, and the value resets to 0 on each change.
    seCompress->setRange(0, std::max(0, seCompress->maximum() + step));
    seCompress->setValue(0);
}

void TIndexForm::clbColumnsChange() {
    QTreeWidgetItem* item = clbColumns->currentItem();
    if (!item) return;
    // Copies the row's column text into the function field and its sort into the radio buttons, so
    // both can be edited.
    ledFunction->setText(item->text(1));
    (item->text(3) == QLatin1String("DESC") ? rbDesc : rbAsc)->setChecked(true);
}

void TIndexForm::setSelectedSort(const QString& sort) {
    if (QTreeWidgetItem* item = clbColumns->currentItem()) item->setText(3, sort);
}

void TIndexForm::spbnApplyClick() {
    // Replaces the current row's column text with the function expression. An empty field or no
    // current row changes nothing.
    QTreeWidgetItem* item = clbColumns->currentItem();
    const QString function = ledFunction->text().trimmed();
    if (item && !function.isEmpty()) item->setText(1, function);
}

void TIndexForm::MoveSelected(int step) {
    QTreeWidgetItem* item = clbColumns->currentItem();
    if (!item) return;
    const int row = clbColumns->indexOfTopLevelItem(item);
    const int to = row + step;
    // Moving past either end is ignored. The item is taken out and reinserted, keeping its texts,
    // then made current again so repeated clicks keep moving it.
    if (to < 0 || to >= clbColumns->topLevelItemCount()) return;
    clbColumns->takeTopLevelItem(row);
    clbColumns->insertTopLevelItem(to, item);
    clbColumns->setCurrentItem(item);
}

void TIndexForm::cbTablespaceClick() {
    // Fills the tablespace list only while the checkbox is checked; unchecking clears it.
    lvTablespace->clear();
    if (cbTablespace->isChecked()) fillTablespaces(database(), lvTablespace);
}

// Collects every create option from the widgets without checking them; the outcome of
// IndexSql::ComposeCreate tells DoCreateIndex whether they are usable.
IndexSql::CreateChoices TIndexForm::CreateChoices() const {
    IndexSql::CreateChoices c;
    c.owner = cbOwner->currentText();
    c.name = edIndexName->text();
    // std::max maps a checkedId of -1 (no button checked) to the first choice.
    c.kind = IndexSql::IndexKind(std::max(0, rgKindIndex->checkedId()));
    c.table = selectedText(lvTables);
    // Every row is passed, included or not, in grid order with its include flag, sort, and column
    // or function text.
    for (int i = 0; i < clbColumns->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = clbColumns->topLevelItem(i);
        c.columns.append({item->text(1), item->text(3), item->text(0) == QLatin1String("YES")});
    }
    c.logging = IndexSql::IndexLogging(std::max(0, rgLogging->checkedId()));
    c.compute = cbCompute->isChecked();
    c.online = cbOnline->isChecked();
    // A tablespace is sent only while its checkbox is on; with no row selected it stays empty.
    if (cbTablespace->isChecked()) c.tablespace = selectedText(lvTablespace);
    c.compress = cbCompress->isChecked();
    c.compressColumns = seCompress->value();
    c.sort = IndexSql::IndexSort(std::max(0, rgSort->checkedId()));
    return c;
}

void TIndexForm::DoCreateIndex(bool show) {
    // With show set, the composed SQL goes to the Show SQL page; otherwise it is run.
    const IndexSql::CreateChoices choices = CreateChoices();
    const IndexSql::CreateText text = IndexSql::ComposeCreate(choices);
    if (text.outcome == IndexSql::CreateOutcome::Invalid) {
        WriteLog(text.error, reIndErrors, clRed);
        return;
    }
    // NoTable ends quietly, with nothing logged.
    if (text.outcome == IndexSql::CreateOutcome::NoTable) return;
    if (show) {
        CrIndexDDL->reDDL->setText(text.lines.join(QLatin1Char('\n')));
        // Show SQL stays hidden until here, and PagesChange hides it again once the user leaves
        // it.
        Pages->setTabVisible(Pages->indexOf(tsShowSQL), true);
        Pages->setCurrentWidget(tsShowSQL);
        return;
    }
    if (!database()) return;
    ExecStatementLines(database()->Indexes(), text.lines, reIndErrors);
    // A red log after running means the create failed; then nothing is reloaded or opened.
    if (reIndErrors->colour() == clRed) return;
    const QString owner = choices.owner.trimmed(), name = choices.name.trimmed();
    database()->Indexes()->LoadIndexes();
    RefreshSelectedNode(owner, name);
    // On success the cache and tree are refreshed, and the new index opens in its own manage
    // window under the trimmed owner and name.
    if (TMainForm* main = TMainForm::instance())
        main->OpenObject(owner, name, NodeKind::Index, database());
}
