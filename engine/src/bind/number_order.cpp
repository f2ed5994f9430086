// Sorting numbers. SQLite orders the INTEGER and REAL forms of NUMBER by value but puts every
// blob (a number of more than 15 digits) after them, so a sort or MIN/MAX that may meet one
// goes through ora_nkey, whose blobs order as the numbers do. A column keeps its plain form
// (and an index can serve the sort) while it cannot hold a long number: NUMBER(p) of up to 15
// digits, or a column of a table none was ever written to (orv_numlong); the statement notes
// those tables and is compiled again when one of them gets a long number.
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"

namespace orv::engine {

using ast::Expr;
using ast::ExprKind;

bool Compiler::tableHoldsLongNumbers(int objId) {
    auto it = longNumberTables_.find(objId);
    if (it == longNumberTables_.end())
        it = longNumberTables_.emplace(objId, s_.catalog->holdsLongNumbers(objId)).first;
    return it->second;
}

// Whether the value's plain storage form sorts as the number does: a constant, a count, a
// short NUMBER(p) column, or a column of a table that never held a long number.
bool Compiler::plainSortable(const Expr* x, const std::string& sql, Scope& sc) {
    if (x) {
        switch (x->kind) {
        case ExprKind::Number:
        case ExprKind::String:
        case ExprKind::Bind:
            return true; // one value for every row
        case ExprKind::Func:
            return x->text == "COUNT" && !x->over;
        case ExprKind::Column: {
            const auto& p = x->name.parts;
            if (p.size() == 1 && (p[0] == "ROWNUM" || p[0] == "LEVEL")) return true;
            break;
        }
        default:
            return false;
        }
    }
    for (Scope* s = &sc; s; s = s->parent)
        for (const auto& src : s->sources) {
            if (!src.isTable || src.objId < 0) continue;
            for (const auto& c : src.cols) {
                if (!c.sqlOverride.empty() || c.vt != VType::Number) continue;
                const std::string plain = src.sqlAlias.empty()
                                              ? quoteIdent(c.sqlName)
                                              : quoteIdent(src.sqlAlias) + "." + quoteIdent(c.sqlName);
                if (plain != sql) continue;
                if (c.meta.precision > 0 && c.meta.precision <= 15) return true;
                if (tableHoldsLongNumbers(src.objId)) return false;
                plainNumberTables_.insert(src.objId);
                return true;
            }
        }
    return false;
}

std::string Compiler::sortKey(const Expr* x, const std::string& sql, VType vt, Scope& sc) {
    if (vt != VType::Number || plainSortable(x, sql, sc)) return sql;
    return "ora_nkey(" + sql + ")";
}

} // namespace orv::engine
