// Role statements of the security window.
#pragma once

#include <QString>

enum class TRoleIdentification { NotIdentified, Externally, Globally, Password };

// create role "R" | alter role "R", then IDENTIFIED EXTERNALLY / GLOBALLY / BY "pw" or NOT
// IDENTIFIED (also for a password choice with an empty password). Empty when the name or the
// password cannot be sent.
QString CreateAlterRoleSql(const QString& role, TRoleIdentification how, const QString& password,
                           bool create);
QString DropRoleSql(const QString& role);
// The grantees of a role, bound by :ROLE: name, admin option, default role, 1 for a role.
QString RoleGranteesSql();
