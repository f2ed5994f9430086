// The redo logs and control files windows on an embedded database, driven as a user would:
// groups and members added, switched and dropped through the page and its dialog; the control
// file backed up to trace (and the trace read) and to a file. The statements' texts first.
#include "common/connectparams.h"
#include "common/testdatabase.h"
#include "core/managers/redologs.h"
#include "core/orabase.h"
#include "core/outputlog.h"
#include "core/testing/scripteddialogs.h"
#include "objects/common/radiogroup.h"
#include "storage/redo/addredo.h"
#include "storage/redo/redoform.h"
#include "storage/redo/redosql.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Installs a hook that fills the add-log dialog the next time it is shown and confirms it. The
// values are captured by copy so the hook outlives this call, and cleanup clears it.
void answerAddRedo(const QString& file, int size, const QString& group, bool reuse = false) {
    TAddRedo::showHook() = [=](TAddRedo& d) {
        d.ledRedoFileName->setText(file);
        d.seSize->setValue(size);
        d.cbSizeKM->setCurrentText(QStringLiteral("M"));
        // The group field is filled only when enabled. When a member is added, it goes to the
        // group selected on the page.
        if (d.ledGroup->isEnabled()) d.ledGroup->setText(group);
        d.cbReuse->setChecked(reuse);
        d.spbnDataOK->click();
    };
}

// Matches the end of column 0, so a full file path is found by its bare file name.
QTreeWidgetItem* rowNamed(QTreeWidget* list, const QString& text) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).endsWith(text)) return list->topLevelItem(i);
    return nullptr;
}

void pick(QTreeWidget* list, const QString& text) {
    QTreeWidgetItem* item = rowNamed(list, text);
    QVERIFY2(item, qPrintable(text));
    list->setCurrentItem(item);
    item->setSelected(true);
}

} // namespace

// Each test gets fresh scripted dialogs. The add-log hook is cleared after every test so that no
// answer leaks into the next one.
class TstRedoWindow : public QObject {
    Q_OBJECT
    orv::test::TempDatabase db_{QStringLiteral("redo")};
    // This connection is owned directly here, and cleanupTestCase closes it.
    std::unique_ptr<TOrabase> sys_;
    std::unique_ptr<ScriptedDialogs> dialogs_;

    QString groupStatus(const QString& group) {
        // The cache is reloaded before each look-up, so the status reflects the latest switches.
        // An unknown group gives an empty text.
        sys_->Redologs()->LoadRedologs();
        for (const TORedolog& r : sys_->Redologs()->cache())
            if (r.GroupNo == group) return r.GroupStatus;
        return {};
    }

private slots:
    void initTestCase() {
        QCOMPARE(db_.create(), QString());
        sys_ = std::make_unique<TOrabase>(
            orv::test::connectParams(db_.server(), "sys", db_.sysPassword(), cmSysDBA));
        QVERIFY(sys_->SuccessCreated());
    }
    void init() { dialogs_ = std::make_unique<ScriptedDialogs>(); }
    void cleanup() {
        QVERIFY2(dialogs_->errors().isEmpty(), qPrintable(dialogs_->errors().join('\n')));
        dialogs_.reset();
        TAddRedo::showHook() = nullptr;
    }
    void cleanupTestCase() { sys_.reset(); }

    void statementTexts() {
        // The size text "100 M" is placed verbatim, and true appends reuse.
        QCOMPARE(AddLogGroupSql("/u03/redo04a.log", "4", true, "100 M"),
                 QStringLiteral("alter database add logfile group 4 '/u03/redo04a.log' size 100 M "
                                "reuse"));
        QCOMPARE(AddLogMemberSql("/u03/redo01b.log", "1", false),
                 QStringLiteral("alter database add logfile member '/u03/redo01b.log' to group 1"));
        QCOMPARE(DropLogSql("/u03/redo01b.log", "1", false),
                 QStringLiteral("alter database drop logfile member  '/u03/redo01b.log'"));
        // With true, the whole group is dropped by number and the file name is not used.
        QCOMPARE(DropLogSql("/u03/redo01b.log", "1", true),
                 QStringLiteral("alter database drop logfile group 1"));
        QCOMPARE(BackupControlfileToTraceSql(TResetLogs::Resetlogs),
                 QStringLiteral("alter database backup controlfile to trace  resetlogs"));
        // Default adds no option, and only the trailing space remains.
        QCOMPARE(BackupControlfileToTraceSql(TResetLogs::Default),
                 QStringLiteral("alter database backup controlfile to trace "));
        // A single quote in the file name is doubled inside the quoted literal.
        QCOMPARE(BackupControlfileToFileSql("it's.ctl"),
                 QStringLiteral("alter database backup controlfile to 'it''s.ctl'"));
        // Blank input builds no statement.
        QVERIFY(AddLogGroupSql("", "", false, "").isEmpty());
        QVERIFY(BackupControlfileToFileSql("  ").isEmpty());
    }

