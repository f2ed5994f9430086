// Single-row functions of no larger family: BITAND, SOUNDEX, REMAINDER, WIDTH_BUCKET, SYS_GUID;
// the session's date format for the NLS views.
#include "runtime/fn_common.h"
#include "runtime/fn_impl.h"

#include <openssl/rand.h>

#include <cctype>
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

} // namespace orv::engine::fn
