/*
 * Hosts the create-table window: owner and table name fields above tabs for the column grid,
 * storage settings, planned partitions and a hidden Show SQL page, with a message log at the
 * bottom. DoCreateTable gathers the columns, storage choice and partition clause into CREATE TABLE
 * lines plus comment statements, then either shows them as a script on the SQL page or runs them.
 * The log's red colour is read back as the failure signal that decides whether comments run and
 * whether the form is cleared. A successful create, and every run of an edited script from the SQL
 * page, ends in afterCreate, which reloads the table list and refreshes the tree.
 */
#include "objects/tables/tabledesigner.h"

#include "core/orabase.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "editor/textframes.h"
#include "objects/common/objectwindow.h"
#include "objects/common/ownercombo.h"
#include "objects/common/radiogroup.h"
#include "objects/common/storageclausepanel.h"
#include "objects/common/tablespacepicker.h"
#include "objects/common/widgetmakers.h"
#include "objects/tables/partitionsframe.h"
#include "objects/tables/tableframe.h"
#include "workspace/dispatcher.h"
#include "workspace/mainform.h"
#include "workspace/nodekinds.h"

#include <Qsci/qsciscintilla.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TTableDesigner::TTableDesigner(TOrabase* database, const QString& owner, QWidget* parent)
    : TBaseForm(database, parent) {
    setObjectName(QStringLiteral("TTableDesigner"));
    cbOwner = new TOwnerCombo(database, this);
    // Owner defaults to the given one, else the connected user's name upper-cased, else empty when
    // there is no database.
    cbOwner->setEditText(!owner.isEmpty() ? owner : database ? database->userName().toUpper()
                                                             : QString());
    edTableName = new QLineEdit(this);
    edTableName->setObjectName(QStringLiteral("edTableName"));
    auto* names = new QFormLayout;
    names->addRow(QStringLiteral("Owner"), cbOwner);
    names->addRow(QStringLiteral("Table name"), edTableName);

    PageTable = new QTabWidget(this);
    PageTable->setObjectName(QStringLiteral("PageTable"));
    tsCreateTable = new QWidget(PageTable);
    tsCreateTable->setObjectName(QStringLiteral("tsCreateTable"));
    TabFrame = new TTableFrameF(QStringLiteral("TabFrame"), tsCreateTable);
    spbnCreateTable = MakeButton(tsCreateTable, "spbnCreateTable", QStringLiteral("Create Table"));
    spbnShowSQL = MakeButton(tsCreateTable, "spbnShowSQL", QStringLiteral("Show SQL"));
    auto* createButtons = new QHBoxLayout;
    createButtons->addStretch(1);
    createButtons->addWidget(spbnShowSQL);
    createButtons->addWidget(spbnCreateTable);
    auto* createLayout = new QVBoxLayout(tsCreateTable);
    createLayout->addWidget(TabFrame, 1);
    createLayout->addLayout(createButtons);
    PageTable->addTab(tsCreateTable, QStringLiteral("Create Relational Table"));

    tsStorage = new QWidget(PageTable);
    tsStorage->setObjectName(QStringLiteral("tsStorage"));
    sePctFree = MakeSpin(tsStorage, "sePctFree");
    sePctUsed = MakeSpin(tsStorage, "sePctUsed");
    seInitrans = MakeSpin(tsStorage, "seInitrans");
    seMaxTrans = MakeSpin(tsStorage, "seMaxTrans");
    StoragePanel = new TStorageClausePanel(false, tsStorage);
    TablespacePicker = new TTablespacePicker(database, 2, tsStorage);
    rgLogging = new TRadioGroup(QStringLiteral("rgLogging"), QStringLiteral("Logging/Nologging"),
                                {QStringLiteral("LOGGING"), QStringLiteral("NOLOGGING")}, 0,
                                tsStorage);
    auto* blocks = new QFormLayout;
    blocks->addRow(QStringLiteral("PCTFREE"), sePctFree);
    blocks->addRow(QStringLiteral("PCTUSED"), sePctUsed);
    blocks->addRow(QStringLiteral("INITRANS"), seInitrans);
    blocks->addRow(QStringLiteral("MAXTRANS"), seMaxTrans);
    blocks->addRow(StoragePanel);
    auto* side = new QVBoxLayout;
    side->addWidget(TablespacePicker, 1);
    side->addWidget(rgLogging);
    auto* storageLayout = new QHBoxLayout(tsStorage);
    storageLayout->addLayout(blocks, 1);
    storageLayout->addLayout(side, 1);
    PageTable->addTab(tsStorage, QStringLiteral("Storage"));

    tsCreatePartitions = new QWidget(PageTable);
    tsCreatePartitions->setObjectName(QStringLiteral("tsCreatePartitions"));
    CrPartFrame = new TPartitionsF(QStringLiteral("CrPartFrame"), tsCreatePartitions);
    (new QVBoxLayout(tsCreatePartitions))->addWidget(CrPartFrame);
    PageTable->addTab(tsCreatePartitions, QStringLiteral("Partitions"));
    if (database) {
        // Tablespaces are loaded only if the cache is empty, and the names from TablespaceNames
        // fill the partition frame's tablespace list.
        if (database->Tablespaces()->count() == 0) database->Tablespaces()->Load();
        CrPartFrame->setTablespaces(TablespaceNames(database, 0));
    }
    connect(CrPartFrame, &TPartitionsF::addRequested, this, &TTableDesigner::PlanPartition);
    connect(CrPartFrame, &TPartitionsF::dropRequested, this, &TTableDesigner::DropPlannedPartition);

    tsSQLDDL = new QWidget(PageTable);
    tsSQLDDL->setObjectName(QStringLiteral("tsSQLDDL"));
    CrTabDDL = new TDDLFrame(tsSQLDDL);
    CrTabDDL->setObjectName(QStringLiteral("CrTabDDL"));
    spbnCreateTableSQL = MakeButton(tsSQLDDL, "spbnCreateTableSQL", QStringLiteral("Create Table"));
    auto* sqlLayout = new QVBoxLayout(tsSQLDDL);
    sqlLayout->addWidget(CrTabDDL, 1);
    sqlLayout->addWidget(spbnCreateTableSQL, 0, Qt::AlignRight);
    PageTable->addTab(tsSQLDDL, QStringLiteral("Show SQL"));
    // The SQL page exists from the start but stays hidden until Show SQL fills it.
    PageTable->setTabVisible(PageTable->indexOf(tsSQLDDL), false);

    reTabErrors = new TOutputLog(this);
    reTabErrors->setObjectName(QStringLiteral("reTabErrors"));
    reTabErrors->setMaximumHeight(70);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(names);
    layout->addWidget(PageTable, 1);
    layout->addWidget(reTabErrors);

    connect(cbOwner, &QComboBox::currentTextChanged, this, &TTableDesigner::ownerChanged);
    connect(spbnCreateTable, &QPushButton::clicked, this, &TTableDesigner::createClicked);
    // Both Create Table buttons share createClicked, which looks at the current page to choose
    // between running the script and building from the form.
    connect(spbnCreateTableSQL, &QPushButton::clicked, this, &TTableDesigner::createClicked);
    connect(spbnShowSQL, &QPushButton::clicked, this, [this] { DoCreateTable(true); });
    // Leaving the SQL page hides it again, so it comes back only through another Show SQL.
    connect(PageTable, &QTabWidget::currentChanged, this, [this](int index) {
        if (PageTable->widget(index) != tsSQLDDL)
            PageTable->setTabVisible(PageTable->indexOf(tsSQLDDL), false);
    });
    if (database) setWindowTitle(QStringLiteral("Create Table on ") + database->server());
}

