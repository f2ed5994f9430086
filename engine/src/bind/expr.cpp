// Expressions: literals, operators with Oracle's implicit conversions, conditions, CASE and
// subqueries, as SQLite SQL. Chains of one operator (a + b + ... , a || b || ..., AND, OR) are
// walked as lists, not by recursion, and come out as flat or balanced SQL, so that a chain of
// thousands of terms stays within the compiler's stack and SQLite's parser and depth limits.
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"

#include "runtime/values.h"

#include <cmath>

namespace orv::engine {

using namespace ast;

namespace {

// Longest operator chain generated as nested calls, term after term (SQLite's parser stack
// holds about 30 nested calls).
constexpr size_t kNestedChain = 24;
// Oracle's limit on the expressions of an IN list.
constexpr size_t kMaxInList = 1000;

std::string asNumber(const std::string& s, VType v) {
    return isTextual(v) || v == VType::Unknown ? "ora_num(" + s + ")" : s;
}

// The left-deep spine of + and - (or * and /): the first operand, then each operator with
// its operand, in the order they are applied.
struct Spine {
    const Expr* first = nullptr;
    std::vector<std::pair<std::string, const Expr*>> rest;
};

Spine spineOf(const Expr& e, bool additive) {
    auto member = [&](const Expr* x) {
        if (x->kind != ExprKind::Binary || x->args.size() != 2) return false;
        return additive ? (x->text == "+" || x->text == "-") : (x->text == "*" || x->text == "/");
    };
    Spine s;
    const Expr* x = &e;
    while (member(x)) {
        s.rest.emplace_back(x->text, x->args[1].get());
        x = x->args[0].get();
    }
    s.first = x;
    std::reverse(s.rest.begin(), s.rest.end());
    return s;
}

} // namespace

std::string Compiler::literalNumber(const Expr& e, VType& t) {
    t = VType::Number;
    auto v = Decimal::parse(e.text);
    if (!v) throw OraError(1722, "invalid number", e.offset);
    if (!v->isZero() && v->exponent() + v->digits() - 1 >= 126)
        throw OraError(1426, "numeric overflow", e.offset);
    return numberSql(*v);
}

// A number as SQL text in its storage form: a blob literal when a double cannot hold it.
std::string Compiler::numberSql(const Decimal& v) {
    std::int64_t i;
    if (v.toInt(i)) return i < 0 ? "(" + std::to_string(i) + ")" : std::to_string(i);
    if (v.fitsDouble()) {
        std::string s = v.toText();
        if (s.find('E') == std::string::npos) {
            if (s[0] == '.') s = "0" + s;
            if (s.compare(0, 2, "-.") == 0) s.insert(1, "0");
        }
        return v.negative() ? "(" + s + ")" : s;
    }
    static const char* hex = "0123456789ABCDEF";
    std::string out = "X'";
    for (unsigned char c : v.toBlob()) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out + "'";
}

std::string Compiler::expr(const Expr& e, Scope& sc, VType& t) {
    if (!replaced_.empty())
        if (const auto it = replaced_.find(&e); it != replaced_.end()) {
            t = it->second.second;
            return it->second.first;
        }
    if (!grouping_ || !grouping_->active) return exprNode(e, sc, t);
    return nullGrouped(exprNode(e, sc, t));
}

std::string Compiler::exprNode(const Expr& e, Scope& sc, VType& t) {
    switch (e.kind) {
    case ExprKind::Null:
        t = VType::Null;
        return "NULL";
    case ExprKind::Number:
        return literalNumber(e, t);
    case ExprKind::String:
        if (e.text.empty()) {
            t = VType::Null;
            return "NULL";
        }
        t = VType::Char; // literals compare blank-padded like CHAR
        return quoteLiteral(e.text);
    case ExprKind::Bind:
        t = VType::Unknown;
        return bind(e.text);
    case ExprKind::Column:
        return column(e, sc, t, nullptr);
    case ExprKind::Star:
        throw OraError(936, "missing expression", e.offset);
    case ExprKind::Func:
        return func(e, sc, t);
    case ExprKind::Unary:
        return unary(e, sc, t);
    case ExprKind::Binary:
        return binary(e, sc, t);
    case ExprKind::IsNull: {
        VType a;
        std::string x = expr(*e.args[0], sc, a);
        t = VType::Number;
        return "(" + x + (e.negated ? " IS NOT NULL)" : " IS NULL)");
    }
    case ExprKind::Between:
        return between(e, sc, t);
    case ExprKind::InList:
        return inList(e, sc, t);
    case ExprKind::InSelect: {
        const Expr& left = *e.args[0];
        const size_t width = left.kind == ExprKind::Row ? left.args.size() : 1;
        VType a;
        std::string x = left.kind == ExprKind::Row ? rowSql(left, sc) : expr(left, sc, a);
        std::vector<OutColumn> cols;
        std::string sub = compileSelect(*e.select, &sc, &cols);
        if (cols.size() > width) throw OraError(913, "too many values", e.select->offset);
        if (cols.size() < width) throw OraError(947, "not enough values", e.select->offset);
        t = VType::Number;
        return "(" + x + (e.negated ? " NOT IN (" : " IN (") + sub + "))";
    }
    case ExprKind::Row:
        // (a, b) stands only beside IN
        throw OraError(907, "missing right parenthesis", e.args[0]->endOffset);
    case ExprKind::Quantified:
        return quantified(e, sc, t);
    case ExprKind::Exists: {
        std::vector<OutColumn> cols;
        std::string sub = compileSelect(*e.select, &sc, &cols);
        t = VType::Number;
        return "(EXISTS (" + sub + "))";
    }
    case ExprKind::Subquery: {
        std::vector<OutColumn> cols;
        std::string sub = compileSelect(*e.select, &sc, &cols);
        if (cols.size() > 1) throw OraError(913, "too many values", e.select->offset);
        t = cols.empty() ? VType::Unknown : cols[0].vt;
        return "(" + sub + ")";
    }
    case ExprKind::Case:
        return caseExpr(e, sc, t);
    }
    throw OraError(936, "missing expression", e.offset);
}

std::string Compiler::unary(const Expr& e, Scope& sc, VType& t) {
    VType a;
    std::string x = expr(*e.args[0], sc, a);
    if (e.text == "NOT") {
        t = VType::Number;
        return "(NOT " + x + ")";
    }
    if (e.text == "CONNECT_BY_ROOT") {
        // read from the walk's own column where the block is hierarchical (select_hierarchy.cpp)
        if (levelSql_.empty()) unsupported(e.offset);
        throw OraError(30007,
                       "CONNECT BY ROOT operator is not supported in the START WITH or in the "
                       "CONNECT BY condition",
                       e.offset);
    }
    if (e.text == "PRIOR") {
        if (priorFrom_.empty()) unsupported(e.offset);
        // the same column, read from the parent row
        t = a;
        return replaceAll(x, priorFrom_, priorTo_);
    }
    if (isInterval(a)) {
        t = a;
        return e.text == "-" ? "ora_iv_neg(" + x + ")" : x;
    }
    if (isDateish(a)) inconsistent(VType::Number, a, e.offset);
    t = VType::Number;
    if (e.text != "-") return isTextual(a) || a == VType::Unknown ? "ora_num(" + x + ")" : x;
    if (e.args[0]->kind == ExprKind::Number)
        return numberSql(-*Decimal::parse(e.args[0]->text));
    return "ora_neg(" + x + ")";
}

std::string Compiler::binary(const Expr& e, Scope& sc, VType& t) {
    const std::string& op = e.text;
    if (op == "AND" || op == "OR") {
        std::vector<std::string> parts;
        for (const Expr* x : chainOperands(&e, op)) {
            VType a;
            parts.push_back(expr(*x, sc, a));
        }
        t = VType::Number;
        return "(" + joinTerms(parts, op) + ")";
    }
    if (op == "||") {
        std::vector<std::string> parts;
        for (const Expr* x : chainOperands(&e, op)) {
            VType a;
            std::string s = expr(*x, sc, a);
            parts.push_back(asText(s, a));
        }
        t = VType::Text;
        return callGrouped("ora_concat", parts);
    }
    if (op == "+" || op == "-") return arithmeticChain(e, sc, t, true);
    if (op == "*" || op == "/") return arithmeticChain(e, sc, t, false);
    return comparison(e, sc, t);
}

// One step of + - * /: Oracle's date arithmetic, a bind's type decided at run time, decimal
// results for numbers.
std::string Compiler::arithmetic(const std::string& op, std::string l, VType a, std::string r,
                                 VType b, int offset, VType& t) {
    if (std::string s = datetimeArithmetic(op, l, a, r, b, offset, t); !s.empty()) return s;
    if (isDateish(a) || isDateish(b)) {
        if (op == "+" && isDateish(a) && !isDateish(b)) {
            t = VType::Date;
            return "ora_date_add(" + l + ", " + r + ")";
        }
        if (op == "+" && isDateish(b) && !isDateish(a)) {
            t = VType::Date;
            return "ora_date_add(" + r + ", " + l + ")";
        }
        if (op == "-" && isDateish(a) && !isDateish(b)) {
            t = VType::Date;
            return "ora_date_add(" + l + ", -(" + r + "))";
        }
        if (op == "-" && isDateish(a) && isDateish(b)) {
            t = VType::Number;
            return "ora_date_diff(" + l + ", " + r + ")";
        }
        throw OraError(932, "inconsistent datatypes: expected NUMBER got DATE", offset);
    }
    if ((a == VType::Unknown || b == VType::Unknown) && (op == "+" || op == "-")) {
        // a bind may hold a date: decided when the values are there
        t = VType::Unknown;
        return std::string(op == "+" ? "ora_add(" : "ora_sub(") + l + ", " + r + ")";
    }
    l = asNumber(l, a);
    r = asNumber(r, b);
    t = VType::Number;
    if (op == "/") return "ora_div(" + l + ", " + r + ")";
    // decimal results: 0.1 + 0.2 is 0.3
    return std::string(op == "+" ? "ora_nadd(" : op == "-" ? "ora_nsub(" : "ora_nmul(") + l +
           ", " + r + ")";
}

// a + b - c ... (or a * b / c ...): term after term while the chain is short; a long chain of
// numbers as one sum (or product) of grouped terms, which Oracle's exact decimal arithmetic
// makes the same value.
std::string Compiler::arithmeticChain(const Expr& e, Scope& sc, VType& t, bool additive) {
    const Spine s = spineOf(e, additive);
    std::vector<std::string> sql;
    std::vector<VType> types;
    auto operand = [&](const Expr* x) {
        VType v;
        sql.push_back(expr(*x, sc, v));
        types.push_back(v);
    };
    operand(s.first);
    for (const auto& step : s.rest)
        operand(step.second);
    bool numbers = true;
    for (size_t i = 1; i < types.size(); ++i)
        if (isDateish(types[i]) || isInterval(types[i]) || types[i] == VType::Unknown)
            numbers = false;
    const bool dateFirst = additive && isDateish(types[0]);
    if (types[0] == VType::Unknown || isInterval(types[0]) || types[0] == VType::TimestampTz ||
        (!additive && isDateish(types[0])))
        numbers = false;
    if (sql.size() <= kNestedChain || !numbers) {
        std::string acc = sql[0];
        VType at = types[0];
        for (size_t i = 1; i < sql.size(); ++i) {
            VType rt;
            acc = arithmetic(s.rest[i - 1].first, acc, at, sql[i], types[i],
                             s.rest[i - 1].second->offset, rt);
            at = rt;
        }
        t = at;
        return acc;
    }
    if (additive) {
        std::vector<std::string> terms;
        for (size_t i = dateFirst ? 1 : 0; i < sql.size(); ++i) {
            std::string x = asNumber(sql[i], types[i]);
            terms.push_back(i > 0 && s.rest[i - 1].first == "-" ? "ora_neg(" + x + ")" : x);
        }
        const std::string sum = callGrouped("ora_nsum", terms);
        t = dateFirst ? VType::Date : VType::Number;
        return dateFirst ? "ora_date_add(" + sql[0] + ", " + sum + ")" : sum;
    }
    std::vector<std::string> num, den;
    for (size_t i = 0; i < sql.size(); ++i) {
        std::string x = asNumber(sql[i], types[i]);
        (i > 0 && s.rest[i - 1].first == "/" ? den : num).push_back(x);
    }
    t = VType::Number;
    const std::string product = callGrouped("ora_nprod", num);
    if (den.empty()) return product;
    return "ora_div(" + product + ", " + callGrouped("ora_nprod", den) + ")";
}

// Comparisons and LIKE, with the implicit conversions of the operand types.
std::string Compiler::comparison(const Expr& e, Scope& sc, VType& t) {
    const std::string& op = e.text;
    VType a, b;
    // ROWID = :x compares row numbers so that the lookup stays indexed
    const Expr* le = e.args[0].get();
    const Expr* re = e.args[1].get();
    std::string l = expr(*le, sc, a), r = expr(*re, sc, b);
    t = VType::Number;
    if (op == "LIKE" || op == "NOT LIKE") {
        if (isDateish(a)) l = "ora_to_char_date(" + l + ")";
        std::string s = "(" + l + " " + op + " " + r;
        if (!e.escape.empty()) s += " ESCAPE " + quoteLiteral(e.escape);
        return s + ")";
    }
    // implicit conversions
    auto conv = [&](std::string& x, VType& xt, VType ot) {
        if (isDateish(ot) && (isTextual(xt) || xt == VType::Unknown)) {
            x = "ora_as_date(" + x + ")";
            xt = VType::Date;
        } else if (ot == VType::Number && (isTextual(xt) && xt != VType::Clob)) {
            x = "ora_num(" + x + ")";
            xt = VType::Number;
        } else if (ot == VType::Number && xt == VType::Unknown) {
            x = "ora_num(" + x + ")";
            xt = VType::Number;
        }
    };
    // "t1".rowid = ora_rowid_row(x, object): a ROWID of another object matches nothing
    auto rowidMatch = [](const std::string& rowidSql, const std::string& other) {
        auto p = rowidSql.find(", ");
        std::string obj = rowidSql.substr(10, p - 10);
        std::string rowExpr = rowidSql.substr(p + 2, rowidSql.size() - p - 3);
        return "(" + rowExpr + " = ora_rowid_row(" + other + ", " + obj + "))";
    };
    if (a == VType::RowId && b != VType::RowId && le->kind == ExprKind::Column && op == "=")
        return rowidMatch(l, r);
    if (b == VType::RowId && a != VType::RowId && re->kind == ExprKind::Column && op == "=")
        return rowidMatch(r, l);
    if (datetimeComparison(l, a, r, b, e.offset)) return "(" + l + " " + op + " " + r + ")";
    conv(l, a, b);
    conv(r, b, a);
    if (a == VType::Number && b == VType::Number && (op == "<" || op == "<=" || op == ">" || op == ">="))
        return numberOrder(op, l, *le, r, *re, sc);
    // CHAR columns compare blank-padded with literals (the literal padded, so an index serves)
    if (a == VType::Char && re->kind == ExprKind::String && le->kind == ExprKind::Column)
        return "(" + l + " " + op + " ora_charpad(" + r + ", length(" + l + ")))";
    if (b == VType::Char && le->kind == ExprKind::String && re->kind == ExprKind::Column)
        return "(ora_charpad(" + l + ", length(" + r + ")) " + op + " " + r + ")";
    // other CHAR values and literals: trailing blanks do not count
    if (a == VType::Char && b == VType::Char)
        return "(rtrim(" + l + ", ' ') " + op + " rtrim(" + r + ", ' '))";
    return "(" + l + " " + op + " " + r + ")";
}

// Whether a NUMBER operand only ever holds values a double holds exactly (so that SQLite's own
// comparison orders it against any other such value): short literals, NUMBER(p) columns of
// up to 15 digits, counters.
bool Compiler::narrowNumber(const Expr& x, Scope& sc) {
    switch (x.kind) {
    case ExprKind::Number: {
        auto v = Decimal::parse(x.text);
        return v && v->fitsDouble();
    }
    case ExprKind::Unary:
        return x.text == "-" && narrowNumber(*x.args[0], sc);
    case ExprKind::Func:
        return x.text == "COUNT";
    case ExprKind::Column: {
        const auto& p = x.name.parts;
        if (p.size() == 1 && (p[0] == "ROWNUM" || p[0] == "LEVEL" || p[0] == "UID")) return true;
        if (p.back() == "NEXTVAL" || p.back() == "CURRVAL") return false;
        Column meta;
        VType t;
        column(x, sc, t, &meta);
        return t == VType::Number && meta.precision > 0 && meta.precision <= 15;
    }
    default:
        return false;
    }
}

// < <= > >= between numbers. SQLite orders integers and doubles by value but puts every blob
// (a number of more than 15 digits) after them, so a comparison that may meet one asks
// ora_ncmp; a column against a short literal keeps the plain comparison, which an index can
// serve, and corrects it for the blobs among the column's values.
std::string Compiler::numberOrder(const std::string& op, const std::string& l, const Expr& le,
                                  const std::string& r, const Expr& re, Scope& sc) {
    const bool nl = narrowNumber(le, sc), nr = narrowNumber(re, sc);
    if (nl && nr) return "(" + l + " " + op + " " + r + ")";
    auto exact = [&](const std::string& x, const std::string& o, const std::string& y) {
        return "(ora_ncmp(" + x + ", " + y + ") " + o + " 0)";
    };
    if (nl == nr || (le.kind != ExprKind::Column && re.kind != ExprKind::Column))
        return "(" + exact(l, op, r) + ")";
    // the column on the left
    const bool colLeft = !nl;
    const std::string& col = colLeft ? l : r;
    const std::string& lit = colLeft ? r : l;
    std::string o = op;
    if (!colLeft) o = op[0] == '<' ? ">" + op.substr(1) : "<" + op.substr(1);
    const std::string plain = "(" + col + " " + o + " " + lit + ")";
    if (o[0] == '>') // blobs pass the plain test: keep those that really do
        return "(" + plain + " AND (" + col + " < x'' OR " + exact(col, o, lit) + "))";
    return "(" + plain + " OR (" + col + " >= x'' AND " + exact(col, o, lit) + "))";
}

std::string Compiler::between(const Expr& e, Scope& sc, VType& t) {
    VType a, b, c;
    std::string x = expr(*e.args[0], sc, a), lo = expr(*e.args[1], sc, b),
                hi = expr(*e.args[2], sc, c);
    auto fix = [&](std::string& s, VType st) {
        if (isDateish(a) && (isTextual(st) || st == VType::Unknown))
            s = "ora_as_date(" + s + ")";
        else if (a == VType::Number && (isTextual(st) || st == VType::Unknown))
            s = "ora_num(" + s + ")";
    };
    fix(lo, b);
    fix(hi, c);
    t = VType::Number;
    if (a == VType::Number && !(narrowNumber(*e.args[0], sc) && narrowNumber(*e.args[1], sc) &&
                                narrowNumber(*e.args[2], sc))) {
        const std::string in = "(" + numberOrder(">=", x, *e.args[0], lo, *e.args[1], sc) +
                               " AND " + numberOrder("<=", x, *e.args[0], hi, *e.args[2], sc) + ")";
        return e.negated ? "(NOT " + in + ")" : in;
    }
    return "(" + x + (e.negated ? " NOT BETWEEN " : " BETWEEN ") + lo + " AND " + hi + ")";
}

std::string Compiler::rowSql(const Expr& row, Scope& sc) {
    std::string s = "(";
    for (size_t i = 0; i < row.args.size(); ++i) {
        VType v;
        s += (i ? ", " : "") + expr(*row.args[i], sc, v);
    }
    return s + ")";
}

namespace {
bool ordering(const std::string& op) {
    return op == "<" || op == "<=" || op == ">" || op == ">=";
}
} // namespace

// x op ANY (...) holds when one comparison holds; x op ALL (...) when none fails or is unknown
// (so ALL of nothing holds).
std::string Compiler::quantified(const Expr& e, Scope& sc, VType& t) {
    t = VType::Number;
    VType a;
    const std::string x = expr(*e.args[0], sc, a);
    const std::string& op = e.text;
    if (!e.select) {
        std::vector<std::string> terms;
        for (size_t i = 1; i < e.args.size(); ++i) {
            VType b;
            std::string y = expr(*e.args[i], sc, b);
            if (a == VType::Number && (isTextual(b) || b == VType::Unknown)) {
                y = "ora_num(" + y + ")";
                b = VType::Number;
            }
            if (a == VType::Number && b == VType::Number && ordering(op))
                terms.push_back(numberOrder(op, x, *e.args[0], y, *e.args[i], sc));
            else
                terms.push_back("(" + x + " " + op + " " + y + ")");
        }
        return "(" + joinTerms(terms, e.all ? "AND" : "OR") + ")";
    }
    std::vector<OutColumn> cols;
    const std::string sub = compileSelect(*e.select, &sc, &cols);
    if (cols.size() > 1) throw OraError(913, "too many values", e.select->offset);
    // numbers of more than 15 digits are blobs to SQLite: their order needs the exact comparison
    const bool exact = a == VType::Number && cols[0].vt == VType::Number && ordering(op);
    const std::string cmp = exact ? "(ora_ncmp(" + x + ", orv_q.c1) " + op + " 0)"
                                  : "(" + x + " " + op + " orv_q.c1)";
    if (e.all) return "(NOT EXISTS (SELECT 1 FROM (" + sub + ") AS orv_q WHERE " + cmp + " IS NOT 1))";
    return "(EXISTS (SELECT 1 FROM (" + sub + ") AS orv_q WHERE " + cmp + "))";
}

std::string Compiler::inList(const Expr& e, Scope& sc, VType& t) {
    if (e.args.size() - 1 > kMaxInList)
        throw OraError(1795, "maximum number of expressions in a list is 1000",
                       e.args[kMaxInList + 1]->offset);
    if (e.args[0]->kind == ExprKind::Row) {
        // (a, b) IN ((1, 2), (3, 4)): SQLite compares rows against a VALUES list
        const size_t width = e.args[0]->args.size();
        std::string s = "(" + rowSql(*e.args[0], sc) + (e.negated ? " NOT IN (VALUES " : " IN (VALUES ");
        for (size_t i = 1; i < e.args.size(); ++i) {
            const Expr& r = *e.args[i];
            if (r.kind != ExprKind::Row) throw OraError(920, "invalid relational operator", r.offset);
            if (r.args.size() > width) throw OraError(913, "too many values", r.offset);
            if (r.args.size() < width) throw OraError(947, "not enough values", r.offset);
            s += (i > 1 ? ", " : "") + rowSql(r, sc);
        }
        t = VType::Number;
        return s + "))";
    }
    VType a;
    std::string x = expr(*e.args[0], sc, a);
    std::string s = "(" + x + (e.negated ? " NOT IN (" : " IN (");
    for (size_t i = 1; i < e.args.size(); ++i) {
        VType b;
        std::string y = expr(*e.args[i], sc, b);
        if (isDateish(a) && (isTextual(b) || b == VType::Unknown))
            y = "ora_as_date(" + y + ")";
        else if (a == VType::Number && (isTextual(b) || b == VType::Unknown))
            y = "ora_num(" + y + ")";
        s += (i > 1 ? ", " : "") + y;
    }
    t = VType::Number;
    return s + "))";
}

std::string Compiler::caseExpr(const Expr& e, Scope& sc, VType& t) {
    std::string s = "(CASE";
    size_t i = 0;
    VType opT = VType::Unknown;
    if (e.hasOperand) s += " " + expr(*e.args[i++], sc, opT);
    size_t end = e.args.size() - (e.hasElse ? 1 : 0);
    bool first = true;
    t = VType::Null;
    for (; i + 1 < end + 1 && i < end; i += 2) {
        VType w, r;
        std::string ws = expr(*e.args[i], sc, w);
        if (e.hasOperand && opT == VType::Number && (isTextual(w) || w == VType::Unknown))
            ws = "ora_num(" + ws + ")";
        std::string rs = expr(*e.args[i + 1], sc, r);
        if (first || t == VType::Null) t = r;
        first = false;
        s += " WHEN " + ws + " THEN " + rs;
    }
    if (e.hasElse) {
        VType r;
        s += " ELSE " + expr(*e.args.back(), sc, r);
        if (t == VType::Null) t = r;
    }
    return s + " END)";
}

} // namespace orv::engine
