// ROLLUP, CUBE and GROUPING SETS: a block with several grouping sets is read as one member per
// set, each grouping by its set alone, put together with UNION ALL. In a member the grouping
// expressions outside its set read as NULL wherever the grouped rows are shown (select list,
// HAVING, sort keys) but not inside aggregates, which still read the rows; GROUPING(),
// GROUPING_ID() and GROUP_ID() are constants of the member.
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"

#include <algorithm>
#include <cstdlib>

namespace orv::engine {

using namespace ast;

void Compiler::groupingSql(Grouping& g) {
    if (g.sql.size() == g.sel->groupBy.size()) return;
    const bool active = g.active;
    g.active = false;
    g.sql.clear();
    for (const auto& x : g.sel->groupBy) {
        VType vt;
        g.sql.push_back(expr(*x, *g.sc, vt));
    }
    g.active = active;
}

std::string Compiler::nullGrouped(std::string sql) const {
    const Grouping& g = *grouping_;
    if (g.suspended || !g.set) return sql;
    for (size_t k = 0; k < g.sql.size(); ++k)
        if (g.nulled[k] && g.sql[k] == sql) return "NULL";
    return sql;
}

// GROUPING(x): 1 in a row where x is one of the expressions grouped over (its NULL stands for
// all values), else 0. GROUPING_ID(a, b, ...): those bits, a's the highest. GROUP_ID(): which
// repeat of the same grouping set the row comes from.
std::string Compiler::groupingCall(const Expr& e, Scope& sc, VType& t) {
    t = VType::Number;
    const std::string& f = e.text;
    if (e.over || e.keep || e.distinct || e.starArg)
        throw OraError(936, "missing expression", e.offset);
    if (!grouping_)
        throw OraError(30481, "GROUPING function only supported with GROUP BY CUBE or ROLLUP",
                       e.offset);
    Grouping& g = *grouping_;
    if (f == "GROUP_ID") {
        if (!e.args.empty()) throw OraError(939, "too many arguments for function", e.offset);
        return std::to_string(g.groupId);
    }
    if (e.args.empty()) throw OraError(938, "not enough arguments for function", e.offset);
    if (f == "GROUPING" && e.args.size() > 1)
        throw OraError(939, "too many arguments for function", e.offset);
    groupingSql(g);
    long long id = 0;
    const bool active = g.active;
    g.active = false;
    for (const auto& a : e.args) {
        VType vt;
        const std::string sql = expr(*a, sc, vt);
        const auto it = std::find(g.sql.begin(), g.sql.end(), sql);
        if (it == g.sql.end()) {
            g.active = active;
            throw OraError(979, "not a GROUP BY expression", a->offset);
        }
        id = id * 2 + (g.set && g.nulled[size_t(it - g.sql.begin())] ? 1 : 0);
    }
    g.active = active;
    return std::to_string(id);
}

std::string Compiler::groupingSetsBlock(const Select& sel, Scope* parent,
                                        std::vector<OutColumn>* out,
                                        std::vector<std::string>* headingsOut, bool withOrder) {
    // what the whole sorts by: columns of the list by position or alias, other expressions as
    // hidden columns of every member; with no ORDER BY, the order ROLLUP's rows come in (each
    // group's rows, then its total)
    std::vector<const Expr*> hidden;
    std::vector<int> hiddenGrouping;
    struct Key {
        int visible = -1;
        int hidden = -1;
        const OrderItem* item = nullptr;
    };
    std::vector<Key> order;
    if (withOrder) {
        for (const auto& oi : sel.orderBy) {
            const Expr& x = *oi.expr;
            Key k;
            k.item = &oi;
            if (x.kind == ExprKind::Number) {
                const int pos = std::atoi(x.text.c_str());
                if (pos < 1 || pos > int(sel.items.size()) || x.text.find('.') != std::string::npos)
                    throw OraError(1785,
                                   "ORDER BY item must be the number of a SELECT-list expression",
                                   x.offset);
                k.visible = pos;
            } else if (x.kind == ExprKind::Column && x.name.parts.size() == 1) {
                for (size_t i = 0; i < sel.items.size() && k.visible < 0; ++i)
                    if (sel.items[i].hasAlias && sel.items[i].alias == x.name.parts[0])
                        k.visible = int(i) + 1;
            }
            if (k.visible < 0) {
                k.hidden = int(hidden.size());
                hidden.push_back(&x);
                hiddenGrouping.push_back(-1);
            }
            order.push_back(k);
        }
        if (sel.orderBy.empty() && !sel.distinct)
            for (size_t i = 0; i < sel.groupBy.size(); ++i) {
                hidden.push_back(nullptr);
                hiddenGrouping.push_back(int(i));
                hidden.push_back(sel.groupBy[i].get());
                hiddenGrouping.push_back(-1);
            }
    }
    std::vector<std::string> parts, ops, headings;
    std::vector<OutColumn> first;
    std::vector<VType> hiddenTypes;
    for (size_t m = 0; m < sel.groupingSets.size(); ++m) {
        const auto& set = sel.groupingSets[m];
        Grouping g;
        g.sel = &sel;
        g.set = &set;
        g.nulled.assign(sel.groupBy.size(), true);
        for (size_t k : set)
            g.nulled[k] = false;
        for (size_t p = 0; p < m; ++p)
            if (sel.groupingSets[p] == set) ++g.groupId;
        g.hidden = hidden;
        g.hiddenGrouping = hiddenGrouping;
        struct Restore {
            Grouping*& slot;
            Grouping* saved;
            ~Restore() { slot = saved; }
        } restore{grouping_, grouping_};
        grouping_ = &g;
        std::vector<OutColumn> cols;
        parts.push_back(compileBlock(sel, parent, &cols, m == 0 ? &headings : nullptr, false));
        if (m == 0) {
            first = cols;
            hiddenTypes = g.hiddenTypes;
        }
        if (m) ops.push_back("UNION ALL");
    }
    std::string list;
    for (size_t i = 1; i <= first.size(); ++i)
        list += (i > 1 ? ", c" : "c") + std::to_string(i);
    std::string sql = std::string("SELECT ") + (sel.distinct ? "DISTINCT " : "") + list +
                      " FROM (" + compoundSql(parts, ops) + ")";
    std::string o;
    const size_t n = first.size();
    if (!order.empty()) {
        for (const Key& k : order) {
            const OrderItem& oi = *k.item;
            const int pos = k.visible > 0 ? k.visible : int(n) + 1 + k.hidden;
            const bool nullsFirst = oi.nulls == 1 || (oi.nulls == 0 && oi.desc);
            std::string key = "c" + std::to_string(pos);
            const VType vt = k.visible > 0 ? first[size_t(pos - 1)].vt
                             : size_t(k.hidden) < hiddenTypes.size() ? hiddenTypes[size_t(k.hidden)]
                                                                     : VType::Unknown;
            if (vt == VType::Number) key = "ora_nkey(" + key + ")"; // long numbers sort by value
            o += (o.empty() ? "" : ", ") + key + (oi.desc ? " DESC" : "") +
                 (nullsFirst ? " NULLS FIRST" : " NULLS LAST");
        }
    } else {
        for (size_t h = 0; h < hidden.size(); ++h)
            o += (o.empty() ? "" : ", ") +
                 (h < hiddenTypes.size() && hiddenTypes[h] == VType::Number
                      ? "ora_nkey(c" + std::to_string(n + 1 + h) + ")"
                      : "c" + std::to_string(n + 1 + h)) +
                 " NULLS LAST";
    }
    if (!o.empty()) sql += " ORDER BY " + o;
    if (out) *out = first;
    if (headingsOut) *headingsOut = headings;
    return sql;
}

} // namespace orv::engine
