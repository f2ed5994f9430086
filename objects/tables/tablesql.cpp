/*
 * Turns column rows and storage values into the text of CREATE TABLE and COMMENT ON COLUMN
 * statements, with no widgets involved. RowFromEditor builds a row from the editor's values, and
 * ColumnText renders one row. CreateTableLines wraps the rendered rows with the header, the
 * closing parenthesis, the storage clauses and the partition lines. CommentStatements emits one
 * statement per commented row. Type names are compared exactly and with case, so "number" matches
 * none of the lists below.
 */
#include "objects/tables/tablesql.h"

#include "core/textconv.h"

namespace {

// Exact, case-sensitive match of type against each listed name; an empty list gives false.
bool oneOf(const QString& type, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (type == QLatin1String(n)) return true;
    return false;
}

// The names of the type box, by type code.
const char* const kTypeNames[] = {"INTEGER", "VARCHAR2", "LONG",  "DATE", "NUMBER",
                                  "BLOB",    "RAW",      "LONG RAW", "CLOB", "NCLOB",
                                  "VARCHAR", "CHAR",     "BFILE"};

} // namespace

// The checks run in order, so a name in an earlier list wins; any unlisted name, such as VARCHAR2
// or TIMESTAMP, falls to LengthOnly.
TSizeFields SizeFieldsOf(const QString& type) {
    if (oneOf(type, {"DATE", "BLOB", "INTEGER", "CLOB", "NCLOB", "LONG"})) return TSizeFields::None;
    if (oneOf(type, {"NUMBER", "FLOAT"})) return TSizeFields::LengthAndScale;
    if (oneOf(type, {"RAW", "LONG RAW"})) return TSizeFields::LengthReset;
    return TSizeFields::LengthOnly;
}

// Linear search in which the array index is the code, so "DATE" gives 3 and "BFILE" gives 12;
// FLOAT and other unlisted names give 1, the VARCHAR2 slot.
int TypeCode(const QString& type) {
    for (int i = 0; i < int(std::size(kTypeNames)); ++i)
        if (type == QLatin1String(kTypeNames[i])) return i;
    return 1;
}

TColumnRow RowFromEditor(const QString& name, const QString& type, int length, int scale,
                         bool notNull, const QString& defaultText, const QString& comment) {
    TColumnRow r;
    r.Name = name;
    r.Type = type;
    // Only these three types get no length; CLOB or INTEGER still carry the editor's length as
    // text, which ColumnText ignores for them.
    if (!oneOf(type, {"DATE", "LONG", "BLOB"})) r.Length = QString::number(length);
    // Only NUMBER gets a scale, so a FLOAT row renders as "(length)" with no scale.
    if (type == QLatin1String("NUMBER")) r.Scale = QString::number(scale);
    // A nullable column leaves this empty; ColumnText writes the value only when it equals "NOT
    // NULL" ignoring case.
    if (notNull) r.Nullable = QStringLiteral("Not Null");
    r.Default = defaultText;
    r.Comment = comment;
    return r;
}

QString ColumnText(const TColumnRow& row) {
    // Example: Name ID, Type NUMBER, Length 10, Scale 2, Default 0 and Nullable "Not Null" give
    // "ID" NUMBER (10,2) DEFAULT 0 Not Null.
    QString s = QLatin1Char('"') + row.Name + QStringLiteral("\" ") + row.Type;
    const bool hasDefault = !row.Default.isEmpty();
    if (oneOf(row.Type, {"DATE", "INTEGER", "SMALLINT", "BLOB", "LONG", "CLOB", "NCLOB"})) {
        if (hasDefault) {
            // A DATE default is quoted as a literal unless it is SYSDATE in any case; the other
            // types in this group take the default text as typed.
            const bool dateLiteral = row.Type == QLatin1String("DATE") &&
                                     row.Default.compare(QLatin1String("SYSDATE"),
                                                         Qt::CaseInsensitive) != 0;
            s += QStringLiteral(" DEFAULT ") + (dateLiteral ? QUOTE(row.Default) : row.Default);
        }
    } else if (oneOf(row.Type, {"NUMBER", "FLOAT"})) {
        s += QStringLiteral(" (") + row.Length;
        if (!row.Scale.isEmpty()) s += QLatin1Char(',') + row.Scale;
        s += QLatin1Char(')');
        if (hasDefault) s += QStringLiteral(" DEFAULT ") + row.Default;
    } else if (oneOf(row.Type, {"VARCHAR2", "VARCHAR", "CHAR", "RAW"})) {
        // Character and RAW types get their length and a quoted default.
        s += QStringLiteral(" (") + row.Length + QLatin1Char(')');
        if (hasDefault) s += QStringLiteral(" DEFAULT ") + QUOTE(row.Default);
    } else if (hasDefault) {
        s += QStringLiteral(" DEFAULT ") + row.Default;
    }
    // The row's own spelling is kept, so rows from RowFromEditor end in "Not Null".
    if (row.Nullable.toUpper() == QLatin1String("NOT NULL")) s += QLatin1Char(' ') + row.Nullable;
    return s;
}

