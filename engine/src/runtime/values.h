// Storage forms of values and the conversions between them.
// DATE is stored as text "YYYY-MM-DD HH:MM:SS" and TIMESTAMP as "YYYY-MM-DD HH:MM:SS.fffffffff":
// both sort and compare correctly as plain text and survive any SQLite tool.
#pragma once

#include "orv/engine/engine.h"
#include "runtime/decimal.h"

#include <optional>
#include <string>
#include <string_view>

namespace orv::engine {

std::string dateToStorage(const DateTime& d);      // DATE form (fraction dropped)
std::string timestampToStorage(const DateTime& d); // TIMESTAMP form
std::optional<DateTime> dateFromStorage(std::string_view s);
bool looksLikeStorageDate(const std::string& s);

// Days since 0001-01-01 (proleptic Gregorian) plus fraction of a day, and back.
double dateToDays(const DateTime& d);
DateTime daysToDate(double days);
bool validDate(const DateTime& d);
int daysInMonth(int year, int month);

DateTime nowLocal();

// Oracle date format models (TO_CHAR / TO_DATE). Throws OraError on a bad model or a mismatch.
std::string formatDate(const DateTime& d, const std::string& model);
DateTime parseDate(const std::string& text, const std::string& model);

// A number as Oracle prints it: no exponent for ordinary magnitudes, no trailing zeros, ".5".
std::string numberToText(double v);

// Text to number with Oracle's rules (blanks around allowed); nullopt when not a number.
std::optional<double> textToNumber(const std::string& s, bool* integral = nullptr,
                                   long long* iv = nullptr);

// A NUMBER as it crosses the interface: Integer when integral within 64 bits, Real when a double
// holds it exactly (15 significant digits), else the exact decimal's text.
Value numberValue(const Decimal& d);
// The NUMBER a storage blob holds, as numberValue gives it; nullopt when the bytes are no number.
std::optional<Value> blobNumberValue(const void* p, size_t n);

std::string upperAscii(std::string s);
// The 18-character ROWID text of row `row` of the object with data object number `obj`.
std::string rowidText(unsigned long long obj, unsigned long long row);

const char* charsetName(int id); // nullptr for ids with no character set

} // namespace orv::engine
