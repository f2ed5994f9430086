// The DDL dispatch: one executor per statement kind, with what invalidates dependants and what
// changes privileges; and the name and rights checks the families share.
#include "ddl/executors.h"

namespace orv::engine::ddl {

namespace {

using Handler = void (*)(DdlContext&, const ast::Statement&);

// What uses an object goes INVALID before the object goes or changes shape.
void invalidateNamed(DdlContext& cx, const ast::Name& n) {
    if (auto id = namedObject(cx, n)) cx.write.invalidateDependants(*id);
}

void runDropTable(DdlContext& cx, const ast::Statement& st) {
    invalidateNamed(cx, st.object);
    dropTable(cx, st, false);
    revalidateViews(cx);
}

void runTruncate(DdlContext& cx, const ast::Statement& st) {
    dropTable(cx, st, true);
}

void runAlterTable(DdlContext& cx, const ast::Statement& st) {
    // a changed shape or name invalidates what uses the table; storage changes do not
    if (st.alterAction == "ADD" || st.alterAction == "MODIFY" || st.alterAction == "DROP COLUMN" ||
        st.alterAction == "RENAME")
        invalidateNamed(cx, st.object);
    alterTable(cx, st);
    revalidateViews(cx);
}

void runRename(DdlContext& cx, const ast::Statement& st) {
    auto obj = cx.catalog.findObject(cx.state.schemaId, st.object.last());
    if (!obj || (obj->type != "TABLE" && obj->type != "VIEW" && obj->type != "SEQUENCE"))
        throw OraError(942, "table or view does not exist", st.object.offset());
    cx.write.invalidateDependants(obj->id);
    rename(cx, cx.state.schemaId, *obj, st.newName, st.newNameOffset);
    revalidateViews(cx);
}

void runDropView(DdlContext& cx, const ast::Statement& st) {
    invalidateNamed(cx, st.object);
    dropView(cx, st);
}

void runDropSequence(DdlContext& cx, const ast::Statement& st) {
    invalidateNamed(cx, st.object);
    dropSequence(cx, st);
}

void runDropCode(DdlContext& cx, const ast::Statement& st) {
    // a body or a trigger has no dependants of its own
    if (st.objectType != "PACKAGE BODY" && st.objectType != "TRIGGER")
        invalidateNamed(cx, st.object);
    dropCode(cx, st);
}

struct Executor {
    ast::StmtKind kind;
    Handler run;
    bool changesPrivileges = false;
};

const Executor kExecutors[] = {
    {ast::StmtKind::CreateTable, createTable},
    {ast::StmtKind::DropTable, runDropTable},
    {ast::StmtKind::TruncateTable, runTruncate},
    {ast::StmtKind::AlterTable, runAlterTable},
    {ast::StmtKind::Rename, runRename},
    {ast::StmtKind::CreateIndex,
     [](DdlContext& cx, const ast::Statement& st) { createIndex(cx, *st.createIndex); }},
    {ast::StmtKind::DropIndex, dropIndex},
    {ast::StmtKind::AlterIndex, alterIndex},
    {ast::StmtKind::CreateView,
     [](DdlContext& cx, const ast::Statement& st) { createView(cx, *st.createView); }},
    {ast::StmtKind::DropView, runDropView},
    {ast::StmtKind::CreateSequence,
     [](DdlContext& cx, const ast::Statement& st) { createSequence(cx, *st.createSequence); }},
    {ast::StmtKind::DropSequence, runDropSequence},
    {ast::StmtKind::CreateSynonym, createSynonym},
    {ast::StmtKind::DropSynonym, dropSynonym},
    {ast::StmtKind::Comment, comment},
    {ast::StmtKind::CreateCode,
     [](DdlContext& cx, const ast::Statement& st) { createCode(cx, *st.code); }},
    {ast::StmtKind::DropCode, runDropCode},
    {ast::StmtKind::AlterCode, alterCode},
    {ast::StmtKind::Analyze, analyze},
    {ast::StmtKind::AlterStorage, alterStorage},
    {ast::StmtKind::CreateUser,
     [](DdlContext& cx, const ast::Statement& st) { createUser(cx, *st.user); }, true},
    {ast::StmtKind::AlterUser,
     [](DdlContext& cx, const ast::Statement& st) { alterUser(cx, *st.user); }, true},
    {ast::StmtKind::DropUser,
     [](DdlContext& cx, const ast::Statement& st) { dropUser(cx, *st.user); }, true},
    {ast::StmtKind::CreateRole,
     [](DdlContext& cx, const ast::Statement& st) { createRole(cx, *st.user); }, true},
    {ast::StmtKind::DropRole,
     [](DdlContext& cx, const ast::Statement& st) { dropRole(cx, *st.user); }, true},
    {ast::StmtKind::Grant, [](DdlContext& cx, const ast::Statement& st) { grant(cx, *st.grant); },
     true},
};

const Executor* executorFor(ast::StmtKind kind) {
    for (const auto& e : kExecutors)
        if (e.kind == kind) return &e;
    return nullptr;
}

} // namespace

void execute(DdlContext& cx, const ast::Statement& st) {
    const Executor* e = executorFor(st.kind);
    if (!e) throw OraError(900, "invalid SQL statement", st.offset);
    e->run(cx, st);
}

bool changesPrivileges(ast::StmtKind kind) {
    const Executor* e = executorFor(kind);
    return e && e->changesPrivileges;
}

std::optional<int> namedObject(DdlContext& cx, const ast::Name& n) {
    if (n.parts.empty()) return std::nullopt;
    int ownerId = cx.state.schemaId;
    if (n.parts.size() == 2) {
        auto u = cx.catalog.findUser(n.parts[0]);
        if (!u) return std::nullopt;
        ownerId = u->id;
    }
    auto o = cx.catalog.findObject(ownerId, n.last());
    if (!o) return std::nullopt;
    return o->id;
}

void requireTableAccess(DdlContext& cx, const ObjectRow& obj, const char* objectPrivilege,
                        const char* anyPrivilege, int offset) {
    if (obj.ownerId == cx.state.userId || cx.state.has(anyPrivilege)) return;
    const auto held = cx.catalog.objectPrivileges(obj.id, cx.state.ids);
    if (*objectPrivilege && held.count(objectPrivilege)) return;
    if (held.empty() && !cx.state.has("SELECT ANY TABLE"))
        throw OraError(942, "table or view does not exist", offset);
    throw OraError(1031, "insufficient privileges", offset);
}

SessionState definerState(DdlContext& cx, int ownerId, const std::string& owner) {
    SessionState d;
    d.catalog = &cx.catalog;
    d.userId = d.schemaId = ownerId;
    d.user = d.schema = owner;
    d.sysdba = ownerId == kSysId;
    d.privileges = cx.catalog.privilegesOf(ownerId);
    d.ids = cx.catalog.enabledIds(ownerId);
    return d;
}

} // namespace orv::engine::ddl
