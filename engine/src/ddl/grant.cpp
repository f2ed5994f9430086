// GRANT and REVOKE of object privileges, system privileges and roles.
#include "catalog/segments.h"
#include "ddl/executors.h"
#include "exec/temptables.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "runtime/values.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace orv::engine::ddl {

namespace {

std::vector<UserRow> granteesOf(DdlContext& cx, const ast::GrantSpec& g) {
    std::vector<UserRow> grantees;
    for (size_t i = 0; i < g.grantees.size(); ++i) {
        auto r = cx.catalog.findUser(g.grantees[i]);
        if (!r)
            throw OraError(1917, "user or role '" + g.grantees[i] + "' does not exist",
                           g.granteeOffsets[i]);
        grantees.push_back(*r);
    }
    return grantees;
}

// GRANT / REVOKE of privileges on a table, view or sequence: the owner, a holder WITH GRANT
// OPTION or GRANT ANY OBJECT PRIVILEGE grants them.
void grantObjectPrivileges(DdlContext& cx, const ast::GrantSpec& g,
                           const std::vector<UserRow>& grantees) {
    Compiler comp(cx.state, "");
    ResolvedTable t;
    std::optional<ObjectRow> seq;
    bool code = false; // a procedure, function or package: EXECUTE on it
    {
        int ownerId = cx.state.schemaId;
        if (g.object.parts.size() == 2)
            if (auto u = cx.catalog.findUser(g.object.parts[0])) ownerId = u->id;
        seq = cx.catalog.findSequence(ownerId, g.object.last());
        if (!seq)
            if (auto o = cx.catalog.findObject(ownerId, g.object.last());
                o && (o->type == "PROCEDURE" || o->type == "FUNCTION" || o->type == "PACKAGE")) {
                seq = o;
                code = true;
            }
    }
    if (seq) {
        t.objId = seq->id;
        t.ownerId = seq->ownerId;
    } else {
        t = comp.resolveTable(g.object, TableAccess::Select);
    }
    if (t.dictionary) {
        if (!cx.state.sysdba) throw OraError(1031, "insufficient privileges", g.object.offset());
        throw OraError(3001, "unimplemented feature", g.object.offset());
    }
    std::vector<std::string> privs;
    for (size_t i = 0; i < g.privileges.size(); ++i) {
        const std::string& p = g.privileges[i];
        if (code) {
            if (p != "EXECUTE" && p != "ALL" && p != "ALL PRIVILEGES" && p != "DEBUG")
                throw OraError(2225, "only EXECUTE and DEBUG privileges are valid for procedures",
                               g.privOffsets[i]);
            privs.push_back(p == "DEBUG" ? p : "EXECUTE");
        } else if (p == "ALL" || p == "ALL PRIVILEGES") {
            for (const char* x :
                 {"ALTER", "DELETE", "INDEX", "INSERT", "SELECT", "UPDATE", "REFERENCES"})
                privs.push_back(x);
        } else if (p == "SELECT" || p == "INSERT" || p == "UPDATE" || p == "DELETE" ||
                   p == "ALTER" || p == "INDEX" || p == "REFERENCES") {
            privs.push_back(p);
        } else {
            throw OraError(990, "missing or invalid privilege", g.privOffsets[i]);
        }
    }
    bool owner = t.ownerId == cx.state.userId;
    for (const auto& p : privs) {
        if (!owner && !cx.state.has("GRANT ANY OBJECT PRIVILEGE")) {
            Stmt a(cx.db, "SELECT 1 FROM orv_objauth WHERE obj=? AND grantee=? AND "
                          "privilege=? AND grantable=1");
            a.bind(1, t.objId).bind(2, cx.state.userId).bind(3, p);
            if (!a.step()) throw OraError(1031, "insufficient privileges", g.object.offset());
        }
        for (const auto& ge : grantees) {
            if (g.revoke) {
                if (!cx.write.revokeObject(t.objId, ge.id, p))
                    throw OraError(1927, "cannot REVOKE privileges you did not grant",
                                   g.object.offset());
            } else {
                cx.write.grantObject(t.objId, ge.id, p, cx.state.userId, g.adminOption);
            }
        }
    }
}

// GRANT / REVOKE of system privileges and roles: SYSDBA and SYSOPER only by SYSDBA, others by a
// holder WITH ADMIN OPTION or GRANT ANY PRIVILEGE / ROLE; no role is granted to itself, even
// through other roles.
void grantSystemPrivileges(DdlContext& cx, const ast::GrantSpec& g,
                           const std::vector<UserRow>& grantees) {
    for (size_t i = 0; i < g.privileges.size(); ++i) {
        const std::string& p = g.privileges[i];
        const int off = g.privOffsets[i];
        std::vector<std::string> items;
        bool role = false;
        if (p == "ALL PRIVILEGES") {
            for (const auto& x : systemPrivileges())
                if (x != "SYSDBA" && x != "SYSOPER") items.push_back(x);
        } else if (isSystemPrivilege(p)) {
            items.push_back(p);
        } else {
            auto r = cx.catalog.findUser(p);
            if (!r || r->type != 0 || r->id == kPublicId) {
                if (p.find(' ') != std::string::npos)
                    throw OraError(990, "missing or invalid privilege", off);
                throw OraError(1919, "role '" + p + "' does not exist", off);
            }
            role = true;
            items.push_back(p);
        }
        for (const auto& item : items) {
            // authority to grant it
            if (item == "SYSDBA" || item == "SYSOPER") {
                if (!cx.state.sysdba) throw OraError(1031, "insufficient privileges", off);
            } else if (!cx.state.has(role ? "GRANT ANY ROLE" : "GRANT ANY PRIVILEGE")) {
                Stmt a(
                    cx.db,
                    "SELECT 1 FROM orv_sysauth WHERE privilege=? AND admin_option=1 AND grantee IN "
                    "(SELECT id FROM temp.orv_session_ids)");
                a.bind(1, item);
                if (!a.step()) throw OraError(1031, "insufficient privileges", off);
            }
            for (size_t k = 0; k < grantees.size(); ++k) {
                const auto& ge = grantees[k];
                if (role && ge.name == item)
                    throw OraError(1934, "circular role grant detected", g.granteeOffsets[k]);
                if (role && ge.type == 0) {
                    auto reach = cx.catalog.enabledIds(cx.catalog.findUser(item)->id);
                    if (reach.count(ge.id))
                        throw OraError(1934, "circular role grant detected", g.granteeOffsets[k]);
                }
                if (g.revoke) {
                    if (!cx.write.revokeSystem(ge.id, item)) {
                        if (role)
                            throw OraError(
                                1951, "ROLE '" + item + "' not granted to '" + ge.name + "'", off);
                        throw OraError(1952, "system privileges not granted to '" + ge.name + "'",
                                       off);
                    }
                } else {
                    if ((item == "SYSDBA" || item == "SYSOPER") && ge.type != 1)
                        throw OraError(1031, "insufficient privileges", g.granteeOffsets[k]);
                    cx.write.grantSystem(ge.id, item, role, g.adminOption);
                }
            }
        }
    }
}

} // namespace

void grant(DdlContext& cx, const ast::GrantSpec& g) {
    const std::vector<UserRow> grantees = granteesOf(cx, g);
    if (!g.object.parts.empty())
        grantObjectPrivileges(cx, g, grantees);
    else
        grantSystemPrivileges(cx, g, grantees);
}

} // namespace orv::engine::ddl
