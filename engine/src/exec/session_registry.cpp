#include "exec/session_registry.h"

#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>

namespace orv::engine {

namespace {

struct Entry {
    SessionFacts facts;
    int serial = 0;
    bool killed = false;
    std::chrono::steady_clock::time_point since;
};

struct DbSessions {
    std::map<int, Entry> bySid;
    std::map<int, int> lastSerial; // serial numbers go on when a SID is used again
};

std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::map<std::string, DbSessions>& registry() {
    static std::map<std::string, DbSessions> r;
    return r;
}

constexpr int kFirstUserSid = 10;
const char* const kBackground[] = {"PMON", "SMON", "DBW0", "LGWR", "CKPT"};

std::string keyOf(sqlite3* db) {
    const char* f = sqlite3_db_filename(db, "main");
    return f ? f : "";
}

// Facts of this process, the same for all its sessions.
struct ProcessFacts {
    std::string osUser, terminal, program, pid;
};
const ProcessFacts& processFacts() {
    static const ProcessFacts f = [] {
        ProcessFacts p;
        if (const passwd* pw = getpwuid(getuid())) p.osUser = pw->pw_name;
        if (p.osUser.empty()) {
            const char* u = std::getenv("USER");
            p.osUser = u ? u : "unknown";
        }
        const char* tty = ttyname(0);
        p.terminal = tty ? tty : "unknown";
        if (p.terminal.rfind("/dev/", 0) == 0) p.terminal = p.terminal.substr(5);
        std::ifstream comm("/proc/self/comm");
        std::getline(comm, p.program);
        if (p.program.empty()) p.program = "orvistor";
        p.pid = std::to_string(::getpid());
        return p;
    }();
    return f;
}

void jsonString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            out += b;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

// A process's address in V$PROCESS.ADDR and V$SESSION.PADDR; the process number is unique.
std::string processAddress(int pid) {
    char b[32];
    std::snprintf(b, sizeof b, "%016llX", 0x000000007A6C0000ULL + 0x440ULL * unsigned(pid));
    return b;
}

void fSessions(sqlite3_context* c, int, sqlite3_value**) {
    const auto* ctx = static_cast<const SessionContext*>(sqlite3_user_data(c));
    const ProcessFacts& proc = processFacts();
    const auto now = std::chrono::steady_clock::now();
    std::string out = "[";
    bool first = true;
    auto row = [&](int sid, int serial, long long audsid, const std::string* user, int userId,
                   const std::string& schema, bool background, const std::string& name,
                   const std::string& logon, long long idleSeconds, bool active,
                   bool killed) {
        if (!first) out += ',';
        first = false;
        const int pid = sid + 1;
        out += "{\"sid\":" + std::to_string(sid) + ",\"serial\":" + std::to_string(serial) +
               ",\"audsid\":" + std::to_string(audsid) + ",\"pid\":" + std::to_string(pid) +
               ",\"user_id\":" + std::to_string(userId) + ",\"username\":";
        if (user)
            jsonString(out, *user);
        else
            out += "null";
        out += ",\"schema\":";
        jsonString(out, schema);
        out += ",\"status\":";
        jsonString(out, killed ? "KILLED" : active ? "ACTIVE" : "INACTIVE");
        out += ",\"type\":";
        jsonString(out, background ? "BACKGROUND" : "USER");
        out += ",\"program\":";
        jsonString(out, background ? "oracle@" + ctx->hostName + " (" + name + ")"
                                   : proc.program + "@" + ctx->hostName);
        out += ",\"pname\":";
        if (background)
            jsonString(out, name);
        else
            out += "null";
        out += ",\"logon\":";
        jsonString(out, logon);
        out += ",\"paddr\":";
        jsonString(out, processAddress(pid));
        out += ",\"osuser\":";
        jsonString(out, proc.osUser);
        out += ",\"machine\":";
        jsonString(out, ctx->hostName);
        out += ",\"terminal\":";
        jsonString(out, background ? std::string("UNKNOWN") : proc.terminal);
        out += ",\"spid\":";
        jsonString(out, proc.pid);
        out += ",\"command\":" + std::to_string(active && !background ? 3 : 0) +
               ",\"idle\":" + std::to_string(idleSeconds) + "}";
    };
    for (int i = 0; i < 5; ++i)
        row(i + 1, 1, 0, nullptr, 0, "SYS", true, kBackground[i], ctx->startupTime, 0, true,
            false);
    {
        std::lock_guard<std::mutex> g(lock());
        auto it = registry().find(keyOf(sqlite3_context_db_handle(c)));
        if (it != registry().end())
            for (const auto& [sid, e] : it->second.bySid) {
                const bool me = e.facts.audsid == ctx->sessionId && !e.killed;
                const auto idle =
                    std::chrono::duration_cast<std::chrono::seconds>(now - e.since).count();
                row(sid, e.serial, e.facts.audsid, &e.facts.user, e.facts.userId, e.facts.schema,
                    false, "", e.facts.logonTime, me ? 0 : idle, me, e.killed);
            }
    }
    out += ']';
    sqlite3_result_text(c, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

} // namespace

SessionRegistration::SessionRegistration(sqlite3* db, const SessionFacts& facts)
    : key_(keyOf(db)) {
    std::lock_guard<std::mutex> g(lock());
    DbSessions& d = registry()[key_];
    int sid = kFirstUserSid;
    while (d.bySid.count(sid))
        ++sid;
    sid_ = sid;
    serial_ = ++d.lastSerial[sid];
    Entry e;
    e.facts = facts;
    e.serial = serial_;
    e.since = std::chrono::steady_clock::now();
    d.bySid.emplace(sid, std::move(e));
}

SessionRegistration::~SessionRegistration() {
    std::lock_guard<std::mutex> g(lock());
    auto it = registry().find(key_);
    if (it == registry().end()) return;
    it->second.bySid.erase(sid_);
    // the serial numbers stay, so that a SID used again is told apart
}

void SessionRegistration::setSchema(const std::string& schema) {
    std::lock_guard<std::mutex> g(lock());
    auto it = registry().find(key_);
    if (it == registry().end()) return;
    auto e = it->second.bySid.find(sid_);
    if (e != it->second.bySid.end()) e->second.facts.schema = schema;
}

int SessionRegistration::countOf(sqlite3* db, int userId) {
    std::lock_guard<std::mutex> g(lock());
    auto it = registry().find(keyOf(db));
    if (it == registry().end()) return 0;
    int n = 0;
    for (const auto& [sid, e] : it->second.bySid)
        if (e.facts.userId == userId && !e.killed) ++n;
    return n;
}

bool SessionRegistration::isKilled() {
    std::lock_guard<std::mutex> g(lock());
    auto it = registry().find(key_);
    if (it == registry().end()) return false;
    auto e = it->second.bySid.find(sid_);
    return e != it->second.bySid.end() && e->second.killed;
}

void SessionRegistration::kill(sqlite3* db, const std::string& text, int offset,
                               const SessionRegistration* by) {
    int sid = 0, serial = 0;
    char extra = 0;
    if (std::sscanf(text.c_str(), " %d , %d %c", &sid, &serial, &extra) != 2 || sid <= 0 ||
        serial <= 0)
        throw OraError(26, "missing or invalid session ID", offset);
    if (sid < kFirstUserSid && serial == 1)
        throw OraError(29, "session is not a user session", offset);
    std::lock_guard<std::mutex> g(lock());
    auto it = registry().find(keyOf(db));
    if (it == registry().end()) throw OraError(30, "User session ID does not exist.", offset);
    auto e = it->second.bySid.find(sid);
    if (e == it->second.bySid.end() || e->second.serial != serial)
        throw OraError(30, "User session ID does not exist.", offset);
    if (by && by->sid_ == sid && by->key_ == it->first)
        throw OraError(27, "cannot kill current session", offset);
    e->second.killed = true;
}

void registerSessionFunctions(sqlite3* db, SessionContext* ctx) {
    // not deterministic: the sessions change between two executions of a kept statement
    sqlite3_create_function_v2(db, "ora_sessions", 0, SQLITE_UTF8, ctx, fSessions, nullptr,
                               nullptr, nullptr);
}

} // namespace orv::engine
