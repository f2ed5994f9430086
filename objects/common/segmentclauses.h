// The tails of the segment statements that tables and indexes share: ALLOCATE EXTENT's options,
// DEALLOCATE UNUSED's KEEP and ANALYZE's mode.
#pragma once

#include <QString>

// With a size above 0: " (size N[ datafile 'f'])"; a data file alone: " (datafile 'f')";
// neither: nothing.
QString AllocateExtentOptions(const QString& dataFile, qint64 size);
// " keep N UNIT" when keep is above 0, else nothing.
QString DeallocateKeep(const QString& unit, qint64 keep);

enum class TAnalyzeMode { Compute, Estimate, Delete, Validate };
struct TAnalyzeOptions {
    TAnalyzeMode mode = TAnalyzeMode::Compute;
    qint64 rows = 0;    // estimate: sample rows when above 0
    qint64 percent = 0; // estimate: sample percent when above 0
};
// " compute statistics", " estimate statistics sample N rows|percent", " delete statistics" or
// " validate structure".
QString AnalyzeTail(const TAnalyzeOptions& options);
