// The export and import wizards: the commands they compose (never with the password), the
// command text split back into words, the parameter file that carries the user id, the sh
// launcher, and both wizards driven end to end on an embedded database with the real utilities.
#include "common/testdatabase.h"
#include "core/appsettings.h"
#include "core/orabase.h"
#include "core/testing/scripteddialogs.h"
#include "monitoring/exportimport/commandline.h"
#include "monitoring/exportimport/exportwizard.h"
#include "monitoring/exportimport/importwizard.h"
#include "monitoring/exportimport/toolrunner.h"
#include "monitoring/exportimport/wizardparts.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

using namespace orv::test;

namespace {

void selectRow(QTreeWidget* list, const QString& text, int column = 0) {
    const auto found = list->findItems(text, Qt::MatchExactly, column);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    list->clearSelection();
    found.first()->setSelected(true);
    list->setCurrentItem(found.first());
}

} // namespace

class TestExportImport : public QObject {
    Q_OBJECT

    TempDatabase db_;
    std::unique_ptr<TOrabase> base_;
    QStringList viewed_; // every command the viewer was shown
    QString editTo_;     // when set, the viewer returns this text instead
    bool accept_ = true;

    QString out(const QString& name) const { return db_.filePath("out/" + name); }

private slots:
    void initTestCase() {
        QVERIFY(db_.isValid());
        const QString failure = db_.create(
            {"create user hr identified by Hr_pw_1", "grant connect, resource to hr",
             "create user copy1 identified by Copy_pw_1", "grant connect, resource to copy1",
             "create table hr.dept (id number primary key, name varchar2(20))",
             "create table hr.emp (id number primary key, dept_id number references hr.dept(id))",
             "insert into hr.dept values (1, 'One')", "insert into hr.dept values (2, 'Two')",
             "insert into hr.emp values (7, 2)"});
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(QDir().mkpath(db_.filePath("out")));
        AppSettings().OutputDir = db_.filePath("out");
        TConnectResult params;
        params.userName = "system";
        params.password = db_.sysPassword();
        params.database = db_.server();
        params.joinConnectString();
        base_ = std::make_unique<TOrabase>(params);
        QVERIFY(base_->isConnected());
#ifdef ORVISTOR_EXP
        SetUtilityProgram(TUtility::Export, true, ORVISTOR_EXP);
        SetUtilityProgram(TUtility::Import, true, ORVISTOR_IMP);
#endif
        SetCommandViewer([this](const QString& command) {
            viewed_ << command;
            TCheckCommand r;
            r.ModalResult = accept_ ? QDialog::Accepted : QDialog::Rejected;
            r.Command = editTo_.isEmpty() ? command : editTo_;
            return r;
        });
    }
    void cleanupTestCase() {
        SetCommandViewer({});
    }
    void init() {
        viewed_.clear();
        editTo_.clear();
        accept_ = true;
    }

    void exportArguments() {
        TExport e;
        e.UserId = "hr@db";
        e.FileName = "/o/x.dat";
        e.LogFile = "/o/explog.log";
        e.Direct = ynYes;
        QCOMPARE(ExportArguments(e),
                 (QStringList{"hr@db", "file=/o/x.dat", "log=/o/explog.log", "direct=Y"}));
        // Every piece given: the documented order.
        e.Buffer = 4096;
        e.Grants = ynNo;
        e.Indexes = e.Rows = e.Constraints = e.Full = e.Compress = e.Record = ynYes;
        e.Owner = "A,B";
        e.Tables = "(A.T)";
        e.RecordLength = 10;
        e.IncType = 1;
        e.Consistent = e.Mls = ynNo;
        e.Feedback = 5;
        e.Statistics = 2;
        QCOMPARE(
            ExportArguments(e).mid(2),
            (QStringList{"buffer=4096", "grants=N", "indexes=Y", "rows=Y", "constraints=Y",
                         "full=Y", "owner=A,B", "tables=(A.T)", "compress=Y", "recordlength=10",
                         "inctype=CUMULATIVE", "record=Y", "log=/o/explog.log", "consistent=N",
                         "feedback=5", "statistics=NONE", "mls=N", "direct=Y"}));
    }

