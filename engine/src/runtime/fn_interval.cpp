// SQL functions on intervals: NUMTODSINTERVAL, NUMTOYMINTERVAL, TO_DSINTERVAL, TO_YMINTERVAL,
// interval arithmetic with numbers, dates and timestamps, EXTRACT, and an interval's text.
#include "runtime/fn_common.h"
#include "runtime/fn_impl.h"
#include "runtime/interval.h"
#include "runtime/timezone.h"

#include <cmath>

namespace orv::engine::fn {

namespace {

// Reports the value's byte length through n and returns its bytes. The callers shown call it only
// after confirming the value is a BLOB.
const void* blobOf(sqlite3_value* v, size_t& n) {
    n = size_t(sqlite3_value_bytes(v));
    return sqlite3_value_blob(v);
}

// A non-blob gives nullopt. A blob's months come from ymFromBlob, whose optional result also
// decides whether the blob is a YEAR TO MONTH interval at all.
std::optional<long long> ymOf(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_BLOB) return std::nullopt;
    size_t n;
    const void* p = blobOf(v, n);
    return ymFromBlob(p, n);
}

// Works the same way as ymOf, but dsFromBlob decides the kind and the value is in nanoseconds.
std::optional<Nanos> dsOf(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_BLOB) return std::nullopt;
    size_t n;
    const void* p = blobOf(v, n);
    return dsFromBlob(p, n);
}

// An interval argument: its storage form, or its text as TO_YMINTERVAL / TO_DSINTERVAL read it.
long long ymArg(sqlite3_value* v) {
    if (auto m = ymOf(v)) return *m;
    // Text is parsed as YEAR TO MONTH with leading precision 9. Any other type, a number included,
    // raises ORA-00932.
    if (sqlite3_value_type(v) == SQLITE_TEXT)
        return parseYm(str(v), IvField::Year, IvField::Month, 9);
    throw OraError(932, "inconsistent datatypes: expected INTERVAL YEAR TO MONTH got NUMBER");
}

Nanos dsArg(sqlite3_value* v) {
    if (auto d = dsOf(v)) return *d;
    // Text is parsed as DAY TO SECOND with leading and fractional precision 9.
    if (sqlite3_value_type(v) == SQLITE_TEXT)
        return parseDs(str(v), IvField::Day, IvField::Second, 9, 9);
    throw OraError(932, "inconsistent datatypes: expected INTERVAL DAY TO SECOND got NUMBER");
}

void setYm(sqlite3_context* c, long long months) {
    // The result is fitted to leading precision 9 before it is encoded. SQLITE_TRANSIENT makes
    // SQLite copy the bytes, because b is destroyed on return.
    const std::string b = ymToBlob(fitYm(months, 9));
    sqlite3_result_blob(c, b.data(), int(b.size()), SQLITE_TRANSIENT);
}

void setDs(sqlite3_context* c, Nanos ns) {
    // Fits the nanoseconds to leading and fractional precision 9, then stores a copy of the
    // encoded blob.
    const std::string b = dsToBlob(fitDs(ns, 9, 9));
    sqlite3_result_blob(c, b.data(), int(b.size()), SQLITE_TRANSIENT);
}

// Scales v by the unit into nanoseconds in long double. For example, 1.5 HOUR is 1.5*3600*1e9 =
// 5.4e12 ns. Anything non-finite or beyond 8.64e22 ns (1e9 days) raises ORA-01873, and the result
// is rounded to whole microseconds.
Nanos nanosOf(double v, double unitSeconds) {
    const long double ns = (long double)v * unitSeconds * kNanosPerSecond;
    if (!std::isfinite((double)ns) || std::fabs((double)ns) > 8.64e22)
        throw OraError(1873, "the leading precision of the interval is too small");
    return Nanos(std::llroundl(ns / 1000.0L)) * 1000; // microseconds, as double allows
}

} // namespace

// An interval's text as Oracle shows it: (x, leading precision, fractional precision).
ORV_FN(f_iv_text) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    // Leading and fractional precision come from arguments 2 and 3. A value that is neither kind
    // of interval blob is returned as its text.
    const int lead = int(num(a[1]).i), frac = int(num(a[2]).i);
    if (auto m = ymOf(a[0])) return setText(c, ymText(*m, lead));
    if (auto d = dsOf(a[0])) return setText(c, dsText(*d, lead, frac));
    setText(c, str(a[0]));
    GUARD_END
}

ORV_FN(f_numtodsinterval) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    // The unit matches without regard to ASCII case. For example, NUMTODSINTERVAL(90, 'minute') is
    // 90*60 = 5400 seconds.
    const std::string unit = upperAscii(str(a[1]));
    double seconds = 0;
    if (unit == "DAY")
        seconds = 86400;
    else if (unit == "HOUR")
        seconds = 3600;
    else if (unit == "MINUTE")
        seconds = 60;
    else if (unit == "SECOND")
        seconds = 1;
    else
        throw OraError(1760, "illegal argument for function");
    setDs(c, nanosOf(num(a[0]).d, seconds));
    GUARD_END
}

