// The database object, its managers, the list of connected databases and the statement runner,
// against an embedded database made in a temporary folder.
#include "common/connectparams.h"
#include "common/testdatabase.h"
#include "core/databaselist.h"
#include "core/orabase.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "core/testing/scripteddialogs.h"
#include "core/textconv.h"
#include "core/waitcursor.h"
#include "orv/access/monitor.h"

#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using orv::access::DatabaseError;

namespace {
const QString sysPassword = QStringLiteral("Sys_pw_1");
const QString appPassword = QStringLiteral("app_pw");
// A password holding both separators of a connect string.
const QString oddPassword = QStringLiteral("p/w@x");

bool isCompleted(const QString& text) {
    static const QRegularExpression re(R"(^Statement completed\. \(\d+(\.\d+)? sec\.\)$)");
    return re.match(text).hasMatch();
}
} // namespace

class TstCoreDatabase : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void constructionOnDbaConnection();
    void constructionOnNormalConnection();
    void passwordWithSeparators();
    void expiredAccount();
    void wrongPasswordThrows();
    void hostInstalled();

    void execStatement();
    void execStatementLines();
    void runScriptStopsAtFirstFailure();
    void openQuery();
    void openQueryMisspeltView();
    void openQueryLinesErrorsGoToLog();
    void execQuiet();
    void busyCursorWhileRunning();

    void databaseListRemoveFirstOfThree();
    void databaseListEmptyEntriesAndCurrent();
    void failedOpenLeavesNoEntry();

    void needsLoad();
    void nameKinds();
    void namesOfAnOwner();
    void tablespaceNames();
    void reloadAllAndRoles();

private:
    TConnectResult params(const QString& user, const QString& password, TConnectMode mode) const {
        return orv::test::connectParams(db_.server(), user, password, mode);
    }
    int countRows(TOrabase& db, const QString& table);

    orv::test::TempDatabase db_{QStringLiteral("core")};
    std::unique_ptr<ScriptedDialogs> dialogs_;
    WaitCursor waitCursor_; // the program's busy indicator, as main installs it
};

int TstCoreDatabase::countRows(TOrabase& db, const QString& table) {
    return int(orv::test::scalar(db, "select count(*) from " + table));
}

void TstCoreDatabase::initTestCase() {
    setBusyIndicator(&waitCursor_);
    QLocale::setDefault(QLocale::c());
    QCOMPARE(db_.create(
                 {
                     "create user app identified by " + appPassword,
                     "grant connect, resource to app",
                     "create user odd identified by \"" + oddPassword + "\"",
                     "grant connect to odd",
                 },
                 sysPassword),
             QString());
}

void TstCoreDatabase::cleanupTestCase() {
    setBusyIndicator(nullptr);
}

void TstCoreDatabase::init() {
    dialogs_ = std::make_unique<ScriptedDialogs>();
}

void TstCoreDatabase::cleanup() {
    // No error box may be left unchecked by a test.
    QVERIFY2(dialogs_->errors().isEmpty(), qPrintable(dialogs_->errors().join('\n')));
    QVERIFY(!QGuiApplication::overrideCursor());
    dialogs_.reset();
}

void TstCoreDatabase::constructionOnDbaConnection() {
    TOrabase db(params("sys", sysPassword, cmSysDBA));
    QVERIFY(db.SuccessCreated());
    QVERIFY(db.isConnected());
    QCOMPARE(db.UnicalIndex(), -1);
    QVERIFY(!db.StopCompletion());
    QCOMPARE(DictPrefix(&db), QStringLiteral("DBA_"));
    QCOMPARE(db.Users()->LoadUsersSql().left(38),
             QStringLiteral("select a.name, b.name, c.name, a.ctime"));
    for (TBaseClass* m : std::initializer_list<TBaseClass*>{
             db.Users(), db.Tables(), db.Tablespaces(), db.dataFiles(), db.Profiles(),
             db.Immediator(), db.Indexes(), db.Views(), db.Constraints(), db.Packages(),
             db.Functions(), db.Procedures(), db.Triggers(), db.Roles(), db.Redologs()}) {
        QVERIFY(m);
        QCOMPARE(m->Database(), &db);
    }

    const TCommonUsers& users = db.Users()->Users();
    QVERIFY(users.size() >= 4);
    for (qsizetype i = 1; i < users.size(); ++i)
        QVERIFY(users[i - 1].UserName < users[i].UserName); // "order by a.name"
    TOUser app = db.Users()->FindUser("APP");
    QVERIFY(app.Found);
    QCOMPARE(app.AccountStatus, asOpen);
    QVERIFY(!app.DefaultTablespace.isEmpty());
    QVERIFY(!app.TemporaryTablespace.isEmpty());
    QVERIFY(app.Created.isValid());
    QVERIFY(!app.Profile.isEmpty());
    QVERIFY(db.Users()->FindUser("SYSTEM").Found);
    QVERIFY(!db.Users()->FindUser("app").Found); // exact comparison

    QStringList names{"stale"};
    db.Users()->LoadUsers(&names);
    QCOMPARE(names.size(), users.size());
    QVERIFY(names.contains("SYS") && names.contains("ODD"));
}

