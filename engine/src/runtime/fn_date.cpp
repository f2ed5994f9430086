// SQL functions on dates and the conversions between text, numbers and dates: TO_CHAR,
// TO_DATE, TO_NUMBER, date arithmetic, ADD_MONTHS, TRUNC and ROUND of dates.
#include "runtime/fn_common.h"
#include "runtime/fn_impl.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace orv::engine::fn {

ORV_FN(f_to_char_date) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    DateTime d = dateArg(c, a[0]);
    // Without a format, or with a NULL one, the session's NLS_DATE_FORMAT is used.
    std::string fmt = n > 1 && !isNull(a[1]) ? str(a[1]) : sc(c)->nlsDateFormat;
    setText(c, formatDate(d, fmt));
    GUARD_END
}

ORV_FN(f_to_char_ts) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    DateTime d = dateArg(c, a[0]);
    // The same as TO_CHAR of a date, except that the default is the session's timestamp format.
    std::string fmt = n > 1 && !isNull(a[1]) ? str(a[1]) : sc(c)->nlsTimestampFormat;
    setText(c, formatDate(d, fmt));
    GUARD_END
}

ORV_FN(f_to_char_num) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    // Without a format, an integer is printed as it is and any other value through its exact
    // decimal text.
    if (n < 2 || isNull(a[1])) {
        if (sqlite3_value_type(a[0]) == SQLITE_INTEGER)
            return setText(c, std::to_string(sqlite3_value_int64(a[0])));
        return setText(c, dec(a[0]).toText());
    }
    setText(c, formatNumber(dec(a[0]), str(a[1])));
    GUARD_END
}

// TO_CHAR of something whose type is only known at run time (binds).
ORV_FN(f_to_char_any) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    int t = sqlite3_value_type(a[0]);
    // Dispatch order matters: numbers and NUMBER blobs first, then text in date storage form, then
    // text with a format, which must parse as a number. Any other text comes back unchanged.
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT || (t == SQLITE_BLOB && blobDecimal(a[0])))
        return f_to_char_num(c, n, a);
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
    // Without a format, text already in date storage form is taken directly, and only other text
    // goes through NLS_DATE_FORMAT.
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
    // The literal must be in YYYY-MM-DD form; parseDate raises an error on anything else.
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
    // With a format, commas and dollar signs are dropped; the stripped text is used only when the
    // argument is text.
    if (n > 1 && !isNull(a[1])) {
        // strip group separators and currency the model allows
        std::string t;
        for (char ch : s)
            if (ch != ',' && ch != '$') t += ch;
        s = t;
    }
    const int ty = sqlite3_value_type(a[0]);
    // Integers skip parsing, and non-text values such as floats and blobs are read through dec
    // instead.
    if (ty == SQLITE_INTEGER) return sqlite3_result_int64(c, sqlite3_value_int64(a[0]));
    if (ty != SQLITE_TEXT) return setDecimal(c, dec(a[0]));
    auto v = Decimal::parse(s);
    if (!v) throw OraError(1722, "invalid number");
    setDecimal(c, *v);
    GUARD_END
}

// Implicit conversion to number (arithmetic and comparisons with text).
ORV_FN(f_num) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    // Integers pass through untouched. Everything else is re-stored by setDecimal, so equal
    // numbers share one storage form whatever type they came as.
    if (sqlite3_value_type(a[0]) == SQLITE_INTEGER) return sqlite3_result_value(c, a[0]);
    setDecimal(c, dec(a[0])); // one storage form per value, also for a double bound
    GUARD_END
}

