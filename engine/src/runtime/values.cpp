/*
 * Converts dates, timestamps and numbers between the engine's values and text. The work covers the
 * storage strings for DATE and TIMESTAMP, day counts, printing and reading under date format
 * models, number text, character-set names and rowid text. All calendar arithmetic goes through
 * the day-count pair daysFromCivil and civilFromDays in the anonymous namespace. dateToDays and
 * daysToDate count days from 0001-01-01 through kEpochOffset. formatDate and parseDate walk the
 * upper-cased model left to right, testing longer elements before their prefixes (MONTH before MON
 * before MM). Bad models and bad input end in an OraError carrying the server's error number.
 */
#include "runtime/values.h"
#include "runtime/spelling.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace orv::engine {

namespace {

// Upper-case full names indexed by month minus one; MON printing and reading use only their first
// three letters.
const char* const kMonths[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                               "MAY",       "JUNE",     "JULY",     "AUGUST",
                               "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
// Indexed by weekday(), so index 0 is Sunday.
const char* const kDays[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                             "THURSDAY", "FRIDAY", "SATURDAY"};

// Gregorian rule applied to every year: 2000 is leap, 1900 is not.
bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Works on a year that starts in March, so the leap day falls last and month lengths repeat in a
// 153-day five-month pattern. Trace for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe
// 135080, 4*146097+135080 = 719468, minus 719468 gives 0.
long long daysFromCivil(int y, int m, int d) {
    // days since 1970-01-01 (Howard Hinnant's algorithm)
    y -= m <= 2;
    // Floor division for negative years, so year -1 falls in era -1, not era 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Days from 1 March to the first of month m, plus the day; March gives 0 and January (as month
    // 10 of the shifted year) gives 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

// Inverse of daysFromCivil: z counts days from 1970-01-01 and comes back as a proleptic Gregorian
// year, month and day.
void civilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Year of era 0..399, after removing the leap days counted at each 4-, 100- and 400-year step
    // of the 146097-day era.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = int(yoe + era * 400);
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    // mp runs 0..11 from March; values 10 and 11 are January and February, which belong to the
    // next calendar year, hence the increment below.
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y += m <= 2;
}

// Negative day count of 0001-01-01 from 1970-01-01; subtracting it makes day 0 of dateToDays fall
// on 0001-01-01.
const long long kEpochOffset = daysFromCivil(1, 1, 1);
// Julian day numbers: 2000-01-01 is day 2451545 (days are counted on the Gregorian calendar)
const long long kJulianOffset = 2451545 - daysFromCivil(2000, 1, 1);

// Gives an upper-case word the case of the model text: a leading capital then lower case
// capitalises only the first letter, a lower-case first letter lowers everything, and anything
// else (including a one-letter model) leaves the word upper-case.
std::string caseLike(const std::string& word, const std::string& model) {
    // "MON" -> JAN, "Mon" -> Jan, "mon" -> jan
    if (model.size() >= 2 && std::isupper((unsigned char)model[0]) &&
        std::islower((unsigned char)model[1])) {
        std::string r = word;
        for (size_t i = 1; i < r.size(); ++i)
            r[i] = char(std::tolower((unsigned char)r[i]));
        return r;
    }
    if (!model.empty() && std::islower((unsigned char)model[0])) {
        std::string r = word;
        for (auto& c : r)
            c = char(std::tolower((unsigned char)c));
        return r;
    }
    return word;
}

// 1970-01-01 (z = 0) was a Thursday, hence +4; the +7 keeps C++'s negative remainder positive, so
// z = -1 gives 3, Wednesday.
int weekday(const DateTime& d) { // 0 = Sunday
    long long z = daysFromCivil(d.year, d.month, d.day);
    return int(((z % 7) + 7 + 4) % 7);
}

// Both helpers never return, which lets readWord end on mismatch() without a return value.
[[noreturn]] void badFormat() {
    throw OraError(1821, "date format not recognized");
}
[[noreturn]] void mismatch() {
    throw OraError(1861, "literal does not match format string");
}

// Splits a format model into elements; returns the element at position i and its length.
bool matchElem(const std::string& up, size_t i, const char* e) {
    // True when e appears in the upper-cased model at position i; near the end of the model a
    // shorter tail never matches, so an element must be present in full.
    return up.compare(i, std::char_traits<char>::length(e), e) == 0;
}

} // namespace

// Picks the narrowest value: a 64-bit integer when toInt succeeds, then a double when the decimal
// fits one, otherwise the decimal's text.
Value numberValue(const Decimal& d) {
    std::int64_t i;
    if (d.toInt(i)) return Value(i);
    if (d.fitsDouble()) return Value(d.toDouble());
    return Value(d.toText());
}

// nullopt both when the bytes are not a decimal blob and when decoding fails; otherwise the same
// choice as numberValue.
std::optional<Value> blobNumberValue(const void* p, size_t n) {
    auto b = static_cast<const unsigned char*>(p);
    if (!Decimal::isBlob(b, n)) return std::nullopt;
    if (auto d = Decimal::fromBlob(b, n)) return numberValue(*d);
    return std::nullopt;
}

// Only ASCII a-z are raised; other bytes, such as UTF-8 sequences, pass through unchanged.
std::string upperAscii(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// Returns 0 for a month outside 1..12, so any day-of-month test against it fails.
int daysInMonth(int y, int m) {
    static const int dm[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m < 1 || m > 12) return 0;
    return m == 2 && isLeap(y) ? 29 : dm[m - 1];
}

// Accepts the DATE range -4712..9999 with no year 0, and each time field in its normal range.
bool validDate(const DateTime& d) {
    return d.year >= -4712 && d.year <= 9999 && d.year != 0 && d.month >= 1 && d.month <= 12 &&
           d.day >= 1 && d.day <= daysInMonth(d.year, d.month) && d.hour >= 0 && d.hour < 24 &&
           d.minute >= 0 && d.minute < 60 && d.second >= 0 && d.second < 60 && d.nanosecond >= 0 &&
           d.nanosecond < 1000000000;
}

// Fractions are dropped; for years 1..9999 the zero-padded fixed width lets the text sort in date
// order.
std::string dateToStorage(const DateTime& d) {
    char b[40];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day, d.hour,
                  d.minute, d.second);
    return b;
}

// Nine fraction digits always, e.g. half a second is ".500000000".
std::string timestampToStorage(const DateTime& d) {
    char b[48];
    std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d.%09d", d.year, d.month, d.day, d.hour,
                  d.minute, d.second, d.nanosecond);
    return b;
}

