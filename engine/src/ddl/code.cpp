// Stored code: CREATE, ALTER and DROP of procedures, functions, packages and triggers.
#include "catalog/segments.h"
#include "ddl/executors.h"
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

// Creates, drops, alters and recompiles stored code units and triggers. createCode checks
// privileges and name clashes, then writes the object row, source, arguments, trigger row and
// dependencies. It then checks the source through compileSource, which stores the errors and sets
// VALID or INVALID. compileCode rebuilds the source and trigger context from the catalog to check
// an existing unit again, and alterCode uses it for COMPILE. cx.compiledWithErrors gathers whether
// any check in the statement failed, and compileCode restores its earlier value so that only
// callers that report failures set it. Without cx.code nothing is checked and units keep the
// status they were written with.
int codeOwner(DdlContext& cx, const ast::Name& n, int code, const std::string& text) {
    if (n.parts.size() < 2) return cx.state.schemaId;
    auto u = cx.catalog.findUser(n.parts[0]);
    if (!u || u->type != 1) throw OraError(code, text, n.offset());
    return u->id;
}

namespace {

// "REFERENCING NEW AS n OLD AS o" -> the names :NEW and :OLD go by
std::pair<std::string, std::string> referencingNames(const std::string& ref) {
    // A name runs from after "AS " to the next space or to the end. Missing clauses keep NEW and
    // OLD; for example, "NEW AS n" gives n and OLD.
    std::string n = "NEW", o = "OLD";
    if (auto p = ref.find("NEW AS "); p != std::string::npos)
        n = ref.substr(p + 7, ref.find(' ', p + 7) - p - 7);
    if (auto p = ref.find("OLD AS "); p != std::string::npos)
        o = ref.substr(p + 7, ref.find(' ', p + 7) - p - 7);
    return {n, o};
}

// Checks a unit's source and records the outcome: its errors, VALID or INVALID.
bool compileSource(DdlContext& cx, int id, const std::string& owner, const std::string& type,
                   const std::string& source, const std::string& body = {},
                   const std::string& referencing = {}, const ObjectRow* table = nullptr) {
    // Without a code checker no errors or status are written, and the unit counts as compiled.
    if (!cx.code) return true;
    std::vector<CompileError> errors;
    if (type == "TRIGGER") {
        CodeRuntime::TriggerInfo t;
        std::tie(t.newName, t.oldName) = referencingNames(referencing);
        // A trigger is checked with its correlation names, the offset of its action in the source
        // and the base table's column names.
        t.bodyOffset = triggerActionOffset(source, body);
        if (table)
            for (const auto& c : table->columns)
                t.columns.push_back(c.name);
        errors = cx.code->check(type, owner, source, &t);
    } else {
        errors = cx.code->check(type, owner, source);
    }
    std::vector<std::tuple<int, int, std::string>> rows;
    for (const auto& e : errors)
        rows.emplace_back(e.line, e.position, e.text);
    // The stored errors are replaced each time, so a clean check leaves none.
    cx.write.setErrors(id, rows);
    cx.write.setObjectStatus(id, errors.empty() ? "VALID" : "INVALID");
    // A failure only ever sets the flag and never clears it.
    if (!errors.empty()) cx.compiledWithErrors = true;
    return errors.empty();
}

} // namespace