// Implicit conversion to date: storage form passes, other text is read with NLS_DATE_FORMAT.
ORV_FN(f_as_date) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    std::string s = str(a[0]);
    if (auto d = dateFromStorage(s)) {
        // A 10-character storage date is re-stored through setDate; longer storage text is
        // returned as it is.
        if (s.size() == 10) return setDate(c, *d);
        return sqlite3_result_value(c, a[0]);
    }
    // A time-zoned value becomes a timestamp of its local time.
    if (auto tz = tzFromStorage(s)) return setText(c, timestampToStorage(localOf(*tz)));
    if (sqlite3_value_type(a[0]) != SQLITE_TEXT)
        throw OraError(932, "inconsistent datatypes: expected DATE got NUMBER");
    setDate(c, parseDate(s, sc(c)->nlsDateFormat));
    GUARD_END
}

namespace {
// Days after the Monday of its week (day 0, January 1st of year 1, was a Monday).
long long fromMonday(long long days) {
    // Taking the modulo twice keeps the result in 0..6 for negative day counts: -1 gives ((-1 % 7)
    // + 7) % 7 = 6.
    return ((days % 7) + 7) % 7;
}

// The date is copied with its nanoseconds cleared. Each branch clears the fields finer than its
// unit, and when round is set it moves up one unit.
DateTime truncDate(DateTime d, const std::string& fmtIn, bool round) {
    std::string f = upperAscii(fmtIn);
    DateTime r = d;
    r.nanosecond = 0;
    if (f == "DD" || f == "DDD" || f == "J" || f.empty()) {
        r.hour = r.minute = r.second = 0;
        // A date at noon or later steps forward through the day count, so month and year carry
        // over correctly.
        if (round && d.hour >= 12) r = daysToDate(dateToDays(r) + 1);
    } else if (f == "MM" || f == "MON" || f == "MONTH") {
        r.day = 1;
        r.hour = r.minute = r.second = 0;
        // Day 16 or later rounds up to the next month, and month 12 wraps into January of the next
        // year.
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
        // Adding an hour through the day count handles the carry; for example 23:40 rounds to
        // midnight of the next day.
        if (round && d.minute >= 30) r = daysToDate(dateToDays(r) + 1.0 / 24);
    } else if (f == "MI") {
        r.second = 0;
        if (round && d.second >= 30) r = daysToDate(dateToDays(r) + 1.0 / 1440);
    } else if (f == "Q") {
        // The quarter's first month: month 5 gives (4 / 3) * 3 + 1 = 4. Q has no rounding branch,
        // so ROUND with Q truncates.
        r.month = (d.month - 1) / 3 * 3 + 1;
        r.day = 1;
        r.hour = r.minute = r.second = 0;
    } else if (f == "IW" || f == "DAY" || f == "DY" || f == "D") {
        // the first day of the week: Monday (ISO) or Sunday; rounding goes to the nearer one
        const double days = dateToDays(d);
        const long long whole = (long long)std::floor(days);
        // IW goes back to Monday; the other formats go back one day further, to Sunday. On a
        // Sunday, (6 + 1) % 7 = 0, so the date stays.
        const long long back = f == "IW" ? fromMonday(whole) : (fromMonday(whole) + 1) % 7;
        double start = double(whole - back);
        // A date 3.5 days or more past the week start rounds to the next week start.
        if (round && days - start >= 3.5) start += 7;
        r = daysToDate(start);
    } else if (f == "WW" || f == "W") {
        // the week counted from January 1st (WW) or from the month's 1st (W)
        DateTime first = d;
        first.month = f == "WW" ? 1 : d.month;
        first.day = 1;
        first.hour = first.minute = first.second = first.nanosecond = 0;
        const double base = dateToDays(first), days = dateToDays(d);
        // Whole weeks from the anchor: a date 9 days after it gives floor(9 / 7) = 1, so the start
        // is the anchor plus 7.
        double start = base + 7 * std::floor((days - base) / 7);
        if (round && days - start >= 3.5) start += 7;
        r = daysToDate(start);
    } else if (f == "IYYY" || f == "IYY" || f == "IY" || f == "I") {
        // the Monday of the week that holds January 4th of the ISO year
        auto isoStart = [&](int year) {
            DateTime j = d;
            j.year = year;
            j.month = 1;
            j.day = 4;
            j.hour = j.minute = j.second = j.nanosecond = 0;
            const long long z = (long long)std::floor(dateToDays(j));
            return z - fromMonday(z);
        };
        const long long z = (long long)std::floor(dateToDays(d));
        int y = d.year;
        // A date before its calendar year's ISO start belongs to the previous ISO year, and one on
        // or after the next year's start belongs to the next ISO year.
        if (z < isoStart(y))
            --y;
        else if (z >= isoStart(y + 1))
            ++y;
        // Rounding picks the following ISO year when the calendar month is July or later.
        r = daysToDate(double(isoStart(round && d.month >= 7 ? y + 1 : y)));
    } else {
        // Any other format is rejected with this error.
        throw OraError(1898, "too many precision specifiers");
    }
    return r;
}
} // namespace

