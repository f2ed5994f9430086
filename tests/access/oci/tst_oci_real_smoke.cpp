// Smoke test against a real server through an installed Oracle client: the SQL editor, the
// dictionary loads behind the object tree, and a DDL round trip, each step reported on its own.
//   ORV_ORACLE_CONNECT="user/password@server" (optionally " as sysdba") tst_oci_real_smoke
// Without the variable, or without a client library, it exits with 77: skipped, not passed.
#include "common/connectparams.h"
#include "common/testdatabase.h"
#include "core/appsettings.h"
#include "core/outputlog.h"
#include "core/databaselist.h"
#include "core/managers/indexes.h"
#include "core/managers/tables.h"
#include "core/managers/views.h"
#include "core/testing/scripteddialogs.h"
#include "editor/editframe.h"
#include "editor/editorform.h"
#include "editor/resultmodel.h"
#include "orv/access/query.h"

#include <QApplication>
#include <Qsci/qsciscintilla.h>
#include <QPlainTextEdit>
#include <QTest>
#include <cstdio>
#include <memory>

namespace {

// Exit code that test runners read as skipped rather than passed or failed.
constexpr int kSkipped = 77;
// Timeout in milliseconds (two minutes) for each QTest::qWaitFor on the editor's query and fetch
// work.
constexpr int kWait = 120000;

// Logon parts parsed from ORV_ORACLE_CONNECT; mode stays cmNormal unless the text ends in " as
// sysdba".
struct Target {
    QString user, password, server;
    TConnectMode mode = cmNormal;
};

// Splits ORV_ORACLE_CONNECT into user, password and server. For example, "scott/tiger@db as
// sysdba" sets cmSysDBA and chops the suffix, leaving "scott/tiger@db". The text is then split at
// the last '@' and at the first '/', giving user "scott", password "tiger" and server "db".
Target target() {
    QString text = qEnvironmentVariable("ORV_ORACLE_CONNECT").trimmed();
    Target t;
    const QString sysdba = QStringLiteral(" as sysdba");
    // The suffix is matched without regard to case, so " AS SYSDBA" also selects cmSysDBA.
    if (text.endsWith(sysdba, Qt::CaseInsensitive)) {
        t.mode = cmSysDBA;
        text.chop(sysdba.size());
    }
    // The last '@' is used so a password that contains '@' stays in the logon part. With no '@',
    // at is -1, so left(-1) and mid(0) both give the whole text.
    const int at = int(text.lastIndexOf(u'@'));
    const QString logon = text.left(at);
    t.server = text.mid(at + 1);
    // The first '/' is used, so a password may contain '/' but a user name may not.
    const int slash = int(logon.indexOf(u'/'));
    t.user = logon.left(slash);
    t.password = logon.mid(slash + 1);
    return t;
}

} // namespace

// QTest runs these slots in declaration order. Connecting comes first because every later slot
// reaches the server through db(), and the DDL round trip relies on the schema that the first slot
// logged into.
class TstOciRealSmoke : public QObject {
    Q_OBJECT

    Target t_ = target();
    // Created by connectThroughTheDatabaseList; until then it is null and db() cannot be used.
    std::unique_ptr<DatabaseList> list_;
    // Held as a member so the scripted dialogs outlive the editor slot that creates them.
    std::unique_ptr<ScriptedDialogs> dialogs_;

    // The session that the database list opened; the dictionary and DDL slots share it.
    TOrabase* db() const { return list_->current(); }

private slots:
    // Opens the connection through the same list the application uses, then prints the server
    // version and schema so a run's log shows what was tested.
    void connectThroughTheDatabaseList() {
        list_ = std::make_unique<DatabaseList>();
        QVERIFY(list_->openDatabase(orv::test::connectParams(t_.server, t_.user, t_.password,
                                                             t_.mode)));
        QVERIFY(db()->isConnected());
        std::printf("server %s, user %s\n", qPrintable(db()->serverVersion()),
                    qPrintable(db()->schema()));
    }

    // Runs a query through the editor form's own button handler, as a user would. It waits for the
    // run to end, then drains the result model, then checks that a bad table name comes back as an
    // ORA error in the same status field.
    void editorRunsAQueryAndFetchesToTheEnd() {
        // Created before the form is shown and kept in a member, so it stays alive for the rest of
        // the run.
        dialogs_ = std::make_unique<ScriptedDialogs>();
        AppSettings().OutputDir = DefaultOutputDir();
        TEditorForm form;
        form.show();
        TEditFrameF* f = form.EditorFrame;
        f->reQuerySQL->setText(QStringLiteral("select owner, object_name, object_type, created "
                                              "from all_objects where rownum <= 300"));
        f->tbRunQueryClick();
        // The run is asynchronous; isRunning turning false marks its end, whether it succeeded or
        // failed.
        QVERIFY(QTest::qWaitFor([f] { return !f->isRunning(); }, kWait));
        // A successful run leaves a status beginning "Fetched" in reErrors. On failure the field
        // holds the error, which is printed as the failure message.
        QVERIFY2(f->reErrors->text().startsWith(QLatin1String("Fetched")),
                 qPrintable(f->reErrors->text()));
        auto* model = f->ResultModel;
        // Fetching is asynchronous too. The loop asks for more only while the model can fetch
        // more, and waits after each request until isFetching clears, so it ends only when nothing
        // is pending and nothing is left.
        while (model->canFetchMore(QModelIndex()) || model->isFetching()) {
            if (model->canFetchMore(QModelIndex())) model->fetchMore(QModelIndex());
            QVERIFY(QTest::qWaitFor([model] { return !model->isFetching(); }, kWait));
        }
        QVERIFY(model->rowCount() > 0);

        // A table that cannot exist; the server should answer ORA-00942, which the editor shows in
        // reErrors.
        f->reQuerySQL->setText(QStringLiteral("select x from orv_smoke_no_such_table"));
        f->tbRunQueryClick();
        QVERIFY(QTest::qWaitFor([f] { return !f->isRunning(); }, kWait));
        QVERIFY2(f->reErrors->text().startsWith(QLatin1String("ORA-00942")),
                 qPrintable(f->reErrors->text()));
    }

