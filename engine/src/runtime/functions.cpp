// Oracle built-in functions registered on each SQLite connection, with Oracle's rules:
// '' is NULL, || skips NULLs, errors carry Oracle codes.
#include "catalog/segments.h"
#include "exec/session_registry.h"
#include "runtime/context.h"
#include "runtime/values.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace orv::engine {

namespace {

using Args = sqlite3_value**;

SessionContext* sc(sqlite3_context* c) {
    return static_cast<SessionContext*>(sqlite3_user_data(c));
}

bool isNull(sqlite3_value* v) {
    int t = sqlite3_value_type(v);
    if (t == SQLITE_NULL) return true;
    if (t == SQLITE_TEXT && sqlite3_value_bytes(v) == 0) return true;
    return false;
}

std::string str(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_FLOAT) return numberToText(sqlite3_value_double(v));
    auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string(p, size_t(sqlite3_value_bytes(v))) : std::string();
}

void setText(sqlite3_context* c, const std::string& s) {
    if (s.empty())
        sqlite3_result_null(c);
    else
        sqlite3_result_text(c, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

void setNumber(sqlite3_context* c, double d) {
    if (std::isnan(d) || std::isinf(d)) throw OraError(1426, "numeric overflow");
    if (d == std::floor(d) && std::fabs(d) < 9.2e18)
        sqlite3_result_int64(c, (long long)d);
    else
        sqlite3_result_double(c, d);
}

struct Num {
    double d = 0;
    bool isInt = false;
    long long i = 0;
};

Num num(sqlite3_value* v) {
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
    default: {
        auto r = textToNumber(str(v), &n.isInt, &n.i);
        if (!r) throw OraError(1722, "invalid number");
        n.d = *r;
        return n;
    }
    }
}

DateTime dateArg(sqlite3_context* c, sqlite3_value* v) {
    std::string s = str(v);
    if (auto d = dateFromStorage(s)) return *d;
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        throw OraError(932, "inconsistent datatypes: expected DATE got NUMBER");
    return parseDate(s, sc(c)->nlsDateFormat);
}

void setDate(sqlite3_context* c, const DateTime& d) {
    if (!validDate(d))
        throw OraError(1841, "(full) year must be between -4713 and +9999, and not be 0");
    setText(c, dateToStorage(d));
}

// UTF-8 aware character positions: byte offset of every character start, plus the end.
std::vector<size_t> charStarts(const std::string& s) {
    std::vector<size_t> out;
    for (size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.push_back(i);
    out.push_back(s.size());
    return out;
}

struct Entry {
    const char* name;
    int nargs;
    void (*fn)(sqlite3_context*, int, Args);
};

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

ORV_FN(f_concat) {
    (void)n;
    std::string r;
    for (int k = 0; k < 2; ++k)
        if (!isNull(a[k])) r += str(a[k]);
    setText(c, r);
}

ORV_FN(f_substr) {
    GUARD_BEGIN
    if (isNull(a[0]) || isNull(a[1]) || (n > 2 && isNull(a[2]))) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    auto cs = charStarts(s);
    long long len = (long long)cs.size() - 1;
    long long pos = (long long)std::trunc(num(a[1]).d);
    if (pos == 0) pos = 1;
    if (pos < 0) pos = len + pos + 1;
    if (pos < 1 || pos > len) return sqlite3_result_null(c);
    long long cnt = len - pos + 1;
    if (n > 2) {
        double l = num(a[2]).d;
        if (l < 1) return sqlite3_result_null(c);
        cnt = std::min<long long>(cnt, (long long)std::trunc(l));
    }
    setText(c, s.substr(cs[pos - 1], cs[pos - 1 + cnt] - cs[pos - 1]));
    GUARD_END
}

ORV_FN(f_instr) {
    GUARD_BEGIN
    for (int k = 0; k < n; ++k)
        if (isNull(a[k])) return sqlite3_result_null(c);
    std::string s = str(a[0]), sub = str(a[1]);
    long long pos = n > 2 ? (long long)num(a[2]).d : 1;
    long long occ = n > 3 ? (long long)num(a[3]).d : 1;
    if (occ < 1) throw OraError(1428, "argument '" + std::to_string(occ) + "' is out of range");
    if (pos == 0) return sqlite3_result_int64(c, 0);
    auto cs = charStarts(s);
    long long len = (long long)cs.size() - 1;
    long long found = 0;
    if (pos > 0) {
        for (long long p = pos; p <= len; ++p) {
            if (s.compare(cs[p - 1], sub.size(), sub) == 0 && ++found == occ)
                return sqlite3_result_int64(c, p);
        }
    } else {
        for (long long p = len + pos + 1; p >= 1; --p) {
            if (s.compare(cs[p - 1], sub.size(), sub) == 0 && ++found == occ)
                return sqlite3_result_int64(c, p);
        }
    }
    sqlite3_result_int64(c, 0);
    GUARD_END
}

ORV_FN(f_length) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    sqlite3_result_int64(c, (long long)charStarts(str(a[0])).size() - 1);
}

ORV_FN(f_lengthb) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    sqlite3_result_int64(c, (long long)str(a[0]).size());
}

ORV_FN(f_upper) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    setText(c, upperAscii(str(a[0])));
}

ORV_FN(f_lower) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    for (auto& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
    setText(c, s);
}

