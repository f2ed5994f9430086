/*
 * Builds the view statements as plain text by concatenation. The DDL, the wizard, the alter page,
 * compile and drop all put owner and view in double quotes through quotedName, while the
 * dictionary query passes them through QUOTE. All three CREATE OR REPLACE texts share one head.
 */
#include "objects/views/viewsql.h"

#include "core/textconv.h"

namespace ViewSql {

namespace {
// Names are wrapped as they stand, without escaping or case change: owner SCOTT and view EMP_V
// give "SCOTT"."EMP_V".
QString quotedName(const QString& owner, const QString& view) {
    return QLatin1Char('"') + owner + QStringLiteral("\".\"") + view + QLatin1Char('"');
}
QString replaceHead(const QString& owner, const QString& view) {
    return QStringLiteral("CREATE OR REPLACE VIEW ") + quotedName(owner, view);
}
} // namespace

QString DefinitionHead(const QString& owner, const QString& view) {
    return replaceHead(owner, view) + QStringLiteral(" (");
}

// Ordering by column_id gives the columns in the view's own order, and JoinColumnList keeps that
// order.
QString ColumnListSql(const QString& owner, const QString& view) {
    return QStringLiteral("select column_name from all_tab_columns where owner = ") +
           QUOTE(owner) + QStringLiteral(" and table_name = ") + QUOTE(view) +
           QStringLiteral(" order by column_id");
}

QString JoinColumnList(const QStringList& names) {
    QStringList quoted;
    for (const QString& n : names)
        quoted.append(QLatin1Char('"') + n + QLatin1Char('"'));
    return quoted.join(QStringLiteral(", "));
}

QString ViewDdl(const QString& owner, const QString& view, const QString& columnList,
                const QString& text) {
    // A view that lost its columns (invalid) has none to list: "( )" would not parse.
    if (columnList.trimmed().isEmpty())
        return replaceHead(owner, view) + QStringLiteral(" AS ") + text;
    // With the columns "A", "B" this gives CREATE OR REPLACE VIEW "S"."V" ( "A", "B") AS followed
    // by the text.
    return replaceHead(owner, view) + QStringLiteral(" ( ") + columnList + QStringLiteral(") AS ") +
           text;
}

// None falls out of the switch to an empty string, so CreateView appends nothing for it.
QString OptionText(CheckOption option) {
    switch (option) {
    case CheckOption::ReadOnly:
        return QStringLiteral(" WITH READ ONLY");
    case CheckOption::CheckOption:
        return QStringLiteral(" WITH CHECK OPTION");
    case CheckOption::None:
        break;
    }
    return QString();
}

QString CreateView(const QString& owner, const QString& view, const QString& columns,
                   const QString& query, CheckOption option) {
    QString sql = replaceHead(owner, view);
    // The columns go in exactly as typed and are not quoted here; a whitespace-only list counts as
    // blank.
    if (!columns.trimmed().isEmpty()) sql += QStringLiteral(" (") + columns + QLatin1Char(')');
    return sql + QStringLiteral(" AS ") + query + OptionText(option);
}

QString ReplaceView(const QString& owner, const QString& view, const QString& columns,
                    const QString& query) {
    if (columns.trimmed().isEmpty())
        return replaceHead(owner, view) + QStringLiteral(" AS ") + query;
    // Built from DefinitionHead and kAs, the same captions shown around the column editor, so
    // columns A, B give CREATE OR REPLACE VIEW "S"."V" ( A, B ) AS followed by the query.
    return DefinitionHead(owner, view) + QLatin1Char(' ') + columns + QLatin1Char(' ') + kAs +
           QLatin1Char(' ') + query;
}

QString CompileView(const QString& owner, const QString& view) {
    return QStringLiteral("alter view ") + quotedName(owner, view) + QStringLiteral(" compile");
}

QString DropView(const QString& owner, const QString& view) {
    return QStringLiteral("drop view ") + quotedName(owner, view);
}

} // namespace ViewSql
