// INTERVAL YEAR TO MONTH and INTERVAL DAY TO SECOND values: their storage forms, their text as
// Oracle shows it, and reading the text of literals and of TO_YMINTERVAL / TO_DSINTERVAL.
// A year-month interval is a number of months; a day-second interval a number of nanoseconds.
// Both are stored as tagged blobs whose bytes order as the values do, so that SQLite's own
// comparisons, sorting, grouping and indexes treat them right.
#pragma once

#include "orv/engine/engine.h"

#include <optional>
#include <string>
#include <string_view>

namespace orv::engine {

using Nanos = __int128;
constexpr long long kNanosPerSecond = 1000000000LL;
constexpr Nanos kNanosPerDay = Nanos(86400) * kNanosPerSecond;

// The fields of an interval qualifier, in order of size.
enum class IvField { Year, Month, Day, Hour, Minute, Second };

// An interval type: YEAR(lead) TO MONTH or DAY(lead) TO SECOND(frac).
struct IvType {
    bool yearMonth = false;
    int lead = 2;
    int frac = 6;
};

std::string ymToBlob(long long months);
std::string dsToBlob(Nanos ns);
std::optional<long long> ymFromBlob(const void* p, size_t n);
std::optional<Nanos> dsFromBlob(const void* p, size_t n);

// "+01-02" with `lead` digits of years; ORA-01873 when the years need more.
std::string ymText(long long months, int lead);
// "+03 04:05:06.700000" with `lead` digits of days and `frac` of the second's fraction (rounded).
std::string dsText(Nanos ns, int lead, int frac);

// The value of an interval literal's text for the qualifier `from` [TO `to`]: ORA-01867 when the
// text does not fit the qualifier, ORA-01873 when the leading field has more than `lead` digits,
// ORA-01850/01851/01852/01843 for a field out of its range. The fraction rounds to `frac` digits.
long long parseYm(std::string_view text, IvField from, IvField to, int lead);
Nanos parseDs(std::string_view text, IvField from, IvField to, int lead, int frac);

// ORA-01873 when the value needs more leading digits than the type has; a day-second value is
// rounded to the type's fraction.
long long fitYm(long long months, int lead);
Nanos fitDs(Nanos ns, int lead, int frac);

// A date moved by months (ORA-01839 when the day does not exist in the month reached) or by
// nanoseconds.
DateTime addMonthsStrict(const DateTime& d, long long months);
DateTime addNanos(const DateTime& d, Nanos ns);
Nanos nanosBetween(const DateTime& a, const DateTime& b); // a - b

} // namespace orv::engine
