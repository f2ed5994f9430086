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

void createView(DdlContext& cx, const ast::CreateView& v) {
    const int off = v.name.offset();
    int ownerId = cx.state.schemaId;
    std::string owner = cx.state.schema;
    if (v.name.parts.size() == 2) {
        auto u = cx.catalog.findUser(v.name.parts[0]);
        if (!u || u->type != 1)
            throw OraError(1918, "user '" + v.name.parts[0] + "' does not exist", off);
        ownerId = u->id;
        owner = u->name;
    }
    if (ownerId == cx.state.userId) {
        if (!cx.state.has("CREATE VIEW") && !cx.state.has("CREATE ANY VIEW"))
            throw OraError(1031, "insufficient privileges", off);
    } else if (!cx.state.has("CREATE ANY VIEW")) {
        throw OraError(1031, "insufficient privileges", off);
    }
    const std::string& name = v.name.last();
    auto existing = cx.catalog.findObject(ownerId, name);
    if (existing && !(existing->type == "VIEW" && v.orReplace))
        throw OraError(955, "name is already used by an existing object", off);
    // the query is checked with the owner's rights
    SessionState definer = definerState(cx, ownerId, owner);
    std::vector<ColumnRow> cols;
    std::vector<ObjectReference> refs;
    std::string status = "VALID";
    try {
        Compiler comp(definer, cx.text);
        Compiled c = comp.select(*v.select);
        if (!comp.binds().empty())
            throw OraError(1027, "bind variables not allowed for data definition operations", off);
        cols = viewColumns(c, v.columns, *v.select, off);
        refs = comp.references();
    } catch (const OraError&) {
        if (!v.force) throw;
        status = "INVALID";
        cols.clear();
    }
    const std::string now = dateToStorage(nowLocal());
    int id;
    if (existing) {
        id = existing->id;
        for (const char* q :
             {"DELETE FROM orv_col WHERE obj=?", "DELETE FROM orv_view WHERE obj=?",
              "DELETE FROM orv_constate WHERE con IN (SELECT id FROM orv_con WHERE obj=?1)",
              "DELETE FROM orv_con WHERE obj=?"}) {
            Stmt d(cx.db, q);
            d.bind(1, id).run();
        }
        Stmt u(cx.db, "UPDATE orv_obj SET last_ddl=?, status=? WHERE id=?");
        u.bind(1, now).bind(2, status).bind(3, id).run();
    } else {
        id = cx.catalog.nextObjectId();
        Stmt o(cx.db,
               "INSERT INTO orv_obj(id,owner,name,type,namespace,created,last_ddl,status)"
               " VALUES(?,?,?,'VIEW',1,?,?,?)");
        o.bind(1, id)
            .bind(2, ownerId)
            .bind(3, name)
            .bind(4, now)
            .bind(5, now)
            .bind(6, status)
            .run();
    }
    Stmt t(cx.db, "INSERT INTO orv_view(obj,text,read_only,col_names) VALUES(?,?,?,?)");
    t.bind(1, id).bind(2, v.selectSql).bind(3, v.readOnly ? 1 : 0);
    if (v.columns.empty())
        t.bindNull(4);
    else
        t.bind(4, joinCols(v.columns));
    t.run();
    insertViewColumns(cx, id, cols);
    // WITH READ ONLY and WITH CHECK OPTION are constraints of the view
    if (v.readOnly || v.checkOption) {
        const int conId = cx.catalog.nextConstraintId();
        std::string conName = v.constraintName;
        if (conName.empty()) {
            char b[32];
            std::snprintf(b, sizeof b, "SYS_C%07d", conId);
            conName = b;
        }
        Stmt chk(cx.db, "SELECT 1 FROM orv_con WHERE owner=? AND name=?");
        chk.bind(1, ownerId).bind(2, conName);
        if (chk.step()) throw OraError(2264, "name already used by an existing constraint", off);
        Stmt k(cx.db,
               "INSERT INTO orv_con(id,owner,name,obj,type,generated) VALUES(?,?,?,?,?,?)");
        k.bind(1, conId).bind(2, ownerId).bind(3, conName).bind(4, id);
        k.bind(5, std::string(v.readOnly ? "O" : "V"));
        k.bind(6, std::string(v.constraintName.empty() ? "GENERATED NAME" : "USER NAME")).run();
    }
    recordDependencies(cx, id, refs);
    if (existing) invalidateDependants(cx, id);
}