    void addSwitchAndDrop() {
        TRedoStorageForm w(sys_.get(), TRedoStorageForm::Mode::Redologs);
        QVERIFY(w.windowTitle().startsWith("Redologs on "));
        // In Redologs mode, tab 1 is hidden.
        QVERIFY(!w.pcStorage->isTabVisible(1));
        QCOMPARE(w.lvRedogroups->topLevelItemCount(), 3);
        // Dropping with nothing selected sends nothing and only shows the message.
        w.spbnDropLog->click();
        QCOMPARE(w.reStorageErrors->text(), QStringLiteral("Select necessary logfile "));

        // a new group 4 of 5 M with two members
        w.cbNewGroup->setChecked(true);
        answerAddRedo(QStringLiteral("redo04a.log"), 5, QStringLiteral("4"));
        w.spbnAddLog->click();
        // The new group becomes the selected group, and its member is listed.
        QCOMPARE(w.selectedGroup(), QStringLiteral("4"));
        QCOMPARE(w.lvRedologs->topLevelItemCount(), 1);
        w.cbNewGroup->setChecked(false);
        // The size 0 for the second member is not used. Its size, shown below, is the group's 5 M
        // = 5 × 1048576 = 5242880 bytes.
        answerAddRedo(QStringLiteral("redo04b.log"), 0, QString());
        w.spbnAddLog->click();
        QCOMPARE(w.lvRedologs->topLevelItemCount(), 2);
        pick(w.lvRedologs, QStringLiteral("redo04b.log"));
        QVERIFY(w.gbRedo->title().endsWith("redo04b.log)"));
        QCOMPARE(w.ledRedoSize->text(), QStringLiteral("5242880"));
        // The new group has not been written yet, so its status is UNUSED.
        QCOMPARE(w.ledGroupStatus->text(), QStringLiteral("UNUSED"));

        // switching until 4 is in use
        for (int i = 0; i < 4 && groupStatus("4") != "CURRENT"; ++i)
            w.spbnSwitch->click();
        // The loop is bounded to four switches, each followed by a fresh status check through
        // groupStatus.
        QCOMPARE(w.selectedGroup(), QStringLiteral("4"));
        pick(w.lvRedologs, QStringLiteral("redo04a.log"));
        QCOMPARE(w.ledGroupStatus->text(), QStringLiteral("CURRENT"));
        // Once the group is current, it shows a first-change SCN.
        QVERIFY(w.ledFirstChange->text().toLongLong() > 0);

        // the current group refuses; after two switches its member and then the group go
        w.cbDropGroup->setChecked(true);
        // Dropping the current group is refused with ORA-01623, and the pane turns red.
        w.spbnDropLog->click();
        QVERIFY(w.reStorageErrors->text().contains("ORA-01623"));
        QCOMPARE(w.reStorageErrors->colour(), clRed);
        w.spbnSwitch->click();
        w.spbnSwitch->click();
        pick(w.lvRedologs, QStringLiteral("redo04b.log"));
        w.cbDropGroup->setChecked(false);
        // Dropping a member while the group keeps redo04a removes one listed file. Dropping the
        // last member is done by dropping the group.
        w.spbnDropLog->click();
        QCOMPARE(w.lvRedologs->topLevelItemCount(), 1);
        pick(w.lvRedologs, QStringLiteral("redo04a.log"));
        w.cbDropGroup->setChecked(true);
        w.spbnDropLog->click();
        QVERIFY2(!rowNamed(w.lvRedogroups, QStringLiteral("4")), "group 4 dropped");
    }

    void controlFileBackups() {
        TRedoStorageForm w(sys_.get(), TRedoStorageForm::Mode::Controlfiles);
        QVERIFY(w.windowTitle().startsWith("Controlfiles on "));
        QCOMPARE(w.lvControlfiles->topLevelItemCount(), 2);
        QVERIFY(w.lvControlfiles->topLevelItem(0)->text(0).endsWith("redo_control01.ctl"));
        // Index 2 picks the NORESETLOGS-only choice, which the checks on the trace text below
        // confirm.
        w.rgReset->setItemIndex(2);
        w.spbnToTrace->click();
        QCOMPARE(w.reStorageErrors->colour(), clGreen);
        // The trace goes to redo_dump/udump in the database's directory. This must be the only
        // trace file there, so the one found is the one just written.
        const QDir udump(db_.filePath(QStringLiteral("redo_dump/udump")));
        const QStringList traces = udump.entryList({QStringLiteral("*.trc")}, QDir::Files);
        QCOMPARE(traces.size(), 1);
        QFile trace(udump.filePath(traces.front()));
        QVERIFY(trace.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(trace.readAll());
        QVERIFY(text.contains("CREATE CONTROLFILE REUSE DATABASE \"REDO\" NORESETLOGS  NOARCHIVELOG"));
        QVERIFY(!text.contains("Set #2. RESETLOGS case")); // NORESETLOGS alone
        // The trace lists group 1 with its full file path and a size of 50M.
        QVERIFY(text.contains("  GROUP 1 '" + db_.filePath("redo_redo01.log") + "'  SIZE 50M"));

        w.spbnToFile->click();
        // An empty backup file name is refused with a message and nothing is sent.
        QCOMPARE(w.reStorageErrors->text(), QStringLiteral("Not defined backup filename. "));
        w.ledBackupToFile->setText(db_.filePath(QStringLiteral("control.bak")));
        w.spbnToFile->click();
        QVERIFY(QFile::exists(db_.filePath(QStringLiteral("control.bak"))));
        // A second backup to an existing file is refused with ORA-01580.
        w.spbnToFile->click(); // exists: refused
        QVERIFY(w.reStorageErrors->text().contains("ORA-01580"));
    }
};

QTEST_MAIN(TstRedoWindow)
#include "tst_redo_window.moc"
