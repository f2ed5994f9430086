/*
 * Entry points for anonymous blocks. blockBindNames lists each bind name once, in the order it
 * first appears. runBlock tokenizes, parses and runs a block with one Interpreter. When the host
 * has stored code, the run is registered in that code's runtime state: the depth goes up, the
 * error stack is shared and the current sink is this block's. A guard undoes this on every exit.
 * An unhandled error is rethrown with the collected stack lines and an ORA-06512 location appended
 * to its text.
 */
#include "plsql/runtime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <optional>
#include <set>

namespace orv::engine {

namespace {

using namespace plsql;

} // namespace

std::vector<std::string> blockBindNames(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& t : tokenize(text))
        if (t.kind == Tok::Bind && std::find(out.begin(), out.end(), t.text) == out.end())
            out.push_back(t.text);
    return out;
}

void runBlock(const std::string& text, const std::map<std::string, Value>& binds,
              const BlockHost& host, std::vector<std::string>& output) {
    const auto toks = tokenize(text);
    auto block = parseBlock(text, toks);
    Interpreter in(text, toks, binds, host, output);
    RuntimeState* rt = host.code ? &host.code->impl() : nullptr;
    // Built before the increment, so its destructor lowers the depth and restores the previous
    // sink however runBlock ends, including when run throws; saved is the sink that was current
    // before this block.
    struct Depth {
        RuntimeState* rt;
        OutputSink* saved;
        ~Depth() {
            if (!rt) return;
            --rt->depth;
            rt->current = saved;
        }
    } depth{rt, rt ? rt->current : nullptr};
    if (rt) {
        ++rt->depth;
        in.setUnit(rt, nullptr, &rt->errStack);
        rt->current = in.sink();
    }
    try {
        in.run(*block);
    } catch (const OraError& e) {
        in.flushOutput();
        // as the server reports an unhandled exception: the error and where it came from
        if (e.code() == 6550 || e.code() == 1013) throw;
        std::string msg = e.text();
        if (e.code() == 6510 && msg.empty()) msg = "PL/SQL: unhandled user-defined exception";
        for (const auto& line : in.stack())
            msg += "\n" + line;
        if (rt) rt->errStack.clear();
        throw OraError(e.code(), msg + "\n" + in.where(e.offset()), e.offset());
    }
}

} // namespace orv::engine
