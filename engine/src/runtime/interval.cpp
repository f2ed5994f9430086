/*
 * Stores, prints, parses and range-checks interval values, and moves dates by them. Year-month
 * values are months. Day-second values are nanoseconds held in a 128-bit integer. Each blob is a
 * tag byte, then a biased big-endian 8-byte integer whose unsigned byte order matches signed
 * numeric order; day-second blobs add four bytes of sub-second nanoseconds after floor-divided
 * seconds. Reader walks literal text with a single cursor, and parseYm/parseDs call it field by
 * field before end(). Printing and fitDs round the magnitude half up to `frac` digits before
 * checking the leading field.
 */
#include "runtime/interval.h"

#include "runtime/values.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

namespace orv::engine {

namespace {

constexpr unsigned char kYmTag = 0xE1, kDsTag = 0xE2;

// Writes the low `bytes` bytes of the biased value, most significant first. For example, -1
// becomes 0x7FFF…FF and 0 becomes 0x8000…00, so -1 sorts first.
void putBiased(std::string& b, long long v, int bytes) {
    // the sign bit flipped: negative values order before positive ones byte by byte
    unsigned long long u = (unsigned long long)v ^ (1ULL << 63);
    for (int k = 7; k >= 8 - bytes; --k)
        b += char((u >> (8 * k)) & 0xFF);
}

// Reads exactly 8 bytes, so callers must first check the blob length (9 or 13).
long long getBiased(const unsigned char* p) {
    unsigned long long u = 0;
    for (int k = 0; k < 8; ++k)
        u = (u << 8) | p[k];
    return (long long)(u ^ (1ULL << 63));
}

[[noreturn]] void invalid() {
    throw OraError(1867, "the interval is invalid");
}

[[noreturn]] void leadTooSmall() {
    throw OraError(1873, "the leading precision of the interval is too small");
}

// Zero counts as one digit, so a zero field still needs a leading precision of at least 1.
int digitCount(unsigned long long v) {
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

// Rounds toward negative infinity: -1 / 10^9 gives -1, not 0. `b` must be nonzero.
Nanos floorDiv(Nanos a, Nanos b) {
    Nanos q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long long daysFromCivil(long long y, int m, int d) {
    // January and February count as months 11 and 12 of the previous year, which puts leap days at
    // a year's end. Tracing 1970-01-01 gives y=1969, doy=306, doe=135080, and the result is 0.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil: z=0 gives 1970-01-01.
void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yoe + era * 400 + (m <= 2));
}

Nanos toNanos(const DateTime& d) {
    const long long days = daysFromCivil(d.year, d.month, d.day);
    return Nanos(days) * kNanosPerDay +
           Nanos(d.hour * 3600LL + d.minute * 60LL + d.second) * kNanosPerSecond + d.nanosecond;
}

// floorDiv keeps `rest` in [0, one day) for instants before 1970. For example, ns=-1 gives day -1
// and 23:59:59.999999999 on 1969-12-31.
DateTime fromNanos(Nanos ns) {
    const Nanos days = floorDiv(ns, kNanosPerDay);
    Nanos rest = ns - days * kNanosPerDay;
    DateTime r;
    civilFromDays((long long)days, r.year, r.month, r.day);
    const long long secs = (long long)(rest / kNanosPerSecond);
    r.nanosecond = int(rest % kNanosPerSecond);
    r.hour = int(secs / 3600);
    r.minute = int(secs / 60 % 60);
    r.second = int(secs % 60);
    return r;
}

// The text of a literal, read field by field.
class Reader {
public:
    // Skips leading spaces and takes at most one sign, so "- 5" is rejected later by number().
    explicit Reader(std::string_view s) : s_(s) {
        while (i_ < s_.size() && s_[i_] == ' ')
            ++i_;
        if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) negative_ = s_[i_++] == '-';
    }
    bool negative() const { return negative_; }
    // digits: at least one; the count is in `digits`
    unsigned long long number(int& digits) {
        unsigned long long v = 0;
        digits = 0;
        while (i_ < s_.size() && std::isdigit((unsigned char)s_[i_])) {
            // Only the first 18 digits build the value, which cannot overflow. Extra digits still
            // raise `digits`, so callers reject them through their lead or two-digit checks.
            if (digits < 18) v = v * 10 + unsigned(s_[i_] - '0');
            ++digits;
            ++i_;
        }
        if (digits == 0) invalid();
        return v;
    }
    bool accept(char c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!accept(c)) invalid();
    }
    // the fraction after '.', in nanoseconds rounded to `frac` digits
    Nanos fraction(int frac) {
        if (!accept('.')) return 0;
        std::string f;
        while (i_ < s_.size() && std::isdigit((unsigned char)s_[i_]))
            f += s_[i_++];
        // Pads to ten digits. The first nine are nanoseconds, and the tenth rounds half up; digits
        // beyond the tenth are ignored. For example, ".1234567895" with frac 6 gives 123456790,
        // then 123457000.
        while (f.size() < 10)
            f += '0';
        long long ns = std::stoll(f.substr(0, 9));
        return roundNanos(ns + (f[9] >= '5' ? 1 : 0), frac);
    }
    void end() {
        while (i_ < s_.size() && s_[i_] == ' ')
            ++i_;
        if (i_ != s_.size()) invalid();
    }
    static Nanos roundNanos(long long ns, int frac) {
        // The unit is 10^(9-frac): frac 6 gives 1000, and frac 9 gives 1, which leaves the value
        // unchanged.
        long long unit = 1;
        for (int k = frac; k < 9; ++k)
            unit *= 10;
        return Nanos((ns + unit / 2) / unit * unit);
    }

private:
    std::string_view s_;
    size_t i_ = 0;
    bool negative_ = false;
};

} // namespace