bool compileCode(DdlContext& cx, int objId) {
    Stmt o(cx.db, "SELECT o.type, u.name, coalesce(g.body, ''), coalesce(g.referencing, ''), "
                  "b.owner, b.name FROM orv_obj o JOIN orv_user u ON u.id = o.owner LEFT JOIN "
                  "orv_trigger g ON g.obj = o.id LEFT JOIN orv_obj b ON b.id = g.tab "
                  "WHERE o.id = ?");
    o.bind(1, objId);
    if (!o.step()) return false;
    const std::string type = o.text(0), owner = o.text(1), body = o.text(2), ref = o.text(3);
    std::optional<ObjectRow> table;
    // Only triggers have a base table, and it is found through the trigger row.
    if (!o.isNull(4)) table = cx.catalog.findObject(int(o.integer(4)), o.text(5));
    Stmt src(cx.db, "SELECT group_concat(text, '') FROM (SELECT text FROM orv_source "
                    "WHERE obj = ? ORDER BY line)");
    src.bind(1, objId);
    std::string source = src.step() && !src.isNull(0) ? src.text(0) : std::string();
    // The source lines are joined in line order, and one trailing newline is dropped.
    if (!source.empty() && source.back() == '\n') source.pop_back();
    const bool saved = cx.compiledWithErrors;
    const bool ok = compileSource(cx, objId, owner, type, source, body, ref,
                                  table ? &*table : nullptr);
    // The flag is restored, so a failed check here is reported only through the return value.
    cx.compiledWithErrors = saved;
    return ok;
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
        // Base type TABLE also accepts views, which may only carry INSTEAD OF triggers.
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
            // CREATE TRIGGER is enough only when the session user owns both the trigger and the
            // table. Otherwise CREATE ANY TRIGGER is needed.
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
            // A body without its package is stored INVALID and is not checked below.
            if (!spec || spec->type != "PACKAGE") status = "INVALID"; // a body needs its package
        }
    }
    std::optional<CodeObject> existing = findCode(cx.db, ownerId, name, ns);
    // A clash is allowed only with OR REPLACE and the same type. Replacing a procedure with a
    // function of the same name gives 955.
    if (existing && (!c.orReplace || existing->type != type))
        throw OraError(955, "name is already used by an existing object", off);
    const std::string now = dateToStorage(nowLocal());
    int id;
    if (existing) {
        id = existing->id;
        // A replaced unit keeps its id, and its previous code rows are cleared before the new
        // source is written.
        cx.write.clearCode(id);
        cx.write.setObjectStatus(id, status, now);
    } else {
        id = cx.catalog.nextObjectId();
        NewObject o{id, ownerId, name, type, ns};
        o.status = status;
        cx.write.addObject(o, now);
    }
    // a package's body was compiled against the package header being replaced
    if (type == "PACKAGE") cx.write.setBodyStatus(ownerId, name, existing ? "INVALID" : "VALID");
    cx.write.addSource(id, c.source);
    // Arguments are recorded only for procedures, functions and package headers.
    if (type == "PROCEDURE" || type == "FUNCTION" || type == "PACKAGE")
        cx.write.addArguments(id, codeArguments(type, c.source));
    if (trigger) {
        TriggerRow t;
        t.triggerType = c.triggerType;
        t.event = c.event;
        t.baseType = base ? base->type : c.baseType;
        if (base) t.tableId = base->id;
        t.updateColumns = joinCols(c.updateColumns);
        t.referencing = c.referencing;
        t.when = c.whenClause;
        t.enabled = c.enabled;
        t.description = c.description;
        t.actionType = c.actionType;
        t.body = c.body;
        cx.write.addTrigger(id, t);
    }
    recordCodeDependencies(cx, id, ownerId, c.source);
    // Dependants are invalidated only when a unit in namespace 1 is replaced.
    if (existing && ns == 1) cx.write.invalidateDependants(id);
    if (status == "VALID" && c.actionType != "CALL") {
        const auto owner = cx.catalog.userById(ownerId);
        const bool saved = cx.compiledWithErrors;
        // The flag is reset so that this check alone decides it, then merged back with the earlier
        // value.
        cx.compiledWithErrors = false;
        compileSource(cx, id, owner ? owner->name : std::string(), type, c.source, c.body,
                      c.referencing, base ? &*base : nullptr);
        cx.compiledWithErrors = cx.compiledWithErrors || saved;
    }
}