ORV_FN(f_initcap) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    bool start = true;
    for (auto& ch : s) {
        bool alnum = std::isalnum(static_cast<unsigned char>(ch));
        if (alnum)
            ch = start ? char(std::toupper(static_cast<unsigned char>(ch)))
                       : char(std::tolower(static_cast<unsigned char>(ch)));
        start = !alnum;
    }
    setText(c, s);
}

void trimImpl(sqlite3_context* c, int n, Args a, bool left, bool right) {
    if (isNull(a[0]) || (n > 1 && isNull(a[1]))) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    std::string set = n > 1 ? str(a[1]) : " ";
    size_t b = 0, e = s.size();
    if (left)
        while (b < e && set.find(s[b]) != std::string::npos)
            ++b;
    if (right)
        while (e > b && set.find(s[e - 1]) != std::string::npos)
            --e;
    setText(c, s.substr(b, e - b));
}
ORV_FN(f_trim) {
    trimImpl(c, n, a, true, true);
}
ORV_FN(f_ltrim) {
    trimImpl(c, n, a, true, false);
}
ORV_FN(f_rtrim) {
    trimImpl(c, n, a, false, true);
}

void padImpl(sqlite3_context* c, int n, Args a, bool left) {
    GUARD_BEGIN
    for (int k = 0; k < n; ++k)
        if (isNull(a[k])) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    long long width = (long long)num(a[1]).d;
    std::string pad = n > 2 ? str(a[2]) : " ";
    if (width < 1) return sqlite3_result_null(c);
    if (width > 32767) width = 32767;
    auto cs = charStarts(s);
    long long len = (long long)cs.size() - 1;
    if (len >= width) return setText(c, s.substr(0, cs[width]));
    auto ps = charStarts(pad);
    long long plen = (long long)ps.size() - 1;
    std::string fill;
    for (long long k = 0; k < width - len; ++k) {
        long long idx = k % plen;
        fill += pad.substr(ps[idx], ps[idx + 1] - ps[idx]);
    }
    setText(c, left ? fill + s : s + fill);
    GUARD_END
}
ORV_FN(f_lpad) {
    padImpl(c, n, a, true);
}
ORV_FN(f_rpad) {
    padImpl(c, n, a, false);
}

ORV_FN(f_replace) {
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    if (isNull(a[1])) return setText(c, s);
    std::string from = str(a[1]), to = n > 2 && !isNull(a[2]) ? str(a[2]) : "";
    std::string out;
    size_t p = 0;
    for (;;) {
        size_t q = s.find(from, p);
        if (q == std::string::npos) break;
        out += s.substr(p, q - p) + to;
        p = q + from.size();
    }
    out += s.substr(p);
    setText(c, out);
}

ORV_FN(f_translate) {
    (void)n;
    for (int k = 0; k < 3; ++k)
        if (isNull(a[k])) return sqlite3_result_null(c);
    std::string s = str(a[0]), from = str(a[1]), to = str(a[2]), out;
    for (char ch : s) {
        size_t p = from.find(ch);
        if (p == std::string::npos)
            out += ch;
        else if (p < to.size())
            out += to[p];
    }
    setText(c, out);
}

ORV_FN(f_chr) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    long long v = (long long)num(a[0]).d;
    std::string s;
    if (v < 0) throw OraError(1722, "invalid number");
    if (v < 256)
        s += char(v);
    else {
        while (v > 0) {
            s.insert(s.begin(), char(v & 0xff));
            v >>= 8;
        }
    }
    sqlite3_result_text(c, s.data(), int(s.size()), SQLITE_TRANSIENT);
    GUARD_END
}

ORV_FN(f_ascii) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    sqlite3_result_int64(c, static_cast<unsigned char>(s[0]));
}

ORV_FN(f_to_char_date) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    DateTime d = dateArg(c, a[0]);
    std::string fmt = n > 1 && !isNull(a[1]) ? str(a[1]) : sc(c)->nlsDateFormat;
    setText(c, formatDate(d, fmt));
    GUARD_END
}

ORV_FN(f_to_char_ts) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    DateTime d = dateArg(c, a[0]);
    std::string fmt = n > 1 && !isNull(a[1]) ? str(a[1]) : sc(c)->nlsTimestampFormat;
    setText(c, formatDate(d, fmt));
    GUARD_END
}

ORV_FN(f_to_char_num) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    Num v = num(a[0]);
    if (n < 2 || isNull(a[1])) return setText(c, v.isInt ? std::to_string(v.i) : numberToText(v.d));
    setText(c, formatNumber(v.d, v.isInt, v.i, str(a[1])));
    GUARD_END
}

// TO_CHAR of something whose type is only known at run time (binds).
ORV_FN(f_to_char_any) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    int t = sqlite3_value_type(a[0]);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return f_to_char_num(c, n, a);
    std::string s = str(a[0]);
    if (looksLikeStorageDate(s)) return f_to_char_date(c, n, a);
    if (n > 1) { // a format with a text argument: the text must be a number
        return f_to_char_num(c, n, a);
    }
    setText(c, s);
    GUARD_END
}

ORV_FN(f_to_date) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    if (n < 2 || isNull(a[1])) {
        if (auto d = dateFromStorage(s)) return setDate(c, *d);
        return setDate(c, parseDate(s, sc(c)->nlsDateFormat));
    }
    setDate(c, parseDate(s, str(a[1])));
    GUARD_END
}

ORV_FN(f_to_timestamp) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    DateTime d;
    if (n < 2 || isNull(a[1])) {
        if (auto x = dateFromStorage(s))
            d = *x;
        else
            d = parseDate(s, "DD-MON-RR HH.MI.SS.FF AM");
    } else {
        d = parseDate(s, str(a[1]));
    }
    setText(c, timestampToStorage(d));
    GUARD_END
}

