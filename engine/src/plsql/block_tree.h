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
    Call,      // name(list): a procedure; into holds the names of named arguments ("" positional)
    Bulk,      // FETCH c BULK COLLECT INTO / SELECT ... BULK COLLECT INTO: like Fetch/SelectInto
    ForAll,    // FORALL i IN a .. b statement (body[0])
    CollectionCall, // name.METHOD(list): DELETE, EXTEND, TRIM on a collection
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

// A declared type: what a variable of it holds.
struct TypeSpec {
    bool boolean = false, integer = false;
    bool rowtype = false;    // t%ROWTYPE / c%ROWTYPE / a RECORD type: a record filled by name
    bool collection = false; // TABLE OF / VARRAY
    bool indexBy = false;    // an associative array (no EXTEND needed)
    bool packaged = false;   // PACKAGE.TYPE: a type another package declares
    char cls = '?';          // N number, D date, S text, ? anything
    int maxLen = 0;
    std::string anchor;      // %TYPE / %ROWTYPE: the name before it; else the type's own name
    size_t tok = 0;
};

struct Param {
    std::string name;
    size_t tok = 0;
    bool out = false, in = true;
    TypeSpec type;
    Range def;
};

struct Decl {
    std::string name;
    size_t tok = 0;
    bool constant = false, notNull = false, isException = false, isCursor = false;
    bool isType = false; // TYPE name IS ...: type holds what its variables are
    TypeSpec type;
    std::vector<Param> params; // a cursor's parameters
    Range init;                // initial value, or the cursor's query
};

struct Subprogram {
    std::string name;
    size_t tok = 0;
    bool function = false;
    std::vector<Param> params;
    TypeSpec returns;
    std::unique_ptr<Block> body; // null: declared only (in a package header)
};

struct Handler {
    std::vector<std::string> names;
    std::vector<NodePtr> body;
};

struct Block {
    std::vector<Decl> decls;
    std::vector<std::shared_ptr<Subprogram>> subprograms;
    std::vector<std::pair<std::string, int>> pragmas; // EXCEPTION_INIT
    std::vector<NodePtr> body;
    std::vector<Handler> handlers;
};

int lineOf(const std::string& text, int offset);
int columnOf(const std::string& text, int offset);

// The whole text as one block; ORA-06550 with a PLS- text when it is not one.
std::unique_ptr<Block> parseBlock(const std::string& text, const std::vector<Token>& toks);

enum class UnitKind { Procedure, Function, Package, PackageBody, Trigger };

// A stored unit. Procedures and functions are `sub`; a package header is `decls` (its
// subprograms declared only), a body `decls` with the definitions and its initialisation as the
// block's body; a trigger's action is `decls` as a block.
struct Unit {
    UnitKind kind = UnitKind::Procedure;
    std::string name;
    std::shared_ptr<Subprogram> sub;
    std::unique_ptr<Block> decls;
    size_t endTok = 0; // the token after the unit
};

// Parses a stored unit's source (from its keyword on); a trigger from its action's first token.
// Syntax errors are ORA-06550 whose offset is the failing token's.
std::unique_ptr<Unit> parseUnit(const std::string& text, const std::vector<Token>& toks,
                                UnitKind kind, size_t firstTok = 0, bool toEnd = true);

} // namespace orv::engine::plsql
