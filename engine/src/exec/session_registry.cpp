/*
 * Builds the rows behind V$SESSION and V$PROCESS and registers each logged-on session in an
 * InstanceArea found by the path of the connection's main database file. A SessionRegistration
 * attaches a slot when it is built, filling it with per-process facts (OS user, terminal, program,
 * host), and detaches it when destroyed. Its setters copy the slot's text, change some fields and
 * write the whole text back through setText. ora_sessions() joins five fixed background rows with
 * one row per live slot into a JSON array. The static kill and setTraceLevel find a slot by SID
 * and SERIAL# and change its flags or trace level.
 */
#include "exec/session_registry.h"
#include "runtime/json.h"

#include "exec/instance_stats.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace orv::engine {

namespace {

// fSessions loops over exactly five entries and gives them SIDs 1 to 5, so the loop count must
// match this array.
const char* const kBackground[] = {"PMON", "SMON", "DBW0", "LGWR", "CKPT"};

// Connections to the same file get the same key and so the same InstanceArea; a null filename is
// turned into an empty key rather than passed on.
std::string keyOf(sqlite3* db) {
    const char* f = sqlite3_db_filename(db, "main");
    return f ? f : "";
}

// Facts of this process, the same for all its sessions.
struct ProcessFacts {
    std::string osUser, terminal, program;
};
// Filled once per process by the static initializer. The OS user falls back from the password
// entry to $USER to "unknown", the terminal comes from standard input's tty, and the program comes
// from the first line of /proc/self/comm, with "orvistor" when that is empty.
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
        // Drops the device prefix, so "/dev/pts/3" becomes "pts/3".
        if (p.terminal.rfind("/dev/", 0) == 0) p.terminal = p.terminal.substr(5);
        std::ifstream comm("/proc/self/comm");
        std::getline(comm, p.program);
        if (p.program.empty()) p.program = "orvistor";
        return p;
    }();
    return f;
}

std::string hostOf() {
    char b[256] = {};
    // One byte is held back so the buffer stays zero-terminated even if the name is cut short; on
    // failure the name is "localhost".
    if (gethostname(b, sizeof b - 1) != 0) return "localhost";
    return b;
}

// A process's address in V$PROCESS.ADDR and V$SESSION.PADDR; the process number is unique.
std::string processAddress(int pid) {
    char b[32];
    // The offset grows with the pid in fixed steps, so different pids give different addresses,
    // always as 16 uppercase hex digits; pid 2 lies 0x880 above pid 0.
    std::snprintf(b, sizeof b, "%016llX", 0x000000007A6C0000ULL + 0x440ULL * unsigned(pid));
    return b;
}

// One V$SESSION row. The defaults (serial 1, schema SYS, ACTIVE) are the values the background
// rows keep. The const char* fields must stay valid until appendRow has written the row.
struct Row {
    int sid = 0;
    long long serial = 1, audsid = 0, idle = 0;
    int userId = 0;
    const char* user = nullptr; // null: no USERNAME
    const char* schema = "SYS";
    bool background = false;
    const char* status = "ACTIVE";
    std::string program, terminal, osuser, machine, logon, spid;
    std::string module, action, clientInfo;
    const char* pname = nullptr;
    int trace = 0;
};

void appendRow(std::string& out, const Row& r) {
    // The pid is always the SID plus one, so SID 1 is pid 2, and PADDR is derived from that same
    // pid.
    const int pid = r.sid + 1;
    out += "{\"sid\":" + std::to_string(r.sid) + ",\"serial\":" + std::to_string(r.serial) +
           ",\"audsid\":" + std::to_string(r.audsid) + ",\"pid\":" + std::to_string(pid) +
           ",\"user_id\":" + std::to_string(r.userId) + ",\"username\":";
    if (r.user)
        jsonString(out, r.user);
    else
        out += "null";
    out += ",\"schema\":";
    jsonString(out, r.schema);
    out += ",\"status\":";
    jsonString(out, r.status);
    out += ",\"type\":";
    jsonString(out, r.background ? "BACKGROUND" : "USER");
    out += ",\"program\":";
    jsonString(out, r.program);
    out += ",\"pname\":";
    if (r.pname)
        jsonString(out, r.pname);
    else
        out += "null";
    out += ",\"logon\":";
    jsonString(out, r.logon);
    out += ",\"paddr\":";
    jsonString(out, processAddress(pid));
    out += ",\"osuser\":";
    jsonString(out, r.osuser);
    out += ",\"machine\":";
    jsonString(out, r.machine);
    out += ",\"terminal\":";
    jsonString(out, r.terminal);
    out += ",\"spid\":";
    jsonString(out, r.spid);
    // DBMS_APPLICATION_INFO's texts, null until set
    for (const auto& [key, text] : {std::pair<const char*, const std::string*>{"module", &r.module},
                                    {"action", &r.action},
                                    {"client_info", &r.clientInfo}}) {
        // Empty texts become JSON null, so a module set to an empty string reads as null, just
        // like one never set.
        out += ",\"";
        out += key;
        out += "\":";
        if (text->empty())
            out += "null";
        else
            jsonString(out, *text);
    }
    out += ",\"trace\":" + std::to_string(r.trace);
    // COMMAND is 3 only for active user sessions; background and idle rows get 0.
    out += ",\"command\":" +
           std::to_string(std::string(r.status) == "ACTIVE" && !r.background ? 3 : 0) +
           ",\"idle\":" + std::to_string(r.idle) + "}";
}

