// The supplied packages' procedures and the few functions the interpreter answers itself
// (DBMS_LOCK.SLEEP, DBMS_UTILITY's error stack, backtrace and call stack): a procedure call is
// matched to its member's parameters here, then run by its package's table.
#include "plsql/supplied.h"

#include "plsql/interpreter.h"
#include "runtime/values.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace orv::engine::plsql {

namespace {

std::string withoutSys(const std::string& name) {
    return name.rfind("SYS.", 0) == 0 ? name.substr(4) : name;
}

} // namespace

const SuppliedProcedure* findSuppliedProcedure(const std::string& name) {
    const std::string n = withoutSys(name);
    for (auto* table : {&lobProcedures, &statsProcedures, &randomProcedures, &utilityProcedures,
                        &sessionProcedures, &mviewProcedures})
        for (const SuppliedProcedure& p : (*table)())
            if (n == p.name) return &p;
    return nullptr;
}

std::string suppliedText(const Value& v) {
    if (v.isNull()) return {};
    if (auto* s = std::get_if<std::string>(&v.v)) return *s;
    if (auto* i = std::get_if<std::int64_t>(&v.v)) return std::to_string(*i);
    if (auto* d = std::get_if<double>(&v.v)) return numberToText(*d);
    if (auto* b = std::get_if<Bytes>(&v.v)) return std::string(b->begin(), b->end());
    return {};
}

long long suppliedInteger(const Value& v, long long def, int offset) {
    if (v.isNull()) return def;
    if (auto* i = std::get_if<std::int64_t>(&v.v)) return *i;
    if (auto* d = std::get_if<double>(&v.v)) return (long long)std::floor(*d);
    if (auto* s = std::get_if<std::string>(&v.v))
        if (auto n = textToNumber(*s)) return (long long)std::floor(*n);
    throw OraError(6502, "PL/SQL: numeric or value error", offset);
}

std::string suppliedIdentifier(const Value& v, int offset) {
    std::string s = suppliedText(v);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    else
        s = upperAscii(s);
    if (s.empty() || s.size() > 30 || s.find('"') != std::string::npos ||
        s.find('\0') != std::string::npos)
        throw OraError(20001, suppliedText(v) + " is an invalid identifier", offset);
    return s;
}

namespace {

// The interpreter's side of a call: arguments are token ranges of the caller's text.
class InterpreterCall final : public SuppliedCall {
public:
    using Eval = std::function<Value(size_t arg)>;
    using Store = std::function<void(size_t arg, Value)>;
    InterpreterCall(std::vector<int> argOf, Eval eval, Store store, const BlockHost& host,
                    int off)
        : argOf_(std::move(argOf)), eval_(std::move(eval)), store_(std::move(store)),
          host_(host), off_(off) {}
    bool given(size_t p) const override { return p < argOf_.size() && argOf_[p] >= 0; }
    Value in(size_t p) override { return given(p) ? eval_(size_t(argOf_[p])) : Value(); }
    void out(size_t p, Value v) override {
        if (given(p)) store_(size_t(argOf_[p]), std::move(v));
    }
    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        return host_.prepare(sql);
    }
    int offset() const override { return off_; }
    void refreshMView(const std::string& owner, const std::string& name, bool fast) override {
        if (!host_.refreshMView) throw OraError(1031, "insufficient privileges", off_);
        host_.refreshMView(owner, name, fast);
    }

private:
    std::vector<int> argOf_;
    Eval eval_;
    Store store_;
    const BlockHost& host_;
    int off_;
};

} // namespace