ORV_FN(f_date_literal) {
    GUARD_BEGIN(void) n;
    std::string s = str(a[0]);
    DateTime d = parseDate(s, "YYYY-MM-DD");
    setDate(c, d);
    GUARD_END
}

ORV_FN(f_timestamp_literal) {
    GUARD_BEGIN(void) n;
    std::string s = str(a[0]);
    auto d = dateFromStorage(
        s.size() == 19 || s.size() > 20 ? s : s + (s.size() == 10 ? " 00:00:00" : ""));
    if (!d) throw OraError(1861, "literal does not match format string");
    setText(c, timestampToStorage(*d));
    GUARD_END
}

ORV_FN(f_to_number) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    if (n > 1 && !isNull(a[1])) {
        // strip group separators and currency the model allows
        std::string t;
        for (char ch : s)
            if (ch != ',' && ch != '$') t += ch;
        s = t;
    }
    int ty = sqlite3_value_type(a[0]);
    if (ty == SQLITE_INTEGER) return sqlite3_result_int64(c, sqlite3_value_int64(a[0]));
    bool isInt = false;
    long long iv = 0;
    auto v = textToNumber(s, &isInt, &iv);
    if (!v) throw OraError(1722, "invalid number");
    if (isInt) return sqlite3_result_int64(c, iv);
    setNumber(c, *v);
    GUARD_END
}

// Implicit conversion to number (arithmetic and comparisons with text).
ORV_FN(f_num) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    Num x = num(a[0]);
    if (x.isInt) return sqlite3_result_int64(c, x.i);
    sqlite3_result_double(c, x.d);
    GUARD_END
}

// Implicit conversion to date: storage form passes, other text is read with NLS_DATE_FORMAT.
ORV_FN(f_as_date) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    if (auto d = dateFromStorage(s)) {
        if (s.size() == 10) return setDate(c, *d);
        return sqlite3_result_value(c, a[0]);
    }
    if (sqlite3_value_type(a[0]) != SQLITE_TEXT)
        throw OraError(932, "inconsistent datatypes: expected DATE got NUMBER");
    setDate(c, parseDate(s, sc(c)->nlsDateFormat));
    GUARD_END
}

// Rounds (half away from zero) or truncates at a decimal place on the value's 15 significant
// decimal digits, as the server's decimal numbers do: ROUND(1.005, 2) is 1.01, not 1.
double roundTo(double v, int places, bool trunc) {
    if (v == 0 || std::isnan(v) || std::isinf(v)) return v;
    char b[64];
    std::snprintf(b, sizeof b, "%.14e", std::fabs(v));
    std::string digits;
    const char* p = b;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') digits += *p;
    int exp10 = *p == 'e' ? std::atoi(p + 1) : 0;
    long long keep = (long long)exp10 + places + 1; // digits at or above 10^-places
    if (keep >= (long long)digits.size()) return v;
    std::string kept;
    bool up = false;
    if (keep < 0) {
        kept = "0";
    } else {
        kept = keep == 0 ? "0" : digits.substr(0, size_t(keep));
        up = !trunc && digits[size_t(keep)] >= '5';
    }
    // kept holds the digits down to 10^-places
    if (up) {
        int k = int(kept.size()) - 1;
        while (k >= 0 && kept[size_t(k)] == '9')
            kept[size_t(k--)] = '0';
        if (k < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[size_t(k)];
    }
    std::string text = (v < 0 ? "-" : "") + kept + "e" + std::to_string(-places);
    return std::strtod(text.c_str(), nullptr);
}

ORV_FN(f_round) {
    GUARD_BEGIN
    if (isNull(a[0]) || (n > 1 && isNull(a[1]))) return sqlite3_result_null(c);
    Num v = num(a[0]);
    int places = n > 1 ? int(num(a[1]).d) : 0;
    if (v.isInt && places >= 0) return sqlite3_result_int64(c, v.i);
    setNumber(c, roundTo(v.d, places, false));
    GUARD_END
}

ORV_FN(f_trunc) {
    GUARD_BEGIN
    if (isNull(a[0]) || (n > 1 && isNull(a[1]))) return sqlite3_result_null(c);
    Num v = num(a[0]);
    int places = n > 1 ? int(num(a[1]).d) : 0;
    if (v.isInt && places >= 0) return sqlite3_result_int64(c, v.i);
    setNumber(c, roundTo(v.d, places, true));
    GUARD_END
}

DateTime truncDate(DateTime d, const std::string& fmtIn, bool round) {
    std::string f = upperAscii(fmtIn);
    DateTime r = d;
    r.nanosecond = 0;
    if (f == "DD" || f == "DDD" || f == "J" || f.empty()) {
        r.hour = r.minute = r.second = 0;
        if (round && d.hour >= 12) r = daysToDate(dateToDays(r) + 1);
    } else if (f == "MM" || f == "MON" || f == "MONTH") {
        r.day = 1;
        r.hour = r.minute = r.second = 0;
        if (round && d.day >= 16) {
            if (++r.month > 12) {
                r.month = 1;
                ++r.year;
            }
        }
    } else if (f == "YYYY" || f == "YEAR" || f == "YY" || f == "Y" || f == "RR" || f == "RRRR") {
        r.month = r.day = 1;
        r.hour = r.minute = r.second = 0;
        if (round && d.month >= 7) ++r.year;
    } else if (f == "HH" || f == "HH24" || f == "HH12") {
        r.minute = r.second = 0;
        if (round && d.minute >= 30) r = daysToDate(dateToDays(r) + 1.0 / 24);
    } else if (f == "MI") {
        r.second = 0;
        if (round && d.second >= 30) r = daysToDate(dateToDays(r) + 1.0 / 1440);
    } else if (f == "Q") {
        r.month = (d.month - 1) / 3 * 3 + 1;
        r.day = 1;
        r.hour = r.minute = r.second = 0;
    } else {
        throw OraError(1898, "too many precision specifiers");
    }
    return r;
}

ORV_FN(f_trunc_date) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    setDate(c, truncDate(dateArg(c, a[0]), n > 1 && !isNull(a[1]) ? str(a[1]) : "DD", false));
    GUARD_END
}

