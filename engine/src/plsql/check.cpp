// The compile check of stored units: every statement is walked once without running, its
// expressions and SQL compiled by the session (prepared, never executed), and what fails is kept
// as the server lists it in ALL_ERRORS: the error where it was found, then "Statement ignored"
// where the statement starts.
#include "plsql/runtime.h"

namespace orv::engine {

using namespace plsql;

namespace {

// "line 3, column 5:\nPLS-00201: ..." -> "PLS-00201: ..."
std::string plsText(const OraError& e) {
    const auto nl = e.text().find('\n');
    return nl == std::string::npos ? e.text() : e.text().substr(nl + 1);
}

// Left-pads the code with zeros to five digits: 904 becomes "00904", while 12345 and longer codes
// stay as they are.
std::string fiveDigits(int code) {
    std::string n = std::to_string(code);
    return std::string(n.size() < 5 ? 5 - n.size() : 0, '0') + n;
}

} // namespace

void Interpreter::report(const OraError& e, size_t tok, Ignored what) {
    // An error with code 1013 is never recorded; it propagates and ends the whole check.
    if (e.code() == 1013) throw e;
    // The error's own offset wins when it has one (not negative); otherwise the error is placed at
    // the statement's first token.
    const int at = e.offset() >= 0 ? e.offset() : toks_[tok].offset;
    // Picks the "ignored" line by kind: SQL statements, declared items (parameters) and other
    // statements each get their own wording.
    const char* ignored = what == Ignored::SqlStatement ? "PL/SQL: SQL Statement ignored"
                          : what == Ignored::Item       ? "PL/SQL: Item ignored"
                                                        : "PL/SQL: Statement ignored";
    // listed by position; at the same one the statement comes before what was wrong in it (a
    // bad bind variable is found before statements are)
    if (!(e.code() == 6550 && plsText(e).rfind("PLS-00049", 0) == 0))
        errors_.emplace_back(toks_[tok].offset, ignored);
    if (e.code() == 6550) {
        errors_.emplace_back(at, plsText(e));
    } else if (what != Ignored::SqlStatement && e.code() == 904) {
        // a name in an expression that is neither a variable nor a function
        std::string name = e.text();
        // Takes the name between the first two double quotes of the error text; with no closing
        // quote, everything after the first quote.
        if (auto q = name.find('"'); q != std::string::npos) {
            auto q2 = name.find('"', q + 1);
            name = name.substr(q + 1, q2 == std::string::npos ? std::string::npos : q2 - q - 1);
        }
        errors_.emplace_back(at, "PLS-00201: identifier '" + name + "' must be declared");
    } else {
        errors_.emplace_back(at, "PL/SQL: ORA-" + fiveDigits(e.code()) + ": " + e.text());
    }
}

// Sets checking mode, then dispatches: a standalone procedure or function through checkSub, a
// trigger's action as a block, and otherwise a package's declarations and body.
void Interpreter::checkUnit(const ParsedUnit& pu) {
    checking_ = true;
    const Unit& spec = *pu.spec;
    if (spec.sub) {
        checkSub(*spec.sub);
        return;
    }
    if (spec.kind == UnitKind::Trigger) {
        checkBlock(*spec.decls);
        return;
    }
    // a package: its declarations, then the body's subprograms and initialisation
    declareGlobals(*spec.decls);
    // A package specification without a body has nothing more to check after its globals are
    // declared.
    if (!pu.body) return;
    const Block& body = *pu.body->decls;
    declareGlobals(body);
    // A declared subprogram counts as defined only by a body subprogram with the same name, the
    // same number of parameters and the same function/procedure kind that has a body; parameter
    // types are not compared.
    for (const auto& declared : spec.decls->subprograms) {
        bool defined = false;
        for (const auto& sp : body.subprograms)
            if (sp->name == declared->name && sp->params.size() == declared->params.size() &&
                sp->function == declared->function && sp->body)
                defined = true;
        // A declaration inside the body text (at or after bodyOffset) is reported where it stands;
        // one in the specification is reported at the offset of the token that follows the
        // specification unit, which lies in the body's part.
        if (!defined)
            errors_.emplace_back(toks_[declared->tok].offset >= int(pu.bodyOffset)
                                     ? toks_[declared->tok].offset
                                     : int(pu.bodyOffset) +
                                           (toks_[pu.spec->endTok].offset - int(pu.bodyOffset)),
                                 "PLS-00323: subprogram or cursor '" + declared->name +
                                     "' is declared in a package specification and must be "
                                     "defined in the package body");
    }
    for (const auto& sp : body.subprograms)
        if (sp->body) checkSub(*sp);
    // The body's initialisation and its handlers are checked in one scope of their own, after
    // every subprogram.
    if (!body.body.empty()) {
        ScopeGuard g(*this);
        checkList(body.body);
        for (const auto& h : body.handlers)
            checkList(h.body);
    }
}

void Interpreter::checkSub(const Subprogram& sp) {
    // Restores barrier_, lexical_ and currentSub_ on every exit, including exceptions; it is
    // declared before the ScopeGuard, so the parameter scope is popped first and the saved state
    // is restored after it.
    struct Saved {
        Interpreter& in;
        size_t barrier, lexical;
        const Subprogram* sub;
        ~Saved() {
            in.barrier_ = barrier;
            in.lexical_ = lexical;
            in.currentSub_ = sub;
        }
    } saved{*this, barrier_, lexical_, currentSub_};
    const auto declared = subScope_.find(&sp);
    // A subprogram recorded in subScope_ sees the scopes up to the one after its entry; any other
    // sees only the globals.
    lexical_ = declared == subScope_.end() ? globals_ : declared->second + 1;
    // Scopes that were open before this call sit below the barrier.
    barrier_ = scopes_.size();
    currentSub_ = &sp;
    ScopeGuard g(*this);
    for (const auto& p : sp.params) {
        try {
            // Each parameter is declared into the new innermost scope before its default is
            // checked; a failure is reported as "Item ignored" and the next parameter is still
            // checked.
            vars_.push_back(varOf(p.name, p.type));
            scopes_.back().vars[p.name] = vars_.size() - 1;
            checkRange(p.def, 'E');
        } catch (const OraError& e) {
            report(e, p.tok, Ignored::Item);
        }
    }
    // Only a function's plain named return type is looked up; %ROWTYPE and dotted names such as
    // PACKAGE.TYPE are not checked here.
    if (sp.function && !sp.returns.anchor.empty() && !sp.returns.rowtype &&
        sp.returns.anchor.find('.') == std::string::npos && !findType(sp.returns.anchor))
        errors_.emplace_back(toks_[sp.returns.tok].offset,
                             "PLS-00201: identifier '" + sp.returns.anchor + "' must be declared");
    if (sp.body) checkBlock(*sp.body);
}

void Interpreter::checkBlock(const Block& b) {
    ScopeGuard g(*this);
    // The block's declarations come first so that its nested subprograms, body and handlers can
    // resolve them.
    declare(b);
    for (const auto& sp : b.subprograms)
        if (sp->body) checkSub(*sp);
    checkList(b.body);
    for (const auto& h : b.handlers) {
        // A handler name is accepted if it is OTHERS, a declared or predefined exception, or a
        // dotted name; any other name is reported at the block's first statement, or at token 0
        // when the body is empty.
        for (const auto& n : h.names)
            if (n != "OTHERS" && !findException(n) && !predefined().count(n) &&
                n.find('.') == std::string::npos)
                errors_.emplace_back(toks_[b.body.empty() ? 0 : b.body.front()->tok].offset,
                                     "PLS-00201: identifier '" + n + "' must be declared");
        // The entry on handling_ makes a bare RAISE inside this handler valid; it is popped once
        // the handler's statements are checked.
        handling_.emplace_back(0, "");
        checkList(h.body);
        handling_.pop_back();
    }
}

void Interpreter::checkList(const std::vector<NodePtr>& list) {
    for (const auto& n : list)
        checkNode(*n);
}

void Interpreter::checkTargets(const std::vector<std::string>& into, size_t tok) {
    for (const auto& t : into) {
        // Only the part before the first dot is checked: "rec.field" looks up "rec".
        const std::string base = t.substr(0, t.find('.'));
        // In a trigger, bind-style targets such as :NEW are accepted without lookup.
        if (!findVar(base) && !(inTrigger_ && base[0] == ':'))
            compileError(tok, "PLS-00201: identifier '" + base + "' must be declared");
    }
}

void Interpreter::checkNode(const Node& n) {
    // A cursor FOR loop over an inline query (into empty) counts as SQL; a loop over a declared
    // cursor does not.
    const bool sqlKind =
        n.kind == NK::Sql || n.kind == NK::SelectInto || (n.kind == NK::ForQuery && n.into.empty());
    // Any error in the statement is recorded and the walk goes on with the next one, so one pass
    // collects every error.
    try {
        checkStatement(n);
    } catch (const OraError& e) {
        report(e, n.tok, sqlKind ? Ignored::SqlStatement : Ignored::Statement);
    }
}

void Interpreter::checkStatement(const Node& n) {
    switch (n.kind) {
    case NK::Null:
    case NK::OutputOther:
    case NK::NewLine:
        return;
    case NK::Block:
        return checkBlock(*n.block);
    case NK::Assign:
        if (!n.b.empty()) checkRange(n.b, 'E');
        // A plain local target (no leading ':', no dot, b empty) is checked here by hand; other
        // targets go to runAssign.
        if (n.name[0] != ':' && n.name.find('.') == std::string::npos && n.b.empty()) {
            Var* v = findVar(n.name);
            if (!v) compileError(n.tok, "PLS-00201: identifier '" + n.name + "' must be declared");
            if (v->constant)
                compileError(n.tok, "PLS-00363: expression '" + n.name +
                                        "' cannot be used as an assignment target");
            // Record and collection targets skip the value check.
            if (v->record || v->collection) return;
            // A BOOLEAN target checks its value with class 'B', any other target with 'E'.
            return checkRange(n.a, v->boolean ? 'B' : 'E');
        }
        return runAssign(n); // prepares only
    case NK::If:
        for (const auto& [cond, body] : n.branches) {
            // Each condition is reported on its own, so its branch body is still checked after a
            // bad condition.
            try {
                checkRange(cond, 'B');
            } catch (const OraError& e) {
                report(e, n.tok, Ignored::Statement);
            }
            checkList(body);
        }
        return checkList(n.body);
    case NK::Loop:
    case NK::While:
        if (n.kind == NK::While) checkRange(n.a, 'B');
        return checkList(n.body);
    case NK::ForRange:
    case NK::ForAll: {
        checkRange(n.a, 'E');
        checkRange(n.b, 'E');
        // The loop index exists only inside the loop's scope; it is a constant number, so
        // assigning to it in the body fails with PLS-00363.
        ScopeGuard g(*this);
        Var v;
        v.name = n.name;
        v.cls = 'N';
        v.constant = true;
        vars_.push_back(v);
        scopes_.back().vars[n.name] = vars_.size() - 1;
        return checkList(n.body);
    }
    case NK::ForQuery: {
        if (!n.into.empty()) {
            // A loop over a declared cursor has the cursor's name in into[0].
            if (!findCursor(n.into[0]))
                compileError(n.tok, "PLS-00201: identifier '" + n.into[0] + "' must be declared");
        } else {
            std::vector<std::string> cols;
            std::vector<std::vector<Value>> rows;
            // An inline query is compiled through query() so that a bad query fails here; the rows
            // are not used.
            query(n.a, cols, rows);
        }
        ScopeGuard g(*this);
        Var v;
        v.name = n.name;
        // The loop record has no declared fields.
        v.record = true;
        vars_.push_back(v);
        scopes_.back().vars[n.name] = vars_.size() - 1;
        return checkList(n.body);
    }
    case NK::Exit:
    case NK::Continue:
        return checkRange(n.a, 'B');
    case NK::Return:
        // A RETURN with a value outside any subprogram but inside a stored unit gets the same
        // PLS-00372 as one in a procedure.
        if (!currentSub_ && unit_ && !n.a.empty())
            compileError(n.tok, "PLS-00372: In a procedure, RETURN statement cannot contain an "
                                "expression");
        if (currentSub_ && !currentSub_->function && !n.a.empty())
            compileError(n.tok, "PLS-00372: In a procedure, RETURN statement cannot contain an "
                                "expression");
        if (currentSub_ && currentSub_->function && n.a.empty())
            compileError(n.tok, "PLS-00503: RETURN <value> statement required for this return "
                                "from function");
        returnValue(n);
        return;
    case NK::Sql:
        return runSqlStatement(n);
    case NK::SelectInto:
        checkTargets(n.into, n.tok);
        // When reverse is set, only the query without its INTO is prepared, instead of running
        // runSelectInto.
        if (n.reverse) {
            prepared(selectWithoutInto(n), 0);
            return;
        }
        return runSelectInto(n);
    case NK::Exec:
        checkRange(n.a, 'E');
        for (const auto& r : n.list)
            checkRange(r, 'E');
        return checkTargets(n.into, n.tok);
    case NK::RaiseApp:
    case NK::PutLine:
    case NK::Put:
        for (const auto& r : n.list)
            checkRange(r, 'E');
        return;
    case NK::Raise:
        if (n.name.empty()) {
            if (handling_.empty())
                compileError(n.tok, "PLS-00367: a RAISE statement with no exception name must "
                                    "be inside an exception handler");
            return;
        }
        if (!findException(n.name) && !predefined().count(n.name) &&
            n.name.find('.') == std::string::npos)
            compileError(n.tok + 1, "PLS-00201: identifier '" + n.name + "' must be declared");
        return;
    case NK::Open:
    case NK::Fetch:
    case NK::Close:
    case NK::Bulk:
        // tok + 1 points at the cursor name after the keyword.
        if (!findCursor(n.name))
            compileError(n.tok + 1, "PLS-00201: identifier '" + n.name + "' must be declared");
        for (const auto& r : n.list)
            checkRange(r, 'E');
        if (n.kind == NK::Fetch || n.kind == NK::Bulk) checkTargets(n.into, n.tok);
        return;
    case NK::Call:
        // The call goes through invoke(), the same routine that runs it, so unknown procedures and
        // bad arguments fail there.
        invoke(n.name, n.list, n.into, n.tok, false);
        return;
    case NK::CollectionCall:
        collectionVar(n.name, n.tok);
        for (const auto& r : n.list)
            checkRange(r, 'E');
        return;
    }
}

// ------------------------------------------------------------------ the runtime's side

std::vector<CompileError> CodeRuntime::check(const std::string& type, const std::string& owner,
                                             const std::string& source,
                                             const TriggerInfo* trigger) {
    // The trigger's action starts at this offset of its source; other unit types start at 0.
    const size_t triggerBodyOffset = trigger ? trigger->bodyOffset : 0;
    RuntimeState& rt = *impl_;
    // Names resolve in the owner's schema until this guard is destroyed.
    OwnerScope scope(rt, owner); // names resolve in the owner's schema
    auto pu = std::make_shared<ParsedUnit>();
    pu->info.owner = owner;
    pu->info.type = type;
    pu->label = owner;
    std::vector<CompileError> out;
    // offsets of the combined text -> line and position in the unit's own text
    size_t base = 0;
    // Turns an offset in pu->text into line and column: offsets at or after base count from base,
    // while earlier ones count from the start. For example, with a 100-character spec and its
    // newline, base is 101, so offset 150 becomes position 49 of the body text.
    auto add = [&](int offset, const std::string& text) {
        const size_t from = std::min(size_t(std::max(offset, 0)), pu->text.size());
        const size_t b = from >= base ? base : 0;
        const std::string own = pu->text.substr(b);
        const int rel = int(from - b);
        out.push_back({lineOf(own, rel), columnOf(own, rel), text});
    };
    try {
        if (type == "PACKAGE BODY") {
            const auto toks = tokenize(source);
            // The name follows "PACKAGE BODY" at token 2, or at token 4 in "PACKAGE BODY owner .
            // name".
            size_t k = 2;
            if (toks.size() > 4 && toks[3].kind == Tok::Op && toks[3].text == ".") k = 4;
            const std::string name = toks.size() > k ? toks[k].text : std::string();
            auto spec = rt.cat.find(owner, name, false);
            // Without a stored package specification of that name, only these two errors are
            // returned.
            if (!spec || spec->type != "PACKAGE") {
                pu->text = source;
                add(toks.size() > k ? toks[k].offset : 0,
                    "PLS-00201: identifier '" + name + "' must be declared");
                add(0, "PL/SQL: Compilation unit analysis terminated");
                return out;
            }
            pu->info = *spec;
            // The body is checked in one text with its specification ahead of it; bodyOffset and
            // base mark where the body begins.
            pu->text = spec->source + "\n";
            pu->bodyOffset = base = pu->text.size();
            pu->text += source;
        } else {
            pu->text = source;
            if (type == "TRIGGER") base = triggerBodyOffset;
        }
        pu->toks = tokenize(pu->text);
        size_t first = 0;
        // Skips to the first token at or after the action's offset, stopping at the last token.
        if (type == "TRIGGER")
            while (first + 1 < pu->toks.size() && size_t(pu->toks[first].offset) < base)
                ++first;
        const UnitKind kind = type == "FUNCTION"    ? UnitKind::Function
                              : type == "TRIGGER"   ? UnitKind::Trigger
                              : type == "PROCEDURE" ? UnitKind::Procedure
                                                    : UnitKind::Package;
        // A package body's specification is parsed without requiring the end of the text; the body
        // is then parsed from the token after it.
        pu->spec = parseUnit(pu->text, pu->toks, kind, first, type != "PACKAGE BODY");
        if (type == "PACKAGE BODY")
            pu->body = parseUnit(pu->text, pu->toks, UnitKind::PackageBody, pu->spec->endTok);
        if (type != "PACKAGE BODY") {
            pu->info.name = pu->spec->name;
            pu->info.owner = owner;
        }
    } catch (const OraError& e) {
        // Syntax errors end the check; the ORA-06550 prefix is stripped, and other errors are
        // labelled PLS-00103.
        add(e.offset(), e.code() == 6550 ? plsText(e) : "PLS-00103: " + e.text());
        return out;
    }
    pu->label = owner + "." + pu->info.name;
    Interpreter in(pu->text, pu->toks, rt.noBinds, rt.host, rt.sqlOutput);
    in.setUnit(&rt, pu.get(), &rt.errStack, pu->label, pu->bodyOffset);
    in.setChecking();
    // A trigger is checked as an INSERT trigger with its correlation names and columns, so
    // references such as :NEW resolve.
    if (trigger) {
        in.setTrigger(nullptr, DmlEvent::Insert, trigger->newName, trigger->oldName);
        in.setTriggerColumns({trigger->columns.begin(), trigger->columns.end()});
    }
    try {
        in.checkUnit(*pu);
    } catch (const OraError& e) {
        // Code 1013 is never turned into a compile error; it is rethrown.
        if (e.code() == 1013) throw;
        add(e.offset(), e.code() == 6550 ? plsText(e) : "PLS-00103: " + e.text());
    }
    auto errs = in.errors();
    // The stable sort keeps insertion order at equal offsets, so "Statement ignored" stays ahead
    // of the error found at the same position.
    std::stable_sort(errs.begin(), errs.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Only adjacent entries with the same offset and the same text are merged, which removes the
    // repeats left by the sort.
    errs.erase(std::unique(errs.begin(), errs.end()), errs.end());
    for (const auto& [off, text] : errs)
        add(off, text);
    return out;
}

} // namespace orv::engine
