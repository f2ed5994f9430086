// Oracle's rules for datetime and interval expressions: interval literals, arithmetic between
// dates, timestamps, intervals and numbers (ORA-30081 where Oracle has none), comparisons of
// intervals and of values with a time zone, and the precisions an interval expression carries.
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"

#include "runtime/interval.h"
#include "runtime/timezone.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace orv::engine {

using namespace ast;

namespace {

[[noreturn]] void badArithmetic(int offset) {
    throw OraError(30081, "invalid data type for datetime/interval arithmetic", offset);
}

// The kind of datetime a moved value stays: 0 DATE, 1 TIMESTAMP, 2 WITH TIME ZONE.
const char* datetimeKind(VType t) {
    return t == VType::Date ? "0" : t == VType::TimestampTz ? "2" : "1";
}

std::string hexLiteral(const std::string& bytes) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "X'";
    for (unsigned char c : bytes) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out + "'";
}

struct Qualifier {
    int from = 0, lead = 2, to = 0, frac = 0;
};

Qualifier qualifierOf(const Expr& e) {
    Qualifier q;
    std::sscanf(e.args[1]->text.c_str(), "%d,%d,%d,%d", &q.from, &q.lead, &q.to, &q.frac);
    return q;
}

} // namespace

std::string Compiler::datetimeArithmetic(const std::string& op, const std::string& l, VType a,
                                         const std::string& r, VType b, int offset, VType& t) {
    const bool ia = isInterval(a), ib = isInterval(b);
    const bool additive = op == "+" || op == "-";
    const std::string sign = op == "-" ? "-1" : "1";
    if (ia || ib) {
        if (ia && ib) {
            if (a != b || !additive) badArithmetic(offset);
            t = a;
            return "ora_iv_add(" + l + ", " + r + ", " + sign + ")";
        }
        const VType other = ia ? b : a;
        if (isDateish(other) || other == VType::Unknown) {
            // datetime + interval, interval + datetime, datetime - interval
            if (!additive || (ib ? false : op == "-")) badArithmetic(offset);
            // a bind's value decides at run time whether it is a datetime or an interval
            t = other;
            return "ora_dt_add_iv(" + (ia ? r : l) + ", " + (ia ? l : r) + ", " + sign + ", " +
                   (other == VType::Unknown ? "3" : datetimeKind(other)) + ")";
        }
        if (other == VType::Null) {
            t = ia ? a : b;
            return "NULL";
        }
        // interval * number, number * interval, interval / number
        if (additive || (ib && op == "/")) badArithmetic(offset);
        if (other != VType::Number && !isTextual(other)) badArithmetic(offset);
        std::string k = ia ? r : l;
        if (other != VType::Number) k = "ora_num(" + k + ")";
        t = ia ? a : b;
        return "ora_iv_scale(" + (ia ? l : r) + ", " + k + ", " + (op == "/" ? "1" : "0") + ")";
    }
    // TIMESTAMP - TIMESTAMP (or DATE): a day-second interval; DATE - DATE stays a number
    if (op == "-" && isDateish(a) && isDateish(b) &&
        (a != VType::Date || b != VType::Date)) {
        t = VType::IntervalDS;
        return "ora_ts_diff(" + l + ", " + r + ")";
    }
    return "";
}

bool Compiler::datetimeComparison(std::string& l, VType a, std::string& r, VType b, int offset) {
    if (a == VType::TimestampTz || b == VType::TimestampTz) {
        // instants compare: the same moment in two zones is equal
        auto instant = [](std::string& x, VType v) {
            if (v == VType::Number) return false;
            if (v != VType::Null) x = "ora_tz_utc(" + x + ")";
            return true;
        };
        if (!instant(l, a) || !instant(r, b))
            inconsistent(VType::TimestampTz, VType::Number, offset);
        return true;
    }
    if (!isInterval(a) && !isInterval(b)) return false;
    auto side = [&](std::string& x, VType v, VType want) {
        if (v == want || v == VType::Null) return;
        if (isTextual(v) || v == VType::Unknown) {
            x = std::string(want == VType::IntervalYM ? "ora_to_yminterval(" : "ora_to_dsinterval(") +
                x + ")";
            return;
        }
        inconsistent(want, v, offset);
    };
    side(r, b, isInterval(a) ? a : b);
    side(l, a, isInterval(b) ? b : a);
    return true;
}

