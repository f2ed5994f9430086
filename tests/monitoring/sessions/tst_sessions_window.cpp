// The sessions window on an embedded database, driven as a user would: sessions of this process
// and of another program listed and killed (the victims get ORA-00028), the refresh timer, and a
// session traced at level 12 whose formatted report is shown on the result page.
#include "common/connectparams.h"
#include "common/testdatabase.h"
#include "core/appsettings.h"
#include "core/outputlog.h"
#include "core/settings/settingsstore.h"
#include "core/testing/scripteddialogs.h"
#include "editor/textframes.h"
#include "monitoring/sessions/sessionform.h"
#include "monitoring/sessions/tracedsessions.h"
#include "monitoring/tracing/traceform.h"
#include "objects/common/radiogroup.h"
#include "orv/access/error.h"
#include "orv/access/query.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <unistd.h>

namespace {

// Dialogs that also run a check while a question is open.
class WatchingDialogs : public ScriptedDialogs {
public:
    // Runs before the scripted answer is taken, so a test can look at the window while the
    // confirmation is still open. It is empty by default, and then nothing extra runs.
    std::function<void()> whileAsking;
    // The reply still comes from the base class's queued answers. The hook only sees, and may
    // change, the window between the button press and that reply.
    bool askYesNo(const QString& text, const QString& caption, Icon icon) override {
        if (whileAsking) whileAsking();
        return ScriptedDialogs::askYesNo(text, caption, icon);
    }
};

// Returns the first row, scanning from the top, whose text in the named column passes ok. Returns
// -1 when none does; passed on to select(), that makes QVERIFY(row >= 0) fail.
int rowWhere(TSessionSource* s, const QString& column, const std::function<bool(const QString&)>& ok) {
    for (int r = 0; r < s->rowCount(); ++r)
        if (ok(s->text(r, column))) return r;
    return -1;
}

} // namespace

// Each slot builds its own TSessionForm over the SYSDBA connection in sys_. dialogs_ is replaced
// before every slot, and out_ holds both the settings store and the output folder for the whole
// run.
class TstSessionsWindow : public QObject {
    Q_OBJECT
    orv::test::TempDatabase db_;
    // Created once in initTestCase and released in cleanupTestCase. Every window in this class
    // lists sessions through it.
    std::unique_ptr<TOrabase> sys_;
    std::unique_ptr<WatchingDialogs> dialogs_;
    QTemporaryDir out_;

    // Each call logs on a separate server session as dev. Killing one of them leaves the others
    // and sys_ untouched.
    std::unique_ptr<orv::access::Session> devSession() {
        auto s = std::make_unique<orv::access::Session>();
        db_.logon(*s, QStringLiteral("dev"), QStringLiteral("Dev_pw1"));
        return s;
    }
    // Matches audsid against userenv('SESSIONID') to find the caller's own V$SESSION row. dev can
    // read that view only because of the select any dictionary grant made in initTestCase.
    static qint64 sidOf(orv::access::Session& s) {
        return orv::test::scalar(s, "select sid from v$session where audsid = userenv('SESSIONID')");
    }
    // Returns 0 when the statement runs, otherwise the DatabaseError code. For example, it returns
    // 28 once the session has been killed. Other exception types are not caught.
    static int failureCode(orv::access::Session& s, const QString& sql) {
        try {
            orv::test::exec(s, sql);
            return 0;
        } catch (const orv::access::DatabaseError& e) {
            return e.code();
        }
    }
    // QVERIFY/QCOMPARE here return only from this helper, so the calling test keeps running after
    // a failed selection while the failure is still recorded.
    void select(TSessionForm& w, int row) {
        QVERIFY(row >= 0);
        w.SessionGrid->selectRow(row);
        QCOMPARE(w.SessionGrid->currentIndex().row(), row);
    }
    // Scans by the SID held in SessionSource and returns -1 once a refresh no longer lists that
    // session, as after the other program exits.
    int rowOfSid(TSessionForm& w, qint64 sid) {
        for (int r = 0; r < w.SessionSource->rowCount(); ++r)
            if (w.SessionSource->sid(r) == sid) return r;
        return -1;
    }

private slots:
    // Gives dev dictionary access, connects as SYSDBA, and points the settings store at out_. The
    // formatter path goes under Settings/Tools, and OutputDir goes to out_, so trace reports land
    // where tracesASessionAndShowsTheReport can check that no .prf file is left.
    void initTestCase() {
        // dev reads V$SESSION for its own SID
        QCOMPARE(db_.create({"create user dev identified by Dev_pw1",
                             "grant connect, resource, select any dictionary to dev"}),
                 QString());
        sys_ = std::make_unique<TOrabase>(
            orv::test::connectParams(db_.server(), "sys", db_.sysPassword(), cmSysDBA));
        QVERIFY(sys_->SuccessCreated());
        orv::settings::setStoreFile(out_.filePath("store.ini"));
        orv::settings::RegKey::create({"Settings", "Tools"})
            .writeString("TkprofEmbedded", QStringLiteral(ORVISTOR_TKPROF));
        AppSettings().OutputDir = out_.path();
    }
    // Clears the traced-session list in memory and the Tracing key in the store. Without that, a
    // trace left by one test would colour rows or be restored in the next.
    void init() {
        dialogs_ = std::make_unique<WatchingDialogs>();
        TTracedSessions::instance().clear();
        orv::settings::RegKey::remove({"Tracing"});
    }
    // Fails the test that showed an unexpected message or left a queued answer unused. Resetting
    // showHook stops a later trace press from running a lambda that captured a window already
    // destroyed.
    void cleanup() {
        QVERIFY2(dialogs_->errors().isEmpty(), qPrintable(dialogs_->errors().join('\n')));
        QVERIFY(dialogs_->allAnswersUsed());
        dialogs_.reset();
        TTraceForm::showHook() = nullptr;
    }
    // Drops the SYSDBA connection and detaches the settings store file after the last test.
    void cleanupTestCase() {
        sys_.reset();
        orv::settings::setStoreFile(QString());
    }