ORV_FN(f_trunc_date) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    // Without a format, or with a NULL one, the date is truncated to the day.
    setDate(c, truncDate(dateArg(c, a[0]), n > 1 && !isNull(a[1]) ? str(a[1]) : "DD", false));
    GUARD_END
}

ORV_FN(f_round_date) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    setDate(c, truncDate(dateArg(c, a[0]), n > 1 && !isNull(a[1]) ? str(a[1]) : "DD", true));
    GUARD_END
}

namespace {
DateTime addMonths(DateTime d, int months) {
    // A date on its month's last day stays on the last day: the last day of a 30-day month plus
    // one month gives the 31st.
    bool last = d.day == daysInMonth(d.year, d.month);
    // Months are counted from year 0; month 12 plus one month gives year + 1, month 1.
    int total = d.year * 12 + (d.month - 1) + months;
    d.year = total / 12;
    d.month = total % 12 + 1;
    int dim = daysInMonth(d.year, d.month);
    if (last || d.day > dim) d.day = dim;
    return d;
}
} // namespace

ORV_FN(f_add_months) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    // The month count is truncated to an int, so its fraction is dropped.
    setDate(c, addMonths(dateArg(c, a[0]), int(num(a[1]).d)));
    GUARD_END
}

ORV_FN(f_months_between) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    DateTime x = dateArg(c, a[0]), y = dateArg(c, a[1]);
    double months = (x.year - y.year) * 12.0 + (x.month - y.month);
    bool xl = x.day == daysInMonth(x.year, x.month), yl = y.day == daysInMonth(y.year, y.month);
    // Equal days, or two month-ends, give a whole number of months. Otherwise the difference in
    // day and time of day is added over a 31-day month.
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
    // Only the first three letters of the upper-cased name are compared, so both MON and MONDAY
    // match.
    static const char* days[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    int want = -1;
    for (int k = 0; k < 7; ++k)
        if (w.compare(0, 3, days[k]) == 0) want = k;
    if (want < 0) throw OraError(1846, "not a valid day of the week");
    double base = dateToDays(d);
    // The search starts the day after, so asking for the weekday the date already has gives the
    // date a week later.
    for (int k = 1; k <= 7; ++k) {
        DateTime x = daysToDate(base + k);
        // weekday of x: 0001-01-01 was a Monday
        long long z = (long long)std::floor(base + k);
        // Adding 1 lines day 0, a Monday, up with index 1, which is "MON" in the days table.
        int wd = int((z + 1) % 7);
        if (wd == want) return setDate(c, x);
    }
    GUARD_END
}

ORV_FN(f_date_add) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    DateTime d = dateArg(c, a[0]);
    // The fraction of a day is kept, so 0.5 adds twelve hours.
    setDate(c, daysToDate(dateToDays(d) + num(a[1]).d));
    GUARD_END
}

ORV_FN(f_date_diff) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    double v = dateToDays(dateArg(c, a[0])) - dateToDays(dateArg(c, a[1]));
    // The difference is rounded to whole seconds, which removes floating-point noise: a gap of one
    // hour comes out as exactly 1/24.
    setNumber(c, std::round(v * 86400.0) / 86400.0);
    GUARD_END
}

} // namespace orv::engine::fn