void TTableDesigner::setStorageVisible(bool on) {
    PageTable->setTabVisible(PageTable->indexOf(tsStorage), on);
}

void TTableDesigner::ownerChanged(const QString& text) {
    // For a known user, the storage tab is shown when its defaults load and left as it was when
    // they fail; an unknown name hides it.
    if (cbOwner->isKnownUser(text) && FillStorage(text))
        setStorageVisible(true);
    else if (!cbOwner->isKnownUser(text))
        setStorageVisible(false);
}

bool TTableDesigner::FillStorage(const QString& owner) {
    if (!database()) return false;
    // An empty owner asks for the defaults of SYS.
    const TStorageClause st = database()->Tables()->GetStorageDefaults(
        owner.isEmpty() ? QStringLiteral("SYS") : owner, false);
    bool ok = true;
    const QString blocks[] = {st.PctFree, st.PctUsed, st.IniTrans, st.MaxTrans};
    int values[4] = {};
    // Parses the four block values, stopping at the first that fails: " 10" trims to 10, while an
    // empty value fails toInt. The boxes are set only after all four parse and the panel accepts
    // the defaults, so a failure keeps the previous values and writes a red message.
    for (int i = 0; i < 4 && ok; ++i)
        values[i] = blocks[i].trimmed().toInt(&ok);
    if (!ok || !StoragePanel->setFromDictionary(st)) {
        reTabErrors->write(QStringLiteral("Storage defaults of ") + owner +
                               QStringLiteral(" cannot be read"),
                           clRed);
        return false;
    }
    QSpinBox* boxes[] = {sePctFree, sePctUsed, seInitrans, seMaxTrans};
    for (int i = 0; i < 4; ++i)
        boxes[i]->setValue(values[i]);
    // On success, the tablespace picker and the logging choice return to their start, LOGGING.
    TablespacePicker->reset();
    rgLogging->setItemIndex(0);
    return true;
}

TTableStorage TTableDesigner::storageChoice() const {
    TTableStorage s;
    // Shown records whether the storage tab is visible at the moment the statement is built.
    s.Shown = PageTable->isTabVisible(PageTable->indexOf(tsStorage));
    s.PctFree = sePctFree->value();
    s.PctUsed = sePctUsed->value();
    s.IniTrans = seInitrans->value();
    s.MaxTrans = seMaxTrans->value();
    s.Storage = StoragePanel->choice();
    s.Tablespace = TablespacePicker->selectedTablespace();
    s.Nologging = rgLogging->itemIndex() == 1;
    return s;
}

