// Materialized views: a container table of the same name holds the rows (created as CREATE
// TABLE ... AS query would), the MATERIALIZED VIEW object in a namespace of its own keeps the
// query and how it is refreshed. A refresh is always complete: fast refresh and ON COMMIT
// need change logs this engine does not keep, and are refused as the server refuses them
// without logs.
#include "catalog/metadata.h"
#include "ddl/executors.h"
#include "front/parser.h"
#include "runtime/values.h"

namespace orv::engine::ddl {

namespace {

// A schema's id and its name, the name being kept for the text of error messages.
struct Owner {
    int id;
    std::string name;
};

Owner ownerOf(DdlContext& cx, const ast::Name& n) {
    // An unqualified name belongs to the current schema. A qualified owner must be a user (type
    // 1), else ORA-01918.
    if (n.parts.size() < 2) return {cx.state.schemaId, cx.state.schema};
    auto u = cx.catalog.findUser(n.parts[0]);
    if (!u || u->type != 1)
        throw OraError(1918, "user '" + n.parts[0] + "' does not exist", n.offset());
    return {u->id, u->name};
}

// FORCE, and any value not listed, come back as "FORCE".
const char* methodName(ast::MViewRefresh r) {
    switch (r) {
    case ast::MViewRefresh::Complete:
        return "COMPLETE";
    case ast::MViewRefresh::Fast:
        return "FAST";
    case ast::MViewRefresh::Never:
        return "NEVER";
    case ast::MViewRefresh::Force:
        break;
    }
    return "FORCE";
}

std::optional<MViewRow> existing(DdlContext& cx, const Owner& o, const std::string& name) {
    return findMView(cx.catalog, o.id, name);
}

[[noreturn]] void notFound(const Owner& o, const std::string& name, int off) {
    throw OraError(12003, "materialized view \"" + o.name + "\".\"" + name + "\" does not exist",
                   off);
}

// the rows of the query, written into the container in the query's column order
void fill(DdlContext& cx, const MViewRow& mv, const std::string& storage) {
    // The stored query is compiled with the owner's rights, not the caller's, so a refresh sees
    // what the owner sees.
    const ast::Statement parsed = parseStatement(mv.query);
    SessionState definer = definerState(cx, cx.catalog.findUser(mv.owner)->id, mv.owner);
    Compiler c(definer, mv.query);
    Compiled sel = c.select(*parsed.as<ast::Query>().select);
    std::string cols;
    // The compiled select's columns are read by position as s.c1, s.c2 and so on, which matches
    // the container's column order.
    for (size_t i = 0; i < sel.columns.size(); ++i)
        cols += (i ? ", " : "") + std::string("s.c") + std::to_string(i + 1);
    // The old rows are deleted before the insert, so each refresh is complete.
    exec(cx.db, "DELETE FROM " + quoteIdent(storage));
    exec(cx.db, "INSERT INTO " + quoteIdent(storage) + " SELECT " + cols + " FROM (" + sel.sql +
                    ") AS s");
}

} // namespace

void createMView(DdlContext& cx, const ast::CreateMView& st) {
    const int off = st.name.offset();
    // The refresh options are checked before the owner or rights: FAST without ON COMMIT gives
    // ORA-23413, and ON COMMIT in any form gives ORA-12054.
    if (st.refresh == ast::MViewRefresh::Fast && !st.onCommit) {
        throw OraError(23413, "table \"" + st.name.last() +
                                  "\" does not have a materialized view log",
                       st.refreshOffset);
    }
    if (st.onCommit)
        throw OraError(12054, "cannot set the ON COMMIT refresh attribute for the materialized "
                              "view",
                       st.refreshOffset);
    const Owner o = ownerOf(cx, st.name);
    // SYSDBA skips these checks. In one's own schema either the plain or the ANY privilege is
    // enough, while another schema needs the ANY privilege.
    if (!cx.state.sysdba) {
        if (o.id == cx.state.userId) {
            if (!cx.state.has("CREATE MATERIALIZED VIEW") &&
                !cx.state.has("CREATE ANY MATERIALIZED VIEW"))
                throw OraError(1031, "insufficient privileges", off);
        } else {
            cx.requirePrivilege("CREATE ANY MATERIALIZED VIEW", off);
        }
    }
    if (existing(cx, o, st.name.last()))
        throw OraError(12006, "a materialized view with the same user.name already exists", off);
    // the container: as CREATE TABLE name AS query (its rights, its name check, its rows)
    ast::CreateTable ct;
    ct.name = st.name;
    ct.asSelect = st.select;
    createTable(cx, ct);
    auto table = cx.catalog.findObject(o.id, st.name.last());
    if (!table) throw OraError(942, "table or view does not exist", off);
    // With BUILD DEFERRED the container keeps its columns, but the rows createTable copied in are
    // deleted.
    if (st.deferred) exec(cx.db, "DELETE FROM " + quoteIdent(table->storage));
    const std::string now = dateToStorage(nowLocal());
    // Its own namespace lets the MATERIALIZED VIEW object share its name with the container table.
    NewObject obj(cx.catalog.nextObjectId(), o.id, st.name.last(), "MATERIALIZED VIEW",
                  kMViewNamespace);
    cx.write.addObject(obj, now);
    CatalogWriter::NewMView m;
    m.objId = obj.id;
    m.tableId = table->id;
    m.query = st.selectSql;
    m.buildMode = st.deferred ? "DEFERRED" : "IMMEDIATE";
    m.refreshMethod = methodName(st.refresh);
    // Every refresh method other than NEVER is stored as refresh ON DEMAND.
    m.refreshMode = st.refresh == ast::MViewRefresh::Never ? "NEVER" : "DEMAND";
    m.rewrite = st.rewrite;
    // Only an immediate build records a refresh time.
    if (!st.deferred) m.lastRefresh = now;
    cx.write.addMView(m);
}

void dropMView(DdlContext& cx, const ast::DropMView& st) {
    const int off = st.object.offset();
    const Owner o = ownerOf(cx, st.object);
    // Existence is checked before rights, so a missing view gives ORA-12003 to anyone.
    auto mv = existing(cx, o, st.object.last());
    if (!mv) notFound(o, st.object.last(), off);
    if (o.id != cx.state.userId && !cx.state.sysdba)
        cx.requirePrivilege("DROP ANY MATERIALIZED VIEW", off);
    // The view's rows go first and the container table after them, through the same path as DROP
    // TABLE.
    cx.write.removeMView(mv->id);
    cx.write.forgetObject(mv->id);
    ast::TableTarget t;
    t.object = st.object;
    dropTable(cx, t, false);
}

void refreshMView(DdlContext& cx, const ast::RefreshMView& st) {
    Owner o{cx.state.schemaId, cx.state.schema};
    if (!st.owner.empty()) {
        auto u = cx.catalog.findUser(st.owner);
        if (!u || u->type != 1) throw OraError(1918, "user '" + st.owner + "' does not exist");
        o = {u->id, u->name};
    }
    auto mv = existing(cx, o, st.name);
    if (!mv) notFound(o, st.name, -1);
    if (o.id != cx.state.userId && !cx.state.sysdba)
        cx.requirePrivilege("ALTER ANY MATERIALIZED VIEW", -1);
    // Only a complete refresh is done. FAST gives ORA-12004, while FORCE and COMPLETE both refill
    // the whole container.
    if (st.method == ast::MViewRefresh::Fast)
        throw OraError(12004, "REFRESH FAST cannot be used for materialized view \"" + o.name +
                                  "\".\"" + st.name + "\"");
    auto table = cx.catalog.findObject(o.id, st.name);
    // The container must still exist as a TABLE, else the view is reported as missing.
    if (!table || table->type != "TABLE") notFound(o, st.name, -1);
    fill(cx, *mv, table->storage);
    cx.write.setMViewRefreshed(mv->id, dateToStorage(nowLocal()), "COMPLETE");
}

} // namespace orv::engine::ddl
