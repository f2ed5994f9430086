// Calls of built-in functions, compiled from the runtime's table (runtime/builtins.h): the
// row for the name (and for the first argument's type) gives the argument counts, the SQLite
// function and the result type; forms with syntax or rules of their own (aggregates, CAST,
// EXTRACT, DECODE, NVL, USERENV) have a routine here.
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"

#include "runtime/builtins.h"
#include "runtime/values.h"

#include <map>

namespace orv::engine {

using namespace ast;

namespace {

// Compiles calls of built-in functions into SQLite SQL text, reporting each result's type through
// the out parameter `t`. Compiler::func is the entry point. It first rejects calls with the wrong
// shape, then finds the name's row with findBuiltin and hands forms that read their own argument
// nodes (CAST, EXTRACT, USERENV, literals, KEEP) to their routines. Only after that are the
// arguments compiled into CallArgs. Aggregates, DECODE and the NVL family are built from those
// compiled arguments; every other name is looked up again by its first argument's class through
// argClass, matches and pick. Names with no row go to storedCall, and while an aggregate compiles,
// the active grouping's `suspended` counter is raised.
FnArg argClass(VType t, size_t argc) {
    switch (t) {
    case VType::Number:
        return FnArg::Number;
    case VType::Date:
        return FnArg::Date;
    case VType::Timestamp:
        return FnArg::Timestamp;
    case VType::TimestampTz:
        return FnArg::TimestampTz;
    default:
        return isTextual(t) && argc == 1 ? FnArg::TextAlone : FnArg::Any;
    }
}

// A row's firstArg is `want`. Any accepts every class and Dateish accepts Date, Timestamp or
// TimestampTz; any other class must match exactly, so a call with no arguments (got = Any) matches
// only rows declared Any.
bool matches(FnArg want, FnArg got) {
    if (want == FnArg::Any) return true;
    if (want == FnArg::Dateish)
        return got == FnArg::Date || got == FnArg::Timestamp || got == FnArg::TimestampTz;
    return want == got;
}

// The row of an Oracle name for a first argument of this class.
const Builtin* pick(const std::string& name, FnArg first) {
    // A linear scan in table order: when several rows share a name, the first whose first-argument
    // class fits wins.
    for (const Builtin* b = builtinsBegin(); b != builtinsEnd(); ++b)
        if (b->oracleName && name == b->oracleName && matches(b->firstArg, first)) return b;
    return nullptr;
}

// CHAR is reported as Text and every other type passes through, so results built from a CHAR input
// are typed as Text.
VType notChar(VType t) {
    return t == VType::Char ? VType::Text : t;
}

// NVL and COALESCE: the later arguments take the first one's type (ORA-01722 when a character
// value meets a number and is not one).
std::string likeFirst(const std::string& sql, VType v, VType first) {
    // Example: NVL(n, '5') with a Number first argument becomes coalesce(n, ora_num('5')); an
    // argument of Unknown type is converted too.
    if (first == VType::Number && (isTextual(v) || v == VType::Unknown))
        return "ora_num(" + sql + ")";
    // Example: NVL(name, 3) with a textual first argument becomes coalesce(name,
    // ora_to_char_num(3)).
    if (isTextual(first) && v == VType::Number) return "ora_to_char_num(" + sql + ")";
    return sql;
}

// Oracle's type code of a value (DUMP, VSIZE): a date read from a column is 12, one computed
// in the statement 13; literals are CHAR (96)
int typeCode(const Expr& e, VType t) {
    // Types with no case of their own give 1.
    switch (t) {
    case VType::Number:
        return 2;
    case VType::Char:
        return 96;
    case VType::Date:
        return e.kind == ExprKind::Column ? 12 : 13;
    case VType::Timestamp:
        return 180;
    case VType::Clob:
        return 112;
    case VType::Blob:
        return 23;
    case VType::RowId:
        return 69;
    default:
        return 1;
    }
}

} // namespace

// A call of a stored function: ora_plsql('OWNER.NAME', args ...), its result of no known type.
std::string Compiler::storedCall(const Expr& e, Scope& sc, VType& t) {
    // The storedFunction hook is asked only when it is set and the call has no `*` and no
    // DISTINCT; its answer is the key quoted into ora_plsql.
    const int off = e.offset;
    std::optional<std::string> key;
    if (s_.storedFunction && !e.starArg && !e.distinct) key = s_.storedFunction(e.name.parts);
    // Only a one-part name is checked for an unimplemented feature (ORA-03001) before it falls
    // back to the invalid-identifier error.
    if (!key && e.name.parts.size() == 1)
        if (const char* feature = unsupportedFunctionFeature(e.text))
            throw OraError(3001, std::string("unimplemented feature: ") + feature, off);
    // The error shows only the part after the last dot; with no dot, rfind gives npos and npos + 1
    // wraps to 0, so the whole text is shown.
    if (!key) invalidIdent("\"" + e.text.substr(e.text.rfind('.') + 1) + "\"", off);
    std::string sql = "ora_plsql(" + quoteLiteral(*key);
    // Arguments are compiled in order, but their types are not used: the stored function receives
    // whatever each expression yields.
    for (const auto& x : e.args) {
        VType v;
        sql += ", " + expr(*x, sc, v);
    }
    t = VType::Unknown;
    return sql + ")";
}

// Names of one part never qualify. The parts are joined with dots (A, B gives "A.B") and looked up
// after builtinName. A row is taken only if it takes no arguments and is a plain call; a Text
// result gives Text and every other result gives Number.
std::optional<std::string> suppliedWithoutArguments(const std::vector<std::string>& parts,
                                                    VType& t) {
    if (parts.size() < 2) return std::nullopt;
    std::string name;
    for (size_t i = 0; i < parts.size(); ++i)
        name += (i ? "." : "") + parts[i];
    const Builtin* row = findBuiltin(builtinName(name));
    if (!row || row->minArgs != 0 || row->form != FnForm::Call) return std::nullopt;
    t = row->result == FnResult::Text ? VType::Text : VType::Number;
    return std::string(row->sqlName) + "()";
}

bool isAggregateName(const std::string& f) {
    return isAggregateFunction(f);
}

// Arguments compiled in order, with their types.
struct Compiler::CallArgs {
    // Parallel vectors: types[i] is the type of the compiled text sql[i].
    std::vector<std::string> sql;
    std::vector<VType> types;
};

// A supplied package's function (DBMS_LOB.GETLENGTH) is a row of the table; SYS. may name it.
std::string builtinName(const std::string& text) {
    // "SYS." is stripped only when another dot follows it: "SYS.A.B" gives "A.B", while "SYS.X"
    // stays as it is.
    if (text.rfind("SYS.", 0) == 0 && text.find('.', 4) != std::string::npos)
        return text.substr(4);
    return text;
}

// The order of the checks matters. OVER goes to the analytic path first; analytic-only names
// without OVER fail at the call's end offset; `*` is allowed only for COUNT and DISTINCT only for
// aggregates.
std::string Compiler::func(const Expr& e, Scope& sc, VType& t) {
    const std::string f = builtinName(e.text);
    const int off = e.offset;
    if (e.over) return analyticCall(e, sc, t);
    if (isAnalyticOnly(f))
        throw OraError(30484, "missing window specification for this function", e.endOffset);
    if (e.starArg && f != "COUNT") throw OraError(936, "missing expression", off);
    if (e.distinct && !isAggregateFunction(f)) throw OraError(936, "missing expression", off);
    // The GROUPING forms and SYS_CONNECT_BY_PATH are settled before the table lookup, so neither
    // ever reaches storedCall.
    if (f == "GROUPING" || f == "GROUPING_ID" || f == "GROUP_ID") return groupingCall(e, sc, t);
    // read from the walk's own column where the block is hierarchical (select_hierarchy.cpp)
    if (f == "SYS_CONNECT_BY_PATH")
        throw OraError(30002, "SYS_CONNECT_BY_PATH function is not allowed here", off);
    const Builtin* row = findBuiltin(f);
    // A name with no row in the table is taken to be a stored function.
    if (!row) return storedCall(e, sc, t);
    // an aggregate reads the rows of its group, not the grouping's NULLs
    struct Suspend {
        Grouping* g;
        ~Suspend() {
            if (g) --g->suspended;
        }
    } suspend{row->form == FnForm::Aggregate && grouping_ ? grouping_ : nullptr};
    if (suspend.g) ++suspend.g->suspended;
    // KEEP and COUNT(*) return before the argument-count checks, which therefore apply only to
    // ordinary argument lists.
    if (e.keep) return keepCall(e, *row, sc, t);
    if (e.starArg) {
        t = VType::Number;
        return "count(*)";
    }
    // The counts come from the first row found for the name, before the row for the argument's
    // type is chosen.
    if (e.args.size() < size_t(row->minArgs))
        throw OraError(938, "not enough arguments for function", off);
    if (e.args.size() > size_t(row->maxArgs))
        throw OraError(939, "too many arguments for function", off);
    // These forms read their argument nodes themselves, so they return before the generic
    // compilation below and no argument is compiled twice.
    switch (row->form) {
    case FnForm::Cast:
        return castCall(e, sc, t);
    case FnForm::Extract:
        return extractCall(e, sc, t);
    case FnForm::UserEnv:
        return userEnvCall(e, t);
    case FnForm::DateLiteral:
        t = VType::Date;
        // The first argument's text is quoted and passed to the row's SQLite function.
        return std::string(row->sqlName) + "(" + quoteLiteral(e.args[0]->text) + ")";
    case FnForm::TimestampLiteral:
        return timestampLiteral(e, t);
    case FnForm::IntervalLiteral:
        return intervalLiteral(e, t);
    default:
        break;
    }
    // Each argument is compiled exactly once, left to right, and its type is kept beside its text.
    CallArgs a;
    for (const auto& x : e.args) {
        VType v;
        a.sql.push_back(expr(*x, sc, v));
        a.types.push_back(v);
    }
    switch (row->form) {
    case FnForm::Aggregate:
        return aggregateCall(e, *row, a, t, &sc);
    case FnForm::Decode:
        return decodeCall(a, t);
    case FnForm::Nvl:
        // The type is the first argument's, unless that one is the NULL literal's type; for
        // example, NVL(NULL, 5) is Number. Only the second argument is converted, toward the first
        // one's type.
        t = notChar(a.types[0] == VType::Null ? a.types[1] : a.types[0]);
        return "coalesce(" + a.sql[0] + ", " + likeFirst(a.sql[1], a.types[1], a.types[0]) + ")";
    case FnForm::NullIf:
        // the two arguments compare in the first one's type, which may not be NULL
        if (a.types[0] == VType::Null)
            throw OraError(932, "inconsistent datatypes: expected - got CHAR", e.args[0]->offset);
        // Number against text in either order fails. So does a date-ish type against one that is
        // not, unless the second argument is NULL or either type is Unknown.
        if ((a.types[0] == VType::Number && isTextual(a.types[1])) ||
            (isTextual(a.types[0]) && a.types[1] == VType::Number) ||
            (isDateish(a.types[0]) != isDateish(a.types[1]) && a.types[1] != VType::Null &&
             a.types[1] != VType::Unknown && a.types[0] != VType::Unknown))
            inconsistent(a.types[0], a.types[1], e.args[1]->offset);
        t = notChar(a.types[0]);
        return "nullif(" + a.sql[0] + ", " + a.sql[1] + ")";
    case FnForm::Nvl2:
        // The type comes from the second argument, or from the third when the second is NULL; the
        // branches are not converted to a common type.
        t = notChar(a.types[1] == VType::Null ? a.types[2] : a.types[1]);
        return "(CASE WHEN " + a.sql[0] + " IS NOT NULL THEN " + a.sql[1] + " ELSE " + a.sql[2] +
               " END)";
    default:
        break;
    }
    // TO_CHAR of an interval bypasses the table and is rendered by intervalText.
    if (f == "TO_CHAR" && isInterval(a.types[0])) {
        t = VType::Text;
        return intervalText(*e.args[0], a.sql[0], sc);
    }
    // the row for the first argument's type
    row = pick(f, a.types.empty() ? FnArg::Any : argClass(a.types[0], a.sql.size()));
    // The name exists, but no row takes a first argument of this class.
    if (!row) invalidIdent("\"" + f + "\"", off);
    switch (row->result) {
    case FnResult::Number:
        t = VType::Number;
        break;
    case FnResult::Text:
        t = VType::Text;
        break;
    case FnResult::Date:
        t = VType::Date;
        break;
    case FnResult::Timestamp:
        t = VType::Timestamp;
        break;
    case FnResult::Blob:
        t = VType::Blob;
        break;
    case FnResult::TimestampTz:
        t = VType::TimestampTz;
        break;
    case FnResult::IntervalYM:
        t = VType::IntervalYM;
        break;
    case FnResult::IntervalDS:
        t = VType::IntervalDS;
        break;
    case FnResult::FirstArg:
        t = notChar(a.types[0]);
        break;
    // The type is that of the first argument whose type is not Null. If all are Null, it stays
    // Null before notChar.
    case FnResult::FirstNonNull:
        t = VType::Null;
        for (auto v : a.types)
            if (t == VType::Null) t = v;
        t = notChar(t);
        break;
    case FnResult::Special:
        t = VType::Unknown;
        break;
    }
    // An identity form yields its first argument's SQL unchanged; the type set above still
    // applies.
    if (row->form == FnForm::Identity) return a.sql[0];
    // Each later argument is converted toward the first one's type by likeFirst, the same way NVL
    // converts its second argument.
    if (row->result == FnResult::FirstNonNull)
        for (size_t i = 1; i < a.sql.size(); ++i)
            a.sql[i] = likeFirst(a.sql[i], a.types[i], a.types[0]);
    // arguments past the SQLite function's (NLS parameters) keep their defaults
    if (row->sqlMaxArgs != kVariadic && a.sql.size() > size_t(row->sqlMaxArgs))
        a.sql.resize(size_t(row->sqlMaxArgs));
    // The type code is inserted after the truncation, so it does not count against sqlMaxArgs.
    if (row->withType)
        a.sql.insert(a.sql.begin(), std::to_string(typeCode(*e.args[0], a.types[0])));
    if (row->datesAsText)
        for (size_t i = 0; i < a.sql.size(); ++i)
            if (isDateish(a.types[i])) a.sql[i] = "ora_to_char_date(" + a.sql[i] + ")";
    // Nestable functions are split into grouped calls by callGrouped, which keeps long argument
    // lists within SQLite's limit.
    if (row->nestable) return callGrouped(row->sqlName, a.sql);
    std::string s = std::string(row->sqlName) + "(";
    for (size_t i = 0; i < a.sql.size(); ++i)
        s += (i ? ", " : "") + a.sql[i];
    return s + ")";
}

// COUNT(*) yields count(*) with no argument compiled; otherwise the arguments are compiled in
// order and aggregateCall builds the call.
std::string Compiler::aggregateOf(const Expr& e, const Builtin& row, Scope& sc, VType& t) {
    if (e.starArg) {
        t = VType::Number;
        return "count(*)";
    }
    CallArgs a;
    for (const auto& x : e.args) {
        VType v;
        a.sql.push_back(expr(*x, sc, v));
        a.types.push_back(v);
    }
    return aggregateCall(e, row, a, t, &sc);
}

// For a FirstArg result, the aggregate keeps the argument's type as it is. When the name is min or
// max and the argument is a number, plainSortable decides: if the value can't be compared directly
// (or no scope is given), the aggregate runs over ora_nkey sort keys and ora_nunkey turns the
// winner back into a number. Other aggregates give Number. COUNT takes any type, date-ish
// arguments raise an error, and text goes through ora_num. DISTINCT is placed inside the call.
std::string Compiler::aggregateCall(const Expr& e, const Builtin& row, CallArgs& a, VType& t,
                                    Scope* sc) {
    const std::string d = e.distinct ? "DISTINCT " : "";
    const std::string fn = row.sqlName;
    if (row.result == FnResult::FirstArg) {
        t = a.types[0];
        // MIN/MAX of numbers that may be long: of their sort keys, read back as numbers
        if (t == VType::Number && (fn == "min" || fn == "max") &&
            !(sc && plainSortable(e.args[0].get(), a.sql[0], *sc)))
            return "ora_nunkey(" + fn + "(" + d + "ora_nkey(" + a.sql[0] + ")))";
        return fn + "(" + d + a.sql[0] + ")";
    }
    t = VType::Number;
    if (fn == "count") return "count(" + d + a.sql[0] + ")";
    if (isDateish(a.types[0])) inconsistent(VType::Number, a.types[0], e.offset);
    const std::string x = isTextual(a.types[0]) ? "ora_num(" + a.sql[0] + ")" : a.sql[0];
    return fn + "(" + d + x + ")";
}

// agg(x) KEEP (DENSE_RANK FIRST|LAST ORDER BY ...): ora_keep(kind, last, x, key, flags, ...)
// (runtime/fn_keep.cpp); MIN and MAX keep x's type, COUNT of no rows is 0.
std::string Compiler::keepCall(const Expr& e, const Builtin& row, Scope& sc, VType& t) {
    // The keys are kind codes for ora_keep. Code 5 is not in the map because it is reserved for
    // COUNT(*).
    static const std::map<std::string, int> kinds = {{"MIN", 0},   {"MAX", 1},   {"SUM", 2},
                                                     {"AVG", 3},   {"COUNT", 4}, {"VARIANCE", 6},
                                                     {"STDDEV", 7}};
    const auto kind = kinds.find(e.text);
    // KEEP is accepted only for an aggregate row, a name in the map and no DISTINCT; anything else
    // gives ORA-30484.
    if (row.form != FnForm::Aggregate || kind == kinds.end() || e.distinct)
        throw OraError(30484, "missing window specification for this function", e.offset);
    // COUNT(*) has no argument, so it counts the constant 1 as a Number.
    std::string x = "1";
    VType vt = VType::Number;
    if (!e.starArg) x = expr(*e.args[0], sc, vt);
    int k = e.starArg ? 5 : kind->second;
    // Every kind except MIN, MAX and the two COUNTs needs numbers: a date-ish argument fails and
    // text goes through ora_num.
    if (k >= 2 && k != 4 && k != 5) {
        if (isDateish(vt)) inconsistent(VType::Number, vt, e.offset);
        if (isTextual(vt)) x = "ora_num(" + x + ")";
    }
    std::string sql =
        "ora_keep(" + std::to_string(k) + ", " + (e.keep->last ? "1" : "0") + ", " + x;
    // An aggregate inside an ordering key fails with ORA-00935. Each key is followed by a flag, 1
    // for DESC plus 2 for NULLS FIRST. NULLS FIRST is taken either when given explicitly (nulls ==
    // 1) or when nothing is given and the order is DESC; for example, DESC alone gives 3 and ASC
    // NULLS FIRST gives 2.
    for (const auto& oi : e.keep->orderBy) {
        if (hasAggregate(oi.expr.get()))
            throw OraError(935, "group function is nested too deeply", aggregateOffset(*oi.expr));
        VType kt;
        const std::string plain = expr(*oi.expr, sc, kt);
        const std::string key = sortKey(oi.expr.get(), plain, kt, sc);
        const bool nullsFirst = oi.nulls == 1 || (oi.nulls == 0 && oi.desc);
        sql += ", " + key + ", " + std::to_string((oi.desc ? 1 : 0) + (nullsFirst ? 2 : 0));
    }
    sql += ")";
    // MIN and MAX keep the argument's type, with CHAR reported as Text; all other kinds are
    // Number. Both COUNT kinds turn the NULL of an empty set into 0.
    t = k <= 1 ? (vt == VType::Char ? VType::Text : vt) : VType::Number;
    return k == 4 || k == 5 ? "coalesce(" + sql + ", 0)" : sql;
}

// The arguments are laid out as expression, search/result pairs, then an optional default. For
// example, DECODE(x, 1, 'a', 2, 'b', 'z') has six arguments: the pairs sit at 1–2 and 3–4, and
// index 5 becomes the ELSE branch.
std::string Compiler::decodeCall(CallArgs& c, VType& t) {
    auto& a = c.sql;
    auto& ty = c.types;
    // a number or date compared with or returned as character data becomes its text first
    auto asChar = [](const std::string& x, VType v) {
        if (v == VType::Number) return "ora_to_char_num(" + x + ")";
        if (v == VType::Date) return "ora_to_char_date(" + x + ")";
        if (v == VType::Timestamp || v == VType::TimestampTz || isInterval(v)) return asText(x, v);
        return x;
    };
    std::string s = "(CASE";
    size_t i = 1;
    // the first search value's type decides how the expression and the others are compared
    if (a.size() > 2 && ty[1] == VType::Number && (isTextual(ty[0]) || ty[0] == VType::Unknown))
        a[0] = "ora_num(" + a[0] + ")", ty[0] = VType::Number;
    else if (a.size() > 2 && isTextual(ty[1]) && !isTextual(ty[0]))
        a[0] = asChar(a[0], ty[0]), ty[0] = VType::Text;
    // and the first result's type is the type of every result
    const VType first = a.size() > 2 ? ty[2] : VType::Null;
    // Each result is converted toward the first result's type: to text when the first result is
    // textual, through ora_num when it is Number.
    auto result = [&](size_t k) {
        if (isTextual(first) && !isTextual(ty[k])) return asChar(a[k], ty[k]);
        if (first == VType::Number && (isTextual(ty[k]) || ty[k] == VType::Unknown))
            return "ora_num(" + a[k] + ")";
        return a[k];
    };
    t = VType::Null;
    // Matching uses SQLite's IS, so a NULL expression matches a NULL search value. The type is
    // taken from the first result whose type is not Null.
    for (; i + 1 < a.size(); i += 2) {
        std::string sv = a[i];
        // Each search value is converted toward the expression's type, which may have been changed
        // above: numbers via ora_num, dates via ora_as_date, text via asChar.
        if (ty[0] == VType::Number && (isTextual(ty[i]) || ty[i] == VType::Unknown))
            sv = "ora_num(" + sv + ")";
        else if (isDateish(ty[0]) && (isTextual(ty[i]) || ty[i] == VType::Unknown))
            sv = "ora_as_date(" + sv + ")";
        else if (isTextual(ty[0]))
            sv = asChar(sv, ty[i]);
        s += " WHEN " + a[0] + " IS " + sv + " THEN " + result(i + 1);
        if (t == VType::Null) t = ty[i + 1];
    }
    // An index left over after the pairs is the default.
    if (i < a.size()) {
        s += " ELSE " + result(i);
        if (t == VType::Null) t = ty[i];
    }
    t = notChar(t);
    return s + " END)";
}

// CAST's second argument is the node for the target type: its text is the type name and its args
// are the size values.
std::string Compiler::castCall(const Expr& e, Scope& sc, VType& t) {
    VType v;
    std::string x = expr(*e.args[0], sc, v);
    // a schema type serves only TABLE (CAST (... AS collection)), which reads it itself
    if (e.args[1]->kind == ExprKind::Column)
        throw OraError(932, "inconsistent datatypes: expected - got " + e.args[1]->text,
                       e.args[1]->offset);
    const std::string target = e.args[1]->text;
    // INTEGER, INT and SMALLINT are NUMBER rounded to scale 0.
    const bool whole = target == "INTEGER" || target == "INT" || target == "SMALLINT";
    VType tt = whole ? VType::Number : typeOf(target);
    t = tt == VType::Char ? tt : notChar(tt); // CAST AS CHAR(n) is CHAR: it compares blank-padded
    const auto& size = e.args[1]->args;
    // A non-number source goes through ora_num and a date-ish one fails. For example, CAST(x AS
    // NUMBER(5,2)) gives ora_num_fit(ora_num(x), 5, 2) when x is text, and a single size value
    // means scale 0.
    if (tt == VType::Number) {
        if (isDateish(v)) inconsistent(VType::Number, v, e.offset);
        x = v == VType::Number ? x : "ora_num(" + x + ")";
        // NUMBER(p,s) and INTEGER round to their scale (ORA-01438 past the precision)
        if (size.size() == 2) x = "ora_num_fit(" + x + ", " + size[0]->text + ", " + size[1]->text + ")";
        if (size.size() == 1) x = "ora_num_fit(" + x + ", " + size[0]->text + ", 0)";
        if (whole) x = "ora_num_fit(" + x + ", 0, 0)";
        return x;
    }
    if (tt == VType::Date) {
        if (v == VType::Number) inconsistent(VType::Date, v, e.offset);
        return "ora_as_date(" + x + ")";
    }
    if (tt == VType::Timestamp) {
        // A TimestampTz source is rendered to text without its zone and then read back as a plain
        // timestamp.
        if (v == VType::TimestampTz) return "ora_to_timestamp(ora_to_char_tz(" + x + ", 'YYYY-MM-DD HH24:MI:SS.FF'))";
        return "ora_to_timestamp(" + x + ")";
    }
    if (tt == VType::TimestampTz) {
        if (v == VType::Number || isInterval(v)) inconsistent(tt, v, e.offset);
        return "ora_tz_fit(" + x + ", " + size[1]->text + ")";
    }
    // Only an interval of the same kind, or a non-number, non-date value, can be cast to an
    // interval. The last argument of ora_iv_fit is 1 for YEAR TO MONTH and 0 for DAY TO SECOND.
    if (isInterval(tt)) {
        if (v == VType::Number || isDateish(v)) inconsistent(tt, v, e.offset);
        if (isInterval(v) && v != tt) inconsistent(tt, v, e.offset);
        return "ora_iv_fit(" + x + ", " + size[0]->text + ", " + size[1]->text + ", " +
               (tt == VType::IntervalYM ? "1" : "0") + ")";
    }
    // Any other target is character data: the source is first rendered as text, and a CHAR(n)
    // target is then blank-padded to n.
    if (isInterval(v) || v == VType::TimestampTz)
        x = asText(x, v);
    else if (isDateish(v))
        x = "ora_to_char_date(" + x + ")";
    else if (v == VType::Number)
        x = "ora_to_char_num(" + x + ")";
    if (tt == VType::Char && size.size() == 1) x = "ora_charpad(" + x + ", " + size[0]->text + ")";
    return x;
}

std::string Compiler::extractCall(const Expr& e, Scope& sc, VType& t) {
    // the fields, and where a DATE's storage form holds the first three
    static const std::map<std::string, int> fields = {
        {"YEAR", 0},          {"MONTH", 1},           {"DAY", 2},
        {"HOUR", 3},          {"MINUTE", 4},          {"SECOND", 5},
        {"TIMEZONE_HOUR", 6}, {"TIMEZONE_MINUTE", 7}, {"TIMEZONE_REGION", 8},
        {"TIMEZONE_ABBR", 9}};
    // The start and length of YEAR, MONTH and DAY within a date's stored text, indexed by the
    // field's code.
    static const int place[][2] = {{1, 4}, {6, 2}, {9, 2}};
    auto it = fields.find(e.args[0]->text);
    VType v;
    // The source is compiled before the field name is checked, so errors inside the source are
    // raised first.
    std::string x = expr(*e.args[1], sc, v);
    if (it == fields.end()) throw OraError(907, "missing right parenthesis", e.args[0]->offset);
    const int f = it->second;
    // TIMEZONE_REGION and TIMEZONE_ABBR (codes 8 and 9) are text; all other fields are numbers.
    t = f >= 8 ? VType::Text : VType::Number;
    // which fields each source has
    bool allowed = true;
    // DATE allows 0–2, TIMESTAMP 0–5, YEAR TO MONTH 0–1 and DAY TO SECOND 2–5. A Number allows
    // none, and other types (text, TimestampTz, Unknown) are not restricted here.
    if (v == VType::Date) allowed = f <= 2;
    if (v == VType::Timestamp) allowed = f <= 5;
    if (v == VType::IntervalYM) allowed = f <= 1;
    if (v == VType::IntervalDS) allowed = f >= 2 && f <= 5;
    if (v == VType::Number) allowed = false;
    if (!allowed) throw OraError(30076, "invalid extract field for extract source", e.args[0]->offset);
    // YEAR, MONTH and DAY of a non-interval, non-zoned value are cut from its date text. For
    // example, MONTH becomes CAST(substr(ora_as_date(x), 6, 2) AS INTEGER).
    if (f <= 2 && !isInterval(v) && v != VType::TimestampTz)
        return "CAST(substr(ora_as_date(" + x + "), " + std::to_string(place[f][0]) + ", " +
               std::to_string(place[f][1]) + ") AS INTEGER)";
    // Every other field goes to ora_extract with the field's code; a textual or Unknown source is
    // read as a date first.
    if (isTextual(v) || v == VType::Unknown) x = "ora_as_date(" + x + ")";
    return "ora_extract(" + std::to_string(f) + ", " + x + ")";
}

namespace {

// What SYS_CONTEXT('USERENV', name) gives: a fixed text, or a value of the session
enum class Env { Null, Fixed, User, Schema, SchemaId, UserId, DbName, Host, IsDba, SessionId, DateFormat,
                 Module, Action, ClientInfo };

// One entry of the USERENV table, matched by name; `fixed` is used only for Env::Fixed entries.
struct EnvParam {
    const char* name;
    Env kind;
    const char* fixed = nullptr;
    // Entries without this flag are found only through SYS_CONTEXT.
    bool legacy = false; // USERENV('name') takes it too
};

// The USERENV namespace as the 10g server knows it; ORA-02003 for other names.
const EnvParam kUserEnv[] = {
    {"ACTION", Env::Action},
    {"AUDITED_CURSORID", Env::Null},
    {"AUTHENTICATED_IDENTITY", Env::User},
    {"AUTHENTICATION_DATA", Env::Null},
    {"AUTHENTICATION_METHOD", Env::Fixed, "PASSWORD"},
    {"BG_JOB_ID", Env::Null},
    {"CLIENT_IDENTIFIER", Env::Null},
    {"CLIENT_INFO", Env::ClientInfo, nullptr, true},
    {"CURRENT_BIND", Env::Null},
    {"CURRENT_SCHEMA", Env::Schema},
    {"CURRENT_SCHEMAID", Env::SchemaId},
    {"CURRENT_SQL", Env::Null},
    {"CURRENT_SQL_LENGTH", Env::Null},
    {"CURRENT_USER", Env::User},
    {"CURRENT_USERID", Env::UserId},
    {"DB_DOMAIN", Env::Null},
    {"DB_NAME", Env::DbName},
    {"DB_UNIQUE_NAME", Env::DbName},
    {"ENTERPRISE_IDENTITY", Env::Null},
    {"ENTRYID", Env::Fixed, "0", true},
    {"FG_JOB_ID", Env::Fixed, "0"},
    {"GLOBAL_CONTEXT_MEMORY", Env::Fixed, "0"},
    {"GLOBAL_UID", Env::Null},
    {"HOST", Env::Host},
    {"IDENTIFICATION_TYPE", Env::Fixed, "LOCAL"},
    {"INSTANCE", Env::Fixed, "1", true},
    {"INSTANCE_NAME", Env::DbName},
    {"IP_ADDRESS", Env::Null},
    {"ISDBA", Env::IsDba, nullptr, true},
    {"LANG", Env::Fixed, "US", true},
    {"LANGUAGE", Env::Fixed, "AMERICAN_AMERICA.AL32UTF8", true},
    {"MODULE", Env::Module},
    {"NETWORK_PROTOCOL", Env::Null},
    {"NLS_CALENDAR", Env::Fixed, "GREGORIAN"},
    {"NLS_CURRENCY", Env::Fixed, "$"},
    {"NLS_DATE_FORMAT", Env::DateFormat},
    {"NLS_DATE_LANGUAGE", Env::Fixed, "AMERICAN"},
    {"NLS_SORT", Env::Fixed, "BINARY"},
    {"NLS_TERRITORY", Env::Fixed, "AMERICA"},
    {"OS_USER", Env::Null},
    {"POLICY_INVOKER", Env::Null},
    {"PROXY_ENTERPRISE_IDENTITY", Env::Null},
    {"PROXY_GLOBAL_UID", Env::Null},
    {"PROXY_USER", Env::Null},
    {"PROXY_USERID", Env::Null},
    {"SERVER_HOST", Env::Host},
    {"SERVICE_NAME", Env::Fixed, "SYS$USERS"},
    {"SESSION_USER", Env::User},
    {"SESSION_USERID", Env::UserId},
    {"SESSIONID", Env::SessionId, nullptr, true},
    {"SID", Env::SessionId, nullptr, true},
    {"STATEMENTID", Env::Null},
    {"TERMINAL", Env::Fixed, "unknown", true},
};

} // namespace

// SYS_CONTEXT('USERENV', name [, length]) and USERENV(name); other namespaces hold no values here
std::string Compiler::userEnvCall(const Expr& e, VType& t) {
    // SYS_CONTEXT takes a namespace and a key, while USERENV takes the key alone as its only
    // argument. Both must be string literals, or the call is unsupported.
    const bool sysContext = e.text == "SYS_CONTEXT";
    const Expr& ns = *e.args[0];
    const Expr& key = sysContext ? *e.args[1] : ns;
    if (key.kind != ExprKind::String || (sysContext && ns.kind != ExprKind::String))
        unsupported(e.offset);
    t = VType::Text;
    // Any namespace other than USERENV (compared in upper case) yields NULL without its key being
    // looked up.
    if (sysContext && upperAscii(ns.text) != "USERENV") return "NULL";
    const std::string k = upperAscii(key.text);
    const EnvParam* p = nullptr;
    // The key is matched in upper case against the table; the legacy filter limits USERENV(...) to
    // the flagged entries.
    for (const EnvParam& x : kUserEnv)
        if (k == x.name && (sysContext || x.legacy)) p = &x;
    if (!p) throw OraError(2003, "invalid USERENV parameter", key.offset);
    switch (p->kind) {
    case Env::Null:
        return "NULL";
    case Env::Fixed:
        return quoteLiteral(p->fixed);
    case Env::User:
        return "ora_user()";
    case Env::Schema:
        return quoteLiteral(s_.schema);
    case Env::SchemaId:
        // The schema id is quoted as a text literal, so the result stays Text.
        return quoteLiteral(std::to_string(s_.schemaId));
    case Env::UserId:
        // The user id is cast to TEXT so that the declared Text type holds.
        return "CAST(ora_uid() AS TEXT)";
    case Env::DbName:
        return "ora_db_name()";
    case Env::Host:
        return "ora_host_name()";
    case Env::IsDba:
        return s_.sysdba ? "'TRUE'" : "'FALSE'";
    case Env::DateFormat:
        return "ora_nls_date_format()";
    case Env::SessionId:
        // SESSIONID and SID are the only keys with a Number result.
        t = VType::Number;
        return "ora_session_id()";
    case Env::Module:
        return "ora_app_info(0)";
    case Env::Action:
        return "ora_app_info(1)";
    case Env::ClientInfo:
        return "ora_app_info(2)";
    }
    // Every Env value returns inside the switch, so this is reached only for a value outside the
    // enumeration.
    return "NULL";
}

} // namespace orv::engine
