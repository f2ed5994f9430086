/*
 * Builds the export dialog from three option pages, a result page and the shared wizard buttons,
 * then turns the page state into a TExport when the run button is clicked. Each optional value is
 * guarded by a checkbox that enables its editor through EnableWhileChecked. An unchecked box
 * leaves the matching TExport field at its not-given default, so ExportArguments omits it. The
 * owner and table lists are filled from the database only while their boxes are checked. DefDef is
 * called after construction to load the session logon and the output folder that every default
 * path is built from.
 */
#include "exportwizard.h"

#include "commandline.h"
#include "core/appsettings.h"
#include "core/dialogs.h"
#include "core/images.h"
#include "core/orabase.h"
#include "core/runner.h"
#include "orv/access/query.h"
#include "toolrunner.h"
#include "wizardparts.h"
#include "wizardsql.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Rows of the option list: initial caption and description, in the order of the switches below.
const QList<QPair<QString, QString>> kExportOptions{
    {QStringLiteral("YES"), QStringLiteral("Direct path")},
    {QStringLiteral("N/A"), QStringLiteral("Full Export")},
    {QStringLiteral("N/A"), QStringLiteral("With Grants")},
    {QStringLiteral("N/A"), QStringLiteral("With Compress")},
    {QStringLiteral("N/A"), QStringLiteral("With Indexes")},
    {QStringLiteral("N/A"), QStringLiteral("With Rows")},
    {QStringLiteral("N/A"), QStringLiteral("With Constraints")},
    {QStringLiteral("N/A"), QStringLiteral("With System Record")},
    {QStringLiteral("N/A"), QStringLiteral("With Consistent Read Checking")},
    {QStringLiteral("N/A"), QStringLiteral("MLS")},
};

// File dialog filters for the three browse buttons connected in wire().
const QString kDumpFilter = QStringLiteral("Export/Import Dump Files (*.dat)");
const QString kLogFilter = QStringLiteral("Log Files (*.log)");
const QString kLauncherFilter = QStringLiteral("Launcher Scripts (*.sh)");

} // namespace

// The pages are built before wire(), because wire connects signals of the widgets that the
// builders create. The result page is added last and is brought forward by showResultPage after a
// run.
TOraExport::TOraExport(TOrabase* database, QWidget* parent) : QDialog(parent), database_(database) {
    setObjectName(QStringLiteral("TOraExport"));
    setWindowTitle(QStringLiteral("Oracle Export Wizard"));
    auto* layout = new QVBoxLayout(this);
    ExportPages = Named(new QTabWidget(this), "ExportPages");
    layout->addWidget(ExportPages);
    buildParamsPage();
    buildOptionsPage();
    buildOwnerPage();
    tsResult = AddResultPage(ExportPages, QStringLiteral("Export Results"), &reResult);
    const TWizardButtons buttons =
        AddWizardButtons(this, layout, QStringLiteral("Export"), "cbShowExport", "btOkay");
    // The helper returns the button widgets; storing them in the public fields lets wire() and
    // btOkayClick reach them.
    checkBatOnly = buttons.batchOnly;
    cbShowExport = buttons.showConsole;
    btOkay = buttons.run;
    btCancel = buttons.close;
    wire();
    resize(620, 460);
}