ORV_FN(f_numtoyminterval) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    const std::string unit = upperAscii(str(a[1]));
    // YEAR multiplies by 12 before truncating toward zero, so 1.5 YEAR is 18 months, while 2.7
    // MONTH is 2 months. The 1.2e10-month bound is 1e9 years.
    double months = num(a[0]).d;
    if (unit == "YEAR")
        months *= 12;
    else if (unit != "MONTH")
        throw OraError(1760, "illegal argument for function");
    if (std::fabs(months) > 1.2e10)
        throw OraError(1873, "the leading precision of the interval is too small");
    setYm(c, (long long)std::trunc(months));
    GUARD_END
}

ORV_FN(f_to_dsinterval) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    // Accepts an interval blob or its text, and refits the result to precision 9.
    setDs(c, dsArg(a[0]));
    GUARD_END
}

ORV_FN(f_to_yminterval) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    setYm(c, ymArg(a[0]));
    GUARD_END
}

// A value stored into an interval column: (x, leading precision, fractional precision, 1 for
// YEAR TO MONTH); ORA-01873 when it does not fit.
ORV_FN(f_iv_fit) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    const int lead = int(num(a[1]).i), frac = int(num(a[2]).i);
    // The fourth argument picks the kind. Text is parsed first, then fitted to the column's
    // precisions. A number raises ORA-00932.
    std::string b = num(a[3]).i ? ymToBlob(fitYm(ymArg(a[0]), lead))
                                : dsToBlob(fitDs(dsArg(a[0]), lead, frac));
    sqlite3_result_blob(c, b.data(), int(b.size()), SQLITE_TRANSIENT);
    GUARD_END
}

// interval +/- interval of one kind: (a, b, sign)
ORV_FN(f_iv_add) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    const long long sign = num(a[2]).i;
    // If either side is a YEAR TO MONTH blob, the sum is in months and the other side must match.
    // Otherwise both sides, text included, are read as DAY TO SECOND.
    if (auto m = ymOf(a[0])) return setYm(c, *m + sign * ymArg(a[1]));
    if (auto m = ymOf(a[1])) return setYm(c, ymArg(a[0]) + sign * *m);
    setDs(c, dsArg(a[0]) + Nanos(sign) * dsArg(a[1]));
    GUARD_END
}

// interval * number, interval / number: (interval, number, 1 to divide)
ORV_FN(f_iv_scale) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    const double k = num(a[1]).d;
    const bool divide = num(a[2]).i != 0;
    if (divide && k == 0) throw OraError(1476, "divisor is equal to zero");
    if (auto m = ymOf(a[0])) {
        // A YEAR TO MONTH result truncates toward zero, so 13 months / 2 gives 6 months. A DAY TO
        // SECOND result rounds to microseconds.
        const double r = divide ? double(*m) / k : double(*m) * k;
        if (std::fabs(r) > 1.2e10)
            throw OraError(1873, "the leading precision of the interval is too small");
        return setYm(c, (long long)std::trunc(r));
    }
    const long double ns = (long double)dsArg(a[0]);
    const long double r = divide ? ns / k : ns * k;
    if (std::fabs((double)r) > 8.64e22)
        throw OraError(1873, "the leading precision of the interval is too small");
    setDs(c, Nanos(std::llroundl(r / 1000.0L)) * 1000);
    GUARD_END
}

ORV_FN(f_iv_neg) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    if (auto m = ymOf(a[0])) return setYm(c, -*m);
    setDs(c, -dsArg(a[0]));
    GUARD_END
}

// datetime +/- interval: (datetime, interval, sign, result kind 0 DATE, 1 TIMESTAMP, 2 WITH TIME
// ZONE); a time-zoned value moves in its own zone's local time.
ORV_FN(f_dt_add_iv) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    const long long sign = num(a[2]).i;
    long long kind = num(a[3]).i;
    if (kind == 3) {
        // a value of unknown type (a bind): an interval of the same kind adds as one, a date
        // stays a date, anything else moves as a timestamp
        const bool ym = ymOf(a[1]).has_value();
        if (ymOf(a[0]) || dsOf(a[0])) {
            if (ym) return setYm(c, ymArg(a[0]) + sign * ymArg(a[1]));
            return setDs(c, dsArg(a[0]) + Nanos(sign) * dsArg(a[1]));
        }
        const std::string s = str(a[0]);
        // Text that starts with a sign is taken as interval text. Text of exactly 19 characters
        // counts as a DATE, and text that parses as time-zoned storage counts as WITH TIME ZONE.
        if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
            if (ym) return setYm(c, ymArg(a[0]) + sign * ymArg(a[1]));
            return setDs(c, dsArg(a[0]) + Nanos(sign) * dsArg(a[1]));
        }
        kind = s.size() == 19 ? 0 : tzFromStorage(s) ? 2 : 1;
    }
    // A zoned value is moved in its zone's local time, then converted back to UTC in the same
    // zone. Without a zone, kind 2 falls through to plain timestamp text.
    std::optional<TzValue> tz = tzFromStorage(str(a[0]));
    DateTime d = tz ? localOf(*tz) : dateArg(c, a[0]);
    if (auto m = ymOf(a[1]))
        d = addMonthsStrict(d, sign * *m);
    else
        d = addNanos(d, Nanos(sign) * dsArg(a[1]));
    // The check runs after either kind of addition, because both can push the year out of range.
    if (!validDate(d))
        throw OraError(1841, "(full) year must be between -4713 and +9999, and not be 0");
    if (kind == 0) return setDate(c, d);
    if (kind == 2 && tz) return setText(c, tzToStorage({localToUtc(d, tz->zone), tz->zone}));
    setText(c, timestampToStorage(d));
    GUARD_END
}

