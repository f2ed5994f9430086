// Nested aggregates: SELECT max(avg(sal)) FROM emp GROUP BY deptno applies the inner aggregates
// per group and the outer ones over those groups' values, as one row. The block selects the
// groups' values (i1, i2 ...) and the outer aggregates read them (select.cpp).
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"

namespace orv::engine {

using namespace ast;

namespace {

bool isPlainAggregate(const Expr& e) {
    return e.kind == ExprKind::Func && !e.over && isAggregateName(e.text);
}

// The aggregates directly inside `outer`'s arguments (not inside subqueries).
void innerAggregates(const Expr& outer, std::vector<const Expr*>& found) {
    std::vector<const Expr*> todo;
    for (const auto& a : outer.args)
        if (a) todo.push_back(a.get());
    while (!todo.empty()) {
        const Expr* e = todo.back();
        todo.pop_back();
        if (isPlainAggregate(*e)) {
            found.push_back(e);
            continue;
        }
        for (const auto& a : e->args)
            if (a) todo.push_back(a.get());
    }
}

} // namespace

bool Compiler::nestedAggregates(Block& b) {
    bool nested = false;
    for (const auto& it : b.sel.items)
        if (it.expr->kind != ExprKind::Star)
            eachNode(it.expr.get(), [&](const Expr& e) {
                if (nested || !isPlainAggregate(e)) return;
                std::vector<const Expr*> inner;
                innerAggregates(e, inner);
                if (!inner.empty()) nested = true;
            });
    if (nested && b.sel.groupBy.empty()) {
        int off = b.sel.offset;
        for (const auto& it : b.sel.items)
            if (it.expr->kind != ExprKind::Star && hasAggregate(it.expr.get())) {
                off = aggregateOffset(*it.expr);
                break;
            }
        throw OraError(978, "nested group function without GROUP BY", off);
    }
    return nested;
}

// The select list of the groups' values; the inner aggregates read as those columns from then.
std::string Compiler::nestedAggregateBlock(Block& b) {
    const Select& sel = b.sel;
    // every item is a constant or aggregates of aggregates; the inner ones are the groups' values
    std::vector<const Expr*> inner;
    for (const auto& it : sel.items) {
        if (it.expr->kind == ExprKind::Star)
            throw OraError(937, "not a single-group group function", it.expr->offset);
        std::vector<const Expr*> todo{it.expr.get()};
        while (!todo.empty()) {
            const Expr* e = todo.back();
            todo.pop_back();
            if (isPlainAggregate(*e)) {
                const size_t before = inner.size();
                innerAggregates(*e, inner);
                if (inner.size() == before)
                    throw OraError(937, "not a single-group group function", e->offset);
                for (size_t k = before; k < inner.size(); ++k) {
                    std::vector<const Expr*> deeper;
                    innerAggregates(*inner[k], deeper);
                    if (!deeper.empty())
                        throw OraError(935, "group function is nested too deeply",
                                       deeper.front()->offset);
                }
                continue;
            }
            if (e->kind == ExprKind::Column && !isRownum(e))
                throw OraError(937, "not a single-group group function", e->offset);
            for (const auto& a : e->args)
                if (a) todo.push_back(a.get());
        }
    }
    std::string innerList;
    for (size_t k = 0; k < inner.size(); ++k) {
        VType vt;
        const std::string x = expr(*inner[k], b.sc, vt);
        const std::string name = "i" + std::to_string(k + 1);
        innerList += (k ? ", " : "") + x + " AS " + name;
        replaced_[inner[k]] = {name, vt};
    }
    return innerList;
}

} // namespace orv::engine
