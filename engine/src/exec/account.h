// What a profile decides at logon: failed attempts lock the account for PASSWORD_LOCK_TIME,
// PASSWORD_LIFE_TIME and PASSWORD_GRACE_TIME expire the password, SESSIONS_PER_USER caps the
// sessions. The counters are written at once, so they hold even when the logon fails.
#pragma once

#include "catalog/catalog.h"

#include <string>

namespace orv::engine {

struct LogonCheck {
    std::string password;    // as given
    std::string newPassword; // set by a client that offers the change of an expired password
    bool normal = true;      // SYSDBA and SYSOPER logons are not locked out
};

// Checks the password and the account's state. Throws ORA-01017, ORA-28000, ORA-28001,
// ORA-28007 (a new password used before). Returns the warning of a password in its grace
// time ("ORA-28002: the password will expire within 3 days"), else empty.
std::string admitAccount(sqlite3* db, UserRow& user, const LogonCheck& check);

// ORA-02391 when the user already has SESSIONS_PER_USER sessions open on this database.
void checkSessionCount(sqlite3* db, const UserRow& user, int openSessions);

} // namespace orv::engine
