/*
 * Shows one existing table in a tabbed window and runs the maintenance statements its buttons
 * build. The constructor builds every page, finds the table's record in the table cache (reloading
 * the cache once if it is missing) and calls Init, which fills the pages from that record.
 * PageTableChange then loads the data, DDL, constraints and dependencies when their pages are
 * shown. Each action builds a statement with TableMaint and runs it through run(), so its errors
 * land in reTabErrors. Most actions then call RenewInfo, which reloads the cache and runs Init
 * again so the pages show the altered table. owner_ and table_ name the table for all of these,
 * and a successful rename moves table_ to the new name.
 */
#include "objects/tables/tableform.h"

#include "core/dialogs.h"
#include "core/helpers.h"
#include "core/orabase.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "editor/editframe.h"
#include "editor/textframes.h"
#include "objects/common/objectwindow.h"
#include "objects/common/widgetmakers.h"
#include "objects/dependencies/dependencyframe.h"
#include "objects/tables/constraintspage.h"
#include "objects/tables/partitionsframe.h"
#include "objects/tables/tableframe.h"
#include "objects/tables/tablemaint.h"
#include "workspace/mainform.h"
#include "workspace/nodekinds.h"

#include <algorithm>
#include <limits>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Gives column 0 of the current item only while that item is also selected. A current but
// unselected row, or no row at all, yields an empty string, which callers treat as nothing chosen.
QString selectedText(const QTreeWidget* list) {
    const QTreeWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? item->text(0) : QString();
}

// Statistics never gathered (-1 or none) show as nothing.
QString number(qint64 value) {
    return value < 0 ? QString() : QString::number(value);
}

// Formats only the date part. An invalid QDateTime, as for a never analysed table, leaves the
// field empty.
QString dateText(const QDateTime& when) {
    return when.isValid() ? when.date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

// Image indexes handed to FillList for the tablespace list and the data file list.
constexpr int kTablespaceIcon = 74;
constexpr int kDataFileIcon = 75;

} // namespace

