#include "plsql/block_tree.h"
#include "plsql/stack.h"

#include "orv/engine/engine.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace orv::engine::plsql {

int lineOf(const std::string& text, int offset) {
    return 1 + int(std::count(text.begin(), text.begin() + std::clamp(offset, 0, int(text.size())),
                              '\n'));
}
int columnOf(const std::string& text, int offset) {
    offset = std::clamp(offset, 0, int(text.size()));
    size_t nl = text.rfind('\n', offset > 0 ? size_t(offset - 1) : 0);
    if (offset == 0 || nl == std::string::npos) return offset + 1;
    return offset - int(nl);
}

namespace {

class BlockParser {
public:
    BlockParser(const std::string& text, const std::vector<Token>& toks)
        : text_(text), toks_(toks) {}

    std::unique_ptr<Block> top() {
        auto b = block();
        acceptOp(";");
        if (!atEnd()) fail();
        return b;
    }

private:
    // The server allows 255 levels of block nesting. Deeper input ends here with an error long
    // before the stack does: the interpreter and the tree's destructors recurse as deep as the
    // parser got, and the limit holds them on a thread with a small stack as well.
    static constexpr int kMaxNesting = 255;

    const std::string& text_;
    const std::vector<Token>& toks_;
    size_t pos_ = 0;
    int nesting_ = 0;

    const Token& cur() const { return toks_[pos_]; }
    const Token& at(size_t i) const { return toks_[std::min(i, toks_.size() - 1)]; }
    bool atEnd() const { return cur().kind == Tok::End; }
    bool isWord(const char* w, size_t k = 0) const {
        const auto& t = at(pos_ + k);
        return t.kind == Tok::Ident && !t.quoted && t.text == w;
    }
    bool isOp(const char* o, size_t k = 0) const {
        const auto& t = at(pos_ + k);
        return t.kind == Tok::Op && t.text == o;
    }
    bool acceptWord(const char* w) {
        if (!isWord(w)) return false;
        ++pos_;
        return true;
    }
    bool acceptOp(const char* o) {
        if (!isOp(o)) return false;
        ++pos_;
        return true;
    }
    [[noreturn]] void fail() const { failAt(pos_); }
    [[noreturn]] void failAt(size_t i) const {
        const Token& t = at(i);
        std::string sym = t.kind == Tok::End ? "end-of-file" : t.text;
        failWith(i, "PLS-00103: Encountered the symbol \"" + sym + "\"");
    }
    [[noreturn]] void failWith(size_t i, const std::string& pls) const {
        const Token& t = at(i);
        throw OraError(6550,
                       "line " + std::to_string(lineOf(text_, t.offset)) + ", column " +
                           std::to_string(columnOf(text_, t.offset)) + ":\n" + pls,
                       t.offset);
    }
    void expectWord(const char* w) {
        if (!acceptWord(w)) fail();
    }
    void expectOp(const char* o) {
        if (!acceptOp(o)) fail();
    }
    std::string ident() {
        if (cur().kind != Tok::Ident) fail();
        return toks_[pos_++].text;
    }
    // Tokens up to (not including) the first of the stop words or ';' at depth 0.
    Range until(std::initializer_list<const char*> stopWords, bool stopAtDotDot = false,
                bool stopAtComma = false) {
        Range r{pos_, pos_};
        int depth = 0;
        while (!atEnd()) {
            if (depth == 0) {
                if (isOp(";")) break;
                if (stopAtComma && isOp(",")) break;
                if (stopAtDotDot && isOp("..")) break;
                bool stop = false;
                for (const char* w : stopWords)
                    if (isWord(w)) stop = true;
                if (stop) break;
            }
            if (isOp("(")) ++depth;
            if (isOp(")")) {
                if (depth == 0) break;
                --depth;
            }
            ++pos_;
        }
        r.to = pos_;
        return r;
    }
    Range expression(std::initializer_list<const char*> stopWords = {}) {
        Range r = until(stopWords);
        if (r.empty()) fail();
        return r;
    }

    std::unique_ptr<Block> block() {
        auto b = std::make_unique<Block>();
        if (acceptWord("DECLARE")) declarations(*b);
        expectWord("BEGIN");
        b->body = statements({"EXCEPTION", "END"});
        if (b->body.empty()) fail();
        if (acceptWord("EXCEPTION")) {
            while (acceptWord("WHEN")) {
                Handler h;
                do {
                    h.names.push_back(ident());
                    while (acceptOp(".")) // qualified exception names
                        h.names.back() += "." + ident();
                } while (acceptWord("OR"));
                expectWord("THEN");
                h.body = statements({"WHEN", "END"});
                if (h.body.empty()) fail();
                b->handlers.push_back(std::move(h));
            }
            if (b->handlers.empty()) fail();
        }
        expectWord("END");
        if (cur().kind == Tok::Ident && !isWord("IF") && !isWord("LOOP")) ++pos_; // END label
        return b;
    }

