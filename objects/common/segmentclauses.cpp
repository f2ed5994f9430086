/*
 * Builds clause fragments, each starting with a space so it can be appended straight onto a
 * statement; options that are unset give an empty string.
 */
#include "objects/common/segmentclauses.h"

#include "core/textconv.h"

QString AllocateExtentOptions(const QString& dataFile, qint64 size) {
    // For example, size 100 with no data file gives " (size 100)"; with a file, its QUOTE'd name
    // follows as " datafile ...".
    if (size > 0) {
        QString s = QStringLiteral(" (size ") + QString::number(size);
        if (!dataFile.isEmpty()) s += QStringLiteral(" datafile ") + QUOTE(dataFile);
        return s + QLatin1Char(')');
    }
    if (!dataFile.isEmpty()) return QStringLiteral(" (datafile ") + QUOTE(dataFile) + QLatin1Char(')');
    return QString();
}

QString DeallocateKeep(const QString& unit, qint64 keep) {
    // A zero or negative keep gives no KEEP clause at all.
    if (keep <= 0) return QString();
    return QStringLiteral(" keep ") + QString::number(keep) + QLatin1Char(' ') + unit;
}

QString AnalyzeTail(const TAnalyzeOptions& o) {
    switch (o.mode) {
    case TAnalyzeMode::Compute:
        return QStringLiteral(" compute statistics");
    case TAnalyzeMode::Estimate: {
        QString s;
        // Estimate with both rows and percent at 0 gives an empty string.
        if (o.rows > 0)
            s += QStringLiteral(" estimate statistics sample ") + QString::number(o.rows) +
                 QStringLiteral(" rows");
        if (o.percent > 0)
            s += QStringLiteral(" estimate statistics sample ") + QString::number(o.percent) +
                 QStringLiteral(" percent");
        return s;
    }
    case TAnalyzeMode::Delete:
        return QStringLiteral(" delete statistics");
    case TAnalyzeMode::Validate:
        return QStringLiteral(" validate structure");
    }
    return QString();
}
