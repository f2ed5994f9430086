// Shows the information page of the tablespaces window for a database with many tablespaces,
// files and segments, made for the run, and prints the time of each step. Asserts nothing.
//   bench_tablespace_info [tablespaces] [files per tablespace] [tables]
//   (default 20, 10 and 10000: 200 files, 20,000 segments as every table has a key index)
#include "core/orabase.h"
#include "orv/access/query.h"
#include "storage/tablespaces/storageform.h"
#include "storage/tablespaces/tablespacefiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>

namespace {

void run(orv::access::Session& s, const QString& sql) {
    orv::access::Query q(&s);
    q.setSql(sql);
    q.execute();
}

double ms(QElapsedTimer& t) {
    const double v = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Each count is at least 1, and an argument that is not a number reads as 0 and so becomes 1;
    // this also keeps the `i % spaces` below from dividing by zero.
    const int spaces = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int filesEach = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const int tables = argc > 3 ? std::max(1, std::atoi(argv[3])) : 10000;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    TConnectResult params;
    params.userName = QStringLiteral("sys");
    params.password = QStringLiteral("Bench_pw1");
    // The database file lives in the temporary folder and is removed with it when `dir` goes out
    // of scope at exit.
    params.database = QStringLiteral("embedded:") + dir.filePath(QStringLiteral("ts.odb"));
    params.connectMode = cmSysDBA;
    params.joinConnectString();
    params.ok = true;

    QElapsedTimer clock;
    clock.start();
    {
        orv::access::Session s;
        s.setUserName(params.userName);
        s.setPassword(params.password);
        s.setServer(params.database);
        s.setConnectMode(orv::access::ConnectMode::SysDba);
        s.setCreateIfMissing(true);
        s.connect();
        run(s, QStringLiteral("create user bench identified by Bench_pw1"));
        for (int t = 0; t < spaces; ++t) {
            // For t = 0 and two files this builds: `create tablespace ts0 datafile 'ts0_0.dbf'
            // size 100M, 'ts0_1.dbf' size 100M autoextend on`; odd-numbered files get autoextend.
            QString sql = QStringLiteral("create tablespace ts%1 datafile ").arg(t);
            for (int f = 0; f < filesEach; ++f)
                sql += QStringLiteral("%1'ts%2_%3.dbf' size 100M%4")
                           .arg(f ? QStringLiteral(", ") : QString())
                           .arg(t)
                           .arg(f)
                           .arg(f % 2 ? QStringLiteral(" autoextend on") : QString());
            run(s, sql);
        }
        // Tables go round-robin over the tablespaces (table i into ts(i % spaces)), so the
        // defaults give 500 per tablespace; the primary key adds an index segment per table, hence
        // the tables * 2 printed below.
        for (int i = 0; i < tables; ++i)
            run(s, QStringLiteral("create table bench.t%1 (id number primary key, v varchar2(20)) "
                                  "tablespace ts%2")
                       .arg(i)
                       .arg(i % spaces));
        s.commit();
    }
    // This `ms(clock)` covers everything since `clock.start()`, the whole setup included.
    std::printf("setup: %d tablespaces, %d files, %d segments in %.0f ms\n", spaces,
                spaces * filesEach, tables * 2, ms(clock));

    TOrabase db(params);
    std::printf("connect: %.1f ms\n", ms(clock));
    TStorageForm window(&db);
    std::printf("open window (LoadTablespaces, list): %.1f ms\n", ms(clock));
    // Three rounds, so a cost paid only the first time shows as the difference between round 1 and
    // the others.
    for (int round = 0; round < 3; ++round) {
        // Restarting here keeps the previous round's printing out of this round's times.
        clock.restart();
        db.Tablespaces()->LoadTablespaces();
        const double load = ms(clock);
        // The file list is queried directly, apart from the query the information page makes for
        // itself, so the query's share of the page time can be read off.
        const QList<TFileSpace> files = LoadTablespaceFiles(&db, QStringLiteral("TS0"));
        const double query = ms(clock);
        window.showInformation(QStringLiteral("TS0"));
        const double page = ms(clock);
        std::printf("round %d: LoadTablespaces %.1f ms, file query (%lld files) %.1f ms, "
                    "information page (query, texts, chart, fields) %.1f ms\n",
                    round + 1, load, static_cast<long long>(files.size()), query, page);
    }
    return 0;
}