ORV_FN(f_round_date) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    setDate(c, truncDate(dateArg(c, a[0]), n > 1 && !isNull(a[1]) ? str(a[1]) : "DD", true));
    GUARD_END
}

ORV_FN(f_mod) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    Num x = num(a[0]), y = num(a[1]);
    if (y.d == 0) return sqlite3_result_value(c, a[0]);
    if (x.isInt && y.isInt) return sqlite3_result_int64(c, x.i % y.i);
    setNumber(c, x.d - y.d * std::trunc(x.d / y.d));
    GUARD_END
}

ORV_FN(f_div) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    Num x = num(a[0]), y = num(a[1]);
    if (y.d == 0) throw OraError(1476, "divisor is equal to zero");
    if (x.isInt && y.isInt && y.i != 0 && x.i % y.i == 0) return sqlite3_result_int64(c, x.i / y.i);
    setNumber(c, x.d / y.d);
    GUARD_END
}

template <double (*F)(double)> void mathFn(sqlite3_context* c, int, Args a) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    setNumber(c, F(num(a[0]).d));
    GUARD_END
}
double dfloor(double x) {
    return std::floor(x);
}
double dceil(double x) {
    return std::ceil(x);
}
double dabs(double x) {
    return std::fabs(x);
}
double dsign(double x) {
    return x > 0 ? 1 : x < 0 ? -1 : 0;
}
double dexp(double x) {
    return std::exp(x);
}
double dsqrt(double x) {
    if (x < 0) throw OraError(1428, "argument '" + numberToText(x) + "' is out of range");
    return std::sqrt(x);
}
double dln(double x) {
    if (x <= 0) throw OraError(1428, "argument '" + numberToText(x) + "' is out of range");
    return std::log(x);
}

ORV_FN(f_abs) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    Num x = num(a[0]);
    if (x.isInt && x.i != INT64_MIN) return sqlite3_result_int64(c, x.i < 0 ? -x.i : x.i);
    setNumber(c, std::fabs(x.d));
    GUARD_END
}

ORV_FN(f_power) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    setNumber(c, std::pow(num(a[0]).d, num(a[1]).d));
    GUARD_END
}

ORV_FN(f_log) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    double b = num(a[0]).d, x = num(a[1]).d;
    if (b <= 0 || b == 1 || x <= 0) throw OraError(1428, "argument is out of range");
    setNumber(c, std::log(x) / std::log(b));
    GUARD_END
}

void extreme(sqlite3_context* c, int n, Args a, bool greatest) {
    GUARD_BEGIN
    for (int k = 0; k < n; ++k)
        if (isNull(a[k])) return sqlite3_result_null(c);
    int best = 0;
    bool numeric =
        sqlite3_value_type(a[0]) == SQLITE_INTEGER || sqlite3_value_type(a[0]) == SQLITE_FLOAT;
    for (int k = 1; k < n; ++k) {
        int cmp;
        if (numeric) {
            double x = num(a[k]).d, y = num(a[best]).d;
            cmp = x < y ? -1 : x > y ? 1 : 0;
        } else {
            cmp = str(a[k]).compare(str(a[best]));
        }
        if (greatest ? cmp > 0 : cmp < 0) best = k;
    }
    if (numeric) {
        Num v = num(a[best]);
        if (v.isInt) return sqlite3_result_int64(c, v.i);
        return sqlite3_result_double(c, v.d);
    }
    sqlite3_result_value(c, a[best]);
    GUARD_END
}
ORV_FN(f_greatest) {
    extreme(c, n, a, true);
}
ORV_FN(f_least) {
    extreme(c, n, a, false);
}

DateTime addMonths(DateTime d, int months) {
    bool last = d.day == daysInMonth(d.year, d.month);
    int total = d.year * 12 + (d.month - 1) + months;
    d.year = total / 12;
    d.month = total % 12 + 1;
    int dim = daysInMonth(d.year, d.month);
    if (last || d.day > dim) d.day = dim;
    return d;
}

ORV_FN(f_add_months) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    setDate(c, addMonths(dateArg(c, a[0]), int(num(a[1]).d)));
    GUARD_END
}

ORV_FN(f_months_between) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    DateTime x = dateArg(c, a[0]), y = dateArg(c, a[1]);
    double months = (x.year - y.year) * 12.0 + (x.month - y.month);
    bool xl = x.day == daysInMonth(x.year, x.month), yl = y.day == daysInMonth(y.year, y.month);
    if (x.day != y.day && !(xl && yl)) {
        double xs = x.day + (x.hour * 3600 + x.minute * 60 + x.second) / 86400.0;
        double ys = y.day + (y.hour * 3600 + y.minute * 60 + y.second) / 86400.0;
        months += (xs - ys) / 31.0;
    }
    setNumber(c, months);
    GUARD_END
}

