// Catalog writes of profiles, password history, failed logons and default roles.
#include "catalog/profiles.h"
#include "catalog/writer.h"

namespace orv::engine {

// Inserts one row per entry of profileResources(), each starting with limit text DEFAULT and no
// amount. The one prepared statement is bound, run and reset for each resource, so an empty
// resource list adds nothing.
void CatalogWriter::addProfile(const std::string& name) {
    Stmt s(db_, "INSERT INTO orv_profile(name,resource,limit_text,amount) VALUES(?,?,'DEFAULT',"
                "NULL)");
    for (const auto& r : profileResources()) {
        s.bind(1, name).bind(2, std::string(r.name)).run();
        // The reset lets the same statement step again on the next resource, and the new binds
        // replace the old values.
        sqlite3_reset(s.handle());
    }
}

// Changes only the row for this profile and resource pair; a pair that has no row matches nothing,
// so nothing is written.
void CatalogWriter::setProfileLimit(const std::string& profile, const std::string& resource,
                                    const std::string& text, std::optional<double> amount) {
    Stmt s(db_, "UPDATE orv_profile SET limit_text=?, amount=? WHERE name=? AND resource=?");
    s.bind(1, text);
    // A missing amount is stored as NULL and a given one as a floating-point value.
    if (amount)
        sqlite3_bind_double(s.handle(), 2, *amount);
    else
        s.bindNull(2);
    s.bind(3, profile).bind(4, resource).run();
}

// Users on the profile move to DEFAULT before its rows are deleted, so no user is left naming a
// profile that has no rows.
void CatalogWriter::dropProfile(const std::string& name) {
    Stmt u(db_, "UPDATE orv_user SET profile='DEFAULT' WHERE profile=?");
    u.bind(1, name).run();
    Stmt d(db_, "DELETE FROM orv_profile WHERE name=?");
    d.bind(1, name).run();
}

void CatalogWriter::setUserProfile(int userId, const std::string& profile) {
    Stmt s(db_, "UPDATE orv_user SET profile=? WHERE id=?");
    s.bind(1, profile).bind(2, userId).run();
}

// Appends a row on every call, so the user's earlier hashes are kept rather than replaced.
void CatalogWriter::rememberPassword(int userId, const std::string& hash,
                                     const std::string& now) {
    Stmt s(db_, "INSERT INTO orv_pwhist(usr,hash,changed) VALUES(?,?,?)");
    s.bind(1, userId).bind(2, hash).bind(3, now).run();
}

// Stores the count exactly as given; any increment or reset to zero is worked out by the caller.
void CatalogWriter::setFailedLogons(int userId, int count) {
    Stmt s(db_, "UPDATE orv_user SET lcount=? WHERE id=?");
    s.bind(1, count).bind(2, userId).run();
}

// Writes all three fields at once, and a missing date clears the stored one to NULL.
void CatalogWriter::setAccount(int userId, const std::string& status,
                               const std::optional<std::string>& lockDate,
                               const std::optional<std::string>& expiryDate) {
    Stmt s(db_, "UPDATE orv_user SET status=?, lock_date=?, expiry_date=? WHERE id=?");
    s.bind(1, status).bindOrNull(2, lockDate).bindOrNull(3, expiryDate).bind(4, userId).run();
}

// Stores the mode on the user, then sets default_role on the user's role grants in two passes. For
// example, mode 3 with flagged {R1} first sets every role to 1, then sets R1 back to 0. Any mode
// other than 1 or 3 clears every role, then sets the flagged ones to 1. A name the user holds no
// role grant for matches no row.
void CatalogWriter::setDefaultRoles(int userId, int mode, const std::vector<std::string>& flagged) {
    // grantSystem reads this defrole value when it inserts a later role grant, so it has to be
    // stored here.
    Stmt m(db_, "UPDATE orv_user SET defrole=? WHERE id=?");
    m.bind(1, mode).bind(2, userId).run();
    // ALL and ALL EXCEPT flag every role first, NONE and a list clear them
    Stmt all(db_, "UPDATE orv_sysauth SET default_role=? WHERE grantee=? AND is_role=1");
    all.bind(1, (mode == 1 || mode == 3) ? 1 : 0).bind(2, userId).run();
    Stmt one(db_, "UPDATE orv_sysauth SET default_role=? WHERE grantee=? AND is_role=1 AND "
                  "privilege=?");
    for (const auto& r : flagged) {
        one.bind(1, mode == 3 ? 0 : 1).bind(2, userId).bind(3, r).run();
        sqlite3_reset(one.handle());
    }
}

// A hash sets password_required to YES; no hash clears the password and sets it to NO.
void CatalogWriter::setRolePassword(int roleId, const std::optional<std::string>& hash) {
    Stmt s(db_, "UPDATE orv_user SET password=?, password_required=? WHERE id=?");
    s.bindOrNull(1, hash).bind(2, std::string(hash ? "YES" : "NO")).bind(3, roleId).run();
}

// Inserts the column grant. When the same object, column, grantee and privilege already exist, it
// only raises grantable: max keeps 1 once it is set, and the stored grantor stays as it was.
void CatalogWriter::grantColumn(int objId, const std::string& column, int granteeId,
                                const std::string& privilege, int grantorId, bool grantable) {
    Stmt s(db_, "INSERT INTO orv_colauth(obj,col,grantee,privilege,grantor,grantable) "
                "VALUES(?,?,?,?,?,?) ON CONFLICT(obj,col,grantee,privilege) DO UPDATE SET "
                "grantable=max(grantable, excluded.grantable)");
    s.bind(1, objId).bind(2, column).bind(3, granteeId).bind(4, privilege).bind(5, grantorId);
    s.bind(6, grantable ? 1 : 0).run();
}

// Deletes the grantee's privilege on every column of the object and returns sqlite3_changes, which
// is the number of rows this DELETE removed, or 0 when there were none.
int CatalogWriter::revokeColumns(int objId, int granteeId, const std::string& privilege) {
    Stmt d(db_, "DELETE FROM orv_colauth WHERE obj=? AND grantee=? AND privilege=?");
    d.bind(1, objId).bind(2, granteeId).bind(3, privilege).run();
    return sqlite3_changes(db_);
}

} // namespace orv::engine
