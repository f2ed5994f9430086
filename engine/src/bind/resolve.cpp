// Name resolution: tables, views, synonyms and sequences against the catalog with the
// privilege checks, the FROM items of a block as sources, and column names within the scopes.
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"
#include "catalog/segments.h"

#include "dictionary/dictionary.h"
#include "exec/temptables.h"
#include "front/parser.h"
#include "redo/logs.h"

#include <algorithm>
#include <map>

namespace orv::engine {

using namespace ast;

namespace {

// ROWID or ORA_ROWSCN of a row of table `objId`
std::string rowPseudo(int objId, const std::string& rowid, const std::string& name, VType& t,
                      Column* meta) {
    // Callers pass only "ROWID" or "ORA_ROWSCN". ROWID becomes a RowId-typed call to ora_rowid
    // with the table's object id and the row's rowid expression. Any other name goes to the Number
    // branch and takes its SQL from redo::rowScnSql.
    if (name == "ROWID") {
        t = VType::RowId;
        // `meta` is optional; a caller that needs only the SQL and the type passes null, and then
        // nothing is written through it.
        if (meta) *meta = metaFor(VType::RowId, "ROWID");
        return "ora_rowid(" + std::to_string(objId) + ", " + rowid + ")";
    }
    t = VType::Number;
    if (meta) *meta = metaFor(VType::Number, name);
    return redo::rowScnSql(objId, rowid);
}

} // namespace

// Keeps references_ free of duplicates keyed by owner, name and type; objId is not part of the
// key, so dictionary views recorded with id -1 still appear once per name.
void Compiler::addReference(int objId, const std::string& owner, const std::string& name,
                            const std::string& type) {
    for (const auto& r : references_)
        if (r.owner == owner && r.name == name && r.type == type) return;
    references_.push_back({objId, owner, name, type});
}

// Builds a session acting as the view's owner. It shares the caller's catalog and makes the owner
// both user and schema, so unqualified names in the view text resolve in the owner's schema.
// Privileges and enabled ids are the owner's, and sysdba is granted only for SYS. viewDepth is one
// deeper; the chain is copied, and expandView appends the view's own id.
SessionState Compiler::definerState(int ownerId, const std::string& owner) const {
    SessionState definer;
    definer.catalog = s_.catalog;
    definer.userId = definer.schemaId = ownerId;
    definer.user = definer.schema = owner;
    definer.sysdba = ownerId == kSysId;
    definer.privileges = s_.catalog->privilegesOf(ownerId);
    definer.ids = s_.catalog->enabledIds(ownerId);
    definer.viewDepth = s_.viewDepth + 1;
    definer.viewChain = s_.viewChain;
    return definer;
}

// The chain test runs before the depth test. Hitting kMaxViewDepth also raises 1731, so a user
// sees the same error for a true cycle and for an over-long chain of distinct views.
void Compiler::enterView(int objId, int offset) const {
    // a view met again on its own way down is circular; a long chain of distinct views is
    // fine up to a depth that keeps the generated SQL within what SQLite parses
    if (std::find(s_.viewChain.begin(), s_.viewChain.end(), objId) != s_.viewChain.end())
        throw OraError(1731, "circular view definition encountered", offset);
    if (s_.viewDepth >= kMaxViewDepth)
        throw OraError(1731, "circular view definition encountered", offset);
}

// A synonym's target, checked with the caller's rights as on the server.
ResolvedTable Compiler::resolveSynonym(int synonymId, int off, TableAccess access) {
    // Counts nested synonym hops on this thread across the recursive resolveTable calls. More than
    // 32 raises 1775. The count rises only after the target passes its checks, and Back lowers it
    // on return or throw, so a failed resolution leaves it unchanged.
    thread_local int hops = 0;
    if (hops > 32) throw OraError(1775, "looping chain of synonyms", off);
    // The synonym's target owner and name come from orv_syn; a synonym with no row there is
    // reported as no longer valid.
    Stmt t(s_.catalog->db(), "SELECT table_owner, table_name FROM orv_syn WHERE obj=?");
    t.bind(1, synonymId);
    if (!t.step()) throw OraError(980, "synonym translation is no longer valid", off);
    Name target;
    target.parts = {t.text(0), t.text(1)};
    target.offsets = {off, off};
    auto tu = s_.catalog->findUser(target.parts[0]);
    // The target must be a user of type 1 holding an object of that name, or for SYS a dictionary
    // view. Otherwise the error is 980 here, before resolveTable could report 942.
    if (!tu || tu->type != 1 ||
        (!s_.catalog->findObject(tu->id, target.parts[1]) &&
         !(tu->id == kSysId && findDictView(target.parts[1]))))
        throw OraError(980, "synonym translation is no longer valid", off);
    ++hops;
    struct Back {
        ~Back() { --hops; }
    } back;
    // The target is resolved with the caller's access kind and privileges; a target that is itself
    // a synonym comes back through the synonym branch of resolveTable, adding one more hop.
    return resolveTable(target, access);
}

namespace {

// SYS.VIEW$ (OBJ#, TEXT): the catalog's own view texts; only TEXT changes.
ResolvedTable viewTextTable() {
    // A fixed description of SYS.VIEW$ backed by the orv_view storage, with no catalog lookup: a
    // non-null NUMBER OBJ# and a LONG TEXT column.
    ResolvedTable r;
    r.objId = kViewTextObjId;
    r.ownerId = kSysId;
    r.owner = "SYS";
    r.name = "VIEW$";
    r.storage = quoteIdent("orv_view");
    ColumnRow id;
    id.colNo = 1;
    id.name = "OBJ#";
    id.type = "NUMBER";
    id.length = 22;
    id.nullable = false;
    ColumnRow text;
    text.colNo = 2;
    text.name = "TEXT";
    text.type = "LONG";
    r.columns = {id, text};
    return r;
}

} // namespace

// Checks run in order: owner or sysdba, then the ANY TABLE privilege, then the object privilege.
// For INSERT or UPDATE, column grants come next and are kept in columnGrants_ under the object id.
// Anything else ends in one of the errors below.
void Compiler::checkTableAccess(const ObjectRow& obj, TableAccess access, int off) {
    if (obj.ownerId == s_.userId || s_.sysdba) return;
    // Drop has an empty object privilege, so only ownership, sysdba or DROP ANY TABLE admit it;
    // the `*objPriv` test below skips the empty name.
    static const std::map<TableAccess, std::pair<const char*, const char*>> need = {
        {TableAccess::Select, {"SELECT", "SELECT ANY TABLE"}},
        {TableAccess::Insert, {"INSERT", "INSERT ANY TABLE"}},
        {TableAccess::Update, {"UPDATE", "UPDATE ANY TABLE"}},
        {TableAccess::Delete, {"DELETE", "DELETE ANY TABLE"}},
        {TableAccess::Alter, {"ALTER", "ALTER ANY TABLE"}},
        {TableAccess::Drop, {"", "DROP ANY TABLE"}}};
    // `at` throws std::out_of_range for any TableAccess value missing from this map.
    auto [objPriv, anyPriv] = need.at(access);
    if (s_.has(anyPriv)) return;
    auto held = s_.catalog->objectPrivileges(obj.id, s_.ids);
    if (*objPriv && held.count(objPriv)) return;
    if (access == TableAccess::Update || access == TableAccess::Insert) {
        auto cols = s_.catalog->columnPrivileges(obj.id, s_.ids, objPriv);
        if (!cols.empty()) {
            columnGrants_[obj.id] = std::move(cols);
            return;
        }
    }
    // A user with no object privilege, no SELECT ANY TABLE and no column grant on the object is
    // told it does not exist. Someone holding some grant gets 1031: for example, holding SELECT
    // but asking for DELETE.
    if (held.empty() && !s_.has("SELECT ANY TABLE") &&
        !s_.catalog->hasColumnPrivileges(obj.id, s_.ids))
        throw OraError(942, "table or view does not exist", off);
    throw OraError(1031, "insufficient privileges", off);
}

// A view read in a query: its query compiled with its owner's rights, inline as a subquery.
void Compiler::expandView(ResolvedTable& r, const ObjectRow& obj, int off) {
    // Built up front so that every failure inside the view reports 4063 with the view's name, at
    // the offset where the statement uses it.
    const OraError broken(4063, "view \"" + obj.owner + "." + obj.name + "\" has errors", off);
    // Runs before parsing, so a cycle is caught before the view's text is compiled again
    // recursively.
    enterView(obj.id, off);
    const std::string text = s_.catalog->viewText(obj.id);
    SessionState definer = definerState(obj.ownerId, obj.owner);
    // Adding this view to the definer's chain makes any reference to it from inside its own text
    // trip enterView.
    definer.viewChain.push_back(obj.id);
    Compiled c;
    try {
        auto st = parseStatement(text);
        if (!st.is<ast::Query>()) throw broken;
        // The inner compiler works with the definer's rights and compiles only the select body.
        // Bind variables in a view text mark it broken. Views hoisted by the inner compiler are
        // adopted before this one is hoisted, so they precede it in the WITH list, and the inner
        // revalidated ids carry over.
        Compiler inner(definer, text);
        c = inner.selectBody(*st.as<ast::Query>().select);
        if (!inner.binds().empty()) throw broken;
        adoptViews(inner);
        for (int id : inner.revalidated())
            revalidated_.push_back(id);
    } catch (const OraError& e) {
        if (e.code() == 1731) throw OraError(1731, e.text(), off);
        throw broken;
    }
    // The compiled select list must have as many columns as the catalog records for the view.
    if (c.columns.size() != r.columns.size()) throw broken;
    // A view marked INVALID that compiled cleanly here has its id added to revalidated_.
    Stmt status(s_.catalog->db(), "SELECT status FROM orv_obj WHERE id = ?");
    status.bind(1, obj.id);
    if (status.step() && status.text(0) == "INVALID") revalidated_.push_back(obj.id);
    r.isView = true;
    // Storage becomes the quoted CTE name. r.columns keeps the catalog's columns, which addSource
    // names c1, c2 and so on in order.
    r.storage = hoistView(obj.id, c.sql);
}

// Views are read through WITH clauses at the head of the statement rather than as nested
// subqueries: SQLite's parser takes only about 20 levels of nesting, and a view is often
// defined over another view. A view's query reads nothing of the statement it is used in.
// NOT MATERIALIZED: a view used twice is still merged into each use, as a subquery would be.
std::string Compiler::hoistView(int objId, const std::string& sql) {
    // One CTE per view id, named orv_v plus the id (objId 57 gives orv_v57). A second use keeps
    // the SQL stored the first time and only returns the name.
    const std::string name = "orv_v" + std::to_string(objId);
    bool known = false;
    for (const auto& v : views_)
        if (v.first == name) known = true;
    if (!known) views_.emplace_back(name, sql);
    return quoteIdent(name);
}

// Appends the inner compiler's CTEs that are not yet present, in the inner order, matching by
// name.
void Compiler::adoptViews(const Compiler& inner) {
    for (const auto& v : inner.views_) {
        bool known = false;
        for (const auto& mine : views_)
            if (mine.first == v.first) known = true;
        if (!known) views_.push_back(v);
    }
}

// With entries orv_v5 then orv_v9, this gives WITH followed by each quoted name AS NOT
// MATERIALIZED (its SQL), separated by commas. The trailing space lets it be prefixed directly to
// a statement.
std::string Compiler::withClause() const {
    if (views_.empty()) return "";
    std::string s = "WITH ";
    for (size_t i = 0; i < views_.size(); ++i)
        s += (i ? ", " : "") + quoteIdent(views_[i].first) + " AS NOT MATERIALIZED (" +
             views_[i].second + ")";
    return s + " ";
}

// The same WITH goes in front of every SQL text the compiled statement carries: the main SQL,
// rowsSql, firstRows, and each `then` step with its rows. Empty texts are left empty.
Compiled Compiler::withViews(Compiled c) const {
    const std::string with = withClause();
    if (with.empty()) return c;
    c.sql = with + c.sql;
    if (!c.rowsSql.empty()) c.rowsSql = with + c.rowsSql;
    if (!c.firstRows.sql.empty()) c.firstRows.sql = with + c.firstRows.sql;
    for (auto& step : c.then) {
        step.sql = with + step.sql;
        if (!step.rows.sql.empty()) step.rows.sql = with + step.rows.sql;
    }
    return c;
}

// Order: qualifier to owner, object lookup, public synonym, synonym hop, SYS.VIEW$, dictionary
// views, type check, privileges, tablespace, storage (temporary or consistent copy), columns and
// reference, then view handling.
ResolvedTable Compiler::resolveTable(const Name& n, TableAccess access) {
    ResolvedTable r;
    int ownerId = -1;
    const std::string& name = n.last();
    const int off = n.offset();
    // viaSys is true for a SYS-qualified name. An unqualified name needs the view's public-synonym
    // flag, or the current schema must be SYS. Dictionary-class views need sysdba, the SYS user or
    // a dictionary privilege. After that, any access but SELECT is 1031.
    auto lookupDict = [&](bool viaSys) -> bool {
        const DictView* v = findDictView(name);
        if (!v || (!viaSys && !v->publicSynonym && s_.schemaId != kSysId)) return false;
        if (v->access == DictAccess::Dictionary && !s_.sysdba && s_.userId != kSysId &&
            !s_.has("SELECT ANY DICTIONARY") && !s_.has("SELECT_CATALOG_ROLE"))
            throw OraError(942, "table or view does not exist", off);
        if (access != TableAccess::Select) throw OraError(1031, "insufficient privileges", off);
        r.dictionary = true;
        r.view = v;
        r.owner = "SYS";
        r.name = v->name;
        r.storage = "(" + v->sql + ")";
        // DUAL is recorded as a TABLE reference, every other dictionary view as a VIEW.
        addReference(-1, "SYS", v->name, v->name == "DUAL" ? "TABLE" : "VIEW");
        return true;
    };
    if (n.parts.size() == 2) {
        auto u = s_.catalog->findUser(n.parts[0]);
        // An unknown owner, or a user whose type is not 1, is reported as 942, the same as a
        // missing table.
        if (!u || u->type != 1) throw OraError(942, "table or view does not exist", off);
        ownerId = u->id;
    } else {
        ownerId = s_.schemaId;
    }
    auto obj = s_.catalog->findObject(ownerId, name);
    // a one-part name the schema does not hold may be a public synonym
    if (!obj && n.parts.size() == 1) {
        auto pub = s_.catalog->findObject(kPublicId, name);
        if (pub && pub->type == "SYNONYM") obj = pub;
    }
    // Covers both a private synonym in the owner's schema and the public one found just above.
    if (obj && obj->type == "SYNONYM") return resolveSynonym(obj->id, off, access);
    // Served only when SYS holds no real object named VIEW$. Dictionary readers may SELECT it,
    // UPDATE needs sysdba or the SYS user, and any other access is 1031.
    if (!obj && ownerId == kSysId && name == "VIEW$") {
        const bool reader = s_.sysdba || s_.userId == kSysId || s_.has("SELECT ANY DICTIONARY") ||
                            s_.has("SELECT_CATALOG_ROLE");
        if (!reader) throw OraError(942, "table or view does not exist", off);
        if (access != TableAccess::Select &&
            !(access == TableAccess::Update && (s_.sysdba || s_.userId == kSysId)))
            throw OraError(1031, "insufficient privileges", off);
        return viewTextTable();
    }
    if (!obj) {
        // Dictionary views are tried only for one-part or SYS-qualified names; a name qualified by
        // any other owner, or not found, is 942.
        if ((n.parts.size() == 1 || ownerId == kSysId) && lookupDict(n.parts.size() == 2)) return r;
        throw OraError(942, "table or view does not exist", off);
    }
    // Any object type other than TABLE or VIEW under this name is reported as nonexistent.
    if (obj->type != "TABLE" && obj->type != "VIEW")
        throw OraError(942, "table or view does not exist", off);
    checkTableAccess(*obj, access, off);
    // The tablespace check covers reads and writes of tables, not ALTER or DROP; its flag is true
    // for any access other than SELECT.
    if (obj->type == "TABLE" && access != TableAccess::Alter && access != TableAccess::Drop)
        checkTablespaceAccess(s_.catalog->db(), obj->id, access != TableAccess::Select, off);
    r.objId = obj->id;
    r.ownerId = obj->ownerId;
    r.owner = obj->owner;
    r.name = obj->name;
    // mainStorage keeps the table's own storage even when storage is redirected below to a session
    // copy or a consistent source.
    r.storage = r.mainStorage = quoteIdent(obj->storage);
    // rows of a temporary table are the session's own; its definition stays in T<id>
    bool temporary = false;
    // When storageFor returns an empty name, the table's main storage stays in use and the table
    // is not treated as temporary.
    if (obj->type == "TABLE" && s_.catalog->temp && access != TableAccess::Alter &&
        access != TableAccess::Drop) {
        const std::string copy = s_.catalog->temp->storageFor(obj->id, obj->storage);
        if (!copy.empty()) r.storage = quoteIdent(copy);
        temporary = !copy.empty();
    }
    // Reads of non-temporary tables are noted in tablesRead when the session collects them. Tables
    // listed in consistentFor are read through consistentSource instead of their storage.
    if (obj->type == "TABLE" && access == TableAccess::Select && !temporary) {
        if (s_.tablesRead) s_.tablesRead->insert(obj->id);
        // another transaction changes it: its committed rows, as of the statement's start
        if (s_.consistentFor && s_.consistentFor->count(obj->id))
            r.storage = s_.consistentSource(obj->id, obj->storage);
    }
    r.columns = obj->columns;
    addReference(obj->id, obj->owner, obj->name, obj->type);
    // DROP of a view raises 942 here. Other DML needs viewDml_, otherwise 1732; with it, the
    // result has isView set, no storage and the catalog columns. Only SELECT expands the view.
    if (obj->type == "VIEW") {
        if (access == TableAccess::Drop) throw OraError(942, "table or view does not exist", off);
        if (access != TableAccess::Select) {
            if (!viewDml_)
                throw OraError(1732, "data manipulation operation not legal on this view", off);
            // the caller maps the statement onto the view's table
            r.isView = true;
            r.storage.clear();
            return r;
        }
        expandView(r, *obj, off);
    }
    return r;
}

// Each source gets a fresh alias t<n> from aliasCounter_ (t1, t2 and so on). A source is built one
// of four ways: a collection, a WITH name, an inline subquery, or a table, view or dictionary
// view.
void Compiler::addSource(Scope& sc, const TableRef& ref, Scope* parent) {
    Source src;
    src.offset = ref.offset;
    src.ref = &ref;
    src.sqlAlias = "t" + std::to_string(++aliasCounter_);
    const Select::Factored* fac = nullptr;
    // WITH names are searched newest first, so an inner WITH hides an outer one of the same name.
    // Only unqualified names that are not subqueries are looked up.
    if (!ref.select && ref.name.parts.size() == 1)
        for (auto it = factored_.rbegin(); it != factored_.rend() && !fac; ++it)
            if ((*it)->name == ref.name.parts[0]) fac = *it;
    if (ref.collection) {
        collectionSource(src, ref);
    } else if (fac) {
        // expanding_ marks WITH queries being compiled, so a query that names itself raises 32039.
        // The mark is removed on success and on exception, so a later reference compiles again.
        if (expanding_.count(fac))
            throw OraError(32039, "recursive WITH clause must have column alias list", ref.offset);
        expanding_.insert(fac);
        std::vector<OutColumn> cols;
        std::string sql;
        try {
            // A WITH query is compiled with no parent scope; an inline subquery below gets the
            // caller's `parent`.
            sql = compileSelect(*fac->select, nullptr, &cols);
        } catch (...) {
            expanding_.erase(fac);
            throw;
        }
        expanding_.erase(fac);
        // A column list must match the select list in count; without one, the select's own names
        // are used.
        if (!fac->columns.empty() && fac->columns.size() != cols.size())
            throw OraError(32038,
                           "number of WITH clause column names does not match number of elements "
                           "in select list",
                           fac->offset);
        src.fromSql = "(" + sql + ")";
        for (size_t i = 0; i < cols.size(); ++i) {
            ColInfo ci;
            ci.name = fac->columns.empty() ? cols[i].meta.name : fac->columns[i];
            ci.vt = cols[i].vt;
            ci.meta = cols[i].meta;
            ci.meta.name = ci.name;
            // Output columns are reached positionally as c1, c2 and so on, while ci.name keeps the
            // name used for lookup.
            ci.sqlName = "c" + std::to_string(i + 1);
            src.cols.push_back(std::move(ci));
        }
        src.tableName = fac->name;
        src.alias = ref.alias.empty() ? fac->name : ref.alias;
    } else if (ref.select) {
        std::vector<OutColumn> cols;
        std::string sql = compileSelect(*ref.select, parent, &cols);
        src.fromSql = "(" + sql + ")";
        for (size_t i = 0; i < cols.size(); ++i) {
            ColInfo ci;
            ci.name = cols[i].meta.name;
            ci.vt = cols[i].vt;
            ci.meta = cols[i].meta;
            ci.sqlName = "c" + std::to_string(i + 1);
            src.cols.push_back(std::move(ci));
        }
        src.alias = ref.alias;
    } else {
        ResolvedTable t = resolveTable(ref.name, sourceAccess_);
        src.fromSql = t.storage;
        src.tableName = t.name;
        src.owner = t.owner;
        src.alias = ref.alias.empty() ? t.name : ref.alias;
        // Dictionary columns keep their own names in SQL. LONG and CLOB both map to Clob, and any
        // type not listed becomes Text.
        if (t.dictionary) {
            src.dict = t.view;
            for (const auto& c : t.view->columns) {
                ColInfo ci;
                ci.name = c.name;
                ci.sqlName = c.name;
                ci.meta.name = c.name;
                ci.meta.type = c.type;
                ci.meta.size = c.size;
                switch (c.type) {
                case ColumnType::Number:
                    ci.vt = VType::Number;
                    break;
                case ColumnType::Date:
                    ci.vt = VType::Date;
                    break;
                case ColumnType::Timestamp:
                    ci.vt = VType::Timestamp;
                    break;
                case ColumnType::TimestampTz:
                    ci.vt = VType::TimestampTz;
                    break;
                case ColumnType::Long:
                case ColumnType::Clob:
                    ci.vt = VType::Clob;
                    break;
                default:
                    ci.vt = VType::Text;
                    break;
                }
                src.cols.push_back(std::move(ci));
            }
        } else {
            // isTable is false for views, so ROWID, ORA_ROWSCN and plainSortable skip them. View
            // columns are positional c<n>; table columns keep their real names.
            src.isTable = !t.isView;
            src.objId = t.objId;
            for (const auto& c : t.columns) {
                ColInfo ci;
                ci.name = c.name;
                ci.sqlName = t.isView ? "c" + std::to_string(src.cols.size() + 1) : c.name;
                ci.meta = columnMeta(c);
                ci.vt = typeOf(c.type);
                src.cols.push_back(std::move(ci));
            }
        }
    }
    src.usingCols = ref.usingCols;
    // NATURAL adds, once each, every column of the new source whose name appears in any earlier
    // source of this scope. If an earlier source has ID and NAME and the new one has ID and QTY,
    // usingCols gets ID.
    if (ref.natural)
        for (const auto& c : src.cols)
            for (const auto& before : sc.sources)
                if (std::any_of(before.cols.begin(), before.cols.end(),
                                [&](const ColInfo& x) { return x.name == c.name; }) &&
                    std::find(src.usingCols.begin(), src.usingCols.end(), c.name) ==
                        src.usingCols.end())
                    src.usingCols.push_back(c.name);
    sc.sources.push_back(std::move(src));
}

// An unqualified column of a USING (or NATURAL) join: the value both sides agree on, the left
// one's (either, when an outer join leaves one side empty). Empty when `name` is not one.
std::string Compiler::joinedColumn(Scope& sc, const std::string& name, VType& t, Column* meta) {
    // Uses the first source whose usingCols lists the name. The right column comes from it and the
    // left from the earliest earlier source having that name. If either is missing, the result is
    // empty and column() goes on to its ordinary lookup.
    for (size_t i = 0; i < sc.sources.size(); ++i) {
        const Source& right = sc.sources[i];
        if (std::find(right.usingCols.begin(), right.usingCols.end(), name) ==
            right.usingCols.end())
            continue;
        auto colOf = [&](const Source& s) -> const ColInfo* {
            for (const auto& c : s.cols)
                if (c.name == name) return &c;
            return nullptr;
        };
        const ColInfo* rc = colOf(right);
        const Source* left = nullptr;
        const ColInfo* lc = nullptr;
        for (size_t k = 0; k < i && !lc; ++k)
            if ((lc = colOf(sc.sources[k]))) left = &sc.sources[k];
        if (!rc || !lc) return "";
        auto sql = [](const Source& s, const ColInfo& c) {
            return c.sqlOverride.empty() ? quoteIdent(s.sqlAlias) + "." + quoteIdent(c.sqlName)
                                         : c.sqlOverride;
        };
        // Type and metadata always come from the left column, whichever side supplies the value.
        t = lc->vt;
        if (meta) *meta = lc->meta;
        // A source without a FROM item is treated as an inner join: RIGHT yields the right value,
        // FULL the coalesce of both, anything else the left.
        const JoinKind j = right.ref ? right.ref->join : JoinKind::Inner;
        if (j == JoinKind::Right) return sql(right, *rc);
        if (j == JoinKind::Full)
            return "coalesce(" + sql(*left, *lc) + ", " + sql(right, *rc) + ")";
        return sql(*left, *lc);
    }
    return "";
}

// ------------------------------------------------------------------ columns

// A dictionary view on the right of an outer join would be read whole for every statement
// (SQLite does not merge a join on that side into the outer query). When the view has one row per
// row of a driving catalog table, the join goes to that table instead, its rows chosen through
// the view's keyed form with the join condition (so through the catalog's indexes), and the

std::string Compiler::sequence(const Expr& e, VType& t) {
    // p is [owner.]sequence.NEXTVAL or CURRVAL, so p[size-2] is the sequence name and a three-part
    // name sets the owner.
    const auto& p = e.name.parts;
    const int off = e.offset;
    int ownerId = s_.schemaId;
    if (p.size() == 3) {
        auto u = s_.catalog->findUser(p[0]);
        if (!u || u->type != 1) throw OraError(2289, "sequence does not exist", off);
        ownerId = u->id;
    }
    auto seq = s_.catalog->findSequence(ownerId, p[p.size() - 2]);
    // A private synonym is tried first; only a two-part name falls back to a PUBLIC synonym named
    // p[0]. A three-part name with no private synonym is 2289.
    if (!seq) {
        // a synonym: the schema's own (private) one, then a public one for a one-part name
        auto obj = s_.catalog->findObject(ownerId, p[p.size() - 2]);
        if ((!obj || obj->type != "SYNONYM") && p.size() == 2)
            obj = s_.catalog->findObject(kPublicId, p[0]);
        if (!obj || obj->type != "SYNONYM") throw OraError(2289, "sequence does not exist", off);
        // Each hop reads the synonym's target from orv_syn. A sequence ends the walk, another
        // synonym continues it, and any other object is 2289. A missing target is 980, and more
        // than 32 hops is 1775.
        for (int hops = 0; !seq; ++hops) {
            if (hops > 32) throw OraError(1775, "looping chain of synonyms", off);
            Stmt t(s_.catalog->db(), "SELECT table_owner, table_name FROM orv_syn WHERE obj=?");
            t.bind(1, obj->id);
            if (!t.step()) throw OraError(980, "synonym translation is no longer valid", off);
            auto tu = s_.catalog->findUser(t.text(0));
            if (!tu || tu->type != 1)
                throw OraError(980, "synonym translation is no longer valid", off);
            seq = s_.catalog->findSequence(tu->id, t.text(1));
            if (seq) break;
            obj = s_.catalog->findObject(tu->id, t.text(1));
            if (!obj) throw OraError(980, "synonym translation is no longer valid", off);
            if (obj->type != "SYNONYM") throw OraError(2289, "sequence does not exist", off);
        }
    }
    // Without ownership, SELECT ANY SEQUENCE or a SELECT grant, the sequence is reported as
    // nonexistent rather than forbidden.
    if (seq->ownerId != s_.userId && !s_.has("SELECT ANY SEQUENCE") &&
        !s_.catalog->objectPrivileges(seq->id, s_.ids).count("SELECT"))
        throw OraError(2289, "sequence does not exist", off);
    t = VType::Number;
    addReference(seq->id, seq->owner, seq->name, "SEQUENCE");
    const std::string id = std::to_string(seq->id);
    const std::string shown = quoteLiteral(seq->owner + "." + seq->name);
    // Oracle increments a sequence once per row however often the row names its NEXTVAL; a row's
    // expressions run left to right, so the first reference draws and the others read it back.
    if (p.back() == "NEXTVAL" && drawnSequences_.insert(seq->id).second) {
        // drawnSequences_ belongs to this compiler. Only the first NEXTVAL of a given sequence in
        // what it compiles draws; later NEXTVALs and every CURRVAL read ora_currval.
        // usesSequences_ is set only when a draw is emitted.
        usesSequences_ = true;
        return "ora_nextval(" + id + ", " + shown + ")";
    }
    return "ora_currval(" + id + ", " + shown + ")";
}

// Lookup order: sequence references, one-word pseudo-columns, sources from the innermost scope
// outward, supplied functions, stored functions, then invalidIdent.
std::string Compiler::column(const Expr& e, Scope& sc, VType& t, Column* meta) {
    const auto& p = e.name.parts;
    const int off = e.offset;
    // X.NEXTVAL is read as column NEXTVAL of X when any source in the scope chain has the alias X;
    // otherwise it is a sequence.
    if (p.size() >= 2 && p.size() <= 3 && (p.back() == "NEXTVAL" || p.back() == "CURRVAL")) {
        bool alias = false;
        if (p.size() == 2)
            for (Scope* s = &sc; s && !alias; s = s->parent)
                for (const auto& src : s->sources)
                    if (src.alias == p[0]) alias = true;
        if (!alias) return sequence(e, t);
    }
    if (p.size() == 1) {
        const std::string& n = p[0];
        if (n == "SYSDATE" || n == "CURRENT_DATE") {
            t = VType::Date;
            return "ora_sysdate()";
        }
        if (n == "SYSTIMESTAMP" || n == "CURRENT_TIMESTAMP") {
            t = VType::TimestampTz;
            return n == "SYSTIMESTAMP" ? "ora_systimestamp_tz()" : "ora_current_timestamp()";
        }
        if (n == "LOCALTIMESTAMP") {
            t = VType::Timestamp;
            return "ora_localtimestamp()";
        }
        if (n == "SESSIONTIMEZONE" || n == "DBTIMEZONE") {
            t = VType::Text;
            // The comma operator sets the metadata and then its size: 75 for the time zone names,
            // 30 for USER below.
            if (meta) *meta = metaFor(VType::Text, n), meta->size = 75;
            return n == "DBTIMEZONE" ? "ora_dbtimezone()" : "ora_sessiontimezone()";
        }
        if (n == "USER") {
            t = VType::Text;
            if (meta) *meta = metaFor(VType::Text, "USER"), meta->size = 30;
            return "ora_user()";
        }
        if (n == "UID") {
            t = VType::Number;
            return "ora_uid()";
        }
        if (n == "ROWNUM") {
            // ROWNUM is allowed only where the scope permits it, and uses the scope's own SQL when
            // it has one; otherwise it is row_number() OVER ().
            if (!sc.allowRownum) unsupported(off);
            t = VType::Number;
            if (!sc.rownumSql.empty()) return sc.rownumSql;
            return "row_number() OVER ()";
        }
        if (n == "LEVEL") {
            if (levelSql_.empty()) unsupported(off);
            t = VType::Number;
            return levelSql_;
        }
        // `pseudo` refers to leafSql_, cycleSql_ or n itself, and the address test tells whether
        // the name was one of the two. An empty SQL, outside CONNECT BY, falls through to ordinary
        // column lookup.
        const std::string& pseudo = n == "CONNECT_BY_ISLEAF"    ? leafSql_
                                    : n == "CONNECT_BY_ISCYCLE" ? cycleSql_
                                                                : n;
        if (&pseudo != &n && !pseudo.empty()) {
            t = VType::Number;
            return pseudo;
        }
    }
    // qualifier match: [owner.]alias.column or alias.ROWID
    for (Scope* s = &sc; s; s = s->parent) {
        const Source* hit = nullptr;
        const ColInfo* col = nullptr;
        if (p.size() == 1) {
            // USING columns are checked first, so an unqualified joined column is not ambiguous
            // even though both sides carry it.
            if (std::string j = joinedColumn(*s, p[0], t, meta); !j.empty()) return j;
            for (const auto& src : s->sources)
                for (const auto& c : src.cols)
                    if (c.name == p[0]) {
                        // The same name in two sources of one scope is 918. A match in an inner
                        // scope returns below, so outer scopes never see it.
                        if (col) throw OraError(918, "column ambiguously defined", off);
                        hit = &src;
                        col = &c;
                    }
            // An unqualified ROWID or ORA_ROWSCN needs exactly one table source in the scope;
            // views and subqueries do not count. More than one is 918, and none moves the search
            // outward.
            if (!col && (p[0] == "ROWID" || p[0] == "ORA_ROWSCN")) {
                const Source* only = nullptr;
                int tables = 0;
                for (const auto& src : s->sources)
                    if (src.isTable) {
                        only = &src;
                        ++tables;
                    }
                if (tables == 1) return rowPseudo(only->objId, only->rowidOf(), p[0], t, meta);
                if (tables > 1) throw OraError(918, "column ambiguously defined", off);
            }
        } else {
            const std::string& q = p[p.size() - 2];
            const std::string* owner = p.size() == 3 ? &p[0] : nullptr;
            for (const auto& src : s->sources) {
                // owner.table.column matches only a FROM item written without an alias whose table
                // and owner match. Two parts match the alias, which defaults to the table name.
                bool match = src.alias == q;
                if (owner)
                    match = src.ref && src.ref->alias.empty() && src.tableName == q &&
                            src.owner == *owner;
                if (!match) continue;
                if (hit) throw OraError(918, "column ambiguously defined", off);
                hit = &src;
            }
            if (hit) {
                for (const auto& c : hit->cols)
                    if (c.name == p.back()) col = &c;
                // Qualifying a column that any source lists in USING raises 25154.
                for (const auto& src : s->sources)
                    if (col && std::find(src.usingCols.begin(), src.usingCols.end(), p.back()) !=
                                   src.usingCols.end())
                        throw OraError(25154, "column part of USING clause cannot have qualifier",
                                       off);
                if (!col && (p.back() == "ROWID" || p.back() == "ORA_ROWSCN") && hit->isTable)
                    return rowPseudo(hit->objId, hit->rowidOf(), p.back(), t, meta);
                // When the qualifier matched but the column did not, every part is shown quoted,
                // such as "T"."X", at the offset of the last part.
                if (!col) {
                    std::string shown;
                    for (size_t i = 0; i < p.size(); ++i)
                        shown += (i ? "." : "") + ("\"" + p[i] + "\"");
                    invalidIdent(shown, e.name.offsets.back());
                }
            }
        }
        // A column's sqlOverride is used as it stands. Otherwise the column is qualified by the
        // source alias, or left bare when that alias is empty. TIMESTAMP WITH LOCAL TIME ZONE
        // table columns are then wrapped in ora_ltz_local.
        if (col) {
            t = col->vt;
            if (meta) *meta = col->meta;
            if (!col->sqlOverride.empty()) return col->sqlOverride;
            std::string sql = hit->sqlAlias.empty()
                                  ? quoteIdent(col->sqlName)
                                  : quoteIdent(hit->sqlAlias) + "." + quoteIdent(col->sqlName);
            // WITH LOCAL TIME ZONE: stored as UTC, read in the session's zone
            if (hit->isTable && col->meta.type == ColumnType::TimestampLtz)
                sql = "ora_ltz_local(" + sql + ")";
            return sql;
        }
    }
    // a supplied or stored function without arguments may be named without parentheses
    if (auto call = suppliedWithoutArguments(p, t)) return *call;
    // The stored-function hook returns a key that is passed quoted to ora_plsql; the result type
    // stays Unknown.
    if (s_.storedFunction)
        if (auto key = s_.storedFunction(p)) {
            t = VType::Unknown;
            return "ora_plsql(" + quoteLiteral(*key) + ")";
        }
    // When nothing matched, the name is reported whole at the expression's offset: A.B is shown as
    // "A"."B".
    std::string shown;
    for (size_t i = 0; i < p.size(); ++i)
        shown += (i ? "." : "") + ("\"" + p[i] + "\"");
    invalidIdent(shown, off);
}

// ------------------------------------------------------------------ expressions

} // namespace orv::engine
