// Running a trigger's action: its :NEW and :OLD rows, INSERTING/UPDATING/DELETING, and the
// server's report when it fails (the error, where, then ORA-04088 naming the trigger).
#include "plsql/runtime.h"

namespace orv::engine {

using namespace plsql;

size_t triggerActionOffset(const std::string& source, const std::string& body) {
    // Carriage returns are stripped from the body before searching, and the last match in source
    // is taken. When there is no match the result is 0, so parsing starts at the top of source.
    std::string b = body;
    b.erase(std::remove(b.begin(), b.end(), '\r'), b.end());
    const auto at = source.rfind(b);
    return at == std::string::npos ? 0 : at;
}

void CodeRuntime::fireTrigger(const StoredUnit& trigger, size_t bodyOffset, DmlEvent event,
                              TriggerRows* row, const std::string& newName,
                              const std::string& oldName,
                              const std::map<std::string, Value>* attributes) {
    RuntimeState& rt = *impl_;
    OwnerScope scope(rt, trigger.owner);
    // Each trigger is cached in rt.instances under "#" and its id, for example "#42".
    const std::string key = "#" + std::to_string(trigger.id);
    auto& slot = rt.instances[key];
    // The parse is rebuilt when there is no instance yet or the stored source has changed;
    // otherwise the same parse and interpreter serve every firing.
    if (!slot || slot->unit->info.source != trigger.source) {
        auto inst = std::make_unique<UnitInstance>();
        auto pu = std::make_shared<ParsedUnit>();
        pu->info = trigger;
        pu->label = trigger.owner + "." + trigger.name;
        pu->text = trigger.source;
        pu->bodyOffset = bodyOffset;
        pu->toks = tokenize(pu->text);
        size_t first = 0;
        // Starts the parse at the first token at or after bodyOffset, stopping at the last token.
        while (first + 1 < pu->toks.size() && size_t(pu->toks[first].offset) < bodyOffset)
            ++first;
        try {
            pu->spec = parseUnit(pu->text, pu->toks, UnitKind::Trigger, first);
        } catch (const OraError&) {
            // Any parse failure is reported as ORA-04098 naming the trigger, and the parser's own
            // message is dropped.
            throw OraError(4098, "trigger '" + pu->label + "' is invalid and failed re-validation");
        }
        inst->unit = pu;
        inst->in =
            std::make_unique<Interpreter>(pu->text, pu->toks, rt.noBinds, rt.host, rt.sqlOutput);
        inst->in->setUnit(&rt, pu.get(), &rt.errStack, pu->label, bodyOffset);
        slot = std::move(inst);
    }
    UnitInstance& u = *slot;
    // The row, event, names, attributes and sink are set again on each firing because the instance
    // is shared between firings.
    u.in->setTrigger(row, event, newName, oldName);
    u.in->setEventAttributes(attributes);
    u.in->setSink(rt.current ? rt.current : &rt.sink);
    // Clearing the stack first keeps lines from an earlier failure out of this trigger's report.
    rt.errStack.clear();
    try {
        u.in->runTop(*u.unit->spec->decls);
    } catch (const OraError& e) {
        // Code 1013 passes through untouched, without the trigger context added below.
        if (e.code() == 1013) throw;
        std::string text = e.text();
        if (e.code() == 6510 && text.empty()) text = "PL/SQL: unhandled user-defined exception";
        for (const auto& line : rt.errStack)
            text += "\n" + line;
        rt.errStack.clear();
        // The report reads: the error text, each stacked line, the location of the error, then the
        // ORA-04088 line. The original code is kept.
        text += "\n" + u.in->where(e.offset());
        text += "\nORA-04088: error during execution of trigger '" + u.unit->label + "'";
        throw OraError(e.code(), text);
    }
}

std::optional<std::string> Interpreter::eventAttribute(Generated& g, const Token& t) {
    static const std::set<std::string> names{
        "ORA_SYSEVENT",      "ORA_DICT_OBJ_NAME", "ORA_DICT_OBJ_TYPE", "ORA_DICT_OBJ_OWNER",
        "ORA_LOGIN_USER",    "ORA_DATABASE_NAME", "ORA_SERVER_ERROR",  "ORA_IS_SERVERERROR",
        "ORA_INSTANCE_NUM",  "ORA_CLIENT_IP_ADDRESS"};
    // Only the listed names are event attributes; anything else returns nullopt, so the caller
    // handles the token some other way.
    if (t.text.rfind("ORA_", 0) != 0 || !names.count(t.text)) return std::nullopt;
    if (eventAttrs_)
        if (auto it = eventAttrs_->find(t.text); it != eventAttrs_->end())
            return bindFor(g, it->second);
    // ORA_LOGIN_USER with no attribute set becomes the SQL text USER; any other missing attribute
    // is bound as NULL.
    if (t.text == "ORA_LOGIN_USER") return std::string("USER"); // outside an event: the user
    return bindFor(g, Value());
}

bool CodeRuntime::whenHolds(const std::string& when, const TriggerRows& row,
                            const std::string& newName, const std::string& oldName) {
    const auto toks = tokenize(when);
    std::string sql = "SELECT CASE WHEN (";
    std::vector<Value> binds;
    size_t copied = 0;
    // Each new.col or old.col (using the trigger's own names) becomes a positional bind, with the
    // text between copied as written. "N.SAL > O.SAL" becomes "(:W1 > :W2)" bound to the new and
    // old SAL; a column not in the row binds NULL.
    for (size_t i = 0; i + 2 < toks.size(); ++i) {
        const Token& t = toks[i];
        if (t.kind != Tok::Ident || (t.text != newName && t.text != oldName)) continue;
        if (toks[i + 1].kind != Tok::Op || toks[i + 1].text != "." ||
            toks[i + 2].kind != Tok::Ident)
            continue;
        const auto& values = t.text == newName ? row.newRow : row.oldRow;
        auto f = values.find(toks[i + 2].text);
        binds.push_back(f == values.end() ? Value() : f->second);
        sql += when.substr(copied, size_t(t.offset) - copied) + ":W" + std::to_string(binds.size());
        copied = size_t(toks[i + 2].offset + toks[i + 2].length);
        i += 2;
    }
    sql += when.substr(copied) + ") THEN 1 ELSE 0 END FROM DUAL";
    auto st = impl_->host.prepare(sql);
    for (size_t i = 0; i < binds.size(); ++i)
        st->bind(int(i) + 1, binds[i]);
    st->execute();
    // Holds only when a row comes back with 1; a NULL condition falls to ELSE 0 and counts as
    // false.
    return st->fetch() && st->value(0) == Value(1);
}

} // namespace orv::engine