void TstCoreDatabase::constructionOnNormalConnection() {
    TOrabase db(params("app", appPassword, cmNormal));
    QVERIFY(db.SuccessCreated());
    QCOMPARE(DictPrefix(&db), QStringLiteral("ALL_"));
    QCOMPARE(db.Users()->LoadUsersSql(),
             QStringLiteral("select 'APP', null, null, null, 'OPEN', null from dual"));
    QCOMPARE(db.Users()->UserCount(), 1);
    const TOUser u = db.Users()->Users().first();
    QCOMPARE(u.UserName, QStringLiteral("APP"));
    QVERIFY(u.DefaultTablespace.isEmpty());
    QVERIFY(u.TemporaryTablespace.isEmpty());
    QVERIFY(u.Profile.isEmpty());
    QCOMPARE(u.Created, QDateTime(QDate::currentDate(), QTime(0, 0)));
    QCOMPARE(u.AccountStatus, asOpen);
    QVERIFY(u.Found);
    QVERIFY(!IsHostInstalled(&db));
    // Roles are read only on DBA connections.
    db.Roles()->LoadRoles();
    QCOMPARE(db.Roles()->RoleCount(), 0);
    QVERIFY(IsVersion9or10(&db));
    QVERIFY(!IsVersion8(&db));
}

void TstCoreDatabase::passwordWithSeparators() {
    TConnectResult p = params("odd", oddPassword, cmNormal);
    QCOMPARE(p.connectString, "odd/p/w@x@" + db_.server());
    TOrabase db(p);
    QVERIFY(db.SuccessCreated());
    QCOMPARE(db.password(), oddPassword);
    QCOMPARE(db.server(), db_.server());
    QCOMPARE(db.Users()->FindUser("ODD").AccountStatus, asOpen);
}

void TstCoreDatabase::expiredAccount() {
    TOrabase sys(params("sys", sysPassword, cmSysDBA));
    IOutputLog* none = nullptr;
    if (!ExecStatement(sys.Immediator(), "create user old_one identified by x password expire",
                       none))
        QSKIP("the engine does not expire passwords yet");
    sys.Users()->LoadUsers();
    QCOMPARE(sys.Users()->FindUser("OLD_ONE").AccountStatus, asExpired);
}

void TstCoreDatabase::wrongPasswordThrows() {
    try {
        TOrabase db(params("app", "wrong", cmNormal));
        QFAIL("constructed with a wrong password");
    } catch (const DatabaseError& e) {
        QCOMPARE(e.code(), 1017);
        QVERIFY(e.message().startsWith("ORA-01017"));
    }
}

void TstCoreDatabase::hostInstalled() {
    TOrabase db(params("sys", sysPassword, cmSysDBA));
    auto q =
        OpenQuery(db.Immediator(), "select value from v$parameter where name in ('user_dump_dest', "
                                   "'background_dump_dest')");
    QStringList dirs;
    for (; !q->eof(); q->next())
        dirs << q->asString(0);
    QCOMPARE(dirs.size(), 2);
    for (const QString& d : dirs) {
        // Only ever remove inside this test's own folder.
        QVERIFY2(!d.isEmpty() && d.startsWith(db_.path() + "/"), qPrintable(d));
        QDir(d).removeRecursively();
    }
    QVERIFY(!IsHostInstalled(&db));
    QVERIFY(QDir().mkpath(dirs[0]));
    QVERIFY(!IsHostInstalled(&db)); // both must exist
    QVERIFY(QDir().mkpath(dirs[1]));
    QVERIFY(IsHostInstalled(&db));
    QVERIFY(!IsHostInstalled(nullptr));
}