void insertViewColumns(DdlContext& cx, int id, const std::vector<ColumnRow>& cols) {
    Stmt c(cx.db, "INSERT INTO orv_col(obj,col,name,type,length,precision,scale,nullable) "
                      "VALUES(?,?,?,?,?,?,?,?)");
    for (const auto& col : cols) {
        c.bind(1, id).bind(2, col.colNo).bind(3, col.name).bind(4, col.type).bind(5, col.length);
        if (col.hasPrecision)
            c.bind(6, col.precision);
        else
            c.bindNull(6);
        if (col.type == "NUMBER" && !col.hasPrecision && col.scale == 0 && !col.hasScale)
            c.bindNull(7);
        else
            c.bind(7, col.scale);
        c.bind(8, col.nullable ? 1 : 0).run();
        sqlite3_reset(c.handle());
        sqlite3_clear_bindings(c.handle());
    }
}

void recordDependencies(DdlContext& cx, int objId, const std::vector<ObjectReference>& refs) {
    Stmt d(cx.db, "DELETE FROM orv_dep WHERE obj=?");
    d.bind(1, objId).run();
    Stmt ins(cx.db, "INSERT OR IGNORE INTO orv_dep(obj,ref_obj,ref_owner,ref_name,ref_type) "
                        "VALUES(?,?,?,?,?)");
    for (const auto& r : refs) {
        if (r.objId == objId) continue;
        ins.bind(1, objId);
        if (r.objId >= 0)
            ins.bind(2, r.objId);
        else
            ins.bindNull(2);
        ins.bind(3, r.owner).bind(4, r.name).bind(5, r.type).run();
        sqlite3_reset(ins.handle());
        sqlite3_clear_bindings(ins.handle());
    }
}

void recordCodeDependencies(DdlContext& cx, int objId, int ownerId, const std::string& source) {
    // the code is not compiled: the names in its text that are objects of the owner's schema
    // (or OWNER.NAME) are what it depends on
    std::vector<Token> toks;
    try {
        toks = tokenize(source);
    } catch (const OraError&) {
        return;
    }
    std::vector<ObjectReference> refs;
    auto add = [&](const ObjectRow& o) {
        if (o.type == "TABLE" || o.type == "VIEW" || o.type == "SEQUENCE" ||
            o.type == "PROCEDURE" || o.type == "FUNCTION" || o.type == "PACKAGE")
            refs.push_back({o.id, o.owner, o.name, o.type});
    };
    for (size_t i = 0; i < toks.size(); ++i) {
        if (toks[i].kind != Tok::Ident) continue;
        if (i > 0 && toks[i - 1].kind == Tok::Op && toks[i - 1].text == ".") continue;
        const bool qualified = i + 2 < toks.size() && toks[i + 1].kind == Tok::Op &&
                               toks[i + 1].text == "." && toks[i + 2].kind == Tok::Ident;
        if (qualified) {
            if (auto u = cx.catalog.findUser(toks[i].text); u && u->type == 1)
                if (auto o = cx.catalog.findObject(u->id, toks[i + 2].text)) {
                    add(*o);
                    continue;
                }
        }
        if (auto o = cx.catalog.findObject(ownerId, toks[i].text))
            add(*o);
        else if (toks[i].text == "DBMS_OUTPUT")
            refs.push_back({-1, "SYS", "DBMS_OUTPUT", "PACKAGE"});
        else if (toks[i].text == "DUAL")
            refs.push_back({-1, "SYS", "DUAL", "TABLE"});
    }
    recordDependencies(cx, objId, refs);
}

void invalidateDependants(DdlContext& cx, int objId) {
    Stmt u(cx.db,
           "WITH RECURSIVE d(id) AS (SELECT obj FROM orv_dep WHERE ref_obj = ?1 UNION SELECT "
           "x.obj FROM orv_dep x JOIN d ON x.ref_obj = d.id) UPDATE orv_obj SET status = "
           "'INVALID' WHERE id IN (SELECT id FROM d) AND id <> ?1 AND status <> 'INVALID'");
    u.bind(1, objId).run();
}

