// INSERT, UPDATE and DELETE through a view: a view over one table (or over such a view) maps
// each of its plain columns onto a column of that table, and its conditions onto the table's
// rows. The statement runs on the table; WITH CHECK OPTION checks every new row through a
// RETURNING clause, which sees the row as stored.
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"
#include "front/parser.h"

#include <algorithm>
#include <cstdio>

namespace orv::engine {

using namespace ast;

// A view (or a plain table) restated over the table that holds its rows: base is that table, cols
// follow the view's column order, each with its SQL over base under the alias the caller chose,
// and where and check gather the view conditions found while unfolding a chain of views.
struct Compiler::Updatable {
    ResolvedTable base; // the table the rows live in
    struct Col {
        std::string name; // as the view names it
        std::string sql;  // over the base table, read under the alias asked for
        VType vt = VType::Unknown;
        Column meta;
        // Set only when the view column reads straight through to a base column; INSERT, UPDATE
        // SET and MERGE SET reject a -1 column with ORA-01733.
        int baseCol = -1; // index into base.columns; -1 for an expression
    };
    std::vector<Col> cols;
    // Each view level appends its own WHERE after the conditions of the levels below it.
    std::vector<std::string> where; // the conditions of every view on the way down
    // A level with WITH CHECK OPTION replaces this with all of where, so it covers that view and
    // every view below; a level without the option keeps whatever the levels below set.
    std::vector<std::string> check; // those under WITH CHECK OPTION
};

namespace {

// Either one means the view's rows do not stand one-to-one for table rows.
bool hasAggregateOrRownum(const Expr* e) {
    return hasAggregate(e) || mentionsRownum(e);
}

// Strips one enclosing pair of double quotes, e.g. "EMP" becomes EMP; anything else is returned as
// it is.
std::string unquoted(const std::string& quoted) {
    if (quoted.size() >= 2 && quoted.front() == '"' && quoted.back() == '"')
        return quoted.substr(1, quoted.size() - 2);
    return quoted;
}

// Each condition is parenthesised and joined by AND: {a = 1, b > 2} gives (a = 1) AND (b > 2); an
// empty list gives an empty string, so callers test for emptiness first.
std::string conjunction(const std::vector<std::string>& conds) {
    std::string out;
    for (const auto& c : conds)
        out += (out.empty() ? "(" : " AND (") + c + ")";
    return out;
}

[[noreturn]] void invalidIdentifier(const std::string& name, int offset) {
    throw OraError(904, "\"" + name + "\": invalid identifier", offset);
}

// The scope a statement on the view sees: the view's columns, read as the table's SQL.
auto viewScope = [](auto& sc, const auto& u, const ResolvedTable& view, const std::string& alias,
                    const std::string& shownAs) {
    // The source carries the view's column names but reads them through sqlOverride as base-table
    // SQL, so SET values and WHERE written against the view compile to SQL on the base table under
    // alias.
    sc.sources.emplace_back();
    auto& src = sc.sources.back();
    // The statement's own alias, when given, is the name the user may qualify columns with.
    src.alias = shownAs.empty() ? view.name : shownAs;
    src.tableName = view.name;
    src.owner = view.owner;
    src.sqlAlias = alias;
    src.isTable = true;
    // The object id is the base table's, not the view's.
    src.objId = u.base.objId;
    for (const auto& c : u.cols) {
        src.cols.emplace_back();
        auto& ci = src.cols.back();
        ci.name = c.name;
        ci.vt = c.vt;
        ci.meta = c.meta;
        ci.sqlName = c.name;
        ci.sqlOverride = c.sql;
    }
};

// Message texts shared by several throws below.
const char* const kNotLegal = "data manipulation operation not legal on this view";
const char* const kVirtual = "virtual column not allowed here";
const char* const kNoKeyPreserved =
    "cannot delete from view without exactly one key-preserved table";

} // namespace

// viewDml_ is true only while resolveTable runs; Restore puts the earlier value back on return or
// on a throw, so a nested call leaves the outer setting unchanged.
ResolvedTable Compiler::resolveDmlTarget(const Name& name, TableAccess access) {
    struct Restore {
        bool& flag;
        bool saved;
        ~Restore() { flag = saved; }
    } restore{viewDml_, viewDml_};
    viewDml_ = true;
    return resolveTable(name, access);
}

Compiler::Updatable Compiler::updatable(const ResolvedTable& view, const std::string& alias,
                                        TableAccess access, int off) {
    // Built once: parse failures, a non-query text, a column-count mismatch, binds in the text and
    // any compile error outside the listed codes are all reported as this ORA-04063.
    const OraError broken(4063, "view \"" + view.owner + "." + view.name + "\" has errors", off);
    enterView(view.objId, off);
    bool readOnly = false, checkOption = false;
    {
        Stmt r(s_.catalog->db(), "SELECT read_only FROM orv_view WHERE obj = ?");
        r.bind(1, view.objId);
        // A view with no orv_view row is treated as writable.
        if (r.step()) readOnly = r.integer(0) != 0;
        Stmt c(s_.catalog->db(), "SELECT 1 FROM orv_con WHERE obj = ? AND type = 'V'");
        c.bind(1, view.objId);
        // Any constraint of type V on the view turns on the check option.
        checkOption = c.step();
    }
    if (readOnly) {
        // 10g answers as for a column or table it cannot change; 11.2 has a code of its own
        std::string version = s_.catalog->fact("version");
        int major = 0, minor = 0;
        // "11.2.0" gives major 11, minor 2 and so 42399; "10.2" gives 1752 for DELETE and 1733
        // otherwise; an unparsable fact leaves both at 0 and takes the older answer.
        std::sscanf(version.c_str(), "%d.%d", &major, &minor);
        if (major > 11 || (major == 11 && minor >= 2))
            throw OraError(42399, "cannot perform a DML operation on a read-only view", off);
        if (access == TableAccess::Delete) throw OraError(1752, kNoKeyPreserved, off);
        throw OraError(1733, kVirtual, off);
    }
    const std::string text = s_.catalog->viewText(view.objId);
    ast::Statement st;
    try {
        st = parseStatement(text);
    } catch (const OraError&) {
        throw broken;
    }
    if (!st.is<ast::Query>()) throw broken;
    const Select& sel = *st.as<ast::Query>().select;
    bool aggregate = sel.having != nullptr || hasAggregateOrRownum(sel.where.get());
    for (const auto& it : sel.items)
        if (hasAggregateOrRownum(it.expr.get())) aggregate = true;
    // Set operations, DISTINCT, GROUP BY, HAVING, aggregates or ROWNUM, CONNECT BY, WITH, or no
    // FROM at all make the view's rows unmappable onto single table rows.
    if (sel.next || sel.distinct || !sel.groupBy.empty() || aggregate || sel.connectBy ||
        !sel.with.empty() || sel.from.empty())
        throw OraError(1732, kNotLegal, off);
    // A join answers 1752 for DELETE and 1779 for INSERT and UPDATE.
    if (sel.from.size() != 1) {
        // no table of a join is taken as key-preserved here
        if (access == TableAccess::Delete) throw OraError(1752, kNoKeyPreserved, off);
        throw OraError(1779, "cannot modify a column which maps to a non key-preserved table", off);
    }
    const TableRef& from = sel.from[0];
    // An inline view or a collection in FROM is not a table whose rows could be changed.
    if (from.select || from.collection) throw OraError(1732, kNotLegal, off);

    // the view's query is compiled with its owner's rights, which must cover the statement
    SessionState definer = definerState(view.ownerId, view.owner);
    // The definer's view chain grows by this view before the inner compiler compiles the view text
    // under the owner's rights.
    definer.viewChain.push_back(view.objId);
    Compiler inner(definer, text);
    inner.viewDml_ = true;
    Updatable u;
    try {
        // Resolved with the same access, so the owner's right for this very operation is checked
        // at each level.
        ResolvedTable below = inner.resolveTable(from.name, access);
        if (!below.isView && (below.dictionary || below.objId == kViewTextObjId))
            throw OraError(1031, "insufficient privileges", off);
        // For a table this maps its columns directly; for a view it calls updatable again, so a
        // chain of views unfolds down to the base table.
        u = inner.dmlTarget(below, alias, access, off);
        Scope sc;
        Source src;
        src.alias = from.alias.empty() ? below.name : from.alias;
        src.tableName = below.name;
        src.owner = below.owner;
        src.sqlAlias = alias;
        src.isTable = true;
        src.objId = u.base.objId;
        // The scope's single source reads the lower level's columns, so the view's select list and
        // WHERE compile to base-table SQL.
        src.ref = &from;
        for (const auto& c : u.cols) {
            ColInfo ci;
            ci.name = c.name;
            ci.vt = c.vt;
            ci.meta = c.meta;
            ci.sqlName = c.name;
            ci.sqlOverride = c.sql;
            src.cols.push_back(std::move(ci));
        }
        sc.sources.push_back(std::move(src));
        std::vector<Updatable::Col> cols;
        for (const auto& it : sel.items) {
            const Expr& e = *it.expr;
            // A star takes every lower column in order, keeping each one's baseCol.
            if (e.kind == ExprKind::Star) {
                for (const auto& c : u.cols)
                    cols.push_back(c);
                continue;
            }
            Updatable::Col c;
            c.sql = inner.expr(e, sc, c.vt);
            // a plain column of the table below stays a column; anything else is an expression
            if (e.kind == ExprKind::Column)
                for (const auto& lc : u.cols)
                    if (lc.sql == c.sql) {
                        c.baseCol = lc.baseCol;
                        c.meta = lc.meta;
                    }
            cols.push_back(std::move(c));
        }
        // The catalogued column names replace the query's own, so select-list aliases become the
        // names statements use.
        if (cols.size() != view.columns.size()) throw broken;
        for (size_t i = 0; i < cols.size(); ++i)
            cols[i].name = view.columns[i].name;
        u.cols = std::move(cols);
        if (sel.where) {
            VType vt;
            u.where.push_back(inner.expr(*sel.where, sc, vt));
        }
        if (checkOption) u.check = u.where;
        if (!inner.binds().empty()) throw broken;
        adoptViews(inner);
    } catch (const OraError& e) {
        // Permission and not-legal errors keep their code but move to the outer statement's
        // offset; any other failure inside the view text becomes ORA-04063.
        switch (e.code()) {
        case 1031:
        case 1731:
        case 1732:
        case 1733:
        case 1752:
        case 1779:
        case 42399:
            throw OraError(e.code(), e.text(), off);
        default:
            throw broken;
        }
    }
    return u;
}

namespace {
// No check conditions means no RETURNING at all; otherwise a row for which the conjunction is
// false or NULL reaches ELSE and raises ORA-01402.
std::string checkClause(const std::vector<std::string>& check) {
    if (check.empty()) return {};
    return " RETURNING CASE WHEN " + conjunction(check) +
           " THEN 1 ELSE ora_raise('ORA-01402: view WITH CHECK OPTION where-clause violation') END";
}
} // namespace

// The table columns an INSERT through a view (or MERGE's INSERT branch) writes: the named view
// columns, or all of them when none are named (reported at allOffset).
std::vector<const ColumnRow*> Compiler::insertTargets(const Updatable& u,
                                                      const std::vector<std::string>& names,
                                                      const std::vector<int>& offsets,
                                                      int allOffset) {
    // Pointers into u.base.columns, in the order the columns are named.
    std::vector<const ColumnRow*> target;
    auto add = [&](const Updatable::Col& c, int at) {
        if (c.baseCol < 0) throw OraError(1733, kVirtual, at);
        const ColumnRow* col = &u.base.columns[size_t(c.baseCol)];
        // two view columns over one table column
        if (std::find(target.begin(), target.end(), col) != target.end())
            throw OraError(957, "duplicate column name", at);
        target.push_back(col);
    };
    // With no column list every view column is a target and any error is reported at allOffset.
    if (names.empty()) {
        for (const auto& c : u.cols)
            add(c, allOffset);
        return target;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const Updatable::Col* found = nullptr;
        // Names compare as exact strings; when two view columns share a name the later one wins.
        for (const auto& c : u.cols)
            if (c.name == names[i]) found = &c;
        if (!found) invalidIdentifier(names[i], offsets[i]);
        add(*found, offsets[i]);
    }
    return target;
}

Compiled Compiler::insertThroughView(const Insert& ins, const ResolvedTable& view) {
    const int off = ins.table.offset();
    // the check reads the new row under the table's own name; the base is the same either way
    const std::string stored = unquoted(updatable(view, "", TableAccess::Insert, off).base.storage);
    // Only this second mapping is used: its base, columns and check all read under the table's own
    // name.
    Updatable u = updatable(view, stored, TableAccess::Insert, off);
    const auto target = insertTargets(u, ins.columns, ins.columnOffsets, off);
    Compiled out = insertRows(ins, u.base, target);
    // The RETURNING check follows the INSERT text that insertRows produced.
    out.sql += checkClause(u.check);
    return out;
}

Compiled Compiler::updateThroughView(const Update& upd, const ResolvedTable& view) {
    const int off = upd.table.offset();
    // A fresh alias per statement, taken from aliasCounter_.
    const std::string alias = "t" + std::to_string(++aliasCounter_);
    Updatable u = updatable(view, alias, TableAccess::Update, off);
    // A second mapping under the table's own name serves only the check clause, while u serves SET
    // and WHERE under the alias.
    Updatable named = updatable(view, unquoted(u.base.storage), TableAccess::Update, off);
    Compiled out = dmlResult(CompiledKind::Update, u.base);
    Scope sc;
    viewScope(sc, u, view, alias, upd.alias);
    std::string sets;
    std::vector<int> seen;
    for (const auto& a : upd.sets) {
        const Updatable::Col* c = nullptr;
        for (const auto& col : u.cols)
            if (col.name == a.column) c = &col;
        if (!c) invalidIdentifier(a.column, a.offset);
        // A read-through column is required, and each base column may be set once, even when two
        // view columns map onto it.
        if (c->baseCol < 0) throw OraError(1733, kVirtual, a.offset);
        if (std::find(seen.begin(), seen.end(), c->baseCol) != seen.end())
            throw OraError(957, "duplicate column name", a.offset);
        seen.push_back(c->baseCol);
        const ColumnRow& base = u.base.columns[size_t(c->baseCol)];
        VType vt;
        std::string x = expr(*a.value, sc, vt);
        // The view-qualified column name handed to convertForColumn along with the value.
        std::string q = "\"" + view.owner + "\".\"" + view.name + "\".\"" + c->name + "\"";
        sets += (sets.empty() ? "" : ", ") + quoteIdent(base.name) + " = " +
                convertForColumn(x, vt, base, q, a.value->offset);
    }
    out.sql = "UPDATE " + u.base.storage + " AS " + quoteIdent(alias) + " SET " + sets +
              " WHERE ora_alive()";
    // The view's conditions keep the UPDATE to rows the view shows.
    if (!u.where.empty()) out.sql += " AND " + conjunction(u.where);
    if (upd.where) {
        VType vt;
        out.sql += " AND " + expr(*upd.where, sc, vt);
    }
    out.sql += checkClause(named.check);
    return out;
}

// A DELETE adds no row, so it carries no check clause.
Compiled Compiler::deleteThroughView(const Delete& del, const ResolvedTable& view) {
    const int off = del.table.offset();
    const std::string alias = "t" + std::to_string(++aliasCounter_);
    Updatable u = updatable(view, alias, TableAccess::Delete, off);
    Compiled out = dmlResult(CompiledKind::Delete, u.base);
    Scope sc;
    viewScope(sc, u, view, alias, del.alias);
    out.sql = "DELETE FROM " + u.base.storage + " AS " + quoteIdent(alias) + " WHERE ora_alive()";
    if (!u.where.empty()) out.sql += " AND " + conjunction(u.where);
    if (del.where) {
        VType vt;
        out.sql += " AND " + expr(*del.where, sc, vt);
    }
    return out;
}

} // namespace orv::engine

