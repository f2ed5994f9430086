/*
 * Compiles a token range once into a postfix program with a recursive-descent parser, then
 * evaluates that program on a value stack each time the expression is needed. The FastHooks link
 * it to the interpreter: at compile time they say which names are variables and which are
 * callable, and at evaluation time they supply values and run the calls. An unknown token makes
 * compile return false, and a value eval cannot handle exactly makes it return nothing, so the
 * caller falls back to SQL. Booleans travel as 1, 0 and NULL.
 */
#include "plsql/fast_expr.h"

#include <cstdlib>

namespace orv::engine::plsql {

// Recursive descent over the range, emitting postfix steps; any token it does not know stops
// it (the caller then uses SQL).
struct FastExpr::Parser {
    const std::vector<Token>& t;
    size_t pos, end;
    const FastHooks& hooks;
    std::vector<Step>& out;
    // Raised by every primary and never lowered, so a range with more than 64 primaries is
    // refused.
    int depth = 0;

    bool op(const char* o) const { return pos < end && t[pos].kind == Tok::Op && t[pos].text == o; }
    // A quoted identifier never counts as a keyword.
    bool word(const char* w) const {
        return pos < end && t[pos].kind == Tok::Ident && !t[pos].quoted && t[pos].text == w;
    }
    void emit(Op o) { out.push_back(Step{o, {}, {}, 0, 0}); }

