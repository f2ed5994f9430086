// The supplied packages scripts commonly call that the interpreter answers itself:
// DBMS_LOCK.SLEEP, and DBMS_UTILITY's error stack, backtrace, call stack and clock.
#include "plsql/interpreter.h"

#include <chrono>
#include <thread>

namespace orv::engine::plsql {

namespace {

std::string withoutSys(const std::string& name) {
    return name.rfind("SYS.", 0) == 0 ? name.substr(4) : name;
}

} // namespace

bool Interpreter::suppliedProcedure(const std::string& name, const std::vector<Range>& args,
                                    size_t tok) {
    if (withoutSys(name) != "DBMS_LOCK.SLEEP") return false;
    if (args.size() != 1)
        compileError(tok, "PLS-00306: wrong number or types of arguments in call to 'SLEEP'");
    const Value v = evaluate(args[0]);
    if (checking_) return true;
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
    return true;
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
    if (n == "DBMS_UTILITY.GET_TIME") {
        const auto t = std::chrono::steady_clock::now().time_since_epoch();
        return Value(std::int64_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(t).count() / 10 % 2147483647));
    }
    return std::nullopt;
}

} // namespace orv::engine::plsql