void TstCoreDatabase::execStatement() {
    TOrabase db(params("app", appPassword, cmNormal));
    TOutputLog log;
    WriteLog("Please wait...", &log, clBlack);
    QVERIFY(
        ExecStatement(db.Immediator(), "create table runner_t (n number, s varchar2(20))", &log));
    QVERIFY2(isCompleted(log.text()), qPrintable(log.text()));
    QCOMPARE(log.colour(), clGreen);
    QCOMPARE(log.lines().size(), 1);

    QVERIFY(ExecStatement(db.Immediator(), "insert into runner_t values (1, 'a')", &log, true));
    QCOMPARE(log.colour(), clGreen);

    QVERIFY(!ExecStatement(db.Immediator(), "insert into no_such_table values (1)", &log));
    QCOMPARE(log.colour(), clRed);
    QVERIFY2(log.text().startsWith("ORA-00942"), qPrintable(log.text()));
    QVERIFY(!ExecStatement(db.Immediator(), "insert into no_such_table values (1)"));
    QVERIFY(dialogs_->shown().isEmpty()); // a logged error is never also boxed
    QCOMPARE(countRows(db, "runner_t"), 1);
}

void TstCoreDatabase::execStatementLines() {
    TOrabase db(params("app", appPassword, cmNormal));
    TOutputLog log;
    ExecStatementLines(db.Immediator(), {"create table lines_t", "(n number)"}, &log);
    QVERIFY2(isCompleted(log.text()), qPrintable(log.text()));
    ExecStatementLines(db.Immediator(), {"insert into lines_t", "values (7)"}, &log);
    QCOMPARE(log.colour(), clGreen);
    ExecStatementLines(db.Immediator(), {"insert into lines_t", "values (7, 8, 9)"}, &log);
    QCOMPARE(log.colour(), clRed);
    QVERIFY(log.text().startsWith("ORA-"));
    QCOMPARE(countRows(db, "lines_t"), 1);
}

void TstCoreDatabase::runScriptStopsAtFirstFailure() {
    TOrabase db(params("app", appPassword, cmNormal));
    TOutputLog log;
    RunScript(db.Immediator(),
              {"create table script_t (n number);", "insert into script_t values (1);",
               "insert into script_t values (2);"},
              &log);
    QVERIFY2(isCompleted(log.text()), qPrintable(log.text()));
    QCOMPARE(countRows(db, "script_t"), 2);

    RunScript(db.Immediator(),
              {"insert into script_t values (3);", "insert into missing_t values (1);",
               "insert into script_t values (4);"},
              &log);
    QCOMPARE(log.colour(), clRed);
    QVERIFY2(log.text().startsWith("ORA-00942"), qPrintable(log.text()));
    QCOMPARE(countRows(db, "script_t"), 3);
}

void TstCoreDatabase::openQuery() {
    TOrabase db(params("app", appPassword, cmNormal));
    QVERIFY(ExecStatement(db.Immediator(), "create table q_t (n number, s varchar2(10))"));
    QVERIFY(ExecStatement(db.Immediator(), "insert into q_t values (2, 'b')"));
    QVERIFY(ExecStatement(db.Immediator(), "insert into q_t values (1, null)"));
    TOutputLog log;
    auto q = OpenQuery(db.Immediator(), "select n, s from q_t order by n", &log);
    QVERIFY(q->isOpen());
    QVERIFY(isCompleted(log.text()));
    QVERIFY(q->fetchedAll());
    QCOMPARE(q->recordCount(), 2);
    QCOMPARE(q->asInteger(0), 1);
    QCOMPARE(q->asString(1), QString()); // NULL reads as empty text
    q->next();
    QCOMPARE(q->asString(1), QStringLiteral("b"));
    q->next();
    QVERIFY(q->eof());

    auto lines = OpenQueryLines(db.Immediator(), {"select count(*)", "from q_t"}, &log);
    QVERIFY(lines->isOpen());
    QCOMPARE(lines->asInteger(0), 2);
    QCOMPARE(log.colour(), clGreen);
}

