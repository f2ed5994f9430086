// The table designer's texts, composed without widgets: a column-list row from the editor, the
// column text of CREATE TABLE, the whole CREATE TABLE with its storage lines, and the comment
// statements.
#pragma once

#include "objects/common/storagetext.h"

#include <QList>
#include <QString>
#include <QStringList>

// One row of the column list, as shown.
struct TColumnRow {
    QString Name, Type, Length, Scale, Nullable, Default, Comment;
};

// Which size boxes a type enables.
enum class TSizeFields {
    None,           // DATE, BLOB, INTEGER, CLOB, NCLOB, LONG
    LengthAndScale, // NUMBER, FLOAT
    LengthReset,    // RAW, LONG RAW: length only, set back to 1
    LengthOnly      // every other name
};
TSizeFields SizeFieldsOf(const QString& type);

// The type code passed to the column builders; an unknown name gives 1 (VARCHAR2).
int TypeCode(const QString& type);

// A row from the editor's values: no length for DATE, LONG and BLOB, a scale for NUMBER only.
TColumnRow RowFromEditor(const QString& name, const QString& type, int length, int scale,
                         bool notNull, const QString& defaultText, const QString& comment);

// "\"NAME\" TYPE" with its size, default and "Not Null".
QString ColumnText(const TColumnRow& row);

// The storage page's values; shown false leaves every storage line out.
struct TTableStorage {
    bool Shown = false;
    qint64 PctFree = 0, PctUsed = 0, IniTrans = 0, MaxTrans = 0;
    TStorageChoice Storage; // BufferPool always written
    QString Tablespace;     // empty: none
    bool Nologging = false;
};

// CREATE TABLE "OWNER"."TABLE" (, the column lines, ")", the storage lines (STORAGE, TABLESPACE
// and NOLOGGING only without partitions), then the partition lines.
QStringList CreateTableLines(const QString& owner, const QString& table,
                             const QList<TColumnRow>& rows, const TTableStorage& storage,
                             const QStringList& partitionLines = {});

// COMMENT ON COLUMN ... IS '...' for every row with a comment.
QStringList CommentStatements(const QString& owner, const QString& table,
                              const QList<TColumnRow>& rows);