    void importArguments() {
        TImport i;
        i.UserId = "system@db";
        i.FileName = "d.dat";
        i.LogFile = "/o/implog.log";
        i.FromUser = "HR";
        i.ToUser = "COPY";
        i.Ignore = ynYes;
        i.Commit = ynNo;
        i.Feedback = ynYes;
        i.IndexFile = ynYes;
        i.IncType = 1;
        QCOMPARE(ImportArguments(i),
                 (QStringList{"system@db", "file=d.dat", "ignore=Y", "fromuser=HR", "touser=COPY",
                              "inctype=RESTORE", "commit=N", "log=/o/implog.log", "feedback=1000",
                              "indexfile=/o/implog.log.idx.sql"}));
    }

    void commandText_data() {
        QTest::addColumn<QStringList>("words");
        QTest::newRow("plain") << QStringList{"orvistor-exp", "hr@embedded:demo", "rows=Y"};
        QTest::newRow("blanks and parentheses")
            << QStringList{"/opt/my tools/exp", "file=/a b/x.dat", "tables=(HR.EMP,HR.DEPT)"};
        QTest::newRow("quotes and backslash")
            << QStringList{"exp", "log=it's \"here\"", "file=back\\slash", "x=$HOME;rm -rf /"};
        QTest::newRow("empty word") << QStringList{"exp", "", "b"};
    }
    void commandText() {
        QFETCH(QStringList, words);
        QStringList back;
        QVERIFY(SplitCommand(CommandText(words.first(), words.mid(1)), &back));
        QCOMPARE(back, words);
    }

    void splitEdited() {
        QStringList w;
        QVERIFY(SplitCommand("exp  \"a \\\"b\\\"\" 'c d'e f\\ g", &w));
        QCOMPARE(w, (QStringList{"exp", "a \"b\"", "c de", "f g"}));
        QVERIFY(!SplitCommand("exp 'open", &w));
        QVERIFY(!SplitCommand("exp \"open", &w));
    }