// Shape check only: 19 characters "dddd-dd-dd dd:dd:dd", optionally followed by a point and at
// least one digit; field ranges are not checked here.
bool looksLikeStorageDate(const std::string& s) {
    if (s.size() != 19 && !(s.size() > 20 && s[19] == '.')) return false;
    static const char pat[] = "dddd-dd-dd dd:dd:dd";
    for (size_t i = 0; i < 19; ++i) {
        if (pat[i] == 'd' ? !std::isdigit((unsigned char)s[i]) : s[i] != pat[i]) return false;
    }
    for (size_t i = 20; i < s.size(); ++i)
        if (!std::isdigit((unsigned char)s[i])) return false;
    return true;
}

// Accepts a bare "YYYY-MM-DD", the 19-character form, or that form with a fraction, and returns
// nullopt for any other shape or for fields that fail validDate.
std::optional<DateTime> dateFromStorage(std::string_view s) {
    // read on every fetched DATE value: digits by hand, no sscanf
    auto digits = [&](size_t at, size_t count, int& out) {
        // Reads exactly count digits starting at at; any non-digit rejects the whole string.
        int v = 0;
        for (size_t k = at; k < at + count; ++k) {
            const unsigned char c = static_cast<unsigned char>(s[k]);
            if (c < '0' || c > '9') return false;
            v = v * 10 + (c - '0');
        }
        out = v;
        return true;
    };
    DateTime d;
    if (s.size() == 10 && s[4] == '-' && s[7] == '-') { // a bare date
        if (!digits(0, 4, d.year) || !digits(5, 2, d.month) || !digits(8, 2, d.day)) return {};
        return validDate(d) ? std::optional(d) : std::nullopt;
    }
    // A trailing point with nothing after it, or any character other than '.' at position 19, is
    // rejected.
    if (s.size() < 19 || (s.size() > 19 && (s[19] != '.' || s.size() == 20)) || s[4] != '-' ||
        s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return {};
    if (!digits(0, 4, d.year) || !digits(5, 2, d.month) || !digits(8, 2, d.day) ||
        !digits(11, 2, d.hour) || !digits(14, 2, d.minute) || !digits(17, 2, d.second))
        return {};
    if (s.size() > 20) {
        int ns = 0;
        // Up to nine fraction digits are read and scaled to nanoseconds, so ".5" becomes
        // 500000000.
        const size_t n = std::min<size_t>(s.size() - 20, 9);
        if (!digits(20, n, ns)) return {};
        for (size_t k = n; k < 9; ++k)
            ns *= 10;
        for (size_t k = 29; k < s.size(); ++k) // digits beyond nanoseconds are dropped
            if (s[k] < '0' || s[k] > '9') return {};
        d.nanosecond = ns;
    }
    if (!validDate(d)) return {};
    return d;
}

// Days since 0001-01-01, with the time as a fraction: 0001-01-02 12:00:00 gives 1.5.
double dateToDays(const DateTime& d) {
    long long z = daysFromCivil(d.year, d.month, d.day) - kEpochOffset;
    return double(z) + (d.hour * 3600 + d.minute * 60 + d.second) / 86400.0 +
           d.nanosecond / 86400e9;
}

// Rounds the fraction to the nearest whole second, so nanoseconds are not carried back, and a
// fraction rounding up to 86400 seconds moves to 00:00:00 of the next day.
DateTime daysToDate(double days) {
    double whole = std::floor(days);
    long long secs = std::llround((days - whole) * 86400.0);
    long long z = (long long)whole;
    if (secs >= 86400) {
        secs -= 86400;
        ++z;
    }
    DateTime d;
    civilFromDays(z + kEpochOffset, d.year, d.month, d.day);
    d.hour = int(secs / 3600);
    d.minute = int(secs / 60 % 60);
    d.second = int(secs % 60);
    return d;
}

// Wall-clock time in the process's local zone through POSIX localtime_r, in whole seconds.
DateTime nowLocal() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    DateTime d;
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    return d;
}

