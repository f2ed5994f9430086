/*
 * Runs the storage window for one database, showing either its redo logs or its control files as
 * chosen by Mode; both tab pages are built and the unused one is hidden. On the redo page,
 * selecting a group lists its members from the redo log manager's cache, and selecting a member
 * fills the read-only info fields. Add, drop and switch run statements through ExecStatement, with
 * messages written to reStorageErrors, and then reload the cache and reselect the group. The
 * control-file page lists the files and backs the control file up to trace or to a named file.
 */
#include "storage/redo/redoform.h"

#include "core/helpers.h"
#include "core/images.h"
#include "core/managers/redologs.h"
#include "core/orabase.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "objects/common/radiogroup.h"
#include "orv/access/query.h"
#include "storage/redo/addredo.h"
#include "storage/redo/listwidgets.h"
#include "storage/redo/redosql.h"
#include "workspace/dispatcher.h"
#include "workspace/nodekinds.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Image indexes handed to FillList and SetItemImage for group, member and control-file rows.
constexpr int kGroupIcon = 81;
constexpr int kMemberIcon = 55;
constexpr int kControlfileIcon = 80;

// Collects column 0 of every row; a query that does not open yields an empty list.
QStringList firstColumn(TBaseClass* manager, const char* sql) {
    QStringList out;
    auto q = OpenQuery(manager, QString::fromLatin1(sql));
    while (q->isOpen() && !q->eof()) {
        out << q->asString(0);
        q->next();
    }
    return out;
}

} // namespace

TRedoStorageForm::TRedoStorageForm(TOrabase* database, Mode mode, QWidget* parent)
    : TBaseForm(database, parent) {
    setObjectName(QStringLiteral("TStorageForm"));
    pcStorage = new QTabWidget(this);
    pcStorage->setObjectName(QStringLiteral("pcStorage"));
    pcStorage->addTab(buildRedoPage(), QStringLiteral("Redologs"));
    pcStorage->addTab(buildControlPage(), QStringLiteral("Controlfiles"));
    reStorageErrors = new TOutputLog(this);
    reStorageErrors->setObjectName(QStringLiteral("reStorageErrors"));
    // The log is kept to at most 70 pixels high below the tab pages, which take the stretch.
    reStorageErrors->setMaximumHeight(70);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcStorage, 1);
    layout->addWidget(reStorageErrors);

    // Both pages exist in either mode; only visibility and the current tab follow the mode, and
    // the title names the server in upper case.
    const bool redo = mode == Mode::Redologs;
    pcStorage->setTabVisible(0, redo);
    pcStorage->setTabVisible(1, !redo);
    pcStorage->setCurrentIndex(redo ? 0 : 1);
    const QString db = database ? database->server().toUpper() : QString();
    setWindowTitle((redo ? QStringLiteral("Redologs on ") : QStringLiteral("Controlfiles on ")) +
                   db);
    // Without a database the window opens empty, and the click handlers return at once for the
    // same reason.
    if (!database) return;
    if (redo) {
        // The cache must be loaded first, because groupChanged and memberChanged read it rather
        // than querying.
        database->Redologs()->LoadRedologs();
        fillGroups();
    } else {
        FillList(lvControlfiles, firstColumn(database->Redologs(), kControlFilesSql),
                 kControlfileIcon);
    }
}

