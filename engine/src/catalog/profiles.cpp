// Profiles: the resource table, the catalog tables of profiles and account counters, and the
// limits a logon reads.
#include "catalog/profiles.h"

#include "catalog/catalog.h"
#include "runtime/values.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orv::engine {

const std::vector<ProfileResourceInfo>& profileResources() {
    using R = ProfileResource;
    using F = LimitForm;
    static const std::vector<ProfileResourceInfo> t = {
        {R::CompositeLimit, "COMPOSITE_LIMIT", false, F::Count, "UNLIMITED"},
        {R::SessionsPerUser, "SESSIONS_PER_USER", false, F::Count, "UNLIMITED"},
        {R::CpuPerSession, "CPU_PER_SESSION", false, F::Count, "UNLIMITED"},
        {R::CpuPerCall, "CPU_PER_CALL", false, F::Count, "UNLIMITED"},
        {R::LogicalReadsPerSession, "LOGICAL_READS_PER_SESSION", false, F::Count, "UNLIMITED"},
        {R::LogicalReadsPerCall, "LOGICAL_READS_PER_CALL", false, F::Count, "UNLIMITED"},
        {R::IdleTime, "IDLE_TIME", false, F::Count, "UNLIMITED"},
        {R::ConnectTime, "CONNECT_TIME", false, F::Count, "UNLIMITED"},
        {R::PrivateSga, "PRIVATE_SGA", false, F::Size, "UNLIMITED"},
        {R::FailedLoginAttempts, "FAILED_LOGIN_ATTEMPTS", true, F::Count, "10"},
        {R::PasswordLifeTime, "PASSWORD_LIFE_TIME", true, F::Days, "UNLIMITED"},
        {R::PasswordReuseTime, "PASSWORD_REUSE_TIME", true, F::Days, "UNLIMITED"},
        {R::PasswordReuseMax, "PASSWORD_REUSE_MAX", true, F::Count, "UNLIMITED"},
        {R::PasswordVerifyFunction, "PASSWORD_VERIFY_FUNCTION", true, F::Function, "NULL"},
        {R::PasswordLockTime, "PASSWORD_LOCK_TIME", true, F::Days, "UNLIMITED"},
        {R::PasswordGraceTime, "PASSWORD_GRACE_TIME", true, F::Days, "UNLIMITED"},
    };
    return t;
}

const ProfileResourceInfo* profileResource(const std::string& name) {
    for (const auto& r : profileResources())
        if (name == r.name) return &r;
    return nullptr;
}

const ProfileResourceInfo& profileResource(ProfileResource r) {
    return profileResources()[size_t(r)];
}

namespace {

// limit_text is what DBA_PROFILES shows; amount the number it stands for (NULL: UNLIMITED,
// DEFAULT or a function). Per account: failed logons since the last good one, and how default
// roles are chosen (1 ALL, 0 NONE, 2 the flagged ones, 3 ALL EXCEPT the unflagged ones).
const char* kSecurityTables = R"SQL(
CREATE TABLE IF NOT EXISTS orv_profile(name TEXT NOT NULL, resource TEXT NOT NULL,
  limit_text TEXT NOT NULL, amount REAL, PRIMARY KEY(name, resource));
CREATE TABLE IF NOT EXISTS orv_pwhist(usr INTEGER NOT NULL, hash TEXT NOT NULL,
  changed TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS orv_colauth(obj INTEGER NOT NULL, col TEXT NOT NULL,
  grantee INTEGER NOT NULL, privilege TEXT NOT NULL, grantor INTEGER NOT NULL,
  grantable INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(obj, col, grantee, privilege));
ALTER TABLE orv_user ADD COLUMN lcount INTEGER NOT NULL DEFAULT 0;
ALTER TABLE orv_user ADD COLUMN defrole INTEGER NOT NULL DEFAULT 1;
ALTER TABLE orv_sysauth ADD COLUMN default_role INTEGER NOT NULL DEFAULT 1;
)SQL";

} // namespace