// datetime - datetime as INTERVAL DAY TO SECOND; values with a zone count by their instant,
// those without are read in the session's zone beside them.
ORV_FN(f_ts_diff) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    auto x = tzFromStorage(str(a[0])), y = tzFromStorage(str(a[1]));
    // When neither side has a zone, the two datetimes are compared as they stand. When only one
    // side has a zone, the other is read in the session's time zone.
    auto instant = [&](sqlite3_value* v, const std::optional<TzValue>& tz) {
        if (tz) return tz->utc;
        const DateTime d = dateArg(c, v);
        return x || y ? localToUtc(d, sc(c)->timeZone) : d;
    };
    setDs(c, nanosBetween(instant(a[0], x), instant(a[1], y)));
    GUARD_END
}

// EXTRACT(field FROM x): field 0..5 YEAR..SECOND, 6 TIMEZONE_HOUR, 7 TIMEZONE_MINUTE,
// 8 TIMEZONE_REGION, 9 TIMEZONE_ABBR. A value with a zone gives its UTC fields.
ORV_FN(f_extract) {
    GUARD_BEGIN(void) n;
    if (isNull(a[1])) return sqlite3_result_null(c);
    const long long field = num(a[0]).i;
    if (auto m = ymOf(a[1])) {
        // C++ division truncates toward zero, so -14 months gives year -1 and month -2.
        const long long v = field == 0 ? *m / 12 : *m % 12;
        return sqlite3_result_int64(c, v);
    }
    if (auto d = dsOf(a[1])) {
        const Nanos ns = *d;
        const bool neg = ns < 0;
        const Nanos abs = neg ? -ns : ns;
        // Fields are taken from the absolute value and the sign is applied after. For example,
        // 90061.5 seconds gives day 1, hour 1, minute 1 and second 1.5. Fields 0 and 1 give 0.
        const long long secs = (long long)(abs / kNanosPerSecond);
        long long v = 0;
        if (field == 2) v = secs / 86400;
        if (field == 3) v = secs / 3600 % 24;
        if (field == 4) v = secs / 60 % 60;
        if (field == 5) {
            const Decimal s = Decimal::fromInt(secs % 60 * kNanosPerSecond +
                                               (long long)(abs % kNanosPerSecond));
            const Decimal r = *Decimal::parse(s.toText() + "E-9");
            return setDecimal(c, neg ? *Decimal::parse("-" + r.toText()) : r);
        }
        return sqlite3_result_int64(c, neg ? -v : v);
    }
    auto tz = tzFromStorage(str(a[1]));
    const DateTime d = tz ? tz->utc : dateArg(c, a[1]);
    if (field >= 6) {
        if (!tz) throw OraError(30076, "invalid extract field for extract source");
        // The hour and minute parts truncate toward zero, so an offset of -19800 seconds gives -5
        // hours and -30 minutes. A zone that is not a region gives UNKNOWN or UNK.
        const int off = zoneOffsetSeconds(tz->zone, tz->utc);
        if (field == 6) return sqlite3_result_int64(c, off / 3600);
        if (field == 7) return sqlite3_result_int64(c, off / 60 % 60);
        if (field == 8) return setText(c, isRegion(tz->zone) ? upperAscii(tz->zone) : "UNKNOWN");
        return setText(c, isRegion(tz->zone) ? zoneAbbreviation(tz->zone, tz->utc) : "UNK");
    }
    const int parts[] = {d.year, d.month, d.day, d.hour, d.minute};
    if (field < 5) return sqlite3_result_int64(c, parts[field]);
    // Whole seconds come back as an integer, and a fraction comes back as an exact decimal built
    // from nanoseconds with E-9.
    if (d.nanosecond == 0) return sqlite3_result_int64(c, d.second);
    const Decimal s = Decimal::fromInt((long long)d.second * kNanosPerSecond + d.nanosecond);
    setDecimal(c, *Decimal::parse(s.toText() + "E-9"));
    GUARD_END
}

} // namespace orv::engine::fn