    // Another process and another session of this one, both listed and both killed.
    void listsAndKillsSessions() {
        auto dev = devSession();
        const qint64 devSid = sidOf(*dev);
        // A separate program logs on as dev. The password comes through the ORV_PASSWORD
        // environment variable rather than the argument list.
        QProcess sql;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ORV_PASSWORD", "Dev_pw1");
        sql.setProcessEnvironment(env);
        // With merged channels, the error text the program prints is read back by readAll() below.
        sql.setProcessChannelMode(QProcess::MergedChannels);
        sql.start(QStringLiteral(ORVISTOR_SQL), {"dev@" + db_.server()});
        QVERIFY(sql.waitForStarted());
        // The endless PL/SQL loop keeps that session ACTIVE until it is killed. The select after
        // it makes the program issue one more call on the dead session. Closing input lets the
        // program end afterwards.
        sql.write("begin loop null; end loop; end;\n/\nselect 'after' from dual;\n");
        sql.closeWriteChannel();

        TSessionForm w(sys_.get());
        QCOMPARE(w.windowTitle(), QStringLiteral("Sessions"));
        QCOMPARE(w.SessionSource->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("USERN"));
        auto isOther = [](const QString& p) { return p.startsWith("orvistor-sql@"); };
        QElapsedTimer t;
        t.start();
        int other = -1;
        // The other program may not have logged on or started its loop by the first refresh.
        // Timer1Timer() is therefore called directly every 50 ms, for up to 15 s, until its row is
        // listed as ACTIVE.
        while (t.elapsed() < 15000) {
            w.Timer1Timer();
            other = rowWhere(w.SessionSource, "PROG", isOther);
            if (other >= 0 && w.SessionSource->text(other, "STAT") == "ACTIVE") break;
            QTest::qWait(50);
        }
        QVERIFY2(other >= 0, "the other program's session is listed");
        QCOMPARE(w.SessionSource->text(other, "STAT"), QStringLiteral("ACTIVE"));
        QCOMPARE(w.SessionSource->text(other, "USERN"), QStringLiteral("DEV"));
        QVERIFY(rowOfSid(w, devSid) >= 0);
        // Background processes are drawn in grey text. The lambda compares the PROTYPE column with
        // "BACKGROUND".
        const int bg = rowWhere(w.SessionSource, "PROTYPE", [](auto& s) { return s == "BACKGROUND"; });
        QCOMPARE(w.SessionSource->colours(bg).text, QColor(128, 128, 128));

        // the question stops the timer; the row taken when the button was pressed is killed
        select(w, other);
        // The SID is taken now, because the hook below moves the cursor to row 0 while the
        // question is open.
        const qint64 otherSid = w.SessionSource->sid(other);
        bool timerDuringQuestion = true;
        // Records whether Timer1 was running during the question, then moves the cursor. The kill
        // must still hit otherSid, the row current when the button was pressed.
        dialogs_->whileAsking = [&] {
            timerDuringQuestion = w.Timer1->isActive();
            w.SessionGrid->selectRow(0); // a refresh or a click would move the cursor
        };
        dialogs_->answerYesNo(true);
        w.spbnKillSession->click();
        // The timer is stopped for the question and running again once it is answered.
        QVERIFY(!timerDuringQuestion);
        QVERIFY(w.Timer1->isActive());
        QCOMPARE(w.reSessionErrors->text(), QStringLiteral("Done. "));
        QCOMPARE(w.reSessionErrors->colour(), clGreen);
        // The killed program reports ORA-00028 for its loop and ORA-01012 for the select that
        // follows. It then ends at the close of its input.
        QVERIFY(sql.waitForFinished(20000));
        const QString printed = QString::fromLocal8Bit(sql.readAll());
        QVERIFY2(printed.contains("ORA-00028: your session has been killed"), qPrintable(printed));
        QVERIFY2(printed.contains("ORA-01012"), qPrintable(printed));
        // the program ended: its session is gone
        w.Timer1Timer();
        QCOMPARE(rowWhere(w.SessionSource, "PROG", isOther), -1);
        QCOMPARE(rowOfSid(w, otherSid) >= 0, false);

        // the session of this process: KILLED in red until it notices, then ORA-00028
        const int devRow = rowOfSid(w, devSid);
        // This session belongs to the test process and makes no call while being killed. It
        // therefore stays listed as KILLED on a red background, and its next statement fails with
        // code 28.
        select(w, devRow);
        dialogs_->whileAsking = nullptr;
        dialogs_->answerYesNo(true);
        w.spbnKillSession->click();
        // The cursor keeps its row index after the kill, clamped to the last row if the list got
        // shorter.
        QCOMPARE(w.SessionGrid->currentIndex().row(),
                 std::min(devRow, w.SessionSource->rowCount() - 1));
        const int killed = rowOfSid(w, devSid);
        QCOMPARE(w.SessionSource->text(killed, "STAT"), QStringLiteral("KILLED"));
        QCOMPARE(w.SessionSource->colours(killed).background, QColor(255, 0, 0));
        QCOMPARE(failureCode(*dev, "select 1 from dual"), 28);

        // a refused kill: the server's message in red, the list refreshed anyway
        select(w, rowOfSid(w, sidOf(*sys_)));
        dialogs_->answerYesNo(true);
        w.spbnKillSession->click();
        QCOMPARE(w.reSessionErrors->text(), QStringLiteral("ORA-00027: cannot kill current session"));
        QCOMPARE(w.reSessionErrors->colour(), clRed);
        // No: nothing happens
        dialogs_->answerYesNo(false);
        w.spbnKillSession->click();
    }

