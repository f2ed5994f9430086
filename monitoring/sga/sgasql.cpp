/*
 * Holds the SGA monitor's SQL text and the arithmetic that turns the buffer cache statistics into
 * the displayed percentage. BufferCacheRatio does the calculation and rounding, and
 * ShortestDecimal formats its result without trailing zeros.
 */
#include "monitoring/sga/sgasql.h"

#include <QLocale>
#include <cfenv>
#include <cmath>

QStringList SgaSizeQueryLines() {
    return {QStringLiteral("select name, bytes"),
            QStringLiteral("from v$sgastat where pool='shared pool' and"),
            QStringLiteral("(name='sql area' or name='library cache' or name='free memory' "),
            QStringLiteral("or name='dictionary cache' or name='sessions' or name='processes')")};
}

QString LibraryCacheRatioSql() {
    return QStringLiteral("select round((sum(pins-reloads)/sum(pins))*100,2) as hitlib, "
                          "round(sum(reloads)/sum(pins),4) as misslib from v$librarycache");
}

QString RowCacheRatioSql() {
    return QStringLiteral("select round((sum(gets-getmisses)/sum(gets))*100,2) as hitrow, "
                          "round(sum(getmisses)/sum(gets),4) as missrow from v$rowcache");
}

QString BufferCacheStatsSql() {
    return QStringLiteral("select name, value from v$sysstat where name in ('db block "
                          "gets','consistent gets','physical reads') order by 1");
}

QString FlushSharedPoolStatement() {
    return QStringLiteral("alter system flush shared_pool");
}

std::optional<double> BufferCacheRatio(double consistentGets, double dbBlockGets,
                                       double physicalReads) {
    const double g = consistentGets + dbBlockGets;
    // Zero gets would divide by zero, so no value is returned.
    if (g == 0) return std::nullopt;
    const double percent = (g - physicalReads) / g * 100;
    // two decimals, a half to the even neighbour; the scaled value is cleaned of the binary
    // representation's noise first so that 0.125 and the like are seen as halves
    const double scaled = std::round(percent * 100 * 1e6) / 1e6;
    // The caller's rounding mode is saved and restored, so the forced round-to-nearest applies
    // only to nearbyint. nearbyint follows that mode, so a scaled 12.5 becomes 12.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(scaled) / 100;
    std::fesetround(mode);
    return rounded;
}

QString ShortestDecimal(double value) {
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}