std::string ymToBlob(long long months) {
    // A nine-byte blob: the tag, then the biased months.
    std::string b(1, char(kYmTag));
    putBiased(b, months, 8);
    return b;
}

std::string dsToBlob(Nanos ns) {
    // The seconds are floored so the remainder is never negative. For example, ns=-1 stores
    // seconds -1 and remainder 999999999, which keeps the byte order equal to the numeric order.
    const Nanos secs = floorDiv(ns, kNanosPerSecond);
    const long long rest = (long long)(ns - secs * kNanosPerSecond);
    std::string b(1, char(kDsTag));
    putBiased(b, (long long)secs, 8);
    for (int k = 3; k >= 0; --k)
        b += char((rest >> (8 * k)) & 0xFF);
    return b;
}

std::optional<long long> ymFromBlob(const void* p, size_t n) {
    auto b = static_cast<const unsigned char*>(p);
    // A null pointer, a wrong length or a wrong tag yields nullopt, so non-interval blobs can be
    // told apart.
    if (!b || n != 9 || b[0] != kYmTag) return std::nullopt;
    return getBiased(b + 1);
}

std::optional<Nanos> dsFromBlob(const void* p, size_t n) {
    auto b = static_cast<const unsigned char*>(p);
    if (!b || n != 13 || b[0] != kDsTag) return std::nullopt;
    long long rest = 0;
    for (int k = 9; k < 13; ++k)
        rest = (rest << 8) | b[k];
    return Nanos(getBiased(b + 1)) * kNanosPerSecond + rest;
}

std::string ymText(long long months, int lead) {
    // The magnitude is negated as unsigned, so the most negative long long does not overflow. For
    // example, months=-14 with lead 2 prints "-01-02".
    const unsigned long long a = months < 0 ? 0ULL - (unsigned long long)months : months;
    if (digitCount(a / 12) > lead) leadTooSmall();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%c%0*llu-%02llu", months < 0 ? '-' : '+', lead, a / 12, a % 12);
    return buf;
}

std::string dsText(Nanos ns, int lead, int frac) {
    const bool neg = ns < 0;
    Nanos a = neg ? -ns : ns;
    if (frac < 9) {
        Nanos unit = 1;
        for (int k = frac; k < 9; ++k)
            unit *= 10;
        // Rounds before splitting into days, so a carry reaches the seconds and days. The sign is
        // '-' only when the rounded value is nonzero: -0.4 s at frac 0 prints "+00 00:00:00".
        a = (a + unit / 2) / unit * unit;
    }
    const unsigned long long days = (unsigned long long)(a / kNanosPerDay);
    const long long rest = (long long)(a % kNanosPerDay);
    if (digitCount(days) > lead) leadTooSmall();
    const long long secs = rest / kNanosPerSecond;
    char buf[80];
    int len = std::snprintf(buf, sizeof buf, "%c%0*llu %02lld:%02lld:%02lld", neg && a != 0 ? '-' : '+',
                            lead, days, secs / 3600, secs / 60 % 60, secs % 60);
    std::string out(buf, size_t(len));
    if (frac > 0) {
        // All nine digits are printed and the first `frac` are kept; this is exact because `a` is
        // already a multiple of the unit.
        std::snprintf(buf, sizeof buf, "%09lld", rest % kNanosPerSecond);
        out += '.';
        out.append(buf, size_t(frac));
    }
    return out;
}

