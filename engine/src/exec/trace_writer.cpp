#include "exec/trace_writer.h"

#include "runtime/values.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <map>
#include <mutex>

namespace orv::engine {

namespace {

// "2026-12-13 16:53:57.123", the form of the trace's *** lines.
std::string stamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                             now.time_since_epoch())
                             .count() %
                         1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[64];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d.%03ld", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return b;
}

// The server's command numbers (oct=) of the statement kinds.
int commandOf(StatementKind k) {
    switch (k) {
    case StatementKind::Select:
        return 3;
    case StatementKind::Insert:
        return 2;
    case StatementKind::Update:
        return 6;
    case StatementKind::Delete:
        return 7;
    case StatementKind::Merge:
        return 189;
    case StatementKind::PlSql:
        return 47;
    case StatementKind::Commit:
        return 44;
    case StatementKind::Rollback:
        return 45;
    case StatementKind::Session:
        return 42;
    default:
        return 0;
    }
}

std::string figures(const CallFigures& f) {
    return "c=" + std::to_string(f.cpu) + ",e=" + std::to_string(f.elapsed) +
           ",p=" + std::to_string(f.disk) + ",cr=" + std::to_string(f.query) +
           ",cu=" + std::to_string(f.current) + ",mis=" + (f.miss ? "1" : "0") +
           ",r=" + std::to_string(f.rows);
}

// Sessions of one process share its trace file: the writer of each file's last lines, so that a
// change of writer is marked with the session's id as the server marks it.
std::mutex& filesMutex() {
    static std::mutex m;
    return m;
}
std::map<std::string, const TraceWriter*>& lastWriter() {
    static std::map<std::string, const TraceWriter*> m;
    return m;
}

} // namespace

std::int64_t traceClock() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::uint32_t textHash(const std::string& sql) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : sql) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

TraceWriter::TraceWriter(const Identity& who) : sid_(who.sid), serial_(who.serial) {
    std::lock_guard<std::mutex> g(filesMutex());
    path_ = who.folder + "/" + who.instance + "_ora_" + std::to_string(::getpid()) + ".trc";
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW,
                          0600);
    if (fd < 0)
        throw OraError(1031, "insufficient privileges"); // the dump folder cannot be written
    struct stat st {};
    ::fstat(fd, &st);
    file_ = ::fdopen(fd, "a");
    if (!file_) {
        ::close(fd);
        throw OraError(1031, "insufficient privileges");
    }
    if (st.st_size == 0) {
        utsname u{};
        ::uname(&u);
        line(path_);
        line("Oracle Database " + who.version + " - Embedded Edition");
        line("ORACLE_HOME = " + who.folder);
        line(std::string("System name:\t") + u.sysname);
        line("Node name:\t" + who.host);
        line(std::string("Release:\t") + u.release);
        line(std::string("Version:\t") + u.version);
        line(std::string("Machine:\t") + u.machine);
        line("Instance name: " + who.instance);
        line("Redo thread mounted by this instance: 1");
        line("Oracle process number: " + std::to_string(who.sid + 1));
        line("Unix process pid: " + std::to_string(::getpid()) + ", image: " + who.image);
        line("");
    }
    const std::string now = stamp();
    line("");
    line("*** " + now);
    line("*** SERVICE NAME:(SYS$USERS) " + now);
    line("*** SESSION ID:(" + std::to_string(who.sid) + "." + std::to_string(who.serial) + ") " +
         now);
    lastWriter()[path_] = this;
    std::fflush(file_);
}

TraceWriter::~TraceWriter() {
    std::lock_guard<std::mutex> g(filesMutex());
    auto it = lastWriter().find(path_);
    if (it != lastWriter().end() && it->second == this) lastWriter().erase(it);
    if (file_) std::fclose(file_);
}

std::unique_lock<std::mutex> TraceWriter::take() {
    std::unique_lock<std::mutex> g(filesMutex());
    const TraceWriter*& last = lastWriter()[path_];
    if (last != this) {
        line("");
        line("*** SESSION ID:(" + std::to_string(sid_) + "." + std::to_string(serial_) + ") " +
             stamp());
        last = this;
    }
    return g;
}

void TraceWriter::line(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fputc('\n', file_);
}