// Prints d under a format model. Elements are matched in the upper-cased model, but case-sensitive
// output (names, AM, TH) follows the model as written. Unknown characters raise ORA-01821.
std::string formatDate(const DateTime& d, const std::string& model) {
    std::string out;
    const std::string up = upperAscii(model);
    bool fm = false;
    size_t i = 0;
    // the number the last element wrote, for a TH or SP suffix after it
    bool numbered = false;
    // Shadows the free function numberValue inside this body; numberAt is where the last number's
    // digits start in out, so SP can replace them.
    long long numberValue = 0;
    size_t numberAt = 0;
    // Zero-pads to the element's width unless FM is on: month 3 prints "03" under MM and "3" under
    // FMMM.
    auto num = [&](long long v, int width) {
        numbered = true;
        numberValue = v;
        numberAt = out.size();
        char b[32];
        if (fm)
            std::snprintf(b, sizeof b, "%lld", v);
        else
            std::snprintf(b, sizeof b, "%0*lld", width, v);
        out += b;
    };
    // Pads names with blanks to pad characters unless FM is on, so MONTH prints "MAY" followed by
    // six blanks.
    auto word = [&](std::string w, size_t at, size_t len, size_t pad) {
        w = caseLike(w, model.substr(at, len));
        if (!fm)
            while (w.size() < pad)
                w += ' ';
        out += w;
    };
    // ISO 8601: the week (from Monday) that holds the year's first Thursday is week 1
    auto isoWeek = [&](int& isoYear) {
        const long long z = daysFromCivil(d.year, d.month, d.day);
        // (weekday + 6) % 7 counts from Monday, so subtracting it gives the Monday and +3 gives
        // the Thursday.
        const long long thursday = z - (weekday(d) + 6) % 7 + 3;
        int m = 0, day = 0;
        civilFromDays(thursday, isoYear, m, day);
        return (thursday - daysFromCivil(isoYear, 1, 1)) / 7 + 1;
    };
    while (i < up.size()) {
        char c = up[i];
        numbered = false;
        const size_t elementAt = i;
        // Quoted text is copied from the original model, keeping its case; an unclosed quote
        // raises ORA-01821.
        if (c == '"') {
            size_t e = model.find('"', i + 1);
            if (e == std::string::npos) badFormat();
            out += model.substr(i + 1, e - i - 1);
            i = e + 1;
        } else if (matchElem(up, i, "FM")) {
            // Toggles, so a second FM restores padding for the elements after it.
            fm = !fm;
            i += 2;
        } else if (matchElem(up, i, "IW")) {
            int y = 0;
            num(isoWeek(y), 2);
            i += 2;
        } else if (matchElem(up, i, "IYYY") || matchElem(up, i, "IYY") ||
                   matchElem(up, i, "IY") || matchElem(up, i, "I")) {
            int y = 0;
            isoWeek(y);
            const int digits = matchElem(up, i, "IYYY") ? 4 : matchElem(up, i, "IYY") ? 3
                               : matchElem(up, i, "IY")                              ? 2
                                                                                     : 1;
            num(digits == 4 ? y : y % (digits == 3 ? 1000 : digits == 2 ? 100 : 10), digits);
            i += size_t(digits);
        } else if (matchElem(up, i, "SYYYY")) {
            num(d.year, 4);
            i += 5;
        } else if (matchElem(up, i, "YYYY") || matchElem(up, i, "RRRR")) {
            num(d.year, 4);
            i += 4;
        } else if (matchElem(up, i, "YYY")) {
            num(d.year % 1000, 3);
            i += 3;
        } else if (matchElem(up, i, "YY") || matchElem(up, i, "RR")) {
            num(d.year % 100, 2);
            i += 2;
        } else if (matchElem(up, i, "MONTH")) {
            // Nine is the width of SEPTEMBER, the longest month name.
            word(kMonths[d.month - 1], i, 5, 9);
            i += 5;
        } else if (matchElem(up, i, "MON")) {
            word(std::string(kMonths[d.month - 1]).substr(0, 3), i, 3, 3);
            i += 3;
        } else if (matchElem(up, i, "MM")) {
            num(d.month, 2);
            i += 2;
        } else if (matchElem(up, i, "MI")) {
            num(d.minute, 2);
            i += 2;
        } else if (matchElem(up, i, "DDD")) {
            // Day of year 1..366: 1 February prints "032".
            num(daysFromCivil(d.year, d.month, d.day) - daysFromCivil(d.year, 1, 1) + 1, 3);
            i += 3;
        } else if (matchElem(up, i, "DAY")) {
            // Nine is the width of WEDNESDAY; DY takes its case from the two model letters.
            word(kDays[weekday(d)], i, 3, 9);
            i += 3;
        } else if (matchElem(up, i, "DY")) {
            word(std::string(kDays[weekday(d)]).substr(0, 3), i, 2, 3);
            i += 2;
        } else if (matchElem(up, i, "DD")) {
            num(d.day, 2);
            i += 2;
        } else if (matchElem(up, i, "D")) {
            // 1 for Sunday through 7 for Saturday.
            num(weekday(d) + 1, 1);
            i += 1;
        } else if (matchElem(up, i, "HH24")) {
            num(d.hour, 2);
            i += 4;
        } else if (matchElem(up, i, "HH12") || matchElem(up, i, "HH")) {
            // Hour 0 prints 12 and hour 13 prints 01.
            int h = d.hour % 12;
            num(h == 0 ? 12 : h, 2);
            i += matchElem(up, i, "HH12") ? 4 : 2;
        } else if (matchElem(up, i, "SSSSS")) {
            // Seconds since midnight: 10:00:00 prints "36000".
            num(d.hour * 3600 + d.minute * 60 + d.second, 5);
            i += 5;
        } else if (matchElem(up, i, "SS")) {
            num(d.second, 2);
            i += 2;
        } else if (matchElem(up, i, "FF")) {
            i += 2;
            int digits = 9;
            if (i < up.size() && up[i] >= '1' && up[i] <= '9') digits = up[i++] - '0';
            char b[16];
            std::snprintf(b, sizeof b, "%09d", d.nanosecond);
            out += std::string(b, digits);
        } else if (matchElem(up, i, "AM") || matchElem(up, i, "PM")) {
            // Either element prints the meridian of the hour itself, so a "PM" model prints AM
            // before noon; the dotted form is always upper-case.
            out += caseLike(d.hour < 12 ? "AM" : "PM", model.substr(i, 2));
            i += 2;
        } else if (matchElem(up, i, "A.M.") || matchElem(up, i, "P.M.")) {
            out += d.hour < 12 ? "A.M." : "P.M.";
            i += 4;
        } else if (matchElem(up, i, "J")) {
            // Julian day number, seven digits wide: 2000-01-01 prints 2451545.
            num(daysFromCivil(d.year, d.month, d.day) + kJulianOffset, 7);
            i += 1;
        } else if (matchElem(up, i, "Q")) {
            num((d.month - 1) / 3 + 1, 1);
            i += 1;
        } else if (matchElem(up, i, "WW")) {
            // Weeks in seven-day blocks from 1 January, not aligned to weekdays: 8 January is week
            // 2.
            num((daysFromCivil(d.year, d.month, d.day) - daysFromCivil(d.year, 1, 1)) / 7 + 1, 2);
            i += 2;
        } else if (matchElem(up, i, "W")) {
            // Week of the month in blocks from the 1st: day 8 is week 2.
            num((d.day - 1) / 7 + 1, 1);
            i += 1;
        } else if (std::string(" -/,.;:").find(c) != std::string::npos) {
            out += model[i];
            ++i;
        } else {
            badFormat();
        }
        // DDTH: 15TH; DDSP: FIFTEEN; DDSPTH: FIFTEENTH (the element's case)
        if (!numbered) continue;
        // SP spells the number that was just printed and SPTH or THSP makes it ordinal; the digits
        // already in out are cut back at numberAt and replaced by the word.
        const bool spth = matchElem(up, i, "SPTH") || matchElem(up, i, "THSP");
        if (spth || matchElem(up, i, "SP")) {
            std::string w = spelledNumber(numberValue);
            if (spth) w = spelledOrdinal(w);
            out.resize(numberAt);
            out += caseLike(w, model.substr(elementAt, std::min<size_t>(2, i - elementAt)));
            i += spth ? 4 : 2;
        } else if (matchElem(up, i, "TH")) {
            // TH appends the ordinal suffix in the case of the TH letters as written, so "th"
            // gives a lower-case suffix.
            out += caseLike(ordinalSuffix(numberValue), model.substr(i, 2));
            i += 2;
        }
    }
    return out;
}

