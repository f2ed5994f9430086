#include "ddl/executors.h"
#include "catalog/segments.h"
#include "exec/temptables.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "plsql/arguments.h"
#include "plsql/plsql.h"
#include "runtime/values.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace orv::engine::ddl {

int codeOwner(DdlContext& cx, const ast::Name& n, int code, const std::string& text) {
    if (n.parts.size() < 2) return cx.state.schemaId;
    auto u = cx.catalog.findUser(n.parts[0]);
    if (!u || u->type != 1) throw OraError(code, text, n.offset());
    return u->id;
}

void createCode(DdlContext& cx, const ast::StoredCode& c) {
    const int off = c.name.offset();
    const std::string type = ast::sqlName(c.type);
    const bool trigger = c.type == ast::ObjectKind::Trigger;
    const int ownerId =
        codeOwner(cx, c.name, 1918,
                  "user '" + (c.name.parts.size() > 1 ? c.name.parts[0] : "") + "' does not exist");
    const std::string& name = c.name.last();
    const int ns = codeNamespace(type);
    std::string status = "VALID";
    std::optional<ObjectRow> base;
    if (trigger) {
        if (c.baseType == "TABLE") {
            int tabOwner = ownerId;
            if (c.table.parts.size() == 2) {
                auto u = cx.catalog.findUser(c.table.parts[0]);
                if (!u || u->type != 1)
                    throw OraError(942, "table or view does not exist", c.table.offset());
                tabOwner = u->id;
            }
            base = cx.catalog.findObject(tabOwner, c.table.last());
            if (!base || (base->type != "TABLE" && base->type != "VIEW"))
                throw OraError(942, "table or view does not exist", c.table.offset());
            if (base->type == "VIEW" && c.triggerType != "INSTEAD OF")
                throw OraError(25001, "cannot create this trigger type on views", off);
            if (base->type == "TABLE" && c.triggerType == "INSTEAD OF")
                throw OraError(25002, "cannot create INSTEAD OF triggers on tables", off);
            const bool own = ownerId == cx.state.userId && tabOwner == cx.state.userId;
            if (!(own && cx.state.has("CREATE TRIGGER")) && !cx.state.has("CREATE ANY TRIGGER"))
                throw OraError(1031, "insufficient privileges", off);
        } else if (c.baseType == "DATABASE") {
            if (!cx.state.has("ADMINISTER DATABASE TRIGGER"))
                throw OraError(1031, "insufficient privileges", off);
        } else if (!((ownerId == cx.state.userId && cx.state.has("CREATE TRIGGER")) ||
                     cx.state.has("CREATE ANY TRIGGER"))) {
            throw OraError(1031, "insufficient privileges", off);
        }
    } else {
        if (!((ownerId == cx.state.userId && cx.state.has("CREATE PROCEDURE")) ||
              cx.state.has("CREATE ANY PROCEDURE")))
            throw OraError(1031, "insufficient privileges", off);
        if (type == "PACKAGE BODY") {
            auto spec = findCode(cx.db, ownerId, name, 1);
            if (!spec || spec->type != "PACKAGE") status = "INVALID"; // a body needs its package
        }
    }
    std::optional<CodeObject> existing = findCode(cx.db, ownerId, name, ns);
    if (existing && (!c.orReplace || existing->type != type))
        throw OraError(955, "name is already used by an existing object", off);
    const std::string now = dateToStorage(nowLocal());
    int id;
    if (existing) {
        id = existing->id;
        for (const char* q :
             {"DELETE FROM orv_source WHERE obj=?", "DELETE FROM orv_trigger WHERE obj=?",
              "DELETE FROM orv_arg WHERE obj=?"}) {
            Stmt d(cx.db, q);
            d.bind(1, id).run();
        }
        Stmt u(cx.db, "UPDATE orv_obj SET last_ddl=?, status=? WHERE id=?");
        u.bind(1, now).bind(2, status).bind(3, id).run();
    } else {
        id = cx.catalog.nextObjectId();
        Stmt o(cx.db,
               "INSERT INTO orv_obj(id,owner,name,type,namespace,created,last_ddl,status)"
               " VALUES(?,?,?,?,?,?,?,?)");
        o.bind(1, id).bind(2, ownerId).bind(3, name).bind(4, type).bind(5, ns);
        o.bind(6, now).bind(7, now).bind(8, status).run();
    }
    // a package's body was compiled against the specification being replaced
    if (existing && type == "PACKAGE") {
        Stmt u(cx.db, "UPDATE orv_obj SET status='INVALID' WHERE owner=? AND name=? AND "
                          "namespace=2");
        u.bind(1, ownerId).bind(2, name).run();
    } else if (type == "PACKAGE") {
        Stmt u(cx.db, "UPDATE orv_obj SET status='VALID' WHERE owner=? AND name=? AND "
                          "namespace=2");
        u.bind(1, ownerId).bind(2, name).run();
    }
    Stmt line(cx.db, "INSERT INTO orv_source(obj,line,text) VALUES(?,?,?)");
    int no = 0;
    size_t b = 0;
    while (b < c.source.size()) {
        size_t e = c.source.find('\n', b);
        if (e == std::string::npos) e = c.source.size();
        std::string t = c.source.substr(b, e - b);
        if (!t.empty() && t.back() == '\r') t.pop_back();
        line.bind(1, id).bind(2, ++no).bind(3, t + "\n").run();
        sqlite3_reset(line.handle());
        b = e + 1;
    }
    if (type == "PROCEDURE" || type == "FUNCTION" || type == "PACKAGE") {
        Stmt a(cx.db, "INSERT INTO orv_arg(obj,seq,subprogram,overload,position,sequence,name,"
                          "data_type,in_out,pls_type,default_value) VALUES(?,?,?,?,?,?,?,?,?,?,?)");
        int seq = 0;
        for (const auto& arg : codeArguments(type, c.source)) {
            a.bind(1, id).bind(2, ++seq).bind(3, arg.subprogram);
            auto opt = [&](int k, const std::optional<std::string>& v) {
                if (v)
                    a.bind(k, *v);
                else
                    a.bindNull(k);
            };
            if (arg.overload)
                a.bind(4, *arg.overload);
            else
                a.bindNull(4);
            a.bind(5, arg.position).bind(6, arg.sequence);
            opt(7, arg.name);
            opt(8, arg.dataType);
            a.bind(9, arg.inOut);
            opt(10, arg.plsType);
            opt(11, arg.defaultValue);
            a.run();
            sqlite3_reset(a.handle());
        }
    }
    if (trigger) {
        std::string cols;
        for (const auto& col : c.updateColumns)
            cols += (cols.empty() ? "" : ",") + col;
        Stmt t(cx.db,
               "INSERT INTO orv_trigger(obj,trigger_type,event,base_type,tab,update_cols,"
               "referencing,when_clause,status,description,action_type,body) "
               "VALUES(?,?,?,?,?,?,?,?,?,?,?,?)");
        t.bind(1, id).bind(2, c.triggerType).bind(3, c.event);
        t.bind(4, base ? base->type : c.baseType);
        if (base)
            t.bind(5, base->id);
        else
            t.bindNull(5);
        if (cols.empty())
            t.bindNull(6);
        else
            t.bind(6, cols);
        t.bind(7, c.referencing);
        if (c.whenClause.empty())
            t.bindNull(8);
        else
            t.bind(8, c.whenClause);
        t.bind(9, std::string(c.enabled ? "ENABLED" : "DISABLED")).bind(10, c.description);
        t.bind(11, c.actionType).bind(12, c.body).run();
    }
    recordCodeDependencies(cx, id, ownerId, c.source);
    if (existing && ns == 1) invalidateDependants(cx, id);
}

