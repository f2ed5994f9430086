// The SGA monitor's queries and its buffer cache ratio.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// NAME, BYTES of the shared pool's parts.
QStringList SgaSizeQueryLines();
// HITLIB (percent, two decimals), MISSLIB (fraction, four decimals).
QString LibraryCacheRatioSql();
// HITROW, MISSROW as above.
QString RowCacheRatioSql();
// NAME, VALUE of consistent gets, db block gets and physical reads, in that order.
QString BufferCacheStatsSql();
QString FlushSharedPoolStatement();

// (g - p) / g * 100 with g = consistent gets + db block gets and p = physical reads, rounded to
// two decimals with a half going to the even neighbour; none when g is 0.
std::optional<double> BufferCacheRatio(double consistentGets, double dbBlockGets,
                                       double physicalReads);
// The shortest decimal text of a value: 95, 66.67.
QString ShortestDecimal(double value);
