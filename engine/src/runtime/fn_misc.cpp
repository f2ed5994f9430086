// Single-row functions of no larger family: BITAND, SOUNDEX, REMAINDER, WIDTH_BUCKET, SYS_GUID,
// BIN_TO_NUM, NANVL, LNNVL, the trigonometric functions, NEW_TIME, ROWID and LOB conversions;
// the session's date format for the NLS views.
#include "runtime/fn_common.h"
#include "runtime/fn_impl.h"
#include "runtime/decimal_math.h"

#include <openssl/rand.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <limits>

namespace orv::engine::fn {

namespace {

long long integral(sqlite3_value* v) {
    const Num x = num(v);
    if (x.isInt) return x.i;
    if (std::fabs(x.d) >= 9.2e18) throw OraError(1426, "numeric overflow");
    return (long long)std::trunc(x.d);
}

// The digit SOUNDEX gives a letter; 0 for the vowels and Y (which separate repeats), -1 for
// H and W (which do not).
int soundexDigit(char ch) {
    static const char* const kGroups[] = {"BFPV", "CGJKQSXZ", "DT", "L", "MN", "R"};
    for (int g = 0; g < 6; ++g)
        for (const char* p = kGroups[g]; *p; ++p)
            if (*p == ch) return g + 1;
    return ch == 'H' || ch == 'W' ? -1 : 0;
}

} // namespace

ORV_FN(f_bitand) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    sqlite3_result_int64(c, integral(a[0]) & integral(a[1]));
    GUARD_END
}

// The first letter, then the digits of the later consonants, a digit repeated (but for an
// intervening vowel) taken once, padded with zeros to four characters.
ORV_FN(f_soundex) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    const std::string s = str(a[0]);
    std::string out;
    int last = 0;
    for (char raw : s) {
        if (!std::isalpha(static_cast<unsigned char>(raw))) continue;
        const char ch = char(std::toupper(static_cast<unsigned char>(raw)));
        const int d = soundexDigit(ch);
        if (out.empty()) {
            out += ch;
            last = d;
            continue;
        }
        if (d == -1) continue;
        if (d > 0 && d != last) out += char('0' + d);
        last = d;
        if (out.size() == 4) break;
    }
    if (out.empty()) return sqlite3_result_null(c);
    out.resize(4, '0');
    setText(c, out);
    GUARD_END
}

// n2 - n1 * N, N the integer nearest n2 / n1 (the even one on a tie)
ORV_FN(f_remainder) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    const Num x = num(a[0]), y = num(a[1]);
    if (y.d == 0) throw OraError(1476, "divisor is equal to zero");
    if (x.isInt && y.isInt && y.i != -1) {
        long long r = x.i % y.i; // the sign of x, |r| < |y|
        const unsigned long long ar = (unsigned long long)(r < 0 ? -r : r);
        const unsigned long long ay = (unsigned long long)(y.i < 0 ? -y.i : y.i);
        const long long q = x.i / y.i;
        if (ar * 2 > ay || (ar * 2 == ay && (q % 2 != 0))) r += (r < 0) == (y.i < 0) ? -y.i : y.i;
        return sqlite3_result_int64(c, r);
    }
    if (x.isInt && y.isInt) return sqlite3_result_int64(c, 0);
    setNumber(c, std::remainder(x.d, y.d));
    GUARD_END
}

// WIDTH_BUCKET(expr, min, max, buckets): the bucket of expr among `buckets` equal ones from
// min to max; 0 below, buckets + 1 above (a range from high to low counts the other way)
ORV_FN(f_width_bucket) {
    GUARD_BEGIN(void) n;
    for (int i = 1; i < 4; ++i)
        if (isNull(a[i]))
            throw OraError(30494, "The argument [" + std::to_string(i + 1) +
                                      "] of WIDTH_BUCKET function is NULL or invalid.");
    const double lo = num(a[1]).d, hi = num(a[2]).d;
    const Num b = num(a[3]);
    const double buckets = std::trunc(b.d);
    if (buckets <= 0 || buckets > double(std::numeric_limits<int>::max()))
        throw OraError(30494, "The argument [4] of WIDTH_BUCKET function is NULL or invalid.");
    if (lo == hi)
        throw OraError(30494, "The argument [3] of WIDTH_BUCKET function is NULL or invalid.");
    if (isNull(a[0])) return sqlite3_result_null(c);
    const double x = num(a[0]).d;
    long long bucket;
    if (lo < hi)
        bucket = x < lo    ? 0
                 : x >= hi ? (long long)buckets + 1
                           : (long long)std::floor((x - lo) * buckets / (hi - lo)) + 1;
    else
        bucket = x > lo    ? 0
                 : x <= hi ? (long long)buckets + 1
                           : (long long)std::floor((lo - x) * buckets / (lo - hi)) + 1;
    sqlite3_result_int64(c, bucket);
    GUARD_END
}

// 16 bytes no other call gives: from the system's random source
ORV_FN(f_sys_guid) {
    GUARD_BEGIN(void) n;
    (void)a;
    unsigned char g[16];
    if (RAND_bytes(g, int(sizeof g)) != 1)
        throw OraError(600, "internal error code, arguments: [sys_guid]");
    sqlite3_result_blob(c, g, int(sizeof g), SQLITE_TRANSIENT);
    GUARD_END
}

