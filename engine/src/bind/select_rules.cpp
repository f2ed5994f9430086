// What a block may show and sort by. Once a block groups (GROUP BY, HAVING or an aggregate in its
// select list), every column of its own tables that it shows, tests in HAVING or sorts by must sit
// inside an aggregate or be one of the GROUP BY expressions (SQLite would return an arbitrary row's
// value); a DISTINCT block sorts only by what it selects.
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"

#include <algorithm>

namespace orv::engine {

using namespace ast;

namespace {

// Expressions this large are pasted, not written; checking them costs more than it finds.
constexpr size_t kMaxCheckedNodes = 2000;

// Walks every node once, so checking a tree against kMaxCheckedNodes costs as much as the walk
// itself.
size_t nodeCount(const Expr& e) {
    size_t n = 0;
    eachNode(&e, [&](const Expr&) { ++n; });
    return n;
}

// True when the compiled SQL reads a table of this block: it starts with one of the quoted alias
// prefixes (such as the alias followed by a dot), or it equals a column's or rowid's override text
// exactly. A column of an enclosing query compiles to other text and is not local.
bool isLocal(const std::string& sql, const std::vector<std::string>& prefixes,
             const std::vector<std::string>& overrides) {
    for (const auto& p : prefixes)
        if (sql.compare(0, p.size(), p) == 0) return true;
    return std::find(overrides.begin(), overrides.end(), sql) != overrides.end();
}

} // namespace

void Compiler::checkGrouping(Block& b) {
    const Select& sel = b.sel;
    // A block that neither groups nor aggregates may show any column.
    if (!b.aggregate && sel.groupBy.empty() && !sel.having) return;
    std::vector<std::string> grouped;
    for (const auto& g : sel.groupBy) {
        // One oversized GROUP BY expression abandons the whole check, because a partial list of
        // grouped expressions would reject columns that are in fact grouped.
        if (nodeCount(*g) > kMaxCheckedNodes) return;
        VType vt;
        // Grouping expressions are kept as compiled SQL, so two spellings that compile to the same
        // text (deptno and e.deptno) count as one.
        grouped.push_back(expr(*g, b.sc, vt));
    }
    const bool groupByGiven = !sel.groupBy.empty();
    // With GROUP BY a stray column is ORA-00979; without it (SELECT ename, count(*) FROM emp) it
    // is ORA-00937.
    for (const auto& it : sel.items)
        if (it.expr->kind != ExprKind::Star)
            checkGrouped(*it.expr, b, grouped, groupByGiven ? 979 : 937,
                         groupByGiven ? "not a GROUP BY expression"
                                      : "not a single-group group function");
    if (sel.having) checkGrouped(*sel.having, b, grouped, 979, "not a GROUP BY expression");
    for (const auto& oi : sel.orderBy) {
        const Expr& x = *oi.expr;
        if (x.kind == ExprKind::Number) continue; // a position in the select list
        // An ORDER BY naming a select-list alias sorts by an item that was already checked above.
        if (x.kind == ExprKind::Column && x.name.parts.size() == 1 &&
            std::any_of(sel.items.begin(), sel.items.end(), [&](const SelectItem& it) {
                return it.hasAlias && it.alias == x.name.parts[0];
            }))
            continue;
        checkGrouped(x, b, grouped, 979, "not a GROUP BY expression");
    }
}

void Compiler::checkDistinctOrder(Block& b) {
    const Select& sel = b.sel;
    if (!sel.distinct || sel.orderBy.empty()) return;
    std::vector<std::string> shown;
    for (const auto& it : sel.items) {
        // A star item or an oversized item leaves the list of shown expressions incomplete, so the
        // whole check is dropped rather than risk a false ORA-01791.
        if (it.expr->kind == ExprKind::Star || nodeCount(*it.expr) > kMaxCheckedNodes) return;
        VType vt;
        shown.push_back(expr(*it.expr, b.sc, vt));
    }
    for (const auto& oi : sel.orderBy) {
        const Expr& x = *oi.expr;
        // Unlike an oversized item, an oversized ORDER BY term only skips itself.
        if (x.kind == ExprKind::Number || nodeCount(x) > kMaxCheckedNodes) continue;
        if (x.kind == ExprKind::Column && x.name.parts.size() == 1 &&
            std::any_of(sel.items.begin(), sel.items.end(), [&](const SelectItem& it) {
                return it.hasAlias && it.alias == x.name.parts[0];
            }))
            continue;
        VType vt;
        // Compared as compiled SQL: SELECT DISTINCT ename FROM emp ORDER BY sal finds no item
        // compiling to the sal text and raises 1791.
        if (std::find(shown.begin(), shown.end(), expr(x, b.sc, vt)) == shown.end())
            throw OraError(1791, "not a SELECTed expression", x.offset);
    }
}

void Compiler::checkGrouped(const Expr& root, Block& b, const std::vector<std::string>& grouped,
                            int code, const char* text) {
    if (nodeCount(root) > kMaxCheckedNodes) return;
    std::vector<std::string> prefixes, overrides;
    for (const auto& src : b.sc.sources) {
        prefixes.push_back(quoteIdent(src.sqlAlias) + ".");
        if (!src.rowidSql.empty()) overrides.push_back(src.rowidSql);
        for (const auto& c : src.cols)
            if (!c.sqlOverride.empty()) overrides.push_back(c.sqlOverride);
    }
    auto isGrouped = [&](const Expr& e) {
        // Without GROUP BY nothing counts as grouped, so only aggregates and outer columns pass.
        if (grouped.empty()) return false;
        VType vt;
        const std::string sql = expr(e, b.sc, vt);
        return std::find(grouped.begin(), grouped.end(), sql) != grouped.end();
    };
    std::vector<const Expr*> todo{&root};
    while (!todo.empty()) {
        const Expr& e = *todo.back();
        todo.pop_back();
        switch (e.kind) {
        case ExprKind::Null:
        case ExprKind::Number:
        case ExprKind::String:
        case ExprKind::Bind:
        case ExprKind::Star:
        case ExprKind::Exists:
        case ExprKind::Subquery:
            continue;
        case ExprKind::Func:
            // The arguments of a plain aggregate are not checked; an analytic one (with OVER)
            // falls through and its arguments are walked.
            if (!e.over && isAggregateName(e.text)) continue;
            break;
        case ExprKind::Column: {
            if (isGrouped(e)) continue;
            VType vt;
            // A column that is neither grouped nor local is an outer reference and passes, as a
            // constant would.
            if (isLocal(expr(e, b.sc, vt), prefixes, overrides))
                throw OraError(code, text, e.offset);
            continue;
        }
        default:
            break;
        }
        // A whole composite expression may match GROUP BY: with GROUP BY sal * 12, SELECT sal * 12
        // passes here before sal alone is reached.
        if (isGrouped(e)) continue;
        for (const auto& a : e.args)
            if (a) todo.push_back(a.get());
    }
}

} // namespace orv::engine
