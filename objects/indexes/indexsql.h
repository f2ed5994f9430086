// The statement texts of the index window: maintenance statements, the create statement composed
// from the create page's choices, and the dictionary queries behind the DDL, the columns and the
// validate-structure report. No widgets and no database here.
#pragma once

#include "core/managers/storage.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace IndexSql {

QString Drop(const QString& owner, const QString& index);
QString Rename(const QString& owner, const QString& index, const QString& newName);
// With a size above 0: " (size N[ datafile 'f'])"; a data file alone: " (datafile 'f')".
QString AllocateExtent(const QString& owner, const QString& index, const QString& dataFile,
                       qint64 size);
// " keep N UNIT" only when keep is above 0.
QString DeallocateUnused(const QString& owner, const QString& index, const QString& unit,
                         qint64 keep);
QString Coalesce(const QString& owner, const QString& index);

struct RebuildOptions {
    bool online = false;
    bool nologging = false;
    bool logging = false;
    bool computeStatistics = false;
    QString tablespace; // none when empty
};
// "alter index ... rebuild " with its trailing blank, then each option with a leading blank.
QString Rebuild(const QString& owner, const QString& index, const RebuildOptions& options);

enum class AnalyzeMode { Compute, Estimate, Delete };
struct AnalyzeOptions {
    AnalyzeMode mode = AnalyzeMode::Compute;
    qint64 rows = 0;    // estimate: sample rows when above 0
    qint64 percent = 0; // estimate: sample percent when above 0
};
QString Analyze(const QString& owner, const QString& index, const AnalyzeOptions& options);
QString ValidateStructure(const QString& owner, const QString& index);

// The INDEX_STATS query of the report and the report of its rows: ten fields a row, eleven lines.
QString IndexStatsSql();
QStringList ValidateReport(const QList<QStringList>& rows);

// ---- create ----

enum class IndexKind { Usual, Bitmap, Unique };
enum class IndexLogging { Default, Logging, Nologging };
enum class IndexSort { Default, Nosort, Reverse };

struct CreateColumn {
    QString column; // the column in double quotes, or the expression that replaced it
    QString sort;   // "ASC" or "DESC"
    bool include = false;
};

struct CreateChoices {
    QString owner;
    QString name;
    IndexKind kind = IndexKind::Usual;
    QString table; // OWNER.TABLE as listed, empty when none is chosen
    QList<CreateColumn> columns;
    IndexLogging logging = IndexLogging::Default;
    bool compute = false;
    bool online = false;
    QString tablespace; // empty: no clause
    bool compress = false;
    int compressColumns = 0;
    IndexSort sort = IndexSort::Default;
};

enum class CreateOutcome {
    Ready,   // lines hold the statement
    NoTable, // nothing more happens
    Invalid  // error holds the message for the log
};

struct CreateText {
    CreateOutcome outcome = CreateOutcome::Invalid;
    QStringList lines;
    QString error;
};

CreateText ComposeCreate(const CreateChoices& choices);

// ---- dictionary reads ----

// Kind and tablespace of the index: UNIQUENESS, INDEX_TYPE, TABLESPACE_NAME.
QString HeadSql(const QString& owner, const QString& index);
// TABLE_OWNER, TABLE_NAME, COLUMN_NAME, COLUMN_EXPRESSION, DESCEND by column position.
QString DdlColumnsSql(const QString& owner, const QString& index);
QString StorageSql(const QString& owner, const QString& index);
// Name, type, length, scale and expression of each index column, by position; types joined to
// the table's columns by name, so expression columns stay.
QString ColumnsSql(const QString& owner, const QString& index);

struct DdlColumn {
    QString tableOwner;
    QString table;
    QString column;
    QString expression;
    bool descending = false;
};

struct DdlHead {
    bool unique = false;
    bool bitmap = false;
    QString tablespace;
};

// The CREATE [UNIQUE|BITMAP] INDEX text; empty without columns.
QStringList DdlLines(const QString& owner, const QString& index, const DdlHead& head,
                     const QList<DdlColumn>& columns, const TStorageClause& storage);

} // namespace IndexSql