    // Loads the dictionaries behind the object tree for the logged-in schema. Only the user list
    // is checked for content, since the schema may own no tables, views or indexes.
    void treeLoadsTheDictionary() {
        const QString owner = db()->schema();
        db()->Tables()->LoadTables(owner);
        db()->Views()->LoadViews(owner);
        db()->Indexes()->LoadIndexes(owner);
        db()->Users()->LoadUsers();
        QVERIFY(db()->Users()->UserCount() > 0);
    }

    // Creates a table holding number, varchar2, date and clob columns, plus a view on it. It
    // reloads the table list, reads the table's DDL back and joins table and view. It then checks
    // that a procedure that fails to compile is reported as an error.
    void ddlRoundTrip() {
        orv::access::Session& s = *db();
        const QStringList ddl = {
            QStringLiteral("create table orv_smoke_t (id number(10) primary key, name "
                           "varchar2(30), made date, note clob)"),
            QStringLiteral("insert into orv_smoke_t values (1, 'one', sysdate, 'a note')"),
            QStringLiteral("create view orv_smoke_v as select id, name from orv_smoke_t")};
        // execAll returns an empty string only when every statement ran, so any error text becomes
        // the failure message.
        QCOMPARE(orv::test::execAll(s, ddl), QString());
        s.commit();
        // The table dictionary is loaded again so the table created just before is in it. The name
        // is looked up in upper case, the form the server stores for unquoted identifiers.
        db()->Tables()->LoadTables(db()->schema());
        QVERIFY(db()->Tables()->TableExists(db()->schema(), QStringLiteral("ORV_SMOKE_T")));
        const QString text =
            db()->Tables()->GetTableDDL(db()->schema(), QStringLiteral("ORV_SMOKE_T"), true, true)
                .join(u'\n');
        QVERIFY2(text.contains(QLatin1String("ORV_SMOKE_T")), qPrintable(text));
        // rowsOf gives each row as its column values joined with " | ", so the single row becomes
        // "one | a note", including the clob text.
        QCOMPARE(orv::test::rowsOf(s, QStringLiteral("select name, note from orv_smoke_v v, "
                                                     "orv_smoke_t t where t.id = v.id")),
                 QStringList{QStringLiteral("one | a note")});
        // A unit stored with errors is reported as a failure.
        try {
            orv::test::exec(s, QStringLiteral("create or replace procedure orv_smoke_p is begin "
                                              "no_such_call; end;"));
            QFAIL("a procedure with errors was reported as created");
        } catch (const orv::access::DatabaseError& e) {
            QCOMPARE(e.code(), 24344);
        }
    }

    // Runs after all slots, including failed ones, so the objects from the DDL round trip do not
    // survive into the next run. It returns early when no connection was made.
    void cleanupTestCase() {
        if (!list_ || !db()) return;
        // Each drop runs in its own execAll call and its result is ignored. An object that was
        // never created therefore does not stop the remaining drops.
        for (const char* sql : {"drop procedure orv_smoke_p", "drop view orv_smoke_v",
                                "drop table orv_smoke_t purge"})
            orv::test::execAll(*db(), {QString::fromLatin1(sql)});
    }
};

// Decides whether to skip before QTest starts, so a missing variable or client library exits with
// 77 instead of failing every slot.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The same variable that target() parses; when it is empty there is nothing to connect to.
    if (qEnvironmentVariable("ORV_ORACLE_CONNECT").trimmed().isEmpty()) {
        std::printf("SKIP: ORV_ORACLE_CONNECT is not set (user/password@server)\n");
        return kSkipped;
    }
    // Without a client library there is nothing to test.
    orv::access::Session probe;
    const Target t = target();
    probe.setUserName(t.user);
    probe.setPassword(t.password);
    probe.setServer(t.server);
    try {
        // The probe's only purpose is to load the client library. Connect errors other than the
        // one tested below fall through, so the slots run and report them.
        probe.connect();
    } catch (const orv::access::DatabaseError& e) {
        // An error with code 0 whose message contains "not found" is taken to mean the client
        // library is missing.
        if (e.code() == 0 && e.message().contains(QLatin1String("not found"))) {
            std::printf("SKIP: %s\n", qPrintable(e.message()));
            return kSkipped;
        }
    }
    // The probe is closed so the only connection the tests use is the one the database list opens.
    probe.disconnect();
    TstOciRealSmoke test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_oci_real_smoke.moc"