TTableForm::TTableForm(TOrabase* database, const QString& owner, const QString& table,
                       QWidget* parent)
    : TBaseForm(database, parent), owner_(owner), table_(table) {
    setObjectName(QStringLiteral("TableForm"));
    // The log below the pages, hidden on the data page (the editor frame has its own).
    auto* layout = new QVBoxLayout(this);
    // Pages are added in the order built below, so Table Data is tab 0 and is the current page
    // when Init runs.
    PageTable = Named(new QTabWidget(this), "PageTable");
    TabErrPad = Named(new QWidget(this), "TabErrPad");
    reTabErrors = Named(new TOutputLog(TabErrPad), "reTabErrors");
    auto* pad = new QVBoxLayout(TabErrPad);
    pad->setContentsMargins(0, 0, 0, 0);
    pad->addWidget(reTabErrors);
    // Caps the log strip at 90 pixels; the stretch factor 1 on PageTable gives the pages the rest
    // of the height.
    TabErrPad->setMaximumHeight(90);
    layout->addWidget(PageTable, 1);
    layout->addWidget(TabErrPad);

    buildDataPage();
    buildInfoPage();
    buildAlterPage();
    buildStructurePage();
    buildDdlPage();
    tsConstraints = Named(new QWidget, "tsConstraints");
    // The constraints page writes into the same reTabErrors log as the rest of the window.
    ConsPage = new TConstraintsPage(database, reTabErrors, tsConstraints);
    (new QVBoxLayout(tsConstraints))->addWidget(ConsPage);
    PageTable->addTab(tsConstraints, QStringLiteral("Constraints"));
    buildObjectListPages();
    tsPartitions = Named(new QWidget, "tsPartitions");
    PartFrame = new TPartitionsF(QStringLiteral("PartFrame"), tsPartitions);
    (new QVBoxLayout(tsPartitions))->addWidget(PartFrame);
    PageTable->addTab(tsPartitions, QStringLiteral("Partitions"));
    tsDeps = Named(new QWidget, "tsDeps");
    DepFr = new TDependencyFrame(tsDeps);
    DepFr->setDatabase(database);
    (new QVBoxLayout(tsDeps))->addWidget(DepFr);
    PageTable->addTab(tsDeps, QStringLiteral("Dependencies"));

    // A constraint change runs RenewInfo, so the info fields and lists are rebuilt from a freshly
    // loaded cache.
    connect(ConsPage, &TConstraintsPage::changed, this, [this] { RenewInfo(); });
    connect(PartFrame, &TPartitionsF::addRequested, this, &TTableForm::AddPartition);
    connect(PartFrame, &TPartitionsF::dropRequested, this, &TTableForm::DropPartition);

    // Without a database, FTable stays default-constructed, and Init fills only the fields that
    // need no database.
    if (database) {
        // The cache may not yet hold this table. One LoadTables and a second lookup cover that; if
        // the table is still missing, FTable keeps Found false.
        FTable = database->Tables()->FindTable(owner, table);
        if (!FTable.Found) {
            database->Tables()->LoadTables();
            FTable = database->Tables()->FindTable(owner, table);
        }
        // Tablespaces are loaded only when that cache is empty, for the tablespace lists that Init
        // fills.
        if (database->Tablespaces()->count() == 0) database->Tablespaces()->Load();
        setWindowTitle(QStringLiteral("Table ") + owner + QLatin1Char('.') + table +
                       QStringLiteral(" on ") + database->server().toUpper());
    }
    // Init runs while tsData is current, so the rows are read now and dataShown_ becomes true.
    Init();
    PageTable->setCurrentWidget(tsData);
    // The log starts hidden for the data page; PageTableChange shows it on every other page.
    TabErrPad->setVisible(false);
    // Connected last, so building the pages and the first Init trigger no page handler.
    connect(PageTable, &QTabWidget::currentChanged, this, &TTableForm::PageTableChange);
}

void TTableForm::buildDataPage() {
    tsData = Named(new QWidget, "tsData");
    auto* l = new QVBoxLayout(tsData);
    TabDataFrame = Named(new TEditFrameF(tsData), "TabDataFrame");
    TabDataFrame->setScriptDatabase(database());
    TabDataFrame->setTableHost(true);
    l->addWidget(TabDataFrame);
    PageTable->addTab(tsData, QStringLiteral("Table Data"));
}

