// The session's stored code as the interpreter sees it: parsed units and package instances.
#pragma once

#include "plsql/interpreter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orv::engine::plsql {

// A unit's text parsed once. A package keeps its declarations and body as one text (the body
// after the package header) so that one interpreter serves both.
struct ParsedUnit {
    StoredUnit info; // the package header's for a package
    int bodyId = -1;
    std::string bodySource;
    std::string text;
    std::vector<Token> toks;
    std::unique_ptr<Unit> spec, body;
    size_t bodyOffset = 0;
    std::string label; // OWNER.NAME
};

// One unit's interpreter for the session: a package's variables live here.
struct UnitInstance {
    std::shared_ptr<ParsedUnit> unit;
    std::unique_ptr<Interpreter> in;
};

struct RuntimeState {
    BlockHost host;
    CodeCatalog cat;
    std::map<std::string, Value> noBinds;
    std::map<std::string, std::unique_ptr<UnitInstance>> instances; // by OWNER.NAME
    std::vector<std::string> errStack;
    OutputSink sink;               // output of calls made from SQL outside any block
    OutputSink* current = nullptr; // the running block's output, for triggers and SQL calls
    std::vector<std::string> sqlOutput;
    int depth = 0;                             // calls under way
    std::map<std::string, UnitInstance*> seen; // names found since the catalog last changed
    long long generation = -1;
};

// Work done for a unit of this owner: counted as a call under way, with the owner's rights.
class OwnerScope {
public:
    OwnerScope(RuntimeState& rt, const std::string& owner) : rt_(rt) {
        ++rt_.depth;
        if (rt_.cat.enter) leave_ = rt_.cat.enter(owner);
    }
    ~OwnerScope() {
        if (leave_) leave_();
        --rt_.depth;
    }
    OwnerScope(const OwnerScope&) = delete;
    OwnerScope& operator=(const OwnerScope&) = delete;

private:
    RuntimeState& rt_;
    std::function<void()> leave_;
};

// The unit a call names, made ready (its package initialised), or null.
UnitInstance* instanceOf(RuntimeState& rt, const std::string& owner, const std::string& name);

} // namespace orv::engine::plsql

namespace orv::engine {
struct CodeRuntime::Impl : plsql::RuntimeState {};
} // namespace orv::engine
