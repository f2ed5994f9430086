// Fetch throughput of the access layer on an embedded database against the sqlite3 C API reading
// the same table from the same file, printed side by side. Asserts nothing.
//   bench_access_fetch [rows]   (default 1000000 rows of five columns)
#include "orv/access/query.h"
#include "orv/access/session.h"
#include "orv/engine/engine.h"
#include "common/fetch5.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

using Clock = std::chrono::steady_clock;

namespace {

// Wall time since the given point on the steady clock, as fractional seconds.
double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A missing argument gives 1,000,000 rows; a non-numeric one gives 0 through std::atol.
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("fetch.odb")).toStdString();
    std::string table;
    try {
        // fill through the engine in one transaction
        auto t0 = Clock::now();
        // The returned engine session is used below to look up the storage name of the filled
        // table.
        auto s = orv::bench::fillFetch5(path, rows);
        std::printf("filled %ld rows in %.2f s\n", rows, seconds(t0));
        auto id = s->prepare("select object_id from user_objects where object_name = 'FETCH5'");
        id->execute();
        id->fetch();
        // The storage table is named T followed by the object id, so an id of 73 gives T73; the
        // sqlite3 read below goes straight to that table.
        table = "T" + std::to_string(std::get<std::int64_t>(id->value(0).v));
    } catch (const orv::engine::OraError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    // the sqlite3 C API: what the sqlite3 shell does to read the table
    double rawTime = 0;
    long rawRows = 0;
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        // The storage name is quoted as an identifier, since it is read directly rather than
        // through the access layer's names.
        const std::string sql = "SELECT ID, NAME, AMOUNT, CREATED, NOTE FROM \"" + table + "\"";
        auto t0 = Clock::now();
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        // Sums each ID's value and the text lengths of the other four columns; the total feeds
        // only the no-data message.
        size_t bytes = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++rawRows;
            bytes += size_t(sqlite3_column_int64(st, 0));
            for (int c = 1; c < 5; ++c) {
                (void)sqlite3_column_text(st, c);
                bytes += size_t(sqlite3_column_bytes(st, c));
            }
        }
        rawTime = seconds(t0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        if (bytes == 0) std::printf("(no data)\n");
    }

    // the access layer, as the SQL editor and orvistor-sql read a result
    double accessTime = 0;
    long accessRows = 0;
    try {
        orv::access::Session session;
        session.setUserName(QStringLiteral("system"));
        session.setPassword(QStringLiteral("Bench_pw1"));
        session.setServer(QStringLiteral("embedded:") + QString::fromStdString(path));
        session.connect();
        orv::access::Query q(&session);
        q.setSql(QStringLiteral("select id, name, amount, created, note from fetch5"));
        // Rows come in batches of 500 rather than all at open, so the default million rows take
        // 2,000 batches.
        q.setFetchAll(false);
        q.setFetchRows(500);
        auto t0 = Clock::now();
        q.open();
        qint64 sum = 0;
        for (; !q.eof(); q.next()) {
            ++accessRows;
            // The sum of IDs feeds only the overflow message; the other four values are read and
            // discarded.
            sum += q.asInteger(0);
            (void)q.value(1);
            (void)q.value(2);
            (void)q.value(3);
            (void)q.value(4);
        }
        accessTime = seconds(t0);
        if (sum < 0) std::printf("(overflow)\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "access layer: %s\n", e.what());
        return 1;
    }

    std::printf("sqlite3 C API: %ld rows in %.3f s (%.0f rows/s)\n", rawRows, rawTime,
                rawRows / rawTime);
    std::printf("access layer:  %ld rows in %.3f s (%.0f rows/s)\n", accessRows, accessTime,
                accessRows / accessTime);
    // When both sides read the same rows, raw time over access time equals the access layer's rate
    // as a share of sqlite3's: 0.4 s against 0.8 s prints 0.50.
    std::printf("access layer rows/s as a share of sqlite3: %.2f (goal: at least 0.50)\n",
                rawTime / accessTime);
    return 0;
}
