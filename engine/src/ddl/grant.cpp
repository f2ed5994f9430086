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

// Resolves every grantee in statement order before any object or privilege is checked. An unknown
// user or role therefore fails with ORA-01917 at that grantee's own offset, and nothing has been
// written yet.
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

// The privileges an object of this type takes (ORA-02224 for one it does not).
const std::vector<std::string>& privilegesFor(const std::string& type) {
    static const std::vector<std::string> table = {"ALTER",  "DELETE", "INDEX",     "INSERT",
                                                   "SELECT", "UPDATE", "REFERENCES"};
    static const std::vector<std::string> view = {"DELETE", "INSERT", "SELECT", "UPDATE",
                                                  "REFERENCES"};
    static const std::vector<std::string> sequence = {"ALTER", "SELECT"};
    static const std::vector<std::string> code = {"EXECUTE"};
    static const std::vector<std::string> directory = {"READ", "WRITE"};
    // The types are matched only by exact name. Any type not listed here gets the table list, and
    // ALL expands to that same list for it.
    if (type == "DIRECTORY") return directory;
    if (type == "VIEW") return view;
    if (type == "SEQUENCE") return sequence;
    if (type == "PROCEDURE" || type == "FUNCTION" || type == "PACKAGE" || type == "TYPE")
        return code;
    return table;
}

// The object a GRANT names: a table, view, sequence or stored unit the user may see.
ObjectRow grantedObject(DdlContext& cx, const ast::GrantSpec& g) {
    // For a directory only a one-part name is looked up; a two-part name fails with ORA-00942 just
    // as an unknown directory does. The returned row carries the directory's id, with SYS as its
    // owner.
    if (g.directory) {
        // ON DIRECTORY name: SYS owns every directory
        const auto d = g.object.parts.size() == 1 ? cx.catalog.findDirectory(g.object.last())
                                                  : std::nullopt;
        if (!d) throw OraError(942, "table or view does not exist", g.object.offset());
        ObjectRow o;
        o.id = d->first;
        o.ownerId = kSysId;
        o.owner = "SYS";
        o.name = g.object.last();
        o.type = "DIRECTORY";
        return o;
    }
    // An unqualified name belongs to the current schema. An unknown owner in a two-part name gives
    // ORA-00942, not a missing-user error.
    int ownerId = cx.state.schemaId;
    if (g.object.parts.size() == 2) {
        auto u = cx.catalog.findUser(g.object.parts[0]);
        if (!u) throw OraError(942, "table or view does not exist", g.object.offset());
        ownerId = u->id;
    }
    // the object itself, without the access a query would need; what the user holds no right
    // on at all stays hidden (ORA-00942)
    std::optional<ObjectRow> found = cx.catalog.findSequence(ownerId, g.object.last());
    if (!found) found = cx.catalog.findObject(ownerId, g.object.last());
    // The object counts as visible when the user owns it, is SYSDBA, holds GRANT ANY OBJECT
    // PRIVILEGE or SELECT ANY TABLE, or holds any table or column privilege on it through one of
    // the session's ids. Otherwise it is reported as missing.
    if (found && found->type != "SYNONYM") {
        const bool sees = found->ownerId == cx.state.userId || cx.state.sysdba ||
                          cx.state.has("GRANT ANY OBJECT PRIVILEGE") ||
                          cx.state.has("SELECT ANY TABLE") ||
                          !cx.catalog.objectPrivileges(found->id, cx.state.ids).empty() ||
                          cx.catalog.hasColumnPrivileges(found->id, cx.state.ids);
        if (!sees) throw OraError(942, "table or view does not exist", g.object.offset());
        return *found;
    }
    // Synonyms, and names not found directly, go through the compiler's table resolution with
    // SELECT access, and any error it raises propagates unchanged.
    Compiler comp(cx.state, "");
    ResolvedTable t = comp.resolveTable(g.object, TableAccess::Select);
    // Dictionary tables cannot be granted on. Anyone but SYSDBA gets ORA-01031, while SYSDBA
    // reaches ORA-03001.
    if (t.dictionary) {
        if (!cx.state.sysdba) throw OraError(1031, "insufficient privileges", g.object.offset());
        throw OraError(3001, "unimplemented feature", g.object.offset());
    }
    auto o = cx.catalog.userById(t.ownerId);
    auto obj = cx.catalog.findObject(t.ownerId, t.name);
    if (!o || !obj) throw OraError(942, "table or view does not exist", g.object.offset());
    return *obj;
}

