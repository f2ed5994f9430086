// Composes the CREATE TABLE text (with storage and constraints) of every table of a schema of
// many tables in an embedded database made for the run, and prints tables per second and the
// share of the time spent waiting for the dictionary versus composing the text. Asserts nothing.
//   bench_table_ddl [tables]   (default 1000)
#include "common/benchclock.h"
#include "common/benchschema.h"
#include "common/consoledialogs.h"
#include "core/dialogs.h"
#include "core/managers/tables.h"
#include "core/orabase.h"
#include "orv/access/error.h"
#include "orv/access/query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int tables = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    ConsoleDialogs console;
    setDialogs(&console);
    const QString server = QStringLiteral("embedded:") + dir.filePath(QStringLiteral("ddl.odb"));
    const QString password = QStringLiteral("Bench_pw1");

    try {
        orv::access::Session sys;
        openBenchDatabase(sys, server, password);
        QElapsedTimer clock;
        clock.start();
        // Eight columns of several types, a two-column primary key, a unique key, a check and,
        // from the second table on, a foreign key to the table before.
        for (int i = 0; i < tables; ++i) {
            QString sql =
                QStringLiteral("create table bench.t%1 (id number(10), part varchar2(8), "
                               "name varchar2(40) not null, amount number(12,2) default 0, "
                               "created date default sysdate, note clob, flag char(1), ")
                    .arg(i, 4, 10, QLatin1Char('0'));
            sql += i == 0 ? QStringLiteral("prev number(10), ")
                          : QStringLiteral("prev number(10), constraint t%1_fk foreign key (prev, "
                                           "part) references bench.t%2 (id, part), ")
                                .arg(i, 4, 10, QLatin1Char('0'))
                                .arg(i - 1, 4, 10, QLatin1Char('0'));
            sql += QStringLiteral("constraint t%1_pk primary key (id, part), constraint t%1_u "
                                  "unique (name), constraint t%1_ck check (amount >= 0))")
                       .arg(i, 4, 10, QLatin1Char('0'));
            run(sys, sql);
        }
        sys.commit();
        std::printf("schema: %d tables created in %.2f s\n", tables, clock.elapsed() / 1000.0);
    } catch (const orv::access::DatabaseError& e) {
        std::fprintf(stderr, "setup failed: %s\n", qPrintable(e.message()));
        return 1;
    }

    TConnectResult params;
    params.userName = QStringLiteral("SYS");
    params.password = password;
    params.database = server;
    params.connectMode = cmSysDBA;
    params.joinConnectString();
    params.ok = true;
    TOrabase db(params);
    if (!db.SuccessCreated()) return 1;

    QElapsedTimer clock;
    clock.start();
    db.Tables()->LoadTables(QStringLiteral("BENCH"));
    const double loadSeconds = clock.nsecsElapsed() / 1e9;
    TMarkedNames names;
    db.Tables()->TableNames(&names, QStringLiteral("BENCH"));

    qint64 dictionaryNs = 0, totalNs = 0, lines = 0;
    clock.restart();
    const std::clock_t cpuStart = std::clock();
    for (const TMarkedName& n : names) {
        lines += db.Tables()->GetTableDDL(QStringLiteral("BENCH"), n.name, true, true).size();
        const TDdlTimings t = db.Tables()->LastDdlTimings();
        dictionaryNs += t.dictionaryNs;
        totalNs += t.totalNs;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;
    // Processor time as well: on a loaded machine the elapsed time is mostly waiting for a core.
    const double cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    const double count = double(names.size());
    std::printf("load average %s\n", loadAverage().c_str());
    std::printf("table cache: %d tables loaded in %.3f s\n", int(names.size()), loadSeconds);
    std::printf("GetTableDDL: %d tables, %lld lines in %.2f s: %.1f tables/s (%.2f ms per table)\n",
                int(names.size()), lines, seconds, count / seconds, seconds * 1000.0 / count);
    if (cpuSeconds > 0)
        std::printf("  processor time %.2f s: %.1f tables per processor second\n", cpuSeconds,
                    count / cpuSeconds);
    if (totalNs > 0)
        std::printf("time share: dictionary queries %.1f%%, text assembly %.1f%%\n",
                    100.0 * double(dictionaryNs) / double(totalNs),
                    100.0 * double(totalNs - dictionaryNs) / double(totalNs));
    if (console.errors) std::printf("dictionary errors: %d\n", console.errors);

    // Each dictionary query on its own, over a sample of the tables, to show which one costs.
    const int sample = std::min<int>(int(names.size()), 50);
    const QString owner = QStringLiteral("BENCH");
    struct Probe {
        const char* what;
        QString sql;
    };
    const Probe probes[] = {
        {"columns", TOTables::DdlColumnsSql()},
        {"constraints", TOTables::DdlConstraintsSql()},
        {"partitions", TOTables::PartitionSql()},
        {"storage", TOTables::StorageDefaultsSql(false, true)},
    };
    for (const Probe& p : probes) {
        QElapsedTimer c;
        c.start();
        for (int i = 0; i < sample; ++i) {
            orv::access::Query q(&db);
            q.setSql(p.sql);
            q.setParam(QStringLiteral("powner"), owner);
            q.setParam(QStringLiteral("ptable"), names.at(i).name);
            try {
                q.open();
            } catch (const orv::access::DatabaseError& e) {
                std::printf("%s: %s\n", p.what, qPrintable(e.message()));
                break;
            }
        }
        std::printf("  %-12s %8.2f ms per table\n", p.what, c.nsecsElapsed() / 1e6 / sample);
    }
    setDialogs(nullptr);
    return 0;
}