namespace {

// The text a date model reads, with the position reached.
struct DateInput {
    // tx is the upper-cased input and j the read position; parseDate binds references to both, so
    // its own reads and these helpers advance the same cursor.
    std::string tx;
    size_t j = 0;
    void skipBlanks() {
        while (j < tx.size() && tx[j] == ' ')
            ++j;
    }
    // A minus sign is taken only for elements of four or more digits (years). Reading stops at
    // maxDigits, so "20040115" under YYYYMMDD splits into 2004, 01, 15. No digit at all raises
    // ORA-01861.
    int readNum(int maxDigits) {
        skipBlanks();
        bool neg = false;
        if (j < tx.size() && tx[j] == '-' && maxDigits >= 4) {
            neg = true;
            ++j;
        }
        size_t start = j;
        long v = 0;
        while (j < tx.size() && std::isdigit((unsigned char)tx[j]) && int(j - start) < maxDigits)
            v = v * 10 + (tx[j++] - '0');
        if (j == start) mismatch();
        return int(neg ? -v : v);
    }
    // a month or day name from `list`: the full name (len 0) or its first three letters
    int readWord(const char* const* list, int count, size_t len) {
        skipBlanks();
        for (int k = 0; k < count; ++k) {
            std::string full = list[k];
            if (len == 0 && tx.compare(j, full.size(), full) == 0) {
                j += full.size();
                return k;
            }
        }
        for (int k = 0; k < count; ++k) {
            std::string ab = std::string(list[k]).substr(0, 3);
            if (tx.compare(j, 3, ab) == 0) {
                j += 3;
                if (len == 0) { // a full name was asked for; take the rest of the word as well
                    while (j < tx.size() && std::isalpha((unsigned char)tx[j]))
                        ++j;
                }
                return k;
            }
        }
        mismatch();
    }
};

// The fields read, checked as TO_DATE checks them.
void checkDateFields(DateTime& d, bool hasAmPm, bool pm) {
    // AM/PM is applied before the range checks: 12 AM becomes hour 0 and 1 PM hour 13.
    if (hasAmPm) {
        if (pm && d.hour < 12) d.hour += 12;
        if (!pm && d.hour == 12) d.hour = 0;
    }
    // Checks run in a fixed order, so the first field out of range decides which error is raised.
    if (d.month < 1 || d.month > 12) throw OraError(1843, "not a valid month");
    if (d.day < 1 || d.day > daysInMonth(d.year, d.month))
        throw OraError(1847, "day of month must be between 1 and last day of month");
    if (d.hour > 23) throw OraError(1850, "hour must be between 0 and 23");
    if (d.minute > 59) throw OraError(1851, "minutes must be between 0 and 59");
    if (d.second > 59) throw OraError(1852, "seconds must be between 0 and 59");
    if (d.year == 0 || d.year < -4712 || d.year > 9999)
        throw OraError(1841, "(full) year must be between -4713 and +9999, and not be 0");
}

} // namespace

