/*
 * Reads a table's rows and writes them back as INSERT text. ValueKindOf sorts each column by its
 * dictionary type. TableRowsQuery selects the columns in the given order, reading timestamps as
 * kTimestampMask text and putting null in place of Other columns. InsertValueText turns each value
 * read into a literal that ends with a comma, and InsertLine joins those literals and drops the
 * last comma. The same column list must drive both the query and the values, or the values fall
 * into the wrong columns.
 */
#include "objects/extract/core/insertvalues.h"

#include "core/textconv.h"

namespace orv::extract {

namespace {

// Embedded double quotes are doubled, so a name a"b becomes "a""b".
QString quoted(const QString& name) {
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Dates come as "YYYY-MM-DD HH:MM:SS" (the access layer's default text).
QString dateLiteral(const QString& text) {
    // Fixed positions in "YYYY-MM-DD HH:MM:SS": year at 0-3, month at 5-6, day at 8-9 and time at
    // 11-18. They are rearranged into the DD.MM.RRRR order of the mask.
    const QString day = text.mid(8, 2), month = text.mid(5, 2), year = text.left(4);
    QString time = text.mid(11, 8);
    // A text that holds only "YYYY-MM-DD" yields an empty or short time, which becomes midnight.
    if (time.size() < 8) time = QStringLiteral("00:00:00");
    return QStringLiteral("to_date('") + day + QLatin1Char('.') + month + QLatin1Char('.') + year +
           QLatin1Char(' ') + time + QStringLiteral("', 'DD.MM.RRRR HH24:MI:SS'),");
}

} // namespace

TValueKind ValueKindOf(const QString& dataType) {
    const QString t = dataType.trimmed().toUpper();
    // Exact matches only, apart from NUMBER(p,s) forms, so a type such as NUMBERX falls through to
    // Other.
    if (t == u"NUMBER" || t == u"FLOAT" || t == u"INTEGER" || t == u"BINARY_FLOAT" ||
        t == u"BINARY_DOUBLE" || t.startsWith(u"NUMBER("))
        return TValueKind::Number;
    if (t == u"DATE") return TValueKind::Date;
    // The prefix takes in every precision and zone variant, such as TIMESTAMP(6) WITH TIME ZONE.
    if (t.startsWith(u"TIMESTAMP")) return TValueKind::Timestamp;
    // The substring test catches CHAR, VARCHAR2, NCHAR and NVARCHAR2. Anything unmatched, such as
    // BLOB or RAW, is Other.
    if (t.contains(u"CHAR") || t == u"CLOB" || t == u"NCLOB" || t == u"LONG" || t == u"ROWID" ||
        t == u"UROWID")
        return TValueKind::Text;
    return TValueKind::Other;
}

QString TableRowsQuery(const QString& owner, const QString& table,
                       const QList<TDataColumn>& columns) {
    QStringList select;
    select.reserve(columns.size());
    for (const TDataColumn& c : columns) {
        switch (c.kind) {
        case TValueKind::Timestamp:
            select.append(QStringLiteral("to_char(") + quoted(c.name) + QStringLiteral(", '") +
                          QLatin1String(kTimestampMask) + QStringLiteral("')"));
            break;
        case TValueKind::Other:
            // A null placeholder keeps one selected column per table column, so value i of a row
            // still lines up with column i.
            select.append(QStringLiteral("null"));
            break;
        default:
            select.append(quoted(c.name));
        }
    }
    return QStringLiteral("select ") + select.join(QStringLiteral(", ")) +
           QStringLiteral(" from ") + quoted(owner) + QLatin1Char('.') + quoted(table);
}

QString InsertValueText(TValueKind kind, const QString& text, bool null) {
    switch (kind) {
    case TValueKind::Text:
        // A NULL and an empty text are the same value to the server.
        return QUOTE(null ? QString() : text) + QLatin1Char(',');
    case TValueKind::Number:
        // Blank number text is written as NULL, because a bare comma would not be valid SQL.
        return null || text.trimmed().isEmpty() ? QStringLiteral("NULL,")
                                                 : text.trimmed() + QLatin1Char(',');
    case TValueKind::Date:
        return null ? QStringLiteral("NULL,") : dateLiteral(text);
    case TValueKind::Timestamp:
        return null ? QStringLiteral("NULL,")
                    : QStringLiteral("to_timestamp('") + text + QStringLiteral("', '") +
                          QLatin1String(kTimestampMask) + QStringLiteral("'),");
    case TValueKind::Other:
        break;
    }
    // Other kinds always give " NULL,", with the leading blank the header shows.
    return QStringLiteral(" NULL,");
}

QString InsertLine(const QString& owner, const QString& table, const QStringList& values) {
    QString line = QStringLiteral("INSERT INTO ") + quoted(owner) + QLatin1Char('.') +
                   quoted(table) + QStringLiteral(" VALUES(");
    for (const QString& v : values)
        line += v;
    // An empty values list leaves no comma, which gives "VALUES();".
    if (line.endsWith(QLatin1Char(','))) line.chop(1);
    return line + QStringLiteral(");");
}

} // namespace orv::extract