// REVOKE REFERENCES: the grantee's foreign keys onto the table go with CASCADE CONSTRAINTS,
// else ORA-01981.
void dropReferencesOf(DdlContext& cx, const ast::GrantSpec& g, const ObjectRow& obj,
                      int granteeId) {
    // Collects the grantee's referential constraints (type 'R') whose referenced constraint sits
    // on this object, each with its id and the storage of the table it lives in.
    std::vector<std::pair<int, std::string>> keys;
    Stmt ch(cx.db, "SELECT k.id, o.storage FROM orv_con k JOIN orv_con p ON p.id = k.ref_con "
                   "JOIN orv_obj o ON o.id = k.obj WHERE k.type='R' AND p.obj=? AND k.owner=?");
    ch.bind(1, obj.id).bind(2, granteeId);
    while (ch.step())
        keys.emplace_back(int(ch.integer(0)), ch.text(1));
    // With no such keys the revoke goes ahead without CASCADE CONSTRAINTS. With any, all of them
    // are dropped together, or none at all.
    if (keys.empty()) return;
    if (!g.cascadeConstraints)
        throw OraError(1981, "CASCADE CONSTRAINTS must be specified to perform this revoke",
                       g.object.offset());
    dropForeignKeys(cx, keys);
}

// What the grantee passed on with the grant option goes too, down the chain.
void revokeCascading(DdlContext& cx, int objId, int granteeId, const std::string& priv) {
    // Walks grantor to grantee links for this object and privilege, over both table-level and
    // column-level grants. For example, after A grants to B, B to C and C to D, revoking from B
    // visits B, then C, then D, and removes the grants held by C and D.
    std::vector<int> todo{granteeId};
    std::set<int> done;
    while (!todo.empty()) {
        const int who = todo.back();
        todo.pop_back();
        // Each grantee is expanded once, so a grant chain that loops back on itself still ends.
        if (!done.insert(who).second) continue;
        Stmt next(cx.db, "SELECT grantee FROM orv_objauth WHERE obj=? AND privilege=? AND "
                         "grantor=? UNION SELECT grantee FROM orv_colauth WHERE obj=? AND "
                         "privilege=? AND grantor=?");
        next.bind(1, objId).bind(2, priv).bind(3, who).bind(4, objId).bind(5, priv).bind(6, who);
        while (next.step())
            todo.push_back(int(next.integer(0)));
        // The starting grantee is left alone here; the caller revokes its grant after this
        // returns.
        if (who != granteeId) {
            cx.write.revokeObject(objId, who, priv);
            cx.write.revokeColumns(objId, who, priv);
        }
    }
}