// Reads text under a model. Fields the model never reaches default to the current year and month,
// day 1, midnight, so TO_DATE('10','HH24') gives 10:00 on the 1st of this month. Both strings are
// upper-cased, so names and AM/PM match in any case.
DateTime parseDate(const std::string& text, const std::string& model) {
    const std::string up = upperAscii(model);
    DateInput in{upperAscii(text)};
    const std::string& tx = in.tx;
    size_t& j = in.j;
    DateTime d = nowLocal();
    d.day = 1;
    d.hour = d.minute = d.second = 0;
    d.nanosecond = 0;
    bool pm = false, hasAmPm = false;
    size_t i = 0;
    auto skipBlanks = [&] { in.skipBlanks(); };
    auto readNum = [&](int maxDigits) { return in.readNum(maxDigits); };
    auto readWord = [&](const char* const* list, int count, size_t len) {
        return in.readWord(list, count, len);
    };
    while (i < up.size()) {
        // input shorter than its model: the missing elements keep their defaults
        size_t rest = j;
        while (rest < tx.size() && tx[rest] == ' ')
            ++rest;
        if (rest >= tx.size()) break;
        char c = up[i];
        if (c == '"') {
            size_t e = up.find('"', i + 1);
            if (e == std::string::npos) badFormat();
            // Skips as many input characters as the quoted text has, without comparing them.
            j += e - i - 1;
            i = e + 1;
        } else if (matchElem(up, i, "FX") || matchElem(up, i, "FM")) {
            i += 2;
        } else if (matchElem(up, i, "YYYY") || matchElem(up, i, "RRRR") ||
                   matchElem(up, i, "SYYYY")) {
            size_t before = j;
            d.year = readNum(4);
            // RRRR given two characters or fewer takes 20xx below 50 and 19xx otherwise.
            if (matchElem(up, i, "RRRR") && j - before <= 2) d.year += d.year < 50 ? 2000 : 1900;
            i += matchElem(up, i, "SYYYY") ? 5 : 4;
        } else if (matchElem(up, i, "RR")) {
            size_t before = j;
            int y = readNum(4);
            // When the current year ends in 00-49, values 0-49 stay in this century and 50-99 go
            // to the previous one; when it ends in 50-99, 0-49 go to the next century. With the
            // clock in a 20xx year below 2050, "99" reads as 1999. Longer input is taken as the
            // full year.
            if (j - before <= 2) {
                int cur = nowLocal().year;
                int century = cur / 100 * 100;
                if (cur % 100 < 50)
                    d.year = y < 50 ? century + y : century - 100 + y;
                else
                    d.year = y < 50 ? century + 100 + y : century + y;
            } else {
                d.year = y;
            }
            i += 2;
        } else if (matchElem(up, i, "YY")) {
            // No windowing: the current century plus two digits, so "99" reads as 2099 while the
            // clock is in a 20xx year.
            d.year = nowLocal().year / 100 * 100 + readNum(2);
            i += 2;
        } else if (matchElem(up, i, "MONTH")) {
            d.month = readWord(kMonths, 12, 0) + 1;
            i += 5;
        } else if (matchElem(up, i, "MON")) {
            d.month = readWord(kMonths, 12, 3) + 1;
            i += 3;
        } else if (matchElem(up, i, "MM")) {
            d.month = readNum(2);
            i += 2;
        } else if (matchElem(up, i, "MI")) {
            d.minute = readNum(2);
            i += 2;
        } else if (matchElem(up, i, "DAY")) {
            // Day names must be valid but do not change the date.
            readWord(kDays, 7, 0);
            i += 3;
        } else if (matchElem(up, i, "DY")) {
            readWord(kDays, 7, 3);
            i += 2;
        } else if (matchElem(up, i, "DDD")) {
            // Counted from 1 January of the year read so far, so YYYY must come before DDD to
            // apply: 60 in a leap year gives 29 February.
            int doy = readNum(3);
            DateTime t = daysToDate(dateToDays(DateTime{d.year, 1, 1, 0, 0, 0, 0}) + doy - 1);
            d.month = t.month;
            d.day = t.day;
            i += 3;
        } else if (matchElem(up, i, "DD")) {
            d.day = readNum(2);
            i += 2;
        } else if (matchElem(up, i, "HH24")) {
            d.hour = readNum(2);
            i += 4;
        } else if (matchElem(up, i, "HH12") || matchElem(up, i, "HH")) {
            d.hour = readNum(2);
            // Checked at once, before AM/PM is known; the 24-hour conversion happens in
            // checkDateFields.
            if (d.hour < 1 || d.hour > 12) throw OraError(1849, "hour must be between 1 and 12");
            i += matchElem(up, i, "HH12") ? 4 : 2;
        } else if (matchElem(up, i, "SSSSS")) {
            // Seconds since midnight split into fields: 36000 gives 10:00:00, and values past
            // 86399 produce an hour that checkDateFields rejects.
            int s = readNum(5);
            d.hour = s / 3600;
            d.minute = s / 60 % 60;
            d.second = s % 60;
            i += 5;
        } else if (matchElem(up, i, "SS")) {
            d.second = readNum(2);
            i += 2;
        } else if (matchElem(up, i, "FF")) {
            i += 2;
            // The precision digit after FF is skipped; up to nine input digits are read whatever
            // it says, and ".5" pads to 500000000.
            if (i < up.size() && up[i] >= '1' && up[i] <= '9') ++i;
            size_t start = j;
            std::string f;
            while (j < tx.size() && std::isdigit((unsigned char)tx[j]) && f.size() < 9)
                f += tx[j++];
            if (j == start) mismatch();
            while (f.size() < 9)
                f += '0';
            d.nanosecond = std::atoi(f.c_str());
        } else if (matchElem(up, i, "AM") || matchElem(up, i, "PM")) {
            skipBlanks();
            if (tx.compare(j, 2, "AM") == 0)
                pm = false;
            else if (tx.compare(j, 2, "PM") == 0)
                pm = true;
            else
                mismatch();
            hasAmPm = true;
            j += 2;
            i += 2;
        } else if (matchElem(up, i, "J")) {
            // Any number of digits; subtracting kJulianOffset gives days from 1970-01-01, and
            // subtracting the negative kEpochOffset then gives days from 0001-01-01, so 2451545
            // reads as 2000-01-01.
            skipBlanks();
            long v = 0;
            size_t start = j;
            while (j < tx.size() && std::isdigit((unsigned char)tx[j]))
                v = v * 10 + (tx[j++] - '0');
            if (j == start) mismatch();
            DateTime t = daysToDate(double(v - kJulianOffset - kEpochOffset));
            d.year = t.year;
            d.month = t.month;
            d.day = t.day;
            i += 1;
        } else if (std::string(" -/,.;:").find(c) != std::string::npos) {
            // punctuation in the model matches any punctuation (or none) in the text
            if (j < tx.size() && std::string(" -/,.;:").find(tx[j]) != std::string::npos) ++j;
            ++i;
        } else {
            badFormat();
        }
    }
    // Trailing blanks are allowed; any other leftover input raises ORA-01830.
    skipBlanks();
    if (j < tx.size())
        throw OraError(1830, "date format picture ends before converting entire input string");
    checkDateFields(d, hasAmPm, pm);
    return d;
}

