/*
 * Builds the wizards' dictionary queries: user names not matching SYS%, and tables of one owner or
 * all owners, with values passed through QUOTE.
 */
#include "wizardsql.h"

#include "core/textconv.h"

QString WizardUsersSql() {
    return QStringLiteral("select username from all_users where username not like ") +
           QUOTE(QStringLiteral("SYS%"));
}

QString WizardTablesSql(const QString& owner) {
    QString sql = QStringLiteral("select owner, table_name from all_tables ");
    if (!owner.isEmpty()) sql += QStringLiteral("\nwhere owner=") + QUOTE(owner);
    return sql;
}
