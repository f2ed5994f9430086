// The binder's common parts: quoting, type words, the iterative tree walks and the column
// descriptions. The steps live in files of their own: resolve.cpp (names and scopes), expr.cpp,
// builtins.cpp (function calls), select*.cpp (query blocks), dml.cpp, view_dml.cpp.
#include "bind/compiler.h"
#include "bind/bind_util.h"
#include "bind/compiler_scope.h"

#include "runtime/values.h"

#include <algorithm>
#include <cctype>

namespace orv::engine {

using namespace ast;

// Wraps the name in double quotes and doubles each embedded double quote, so a"b becomes "a""b";
// the result is always quoted, whatever the case of the letters.
std::string quoteIdent(const std::string& s) {
    std::string r = "\"";
    for (char c : s) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

// Gives a SQL text literal for any byte string: single quotes are doubled ('it''s' for it's), and
// a string holding a NUL becomes a hex blob cast back to TEXT.
std::string quoteLiteral(const std::string& s) {
    if (s.find('\0') != std::string::npos) {
        // SQLite's parser would stop at the NUL: spell the bytes in hex
        static const char* d = "0123456789ABCDEF";
        std::string r = "CAST(X'";
        for (unsigned char c : s) {
            // High nibble first, then low, so byte 0x41 gives "41".
            r += d[c >> 4];
            r += d[c & 15];
        }
        return r + "' AS TEXT)";
    }
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') r += '\'';
        r += c;
    }
    return r + "'";
}

// Never returns: raises ORA-00904 at the given source offset with the name as the caller shows it.
void invalidIdent(const std::string& shown, int offset) {
    throw OraError(904, shown + ": invalid identifier", offset);
}

void unsupported(int offset) {
    throw OraError(3001, "unimplemented feature", offset);
}

// Type names for ORA-00932 messages; every type without a case of its own (Text, Char, RowId,
// Null, Unknown) reads as CHAR.
const char* typeWord(VType t) {
    switch (t) {
    case VType::Number:
        return "NUMBER";
    case VType::Date:
        return "DATE";
    case VType::Timestamp:
        return "TIMESTAMP";
    case VType::TimestampTz:
        return "TIMESTAMP WITH TIME ZONE";
    case VType::IntervalYM:
        return "INTERVAL YEAR TO MONTH";
    case VType::IntervalDS:
        return "INTERVAL DAY TO SECOND";
    case VType::Clob:
        return "CLOB";
    case VType::Blob:
        return "BLOB";
    default:
        return "CHAR";
    }
}


void inconsistent(VType expected, VType got, int offset) {
    throw OraError(932,
                   std::string("inconsistent datatypes: expected ") + typeWord(expected) + " got " +
                       typeWord(got),
                   offset);
}

// Describes a computed result column of type t with fixed sizes per type; Text and Unknown fall to
// VARCHAR2 of 4000, while Null gives a VARCHAR2 of size 0.
Column metaFor(VType t, const std::string& name) {
    Column c;
    c.name = name;
    switch (t) {
    case VType::Number:
        c.type = ColumnType::Number;
        c.size = 22;
        break;
    case VType::Date:
        c.type = ColumnType::Date;
        c.size = 7;
        break;
    case VType::Timestamp:
        c.type = ColumnType::Timestamp;
        c.size = 11;
        c.scale = 6;
        break;
    case VType::TimestampTz:
        c.type = ColumnType::TimestampTz;
        c.size = 13;
        c.scale = 6;
        break;
    case VType::IntervalYM:
        c.type = ColumnType::IntervalYM;
        c.size = 5;
        c.precision = 9;
        break;
    case VType::IntervalDS:
        c.type = ColumnType::IntervalDS;
        c.size = 11;
        c.precision = 9;
        c.scale = 6;
        break;
    case VType::Clob:
        c.type = ColumnType::Clob;
        c.size = 4000;
        break;
    case VType::Blob:
        c.type = ColumnType::Blob;
        c.size = 4000;
        break;
    case VType::Char:
        c.type = ColumnType::Char;
        c.size = 1;
        break;
    case VType::RowId:
        c.type = ColumnType::RowId;
        c.size = 18;
        break;
    case VType::Null:
        c.type = ColumnType::Varchar2;
        c.size = 0;
        break;
    default:
        c.type = ColumnType::Varchar2;
        c.size = 4000;
        break;
    }
    return c;
}

// Joins name parts as "A"."B" for messages; parts are wrapped but inner quotes are not doubled,
// and no parts give an empty string.
std::string shownName(const std::vector<std::string>& parts) {
    std::string shown;
    for (size_t i = 0; i < parts.size(); ++i)
        shown += (i ? "." : "") + ("\"" + parts[i] + "\"");
    return shown;
}

namespace {

// Joins parts[b, e) with op, nesting in parentheses so no level holds more than 16 terms. Example:
// 40 parts give step (40+15)/16 = 3, so 14 groups: 13 of three terms and a last of one, each
// wrapped in open ... ")". Larger ranges nest deeper, one level per factor of 16; an empty range
// gives an empty string.
std::string joinRange(const std::vector<std::string>& parts, size_t b, size_t e,
                      const std::string& op, const char* open) {
    constexpr size_t flat = 16;
    std::string s;
    const size_t step = e - b <= flat ? 1 : (e - b + flat - 1) / flat;
    for (size_t i = b; i < e; i += step) {
        s += i > b ? " " + op + " " : "";
        s += step == 1 ? parts[i]
                       : open + joinRange(parts, i, std::min(e, i + step), op, open) + ")";
    }
    return s;
}

// Builds fn(...) over parts[b, e) with at most 100 arguments per call, nesting calls when there
// are more. Example: 250 arguments give step 3 and an outer call of 84 inner calls. The result
// nests fn within fn, so it matches a flat call only where that nesting gives the same value.
std::string callRange(const std::string& fn, const std::vector<std::string>& parts, size_t b,
                      size_t e) {
    constexpr size_t group = 100; // SQLite takes at most 127 arguments
    std::string s = fn + "(";
    const size_t step = e - b <= group ? 1 : (e - b + group - 1) / group;
    for (size_t i = b; i < e; i += step)
        s += (i > b ? ", " : "") +
             (step == 1 ? parts[i] : callRange(fn, parts, i, std::min(e, i + step)));
    return s + ")";
}

} // namespace

// Replaces occurrences of `from` left to right without overlap; inserted text is not scanned
// again, so replacing "a" by "aa" in "aa" gives "aaaa".
std::string replaceAll(const std::string& sql, const std::string& from, const std::string& to) {
    std::string r;
    for (size_t i = 0; i < sql.size();) {
        if (sql.compare(i, from.size(), from) == 0) {
            r += to;
            i += from.size();
        } else {
            r += sql[i++];
        }
    }
    return r;
}

std::string joinTerms(const std::vector<std::string>& parts, const std::string& op) {
    // SQLite splits a WHERE clause at every AND, however parenthesised, and may join the terms
    // again into one chain (pushing them into a subquery): past a few hundred terms the groups
    // are kept whole behind a unary plus
    const char* open = op == "AND" && parts.size() > 500 ? "+(" : "(";
    return joinRange(parts, 0, parts.size(), op, open);
}

std::string callGrouped(const std::string& fn, const std::vector<std::string>& args) {
    return callRange(fn, args, 0, args.size());
}

namespace {

// The expressions of an analytic call's window, which are part of the call's expression.
void pushWindow(const Expr* x, std::vector<const Expr*>& todo) {
    if (!x->over) return;
    for (const auto& p : x->over->partitionBy)
        todo.push_back(p.get());
    for (const auto& o : x->over->orderBy)
        todo.push_back(o.expr.get());
}

} // namespace

// Depth-first search with an explicit stack rather than recursion, so very deep trees do not
// exhaust the call stack; it stops at the first node pred accepts. Null e and null arguments are
// skipped, so an empty tree gives false. Analytic window expressions count as part of the call.
bool anyNode(const Expr* e, const std::function<bool(const Expr&)>& pred) {
    std::vector<const Expr*> todo;
    if (e) todo.push_back(e);
    while (!todo.empty()) {
        const Expr* x = todo.back();
        todo.pop_back();
        if (pred(*x)) return true;
        for (const auto& a : x->args)
            if (a) todo.push_back(a.get());
        pushWindow(x, todo);
    }
    return false;
}

// Visits every node once: arguments in source order, each subtree fully before the next. Window
// expressions come after the arguments, in reverse of their listing, because the reversed push
// puts arguments on top of the stack.
void eachNode(const Expr* e, const std::function<void(const Expr&)>& visit) {
    std::vector<const Expr*> todo;
    if (e) todo.push_back(e);
    while (!todo.empty()) {
        const Expr* x = todo.back();
        todo.pop_back();
        visit(*x);
        pushWindow(x, todo);
        for (auto it = x->args.rbegin(); it != x->args.rend(); ++it)
            if (*it) todo.push_back(it->get());
    }
}

// Flattens nested chains of one binary operator into their operands in source order: (a AND b) AND
// c and a AND (b AND c) both give [a, b, c]. Pushing the right operand first makes the left one
// pop first. e must not be null; any node that is not a two-argument op node is kept whole.
std::vector<const Expr*> chainOperands(const Expr* e, const std::string& op) {
    std::vector<const Expr*> out, todo{e};
    while (!todo.empty()) {
        const Expr* x = todo.back();
        todo.pop_back();
        if (x->kind == ExprKind::Binary && x->text == op && x->args.size() == 2) {
            todo.push_back(x->args[1].get());
            todo.push_back(x->args[0].get());
        } else {
            out.push_back(x);
        }
    }
    return out;
}

// Appends the AND terms of e to out, keeping what out already holds; a null e adds nothing.
void conjuncts(const Expr* e, std::vector<const Expr*>& out) {
    if (!e) return;
    for (const Expr* x : chainOperands(e, "AND"))
        out.push_back(x);
}

// Collects column references that carry the outerJoin flag, in eachNode's visiting order.
void outerColumns(const Expr* e, std::vector<const Expr*>& out) {
    eachNode(e, [&](const Expr& x) {
        if (x.kind == ExprKind::Column && x.outerJoin) out.push_back(&x);
    });
}

// Only the bare one-part name counts; a qualified name such as T.ROWNUM does not.
bool isRownum(const Expr* e) {
    return e && e->kind == ExprKind::Column && e->name.parts.size() == 1 &&
           e->name.parts[0] == "ROWNUM";
}

bool mentionsPrior(const Expr* e) {
    return anyNode(e, [](const Expr& x) { return x.kind == ExprKind::Unary && x.text == "PRIOR"; });
}

bool mentionsRownum(const Expr* e) {
    return anyNode(e, [](const Expr& x) { return isRownum(&x); });
}

// A function named as an aggregate but called with OVER is analytic and is not counted here.
bool hasAggregate(const Expr* e) {
    return anyNode(e, [](const Expr& x) {
        return x.kind == ExprKind::Func && !x.over && isAggregateName(x.text);
    });
}

bool hasAnalytic(const Expr* e) {
    return anyNode(e, [](const Expr& x) { return x.kind == ExprKind::Func && x.over; });
}

// Maps a catalog type word to a value domain: ROWID reads as Text, TIMESTAMP WITH LOCAL TIME ZONE
// as Timestamp, and unknown words give Unknown.
VType Compiler::typeOf(const std::string& t) {
    if (t == "NUMBER" || t == "FLOAT" || t == "BINARY_FLOAT" || t == "BINARY_DOUBLE")
        return VType::Number;
    if (t == "VARCHAR2" || t == "NVARCHAR2") return VType::Text;
    if (t == "CHAR" || t == "NCHAR") return VType::Char;
    if (t == "DATE") return VType::Date;
    if (t == "TIMESTAMP" || t == "TIMESTAMP WITH LOCAL TIME ZONE") return VType::Timestamp;
    if (t == "TIMESTAMP WITH TIME ZONE") return VType::TimestampTz;
    if (t == "INTERVAL YEAR TO MONTH") return VType::IntervalYM;
    if (t == "INTERVAL DAY TO SECOND") return VType::IntervalDS;
    if (t == "CLOB" || t == "NCLOB" || t == "LONG") return VType::Clob;
    if (t == "BLOB" || t == "RAW" || t == "LONG RAW" || t == "BFILE") return VType::Blob;
    if (t == "ROWID") return VType::Text;
    return VType::Unknown;
}

// Builds the result description of a stored column. Precision is kept only for numbers and
// intervals, and scale only for numbers, timestamps and intervals; a type word not listed leaves
// Column's default type and size.
Column Compiler::columnMeta(const ColumnRow& c) {
    Column m;
    m.name = c.name;
    m.nullable = c.nullable;
    m.precision = c.hasPrecision ? c.precision : 0;
    m.scale = c.scale;
    const std::string& t = c.type;
    if (t == "NUMBER" || t == "FLOAT" || t == "BINARY_FLOAT" || t == "BINARY_DOUBLE") {
        m.type = ColumnType::Number;
        m.size = 22;
    } else if (t == "VARCHAR2" || t == "NVARCHAR2") {
        m.type = ColumnType::Varchar2;
        m.size = c.length;
    } else if (t == "CHAR" || t == "NCHAR") {
        m.type = ColumnType::Char;
        m.size = c.length;
    } else if (t == "DATE") {
        m.type = ColumnType::Date;
        m.size = 7;
    } else if (t == "TIMESTAMP") {
        m.type = ColumnType::Timestamp;
        m.size = 11;
    } else if (t == "TIMESTAMP WITH TIME ZONE") {
        m.type = ColumnType::TimestampTz;
        m.size = 13;
    } else if (t == "TIMESTAMP WITH LOCAL TIME ZONE") {
        m.type = ColumnType::TimestampLtz;
        m.size = 11;
    } else if (t == "INTERVAL YEAR TO MONTH") {
        m.type = ColumnType::IntervalYM;
        m.size = 5;
    } else if (t == "INTERVAL DAY TO SECOND") {
        m.type = ColumnType::IntervalDS;
        m.size = 11;
    } else if (t == "CLOB" || t == "NCLOB") {
        m.type = ColumnType::Clob;
        m.size = 4000;
    } else if (t == "BLOB") {
        m.type = ColumnType::Blob;
        m.size = 4000;
    } else if (t == "BFILE") { // a locator of an outside file
        m.type = ColumnType::Blob;
        m.size = 530;
    } else if (t == "RAW" || t == "LONG RAW") {
        m.type = ColumnType::Raw;
        m.size = c.length;
    } else if (t == "LONG") {
        m.type = ColumnType::Long;
        m.size = 0;
    } else if (t == "ROWID") {
        m.type = ColumnType::RowId;
        m.size = 18;
    }
    const bool interval = m.type == ColumnType::IntervalYM || m.type == ColumnType::IntervalDS;
    // An interval takes the catalog precision even when hasPrecision is false.
    if (interval) m.precision = c.precision; // the leading precision
    if (m.type != ColumnType::Number && !interval) m.precision = 0;
    if (m.type != ColumnType::Number && m.type != ColumnType::Timestamp && !interval &&
        m.type != ColumnType::TimestampTz && m.type != ColumnType::TimestampLtz)
        m.scale = 0;
    return m;
}

// Numbers binds by first appearance, so the same name reuses its position: :a, :b, :a give ?1, ?2,
// ?1. idx is read before the push, so a new name gets size + 1.
std::string Compiler::bind(const std::string& name) {
    auto it = std::find(binds_.begin(), binds_.end(), name);
    size_t idx = size_t(it - binds_.begin());
    if (it == binds_.end()) binds_.push_back(name);
    return "?" + std::to_string(idx + 1);
}

// The heading of a select-list item. A column gives its last name part; otherwise the source text
// between the offsets, clamped to the text, is uppercased with whitespace dropped outside literals
// and double quotes removed. Example: sum( x ) || 'a b' gives SUM(X)||'A B', and "Mixed" gives
// Mixed.
std::string Compiler::heading(const Expr& e) const {
    if (e.kind == ExprKind::Column) return e.name.last();
    std::string out;
    int b = std::max(0, e.offset), end = std::min<int>(int(text_.size()), e.endOffset);
    bool inStr = false, inQuote = false;
    for (int i = b; i < end; ++i) {
        char c = text_[size_t(i)];
        // A single quote inside a double-quoted name does not open a literal, nor a double quote
        // inside a literal a name.
        if (c == '\'' && !inQuote) inStr = !inStr;
        if (c == '"' && !inStr) {
            inQuote = !inQuote;
            continue;
        }
        if (!inStr && !inQuote && std::isspace(static_cast<unsigned char>(c))) continue;
        out += inQuote ? c : char(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// A DEFAULT or CHECK expression, over the table's columns by their own names.
std::string Compiler::columnExpression(const Expr& e, const ResolvedTable* table, VType* type) {
    // One source with no alias, whose columns are the table's under their own names; with a null
    // table the scope is empty, so any column reference cannot resolve.
    Scope sc;
    if (table) {
        Source src;
        src.sqlAlias = "";
        for (const auto& c : table->columns) {
            ColInfo ci;
            ci.name = c.name;
            ci.sqlName = c.name;
            ci.vt = typeOf(c.type);
            ci.meta = columnMeta(c);
            src.cols.push_back(ci);
        }
        sc.sources.push_back(std::move(src));
    }
    VType vt;
    std::string s = expr(e, sc, vt);
    // Checks every bind this Compiler has recorded so far, not only those of e.
    if (!binds_.empty())
        throw OraError(1027, "bind variables not allowed for data definition operations", e.offset);
    // type is optional; the caller passes null when it needs only the SQL.
    if (type) *type = vt;
    return s;
}

} // namespace orv::engine
