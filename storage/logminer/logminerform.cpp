/*
 * The Log Miner wizard lists archived and online redo logs. The operator copies chosen logs into
 * an SCN or a date explore list. Running it then sends the dictionary, add-logfile and start
 * blocks through the Users session and opens an SQL editor on V$LOGMNR_CONTENTS in the shared
 * session. FillArchivelogs must fill the log list before the dialog runs. Every run first ends any
 * earlier LogMiner session. The file also registers the modal window factory and the undo/redo
 * generator that the LogMiner editor page calls.
 */
#include "storage/logminer/logminerform.h"

#include "core/dialogs.h"
#include "core/helpers.h"
#include "core/images.h"
#include "core/managers/redologs.h"
#include "core/orabase.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "core/textconv.h"
#include "editor/editframe.h"
#include "editor/editorform.h"
#include "editor/logminerpage.h"
#include "core/appsettings.h"
#include "storage/logminer/undoredo.h"
#include <QAbstractItemModel>
#include <QTableView>
#include "orv/access/query.h"
#include "storage/logminer/logminersql.h"
#include "storage/redo/listwidgets.h"
#include "workspace/dispatcher.h"
#include "workspace/mainform.h"
#include "workspace/nodekinds.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Image indexes of the log rows. RecheckEditors reads kOnlineIcon back from copied rows to treat
// an online log's end differently.
constexpr int kArchivedIcon = 52;
constexpr int kOnlineIcon = 55;

// The first value of the server parameter, empty when it has none.
QString GetParameter(TOrabase* database, const QString& name) {
    // Runs on the Users session with the name quoted. Column 0 of the first row is returned, and a
    // closed query or no rows gives empty text.
    auto q = OpenQuery(database->Users(),
                       QStringLiteral("select value from v$parameter where name = ") + QUOTE(name));
    return q->isOpen() && !q->eof() ? q->asString(0) : QString();
}

QTreeWidgetItem* selected(QTreeWidget* l) {
    auto* i = l->currentItem();
    // The current item counts only while it is selected. Otherwise nullptr is returned and add or
    // remove does nothing.
    return i && i->isSelected() ? i : nullptr;
}

} // namespace