    void declarations(Block& b) {
        while (!atEnd() && !isWord("BEGIN")) {
            if (acceptWord("PRAGMA")) {
                expectWord("EXCEPTION_INIT");
                expectOp("(");
                std::string n = ident();
                expectOp(",");
                bool neg = acceptOp("-");
                if (cur().kind != Tok::Number) fail();
                int code = std::atoi(cur().text.c_str());
                ++pos_;
                expectOp(")");
                expectOp(";");
                b.pragmas.emplace_back(n, neg ? code : -code);
                continue;
            }
            Decl d;
            d.tok = pos_;
            if (acceptWord("CURSOR")) {
                d.isCursor = true;
                d.name = ident();
                expectWord("IS");
                d.init = expression();
                expectOp(";");
                b.decls.push_back(std::move(d));
                continue;
            }
            d.name = ident();
            if (acceptWord("EXCEPTION")) {
                d.isException = true;
                expectOp(";");
                b.decls.push_back(std::move(d));
                continue;
            }
            d.constant = acceptWord("CONSTANT");
            // the type: a name, optionally qualified, with %TYPE / %ROWTYPE or a size
            if (cur().kind != Tok::Ident) fail();
            const size_t typeTok = pos_;
            std::string type = ident();
            bool anchored = false;
            while (acceptOp(".")) {
                ident();
                anchored = true;
            }
            if (acceptOp("%")) {
                if (acceptWord("ROWTYPE"))
                    d.rowtype = true;
                else if (!acceptWord("TYPE"))
                    fail();
                anchored = true;
            }
            if (acceptOp("(")) {
                if (cur().kind != Tok::Number) fail();
                d.maxLen = std::atoi(cur().text.c_str());
                ++pos_;
                acceptWord("BYTE") || acceptWord("CHAR");
                if (acceptOp(",")) {
                    acceptOp("-");
                    if (cur().kind != Tok::Number) fail();
                    ++pos_;
                }
                expectOp(")");
            }
            if (type == "LONG" && acceptWord("RAW")) type = "RAW";
            if (type == "DOUBLE") expectWord("PRECISION");
            if (!anchored) {
                static const std::set<std::string> numbers{
                    "NUMBER",   "INTEGER",  "INT",           "PLS_INTEGER",  "BINARY_INTEGER",
                    "FLOAT",    "DECIMAL",  "DEC",           "NUMERIC",      "NATURAL",
                    "NATURALN", "POSITIVE", "POSITIVEN",     "SIGNTYPE",     "SMALLINT",
                    "REAL",     "DOUBLE",   "BINARY_DOUBLE", "BINARY_FLOAT", "SIMPLE_INTEGER"};
                static const std::set<std::string> texts{
                    "VARCHAR2", "VARCHAR", "CHAR",      "NVARCHAR2", "NCHAR", "STRING", "LONG",
                    "CLOB",     "NCLOB",   "CHARACTER", "RAW",       "BLOB",  "ROWID"};
                static const std::set<std::string> integers{
                    "INTEGER",  "INT",      "PLS_INTEGER",   "BINARY_INTEGER",
                    "NATURAL",  "NATURALN", "POSITIVE",      "POSITIVEN",
                    "SIGNTYPE", "SMALLINT", "SIMPLE_INTEGER"};
                d.integer = integers.count(type) > 0;
                if (numbers.count(type))
                    d.cls = 'N';
                else if (type == "DATE" || type == "TIMESTAMP")
                    d.cls = 'D';
                else if (texts.count(type))
                    d.cls = 'S';
                else if (type == "BOOLEAN")
                    d.boolean = true;
                else {
                    failWith(typeTok, "PLS-00201: identifier '" + type + "' must be declared");
                }
                if (d.cls != 'S') d.maxLen = 0;
            }
            if (acceptWord("NOT")) {
                expectWord("NULL");
                d.notNull = true;
            }
            if (acceptOp(":=") || acceptWord("DEFAULT")) d.init = expression();
            if ((d.constant || d.notNull) && d.init.empty()) fail();
            expectOp(";");
            b.decls.push_back(std::move(d));
        }
    }

    std::vector<NodePtr> statements(std::initializer_list<const char*> enders) {
        // every nested block, branch and loop body comes through here, after the word that
        // opens it (BEGIN, THEN, ELSE, LOOP), which the error points at
        struct Nest {
            int& n;
            ~Nest() { --n; }
        } nest{++nesting_};
        if (nesting_ > kMaxNesting || stackLeft() < kStackReserve)
            failWith(pos_ - 1, "PLS-00102: parser stack overflow because nesting is too deep");
        std::vector<NodePtr> out;
        while (!atEnd()) {
            bool end = false;
            for (const char* w : enders)
                if (isWord(w)) end = true;
            if (end) break;
            out.push_back(statement());
        }
        return out;
    }