// The stored unit a DROP or ALTER names, with its owner; the caller must own it or hold
// verb ANY TRIGGER / PROCEDURE.
std::pair<int, CodeObject> existingCode(DdlContext& cx, const ast::CodeTarget& st, const char* verb) {
    const std::string type = ast::sqlName(st.objectType);
    const int off = st.object.offset();
    const std::string missing = "object " + st.object.last() + " does not exist";
    const int ownerId = codeOwner(cx, st.object, 4043, missing);
    auto obj = findCode(cx.db, ownerId, st.object.last(), codeNamespace(type));
    if (!obj || obj->type != type) {
        if (type == "TRIGGER")
            throw OraError(4080, "trigger '" + st.object.last() + "' does not exist", off);
        throw OraError(4043, missing, off);
    }
    const std::string any =
        std::string(verb) + (type == "TRIGGER" ? " ANY TRIGGER" : " ANY PROCEDURE");
    if (ownerId != cx.state.userId && !cx.state.has(any))
        throw OraError(1031, "insufficient privileges", off);
    return {ownerId, *obj};
}

void dropCode(DdlContext& cx, const ast::DropCode& st) {
    const std::string type = ast::sqlName(st.objectType);
    const int off = st.object.offset();
    const auto [ownerId, obj] = existingCode(cx, st, "DROP");
    if (type == "PACKAGE") {
        if (auto body = findCode(cx.db, ownerId, st.object.last(), 2))
            cx.catalog.forgetObject(body->id);
    }
    cx.catalog.forgetObject(obj.id);
}