void ensureSecurityCatalog(sqlite3* db) {
    {
        Stmt s(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='orv_profile'");
        s.step();
        if (s.integer(0) == 1) return;
    }
    exec(db, kSecurityTables);
    Stmt ins(db, "INSERT INTO orv_profile(name,resource,limit_text,amount) VALUES('DEFAULT',?,?,?)");
    for (const auto& r : profileResources()) {
        ins.bind(1, std::string(r.name)).bind(2, std::string(r.defaultLimit));
        char* end = nullptr;
        const double v = std::strtod(r.defaultLimit, &end);
        if (end && *end == 0)
            sqlite3_bind_double(ins.handle(), 3, v);
        else
            ins.bindNull(3);
        ins.run();
        sqlite3_reset(ins.handle());
    }
}

bool profileExists(sqlite3* db, const std::string& profile) {
    Stmt s(db, "SELECT 1 FROM orv_profile WHERE name=?");
    s.bind(1, profile);
    return s.step();
}

std::optional<double> profileLimit(sqlite3* db, const std::string& profile, ProfileResource r) {
    Stmt s(db, "SELECT limit_text, amount FROM orv_profile WHERE name=? AND resource=?");
    std::string name = profile;
    for (int hop = 0; hop < 2; ++hop) {
        s.bind(1, name).bind(2, std::string(profileResource(r).name));
        if (!s.step()) return std::nullopt;
        if (s.text(0) != "DEFAULT") {
            if (s.isNull(1)) return std::nullopt;
            return sqlite3_column_double(s.handle(), 1);
        }
        sqlite3_reset(s.handle());
        name = "DEFAULT";
    }
    return std::nullopt;
}

AccountState parseAccountStatus(const std::string& status) {
    AccountState a;
    if (status.find("EXPIRED(GRACE)") != std::string::npos)
        a.expiry = AccountState::Expiry::Grace;
    else if (status.find("EXPIRED") != std::string::npos)
        a.expiry = AccountState::Expiry::Expired;
    if (status.find("LOCKED(TIMED)") != std::string::npos)
        a.lock = AccountState::Lock::Timed;
    else if (status.find("LOCKED") != std::string::npos)
        a.lock = AccountState::Lock::Locked;
    return a;
}

std::string accountStatusText(const AccountState& a) {
    using E = AccountState::Expiry;
    using L = AccountState::Lock;
    const char* e = a.expiry == E::Grace ? "EXPIRED(GRACE)" : a.expiry == E::Expired ? "EXPIRED" : "";
    const char* l = a.lock == L::Timed ? "LOCKED(TIMED)" : a.lock == L::Locked ? "LOCKED" : "";
    if (!*e && !*l) return "OPEN";
    if (!*e) return l;
    if (!*l) return e;
    return std::string(e) + " & " + l;
}

// Oracle's rule: with both limits set, a password comes back only after REUSE_TIME days and
// REUSE_MAX changes; with one set and the other UNLIMITED, never; with both UNLIMITED, always.
void checkPasswordReuse(sqlite3* db, const UserRow& user, const std::string& password,
                        int offset) {
    const auto reuseTime = profileLimit(db, user.profile, ProfileResource::PasswordReuseTime);
    const auto reuseMax = profileLimit(db, user.profile, ProfileResource::PasswordReuseMax);
    if (!reuseTime && !reuseMax) return;
    const OraError reused(28007, "the password cannot be reused", offset);
    // the current password and the earlier ones, newest first
    std::vector<std::pair<std::string, std::string>> used; // (hash, changed)
    used.emplace_back(user.passwordHash, "");
    {
        Stmt h(db, "SELECT hash, changed FROM orv_pwhist WHERE usr=? ORDER BY rowid DESC");
        h.bind(1, user.id);
        while (h.step())
            used.emplace_back(h.text(0), h.text(1));
    }
    const DateTime now = nowLocal();
    for (size_t i = 0; i < used.size(); ++i) {
        if (used[i].first.empty() || !verifyPassword(password, used[i].first)) continue;
        if (!reuseTime || !reuseMax) throw reused;
        // changes made since it was set: i (the current one counts as zero)
        if (double(i) < *reuseMax) throw reused;
        const std::string& since = i == 0 ? std::string() : used[i - 1].second;
        if (since.empty()) throw reused;
        auto set = dateFromStorage(since);
        if (!set || dateToDays(now) - dateToDays(*set) < *reuseTime) throw reused;
    }
}

std::string limitText(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string((long long)v);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    std::string t = buf;
    while (!t.empty() && t.back() == '0')
        t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
    if (t.rfind("0.", 0) == 0) t.erase(0, 1);
    return t;
}

} // namespace orv::engine