QWidget* TRedoStorageForm::buildRedoPage() {
    tsRedologs = new QWidget(this);
    tsRedologs->setObjectName(QStringLiteral("tsRedologs"));
    lvRedogroups = RedoReportList(tsRedologs, "lvRedogroups", {QStringLiteral("REDOLOG GROUPS")});
    lvRedologs = RedoReportList(tsRedologs, "lvRedologs", {QStringLiteral("LOGFILE"), QStringLiteral("GROUP")});
    spbnAddLog = new QPushButton(QStringLiteral("Add logfile"), tsRedologs);
    spbnAddLog->setObjectName(QStringLiteral("spbnAddLog"));
    cbNewGroup = new QCheckBox(QStringLiteral("Add into new group"), tsRedologs);
    cbNewGroup->setObjectName(QStringLiteral("cbNewGroup"));
    spbnDropLog = new QPushButton(QStringLiteral("Drop logfile"), tsRedologs);
    spbnDropLog->setObjectName(QStringLiteral("spbnDropLog"));
    cbDropGroup = new QCheckBox(QStringLiteral("Drop whole group"), tsRedologs);
    cbDropGroup->setObjectName(QStringLiteral("cbDropGroup"));
    spbnSwitch = new QPushButton(QStringLiteral("Switch logfile"), tsRedologs);
    spbnSwitch->setObjectName(QStringLiteral("spbnSwitch"));

    gbRedo = new QGroupBox(QStringLiteral("Redolog info"), tsRedologs);
    gbRedo->setObjectName(QStringLiteral("gbRedo"));
    ledThread = RedoInfoField(gbRedo, "ledThread");
    ledSequence = RedoInfoField(gbRedo, "ledSequence");
    ledRedoSize = RedoInfoField(gbRedo, "ledRedoSize");
    ledFileStatus = RedoInfoField(gbRedo, "ledFileStatus");
    ledGroupStatus = RedoInfoField(gbRedo, "ledGroupStatus");
    ledFiletype = RedoInfoField(gbRedo, "ledFiletype");
    ledArchived = RedoInfoField(gbRedo, "ledArchived");
    ledFirstChange = RedoInfoField(gbRedo, "ledFirstChange");
    ledFirsttime = RedoInfoField(gbRedo, "ledFirsttime");
    auto* info = new QFormLayout(gbRedo);
    info->addRow(QStringLiteral("Thread"), ledThread);
    info->addRow(QStringLiteral("Sequence"), ledSequence);
    info->addRow(QStringLiteral("Size, Bytes"), ledRedoSize);
    info->addRow(QStringLiteral("File status"), ledFileStatus);
    info->addRow(QStringLiteral("Group status"), ledGroupStatus);
    info->addRow(QStringLiteral("File type"), ledFiletype);
    info->addRow(QStringLiteral("Archived"), ledArchived);
    info->addRow(QStringLiteral("First change"), ledFirstChange);
    info->addRow(QStringLiteral("First time"), ledFirsttime);

    auto* buttons = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(spbnAddLog), static_cast<QWidget*>(cbNewGroup),
                       static_cast<QWidget*>(spbnDropLog), static_cast<QWidget*>(cbDropGroup),
                       static_cast<QWidget*>(spbnSwitch)})
        buttons->addWidget(w);
    buttons->addStretch();
    auto* lists = new QSplitter(tsRedologs);
    lists->addWidget(lvRedogroups);
    lists->addWidget(lvRedologs);
    lists->addWidget(gbRedo);
    auto* layout = new QVBoxLayout(tsRedologs);
    layout->addWidget(new QLabel(QStringLiteral("Redo groups and logs"), tsRedologs));
    layout->addWidget(new QLabel(
        QStringLiteral("Select necessary group/log for view info and changing properties"),
        tsRedologs));
    layout->addWidget(lists, 1);
    layout->addLayout(buttons);

    // Selection changes, not current-item changes, drive the lists, so the setSelected in
    // refreshKeeping refills the members just as a click would.
    connect(lvRedogroups, &QTreeWidget::itemSelectionChanged, this, &TRedoStorageForm::groupChanged);
    connect(lvRedologs, &QTreeWidget::itemSelectionChanged, this, &TRedoStorageForm::memberChanged);
    connect(spbnAddLog, &QPushButton::clicked, this, &TRedoStorageForm::addClicked);
    connect(spbnDropLog, &QPushButton::clicked, this, &TRedoStorageForm::dropClicked);
    connect(spbnSwitch, &QPushButton::clicked, this, &TRedoStorageForm::switchClicked);
    return tsRedologs;
}