void TTableForm::buildInfoPage() {
    tsInfo = Named(new QWidget, "tsInfo");
    auto* grid = new QGridLayout;
    int at = 0;
    // Places each label/edit pair in a grid three pairs wide. Field n (from 0) goes to row n/3,
    // with its label in column (n%3)*2 and its edit one column further. Example: "Pct Used" is
    // field 3, so row 1, columns 0 and 1. The 19 fields take rows 0 to 6, and the last row holds a
    // single pair.
    const auto field = [&](const char* name, const char* caption) {
        auto* edit = Named(new QLineEdit(tsInfo), name);
        edit->setReadOnly(true);
        grid->addWidget(new QLabel(QLatin1String(caption)), at / 3, (at % 3) * 2);
        grid->addWidget(edit, at / 3, (at % 3) * 2 + 1);
        ++at;
        return edit;
    };
    ledTable = field("ledTable", "Table");
    ledTablespace = field("ledTablespace", "Tablespace");
    ledPctfree = field("ledPctfree", "Pct Free");
    ledPctused = field("ledPctused", "Pct Used");
    ledInitialExtent = field("ledInitialExtent", "Initial Extent");
    ledNextExtent = field("ledNextExtent", "Next Extent");
    ledMinExtent = field("ledMinExtent", "Min Extents");
    ledMaxExtent = field("ledMaxExtent", "Max Extents");
    ledPctIncrease = field("ledPctIncrease", "Pct Increase");
    ledNumRows = field("ledNumRows", "Num Rows");
    ledBlocks = field("ledBlocks", "Blocks");
    ledAvgSpace = field("ledAvgSpace", "Avg Space");
    ledChainCnt = field("ledChainCnt", "Chain Count");
    ledAvgRowlength = field("ledAvgRowlength", "Avg Row Length");
    ledLogging = field("ledLogging", "Logging");
    ledCache = field("ledCache", "Cache");
    ledPartitioned = field("ledPartitioned", "Partitioned");
    ledTemporary = field("ledTemporary", "Temporary");
    ledLastAnalyzed = field("ledLastAnalyzed", "Last Analyzed");
    // The partition list is visible only for partitioned tables (set in Init); changing its
    // selection calls lvPartitionsChange.
    lvPartitions = MakeReportList(tsInfo, "lvPartitions", {QStringLiteral("PARTITIONS")});
    connect(lvPartitions, &QTreeWidget::itemSelectionChanged, this, &TTableForm::lvPartitionsChange);

    auto* actions = new QGridLayout;
    spbnDropTable = MakeButton(tsInfo, "spbnDropTable", QStringLiteral("Drop Table"));
    cbDropCascade = Named(new QCheckBox(QStringLiteral("Drop Cascade Constraints")), "cbDropCascade");
    spbnTruncate = MakeButton(tsInfo, "spbnTruncate", QStringLiteral("Truncate Table"));
    cbReuseStorage = Named(new QCheckBox(QStringLiteral("Truncate with reuse storage")), "cbReuseStorage");
    actions->addWidget(spbnDropTable, 0, 0);
    actions->addWidget(cbDropCascade, 0, 1);
    actions->addWidget(spbnTruncate, 1, 0);
    actions->addWidget(cbReuseStorage, 1, 1);

    auto* analyze = new QGroupBox(QStringLiteral("Analyze Table"), tsInfo);
    auto* al = new QGridLayout(analyze);
    auto* modes = new QButtonGroup(this);
    rbCompute = Named(new QRadioButton(QStringLiteral("Compute Statistics")), "rbCompute");
    rbEstimateRows = Named(new QRadioButton(QStringLiteral("Estimate Statistics Rows")), "rbEstimateRows");
    rbEstimatePercent =
        Named(new QRadioButton(QStringLiteral("Estimate Statistics Percent")), "rbEstimatePercent");
    rbDelete = Named(new QRadioButton(QStringLiteral("Delete Statistics")), "rbDelete");
    rbValidate = Named(new QRadioButton(QStringLiteral("Validate Structure")), "rbValidate");
    // Each count box sits beside its radio button, in rows 1 and 2. The loop below leaves row at
    // 5, so the Analyze button goes under the five modes.
    seRows = MakeSpin(analyze, "seRows", 999999999, 1);
    sePercent = MakeSpin(analyze, "sePercent", 99, 1);
    int row = 0;
    for (QRadioButton* b : {rbCompute, rbEstimateRows, rbEstimatePercent, rbDelete, rbValidate}) {
        modes->addButton(b);
        al->addWidget(b, row++, 0);
    }
    al->addWidget(seRows, 1, 1);
    al->addWidget(sePercent, 2, 1);
    // Compute is the starting mode, so both count boxes start disabled.
    rbCompute->setChecked(true);
    seRows->setEnabled(false);
    sePercent->setEnabled(false);
    spbnAnalyzeTable = MakeButton(analyze, "spbnAnalyzeTable", QStringLiteral("Analyze Table"));
    al->addWidget(spbnAnalyzeTable, row, 0);
    // On every toggle each box is enabled only for its own mode, and a disabled box is reset to 1,
    // so switching back to its mode starts from 1.
    connect(modes, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool) {
        seRows->setEnabled(rbEstimateRows->isChecked());
        sePercent->setEnabled(rbEstimatePercent->isChecked());
        if (!seRows->isEnabled()) seRows->setValue(1);
        if (!sePercent->isEnabled()) sePercent->setValue(1);
    });

    edComment = Named(new QLineEdit, "edComment");
    spbnTabComment = MakeButton(tsInfo, "spbnTabComment", QStringLiteral("Update Comment"));
    auto* comment = new QHBoxLayout;
    comment->addWidget(new QLabel(QStringLiteral("Comment")));
    comment->addWidget(edComment, 1);
    comment->addWidget(spbnTabComment);

    auto* lower = new QHBoxLayout;
    lower->addWidget(lvPartitions, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(actions);
    right->addWidget(analyze);
    right->addStretch();
    lower->addLayout(right, 2);
    auto* page = new QVBoxLayout(tsInfo);
    page->addLayout(grid);
    page->addLayout(comment);
    page->addLayout(lower, 1);
    PageTable->addTab(tsInfo, QStringLiteral("Table Information"));

    connect(spbnDropTable, &QPushButton::clicked, this, &TTableForm::spbnDropTableClick);
    connect(spbnTruncate, &QPushButton::clicked, this, &TTableForm::spbnTruncateClick);
    connect(spbnAnalyzeTable, &QPushButton::clicked, this, &TTableForm::spbnAnalyzeTableClick);
    connect(spbnTabComment, &QPushButton::clicked, this, &TTableForm::spbnTabCommentClick);
}