    std::vector<std::string> intoList() {
        std::vector<std::string> v;
        do {
            std::string n = ident();
            if (acceptOp(".")) n += "." + ident();
            v.push_back(n);
        } while (acceptOp(","));
        return v;
    }

    NodePtr loopBody(NodePtr n) {
        expectWord("LOOP");
        n->body = statements({"END"});
        if (n->body.empty()) fail();
        expectWord("END");
        expectWord("LOOP");
        if (cur().kind == Tok::Ident) ++pos_;
        expectOp(";");
        return n;
    }

    // IF c THEN s... { ELSIF c THEN s... } [ELSE s...] END IF ;
    NodePtr ifStatement(NodePtr n) {
        n->kind = NK::If;
        do {
            Range c = expression({"THEN"});
            expectWord("THEN");
            auto body = statements({"ELSIF", "ELSE", "END"});
            if (body.empty()) fail();
            n->branches.emplace_back(c, std::move(body));
        } while (acceptWord("ELSIF"));
        if (acceptWord("ELSE")) {
            n->body = statements({"END"});
            if (n->body.empty()) fail();
        }
        expectWord("END");
        expectWord("IF");
        expectOp(";");
        return n;
    }

    // FOR i IN [REVERSE] a .. b LOOP | FOR r IN (query) LOOP | FOR r IN cursor LOOP
    NodePtr forStatement(NodePtr n) {
        n->name = ident();
        expectWord("IN");
        if (acceptWord("REVERSE")) n->reverse = true;
        if (!n->reverse && isOp("(") && (isWord("SELECT", 1) || isWord("WITH", 1))) {
            n->kind = NK::ForQuery;
            ++pos_;
            n->a = until({});
            expectOp(")");
            return loopBody(std::move(n));
        }
        if (!n->reverse && cur().kind == Tok::Ident && isWord("LOOP", 1)) {
            n->kind = NK::ForQuery;
            n->into.push_back(ident()); // the cursor's name
            return loopBody(std::move(n));
        }
        n->kind = NK::ForRange;
        n->a = until({}, true);
        if (n->a.empty()) fail();
        expectOp("..");
        n->b = expression({"LOOP"});
        return loopBody(std::move(n));
    }

    // EXECUTE IMMEDIATE text [INTO targets] [USING [IN] value, ...] ;
    NodePtr executeImmediate(NodePtr n) {
        expectWord("IMMEDIATE");
        n->kind = NK::Exec;
        n->a = expression({"INTO", "USING"});
        if (acceptWord("INTO")) n->into = intoList();
        if (acceptWord("USING")) {
            do {
                acceptWord("IN");
                n->list.push_back(until({}, false, true));
                if (n->list.back().empty()) {
                    // stop at the comma
                    fail();
                }
            } while (acceptOp(","));
        }
        expectOp(";");
        return n;
    }

    // SELECT list INTO targets FROM ... ;
    NodePtr selectInto(NodePtr n) {
        // SELECT list INTO targets FROM ...: the INTO clause is cut out of the query
        Range all = until({});
        size_t intoAt = 0;
        int depth = 0;
        for (size_t i = all.from; i < all.to; ++i) {
            const Token& t = toks_[i];
            if (t.kind == Tok::Op && t.text == "(") ++depth;
            if (t.kind == Tok::Op && t.text == ")") --depth;
            if (depth == 0 && t.kind == Tok::Ident && !t.quoted && t.text == "INTO") {
                intoAt = i;
                break;
            }
        }
        if (intoAt == 0) {
            // PLS-00428: an INTO clause is expected in this SELECT statement
            failWith(all.from,
                     "PLS-00428: an INTO clause is expected in this SELECT statement");
        }
        n->kind = NK::SelectInto;
        pos_ = intoAt + 1;
        n->into = intoList();
        if (!isWord("FROM")) fail();
        n->a = Range{all.from, intoAt};
        n->b = until({}); // FROM ... to the end
        expectOp(";");
        return n;
    }

