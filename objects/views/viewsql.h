// The statement texts of the view window and the view DDL text. No widgets and no database here.
#pragma once

#include <QString>
#include <QStringList>

namespace ViewSql {

enum class CheckOption { None, ReadOnly, CheckOption };

// "CREATE OR REPLACE VIEW "O"."V" (": the caption before the editable column list.
QString DefinitionHead(const QString& owner, const QString& view);
// ") AS ": the caption after it.
inline const QString kAs = QStringLiteral(") AS ");

QString ColumnListSql(const QString& owner, const QString& view);
// Each name in double quotes, separated by ", ".
QString JoinColumnList(const QStringList& names);
// The DDL of a view from its column list and query text.
QString ViewDdl(const QString& owner, const QString& view, const QString& columnList,
                const QString& text);
QString OptionText(CheckOption option);
// The wizard's statement; a blank column list leaves the parentheses out.
QString CreateView(const QString& owner, const QString& view, const QString& columns,
                   const QString& query, CheckOption option);
// The alter page's statement from its parts: head, columns, ") AS " and the query; a blank column
// list leaves the parentheses out.
QString ReplaceView(const QString& owner, const QString& view, const QString& columns,
                    const QString& query);
QString CompileView(const QString& owner, const QString& view);
QString DropView(const QString& owner, const QString& view);

} // namespace ViewSql