void TTableForm::buildAlterPage() {
    tsAlterTable = Named(new QWidget, "tsAlterTable");
    auto* page = new QGridLayout(tsAlterTable);

    // Grid cells: allocation in column 0, rows 0–1; deallocation in row 2; logging and cache in
    // row 3. Move spans column 1, rows 0–2, and rename sits at column 1, row 3. The stretch on row
    // 4 keeps the groups at the top.
    auto* alloc = new QGroupBox(QStringLiteral("Allocate Extent"), tsAlterTable);
    auto* al = new QGridLayout(alloc);
    spbnAlloc = MakeButton(alloc, "spbnAlloc", QStringLiteral("Allocate Extent"));
    seAlloc = MakeSpin(alloc, "seAlloc", std::numeric_limits<int>::max());
    cbInData = Named(new QCheckBox(QStringLiteral("In DataFile")), "cbInData");
    lvTableAllocate = MakeReportList(alloc, "lvTableAllocate", {QStringLiteral("DATAFILE")});
    // The data file list stays disabled and empty until In DataFile is checked; cbInDataClick
    // fills it.
    lvTableAllocate->setEnabled(false);
    al->addWidget(spbnAlloc, 0, 0);
    al->addWidget(seAlloc, 0, 1);
    al->addWidget(cbInData, 1, 0);
    al->addWidget(lvTableAllocate, 2, 0, 1, 2);
    page->addWidget(alloc, 0, 0, 2, 1);

    auto* dealloc = new QGroupBox(QStringLiteral("Deallocate unused"), tsAlterTable);
    auto* dl = new QHBoxLayout(dealloc);
    spbnDealloc = MakeButton(dealloc, "spbnDealloc", QStringLiteral("Deallocate unused"));
    cbKeep = Named(new QCheckBox(QStringLiteral("Keep")), "cbKeep");
    seDealloc = MakeSpin(dealloc, "seDealloc", std::numeric_limits<int>::max());
    cbKM = MakeUnitBox(dealloc, "cbKM");
    // The keep size and its unit are used only while Keep is checked; the cbKeep handler below
    // enables them.
    seDealloc->setEnabled(false);
    cbKM->setEnabled(false);
    for (QWidget* w : std::initializer_list<QWidget*>{spbnDealloc, cbKeep, seDealloc, cbKM})
        dl->addWidget(w);
    page->addWidget(dealloc, 2, 0);

    auto* move = new QGroupBox(QStringLiteral("Move"), tsAlterTable);
    auto* ml = new QVBoxLayout(move);
    lvMoveTablespace = MakeReportList(move, "lvMoveTablespace", {QStringLiteral("TABLESPACE")});
    spbnMove = MakeButton(move, "spbnMove", QStringLiteral("Move table to tablepsace"));
    ml->addWidget(lvMoveTablespace);
    ml->addWidget(spbnMove);
    page->addWidget(move, 0, 1, 3, 1);

    auto* flags = new QGroupBox(QStringLiteral("Logging and cache"), tsAlterTable);
    auto* fl = new QGridLayout(flags);
    auto* logging = new QButtonGroup(this);
    rbAlterLogging = Named(new QRadioButton(QStringLiteral("Logging")), "rbAlterLogging");
    rbAlterNologging = Named(new QRadioButton(QStringLiteral("Nologging")), "rbAlterNologging");
    logging->addButton(rbAlterLogging);
    logging->addButton(rbAlterNologging);
    rbAlterLogging->setChecked(true);
    spbnAlterLogging = MakeButton(flags, "spbnAlterLogging", QStringLiteral("Set Logging/Nologging"));
    auto* cache = new QButtonGroup(this);
    rbAlterCache = Named(new QRadioButton(QStringLiteral("Cache")), "rbAlterCache");
    rbAlterNocache = Named(new QRadioButton(QStringLiteral("Nocache")), "rbAlterNocache");
    cache->addButton(rbAlterCache);
    cache->addButton(rbAlterNocache);
    rbAlterCache->setChecked(true);
    spbnAltercache = MakeButton(flags, "spbnAltercache", QStringLiteral("Set Cache/Nocache"));
    fl->addWidget(rbAlterLogging, 0, 0);
    fl->addWidget(rbAlterNologging, 0, 1);
    fl->addWidget(spbnAlterLogging, 0, 2);
    fl->addWidget(rbAlterCache, 1, 0);
    fl->addWidget(rbAlterNocache, 1, 1);
    fl->addWidget(spbnAltercache, 1, 2);
    page->addWidget(flags, 3, 0);

    auto* rename = new QGroupBox(QStringLiteral("Rename"), tsAlterTable);
    auto* rl = new QHBoxLayout(rename);
    edRename = Named(new QLineEdit, "edRename");
    spbnRename = MakeButton(rename, "spbnRename", QStringLiteral("Rename Table"));
    rl->addWidget(edRename, 1);
    rl->addWidget(spbnRename);
    page->addWidget(rename, 3, 1);
    page->setRowStretch(4, 1);
    PageTable->addTab(tsAlterTable, QStringLiteral("Alter Table"));

    connect(spbnAlloc, &QPushButton::clicked, this, &TTableForm::spbnAllocClick);
    connect(cbInData, &QCheckBox::clicked, this, &TTableForm::cbInDataClick);
    connect(spbnDealloc, &QPushButton::clicked, this, &TTableForm::spbnDeallocClick);
    connect(cbKeep, &QCheckBox::toggled, this, [this](bool on) {
        seDealloc->setEnabled(on);
        cbKM->setEnabled(on);
    });
    connect(spbnMove, &QPushButton::clicked, this, &TTableForm::spbnMoveClick);
    connect(spbnAlterLogging, &QPushButton::clicked, this, &TTableForm::spbnAlterLoggingClick);
    connect(spbnAltercache, &QPushButton::clicked, this, &TTableForm::spbnAltercacheClick);
    connect(spbnRename, &QPushButton::clicked, this, &TTableForm::spbnRenameClick);
}

