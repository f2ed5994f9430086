// The SQL editor's speed and memory, measured on a real editor window over an embedded database.
// Prints figures and ratios; asserts nothing.
//   bench_editor [big_rows] [all_rows]   (defaults 10000000 and 1000000)
//
// 1. Fast fetch: time until the first 25 rows of a big table show, against a 100-row table.
// 2. Fetch all rows of five columns into the grid's model, against reading the same file through
//    the sqlite3 C API; resident memory growth against the raw size of the data.
// 3. Cancel: from the clock tick that carries the cancel to the end of a large cross join.
// 4. The longest gap between event-loop turns while a statement runs and while the grid fetches.
#include "core/appsettings.h"
#include "core/databaselist.h"
#include "core/settings/settingsstore.h"
#include "core/testing/scripteddialogs.h"
#include "editor/editframe.h"
#include "editor/editorform.h"
#include "editor/resultmodel.h"
#include "orv/access/query.h"
#include "orv/access/session.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <Qsci/qsciscintilla.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("Bench_pw1");

// Heap bytes in use: what the rows held by the model cost, whatever the allocator keeps mapped.
double heapMiB() {
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

double residentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void exec(orv::access::Session& s, const QString& sql) {
    orv::access::Query q(&s);
    q.setSql(sql);
    q.execute();
}

QString storageOf(orv::access::Session& s, const QString& table) {
    orv::access::Query q(&s);
    q.setSql("select object_id from user_objects where object_name = '" + table + "'");
    q.open();
    return "T" + QString::number(q.asInteger(0));
}

// Fills a table straight in the file with a recursive CTE: quick for millions of rows.
bool fill(const QString& file, const QString& storage, long rows, const char* select) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) return false;
    sqlite3_busy_timeout(db, 10000);
    const QString sql = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                       "FROM c WHERE x < %1) INSERT INTO \"%2\" %3")
                            .arg(rows)
                            .arg(storage, QLatin1String(select));
    char* error = nullptr;
    const bool ok =
        sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok) std::printf("fill failed: %s\n", error ? error : "?");
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