TLogminerForm::TLogminerForm(TOrabase* database, QWidget* parent)
    : QDialog(parent), database_(database) {
    setObjectName(QStringLiteral("TLogminerForm"));
    setWindowTitle(QStringLiteral("Log Miner Wizard"));
    // Column order 0 start date, 1 end date, 2 start SCN, 3 end SCN, 4 file. FillArchivelogs and
    // AddRemoveArcLog depend on it.
    lvArchivelog = RedoReportList(this, "lvArchivelog",
                        {QStringLiteral("START DATE"), QStringLiteral("END DATE"),
                         QStringLiteral("START SCN"), QStringLiteral("END SCN"),
                         QStringLiteral("LOGFILES")});
    pcExplore = new QTabWidget(this);
    pcExplore->setObjectName(QStringLiteral("pcExplore"));
    tsSCN = new QWidget(pcExplore);
    tsSCN->setObjectName(QStringLiteral("tsSCN"));
    // Explore lists hold 0 start, 1 finish and 2 file. StartLogMiner reads the file from column 2.
    lvForExploreSCN = RedoReportList(tsSCN, "lvForExploreSCN",
                           {QStringLiteral("START SCN"), QStringLiteral("FINISH SCN"),
                            QStringLiteral("LOGFILES FOR EXPLORE")});
    edSCNStart = RedoInfoField(tsSCN, "edSCNStart", false);
    edSCNend = RedoInfoField(tsSCN, "edSCNend", false);
    // digits only: the SCNs go into the start block bare
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);
    edSCNStart->setValidator(digits);
    edSCNend->setValidator(digits);
    auto* scnFields = new QFormLayout;
    scnFields->addRow(QStringLiteral("Start transaction number"), edSCNStart);
    scnFields->addRow(QStringLiteral("End transaction number"), edSCNend);
    auto* scnLayout = new QVBoxLayout(tsSCN);
    scnLayout->addWidget(lvForExploreSCN);
    scnLayout->addLayout(scnFields);
    pcExplore->addTab(tsSCN, QStringLiteral("SCN Explore"));

    tsTime = new QWidget(pcExplore);
    tsTime->setObjectName(QStringLiteral("tsTime"));
    lvForExploreDate = RedoReportList(tsTime, "lvForExploreDate",
                            {QStringLiteral("START DATE"), QStringLiteral("FINISH DATE"),
                             QStringLiteral("LOGFILES FOR EXPLORE")});
    meDateStart = RedoInfoField(tsTime, "meDateStart", false);
    meDateEnd = RedoInfoField(tsTime, "meDateEnd", false);
    // The mask fixes the dots, the space and the colon, so only the digits are typed.
    for (QLineEdit* e : {meDateStart, meDateEnd})
        e->setInputMask(QStringLiteral("00.00.0000 00:00"));
    auto* dateFields = new QFormLayout;
    dateFields->addRow(QStringLiteral("Start Date (MM.DD.RRRR HH:MI)"), meDateStart);
    dateFields->addRow(QStringLiteral("End  Date (MM.DD.RRRR HH:MI)"), meDateEnd);
    auto* dateLayout = new QVBoxLayout(tsTime);
    dateLayout->addWidget(lvForExploreDate);
    dateLayout->addLayout(dateFields);
    pcExplore->addTab(tsTime, QStringLiteral("Date Explore"));

    cbNeedDict = new QCheckBox(QStringLiteral("Create dictionary"), this);
    cbNeedDict->setObjectName(QStringLiteral("cbNeedDict"));
    ledDict = RedoInfoField(this, "ledDict", false);
    ledDict->setText(QStringLiteral("log_dict.txt"));
    btSwitch = new QPushButton(QStringLiteral("Switch logfile"), this);
    btSwitch->setObjectName(QStringLiteral("btSwitch"));
    tbAdd = new QToolButton(this);
    tbAdd->setObjectName(QStringLiteral("tbAdd"));
    tbAdd->setText(QStringLiteral("+"));
    tbAdd->setToolTip(QStringLiteral("Add Logfile to Explore List"));
    tbRemove = new QToolButton(this);
    tbRemove->setObjectName(QStringLiteral("tbRemove"));
    tbRemove->setText(QStringLiteral("-"));
    tbRemove->setToolTip(QStringLiteral("Remove Logfile from Explore List"));
    btRun = new QPushButton(QStringLiteral("Run LogMiner"), this);
    btRun->setObjectName(QStringLiteral("btRun"));
    btCancel = new QPushButton(QStringLiteral("Close"), this);
    btCancel->setObjectName(QStringLiteral("btCancel"));
    reLogminer = new TOutputLog(this);
    reLogminer->setObjectName(QStringLiteral("reLogminer"));
    reLogminer->setMaximumHeight(70);

    auto* tools = new QHBoxLayout;
    tools->addWidget(tbAdd);
    tools->addWidget(tbRemove);
    tools->addWidget(btSwitch);
    tools->addStretch();
    auto* dict = new QHBoxLayout;
    dict->addWidget(cbNeedDict);
    dict->addWidget(new QLabel(QStringLiteral("Dictionary Filename"), this));
    dict->addWidget(ledDict, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btRun);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Oracle LogMiner  Wizard"), this));
    layout->addWidget(new QLabel(QStringLiteral("Use LogMiner for exploring the SQL statements, "
                                                "stored in archived and redo  logs"),
                                 this));
    layout->addWidget(lvArchivelog, 1);
    layout->addLayout(tools);
    layout->addWidget(pcExplore, 1);
    layout->addLayout(dict);
    layout->addLayout(buttons);
    layout->addWidget(reLogminer);

    connect(cbNeedDict, &QCheckBox::clicked, this,
            [this] { ledDict->setEnabled(cbNeedDict->isChecked()); });
    // The visible tab decides which explore list gets the selected log.
    connect(tbAdd, &QToolButton::clicked, this,
            [this] { AddRemoveArcLog(true, pcExplore->currentWidget() == tsTime); });
    connect(tbRemove, &QToolButton::clicked, this,
            [this] { AddRemoveArcLog(false, pcExplore->currentWidget() == tsTime); });
    connect(btRun, &QPushButton::clicked, this, &TLogminerForm::runClicked);
    connect(btSwitch, &QPushButton::clicked, this, &TLogminerForm::switchClicked);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TLogminerForm::FillArchivelogs() {
    if (!database_) return;
    TORedologs* logs = database_->Redologs();
    // The cache is reloaded first because LogEndChange reads it for rows without a usable end SCN.
    logs->LoadRedologs();
    lvArchivelog->clear();
    auto q = OpenQuery(logs, ArchivelogsSql());
    while (q->isOpen() && !q->eof()) {
        // Query columns: 0 file, 1 start date, 2 end date, 3 archived flag, 4 start SCN, 5 end
        // SCN. The item reorders them to the list's columns.
        const bool archived = q->asString(3) == QStringLiteral("1");
        const qint64 end = q->asInteger(5);
        // Column 5 is used only for an archived row with a positive end, e.g. 5000 gives "5000".
        // Any other row looks its end up in the redo log cache by file name.
        const QString endScn = end > 0 && archived
                                   ? QString::number(end)
                                   : QString::number(LogEndChange(logs->cache(), q->asString(0)));
        auto* item = new QTreeWidgetItem(lvArchivelog, {q->asString(1), q->asString(2),
                                                        q->asString(4), endScn, q->asString(0)});
        SetItemImage(item, archived ? kArchivedIcon : kOnlineIcon);
        q->next();
    }
}

