#include "front/parser.h"
#include "runtime/values.h"

#include "orv/engine/engine.h"

#include <cctype>
#include <cmath>
#include <set>

namespace orv::engine {

using namespace ast;

namespace {

// Words that end an expression or a select item and so never serve as an alias.
const std::set<std::string>& reserved() {
    static const std::set<std::string> r = {
        "FROM",    "WHERE",   "GROUP",    "ORDER",      "HAVING",    "UNION",      "INTERSECT",
        "MINUS",   "CONNECT", "START",    "JOIN",       "LEFT",      "RIGHT",      "FULL",
        "INNER",   "CROSS",   "ON",       "USING",      "FOR",       "INTO",       "VALUES",
        "SET",     "AND",     "OR",       "NOT",        "IS",        "IN",         "LIKE",
        "BETWEEN", "AS",      "SELECT",   "WITH",       "THEN",      "WHEN",       "ELSE",
        "END",     "BY",      "DISTINCT", "ALL",        "NULL",      "OUTER",      "NATURAL",
        "ESCAPE",  "PRIOR",   "ASC",      "DESC",       "NULLS",     "TABLESPACE", "UNIQUE",
        "PRIMARY", "DEFAULT", "CHECK",    "REFERENCES", "RETURNING", "NOCYCLE",    "EXISTS",
        "CASE"};
    return r;
}

class Parser {
public:
    explicit Parser(const std::string& sql) : sql_(sql), toks_(tokenize(sql)) {}

    ast::Statement statement();
    ExprPtr lone() {
        auto e = expr();
        if (!atEnd()) fail(933, "SQL command not properly ended");
        return e;
    }

private:
    const std::string& sql_;
    std::vector<Token> toks_;
    size_t pos_ = 0;
    int depth_ = 0;

    // Nesting deeper than any real statement would exhaust the stack of the recursive descent.
    struct Depth {
        Parser& p;
        explicit Depth(Parser& parser) : p(parser) {
            if (++p.depth_ > 200) throw OraError(3001, "unimplemented feature", p.cur().offset);
        }
        ~Depth() { --p.depth_; }
    };

    const Token& cur() const { return toks_[pos_]; }
    const Token& peek(size_t k = 1) const { return toks_[std::min(pos_ + k, toks_.size() - 1)]; }
    bool atEnd() const { return cur().kind == Tok::End; }
    [[noreturn]] void fail(int code, const std::string& text) const {
        throw OraError(code, text, cur().offset);
    }
    void advance() {
        if (!atEnd()) ++pos_;
    }
    int prevEnd() const {
        if (pos_ == 0) return 0;
        return toks_[pos_ - 1].offset + toks_[pos_ - 1].length;
    }
    bool isWord(const char* w) const {
        return cur().kind == Tok::Ident && !cur().quoted && cur().text == w;
    }
    bool isWordAt(size_t k, const char* w) const {
        const auto& t = peek(k);
        return t.kind == Tok::Ident && !t.quoted && t.text == w;
    }
    bool acceptWord(const char* w) {
        if (isWord(w)) {
            advance();
            return true;
        }
        return false;
    }
    void expectWord(const char* w, int code, const char* text) {
        if (!acceptWord(w)) fail(code, text);
    }
    bool isOp(const char* o) const { return cur().kind == Tok::Op && cur().text == o; }
    bool acceptOp(const char* o) {
        if (isOp(o)) {
            advance();
            return true;
        }
        return false;
    }
    void expectOp(const char* o) {
        if (acceptOp(o)) return;
        std::string s = o;
        if (s == ")") fail(907, "missing right parenthesis");
        if (s == "(") fail(906, "missing left parenthesis");
        if (s == ",") fail(917, "missing comma");
        fail(933, "SQL command not properly ended");
    }
    // A name usable as an identifier (reserved words allowed only when quoted).
    bool isIdent() const {
        return cur().kind == Tok::Ident && (cur().quoted || !reserved().count(cur().text));
    }
    std::string ident(int code = 904, const char* text = "invalid identifier") {
        if (cur().kind != Tok::Ident) {
            if (code == 904) fail(904, "\"" + cur().text + "\": invalid identifier");
            fail(code, text);
        }
        std::string s = cur().text;
        advance();
        return s;
    }
    Name name(int code, const char* text) {
        Name n;
        if (cur().kind != Tok::Ident) fail(code, text);
        n.parts.push_back(cur().text);
        n.offsets.push_back(cur().offset);
        advance();
        while (isOp(".") && peek().kind == Tok::Ident) {
            advance();
            n.parts.push_back(cur().text);
            n.offsets.push_back(cur().offset);
            advance();
        }
        if (n.parts.size() > 2) throw OraError(code, text, n.offsets.front());
        if (acceptOp("@")) fail(933, "SQL command not properly ended"); // no database links
        return n;
    }
    void finish() {
        acceptOp(";");
        if (!atEnd()) fail(933, "SQL command not properly ended");
    }

    // expressions
    ExprPtr expr() { return orExpr(); }
    ExprPtr orExpr();
    ExprPtr andExpr();
    ExprPtr notExpr();
    ExprPtr comparison();
    ExprPtr additive();
    ExprPtr multiplicative();
    ExprPtr unary();
    ExprPtr primary();
    ExprPtr make(ExprKind k, int offset) {
        auto e = std::make_unique<Expr>();
        e->kind = k;
        e->offset = offset;
        return e;
    }
    ExprPtr binary(std::string op, ExprPtr l, ExprPtr r) {
        auto e = make(ExprKind::Binary, l->offset);
        e->text = std::move(op);
        e->endOffset = r->endOffset;
        e->args.push_back(std::move(l));
        e->args.push_back(std::move(r));
        return e;
    }
    bool startsSelect() const {
        if (isWord("SELECT") || isWord("WITH")) return true;
        if (isOp("(")) {
            size_t k = 1;
            while (peek(k).kind == Tok::Op && peek(k).text == "(")
                ++k;
            return isWordAt(k, "SELECT");
        }
        return false;
    }

    // queries
    std::shared_ptr<Select> query();
    std::shared_ptr<Select> queryChain();
    std::shared_ptr<Select> queryBlock();
    void fromClause(Select& s);
    TableRef tableRef();
    std::string typeName(ColumnDef& c);

