// Analytic functions: name (...) OVER ([PARTITION BY ...] [ORDER BY ... [frame]]), compiled to
// SQLite's window functions. NULLs sort as in Oracle's ORDER BY (last when ascending); the frame
// defaults are the same in both (RANGE UNBOUNDED PRECEDING to CURRENT ROW with an ORDER BY).
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"

#include "runtime/builtins.h"

#include <cstring>

namespace orv::engine {

using namespace ast;

namespace {

enum class Result { Number, FirstArg };

struct Analytic {
    const char* name;
    int minArgs, maxArgs;
    bool needsOrder;   // ORA-30485 without ORDER BY in the window
    bool frameAllowed; // takes ROWS/RANGE
    Result result;
    const char* sqlName;
};

// The functions that exist only as analytics; aggregates (SUM, COUNT ...) take OVER too.
const Analytic kAnalytics[] = {
    {"ROW_NUMBER", 0, 0, true, false, Result::Number, "row_number"},
    {"RANK", 0, 0, true, false, Result::Number, "rank"},
    {"DENSE_RANK", 0, 0, true, false, Result::Number, "dense_rank"},
    {"PERCENT_RANK", 0, 0, true, false, Result::Number, "percent_rank"},
    {"CUME_DIST", 0, 0, true, false, Result::Number, "cume_dist"},
    {"NTILE", 1, 1, true, false, Result::Number, "ntile"},
    {"LAG", 1, 3, true, false, Result::FirstArg, "lag"},
    {"LEAD", 1, 3, true, false, Result::FirstArg, "lead"},
    {"FIRST_VALUE", 1, 1, false, true, Result::FirstArg, "first_value"},
    {"LAST_VALUE", 1, 1, false, true, Result::FirstArg, "last_value"},
    {"RATIO_TO_REPORT", 1, 1, false, false, Result::Number, nullptr},
};

const Analytic* findAnalytic(const std::string& name) {
    for (const auto& a : kAnalytics)
        if (name == a.name) return &a;
    return nullptr;
}

std::string nullsOrder(const OrderItem& oi) {
    return (oi.nulls == 1 || (oi.nulls == 0 && oi.desc)) ? " NULLS FIRST" : " NULLS LAST";
}

} // namespace

bool isAnalyticOnly(const std::string& name) {
    return findAnalytic(name) != nullptr;
}

void noAnalytic(const Expr* e) {
    eachNode(e, [](const Expr& x) {
        if (x.kind == ExprKind::Func && x.over)
            throw OraError(30483, "window  functions are not allowed here", x.offset);
    });
}

std::string Compiler::windowSql(const Window& w, Scope& sc, bool frameAllowed) {
    std::string sql;
    if (!w.partitionBy.empty()) {
        sql += "PARTITION BY ";
        for (size_t i = 0; i < w.partitionBy.size(); ++i) {
            VType vt;
            sql += (i ? ", " : "") + expr(*w.partitionBy[i], sc, vt);
        }
    }
    if (!w.orderBy.empty()) {
        sql += std::string(sql.empty() ? "" : " ") + "ORDER BY ";
        for (size_t i = 0; i < w.orderBy.size(); ++i) {
            const auto& oi = w.orderBy[i];
            VType vt;
            const std::string key = expr(*oi.expr, sc, vt);
            // RANGE frames with an offset measure it on the value itself
            const bool ranged = w.hasFrame && !w.rows;
            sql += (i ? ", " : "") + (ranged ? key : sortKey(oi.expr.get(), key, vt, sc)) +
                   (oi.desc ? " DESC" : "") + nullsOrder(oi);
        }
    }
    if (w.hasFrame) {
        if (!frameAllowed)
            throw OraError(30487, "ORDER BY not allowed here", w.offset);
        auto bound = [&](const FrameBound& b) -> std::string {
            using K = FrameBound::Kind;
            switch (b.kind) {
            case K::UnboundedPreceding:
                return "UNBOUNDED PRECEDING";
            case K::UnboundedFollowing:
                return "UNBOUNDED FOLLOWING";
            case K::CurrentRow:
                return "CURRENT ROW";
            default:
                break;
            }
            VType vt;
            const std::string n = expr(*b.value, sc, vt);
            return n + (b.kind == K::Preceding ? " PRECEDING" : " FOLLOWING");
        };
        sql += std::string(w.rows ? " ROWS " : " RANGE ");
        sql += w.between ? "BETWEEN " + bound(w.start) + " AND " + bound(w.end) : bound(w.start);
    }
    return "OVER (" + sql + ")";
}

std::string Compiler::analyticCall(const Expr& e, Scope& sc, VType& t) {
    const std::string& f = e.text;
    const Window& w = *e.over;
    const Analytic* an = findAnalytic(f);
    if (!an) {
        // an aggregate over a window
        const Builtin* row = findBuiltin(f);
        if (!row || row->form != FnForm::Aggregate) invalidIdent("\"" + f + "\"", e.offset);
        if (e.starArg && f != "COUNT") throw OraError(936, "missing expression", e.offset);
        if (!e.starArg && e.args.size() < size_t(row->minArgs))
            throw OraError(938, "not enough arguments for function", e.offset);
        if (e.args.size() > size_t(row->maxArgs))
            throw OraError(939, "too many arguments for function", e.offset);
        if (e.distinct && !w.orderBy.empty())
            throw OraError(30487, "ORDER BY not allowed here", w.offset);
        const std::string call = aggregateOf(e, *row, sc, t);
        const std::string window = windowSql(w, sc, true);
        // MIN/MAX by sort key: the window goes on the aggregate inside the key's reading
        static const std::string unkey = "ora_nunkey(";
        if (call.rfind(unkey, 0) == 0)
            return unkey + call.substr(unkey.size(), call.size() - unkey.size() - 1) + " " +
                   window + ")";
        return call + " " + window;
    }
    if (int(e.args.size()) < an->minArgs)
        throw OraError(938, "not enough arguments for function", e.offset);
    if (int(e.args.size()) > an->maxArgs)
        throw OraError(939, "too many arguments for function", e.offset);
    if (an->needsOrder && w.orderBy.empty())
        throw OraError(30485, "missing ORDER BY expression in the window specification",
                       w.offset);
    if (!an->needsOrder && !an->frameAllowed && !w.orderBy.empty())
        throw OraError(30487, "ORDER BY not allowed here", w.offset);
    std::vector<std::string> args;
    std::vector<VType> types;
    for (const auto& x : e.args) {
        VType v;
        args.push_back(expr(*x, sc, v));
        types.push_back(v);
    }
    t = an->result == Result::Number ? VType::Number
                                     : (types[0] == VType::Char ? VType::Text : types[0]);
    if (!an->sqlName) {
        // RATIO_TO_REPORT(x): x over the sum of x in its partition
        const std::string x = isTextual(types[0]) ? "ora_num(" + args[0] + ")" : args[0];
        // exact, and NULL (not ORA-01476) where the partition sums to zero
        return "ora_div(" + x + ", nullif(ora_sum(" + x + ") " + windowSql(w, sc, false) +
               ", 0))";
    }
    for (size_t i = 1; i < args.size(); ++i)
        if (isTextual(types[i]) && !(i == 2 && isTextual(types[0])))
            args[i] = "ora_num(" + args[i] + ")";
    std::string call = std::string(an->sqlName) + "(";
    for (size_t i = 0; i < args.size(); ++i)
        call += (i ? ", " : "") + args[i];
    return call + ") " + windowSql(w, sc, an->frameAllowed);
}

} // namespace orv::engine
