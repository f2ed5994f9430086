// Profile limits applied at logon.
#include "exec/account.h"

#include "catalog/profiles.h"
#include "catalog/writer.h"
#include "exec/logon_memory.h"
#include "runtime/values.h"

#include <cmath>

namespace orv::engine {

namespace {

// An empty date string means no date, and it is written to the catalog as null rather than as
// empty text.
std::optional<std::string> orNull(const std::string& s) {
    if (s.empty()) return std::nullopt;
    return s;
}

// The account's counters and states are written at once, outside any transaction; when the
// file is busy with another session's writes the logon goes on without them rather than fail.
template <class F> void bestEffort(F&& write) {
    // Only OraError is swallowed; any other exception thrown by the write still leaves the logon.
    try {
        write();
    } catch (const OraError&) {
    }
}

// A date that cannot be parsed counts as day 0, so now minus it is larger than any lock time and a
// timed lock stored that way is lifted.
double storedDays(const std::string& s) {
    auto d = dateFromStorage(s);
    return d ? dateToDays(*d) : 0;
}

} // namespace

std::string admitAccount(sqlite3* db, UserRow& u, const LogonCheck& check) {
    CatalogWriter write(db);
    const double now = dateToDays(nowLocal());
    const std::string nowText = dateToStorage(nowLocal());
    AccountState st = parseAccountStatus(u.status);
    // The state text is copied into u before the write is attempted, so the caller's row shows the
    // new state even when bestEffort drops the write.
    auto save = [&] {
        u.status = accountStatusText(st);
        bestEffort([&] { write.setAccount(u.id, u.status, orNull(u.lockDate), orNull(u.expiryDate)); });
    };
    // a timed lock ends by itself once PASSWORD_LOCK_TIME has passed
    if (st.lock == AccountState::Lock::Timed) {
        auto lockTime = profileLimit(db, u.profile, ProfileResource::PasswordLockTime);
        // Both sides are in days: a lock set on day 100 with a limit of 1 ends at a logon on day
        // 101.0 or later. With no PASSWORD_LOCK_TIME limit the timed lock is never lifted here.
        if (lockTime && now - storedDays(u.lockDate) >= *lockTime) {
            st.lock = AccountState::Lock::None;
            u.lockDate.clear();
            u.failedLogons = 0;
            bestEffort([&] { write.setFailedLogons(u.id, 0); });
            save();
        }
    }
    const bool proven = recentlyVerified(check.password, u.passwordHash) ||
                        verifyPassword(check.password, u.passwordHash);
    if (!proven) {
        // Only a normal logon to an unlocked account counts a failure. For example, with
        // FAILED_LOGIN_ATTEMPTS 3 the third wrong password raises the counter to 3, sets a timed
        // lock dated now, and still fails with ORA-01017.
        if (check.normal && st.lock == AccountState::Lock::None) {
            ++u.failedLogons;
            bestEffort([&] { write.setFailedLogons(u.id, u.failedLogons); });
            auto most = profileLimit(db, u.profile, ProfileResource::FailedLoginAttempts);
            if (most && u.failedLogons >= *most) {
                st.lock = AccountState::Lock::Timed;
                u.lockDate = nowText;
                save();
            }
        }
        throw OraError(1017, "invalid username/password; logon denied");
    }
    rememberVerified(check.password, u.passwordHash);
    // SYSDBA and SYSOPER logons stop after the password check, so lock and expiry are never
    // applied to them.
    if (!check.normal) return {};
    // A correct password does not open a locked account, and the failure counter is kept as it is
    // in that case.
    if (st.lock != AccountState::Lock::None) throw OraError(28000, "the account is locked");
    if (u.failedLogons) bestEffort([&] { write.setFailedLogons(u.id, u.failedLogons = 0); });

    // the password's life: past EXPIRY_DATE it enters its grace time, then it expires
    std::string warning;
    if (st.expiry != AccountState::Expiry::Expired && !u.expiryDate.empty() &&
        now >= storedDays(u.expiryDate)) {
        if (st.expiry == AccountState::Expiry::None) {
            auto grace = profileLimit(db, u.profile, ProfileResource::PasswordGraceTime);
            // A grace limit of 0 or less expires the password at once. With no grace limit the
            // state becomes Grace with an empty date, so the warning reports 0 days.
            if (grace && *grace <= 0) {
                st.expiry = AccountState::Expiry::Expired;
            } else {
                st.expiry = AccountState::Expiry::Grace;
                // For example, a password reaching EXPIRY_DATE on day 200 with a grace of 7 gets a
                // new date of day 207; the first logon on or after day 207 moves it to Expired.
                u.expiryDate = grace ? dateToStorage(daysToDate(now + *grace)) : std::string();
            }
        } else {
            st.expiry = AccountState::Expiry::Expired;
        }
        save();
    }
    if (st.expiry == AccountState::Expiry::Expired) {
        if (check.newPassword.empty()) throw OraError(28001, "the password has expired");
        // The old hash goes into the history with the time it was set, or now when that is
        // unknown, before the new hash replaces it; the new expiry is counted from now by
        // PASSWORD_LIFE_TIME.
        checkPasswordReuse(db, u, check.newPassword, -1);
        write.rememberPassword(u.id, u.passwordHash, u.passwordTime.empty() ? nowText : u.passwordTime);
        u.passwordHash = hashPassword(check.newPassword);
        write.setPassword(u.id, u.passwordHash, nowText);
        st.expiry = AccountState::Expiry::None;
        auto life = profileLimit(db, u.profile, ProfileResource::PasswordLifeTime);
        u.expiryDate = life ? dateToStorage(daysToDate(now + *life)) : std::string();
        save();
    } else if (st.expiry == AccountState::Expiry::Grace) {
        // Rounded up and floored at zero, so 2.3 days left is shown as 3, and a date already past
        // is shown as 0.
        const long long days =
            u.expiryDate.empty() ? 0 : (long long)std::ceil(storedDays(u.expiryDate) - now);
        warning = formatError(28002, "the password will expire within " +
                                         std::to_string(std::max(0LL, days)) + " days");
    }
    return warning;
}

void checkSessionCount(sqlite3* db, const UserRow& user, int openSessions) {
    // openSessions counts the sessions already open, so with a limit of 2 and 2 sessions open, a
    // third logon is refused.
    auto most = profileLimit(db, user.profile, ProfileResource::SessionsPerUser);
    if (most && openSessions >= *most)
        throw OraError(2391, "exceeded simultaneous SESSIONS_PER_USER limit");
}

} // namespace orv::engine
