// Letter case of UTF-8 text for UPPER, LOWER, INITCAP and NLS_*: every Unicode letter, one code
// point to one code point (Oracle's simple mapping: 'ß' stays 'ß' under UPPER).
#pragma once

#include <string>

namespace orv::engine {

std::string upperText(const std::string& s);
std::string lowerText(const std::string& s);
// First letter of each word upper, the rest lower; words are runs of letters and digits.
std::string initcapText(const std::string& s);

} // namespace orv::engine
