// The LogMiner wizard and the undo/redo script generator on an embedded database: the texts they
// send, then known changes found through the wizard (logs of the current range, LogMiner started,
// an editor on V$LOGMNR_CONTENTS in the same session), the undo script restoring the rows and the
// redo script replaying them on a copy. The undo script runs through orvistor-sql.
#include "common/connectparams.h"
#include "common/testdatabase.h"
#include "core/databaselist.h"
#include "core/orabase.h"
#include "core/settings/settingsstore.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "core/testing/scripteddialogs.h"
#include "editor/editframe.h"
#include "editor/editorform.h"
#include "objects/common/radiogroup.h"
#include "orv/access/query.h"
#include "storage/logminer/logminerform.h"
#include "storage/logminer/logminersql.h"
#include "storage/logminer/undoredo.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// The two slots share the acct tables made in initTestCase and the sys connection, and each test
// gets a new set of scripted dialogs.
class TstLogminerWizard : public QObject {
    Q_OBJECT
    orv::test::TempDatabase db_{QStringLiteral("mine")};
    // the current database of the list: the editor LogMiner opens works on it
    std::unique_ptr<DatabaseList> list_;
    // Pointer handed out by list_->openDatabase. This class never deletes it, and it is not used
    // after cleanupTestCase resets list_.
    TOrabase* sys_ = nullptr;
    std::unique_ptr<ScriptedDialogs> dialogs_;

    // Returns column 0 of the first row as text, or an empty text when the query fails to open or
    // returns no rows.
    QString one(const QString& sql) {
        auto q = OpenQuery(sys_->Users(), sql);
        return q->isOpen() && !q->eof() ? q->asString(0) : QString();
    }
    bool run(const QString& sql) { return ExecStatement(sys_->Users(), sql); }

private slots:
    void initTestCase() {
        QCOMPARE(db_.create({"create table acct (id number primary key, amount number)",
                             "insert into acct values (1, 10)", "insert into acct values (2, 20)",
                             "commit", "create table acct_copy as select * from acct"}),
                 QString());
        // The settings file is pointed inside the temporary database directory before the list and
        // any form are created, so anything they store stays with the test database.
        orv::settings::setStoreFile(db_.filePath("settings.ini"));
        list_ = std::make_unique<DatabaseList>();
        sys_ = list_->openDatabase(
            orv::test::connectParams(db_.server(), "sys", db_.sysPassword(), cmSysDBA));
        QVERIFY(sys_);
    }
    // Each test gets a fresh recorder of dialogs.
    void init() { dialogs_ = std::make_unique<ScriptedDialogs>(); }
    void cleanup() {
        // Any error dialog recorded during the test fails it, and the recorded messages are shown.
        QVERIFY2(dialogs_->errors().isEmpty(), qPrintable(dialogs_->errors().join('\n')));
        dialogs_.reset();
    }
    void cleanupTestCase() { list_.reset(); }

    void texts() {
        // The separator follows the directory. A directory containing a backslash gets a backslash
        // added, even when it also contains a slash.
        QCOMPARE(DictionaryPath("/u01/utl", "d.txt"), QStringLiteral("/u01/utl/d.txt"));
        QCOMPARE(DictionaryPath("c:\\utl", "d.txt"), QStringLiteral("c:\\utl\\d.txt"));
        QCOMPARE(DictionaryPath("c:\\a/b", "d.txt"), QStringLiteral("c:\\a/b\\d.txt"));
        QVERIFY(IsScnText("1000"));
        // Only digit strings pass. Empty text, a trailing space, the exponent form and trailing
        // statement text are all refused.
        for (const char* bad : {"", "10 ", "1e3", "1;drop"})
            QVERIFY2(!IsScnText(bad), bad);
        // The time fields are empty, so the block still carries fixed wide time bounds from 1988
        // to 2098 next to the SCN range. Joined with CRLF, the block spans three lines.
        QCOMPARE(StartLogminerBlock("/u/log_dict.txt", false, "", "", "1000", "2000").join("\r\n"),
                 QStringLiteral("begin sys.dbms_logmnr.start_logmnr(dictfilename=>'/u/log_dict.txt',"
                                "\r\nstarttime=>to_date('01.01.1988 00:00','MM.DD.RRRR HH24:MI'),"
                                "endtime=>to_date('01.01.2098 00:00','MM.DD.RRRR HH24:MI'),"
                                "\r\nstartscn=>1000, endscn=>2000); end;"));
        // With "<All>", no username filter is added, and the query keeps its leading space.
        QCOMPARE(UndoRedoQuery(false, true, "1000", "2000", "<All>"),
                 QStringLiteral(" select SQL_REDO, scn, timestamp from v$logmnr_contents where "
                                "scn >= 1000 and scn <= 2000"));
        // In this form, the time bounds get ":00" seconds appended and are read with an MM.DD.RRRR
        // HH24:MI:SS mask, and a username filter is added.
        QVERIFY(UndoRedoQuery(true, false, "01.02.2024 10:00", "01.02.2024 11:00", "APP")
                    .endsWith("to_date('01.02.2024 11:00:00','MM.DD.RRRR HH24:MI:SS') and "
                              "username = 'APP'"));
        // An entry is a comment header with the SCN and timestamp, then the statement and a blank
        // line, all separated by CRLF.
        QCOMPARE(ScriptEntry("commit;", "1234", "t", true),
                 QStringLiteral("/* SCN:1234, Timestamp: t*/\r\ncommit;\r\n\r\n"));
        // A statement of only blanks gives no entry at all.
        QVERIFY(ScriptEntry("  ", "1", "t", true).isEmpty());
    }