// The page's own rows start at 3, after the rows that AddLogonRows fills. Row 8 stretches so the
// filled rows stay at the top.
void TOraExport::buildParamsPage() {
    tsExportParams = Named(new QWidget, "tsExportParams");
    auto* g = new QGridLayout(tsExportParams);
    AddLogonRows(g, tsExportParams, &edUser, &edPassword, &edBase);
    edFile = Named(new QLineEdit(tsExportParams), "edFile");
    btFile = Named(new QPushButton(QStringLiteral("..."), tsExportParams), "btFile");
    g->addWidget(new QLabel(QStringLiteral("Export file name"), tsExportParams), 3, 0);
    g->addWidget(edFile, 3, 1);
    g->addWidget(btFile, 3, 2);
    checkLog =
        Named(new QCheckBox(QStringLiteral("Define log file name"), tsExportParams), "checkLog");
    edLog = Named(new QLineEdit(tsExportParams), "edLog");
    btLog = Named(new QPushButton(QStringLiteral("..."), tsExportParams), "btLog");
    g->addWidget(checkLog, 4, 0);
    g->addWidget(edLog, 4, 1);
    g->addWidget(btLog, 4, 2);
    checkSaveBat = Named(new QCheckBox(QStringLiteral("Save export batch file to"), tsExportParams),
                         "checkSaveBat");
    edSavebat = Named(new QLineEdit(tsExportParams), "edSavebat");
    btSave = Named(new QPushButton(QStringLiteral("..."), tsExportParams), "btSave");
    g->addWidget(checkSaveBat, 5, 0);
    g->addWidget(edSavebat, 5, 1);
    g->addWidget(btSave, 5, 2);
    checkStatistics =
        Named(new QCheckBox(QStringLiteral("Statistics type"), tsExportParams), "checkStatistics");
    // The checked id, read through statisticsGroup_, becomes TExport::Statistics. ExportArguments
    // maps it 0 ESTIMATE, 1 COMPUTE, 2 NONE, in the same order as these captions.
    rgStatistics =
        RadioGroup(tsExportParams, "rgStatistics",
                   {QStringLiteral("Estimate"), QStringLiteral("Compute"), QStringLiteral("None")},
                   &statisticsGroup_);
    g->addWidget(checkStatistics, 6, 0);
    g->addWidget(rgStatistics, 6, 1, 1, 2);
    checkIncType =
        Named(new QCheckBox(QStringLiteral("Export type"), tsExportParams), "checkIncType");
    // The checked id of incGroup_ becomes TExport::IncType: 0 COMPLETE, 1 CUMULATIVE, 2
    // INCREMENTAL, in the same order as the captions.
    rgInc = RadioGroup(
        tsExportParams, "rgInc",
        {QStringLiteral("Complete"), QStringLiteral("Cumulative"), QStringLiteral("Incremental")},
        &incGroup_);
    g->addWidget(checkIncType, 7, 0);
    g->addWidget(rgInc, 7, 1, 1, 2);
    g->setRowStretch(8, 1);
    ExportPages->addTab(tsExportParams, QStringLiteral("Export Parameters"));
}

void TOraExport::buildOptionsPage() {
    tsExportOptions = Named(new QWidget, "tsExportOptions");
    auto* g = new QGridLayout(tsExportOptions);
    // Each numeric option is a checkbox and a digits-only edit on one row. btOkayClick reads the
    // edit through ReadInteger only while its box is checked.
    const auto numberRow = [&](int row, QCheckBox*& box, QLineEdit*& edit, const char* boxName,
                               const char* editName, const QString& caption) {
        box = Named(new QCheckBox(caption, tsExportOptions), boxName);
        edit = Named(new QLineEdit(tsExportOptions), editName);
        DigitsOnly(edit);
        g->addWidget(box, row, 0);
        g->addWidget(edit, row, 1);
    };
    numberRow(0, checkFeedback, edFeedback, "checkFeedback", "edFeedback",
              QStringLiteral("Feedback Points Quantity"));
    numberRow(1, checkRecordLength, edRecordLength, "checkRecordLength", "edRecordLength",
              QStringLiteral("Define Record Length"));
    numberRow(2, checkBuffer, edBuffer, "checkBuffer", "edBuffer",
              QStringLiteral("Define Buffer Size"));
    // btOkayClick reads the option states by row index, so the row order of kExportOptions must
    // match its switches array.
    lvExportOptions =
        MakeOptionList(tsExportOptions, QStringLiteral("lvExportOptions"), kExportOptions);
    g->addWidget(lvExportOptions, 3, 0, 1, 2);
    ExportPages->addTab(tsExportOptions, QStringLiteral("Export Options"));
}

void TOraExport::buildOwnerPage() {
    tsOwnerTabs = Named(new QWidget, "tsOwnerTabs");
    auto* g = new QGridLayout(tsOwnerTabs);
    checkOwner = Named(new QCheckBox(QStringLiteral("Owner"), tsOwnerTabs), "checkOwner");
    lbOwner = Named(new QTreeWidget(tsOwnerTabs), "lbOwner");
    lbOwner->setHeaderLabels({QStringLiteral("OWNER")});
    lbOwner->setRootIsDecorated(false);
    // Several owners can be selected. btOkayClick joins all of them, while fillTables filters by
    // only the first item that selectedItems returns.
    lbOwner->setSelectionMode(QAbstractItemView::ExtendedSelection);
    InstallListFind(lbOwner);
    checkTables = Named(new QCheckBox(QStringLiteral("Tables"), tsOwnerTabs), "checkTables");
    clbTables = Named(new QTreeWidget(tsOwnerTabs), "clbTables");
    // Column 0 holds the YES/NO mark that CheckedTableList reads; column 1 holds owner.table.
    clbTables->setHeaderLabels({QStringLiteral("EXPORT"), QStringLiteral("TABLE NAME")});
    clbTables->setRootIsDecorated(false);
    g->addWidget(checkOwner, 0, 0);
    g->addWidget(checkTables, 0, 1);
    g->addWidget(lbOwner, 1, 0);
    g->addWidget(clbTables, 1, 1);
    ExportPages->addTab(tsOwnerTabs, QStringLiteral("Owner and Tables"));
}

