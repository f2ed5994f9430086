// DBMS_LOGMNR and DBMS_LOGMNR_D as a block calls them.
#pragma once

#include "orv/engine/engine.h"

#include <optional>
#include <string>
#include <vector>

namespace orv::engine::redo {

class LogMiner;

// name as written (SYS. optional, upper case); true for a procedure of these packages.
bool isSuppliedCall(const std::string& name);
// The value of a package constant (DBMS_LOGMNR.NEW ...), if name is one.
std::optional<long long> suppliedConstant(const std::string& name);
// names[i] is the name of a named argument, "" for a positional one.
void callSupplied(LogMiner& lm, const std::string& name, const std::vector<std::string>& names,
                  const std::vector<Value>& args, int offset);

} // namespace orv::engine::redo