bool Interpreter::suppliedProcedure(const std::string& name, const std::vector<Range>& args,
                                    const std::vector<std::string>& names, size_t tok) {
    if (withoutSys(name) == "DBMS_LOCK.SLEEP") {
        sleep(args, tok);
        return true;
    }
    const SuppliedProcedure* proc = findSuppliedProcedure(name);
    if (!proc) return false;
    const std::string member = proc->name + std::string(proc->name).find('.') + 1;
    auto wrongArgs = [&] {
        compileError(tok, "PLS-00306: wrong number or types of arguments in call to '" + member +
                              "'");
    };
    const auto& params = proc->params;
    std::vector<int> argOf(params.size(), -1);
    size_t positional = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        size_t idx = positional;
        if (i < names.size() && !names[i].empty()) {
            idx = params.size();
            for (size_t p = 0; p < params.size(); ++p)
                if (names[i] == params[p].name) idx = p;
        } else {
            ++positional;
        }
        if (proc->anyArguments) continue;
        if (idx >= params.size() || argOf[idx] >= 0) wrongArgs();
        argOf[idx] = int(i);
        if (params[idx].mode != ParamMode::In) {
            const Range& r = args[i];
            if (r.to != r.from + 1 || toks_[r.from].kind != Tok::Ident)
                compileError(r.from, "PLS-00363: expression '" + toks_[r.from].text +
                                         "' cannot be used as an assignment target");
            if (!findVar(toks_[r.from].text) && !checking_)
                compileError(r.from,
                             "PLS-00201: identifier '" + toks_[r.from].text + "' must be declared");
        }
    }
    for (size_t p = 0; p < params.size() && !proc->anyArguments; ++p)
        if (argOf[p] < 0 && params[p].required) wrongArgs();
    if (checking_) return true;
    const int off = toks_[tok].offset;
    InterpreterCall call(
        argOf, [&](size_t i) { return evaluate(args[i]); },
        [&](size_t i, Value v) {
            const Range& r = args[i];
            if (Var* var = findVar(toks_[r.from].text)) assign(*var, std::move(v), off);
        },
        host_, off);
    proc->run(call);
    return true;
}

void Interpreter::sleep(const std::vector<Range>& args, size_t tok) {
    if (args.size() != 1)
        compileError(tok, "PLS-00306: wrong number or types of arguments in call to 'SLEEP'");
    const Value v = evaluate(args[0]);
    if (checking_) return;
    double seconds = 0;
    if (auto* i = std::get_if<std::int64_t>(&v.v))
        seconds = double(*i);
    else if (auto* d = std::get_if<double>(&v.v))
        seconds = *d;
    else
        throw OraError(6502, "PL/SQL: numeric or value error", toks_[tok].offset);
    // slept in short steps so that a cancel ends it at once
    using clock = std::chrono::steady_clock;
    const auto until = clock::now() + std::chrono::microseconds(std::int64_t(seconds * 1e6));
    while (true) {
        checkCancel();
        const auto now = clock::now();
        if (now >= until) break;
        std::this_thread::sleep_for(std::min<clock::duration>(until - now,
                                                              std::chrono::milliseconds(10)));
    }
}

std::optional<Value> Interpreter::suppliedFunction(const std::string& name, size_t tok) {
    const std::string n = withoutSys(name);
    if (n == "DBMS_UTILITY.FORMAT_ERROR_STACK")
        return Value(handling_.empty() ? std::string() : handling_.back().second + "\n");
    if (n == "DBMS_UTILITY.FORMAT_ERROR_BACKTRACE") {
        if (!rethrowing_) return Value();
        std::string out;
        for (const auto& line : *errStack_)
            out += line + "\n";
        return Value(where(rethrowing_->offset()) + "\n" + out);
    }
    if (n == "DBMS_UTILITY.FORMAT_CALL_STACK") {
        const std::string object = label_.empty() ? "anonymous block" : label_;
        const std::string line = std::to_string(lineOf(text_, toks_[tok].offset));
        return Value("----- PL/SQL Call Stack -----\n  object      line  object\n"
                     "  handle    number  name\n0x0" +
                     std::string(10 - std::min<size_t>(line.size(), 9), ' ') + line + "  " +
                     object + "\n");
    }
    return std::nullopt;
}

} // namespace orv::engine::plsql