void TstCoreDatabase::openQueryMisspeltView() {
    TOrabase db(params("app", appPassword, cmNormal));
    TOutputLog log;
    WriteLog("Please wait...", &log, clBlack);
    auto q = OpenQuery(db.Immediator(), "select owner from all_tablez", &log);
    QVERIFY(q);
    QVERIFY(!q->isOpen());
    QVERIFY(q->eof());
    QCOMPARE(q->fieldCount(), 0);
    QCOMPARE(q->recordCount(), 0);
    QCOMPARE(log.text(), QStringLiteral("Please wait...")); // nothing written
    QCOMPARE(log.colour(), clBlack);
    QCOMPARE(dialogs_->errors().size(), 1);
    QVERIFY(dialogs_->errors().first().startsWith("ORA-00942"));
    dialogs_->clear();
}

void TstCoreDatabase::openQueryLinesErrorsGoToLog() {
    TOrabase db(params("app", appPassword, cmNormal));
    TOutputLog log;
    auto q = OpenQueryLines(db.Immediator(), {"select nothing_here", "from dual"}, &log);
    QVERIFY(!q->isOpen());
    QCOMPARE(log.colour(), clRed);
    QVERIFY2(log.text().startsWith("ORA-00904"), qPrintable(log.text()));
    QVERIFY(dialogs_->shown().isEmpty());
}

void TstCoreDatabase::execQuiet() {
    TOrabase db(params("app", appPassword, cmNormal));
    ExecQuiet(db.Immediator(), "create table quiet_t (n number)");
    QVERIFY(dialogs_->shown().isEmpty());
    ExecQuiet(db.Immediator(), "drop table quiet_missing");
    QCOMPARE(dialogs_->errors().size(), 1);
    QVERIFY(dialogs_->errors().first().startsWith("ORA-00942"));
    dialogs_->clear();
    QCOMPARE(countRows(db, "quiet_t"), 0);
}

void TstCoreDatabase::busyCursorWhileRunning() {
    TOrabase db(params("app", appPassword, cmNormal));
    QList<int> shapes;
    auto c = connect(orv::access::StatementMonitor::instance(),
                     &orv::access::StatementMonitor::statementSent, this, [&] {
                         const QCursor* cur = QGuiApplication::overrideCursor();
                         shapes.append(cur ? int(cur->shape()) : -1);
                     });
    QGuiApplication::setOverrideCursor(Qt::IBeamCursor); // the caller's own cursor
    ExecStatement(db.Immediator(), "select 1 from dual");
    ExecStatement(db.Immediator(), "select 1 from no_such_view");
    OpenQuery(db.Immediator(), "select 1 from dual");
    OpenQueryLines(db.Immediator(), {"select 1 from dual"});
    RunScript(db.Immediator(), {"select 1 from dual;"});
    ExecStatementLines(db.Immediator(), {"select 1 from dual"});
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::IBeamCursor);
    QGuiApplication::restoreOverrideCursor();
    disconnect(c);
    QVERIFY(shapes.size() >= 5); // the failing one stops before it is sent
    for (int s : shapes)
        QCOMPARE(s, int(Qt::WaitCursor));
}

void TstCoreDatabase::databaseListRemoveFirstOfThree() {
    DatabaseList list;
    QCOMPARE(DatabaseList::instance(), &list);
    TOrabase* a = list.openDatabase(params("app", appPassword, cmNormal));
    TOrabase* b = list.openDatabase(params("sys", sysPassword, cmSysDBA));
    TOrabase* c = list.openDatabase(params("odd", oddPassword, cmNormal));
    QVERIFY(a && b && c);
    QCOMPARE(list.count(), 3);
    QCOMPARE(c->UnicalIndex(), 2);
    QCOMPARE(list.CurrentDatabase(), 2);
    QCOMPARE(list.current(), c);

    QPointer<TOrabase> first = a;
    QSignalSpy closed(a, &orv::access::Session::connectedChanged);
    list.remove(0);
    QVERIFY(first.isNull());
    QVERIFY(!closed.isEmpty());
    QCOMPARE(closed.last().first().toBool(), false);
    QCOMPARE(list.count(), 2);
    QCOMPARE(list.at(0), b);
    QCOMPARE(list.at(1), c);
    QCOMPARE(b->UnicalIndex(), 0);
    QCOMPARE(c->UnicalIndex(), 1);
    QCOMPARE(list.CurrentDatabase(), 1); // still the same database
    QCOMPARE(list.current(), c);
    QVERIFY(b->isConnected() && c->isConnected());
}

