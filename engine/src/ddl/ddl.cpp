// The DDL dispatch: one executor per statement kind, with what invalidates dependants and what
// changes privileges; and the name and rights checks the families share.
#include "ddl/executors.h"

namespace orv::engine::ddl {

namespace {

using Handler = void (*)(DdlContext&, const ast::Statement&);

// What uses an object goes INVALID before the object goes or changes shape.
void invalidateNamed(DdlContext& cx, const ast::Name& n) {
    // A name that does not resolve, through an unknown owner or object, invalidates nothing; what
    // to do about the missing object is left to the executor that runs next.
    if (auto id = namedObject(cx, n)) cx.write.invalidateDependants(*id);
}

// The steps run in this order on purpose: invalidate, drop, then recompile the views.
void runDropTable(DdlContext& cx, const ast::Statement& s) {
    const auto& st = s.as<ast::DropTable>();
    // This has to run before the drop. namedObject finds the table through the catalog, so once
    // the table is dropped its dependants could no longer be found.
    invalidateNamed(cx, st.object);
    // The same routine serves TRUNCATE; false here means the table itself is dropped.
    dropTable(cx, st, false);
    // Views that named the dropped table no longer compile, so this pass is what marks them
    // INVALID.
    revalidateViews(cx);
}

void runTruncate(DdlContext& cx, const ast::Statement& s) {
    // Truncation keeps the table and its columns, so nothing is invalidated and no views are
    // recompiled.
    dropTable(cx, s.as<ast::TruncateTable>(), true);
}

void runAlterTable(DdlContext& cx, const ast::Statement& s) {
    const auto& st = s.as<ast::AlterTable>();
    // a changed shape or name invalidates what uses the table; storage changes do not
    if (st.alterAction == ast::AlterAction::Add || st.alterAction == ast::AlterAction::Modify ||
        st.alterAction == ast::AlterAction::DropColumn || st.alterAction == ast::AlterAction::Rename)
        invalidateNamed(cx, st.object);
    // Dependants are invalidated before the change, while the table still has its old name, so a
    // RENAME action can still resolve it.
    alterTable(cx, st);
    revalidateViews(cx);
}

// RENAME takes only the last part of the name and looks it up in the current schema.
void runRename(DdlContext& cx, const ast::Statement& s) {
    const auto& st = s.as<ast::Rename>();
    auto obj = cx.catalog.findObject(cx.state.schemaId, st.object.last());
    // An existing object of another type, such as an index or a unit, is reported exactly like a
    // missing one.
    if (!obj || (obj->type != "TABLE" && obj->type != "VIEW" && obj->type != "SEQUENCE"))
        throw OraError(942, "table or view does not exist", st.object.offset());
    // The object row is already in hand, so it is invalidated by id instead of going through
    // namedObject.
    cx.write.invalidateDependants(obj->id);
    rename(cx, cx.state.schemaId, *obj, st.newName, st.newNameOffset);
    revalidateViews(cx);
}

void runDropView(DdlContext& cx, const ast::Statement& s) {
    const auto& st = s.as<ast::DropView>();
    invalidateNamed(cx, st.object);
    dropView(cx, st);
}

void runDropSequence(DdlContext& cx, const ast::Statement& s) {
    const auto& st = s.as<ast::DropSequence>();
    invalidateNamed(cx, st.object);
    dropSequence(cx, st);
}

void runDropCode(DdlContext& cx, const ast::Statement& s) {
    const auto& st = s.as<ast::DropCode>();
    // a body or a trigger has no dependants of its own
    if (st.objectType != ast::ObjectKind::PackageBody && st.objectType != ast::ObjectKind::Trigger)
        invalidateNamed(cx, st.object);
    dropCode(cx, st);
}

// The executor of statement kind T, called with that kind's part of the tree.
template <class T, auto Run> void typed(DdlContext& cx, const ast::Statement& st) {
    // Run is a template argument, so each instantiation is its own plain function that matches
    // Handler and can sit in the table below.
    Run(cx, st.as<T>());
}

// One row of the dispatch table: the statement kind, the function that runs it, and whether the
// session must read its privileges again afterwards.
struct Executor {
    ast::StmtKind kind;
    Handler run;
    bool changesPrivileges = false;
};

// In this table only users, roles, grants and directories set changesPrivileges; profiles do not.
// AlterStorage and AlterDatabaseLog take the whole Statement and so need no typed adapter.
const Executor kExecutors[] = {
    {ast::StmtKind::CreateTable, typed<ast::CreateTable, createTable>},
    {ast::StmtKind::DropTable, runDropTable},
    {ast::StmtKind::TruncateTable, runTruncate},
    {ast::StmtKind::AlterTable, runAlterTable},
    {ast::StmtKind::Rename, runRename},
    {ast::StmtKind::CreateIndex, typed<ast::CreateIndex, createIndex>},
    {ast::StmtKind::DropIndex, typed<ast::DropIndex, dropIndex>},
    {ast::StmtKind::AlterIndex, typed<ast::AlterIndex, alterIndex>},
    {ast::StmtKind::CreateView, typed<ast::CreateView, createView>},
    {ast::StmtKind::DropView, runDropView},
    {ast::StmtKind::CreateSequence, typed<ast::CreateSequence, createSequence>},
    {ast::StmtKind::DropSequence, runDropSequence},
    {ast::StmtKind::AlterSequence, typed<ast::AlterSequence, alterSequence>},
    {ast::StmtKind::CreateSynonym, typed<ast::CreateSynonym, createSynonym>},
    {ast::StmtKind::DropSynonym, typed<ast::DropSynonym, dropSynonym>},
    {ast::StmtKind::Comment, typed<ast::Comment, comment>},
    {ast::StmtKind::CreateCode, typed<ast::CreateCode, createCode>},
    {ast::StmtKind::DropCode, runDropCode},
    {ast::StmtKind::AlterCode, typed<ast::AlterCode, alterCode>},
    {ast::StmtKind::Analyze, typed<ast::Analyze, analyze>},
    {ast::StmtKind::AlterStorage, alterStorage},
    {ast::StmtKind::CreateTablespace, typed<ast::CreateTablespace, createTablespace>},
    {ast::StmtKind::DropTablespace, typed<ast::DropTablespace, dropTablespace>},
    {ast::StmtKind::AlterDatabaseLog, alterDatabaseLog},
    {ast::StmtKind::CreateMView, typed<ast::CreateMView, createMView>},
    {ast::StmtKind::DropMView, typed<ast::DropMView, dropMView>},
    {ast::StmtKind::RefreshMView, typed<ast::RefreshMView, refreshMView>},
    {ast::StmtKind::CreateType, typed<ast::CreateType, createType>},
    {ast::StmtKind::DropType, typed<ast::DropType, dropType>},
    {ast::StmtKind::CreateUser, typed<ast::CreateUser, createUser>, true},
    {ast::StmtKind::AlterUser, typed<ast::AlterUser, alterUser>, true},
    {ast::StmtKind::DropUser, typed<ast::DropUser, dropUser>, true},
    {ast::StmtKind::CreateRole, typed<ast::CreateRole, createRole>, true},
    {ast::StmtKind::DropRole, typed<ast::DropRole, dropRole>, true},
    {ast::StmtKind::Grant, typed<ast::Grant, grant>, true},
    {ast::StmtKind::AlterRole, typed<ast::AlterRole, alterRole>, true},
    {ast::StmtKind::CreateProfile, typed<ast::CreateProfile, createProfile>},
    {ast::StmtKind::AlterProfile, typed<ast::AlterProfile, alterProfile>},
    {ast::StmtKind::DropProfile, typed<ast::DropProfile, dropProfile>},
    {ast::StmtKind::Directory, typed<ast::Directory, directory>, true},
};

// The scan is linear and returns the first entry with the kind. A kind with no entry gives
// nullptr, and both callers treat that as not DDL.
const Executor* executorFor(ast::StmtKind kind) {
    for (const auto& e : kExecutors)
        if (e.kind == kind) return &e;
    return nullptr;
}

} // namespace

void execute(DdlContext& cx, const ast::Statement& st) {
    const Executor* e = executorFor(st.kind());
    // A statement kind with no entry in kExecutors is reported as ORA-00900.
    if (!e) throw OraError(900, "invalid SQL statement", st.offset);
    e->run(cx, st);
}

bool changesPrivileges(ast::StmtKind kind) {
    const Executor* e = executorFor(kind);
    // A kind that is not DDL never changes privileges.
    return e && e->changesPrivileges;
}

std::optional<int> namedObject(DdlContext& cx, const ast::Name& n) {
    // An empty name denotes nothing.
    if (n.parts.empty()) return std::nullopt;
    int ownerId = cx.state.schemaId;
    // For a two-part name, the first part is the owning user. If no such user exists, the whole
    // name resolves to nothing rather than falling back to the current schema.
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
    // The owner, or a holder of the ANY privilege, passes without any object grant being read.
    if (obj.ownerId == cx.state.userId || cx.state.has(anyPrivilege)) return;
    // These are the grants on this object that are held through any of the ids in the session's
    // ids.
    const auto held = cx.catalog.objectPrivileges(obj.id, cx.state.ids);
    // An empty objectPrivilege fails the first test, so for such a statement only ownership or the
    // ANY privilege grants access.
    if (*objectPrivilege && held.count(objectPrivilege)) return;
    // If the user holds some grant on the object, or SELECT ANY TABLE, the table is visible, so
    // the error is 1031. For example, a user with only SELECT on another user's table who runs a
    // statement needing ALTER gets 1031, not 942.
    if (held.empty() && !cx.state.has("SELECT ANY TABLE"))
        throw OraError(942, "table or view does not exist", offset);
    throw OraError(1031, "insufficient privileges", offset);
}

SessionState definerState(DdlContext& cx, int ownerId, const std::string& owner) {
    // Fields not set below keep the defaults of SessionState. Both user and schema become the
    // owner, so unqualified names resolve in the owner's schema.
    SessionState d;
    d.catalog = &cx.catalog;
    d.userId = d.schemaId = ownerId;
    d.user = d.schema = owner;
    d.sysdba = ownerId == kSysId;
    // The privileges and enabled ids are read from the catalog for the owner; the calling
    // session's grants play no part.
    d.privileges = cx.catalog.privilegesOf(ownerId);
    d.ids = cx.catalog.enabledIds(ownerId);
    return d;
}

} // namespace orv::engine::ddl
