// Simple expressions evaluated without SQL: whole numbers, text, variables, + - * / || MOD,
// comparisons, AND / OR / NOT, IS [NOT] NULL and calls of PL/SQL functions. An expression is
// compiled once into a postfix program; anything else (real numbers, dates, SQL functions, an
// integer division with a remainder, an overflow) is left to SQL, which gives the server's
// results and errors.
#pragma once

#include "front/lexer.h"
#include "orv/engine/engine.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orv::engine::plsql {

// How the program reaches the interpreter's state.
struct FastHooks {
    // a scalar variable's value (booleans as 1/0/NULL); nullptr when the name is none
    std::function<const Value*(const std::string&, bool& boolean)> variable;
    // calls a function of PL/SQL with the arguments' token ranges
    std::function<Value(size_t nameTok, size_t endTok, bool& boolean)> call;
    std::function<bool(size_t nameTok, size_t endTok)> callable;
};

class FastExpr {
public:
    // false: the range is not a simple expression
    bool compile(const std::vector<Token>& toks, size_t from, size_t to, const FastHooks& hooks);
    // nothing: give up on this evaluation, SQL decides
    std::optional<Value> eval(const FastHooks& hooks) const;
    // the result is a condition's (1, 0 or NULL for true, false, unknown)
    bool isCondition() const { return condition_; }

private:
    enum class Op {
        Const,
        Var,
        Call,
        Neg,
        Add,
        Sub,
        Mul,
        Div,
        Mod,
        Concat,
        Eq,
        Ne,
        Lt,
        Le,
        Gt,
        Ge,
        And,
        Or,
        Not,
        IsNull,
        IsNotNull
    };
    struct Step {
        Op op;
        Value value;      // Const
        std::string name; // Var
        size_t tok = 0, end = 0;
    };
    std::vector<Step> code_;
    bool condition_ = false;

    struct Parser;
};

} // namespace orv::engine::plsql
