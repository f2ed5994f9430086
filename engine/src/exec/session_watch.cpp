// The session's side of call watching: the watch is set up after logon; event 10046 and
// SQL_TRACE switch tracing; the supplied packages that trace other sessions; shared pool flushes.
#include "exec/session_impl.h"

#include <sys/stat.h>

#include <cstdlib>

namespace orv::engine {

namespace {

// Event 10046 in an ALTER SESSION SET EVENTS text: its level, 0 for "off"; -1 for other events.
int levelOfEvents(const std::string& text) {
    // Matching is case-insensitive, and any text holding 10046 counts. " OFF" anywhere gives 0, a
    // missing LEVEL gives 1, and otherwise atoi reads what follows LEVEL, skipping spaces. So
    // "10046 trace name context forever, level 12" gives 12, while a non-number after LEVEL gives
    // 0.
    const std::string t = upperAscii(text);
    if (t.find("10046") == std::string::npos) return -1;
    if (t.find(" OFF") != std::string::npos) return 0;
    const auto at = t.find("LEVEL");
    if (at == std::string::npos) return 1;
    return std::atoi(t.c_str() + at + 5);
}

int traceLevel(long long level) {
    // Levels 4, 8 and 12 are kept. Any other positive level becomes 1, and zero or negative
    // becomes 0, so 5 turns into 1.
    return level == 4 || level == 8 || level == 12 ? int(level) : level > 0 ? 1 : 0;
}

bool truth(const Value& v) {
    // Integers are true when nonzero and strings only when they read TRUE in any case. Any other
    // kind of value is false.
    if (const auto* i = std::get_if<std::int64_t>(&v.v)) return *i != 0;
    if (const auto* s = std::get_if<std::string>(&v.v)) return upperAscii(*s) == "TRUE";
    return false;
}

long long number(const Value& v, long long otherwise) {
    // Doubles are truncated toward zero and strings are read with atoll, so non-numeric text gives
    // 0. Only values of other kinds yield `otherwise`.
    if (const auto* i = std::get_if<std::int64_t>(&v.v)) return *i;
    if (const auto* d = std::get_if<double>(&v.v)) return (long long)*d;
    if (const auto* s = std::get_if<std::string>(&v.v)) return std::atoll(s->c_str());
    return otherwise;
}

enum class Supplied { SetEv, SetSqlTrace, SupportStart, SupportStop, SupportStartOwn,
                      SupportStopOwn, MonitorEnable, MonitorDisable };

// `params` lists the parameter names in positional order; named arguments are matched against
// them.
struct SuppliedProc {
    const char* name;
    Supplied what;
    bool sysOnly; // DBMS_SYSTEM and DBMS_SUPPORT belong to SYS; DBMS_MONITOR is the DBA's
    std::vector<const char*> params;
};

const std::vector<SuppliedProc>& suppliedProcs() {
    // Names are stored without the SYS. prefix because suppliedCall strips it before the lookup.
    static const std::vector<SuppliedProc> t = {
        {"DBMS_SYSTEM.SET_EV", Supplied::SetEv, true, {"SI", "SE", "EV", "LE", "NM"}},
        {"DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION", Supplied::SetSqlTrace, true,
         {"SID", "SERIAL#", "SQL_TRACE"}},
        {"DBMS_SUPPORT.START_TRACE_IN_SESSION", Supplied::SupportStart, true,
         {"SID", "SERIAL", "WAITS", "BINDS"}},
        {"DBMS_SUPPORT.STOP_TRACE_IN_SESSION", Supplied::SupportStop, true, {"SID", "SERIAL"}},
        {"DBMS_SUPPORT.START_TRACE", Supplied::SupportStartOwn, true, {"WAITS", "BINDS"}},
        {"DBMS_SUPPORT.STOP_TRACE", Supplied::SupportStopOwn, true, {}},
        {"DBMS_MONITOR.SESSION_TRACE_ENABLE", Supplied::MonitorEnable, false,
         {"SESSION_ID", "SERIAL_NUM", "WAITS", "BINDS"}},
        {"DBMS_MONITOR.SESSION_TRACE_DISABLE", Supplied::MonitorDisable, false,
         {"SESSION_ID", "SERIAL_NUM"}},
    };
    return t;
}

} // namespace

void SessionImpl::startWatch() {
    // Needs registration_ to exist already, since it reads the SID, SERIAL#, area and slot. The
    // hooks capture `this`, so they stay valid only while this SessionImpl lives.
    TraceWriter::Identity who;
    who.instance = core_->ctx.dbName;
    who.host = core_->ctx.hostName;
    who.image = "orvistor@" + core_->ctx.hostName;
    who.sid = registration_->sid();
    who.serial = registration_->serial();
    who.version = version_;
    CallWatch::Hooks h;
    h.checkKilled = [this] { checkKilled(); };
    h.flushCaches = [this] {
        core_->compiled.clear();
        core_->idle.clear();
    };
    h.keptCount = [this] { return core_->idle.size(); };
    h.plan = [this](const std::string& sql) {
        std::vector<TraceStat> out;
        const ast::Statement st = parseStatement(sql);
        for (const PlanLine& l : planLines(state_, core_->db, sql, st))
            out.push_back({l.id, l.parent, l.position, l.cardinality, l.operation});
        return out;
    };
    h.dumpFolder = [this] {
        // An empty or relative user_dump_dest is placed under the database folder, so "trace"
        // becomes dbDir + "/trace". Only the parent and the folder itself are created, and mkdir
        // failures such as an existing folder are ignored.
        std::string folder;
        Stmt p(core_->db, "SELECT value FROM orv_param WHERE name = 'user_dump_dest'");
        if (p.step()) folder = p.text(0);
        if (folder.empty() || folder[0] != '/') folder = core_->ctx.dbDir + "/" + folder;
        // made on demand, for the owner only, as the database's own folders
        const auto slash = folder.rfind('/');
        if (slash != std::string::npos && slash > 0) ::mkdir(folder.substr(0, slash).c_str(), 0700);
        ::mkdir(folder.c_str(), 0700);
        return folder;
    };
    watch_ = std::make_shared<CallWatch>(core_->db, registration_->area(), registration_->slot(),
                                         who, state_.userId, std::move(h));
    // a kill from another session ends a running statement at its next thousand steps
    core_->killFlags = &registration_->slot()->flags;
}

void SessionImpl::setTraceEvent(const std::string& name, const std::string& value, int offset) {
    // Does nothing before startWatch. SQL_TRACE must be TRUE or FALSE, or it raises ORA-00096.
    // EVENTS texts without 10046 give -1 and are ignored, as are all other names.
    if (!watch_) return;
    int level = -1;
    if (name == "SQL_TRACE") {
        const std::string v = upperAscii(value);
        if (v != "TRUE" && v != "FALSE") throw OraError(96, "invalid value " + value + " for parameter sql_trace, must be from among TRUE, FALSE", offset);
        level = v == "TRUE" ? 1 : 0;
    } else if (name == "EVENTS") {
        level = levelOfEvents(value);
    }
    if (level >= 0) watch_->setOwnTraceLevel(traceLevel(level));
}

void SessionImpl::flushSharedPool() {
    // The session's own compiled and idle caches are cleared even when no watch exists.
    if (watch_) watch_->flushSharedPool();
    core_->compiled.clear();
    core_->idle.clear();
}

// Returns 0 when the name is not a supplied procedure, 2 when the caller lacks the privilege, and
// 1 otherwise. With null args only the lookup and privilege check run.
int SessionImpl::suppliedCall(const std::string& called, const std::vector<Value>* args,
                              const std::vector<std::string>* names) {
    std::string name = upperAscii(called);
    if (name.rfind("SYS.", 0) == 0) name.erase(0, 4);
    const SuppliedProc* proc = nullptr;
    for (const SuppliedProc& p : suppliedProcs())
        if (name == p.name) proc = &p;
    if (!proc) return 0;
    // SYS and SYSDBA may call everything; DBA or ALTER SYSTEM is enough only for procedures not
    // marked sysOnly.
    const bool allowed = state_.userId == kSysId || state_.sysdba ||
                         (!proc->sysOnly && (state_.has("DBA") || state_.has("ALTER SYSTEM")));
    if (!allowed) return 2;
    if (!args) return 1;
    // the arguments by parameter, named ones where the call names them
    std::vector<Value> in(proc->params.size());
    std::vector<bool> given(proc->params.size(), false);
    size_t positional = 0;
    // Unnamed arguments fill parameters in order, counting only earlier unnamed ones. Names match
    // case-insensitively. For SET_SQL_TRACE_IN_SESSION(1, 5, sql_trace => TRUE), the slots are 0,
    // 1 and 2. An unknown name or too many arguments gives PLS-00306, and a repeated parameter
    // keeps its last value.
    for (size_t i = 0; i < args->size(); ++i) {
        size_t at = positional;
        if (names && i < names->size() && !(*names)[i].empty()) {
            at = proc->params.size();
            for (size_t k = 0; k < proc->params.size(); ++k)
                if (upperAscii((*names)[i]) == proc->params[k]) at = k;
        } else {
            ++positional;
        }
        if (at >= in.size())
            throw OraError(6550, "PLS-00306: wrong number or types of arguments in call to '" +
                                     name.substr(name.find('.') + 1) + "'");
        in[at] = (*args)[i];
        given[at] = true;
    }
    // A parameter the call did not supply reads as a default-constructed Value.
    auto arg = [&](size_t i) { return i < in.size() ? in[i] : Value(); };
    const long long ownSid = registration_->sid(), ownSerial = registration_->serial();
    auto set = [&](const Value& sid, const Value& serial, int level) {
        // A null SID means the caller's own session, and then the serial argument is ignored.
        const long long s = sid.isNull() ? ownSid : number(sid, 0);
        const long long n = sid.isNull() ? ownSerial : number(serial, 0);
        SessionRegistration::setTraceLevel(core_->db, s, n, level);
    };
    auto level = [&](size_t waits, size_t binds, bool waitsByDefault) {
        const bool w = given[waits] ? truth(in[waits]) : waitsByDefault;
        const bool b = given[binds] && truth(in[binds]);
        // Waits take their default only when not given, and binds count only when given and true.
        // Both give 12, waits alone 8, binds alone 4, and neither 1. So SESSION_TRACE_ENABLE with
        // no flags gives 8, while START_TRACE_IN_SESSION gives 1.
        return w && b ? 12 : w ? 8 : b ? 4 : 1;
    };
    switch (proc->what) {
    case Supplied::SetEv:
        // SET_EV acts only on event 10046; other events are accepted and do nothing.
        if (number(arg(2), 0) == 10046)
            set(arg(0), arg(1), traceLevel(number(arg(3), 0)));
        break;
    case Supplied::SetSqlTrace:
        set(arg(0), arg(1), truth(arg(2)) ? 1 : 0);
        break;
    case Supplied::SupportStart:
        set(arg(0), arg(1), level(2, 3, false));
        break;
    case Supplied::SupportStop:
        set(arg(0), arg(1), 0);
        break;
    case Supplied::SupportStartOwn:
        set(Value(), Value(), level(0, 1, false));
        break;
    case Supplied::SupportStopOwn:
        set(Value(), Value(), 0);
        break;
    case Supplied::MonitorEnable:
        set(arg(0), arg(1), level(2, 3, true));
        break;
    case Supplied::MonitorDisable:
        set(arg(0), arg(1), 0);
        break;
    }
    return 1;
}

} // namespace orv::engine