// NaN prints "Nan" and infinities "~" or "-~". Whole values below 1e15 in magnitude print without
// a point, with -0 shown as "0". Others get 15 significant digits, an upper-case E and no leading
// zero: 0.25 prints ".25" and -0.5 prints "-.5".
std::string numberToText(double v) {
    if (std::isnan(v)) return "Nan";
    if (std::isinf(v)) return v > 0 ? "~" : "-~";
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        char b[32];
        std::snprintf(b, sizeof b, "%.0f", v);
        return std::string(b) == "-0" ? "0" : b;
    }
    char b[64];
    std::snprintf(b, sizeof b, "%.15g", v);
    std::string s = b;
    if (s.find('e') != std::string::npos) {
        // 1.5e+20 -> 1.5E+20
        for (auto& c : s)
            if (c == 'e') c = 'E';
        return s;
    }
    if (s.compare(0, 2, "0.") == 0)
        s.erase(0, 1);
    else if (s.compare(0, 3, "-0.") == 0)
        s.erase(1, 1);
    return s;
}

// Trims whitespace, then needs an optional sign, digits with at most one point, and an optional
// exponent that has at least one digit; anything else gives nullopt. "  -42 " gives -42 with
// integral true and *iv -42, "1." gives 1.0 not integral, and "." gives nullopt.
std::optional<double> textToNumber(const std::string& s, bool* integral, long long* iv) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace((unsigned char)s[b]))
        ++b;
    while (e > b && std::isspace((unsigned char)s[e - 1]))
        --e;
    if (b == e) return {};
    std::string t = s.substr(b, e - b);
    size_t k = 0;
    if (t[k] == '+' || t[k] == '-') ++k;
    bool digits = false, dot = false;
    size_t firstDigit = k;
    for (; k < t.size(); ++k) {
        if (std::isdigit((unsigned char)t[k]))
            digits = true;
        else if (t[k] == '.' && !dot)
            dot = true;
        else
            break;
    }
    if (!digits) return {};
    bool exp = false;
    if (k < t.size() && (t[k] == 'e' || t[k] == 'E')) {
        size_t m = k + 1;
        if (m < t.size() && (t[m] == '+' || t[m] == '-')) ++m;
        if (m >= t.size() || !std::isdigit((unsigned char)t[m])) return {};
        while (m < t.size() && std::isdigit((unsigned char)t[m]))
            ++m;
        k = m;
        exp = true;
    }
    if (k != t.size()) return {};
    double v = std::strtod(t.c_str(), nullptr);
    // At most 18 digits keeps the strtoll result within long long; *iv is written only when this
    // holds.
    bool isInt = !dot && !exp && t.size() - firstDigit <= 18;
    if (integral) *integral = isInt;
    if (iv && isInt) *iv = std::strtoll(t.c_str(), nullptr, 10);
    return v;
}

