// What the index window reads from the dictionary: the DDL text, the storage clause, the columns
// and the validate-structure report. Each runs on the database's index manager.
#pragma once

#include "core/managers/storage.h"
#include "core/managers/tables.h"

#include <QString>
#include <QStringList>

class IOutputLog;
class TOrabase;

// The CREATE INDEX text of an existing index, empty when it has no columns the user may see. The
// column query reports to the log.
QStringList GetIndexDDL(TOrabase* database, const QString& owner, const QString& index,
                        IOutputLog* log = nullptr);
// The storage attributes; not filled when the read failed or found nothing (the DBA_ views it
// reads are not every user's).
TStorageClause GetIndexStorage(TOrabase* database, const QString& owner, const QString& index);
// The columns in key order; Found false when the index has none the user may see.
TColumnSet GetIndexColumns(TOrabase* database, const QString& owner, const QString& index);

struct TValidateOutcome {
    bool succeeded = false;
    QStringList report; // filled only when the analyse succeeded
};
// Runs the validate-structure analyse with the log, then reads INDEX_STATS for the report.
TValidateOutcome ValidateIndexStructure(TOrabase* database, const QString& owner,
                                        const QString& index, IOutputLog* log);