    // known changes found through the wizard, then undone and replayed by the generator's scripts
    void mineUndoAndReplay() {
        // "count:sum" snapshots. Starting from rows (1, 10) and (2, 20), before is "2:30". After
        // adding 5 to each row and inserting (3, 30), after is "3:70".
        const QString before = one("select count(*) || ':' || sum(amount) from acct");
        // The SCN just before the changes. Mining starts at from + 1, so only these changes fall
        // in the range.
        const QString from = one("select current_scn from v$database");
        QVERIFY(run("update acct set amount = amount + 5"));
        QVERIFY(run("insert into acct values (3, 30)"));
        QVERIFY(run("commit"));
        const QString after = one("select count(*) || ':' || sum(amount) from acct");

        TLogminerForm wizard(sys_);
        wizard.FillArchivelogs();
        QVERIFY(wizard.lvArchivelog->topLevelItemCount() >= 3);
        // the current online log: END SCN 0
        const QString current = one("select min(f.member) from v$logfile f, v$log l where "
                                    "f.group# = l.group# and l.status = 'CURRENT'");
        // Column 4 is the log member's file, column 3 its end SCN and column 2 its start SCN. The
        // current online log is found by its file.
        QTreeWidgetItem* row = nullptr;
        for (int i = 0; i < wizard.lvArchivelog->topLevelItemCount(); ++i)
            if (wizard.lvArchivelog->topLevelItem(i)->text(4) == current)
                row = wizard.lvArchivelog->topLevelItem(i);
        QVERIFY(row);
        QCOMPARE(row->text(3), QStringLiteral("0"));
        wizard.lvArchivelog->setCurrentItem(row);
        row->setSelected(true);
        wizard.tbAdd->click();
        // Adding the same log again is ignored, so the list still holds one row.
        wizard.tbAdd->click(); // once only
        QCOMPARE(wizard.lvForExploreSCN->topLevelItemCount(), 1);
        // Adding a log fills the start SCN from that log's start SCN. It is then narrowed to the
        // changes made above.
        QCOMPARE(wizard.edSCNStart->text(), row->text(2));
        wizard.edSCNStart->setText(QString::number(from.toLongLong() + 1));
        wizard.edSCNend->setText(QStringLiteral("999999999"));
        wizard.cbNeedDict->setChecked(true);
        wizard.btRun->click();
        // Running the wizard closes it as accepted and leaves an editor behind.
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        // The start date shows the fixed 1988 default, because only the SCN range was set.
        QCOMPARE(wizard.meDateStart->text(), QStringLiteral("01.01.1988 00:00"));
        TEditorForm* editor = wizard.resultEditor();
        QVERIFY(editor);
        TEditFrameF* frame = editor->EditorFrame;
        // The editor's query on V$LOGMNR_CONTENTS runs in the background, so the test waits up to
        // 20 seconds for it to finish before reading the grid.
        QTRY_VERIFY_WITH_TIMEOUT(!frame->isRunning(), 20000);
        QAbstractItemModel* grid = frame->DataGrid->model();
        QVERIFY(grid);
        QStringList redo;
        int redoColumn = -1;
        // The SQL_REDO column is located by its header rather than by position.
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->headerData(c, Qt::Horizontal).toString() == "SQL_REDO") redoColumn = c;
        QVERIFY(redoColumn >= 0);
        for (int r = 0; r < grid->rowCount(); ++r)
            redo << grid->index(r, redoColumn).data().toString();
        // The mined insert of row 3 must be listed with its values as quoted literals. On failure,
        // every mined statement is printed.
        QVERIFY2(redo.contains("insert into \"SYS\".\"ACCT\"(\"ID\",\"AMOUNT\") values ('3','30');"),
                 qPrintable(redo.join('\n')));
        editor->close();

