// The statement tree of an anonymous block and the parser that builds it. Expressions and SQL
// inside a block stay token ranges of its text; the interpreter (plsql.cpp) turns them into SQL.
#pragma once

#include "front/lexer.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orv::engine::plsql {

struct Range {
    size_t from = 0, to = 0; // token indexes, to exclusive
    bool empty() const { return from >= to; }
};

struct Block;
struct Node;
using NodePtr = std::unique_ptr<Node>;

enum class NK {
    Null,
    Assign,
    If,
    Loop,
    While,
    ForRange,
    ForQuery, // over (query) or a declared cursor
    Exit,     // a: WHEN condition, may be empty
    Continue,
    Sql,        // a: the statement
    SelectInto, // a: the query without INTO, into: targets
    Exec,       // EXECUTE IMMEDIATE a [INTO into] [USING list]
    RaiseApp,   // list: code, message
    Raise,      // name empty: re-raise
    Block,
    PutLine,
    Put,
    NewLine,
    OutputOther, // DBMS_OUTPUT.ENABLE / DISABLE
    Return,
    Open,
    Fetch,
    Close,
};

struct Node {
    NK kind = NK::Null;
    size_t tok = 0;
    std::string name, label;
    Range a, b;
    std::vector<Range> list;
    std::vector<std::string> into;
    std::vector<std::pair<Range, std::vector<NodePtr>>> branches;
    std::vector<NodePtr> body;
    bool reverse = false;
    std::unique_ptr<Block> block;
};

struct Decl {
    std::string name;
    size_t tok = 0;
    bool constant = false, notNull = false, isException = false, isCursor = false;
    bool boolean = false, integer = false;
    bool rowtype = false; // t%ROWTYPE / c%ROWTYPE: a record filled by column name
    char cls = '?';       // N number, D date, S text, ? anything
    int maxLen = 0;
    Range init; // initial value, or the cursor's query
};

struct Handler {
    std::vector<std::string> names;
    std::vector<NodePtr> body;
};

struct Block {
    std::vector<Decl> decls;
    std::vector<std::pair<std::string, int>> pragmas; // EXCEPTION_INIT
    std::vector<NodePtr> body;
    std::vector<Handler> handlers;
};

int lineOf(const std::string& text, int offset);
int columnOf(const std::string& text, int offset);

// The whole text as one block; ORA-06550 with a PLS- text when it is not one.
std::unique_ptr<Block> parseBlock(const std::string& text, const std::vector<Token>& toks);

} // namespace orv::engine::plsql
