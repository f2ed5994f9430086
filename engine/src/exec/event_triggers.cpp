// Triggers on DDL and system events, ON SCHEMA (the owner's own events) or ON DATABASE: BEFORE and
// AFTER a DDL statement with ORA_SYSEVENT, ORA_DICT_OBJ_TYPE, ORA_DICT_OBJ_NAME and
// ORA_DICT_OBJ_OWNER; AFTER LOGON, BEFORE LOGOFF and AFTER SERVERERROR with ORA_LOGIN_USER.
// STARTUP and SHUTDOWN triggers are kept and never fire: the embedded database has no instance.
#include "catalog/event_triggers.h"
#include "exec/session_impl.h"

namespace orv::engine {

namespace {

struct DdlEventOf {
    std::string event, type, owner, name;
};

bool isWord(const Token& t, const char* w) {
    return t.kind == Tok::Ident && !t.quoted && t.text == w;
}

// What a DDL statement does to which object, read from its first words.
std::optional<DdlEventOf> ddlEventOf(const std::string& sql, const std::string& schema) {
    static const std::set<std::string> verbs{"CREATE", "ALTER",   "DROP",    "TRUNCATE",
                                             "RENAME", "COMMENT", "ANALYZE", "GRANT",
                                             "REVOKE", "AUDIT",   "NOAUDIT"};
    static const std::set<std::string> skipped{"OR",     "REPLACE",  "GLOBAL", "TEMPORARY",
                                               "UNIQUE", "BITMAP",   "PUBLIC", "FORCE",
                                               "NOFORCE", "ON",      "EDITIONABLE"};
    static const std::set<std::string> types{
        "TABLE", "VIEW",    "INDEX",      "SEQUENCE", "SYNONYM", "PROCEDURE", "FUNCTION",
        "PACKAGE", "TRIGGER", "USER",     "ROLE",     "TABLESPACE", "TYPE",  "PROFILE",
        "CLUSTER", "DIRECTORY", "LIBRARY"};
    std::vector<Token> toks;
    try {
        toks = tokenize(sql);
    } catch (const OraError&) {
        return std::nullopt;
    }
    if (toks.empty() || toks[0].kind != Tok::Ident || !verbs.count(toks[0].text))
        return std::nullopt;
    DdlEventOf e;
    e.event = toks[0].text;
    size_t i = 1;
    while (i < toks.size() && toks[i].kind == Tok::Ident && !toks[i].quoted &&
           skipped.count(toks[i].text) && !types.count(toks[i].text))
        ++i;
    if (i < toks.size() && toks[i].kind == Tok::Ident && !toks[i].quoted &&
        types.count(toks[i].text)) {
        e.type = toks[i].text;
        ++i;
        if (e.type == "PACKAGE" && i < toks.size() && isWord(toks[i], "BODY")) {
            e.type = "PACKAGE BODY";
            ++i;
        }
    }
    if (i < toks.size() && toks[i].kind == Tok::Ident) {
        e.name = toks[i].text;
        e.owner = schema;
        if (i + 2 < toks.size() && toks[i + 1].kind == Tok::Op && toks[i + 1].text == "." &&
            toks[i + 2].kind == Tok::Ident) {
            e.owner = e.name;
            e.name = toks[i + 2].text;
        }
    }
    if (e.type == "USER" || e.type == "ROLE" || e.type == "TABLESPACE" || e.type == "PROFILE")
        e.owner.clear();
    return e;
}

// "CREATE OR DROP", "DDL", "LOGON": whether the list takes this event
bool listsEvent(const std::string& events, const std::string& event, bool ddl) {
    size_t from = 0;
    while (from <= events.size()) {
        size_t to = events.find(" OR ", from);
        const std::string one = events.substr(from, to == std::string::npos ? to : to - from);
        if (one == event || (ddl && one == "DDL")) return true;
        if (to == std::string::npos) break;
        from = to + 4;
    }
    return false;
}

} // namespace

void SessionImpl::fireEventTriggers(const char* timing, const std::string& event,
                                    std::map<std::string, Value> attrs, bool ddl) {
    if (!code_ || firingEvents_) return;
    std::vector<EventTrigger> list = eventTriggers(*catalog_);
    if (list.empty()) return;
    // what the triggers do is not an event of its own
    firingEvents_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{firingEvents_};
    attrs["ORA_SYSEVENT"] = Value(event);
    attrs["ORA_LOGIN_USER"] = Value(state_.user);
    attrs["ORA_DATABASE_NAME"] = Value(catalog_->fact("name"));
    attrs["ORA_INSTANCE_NUM"] = Value(std::int64_t(1));
    for (const auto& e : list) {
        const TableTrigger& t = e.trigger;
        if (t.timing != timing || (!e.database && e.ownerId != state_.userId) ||
            !listsEvent(t.event, event, ddl))
            continue;
        // a trigger's own CREATE is no event for it
        if (attrs["ORA_DICT_OBJ_TYPE"] == Value(std::string("TRIGGER")) &&
            attrs["ORA_DICT_OBJ_NAME"] == Value(t.unit.name) &&
            attrs["ORA_DICT_OBJ_OWNER"] == Value(t.unit.owner))
            continue;
        const std::string label = t.unit.owner + "." + t.unit.name;
        if (t.unit.status != "VALID" && !revalidateCode(t.unit.id))
            throw OraError(4098, "trigger '" + label + "' is invalid and failed re-validation");
        StoredUnit u{t.unit.id, t.unit.owner, t.unit.name, "TRIGGER", "VALID", t.unit.source};
        code_->fireTrigger(u, triggerActionOffset(t.unit.source, t.body), DmlEvent::Insert,
                           nullptr, t.newName, t.oldName, &attrs);
    }
}

void SessionImpl::fireDdlTriggers(const char* timing, const std::string& sql) {
    if (!code_ || firingEvents_) return;
    auto ev = ddlEventOf(sql, state_.schema);
    if (!ev) return;
    std::map<std::string, Value> attrs;
    attrs["ORA_DICT_OBJ_TYPE"] = Value(ev->type);
    attrs["ORA_DICT_OBJ_NAME"] = Value(ev->name);
    attrs["ORA_DICT_OBJ_OWNER"] = Value(ev->owner);
    fireEventTriggers(timing, ev->event, std::move(attrs), true);
}

void SessionImpl::afterLogon() {
    try {
        fireEventTriggers("AFTER", "LOGON", {}, false);
        commit();
    } catch (const OraError&) {
        rollback();
        // a failing logon trigger refuses the session, except to who administers them
        if (!state_.has("ADMINISTER DATABASE TRIGGER")) throw;
    }
    loggedOn_ = true;
}

void SessionImpl::beforeLogoff() {
    if (!loggedOn_) return;
    try {
        fireEventTriggers("BEFORE", "LOGOFF", {}, false);
    } catch (const OraError&) {
        // the session ends all the same
    }
}

void SessionImpl::afterServerError(const OraError& e) {
    // the errors the server does not report to these triggers, and a cancel
    static const std::set<int> quiet{1034, 1403, 1422, 1423, 4030, 1013, 28, 1012};
    if (core_->callDepth > 0 || !loggedOn_ || quiet.count(e.code())) return;
    std::map<std::string, Value> attrs;
    attrs["ORA_SERVER_ERROR"] = Value(std::int64_t(e.code()));
    try {
        std::lock_guard<std::recursive_mutex> call(core_->calls);
        fireEventTriggers("AFTER", "SERVERERROR", std::move(attrs), false);
        if (autoCommit_) commit();
    } catch (const OraError&) {
        // the statement's own error is what the caller sees
    }
}

} // namespace orv::engine