    // The default refresh is 5000 ms. Both 0 and a negative value stop the timer, and 750 restarts
    // it with exactly that interval.
    void refreshInterval() {
        TSessionForm w(sys_.get());
        QVERIFY(w.Timer1->isActive());
        QCOMPARE(w.Timer1->interval(), 5000);
        w.seRefreshInterval->setValue(0);
        QVERIFY(!w.Timer1->isActive());
        w.seRefreshInterval->setValue(-5);
        QVERIFY(!w.Timer1->isActive());
        w.seRefreshInterval->setValue(750);
        QVERIFY(w.Timer1->isActive());
        QCOMPARE(w.Timer1->interval(), 750);
    }

    // Level 12 on a session of this process, then off with the formatted report shown.
    void tracesASessionAndShowsTheReport() {
        auto dev = devSession();
        const qint64 devSid = sidOf(*dev);
        TSessionForm w(sys_.get());
        select(w, rowOfSid(w, devSid));
        // The serial is read from the same listed row, so the pair (devSid, serial) is what the
        // trace dialog and the traced list are expected to hold.
        const qint64 serial = w.SessionSource->serial(rowOfSid(w, devSid));
        // showHook stands in for the user when the trace dialog opens. It checks the prefilled
        // SID, serial and process (this test process's own pid), the udump folder and the dump
        // size. The formatter box stays disabled while tracing is being switched on. Item 3 of
        // RadioGroup1 is then chosen before OK.
        TTraceForm::showHook() = [&](TTraceForm& d) {
            QCOMPARE(d.ledSid->text(), QString::number(devSid));
            QCOMPARE(d.ledSerial->text(), QString::number(serial));
            QCOMPARE(d.ledProcess->text(), QString::number(::getpid()));
            QVERIFY(d.ledUdump->text().endsWith("_dump/udump"));
            QCOMPARE(d.ledMaxDumpSize->text(), QStringLiteral("UNLIMITED"));
            QVERIFY(!d.cbTkprof->isEnabled());
            d.RadioGroup1->setItemIndex(3);
            d.spbnOK->click();
        };
        w.spbnTraceSession->click();
        // A traced session is recorded under its SID and serial, and its row is drawn on green
        // (0,128,0).
        QVERIFY(TTracedSessions::instance().IsTracedSession(devSid, serial));
        QCOMPARE(w.SessionSource->colours(rowOfSid(w, devSid)).background, QColor(0, 128, 0));

        // Work done under the trace; the report below is searched for these statement texts.
        orv::test::exec(*dev, "create table work_done (n number)");
        orv::access::Query q(dev.get());
        q.setSql("insert into work_done values (:n)");
        q.setParam("n", 41);
        q.execute();
        QCOMPARE(orv::test::rowsOf(*dev, "select n from work_done"), QStringList{"41"});

        // Item 1 of RadioGroup2 switches tracing off. Only then does the formatter box become
        // enabled, and checking it makes the window run the formatter on the trace.
        TTraceForm::showHook() = [&](TTraceForm& d) {
            d.RadioGroup2->setItemIndex(1);
            QVERIFY(d.cbTkprof->isEnabled());
            d.cbTkprof->setChecked(true);
            d.spbnOK->click();
        };
        w.spbnTraceSession->click();
        QVERIFY(!TTracedSessions::instance().IsTracedSession(devSid, serial));
        // The result page is made visible and current, and FrTrace shows the formatter's report
        // with its call table and the traced statements.
        QVERIFY(w.Pages->isTabVisible(w.Pages->indexOf(w.tsTraceResult)));
        QCOMPARE(w.Pages->currentWidget(), w.tsTraceResult);
        const QString report = w.FrTrace->reDDL->text();
        QVERIFY2(report.contains("call     count       cpu    elapsed"), qPrintable(report));
        QVERIFY(report.contains("insert into work_done values (:n)"));
        QVERIFY(report.contains("select n from work_done"));
        QVERIFY(report.contains("Misses in library cache during parse"));
        // the formatter's output is not left behind
        QCOMPARE(QDir(out_.path()).entryList({"*.prf"}, QDir::Files), QStringList());
        // leaving the page hides it again
        w.Pages->setCurrentWidget(w.tsAllSessions);
        QVERIFY(!w.Pages->isTabVisible(w.Pages->indexOf(w.tsTraceResult)));
        orv::test::exec(*dev, "drop table work_done");

        // on again and off without the formatter: the trace itself
        TTraceForm::showHook() = [](TTraceForm& d) { d.spbnOK->click(); };
        w.spbnTraceSession->click();
        orv::test::exec(*dev, "select 'raw' from dual");
        TTraceForm::showHook() = [](TTraceForm& d) {
            d.RadioGroup2->setItemIndex(1);
            d.cbTkprof->setChecked(false);
            d.spbnOK->click();
        };
        w.spbnTraceSession->click();
        QVERIFY(w.FrTrace->reDDL->text().contains("PARSING IN CURSOR"));
        QVERIFY(w.FrTrace->reDDL->text().contains("select 'raw' from dual"));

        // Cancel sends nothing
        TTraceForm::showHook() = [](TTraceForm& d) { d.spbnCancel->click(); };
        w.spbnTraceSession->click();
        QVERIFY(TTracedSessions::instance().entries().isEmpty());
    }