    // Precedence from low to high is OR, AND, NOT, one comparison, + - ||, * /, unary sign,
    // primary. Each operator is emitted after its operands, so a + b * 2 = 7 becomes a, b, 2, Mul,
    // Add, 7, Eq.
    bool orExpr() {
        if (!andExpr()) return false;
        while (word("OR")) {
            ++pos;
            if (!andExpr()) return false;
            emit(Op::Or);
        }
        return true;
    }
    bool andExpr() {
        if (!notExpr()) return false;
        while (word("AND")) {
            ++pos;
            if (!notExpr()) return false;
            emit(Op::And);
        }
        return true;
    }
    // NOT binds looser than a comparison, so NOT a = b negates the whole comparison.
    bool notExpr() {
        if (word("NOT")) {
            ++pos;
            if (!notExpr()) return false;
            emit(Op::Not);
            return true;
        }
        return comparison();
    }
    // Only one comparison is parsed. In a = b = c the second = is left over, and compile fails
    // because pos stops short of to.
    bool comparison() {
        if (!additive()) return false;
        if (word("IS")) {
            ++pos;
            const bool neg = word("NOT");
            if (neg) ++pos;
            if (!word("NULL")) return false;
            ++pos;
            emit(neg ? Op::IsNotNull : Op::IsNull);
            return true;
        }
        static const std::pair<const char*, Op> ops[] = {
            {"=", Op::Eq},  {"<>", Op::Ne}, {"!=", Op::Ne}, {"^=", Op::Ne},
            {"<=", Op::Le}, {">=", Op::Ge}, {"<", Op::Lt},  {">", Op::Gt}};
        for (const auto& [text, o] : ops)
            if (op(text)) {
                ++pos;
                if (!additive()) return false;
                emit(o);
                return true;
            }
        return true;
    }
    bool additive() {
        if (!term()) return false;
        // || shares the level of + and -, so 'a' || 1 + 2 groups as ('a' || 1) + 2.
        while (op("+") || op("-") || op("||")) {
            const Op o = op("+") ? Op::Add : op("-") ? Op::Sub : Op::Concat;
            ++pos;
            if (!term()) return false;
            emit(o);
        }
        return true;
    }
    bool term() {
        if (!unary()) return false;
        while (op("*") || op("/")) {
            const Op o = op("*") ? Op::Mul : Op::Div;
            ++pos;
            if (!unary()) return false;
            emit(o);
        }
        return true;
    }
    bool unary() {
        if (op("-")) {
            ++pos;
            if (!unary()) return false;
            emit(Op::Neg);
            return true;
        }
        if (op("+")) ++pos;
        return primary();
    }
    // the ")" closing the "(" at open
    size_t closing(size_t open) const {
        // Returns end for an unbalanced parenthesis; the caller's stop then exceeds end and the
        // parse fails.
        int d = 0;
        for (size_t i = open; i < end; ++i) {
            if (t[i].kind == Tok::Op && t[i].text == "(") ++d;
            if (t[i].kind == Tok::Op && t[i].text == ")" && --d == 0) return i;
        }
        return end;
    }
    bool primary() {
        if (pos >= end || ++depth > 64) return false;
        const Token& k = t[pos];
        if (k.kind == Tok::Number) {
            // whole numbers only: the rest keeps SQL's decimal rules
            if (k.text.find_first_not_of("0123456789") != std::string::npos || k.text.size() > 18)
                return false;
            // At most 18 digits always fit an int64, so atoll cannot overflow; 1.5, 1e3 and longer
            // literals go to SQL.
            out.push_back(Step{Op::Const, Value(std::int64_t(std::atoll(k.text.c_str()))), {}});
            ++pos;
            return true;
        }
        if (k.kind == Tok::String) {
            // An empty string literal becomes NULL.
            out.push_back(Step{Op::Const, k.text.empty() ? Value() : Value(k.text), {}});
            ++pos;
            return true;
        }
        if (op("(")) {
            ++pos;
            if (!orExpr() || !op(")")) return false;
            ++pos;
            return true;
        }
        if (k.kind != Tok::Ident) return false;
        if (!k.quoted && (k.text == "NULL" || k.text == "TRUE" || k.text == "FALSE")) {
            out.push_back(
                Step{Op::Const, k.text == "NULL" ? Value() : Value(k.text == "TRUE" ? 1 : 0), {}});
            ++pos;
            return true;
        }
        const bool call = pos + 1 < end && t[pos + 1].kind == Tok::Op && t[pos + 1].text == "(";
        if (!k.quoted && k.text == "MOD" && call) {
            // MOD(a, b)
            pos += 2;
            // Each argument is a full expression. MOD(a, b, c) fails because a comma stands where
            // ")" is required.
            if (!orExpr() || !op(",")) return false;
            ++pos;
            if (!orExpr() || !op(")")) return false;
            ++pos;
            emit(Op::Mod);
            return true;
        }
        bool boolean = false;
        if (!call && hooks.variable(k.text, boolean)) {
            // a record's field or an attribute is no plain variable
            if (pos + 1 < end && t[pos + 1].kind == Tok::Op &&
                (t[pos + 1].text == "." || t[pos + 1].text == "%"))
                return false;
            out.push_back(Step{Op::Var, {}, k.text, pos, 0});
            ++pos;
            return true;
        }
        // Anything else is treated as a call: a bare name, or a name with its parenthesised
        // arguments. The step keeps the token span [pos, stop) for hooks.call, and hooks.callable
        // may refuse it.
        const size_t stop = call ? closing(pos + 1) + 1 : pos + 1;
        if (stop > end || !hooks.callable(pos, stop)) return false;
        out.push_back(Step{Op::Call, {}, k.text, pos, stop});
        pos = stop;
        return true;
    }
};

bool FastExpr::compile(const std::vector<Token>& toks, size_t from, size_t to,
                       const FastHooks& hooks) {
    code_.clear();
    Parser p{toks, from, to, hooks, code_};
    // The whole range must be consumed, or the partial program is dropped.
    if (!p.orExpr() || p.pos != to) {
        code_.clear();
        return false;
    }
    const Step& last = code_.back();
    bool boolean = false;
    // The result is a condition in three cases. The program may end in a comparison, AND, OR, NOT
    // or IS [NOT] NULL, which are all at or after Eq in Op. The range may be the single word TRUE,
    // FALSE or NULL. Or it may be a lone variable that the hook marks as boolean.
    condition_ = (last.op >= Op::Eq) ||
                 (last.op == Op::Const && from + 1 == to && toks[from].kind == Tok::Ident) ||
                 (last.op == Op::Var && hooks.variable(last.name, boolean) && boolean);
    return true;
}

namespace {

const std::int64_t* asInt(const Value& v) {
    return std::get_if<std::int64_t>(&v.v);
}

// Gives the text form for ||: text as it is and integers in decimal. Any other kind makes the
// caller give up.
std::optional<std::string> asText(const Value& v) {
    if (auto* s = std::get_if<std::string>(&v.v)) return *s;
    if (auto* i = asInt(v)) return std::to_string(*i);
    return std::nullopt;
}

// -1, 0, 1; nothing when the kinds differ (SQL converts them)
std::optional<int> compare(const Value& a, const Value& b) {
    // Integers compare by value and strings by byte order, so '10' < '9' holds.
    if (auto* x = asInt(a))
        if (auto* y = asInt(b)) return *x < *y ? -1 : *x > *y ? 1 : 0;
    auto* s = std::get_if<std::string>(&a.v);
    auto* u = std::get_if<std::string>(&b.v);
    if (s && u) return *s < *u ? -1 : *s > *u ? 1 : 0;
    return std::nullopt;
}

} // namespace

// Constants, variables and call results are pushed, unary steps replace the top, and binary steps
// pop b and combine it into a below it. An unresolved variable, an unsupported kind, or a stack
// not left with exactly one value gives nothing.
std::optional<Value> FastExpr::eval(const FastHooks& hooks) const {
    std::vector<Value> st;
    st.reserve(8);
    for (const auto& s : code_) {
        switch (s.op) {
        case Op::Const:
            st.push_back(s.value);
            continue;
        case Op::Var: {
            bool boolean = false;
            const Value* v = hooks.variable(s.name, boolean);
            if (!v) return std::nullopt;
            st.push_back(*v);
            continue;
        }
        case Op::Call: {
            bool boolean = false;
            st.push_back(hooks.call(s.tok, s.end, boolean));
            continue;
        }
        case Op::Neg: {
            Value& v = st.back();
            if (v.isNull()) continue;
            auto* i = asInt(v);
            // NULL stays NULL; negating INT64_MIN would overflow, so it is refused.
            if (!i || *i == INT64_MIN) return std::nullopt;
            v = Value(-*i);
            continue;
        }
        case Op::Not: {
            Value& v = st.back();
            // NOT flips 1 and 0 and leaves NULL unknown.
            if (auto* i = asInt(v)) v = Value(*i ? 0 : 1);
            continue;
        }
        case Op::IsNull:
        case Op::IsNotNull: {
            Value& v = st.back();
            v = Value((v.isNull() == (s.op == Op::IsNull)) ? 1 : 0);
            continue;
        }
        default:
            break;
        }
        Value b = std::move(st.back());
        st.pop_back();
        Value& a = st.back();
        switch (s.op) {
        case Op::And:
        case Op::Or: {
            // three-valued: NULL is unknown
            auto* x = asInt(a);
            auto* y = asInt(b);
            const bool isAnd = s.op == Op::And;
            // A FALSE on either side decides AND and a TRUE decides OR, even against NULL. So NULL
            // AND 0 is 0 and NULL OR 1 is 1, but NULL OR 0 is NULL.
            if ((x && *x == (isAnd ? 0 : 1)) || (y && *y == (isAnd ? 0 : 1)))
                a = Value(isAnd ? 0 : 1);
            else if (!x || !y)
                a = Value();
            else
                a = Value(isAnd ? 1 : 0);
            continue;
        }
        case Op::Concat: {
            // NULL is the empty string here
            std::string r;
            if (!a.isNull()) {
                auto x = asText(a);
                if (!x) return std::nullopt;
                r = *x;
            }
            if (!b.isNull()) {
                auto y = asText(b);
                if (!y) return std::nullopt;
                r += *y;
            }
            // An empty result is NULL. For example, 'a' || NULL is 'a', 12 || 'x' is '12x', and
            // NULL || NULL is NULL.
            a = r.empty() ? Value() : Value(std::move(r));
            continue;
        }
        default:
            break;
        }
        // For the remaining operators, any NULL operand gives NULL.
        if (a.isNull() || b.isNull()) {
            a = Value();
            continue;
        }
        if (s.op >= Op::Eq && s.op <= Op::Ge) {
            auto c = compare(a, b);
            // An integer against text needs SQL's conversion, so SQL decides.
            if (!c) return std::nullopt;
            bool r = false;
            switch (s.op) {
            case Op::Eq:
                r = *c == 0;
                break;
            case Op::Ne:
                r = *c != 0;
                break;
            case Op::Lt:
                r = *c < 0;
                break;
            case Op::Le:
                r = *c <= 0;
                break;
            case Op::Gt:
                r = *c > 0;
                break;
            default:
                r = *c >= 0;
                break;
            }
            a = Value(r ? 1 : 0);
            continue;
        }
        auto* x = asInt(a);
        auto* y = asInt(b);
        if (!x || !y) return std::nullopt;
        std::int64_t r = 0;
        switch (s.op) {
        case Op::Add:
            if (__builtin_add_overflow(*x, *y, &r)) return std::nullopt;
            break;
        case Op::Sub:
            if (__builtin_sub_overflow(*x, *y, &r)) return std::nullopt;
            break;
        case Op::Mul:
            if (__builtin_mul_overflow(*x, *y, &r)) return std::nullopt;
            break;
        case Op::Div:
            // Only exact quotients are kept: 8 / 2 is 4, while 7 / 2 and division by zero go to
            // SQL.
            if (*y == 0 || *x % *y != 0) return std::nullopt;
            r = *x / *y;
            break;
        case Op::Mod:
            // the sign of the dividend, MOD(x, 0) = x
            r = *y == 0 ? *x : *x % *y;
            break;
        default:
            return std::nullopt;
        }
        // beyond 15 digits SQL's rounding applies
        if (r > 999999999999999LL || r < -999999999999999LL) return std::nullopt;
        a = Value(r);
    }
    if (st.size() != 1) return std::nullopt;
    return std::move(st.back());
}

} // namespace orv::engine::plsql
