// Anonymous PL/SQL blocks. A block is parsed into a small tree of statements; every expression
// and SQL statement inside runs as SQL through the session, with the block's variables passed as
// binds, so the SQL functions and conversions are the same as outside a block.
#pragma once

#include "orv/engine/engine.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orv::engine {

struct BlockHost {
    std::function<std::unique_ptr<Statement>(const std::string&)> prepare;
    std::function<bool()> cancelled;
};

// Names of the outside binds a block uses (":x"), upper case, in order of first appearance.
std::vector<std::string> blockBindNames(const std::string& text);

// Runs one anonymous block. DBMS_OUTPUT lines are appended to output, also when it fails.
// Throws OraError; compile errors (before anything runs) are ORA-06550 with a PLS- text.
void runBlock(const std::string& text, const std::map<std::string, Value>& binds,
              const BlockHost& host, std::vector<std::string>& output);

} // namespace orv::engine