// INTERVAL 'text' qualifier: checked now (ORA-01867, ORA-01873 at the literal) and compiled to
// its storage form.
std::string Compiler::intervalLiteral(const Expr& e, VType& t) {
    const Qualifier q = qualifierOf(e);
    const std::string& text = e.args[0]->text;
    try {
        if (q.from <= 1) {
            t = VType::IntervalYM;
            return hexLiteral(ymToBlob(parseYm(text, IvField(q.from), IvField(q.to), q.lead)));
        }
        t = VType::IntervalDS;
        return hexLiteral(
            dsToBlob(parseDs(text, IvField(q.from), IvField(q.to), q.lead, q.to == 5 ? q.frac : 0)));
    } catch (const OraError& err) {
        throw OraError(err.code(), err.text(), e.args[0]->offset);
    }
}

// TIMESTAMP 'text': with a zone after the time it is a TIMESTAMP WITH TIME ZONE.
std::string Compiler::timestampLiteral(const Expr& e, VType& t) {
    std::string stamp, zone;
    splitZone(e.args[0]->text, stamp, zone);
    if (zone.empty()) {
        t = VType::Timestamp;
        return "ora_timestamp_literal(" + quoteLiteral(e.args[0]->text) + ")";
    }
    try {
        normalizeZone(zone);
    } catch (const OraError& err) {
        throw OraError(err.code(), err.text(), e.args[0]->offset);
    }
    t = VType::TimestampTz;
    return "ora_tz_literal(" + quoteLiteral(e.args[0]->text) + ")";
}

std::pair<int, int> Compiler::intervalPrecision(const Expr& e, Scope& sc) {
    switch (e.kind) {
    case ExprKind::Func: {
        if (e.text == "ORV$INTERVAL_LITERAL") {
            const Qualifier q = qualifierOf(e);
            return {q.lead, q.frac};
        }
        if (e.text == "NUMTODSINTERVAL" || e.text == "TO_DSINTERVAL") return {9, 9};
        if (e.text == "NUMTOYMINTERVAL" || e.text == "TO_YMINTERVAL") return {9, 0};
        if (e.text == "CAST" && e.args.size() == 2 && e.args[1]->args.size() == 2)
            return {std::stoi(e.args[1]->args[0]->text), std::stoi(e.args[1]->args[1]->text)};
        if ((e.text == "NVL" || e.text == "MIN" || e.text == "MAX") && !e.args.empty())
            return intervalPrecision(*e.args[0], sc);
        break;
    }
    case ExprKind::Column: {
        Column meta;
        VType t;
        column(e, sc, t, &meta);
        if (isInterval(t)) return {meta.precision, meta.scale};
        break;
    }
    case ExprKind::Unary:
        return intervalPrecision(*e.args[0], sc);
    case ExprKind::Binary: {
        VType a, b;
        expr(*e.args[0], sc, a);
        expr(*e.args[1], sc, b);
        if (isDateish(a) && isDateish(b)) return {9, 6};
        // arithmetic keeps the largest leading field Oracle allows and the operands' fraction
        int frac = 0;
        for (int k = 0; k < 2; ++k)
            if (isInterval(k ? b : a)) frac = std::max(frac, intervalPrecision(*e.args[k], sc).second);
        return {9, frac};
    }
    default:
        break;
    }
    return {9, 6};
}

// TO_CHAR of an interval: its text at the expression's precisions.
std::string Compiler::intervalText(const Expr& e, const std::string& sql, Scope& sc) {
    const auto [lead, frac] = intervalPrecision(e, sc);
    return "ora_iv_text(" + sql + ", " + std::to_string(lead) + ", " + std::to_string(frac) + ")";
}

} // namespace orv::engine