void TLogminerForm::AddRemoveArcLog(bool add, bool datePage) {
    QTreeWidget* target = datePage ? lvForExploreDate : lvForExploreSCN;
    if (add) {
        if (QTreeWidgetItem* from = selected(lvArchivelog)) {
            const QString file = from->text(4);
            // A file already in the target list, matched by the file column, is not added again.
            bool listed = false;
            for (int i = 0; i < target->topLevelItemCount(); ++i)
                listed = listed || target->topLevelItem(i)->text(2) == file;
            if (!listed) {
                // The date page copies the dates (columns 0 and 1) and the SCN page copies the
                // SCNs (2 and 3). The image is copied so the online mark follows the row.
                auto* item = datePage
                                 ? new QTreeWidgetItem(target, {from->text(0), from->text(1), file})
                                 : new QTreeWidgetItem(target, {from->text(2), from->text(3), file});
                SetItemImage(item, ItemImage(from));
            }
        }
    } else if (QTreeWidgetItem* gone = selected(target)) {
        delete gone;
    }
    // The range fields are refreshed after every add or remove.
    RecheckEditors();
}

void TLogminerForm::RecheckEditors() {
    const bool datePage = pcExplore->currentWidget() == tsTime;
    const int scnRows = lvForExploreSCN->topLevelItemCount();
    const int dateRows = lvForExploreDate->topLevelItemCount();
    // The range runs from the first row's start to the last row's finish, in the order rows were
    // added and not sorted. Rows (100, 200) and (200, 350) give 100 and 350.
    if (!datePage && scnRows > 0) {
        edSCNStart->setText(lvForExploreSCN->topLevelItem(0)->text(0));
        edSCNend->setText(lvForExploreSCN->topLevelItem(scnRows - 1)->text(1));
    }
    if (datePage && dateRows > 0) {
        meDateStart->setText(lvForExploreDate->topLevelItem(0)->text(0));
        QTreeWidgetItem* last = lvForExploreDate->topLevelItem(dateRows - 1);
        // When the last row carries the online icon, its start date is used as the end too.
        // Otherwise its finish date is used.
        meDateEnd->setText(ItemImage(last) == kOnlineIcon ? last->text(0) : last->text(1));
    }
    // An empty SCN list clears the SCN fields. The date fields are cleared only when the SCN list
    // has rows and the date list has none.
    if (scnRows == 0) {
        edSCNStart->clear();
        edSCNend->clear();
    } else if (dateRows == 0) {
        meDateStart->clear();
        meDateEnd->clear();
    }
}

bool TLogminerForm::runBlock(const QString& block) {
    // Success comes from ExecStatement, and its messages go to the wizard's log.
    return ExecStatement(database_->Users(), block, reLogminer);
}

bool TLogminerForm::StartLogMiner(QTreeWidget* list, bool byTime) {
    const QString folder = GetParameter(database_, QStringLiteral("utl_file_dir"));
    bool ok = false;
    // The checks run in order. The first one that fails writes its red message and leaves ok
    // false.
    if (folder.isEmpty()) {
        reLogminer->write(QStringLiteral("Not defined UTL_FILE_DIR parameter "), clRed);
    } else if (list->topLevelItemCount() == 0) {
        reLogminer->write(QStringLiteral("Archive/Redo log file(s) for explore not defined "), clRed);
    } else if (!byTime && (!IsScnText(edSCNStart->text()) || !IsScnText(edSCNend->text()))) {
        reLogminer->write(QStringLiteral("Not defined start or end transaction number "), clRed);
    } else {
        ok = true;
        // The dictionary is built before any file is added. Each step runs only while ok holds, so
        // the loop stops at the first file that fails.
        if (cbNeedDict->isChecked()) {
            reLogminer->write(QStringLiteral("Creating dictionary, please wait..."), clGreen);
            ok = runBlock(BuildDictionaryBlock(ledDict->text(), folder));
        }
        for (int i = 0; ok && i < list->topLevelItemCount(); ++i) {
            const QString file = list->topLevelItem(i)->text(2);
            reLogminer->write(QStringLiteral("Add file ") + file + QLatin1Char(' '), clGreen);
            ok = runBlock(AddLogfileBlock(file));
        }
        if (ok) {
            reLogminer->write(QStringLiteral("Processing..."), clGreen);
            // SCN mode overwrites the date fields with kFirstDate and kLastDate so the start block
            // always gets date values.
            if (!byTime) {
                meDateStart->setText(QString::fromLatin1(kFirstDate));
                meDateEnd->setText(QString::fromLatin1(kLastDate));
            }
            // The block's lines are joined with CR LF into one statement.
            ok = runBlock(StartLogminerBlock(DictionaryPath(folder, ledDict->text()), byTime,
                                         meDateStart->text(), meDateEnd->text(),
                                         edSCNStart->text(), edSCNend->text())
                          .join(QStringLiteral("\r\n")));
        }
        if (ok) LogMinerResult();
    }
    // Any failure, including a failed check, ends the LogMiner session so none is left half set
    // up.
    if (!ok) EndLogmnr();
    return ok;
}