    ast::Statement createStatement(int start);
    ast::Statement storedCode(int start, bool orReplace);
    void addColumns(AlterTable& st, bool parenthesised);
    void columnList(CreateTable& ct, bool many);
    void triggerHeader(ast::StoredCode& c);
    Name codeName(ObjectKind k) {
        return k == ObjectKind::Trigger ? name(4070, "invalid trigger name")
                                        : name(900, "invalid SQL statement");
    }
    bool isCodeKind() const {
        return isWord("PROCEDURE") || isWord("FUNCTION") || isWord("PACKAGE") || isWord("TRIGGER");
    }
    // PROCEDURE | FUNCTION | PACKAGE [BODY] | TRIGGER, after isCodeKind()
    ObjectKind codeKind() {
        const std::string w = cur().text;
        advance();
        if (w == "PROCEDURE") return ObjectKind::Procedure;
        if (w == "FUNCTION") return ObjectKind::Function;
        if (w == "TRIGGER") return ObjectKind::Trigger;
        return acceptWord("BODY") ? ObjectKind::PackageBody : ObjectKind::Package;
    }
    ast::Statement dropStatement(int start);
    ast::Statement alterStatement(int start);
    ast::Statement grantStatement(int start, bool revoke);
    ast::Statement explainStatement(int start);
    void userClauses(UserSpec& u, bool create);
    std::string password();
    void setRoleList(SetRole& st);
    long long sizeValue(int code, const char* message); // n [K|M|G|T] in bytes
    long long keepBytes() { return sizeValue(2143, "invalid STORAGE option value"); }
    FileSpec fileSpec(bool adding);
    std::vector<Assignment> assignments();
    void allocateExtentOptions(long long& extentBytes);
    void autoextendClause(FileSpec& f);
    void physical(ast::Physical& p);
    void skipPhysical() {
        ast::Physical ignored;
        physical(ignored);
    }
    void partitionClause(ast::CreateTable& ct);
    // kind: the table's partitioning; none where the clause itself tells (ALTER TABLE ADD)
    ast::PartitionDef partitionDef(std::optional<PartitionKind> kind);
};

ExprPtr Parser::orExpr() {
    auto l = andExpr();
    while (isWord("OR")) {
        advance();
        l = binary("OR", std::move(l), andExpr());
    }
    return l;
}

ExprPtr Parser::andExpr() {
    auto l = notExpr();
    while (isWord("AND")) {
        advance();
        l = binary("AND", std::move(l), notExpr());
    }
    return l;
}

ExprPtr Parser::notExpr() {
    Depth guard(*this);
    if (isWord("NOT")) {
        int off = cur().offset;
        advance();
        auto inner = notExpr();
        auto e = make(ExprKind::Unary, off);
        e->text = "NOT";
        e->endOffset = inner->endOffset;
        e->args.push_back(std::move(inner));
        return e;
    }
    return comparison();
}

ExprPtr Parser::comparison() {
    if (isWord("EXISTS")) {
        int off = cur().offset;
        advance();
        expectOp("(");
        auto e = make(ExprKind::Exists, off);
        e->select = query();
        expectOp(")");
        e->endOffset = prevEnd();
        return e;
    }
    auto l = additive();
    for (;;) {
        if (cur().kind == Tok::Op && (isOp("=") || isOp("<>") || isOp("!=") || isOp("^=") ||
                                      isOp("<") || isOp(">") || isOp("<=") || isOp(">="))) {
            std::string op = cur().text;
            if (op == "!=" || op == "^=") op = "<>";
            advance();
            // = ANY / = ALL / = SOME are not supported yet
            l = binary(op, std::move(l), additive());
            continue;
        }
        bool neg = false;
        size_t save = pos_;
        if (isWord("NOT")) {
            neg = true;
            advance();
        }
        if (isWord("LIKE")) {
            advance();
            auto e = binary(neg ? "NOT LIKE" : "LIKE", std::move(l), additive());
            if (acceptWord("ESCAPE")) {
                if (cur().kind != Tok::String) fail(936, "missing expression");
                e->escape = cur().text;
                advance();
                e->endOffset = prevEnd();
            }
            l = std::move(e);
            continue;
        }
        if (isWord("BETWEEN")) {
            advance();
            auto e = make(ExprKind::Between, l->offset);
            e->negated = neg;
            e->args.push_back(std::move(l));
            e->args.push_back(additive());
            expectWord("AND", 905, "missing keyword");
            e->args.push_back(additive());
            e->endOffset = e->args.back()->endOffset;
            l = std::move(e);
            continue;
        }
        if (isWord("IN")) {
            advance();
            expectOp("(");
            ExprPtr e;
            if (startsSelect()) {
                e = make(ExprKind::InSelect, l->offset);
                e->args.push_back(std::move(l));
                e->select = query();
            } else {
                e = make(ExprKind::InList, l->offset);
                e->args.push_back(std::move(l));
                do {
                    e->args.push_back(expr());
                } while (acceptOp(","));
            }
            expectOp(")");
            e->negated = neg;
            e->endOffset = prevEnd();
            l = std::move(e);
            continue;
        }
        if (neg) {
            pos_ = save;
            break;
        }
        if (isWord("IS")) {
            advance();
            bool n2 = acceptWord("NOT");
            if (!acceptWord("NULL")) fail(908, "missing NULL keyword");
            auto e = make(ExprKind::IsNull, l->offset);
            e->negated = n2;
            e->args.push_back(std::move(l));
            e->endOffset = prevEnd();
            l = std::move(e);
            continue;
        }
        break;
    }
    return l;
}

ExprPtr Parser::additive() {
    auto l = multiplicative();
    while (isOp("+") || isOp("-") || isOp("||")) {
        std::string op = cur().text;
        advance();
        l = binary(op, std::move(l), multiplicative());
    }
    return l;
}

ExprPtr Parser::multiplicative() {
    auto l = unary();
    while (isOp("*") || isOp("/")) {
        std::string op = cur().text;
        advance();
        l = binary(op, std::move(l), unary());
    }
    return l;
}

ExprPtr Parser::unary() {
    Depth guard(*this);
    if (isOp("-") || isOp("+") || isWord("PRIOR")) {
        int off = cur().offset;
        std::string op = cur().text;
        advance();
        auto inner = unary();
        auto e = make(ExprKind::Unary, off);
        e->text = op;
        e->endOffset = inner->endOffset;
        e->args.push_back(std::move(inner));
        return e;
    }
    return primary();
}

ExprPtr Parser::primary() {
    const Token& t = cur();
    int off = t.offset;
    ExprPtr e;
    switch (t.kind) {
    case Tok::Number:
        e = make(ExprKind::Number, off);
        e->text = t.text;
        advance();
        break;
    case Tok::String:
        e = make(ExprKind::String, off);
        e->text = t.text;
        advance();
        break;
    case Tok::Bind:
        e = make(ExprKind::Bind, off);
        e->text = t.text;
        advance();
        break;
    case Tok::Op:
        if (t.text == "(") {
            advance();
            if (startsSelect()) {
                e = make(ExprKind::Subquery, off);
                e->select = query();
            } else {
                e = expr();
                if (isOp(",")) fail(907, "missing right parenthesis");
            }
            expectOp(")");
            e->offset = off;
            break;
        }
        if (t.text == "*") {
            e = make(ExprKind::Star, off);
            advance();
            break;
        }
        fail(936, "missing expression");
    case Tok::Ident: {
        if (!t.quoted) {
            if (t.text == "NULL") {
                e = make(ExprKind::Null, off);
                advance();
                break;
            }
            if (t.text == "CASE") {
                advance();
                e = make(ExprKind::Case, off);
                if (!isWord("WHEN")) {
                    e->hasOperand = true;
                    e->args.push_back(expr());
                }
                if (!isWord("WHEN")) fail(905, "missing keyword");
                while (acceptWord("WHEN")) {
                    e->args.push_back(expr());
                    expectWord("THEN", 905, "missing keyword");
                    e->args.push_back(expr());
                }
                if (acceptWord("ELSE")) {
                    e->hasElse = true;
                    e->args.push_back(expr());
                }
                expectWord("END", 905, "missing keyword");
                break;
            }
            if ((t.text == "DATE" || t.text == "TIMESTAMP") && peek().kind == Tok::String) {
                e = make(ExprKind::Func, off);
                e->text = t.text == "DATE" ? "ORV$DATE_LITERAL" : "ORV$TIMESTAMP_LITERAL";
                advance();
                auto s = make(ExprKind::String, cur().offset);
                s->text = cur().text;
                advance();
                s->endOffset = prevEnd();
                e->args.push_back(std::move(s));
                break;
            }
            if (reserved().count(t.text) && t.text != "EXISTS") fail(936, "missing expression");
        }
        Name n;
        n.parts.push_back(t.text);
        n.offsets.push_back(off);
        advance();
        bool star = false;
        while (isOp(".")) {
            advance();
            if (isOp("*")) {
                advance();
                star = true;
                break;
            }
            if (cur().kind != Tok::Ident) fail(904, "\"" + cur().text + "\": invalid identifier");
            n.parts.push_back(cur().text);
            n.offsets.push_back(cur().offset);
            advance();
        }
        if (star) {
            e = make(ExprKind::Star, off);
            e->name = std::move(n);
            break;
        }
        if (isOp("(") && n.parts.size() <= 3) {
            advance();
            e = make(ExprKind::Func, off);
            std::string fname;
            for (size_t i = 0; i < n.parts.size(); ++i)
                fname += (i ? "." : "") + n.parts[i];
            e->text = fname;
            e->name = std::move(n);
            if (fname == "CAST") {
                e->args.push_back(expr());
                expectWord("AS", 905, "missing keyword");
                ColumnDef cd;
                auto ty = make(ExprKind::String, cur().offset);
                ty->text = typeName(cd);
                e->args.push_back(std::move(ty));
            } else if (fname == "EXTRACT") {
                auto what = make(ExprKind::String, cur().offset);
                what->text = ident();
                e->args.push_back(std::move(what));
                expectWord("FROM", 923, "FROM keyword not found where expected");
                e->args.push_back(expr());
            } else if (fname == "TRIM" &&
                       (isWord("LEADING") || isWord("TRAILING") || isWord("BOTH"))) {
                std::string mode = cur().text;
                advance();
                ExprPtr ch;
                if (!isWord("FROM")) ch = expr();
                expectWord("FROM", 923, "FROM keyword not found where expected");
                e->text = mode == "LEADING" ? "LTRIM" : mode == "TRAILING" ? "RTRIM" : "TRIM";
                e->args.push_back(expr());
                if (ch) e->args.push_back(std::move(ch));
            } else if (!isOp(")")) {
                if (isOp("*")) {
                    e->starArg = true;
                    advance();
                } else {
                    if (acceptWord("DISTINCT"))
                        e->distinct = true;
                    else
                        acceptWord("ALL");
                    do {
                        e->args.push_back(expr());
                    } while (acceptOp(","));
                }
            }
            expectOp(")");
            if (isWord("OVER")) fail(900, "invalid SQL statement"); // analytic functions: later
            break;
        }
        if (n.parts.size() > 3)
            throw OraError(904, "\"" + n.parts.back() + "\": invalid identifier", n.offsets.back());
        e = make(ExprKind::Column, off);
        e->name = std::move(n);
        if (acceptOp("(+)")) e->outerJoin = true;
        break;
    }
    case Tok::End:
    default:
        fail(936, "missing expression");
    }
    e->endOffset = prevEnd();
    return e;
}

std::shared_ptr<Select> Parser::query() {
    Depth guard(*this);
    std::vector<Select::Factored> with;
    if (acceptWord("WITH")) {
        do {
            Select::Factored f;
            f.offset = cur().offset;
            if (cur().kind != Tok::Ident) fail(903, "invalid table name");
            f.name = ident();
            if (acceptOp("(")) {
                do {
                    f.columns.push_back(ident());
                } while (acceptOp(","));
                expectOp(")");
            }
            expectWord("AS", 905, "missing keyword");
            expectOp("(");
            f.select = query();
            expectOp(")");
            with.push_back(std::move(f));
        } while (acceptOp(","));
        if (!isWord("SELECT") && !isOp("(")) fail(928, "missing SELECT keyword");
    }
    std::shared_ptr<Select> first = queryChain();
    for (auto& f : with)
        first->with.push_back(std::move(f));
    return first;
}

std::shared_ptr<Select> Parser::queryChain() {
    std::shared_ptr<Select> first;
    if (isOp("(")) {
        advance();
        first = query();
        expectOp(")");
    } else {
        first = queryBlock();
    }
    Select* last = first.get();
    while (last->next)
        last = last->next.get();
    for (;;) {
        SetOp op;
        if (isWord("UNION")) {
            advance();
            op = acceptWord("ALL") ? SetOp::UnionAll : SetOp::Union;
        } else if (isWord("INTERSECT") || isWord("MINUS")) {
            op = isWord("MINUS") ? SetOp::Minus : SetOp::Intersect;
            advance();
        } else {
            break;
        }
        std::shared_ptr<Select> nxt;
        if (isOp("(")) {
            advance();
            nxt = query();
            expectOp(")");
        } else {
            nxt = queryBlock();
        }
        last->setOp = op;
        last->next = nxt;
        while (last->next)
            last = last->next.get();
    }
    if (isWord("ORDER")) {
        advance();
        expectWord("BY", 924, "missing BY keyword");
        do {
            OrderItem oi;
            oi.expr = expr();
            if (acceptWord("DESC"))
                oi.desc = true;
            else
                acceptWord("ASC");
            if (acceptWord("NULLS")) {
                if (acceptWord("FIRST"))
                    oi.nulls = 1;
                else if (acceptWord("LAST"))
                    oi.nulls = 2;
                else
                    fail(933, "SQL command not properly ended");
            }
            first->orderBy.push_back(std::move(oi));
        } while (acceptOp(","));
    }
    if (isWord("FOR") && isWordAt(1, "UPDATE")) {
        advance();
        advance();
        first->forUpdate = true;
        if (acceptWord("OF")) {
            do {
                name(904, "invalid identifier");
            } while (acceptOp(","));
        }
        if (!acceptWord("NOWAIT") && acceptWord("WAIT")) {
            if (cur().kind == Tok::Number) advance();
        }
    }
    return first;
}

std::shared_ptr<Select> Parser::queryBlock() {
    auto s = std::make_shared<Select>();
    s->offset = cur().offset;
    if (!acceptWord("SELECT")) fail(928, "missing SELECT keyword");
    if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
        s->distinct = true;
    else
        acceptWord("ALL");
    do {
        SelectItem it;
        it.offset = cur().offset;
        if (isWord("FROM")) fail(936, "missing expression");
        it.expr = expr();
        if (acceptWord("AS")) {
            if (cur().kind != Tok::Ident) fail(923, "FROM keyword not found where expected");
            it.alias = cur().text;
            it.hasAlias = true;
            advance();
        } else if (isIdent()) {
            it.alias = cur().text;
            it.hasAlias = true;
            advance();
        }
        s->items.push_back(std::move(it));
    } while (acceptOp(","));
    if (!acceptWord("FROM")) fail(923, "FROM keyword not found where expected");
    fromClause(*s);
    if (acceptWord("WHERE")) s->where = expr();
    for (int k = 0; k < 2; ++k) {
        if (isWord("START") && isWordAt(1, "WITH")) {
            advance();
            advance();
            s->startWith = expr();
        }
        if (isWord("CONNECT") && isWordAt(1, "BY")) {
            advance();
            advance();
            acceptWord("NOCYCLE");
            s->connectBy = expr();
        }
    }
    if (isWord("GROUP")) {
        advance();
        expectWord("BY", 924, "missing BY keyword");
        do {
            s->groupBy.push_back(expr());
        } while (acceptOp(","));
    }
    if (acceptWord("HAVING")) s->having = expr();
    return s;
}

void Parser::fromClause(Select& s) {
    s.from.push_back(tableRef());
    for (;;) {
        if (acceptOp(",")) {
            s.from.push_back(tableRef());
            continue;
        }
        JoinKind jk;
        if (isWord("JOIN") || isWord("INNER")) {
            acceptWord("INNER");
            jk = JoinKind::Inner;
        } else if (isWord("LEFT") || isWord("RIGHT") || isWord("FULL")) {
            jk = isWord("LEFT")    ? JoinKind::Left
                 : isWord("RIGHT") ? JoinKind::Right
                                   : JoinKind::Full;
            advance();
            acceptWord("OUTER");
        } else if (isWord("CROSS")) {
            advance();
            jk = JoinKind::Cross;
        } else {
            break;
        }
        expectWord("JOIN", 905, "missing keyword");
        TableRef r = tableRef();
        r.join = jk;
        if (jk != JoinKind::Cross) {
            if (acceptWord("ON")) {
                r.on = expr();
            } else if (acceptWord("USING")) {
                expectOp("(");
                do {
                    r.usingCols.push_back(ident());
                } while (acceptOp(","));
                expectOp(")");
            } else {
                fail(905, "missing keyword");
            }
        }
        s.from.push_back(std::move(r));
    }
}

TableRef Parser::tableRef() {
    TableRef r;
    r.offset = cur().offset;
    if (isOp("(")) {
        advance();
        if (!startsSelect()) fail(903, "invalid table name");
        r.select = query();
        expectOp(")");
    } else {
        if (cur().kind != Tok::Ident || (!cur().quoted && reserved().count(cur().text)))
            fail(903, "invalid table name");
        r.name = name(903, "invalid table name");
    }
    if (isIdent()) {
        r.alias = cur().text;
        advance();
    }
    return r;
}

std::string Parser::typeName(ColumnDef& c) {
    c.typeOffset = cur().offset;
    if (cur().kind != Tok::Ident) fail(902, "invalid datatype");
    std::string t = cur().text;
    advance();
    auto number = [&]() -> int {
        if (cur().kind != Tok::Number) fail(910, "specified length too long for its datatype");
        long long v = 0;
        try {
            v = std::stoll(cur().text);
        } catch (...) {
            fail(910, "specified length too long for its datatype");
        }
        if (v > 1000000) fail(910, "specified length too long for its datatype");
        advance();
        return int(v);
    };
    if (t == "LONG" && isWord("RAW")) {
        advance();
        t = "LONG RAW";
    } else if (t == "DOUBLE" && isWord("PRECISION")) {
        advance();
        t = "FLOAT";
    } else if (t == "CHARACTER" && isWord("VARYING")) {
        advance();
        t = "VARCHAR2";
    }
    if (t == "NUMBER" || t == "NUMERIC" || t == "DECIMAL" || t == "DEC") {
        t = "NUMBER";
        if (acceptOp("(")) {
            if (acceptOp("*"))
                c.precision = 0;
            else
                c.precision = number();
            c.hasPrecision = true;
            c.hasScale = c.precision > 0 || isOp(",");
            if (acceptOp(",")) {
                bool neg = acceptOp("-");
                c.scale = number() * (neg ? -1 : 1);
            }
            expectOp(")");
            if (c.precision > 38)
                throw OraError(1727, "numeric precision specifier is out of range (1 to 38)",
                               c.typeOffset);
        }
    } else if (t == "INTEGER" || t == "INT" || t == "SMALLINT") {
        // NUMBER(*,0): no precision, scale 0
        t = "NUMBER";
        c.hasScale = true;
    } else if (t == "FLOAT" || t == "REAL" || t == "BINARY_FLOAT" || t == "BINARY_DOUBLE") {
        if (t == "FLOAT" && acceptOp("(")) {
            c.precision = number();
            expectOp(")");
        }
        t = t == "BINARY_FLOAT" || t == "BINARY_DOUBLE" ? t : "FLOAT";
    } else if (t == "VARCHAR2" || t == "VARCHAR" || t == "NVARCHAR2" || t == "CHAR" ||
               t == "NCHAR" || t == "RAW") {
        if (t == "VARCHAR") t = "VARCHAR2";
        bool needs = t == "VARCHAR2" || t == "NVARCHAR2" || t == "RAW";
        if (acceptOp("(")) {
            c.length = number();
            if (!acceptWord("BYTE")) acceptWord("CHAR");
            expectOp(")");
            if (c.length < 1)
                throw OraError(1723, "zero-length columns are not allowed", c.typeOffset);
            int max = (t == "CHAR" || t == "NCHAR") ? 2000 : 4000;
            if (t == "RAW") max = 2000;
            if (c.length > max)
                throw OraError(910, "specified length too long for its datatype", c.typeOffset);
        } else if (needs) {
            fail(906, "missing left parenthesis");
        } else {
            c.length = 1;
        }
    } else if (t == "DATE" || t == "CLOB" || t == "NCLOB" || t == "BLOB" || t == "LONG" ||
               t == "LONG RAW" || t == "ROWID" || t == "XMLTYPE") {
        if (t == "XMLTYPE") t = "CLOB";
    } else if (t == "TIMESTAMP") {
        c.scale = 6;
        if (acceptOp("(")) {
            c.scale = number();
            expectOp(")");
        }
        if (isWord("WITH")) fail(902, "invalid datatype"); // time zones: not supported
    } else {
        throw OraError(902, "invalid datatype", c.typeOffset);
    }
    return t;
}

void Parser::physical(ast::Physical& p) {
    // Segment attributes: kept in the catalog and shown by the dictionary; the ones with no
    // meaning here (MONITORING, PARALLEL ...) are accepted and ignored.
    static const std::set<std::string> ignored = {
        "MONITORING",        "NOMONITORING", "NOPARALLEL", "ROWDEPENDENCIES",
        "NOROWDEPENDENCIES", "NOSORT",       "ONLINE",     "NOREVERSE"};
    auto number = [&]() -> long long {
        if (cur().kind != Tok::Number) fail(2143, "invalid STORAGE option value");
        long long v = 0;
        try {
            size_t used = 0;
            v = std::stoll(cur().text, &used);
            if (used != cur().text.size() || v < 0) throw std::out_of_range("x");
        } catch (...) {
            fail(2143, "invalid STORAGE option value");
        }
        advance();
        return v;
    };
    auto size = [&]() -> long long {
        long long v = number();
        long long unit = 1;
        if (acceptWord("K"))
            unit = 1024;
        else if (acceptWord("M"))
            unit = 1024 * 1024;
        else if (acceptWord("G"))
            unit = 1024LL * 1024 * 1024;
        else if (acceptWord("T"))
            unit = 1024LL * 1024 * 1024 * 1024;
        if (v > (1LL << 50) / unit) fail(2143, "invalid STORAGE option value");
        return v * unit;
    };
    auto bounded = [&](long long lo, long long hi, int code, const char* text) {
        int off = cur().offset;
        long long v = number();
        if (v < lo || v > hi) throw OraError(code, text, off);
        return v;
    };
    for (;;) {
        if (cur().kind != Tok::Ident || cur().quoted) return;
        const std::string w = cur().text;
        if (ignored.count(w)) {
            advance();
        } else if (w == "LOGGING" || w == "NOLOGGING") {
            advance();
            p.logging = w == "LOGGING";
        } else if (w == "CACHE" || w == "NOCACHE") {
            advance();
            p.cache = w == "CACHE";
        } else if (w == "COMPRESS") {
            advance();
            p.compress = cur().kind == Tok::Number
                             ? int(bounded(0, 32, 2143, "invalid STORAGE option value"))
                             : 1;
        } else if (w == "NOCOMPRESS") {
            advance();
            p.compress = 0;
        } else if (w == "REVERSE") {
            advance();
            p.reverse = true;
        } else if (w == "PARALLEL") {
            advance();
            if (cur().kind == Tok::Number) advance();
        } else if (w == "PCTFREE") {
            advance();
            p.pctFree = bounded(0, 99, 2211, "invalid value for PCTFREE or PCTUSED");
        } else if (w == "PCTUSED") {
            advance();
            p.pctUsed = bounded(1, 99, 2211, "invalid value for PCTFREE or PCTUSED");
        } else if (w == "INITRANS") {
            advance();
            p.iniTrans = bounded(1, 255, 2207, "invalid INITRANS option value");
        } else if (w == "MAXTRANS") {
            advance();
            p.maxTrans = bounded(1, 255, 2209, "invalid MAXTRANS option value");
        } else if (w == "TABLESPACE") {
            advance();
            p.tablespaceOffset = cur().offset;
            p.tablespace = ident(2216, "tablespace name expected");
        } else if (w == "STORAGE") {
            advance();
            if (isOp("(") && peek().kind == Tok::Op && peek().text == ")")
                fail(2143, "invalid STORAGE option value");
            expectOp("(");
            while (!acceptOp(")")) {
                if (atEnd()) fail(907, "missing right parenthesis");
                if (acceptWord("INITIAL")) {
                    p.initial = size();
                } else if (acceptWord("NEXT")) {
                    p.next = size();
                } else if (acceptWord("MINEXTENTS")) {
                    p.minExtents = bounded(1, 2147483645, 2143, "invalid STORAGE option value");
                } else if (acceptWord("MAXEXTENTS")) {
                    if (acceptWord("UNLIMITED"))
                        p.maxExtents = 2147483645;
                    else
                        p.maxExtents = bounded(1, 2147483645, 2143, "invalid STORAGE option value");
                } else if (acceptWord("PCTINCREASE")) {
                    p.pctIncrease = number();
                } else if (acceptWord("FREELISTS")) {
                    p.freelists = bounded(1, 255, 2143, "invalid STORAGE option value");
                } else if (acceptWord("FREELIST")) {
                    expectWord("GROUPS", 2143, "invalid STORAGE option value");
                    p.freelistGroups = bounded(1, 255, 2143, "invalid STORAGE option value");
                } else if (acceptWord("BUFFER_POOL")) {
                    if (!(isWord("KEEP") || isWord("RECYCLE") || isWord("DEFAULT")))
                        fail(2143, "invalid STORAGE option value");
                    p.bufferPool = cur().text;
                    advance();
                } else if (acceptWord("MAXSIZE")) {
                    if (!acceptWord("UNLIMITED")) size();
                } else if (acceptWord("OPTIMAL")) {
                    if (!acceptWord("NULL") && cur().kind == Tok::Number) size();
                } else {
                    fail(2143, "invalid STORAGE option value");
                }
            }
        } else {
            return;
        }
    }
}

void Parser::partitionClause(ast::CreateTable& ct) {
    auto part = std::make_unique<Partitioning>();
    if (!(isWord("RANGE") || isWord("HASH") || isWord("LIST")))
        fail(922, "missing or invalid option");
    part->type = isWord("RANGE") ? PartitionKind::Range
                 : isWord("HASH") ? PartitionKind::Hash
                                  : PartitionKind::List;
    advance();
    expectOp("(");
    do {
        part->columnOffsets.push_back(cur().offset);
        part->columns.push_back(ident());
    } while (acceptOp(","));
    expectOp(")");
    if (part->type == PartitionKind::List && part->columns.size() > 1)
        throw OraError(14304, "List partitioning method expects a single partitioning column",
                       part->columnOffsets[1]);
    if (isWord("SUBPARTITION")) fail(3001, "unimplemented feature");
    if (part->type == PartitionKind::Hash && acceptWord("PARTITIONS")) {
        int off = cur().offset;
        if (cur().kind != Tok::Number) fail(14149, "missing PARTITIONS keyword");
        long long n = 0;
        try {
            n = std::stoll(cur().text);
        } catch (...) {
            n = 0;
        }
        if (n < 1 || n > 1024 * 1024 - 1)
            throw OraError(14223, "number of partitions must be between 1 and 1048575", off);
        advance();
        std::vector<std::string> store;
        if (acceptWord("STORE")) {
            expectWord("IN", 905, "missing keyword");
            expectOp("(");
            do {
                store.push_back(ident(2216, "tablespace name expected"));
            } while (acceptOp(","));
            expectOp(")");
        }
        for (long long i = 0; i < n; ++i) {
            PartitionDef d;
            d.kind = PartitionKind::Hash;
            d.offset = off;
            if (!store.empty()) {
                d.phys.tablespace = store[size_t(i) % store.size()];
                d.phys.tablespaceOffset = off;
            }
            part->partitions.push_back(std::move(d));
        }
        ct.partitioning = std::move(part);
        return;
    }
    expectOp("(");
    do {
        part->partitions.push_back(partitionDef(part->type));
    } while (acceptOp(","));
    expectOp(")");
    ct.partitioning = std::move(part);
}

ast::PartitionDef Parser::partitionDef(std::optional<PartitionKind> kind) {
    PartitionDef d;
    d.offset = cur().offset;
    expectWord("PARTITION", 14020,
               "this physical attribute may not be specified for a table partition");
    if (cur().kind == Tok::Ident && !isWord("VALUES") && !isWord("TABLESPACE")) {
        d.offset = cur().offset;
        d.name = ident();
    }
    const PartitionKind type = kind ? *kind
                               : !isWord("VALUES")    ? PartitionKind::Hash
                               : isWordAt(1, "LESS")  ? PartitionKind::Range
                                                      : PartitionKind::List;
    d.kind = type;
    if (type != PartitionKind::Hash) {
        expectWord("VALUES", 905, "missing keyword");
        if (type == PartitionKind::Range) {
            expectWord("LESS", 905, "missing keyword");
            expectWord("THAN", 905, "missing keyword");
        }
        expectOp("(");
        int b = cur().offset;
        do {
            int vb = cur().offset;
            if (isWord("MAXVALUE") || isWord("DEFAULT")) {
                if ((type == PartitionKind::Range) != isWord("MAXVALUE"))
                    fail(936, "missing expression");
                advance();
            } else {
                expr();
            }
            d.bounds.push_back(sql_.substr(size_t(vb), size_t(prevEnd() - vb)));
        } while (acceptOp(","));
        d.highValue = sql_.substr(size_t(b), size_t(prevEnd() - b));
        expectOp(")");
    }
    physical(d.phys);
    return d;
}

long long Parser::sizeValue(int code, const char* message) {
    const int off = cur().offset;
    if (cur().kind != Tok::Number) fail(code, message);
    auto v = textToNumber(cur().text);
    advance();
    long long unit = 1;
    if (cur().kind == Tok::Ident && !cur().quoted) {
        const std::string& u = cur().text;
        unit = u == "K"   ? 1024LL
               : u == "M" ? 1024LL * 1024
               : u == "G" ? 1024LL * 1024 * 1024
               : u == "T" ? 1024LL * 1024 * 1024 * 1024
                          : 1;
        if (unit > 1) advance();
    }
    if (!v || *v < 0 || *v > double(1LL << 50) / double(unit)) throw OraError(code, message, off);
    return static_cast<long long>(std::llround(*v * double(unit)));
}

// ALLOCATE EXTENT [( SIZE n | DATAFILE 'f' | INSTANCE n ... )] of ALTER TABLE and ALTER INDEX
void Parser::allocateExtentOptions(long long& extentBytes) {
    if (!acceptOp("(")) return;
    do {
        if (acceptWord("SIZE")) {
            extentBytes = sizeValue(2143, "invalid STORAGE option value");
        } else if (acceptWord("DATAFILE")) {
            if (cur().kind != Tok::String) fail(1780, "string literal required");
            advance();
        } else if (acceptWord("INSTANCE")) {
            if (cur().kind != Tok::Number) fail(2143, "invalid STORAGE option value");
            advance();
        } else {
            fail(2143, "invalid STORAGE option value");
        }
    } while (!acceptOp(")"));
}

// col = expr [, ...] of UPDATE ... SET and MERGE's matched branch
std::vector<Assignment> Parser::assignments() {
    std::vector<Assignment> out;
    do {
        Assignment a;
        a.offset = cur().offset;
        Name n = name(904, "invalid identifier");
        a.column = n.last();
        if (!acceptOp("=")) fail(927, "missing equal sign");
        a.value = expr();
        out.push_back(std::move(a));
    } while (acceptOp(","));
    return out;
}

void Parser::autoextendClause(FileSpec& f) {
    expectWord("AUTOEXTEND", 905, "missing keyword");
    if (acceptWord("OFF")) {
        f.autoextend = false;
        return;
    }
    expectWord("ON", 905, "missing keyword");
    f.autoextend = true;
    if (acceptWord("NEXT")) f.next = sizeValue(2143, "invalid STORAGE option value");
    if (acceptWord("MAXSIZE")) {
        if (!acceptWord("UNLIMITED")) f.maxSize = sizeValue(2143, "invalid STORAGE option value");
    }
}

// 'name' [SIZE n] [REUSE] [AUTOEXTEND ...] when adding; 'name' or a number otherwise
FileSpec Parser::fileSpec(bool adding) {
    FileSpec f;
    f.offset = cur().offset;
    if (cur().kind == Tok::String) {
        f.name = cur().text;
        if (f.name.empty()) fail(2236, "invalid file name");
        advance();
    } else if (!adding && cur().kind == Tok::Number) {
        auto v = textToNumber(cur().text);
        if (!v || *v < 1 || *v != std::floor(*v)) fail(2236, "invalid file name");
        f.number = static_cast<long long>(*v);
        advance();
    } else {
        fail(1780, "string literal required");
    }
    if (!adding) return f;
    if (acceptWord("SIZE")) f.bytes = sizeValue(2143, "invalid STORAGE option value");
    if (acceptWord("REUSE")) f.reuse = true;
    if (isWord("AUTOEXTEND")) autoextendClause(f);
    return f;
}

std::string Parser::password() {
    if (cur().kind != Tok::Ident) fail(988, "missing or invalid password(s)");
    // Passwords keep the case they were typed in, quoted or not.
    std::string p =
        cur().quoted ? cur().text : sql_.substr(size_t(cur().offset), size_t(cur().length));
    advance();
    return p;
}

void Parser::userClauses(UserSpec& u, bool create) {
    for (;;) {
        if (acceptWord("IDENTIFIED")) {
            if (acceptWord("EXTERNALLY") || acceptWord("GLOBALLY"))
                fail(900, "invalid SQL statement");
            expectWord("BY", 924, "missing BY keyword");
            u.password = password();
        } else if (isWord("DEFAULT") && isWordAt(1, "TABLESPACE")) {
            advance();
            advance();
            u.defaultTsOffset = cur().offset;
            u.defaultTs = ident();
        } else if (isWord("TEMPORARY") && isWordAt(1, "TABLESPACE")) {
            advance();
            advance();
            u.tempTsOffset = cur().offset;
            u.tempTs = ident();
        } else if (acceptWord("QUOTA")) {
            UserSpec::Quota q;
            if (!acceptWord("UNLIMITED")) q.bytes = sizeValue(2187, "invalid quota specification");
            expectWord("ON", 969, "missing ON keyword");
            q.offset = cur().offset;
            q.tablespace = ident();
            u.quotas.push_back(std::move(q));
        } else if (acceptWord("PROFILE")) {
            u.profile = ident();
        } else if (isWord("PASSWORD") && isWordAt(1, "EXPIRE")) {
            advance();
            advance();
            u.expire = true;
        } else if (acceptWord("ACCOUNT")) {
            if (acceptWord("LOCK"))
                u.lock = true;
            else if (acceptWord("UNLOCK"))
                u.lock = false;
            else
                fail(922, "missing or invalid option");
        } else {
            break;
        }
    }
    if (create && !u.password) fail(1938, "IDENTIFIED BY must be specified for CREATE USER");
}

// SET ROLE role [IDENTIFIED BY password] [, ...] | ALL [EXCEPT role [, ...]] | NONE
void Parser::setRoleList(SetRole& st) {
    if (acceptWord("NONE")) {
        st.which = SetRole::Which::None;
        return;
    }
    const bool all = acceptWord("ALL");
    if (all) {
        st.which = SetRole::Which::All;
        if (!acceptWord("EXCEPT")) return;
    }
    do {
        st.roleOffsets.push_back(cur().offset);
        std::string role = ident();
        std::string pw;
        if (!all && acceptWord("IDENTIFIED")) {
            expectWord("BY", 924, "missing BY keyword");
            pw = password();
        }
        st.roles.emplace_back(std::move(role), std::move(pw));
    } while (acceptOp(","));
}

void Parser::columnList(CreateTable& ct, bool many) {
    do {
        int off = cur().offset;
        std::string cname;
        // "constraint varchar2(30)" is a column (the exceptions table has one)
        const bool namedConstraint =
            isWord("CONSTRAINT") && (isWordAt(2, "PRIMARY") || isWordAt(2, "UNIQUE") ||
                                     isWordAt(2, "FOREIGN") || isWordAt(2, "CHECK"));
        if (namedConstraint || isWord("PRIMARY") || isWord("UNIQUE") || isWord("FOREIGN") ||
            isWord("CHECK")) {
            TableConstraint tc;
            tc.offset = off;
            if (acceptWord("CONSTRAINT")) tc.name = ident();
            if (acceptWord("PRIMARY")) {
                expectWord("KEY", 905, "missing keyword");
                tc.type = ConstraintType::PrimaryKey;
            } else if (acceptWord("UNIQUE")) {
                tc.type = ConstraintType::Unique;
            } else if (acceptWord("FOREIGN")) {
                expectWord("KEY", 905, "missing keyword");
                tc.type = ConstraintType::ForeignKey;
            } else if (acceptWord("CHECK")) {
                tc.type = ConstraintType::Check;
                expectOp("(");
                int b = cur().offset;
                expr();
                tc.checkSql = sql_.substr(b, prevEnd() - b);
                expectOp(")");
            } else {
                fail(902, "invalid datatype");
            }
            if (tc.type != ConstraintType::Check) {
                expectOp("(");
                do {
                    tc.columns.push_back(ident());
                } while (acceptOp(","));
                expectOp(")");
            }
            if (tc.type == ConstraintType::ForeignKey) {
                expectWord("REFERENCES", 905, "missing keyword");
                tc.refTable = name(903, "invalid table name");
                if (acceptOp("(")) {
                    do {
                        tc.refCols.push_back(ident());
                    } while (acceptOp(","));
                    expectOp(")");
                }
                if (acceptWord("ON")) {
                    expectWord("DELETE", 905, "missing keyword");
                    if (!acceptWord("CASCADE")) {
                        expectWord("SET", 905, "missing keyword");
                        expectWord("NULL", 905, "missing keyword");
                    }
                }
            }
            if (acceptWord("USING")) {
                expectWord("INDEX", 905, "missing keyword");
                if (acceptWord("TABLESPACE")) ident();
                skipPhysical();
            }
            if (acceptWord("DISABLE"))
                tc.disabled = true;
            else
                acceptWord("ENABLE");
            if (acceptWord("NOVALIDATE"))
                tc.novalidate = true;
            else
                acceptWord("VALIDATE");
            ct.constraints.push_back(std::move(tc));
            continue;
        }
        ColumnDef c;
        c.offset = off;
        if (cur().kind != Tok::Ident || (!cur().quoted && reserved().count(cur().text)))
            fail(904, "invalid identifier");
        c.name = ident();
        c.type = typeName(c);
        if (acceptWord("DEFAULT")) {
            int b = cur().offset;
            expr();
            c.defaultSql = sql_.substr(b, prevEnd() - b);
        }
        for (;;) {
            std::string cons;
            if (acceptWord("CONSTRAINT")) cons = ident();
            if (isWord("NOT") && isWordAt(1, "NULL")) {
                advance();
                advance();
                c.notNull = true;
                c.notNullName = cons;
            } else if (acceptWord("NULL")) {
            } else if (acceptWord("PRIMARY")) {
                expectWord("KEY", 905, "missing keyword");
                c.primaryKey = true;
                c.pkName = cons;
            } else if (acceptWord("UNIQUE")) {
                c.unique = true;
                c.uniqueName = cons;
            } else if (acceptWord("REFERENCES")) {
                c.refName = cons;
                c.refTable = name(903, "invalid table name");
                if (acceptOp("(")) {
                    c.refCols.push_back(ident());
                    expectOp(")");
                }
                if (acceptWord("ON")) {
                    expectWord("DELETE", 905, "missing keyword");
                    if (!acceptWord("CASCADE")) {
                        expectWord("SET", 905, "missing keyword");
                        expectWord("NULL", 905, "missing keyword");
                    }
                }
            } else if (acceptWord("CHECK")) {
                c.checkName = cons;
                expectOp("(");
                int b = cur().offset;
                expr();
                c.checkSql = sql_.substr(b, prevEnd() - b);
                expectOp(")");
            } else {
                if (!cons.empty()) fail(902, "invalid datatype");
                break;
            }
            acceptWord("ENABLE");
        }
        ct.columns.push_back(std::move(c));
    } while (many && acceptOp(","));
}

// ALTER TABLE ... ADD: the column list has the shape of CREATE TABLE's and is read as one
void Parser::addColumns(AlterTable& st, bool parenthesised) {
    CreateTable cols;
    if (parenthesised) expectOp("(");
    columnList(cols, parenthesised);
    if (parenthesised) expectOp(")");
    finish();
    for (const auto& c : cols.columns)
        if (c.primaryKey || c.unique || !c.refTable.parts.empty() || !c.checkSql.empty() ||
            !c.notNullName.empty())
            throw OraError(3001, "unimplemented feature", c.offset);
    if (!cols.constraints.empty() && !cols.columns.empty())
        throw OraError(3001, "unimplemented feature", cols.constraints[0].offset);
    if (!cols.constraints.empty()) st.alterAction = AlterAction::AddConstraint;
    st.columns = std::move(cols.columns);
    st.constraints = std::move(cols.constraints);
}

ast::Statement Parser::createStatement(int start) {
    bool orReplace = false;
    if (acceptWord("OR")) {
        expectWord("REPLACE", 922, "missing or invalid option");
        orReplace = true;
    }
    if (isCodeKind()) return storedCode(start, orReplace);
    bool force = false;
    if (acceptWord("FORCE"))
        force = true;
    else
        acceptWord("NOFORCE");
    if (acceptWord("VIEW")) {
        CreateView st;
        auto& v = st;
        v.orReplace = orReplace;
        v.force = force;
        v.name = name(903, "invalid table name");
        if (acceptOp("(")) {
            do {
                v.columns.push_back(ident());
            } while (acceptOp(","));
            expectOp(")");
        }
        expectWord("AS", 905, "missing keyword");
        int b = cur().offset;
        v.select = query();
        v.selectSql = sql_.substr(size_t(b), size_t(prevEnd() - b));
        if (acceptWord("WITH")) {
            if (acceptWord("READ")) {
                expectWord("ONLY", 905, "missing keyword");
                v.readOnly = true;
            } else {
                expectWord("CHECK", 905, "missing keyword");
                expectWord("OPTION", 905, "missing keyword");
                v.checkOption = true;
            }
            if (acceptWord("CONSTRAINT")) v.constraintName = ident();
        }
        finish();
        return {start, std::move(st)};
    }
    if (isWord("SYNONYM") || (isWord("PUBLIC") && isWordAt(1, "SYNONYM"))) {
        if (force) fail(922, "missing or invalid option");
        CreateSynonym st;
        st.publicSynonym = acceptWord("PUBLIC");
        advance();
        st.orReplace = orReplace;
        st.object = name(903, "invalid table name");
        if (st.publicSynonym && st.object.parts.size() > 1)
            throw OraError(933, "SQL command not properly ended", st.object.offsets[1]);
        expectWord("FOR", 905, "missing keyword");
        st.synonymFor = name(903, "invalid table name");
        finish();
        return {start, std::move(st)};
    }
    // object kinds this engine does not create yet
    for (const char* k :
         {"PROCEDURE", "FUNCTION",     "PACKAGE",    "TRIGGER",    "TYPE",      "SYNONYM",
          "PUBLIC",    "MATERIALIZED", "DATABASE",   "TABLESPACE", "PROFILE",   "DIRECTORY",
          "CLUSTER",   "CONTEXT",      "JAVA",       "LIBRARY",    "DIMENSION", "OPERATOR",
          "INDEXTYPE", "OUTLINE",      "EDITIONABLE"})
        if (isWord(k)) fail(3001, "unimplemented feature");
    if (orReplace || force) fail(922, "missing or invalid option");
    if (acceptWord("SEQUENCE")) {
        CreateSequence st;
        auto& q = st;
        q.name = name(903, "invalid table name");
        auto integer = [&]() -> long long {
            bool neg = acceptOp("-");
            if (!neg) acceptOp("+");
            if (cur().kind != Tok::Number) fail(933, "SQL command not properly ended");
            long long v = 0;
            try {
                size_t used = 0;
                v = std::stoll(cur().text, &used);
                if (used != cur().text.size()) throw std::out_of_range("x");
            } catch (...) {
                fail(1426, "numeric overflow");
            }
            advance();
            return neg ? -v : v;
        };
        for (;;) {
            if (acceptWord("INCREMENT")) {
                expectWord("BY", 924, "missing BY keyword");
                q.increment = integer();
                if (q.increment == 0) fail(4002, "INCREMENT must be a non-zero integer");
            } else if (acceptWord("START")) {
                expectWord("WITH", 905, "missing keyword");
                q.start = integer();
            } else if (acceptWord("MAXVALUE")) {
                q.maxValue = integer();
            } else if (acceptWord("MINVALUE")) {
                q.minValue = integer();
            } else if (acceptWord("NOMAXVALUE") || acceptWord("NOMINVALUE") ||
                       acceptWord("NOORDER") || acceptWord("NOCYCLE")) {
            } else if (acceptWord("CYCLE")) {
                q.cycle = true;
            } else if (acceptWord("ORDER")) {
                q.order = true;
            } else if (acceptWord("CACHE")) {
                q.cache = integer();
            } else if (acceptWord("NOCACHE")) {
                q.cache = 0;
            } else {
                break;
            }
        }
        finish();
        return {start, std::move(st)};
    }
    bool unique = acceptWord("UNIQUE");
    bool bitmap = !unique && acceptWord("BITMAP");
    if (acceptWord("INDEX")) {
        CreateIndex st;
        auto& ix = st;
        ix.unique = unique;
        ix.bitmap = bitmap;
        ix.name = name(953, "invalid index name");
        expectWord("ON", 969, "missing ON keyword");
        ix.table = name(903, "invalid table name");
        expectOp("(");
        do {
            const int b = cur().offset;
            ix.columnOffsets.push_back(b);
            auto e = expr();
            if (e->kind == ExprKind::Column && e->name.parts.size() == 1) {
                ix.columns.push_back(e->name.parts[0]);
                ix.expressions.emplace_back();
            } else { // function-based
                ix.columns.emplace_back();
                ix.expressions.push_back(sql_.substr(size_t(b), size_t(prevEnd() - b)));
            }
            bool desc = acceptWord("DESC");
            if (!desc) acceptWord("ASC");
            ix.descending.push_back(desc);
        } while (acceptOp(","));
        expectOp(")");
        for (;;) {
            if (acceptWord("COMPUTE")) {
                expectWord("STATISTICS", 905, "missing keyword");
                continue;
            }
            if ((isWord("LOCAL") || isWord("GLOBAL")) && ix.locality == IndexLocality::None) {
                ix.locality = isWord("LOCAL") ? IndexLocality::Local : IndexLocality::Global;
                ix.localityOffset = cur().offset;
                advance();
                if (ix.locality == IndexLocality::Local && acceptOp("(")) {
                    do {
                        ix.localPartitions.push_back(partitionDef(PartitionKind::Hash));
                    } while (acceptOp(","));
                    expectOp(")");
                } else if (ix.locality == IndexLocality::Global && acceptWord("PARTITION")) {
                    expectWord("BY", 924, "missing BY keyword");
                    if (isWord("LIST")) fail(922, "missing or invalid option");
                    CreateTable holder;
                    partitionClause(holder);
                    ix.partitioning = std::move(holder.partitioning);
                }
                continue;
            }
            size_t before = pos_;
            physical(ix.phys);
            if (pos_ == before) break;
        }
        ix.tablespace = ix.phys.tablespace;
        finish();
        return {start, std::move(st)};
    }
    if (unique || bitmap) fail(901, "invalid CREATE command");
    bool temporary = false;
    if (acceptWord("GLOBAL")) {
        expectWord("TEMPORARY", 14451, "unsupported feature with temporary table");
        temporary = true;
    }
    if (acceptWord("TABLE")) {
        CreateTable st;
        auto& ct = st;
        ct.temporary = temporary;
        ct.offset = start;
        ct.name = name(903, "invalid table name");
        if (acceptWord("AS")) {
            ct.asSelect = query();
            finish();
            return {start, std::move(st)};
        }
        if (acceptOp("(")) {
            columnList(ct, true);
            expectOp(")");
        } else {
            // CREATE TABLE t <attributes> AS SELECT ...
            if (!isWord("TABLESPACE") && !isWord("PCTFREE") && !isWord("STORAGE") &&
                !isWord("LOGGING") && !isWord("NOLOGGING") && !isWord("PARTITION") &&
                !isWord("ON") && !isWord("CACHE") && !isWord("NOCACHE"))
                fail(906, "missing left parenthesis");
        }
        for (;;) {
            if (acceptWord("ORGANIZATION")) {
                if (acceptWord("INDEX")) {
                    ct.organizationIndex = true;
                } else if (!acceptWord("HEAP")) {
                    fail(922, "missing or invalid option");
                }
                continue;
            }
            if (isWord("ON") && isWordAt(1, "COMMIT")) {
                int off = cur().offset;
                advance();
                advance();
                if (acceptWord("PRESERVE"))
                    ct.preserveRows = true;
                else
                    expectWord("DELETE", 905, "missing keyword");
                expectWord("ROWS", 905, "missing keyword");
                if (!ct.temporary)
                    throw OraError(14451, "unsupported feature with temporary table", off);
                continue;
            }
            if (acceptWord("PARTITION")) {
                expectWord("BY", 924, "missing BY keyword");
                if (ct.partitioning) fail(922, "missing or invalid option");
                partitionClause(ct);
                continue;
            }
            if ((isWord("ENABLE") || isWord("DISABLE")) && isWordAt(1, "ROW") &&
                isWordAt(2, "MOVEMENT")) {
                ct.rowMovement = isWord("ENABLE");
                advance();
                advance();
                advance();
                continue;
            }
            if (acceptWord("PCTTHRESHOLD")) {
                if (cur().kind == Tok::Number) advance();
                continue;
            }
            if (acceptWord("AS")) {
                if (!ct.columns.empty() || !ct.constraints.empty())
                    fail(1773, "may not specify column datatypes in this CREATE TABLE");
                ct.asSelect = query();
                break;
            }
            size_t before = pos_;
            physical(ct.phys);
            if (pos_ == before) break;
        }
        ct.tablespace = ct.phys.tablespace;
        if (ct.columns.empty() && !ct.asSelect) fail(906, "missing left parenthesis");
        if (ct.temporary && ct.partitioning)
            throw OraError(14451, "unsupported feature with temporary table", start);
        finish();
        return {start, std::move(st)};
    }
    if (temporary) fail(901, "invalid CREATE command");
    if (acceptWord("USER")) {
        CreateUser st;
        st.nameOffset = cur().offset;
        st.name = ident(1935, "missing user or role name");
        userClauses(st, true);
        finish();
        return {start, std::move(st)};
    }
    if (acceptWord("ROLE")) {
        CreateRole st;
        st.nameOffset = cur().offset;
        st.name = ident(1935, "missing user or role name");
        if (acceptWord("NOT")) {
            expectWord("IDENTIFIED", 905, "missing keyword");
        } else if (acceptWord("IDENTIFIED")) {
            expectWord("BY", 924, "missing BY keyword");
            st.password = password();
        }
        finish();
        return {start, std::move(st)};
    }
    fail(901, "invalid CREATE command");
}

namespace {

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

} // namespace

ast::Statement Parser::storedCode(int start, bool orReplace) {
    CreateCode st;
auto& c = st;
    c.orReplace = orReplace;
    const int unitOffset = cur().offset;
    c.type = codeKind();
    c.name = codeName(c.type);
    // the text is stored as written, whatever follows the name
    c.source = sql_.substr(size_t(unitOffset));
    while (!c.source.empty() && std::isspace(static_cast<unsigned char>(c.source.back())))
        c.source.pop_back();
    if (c.type == ObjectKind::Trigger) {
        triggerHeader(c);
        return {start, std::move(st)};
    }
    if (c.type == ObjectKind::Procedure || c.type == ObjectKind::Function) {
        if (acceptOp("(")) {
            int depth = 1;
            while (!atEnd() && depth > 0) {
                if (isOp("(")) ++depth;
                if (isOp(")")) --depth;
                advance();
            }
            if (depth > 0) fail(907, "missing right parenthesis");
        }
        if (c.type == ObjectKind::Function) {
            if (!acceptWord("RETURN")) fail(905, "missing keyword");
            if (atEnd()) fail(900, "invalid SQL statement");
            advance();
        }
    }
    // everything up to IS / AS belongs to the header
    while (!atEnd() && !isWord("IS") && !isWord("AS"))
        advance();
    if (atEnd()) fail(905, "missing keyword");
    advance();
    if (atEnd()) fail(900, "invalid SQL statement");
    return {start, std::move(st)};
}

void Parser::triggerHeader(ast::StoredCode& c) {
    const int nameStart = c.name.offset();
    std::string timing;
    if (acceptWord("BEFORE"))
        timing = "BEFORE";
    else if (acceptWord("AFTER"))
        timing = "AFTER";
    else if (acceptWord("INSTEAD")) {
        expectWord("OF", 4071, "missing BEFORE, AFTER or INSTEAD OF keyword");
        timing = "INSTEAD OF";
    } else
        fail(4071, "missing BEFORE, AFTER or INSTEAD OF keyword");
    bool ins = false, upd = false, del = false;
    std::vector<std::string> other;
    do {
        if (acceptWord("INSERT"))
            ins = true;
        else if (acceptWord("DELETE"))
            del = true;
        else if (acceptWord("UPDATE")) {
            upd = true;
            if (acceptWord("OF")) {
                do {
                    c.updateColumns.push_back(ident());
                } while (acceptOp(","));
            }
        } else if (cur().kind == Tok::Ident && !cur().quoted && !isWord("ON") && !isWord("OR")) {
            // system and DDL events (LOGON, CREATE, DDL ...)
            other.push_back(cur().text);
            advance();
        } else
            fail(4072, "invalid trigger type");
    } while (acceptWord("OR"));
    std::vector<std::string> ev;
    if (ins) ev.push_back("INSERT");
    if (upd) ev.push_back("UPDATE");
    if (del) ev.push_back("DELETE");
    ev.insert(ev.end(), other.begin(), other.end());
    for (size_t i = 0; i < ev.size(); ++i)
        c.event += (i ? " OR " : "") + ev[i];
    expectWord("ON", 969, "missing ON keyword");
    bool dml = other.empty();
    if (!dml && acceptWord("SCHEMA")) {
        c.baseType = "SCHEMA";
    } else if (!dml && acceptWord("DATABASE")) {
        c.baseType = "DATABASE";
    } else {
        if (!dml) fail(4072, "invalid trigger type");
        c.table = name(903, "invalid table name");
        c.baseType = "TABLE"; // the session tells a view from a table
    }
    std::string oldName = "OLD", newName = "NEW", parentName;
    if (acceptWord("REFERENCING")) {
        bool any = false;
        while (isWord("OLD") || isWord("NEW") || isWord("PARENT")) {
            std::string which = cur().text;
            advance();
            acceptWord("AS");
            std::string n = ident();
            (which == "OLD" ? oldName : which == "NEW" ? newName : parentName) = n;
            any = true;
        }
        if (!any) fail(4074, "invalid REFERENCING name");
    }
    c.referencing = "REFERENCING NEW AS " + newName + " OLD AS " + oldName;
    if (!parentName.empty()) c.referencing += " PARENT AS " + parentName;
    bool row = false;
    if (acceptWord("FOR")) {
        expectWord("EACH", 905, "missing keyword");
        expectWord("ROW", 905, "missing keyword");
        row = true;
    }
    if (timing == "INSTEAD OF")
        c.triggerType = "INSTEAD OF";
    else if (!dml)
        c.triggerType = timing + " EVENT";
    else
        c.triggerType = timing + (row ? " EACH ROW" : " STATEMENT");
    if (acceptWord("ENABLE"))
        c.enabled = true;
    else if (acceptWord("DISABLE"))
        c.enabled = false;
    c.description = trimmed(sql_.substr(size_t(nameStart), size_t(prevEnd() - nameStart))) + "\n";
    if (isWord("WHEN")) {
        if (!row) fail(4077, "WHEN clause cannot be used with table level triggers");
        advance();
        if (!isOp("(")) fail(906, "missing left parenthesis");
        const int open = cur().offset;
        int depth = 0;
        do {
            if (isOp("(")) ++depth;
            if (isOp(")")) --depth;
            advance();
        } while (!atEnd() && depth > 0);
        if (depth > 0) fail(907, "missing right parenthesis");
        c.whenClause = trimmed(sql_.substr(size_t(open + 1), size_t(prevEnd() - open - 2)));
    }
    if (isWord("CALL"))
        c.actionType = "CALL";
    else if (isWord("BEGIN") || isWord("DECLARE") || (cur().kind == Tok::Op && cur().text == "<"))
        c.actionType = "PL/SQL";
    else
        fail(4079, "invalid trigger specification");
    c.body = sql_.substr(size_t(cur().offset));
    while (!c.body.empty() && std::isspace(static_cast<unsigned char>(c.body.back())))
        c.body.pop_back();
    if (c.actionType == "CALL") {
        advance();
        if (atEnd()) fail(4079, "invalid trigger specification");
    }
}

ast::Statement Parser::dropStatement(int start) {
    if (isCodeKind()) {
        DropCode st;
        st.objectType = codeKind();
        st.object = codeName(st.objectType);
        finish();
        return {start, std::move(st)};
    }
    if (acceptWord("TABLE")) {
        DropTable st;
        st.object = name(903, "invalid table name");
        if (acceptWord("CASCADE")) {
            expectWord("CONSTRAINTS", 905, "missing keyword");
            st.cascade = true;
        }
        acceptWord("PURGE");
        finish();
        return {start, std::move(st)};
    }
    if (acceptWord("INDEX")) {
        DropIndex st;
        st.object = name(953, "invalid index name");
        finish();
        return {start, std::move(st)};
    }
    if (isWord("SYNONYM") || (isWord("PUBLIC") && isWordAt(1, "SYNONYM"))) {
        DropSynonym st;
        st.publicSynonym = acceptWord("PUBLIC");
        advance();
        st.object = name(903, "invalid table name");
        if (st.publicSynonym && st.object.parts.size() > 1)
            throw OraError(933, "SQL command not properly ended", st.object.offsets[1]);
        acceptWord("FORCE");
        finish();
        return {start, std::move(st)};
    }
    if (acceptWord("SEQUENCE")) {
        DropSequence st;
        st.object = name(903, "invalid table name");
        finish();
        return {start, std::move(st)};
    }
    if (acceptWord("VIEW")) {
        DropView st;
        st.object = name(903, "invalid table name");
        acceptWord("CASCADE");
        acceptWord("CONSTRAINTS");
        finish();
        return {start, std::move(st)};
    }
    if (acceptWord("USER")) {
        DropUser st;
        st.nameOffset = cur().offset;
        st.name = ident(1935, "missing user or role name");
        st.cascade = acceptWord("CASCADE");
        finish();
        return {start, std::move(st)};
    }
    if (acceptWord("ROLE")) {
        DropRole st;
        st.nameOffset = cur().offset;
        st.name = ident(1935, "missing user or role name");
        finish();
        return {start, std::move(st)};
    }
    fail(950, "invalid DROP option");
}

ast::Statement Parser::alterStatement(int start) {
    if (acceptWord("TABLE")) {
        AlterTable st;
        st.object = name(903, "invalid table name");
        if (acceptWord("RENAME")) {
            st.alterAction = AlterAction::Rename;
            expectWord("TO", 905, "missing keyword");
            st.newNameOffset = cur().offset;
            Name n = name(903, "invalid table name");
            if (n.parts.size() > 1)
                throw OraError(14047,
                               "ALTER TABLE|INDEX RENAME may not be combined with other operations",
                               n.offset());
            st.newName = n.last();
            finish();
            return {start, std::move(st)};
        }
        if ((isWord("DROP") || isWord("TRUNCATE")) && isWordAt(1, "PARTITION")) {
            st.alterAction =
                isWord("DROP") ? AlterAction::DropPartition : AlterAction::TruncatePartition;
            advance();
            advance();
            st.newNameOffset = cur().offset;
            st.newName = ident();
            finish();
            return {start, std::move(st)};
        }
        if (isWord("ADD") && isWordAt(1, "PARTITION")) {
            advance();
            st.alterAction = AlterAction::AddPartition;
            st.partitions.push_back(partitionDef(std::nullopt));
            finish();
            return {start, std::move(st)};
        }
        if ((isWord("ENABLE") || isWord("DISABLE")) && isWordAt(1, "ROW") &&
            isWordAt(2, "MOVEMENT")) {
            st.alterAction =
                isWord("ENABLE") ? AlterAction::EnableRowMovement : AlterAction::DisableRowMovement;
            advance();
            advance();
            advance();
            finish();
            return {start, std::move(st)};
        }
        if (isWord("ENABLE") || isWord("DISABLE")) {
            st.alterAction =
                isWord("ENABLE") ? AlterAction::EnableConstraint : AlterAction::DisableConstraint;
            advance();
            if (isWord("VALIDATE") || isWord("NOVALIDATE")) {
                st.validate = isWord("VALIDATE");
                advance();
            }
            if (isWord("ROW") || isWord("TABLE") || isWord("ALL"))
                throw OraError(3001, "unimplemented feature", cur().offset);
            expectWord("CONSTRAINT", 905, "missing keyword");
            st.newNameOffset = cur().offset;
            st.newName = ident();
            if (st.alterAction == AlterAction::EnableConstraint && acceptWord("EXCEPTIONS")) {
                expectWord("INTO", 905, "missing keyword");
                st.exceptionsInto = name(903, "invalid table name");
            }
            if (st.alterAction == AlterAction::DisableConstraint) {
                st.cascade = acceptWord("CASCADE");
                if (acceptWord("KEEP") || acceptWord("DROP"))
                    expectWord("INDEX", 905, "missing keyword");
            }
            finish();
            return {start, std::move(st)};
        }
        if (acceptWord("MOVE")) {
            st.alterAction = AlterAction::Move;
            if (acceptWord("ONLINE")) {
            }
            physical(st.phys);
            finish();
            return {start, std::move(st)};
        }
        if (acceptWord("ALLOCATE")) {
            expectWord("EXTENT", 905, "missing keyword");
            st.alterAction = AlterAction::AllocateExtent;
            allocateExtentOptions(st.extentBytes);
            finish();
            return {start, std::move(st)};
        }
        if (acceptWord("DEALLOCATE")) {
            expectWord("UNUSED", 905, "missing keyword");
            st.alterAction = AlterAction::DeallocateUnused;
            if (acceptWord("KEEP")) st.extentBytes = keepBytes();
            finish();
            return {start, std::move(st)};
        }
        if (isWord("LOGGING") || isWord("NOLOGGING") || isWord("CACHE") || isWord("NOCACHE") ||
            isWord("PCTFREE") || isWord("PCTUSED") || isWord("INITRANS") || isWord("MAXTRANS") ||
            isWord("STORAGE") || isWord("PARALLEL") || isWord("NOPARALLEL") ||
            isWord("MONITORING") || isWord("NOMONITORING")) {
            st.alterAction = AlterAction::Attributes;
            physical(st.phys);
            if (!st.phys.tablespace.empty())
                throw OraError(14020,
                               "this physical attribute may not be specified for a table "
                               "partition",
                               st.phys.tablespaceOffset);
            finish();
            return {start, std::move(st)};
        }
        if (acceptWord("DROP")) {
            if (acceptWord("CONSTRAINT")) {
                st.alterAction = AlterAction::DropConstraint;
                st.newNameOffset = cur().offset;
                st.newName = ident();
                st.cascade = acceptWord("CASCADE");
                if (acceptWord("KEEP") || acceptWord("DROP"))
                    expectWord("INDEX", 905, "missing keyword");
                finish();
                return {start, std::move(st)};
            }
            st.alterAction = AlterAction::DropColumn;
            if (acceptWord("COLUMN")) {
                st.dropColumnOffsets.push_back(cur().offset);
                st.dropColumns.push_back(ident());
            } else if (acceptOp("(")) {
                do {
                    st.dropColumnOffsets.push_back(cur().offset);
                    st.dropColumns.push_back(ident());
                } while (acceptOp(","));
                expectOp(")");
            } else {
                throw OraError(3001, "unimplemented feature", cur().offset);
            }
            if (acceptWord("CASCADE")) expectWord("CONSTRAINTS", 905, "missing keyword");
            finish();
            return {start, std::move(st)};
        }
        if (acceptWord("MODIFY")) {
            st.alterAction = AlterAction::Modify;
            const bool paren = acceptOp("(");
            do {
                ColumnDef c;
                c.offset = cur().offset;
                c.name = ident();
                if (!isWord("DEFAULT") && !isWord("NULL") && !isWord("NOT") &&
                    !isWord("CONSTRAINT") && !isOp(")") && !isOp(",") && !atEnd() && !isOp(";")) {
                    c.typeOffset = cur().offset;
                    c.type = typeName(c);
                }
                if (acceptWord("DEFAULT")) {
                    int b = cur().offset;
                    expr();
                    c.defaultSql = sql_.substr(b, prevEnd() - b);
                    if (c.defaultSql == "NULL" || c.defaultSql == "null") c.defaultSql.clear();
                    c.hasDefault = true;
                }
                if (isWord("CONSTRAINT"))
                    throw OraError(3001, "unimplemented feature", cur().offset);
                c.nullOffset = cur().offset;
                if (acceptWord("NULL")) {
                    c.nullability = 1;
                } else if (isWord("NOT") && isWordAt(1, "NULL")) {
                    advance();
                    advance();
                    c.nullability = 2;
                }
                if (c.type.empty() && !c.hasDefault && !c.nullability) fail(905, "missing keyword");
                st.columns.push_back(std::move(c));
            } while (paren && acceptOp(","));
            if (paren) expectOp(")");
            finish();
            return {start, std::move(st)};
        }
        if (isWord("ADD")) {
            // the column list has the shape of CREATE TABLE's: parse it as one
            st.alterAction = AlterAction::Add;
            advance();
            const bool paren = isOp("(");
            addColumns(st, paren);
            return {start, std::move(st)};
        }
        throw OraError(3001, "unimplemented feature", cur().offset);
    }
    if (acceptWord("INDEX")) {
        AlterIndex st;
        st.object = name(953, "invalid index name");
        if (acceptWord("REBUILD")) {
            st.alterAction = AlterAction::Rebuild;
            if (isWord("PARTITION") || isWord("SUBPARTITION")) fail(3001, "unimplemented feature");
            for (;;) {
                if (acceptWord("COMPUTE")) {
                    expectWord("STATISTICS", 905, "missing keyword");
                    continue;
                }
                size_t before = pos_;
                physical(st.phys);
                if (pos_ == before) break;
            }
        } else if (acceptWord("COALESCE")) {
            st.alterAction = AlterAction::Coalesce;
        } else if (acceptWord("RENAME")) {
            expectWord("TO", 905, "missing keyword");
            st.alterAction = AlterAction::Rename;
            st.newNameOffset = cur().offset;
            st.newName = ident(953, "invalid index name");
        } else if (acceptWord("ALLOCATE")) {
            expectWord("EXTENT", 905, "missing keyword");
            st.alterAction = AlterAction::AllocateExtent;
            allocateExtentOptions(st.extentBytes);
        } else if (acceptWord("DEALLOCATE")) {
            expectWord("UNUSED", 905, "missing keyword");
            st.alterAction = AlterAction::DeallocateUnused;
            if (acceptWord("KEEP")) st.extentBytes = keepBytes();
        } else {
            st.alterAction = AlterAction::Attributes;
            const size_t before = pos_;
            physical(st.phys);
            if (pos_ == before) fail(2243, "invalid ALTER INDEX or ALTER MATERIALIZED VIEW option");
            if (!st.phys.tablespace.empty())
                throw OraError(2243, "invalid ALTER INDEX or ALTER MATERIALIZED VIEW option",
                               st.phys.tablespaceOffset);
        }
        finish();
        return {start, std::move(st)};
    }
    if (acceptWord("VIEW")) {
        AlterCode st;
        st.objectType = ObjectKind::View;
        st.object = name(903, "invalid table name");
        expectWord("COMPILE", 922, "missing or invalid option");
        st.alterAction = AlterAction::Compile;
        finish();
        return {start, std::move(st)};
    }
    if (isCodeKind()) {
        AlterCode st;
        // the word after PACKAGE is read as a name: ALTER PACKAGE BODY is no statement
        const std::string w = cur().text;
        advance();
        st.objectType = w == "PROCEDURE"  ? ObjectKind::Procedure
                        : w == "FUNCTION" ? ObjectKind::Function
                        : w == "TRIGGER"  ? ObjectKind::Trigger
                                          : ObjectKind::Package;
        st.object = codeName(st.objectType);
        if (st.objectType == ObjectKind::Trigger && (isWord("ENABLE") || isWord("DISABLE"))) {
            st.alterAction = isWord("ENABLE") ? AlterAction::Enable : AlterAction::Disable;
            advance();
        } else if (acceptWord("COMPILE")) {
            st.alterAction = AlterAction::Compile;
            acceptWord("DEBUG");
            if (st.objectType == ObjectKind::Package &&
                (acceptWord("BODY") || acceptWord("SPECIFICATION") || acceptWord("PACKAGE"))) {
                // one part or both: both are only ever found valid here
            }
            if (acceptWord("REUSE")) expectWord("SETTINGS", 922, "missing or invalid option");
        } else {
            fail(922, "missing or invalid option");
        }
        finish();
        return {start, std::move(st)};
    }
    if (acceptWord("SYSTEM")) {
        AlterSystem st;
        if (acceptWord("KILL")) {
            expectWord("SESSION", 905, "missing keyword");
            st.alterAction = AlterAction::KillSession;
            st.sessionIdOffset = cur().offset;
            if (cur().kind != Tok::String) fail(26, "missing or invalid session ID");
            st.sessionId = cur().text;
            advance();
            acceptWord("IMMEDIATE");
        } else if (acceptWord("SWITCH")) {
            expectWord("LOGFILE", 905, "missing keyword");
            st.alterAction = AlterAction::SwitchLogfile;
        } else {
            fail(3001, "unimplemented feature");
        }
        finish();
        return {start, std::move(st)};
    }
    if (acceptWord("TABLESPACE")) {
        AlterStorage st;
        st.objectType = ObjectKind::Tablespace;
        st.object.offsets.push_back(cur().offset);
        st.object.parts.push_back(ident(2216, "tablespace name expected"));
        // only files can be added yet; the other options are not there
        if (!acceptWord("ADD")) fail(3001, "unimplemented feature");
        if (acceptWord("DATAFILE"))
            st.fileKind = FileKind::Data;
        else if (acceptWord("TEMPFILE"))
            st.fileKind = FileKind::Temp;
        else
            fail(2142, "missing or invalid ALTER TABLESPACE option");
        st.alterAction = AlterAction::AddFile;
        do {
            st.files.push_back(fileSpec(true));
        } while (acceptOp(","));
        finish();
        return {start, std::move(st)};
    }
    if (isWord("DATABASE") && (isWordAt(1, "DATAFILE") || isWordAt(1, "TEMPFILE"))) {
        advance();
        AlterStorage st;
        st.objectType = ObjectKind::Database;
        st.fileKind = acceptWord("DATAFILE") ? FileKind::Data : (advance(), FileKind::Temp);
        st.files.push_back(fileSpec(false));
        if (acceptWord("RESIZE")) {
            st.alterAction = AlterAction::Resize;
            st.files.back().bytes = sizeValue(2143, "invalid STORAGE option value");
        } else if (isWord("AUTOEXTEND")) {
            st.alterAction = AlterAction::Autoextend;
            autoextendClause(st.files.back());
        } else {
            fail(3001, "unimplemented feature");
        }
        finish();
        return {start, std::move(st)};
    }
    if (acceptWord("USER")) {
        AlterUser st;
        st.nameOffset = cur().offset;
        st.name = ident(1935, "missing user or role name");
        size_t before = pos_;
        userClauses(st, false);
        if (pos_ == before) fail(922, "missing or invalid option");
        finish();
        return {start, std::move(st)};
    }
    if (acceptWord("SESSION")) {
        AlterSession st;
        if (!acceptWord("SET")) {
            if (!(acceptWord("ENABLE") || acceptWord("DISABLE") || acceptWord("CLOSE") ||
                  acceptWord("ADVISE") || acceptWord("FORCE")))
                fail(922, "missing or invalid option");
            while (!atEnd())
                advance();
            return {start, std::move(st)};
        }
        do {
            if (cur().kind != Tok::Ident) fail(922, "missing or invalid option");
            int off = cur().offset;
            std::string n = cur().text;
            advance();
            if (!acceptOp("=")) fail(922, "missing or invalid option");
            if (cur().kind != Tok::Ident && cur().kind != Tok::String && cur().kind != Tok::Number)
                fail(922, "missing or invalid option");
            st.settings.emplace_back(n, cur().text);
            st.settingOffsets.push_back(off);
            advance();
        } while (!atEnd() && !isOp(";"));
        finish();
        return {start, std::move(st)};
    }
    fail(940, "invalid ALTER command");
}

ast::Statement Parser::grantStatement(int start, bool revoke) {
    Grant st;
auto& g = st;
    g.revoke = revoke;
    do {
        if (cur().kind != Tok::Ident) fail(990, "missing or invalid privilege");
        int off = cur().offset;
        std::string p;
        while (cur().kind == Tok::Ident && !isWord("ON") && !isWord("TO") && !isWord("FROM")) {
            p += (p.empty() ? "" : " ") + cur().text;
            advance();
        }
        if (p.empty()) fail(990, "missing or invalid privilege");
        if (acceptOp("(")) { // column lists of object privileges: accepted, applied to the table
            do {
                ident();
            } while (acceptOp(","));
            expectOp(")");
        }
        g.privileges.push_back(p);
        g.privOffsets.push_back(off);
    } while (acceptOp(","));
    if (acceptWord("ON")) g.object = name(903, "invalid table name");
    if (revoke)
        expectWord("FROM", 905, "missing keyword");
    else
        expectWord("TO", 905, "missing keyword");
    do {
        g.granteeOffsets.push_back(cur().offset);
        g.grantees.push_back(ident(987, "missing or invalid username(s)"));
    } while (acceptOp(","));
    if (!revoke && acceptWord("WITH")) {
        if (!(acceptWord("ADMIN") || acceptWord("GRANT"))) fail(905, "missing keyword");
        expectWord("OPTION", 905, "missing keyword");
        g.adminOption = true;
    }
    finish();
    return {start, std::move(st)};
}

// EXPLAIN PLAN [SET STATEMENT_ID = 'id'] [INTO [schema.]table] FOR statement
ast::Statement Parser::explainStatement(int start) {
    ExplainPlan e;
    expectWord("PLAN", 905, "missing keyword");
    e.tableOffset = start;
    if (acceptWord("SET")) {
        expectWord("STATEMENT_ID", 905, "missing keyword");
        if (!acceptOp("=")) fail(905, "missing keyword");
        if (cur().kind != Tok::String) fail(1780, "string literal required");
        e.statementId = cur().text;
        advance();
    }
    if (acceptWord("INTO")) {
        if (cur().kind != Tok::Ident) fail(903, "invalid table name");
        e.tableOffset = cur().offset;
        e.table = cur().text;
        advance();
        if (acceptOp(".")) {
            if (cur().kind != Tok::Ident) fail(903, "invalid table name");
            e.owner = e.table;
            e.table = cur().text;
            advance();
        }
    }
    expectWord("FOR", 905, "missing keyword");
    if (atEnd()) fail(900, "invalid SQL statement");
    e.forOffset = cur().offset;
    e.statement = std::make_shared<ast::Statement>(statement());
    switch (e.statement->kind()) {
    case StmtKind::Select:
    case StmtKind::Insert:
    case StmtKind::Update:
    case StmtKind::Delete:
        break;
    default:
        throw OraError(900, "invalid SQL statement", e.forOffset);
    }
    return {start, std::move(e)};
}

ast::Statement Parser::statement() {
    const int start = cur().offset;
    if (atEnd()) fail(900, "invalid SQL statement");
    if (startsSelect()) {
        Query st;
        st.select = query();
        finish();
        return {start, std::move(st)};
    }
    if ((isWord("BEGIN") || isWord("DECLARE")) ||
        (isOp("<") && peek().kind == Tok::Op && peek().text == "<")) {
        // the block interpreter parses the text itself
        while (!atEnd())
            advance();
        return {start, Block{}};
    }
    if (cur().kind != Tok::Ident || cur().quoted) fail(900, "invalid SQL statement");
    const std::string w = cur().text;
    advance();
    if (w == "INSERT") {
        expectWord("INTO", 925, "missing INTO keyword");
        Insert st;
        auto& in = st;
        in.table = name(903, "invalid table name");
        if (isIdent() && !isWord("VALUES")) {
            in.alias = cur().text;
            advance();
        }
        if (isOp("(") && !startsSelect()) {
            advance();
            do {
                in.columnOffsets.push_back(cur().offset);
                in.columns.push_back(ident());
            } while (acceptOp(","));
            expectOp(")");
        }
        if (acceptWord("VALUES")) {
            expectOp("(");
            do {
                in.values.push_back(expr());
            } while (acceptOp(","));
            expectOp(")");
        } else if (startsSelect()) {
            in.select = query();
        } else {
            fail(926, "missing VALUES keyword");
        }
        finish();
        return {start, std::move(st)};
    }
    if (w == "UPDATE") {
        Update st;
        auto& up = st;
        up.table = name(903, "invalid table name");
        if (isIdent()) {
            up.alias = cur().text;
            advance();
        }
        expectWord("SET", 971, "missing SET keyword");
        up.sets = assignments();
        if (acceptWord("WHERE")) up.where = expr();
        finish();
        return {start, std::move(st)};
    }
    if (w == "DELETE") {
        acceptWord("FROM");
        Delete st;
        st.table = name(903, "invalid table name");
        if (isIdent()) {
            st.alias = cur().text;
            advance();
        }
        if (acceptWord("WHERE")) st.where = expr();
        finish();
        return {start, std::move(st)};
    }
    if (w == "MERGE") {
        expectWord("INTO", 925, "missing INTO keyword");
        Merge st;
        auto& m = st;
        m.table = name(903, "invalid table name");
        if (isIdent()) {
            m.alias = cur().text;
            advance();
        }
        expectWord("USING", 969, "missing ON keyword");
        m.source = tableRef();
        expectWord("ON", 969, "missing ON keyword");
        expectOp("(");
        m.on = expr();
        expectOp(")");
        while (acceptWord("WHEN")) {
            const bool notMatched = acceptWord("NOT");
            expectWord("MATCHED", 905, "missing keyword");
            expectWord("THEN", 905, "missing keyword");
            if (!notMatched && !m.matched) {
                m.matched = true;
                expectWord("UPDATE", 905, "missing keyword");
                expectWord("SET", 971, "missing SET keyword");
                m.sets = assignments();
                if (acceptWord("WHERE")) m.updateWhere = expr();
                if (acceptWord("DELETE")) {
                    expectWord("WHERE", 905, "missing keyword");
                    m.deleteWhere = expr();
                }
            } else if (notMatched && !m.notMatched) {
                m.notMatched = true;
                expectWord("INSERT", 905, "missing keyword");
                if (acceptOp("(")) {
                    do {
                        m.columnOffsets.push_back(cur().offset);
                        m.columns.push_back(name(904, "invalid identifier").last());
                    } while (acceptOp(","));
                    expectOp(")");
                }
                m.valuesOffset = cur().offset;
                expectWord("VALUES", 926, "missing VALUES keyword");
                expectOp("(");
                do {
                    m.values.push_back(expr());
                } while (acceptOp(","));
                expectOp(")");
                if (acceptWord("WHERE")) m.insertWhere = expr();
            } else {
                fail(905, "missing keyword");
            }
        }
        if (!m.matched && !m.notMatched) fail(905, "missing keyword");
        finish();
        return {start, std::move(st)};
    }
    if (w == "RENAME") {
        Rename st;
        st.object = name(903, "invalid table name");
        if (st.object.parts.size() > 1)
            throw OraError(1765, "specifying owner's name of the table is not allowed",
                           st.object.offset());
        expectWord("TO", 905, "missing keyword");
        st.newNameOffset = cur().offset;
        st.newName = ident(903, "invalid table name");
        finish();
        return {start, std::move(st)};
    }
    if (w == "CREATE") return createStatement(start);
    if (w == "DROP") return dropStatement(start);
    if (w == "ALTER") return alterStatement(start);
    if (w == "GRANT") return grantStatement(start, false);
    if (w == "EXPLAIN") return explainStatement(start);
    if (w == "REVOKE") return grantStatement(start, true);
    if (w == "COMMENT") {
        expectWord("ON", 969, "missing ON keyword");
        Comment st;
        if (acceptWord("COLUMN")) {
            st.commentOnColumn = true;
        } else if (!acceptWord("TABLE")) {
            fail(3001, "unimplemented feature"); // materialized views, operators ...
        }
        // schema.table or table, and .column for a column
        if (cur().kind != Tok::Ident) fail(903, "invalid table name");
        st.object.parts.push_back(cur().text);
        st.object.offsets.push_back(cur().offset);
        advance();
        while (acceptOp(".")) {
            if (cur().kind != Tok::Ident) fail(904, "invalid identifier");
            st.object.parts.push_back(cur().text);
            st.object.offsets.push_back(cur().offset);
            advance();
        }
        size_t need = st.commentOnColumn ? 2 : 1;
        if (st.object.parts.size() < need || st.object.parts.size() > need + 1)
            throw OraError(st.commentOnColumn ? 904 : 903,
                           st.commentOnColumn ? "invalid identifier" : "invalid table name",
                           st.object.offset());
        expectWord("IS", 905, "missing keyword");
        if (cur().kind != Tok::String) fail(1780, "string literal required");
        st.commentText = cur().text;
        advance();
        finish();
        return {start, std::move(st)};
    }
    if (w == "TRUNCATE") {
        expectWord("TABLE", 905, "missing keyword");
        TruncateTable st;
        st.object = name(903, "invalid table name");
        if (acceptWord("PRESERVE") || acceptWord("PURGE")) {
            expectWord("MATERIALIZED", 905, "missing keyword");
            expectWord("VIEW", 905, "missing keyword");
            expectWord("LOG", 905, "missing keyword");
        }
        if (acceptWord("REUSE")) {
            expectWord("STORAGE", 905, "missing keyword");
            st.reuseStorage = true;
        } else if (acceptWord("DROP")) {
            expectWord("STORAGE", 905, "missing keyword");
        }
        finish();
        return {start, std::move(st)};
    }
    if (w == "ANALYZE") {
        Analyze st;
        if (!isWord("TABLE") && !isWord("INDEX")) {
            if (isWord("CLUSTER")) fail(3001, "unimplemented feature");
            fail(905, "missing keyword");
        }
        st.objectType = isWord("TABLE") ? ObjectKind::Table : ObjectKind::Index;
        advance();
        const bool table = st.objectType == ObjectKind::Table;
        st.object = name(table ? 903 : 953, table ? "invalid table name" : "invalid index name");
        if (isWord("PARTITION") || isWord("SUBPARTITION")) fail(3001, "unimplemented feature");
        auto statistics = [&] {
            acceptWord("SYSTEM");
            expectWord("STATISTICS", 905, "missing keyword");
        };
        if (acceptWord("COMPUTE")) {
            st.analyzeMode = AnalyzeMode::Compute;
            statistics();
        } else if (acceptWord("ESTIMATE")) {
            st.analyzeMode = AnalyzeMode::Estimate;
            statistics();
        } else if (acceptWord("DELETE")) {
            st.analyzeMode = AnalyzeMode::Delete;
            statistics();
        } else if (acceptWord("VALIDATE")) {
            st.analyzeMode = AnalyzeMode::Validate;
            expectWord("STRUCTURE", 905, "missing keyword");
            st.cascade = acceptWord("CASCADE");
            if (!acceptWord("ONLINE")) acceptWord("OFFLINE");
        } else {
            fail(905, "missing keyword");
        }
        // FOR TABLE / FOR ALL [INDEXED] COLUMNS [SIZE n] / FOR ALL INDEXES: everything is computed
        while (st.analyzeMode != AnalyzeMode::Validate && st.analyzeMode != AnalyzeMode::Delete &&
               acceptWord("FOR")) {
            while (!atEnd() && !isOp(";") && !isWord("FOR") && !isWord("SAMPLE"))
                advance();
        }
        if (st.analyzeMode == AnalyzeMode::Estimate && acceptWord("SAMPLE")) {
            const int off = cur().offset;
            if (cur().kind != Tok::Number) fail(936, "missing expression");
            auto v = textToNumber(cur().text);
            advance();
            if (acceptWord("PERCENT")) {
                st.samplePercent = true;
                if (!v || *v < 0 || *v > 100) throw OraError(1490, "invalid ANALYZE command", off);
            } else {
                expectWord("ROWS", 905, "missing keyword");
                if (!v || *v < 0) throw OraError(1490, "invalid ANALYZE command", off);
            }
            st.sample = v ? (long long)(*v) : 0;
        }
        finish();
        return {start, std::move(st)};
    }
    if (w == "COMMIT") {
        acceptWord("WORK");
        finish();
        return {start, Commit{}};
    }
    if (w == "ROLLBACK") {
        Rollback st;
        acceptWord("WORK");
        if (acceptWord("TO")) {
            acceptWord("SAVEPOINT");
            st.savepoint = ident();
        }
        finish();
        return {start, std::move(st)};
    }
    if (w == "SAVEPOINT") {
        Savepoint st;
        st.savepoint = ident();
        finish();
        return {start, std::move(st)};
    }
    if (w == "SET") {
        if (acceptWord("ROLE")) {
            SetRole role;
            setRoleList(role);
            finish();
            return {start, std::move(role)};
        }
        ast::Statement st{start, Ignored{}};
        if (!acceptWord("TRANSACTION"))
            fail(922, "missing or invalid option");
        while (!atEnd())
            advance();
        return st; 
    }
    throw OraError(900, "invalid SQL statement", start);
}

} // namespace

ast::Statement parseStatement(const std::string& sql) {
    Parser p(sql);
    return p.statement();
}

ast::ExprPtr parseExpression(const std::string& sql) {
    Parser p(sql);
    return p.lone();
}

} // namespace orv::engine
