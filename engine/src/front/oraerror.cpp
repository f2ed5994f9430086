#include "orv/engine/engine.h"

#include <cstdio>

namespace orv::engine {

OraError::OraError(int code, const std::string& text, int offset)
    : std::runtime_error(formatError(code, text)), code_(code), text_(text), offset_(offset) {}

std::string formatError(int code, const std::string& text) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "ORA-%05d", code);
    return std::string(buf) + ": " + text;
}

} // namespace orv::engine