ORV_FN(f_last_day) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    DateTime d = dateArg(c, a[0]);
    d.day = daysInMonth(d.year, d.month);
    setDate(c, d);
    GUARD_END
}

ORV_FN(f_next_day) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    DateTime d = dateArg(c, a[0]);
    std::string w = upperAscii(str(a[1]));
    static const char* days[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    int want = -1;
    for (int k = 0; k < 7; ++k)
        if (w.compare(0, 3, days[k]) == 0) want = k;
    if (want < 0) throw OraError(1846, "not a valid day of the week");
    double base = dateToDays(d);
    for (int k = 1; k <= 7; ++k) {
        DateTime x = daysToDate(base + k);
        // weekday of x: 0001-01-01 was a Monday
        long long z = (long long)std::floor(base + k);
        int wd = int((z + 1) % 7);
        if (wd == want) return setDate(c, x);
    }
    GUARD_END
}

ORV_FN(f_date_add) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    DateTime d = dateArg(c, a[0]);
    setDate(c, daysToDate(dateToDays(d) + num(a[1]).d));
    GUARD_END
}

ORV_FN(f_date_diff) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    double v = dateToDays(dateArg(c, a[0])) - dateToDays(dateArg(c, a[1]));
    setNumber(c, std::round(v * 86400.0) / 86400.0);
    GUARD_END
}

// + and - when an operand's type is only known at run time (binds)
void addSub(sqlite3_context* c, Args a, bool sub) {
    GUARD_BEGIN
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    auto isDate = [](sqlite3_value* v) {
        return sqlite3_value_type(v) == SQLITE_TEXT && looksLikeStorageDate(str(v));
    };
    bool d0 = isDate(a[0]), d1 = isDate(a[1]);
    if (d0 && d1) {
        if (!sub) throw OraError(975, "date + date not allowed");
        double v = dateToDays(dateArg(c, a[0])) - dateToDays(dateArg(c, a[1]));
        return setNumber(c, std::round(v * 86400.0) / 86400.0);
    }
    if (d0 || d1) {
        if (d1 && sub) throw OraError(932, "inconsistent datatypes: expected NUMBER got DATE");
        DateTime d = dateArg(c, d0 ? a[0] : a[1]);
        double n = num(d0 ? a[1] : a[0]).d;
        return setDate(c, daysToDate(dateToDays(d) + (sub ? -n : n)));
    }
    Num x = num(a[0]), y = num(a[1]);
    if (x.isInt && y.isInt) {
        long long r;
        if (!(sub ? __builtin_sub_overflow(x.i, y.i, &r) : __builtin_add_overflow(x.i, y.i, &r)))
            return sqlite3_result_int64(c, r);
    }
    setNumber(c, sub ? x.d - y.d : x.d + y.d);
    GUARD_END
}
// Arithmetic on numbers: integers exactly while they fit, otherwise doubles cut to the 15
// significant digits a decimal result would show, so that 0.1 + 0.2 = 0.3 holds.
double decimal15(double d) {
    if (d == std::floor(d) || std::isnan(d) || std::isinf(d)) return d;
    char b[40];
    std::snprintf(b, sizeof b, "%.15g", d);
    return std::strtod(b, nullptr);
}
template <int Op> void numArith(sqlite3_context* c, int, Args a) {
    GUARD_BEGIN
    int t0 = sqlite3_value_type(a[0]), t1 = sqlite3_value_type(a[1]);
    if (t0 == SQLITE_NULL || t1 == SQLITE_NULL) return sqlite3_result_null(c);
    if (t0 == SQLITE_INTEGER && t1 == SQLITE_INTEGER) {
        long long x = sqlite3_value_int64(a[0]), y = sqlite3_value_int64(a[1]), r;
        bool over = Op == 0   ? __builtin_add_overflow(x, y, &r)
                    : Op == 1 ? __builtin_sub_overflow(x, y, &r)
                              : __builtin_mul_overflow(x, y, &r);
        if (!over) return sqlite3_result_int64(c, r);
    }
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    double x = num(a[0]).d, y = num(a[1]).d;
    setNumber(c, decimal15(Op == 0 ? x + y : Op == 1 ? x - y : x * y));
    GUARD_END
}

ORV_FN(f_add) {
    (void)n;
    addSub(c, a, false);
}
ORV_FN(f_sub) {
    (void)n;
    addSub(c, a, true);
}