long long parseYm(std::string_view text, IvField from, IvField to, int lead) {
    Reader r(text);
    int digits = 0;
    unsigned long long first = r.number(digits);
    if (digits > lead) leadTooSmall();
    long long months = 0;
    // Any other `from` is taken as a lone MONTH field with no upper limit. For example, "-1-3" as
    // YEAR(2) TO MONTH gives -15.
    if (from == IvField::Year) {
        months = (long long)first * 12;
        if (to == IvField::Month) {
            r.expect('-');
            const unsigned long long m = r.number(digits);
            if (digits > 2) invalid();
            if (m > 11) throw OraError(1843, "not a valid month");
            months += (long long)m;
        }
    } else {
        months = (long long)first;
    }
    r.end();
    return r.negative() ? -months : months;
}

Nanos parseDs(std::string_view text, IvField from, IvField to, int lead, int frac) {
    Reader r(text);
    // Both tables are indexed by IvField. The first field is checked only against `lead`, never
    // against `limits`, so a leading HOUR may exceed 23.
    static const long long unitSeconds[] = {0, 0, 86400, 3600, 60, 1};
    static const long long limits[] = {0, 0, 0, 23, 59, 59};
    Nanos total = 0;
    for (int f = int(from); f <= int(to); ++f) {
        // A space comes before hours and a colon before minutes or seconds.
        if (f > int(from)) r.expect(f == int(IvField::Hour) ? ' ' : ':');
        int digits = 0;
        const unsigned long long v = r.number(digits);
        if (f == int(from)) {
            if (digits > lead) leadTooSmall();
        } else {
            if (digits > 2) invalid();
            if ((long long)v > limits[f]) {
                if (f == int(IvField::Hour)) throw OraError(1850, "hour must be between 0 and 23");
                if (f == int(IvField::Minute))
                    throw OraError(1851, "minutes must be between 0 and 59");
                throw OraError(1852, "seconds must be between 0 and 59");
            }
        }
        total += Nanos(v) * unitSeconds[f] * kNanosPerSecond;
        // Only a seconds field can carry a fraction.
        if (f == int(IvField::Second)) total += r.fraction(frac);
    }
    r.end();
    return r.negative() ? -total : total;
}

long long fitYm(long long months, int lead) {
    // The text is built only for its leading-digit check and is then discarded.
    ymText(months, lead);
    return months;
}

Nanos fitDs(Nanos ns, int lead, int frac) {
    const bool neg = ns < 0;
    Nanos a = neg ? -ns : ns;
    // Uses the same half-up rounding as dsText, so a fitted value prints without further change.
    Nanos unit = 1;
    for (int k = frac; k < 9; ++k)
        unit *= 10;
    a = (a + unit / 2) / unit * unit;
    if (digitCount((unsigned long long)(a / kNanosPerDay)) > lead) leadTooSmall();
    return neg ? -a : a;
}

DateTime addMonthsStrict(const DateTime& d, long long months) {
    DateTime r = d;
    // Counts months from year 0 and splits them with floorDiv so negative totals work. For
    // example, 2021-01-31 plus one month reaches February, where day 31 raises ORA-01839. The time
    // fields are kept.
    const long long total = (long long)d.year * 12 + (d.month - 1) + months;
    r.year = int(floorDiv(total, 12));
    r.month = int(total - (long long)r.year * 12) + 1;
    if (r.day > daysInMonth(r.year, r.month))
        throw OraError(1839, "date not valid for month specified");
    return r;
}

DateTime addNanos(const DateTime& d, Nanos ns) {
    // Moves through nanoseconds since 1970, so days and times carry without special cases.
    return fromNanos(toNanos(d) + ns);
}

Nanos nanosBetween(const DateTime& a, const DateTime& b) {
    return toNanos(a) - toNanos(b);
}

} // namespace orv::engine