// GRANT / REVOKE of object privileges: the owner, a holder WITH GRANT OPTION or GRANT ANY
// OBJECT PRIVILEGE grants them; only the grantor (or GRANT ANY OBJECT PRIVILEGE) revokes.
void grantObjectPrivileges(DdlContext& cx, const ast::GrantSpec& g,
                           const std::vector<UserRow>& grantees) {
    // The object is resolved first, so ORA-00942 comes before any error about a privilege name.
    const ObjectRow obj = grantedObject(cx, g);
    const auto& allowed = privilegesFor(obj.type);
    struct Item {
        std::string priv;
        std::vector<std::string> columns;
    };
    std::vector<Item> items;
    for (size_t i = 0; i < g.privileges.size(); ++i) {
        const std::string& p = g.privileges[i];
        // ALL expands to every privilege the object type takes, each at table level, and skips the
        // column and name checks below.
        if (p == "ALL" || p == "ALL PRIVILEGES") {
            for (const auto& x : allowed)
                items.push_back({x, {}});
            continue;
        }
        // The checks run in a fixed order: directory privileges, then known privilege names, then
        // what the type allows. For example, EXECUTE on a sequence passes the name check and then
        // fails with ORA-02224, while READ on a table fails earlier with ORA-00990.
        if (obj.type == "DIRECTORY" &&
            std::find(allowed.begin(), allowed.end(), p) == allowed.end())
            throw OraError(22928, "invalid privilege on directories", g.privOffsets[i]);
        if (p != "SELECT" && p != "INSERT" && p != "UPDATE" && p != "DELETE" && p != "ALTER" &&
            p != "INDEX" && p != "REFERENCES" && p != "EXECUTE" && obj.type != "DIRECTORY")
            throw OraError(990, "missing or invalid privilege", g.privOffsets[i]);
        if (std::find(allowed.begin(), allowed.end(), p) == allowed.end())
            throw OraError(2224, "EXECUTE privileges not allowed for tables", g.privOffsets[i]);
        const auto& cols = g.columns[i];
        // Only INSERT, UPDATE and REFERENCES take a column list. Every column must exist on the
        // object (ORA-00904), and all columns are checked before anything is written.
        if (!cols.empty()) {
            if (p != "INSERT" && p != "UPDATE" && p != "REFERENCES")
                throw OraError(905, "missing keyword", g.columnOffsets[i]);
            for (const auto& c : cols) {
                Stmt k(cx.db, "SELECT 1 FROM orv_col WHERE obj=? AND name=?");
                k.bind(1, obj.id).bind(2, c);
                if (!k.step()) throw OraError(904, "\"" + c + "\": invalid identifier",
                                              g.columnOffsets[i]);
            }
        }
        items.push_back({p, cols});
    }
    const bool owner = obj.ownerId == cx.state.userId;
    const bool any = cx.state.has("GRANT ANY OBJECT PRIVILEGE");
    for (const auto& it : items) {
        // Authority to grant is checked per privilege, only when granting, and only for a user who
        // is neither the owner nor a holder of GRANT ANY OBJECT PRIVILEGE. Such a user needs a
        // grantable table-level grant of that privilege held directly by their own user id.
        if (!g.revoke && !owner && !any) {
            Stmt a(cx.db, "SELECT 1 FROM orv_objauth WHERE obj=? AND grantee=? AND "
                          "privilege=? AND grantable=1");
            a.bind(1, obj.id).bind(2, cx.state.userId).bind(3, it.priv);
            if (!a.step()) throw OraError(1031, "insufficient privileges", g.object.offset());
        }
        // a grant made by someone holding GRANT ANY OBJECT PRIVILEGE counts as the owner's
        const int grantor = (!owner && any) ? obj.ownerId : cx.state.userId;
        for (const auto& ge : grantees) {
            // A privilege without columns is written as one table-level grant, and one with
            // columns as one grant per column, for each grantee.
            if (!g.revoke) {
                if (it.columns.empty())
                    cx.write.grantObject(obj.id, ge.id, it.priv, grantor, g.adminOption);
                for (const auto& c : it.columns)
                    cx.write.grantColumn(obj.id, c, ge.id, it.priv, grantor, g.adminOption);
                continue;
            }
            // Looks for the grantee's grant among both table and column grants, collecting every
            // grantor.
            Stmt by(cx.db, "SELECT grantor FROM orv_objauth WHERE obj=? AND grantee=? AND "
                           "privilege=? UNION SELECT grantor FROM orv_colauth WHERE obj=? AND "
                           "grantee=? AND privilege=?");
            by.bind(1, obj.id).bind(2, ge.id).bind(3, it.priv);
            by.bind(4, obj.id).bind(5, ge.id).bind(6, it.priv);
            bool mine = false, found = false;
            while (by.step()) {
                found = true;
                mine = mine || int(by.integer(0)) == cx.state.userId;
            }
            // ORA-01927 is raised when there is no grant at all. It is also raised when someone
            // else granted it and the user lacks GRANT ANY OBJECT PRIVILEGE.
            if (!found || (!mine && !any))
                throw OraError(1927, "cannot REVOKE privileges you did not grant",
                               g.object.offset());
            // The order matters: foreign keys go first, since ORA-01981 must stop the revoke
            // before anything changes. The cascade then follows, and the grantee's own table and
            // column grants go last.
            if (it.priv == "REFERENCES") dropReferencesOf(cx, g, obj, ge.id);
            revokeCascading(cx, obj.id, ge.id, it.priv);
            cx.write.revokeObject(obj.id, ge.id, it.priv);
            cx.write.revokeColumns(obj.id, ge.id, it.priv);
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
        // ALL PRIVILEGES expands to every system privilege except SYSDBA and SYSOPER, which must
        // be named one by one.
        if (p == "ALL PRIVILEGES") {
            for (const auto& x : systemPrivileges())
                if (x != "SYSDBA" && x != "SYSOPER") items.push_back(x);
        } else if (isSystemPrivilege(p)) {
            items.push_back(p);
        } else {
            // Anything that is not a system privilege must name an existing role: type 0, and not
            // PUBLIC. A name with a space in it is taken as a misspelt privilege (ORA-00990), any
            // other as a missing role (ORA-01919).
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
                // This check runs for REVOKE as well as for GRANT.
                if (role && ge.name == item)
                    throw OraError(1934, "circular role grant detected", g.granteeOffsets[k]);
                // Granting to a role is circular when that role is already reachable from the
                // granted one. For example, with R1 granted to R2, granting R2 to R1 finds R1
                // among the ids enabled by R2, and fails with ORA-01934.
                if (role && ge.type == 0) {
                    auto reach = cx.catalog.enabledIds(cx.catalog.findUser(item)->id);
                    if (reach.count(ge.id))
                        throw OraError(1934, "circular role grant detected", g.granteeOffsets[k]);
                }
                if (g.revoke) {
                    // A false result means the grantee held nothing to revoke. That gives
                    // ORA-01951 for a role and ORA-01952 for a privilege.
                    if (!cx.write.revokeSystem(ge.id, item)) {
                        if (role)
                            throw OraError(
                                1951, "ROLE '" + item + "' not granted to '" + ge.name + "'", off);
                        throw OraError(1952, "system privileges not granted to '" + ge.name + "'",
                                       off);
                    }
                    // RESOURCE and DBA brought UNLIMITED TABLESPACE with them
                    if (role && ge.type == 1 && (item == "RESOURCE" || item == "DBA"))
                        cx.write.revokeSystem(ge.id, "UNLIMITED TABLESPACE");
                } else {
                    // SYSDBA, SYSOPER and UNLIMITED TABLESPACE go only to users (type 1), never to
                    // roles.
                    if ((item == "SYSDBA" || item == "SYSOPER") && ge.type != 1)
                        throw OraError(1031, "insufficient privileges", g.granteeOffsets[k]);
                    if (item == "UNLIMITED TABLESPACE" && ge.type != 1)
                        throw OraError(1931, "cannot grant UNLIMITED TABLESPACE to a role",
                                       g.granteeOffsets[k]);
                    // Granting RESOURCE or DBA to a user also grants UNLIMITED TABLESPACE, without
                    // ADMIN OPTION.
                    cx.write.grantSystem(ge.id, item, role, g.adminOption);
                    if (role && ge.type == 1 && (item == "RESOURCE" || item == "DBA"))
                        cx.write.grantSystem(ge.id, "UNLIMITED TABLESPACE", false, false);
                }
            }
        }
    }
}

} // namespace

// A statement that names an object takes the object privilege path; one with no ON clause takes
// the system privilege and role path.
void grant(DdlContext& cx, const ast::GrantSpec& g) {
    const std::vector<UserRow> grantees = granteesOf(cx, g);
    if (!g.object.parts.empty())
        grantObjectPrivileges(cx, g, grantees);
    else
        grantSystemPrivileges(cx, g, grantees);
}

} // namespace orv::engine::ddl
