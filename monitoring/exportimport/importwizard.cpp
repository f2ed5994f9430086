/*
 * Builds the import dialog from a parameter page, an option page and a user page, plus a result
 * page and the shared wizard buttons, all wired in the constructor. Clicking Import collects the
 * enabled fields into a TImport. PrepareRun and RunUtility handle the logon, the launcher and
 * running. The click then shows the log and emits imported, which the registered window factory
 * uses to refresh the object tree. The source user comes from a database-filled list, or from a
 * typed name when it is not listed.
 */
#include "importwizard.h"

#include "commandline.h"
#include "core/appsettings.h"
#include "core/dialogs.h"
#include "core/orabase.h"
#include "toolrunner.h"
#include "wizardparts.h"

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

// btImportClick reads the states by row index, so the order must match its switches array. With
// Feedback and With Index Scenario become feedback=1000 and an indexfile word rather than Y or N.
const QList<QPair<QString, QString>> kImportOptions{
    {QStringLiteral("N/A"), QStringLiteral("With Grants")},
    {QStringLiteral("N/A"), QStringLiteral("Only Show")},
    {QStringLiteral("N/A"), QStringLiteral("With Indexes")},
    {QStringLiteral("N/A"), QStringLiteral("With Commit Buffers")},
    {QStringLiteral("N/A"), QStringLiteral("With Rows")},
    {QStringLiteral("N/A"), QStringLiteral("With Ignore")},
    {QStringLiteral("N/A"), QStringLiteral("Full")},
    {QStringLiteral("N/A"), QStringLiteral("With Feedback")},
    {QStringLiteral("N/A"), QStringLiteral("With Destroy Existing Objects")},
    {QStringLiteral("N/A"), QStringLiteral("With Index Scenario")},
};

// A single-column user list with find support from InstallListFind. It keeps QTreeWidget's default
// single selection, so selectedText reads the one chosen user.
QTreeWidget* userList(QWidget* parent, const char* name, const QString& caption) {
    auto* list = Named(new QTreeWidget(parent), name);
    list->setHeaderLabels({caption});
    list->setRootIsDecorated(false);
    InstallListFind(list);
    return list;
}

// Text of the first selected row, or an empty string, which ImportArguments then omits.
QString selectedText(const QTreeWidget* list) {
    const auto items = list->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text(0);
}

} // namespace

// The pages are built before wire(), which connects the widgets they create.
TOraImport::TOraImport(TOrabase* database, QWidget* parent) : QDialog(parent), database_(database) {
    setObjectName(QStringLiteral("TOraImport"));
    setWindowTitle(QStringLiteral("Oracle Import Wizard"));
    auto* layout = new QVBoxLayout(this);
    ImportPages = Named(new QTabWidget(this), "ImportPages");
    layout->addWidget(ImportPages);
    buildParamsPage();
    buildOptionsPage();
    buildUsersPage();
    tsResult = AddResultPage(ImportPages, QStringLiteral("Import Results"), &reResult);
    const TWizardButtons buttons =
        AddWizardButtons(this, layout, QStringLiteral("Import"), "cbShowImport", "btImport");
    checkBatOnly = buttons.batchOnly;
    cbShowImport = buttons.showConsole;
    btImport = buttons.run;
    btCancel = buttons.close;
    wire();
    resize(620, 460);
}

void TOraImport::buildParamsPage() {
    tsImportParams = Named(new QWidget, "tsImportParams");
    auto* g = new QGridLayout(tsImportParams);
    AddLogonRows(g, tsImportParams, &edUser, &edPassword, &edBase);
    // Places a caption widget, an edit and a browse button on one row. The caption is a label for
    // the dump file and a checkbox for the optional rows.
    const auto fileRow = [&](int row, QWidget* head, QLineEdit*& edit, QPushButton*& button,
                             const char* editName, const char* buttonName) {
        edit = Named(new QLineEdit(tsImportParams), editName);
        button = Named(new QPushButton(QStringLiteral("..."), tsImportParams), buttonName);
        g->addWidget(head, row, 0);
        g->addWidget(edit, row, 1);
        g->addWidget(button, row, 2);
    };
    fileRow(3, new QLabel(QStringLiteral("Import file name"), tsImportParams), edFile, btFile,
            "edFile", "btFile");
    checkSaveBat = Named(new QCheckBox(QStringLiteral("Save import batch file to"), tsImportParams),
                         "checkSaveBat");
    fileRow(4, checkSaveBat, edSavebat, btSave, "edSavebat", "btSave");
    checkLog =
        Named(new QCheckBox(QStringLiteral("Define log file name"), tsImportParams), "checkLog");
    fileRow(5, checkLog, edLog, btLog, "edLog", "btLog");
    checkImpType =
        Named(new QCheckBox(QStringLiteral("Import type"), tsImportParams), "checkImpType");
    // The checked id becomes TImport::IncType, which ImportArguments maps 0 SYSTEM and 1 RESTORE,
    // matching these captions.
    rgImp = RadioGroup(tsImportParams, "rgImp",
                       {QStringLiteral("System"), QStringLiteral("Restore")}, &impGroup_);
    g->addWidget(checkImpType, 6, 0);
    g->addWidget(rgImp, 6, 1, 1, 2);
    g->setRowStretch(7, 1);
    ImportPages->addTab(tsImportParams, QStringLiteral("Import Parameters"));
}