bool compileView(DdlContext& cx, int objId, bool touch) {
    int ownerId = 0;
    std::string owner, text, names;
    {
        Stmt s(cx.db, "SELECT o.owner, u.name, w.text, w.col_names FROM orv_obj o JOIN "
                          "orv_view w ON w.obj = o.id JOIN orv_user u ON u.id = o.owner WHERE "
                          "o.id = ?");
        s.bind(1, objId);
        if (!s.step()) return false;
        ownerId = int(s.integer(0));
        owner = s.text(1);
        text = s.text(2);
        names = s.isNull(3) ? "" : s.text(3);
    }
    std::vector<std::string> list;
    for (size_t p = 0; !names.empty();) {
        size_t d = names.find(',', p);
        list.push_back(names.substr(p, d == std::string::npos ? std::string::npos : d - p));
        if (d == std::string::npos) break;
        p = d + 1;
    }
    std::string status = "VALID";
    try {
        auto parsed = parseStatement(text);
        if (!parsed.is<ast::Query>()) throw OraError(900, "");
        SessionState definer = definerState(cx, ownerId, owner);
        Compiler comp(definer, text);
        Compiled c = comp.select(*parsed.as<ast::Query>().select);
        if (!comp.binds().empty()) throw OraError(1027, "");
        auto cols = viewColumns(c, list, *parsed.as<ast::Query>().select, 0);
        Stmt d(cx.db, "DELETE FROM orv_col WHERE obj=?");
        d.bind(1, objId).run();
        insertViewColumns(cx, objId, cols);
        recordDependencies(cx, objId, comp.references());
    } catch (const OraError&) {
        status = "INVALID";
    }
    Stmt u(cx.db, "UPDATE orv_obj SET status=?1, last_ddl=CASE WHEN ?2 THEN ?3 ELSE "
                      "last_ddl END WHERE id=?4");
    u.bind(1, status).bind(2, touch ? 1 : 0).bind(3, dateToStorage(nowLocal())).bind(4, objId);
    u.run();
    return status == "VALID";
}

void revalidateViews(DdlContext& cx) {
    // a view whose query no longer compiles against the changed tables becomes INVALID, also
    // when nothing recorded its dependencies (views made by earlier versions)
    std::vector<std::tuple<int, int, std::string, std::string, std::string>> views;
    {
        Stmt s(cx.db, "SELECT o.id, o.owner, u.name, w.text, o.status FROM orv_obj o JOIN "
                          "orv_view w ON w.obj = o.id JOIN orv_user u ON u.id = o.owner");
        while (s.step())
            views.emplace_back(int(s.integer(0)), int(s.integer(1)), s.text(2), s.text(3),
                               s.text(4));
    }
    for (const auto& [id, ownerId, owner, text, status] : views) {
        std::string now = "VALID";
        try {
            auto parsed = parseStatement(text);
            if (!parsed.is<ast::Query>()) throw OraError(900, "");
            SessionState definer = definerState(cx, ownerId, owner);
            Compiler comp(definer, text);
            comp.select(*parsed.as<ast::Query>().select);
        } catch (const OraError&) {
            now = "INVALID";
        }
        if (now == status || now == "VALID") continue; // a compile or a use revalidates
        Stmt u(cx.db, "UPDATE orv_obj SET status=? WHERE id=?");
        u.bind(1, now).bind(2, id).run();
    }
}


void dropView(DdlContext& cx, const ast::ObjectTarget& st) {
    int ownerId = cx.state.schemaId;
    if (st.object.parts.size() == 2) {
        auto u = cx.catalog.findUser(st.object.parts[0]);
        if (!u || u->type != 1)
            throw OraError(942, "table or view does not exist", st.object.offset());
        ownerId = u->id;
    }
    auto obj = cx.catalog.findObject(ownerId, st.object.last());
    if (!obj || obj->type != "VIEW")
        throw OraError(942, "table or view does not exist", st.object.offset());
    if (ownerId != cx.state.userId && !cx.state.has("DROP ANY VIEW"))
        throw OraError(1031, "insufficient privileges", st.object.offset());
    cx.catalog.forgetObject(obj->id);
}


} // namespace orv::engine::ddl
