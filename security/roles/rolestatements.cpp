/*
 * Builds role statements from a name quoted by QuotedName, returning an empty string whenever the
 * name or password cannot be quoted, so the caller sends nothing.
 */
#include "security/roles/rolestatements.h"

#include "security/common/secnames.h"

QString CreateAlterRoleSql(const QString& role, TRoleIdentification how, const QString& password,
                           bool create) {
    const QString r = QuotedName(role);
    if (r.isEmpty()) return {};
    QString sql = (create ? QStringLiteral("create role ") : QStringLiteral("alter role ")) + r;
    switch (how) {
    case TRoleIdentification::Externally:
        return sql + QStringLiteral(" IDENTIFIED EXTERNALLY");
    case TRoleIdentification::Globally:
        return sql + QStringLiteral(" IDENTIFIED GLOBALLY");
    case TRoleIdentification::Password:
        if (!password.isEmpty()) {
            const QString pw = QuotedPassword(password);
            return pw.isEmpty() ? QString() : sql + QStringLiteral(" IDENTIFIED BY ") + pw;
        }
        // A password choice with an empty password falls through to NOT IDENTIFIED below instead
        // of sending an empty IDENTIFIED BY.
        break;
    case TRoleIdentification::NotIdentified:
        break;
    }
    return sql + QStringLiteral(" NOT IDENTIFIED");
}

QString DropRoleSql(const QString& role) {
    const QString r = QuotedName(role);
    return r.isEmpty() ? QString() : QStringLiteral("drop role ") + r;
}

QString RoleGranteesSql() {
    // The outer join to dba_roles leaves r.role null for a user grantee, so the decode yields 0
    // for users and 1 for roles.
    return QStringLiteral("select d.grantee, d.admin_option, d.default_role, "
                          "decode(r.role, null, 0, 1) from dba_role_privs d, (select role from "
                          "dba_roles) r where d.granted_role = :ROLE and d.grantee = r.role(+) "
                          "order by 1");
}