QStringList CreateTableLines(const QString& owner, const QString& table,
                             const QList<TColumnRow>& rows, const TTableStorage& st,
                             const QStringList& partitionLines) {
    QStringList lines;
    lines << QStringLiteral("CREATE TABLE \"") + owner + QStringLiteral("\".\"") + table +
                 QStringLiteral("\" (");
    // Every column line but the last ends in a comma; with no rows the statement is just the
    // header and ")".
    for (int i = 0; i < rows.size(); ++i)
        lines << ColumnText(rows[i]) + (i + 1 < rows.size() ? QStringLiteral(",") : QString());
    lines << QStringLiteral(")");
    if (st.Shown) {
        // A zero value writes no line at all, so unset fields drop out; a null unit adds nothing,
        // while a non-null unit is appended after a space.
        auto line = [&](const char* word, qint64 v, const QString& unit = QString()) {
            if (v == 0) return;
            QString l = QLatin1String(word) + QLatin1Char(' ') + QString::number(v);
            if (!unit.isNull()) l += QLatin1Char(' ') + unit;
            lines << l;
        };
        line(" PCTFREE", st.PctFree);
        line(" PCTUSED", st.PctUsed);
        line(" INITRANS", st.IniTrans);
        line(" MAXTRANS", st.MaxTrans);
        // When partition lines are present, only the PCTFREE, PCTUSED, INITRANS and MAXTRANS lines
        // come before them; STORAGE, TABLESPACE and NOLOGGING are omitted.
        if (partitionLines.isEmpty()) {
            const TStorageChoice& s = st.Storage;
            lines << QStringLiteral(" STORAGE (");
            line(" INITIAL", s.Initial, s.InitialUnit);
            line(" NEXT", s.Next, s.NextUnit);
            line(" MINEXTENTS", s.MinExtents);
            line(" MAXEXTENTS", s.MaxExtents);
            line(" PCTINCREASE", s.PctIncrease);
            line(" FREELISTS", s.FreeLists);
            line(" FREELIST GROUPS", s.FreeListGroups);
            // BUFFER_POOL always closes the STORAGE group, even when every other storage value is
            // zero.
            lines << QStringLiteral(" BUFFER_POOL ") + s.BufferPool + QLatin1Char(')');
            if (!st.Tablespace.isEmpty())
                lines << QStringLiteral(" TABLESPACE \"") + st.Tablespace + QLatin1Char('"');
            if (st.Nologging) lines << QStringLiteral(" NOLOGGING");
        }
    }
    // Partition lines are appended whether or not Shown is set.
    lines << partitionLines;
    return lines;
}

QStringList CommentStatements(const QString& owner, const QString& table,
                              const QList<TColumnRow>& rows) {
    QStringList out;
    // Rows whose comment is blank or only whitespace are skipped; the comment itself goes to QUOTE
    // untrimmed.
    for (const TColumnRow& r : rows)
        if (!r.Comment.trimmed().isEmpty())
            out << QStringLiteral("COMMENT ON COLUMN \"") + owner + QStringLiteral("\".\"") +
                       table + QStringLiteral("\".\"") + r.Name + QStringLiteral("\" IS ") +
                       QUOTE(r.Comment);
    return out;
}
