// The INSERT statements that carry a table's rows in an extracted script: how each column is read
// and how each value is written, by the column's dictionary type. No database here.
#pragma once

#include <QString>
#include <QStringList>

namespace orv::extract {

// How a column's values are written.
enum class TValueKind : unsigned char {
    Text,      // QUOTE(text)
    Number,    // the exact decimal text the database gives, never through a double
    Date,      // to_date('DD.MM.YYYY HH:MI:SS', 'DD.MM.RRRR HH24:MI:SS')
    Timestamp, // to_timestamp with nine fraction digits
    Other,     // binary and large binary values: always " NULL"
};

// The kind of a dictionary DATA_TYPE (NUMBER, VARCHAR2, TIMESTAMP(6), BLOB ...).
TValueKind ValueKindOf(const QString& dataType);

struct TDataColumn {
    QString name;
    TValueKind kind = TValueKind::Text;
};

// "select <columns> from "OWNER"."TABLE"": timestamps read as text with their full fraction,
// binary columns not read at all (their values are written as NULL).
QString TableRowsQuery(const QString& owner, const QString& table,
                       const QList<TDataColumn>& columns);
// The text a value is read as for TableRowsQuery's timestamp columns, and written back with.
inline constexpr const char* kTimestampMask = "YYYY-MM-DD HH24:MI:SS.FF9";

// One value followed by its comma: "'it''s',", "12.5,", "NULL,", " NULL,". The text is the value
// as read (a date as "YYYY-MM-DD HH:MM:SS", a timestamp in kTimestampMask); null is SQL NULL.
QString InsertValueText(TValueKind kind, const QString& text, bool null);
// "INSERT INTO "OWNER"."TABLE" VALUES(" the values, the last comma dropped, ");".
QString InsertLine(const QString& owner, const QString& table, const QStringList& values);

} // namespace orv::extract
