#include "ddl/executors.h"
#include "catalog/segments.h"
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
    if (u.profile && *u.profile != "DEFAULT")
        throw OraError(2380, "profile " + *u.profile + " does not exist", u.nameOffset);
    const std::string now = dateToStorage(nowLocal());
    bool lock = u.lock.value_or(false);
    std::string status =
        u.expire ? (lock ? "EXPIRED & LOCKED" : "EXPIRED") : (lock ? "LOCKED" : "OPEN");
    Stmt s(cx.db,
           "INSERT INTO orv_user(id,name,type,password,datats,tempts,ctime,ptime,status,lock_date,"
           "expiry_date) VALUES(?,?,1,?,?,?,?,?,?,?,?)");
    s.bind(1, cx.catalog.nextUserId())
        .bind(2, u.name)
        .bind(3, hashPassword(*u.password))
        .bind(4, dts)
        .bind(5, tts);
    s.bind(6, now).bind(7, now).bind(8, status);
    if (lock)
        s.bind(9, now);
    else
        s.bindNull(9);
    if (u.expire)
        s.bind(10, now);
    else
        s.bindNull(10);
    const auto quotas = resolveQuotas(cx, u.quotas);
    s.run();
    if (auto made = cx.catalog.findUser(u.name)) storeQuotas(cx.db, made->id, quotas);
}

void alterUser(DdlContext& cx, const ast::UserSpec& u) {
    auto row = cx.catalog.findUser(u.name);
    if (!row || row->type != 1)
        throw OraError(1918, "user '" + u.name + "' does not exist", u.nameOffset);
    bool onlyOwnPassword = row->id == cx.state.userId && u.password && !u.lock && !u.defaultTs &&
                           !u.tempTs && !u.profile && !u.expire && u.quotas.empty();
    if (!onlyOwnPassword) cx.requirePrivilege("ALTER USER", u.nameOffset);
    std::string status = row->status;
    bool expired = status.find("EXPIRED") != std::string::npos;
    bool locked = status.find("LOCKED") != std::string::npos;
    const std::string now = dateToStorage(nowLocal());
    if (u.password) {
        Stmt s(cx.db, "UPDATE orv_user SET password=?, ptime=? WHERE id=?");
        s.bind(1, hashPassword(*u.password)).bind(2, now).bind(3, row->id).run();
        if (!u.expire) expired = false;
    }
    if (u.expire) expired = true;
    if (u.lock) {
        Stmt s(cx.db, "UPDATE orv_user SET lock_date=? WHERE id=?");
        if (*u.lock)
            s.bind(1, now);
        else
            s.bindNull(1);
        s.bind(2, row->id).run();
        locked = *u.lock;
    }
    if (u.defaultTs) {
        auto t = cx.catalog.tablespaceId(*u.defaultTs);
        if (!t)
            throw OraError(959, "tablespace '" + *u.defaultTs + "' does not exist",
                           u.defaultTsOffset);
        Stmt s(cx.db, "UPDATE orv_user SET datats=? WHERE id=?");
        s.bind(1, *t).bind(2, row->id).run();
    }
    if (u.tempTs) {
        auto t = cx.catalog.tablespaceId(*u.tempTs);
        if (!t)
            throw OraError(959, "tablespace '" + *u.tempTs + "' does not exist", u.tempTsOffset);
        Stmt s(cx.db, "UPDATE orv_user SET tempts=? WHERE id=?");
        s.bind(1, *t).bind(2, row->id).run();
    }
    if (u.profile && *u.profile != "DEFAULT")
        throw OraError(2380, "profile " + *u.profile + " does not exist", u.nameOffset);
    storeQuotas(cx.db, row->id, resolveQuotas(cx, u.quotas));
    status = expired ? (locked ? "EXPIRED & LOCKED" : "EXPIRED") : (locked ? "LOCKED" : "OPEN");
    Stmt s(cx.db, "UPDATE orv_user SET status=?, expiry_date=CASE WHEN ? THEN "
                      "coalesce(expiry_date, ?) END WHERE id=?");
    s.bind(1, status).bind(2, expired ? 1 : 0).bind(3, now).bind(4, row->id).run();
}

void dropUser(DdlContext& cx, const ast::UserSpec& u) {
    cx.requirePrivilege("DROP USER", u.nameOffset);
    auto row = cx.catalog.findUser(u.name);
    if (!row || row->type != 1)
        throw OraError(1918, "user '" + u.name + "' does not exist", u.nameOffset);
    if (row->id == kSysId || row->id == kSystemId)
        throw OraError(1031, "insufficient privileges", u.nameOffset);
    if (row->id == cx.state.userId)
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
        cx.catalog.forgetObject(id);
    }
    for (const char* q :
         {"DELETE FROM orv_sysauth WHERE grantee=?", "DELETE FROM orv_objauth WHERE grantee=?",
          "DELETE FROM orv_quota WHERE usr=?", "DELETE FROM orv_user WHERE id=?"}) {
        Stmt d(cx.db, q);
        d.bind(1, row->id).run();
    }
}

void createRole(DdlContext& cx, const ast::UserSpec& u) {
    cx.requirePrivilege("CREATE ROLE", u.nameOffset);
    if (cx.catalog.findUser(u.name))
        throw OraError(1921, "role name '" + u.name + "' conflicts with another user or role name",
                       u.nameOffset);
    int id = cx.catalog.nextUserId();
    Stmt s(
        cx.db,
        "INSERT INTO orv_user(id,name,type,password,ctime,password_required) VALUES(?,?,0,?,?,?)");
    s.bind(1, id).bind(2, u.name);
    if (u.password)
        s.bind(3, hashPassword(*u.password));
    else
        s.bindNull(3);
    s.bind(4, dateToStorage(nowLocal())).bind(5, std::string(u.password ? "YES" : "NO")).run();
    Stmt g(cx.db,
           "INSERT INTO orv_sysauth(grantee,privilege,is_role,admin_option) VALUES(?,?,1,1)");
    g.bind(1, cx.state.userId).bind(2, u.name).run();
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
    for (const char* q :
         {"DELETE FROM orv_sysauth WHERE grantee=?", "DELETE FROM orv_objauth WHERE grantee=?",
          "DELETE FROM orv_user WHERE id=?"}) {
        Stmt d(cx.db, q);
        d.bind(1, row->id).run();
    }
    Stmt d(cx.db, "DELETE FROM orv_sysauth WHERE privilege=? AND is_role=1");
    d.bind(1, u.name).run();
}


} // namespace orv::engine::ddl