QWidget* TRedoStorageForm::buildControlPage() {
    tsControlfiles = new QWidget(this);
    tsControlfiles->setObjectName(QStringLiteral("tsControlfiles"));
    lvControlfiles = RedoReportList(tsControlfiles, "lvControlfiles", {QStringLiteral("CONTROLFILES")});
    auto* backup = new QGroupBox(QStringLiteral("Backup controlfile"), tsControlfiles);
    // The order Default, Resetlogs, Noresetlogs fixes the indexes 0, 1 and 2 that toTraceClicked
    // maps to TResetLogs.
    rgReset = new TRadioGroup(QStringLiteral("rgReset"), QString(),
                              {QStringLiteral("Default"), QStringLiteral("Resetlogs"),
                               QStringLiteral("Noresetlogs")},
                              0, backup);
    spbnToTrace = new QPushButton(QStringLiteral("Backup controlfile to trace"), backup);
    spbnToTrace->setObjectName(QStringLiteral("spbnToTrace"));
    ledBackupToFile = new QLineEdit(backup);
    ledBackupToFile->setObjectName(QStringLiteral("ledBackupToFile"));
    spbnToFile = new QPushButton(QStringLiteral("Backup controlfile to file"), backup);
    spbnToFile->setObjectName(QStringLiteral("spbnToFile"));
    auto* b = new QFormLayout(backup);
    b->addRow(rgReset);
    b->addRow(spbnToTrace);
    b->addRow(QStringLiteral("Backup filename"), ledBackupToFile);
    b->addRow(spbnToFile);
    auto* layout = new QHBoxLayout(tsControlfiles);
    layout->addWidget(lvControlfiles, 1);
    layout->addWidget(backup, 1);
    connect(spbnToTrace, &QPushButton::clicked, this, &TRedoStorageForm::toTraceClicked);
    connect(spbnToFile, &QPushButton::clicked, this, &TRedoStorageForm::toFileClicked);
    return tsControlfiles;
}

QString TRedoStorageForm::selectedGroup() const {
    // The current item can stay set after its selection is cleared, so both are checked; with no
    // selected group the result is an empty string.
    auto* item = lvRedogroups->currentItem();
    return item && item->isSelected() ? item->text(0) : QString();
}

void TRedoStorageForm::fillGroups() {
    FillList(lvRedogroups, firstColumn(database()->Redologs(), kRedoGroupsSql), kGroupIcon);
}

// Restores the plain title and empties all nine fields; it runs before every refill so values from
// the previous member do not remain.
void TRedoStorageForm::clearInfo() {
    gbRedo->setTitle(QStringLiteral("Redolog info"));
    for (QLineEdit* e : {ledThread, ledSequence, ledRedoSize, ledFileStatus, ledGroupStatus,
                         ledFiletype, ledArchived, ledFirstChange, ledFirsttime})
        e->clear();
}

void TRedoStorageForm::groupChanged() {
    clearInfo();
    lvRedologs->clear();
    const QString g = selectedGroup();
    if (g.isEmpty() || !database()) return;
    for (const TORedolog& r : database()->Redologs()->cache())
        if (r.GroupNo == g) {
            // Members come from the cache matched by group text, and the group is repeated in the
            // second column for dropClicked to read.
            auto* item = new QTreeWidgetItem(lvRedologs, {r.Member, g});
            SetItemImage(item, kMemberIcon);
        }
}

void TRedoStorageForm::memberChanged() {
    clearInfo();
    auto* item = lvRedologs->currentItem();
    if (!item || !item->isSelected() || !database()) return;
    // Looks the member up by file name; when it is not found, the fields stay as clearInfo left
    // them.
    const TORedolog r = database()->Redologs()->FindRedolog(item->text(0));
    if (!r.Found) return;
    gbRedo->setTitle(QStringLiteral("Redolog info (") + r.Member + QLatin1Char(')'));
    ledThread->setText(r.Thread);
    ledSequence->setText(QString::number(r.Sequence));
    ledRedoSize->setText(QString::number(r.Bytes));
    ledFileStatus->setText(r.MemberStatus);
    ledGroupStatus->setText(r.GroupStatus);
    ledFiletype->setText(r.FileType);
    ledArchived->setText(r.Archived);
    ledFirstChange->setText(QString::number(r.FirstChange));
    ledFirsttime->setText(r.FirstTime);
}

