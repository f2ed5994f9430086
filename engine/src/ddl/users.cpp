// CREATE, ALTER and DROP USER; CREATE and DROP ROLE.
#include "catalog/profiles.h"
#include "catalog/segments.h"
#include "ddl/executors.h"
#include "exec/session_registry.h"
#include "exec/temptables.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "runtime/values.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace orv::engine::ddl {

void createUser(DdlContext& cx, const ast::UserSpec& u) {
    cx.requirePrivilege("CREATE USER", u.nameOffset);
    if (cx.catalog.findUser(u.name))
        throw OraError(1920, "user name '" + u.name + "' conflicts with another user or role name",
                       u.nameOffset);
    int dts = 4, tts = 3;
    if (u.defaultTs) {
        auto t = cx.catalog.tablespaceId(*u.defaultTs);
        if (!t)
            throw OraError(959, "tablespace '" + *u.defaultTs + "' does not exist",
                           u.defaultTsOffset);
        dts = *t;
    }
    if (u.tempTs) {
        auto t = cx.catalog.tablespaceId(*u.tempTs);
        if (!t)
            throw OraError(959, "tablespace '" + *u.tempTs + "' does not exist", u.tempTsOffset);
        tts = *t;
    }
    if (u.profile && !profileExists(cx.db, *u.profile))
        throw OraError(2380, "profile " + *u.profile + " does not exist", u.nameOffset);
    const std::string now = dateToStorage(nowLocal());
    bool lock = u.lock.value_or(false);
    std::string status =
        u.expire ? (lock ? "EXPIRED & LOCKED" : "EXPIRED") : (lock ? "LOCKED" : "OPEN");
    CatalogWriter::NewUser row;
    row.id = cx.catalog.nextUserId();
    row.name = u.name;
    row.passwordHash = hashPassword(*u.password);
    row.defaultTs = dts;
    row.tempTs = tts;
    row.status = status;
    row.locked = lock;
    row.expired = u.expire;
    const auto quotas = resolveQuotas(cx, u.quotas);
    cx.write.addUser(row, now);
    if (u.profile) cx.write.setUserProfile(row.id, *u.profile);
    if (!u.expire)
        if (auto life = profileLimit(cx.db, u.profile.value_or("DEFAULT"),
                                     ProfileResource::PasswordLifeTime))
            cx.write.setAccount(row.id, status, lock ? std::optional<std::string>(now) : std::nullopt,
                                dateToStorage(daysToDate(dateToDays(nowLocal()) + *life)));
    storeQuotas(cx.db, row.id, quotas);
}

namespace {

// DEFAULT ROLE: the roles named must be granted to the user directly (ORA-01955), and exist
// (ORA-01919).
void defaultRoles(DdlContext& cx, const UserRow& user, const ast::UserSpec::DefaultRoles& d) {
    using W = ast::UserSpec::DefaultRoles::Which;
    for (size_t i = 0; i < d.roles.size(); ++i) {
        auto r = cx.catalog.findUser(d.roles[i]);
        if (!r || r->type != 0 || r->id == kPublicId)
            throw OraError(1919, "role '" + d.roles[i] + "' does not exist", d.offsets[i]);
        Stmt g(cx.db, "SELECT 1 FROM orv_sysauth WHERE grantee=? AND privilege=? AND is_role=1");
        g.bind(1, user.id).bind(2, d.roles[i]);
        if (!g.step())
            throw OraError(1955,
                           "DEFAULT ROLE '" + d.roles[i] + "' not granted to user", d.offsets[i]);
    }
    const int mode = d.which == W::None ? 0 : d.which == W::Named ? 2 : d.roles.empty() ? 1 : 3;
    cx.write.setDefaultRoles(user.id, mode, d.roles);
}

} // namespace

// Only what is named changes: a new password or profile leaves the lock as it is.
void alterUser(DdlContext& cx, const ast::UserSpec& u) {
    auto row = cx.catalog.findUser(u.name);
    if (!row || row->type != 1)
        throw OraError(1918, "user '" + u.name + "' does not exist", u.nameOffset);
    bool onlyOwnPassword = row->id == cx.state.userId && u.password && !u.lock && !u.defaultTs &&
                           !u.tempTs && !u.profile && !u.expire && u.quotas.empty() &&
                           !u.defaultRoles;
    if (!onlyOwnPassword) cx.requirePrivilege("ALTER USER", u.nameOffset);
    AccountState st = parseAccountStatus(row->status);
    std::optional<std::string> lockDate, expiryDate;
    if (!row->lockDate.empty()) lockDate = row->lockDate;
    if (!row->expiryDate.empty()) expiryDate = row->expiryDate;
    const std::string now = dateToStorage(nowLocal());
    if (u.profile && !profileExists(cx.db, *u.profile))
        throw OraError(2380, "profile " + *u.profile + " does not exist", u.nameOffset);
    if (u.profile) {
        cx.write.setUserProfile(row->id, *u.profile);
        row->profile = *u.profile;
    }
    if (u.password) {
        checkPasswordReuse(cx.db, *row, *u.password, u.nameOffset);
        if (!row->passwordHash.empty())
            cx.write.rememberPassword(row->id, row->passwordHash,
                                      row->passwordTime.empty() ? now : row->passwordTime);
        cx.write.setPassword(row->id, hashPassword(*u.password), now);
        st.expiry = AccountState::Expiry::None;
        expiryDate.reset();
        // the next expiry runs from now
        if (auto life = profileLimit(cx.db, row->profile, ProfileResource::PasswordLifeTime))
            expiryDate = dateToStorage(daysToDate(dateToDays(nowLocal()) + *life));
    }
    if (u.expire) {
        st.expiry = AccountState::Expiry::Expired;
        expiryDate = now;
    }
    if (u.lock) {
        st.lock = *u.lock ? AccountState::Lock::Locked : AccountState::Lock::None;
        if (*u.lock)
            lockDate = now;
        else
            lockDate.reset();
        cx.write.setFailedLogons(row->id, 0);
    }
    if (u.defaultTs) {
        auto t = cx.catalog.tablespaceId(*u.defaultTs);
        if (!t)
            throw OraError(959, "tablespace '" + *u.defaultTs + "' does not exist",
                           u.defaultTsOffset);
        cx.write.setDefaultTablespace(row->id, *t);
    }
    if (u.tempTs) {
        auto t = cx.catalog.tablespaceId(*u.tempTs);
        if (!t)
            throw OraError(959, "tablespace '" + *u.tempTs + "' does not exist", u.tempTsOffset);
        cx.write.setTemporaryTablespace(row->id, *t);
    }
    storeQuotas(cx.db, row->id, resolveQuotas(cx, u.quotas));
    if (u.defaultRoles) defaultRoles(cx, *row, *u.defaultRoles);
    cx.write.setAccount(row->id, accountStatusText(st), lockDate, expiryDate);
}