    // The user id goes into an owner-only file in a private folder, gone after the run.
    void userIdParfile() {
        QString path, folder;
        {
            TUserIdParfile p({"hr@db", "file=x", "rows=Y"}, "HR", "s3cr et\"", "db");
            QVERIFY(!p.ok()); // a double quote cannot be written into the file safely
        }
        {
            TUserIdParfile p({"hr@db", "file=x"}, "HR", "pw/@x", "db");
            QVERIFY(p.ok());
            path = p.path();
            folder = QFileInfo(path).absolutePath();
            QCOMPARE(p.arguments(), (QStringList{"parfile=" + path, "file=x"}));
            QCOMPARE(readFile(path), QByteArray("userid=\"hr/pw/@x@db\"\n"));
            // Nothing for the group or others; the owner reads and writes (and enters the folder).
            const auto groupOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::WriteOther | QFileDevice::ExeOther;
            QCOMPARE(QFile::permissions(path) & groupOther, QFileDevice::Permissions());
            QCOMPARE(QFile::permissions(folder) & groupOther, QFileDevice::Permissions());
            QVERIFY(QFile::permissions(path).testFlags(QFileDevice::ReadOwner |
                                                       QFileDevice::WriteOwner));
            QVERIFY(!QFile::permissions(path).testFlag(QFileDevice::ExeOwner));
        }
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFileInfo::exists(folder));
        // Another user or database than the password's: the password stays out.
        TUserIdParfile other({"userid=scott@db", "rows=N"}, "HR", "pw", "db");
        QVERIFY(other.ok());
        QCOMPARE(readFile(other.path()), QByteArray("userid=\"scott@db\"\n"));
    }

    // The launcher's quoting as sh reads it, and the runner's exit status and silent failure.
    void launcherAndRunner() {
        QTemporaryDir dir;
        const QString odd = "it's a \"test\" $HOME `x` \\ (y); z";
        QFile f(dir.filePath("l.sh"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(LauncherScript(dir.path(), "sh", {"-c", "printf %s \"$1\" > got; exit 5", "x", odd})
                    .toUtf8());
        f.close();
        QCOMPARE(RunAndWait("sh", {f.fileName()}, false), 5);
        QCOMPARE(QString::fromUtf8(readFile(dir.filePath("got"))), odd);
        QCOMPARE(RunAndWait(dir.filePath("no-such-program"), {}, false), -1);
    }

    void optionList() {
        TOraExport w(base_.get());
        QTreeWidgetItem* direct = w.lvExportOptions->topLevelItem(0);
        QCOMPARE(direct->text(0), QStringLiteral("YES"));
        const QStringList cycle{"NO", "N/A", "YES"};
        for (const QString& next : cycle) {
            CycleOption(direct);
            QCOMPARE(direct->text(0), next);
        }
        QCOMPARE(OptionState(w.lvExportOptions, 1), ynUnknown);
        w.checkSaveBat->setChecked(true);
        w.checkBatOnly->setChecked(true);
        w.checkSaveBat->setChecked(false);
        QVERIFY(!w.checkBatOnly->isChecked() && !w.checkBatOnly->isEnabled());
    }

    void noFileName() {
        ScriptedDialogs dialogs;
        TOraExport w(base_.get());
        w.DefDef();
        w.edFile->setText("  ");
        w.btOkayClick();
        QCOMPARE(dialogs.messages(), QStringList{"Not defined export filename"});
        QVERIFY(viewed_.isEmpty());
    }

    // Cancel in the viewer: nothing written, nothing run.
    void cancelledCommand() {
        ScriptedDialogs dialogs;
        TOraExport w(base_.get());
        w.DefDef();
        w.checkSaveBat->setChecked(true);
        accept_ = false;
        w.btOkayClick();
        QCOMPARE(viewed_.size(), 1);
        QVERIFY(!QFile::exists(w.edSavebat->text()));
        QVERIFY(!QFile::exists(out("explog.log")));
        QVERIFY(!w.ExportPages->isTabVisible(w.ExportPages->indexOf(w.tsResult)));
    }

    // Tables and owners are never sent together.
    void tablesWinOverOwners() {
        ScriptedDialogs dialogs;
        TOraExport w(base_.get());
        w.DefDef();
        w.checkOwner->setChecked(true);
        selectRow(w.lbOwner, "HR");
        w.checkTables->setChecked(true);
        QCOMPARE(w.clbTables->topLevelItemCount(), 2); // HR's tables only
        selectRow(w.clbTables, "HR.DEPT", 1);
        ToggleYesNo(w.clbTables);
        w.checkSaveBat->setChecked(true);
        w.checkBatOnly->setChecked(true);
        w.btOkayClick();
        QCOMPARE(viewed_.size(), 1);
        QVERIFY2(viewed_[0].contains("'tables=(HR.DEPT)'"), qPrintable(viewed_[0]));
        QVERIFY(!viewed_[0].contains("owner="));
        QCOMPARE(w.lbOwner->topLevelItemCount(), 0);
        QCOMPARE(dialogs.messages(),
                 QStringList{" Export batch file " + w.edSavebat->text() + " was created."});
    }

#ifdef ORVISTOR_EXP
    // Export HR through the wizard, then import it into COPY1 through the other; the viewer
    // never shows the password and the saved launcher runs with sh.
    void exportThenImport() {
        ScriptedDialogs dialogs;
        TOraExport e(base_.get());
        e.DefDef();
        e.edFile->setText(out("hr.dat"));
        e.checkOwner->setChecked(true);
        selectRow(e.lbOwner, "HR");
        e.checkSaveBat->setChecked(true);
        e.cbShowExport->setChecked(false);
        e.btOkayClick();
        QVERIFY2(dialogs.errors().isEmpty(), qPrintable(dialogs.errors().join('\n')));
        QCOMPARE(viewed_.size(), 1);
        QVERIFY2(viewed_[0].contains("system@" + db_.server()) && viewed_[0].contains("owner=HR"),
                 qPrintable(viewed_[0]));
        QVERIFY(!viewed_[0].contains(db_.sysPassword()));
        QVERIFY(e.ExportPages->currentWidget() == e.tsResult);
        QVERIFY2(e.reResult->toPlainText().contains("Export terminated successfully without "
                                                    "warnings."),
                 qPrintable(e.reResult->toPlainText()));
        QVERIFY(QFile::exists(out("hr.dat")));

        const QByteArray launcher = readFile(out("exp.sh"));
        QVERIFY(launcher.startsWith("#!/bin/sh\n"));
        QVERIFY(!launcher.contains(db_.sysPassword().toUtf8()));
        QVERIFY2(launcher.contains("'owner=HR'"), launcher);
        QFile::remove(out("hr.dat"));
        QProcess sh;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORV_PASSWORD", db_.sysPassword());
        sh.setProcessEnvironment(env);
        sh.start("sh", {out("exp.sh")});
        QVERIFY(sh.waitForFinished(120000));
        QCOMPARE(sh.exitCode(), 0);
        QVERIFY(QFile::exists(out("hr.dat")));

        viewed_.clear();
        TOraImport i(base_.get());
        i.DefDef();
        i.edFile->setText(out("hr.dat"));
        i.checkFromTo->setChecked(true);
        selectRow(i.lbFrom, "HR");
        selectRow(i.lbTo, "COPY1");
        i.cbShowImport->setChecked(false);
        QSignalSpy imported(&i, &TOraImport::imported);
        i.btImportClick();
        QVERIFY2(dialogs.errors().isEmpty(), qPrintable(dialogs.errors().join('\n')));
        QCOMPARE(viewed_.size(), 1);
        QVERIFY(!viewed_[0].contains(db_.sysPassword()));
        QVERIFY2(viewed_[0].contains("fromuser=HR touser=COPY1"), qPrintable(viewed_[0]));
        QCOMPARE(imported.count(), 1);
        QVERIFY2(i.reResult->toPlainText().contains("Import terminated successfully without "
                                                    "warnings."),
                 qPrintable(i.reResult->toPlainText()));
        orv::access::Session s;
        db_.logon(s, "system", db_.sysPassword());
        QCOMPARE(rowsOf(s, "select * from copy1.dept order by id"),
                 (QStringList{"1 | One", "2 | Two"}));
        QCOMPARE(rowsOf(s, "select * from copy1.emp"), QStringList{"7 | 2"});
    }

    // The operator's edit is what runs: here a log of another name, which the result page shows.
    void editedCommandRuns() {
        ScriptedDialogs dialogs;
        TOraExport e(base_.get());
        e.DefDef();
        e.edFile->setText(out("edited.dat"));
        e.cbShowExport->setChecked(false);
        editTo_ = CommandText(ORVISTOR_EXP, {"system@" + db_.server(), "file=" + out("edited.dat"),
                                             "tables=(HR.EMP)", "log=" + out("other log.txt")});
        e.btOkayClick();
        QVERIFY(QFile::exists(out("other log.txt")));
        QVERIFY2(e.reResult->toPlainText().contains("exporting table"),
                 qPrintable(e.reResult->toPlainText()));
    }

    // A new machine has no output folder yet: the run makes it. A utility that cannot start
    // says so instead of leaving an empty log page.
    void missingFolderAndProgram() {
        ScriptedDialogs dialogs;
        const QString saved = AppSettings().OutputDir;
        AppSettings().OutputDir = db_.filePath("new/out");
        {
            TOraExport e(base_.get());
            e.DefDef();
            e.checkOwner->setChecked(true);
            selectRow(e.lbOwner, "HR");
            e.cbShowExport->setChecked(false);
            e.btOkayClick();
            QVERIFY2(dialogs.errors().isEmpty(), qPrintable(dialogs.errors().join('\n')));
            QVERIFY(QFile::exists(db_.filePath("new/out/export.dat")));
            QVERIFY(e.reResult->toPlainText().contains("Export terminated successfully"));
        }
        SetUtilityProgram(TUtility::Export, true, db_.filePath("no-such-exp"));
        {
            TOraExport e(base_.get());
            e.DefDef();
            e.cbShowExport->setChecked(false);
            e.btOkayClick();
            QCOMPARE(dialogs.errors().size(), 1);
            QVERIFY2(dialogs.errors()[0].startsWith("The utility " + db_.filePath("no-such-exp") +
                                                    " could not be started: "),
                     qPrintable(dialogs.errors()[0]));
        }
        SetUtilityProgram(TUtility::Export, true, ORVISTOR_EXP);
        AppSettings().OutputDir = saved;
    }
#endif
};

QTEST_MAIN(TestExportImport)
#include "tst_exportimport.moc"