void TstCoreDatabase::databaseListEmptyEntriesAndCurrent() {
    DatabaseList list;
    const int empty = list.append(nullptr);
    TOrabase* db = list.openDatabase(params("app", appPassword, cmNormal));
    QCOMPARE(empty, 0);
    QCOMPARE(db->UnicalIndex(), 1);
    QCOMPARE(list.databases(), QList<TOrabase*>{db});
    QCOMPARE(list.indexOf(db), 1);
    QCOMPARE(list.indexOf(nullptr), -1);
    QCOMPARE(list.at(0), nullptr);
    QCOMPARE(list.at(9), nullptr);
    list.setCurrentDatabase(7);
    QCOMPARE(list.CurrentDatabase(), -1);
    list.setCurrentDatabase(1);
    list.remove(1); // the current one
    QCOMPARE(list.CurrentDatabase(), -1);
    QCOMPARE(list.count(), 1);
    list.remove(5); // out of range: nothing
    QCOMPARE(list.count(), 1);
    CloseDatabase(nullptr);
}

void TstCoreDatabase::failedOpenLeavesNoEntry() {
    DatabaseList list;
    TOrabase* db = list.openDatabase(params("app", appPassword, cmNormal));
    QVERIFY(db);
    QCOMPARE(list.CurrentDatabase(), 0);
    QSignalSpy current(&list, &DatabaseList::currentChanged);
    bool thrown = false;
    try {
        list.openDatabase(params("app", "bad", cmNormal));
    } catch (const DatabaseError& e) {
        thrown = e.code() == 1017;
    }
    QVERIFY(thrown);
    QCOMPARE(list.count(), 1);
    QCOMPARE(list.CurrentDatabase(), 0);
    QCOMPARE(current.last().first().toInt(), 0);
}

void TstCoreDatabase::needsLoad() {
    TOrabase db(params("app", appPassword, cmNormal));
    for (int kind : {5, 11, 13, 24, 58, 65, 68}) {
        QVERIFY2(NeedsLoad(&db, kind, false), qPrintable(QString::number(kind)));
        QVERIFY(!NeedsLoad(&db, kind, true));
    }
    for (int kind : {0, 1, 2, 6, 12, 66, 69})
        QVERIFY(!NeedsLoad(&db, kind, false));
    TOTable t;
    t.Owner = "APP";
    t.TableName = "EMP";
    t.Found = true;
    db.Tables()->setCache({t});
    QVERIFY(!NeedsLoad(&db, 5, false));
    QVERIFY(NeedsLoad(&db, 11, false));
    TOSource body;
    body.Owner = "APP";
    body.Name = "PKG";
    db.Packages()->setBodies({body}); // only specifications count
    QVERIFY(NeedsLoad(&db, 65, false));
    QVERIFY(!NeedsLoad(nullptr, 5, false));
}

void TstCoreDatabase::nameKinds() {
    TOrabase db(params("app", appPassword, cmNormal));
    auto rec = [](const QString& name) {
        TOTable r;
        r.Owner = "APP";
        r.TableName = name;
        r.Found = true;
        return r;
    };
    auto src = [](const QString& name) {
        TOSource r;
        r.Owner = "APP";
        r.Name = name;
        r.Found = true;
        return r;
    };
    db.Tables()->setCache({rec("EMP"), rec("P"), rec("lower")});
    TOView v;
    v.Owner = "APP";
    v.Name = "EMP_V";
    db.Views()->setCache({v});
    db.Procedures()->setCache({src("P")});
    db.Functions()->setCache({src("F")});
    db.Packages()->setCache({src("PKG")});
    db.Packages()->setBodies({src("BODY_ONLY")});

    struct Case {
        const char* name;
        int kinds;
    };
    for (Case c :
         {Case{"EMP", 2}, Case{"emp", 2}, Case{"Emp", 2}, Case{"APP", 1}, Case{"app", 1},
          Case{"EMP_V", 4}, Case{"p", 2 | 8}, Case{"F", 16}, Case{"pkg", 32}, Case{"BODY_ONLY", 0},
          Case{"lower", 2}, Case{"LOWER", 0}, Case{"none", 0}, Case{"", 0}})
        QVERIFY2(NameKinds(&db, c.name) == c.kinds,
                 qPrintable(QString("%1 -> %2").arg(c.name).arg(NameKinds(&db, c.name))));
}