// Sequences: the next value is kept in the catalog; the caller runs inside a write transaction.
ORV_FN(f_nextval) {
    GUARD_BEGIN(void) n;
    sqlite3* db = sqlite3_context_db_handle(c);
    const long long id = sqlite3_value_int64(a[0]);
    const std::string shown = str(a[1]);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db, "SELECT min_value, max_value, increment, cycle, next_value FROM orv_seq WHERE obj=?",
        -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, id);
    if (sqlite3_step(st) != SQLITE_ROW) {
        sqlite3_finalize(st);
        throw OraError(2289, "sequence does not exist");
    }
    long long mn = sqlite3_column_int64(st, 0), mx = sqlite3_column_int64(st, 1);
    long long inc = sqlite3_column_int64(st, 2), next = sqlite3_column_int64(st, 4);
    bool cycle = sqlite3_column_int64(st, 3) != 0;
    sqlite3_finalize(st);
    long long value = next;
    if ((inc > 0 && value > mx) || (inc < 0 && value < mn)) {
        if (!cycle)
            throw OraError(8004, "sequence " + shown + ".NEXTVAL " +
                                     (inc > 0 ? "exceeds MAXVALUE" : "goes below MINVALUE") +
                                     " and cannot be instantiated");
        value = inc > 0 ? mn : mx;
    }
    long long after;
    if (__builtin_add_overflow(value, inc, &after))
        after = inc > 0 ? mx + (mx < INT64_MAX ? 1 : 0) : mn - 1;
    sqlite3_prepare_v2(db, "UPDATE orv_seq SET next_value=? WHERE obj=?", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, after);
    sqlite3_bind_int64(st, 2, id);
    int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) throw OraError(54, "resource busy and acquire with NOWAIT specified");
    sc(c)->currval[int(id)] = value;
    sc(c)->seqAdvance[int(id)] = {after, inc};
    sqlite3_result_int64(c, value);
    GUARD_END
}

ORV_FN(f_currval) {
    GUARD_BEGIN(void) n;
    auto it = sc(c)->currval.find(int(sqlite3_value_int64(a[0])));
    if (it == sc(c)->currval.end())
        throw OraError(8002,
                       "sequence " + str(a[1]) + ".CURRVAL is not yet defined in this session");
    sqlite3_result_int64(c, it->second);
    GUARD_END
}

// Checked on every row a DML statement touches: a cancel ends the statement with an ordinary
// error, so that only the statement is undone and the transaction stays.
ORV_FN(f_alive) {
    (void)n;
    (void)a;
    const auto* cancel = sc(c)->cancel;
    if (cancel && cancel->load())
        return sqlite3_result_error(c, "ORA-01013: user requested cancel of current operation", -1);
    sqlite3_result_int(c, 1);
}

ORV_FN(f_sysdate) {
    (void)n;
    (void)a;
    setText(c, dateToStorage(sc(c)->statementTime));
}

ORV_FN(f_systimestamp) {
    (void)n;
    (void)a;
    setText(c, timestampToStorage(sc(c)->statementTime));
}

ORV_FN(f_user) {
    (void)n;
    (void)a;
    setText(c, sc(c)->user);
}

ORV_FN(f_uid) {
    (void)n;
    (void)a;
    sqlite3_result_int64(c, sc(c)->userId);
}

ORV_FN(f_session_id) {
    (void)n;
    (void)a;
    sqlite3_result_int64(c, sc(c)->sessionId);
}

ORV_FN(f_charset_name) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    Num v = num(a[0]);
    const char* name =
        v.d == std::floor(v.d) && v.d >= 0 && v.d < 100000 ? charsetName(int(v.d)) : nullptr;
    if (!name) return sqlite3_result_null(c);
    setText(c, name);
    GUARD_END
}

ORV_FN(f_charset_id) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = upperAscii(str(a[0]));
    for (int id = 1; id <= 100; ++id)
        if (auto nm = charsetName(id); nm && s == nm) return sqlite3_result_int64(c, id);
    sqlite3_result_null(c);
}

ORV_FN(f_dbdir) {
    (void)n;
    (void)a;
    setText(c, sc(c)->dbDir);
}
ORV_FN(f_startup) {
    (void)n;
    (void)a;
    setText(c, sc(c)->startupTime);
}
ORV_FN(f_host) {
    (void)n;
    (void)a;
    setText(c, sc(c)->hostName);
}
ORV_FN(f_version) {
    (void)n;
    (void)a;
    setText(c, sc(c)->version);
}
ORV_FN(f_dbname) {
    (void)n;
    (void)a;
    setText(c, sc(c)->dbName);
}

// Text as a CHAR(n) column stores it: blank-padded.
ORV_FN(f_charpad) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    long long width = sqlite3_value_int64(a[1]);
    long long len = (long long)charStarts(s).size() - 1;
    if (len < width) s.append(size_t(width - len), ' ');
    setText(c, s);
}

// ROWID text: object number and row number in a fixed-width form, as clients expect 18 characters.
ORV_FN(f_rowid) {
    (void)n;
    if (sqlite3_value_type(a[1]) == SQLITE_NULL) return sqlite3_result_null(c);
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    unsigned long long obj = (unsigned long long)sqlite3_value_int64(a[0]);
    unsigned long long row = (unsigned long long)sqlite3_value_int64(a[1]);
    std::string s(18, 'A');
    for (int k = 5; k >= 0; --k) {
        s[size_t(k)] = digits[obj & 63];
        obj >>= 6;
    }
    for (int k = 17; k >= 6; --k) {
        s[size_t(k)] = digits[row & 63];
        row >>= 6;
    }
    setText(c, s);
}

// The row number encoded in a ROWID text (NULL for text that is no ROWID of ours).
ORV_FN(f_rowid_row) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    static const std::string digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (s.size() != 18) throw OraError(1410, "invalid ROWID");
    unsigned long long obj = 0, row = 0;
    for (size_t k = 0; k < 18; ++k) {
        size_t p = digits.find(s[k]);
        if (p == std::string::npos) throw OraError(1410, "invalid ROWID");
        (k < 6 ? obj : row) = (k < 6 ? obj : row) * 64 + p;
    }
    if (n > 1 && (long long)obj != sqlite3_value_int64(a[1])) return sqlite3_result_null(c);
    sqlite3_result_int64(c, (long long)row);
    GUARD_END
}

