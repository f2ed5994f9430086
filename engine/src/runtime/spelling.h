// Numbers in English words, for the SP and TH suffixes of date format elements.
#pragma once

#include <string>

namespace orv::engine {

// 15 -> "FIFTEEN", 2026 -> "TWO THOUSAND TWENTY-SIX" (upper case)
std::string spelledNumber(long long n);
// "FIFTEEN" -> "FIFTEENTH", "TWENTY-ONE" -> "TWENTY-FIRST"
std::string spelledOrdinal(const std::string& spelled);
// 1 -> "ST", 12 -> "TH", 22 -> "ND"
const char* ordinalSuffix(long long n);

} // namespace orv::engine