void TraceWriter::parsing(int cursor, const std::string& sql, int dep, int uid,
                          StatementKind kind) {
    auto held = take();
    char ad[16];
    std::snprintf(ad, sizeof ad, "%08x", textHash(sql) ^ 0x2d0e0000u);
    line("=====================");
    line("PARSING IN CURSOR #" + std::to_string(cursor) + " len=" + std::to_string(sql.size()) +
         " dep=" + std::to_string(dep) + " uid=" + std::to_string(uid) +
         " oct=" + std::to_string(commandOf(kind)) + " lid=" + std::to_string(uid) +
         " tim=" + std::to_string(traceClock()) + " hv=" + std::to_string(textHash(sql)) +
         " ad='" + ad + "'");
    line(sql);
    line("END OF STMT");
    std::fflush(file_);
}

void TraceWriter::call(TraceCall which, int cursor, const CallFigures& f, int dep) {
    auto held = take();
    static const char* const names[] = {"PARSE", "EXEC", "FETCH"};
    line(std::string(names[int(which)]) + " #" + std::to_string(cursor) + ":" + figures(f) +
         ",dep=" + std::to_string(dep) + ",og=1,tim=" + std::to_string(traceClock()));
    std::fflush(file_);
}

void TraceWriter::bindValues(int cursor, const std::vector<Value>& values) {
    auto held = take();
    line("BINDS #" + std::to_string(cursor) + ":");
    for (size_t i = 0; i < values.size(); ++i) {
        const Value& v = values[i];
        std::string text;
        int type = 1, size = 2000;
        switch (v.v.index()) {
        case 1:
            type = 2, size = 22;
            text = std::to_string(std::get<1>(v.v));
            break;
        case 2:
            type = 2, size = 22;
            text = numberToText(std::get<2>(v.v));
            break;
        case 3:
            text = "\"" + std::get<3>(v.v) + "\"";
            break;
        case 4:
            type = 12, size = 7;
            text = "\"" + formatDate(std::get<4>(v.v), "MM/DD/YYYY HH24:MI:SS") + "\"";
            break;
        case 5:
            type = 23;
            text = "<" + std::to_string(std::get<5>(v.v).size()) + " bytes>";
            break;
        default:
            break;
        }
        char head[160];
        std::snprintf(head, sizeof head, " Bind#%zu\n  oacdty=%02d mxl=%d(%d) mxlc=00 mal=00 scl=00 "
                                         "pre=00\n  oacflg=03 fl2=1000000 frm=01 csi=873 siz=%d "
                                         "off=0\n  kxsbbbfp=00000000  bln=%d  avl=%02zu  flg=05",
                      i, type, size, size, size, size, v.isNull() ? size_t(0) : text.size());
        line(head);
        if (!v.isNull()) line("  value=" + text);
    }
    std::fflush(file_);
}

void TraceWriter::wait(int cursor, const char* event, std::int64_t elapsedMicros) {
    auto held = take();
    line("WAIT #" + std::to_string(cursor) + ": nam='" + event + "' ela= " +
         std::to_string(elapsedMicros) + " driver id=1650815232 #bytes=1 p3=0 obj#=-1 tim=" +
         std::to_string(traceClock()));
    std::fflush(file_);
}

void TraceWriter::stats(int cursor, const std::vector<TraceStat>& rows, const CallFigures& total) {
    auto held = take();
    for (const TraceStat& r : rows) {
        // the figures measured belong to the statement as a whole, so to its first row source
        const bool top = r.parent == 0;
        line("STAT #" + std::to_string(cursor) + " id=" + std::to_string(r.id) +
             " cnt=" + std::to_string(r.count) + " pid=" + std::to_string(r.parent) +
             " pos=" + std::to_string(r.position) + " obj=0 op='" + r.operation + " (cr=" +
             std::to_string(top ? total.query : 0) + " pr=" + std::to_string(top ? total.disk : 0) +
             " pw=0 time=" + std::to_string(top ? total.elapsed : 0) + " us)'");
    }
    std::fflush(file_);
}

void TraceWriter::transactionEnd(bool rollback) {
    auto held = take();
    line(std::string("XCTEND rlbk=") + (rollback ? "1" : "0") + ", rd_only=0");
    std::fflush(file_);
}

} // namespace orv::engine
