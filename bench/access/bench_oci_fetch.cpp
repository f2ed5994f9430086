// Rows per second read through the client-library driver (over the tests' client library, which
// runs the embedded engine) against the embedded driver on the same file, printed side by side,
// and the time from a break to the end of a running statement. Asserts nothing.
//   bench_oci_fetch [rows]   (default 1000000 rows of five columns)
#include "orv/access/error.h"
#include "orv/access/oracleclient.h"
#include "orv/access/query.h"
#include "orv/access/session.h"
#include "orv/engine/engine.h"
#include "common/fetch5.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using Clock = std::chrono::steady_clock;
using namespace orv::access;

namespace {

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Reads every row as the SQL editor does; returns the seconds taken.
double readAll(Session& session, long* rows) {
    Query q(&session);
    q.setSql(QStringLiteral("select id, name, amount, created, note from fetch5"));
    q.setFetchAll(false);
    q.setFetchRows(500);
    q.setForwardOnly(true);
    const auto t0 = Clock::now();
    q.open();
    qint64 sum = 0;
    for (; !q.eof(); q.next()) {
        ++*rows;
        sum += q.asInteger(0);
        (void)q.value(1);
        (void)q.value(2);
        (void)q.value(3);
        (void)q.value(4);
    }
    const double t = seconds(t0);
    if (sum < 0) std::printf("(overflow)\n");
    return t;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bench.odb"));
    try {
        const auto t0 = Clock::now();
        orv::bench::fillFetch5(file.toStdString(), rows);
        std::printf("filled %ld rows in %.2f s\n", rows, seconds(t0));
    } catch (const orv::engine::OraError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    qputenv("ORV_TESTCLIENT_DATA", QFile::encodeName(dir.path()));
    setClientFolder(OracleHome::Default, QStringLiteral(ORV_TESTCLIENT_DIR));
    try {
        Session embedded, client;
        embedded.setConnectString(QStringLiteral("system/Bench_pw1@embedded:") + file);
        embedded.connect();
        client.setConnectString(QStringLiteral("system/Bench_pw1@localhost:1521/bench"));
        client.connect();

        long embeddedRows = 0, clientRows = 0;
        const double embeddedTime = readAll(embedded, &embeddedRows);
        const double clientTime = readAll(client, &clientRows);
        std::printf("embedded driver: %ld rows in %.3f s (%.0f rows/s)\n", embeddedRows,
                    embeddedTime, embeddedRows / embeddedTime);
        std::printf("client driver:   %ld rows in %.3f s (%.0f rows/s)\n", clientRows, clientTime,
                    clientRows / clientTime);
        std::printf("client driver rows/s as a share of the embedded driver's: %.2f "
                    "(goal: at least 0.50)\n",
                    embeddedTime / clientTime);

        // A break while a long statement runs: time from the break to the error.
        Query q(&client);
        q.setSql(QStringLiteral("select count(*) from dual connect by level <= 2000000000"));
        std::atomic<bool> over = false;
        Clock::time_point brokeAt;
        std::thread breaker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            brokeAt = Clock::now();
            client.breakExecution();
            while (!over) // should the first break have come before the statement ran
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        int code = 0;
        try {
            q.open();
        } catch (const DatabaseError& e) {
            code = e.code();
        }
        const auto endedAt = Clock::now();
        over = true;
        breaker.join();
        const double latency = std::chrono::duration<double>(endedAt - brokeAt).count() * 1000;
        std::printf("break: ORA-%05d %.1f ms after the break (goal: within 200 ms)\n", code,
                    latency);
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