// Runs the frame's text and spins the event loop until the run has finished. Returns the
// milliseconds taken and, through maxGap, the longest gap between two event-loop turns.
qint64 runAndWait(TEditFrameF* frame, const QString& text, qint64* maxGap = nullptr,
                  const std::function<void(qint64)>& during = {}) {
    frame->reQuerySQL->setText(text);
    bool done = false;
    auto c = QObject::connect(frame, &TEditFrameF::runFinished, [&done] { done = true; });
    QElapsedTimer clock, turn;
    clock.start();
    frame->tbRunQueryClick();
    turn.start();
    qint64 gap = 0;
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        gap = std::max(gap, turn.restart());
        if (during) during(clock.elapsed());
    }
    QObject::disconnect(c);
    if (maxGap) *maxGap = gap;
    return clock.elapsed();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const long bigRows = argc > 1 ? std::atol(argv[1]) : 10000000;
    const long allRows = argc > 2 ? std::atol(argv[2]) : 1000000;
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    orv::settings::setStoreFile(dir.filePath("settings.ini"));
    const QString file = dir.filePath("bench.odb");
    const QString server = "embedded:" + file;
    ScriptedDialogs dialogs;
    AppSettings().KeepHistory = false;

    QElapsedTimer setup;
    setup.start();
    try {
        orv::access::Session sys;
        sys.setUserName("SYS");
        sys.setPassword(kPassword);
        sys.setServer(server);
        sys.setConnectMode(orv::access::ConnectMode::SysDba);
        sys.setCreateIfMissing(true);
        sys.connect();
        exec(sys, "create user app identified by " + kPassword);
        exec(sys, "grant connect, resource to app");
        sys.commit();
        sys.disconnect();
        orv::access::Session app;
        app.setUserName("app");
        app.setPassword(kPassword);
        app.setServer(server);
        app.connect();
        exec(app, "create table small (id number, name varchar2(40))");
        exec(app, "create table big (id number, name varchar2(40))");
        exec(app, "create table five (id number, name varchar2(40), amount number, "
                  "code varchar2(10), created date)");
        app.commit();
        const QString small = storageOf(app, "SMALL"), big = storageOf(app, "BIG"),
                      five = storageOf(app, "FIVE");
        app.disconnect();
        if (!fill(file, small, 100, "SELECT x, 'name ' || x FROM c") ||
            !fill(file, big, bigRows, "SELECT x, 'name ' || x FROM c") ||
            !fill(file, five, allRows,
                  "SELECT x, 'name number ' || x, (x % 1000) + 0.25, 'C' || (x % 97), "
                  "printf('2020-%02d-%02d 12:00:00', 1 + x % 12, 1 + x % 28) FROM c"))
            return 1;
        std::printf("setup: %ld + %ld rows in %.1f s\n", bigRows, allRows,
                    setup.elapsed() / 1000.0);

        DatabaseList list;
        TConnectResult p;
        p.userName = "app";
        p.password = kPassword;
        p.database = server;
        p.joinConnectString();
        p.ok = true;
        if (!list.openDatabase(p)) return 1;

        auto form = std::make_unique<TEditorForm>();
        form->resize(1000, 700);
        form->show();
        TEditFrameF* frame = form->EditorFrame;

        // 1. Fast fetch: the two tables in turn, five times each; the medians are compared,
        // so a moment of load on the shared machine does not decide the ratio.
        runAndWait(frame, "select * from small"); // warm up: first connect, caches
        std::vector<qint64> smallRuns, bigRuns;
        for (int i = 0; i < 5; ++i) {
            smallRuns.push_back(runAndWait(frame, "select * from small"));
            bigRuns.push_back(runAndWait(frame, "select * from big"));
        }
        auto median = [](std::vector<qint64> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const qint64 smallMs = median(smallRuns), bigMs = median(bigRuns);
        std::printf("fast fetch, first 25 rows (median of 5): 100-row table %lld ms, %ld-row "
                    "table %lld ms (ratio %.2f)\n",
                    smallMs, bigRows, bigMs, smallMs ? double(bigMs) / double(smallMs) : 0.0);

        // 2. Fetch all into the grid's model against the sqlite3 C API on the same file.
        // Unticking fast fetch opens the current query again with every row: make it a tiny one.
        runAndWait(frame, "select 1 from dual");
        dialogs.answerYesNo(true);
        frame->cbFetchOnly->setChecked(false);
        while (frame->isRunning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        malloc_trim(0);
        const double before = residentMiB(), heapBefore = heapMiB();
        qint64 gapFetchAll = 0;
        const qint64 allMs = runAndWait(frame, "select * from five", &gapFetchAll);
        const double after = residentMiB(), heapAfter = heapMiB();
        const int fetched = frame->ResultModel->rowCount();
        double rawBytes = 0;
        qint64 apiMs = 0;
        {
            sqlite3* db = nullptr;
            sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_stmt* st = nullptr;
            QElapsedTimer clock;
            clock.start();
            sqlite3_prepare_v2(db, ("SELECT * FROM \"" + five + "\"").toUtf8().constData(), -1, &st,
                               nullptr);
            long n = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < 5; ++c) {
                    if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                        rawBytes += sqlite3_column_bytes(st, c);
                    else if (sqlite3_column_type(st, c) != SQLITE_NULL)
                        rawBytes += 8;
                    (void)sqlite3_column_text(st, c);
                }
                ++n;
            }
            apiMs = clock.elapsed();
            sqlite3_finalize(st);
            sqlite3_close(db);
        }
        const double gridRate = allMs ? fetched * 1000.0 / double(allMs) : 0;
        const double apiRate = apiMs ? allRows * 1000.0 / double(apiMs) : 0;
        std::printf("fetch all %d rows x 5 columns: grid model %lld ms (%.0f rows/s), sqlite3 C "
                    "API %lld ms (%.0f rows/s), ratio %.2f\n",
                    fetched, allMs, gridRate, apiMs, apiRate, apiRate ? gridRate / apiRate : 0.0);
        const double raw = rawBytes / (1024.0 * 1024.0);
        std::printf("memory for %.1f MiB of raw data: heap +%.1f MiB (ratio %.2f), resident "
                    "+%.1f MiB (ratio %.2f)\n",
                    raw, heapAfter - heapBefore, raw ? (heapAfter - heapBefore) / raw : 0.0,
                    after - before, raw ? (after - before) / raw : 0.0);
        std::printf("longest event-loop gap while fetching all: %lld ms\n", gapFetchAll);
        frame->cbFetchOnly->setChecked(true);
        runAndWait(frame, "select 1 from dual");

        // 3 and 4. A large cross join: event-loop gaps while it runs, then cancel at a tick.
        qint64 tickAt = -1, cancelGap = 0;
        QElapsedTimer sinceStart;
        auto tickWatch = QObject::connect(frame->QueryTimer, &QTimer::timeout, [&] {
            // connected after the frame's own handler: the cancel has just been sent
            if (tickAt < 0 && !frame->FCancelRequested && sinceStart.isValid() &&
                sinceStart.elapsed() > 0)
                tickAt = sinceStart.elapsed();
        });
        bool asked = false;
        const qint64 total =
            runAndWait(frame, "select count(*) from big a, big b", &cancelGap, [&](qint64 elapsed) {
                if (!asked && elapsed > 2000) {
                    asked = true;
                    frame->FCancelRequested = true;
                    sinceStart.start();
                }
            });
        QObject::disconnect(tickWatch);
        const qint64 cancelMs = sinceStart.isValid() ? sinceStart.elapsed() - tickAt : -1;
        std::printf("cross join: ran %lld ms; ended %lld ms after the tick that cancelled it\n",
                    total, cancelMs);
        std::printf("longest event-loop gap while the statement ran: %lld ms\n", cancelGap);

        // Grid fetch of a slow batch on its worker: the event loop keeps turning.
        frame->seFetchRows->setValue(25);
        // The first 25 rows lie at the start of the table, the next one at its very end.
        runAndWait(frame,
                   QStringLiteral("select id from big where id <= 25 or id = %1").arg(bigRows));
        TQueryModel* model = frame->ResultModel;
        QElapsedTimer turn, fetchClock;
        qint64 fetchGap = 0;
        fetchClock.start();
        model->fetchMore(QModelIndex());
        turn.start();
        while (model->isFetching()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            fetchGap = std::max(fetchGap, turn.restart());
        }
        std::printf("grid fetch of a slow batch: %lld ms, longest event-loop gap %lld ms\n",
                    fetchClock.elapsed(), fetchGap);
        form.reset();
    } catch (const orv::access::DatabaseError& e) {
        std::printf("failed: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