// Clears the members and info first, reloads the cache, refills the groups, then reselects the row
// whose text equals group; that selection fires groupChanged, which rebuilds the members. A group
// that no longer exists, or an empty one, leaves nothing selected.
void TRedoStorageForm::refreshKeeping(const QString& group) {
    lvRedologs->clear();
    clearInfo();
    database()->Redologs()->LoadRedologs();
    fillGroups();
    for (int i = 0; i < lvRedogroups->topLevelItemCount(); ++i)
        if (lvRedogroups->topLevelItem(i)->text(0) == group) {
            lvRedogroups->setCurrentItem(lvRedogroups->topLevelItem(i));
            lvRedogroups->topLevelItem(i)->setSelected(true);
        }
}

void TRedoStorageForm::run(const QString& sql, const char* missing, bool debug) {
    // An empty statement from a builder is not run; the caller's message is written in red
    // instead.
    if (sql.isEmpty()) {
        reStorageErrors->write(QString::fromLatin1(missing), clRed);
        return;
    }
    // debug is passed through to ExecStatement, and only addClicked can set it.
    ExecStatement(database()->Redologs(), sql, reStorageErrors, debug);
}

void TRedoStorageForm::addClicked() {
    if (!database()) return;
    const bool newGroup = cbNewGroup->isChecked();
    TRedoResult r;
    // A new group starts with an empty group number for the user to type. A new member gets the
    // selected group, which is empty if none is selected. A cancelled dialog returns without
    // running anything.
    if (!TAddRedo::Run(this, newGroup, newGroup ? QString() : selectedGroup(), r)) return;
    // only adding a group runs with the access layer's debug display
    run(newGroup ? AddLogGroupSql(r.FileName, r.GroupNo, r.Reuse, r.Size)
                 : AddLogMemberSql(r.FileName, r.GroupNo, r.Reuse),
        "Not defined log name or group ", newGroup);
    // Reselects the group the dialog returned, so after adding a group the new group is shown.
    refreshKeeping(r.GroupNo);
}

void TRedoStorageForm::dropClicked() {
    if (!database()) return;
    auto* item = lvRedologs->currentItem();
    if (!item || !item->isSelected()) {
        reStorageErrors->write(QStringLiteral("Select necessary logfile "), clRed);
        return;
    }
    // The group is read before run, since refreshKeeping clears and reloads the lists; the group
    // passed to DropLogSql is the second column of the member row.
    const QString group = selectedGroup();
    run(DropLogSql(item->text(0), item->text(1), cbDropGroup->isChecked()),
        "Not defined log name or group ");
    refreshKeeping(group);
}

void TRedoStorageForm::switchClicked() {
    if (!database()) return;
    // The switch needs no selection; the lists are reloaded, and the group reselected, only when a
    // group was selected.
    ExecStatement(database()->Redologs(), QString::fromLatin1(kSwitchLogfileSql), reStorageErrors);
    const QString group = selectedGroup();
    if (!group.isEmpty()) refreshKeeping(group);
}

void TRedoStorageForm::toTraceClicked() {
    if (!database()) return;
    // Index 1 gives Resetlogs, index 2 gives Noresetlogs, and anything else, including 0, gives
    // Default.
    const int i = rgReset->itemIndex();
    ExecStatement(database()->Redologs(),
                  BackupControlfileToTraceSql(i == 1   ? TResetLogs::Resetlogs
                                              : i == 2 ? TResetLogs::Noresetlogs
                                                       : TResetLogs::Default),
                  reStorageErrors);
}

void TRedoStorageForm::toFileClicked() {
    if (!database()) return;
    // The file name is passed untrimmed; if the builder returns an empty statement, run reports
    // the given message instead.
    run(BackupControlfileToFileSql(ledBackupToFile->text()), "Not defined backup filename. ");
}

void RegisterRedoWindows() {
    // Both node kinds open the same form, differing only in Mode, and the form gets no parent.
    RegisterWindowFactory(NodeKind::Redologs, [](const TWindowRequest& r) -> QWidget* {
        return new TRedoStorageForm(r.database, TRedoStorageForm::Mode::Redologs);
    });
    RegisterWindowFactory(NodeKind::Controlfiles, [](const TWindowRequest& r) -> QWidget* {
        return new TRedoStorageForm(r.database, TRedoStorageForm::Mode::Controlfiles);
    });
}