void TstCoreDatabase::namesOfAnOwner() {
    TOrabase db(params("app", appPassword, cmNormal));
    auto view = [](const QString& owner, const QString& name, bool valid) {
        TOView r;
        r.Owner = owner;
        r.Name = name;
        r.Valid = valid;
        r.Found = true;
        return r;
    };
    db.Views()->setCache(
        {view("APP", "V_B", false), view("X", "V_X", true), view("APP", "V_A", true)});
    QCOMPARE(db.Views()->names("APP"), (TMarkedNames{{"V_A", 1}, {"V_B", -1}}));
    QCOMPARE(db.Views()->names("APP", false, true),
             (TMarkedNames{{"APP.V_A", 1}, {"APP.V_B", -1}}));
    QVERIFY(db.Views()->names("app").isEmpty()); // exact owner
    QVERIFY(db.Views()->find("APP", "V_B").Found);
    QVERIFY(!db.Views()->find("APP", "v_b").Found);
    QCOMPARE(db.Views()->count(), 3);
}

void TstCoreDatabase::tablespaceNames() {
    TOrabase db(params("app", appPassword, cmNormal));
    auto ts = [](const QString& name, const QString& contents) {
        TOTablespace t;
        t.Name = name;
        t.Contents = contents;
        t.Found = true;
        return t;
    };
    db.Tablespaces()->setCache({ts("USERS", "PERMANENT"), ts("SYSTEM", "PERMANENT")});
    QVERIFY(TablespaceNames(&db, 1).isEmpty());
    QCOMPARE(TablespaceNames(&db, 0), (QStringList{"USERS", "SYSTEM"}));
    db.Tablespaces()->setCache({ts("USERS", "PERMANENT"), ts("TEMP", "TEMPORARY"),
                                ts("UNDOTBS1", "UNDO"), ts("SYSTEM", "PERMANENT")});
    QCOMPARE(TablespaceNames(&db, 0), (QStringList{"USERS", "TEMP", "UNDOTBS1", "SYSTEM"}));
    QCOMPARE(TablespaceNames(&db, 1), QStringList{"TEMP"});
    QCOMPARE(TablespaceNames(&db, 2), (QStringList{"USERS", "SYSTEM"}));
    QVERIFY(TablespaceNames(&db, 3).isEmpty());
    QVERIFY(TablespaceNames(nullptr, 0).isEmpty());
}

void TstCoreDatabase::reloadAllAndRoles() {
    TOrabase db(params("sys", sysPassword, cmSysDBA));
    db.Roles()->LoadRoles();
    QVERIFY(db.Roles()->RoleCount() > 0);
    const TORole dba = db.Roles()->FindRole("DBA");
    QVERIFY(dba.Found);
    QVERIFY(!dba.PasswordRequired.isEmpty());
    QVERIFY(!db.Users()->FindUser("LATE").Found);
    QVERIFY(ExecStatement(db.Immediator(), "create user late identified by x"));
    ReloadAll(&db);
    // The embedded engine does not answer every dictionary view of the loads yet; those loads
    // show the error box and leave their caches empty. Any other error still fails.
    for (const QString& e : dialogs_->errors())
        QVERIFY2(e.startsWith("ORA-00942") || e.startsWith("ORA-00904"), qPrintable(e));
    dialogs_->clear();
    QVERIFY(db.Users()->FindUser("LATE").Found);
    QCOMPARE(db.Roles()->RoleCount(), db.Roles()->Roles().size());
}

QTEST_MAIN(TstCoreDatabase)
#include "tst_core_database.moc"
