// The grant and revoke statements of "Manage Privileges" and of the roles window.
#pragma once

#include <QString>
#include <QStringList>

// The object privileges the page offers, in its order.
const QStringList& ObjectPrivilegeNames();
// GRANT <privilege> TO "grantee" [WITH ADMIN OPTION]; the privilege must be one of the map's.
QString GrantSystemSql(const QString& privilege, const QString& grantee, bool withAdmin);
QString RevokeSystemSql(const QString& privilege, const QString& grantee);
// grant <priv> on "O"."N" to "G" [with grant option]; revoke ... [cascade constraints] for
// REFERENCES. Empty when the privilege is not an object privilege or a name cannot be quoted.
QString GrantObjectSql(const QString& privilege, const QString& owner, const QString& name,
                       const QString& grantee, bool withGrantOption);
QString RevokeObjectSql(const QString& privilege, const QString& owner, const QString& name,
                        const QString& grantee);
// grant "R" to "G" | revoke "R" from "G"
QString GrantRoleSql(const QString& role, const QString& grantee, bool grant);

// The grantable system privileges: every one the server knows, held by anybody or not.
QString GrantableSystemPrivilegesSql();
// Those a user or role holds, bound by :GRANTEE.
QString HeldSystemPrivilegesSql();
// Every user (0) and role (1).
QString UsersAndRolesSql();
// OWNER.NAME of tables (0), views (1), functions (2), procedures (3), packages (4).
QString GrantableObjectsSql();