void TOraExport::wire() {
    EnableWhileChecked(checkLog, {edLog, btLog});
    EnableWhileChecked(checkSaveBat, {edSavebat, btSave, checkBatOnly});
    EnableWhileChecked(checkStatistics, {rgStatistics});
    EnableWhileChecked(checkIncType, {rgInc});
    EnableWhileChecked(checkFeedback, {edFeedback});
    EnableWhileChecked(checkRecordLength, {edRecordLength});
    EnableWhileChecked(checkBuffer, {edBuffer});
    // Fills a default log path in the output folder when the box is checked, without overwriting
    // text that is already there.
    connect(checkLog, &QCheckBox::toggled, this, [this](bool on) {
        if (on && edLog->text().isEmpty()) edLog->setText(OutputPath(outputDir_, "exp.log"));
    });
    connect(checkSaveBat, &QCheckBox::toggled, this, [this](bool on) {
        // Unchecking the save box also clears the launcher-only choice, so a disabled
        // launcher-only box cannot stay checked.
        if (!on) checkBatOnly->setChecked(false);
        if (on && edSavebat->text().isEmpty()) edSavebat->setText(OutputPath(outputDir_, "exp.sh"));
    });
    connect(btFile, &QPushButton::clicked, this, [this] {
        PickFileInto(edFile, QStringLiteral("Export file"), kDumpFilter, QStringLiteral(".dat"),
                     true, outputDir_, true);
    });
    connect(btLog, &QPushButton::clicked, this, [this] {
        PickFileInto(edLog, QStringLiteral("Log file"), kLogFilter, QStringLiteral(".log"), true,
                     outputDir_, true);
    });
    connect(btSave, &QPushButton::clicked, this, [this] {
        PickFileInto(edSavebat, QStringLiteral("Launcher"), kLauncherFilter, QStringLiteral(".sh"),
                     true, outputDir_, true);
    });
    // The owner list is reloaded from the database each time the box is checked and emptied when
    // it is unchecked, so any earlier selection is lost.
    connect(checkOwner, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            FillUserList(lbOwner, database_);
        else
            lbOwner->clear();
    });
    connect(checkTables, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            fillTables();
        else
            clbTables->clear();
    });
    connect(lbOwner, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Emptying the list as the box is unchecked keeps the tables and their choices.
        if (checkTables->isChecked() && checkOwner->isChecked()) fillTables();
    });
    // Double-clicking a table row flips its EXPORT mark through ToggleYesNo.
    connect(clbTables, &QTreeWidget::itemDoubleClicked, this, [this] { ToggleYesNo(clbTables); });
    // Leaving the result tab hides it again, so it shows only after a run until the operator
    // switches tabs.
    connect(ExportPages, &QTabWidget::currentChanged, this, [this](int index) {
        if (ExportPages->widget(index) != tsResult) showResultPage(false);
    });
    connect(btOkay, &QPushButton::clicked, this, &TOraExport::btOkayClick);
}

// outputDir_ is read first because the default dump path, and the later log and launcher defaults,
// are built from it. The password is copied into its field for PrepareRun and never enters
// TExport.
void TOraExport::DefDef() {
    outputDir_ = AppSettings().OutputDir;
    if (database_) {
        edUser->setText(database_->userName());
        edPassword->setText(database_->password());
        edBase->setText(database_->server());
    }
    // Default dump file export.dat in the output folder; the import wizard defaults to the same
    // path.
    edFile->setText(OutputPath(outputDir_, "export.dat"));
    ExportPages->setCurrentWidget(tsExportParams);
}

