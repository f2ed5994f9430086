/*
 * Converts between UTC and local times for zones written either as "+hh:mi" offsets or as ICU
 * region names, and stores and displays zoned timestamps. Offsets are parsed here, while regions
 * go through an ICU calendar that each call opens and that Calendar's deleter closes. The stored
 * form is the 29-character UTC stamp, a blank, then the zone text. tzDisplayText reads that back,
 * shifts it to local time, and formats it after zoneElementsAsText has turned the zone elements
 * into quoted literals.
 */
#include "runtime/timezone.h"

#include "runtime/interval.h"
#include "runtime/values.h"

#include <unicode/ucal.h>
#include <unicode/ustring.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <memory>

namespace orv::engine {

namespace {

// The UTC stamp occupies the first kStampLength characters of the stored text, followed by a blank
// and the zone.
constexpr size_t kStampLength = 29; // "YYYY-MM-DD HH:MM:SS.fffffffff"

std::u16string utf16(const std::string& s) {
    // Widens each byte to one UTF-16 unit, which matches the text only for ASCII.
    return std::u16string(s.begin(), s.end()); // zone names are ASCII
}

struct CalendarCloser {
    void operator()(UCalendar* c) const { ucal_close(c); }
};
using Calendar = std::unique_ptr<UCalendar, CalendarCloser>;

Calendar openCalendar(const std::string& region) {
    UErrorCode st = U_ZERO_ERROR;
    const std::u16string id = utf16(region);
    Calendar cal(ucal_open(reinterpret_cast<const UChar*>(id.data()), int32_t(id.size()), "en_US",
                           UCAL_GREGORIAN, &st));
    if (U_FAILURE(st)) throw OraError(1882, "timezone region not found");
    return cal;
}

// Integer division truncates the nanoseconds to whole milliseconds before conversion to double.
double epochMillis(const DateTime& utc) {
    const Nanos ns = nanosBetween(utc, DateTime{1970, 1, 1, 0, 0, 0, 0});
    return double((long long)(ns / 1000000));
}

// "+hh:mi" / "-hh:mi" (hours of one or two digits); nullopt when the text is no offset
std::optional<int> parseOffset(std::string_view t) {
    // Accepts one or two hour digits, a colon, one or two minute digits and nothing after, with
    // hours limited to -12..14. "-5:30" gives -19800.
    if (t.empty() || (t[0] != '+' && t[0] != '-')) return std::nullopt;
    size_t i = 1;
    int h = 0, m = 0, hd = 0, md = 0;
    while (i < t.size() && std::isdigit((unsigned char)t[i]) && hd < 2)
        h = h * 10 + (t[i++] - '0'), ++hd;
    if (hd == 0 || i >= t.size() || t[i] != ':') throw OraError(1857, "not a valid time zone");
    ++i;
    while (i < t.size() && std::isdigit((unsigned char)t[i]) && md < 2)
        m = m * 10 + (t[i++] - '0'), ++md;
    if (md == 0 || i != t.size()) throw OraError(1857, "not a valid time zone");
    const int sign = t[0] == '-' ? -1 : 1;
    if (sign * h < -12 || sign * h > 14)
        throw OraError(1874, "time zone hour must be between -12 and 14");
    if (m > 59) throw OraError(1875, "time zone minute must be between -59 and 59");
    return sign * (h * 3600 + m * 60);
}

} // namespace

std::string tzToStorage(const TzValue& v) {
    return timestampToStorage(v.utc) + " " + v.zone;
}

std::optional<TzValue> tzFromStorage(std::string_view s) {
    // Needs at least one zone character after the stamp and the blank, and the zone must start
    // with a sign or a letter.
    if (s.size() < kStampLength + 2 || s[kStampLength] != ' ') return std::nullopt;
    const std::string_view z = s.substr(kStampLength + 1);
    if (!(z[0] == '+' || z[0] == '-' || std::isalpha((unsigned char)z[0]))) return std::nullopt;
    auto d = dateFromStorage(s.substr(0, kStampLength));
    if (!d) return std::nullopt;
    return TzValue{*d, std::string(z)};
}

bool isRegion(const std::string& zone) {
    return !zone.empty() && zone[0] != '+' && zone[0] != '-';
}

// Removes blanks; offsets come back in offsetText's form, so "+5:0" becomes "+05:00". For a
// region, a system ID returns the text as written; otherwise ICU's zone list is scanned without
// regard to case, and the listed spelling is returned.
std::string normalizeZone(std::string_view text) {
    std::string t;
    for (char c : text)
        if (c != ' ') t += c;
    if (t.empty()) throw OraError(1857, "not a valid time zone");
    if (auto off = parseOffset(t)) return offsetText(*off);
    // a region: ICU's canonical spelling, found whatever the case written
    const std::u16string id = utf16(t);
    UChar canon[128];
    UBool system = false;
    UErrorCode st = U_ZERO_ERROR;
    const int32_t n = ucal_getCanonicalTimeZoneID(reinterpret_cast<const UChar*>(id.data()),
                                                  int32_t(id.size()), canon, 128, &system, &st);
    if (U_FAILURE(st) || !system) {
        // regions are named without regard to case
        st = U_ZERO_ERROR;
        UEnumeration* all = ucal_openTimeZones(&st);
        std::string found;
        if (U_SUCCESS(st)) {
            const std::string up = upperAscii(t);
            int32_t len = 0;
            while (const char* z = uenum_next(all, &len, &st)) {
                if (upperAscii(std::string(z, size_t(len))) == up) {
                    found.assign(z, size_t(len));
                    break;
                }
            }
            uenum_close(all);
        }
        if (found.empty()) throw OraError(1882, "timezone region not found");
        return found;
    }
    (void)n;
    return t;
}

int zoneOffsetSeconds(const std::string& zone, const DateTime& utc) {
    // An offset zone gives its fixed seconds whatever the instant.
    if (!isRegion(zone)) return parseOffset(zone).value_or(0);
    Calendar cal = openCalendar(zone);
    UErrorCode st = U_ZERO_ERROR;
    ucal_setMillis(cal.get(), epochMillis(utc), &st);
    // The zone's standard offset plus any daylight saving offset in effect at that instant.
    const int ms = ucal_get(cal.get(), UCAL_ZONE_OFFSET, &st) + ucal_get(cal.get(), UCAL_DST_OFFSET, &st);
    if (U_FAILURE(st)) throw OraError(1882, "timezone region not found");
    return ms / 1000;
}

DateTime utcToLocal(const DateTime& utc, const std::string& zone) {
    return addNanos(utc, Nanos(zoneOffsetSeconds(zone, utc)) * kNanosPerSecond);
}

DateTime localToUtc(const DateTime& local, const std::string& zone) {
    // the offset at the guessed instant, then at the instant it gives (daylight saving edges)
    DateTime guess = addNanos(local, -Nanos(zoneOffsetSeconds(zone, local)) * kNanosPerSecond);
    return addNanos(local, -Nanos(zoneOffsetSeconds(zone, guess)) * kNanosPerSecond);
}

DateTime localOf(const TzValue& v) {
    return utcToLocal(v.utc, v.zone);
}

// -19800 gives "-05:30"; the hours field widens past two digits only beyond 99 hours.
std::string offsetText(int seconds) {
    const int a = seconds < 0 ? -seconds : seconds;
    char b[16];
    std::snprintf(b, sizeof b, "%c%02d:%02d", seconds < 0 ? '-' : '+', a / 3600, a / 60 % 60);
    return b;
}

std::string zoneAbbreviation(const std::string& zone, const DateTime& utc) {
    if (!isRegion(zone)) return "";
    Calendar cal = openCalendar(zone);
    UErrorCode st = U_ZERO_ERROR;
    ucal_setMillis(cal.get(), epochMillis(utc), &st);
    const bool dst = ucal_inDaylightTime(cal.get(), &st);
    UChar buf[64];
    const int32_t n = ucal_getTimeZoneDisplayName(
        cal.get(), dst ? UCAL_SHORT_DST : UCAL_SHORT_STANDARD, "en_US", buf, 64, &st);
    if (U_FAILURE(st)) return "";
    std::string out;
    for (int32_t i = 0; i < n; ++i)
        out += char(buf[i] < 128 ? buf[i] : '?');
    return out;
}

// The host's current UTC offset from localtime_r, written as an offset rather than a region.
std::string machineZone() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return offsetText(int(tm.tm_gmtoff));
}