// ---- showing the table ----

void TTableForm::showInfoFields(const TOTable& t) {
    // Storage figures are shown as stored. Statistics are shown only when the table has a
    // LastAnalyzed date, and even then number() blanks any negative value. ledTable is set by
    // Init, not here.
    ledTablespace->setText(t.Tablespace);
    ledPctfree->setText(QString::number(t.PctFree));
    ledPctused->setText(QString::number(t.PctUsed));
    ledInitialExtent->setText(QString::number(t.InitialExtent));
    ledNextExtent->setText(QString::number(t.NextExtent));
    ledMinExtent->setText(QString::number(t.MinExtents));
    ledMaxExtent->setText(QString::number(t.MaxExtents));
    ledPctIncrease->setText(QString::number(t.PctIncrease));
    const bool analysed = t.LastAnalyzed.isValid();
    ledNumRows->setText(analysed ? number(t.NumRows) : QString());
    // Blocks is cast so that it goes through the same qint64 number() as the other statistics.
    ledBlocks->setText(analysed ? number(qint64(t.Blocks)) : QString());
    ledAvgSpace->setText(analysed ? number(t.AvgSpace) : QString());
    ledChainCnt->setText(analysed ? number(t.ChainCnt) : QString());
    ledAvgRowlength->setText(analysed ? number(t.AvgRowLen) : QString());
    ledLogging->setText(YesNoText(t.Logging));
    ledCache->setText(YesNoText(t.Cache));
    ledPartitioned->setText(YesNoText(t.Partitioned));
    ledTemporary->setText(YesNoText(t.Temporary));
    ledLastAnalyzed->setText(dateText(t.LastAnalyzed));
}