    // The traced list outlives the window through the settings store. Once the window is gone the
    // store holds Tracing/0. Clearing the in-memory list and opening a new window brings back one
    // entry and the green row.
    void tracedListSurvivesTheWindow() {
        auto dev = devSession();
        const qint64 devSid = sidOf(*dev);
        {
            TSessionForm w(sys_.get());
            select(w, rowOfSid(w, devSid));
            TTraceForm::showHook() = [](TTraceForm& d) { d.spbnOK->click(); };
            w.spbnTraceSession->click();
            w.close();
        }
        QVERIFY(orv::settings::RegKey::exists({"Tracing", "0"}));
        TTracedSessions::instance().clear();
        TSessionForm again(sys_.get()); // the list comes back from the store
        QCOMPARE(TTracedSessions::instance().entries().size(), 1);
        QCOMPARE(again.SessionSource->colours(rowOfSid(again, devSid)).background,
                 QColor(0, 128, 0));
    }

    // A trace statement the server refuses: its message in red, the list unchanged.
    void refusedTraceStatement() {
        // dev connects in normal mode, and the server refuses the trace statement with PLS-00201.
        // ExecuteTrace returns Failed, the message is shown in red, and nothing is added to the
        // traced list.
        auto devBase = std::make_unique<TOrabase>(
            orv::test::connectParams(db_.server(), "dev", "Dev_pw1", cmNormal));
        TSessionForm w(devBase.get());
        select(w, 0);
        QCOMPARE(w.ExecuteTrace(w.SessionSource->sid(0), w.SessionSource->serial(0), 3),
                 TTraceOutcome::Failed);
        QVERIFY2(w.reSessionErrors->text().contains("PLS-00201"), qPrintable(w.reSessionErrors->text()));
        QCOMPARE(w.reSessionErrors->colour(), clRed);
        QVERIFY(TTracedSessions::instance().entries().isEmpty());
    }
};

QTEST_MAIN(TstSessionsWindow)
#include "tst_sessions_window.moc"
