/*
 * Turns partition rows into DDL text: the PARTITION BY clause of a table about to be created, and
 * ALTER TABLE statements that add or drop one partition. Choose validates what the editor holds
 * and builds the Planned row that the frame lists and that PartitionClause and Add later read. The
 * RANGE, HASH and LIST words written by TypeName are therefore what those later comparisons test.
 */
#include "objects/tables/partitionsql.h"

namespace PartitionSql {

namespace {
// Unlike the constraint helper, this one ends with a space after the closing quote of the table
// name.
QString alterHead(const QString& owner, const QString& table) {
    return QStringLiteral("alter table \"") + owner + QStringLiteral("\".\"") + table +
           QStringLiteral("\" ");
}
} // namespace

QString TypeName(Type type) {
    switch (type) {
    case Type::Hash:
        return QStringLiteral("HASH");
    case Type::List:
        return QStringLiteral("LIST");
    case Type::Range:
        break;
    }
    // Range, and any value outside the enum, both give RANGE.
    return QStringLiteral("RANGE");
}

QStringList PartitionClause(const QList<Planned>& rows) {
    if (rows.isEmpty()) return {};
    // Type and columns come from the first row only, and every row is written in that type's form,
    // whatever its own Type says.
    const QString type = rows.first().Type;
    QStringList lines{QStringLiteral("  PARTITION BY ") + type + QLatin1Char('(') +
                      rows.first().Columns + QStringLiteral(") (")};
    for (const Planned& r : rows) {
        const QString ts = r.Tablespace.isEmpty()
                               ? QString()
                               : QStringLiteral("TABLESPACE \"") + r.Tablespace + QLatin1Char('"');
        const QString head = QStringLiteral("    PARTITION \"") + r.Name + QStringLiteral("\" ");
        if (type == QLatin1String("HASH"))
            lines << head + ts + QLatin1Char(',');
        else if (type == QLatin1String("LIST"))
            lines << head + QStringLiteral("VALUES (") + r.Value + QStringLiteral(") ") + ts +
                         QLatin1Char(',');
        else
            lines << head + QStringLiteral("VALUES LESS THAN (") + r.Value + QStringLiteral(") ") +
                         ts + QLatin1Char(',');
    }
    // The last partition loses its comma.
    QString text = lines.join(QLatin1Char('\n'));
    // Every line ends in a comma, so after trailing space is trimmed, chop(1) removes the last
    // row's comma. For example, range rows P1 with 10 and P2 with MAXVALUE on ID give four lines:
    // the PARTITION BY RANGE(ID) ( head, P1's line ending in a comma, P2's line without one, and
    // the closing parenthesis.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    text.chop(1);
    QStringList out = text.split(QLatin1Char('\n'));
    out << QStringLiteral("  )");
    return out;
}

AddChoice Choose(Type type, const QString& name, const QString& columns, bool maxValue,
                 const QString& value, const QString& tablespace) {
    AddChoice c;
    // Checks run in order: missing name or columns, then a quote in the name or tablespace, then a
    // missing value for range or list unless Maxvalue is set. The first failure's message is
    // returned with an empty row.
    if (name.trimmed().isEmpty() || columns.trimmed().isEmpty()) {
        c.error = QStringLiteral("Not specified partition name or column(s). ");
        return c;
    }
    if (name.contains(QLatin1Char('"')) || tablespace.contains(QLatin1Char('"'))) {
        c.error = QStringLiteral("Names cannot contain a double quote");
        return c;
    }
    if (type != Type::Hash && !maxValue && value.trimmed().isEmpty()) {
        c.error = QStringLiteral("Not specified value for range partition. ");
        return c;
    }
    c.row.Name = name;
    c.row.Type = TypeName(type);
    c.row.Columns = columns;
    // Hash rows keep an empty value. With Maxvalue, a list row gets DEFAULT and a range row
    // MAXVALUE; otherwise the typed value is kept as written.
    if (type != Type::Hash)
        c.row.Value = maxValue ? (type == Type::List ? QStringLiteral("DEFAULT")
                                                     : QStringLiteral("MAXVALUE"))
                               : value;
    c.row.Tablespace = tablespace;
    return c;
}

QString Add(const QString& owner, const QString& table, const Planned& p) {
    QString s = alterHead(owner, table) + QStringLiteral(" add partition \"") + p.Name +
                QLatin1Char('"');
    // HASH rows get no values clause, and the value text is inserted unquoted.
    if (p.Type == QLatin1String("RANGE"))
        s += QStringLiteral(" VALUES LESS THAN (") + p.Value + QLatin1Char(')');
    else if (p.Type == QLatin1String("LIST"))
        s += QStringLiteral(" VALUES (") + p.Value + QLatin1Char(')');
    if (!p.Tablespace.isEmpty()) s += QStringLiteral(" tablespace \"") + p.Tablespace + QLatin1Char('"');
    return s;
}

QString Drop(const QString& owner, const QString& table, const QString& partition) {
    return alterHead(owner, table) + QStringLiteral(" drop partition \"") + partition +
           QLatin1Char('"');
}

} // namespace PartitionSql