// the session's NLS_DATE_FORMAT (NLS_SESSION_PARAMETERS)
ORV_FN(f_nls_date_format) {
    GUARD_BEGIN(void) n;
    (void)a;
    setText(c, sc(c)->nlsDateFormat);
    GUARD_END
}

// BIN_TO_NUM(bit, ...): the bits as a binary number, the first the most significant
ORV_FN(f_bin_to_num) {
    GUARD_BEGIN
    Decimal r;
    const Decimal two = Decimal::fromInt(2);
    for (int k = 0; k < n; ++k) {
        if (isNull(a[k])) return sqlite3_result_null(c);
        const Decimal bit = dec(a[k]);
        if (!(bit == Decimal::fromInt(0)) && !(bit == Decimal::fromInt(1)))
            throw OraError(1760, "illegal argument for function");
        r = r * two + bit;
    }
    setDecimal(c, r);
    GUARD_END
}

// NANVL(x, alt): alt when x is not a number (a binary double's NaN)
ORV_FN(f_nanvl) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    if (sqlite3_value_type(a[0]) == SQLITE_FLOAT && std::isnan(sqlite3_value_double(a[0])))
        return sqlite3_result_value(c, a[1]);
    setDecimal(c, dec(a[0]));
    GUARD_END
}

// LNNVL(condition): true when the condition is false or unknown
ORV_FN(f_lnnvl) {
    (void)n;
    sqlite3_result_int(c, isNull(a[0]) || sqlite3_value_int64(a[0]) == 0 ? 1 : 0);
}

namespace {

// In NUMBER's precision, as SQRT and LN are (runtime/decimal_math.cpp)
template <Decimal (*F)(const Decimal&)> void exactFn(sqlite3_context* c, Args a) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    setDecimal(c, F(dec(a[0])));
    GUARD_END
}

} // namespace

ORV_FN(f_cos) { (void)n; exactFn<decimalCos>(c, a); }
ORV_FN(f_sin) { (void)n; exactFn<decimalSin>(c, a); }
ORV_FN(f_tan) { (void)n; exactFn<decimalTan>(c, a); }
ORV_FN(f_acos) { (void)n; exactFn<decimalAcos>(c, a); }
ORV_FN(f_asin) { (void)n; exactFn<decimalAsin>(c, a); }
ORV_FN(f_atan) { (void)n; exactFn<decimalAtan>(c, a); }
ORV_FN(f_cosh) { (void)n; exactFn<decimalCosh>(c, a); }
ORV_FN(f_sinh) { (void)n; exactFn<decimalSinh>(c, a); }
ORV_FN(f_tanh) { (void)n; exactFn<decimalTanh>(c, a); }

ORV_FN(f_atan2) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    setDecimal(c, decimalAtan2(dec(a[0]), dec(a[1])));
    GUARD_END
}

// NEW_TIME(date, zone1, zone2): the date in zone1 seen in zone2, by the fixed offsets of the
// North American zone names and GMT
ORV_FN(f_new_time) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1]) || isNull(a[2])) return sqlite3_result_null(c);
    static const std::pair<const char*, int> kZones[] = {
        {"AST", -4}, {"ADT", -3}, {"BST", -11}, {"BDT", -10}, {"CST", -6}, {"CDT", -5},
        {"EST", -5}, {"EDT", -4}, {"GMT", 0},   {"HST", -10}, {"HDT", -9}, {"MST", -7},
        {"MDT", -6}, {"NST", -3}, {"PST", -8},  {"PDT", -7},  {"YST", -9}, {"YDT", -8}};
    auto offset = [](const std::string& z) {
        const std::string u = upperAscii(z);
        for (const auto& [name, hours] : kZones)
            if (u == name) return hours;
        throw OraError(1857, "not a valid time zone");
    };
    const int shift = offset(str(a[2])) - offset(str(a[1]));
    setDate(c, daysToDate(dateToDays(dateArg(c, a[0])) + shift / 24.0));
    GUARD_END
}

// CHARTOROWID, ROWIDTOCHAR: the 18 characters of a ROWID, checked
ORV_FN(f_chartorowid) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    const std::string s = str(a[0]);
    static const std::string kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (s.size() != 18 || s.find_first_not_of(kDigits) != std::string::npos)
        throw OraError(1410, "invalid ROWID");
    setText(c, s);
    GUARD_END
}

// EMPTY_BLOB(), EMPTY_CLOB(): a LOB of no bytes, which is not NULL
ORV_FN(f_empty_lob) {
    (void)n;
    (void)a;
    sqlite3_result_zeroblob(c, 0);
}

// NLS_CHARSET_DECL_LEN(bytes, charset id): the characters a column of that many bytes holds
ORV_FN(f_charset_decl_len) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    const Num bytes = num(a[0]), id = num(a[1]);
    sqlite3_result_int64(c, (long long)bytes.d / (id.d == 2000 ? 2 : 1));
    GUARD_END
}

// TO_BINARY_DOUBLE / TO_BINARY_FLOAT: the number as the binary type holds it
ORV_FN(f_to_binary_double) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    setDecimal(c, *Decimal::fromDouble(num(a[0]).d));
    GUARD_END
}

ORV_FN(f_to_binary_float) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    const float f = float(num(a[0]).d);
    if (!std::isfinite(f)) throw OraError(1426, "numeric overflow");
    // the float's shortest form: 9 digits tell every float apart
    char buf[32];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, double(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    setDecimal(c, *Decimal::parse(buf));
    GUARD_END
}

} // namespace orv::engine::fn
