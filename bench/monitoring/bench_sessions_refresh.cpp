// Opens the sessions window on a database with many sessions (200 by default, a few of them in a
// child process) and prints the time of each refresh: the session query alone and the whole
// refresh of the grid. Asserts nothing.
//   bench_sessions_refresh [sessions] [refreshes]
#include "core/orabase.h"
#include "core/runner.h"
#include "monitoring/sessions/sessionform.h"
#include "monitoring/sessions/sessionsql.h"
#include "orv/access/query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Builds the connection parameters by hand and marks them ok, as TOrabase is given them.
TConnectResult params(const QString& db, const QString& user, TConnectMode mode) {
    TConnectResult p;
    p.userName = user;
    p.password = QStringLiteral("Bench_pw1");
    p.database = db;
    p.connectMode = mode;
    p.joinConnectString();
    p.ok = true;
    return p;
}

// Logs on as bench, a user that exists only once main has created it.
std::unique_ptr<orv::access::Session> logon(const QString& db) {
    auto s = std::make_unique<orv::access::Session>();
    s->setServer(db);
    s->setUserName(QStringLiteral("bench"));
    s->setPassword(QStringLiteral("Bench_pw1"));
    s->connect();
    return s;
}

// Takes the times by value, so sorting leaves the caller's vector alone. The median is the upper
// middle element for an even count, e.g. v[25] of 50. Needs at least one value, which the minimum
// of one refresh ensures.
void summary(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v)
        sum += x;
    std::printf("%-28s mean %7.2f ms  median %7.2f ms  max %7.2f ms  (%zu runs)\n", what,
                sum / double(v.size()), v[v.size() / 2], v.back(), v.size());
}

} // namespace

// The other process: holds n sessions until its standard input says so.
int hold(int n, const QString& db) {
    // Opens the sessions, writes one byte to standard output to tell the parent they are open,
    // then blocks on standard input until the parent writes or closes its end.
    std::vector<std::unique_ptr<orv::access::Session>> held;
    for (int i = 0; i < n; ++i)
        held.push_back(logon(db));
    char c = 'r';
    if (::write(1, &c, 1) != 1) return 1;
    if (::read(0, &c, 1) < 0) return 1;
    return 0;
}

int main(int argc, char** argv) {
    // The child runs this program again as: --hold count database.
    if (argc == 4 && std::string(argv[1]) == "--hold") {
        QCoreApplication core(argc, argv);
        return hold(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    // The offscreen platform must be set before QApplication is built, so the window needs no
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int sessions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int refreshes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    const QString db = QStringLiteral("embedded:") + dir.filePath(QStringLiteral("s.odb"));
    {
        orv::access::Session make;
        make.setServer(db);
        make.setUserName(QStringLiteral("sys"));
        make.setPassword(QStringLiteral("Bench_pw1"));
        make.setConnectMode(cmSysDBA);
        make.setCreateIfMissing(true);
        make.connect();
    }
    // sys also counts toward the sessions: it creates the user, runs the query and feeds the
    // window.
    auto sys = std::make_unique<TOrabase>(params(db, QStringLiteral("sys"), cmSysDBA));
    {
        orv::access::Query q(sys.get());
        q.setSql(QStringLiteral("create user bench identified by Bench_pw1"));
        q.execute();
        q.setSql(QStringLiteral("grant create session to bench"));
        q.execute();
    }
    // a tenth of the sessions in another process, the rest here
    const int elsewhere = sessions / 10;
    int ready[2], done[2];
    if (::pipe(ready) != 0 || ::pipe(done) != 0) return 1;
    // the other process is this program again (SQLite connections must not cross a fork)
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(ready[1], 1);
        ::dup2(done[0], 0);
        const QByteArray self = QFileInfo("/proc/self/exe").symLinkTarget().toLocal8Bit();
        const QByteArray count = QByteArray::number(elsewhere);
        const QByteArray name = db.toLocal8Bit();
        ::execl(self.constData(), self.constData(), "--hold", count.constData(), name.constData(),
                nullptr);
        ::_exit(127);
    }
    std::vector<std::unique_ptr<orv::access::Session>> held;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < sessions - elsewhere - 1; ++i)
        held.push_back(logon(db));
    char c = 0;
    (void)::read(ready[0], &c, 1);
    std::printf("%d sessions open (%d in another process) in %.1f s\n", sessions, elsewhere,
                double(t.elapsed()) / 1000);

    std::vector<double> query, refresh;
    for (int i = 0; i < refreshes; ++i) {
        t.restart();
        // This measures opening the session query alone, without the window.
        auto q = OpenQuery(sys->Immediator(), SessionsQueryText());
        query.push_back(double(t.nsecsElapsed()) / 1e6);
        if (i == 0) std::printf("the query reads %d rows\n", q->recordCount());
    }
    {
        TSessionForm form(sys.get());
        form.resize(1200, 800);
        form.show();
        app.processEvents();
        for (int i = 0; i < refreshes; ++i) {
            t.restart();
            // Runs the refresh a timer tick would run; processing events afterwards puts the
            // grid's repaint inside the measured time.
            form.Timer1Timer();
            app.processEvents(); // the grid repaints
            refresh.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    summary("session query", query);
    summary("window refresh (with paint)", refresh);
    (void)::write(done[1], &c, 1);
    ::waitpid(child, nullptr, 0);
    return 0;
}
