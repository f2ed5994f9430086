/*
 * Builds grant and revoke statements as text, along with the dictionary queries that fill the
 * privileges lists. Every grantee, role, owner and object name goes through QuotedName. A
 * privilege is checked against a pattern or against the fixed object list. So each builder returns
 * an empty string instead of a statement when any part fails.
 */
#include "security/grants/grantstatements.h"

#include "security/common/secnames.h"

#include <QRegularExpression>

namespace {

// A system privilege is words of capital letters; anything else is not sent.
bool isPrivilegeText(const QString& p) {
    // Words are separated by single spaces: CREATE SESSION passes, while create session, CREATE
    // SESSION and a trailing space do not.
    static const QRegularExpression words(QStringLiteral("^[A-Z]+( [A-Z]+)*$"));
    return words.match(p).hasMatch();
}

QString objectName(const QString& owner, const QString& name) {
    const QString o = QuotedName(owner), n = QuotedName(name);
    // A part that cannot be quoted voids the whole name, and with it the statement.
    if (o.isEmpty() || n.isEmpty()) return {};
    return o + QLatin1Char('.') + n;
}

} // namespace

const QStringList& ObjectPrivilegeNames() {
    // This static list fixes both the row order of the object page and the set the object builders
    // accept.
    static const QStringList p = {"INSERT", "SELECT", "DELETE", "UPDATE",
                                  "EXECUTE", "INDEX",  "ALTER",  "REFERENCES"};
    return p;
}

QString GrantSystemSql(const QString& privilege, const QString& grantee, bool withAdmin) {
    const QString g = QuotedName(grantee);
    if (g.isEmpty() || !isPrivilegeText(privilege)) return {};
    // The privilege goes in bare because the pattern allows only capital words: CREATE SESSION and
    // SCOTT give GRANT CREATE SESSION TO "SCOTT".
    return QStringLiteral("GRANT ") + privilege + QStringLiteral(" TO ") + g +
           (withAdmin ? QStringLiteral(" WITH ADMIN OPTION") : QString());
}

QString RevokeSystemSql(const QString& privilege, const QString& grantee) {
    const QString g = QuotedName(grantee);
    if (g.isEmpty() || !isPrivilegeText(privilege)) return {};
    return QStringLiteral("REVOKE ") + privilege + QStringLiteral(" FROM ") + g;
}

QString GrantObjectSql(const QString& privilege, const QString& owner, const QString& name,
                       const QString& grantee, bool withGrantOption) {
    const QString obj = objectName(owner, name), g = QuotedName(grantee);
    // The match is exact and case-sensitive, so select is refused while SELECT is accepted.
    if (obj.isEmpty() || g.isEmpty() || !ObjectPrivilegeNames().contains(privilege)) return {};
    return QStringLiteral("grant ") + privilege + QStringLiteral(" on ") + obj +
           QStringLiteral(" to ") + g +
           (withGrantOption ? QStringLiteral(" with grant option") : QString());
}

QString RevokeObjectSql(const QString& privilege, const QString& owner, const QString& name,
                        const QString& grantee) {
    const QString obj = objectName(owner, name), g = QuotedName(grantee);
    if (obj.isEmpty() || g.isEmpty() || !ObjectPrivilegeNames().contains(privilege)) return {};
    return QStringLiteral("revoke ") + privilege + QStringLiteral(" on ") + obj +
           QStringLiteral(" from ") + g +
           (privilege == QLatin1String("REFERENCES") ? QStringLiteral(" cascade constraints")
                                                     : QString());
}

QString GrantRoleSql(const QString& role, const QString& grantee, bool grant) {
    const QString r = QuotedName(role), g = QuotedName(grantee);
    if (r.isEmpty() || g.isEmpty()) return {};
    // grant only picks the direction; both forms use the same quoted role and grantee.
    return grant ? QStringLiteral("grant ") + r + QStringLiteral(" to ") + g
                 : QStringLiteral("revoke ") + r + QStringLiteral(" from ") + g;
}

QString GrantableSystemPrivilegesSql() {
    return QStringLiteral("select name from system_privilege_map where name not in ('SYSDBA', "
                          "'SYSOPER') order by 1");
}

QString HeldSystemPrivilegesSql() {
    return QStringLiteral("select a.privilege from dba_sys_privs a where a.grantee = :GRANTEE "
                          "order by 1");
}

QString UsersAndRolesSql() {
    // FillUserRoles reads the second column as the row's kind.
    return QStringLiteral("select u.username, 0 from all_users u union all select r.role, 1 "
                          "from dba_roles r");
}

QString GrantableObjectsSql() {
    // The second column is a position among the five roots FillAllObjects creates. A new branch
    // here needs a root added there at the same place.
    return QStringLiteral(
        "select distinct owner||'.'||table_name, 0 from all_tables\n"
        "union all\n"
        "select distinct owner||'.'||view_name, 1 from all_views\n"
        "union all\n"
        "select distinct owner||'.'||object_name, 2 from all_objects where object_type = "
        "'FUNCTION'\n"
        "union all\n"
        "select distinct owner||'.'||object_name, 3 from all_objects where object_type = "
        "'PROCEDURE'\n"
        "union all\n"
        "select distinct owner||'.'||object_name, 4 from all_objects where object_type = "
        "'PACKAGE'");
}