// Called again by RenewInfo and PageTableChange, so each step here replaces what the previous call
// showed.
void TTableForm::Init() {
    TOrabase* db = database();
    ledTable->setText(owner_ + QLatin1Char('.') + table_);
    const bool partitioned = FTable.Partitioned == ynYes;
    lvPartitions->clear();
    // A partitioned table gets no table-wide figures here. The Partitions tab and the partition
    // list are shown only for such a table.
    if (!partitioned)
        showInfoFields(FTable);
    PageTable->setTabVisible(PageTable->indexOf(tsPartitions), partitioned);
    lvPartitions->setVisible(partitioned);
    // InitialExtent is 64-bit but the spin box holds an int, so the value is clamped to the box's
    // maximum first. Example: 3000000000 becomes the maximum instead of wrapping.
    seAlloc->setValue(int(std::min<qint64>(FTable.InitialExtent, seAlloc->maximum())));
    // Everything below needs the database; without it, only the fields above are filled.
    if (!db) return;
    edComment->setText(db->Tables()->GetTableComment(owner_, table_));
    // The data page reads the rows when it is first shown, and again after each change.
    if (dataShown_ || PageTable->currentWidget() == tsData) {
        TabDataFrame->FOwnerName = owner_;
        TabDataFrame->FObjectName = table_;
        TabDataFrame->ChangeView(false, owner_, table_);
        dataShown_ = true;
    }
    FillStructure();
    // StrucFrame's hidden labels are given the owner and table name.
    StrucFrame->lOwner->setText(owner_);
    StrucFrame->labName->setText(table_);
    ConsPage->setTable(owner_, table_);
    // The move list and the partition frame take tablespace names from TablespaceNames, called
    // with different second arguments.
    FillList(lvMoveTablespace, TablespaceNames(db, 2), kTablespaceIcon);
    ListViewTriggers();
    ListViewIndexes();
    PartFrame->setTablespaces(TablespaceNames(db, 0));
    if (partitioned) {
        // the figures are the partitions' own: the list shows them one by one
        FillPartitions();
        QStringList names;
        // Each partition's name becomes one row of lvPartitions.
        for (const TPartition& p : db->Tables()->LoadPartitions(owner_, table_))
            names << p.PartitionName;
        FillList(lvPartitions, names, 6);
        // Clears every line edit on the info page except the table name and the comment, so no
        // figure from an earlier call stays. ledPartitioned is then set back to yes.
        for (QLineEdit* e : tsInfo->findChildren<QLineEdit*>())
            if (e != ledTable && e != edComment) e->clear();
        ledPartitioned->setText(YesNoText(ynYes));
    }
}