void TTableDesigner::DoCreateTable(bool show) {
    const QList<TColumnRow> rows = TabFrame->rows();
    // No columns writes a red message, while an empty owner or table name returns without one.
    if (rows.isEmpty()) {
        reTabErrors->write(QStringLiteral("Columns are not defined"), clRed);
        return;
    }
    const QString owner = cbOwner->currentText();
    const QString table = edTableName->text();
    if (owner.trimmed().isEmpty() || table.trimmed().isEmpty()) return;
    // names go between double quotes: one inside would end the name and let the rest run as SQL
    bool quoteInName = owner.contains(u'"') || table.contains(u'"');
    for (const TColumnRow& r : rows)
        quoteInName = quoteInName || r.Name.contains(u'"');
    if (quoteInName) {
        reTabErrors->write(QStringLiteral("Names cannot contain a double quote"), clRed);
        return;
    }
    // The partition clause is empty when no partitions are planned.
    const QStringList lines = CreateTableLines(owner, table, rows, storageChoice(),
                                               PartitionSql::PartitionClause(CrPartFrame->rows()));
    const QStringList comments = CommentStatements(owner, table, rows);
    if (show) {
        // The shown script puts a / line after the CREATE TABLE and after each comment statement.
        QStringList text = lines;
        text << QStringLiteral("/");
        for (const QString& c : comments)
            text << c << QStringLiteral("/");
        CrTabDDL->reDDL->setText(text.join(QLatin1Char('\n')));
        const int index = PageTable->indexOf(tsSQLDDL);
        PageTable->setTabVisible(index, true);
        PageTable->setCurrentIndex(index);
        return;
    }
    ExecStatementLines(database()->Tables(), lines, reTabErrors);
    // a table that was not made gets no comments and no window; its error stays
    if (reTabErrors->colour() == clRed) return;
    // After the first failing comment, the rest run with no log passed, so only that first failure
    // is written; every comment is still tried.
    bool commentFailed = false;
    for (const QString& c : comments)
        if (!ExecStatement(database()->Tables(), c, commentFailed ? nullptr : reTabErrors))
            commentFailed = true;
    // The table window opens even when a comment failed; the column grid is cleared only if the
    // log is not left red.
    afterCreate(owner.trimmed(), table.trimmed(), true);
    if (reTabErrors->colour() != clRed) TabFrame->ClearFrame(true);
}

void TTableDesigner::afterCreate(const QString& owner, const QString& table, bool openWindow) {
    // Reloads the table list and refreshes the selected tree node. It opens the table's window
    // only when asked, when a main form exists and when a table window factory is registered.
    database()->Tables()->LoadTables();
    RefreshSelectedNode(owner, table);
    TMainForm* main = TMainForm::instance();
    if (main && openWindow && HasWindowFactory(NodeKind::Table))
        main->OpenObject(owner, table, NodeKind::Table, database());
}

void TTableDesigner::createClicked() {
    const QString script = CrTabDDL->reDDL->text();
    // The script runs only when the SQL page is current and holds text; otherwise the form is
    // built and run, even if an earlier script remains on the hidden page.
    if (PageTable->currentWidget() == tsSQLDDL && !script.trimmed().isEmpty()) {
        // The script is split into lines for RunScript. afterCreate then uses the owner and table
        // fields, not names read from the script, and opens no window.
        RunScript(database()->Tables(), script.split(QLatin1Char('\n')), reTabErrors);
        afterCreate(cbOwner->currentText().trimmed(), edTableName->text().trimmed(), false);
        // Only a script run that leaves the log not red clears the grid, owner, table name and
        // storage tab.
        if (reTabErrors->colour() != clRed) {
            TabFrame->ClearFrame(true);
            ClearAfterCreate();
        }
        return;
    }
    DoCreateTable(false);
}

void TTableDesigner::ClearAfterCreate() {
    cbOwner->setEditText(QString());
    edTableName->clear();
    setStorageVisible(false);
}

void TTableDesigner::PlanPartition() {
    // The frame's error, if any, goes to the log in red. Otherwise the row is added; a row whose
    // trimmed name is already listed is skipped without a message, because plan's result is not
    // checked.
    const PartitionSql::AddChoice choice = CrPartFrame->choice();
    if (!choice.error.isEmpty()) {
        reTabErrors->write(choice.error, clRed);
        return;
    }
    CrPartFrame->plan(choice.row);
}

void TTableDesigner::DropPlannedPartition() {
    // Only the planned list changes and no SQL runs; deleting the item removes it from the tree. A
    // current but unselected row counts as none.
    QTreeWidgetItem* item = CrPartFrame->lvPartitions->currentItem();
    if (!item || !item->isSelected()) {
        reTabErrors->write(QStringLiteral("Select necessary partition "), clRed);
        return;
    }
    delete item;
}