void TOraImport::buildOptionsPage() {
    tsImportOptions = Named(new QWidget, "tsImportOptions");
    auto* g = new QGridLayout(tsImportOptions);
    checkTables = Named(
        new QCheckBox(QStringLiteral("Tables from Export File (Comma list)"), tsImportOptions),
        "checkTables");
    // The text is sent unchanged as tables=; a blank value is skipped by addText.
    edTables = Named(new QLineEdit(tsImportOptions), "edTables");
    g->addWidget(checkTables, 0, 0);
    g->addWidget(edTables, 0, 1);
    checkBuffer =
        Named(new QCheckBox(QStringLiteral("Define Buffer Size"), tsImportOptions), "checkBuffer");
    edBuffer = Named(new QLineEdit(tsImportOptions), "edBuffer");
    DigitsOnly(edBuffer);
    g->addWidget(checkBuffer, 1, 0);
    g->addWidget(edBuffer, 1, 1);
    checkRecordLength =
        Named(new QCheckBox(QStringLiteral("Define Record Length"), tsImportOptions),
              "checkRecordLength");
    edRecordLength = Named(new QLineEdit(tsImportOptions), "edRecordLength");
    DigitsOnly(edRecordLength);
    g->addWidget(checkRecordLength, 2, 0);
    g->addWidget(edRecordLength, 2, 1);
    lvImportOptions =
        MakeOptionList(tsImportOptions, QStringLiteral("lvImportOptions"), kImportOptions);
    g->addWidget(lvImportOptions, 3, 0, 1, 2);
    ImportPages->addTab(tsImportOptions, QStringLiteral("Import Options"));
}

void TOraImport::buildUsersPage() {
    tsFromuser = Named(new QWidget, "tsFromuser");
    auto* g = new QGridLayout(tsFromuser);
    checkFromTo =
        Named(new QCheckBox(QStringLiteral("From User/ToUser"), tsFromuser), "checkFromTo");
    lbFrom = userList(tsFromuser, "lbFrom", QStringLiteral("FROM USER"));
    lbTo = userList(tsFromuser, "lbTo", QStringLiteral("TO USER"));
    // When checked, the name typed in ledFromUser replaces the lbFrom selection as the source
    // user.
    cbNotinlist =
        Named(new QCheckBox(QStringLiteral("From User not in list"), tsFromuser), "cbNotinlist");
    ledFromUser = Named(new QLineEdit(tsFromuser), "ledFromUser");
    g->addWidget(checkFromTo, 0, 0, 1, 2);
    g->addWidget(lbFrom, 1, 0);
    g->addWidget(lbTo, 1, 1);
    g->addWidget(cbNotinlist, 2, 0);
    g->addWidget(new QLabel(QStringLiteral("From User"), tsFromuser), 3, 0);
    g->addWidget(ledFromUser, 3, 1);
    ImportPages->addTab(tsFromuser, QStringLiteral("From User/To User"));
}

void TOraImport::wire() {
    EnableWhileChecked(checkSaveBat, {edSavebat, btSave, checkBatOnly});
    EnableWhileChecked(checkLog, {edLog, btLog});
    EnableWhileChecked(checkImpType, {rgImp});
    EnableWhileChecked(checkTables, {edTables});
    EnableWhileChecked(checkBuffer, {edBuffer});
    EnableWhileChecked(checkRecordLength, {edRecordLength});
    // cbNotinlist depends on checkFromTo, and ledFromUser on cbNotinlist, so the typed name is
    // editable only when both boxes are on.
    EnableWhileChecked(checkFromTo, {cbNotinlist});
    EnableWhileChecked(cbNotinlist, {ledFromUser});
    connect(cbNotinlist, &QCheckBox::toggled, this, [this](bool on) {
        // Clearing the typed name on uncheck keeps an old value from showing again when the box is
        // turned back on.
        if (!on) ledFromUser->clear();
    });
    connect(checkFromTo, &QCheckBox::toggled, this, [this](bool on) {
        // Turning From/To off also unchecks cbNotinlist, and its handler then clears the typed
        // name.
        if (!on) cbNotinlist->setChecked(false);
        cbNotinlist->setEnabled(on);
        if (on) {
            // Both lists are reloaded from the database each time the box is checked, so earlier
            // selections are lost.
            FillUserList(lbFrom, database_);
            FillUserList(lbTo, database_);
        } else {
            lbFrom->clear();
            lbTo->clear();
        }
    });
    connect(checkLog, &QCheckBox::toggled, this, [this](bool on) {
        if (on && edLog->text().isEmpty()) edLog->setText(OutputPath(outputDir_, "imp.log"));
    });
    connect(checkSaveBat, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) checkBatOnly->setChecked(false);
        if (on && edSavebat->text().isEmpty()) edSavebat->setText(OutputPath(outputDir_, "imp.sh"));
    });
    connect(btFile, &QPushButton::clicked, this, [this] {
        PickFileInto(edFile, QStringLiteral("Import file"),
                     QStringLiteral("Export/Import Dump Files (*.dat)"), QStringLiteral(".dat"),
                     false, outputDir_, false);
    });
    connect(btLog, &QPushButton::clicked, this, [this] {
        PickFileInto(edLog, QStringLiteral("Log file"), QStringLiteral("Log Files (*.log)"),
                     QStringLiteral(".log"), false, outputDir_, true);
    });
    connect(btSave, &QPushButton::clicked, this, [this] {
        PickFileInto(edSavebat, QStringLiteral("Launcher"),
                     QStringLiteral("Launcher Scripts (*.sh)"), QStringLiteral(".sh"), false,
                     outputDir_, true);
    });
    // Leaving the result tab hides it again, as in the export wizard.
    connect(ImportPages, &QTabWidget::currentChanged, this, [this](int index) {
        if (ImportPages->widget(index) != tsResult) showResultPage(false);
    });
    connect(btImport, &QPushButton::clicked, this, &TOraImport::btImportClick);
}

