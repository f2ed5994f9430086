// What the SQL function implementations share: argument readers with Oracle's rules ('' is
// NULL, numbers from text), result setters, and the guard that turns an OraError into the
// function's error.
#pragma once

#include "runtime/context.h"
#include "runtime/decimal.h"
#include "runtime/timezone.h"
#include "runtime/values.h"

#include <sqlite3.h>

#include <cmath>
#include <string>
#include <vector>

namespace orv::engine::fn {

using Args = sqlite3_value**;

// Hands back the user data given when the function was registered, so this works only for
// functions registered with the session's SessionContext as that data.
inline SessionContext* sc(sqlite3_context* c) {
    return static_cast<SessionContext*>(sqlite3_user_data(c));
}

// A zero-length text counts as NULL as well as a real NULL, Oracle's rule that '' is NULL; a
// zero-length blob does not count.
inline bool isNull(sqlite3_value* v) {
    int t = sqlite3_value_type(v);
    if (t == SQLITE_NULL) return true;
    if (t == SQLITE_TEXT && sqlite3_value_bytes(v) == 0) return true;
    return false;
}

// Only blobs whose bytes Decimal::isBlob accepts are NUMBERs; any other blob gives nullopt, so
// callers can fall back to raw bytes or raise an error.
inline std::optional<Decimal> blobDecimal(sqlite3_value* v) {
    auto p = static_cast<const unsigned char*>(sqlite3_value_blob(v));
    const size_t n = size_t(sqlite3_value_bytes(v));
    return Decimal::isBlob(p, n) ? Decimal::fromBlob(p, n) : std::nullopt;
}

// Floats are written through numberToText and NUMBER blobs through their decimal text; everything
// else is SQLite's text. The byte count is used, so embedded zero bytes survive, and a NULL gives
// an empty string.
inline std::string str(sqlite3_value* v) {
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_FLOAT) return numberToText(sqlite3_value_double(v));
    if (t == SQLITE_BLOB)
        if (auto d = blobDecimal(v)) return d->toText();
    auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string(p, size_t(sqlite3_value_bytes(v))) : std::string();
}

// An empty result becomes NULL, the mirror of isNull. SQLITE_TRANSIENT makes SQLite copy the
// bytes, so s may die after the call.
inline void setText(sqlite3_context* c, const std::string& s) {
    if (s.empty())
        sqlite3_result_null(c);
    else
        sqlite3_result_text(c, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

inline void setNumber(sqlite3_context* c, double d) {
    // NUMBER holds magnitudes below 1E126
    if (!std::isfinite(d) || std::fabs(d) >= 1e126) throw OraError(1426, "numeric overflow");
    // Whole values are returned as integers only below 9.2e18, which keeps them inside long long's
    // range. For example 3.0 becomes 3, while 2.5 stays a double.
    if (d == std::floor(d) && std::fabs(d) < 9.2e18)
        sqlite3_result_int64(c, (long long)d);
    else
        sqlite3_result_double(c, d);
}

// A NUMBER result in its storage form (see decimal.h); ORA-01426 past the range.
inline void setDecimal(sqlite3_context* c, const Decimal& d) {
    // The range check comes first, so no storage form is ever written for a value out of range.
    d.checkRange();
    // The storage form is picked from the value alone: an integer if it fits, a double if it fits,
    // and the blob form otherwise.
    std::int64_t i;
    if (d.toInt(i)) return sqlite3_result_int64(c, i);
    if (d.fitsDouble()) return sqlite3_result_double(c, d.toDouble());
    const std::string b = d.toBlob();
    sqlite3_result_blob(c, b.data(), int(b.size()), SQLITE_TRANSIENT);
}

// Any value read as an exact NUMBER: ORA-01722 when it is not one.
inline Decimal dec(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return Decimal::fromInt(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        // A double that has no Decimal is reported as an overflow rather than as an invalid
        // number.
        if (auto d = Decimal::fromDouble(sqlite3_value_double(v))) return *d;
        throw OraError(1426, "numeric overflow");
    case SQLITE_BLOB:
        if (auto d = blobDecimal(v)) return *d;
        throw OraError(1722, "invalid number");
    default:
        // Text, and anything else that reaches here, is parsed from its text form and then
        // range-checked like a computed result.
        if (auto d = Decimal::parse(str(v))) {
            d->checkRange();
            return *d;
        }
        throw OraError(1722, "invalid number");
    }
}

// d is always filled; i holds the value only when isInt is set.
struct Num {
    double d = 0;
    bool isInt = false;
    long long i = 0;
};

inline Num num(sqlite3_value* v) {
    Num n;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        n.i = sqlite3_value_int64(v);
        n.d = double(n.i);
        n.isInt = true;
        return n;
    case SQLITE_FLOAT:
        n.d = sqlite3_value_double(v);
        return n;
    case SQLITE_BLOB: {
        // The blob goes through dec, so a blob that is not a NUMBER raises ORA-01722 here; isInt
        // is whatever toInt reports.
        const Decimal d = dec(v);
        n.d = d.toDouble();
        std::int64_t i = 0;
        n.isInt = d.toInt(i);
        n.i = i;
        return n;
    }
    default: {
        // textToNumber fills isInt and i itself when the text is a whole number.
        auto r = textToNumber(str(v), &n.isInt, &n.i);
        if (!r) throw OraError(1722, "invalid number");
        n.d = *r;
        return n;
    }
    }
}

// Tried in order: the date storage form, then a time-zoned value turned into its local time, then
// an ORA-00932 for any non-text value, then parsing with the session's NLS_DATE_FORMAT.
inline DateTime dateArg(sqlite3_context* c, sqlite3_value* v) {
    std::string s = str(v);
    if (auto d = dateFromStorage(s)) return *d;
    if (auto tz = tzFromStorage(s)) return localOf(*tz); // its local time
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        throw OraError(932, "inconsistent datatypes: expected DATE got NUMBER");
    return parseDate(s, sc(c)->nlsDateFormat);
}

// Validated before it is stored, so an out-of-range year raises ORA-01841 instead of being
// written.
inline void setDate(sqlite3_context* c, const DateTime& d) {
    if (!validDate(d))
        throw OraError(1841, "(full) year must be between -4713 and +9999, and not be 0");
    setText(c, dateToStorage(d));
}

// UTF-8 aware character positions: byte offset of every character start, plus the end.
inline std::vector<size_t> charStarts(const std::string& s) {
    // UTF-8 continuation bytes have 10 as their top two bits and are skipped. The final entry
    // makes character k span out[k] to out[k+1]; for "aé" (bytes 61 C3 A9) the result is {0, 1,
    // 3}.
    std::vector<size_t> out;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
    out.push_back(s.size());
    return out;
}

// GUARD_BEGIN and GUARD_END need a context named c in scope, and ORV_FN supplies exactly c, n and
// a. An OraError becomes its own message as the SQL error, while any other std::exception becomes
// ORA-00600.
#define ORV_FN(name) void name(sqlite3_context* c, int n, Args a)
#define GUARD_BEGIN try {
#define GUARD_END                                                                                  \
    }                                                                                              \
    catch (const OraError& e) {                                                                    \
        sqlite3_result_error(c, e.what(), -1);                                                     \
    }                                                                                              \
    catch (const std::exception&) {                                                                \
        sqlite3_result_error(c, "ORA-00600: internal error code, arguments: [function]", -1);      \
    }

} // namespace orv::engine::fn
