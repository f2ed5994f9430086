// Catalog writes of users, roles and privileges (orv_user, orv_sysauth, orv_objauth).
#include "catalog/writer.h"

namespace orv::engine {

// Inserts a row of type 1 (addRole writes type 0), with the creation time and the password time
// both set to now.
void CatalogWriter::addUser(const NewUser& u, const std::string& now) {
    Stmt s(db_, "INSERT INTO orv_user(id,name,type,password,datats,tempts,ctime,ptime,status,"
                "lock_date,expiry_date) VALUES(?,?,1,?,?,?,?,?,?,?,?)");
    s.bind(1, u.id).bind(2, u.name).bind(3, u.passwordHash).bind(4, u.defaultTs).bind(5, u.tempTs);
    s.bind(6, now).bind(7, now).bind(8, u.status);
    // A new user that is locked or expired gets that date set to now; otherwise the date is NULL.
    if (u.locked)
        s.bind(9, now);
    else
        s.bindNull(9);
    if (u.expired)
        s.bind(10, now);
    else
        s.bindNull(10);
    s.run();
}

// Sets only the hash and the password time; the history is recorded separately by
// rememberPassword.
void CatalogWriter::setPassword(int userId, const std::string& hash, const std::string& now) {
    Stmt s(db_, "UPDATE orv_user SET password=?, ptime=? WHERE id=?");
    s.bind(1, hash).bind(2, now).bind(3, userId).run();
}

// Locking writes now even over an earlier lock date, and unlocking sets the date to NULL.
void CatalogWriter::setLocked(int userId, bool locked, const std::string& now) {
    Stmt s(db_, "UPDATE orv_user SET lock_date=? WHERE id=?");
    if (locked)
        s.bind(1, now);
    else
        s.bindNull(1);
    s.bind(2, userId).run();
}

void CatalogWriter::setDefaultTablespace(int userId, int ts) {
    Stmt s(db_, "UPDATE orv_user SET datats=? WHERE id=?");
    s.bind(1, ts).bind(2, userId).run();
}

void CatalogWriter::setTemporaryTablespace(int userId, int ts) {
    Stmt s(db_, "UPDATE orv_user SET tempts=? WHERE id=?");
    s.bind(1, ts).bind(2, userId).run();
}

// The CASE has no ELSE, so a status that is not expired clears expiry_date to NULL. An expired
// status keeps any stored date and fills in now only where the date was NULL.
void CatalogWriter::setAccountStatus(int userId, const std::string& status, bool expired,
                                     const std::string& now) {
    // an account that expires keeps the date it first expired
    Stmt s(db_, "UPDATE orv_user SET status=?, expiry_date=CASE WHEN ? THEN coalesce(expiry_date, "
                "?) END WHERE id=?");
    s.bind(1, status).bind(2, expired ? 1 : 0).bind(3, now).bind(4, userId).run();
}

// Matches the user by name rather than by id, and sets the expiry date to the creation time,
// ctime.
void CatalogWriter::disableLogon(const std::string& userName) {
    Stmt s(db_, "UPDATE orv_user SET password = NULL, status = 'EXPIRED & LOCKED', expiry_date = "
                "ctime WHERE name = ?");
    s.bind(1, userName).run();
}

// Deletes the user's system, object and column grants, password history and quotas before the user
// row itself, running each statement separately.
void CatalogWriter::dropUser(int userId) {
    for (const char* q :
         {"DELETE FROM orv_sysauth WHERE grantee=?", "DELETE FROM orv_objauth WHERE grantee=?",
          "DELETE FROM orv_colauth WHERE grantee=?", "DELETE FROM orv_pwhist WHERE usr=?",
          "DELETE FROM orv_quota WHERE usr=?", "DELETE FROM orv_user WHERE id=?"}) {
        Stmt d(db_, q);
        d.bind(1, userId).run();
    }
}

// Inserts the role as an orv_user row of type 0, with password_required YES only when a hash is
// given. It then grants the role to its creator with admin option.
void CatalogWriter::addRole(int roleId, const std::string& name,
                            const std::optional<std::string>& hash, int creatorId,
                            const std::string& now) {
    Stmt s(db_, "INSERT INTO orv_user(id,name,type,password,ctime,password_required) "
                "VALUES(?,?,0,?,?,?)");
    s.bind(1, roleId).bind(2, name);
    s.bindOrNull(3, hash);
    s.bind(4, now).bind(5, std::string(hash ? "YES" : "NO")).run();
    Stmt g(db_, "INSERT INTO orv_sysauth(grantee,privilege,is_role,admin_option) VALUES(?,?,1,1)");
    g.bind(1, creatorId).bind(2, name).run();
}

// First removes the role's own grants and its row. It then removes every grant of this role to
// others, matched by its name as the privilege with is_role set.
void CatalogWriter::dropRole(int roleId, const std::string& name) {
    for (const char* q :
         {"DELETE FROM orv_sysauth WHERE grantee=?", "DELETE FROM orv_objauth WHERE grantee=?",
          "DELETE FROM orv_colauth WHERE grantee=?", "DELETE FROM orv_user WHERE id=?"}) {
        Stmt d(db_, q);
        d.bind(1, roleId).run();
    }
    Stmt d(db_, "DELETE FROM orv_sysauth WHERE privilege=? AND is_role=1");
    d.bind(1, name).run();
}

// On a new row, default_role comes from the grantee's defrole: 1 when defrole is 1 or 3, 0
// otherwise, and 1 when the grantee has no orv_user row. On a repeated grant only admin_option
// changes, rising through max, so default_role is never reset here.
void CatalogWriter::grantSystem(int granteeId, const std::string& privOrRole, bool role,
                                bool admin) {
    // a role granted to a user whose default roles are ALL (or ALL EXCEPT) is a default role
    Stmt s(db_, "INSERT INTO orv_sysauth(grantee,privilege,is_role,admin_option,default_role) "
                "VALUES(?1,?2,?3,?4,coalesce((SELECT defrole IN (1,3) FROM orv_user WHERE id=?1),"
                "1)) ON CONFLICT(grantee,privilege) DO UPDATE SET "
                "admin_option=max(admin_option, excluded.admin_option)");
    s.bind(1, granteeId).bind(2, privOrRole).bind(3, role ? 1 : 0).bind(4, admin ? 1 : 0).run();
}

// Returns true when a row was deleted and false when the grantee did not hold the privilege or
// role.
bool CatalogWriter::revokeSystem(int granteeId, const std::string& privOrRole) {
    Stmt d(db_, "DELETE FROM orv_sysauth WHERE grantee=? AND privilege=?");
    d.bind(1, granteeId).bind(2, privOrRole).run();
    return sqlite3_changes(db_) > 0;
}

// The same upsert as grantColumn, applied per object: a repeated grant only raises grantable and
// keeps the first grantor.
void CatalogWriter::grantObject(int objId, int granteeId, const std::string& privilege,
                                int grantorId, bool grantable) {
    Stmt s(db_, "INSERT INTO orv_objauth(obj,grantee,privilege,grantor,grantable) VALUES(?,?,?,?,?)"
                " ON CONFLICT(obj,grantee,privilege) DO UPDATE SET "
                "grantable=max(grantable, excluded.grantable)");
    s.bind(1, objId).bind(2, granteeId).bind(3, privilege).bind(4, grantorId);
    s.bind(5, grantable ? 1 : 0).run();
}

// Returns true only when this DELETE removed the grant.
bool CatalogWriter::revokeObject(int objId, int granteeId, const std::string& privilege) {
    Stmt d(db_, "DELETE FROM orv_objauth WHERE obj=? AND grantee=? AND privilege=?");
    d.bind(1, objId).bind(2, granteeId).bind(3, privilege).run();
    return sqlite3_changes(db_) > 0;
}

} // namespace orv::engine