// Clears the list first, so a refill after an owner change does not append duplicates. An empty
// owner string is passed when no owner is chosen. If the query does not open, the list stays
// empty. Each row starts as NO and holds query columns 0 and 1 joined by a dot.
void TOraExport::fillTables() {
    clbTables->clear();
    if (!database_) return;
    QString owner;
    if (checkOwner->isChecked() && !lbOwner->selectedItems().isEmpty())
        owner = lbOwner->selectedItems().first()->text(0);
    auto q = OpenQuery(database_->Immediator(), WizardTablesSql(owner));
    if (!q || !q->isOpen()) return;
    for (; !q->eof(); q->next()) {
        auto* item = new QTreeWidgetItem(
            clbTables, {QStringLiteral("NO"), q->asString(0) + u'.' + q->asString(1)});
        SetItemImage(item, 7);
    }
}

// checkedId is -1 when no button is checked. Clamping turns that into 0, the first choice
// (Estimate or Complete), instead of a value that ExportArguments would drop.
int TOraExport::selectedIndex(QButtonGroup* group) const {
    return std::max(0, group->checkedId());
}

// When shown, the tab is retitled Export Log and made current.
void TOraExport::showResultPage(bool show) {
    ExportPages->setTabVisible(ExportPages->indexOf(tsResult), show);
    if (show) {
        ExportPages->setTabText(ExportPages->indexOf(tsResult), QStringLiteral("Export Log"));
        ExportPages->setCurrentWidget(tsResult);
    }
}

// Checks the file name, gathers the page state into a TExport and hands its arguments to
// RunUtility. Any failed step returns and leaves the dialog open.
void TOraExport::btOkayClick() {
    if (edFile->text().trimmed().isEmpty()) {
        dialogs().inform(QStringLiteral("Not defined export filename"));
        return;
    }
    // Tables and owners are never sent together.
    if (checkTables->isChecked()) checkOwner->setChecked(false);
    // By this point the owner box is off whenever tables are chosen. Its toggled handler has
    // already cleared lbOwner, and the Owner block below is skipped.
    TExport e;
    // Only user and database form the user id, e.g. scott@orcl; the password stays out of the
    // arguments.
    e.UserId = edUser->text() + u'@' + edBase->text();
    e.FileName = edFile->text();
    // A log is always passed: without the box it falls back to explog.log in the output folder.
    e.LogFile = checkLog->isChecked() ? edLog->text() : OutputPath(outputDir_, "explog.log");
    // If ReadInteger fails on a checked field, the click ends without running anything.
    if (checkBuffer->isChecked() && !ReadInteger(edBuffer, &e.Buffer)) return;
    if (checkRecordLength->isChecked() && !ReadInteger(edRecordLength, &e.RecordLength)) return;
    if (checkFeedback->isChecked() && !ReadInteger(edFeedback, &e.Feedback)) return;
    if (checkIncType->isChecked()) e.IncType = selectedIndex(incGroup_);
    if (checkStatistics->isChecked()) e.Statistics = selectedIndex(statisticsGroup_);
    if (checkOwner->isChecked()) {
        QStringList owners;
        for (int i = 0; i < lbOwner->topLevelItemCount(); ++i)
            if (lbOwner->topLevelItem(i)->isSelected()) owners << lbOwner->topLevelItem(i)->text(0);
        e.Owner = owners.join(u',');
    }
    if (checkTables->isChecked()) e.Tables = CheckedTableList(clbTables);
    // The order mirrors the kExportOptions rows, from row 0 Direct path to row 9 MLS; reordering
    // one without the other sends the wrong switch.
    TYesNo* switches[] = {&e.Direct, &e.Full,        &e.Grants, &e.Compress,   &e.Indexes,
                          &e.Rows,   &e.Constraints, &e.Record, &e.Consistent, &e.Mls};
    for (int row = 0; row < 10; ++row)
        *switches[row] = OptionState(lvExportOptions, row);

    // PrepareRun receives the logon, launcher and console widgets; the arguments and dump file are
    // filled in afterwards.
    TUtilityRun run = PrepareRun(TUtility::Export, edUser, edPassword, edBase, outputDir_,
                                 checkSaveBat, edSavebat, checkBatOnly, cbShowExport);
    run.arguments = ExportArguments(e);
    run.dumpFile = e.FileName;
    bool ran = false;
    QString log;
    // A false return stops here, with no result page shown.
    if (!RunUtility(run, QStringLiteral("Export"), &ran, &log)) return;
    // With run.launcherOnly set, the click ends after reporting the launcher path and skips the
    // result page.
    if (run.launcherOnly) {
        dialogs().inform(QStringLiteral(" Export batch file ") + run.launcherPath +
                         QStringLiteral(" was created."));
        return;
    }
    // The log text from RunUtility fills the result page, which is then made visible and current.
    ShowLogFile(reResult, log);
    showResultPage(true);
}