// Maps a numeric character-set id to its name; ids not listed return nullptr, which callers must
// check for.
const char* charsetName(int id) {
    switch (id) {
    case 1:
        return "US7ASCII";
    case 2:
        return "WE8DEC";
    case 3:
        return "WE8HP";
    case 4:
        return "US8PC437";
    case 5:
        return "WE8EBCDIC37";
    case 6:
        return "WE8EBCDIC500";
    case 7:
        return "WE8EBCDIC1140";
    case 8:
        return "WE8EBCDIC285";
    case 9:
        return "WE8EBCDIC1146";
    case 10:
        return "WE8PC850";
    case 11:
        return "D7DEC";
    case 12:
        return "F7DEC";
    case 13:
        return "S7DEC";
    case 14:
        return "E7DEC";
    case 15:
        return "SF7ASCII";
    case 16:
        return "NDK7DEC";
    case 17:
        return "I7DEC";
    case 18:
        return "NL7DEC";
    case 19:
        return "CH7DEC";
    case 20:
        return "YUG7ASCII";
    case 21:
        return "SF7DEC";
    case 22:
        return "TR7DEC";
    case 23:
        return "IW7IS960";
    case 25:
        return "IN8ISCII";
    case 27:
        return "WE8EBCDIC1148";
    case 28:
        return "WE8PC858";
    case 31:
        return "WE8ISO8859P1";
    case 32:
        return "EE8ISO8859P2";
    case 33:
        return "SE8ISO8859P3";
    case 34:
        return "NEE8ISO8859P4";
    case 35:
        return "CL8ISO8859P5";
    case 36:
        return "AR8ISO8859P6";
    case 37:
        return "EL8ISO8859P7";
    case 38:
        return "IW8ISO8859P8";
    case 39:
        return "WE8ISO8859P9";
    case 40:
        return "NE8ISO8859P10";
    case 41:
        return "TH8TISASCII";
    case 42:
        return "TH8TISEBCDIC";
    case 43:
        return "BN8BSCII";
    case 44:
        return "VN8VN3";
    case 45:
        return "VN8MSWIN1258";
    case 46:
        return "WE8ISO8859P15";
    case 47:
        return "BLT8ISO8859P13";
    case 48:
        return "CEL8ISO8859P14";
    case 49:
        return "CL8ISOIR111";
    case 50:
        return "WE8NEXTSTEP";
    case 51:
        return "CL8KOI8U";
    case 52:
        return "AZ8ISO8859P9E";
    case 61:
        return "AR8ASMO708PLUS";
    case 70:
        return "AR8EBCDICX";
    case 72:
        return "AR8XBASIC";
    case 81:
        return "EL8DEC";
    case 82:
        return "TR8DEC";
    case 90:
        return "WE8EBCDIC37C";
    case 91:
        return "WE8EBCDIC500C";
    case 92:
        return "IW8EBCDIC424";
    case 93:
        return "TR8EBCDIC1026";
    case 94:
        return "WE8EBCDIC871";
    case 95:
        return "WE8EBCDIC284";
    case 96:
        return "WE8EBCDIC1047";
    case 97:
        return "WE8EBCDIC1140C";
    case 98:
        return "WE8EBCDIC1145";
    case 99:
        return "WE8EBCDIC1148C";
    case 100:
        return "WE8EBCDIC1047E";
    case 170:
        return "EE8MSWIN1250";
    case 171:
        return "CL8MSWIN1251";
    case 178:
        return "WE8MSWIN1252";
    case 871:
        return "UTF8";
    case 873:
        return "AL32UTF8";
    case 2000:
        return "AL16UTF16";
    default:
        return nullptr;
    }
}

// Builds 18 characters in the 64-symbol alphabet, most significant first: six for the low 36 bits
// of obj and twelve for row. obj = 1, row = 0 gives "AAAAABAAAAAAAAAAAA".
std::string rowidText(unsigned long long obj, unsigned long long row) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s(18, 'A');
    for (int k = 5; k >= 0; --k) {
        s[size_t(k)] = digits[obj & 63];
        obj >>= 6;
    }
    for (int k = 17; k >= 6; --k) {
        s[size_t(k)] = digits[row & 63];
        row >>= 6;
    }
    return s;
}

} // namespace orv::engine