// Unlike the constructor, this does not reload a second time. If the table is gone from the
// reloaded cache, FTable comes back with Found false and Init shows that record.
void TTableForm::RenewInfo(const QString& newName) {
    TOrabase* db = database();
    if (!db) return;
    db->Tables()->LoadTables();
    // An empty newName keeps the current table. A rename passes the new name so the window follows
    // the table.
    if (!newName.isEmpty()) table_ = newName;
    FTable = db->Tables()->FindTable(owner_, table_);
    Init();
}

bool TTableForm::run(const QString& statement) {
    // Returns false when there is no database, so callers that stop on failure stop then too.
    return database() && ExecStatement(database()->Tables(), statement, reTabErrors);
}

void TTableForm::PageTableChange(int index) {
    QWidget* page = PageTable->widget(index);
    // The log strip shows on every page except the data page. Rows are read only on the first
    // visit to the data page. The DDL, constraints and dependencies are fetched again on every
    // visit to their pages.
    TabErrPad->setVisible(page != tsData);
    if (page == tsData && !dataShown_) Init();
    if (page == tsTabDDL) spbnGetTableDDLClick();
    if (page == tsConstraints) ConsPage->ShowConstraintInfo();
    if (page == tsDeps && database())
        TableDependencies(database()->Tables(), owner_, table_, DepFr->tvDependency);
}

// ---- Information page ----

void TTableForm::spbnDropTableClick() {
    // Asks first; answering No returns with nothing run.
    if (!dialogs().askYesNo(QStringLiteral("Really drop table ") + table_ + QLatin1Char('?'),
                            QStringLiteral("Warning"), Dialogs::Icon::Warning))
        return;
    TOrabase* db = database();
    if (!db) return;
    // Looks the table up in the cache, reloading once. A table no longer there is reported in red
    // instead of being sent a DROP.
    if (!db->Tables()->FindTable(owner_, table_).Found) db->Tables()->LoadTables();
    if (!db->Tables()->FindTable(owner_, table_).Found) {
        WriteLog(QStringLiteral("Table ") + owner_ + QLatin1Char('.') + table_ +
                     QStringLiteral(" not exists"),
                 reTabErrors, clRed);
        return;
    }
    // The window stays with its red error when the drop failed.
    if (!run(TableMaint::DropTable(owner_, table_, cbDropCascade->isChecked()))) return;
    // Only after a successful drop: the cache is reloaded, the owner's tree node is refreshed, and
    // this window is closed.
    db->Tables()->LoadTables();
    RefreshSelectedNode(owner_, QString());
    CloseObjectWindow(this);
}

void TTableForm::spbnTruncateClick() {
    if (!dialogs().askYesNo(QStringLiteral("Really truncate table?"), QStringLiteral("Confirm"),
                            Dialogs::Icon::Information))
        return;
    // RenewInfo runs whether or not the truncate succeeded; a failure leaves its red line in the
    // log.
    run(TableMaint::TruncateTable(owner_, table_, cbReuseStorage->isChecked()));
    RenewInfo();
}

void TTableForm::spbnAnalyzeTableClick() {
    // Compute Statistics changes nothing, so it runs with TAnalyzeOptions as default-constructed.
    // Each Estimate choice fills only its own count, rows or percent.
    TAnalyzeOptions o;
    if (rbEstimateRows->isChecked()) {
        o.mode = TAnalyzeMode::Estimate;
        o.rows = seRows->value();
    } else if (rbEstimatePercent->isChecked()) {
        o.mode = TAnalyzeMode::Estimate;
        o.percent = sePercent->value();
    } else if (rbDelete->isChecked()) {
        o.mode = TAnalyzeMode::Delete;
    } else if (rbValidate->isChecked()) {
        o.mode = TAnalyzeMode::Validate;
    }
    ShowPleaseWait(QStringLiteral("Analyze table..."), TPleaseWaitAnimation::CopyFiles);
    run(TableMaint::AnalyzeTable(owner_, table_, o));
    RenewInfo();
}