void fSessions(sqlite3_context* c, int, sqlite3_value**) {
    const auto* ctx = static_cast<const SessionContext*>(sqlite3_user_data(c));
    std::string out = "[";
    Row bg;
    bg.background = true;
    bg.logon = ctx->startupTime;
    bg.osuser = processFacts().osUser;
    bg.machine = ctx->hostName;
    bg.terminal = "UNKNOWN";
    // All background rows share this process's id as SPID and carry the startup time as their
    // logon.
    bg.spid = processId();
    for (int i = 0; i < 5; ++i) {
        bg.sid = i + 1;
        bg.pname = kBackground[i];
        bg.program = "oracle@" + ctx->hostName + " (" + kBackground[i] + ")";
        // A comma goes before every row but the first. User rows below always take one because the
        // five background rows come first.
        if (i) out += ',';
        appendRow(out, bg);
    }
    std::shared_ptr<InstanceArea> area;
    // If the area cannot be opened with an OraError, the result holds only the background rows.
    // Other exceptions pass through.
    try {
        area = InstanceArea::of(keyOf(sqlite3_context_db_handle(c)));
    } catch (const OraError&) {
    }
    if (area) {
        const long long now = epochMillis();
        for (const SlotView& v : area->live()) {
            Row r;
            r.sid = v.sid;
            r.serial = v.serial;
            r.audsid = v.audsid;
            r.userId = v.userId;
            r.user = v.text.user;
            r.schema = v.text.schema;
            // The calling session is running this very query, so it always shows ACTIVE with idle
            // 0. Otherwise SNIPED wins over KILLED, and KILLED wins over ACTIVE.
            const bool me = v.audsid == ctx->sessionId;
            const bool killed = v.flags & kKilled;
            r.status = (v.flags & kSniped) ? "SNIPED" : killed ? "KILLED" : (me || (v.flags & kActive)) ? "ACTIVE" : "INACTIVE";
            // Idle time is whole seconds since the last call, and a last call in the future counts
            // as 0. For example, now 10500 ms and last call 4000 ms give 6.
            r.idle = me ? 0 : std::max<long long>(0, (now - v.lastCallMs) / 1000);
            r.program = v.text.program;
            r.terminal = v.text.terminal;
            r.osuser = v.text.osuser;
            r.machine = v.text.machine;
            r.logon = v.text.logon;
            r.spid = std::to_string(v.pid);
            r.module = v.text.module;
            r.action = v.text.action;
            r.clientInfo = v.text.clientInfo;
            r.trace = v.traceLevel;
            out += ',';
            appendRow(out, r);
        }
    }
    out += ']';
    // out is local, so SQLITE_TRANSIENT makes SQLite take its own copy before the function
    // returns.
    sqlite3_result_text(c, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

} // namespace

std::string processId() {
    // The pid is formatted once per process and then returned as a copy on each call.
    static const std::string pid = std::to_string(::getpid());
    return pid;
}

// Unlike fSessions, this constructor does not catch an OraError from InstanceArea::of, so it
// reaches the caller. The SID comes from attach, and the slot pointer is kept for the setters and
// isKilled. SERIAL# is read once here.
SessionRegistration::SessionRegistration(sqlite3* db, const SessionFacts& facts)
    : area_(InstanceArea::of(keyOf(db))) {
    const ProcessFacts& proc = processFacts();
    SlotText t{};
    setSlotText(t.user, facts.user);
    setSlotText(t.schema, facts.schema);
    setSlotText(t.osuser, proc.osUser);
    // The host name is looked up once per process and also forms the program text, for example
    // "name@host".
    static const std::string host = hostOf();
    setSlotText(t.machine, host);
    setSlotText(t.terminal, proc.terminal);
    setSlotText(t.program, proc.program + "@" + host);
    setSlotText(t.logon, facts.logonTime);
    sid_ = area_->attach(t, facts.audsid, facts.userId);
    slot_ = area_->slot(sid_);
    serial_ = int(slot_->serial.load());
}

SessionRegistration::~SessionRegistration() {
    // Frees the SID so that a later attach can reuse it.
    area_->detach(sid_);
}

void SessionRegistration::setApplicationInfo(const std::string& module, const std::string& action,
                                             const std::string& clientInfo) {
    // The whole current text is copied and written back, so all other fields keep their values
    // while the three application texts are replaced together.
    SlotText t = slot_->text;
    setSlotText(t.module, module);
    setSlotText(t.action, action);
    setSlotText(t.clientInfo, clientInfo);
    area_->setText(sid_, t);
}

void SessionRegistration::setSchema(const std::string& schema) {
    SlotText t = slot_->text;
    setSlotText(t.schema, schema);
    area_->setText(sid_, t);
}

// Killed slots are left out, but sniped ones still count, and so does the caller's own session.
int SessionRegistration::countOf(sqlite3* db, int userId) {
    int n = 0;
    for (const SlotView& v : InstanceArea::of(keyOf(db))->live())
        if (v.userId == userId && !(v.flags & kKilled)) ++n;
    return n;
}

namespace {

// The live slot of sid,serial; nullptr when there is none.
Slot* liveSlot(InstanceArea& area, long long sid, long long serial) {
    // Both numbers must match, so a SERIAL# left over from an earlier holder of a reused SID finds
    // nothing.
    for (const SlotView& v : area.live())
        if (v.sid == sid && v.serial == serial) return area.slot(v.sid);
    return nullptr;
}

} // namespace

void SessionRegistration::kill(sqlite3* db, const std::string& text, int offset,
                               const SessionRegistration* by) {
    int sid = 0, serial = 0;
    char extra = 0;
    // The trailing %c makes sscanf return 3 when anything but spaces follows the serial. So
    // "12,345" and " 12 , 345 " are accepted, while "12,345x" gets ORA-00026.
    if (std::sscanf(text.c_str(), " %d , %d %c", &sid, &serial, &extra) != 2 || sid <= 0 ||
        serial <= 0)
        throw OraError(26, "missing or invalid session ID", offset);
    // Checked before any lookup: a low SID with SERIAL# 1 is one of the background rows, which
    // always carry serial 1.
    if (sid < kFirstUserSid && serial == 1)
        throw OraError(29, "session is not a user session", offset);
    auto area = InstanceArea::of(keyOf(db));
    Slot* s = liveSlot(*area, sid, serial);
    if (!s) throw OraError(30, "User session ID does not exist.", offset);
    // The area is compared too, so an equal SID in a different file's area is not taken for the
    // caller's own session.
    if (by && by->sid_ == sid && by->area_ == area)
        throw OraError(27, "cannot kill current session", offset);
    // Only the flag is set. The target session notices it through isKilled or the killFlags
    // pointer set in startWatch.
    s->flags.fetch_or(kKilled);
}

void SessionRegistration::setTraceLevel(sqlite3* db, long long sid, long long serial, int level) {
    auto area = InstanceArea::of(keyOf(db));
    Slot* s = liveSlot(*area, sid, serial);
    if (!s) throw OraError(30, "User session ID does not exist.");
    // The level is stored as given; callers normalize it through traceLevel first.
    s->traceLevel = level;
}

void registerSessionFunctions(sqlite3* db, SessionContext* ctx) {
    // not deterministic: the sessions change between two executions of a kept statement
    sqlite3_create_function_v2(db, "ora_sessions", 0, SQLITE_UTF8, ctx, fSessions, nullptr,
                               nullptr, nullptr);
    // Registers the instance functions on the same connection as well.
    registerInstanceFunctions(db);
}

} // namespace orv::engine
