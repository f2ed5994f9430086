// Time zones for TIMESTAMP WITH [LOCAL] TIME ZONE: offsets ("+05:30") and region names
// ("US/Pacific", through ICU's zone data), and the storage form of a value with its zone.
// A TIMESTAMP WITH TIME ZONE is stored as text: the UTC time in the TIMESTAMP form, a blank,
// and the zone as written (normalised), so values order by their instant.
#pragma once

#include "orv/engine/engine.h"

#include <optional>
#include <string>
#include <string_view>

namespace orv::engine {

struct TzValue {
    DateTime utc;
    std::string zone; // "+05:00" or a region name
};

std::string tzToStorage(const TzValue& v);
std::optional<TzValue> tzFromStorage(std::string_view s);

// A zone as written by a user, checked and normalised: "+5:00" is "+05:00", a region keeps ICU's
// spelling. ORA-01857 for no zone at all, ORA-01874/01875 for an offset out of range,
// ORA-01882 for an unknown region.
std::string normalizeZone(std::string_view text);
bool isRegion(const std::string& zone);
// The zone's offset from UTC at the instant `utc`, in seconds.
int zoneOffsetSeconds(const std::string& zone, const DateTime& utc);
DateTime utcToLocal(const DateTime& utc, const std::string& zone);
DateTime localToUtc(const DateTime& local, const std::string& zone);
DateTime localOf(const TzValue& v);
// "+05:00", "-08:00"
std::string offsetText(int seconds);
// The zone's short name at that instant (PST, PDT); an offset has none.
std::string zoneAbbreviation(const std::string& zone, const DateTime& utc);
// The operating system's offset now, as "+01:00".
std::string machineZone();

// The text of a TIMESTAMP literal split into the timestamp and a zone after it (empty when the
// text names none).
void splitZone(std::string_view text, std::string& stamp, std::string& zone);

// The format-model elements of a zone (TZH TZM TZR TZD) written into a copy of the model as
// quoted text, so that the date formatter prints them as they are.
std::string zoneElementsAsText(const std::string& model, const TzValue& v);

// A stored value as the server shows it by default: "01-JAN-04 10.00.00.000000 AM -05:00".
std::string tzDisplayText(std::string_view storage, int frac);

} // namespace orv::engine