    // name := expr ; | record.field := expr ; | package.procedure [( args )] ;
    NodePtr callOrAssignment(NodePtr n) {
        std::string nm = ident();
        if (acceptOp(":=")) {
            n->kind = NK::Assign;
            n->name = nm;
            n->a = expression();
            expectOp(";");
            return n;
        }
        if (acceptOp(".")) {
            std::string second = ident();
            if (acceptOp(":=")) {
                n->kind = NK::Assign;
                n->name = nm + "." + second;
                n->a = expression();
                expectOp(";");
                return n;
            }
            nm += "." + second;
        }
        std::vector<Range> args;
        if (acceptOp("(")) {
            if (!isOp(")")) {
                do {
                    Range r = until({}, false, true);
                    if (r.empty()) fail();
                    args.push_back(r);
                } while (acceptOp(","));
            }
            expectOp(")");
        }
        expectOp(";");
        n->list = args;
        auto arity = [&](size_t lo, size_t hi) {
            if (args.size() < lo || args.size() > hi) {
                failWith(n->tok, "PLS-00306: wrong number or types of arguments in call to '" +
                                     nm.substr(nm.find('.') + 1) + "'");
            }
        };
        if (nm == "DBMS_OUTPUT.PUT_LINE") {
            arity(1, 1);
            n->kind = NK::PutLine;
        } else if (nm == "DBMS_OUTPUT.PUT") {
            arity(1, 1);
            n->kind = NK::Put;
        } else if (nm == "DBMS_OUTPUT.NEW_LINE") {
            arity(0, 0);
            n->kind = NK::NewLine;
        } else if (nm == "DBMS_OUTPUT.ENABLE" || nm == "DBMS_OUTPUT.DISABLE") {
            arity(0, 1);
            n->kind = NK::OutputOther;
        } else if (nm == "RAISE_APPLICATION_ERROR") {
            arity(2, 3);
            n->kind = NK::RaiseApp;
        } else {
            failWith(n->tok, "PLS-00201: identifier '" + nm + "' must be declared");
        }
        return n;
    }

    NodePtr statement() {
        std::string label;
        while (isOp("<") && isOp("<", 1)) {
            pos_ += 2;
            label = ident();
            expectOp(">");
            expectOp(">");
        }
        auto n = std::make_unique<Node>();
        n->tok = pos_;
        n->label = label;
        if (acceptWord("NULL")) {
            n->kind = NK::Null;
            expectOp(";");
            return n;
        }
        if (isWord("BEGIN") || isWord("DECLARE")) {
            n->kind = NK::Block;
            n->block = block();
            expectOp(";");
            return n;
        }
        if (acceptWord("IF")) return ifStatement(std::move(n));
        if (isWord("LOOP")) {
            n->kind = NK::Loop;
            return loopBody(std::move(n));
        }
        if (acceptWord("WHILE")) {
            n->kind = NK::While;
            n->a = expression({"LOOP"});
            return loopBody(std::move(n));
        }
        if (acceptWord("FOR")) return forStatement(std::move(n));
        if (acceptWord("EXIT") || (isWord("CONTINUE") && (++pos_, true))) {
            n->kind = toks_[n->tok].text == "EXIT" ? NK::Exit : NK::Continue;
            if (cur().kind == Tok::Ident && !isWord("WHEN")) n->name = ident();
            if (acceptWord("WHEN")) n->a = expression();
            expectOp(";");
            return n;
        }
        if (acceptWord("RETURN")) {
            n->kind = NK::Return;
            expectOp(";");
            return n;
        }
        if (acceptWord("RAISE")) {
            n->kind = NK::Raise;
            if (cur().kind == Tok::Ident) {
                n->name = ident();
                while (acceptOp("."))
                    n->name += "." + ident();
            }
            expectOp(";");
            return n;
        }
        if (acceptWord("OPEN") || acceptWord("CLOSE")) {
            n->kind = toks_[n->tok].text == "OPEN" ? NK::Open : NK::Close;
            n->name = ident();
            expectOp(";");
            return n;
        }
        if (acceptWord("FETCH")) {
            n->kind = NK::Fetch;
            n->name = ident();
            expectWord("INTO");
            n->into = intoList();
            expectOp(";");
            return n;
        }
        if (acceptWord("EXECUTE")) return executeImmediate(std::move(n));
        if (isWord("SELECT") || isWord("WITH")) return selectInto(std::move(n));
        static const std::set<std::string> sqlStarts{"INSERT",    "UPDATE", "DELETE",
                                                     "MERGE",     "COMMIT", "ROLLBACK",
                                                     "SAVEPOINT", "LOCK",   "SET"};
        if (cur().kind == Tok::Ident && !cur().quoted && sqlStarts.count(cur().text)) {
            n->kind = NK::Sql;
            n->a = until({});
            expectOp(";");
            return n;
        }
        if (cur().kind == Tok::Ident) return callOrAssignment(std::move(n));
        fail();
    }
};

} // namespace

std::unique_ptr<Block> parseBlock(const std::string& text, const std::vector<Token>& toks) {
    return BlockParser(text, toks).top();
}

} // namespace orv::engine::plsql
