// Views and dependencies: CREATE and DROP VIEW, recompiling views, what views and units use.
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
        cx.write.clearView(id);
        cx.write.setObjectStatus(id, status, now);
    } else {
        id = cx.catalog.nextObjectId();
        NewObject o{id, ownerId, name, "VIEW"};
        o.status = status;
        cx.write.addObject(o, now);
    }
    cx.write.addView(id, v.selectSql, v.readOnly, joinCols(v.columns));
    cx.write.addColumns(id, cols);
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
        NewConstraint k;
        k.id = conId;
        k.ownerId = ownerId;
        k.name = conName;
        k.objId = id;
        k.type = v.readOnly ? "O" : "V";
        k.generatedName = v.constraintName.empty();
        cx.write.addConstraint(k);
    }
    recordDependencies(cx, id, refs);
    if (existing) cx.write.invalidateDependants(id);
}

void recordDependencies(DdlContext& cx, int objId, const std::vector<ObjectReference>& refs) {
    std::vector<DependencyRow> rows;
    rows.reserve(refs.size());
    for (const auto& r : refs)
        rows.push_back({r.objId, r.owner, r.name, r.type});
    cx.write.replaceDependencies(objId, rows);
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
        cx.write.clearColumns(objId);
        cx.write.addColumns(objId, cols);
        recordDependencies(cx, objId, comp.references());
    } catch (const OraError&) {
        status = "INVALID";
    }
    if (touch)
        cx.write.setObjectStatus(objId, status, dateToStorage(nowLocal()));
    else
        cx.write.setObjectStatus(objId, status);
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
        cx.write.setObjectStatus(id, now);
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
    cx.write.forgetObject(obj->id);
}

} // namespace orv::engine::ddl