void TLogminerForm::EndLogmnr() {
    if (!database_) return;
    // no LogMiner session is no error here
    ExecStatement(database_->Users(), QString::fromLatin1(kEndLogmnrBlock), nullptr);
}

void TLogminerForm::LogMinerResult() {
    TMainForm* main = TMainForm::instance();
    // The editor goes into the main form's MDI area when a main form exists.
    editor_ = ShowNewSQLEditor(main ? main->MDIArea : nullptr);
    TEditFrameF* frame = editor_->EditorFrame;
    new TLogMinerPage(frame); // LogMiner mode: tag 99 and the page
    frame->FUseSharedSession = true; // V$LOGMNR_CONTENTS has rows only in this session
    frame->reQuerySQL->setText(QStringLiteral("SELECT * FROM V$LOGMNR_CONTENTS"));
    // The contents query runs at once in that editor.
    frame->tbRunQueryClick();
}

void TLogminerForm::runClicked() {
    // Ending first clears any session left by an earlier run.
    EndLogmnr();
    const bool byTime = pcExplore->currentWidget() == tsTime;
    // The dialog closes only on success. On failure it stays open with the red messages.
    if (StartLogMiner(byTime ? lvForExploreDate : lvForExploreSCN, byTime)) accept();
}

void TLogminerForm::switchClicked() {
    if (!dialogs().askYesNo(QStringLiteral("Really wish to switch logfile?"), QString(),
                            Dialogs::Icon::Information))
        return;
    ExecStatement(database_->Redologs(), QStringLiteral("alter system switch logfile"), reLogminer);
    // The list is reloaded so the log made by the switch appears.
    FillArchivelogs();
}

namespace {

// The generator prepared from the editor's LogMiner rows: the SCN and time of the first and of
// the last row (times in the statements' fixed format), the script in the output folder.
void openGenerator(TEditFrameF* frame) {
    TUndoRedo dialog(frame->tableDatabase());
    QAbstractItemModel* m = frame->DataGrid->model();
    // Without a model or rows, only the script file name is preset.
    if (m && m->rowCount() > 0) {
        // the columns by name: SELECT * puts CSCN second
        auto column = [&](const char* name, int fallback) {
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->headerData(c, Qt::Horizontal).toString() == QLatin1String(name)) return c;
            return fallback;
        };
        const int scn = column("SCN", 0), time = column("TIMESTAMP", 1);
        auto at = [&](int row, int c) { return m->index(row, c).data(); };
        auto date = [](const QVariant& v) {
            // The same month-first layout as the wizard's date fields.
            return v.toDateTime().toString(QStringLiteral("MM.dd.yyyy HH:mm"));
        };
        // The first and last rows in grid order give the start and end of the range.
        const int last = m->rowCount() - 1;
        dialog.edSCNStart->setText(at(0, scn).toString());
        dialog.meDateStart->setText(date(at(0, time)));
        dialog.edSCNend->setText(at(last, scn).toString());
        dialog.meDateEnd->setText(date(at(last, time)));
    }
    dialog.edFilename->setText(AppSettings().OutputDir + QStringLiteral("/undoredoscript.sql"));
    dialog.exec();
}

} // namespace

void RegisterLogminerWindows() {
    // The LogMiner editor page calls this hook to open the undo/redo generator.
    TLogMinerPage::generator() = openGenerator;
    // the wizard is modal: it runs here and leaves no window behind
    RegisterWindowFactory(NodeKind::LogMiner, [](const TWindowRequest& r) -> QWidget* {
        // Without a database no wizard opens.
        if (!r.database) return nullptr;
        // The wizard lives on the stack and exec blocks until it closes. That is why the factory
        // returns nullptr.
        TLogminerForm wizard(r.database);
        wizard.FillArchivelogs();
        wizard.exec();
        return nullptr;
    });
}