void TTableForm::spbnTabCommentClick() {
    // A blank or all-space comment returns before anything runs. The text sent is the untrimmed
    // edit.
    if (edComment->text().trimmed().isEmpty()) return;
    run(TableMaint::CommentOnTable(owner_, table_, edComment->text()));
    RenewInfo();
}

// ---- Alter page ----

void TTableForm::spbnAllocClick() {
    const qint64 size = seAlloc->value();
    // A data file is passed only when the size is at least 1 and In DataFile is checked, and it is
    // empty if no row is selected. A size below 1 is sent as 0. Example: size 0 with a file
    // selected sends an empty file and 0.
    const QString file = size >= 1 && cbInData->isChecked() ? selectedText(lvTableAllocate) : QString();
    run(TableMaint::AllocateExtent(owner_, table_, file, size >= 1 ? size : 0));
    RenewInfo();
}

void TTableForm::cbInDataClick() {
    // Each check clears the list and refills it from a fresh LoadDataFiles. Unchecking leaves the
    // list empty and disabled.
    lvTableAllocate->clear();
    lvTableAllocate->setEnabled(cbInData->isChecked());
    if (!cbInData->isChecked() || !database()) return;
    database()->dataFiles()->LoadDataFiles();
    FillList(lvTableAllocate, database()->dataFiles()->DataFileNames(), kDataFileIcon);
}

void TTableForm::spbnDeallocClick() {
    // keep is 0 unless Keep is checked and the box holds at least 1. The unit text from cbKM is
    // passed either way.
    const qint64 keep = cbKeep->isChecked() && seDealloc->value() >= 1 ? seDealloc->value() : 0;
    run(TableMaint::DeallocateUnused(owner_, table_, cbKM->currentText(), keep));
    RenewInfo();
}

void TTableForm::spbnMoveClick() {
    // With no selected row, selectedText returns an empty string, and the red message is written
    // instead of running the move.
    const QString ts = selectedText(lvMoveTablespace).trimmed();
    if (ts.isEmpty()) {
        WriteLog(QStringLiteral("Select necessary tablespace "), reTabErrors, clRed);
        return;
    }
    run(TableMaint::Move(owner_, table_, ts));
    RenewInfo();
}

void TTableForm::spbnAlterLoggingClick() {
    run(TableMaint::Logging(owner_, table_, rbAlterLogging->isChecked()));
    RenewInfo();
}

void TTableForm::spbnAltercacheClick() {
    run(TableMaint::Cache(owner_, table_, rbAlterCache->isChecked()));
    RenewInfo();
}

void TTableForm::spbnRenameClick() {
    const QString name = edRename->text().trimmed();
    if (name.isEmpty()) {
        WriteLog(QStringLiteral("Not specified new table name"), reTabErrors, clRed);
        return;
    }
    // Both checks run before any statement, so a rejected name leaves the table and the edit
    // untouched.
    if (!TableMaint::IsQuotableName(name)) {
        WriteLog(QStringLiteral("Names cannot contain a double quote"), reTabErrors, clRed);
        return;
    }
    // The window moves to the new name only when the rename went through.
    if (!run(TableMaint::Rename(owner_, table_, name))) return;
    // RenewInfo with the new name reloads the cache and points table_ at it, so later actions use
    // the new name.
    RenewInfo(name);
    edRename->clear();
    // Refreshes the parent of the tree's current node so the list shows the new name. With no main
    // form, or no parent node, the tree is left as it is.
    if (TMainForm* main = TMainForm::instance()) {
        QTreeWidgetItem* node = main->tvObjects->currentItem();
        if (node && node->parent()) main->RefreshTree(node->parent());
    }
}
