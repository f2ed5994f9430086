// ROWNUM: conditions on it in WHERE become a LIMIT; when the block also groups, sorts or
// removes duplicates, the joined rows are numbered first in an inner query (ROWNUM numbers
// rows before those steps). The WHERE split also moves (+) conditions to their tables.
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"

#include <algorithm>

namespace orv::engine {

using namespace ast;

void Compiler::splitWhere(Block& b) {
    auto& sc = b.sc;
    std::vector<const Expr*> conds;
    conjuncts(b.sel.where.get(), conds);
    auto addLimit = [&](const std::string& lim) {
        b.limit = b.limit.empty() ? lim : "min(" + b.limit + ", " + lim + ")";
    };
    for (const Expr* c : conds) {
        // a join under CONNECT BY was applied before the walk
        if (std::find(b.joinConds.begin(), b.joinConds.end(), c) != b.joinConds.end()) continue;
        const bool cmp = c->kind == ExprKind::Binary && c->args.size() == 2;
        const std::string op = cmp ? c->text : "";
        if ((op == "<=" || op == "<" || op == "=") && isRownum(c->args[0].get()) &&
            !mentionsRownum(c->args[1].get())) {
            VType vt;
            std::string n = expr(*c->args[1], sc, vt);
            std::string lim = op == "<" ? "(ora_num(" + n + ") - 1)" : "ora_num(" + n + ")";
            if (op == "=") lim = "(CASE WHEN ora_num(" + n + ") = 1 THEN 1 ELSE 0 END)";
            addLimit(lim);
            continue;
        }
        if ((op == ">=" || op == ">") && isRownum(c->args[1].get()) &&
            !mentionsRownum(c->args[0].get())) {
            VType vt;
            std::string n = expr(*c->args[0], sc, vt);
            addLimit(op == ">" ? "(ora_num(" + n + ") - 1)" : "ora_num(" + n + ")");
            continue;
        }
        if ((op == ">=" || op == ">") && isRownum(c->args[0].get()) &&
            !mentionsRownum(c->args[1].get())) {
            // the first row would have to pass for any to be numbered: all or nothing
            VType vt;
            std::string n = expr(*c->args[1], sc, vt);
            addLimit("(CASE WHEN ora_num(" + n + ") " + (op == ">" ? "<" : "<=") +
                     " 1 THEN 9223372036854775807 ELSE 0 END)");
            continue;
        }
        if (mentionsRownum(c)) unsupported(c->offset);
        std::vector<const Expr*> oc;
        outerColumns(c, oc);
        if (!oc.empty()) {
            // a (+) under OR or IN would join differently per row: Oracle refuses it
            bool mixed = false;
            eachNode(c, [&](const Expr& x) {
                if ((x.kind == ExprKind::Binary && x.text == "OR") || x.kind == ExprKind::InList ||
                    x.kind == ExprKind::InSelect)
                    mixed = true;
            });
            if (mixed)
                throw OraError(1719, "outer join operator (+) not allowed in operand of OR or IN",
                               oc[0]->offset);
            if (b.ansi)
                throw OraError(25156, "old style outer join (+) cannot be used with ANSI joins",
                               oc[0]->offset);
            int src = -1;
            for (const Expr* col : oc) {
                int s = sourceOfOuterColumn(*col, sc);
                if (src >= 0 && s != src)
                    throw OraError(1468, "a predicate may reference only one outer-joined table",
                                   col->offset);
                src = s;
            }
            sc.sources[size_t(src)].outer = true;
            sc.sources[size_t(src)].onConds.push_back(c);
            continue;
        }
        b.whereConds.push_back(c);
    }
}

// The limit goes into an inner query over the FROM and WHERE, whose columns the rest of the
// block then reads.
void Compiler::numberRowsFirst(Block& b) {
    auto& sc = b.sc;
    const std::string w = quoteIdent("orv_rl");
    std::vector<std::string> where;
    for (const Expr* c : b.whereConds) {
        VType vt;
        where.push_back(expr(*c, sc, vt));
    }
    std::string inner;
    for (auto& src : sc.sources) {
        const std::string a = quoteIdent(src.sqlAlias);
        for (auto& c : src.cols) {
            const std::string as = quoteIdent(src.sqlAlias + "$" + c.sqlName);
            inner += (inner.empty() ? "" : ", ") +
                     (c.sqlOverride.empty() ? a + "." + quoteIdent(c.sqlName) : c.sqlOverride) +
                     " AS " + as;
            c.sqlOverride = w + "." + as;
        }
        if (src.isTable) {
            const std::string as = quoteIdent(src.sqlAlias + "$rowid");
            inner += ", " + src.rowidOf() + " AS " + as;
            src.rowidSql = w + "." + as;
        }
    }
    inner += std::string(inner.empty() ? "" : ", ") + "row_number() OVER () AS orv_rownum";
    b.from = "(SELECT " + inner + " FROM " + b.from +
             (where.empty() ? "" : " WHERE " + joinTerms(where, "AND")) + " LIMIT max(" + b.limit +
             ", 0)) AS " + w;
    b.whereConds.clear();
    b.limit.clear();
    sc.rownumSql = w + ".orv_rownum";
    selectList(b);
}

} // namespace orv::engine
