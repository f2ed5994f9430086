// JSON text for the table functions views read through json_each (sessions, LogMiner rows).
#pragma once

#include <cstdio>
#include <string>

namespace orv::engine {

// s as a JSON string, quotes included.
inline void jsonString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", c);
            out += b;
        } else {
            out += char(c);
        }
    }
    out += '"';
}

} // namespace orv::engine