// A value as NUMBER(p,s) stores it: rounded to s places, at most p-s digits before the point.
ORV_FN(f_num_fit) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    Num v = num(a[0]);
    long long precision = sqlite3_value_int64(a[1]);
    long long scale = sqlite3_value_int64(a[2]);
    double r = v.d;
    if (!(v.isInt && scale >= 0)) r = roundTo(v.d, int(scale), false);
    if (precision > 0) {
        double limit = std::pow(10.0, double(precision - scale));
        if (std::fabs(r) >= limit)
            throw OraError(1438, "value larger than specified precision allowed for this column");
    }
    if (v.isInt && scale >= 0) return sqlite3_result_int64(c, v.i);
    setNumber(c, r);
    GUARD_END
}

// A value for a RAW or BLOB column: text is read as hexadecimal digits, as HEXTORAW does;
// a maximum length above 0 is checked in bytes.
ORV_FN(f_check_raw) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::vector<unsigned char> bytes;
    if (sqlite3_value_type(a[0]) == SQLITE_BLOB) {
        auto p = static_cast<const unsigned char*>(sqlite3_value_blob(a[0]));
        bytes.assign(p, p + sqlite3_value_bytes(a[0]));
    } else {
        std::string h = str(a[0]);
        auto hex = [](char ch) {
            if (ch >= '0' && ch <= '9') return ch - '0';
            if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
            if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
            return -1;
        };
        if (h.size() % 2) h.insert(h.begin(), '0');
        for (size_t k = 0; k < h.size(); k += 2) {
            int hi = hex(h[k]), lo = hex(h[k + 1]);
            if (hi < 0 || lo < 0)
                return sqlite3_result_error(c, "ORA-01465: invalid hex number", -1);
            bytes.push_back((unsigned char)(hi * 16 + lo));
        }
    }
    long long max = sqlite3_value_int64(a[1]);
    if (max > 0 && (long long)bytes.size() > max) {
        std::string msg = "ORA-12899: value too large for column " + str(a[2]) +
                          " (actual: " + std::to_string(bytes.size()) +
                          ", maximum: " + std::to_string(max) + ")";
        return sqlite3_result_error(c, msg.c_str(), -1);
    }
    sqlite3_result_blob(c, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
}

ORV_FN(f_hextoraw) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    if (sqlite3_value_type(a[0]) == SQLITE_BLOB) return sqlite3_result_value(c, a[0]);
    std::string h = str(a[0]);
    std::vector<unsigned char> bytes;
    if (h.size() % 2) h.insert(h.begin(), '0');
    for (size_t k = 0; k < h.size(); k += 2) {
        auto hex = [](char ch) {
            if (ch >= '0' && ch <= '9') return ch - '0';
            if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
            if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
            return -1;
        };
        int hi = hex(h[k]), lo = hex(h[k + 1]);
        if (hi < 0 || lo < 0) return sqlite3_result_error(c, "ORA-01465: invalid hex number", -1);
        bytes.push_back((unsigned char)(hi * 16 + lo));
    }
    sqlite3_result_blob(c, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
}

ORV_FN(f_rawtohex) {
    (void)n;
    if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(c);
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    if (sqlite3_value_type(a[0]) == SQLITE_BLOB) {
        auto p = static_cast<const unsigned char*>(sqlite3_value_blob(a[0]));
        for (int k = 0; k < sqlite3_value_bytes(a[0]); ++k) {
            out += digits[p[k] >> 4];
            out += digits[p[k] & 15];
        }
    } else {
        out = upperAscii(str(a[0])); // text is taken as hexadecimal already
    }
    setText(c, out);
}

// Raises the error given as text: used for checks generated into statements.
ORV_FN(f_raise) {
    (void)n;
    std::string s = str(a[0]);
    sqlite3_result_error(c, s.c_str(), -1);
}

// Checks a value against a column's declared length in bytes; returns it unchanged.
ORV_FN(f_check_len) {
    (void)n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    long long max = sqlite3_value_int64(a[1]);
    std::string s = str(a[0]);
    if ((long long)s.size() > max) {
        std::string msg = "ORA-12899: value too large for column " + str(a[2]) +
                          " (actual: " + std::to_string(s.size()) +
                          ", maximum: " + std::to_string(max) + ")";
        return sqlite3_result_error(c, msg.c_str(), -1);
    }
    sqlite3_result_value(c, a[0]);
}

