// Exports a table of many rows to delimited text the way "Export Data to text" does, and the
// same rows with `sqlite3 -csv` on the same database file. Prints rows per second side by side,
// their ratio, and the resident memory before, during and after the export; asserts nothing.
//   bench_export [rows]          (default 1000000; needs the sqlite3 shell on the PATH)
#include "datamove/exportsource.h"
#include "datamove/exportwriter.h"
#include "orv/access/session.h"
#include "orv/engine/engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace orv;

namespace {

// Resident set size in MiB from /proc (0 where there is none). Asked after every slice, so it
// reads one short line with one call: the probe must not weigh in the export's time.
double rssMiB() {
    static const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    static const long page = ::sysconf(_SC_PAGESIZE);
    char buf[128];
    const ssize_t n = fd < 0 ? -1 : ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0) return 0;
    buf[n] = 0;
    unsigned long size = 0, resident = 0;
    if (std::sscanf(buf, "%lu %lu", &size, &resident) != 2) return 0;
    return double(resident) * double(page) / (1024.0 * 1024.0);
}

// Processor seconds of this process, and of the children it waited for.
double cpuOf(int who) {
    rusage u{};
    ::getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
    QTemporaryDir dir;
    const std::string path = dir.filePath("bench.odb").toStdString();
    std::string table;
    try {
        engine::OpenOptions o;
        o.path = path;
        o.createIfMissing = true;
        auto s = engine::Session::open(o, "system", "Bench_pw1", engine::ConnectMode::Normal);
        s->prepare("create table bench (id number(10), name varchar2(40), amount number(12,2), "
                   "note varchar2(40))")
            ->execute();
        auto ins = s->prepare("insert into bench values (:1, :2, :3, :4)");
        QElapsedTimer t;
        t.start();
        for (long i = 0; i < rows; ++i) {
            ins->bind(1, engine::Value(std::int64_t(i)));
            ins->bind(2, engine::Value("name number " + std::to_string(i)));
            ins->bind(3, engine::Value(double(i % 1000) + 0.25));
            ins->bind(4, engine::Value(i % 7 == 0 ? std::string("with; delimiter")
                                                  : std::string("plain")));
            ins->execute();
        }
        s->commit();
        std::printf("loaded %ld rows in %.1f s\n", rows, t.elapsed() / 1000.0);
        auto id = s->prepare("select object_id from user_objects where object_name = 'BENCH'");
        id->execute();
        id->fetch();
        table = "T" + std::to_string(std::get<std::int64_t>(id->value(0).v));
    } catch (const engine::OraError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    // The export, as the dialog streams it.
    access::Session session;
    session.setUserName(QStringLiteral("system"));
    session.setPassword(QStringLiteral("Bench_pw1"));
    session.setServer(QStringLiteral("embedded:") + QString::fromStdString(path));
    try {
        session.connect();
    } catch (const access::DatabaseError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    // Reading alone (first, so the file is in the cache for every reader), to tell the
    // database's share from the text's.
    double readSeconds = 0;
    try {
        auto source = datamove::TExportSource::fromStatement(
            &session, QStringLiteral("select id, name, amount, note from bench"));
        QElapsedTimer t;
        t.start();
        source->start();
        datamove::TExportRow values;
        while (source->nextRow(values)) {
        }
        readSeconds = t.elapsed() / 1000.0;
    } catch (const access::DatabaseError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }

    double ourSeconds = 0, ourCpu = 0;
    long ourRows = 0;
    qint64 ourBytes = 0;
    const double rssBefore = rssMiB();
    double rssPeak = rssBefore;
    double rssAtTenth = 0;
    try {
        auto source = datamove::TExportSource::fromStatement(
            &session, QStringLiteral("select id, name, amount, note from bench"));
        QFile out(dir.filePath("export.txt"));
        if (!out.open(QIODevice::WriteOnly)) return 1;
        QElapsedTimer t;
        t.start();
        const double c0 = cpuOf(RUSAGE_SELF);
        datamove::TExportOptions options; // ";" and "\"", as the dialog's defaults
        datamove::TExportWriter writer(*source, out, options);
        while (writer.writeSlice()) {
            const double rss = rssMiB();
            rssPeak = std::max(rssPeak, rss);
            if (rssAtTenth == 0 && writer.rows() >= rows / 10) rssAtTenth = rss;
        }
        out.close();
        ourSeconds = t.elapsed() / 1000.0;
        ourCpu = cpuOf(RUSAGE_SELF) - c0;
        ourRows = writer.rows();
        ourBytes = QFileInfo(out.fileName()).size();
        source->finish();
    } catch (const access::DatabaseError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    const double rssAfter = rssMiB();

    // The sqlite3 shell on the same file and rows.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    double shellSeconds = 0, shellCpu = 0;
    qint64 shellBytes = 0;
    if (!shell.isEmpty()) {
        QProcess p;
        p.setStandardOutputFile(dir.filePath("shell.csv"));
        QElapsedTimer t;
        t.start();
        const double c0 = cpuOf(RUSAGE_CHILDREN);
        p.start(shell, {QStringLiteral("-csv"), QString::fromStdString(path),
                        QStringLiteral("SELECT ID, NAME, AMOUNT, NOTE FROM \"%1\"")
                            .arg(QString::fromStdString(table))});
        p.waitForFinished(-1);
        shellSeconds = t.elapsed() / 1000.0;
        shellCpu = cpuOf(RUSAGE_CHILDREN) - c0;
        shellBytes = QFileInfo(dir.filePath("shell.csv")).size();
    }

    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("load average %.1f %.1f %.1f\n", load[0], load[1], load[2]);
    std::printf("export:     %ld rows in %.3f s (%.0f rows/s), %lld bytes, processor %.3f s\n",
                ourRows, ourSeconds, ourRows / ourSeconds, static_cast<long long>(ourBytes),
                ourCpu);
    std::printf("  of which reading the rows as text: %.3f s (%.0f%%)\n", readSeconds,
                100.0 * readSeconds / ourSeconds);
    if (shellSeconds > 0) {
        std::printf("sqlite3 -csv: %ld rows in %.3f s (%.0f rows/s), %lld bytes, processor %.3f s\n",
                    rows, shellSeconds, rows / shellSeconds, static_cast<long long>(shellBytes),
                    shellCpu);
        std::printf("export rows/s as share of sqlite3 -csv: %.0f%% (goal: at least 100%%); "
                    "by processor time %.0f%%\n",
                    100.0 * (ourRows / ourSeconds) / (rows / shellSeconds),
                    100.0 * shellCpu / ourCpu);
    } else {
        std::printf("sqlite3 shell not found: no comparison\n");
    }
    std::printf("resident memory MiB: before %.1f, at 10%% of rows %.1f, peak %.1f, after %.1f "
                "(peak - at 10%%: %.1f)\n",
                rssBefore, rssAtTenth, rssPeak, rssAfter, rssPeak - rssAtTenth);
    return 0;
}
