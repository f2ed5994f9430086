// Profiles: the resource and password limits Oracle 10g knows, the catalog tables that hold
// them and the reads the logon checks use.
#pragma once

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace orv::engine {

struct UserRow;

enum class LimitForm {
    Count,    // a whole number (sessions, attempts, reads, CPU hundredths, minutes)
    Size,     // bytes, with K or M (PRIVATE_SGA)
    Days,     // a number of days, fractions allowed (password times)
    Function, // the name of a verify function, or NULL
};

enum class ProfileResource {
    CompositeLimit,
    SessionsPerUser,
    CpuPerSession,
    CpuPerCall,
    LogicalReadsPerSession,
    LogicalReadsPerCall,
    IdleTime,
    ConnectTime,
    PrivateSga,
    FailedLoginAttempts,
    PasswordLifeTime,
    PasswordReuseTime,
    PasswordReuseMax,
    PasswordVerifyFunction,
    PasswordLockTime,
    PasswordGraceTime,
};

struct ProfileResourceInfo {
    ProfileResource resource;
    const char* name;
    bool password;           // RESOURCE_TYPE PASSWORD, else KERNEL
    LimitForm form;
    const char* defaultLimit; // in the DEFAULT profile of a new database
};

// In the order DBA_PROFILES lists them.
const std::vector<ProfileResourceInfo>& profileResources();
const ProfileResourceInfo* profileResource(const std::string& name);
const ProfileResourceInfo& profileResource(ProfileResource r);

// The profile tables, the per-account counters and the password history; made for a new
// database and added to older files on opening (only then does it write).
void ensureSecurityCatalog(sqlite3* db);

// The limit that applies to a profile: its own, or the DEFAULT profile's where it says DEFAULT.
// Empty for UNLIMITED (and for a profile that does not exist).
std::optional<double> profileLimit(sqlite3* db, const std::string& profile, ProfileResource r);
bool profileExists(sqlite3* db, const std::string& profile);

// A new password against the profile's PASSWORD_REUSE_TIME and PASSWORD_REUSE_MAX (ORA-28007).
void checkPasswordReuse(sqlite3* db, const UserRow& user, const std::string& password,
                        int offset);

// ACCOUNT_STATUS as DBA_USERS shows it: "OPEN", "EXPIRED(GRACE) & LOCKED(TIMED)" ...
struct AccountState {
    enum class Expiry { None, Grace, Expired } expiry = Expiry::None;
    enum class Lock { None, Timed, Locked } lock = Lock::None;
};
AccountState parseAccountStatus(const std::string& status);
std::string accountStatusText(const AccountState& a);

// "0.0416666" as DBA_PROFILES shows a number: whole numbers bare, else four decimals without the
// leading zero (".0417").
std::string limitText(double v);

} // namespace orv::engine
