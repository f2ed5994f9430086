// Calls between units: finding what a name calls, matching arguments to parameters, running
// the subprogram and giving OUT values back; packages made ready once per session.
#include "plsql/runtime.h"
#include "runtime/values.h"

namespace orv::engine {

namespace plsql {

namespace {

// Splits at each dot: "A.B.C" gives {"A", "B", "C"}. An empty name gives one empty part, and
// "A..B" gives an empty middle part.
std::vector<std::string> splitName(const std::string& name) {
    std::vector<std::string> parts;
    size_t b = 0;
    while (true) {
        size_t e = name.find('.', b);
        parts.push_back(name.substr(b, e == std::string::npos ? std::string::npos : e - b));
        if (e == std::string::npos) break;
        b = e + 1;
    }
    return parts;
}

// Any type not listed here, including "PROCEDURE", is taken as a procedure.
UnitKind kindOf(const std::string& type) {
    if (type == "FUNCTION") return UnitKind::Function;
    if (type == "PACKAGE") return UnitKind::Package;
    if (type == "PACKAGE BODY") return UnitKind::PackageBody;
    if (type == "TRIGGER") return UnitKind::Trigger;
    return UnitKind::Procedure;
}

[[noreturn]] void invalidObject(const StoredUnit& u) {
    throw OraError(6550, "PLS-00905: object " + u.owner + "." + u.name + " is invalid");
}

// A unit's current text, checked and compiled again first when it is INVALID.
StoredUnit usable(RuntimeState& rt, StoredUnit u) {
    // A unit that is not VALID is recompiled through the catalog. With no revalidate callback, or
    // when errors remain, the call fails with PLS-00905. Only the local copy is marked VALID.
    if (u.status != "VALID") {
        if (!rt.cat.revalidate || !rt.cat.revalidate(u.id)) invalidObject(u);
        u.status = "VALID";
    }
    return u;
}

// A package's spec and body are joined into one text, with a newline between them, and tokenized
// once. The body is parsed from the spec's end token, and its positions start at bodyOffset. A
// parse error in either part reports the spec as invalid.
std::shared_ptr<ParsedUnit> parse(const StoredUnit& spec, const std::optional<StoredUnit>& body) {
    auto pu = std::make_shared<ParsedUnit>();
    pu->info = spec;
    pu->label = spec.owner + "." + spec.name;
    pu->text = spec.source;
    if (body) {
        pu->bodyId = body->id;
        pu->bodySource = body->source;
        pu->text += "\n";
        pu->bodyOffset = pu->text.size();
        pu->text += body->source;
    }
    pu->toks = tokenize(pu->text);
    try {
        pu->spec = parseUnit(pu->text, pu->toks, kindOf(spec.type), 0, !body);
        if (body) pu->body = parseUnit(pu->text, pu->toks, UnitKind::PackageBody, pu->spec->endTok);
    } catch (const OraError&) {
        invalidObject(spec);
    }
    return pu;
}

} // namespace

// Two caches work here. `seen` maps a name to its instance until the catalog generation changes.
// `instances` keeps each instance, and with it a package's state, for as long as the spec source,
// the body source and the id stay the same, so unrelated DDL does not reset package variables.
// Returns null for anything but a procedure, function or package.
UnitInstance* instanceOf(RuntimeState& rt, const std::string& owner, const std::string& name) {
    // names found stay found until the catalog changes (DDL here or in another session)
    if (rt.cat.generation) {
        const long long g = rt.cat.generation();
        if (g != rt.generation) {
            rt.seen.clear();
            rt.generation = g;
        }
    }
    // An empty owner means the current schema, so the same name in two schemas gives two keys.
    const std::string key = (owner.empty() ? rt.cat.schema() : owner) + "." + name;
    if (auto it = rt.seen.find(key); it != rt.seen.end()) return it->second;
    auto spec = rt.cat.find(owner, name, false);
    if (!spec || (spec->type != "PROCEDURE" && spec->type != "FUNCTION" && spec->type != "PACKAGE"))
        return nullptr;
    std::optional<StoredUnit> body;
    if (spec->type == "PACKAGE") {
        // The body is looked up under the spec's resolved owner, not the owner the caller passed,
        // which may be empty.
        body = rt.cat.find(spec->owner, name, true);
        if (body) body = usable(rt, *body);
    }
    StoredUnit s = usable(rt, *spec);
    auto& slot = rt.instances[key];
    // A changed source, or a unit created again with a new id, is parsed anew and its state starts
    // over.
    if (!slot || slot->unit->info.source != s.source ||
        slot->unit->bodySource != (body ? body->source : std::string()) ||
        slot->unit->info.id != s.id) {
        auto inst = std::make_unique<UnitInstance>();
        inst->unit = parse(s, body);
        const ParsedUnit& pu = *inst->unit;
        inst->in =
            std::make_unique<Interpreter>(pu.text, pu.toks, rt.noBinds, rt.host, rt.sqlOutput);
        inst->in->setUnit(&rt, inst->unit.get(), &rt.errStack, pu.label, pu.bodyOffset);
        // During initialisation, DBMS_OUTPUT goes to the sink of the code running now, so the
        // caller sees it. Afterwards the instance writes to the session's own sink.
        inst->in->setSink(rt.current ? rt.current : &rt.sink);
        // The old instance is dropped before initialisation runs. If initialisation throws, the
        // slot stays empty and the next lookup builds it again.
        slot.reset();
        // Only units with a declaration section (packages) have state to set up.
        if (pu.spec->decls) {
            // the package's state: its declarations, then its body's, then its initialisation
            inst->in->declareGlobals(*pu.spec->decls);
            if (pu.body) {
                inst->in->declareGlobals(*pu.body->decls);
                inst->in->runInitialisation(*pu.body->decls);
            }
        }
        inst->in->setSink(&rt.sink);
        slot = std::move(inst);
    }
    rt.seen[key] = slot.get();
    return slot.get();
}

} // namespace plsql

using namespace plsql;

// ------------------------------------------------------------------ calls from the interpreter

Interpreter::Target Interpreter::resolveTarget(const std::string& name, size_t argc) {
    const auto parts = splitName(name);
    if (parts.size() == 1) {
        if (const Subprogram* sp = findSub(name)) {
            if (const Subprogram* best = packageSub(name, argc)) sp = best;
            return {this, sp};
        }
    }
    if (!rt_) return {};
    // Names resolve in the unit's owner schema, or in the current schema for an anonymous block.
    const std::string owner = unit_ ? unit_->info.owner : std::string();
    const bool inPackage = unit_ && unit_->spec && unit_->spec->decls;
    if (parts.size() == 2 && inPackage && parts[0] == unit_->info.name)
        return {this, packageSub(parts[1], argc)};
    if (parts.size() == 1) {
        UnitInstance* u = instanceOf(*rt_, owner, parts[0]);
        if (u && u->unit->spec->sub) return {u->in.get(), u->unit->spec->sub.get()};
        return {};
    }
    if (parts.size() == 2) {
        // A two-part name is tried first as package.member, then as schema.unit.
        if (UnitInstance* u = instanceOf(*rt_, owner, parts[0]); u && !u->unit->spec->sub) {
            if (!u->unit->body)
                throw OraError(4067, "not executed, package body \"" + u->unit->label +
                                         "\" does not exist");
            return {u->in.get(), u->in->packageSub(parts[1], argc)};
        }
        if (rt_->cat.isUser(parts[0]))
            if (UnitInstance* u = instanceOf(*rt_, parts[0], parts[1]); u && u->unit->spec->sub)
                return {u->in.get(), u->unit->spec->sub.get()};
        return {};
    }
    if (parts.size() == 3 && rt_->cat.isUser(parts[0]))
        if (UnitInstance* u = instanceOf(*rt_, parts[0], parts[1]); u && u->unit->body)
            return {u->in.get(), u->in->packageSub(parts[2], argc)};
    return {};
}

// An OraError means the name was found but cannot be used (invalid, or no package body). It counts
// as callable so that the call itself reports the error.
bool Interpreter::isCallable(const std::string& name, bool function) {
    if (name.find('.') == std::string::npos && findSub(name)) return true;
    if (!rt_) return false;
    try {
        Target t = resolveTarget(name, 0);
        return t.sp && (!function || t.sp->function);
    } catch (const OraError&) {
        return true; // found but not usable: the call reports it
    }
}

Value Interpreter::invoke(const std::string& name, const std::vector<Range>& args,
                          const std::vector<std::string>& names, size_t tok, bool function, bool*) {
    const int off = toks_[tok].offset;
    if (!function && suppliedProcedure(name, args, names, tok)) return Value();
    if (!function && host_.supplied) {
        // With null args the host is only asked. A result of 2 reports the package as undeclared:
        // "dbms_trace.set_x" gives "SYS.DBMS_TRACE", and a name without DBMS_ gives the whole
        // name.
        const int known = host_.supplied(name, nullptr, nullptr);
        if (known == 2)
        {
            const std::string up = upperAscii(name);
            const auto from = up.rfind("DBMS_");
            const std::string package =
                from == std::string::npos ? up : up.substr(from, up.find('.', from) - from);
            compileError(tok, "PLS-00201: identifier 'SYS." + package + "' must be declared");
        }
        if (known == 1) {
            if (checking_) return Value();
            std::vector<Value> values;
            for (const Range& r : args)
                values.push_back(evaluate(r));
            host_.supplied(name, &values, &names);
            return Value();
        }
    }
    Target t = resolveTarget(name, args.size());
    // rfind returns npos for a name without a dot, and npos + 1 wraps to 0, so the whole name is
    // kept.
    const std::string shortName = name.substr(name.rfind('.') + 1);
    if (!t.sp) compileError(tok, "PLS-00201: identifier '" + name + "' must be declared");
    if (function && !t.sp->function)
        compileError(tok,
                     "PLS-00222: no function with name '" + shortName + "' exists in this scope");
    if (!function && t.sp->function)
        compileError(tok, "PLS-00221: '" + shortName + "' is not a procedure or is undefined");
    const auto& params = t.sp->params;
    auto wrongArgs = [&] {
        compileError(tok, "PLS-00306: wrong number or types of arguments in call to '" + shortName +
                              "'");
    };
    CallArgs ca;
    ca.in.resize(params.size());
    std::vector<int> argOf(params.size(), -1);
    size_t positional = 0;
    // Positional arguments fill parameters in order, and named ones go to the parameter with that
    // name. An unknown name, or a parameter given twice, is PLS-00306. For f(1, b => 2) with
    // parameters a and b, argument 0 goes to a and argument 1 goes to b.
    for (size_t i = 0; i < args.size(); ++i) {
        size_t idx = positional;
        if (i < names.size() && !names[i].empty()) {
            idx = params.size();
            for (size_t p = 0; p < params.size(); ++p)
                if (params[p].name == names[i]) idx = p;
        } else {
            ++positional;
        }
        if (idx >= params.size() || argOf[idx] >= 0) wrongArgs();
        argOf[idx] = int(i);
        if (params[idx].out) {
            // an OUT argument names a variable
            const Range& r = args[i];
            // An OUT argument must be one identifier or a.b (three tokens).
            const bool single =
                r.to == r.from + 1 || (r.to == r.from + 3 && isOpTok(r.from + 1, "."));
            if (!single || toks_[r.from].kind != Tok::Ident)
                compileError(r.from, "PLS-00363: expression '" + toks_[r.from].text +
                                         "' cannot be used as an assignment target");
            if (!findVar(toks_[r.from].text) && !checking_)
                compileError(r.from,
                             "PLS-00201: identifier '" + toks_[r.from].text + "' must be declared");
        }
        const Range& r = args[i];
        Var* whole = r.to == r.from + 1 && toks_[r.from].kind == Tok::Ident
                         ? findVar(toks_[r.from].text)
                         : nullptr;
        // Whole records and collections are passed by reference to the variable rather than
        // evaluated.
        if (whole && (whole->record || whole->collection)) {
            ca.inVar.resize(params.size(), nullptr);
            if (params[idx].in) ca.inVar[idx] = whole;
            ca.in[idx] = Value();
        } else if (params[idx].in) {
            ca.in[idx] = evaluate(args[i]);
        } else {
            ca.in[idx] = Value();
        }
    }
    // Every parameter without a default must have an argument.
    for (size_t p = 0; p < params.size(); ++p)
        if (argOf[p] < 0 && params[p].def.empty()) wrongArgs();
    lastCallBoolean_ = t.sp->returns.boolean;
    if (checking_) return Value();
    // The callee writes to the caller's output sink for the duration of the call. Restore puts the
    // old sink back on return and on throw.
    OutputSink* saved = t.in->sink();
    struct Restore {
        Interpreter* in;
        OutputSink* sink;
        ~Restore() { in->setSink(sink); }
    } restore{t.in, saved};
    t.in->setSink(sink_);
    Value result;
    try {
        result = t.in->callSub(*t.sp, ca, off);
    } catch (const OraError& e) {
        // ORA-06550 and ORA-01013 pass untouched. Other errors add the callee's position to the
        // error stack and are re-pointed at the call, with user exceptions keeping their id.
        if (e.code() == 6550 || e.code() == 1013) throw;
        errStack_->push_back(t.in->where(e.offset()));
        if (auto* u = dynamic_cast<const UserException*>(&e)) throw UserException(u->id, off);
        throw OraError(e.code(), e.text(), off);
    }
    // OUT values are copied back in three ways: records and collections as a whole, record.field
    // into that field, and anything else through the normal assignment target.
    for (size_t p = 0; p < params.size(); ++p) {
        if (!params[p].out || argOf[p] < 0) continue;
        const Range& r = args[size_t(argOf[p])];
        std::string target = toks_[r.from].text;
        if (p < ca.outVar.size() && ca.outVar[p]) {
            Var* to = findVar(target);
            if (!to || (!to->record && !to->collection))
                compileError(r.from, "PLS-00306: wrong number or types of arguments in call to '" +
                                         shortName + "'");
            to->fields = ca.outVar[p]->fields;
            to->elements = ca.outVar[p]->elements;
            continue;
        }
        if (r.to == r.from + 3) {
            Var* rec = findVar(target);
            if (rec && rec->record) {
                rec->fields[toks_[r.from + 2].text] = ca.out[p];
                continue;
            }
        }
        assign(this->target(target, r.from), ca.out[p], toks_[r.from].offset);
    }
    return result;
}

// Saved restores the interpreter's call state when the call ends, whether it returns or throws.
Value Interpreter::callSub(const Subprogram& sp, CallArgs& ca, int callOffset) {
    if (!sp.body)
        throw OraError(6508, "PL/SQL: could not find program unit being called", callOffset);
    if (stackLeft() < kStackReserve) throw OraError(6500, "PL/SQL: storage error", callOffset);
    struct Saved {
        Interpreter& in;
        size_t barrier, lexical;
        std::vector<std::pair<int, std::string>> handling;
        std::optional<std::int64_t> rowCount;
        const Subprogram* sub;
        const OraError* rethrowing;
        ~Saved() {
            in.barrier_ = barrier;
            in.lexical_ = lexical;
            in.handling_ = std::move(handling);
            in.sqlRowCount_ = rowCount;
            in.currentSub_ = sub;
            in.rethrowing_ = rethrowing;
        }
    } saved{*this,        barrier_,    lexical_,   std::move(handling_),
            sqlRowCount_, currentSub_, rethrowing_};
    handling_.clear();
    rethrowing_ = nullptr;
    // the unit runs with its owner's rights
    std::function<void()> leave;
    // `enter` switches to the owner's rights and returns the function that switches back. Leave
    // runs it on every exit, and because it is declared after Saved it runs before Saved's
    // restore.
    if (unit_ && rt_ && rt_->cat.enter) leave = rt_->cat.enter(unit_->info.owner);
    struct Leave {
        std::function<void()>& f;
        ~Leave() {
            if (f) f();
        }
    } leaving{leave};
    // the subprogram sees the scopes it was declared in, not its caller's
    const auto declared = subScope_.find(&sp);
    // A subprogram not in subScope_ sees only the global scopes.
    lexical_ = declared == subScope_.end() ? globals_ : declared->second + 1;
    barrier_ = scopes_.size();
    currentSub_ = &sp;
    ScopeGuard guard(*this);
    std::vector<size_t> slots;
    for (size_t i = 0; i < sp.params.size(); ++i) {
        const Param& p = sp.params[i];
        vars_.push_back(varOf(p.name, p.type));
        const size_t slot = vars_.size() - 1;
        slots.push_back(slot);
        scopes_.back().vars[p.name] = slot;
        // An argument wins. Otherwise the default expression is evaluated. Otherwise the value
        // stays NULL.
        Value v;
        if (i < ca.in.size() && ca.in[i])
            v = *ca.in[i];
        else if (!p.def.empty())
            v = evaluate(p.def);
        Var& pv = vars_[slot];
        if (i < ca.inVar.size() && ca.inVar[i]) {
            const Var& from = *ca.inVar[i];
            // When the declared type gave no record or collection shape, the parameter takes the
            // shape of the variable passed.
            if (!pv.record && !pv.collection) { // a type this unit cannot see: as given
                pv.record = from.record;
                pv.collection = from.collection;
                pv.indexBy = from.indexBy;
            }
            if (pv.record != from.record || pv.collection != from.collection)
                throw OraError(6550,
                               "PLS-00306: wrong number or types of arguments in call to '" +
                                   sp.name + "'",
                               callOffset);
            pv.fields = from.fields;
            pv.elements = from.elements;
        } else if (p.in && !pv.boolean && !pv.record && !pv.collection)
            assign(vars_[slot], v, toks_[p.tok].offset);
        else if (p.in)
            vars_[slot].value = v;
        vars_[slot].constant = p.in && !p.out; // an IN parameter cannot be assigned
    }
    Value result;
    bool returned = false;
    // A RETURN statement ends the body by throwing ReturnSignal with its value.
    try {
        runBlock(*sp.body);
    } catch (ReturnSignal& r) {
        result = std::move(r.value);
        returned = true;
    }
    // A function whose body ends without a RETURN is ORA-06503.
    if (sp.function && !returned)
        throw OraError(6503, "PL/SQL: Function returned without value", toks_[sp.tok].offset);
    ca.out.assign(sp.params.size(), Value());
    ca.outVar.assign(sp.params.size(), std::nullopt);
    for (size_t i = 0; i < sp.params.size(); ++i) {
        if (!sp.params[i].out) continue;
        const Var& pv = vars_[slots[i]];
        ca.out[i] = pv.value;
        if (pv.record || pv.collection) ca.outVar[i] = pv;
    }
    // A non-NULL scalar result is converted to the declared return type through a temporary
    // variable.
    if (sp.function && !sp.returns.boolean && !result.isNull()) {
        Var rv = varOf(sp.name, sp.returns);
        if (!rv.record && !rv.collection) {
            assign(rv, result, toks_[sp.tok].offset);
            result = rv.value;
        }
    }
    return result;
}

// A name of two or three parts is read as [schema.]package.variable. The unit's own package is
// checked first. A standalone subprogram (spec->sub) has no variables, so it yields nothing.
std::optional<Value> Interpreter::packageValue(const std::string& name) {
    if (!rt_) return std::nullopt;
    const auto parts = splitName(name);
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    const std::string& var = parts.back();
    if (parts.size() == 2 && unit_ && parts[0] == unit_->info.name)
        if (Value* v = packageVariable(var)) return *v;
    UnitInstance* u = nullptr;
    if (parts.size() == 2)
        u = instanceOf(*rt_, unit_ ? unit_->info.owner : std::string(), parts[0]);
    else if (rt_->cat.isUser(parts[0]))
        u = instanceOf(*rt_, parts[0], parts[1]);
    if (!u || u->unit->spec->sub) return std::nullopt;
    if (Value* v = u->in->packageVariable(var)) return *v;
    return std::nullopt;
}

Interpreter* Interpreter::packageInstance(const std::string& package) {
    if (!rt_) return nullptr;
    if (unit_ && package == unit_->info.name) return this;
    if (UnitInstance* u = instanceOf(*rt_, unit_ ? unit_->info.owner : std::string(), package);
        u && !u->unit->spec->sub)
        return u->in.get();
    return nullptr;
}

// Only the package's global scopes, below globals_, are searched.
const Decl* Interpreter::packageType(const std::string& name) {
    const auto parts = splitName(name);
    if (parts.size() != 2) return nullptr;
    Interpreter* in = packageInstance(parts[0]);
    if (!in) return nullptr;
    for (size_t i = 0; i < in->globals_; ++i)
        if (auto it = in->scopes_[i].types.find(parts[1]); it != in->scopes_[i].types.end())
            return it->second;
    return nullptr;
}

// During a check a known variable is accepted without being assigned.
bool Interpreter::setPackageValue(const std::string& name, const Value& value, size_t tok) {
    const auto parts = splitName(name);
    if (parts.size() != 2) return false;
    Interpreter* in = packageInstance(parts[0]);
    if (!in) return false;
    for (size_t i = 0; i < in->globals_; ++i)
        if (auto it = in->scopes_[i].vars.find(parts[1]); it != in->scopes_[i].vars.end()) {
            if (!checking_) in->assign(in->vars_[it->second], value, toks_[tok].offset);
            return true;
        }
    return false;
}

std::optional<int> Interpreter::packageException(const std::string& name) {
    const auto parts = splitName(name);
    if (parts.size() != 2) return std::nullopt;
    Interpreter* in = packageInstance(parts[0]);
    if (!in) return std::nullopt;
    for (size_t i = 0; i < in->globals_; ++i)
        if (auto it = in->scopes_[i].exceptions.find(parts[1]);
            it != in->scopes_[i].exceptions.end())
            return it->second;
    return std::nullopt;
}

// ------------------------------------------------------------------ the session's runtime

CodeRuntime::CodeRuntime(BlockHost host, CodeCatalog catalog) : impl_(std::make_unique<Impl>()) {
    impl_->host = std::move(host);
    impl_->host.code = this;
    impl_->cat = std::move(catalog);
    impl_->sink.lines = &impl_->sqlOutput;
}

CodeRuntime::~CodeRuntime() = default;

// Turns a name into a key that callFunction can use. One part is a standalone function in the
// current schema. Two parts are package.function, or else schema.function. Three parts are
// schema.package.function. For {"PKG", "F"} with PKG owned by SCOTT, the key is "SCOTT.PKG.F". A
// unit that cannot be made usable is ORA-06575.
std::optional<std::string> CodeRuntime::functionKey(const std::vector<std::string>& parts) {
    RuntimeState& rt = *impl_;
    if (parts.empty() || parts.size() > 3) return std::nullopt;
    auto fnIn = [](UnitInstance* u, const std::string& fn) {
        if (!u || !u->unit->spec->decls) return false;
        for (const auto& sp : u->unit->spec->decls->subprograms)
            if (sp->name == fn && sp->function) return true;
        return false;
    };
    try {
        if (parts.size() == 1) {
            auto u = rt.cat.find("", parts[0], false);
            if (u && u->type == "FUNCTION") return u->owner + "." + u->name;
            return std::nullopt;
        }
        if (parts.size() == 2) {
            if (auto spec = rt.cat.find("", parts[0], false); spec && spec->type == "PACKAGE") {
                if (fnIn(instanceOf(rt, spec->owner, parts[0]), parts[1]))
                    return spec->owner + "." + parts[0] + "." + parts[1];
                return std::nullopt;
            }
            if (rt.cat.isUser(parts[0]))
                if (auto u = rt.cat.find(parts[0], parts[1], false); u && u->type == "FUNCTION")
                    return u->owner + "." + u->name;
            return std::nullopt;
        }
        if (rt.cat.isUser(parts[0]) && fnIn(instanceOf(rt, parts[0], parts[1]), parts[2]))
            return parts[0] + "." + parts[1] + "." + parts[2];
    } catch (const OraError&) {
        throw OraError(6575, "Package or function " + parts.back() + " is in an invalid state");
    }
    return std::nullopt;
}

// The Depth guard counts nested calls from SQL and undoes the count on every exit. Surplus
// arguments are ORA-06553; missing ones take their defaults in callSub.
Value CodeRuntime::callFunction(const std::string& key, const std::vector<Value>& args) {
    RuntimeState& rt = *impl_;
    const auto parts = splitName(key);
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{++rt.depth};
    UnitInstance* u = instanceOf(rt, parts[0], parts[1]);
    if (!u) throw OraError(904, "\"" + parts.back() + "\": invalid identifier");
    const Subprogram* sp =
        parts.size() == 3 ? u->in->packageSub(parts[2], args.size()) : u->unit->spec->sub.get();
    if (!sp) throw OraError(904, "\"" + parts.back() + "\": invalid identifier");
    if (args.size() > sp->params.size())
        throw OraError(6553,
                       "PLS-306: wrong number or types of arguments in call to '" + sp->name + "'");
    CallArgs ca;
    for (const auto& a : args)
        ca.in.emplace_back(a);
    // The error stack collects the positions of calls made inside this one. Each stack line is
    // appended to the message, followed by this function's own position.
    rt.errStack.clear();
    OutputSink* saved = u->in->sink();
    struct Restore {
        Interpreter* in;
        OutputSink* sink;
        ~Restore() { in->setSink(sink); }
    } restore{u->in.get(), saved};
    u->in->setSink(rt.current ? rt.current : &rt.sink);
    try {
        // There is no PL/SQL caller token, so -1 is passed as the call offset.
        return u->in->callSub(*sp, ca, -1);
    } catch (const OraError& e) {
        if (e.code() == 1013 || e.code() == 6550) throw;
        std::string text = e.text();
        // An unhandled user exception with no text is given the standard message.
        if (e.code() == 6510 && text.empty()) text = "PL/SQL: unhandled user-defined exception";
        for (const auto& line : rt.errStack)
            text += "\n" + line;
        text += "\n" + u->in->where(e.offset());
        rt.errStack.clear();
        throw OraError(e.code(), text);
    }
}

} // namespace orv::engine
