// Text forms of values, as the server writes them.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace orv::access {

// Oracle's shortest number text: 1, 1.5, -0.25, 100000; no exponent for ordinary sizes.
QString numberText(double value);
// The same appended to out (its characters are ASCII), for rows in bulk.
void appendNumberText(double value, QByteArray& out);
// A date-time in an Oracle format mask ("DD-MON-YYYY HH24:MI:SS"); an empty mask gives
// "yyyy-MM-dd HH:mm:ss". Fractions of a second are added to the default form when asked.
QString dateText(const QDateTime& value, const QString& oracleMask, bool withFraction = false);

} // namespace orv::access