        // the undo script of the range restores the rows
        const QString script = db_.filePath(QStringLiteral("undo.sql"));
        QString opened;
        // The static opener is replaced so the generator reports the script's path instead of
        // opening it. The lambda captures a local by reference, so it is cleared before this slot
        // returns.
        TUndoRedo::scriptOpener() = [&](const QString& f) { opened = f; };
        TUndoRedo gen(sys_);
        gen.edFilename->setText(script);
        // Without an SCN range, the generator shows an information dialog, stays open and writes
        // nothing. ScriptedDialogs records that message.
        gen.btGenOK->click(); // no range yet: stays open
        QCOMPARE(dialogs_->shown(ScriptedDialogs::Kind::Inform).last().text,
                 QStringLiteral("Enter necessary parameters"));
        QVERIFY(opened.isEmpty());
        gen.edSCNStart->setText(QString::number(from.toLongLong() + 1));
        gen.edSCNend->setText(QStringLiteral("999999999"));
        gen.cbAddDate->setChecked(true);
        // Generate() writes the script and then calls the opener with its path.
        QVERIFY(gen.Generate());
        QCOMPARE(opened, script);
        QFile f(script);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString undo = QString::fromUtf8(f.readAll());
        QVERIFY(undo.startsWith("/* SCN:"));
        // The undo of the inserted row is a delete that matches every column value and also its
        // ROWID.
        QVERIFY(undo.contains("delete from \"SYS\".\"ACCT\" where \"ID\" = '3' and \"AMOUNT\" = "
                              "'30' and ROWID = '"));
        // run as a user would: the file itself through orvistor-sql, in a process of its own (the
        // password goes through the environment, never on a command line others can read)
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORV_PASSWORD"), db_.sysPassword());
        tool.setProcessEnvironment(env);
        // --stop-on-error makes any failing statement end the tool with a nonzero exit code. It
        // connects as sys as sysdba and runs the script file.
        tool.start(QStringLiteral(ORVISTOR_SQL),
                   {QStringLiteral("--stop-on-error"), "sys@" + db_.server(),
                    QStringLiteral("as"), QStringLiteral("sysdba"), script});
        // Closing standard input keeps the tool from waiting for more input after the script.
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished(120000));
        QVERIFY2(tool.exitCode() == 0, qPrintable(tool.readAllStandardError()));
        // The undo restores "2:30", and row 2 is back at 20 rather than 25.
        QCOMPARE(one("select count(*) || ':' || sum(amount) from acct"), before);
        QCOMPARE(one("select amount from acct where id = 2"), QStringLiteral("20"));

        // the redo script replays the changes on the copy
        gen.rgUndoRedo->setItemIndex(1);
        // Index 1 chooses the redo script, and the entry headers are left out this time.
        gen.cbAddDate->setChecked(false);
        QVERIFY(gen.Generate());
        QFile r(script);
        QVERIFY(r.open(QIODevice::ReadOnly));
        QStringList replay;
        // Only statements on ACCT are kept, so commits drop out. They are pointed at ACCT_COPY,
        // and their ROWID conditions are removed because the copy's rows have different rowids.
        for (QString line : QString::fromUtf8(r.readAll()).split("\r\n")) {
            if (!line.contains("\"ACCT\"")) continue;
            line.replace("\"ACCT\"", "\"ACCT_COPY\"");
            line.remove(QRegularExpression(" and ROWID = '[^']*'"));
            replay << line;
        }
        // Three statements: one update for each of the two existing rows and the insert of row 3.
        QCOMPARE(replay.size(), 3);
        RunScript(sys_->Users(), replay);
        QVERIFY(run("commit"));
        // Replaying these on the copy, which started at "2:30", brings it to the "3:70" of acct
        // after the changes.
        QCOMPARE(one("select count(*) || ':' || sum(amount) from acct_copy"), after);
        TUndoRedo::scriptOpener() = nullptr;
        // Ends the LogMiner session that the wizard started on this connection.
        ExecStatement(sys_->Users(), QString::fromLatin1(kEndLogmnrBlock));
    }
};

QTEST_MAIN(TstLogminerWizard)
#include "tst_logminer_wizard.moc"
