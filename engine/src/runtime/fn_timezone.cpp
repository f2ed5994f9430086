// SQL functions on TIMESTAMP WITH [LOCAL] TIME ZONE: literals, SYSTIMESTAMP, CURRENT_TIMESTAMP,
// LOCALTIMESTAMP, FROM_TZ, AT TIME ZONE, SYS_EXTRACT_UTC, TZ_OFFSET, TO_TIMESTAMP_TZ, TO_CHAR.
#include "runtime/fn_common.h"
#include "runtime/fn_impl.h"
#include "runtime/interval.h"
#include "runtime/timezone.h"

namespace orv::engine::fn {

namespace {

const char* const kTzFormat = "DD-MON-RR HH.MI.SS.FF AM TZR";

void setTz(sqlite3_context* c, const TzValue& v) {
    if (!validDate(v.utc))
        throw OraError(1841, "(full) year must be between -4713 and +9999, and not be 0");
    setText(c, tzToStorage(v));
}

// A value with a zone as it is; one without, read in the session's zone.
TzValue tzArg(sqlite3_context* c, sqlite3_value* v) {
    const std::string s = str(v);
    if (auto tz = tzFromStorage(s)) return *tz;
    if (sqlite3_value_type(v) == SQLITE_TEXT && !dateFromStorage(s)) {
        // the text the server shows: "01-JAN-04 10.00.00.000000 AM -05:00"
        std::string stamp, zone;
        splitZone(s, stamp, zone);
        if (!zone.empty()) {
            zone = normalizeZone(zone);
            return {localToUtc(parseDate(stamp, "DD-MON-RR HH.MI.SS.FF AM"), zone), zone};
        }
    }
    const std::string& zone = sc(c)->timeZone;
    return {localToUtc(dateArg(c, v), zone), zone};
}

// The statement's time as an instant.
DateTime nowUtc(sqlite3_context* c) {
    return localToUtc(sc(c)->statementTime, machineZone());
}

// The timestamp part of a literal: date and time, the time and fraction optional.
DateTime stampOf(const std::string& s) {
    auto d = dateFromStorage(s.size() == 10 ? s + " 00:00:00" : s);
    if (!d) throw OraError(1861, "literal does not match format string");
    return *d;
}

// The model without its zone elements, and whether it had any.
std::string withoutZone(const std::string& model, bool& had) {
    std::string up = upperAscii(model), out;
    had = false;
    for (size_t i = 0; i < model.size();) {
        if (up.compare(i, 3, "TZH") == 0 || up.compare(i, 3, "TZR") == 0) {
            had = true;
            // the zone is read from the text's end: drop what joins it to the model
            while (!out.empty() && (out.back() == ' ' || out.back() == ':')) out.pop_back();
            i += 3;
            if (up.compare(i, 4, ":TZM") == 0) i += 4;
            continue;
        }
        if (up.compare(i, 3, "TZM") == 0 || up.compare(i, 3, "TZD") == 0) {
            i += 3;
            continue;
        }
        out += model[i++];
    }
    return out;
}

} // namespace

ORV_FN(f_tz_literal) {
    GUARD_BEGIN(void) n;
    std::string stamp, zone;
    splitZone(str(a[0]), stamp, zone);
    zone = zone.empty() ? sc(c)->timeZone : normalizeZone(zone);
    setTz(c, {localToUtc(stampOf(stamp), zone), zone});
    GUARD_END
}

ORV_FN(f_systimestamp_tz) {
    GUARD_BEGIN(void) n;
    (void)a;
    setTz(c, {nowUtc(c), machineZone()});
    GUARD_END
}

ORV_FN(f_current_timestamp) {
    GUARD_BEGIN(void) n;
    (void)a;
    setTz(c, {nowUtc(c), sc(c)->timeZone});
    GUARD_END
}

ORV_FN(f_localtimestamp) {
    GUARD_BEGIN(void) n;
    (void)a;
    setText(c, timestampToStorage(utcToLocal(nowUtc(c), sc(c)->timeZone)));
    GUARD_END
}

ORV_FN(f_sessiontimezone) {
    GUARD_BEGIN(void) n;
    (void)a;
    setText(c, sc(c)->timeZone);
    GUARD_END
}

ORV_FN(f_dbtimezone) {
    GUARD_BEGIN(void) n;
    (void)a;
    setText(c, "+00:00");
    GUARD_END
}

ORV_FN(f_from_tz) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0]) || isNull(a[1])) return sqlite3_result_null(c);
    const std::string zone = normalizeZone(str(a[1]));
    setTz(c, {localToUtc(dateArg(c, a[0]), zone), zone});
    GUARD_END
}

// x AT TIME ZONE zone (AT LOCAL passes the session's zone)
ORV_FN(f_at_time_zone) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    if (isNull(a[1])) throw OraError(1857, "not a valid time zone");
    TzValue v = tzArg(c, a[0]);
    v.zone = normalizeZone(str(a[1]));
    setTz(c, v);
    GUARD_END
}

// A value's instant as a UTC timestamp: SYS_EXTRACT_UTC, the key comparisons and sorting use,
// and what a WITH LOCAL TIME ZONE column stores.
ORV_FN(f_sys_extract_utc) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    setText(c, timestampToStorage(tzArg(c, a[0]).utc));
    GUARD_END
}

ORV_FN(f_tz_offset) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    const std::string zone = normalizeZone(str(a[0]));
    setText(c, offsetText(zoneOffsetSeconds(zone, nowUtc(c))));
    GUARD_END
}

// A value into a TIMESTAMP WITH TIME ZONE column: (x, fractional digits)
ORV_FN(f_tz_fit) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    TzValue v = tzArg(c, a[0]);
    int frac = int(num(a[1]).i);
    long long unit = 1;
    for (int k = frac; k < 9; ++k)
        unit *= 10;
    const Nanos rounded = (Nanos(v.utc.nanosecond) + unit / 2) / unit * unit;
    v.utc.nanosecond = 0;
    v.utc = addNanos(v.utc, rounded);
    setTz(c, v);
    GUARD_END
}

// A TIMESTAMP WITH LOCAL TIME ZONE value read in the session's zone.
ORV_FN(f_ltz_local) {
    GUARD_BEGIN(void) n;
    if (isNull(a[0])) return sqlite3_result_null(c);
    setText(c, timestampToStorage(utcToLocal(dateArg(c, a[0]), sc(c)->timeZone)));
    GUARD_END
}

ORV_FN(f_to_timestamp_tz) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    const std::string text = str(a[0]);
    bool zoned = false;
    const std::string model =
        n > 1 && !isNull(a[1]) ? withoutZone(str(a[1]), zoned) : withoutZone(kTzFormat, zoned);
    std::string stamp = text, zone;
    if (zoned) splitZone(text, stamp, zone);
    zone = zone.empty() ? sc(c)->timeZone : normalizeZone(zone);
    setTz(c, {localToUtc(parseDate(stamp, model), zone), zone});
    GUARD_END
}

ORV_FN(f_to_char_tz) {
    GUARD_BEGIN
    if (isNull(a[0])) return sqlite3_result_null(c);
    const TzValue v = tzArg(c, a[0]);
    const std::string model = n > 1 && !isNull(a[1]) ? str(a[1]) : kTzFormat;
    setText(c, formatDate(localOf(v), zoneElementsAsText(model, v)));
    GUARD_END
}

} // namespace orv::engine::fn
