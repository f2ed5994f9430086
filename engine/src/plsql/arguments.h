// Arguments of stored procedures, functions and package members, read from their headers.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orv::engine {

struct CodeArgument {
    std::string subprogram;      // OBJECT_NAME
    std::optional<int> overload; // set for package members sharing a name
    int position = 0;            // 0 for a function's result
    int sequence = 0;
    std::optional<std::string> name;
    std::optional<std::string> dataType;
    std::string inOut = "IN";
    std::optional<std::string> plsType;
    std::optional<std::string> defaultValue;
};

// `source` is the unit's text from its keyword on (PROCEDURE/FUNCTION/PACKAGE ...). Anything
// not understood is skipped: the arguments are a view of the header, never a reason to fail.
std::vector<CodeArgument> codeArguments(const std::string& type, const std::string& source);

} // namespace orv::engine
