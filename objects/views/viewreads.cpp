/*
 * Reads a cached view's column names from the dictionary and joins them with its cached query text
 * into CREATE OR REPLACE VIEW DDL, all text coming from ViewSql.
 */
#include "objects/views/viewreads.h"

#include "core/orabase.h"
#include "core/runner.h"
#include "objects/views/viewsql.h"

QString ViewColumnList(TOrabase* database, const QString& owner, const QString& view) {
    // Only a view the cache finds is queried; a null database or an unknown view yields an empty
    // list.
    if (!database || !database->Views()->FindView(owner, view).Found) return QString();
    QStringList names;
    auto q = OpenQuery(database->Views(), ViewSql::ColumnListSql(owner, view));
    for (; q->isOpen() && !q->eof(); q->next())
        names.append(q->asString(0));
    return ViewSql::JoinColumnList(names);
}

QString GetViewDDL(TOrabase* database, const QString& owner, const QString& view) {
    const TOView v = database ? database->Views()->FindView(owner, view) : TOView{};
    if (!v.Found) return QStringLiteral("view not found");
    return ViewSql::ViewDdl(owner, view, ViewColumnList(database, owner, view), v.Text);
}