// The stored unit a DROP or ALTER names, with its owner; the caller must own it or hold
// verb ANY TRIGGER / PROCEDURE.
std::pair<int, CodeObject> existingCode(DdlContext& cx, const ast::CodeTarget& st,
                                        const char* verb) {
    const std::string type = ast::sqlName(st.objectType);
    const int off = st.object.offset();
    const std::string missing = "object " + st.object.last() + " does not exist";
    const int ownerId = codeOwner(cx, st.object, 4043, missing);
    auto obj = findCode(cx.db, ownerId, st.object.last(), codeNamespace(type));
    // A unit of another type in the same namespace is reported as missing, with 4080 for triggers
    // and 4043 for everything else.
    if (!obj || obj->type != type) {
        if (type == "TRIGGER")
            throw OraError(4080, "trigger '" + st.object.last() + "' does not exist", off);
        throw OraError(4043, missing, off);
    }
    // The privilege is the verb plus ANY TRIGGER or ANY PROCEDURE; for example, a drop of a
    // package needs DROP ANY PROCEDURE.
    const std::string any =
        std::string(verb) + (type == "TRIGGER" ? " ANY TRIGGER" : " ANY PROCEDURE");
    if (ownerId != cx.state.userId && !cx.state.has(any))
        throw OraError(1031, "insufficient privileges", off);
    return {ownerId, *obj};
}

void dropCode(DdlContext& cx, const ast::DropCode& st) {
    const std::string type = ast::sqlName(st.objectType);
    const auto [ownerId, obj] = existingCode(cx, st, "DROP");
    if (type == "PACKAGE") {
        // Dropping a package also drops a body stored under the same name in namespace 2.
        if (auto body = findCode(cx.db, ownerId, st.object.last(), 2))
            cx.write.forgetObject(body->id);
    }
    cx.write.forgetObject(obj.id);
}

void alterCode(DdlContext& cx, const ast::AlterCode& st) {
    const std::string type = ast::sqlName(st.objectType);
    if (type == "VIEW") {
        // succeeds also when the view has errors: it stays INVALID then
        const int off = st.object.offset();
        auto id = namedObject(cx, st.object);
        Stmt o(cx.db, "SELECT type, owner FROM orv_obj WHERE id = ?");
        // An unresolved name binds -1, so the lookup finds no row and reports 942.
        o.bind(1, id ? *id : -1);
        if (!o.step() || o.text(0) != "VIEW")
            throw OraError(942, "table or view does not exist", off);
        if (int(o.integer(1)) != cx.state.userId && !cx.state.has("ALTER ANY TABLE"))
            throw OraError(1031, "insufficient privileges", off);
        compileView(cx, *id, true);
        return;
    }
    const auto [ownerId, obj] = existingCode(cx, st, "ALTER");
    const std::string now = dateToStorage(nowLocal());
    if (st.alterAction == ast::AlterAction::Compile) {
        // the code is checked again; errors leave it INVALID and the statement says so
        const int owner = ownerId; // clang 14 cannot capture a structured binding
        // Each unit is stamped, checked, and has its dependencies recorded again from its stored
        // source.
        auto compileOne = [&, owner](int id) {
            cx.write.touchObject(id, now);
            if (!compileCode(cx, id)) cx.compiledWithErrors = true;
            Stmt src(cx.db, "SELECT group_concat(text, '') FROM (SELECT text FROM orv_source "
                            "WHERE obj = ? ORDER BY line)");
            src.bind(1, id);
            if (src.step() && !src.isNull(0)) recordCodeDependencies(cx, id, owner, src.text(0));
        };
        // The header is checked unless only the body is asked for. For a package the body is
        // checked unless only the specification is asked for.
        if (st.part != ast::CompilePart::Body) compileOne(obj.id);
        if (type == "PACKAGE" && st.part != ast::CompilePart::Specification)
            if (auto body = findCode(cx.db, ownerId, st.object.last(), 2)) compileOne(body->id);
        return;
    }
    // The trigger is enabled only for ENABLE, and every other action reaching this line stores it
    // disabled.
    cx.write.setTriggerEnabled(obj.id, st.alterAction == ast::AlterAction::Enable);
    cx.write.touchObject(obj.id, now);
}

} // namespace orv::engine::ddl