// Same dump default as the export wizard: export.dat in the output folder.
void TOraImport::DefDef() {
    outputDir_ = AppSettings().OutputDir;
    if (database_) {
        edUser->setText(database_->userName());
        edPassword->setText(database_->password());
        edBase->setText(database_->server());
    }
    edFile->setText(OutputPath(outputDir_, "export.dat"));
    ImportPages->setCurrentWidget(tsImportParams);
}

// Unlike the export wizard, this keeps the tab's title when it shows the tab.
void TOraImport::showResultPage(bool show) {
    ImportPages->setTabVisible(ImportPages->indexOf(tsResult), show);
    if (show) ImportPages->setCurrentWidget(tsResult);
}

// Checks the file name, builds the TImport from the enabled fields, runs the utility and, after a
// real run, shows the log and emits imported.
void TOraImport::btImportClick() {
    if (edFile->text().trimmed().isEmpty()) {
        dialogs().inform(QStringLiteral("Not defined import filename"));
        return;
    }
    TImport i;
    i.UserId = edUser->text() + u'@' + edBase->text();
    i.FileName = edFile->text();
    // Falls back to implog.log in the output folder. With the box off, a log name, and so the
    // derived indexfile, is always available. With the box on and the edit blank, indexfile is
    // dropped.
    i.LogFile = checkLog->isChecked() ? edLog->text() : OutputPath(outputDir_, "implog.log");
    if (checkBuffer->isChecked() && !ReadInteger(edBuffer, &i.Buffer)) return;
    if (checkRecordLength->isChecked() && !ReadInteger(edRecordLength, &i.RecordLength)) return;
    // checkedId gives -1 when no button is on; that is clamped to 0, which means SYSTEM.
    if (checkImpType->isChecked()) i.IncType = std::max(0, impGroup_->checkedId());
    if (checkFromTo->isChecked()) {
        // With the not-in-list box off, the selected list entry is used. With it on, only
        // non-blank typed text counts; a blank leaves FromUser empty, so fromuser is omitted.
        if (!cbNotinlist->isChecked())
            i.FromUser = selectedText(lbFrom);
        else if (!ledFromUser->text().trimmed().isEmpty())
            i.FromUser = ledFromUser->text().trimmed();
        // ToUser always comes from the list, even when the source user is typed.
        i.ToUser = selectedText(lbTo);
    }
    if (checkTables->isChecked()) i.Tables = edTables->text();
    // The order mirrors the kImportOptions rows, from row 0 With Grants to row 9 With Index
    // Scenario.
    TYesNo* switches[] = {&i.Grants, &i.Show, &i.Indexes,  &i.Commit,  &i.Rows,
                          &i.Ignore, &i.Full, &i.Feedback, &i.Destroy, &i.IndexFile};
    for (int row = 0; row < 10; ++row)
        *switches[row] = OptionState(lvImportOptions, row);

    // PrepareRun builds the run from the logon, launcher and console widgets; only the arguments
    // are set here.
    TUtilityRun run = PrepareRun(TUtility::Import, edUser, edPassword, edBase, outputDir_,
                                 checkSaveBat, edSavebat, checkBatOnly, cbShowImport);
    run.arguments = ImportArguments(i);
    bool ran = false;
    QString log;
    // The old log goes only once the command is confirmed (inside RunUtility).
    if (!RunUtility(run, QStringLiteral("Import"), &ran, &log)) return;
    if (run.launcherOnly) {
        dialogs().inform(QStringLiteral("Import batch file ") + run.launcherPath +
                         QStringLiteral(" was create."));
        return;
    }
    ShowLogFile(reResult, log);
    showResultPage(true);
    // Emitted only after RunUtility returned true outside launcher-only mode. The registered
    // factory then refreshes the parent of the selected tree node.
    emit imported();
}
