// The catalog keeps a constraint's or index's columns as one text, "A,B".
#pragma once

#include <string>
#include <vector>

namespace orv::engine {

std::vector<std::string> splitColumns(const std::string& cols);

} // namespace orv::engine
