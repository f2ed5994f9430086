// Small helpers shared by the binder's files: type words, error shorthands and walks over the
// syntax tree. The walks are iterative: a chain of thousands of operators is a tree that deep.
#pragma once

#include "front/ast.h"
#include "bind/compiler.h"

#include <functional>
#include <string>
#include <vector>

namespace orv::engine {

[[noreturn]] void invalidIdent(const std::string& shown, int offset);
[[noreturn]] void unsupported(int offset);
[[noreturn]] void inconsistent(VType expected, VType got, int offset);
const char* typeWord(VType t);

inline bool isTextual(VType t) {
    return t == VType::Text || t == VType::Char || t == VType::Clob;
}
inline bool isDateish(VType t) {
    return t == VType::Date || t == VType::Timestamp || t == VType::TimestampTz;
}
inline bool isInterval(VType t) {
    return t == VType::IntervalYM || t == VType::IntervalDS;
}

// A value of type v as character data for || (numbers convert themselves in ora_concat).
inline std::string asText(const std::string& s, VType v) {
    if (v == VType::Date) return "ora_to_char_date(" + s + ")";
    if (v == VType::Timestamp) return "ora_to_char_ts(" + s + ")";
    if (v == VType::TimestampTz) return "ora_to_char_tz(" + s + ")";
    if (v == VType::IntervalYM) return "ora_iv_text(" + s + ", 9, 0)";
    if (v == VType::IntervalDS) return "ora_iv_text(" + s + ", 9, 9)";
    return s;
}

// Each occurrence of `from` in sql as `to`, left to right, the replacement not read again.
std::string replaceAll(const std::string& sql, const std::string& from, const std::string& to);

// The column description of a computed value of type t.
Column metaFor(VType t, const std::string& name);

// `"A"."B"` for the error texts that show a dotted name.
std::string shownName(const std::vector<std::string>& parts);

// "a OP b OP c" for an associative operator (AND, OR); a long list in groups in parentheses,
// which keeps SQLite's expression tree shallow.
std::string joinTerms(const std::vector<std::string>& parts, const std::string& op);

// fn(a, b, ...) for a function whose calls can be nested (fn(fn(a, b), c) = fn(a, b, c)): a
// long list as calls of groups, within SQLite's limit on arguments.
std::string callGrouped(const std::string& fn, const std::vector<std::string>& args);

// Whether any node of the tree (not looking into its subqueries) meets `pred`.
bool anyNode(const ast::Expr* e, const std::function<bool(const ast::Expr&)>& pred);
// Every node of the tree, parents before children, left operands before right ones.
void eachNode(const ast::Expr* e, const std::function<void(const ast::Expr&)>& visit);

// The operands of a chain of the same binary operator (`a AND b AND c`), left to right.
std::vector<const ast::Expr*> chainOperands(const ast::Expr* e, const std::string& op);

// The WHERE condition split at its top-level ANDs.
void conjuncts(const ast::Expr* e, std::vector<const ast::Expr*>& out);
// Columns marked (+).
void outerColumns(const ast::Expr* e, std::vector<const ast::Expr*>& out);
bool isRownum(const ast::Expr* e);
bool mentionsPrior(const ast::Expr* e);
bool mentionsRownum(const ast::Expr* e);
// An aggregate call outside the subqueries of the tree.
bool isAggregateName(const std::string& f);
// The name a call's text has in the built-ins' table (SYS.DBMS_LOB.SUBSTR is DBMS_LOB.SUBSTR).
std::string builtinName(const std::string& text);
// pkg.fn of a supplied package named without parentheses: its call and result type
std::optional<std::string> suppliedWithoutArguments(const std::vector<std::string>& parts,
                                                    VType& t);
bool hasAggregate(const ast::Expr* e);
// an analytic call (name (...) OVER (...)) anywhere in e
bool hasAnalytic(const ast::Expr* e);
// ORA-30483 where analytic functions may not stand (WHERE, GROUP BY)
void noAnalytic(const ast::Expr* e);
// functions that exist only with OVER (ROW_NUMBER, RANK as an analytic ...)
bool isAnalyticOnly(const std::string& name);

} // namespace orv::engine