void dropUser(DdlContext& cx, const ast::UserSpec& u) {
    cx.requirePrivilege("DROP USER", u.nameOffset);
    auto row = cx.catalog.findUser(u.name);
    if (!row || row->type != 1)
        throw OraError(1918, "user '" + u.name + "' does not exist", u.nameOffset);
    if (row->id == kSysId || row->id == kSystemId)
        throw OraError(1031, "insufficient privileges", u.nameOffset);
    // any session of the user, in this process or another, keeps it
    if (row->id == cx.state.userId || SessionRegistration::countOf(cx.db, row->id) > 0)
        throw OraError(1940, "cannot drop a user that is currently connected", u.nameOffset);
    std::vector<std::pair<int, std::string>> objects;
    {
        Stmt s(cx.db, "SELECT id, storage FROM orv_obj WHERE owner=? ORDER BY id DESC");
        s.bind(1, row->id);
        while (s.step())
            objects.emplace_back(int(s.integer(0)), s.text(1));
    }
    if (!objects.empty() && !u.cascade)
        throw OraError(1922, "CASCADE must be specified to drop '" + u.name + "'", u.nameOffset);
    // foreign keys of other schemas that point into this one go with it
    std::vector<std::pair<int, std::string>> outside;
    {
        Stmt ch(cx.db, "SELECT k.id, o.storage FROM orv_con k JOIN orv_con p ON p.id = "
                       "k.ref_con JOIN orv_obj o ON o.id = k.obj JOIN orv_obj po ON po.id = "
                       "p.obj WHERE k.type='R' AND po.owner=? AND o.owner<>?");
        ch.bind(1, row->id).bind(2, row->id);
        while (ch.step())
            outside.emplace_back(int(ch.integer(0)), ch.text(1));
    }
    if (!outside.empty()) dropForeignKeys(cx, outside);
    // children first so that foreign keys never dangle
    exec(cx.db, "PRAGMA defer_foreign_keys = ON");
    for (const auto& [id, storage] : objects) {
        if (!storage.empty() && storage[0] == 'T')
            exec(cx.db, "DROP TABLE IF EXISTS " + quoteIdent(storage));
        cx.write.forgetObject(id);
    }
    cx.write.dropUser(row->id);
}

void createRole(DdlContext& cx, const ast::UserSpec& u) {
    cx.requirePrivilege("CREATE ROLE", u.nameOffset);
    if (cx.catalog.findUser(u.name))
        throw OraError(1921, "role name '" + u.name + "' conflicts with another user or role name",
                       u.nameOffset);
    int id = cx.catalog.nextUserId();
    std::optional<std::string> hash;
    if (u.password) hash = hashPassword(*u.password);
    cx.write.addRole(id, u.name, hash, cx.state.userId, dateToStorage(nowLocal()));
}

void dropRole(DdlContext& cx, const ast::UserSpec& u) {
    auto row = cx.catalog.findUser(u.name);
    if (!row || row->type != 0 || row->id == kPublicId)
        throw OraError(1919, "role '" + u.name + "' does not exist", u.nameOffset);
    if (!cx.state.has("DROP ANY ROLE")) {
        Stmt a(cx.db,
               "SELECT 1 FROM orv_sysauth WHERE grantee=? AND privilege=? AND admin_option=1");
        a.bind(1, cx.state.userId).bind(2, u.name);
        if (!a.step()) throw OraError(1031, "insufficient privileges", u.nameOffset);
    }
    cx.write.dropRole(row->id, u.name);
}

// ALTER ROLE: by a holder of ALTER ANY ROLE or of the role WITH ADMIN OPTION.
void alterRole(DdlContext& cx, const ast::UserSpec& u) {
    auto row = cx.catalog.findUser(u.name);
    if (!row || row->type != 0 || row->id == kPublicId)
        throw OraError(1919, "role '" + u.name + "' does not exist", u.nameOffset);
    if (!cx.state.has("ALTER ANY ROLE")) {
        Stmt a(cx.db,
               "SELECT 1 FROM orv_sysauth WHERE grantee=? AND privilege=? AND admin_option=1");
        a.bind(1, cx.state.userId).bind(2, u.name);
        if (!a.step()) throw OraError(1031, "insufficient privileges", u.nameOffset);
    }
    std::optional<std::string> hash;
    if (u.password) hash = hashPassword(*u.password);
    cx.write.setRolePassword(row->id, hash);
}

} // namespace orv::engine::ddl