const Entry kFunctions[] = {
    {"ora_concat", 2, f_concat},
    {"ora_substr", 2, f_substr},
    {"ora_substr", 3, f_substr},
    {"ora_instr", 2, f_instr},
    {"ora_instr", 3, f_instr},
    {"ora_instr", 4, f_instr},
    {"ora_length", 1, f_length},
    {"ora_lengthb", 1, f_lengthb},
    {"ora_upper", 1, f_upper},
    {"ora_lower", 1, f_lower},
    {"ora_initcap", 1, f_initcap},
    {"ora_trim", 1, f_trim},
    {"ora_trim", 2, f_trim},
    {"ora_ltrim", 1, f_ltrim},
    {"ora_ltrim", 2, f_ltrim},
    {"ora_rtrim", 1, f_rtrim},
    {"ora_rtrim", 2, f_rtrim},
    {"ora_lpad", 2, f_lpad},
    {"ora_lpad", 3, f_lpad},
    {"ora_rpad", 2, f_rpad},
    {"ora_rpad", 3, f_rpad},
    {"ora_replace", 2, f_replace},
    {"ora_replace", 3, f_replace},
    {"ora_translate", 3, f_translate},
    {"ora_chr", 1, f_chr},
    {"ora_ascii", 1, f_ascii},
    {"ora_to_char_date", 1, f_to_char_date},
    {"ora_to_char_date", 2, f_to_char_date},
    {"ora_to_char_ts", 1, f_to_char_ts},
    {"ora_to_char_ts", 2, f_to_char_ts},
    {"ora_to_char_num", 1, f_to_char_num},
    {"ora_to_char_num", 2, f_to_char_num},
    {"ora_to_char_any", 1, f_to_char_any},
    {"ora_to_char_any", 2, f_to_char_any},
    {"ora_to_date", 1, f_to_date},
    {"ora_to_date", 2, f_to_date},
    {"ora_to_timestamp", 1, f_to_timestamp},
    {"ora_to_timestamp", 2, f_to_timestamp},
    {"ora_date_literal", 1, f_date_literal},
    {"ora_timestamp_literal", 1, f_timestamp_literal},
    {"ora_to_number", 1, f_to_number},
    {"ora_to_number", 2, f_to_number},
    {"ora_num", 1, f_num},
    {"ora_as_date", 1, f_as_date},
    {"ora_round", 1, f_round},
    {"ora_round", 2, f_round},
    {"ora_trunc", 1, f_trunc},
    {"ora_trunc", 2, f_trunc},
    {"ora_round_date", 1, f_round_date},
    {"ora_round_date", 2, f_round_date},
    {"ora_trunc_date", 1, f_trunc_date},
    {"ora_trunc_date", 2, f_trunc_date},
    {"ora_mod", 2, f_mod},
    {"ora_div", 2, f_div},
    {"ora_abs", 1, f_abs},
    {"ora_floor", 1, mathFn<dfloor>},
    {"ora_ceil", 1, mathFn<dceil>},
    {"ora_sign", 1, mathFn<dsign>},
    {"ora_exp", 1, mathFn<dexp>},
    {"ora_sqrt", 1, mathFn<dsqrt>},
    {"ora_ln", 1, mathFn<dln>},
    {"ora_fabs", 1, mathFn<dabs>},
    {"ora_power", 2, f_power},
    {"ora_log", 2, f_log},
    {"ora_greatest", -1, f_greatest},
    {"ora_least", -1, f_least},
    {"ora_add_months", 2, f_add_months},
    {"ora_months_between", 2, f_months_between},
    {"ora_last_day", 1, f_last_day},
    {"ora_next_day", 2, f_next_day},
    {"ora_date_add", 2, f_date_add},
    {"ora_add", 2, f_add},
    {"ora_nextval", 2, f_nextval},
    {"ora_alive", 0, f_alive},
    {"ora_currval", 2, f_currval},
    {"ora_sub", 2, f_sub},
    {"ora_date_diff", 2, f_date_diff},
    {"ora_sysdate", 0, f_sysdate},
    {"ora_systimestamp", 0, f_systimestamp},
    {"ora_user", 0, f_user},
    {"ora_uid", 0, f_uid},
    {"ora_nls_charset_name", 1, f_charset_name},
    {"ora_nls_charset_id", 1, f_charset_id},
    {"ora_dbdir", 0, f_dbdir},
    {"ora_startup_time", 0, f_startup},
    {"ora_host_name", 0, f_host},
    {"ora_version", 0, f_version},
    {"ora_db_name", 0, f_dbname},
    {"ora_charpad", 2, f_charpad},
    {"ora_rowid", 2, f_rowid},
    {"ora_rowid_row", 1, f_rowid_row},
    {"ora_rowid_row", 2, f_rowid_row},
    {"ora_session_id", 0, f_session_id},
    {"ora_hextoraw", 1, f_hextoraw},
    {"ora_rawtohex", 1, f_rawtohex},
    {"ora_nadd", 2, numArith<0>},
    {"ora_nsub", 2, numArith<1>},
    {"ora_nmul", 2, numArith<2>},
    {"ora_check_raw", 3, f_check_raw},
    {"ora_raise", 1, f_raise},
    {"ora_num_fit", 3, f_num_fit},
    {"ora_check_len", 3, f_check_len},
};

} // namespace

void registerFunctions(sqlite3* db, SessionContext* ctx) {
    registerStorageFunctions(db);
    registerSessionFunctions(db, ctx);
    if (ctx->sessionId == 0) {
        // unique enough between the processes and sessions that share a database file
        static std::atomic<long long> counter{0};
        ctx->sessionId = (long long)(::getpid() & 0xfffff) * 1000 + (++counter % 1000) + 1;
    }
    for (const auto& e : kFunctions) {
        // per-statement constants still count as deterministic for SQLite's purposes (CHECK)
        bool volatileFn =
            std::strcmp(e.name, "ora_sysdate") == 0 ||
            std::strcmp(e.name, "ora_systimestamp") == 0 || std::strcmp(e.name, "ora_raise") == 0 ||
            std::strcmp(e.name, "ora_nextval") == 0 || std::strcmp(e.name, "ora_currval") == 0 ||
            std::strcmp(e.name, "ora_alive") == 0;
        sqlite3_create_function_v2(db, e.name, e.nargs,
                                   SQLITE_UTF8 | (volatileFn ? 0 : SQLITE_DETERMINISTIC), ctx, e.fn,
                                   nullptr, nullptr, nullptr);
    }
}

} // namespace orv::engine
