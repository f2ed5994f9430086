// Running a trigger's action: its :NEW and :OLD rows, INSERTING/UPDATING/DELETING, and the
// server's report when it fails (the error, where, then ORA-04088 naming the trigger).
#include "plsql/runtime.h"

namespace orv::engine {

using namespace plsql;

void CodeRuntime::fireTrigger(const StoredUnit& trigger, size_t bodyOffset, DmlEvent event,
                              TriggerRows* row, const std::string& newName,
                              const std::string& oldName) {
    RuntimeState& rt = *impl_;
    struct Depth {
        RuntimeState& rt;
        ~Depth() { --rt.depth; }
    } depth{rt};
    if (++rt.depth == 1) rt.seen.clear();
    const std::string key = "#" + std::to_string(trigger.id);
    auto& slot = rt.instances[key];
    if (!slot || slot->unit->info.source != trigger.source) {
        auto inst = std::make_unique<UnitInstance>();
        auto pu = std::make_shared<ParsedUnit>();
        pu->info = trigger;
        pu->label = trigger.owner + "." + trigger.name;
        pu->text = trigger.source;
        pu->bodyOffset = bodyOffset;
        pu->toks = tokenize(pu->text);
        size_t first = 0;
        while (first + 1 < pu->toks.size() && size_t(pu->toks[first].offset) < bodyOffset)
            ++first;
        try {
            pu->spec = parseUnit(pu->text, pu->toks, UnitKind::Trigger, first);
        } catch (const OraError&) {
            throw OraError(4098, "trigger '" + pu->label + "' is invalid and failed re-validation");
        }
        inst->unit = pu;
        inst->in = std::make_unique<Interpreter>(pu->text, pu->toks, rt.noBinds, rt.host,
                                                 rt.sqlOutput);
        inst->in->setUnit(&rt, pu.get(), &rt.errStack, pu->label, bodyOffset);
        slot = std::move(inst);
    }
    UnitInstance& u = *slot;
    u.in->setTrigger(row, event, newName, oldName);
    u.in->setSink(rt.current ? rt.current : &rt.sink);
    rt.errStack.clear();
    try {
        u.in->runTop(*u.unit->spec->decls);
    } catch (const OraError& e) {
        if (e.code() == 1013) throw;
        std::string text = e.text();
        if (e.code() == 6510 && text.empty()) text = "PL/SQL: unhandled user-defined exception";
        for (const auto& line : rt.errStack)
            text += "\n" + line;
        rt.errStack.clear();
        text += "\n" + u.in->where(e.offset());
        text += "\nORA-04088: error during execution of trigger '" + u.unit->label + "'";
        throw OraError(e.code(), text);
    }
}

} // namespace orv::engine