void alterCode(DdlContext& cx, const ast::AlterCode& st) {
    const std::string type = ast::sqlName(st.objectType);
    if (type == "VIEW") {
        // succeeds also when the view has errors: it stays INVALID then
        const int off = st.object.offset();
        auto id = namedObject(cx, st.object);
        Stmt o(cx.db, "SELECT type, owner FROM orv_obj WHERE id = ?");
        o.bind(1, id ? *id : -1);
        if (!o.step() || o.text(0) != "VIEW")
            throw OraError(942, "table or view does not exist", off);
        if (int(o.integer(1)) != cx.state.userId && !cx.state.has("ALTER ANY TABLE"))
            throw OraError(1031, "insufficient privileges", off);
        compileView(cx, *id, true);
        return;
    }
    const int off = st.object.offset();
    const auto [ownerId, obj] = existingCode(cx, st, "ALTER");
    const std::string now = dateToStorage(nowLocal());
    if (st.alterAction == ast::AlterAction::Compile) {
        // nothing checks the code yet: a compile finds it valid unless a package body lost its
        // specification
        std::string status = "VALID";
        if (type == "PACKAGE BODY") {
            auto spec = findCode(cx.db, ownerId, st.object.last(), 1);
            if (!spec || spec->type != "PACKAGE") status = "INVALID";
        }
        Stmt u(cx.db, "UPDATE orv_obj SET status=?, last_ddl=? WHERE id=?");
        u.bind(1, status).bind(2, now).bind(3, obj.id).run();
        {
            Stmt src(cx.db, "SELECT group_concat(text, '') FROM (SELECT text FROM orv_source "
                                "WHERE obj = ? ORDER BY line)");
            src.bind(1, obj.id);
            if (src.step() && !src.isNull(0)) recordCodeDependencies(cx, obj.id, ownerId, src.text(0));
        }
        if (type == "PACKAGE") {
            Stmt b(cx.db, "UPDATE orv_obj SET status='VALID', last_ddl=? WHERE owner=? AND "
                              "name=? AND namespace=2");
            b.bind(1, now).bind(2, ownerId).bind(3, st.object.last()).run();
        }
        return;
    }
    Stmt u(cx.db, "UPDATE orv_trigger SET status=? WHERE obj=?");
    u.bind(1, std::string(st.alterAction == ast::AlterAction::Enable ? "ENABLED" : "DISABLED"))
        .bind(2, obj.id)
        .run();
    Stmt o(cx.db, "UPDATE orv_obj SET last_ddl=? WHERE id=?");
    o.bind(1, now).bind(2, obj.id).run();
}


} // namespace orv::engine::ddl