namespace orv::engine {

// A table as a statement's target, in the same terms as a view over it.
Compiler::Updatable Compiler::dmlTarget(const ResolvedTable& t, const std::string& alias,
                                        TableAccess access, int offset) {
    // A view unfolds through updatable; a table maps onto itself.
    if (t.isView) return updatable(t, alias, access, offset);
    Updatable u;
    u.base = t;
    for (size_t i = 0; i < t.columns.size(); ++i) {
        Updatable::Col c;
        c.name = t.columns[i].name;
        // Each column reads as the quoted alias followed by its quoted name, and its baseCol is
        // its own index, so every table column is writable.
        c.sql = quoteIdent(alias) + "." + quoteIdent(c.name);
        c.vt = typeOf(t.columns[i].type);
        c.meta = columnMeta(t.columns[i]);
        c.baseCol = int(i);
        u.cols.push_back(std::move(c));
    }
    return u;
}

// MERGE runs as an UPDATE of the matched rows followed by an INSERT of the source rows that
// match none (the ON columns cannot change, so the INSERT sees the same matches) and then the
// DELETE of updated rows that DELETE WHERE names.
Compiled Compiler::mergeStatement(const Merge& m) {
    const int off = m.table.offset();
    ResolvedTable t;
    // Each branch present resolves the target for its own access; with both, the second resolve
    // overwrites t with the same object and checks the insert right too.
    if (m.matched) t = resolveDmlTarget(m.table, TableAccess::Update);
    if (m.notMatched) t = resolveDmlTarget(m.table, TableAccess::Insert);
    const TableAccess access = m.matched ? TableAccess::Update : TableAccess::Insert;
    const std::string ta = "t" + std::to_string(++aliasCounter_);
    Updatable u = dmlTarget(t, ta, access, off);
    // through a view its owner needs the right for the other branch too
    if (t.isView && m.matched && m.notMatched) updatable(t, ta, TableAccess::Insert, off);
    const std::string check =
        checkClause(dmlTarget(t, unquoted(u.base.storage), access, off).check);
    const std::string filters = u.where.empty() ? "" : " AND " + conjunction(u.where);
    Compiled out = dmlResult(CompiledKind::Merge, u.base);

    Scope sc;
    // The source is sources[0] and the target view sources[1]; srcFrom is the source's FROM text
    // with its alias.
    addSource(sc, m.source, nullptr);
    viewScope(sc, u, t, ta, m.alias);
    const std::string srcFrom = sc.sources[0].fromSql + " AS " + quoteIdent(sc.sources[0].sqlAlias);
    VType vt;
    const std::string on = expr(*m.on, sc, vt);
    const std::string shownTarget = m.alias.empty() ? t.name : m.alias;

    std::vector<Compiled::Step> statements;
    if (m.matched) {
        std::string sets, setValues;
        std::vector<std::string> setColumns;
        std::vector<int> seen;
        for (const auto& a : m.sets) {
            const Updatable::Col* c = nullptr;
            for (const auto& col : u.cols)
                if (col.name == a.column) c = &col;
            if (!c) invalidIdentifier(a.column, a.offset);
            if (c->baseCol < 0) throw OraError(1733, kVirtual, a.offset);
            // A SET column is refused when its compiled SQL appears in the compiled ON text, e.g.
            // ON (t.empno = s.empno) with SET empno = … raises 38104.
            if (on.find(c->sql) != std::string::npos)
                throw OraError(38104,
                               "Columns referenced in the ON Clause cannot be updated: \"" +
                                   shownTarget + "\".\"" + c->name + "\"",
                               a.offset);
            if (std::find(seen.begin(), seen.end(), c->baseCol) != seen.end())
                throw OraError(957, "duplicate column name", a.offset);
            seen.push_back(c->baseCol);
            const ColumnRow& base = u.base.columns[size_t(c->baseCol)];
            std::string x = expr(*a.value, sc, vt);
            std::string q = "\"" + t.owner + "\".\"" + t.name + "\".\"" + c->name + "\"";
            const std::string value = convertForColumn(x, vt, base, q, a.value->offset);
            sets += (sets.empty() ? "" : ", ") + quoteIdent(base.name) + " = " + value;
            // The same converted values, in SET order, feed the companion row query.
            setValues += (setValues.empty() ? "" : ", ") + value;
            setColumns.push_back(base.name);
        }
        // a target row that more than one source row matches has no one new value
        Scope again;
        addSource(again, m.source, nullptr);
        // A second scope built the same way compiles ON afresh for the counting subquery.
        viewScope(again, u, t, ta, m.alias);
        // Two source rows matching one target row make the count 2, and the UPDATE raises
        // ORA-30926 on that row.
        const std::string stable =
            "CASE WHEN (SELECT count(*) FROM " + again.sources[0].fromSql + " AS " +
            quoteIdent(again.sources[0].sqlAlias) + " WHERE " + expr(*m.on, again, vt) +
            ") > 1 THEN ora_raise('ORA-30926: unable to get a stable set of rows in the source "
            "tables') ELSE 1 END";
        const std::string updateWhere =
            m.updateWhere ? " AND " + expr(*m.updateWhere, sc, vt) : std::string();
        std::string upd = "UPDATE " + u.base.storage + " AS " + quoteIdent(ta) + " SET " + sets +
                          " FROM " + srcFrom + " WHERE ora_alive() AND (" + on + ")" + filters +
                          updateWhere;
        // The stability test joins the WHERE last, then the check clause follows as RETURNING.
        Compiled::Step step{CompiledKind::Update, upd + " AND " + stable + check, {}};
        step.rows.rowid = true;
        // Lists each row the UPDATE will touch: its rowid and the new values, under the column
        // names in setColumns.
        step.rows.sql = "SELECT " + quoteIdent(ta) + ".rowid, " + setValues + " FROM " +
                        u.base.storage + " AS " + quoteIdent(ta) + ", " + srcFrom +
                        " WHERE ora_alive() AND (" + on + ")" + filters + updateWhere;
        step.rows.columns = setColumns;
        statements.push_back(std::move(step));
    }
    if (m.notMatched) {
        // Without a column list every view column is a target, and errors point at the VALUES
        // clause.
        const auto target = insertTargets(u, m.columns, m.columnOffsets, m.valuesOffset);
        // Fewer values than targets is 947 at the last value; more is 913 at the first extra one.
        if (m.values.size() < target.size())
            throw OraError(947, "not enough values", m.values.back()->offset);
        if (m.values.size() > target.size())
            throw OraError(913, "too many values", m.values[target.size()]->offset);
        // the values see the source row only
        Scope only;
        // Only the source is in scope, so target columns cannot be named in VALUES.
        only.sources.push_back(sc.sources[0]);
        std::string cols, vals;
        std::vector<std::string> names;
        for (size_t i = 0; i < target.size(); ++i) {
            const ColumnRow& c = *target[i];
            std::string x = expr(*m.values[i], only, vt);
            std::string q = "\"" + u.base.owner + "\".\"" + u.base.name + "\".\"" + c.name + "\"";
            cols += (cols.empty() ? "" : ", ") + quoteIdent(c.name);
            names.push_back(c.name);
            vals += (vals.empty() ? "" : ", ") + convertForColumn(x, vt, c, q, m.values[i]->offset);
        }
        // Each table column with a default that is not a target gets that default, parsed from its
        // text and compiled with no statement offset (-1).
        for (const auto& c : u.base.columns) {
            if (c.defaultSql.empty() || std::find(target.begin(), target.end(), &c) != target.end())
                continue;
            auto e = parseExpression(c.defaultSql);
            VType dt;
            std::string x = columnExpression(*e, nullptr, &dt);
            std::string q = "\"" + u.base.owner + "\".\"" + u.base.name + "\".\"" + c.name + "\"";
            cols += ", " + quoteIdent(c.name);
            names.push_back(c.name);
            vals += ", " + convertForColumn(x, dt, c, q, -1);
        }
        // Only source rows with no matching target row, through the view's conditions, are
        // inserted.
        std::string rows = "SELECT " + vals + " FROM " + srcFrom +
                           " WHERE ora_alive() AND NOT EXISTS (SELECT 1 FROM " + u.base.storage +
                           " AS " + quoteIdent(ta) + " WHERE (" + on + ")" + filters + ")";
        if (m.insertWhere) rows += " AND " + expr(*m.insertWhere, only, vt);
        Compiled::Step step{CompiledKind::Insert,
                            "INSERT INTO " + u.base.storage + " (" + cols + ") " + rows + check,
                            {}};
        step.rows.sql = rows;
        step.rows.columns = std::move(names);
        statements.push_back(std::move(step));
    }
    if (m.deleteWhere) {
        // the updated rows that now meet the condition go; rows the INSERT just added do not
        // count (they take the rowids after the largest one there was: changes() of them)
        std::string matchedNow = "SELECT 1 FROM " + srcFrom + " WHERE (" + on + ")";
        if (m.updateWhere) matchedNow += " AND " + expr(*m.updateWhere, sc, vt);
        matchedNow += " AND " + expr(*m.deleteWhere, sc, vt);
        std::string del = "DELETE FROM " + u.base.storage + " AS " + quoteIdent(ta) +
                          " WHERE ora_alive()" + filters + " AND EXISTS (" + matchedNow + ")";
        // If the table's largest rowid is 10 after the INSERT added 3 rows, only rows with rowid
        // up to 7 may be deleted.
        if (m.notMatched)
            del += " AND " + quoteIdent(ta) + ".rowid <= (SELECT max(rowid) FROM " +
                   u.base.storage + ") - changes()";
        statements.push_back({CompiledKind::Delete, del, {}});
    }
    // The steps run in the order built (UPDATE, INSERT, DELETE): the first becomes the compiled
    // statement itself and the rest follow in then.
    out.sql = statements[0].sql;
    out.firstStep = statements[0].kind;
    out.firstRows = statements[0].rows;
    out.then.assign(statements.begin() + 1, statements.end());
    return out;
}

} // namespace orv::engine