// Trailing blanks are removed first. The last word counts as a zone when it is a signed text with
// ':' or starts with a letter and is not an AM/PM marker, so "... 10.00.00 PM" leaves zone empty.
void splitZone(std::string_view text, std::string& stamp, std::string& zone) {
    // the zone is the last word after the time: an offset, or a region name
    std::string s(text);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    stamp = s;
    zone.clear();
    const size_t blank = s.rfind(' ');
    if (blank == std::string::npos) return;
    const std::string last = s.substr(blank + 1);
    const std::string up = upperAscii(last);
    const bool offset = (last[0] == '+' || last[0] == '-') && last.find(':') != std::string::npos;
    const bool region = std::isalpha((unsigned char)last[0]) && up != "AM" && up != "PM" &&
                        up != "A.M." && up != "P.M.";
    if (!offset && !region) return;
    stamp = s.substr(0, blank);
    while (!stamp.empty() && stamp.back() == ' ')
        stamp.pop_back();
    zone = last;
}

// Replaces TZH, TZM, TZR and TZD (in any case) with quoted literals so formatDate prints them as
// plain text; text already in double quotes is copied unchanged. With offset "-05:30", TZH gives
// "-05" and TZM gives "30".
std::string zoneElementsAsText(const std::string& model, const TzValue& v) {
    const int off = zoneOffsetSeconds(v.zone, v.utc);
    const std::string offText = offsetText(off);
    std::string out;
    const std::string up = upperAscii(model);
    for (size_t i = 0; i < model.size();) {
        if (model[i] == '"') { // quoted text stays as it is
            const size_t e = model.find('"', i + 1);
            const size_t end = e == std::string::npos ? model.size() : e + 1;
            out += model.substr(i, end - i);
            i = end;
            continue;
        }
        auto quoted = [&](const std::string& s) { out += "\"" + s + "\""; };
        if (up.compare(i, 3, "TZH") == 0) {
            quoted(offText.substr(0, 3));
            i += 3;
        } else if (up.compare(i, 3, "TZM") == 0) {
            quoted(offText.substr(4, 2));
            i += 3;
        } else if (up.compare(i, 3, "TZR") == 0) {
            quoted(isRegion(v.zone) ? upperAscii(v.zone) : v.zone);
            i += 3;
        } else if (up.compare(i, 3, "TZD") == 0) {
            quoted(zoneAbbreviation(v.zone, v.utc));
            i += 3;
        } else {
            out += model[i++];
        }
    }
    return out;
}

// Text that does not parse as a stored zoned value comes back unchanged. frac above 9 is shown as
// 9 digits.
std::string tzDisplayText(std::string_view storage, int frac) {
    auto v = tzFromStorage(storage);
    if (!v) return std::string(storage);
    std::string model = "DD-MON-RR HH.MI.SS";
    if (frac > 0) model += ".FF" + std::to_string(frac > 9 ? 9 : frac);
    model += " AM TZR";
    return formatDate(localOf(*v), zoneElementsAsText(model, *v));
}

} // namespace orv::engine
