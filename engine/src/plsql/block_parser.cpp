#include "plsql/supplied.h"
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
    bool unit_ = false; // a stored unit: types may come from elsewhere, checked later
    bool callAction_ = false; // a trigger's CALL routine: no semicolon after it
    std::set<std::string> knownTypes_;

    friend std::unique_ptr<Unit> plsql::parseUnit(const std::string&, const std::vector<Token>&,
                                                  UnitKind, size_t, bool);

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
        int cases = 0; // CASE ... END inside the tokens; any other END closes a block
        while (!atEnd()) {
            if (isWord("CASE")) ++cases;
            if (isWord("END")) {
                if (cases == 0 && depth == 0) break;
                if (cases > 0) --cases;
            }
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
        return blockBody(std::move(b));
    }

    // BEGIN statements [EXCEPTION handlers] END [label]
    std::unique_ptr<Block> blockBody(std::unique_ptr<Block> b) {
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
        if (cur().kind == Tok::Ident && !isWord("IF") && !isWord("LOOP") &&
            !(unit_ && isOp(".", 1)))
            ++pos_; // END label
        return b;
    }

    // A type: a built-in name with its size, name%TYPE / name%ROWTYPE, or a declared type's
    // name (resolved when the unit is checked; an anonymous block knows only its own).
    TypeSpec typeSpec(bool sized = true) {
        TypeSpec t;
        t.tok = pos_;
        if (cur().kind != Tok::Ident) fail();
        std::string type = ident();
        bool anchored = false;
        while (acceptOp(".")) {
            type += "." + ident();
            anchored = true;
        }
        if (acceptOp("%")) {
            if (acceptWord("ROWTYPE"))
                t.rowtype = true;
            else if (!acceptWord("TYPE"))
                fail();
            t.anchor = type;
            return t;
        }
        if (sized && acceptOp("(")) {
            if (cur().kind != Tok::Number) fail();
            t.maxLen = std::atoi(cur().text.c_str());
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
        // values with a time zone and intervals live as their text (timezone.h, interval.h)
        bool asText = false;
        if ((type == "TIMESTAMP" || type == "INTERVAL") && acceptWord("WITH")) {
            asText = !acceptWord("LOCAL");
            expectWord("TIME");
            expectWord("ZONE");
        }
        if (type == "INTERVAL") {
            const bool ym = acceptWord("YEAR");
            if (!ym) expectWord("DAY");
            auto precision = [&] {
                if (!acceptOp("(")) return;
                if (cur().kind != Tok::Number) fail();
                ++pos_;
                expectOp(")");
            };
            precision();
            expectWord("TO");
            expectWord(ym ? "MONTH" : "SECOND");
            precision();
            asText = true;
        }
        if (anchored) {
            t.anchor = type; // a package's type
            t.packaged = true;
            return t;
        }
        static const std::set<std::string> numbers{
            "NUMBER",   "INTEGER",  "INT",           "PLS_INTEGER",  "BINARY_INTEGER",
            "FLOAT",    "DECIMAL",  "DEC",           "NUMERIC",      "NATURAL",
            "NATURALN", "POSITIVE", "POSITIVEN",     "SIGNTYPE",     "SMALLINT",
            "REAL",     "DOUBLE",   "BINARY_DOUBLE", "BINARY_FLOAT", "SIMPLE_INTEGER"};
        static const std::set<std::string> texts{
            "VARCHAR2", "VARCHAR", "CHAR",      "NVARCHAR2", "NCHAR", "STRING", "LONG",
            "CLOB",     "NCLOB",   "CHARACTER", "RAW",       "BLOB",  "ROWID", "UROWID"};
        static const std::set<std::string> integers{
            "INTEGER",  "INT",      "PLS_INTEGER",   "BINARY_INTEGER",
            "NATURAL",  "NATURALN", "POSITIVE",      "POSITIVEN",
            "SIGNTYPE", "SMALLINT", "SIMPLE_INTEGER"};
        t.integer = integers.count(type) > 0;
        if (numbers.count(type))
            t.cls = 'N';
        else if ((type == "DATE" || type == "TIMESTAMP") && !asText)
            t.cls = 'D';
        else if (texts.count(type) || asText)
            t.cls = 'S';
        else if (type == "BOOLEAN")
            t.boolean = true;
        else
            t.anchor = type; // a declared type, or one of the schema's (found when it runs)
        if (t.cls != 'S') t.maxLen = 0;
        return t;
    }

    // ( name [IN] [OUT] [NOCOPY] type [:= | DEFAULT expr] , ... )
    std::vector<Param> params() {
        std::vector<Param> out;
        if (!acceptOp("(")) return out;
        do {
            Param p;
            p.tok = pos_;
            p.name = ident();
            if (acceptWord("IN")) p.in = true;
            if (acceptWord("OUT")) {
                p.out = true;
                p.in = toks_[pos_ - 2].kind == Tok::Ident && toks_[pos_ - 2].text == "IN";
            }
            acceptWord("NOCOPY");
            p.type = typeSpec(false);
            if (acceptOp(":=") || acceptWord("DEFAULT")) p.def = until({}, false, true);
            out.push_back(std::move(p));
        } while (acceptOp(","));
        expectOp(")");
        return out;
    }

    // TYPE name IS RECORD (...) | TABLE OF type [INDEX BY ...] | VARRAY (n) OF type
    //   | REF CURSOR [RETURN ...] ;  SUBTYPE name IS type ;
    void typeDeclaration(Decl& d, bool subtype) {
        d.isType = true;
        d.name = ident();
        expectWord("IS");
        if (subtype) {
            d.type = typeSpec();
            if (acceptWord("NOT")) expectWord("NULL");
        } else if (acceptWord("RECORD")) {
            d.type.rowtype = true;
            expectOp("(");
            int depth = 1;
            while (!atEnd() && depth > 0) {
                if (isOp("(")) ++depth;
                if (isOp(")")) --depth;
                ++pos_;
            }
        } else if (acceptWord("TABLE") || acceptWord("VARRAY") ||
                   (acceptWord("VARYING") && (expectWord("ARRAY"), true))) {
            const bool table = toks_[pos_ - 1].text == "TABLE";
            if (!table) {
                expectOp("(");
                until({});
                expectOp(")");
            }
            expectWord("OF");
            TypeSpec elem = typeSpec();
            d.type.cls = elem.cls;
            d.type.integer = elem.integer;
            d.type.anchor = elem.anchor;
            d.type.rowtype = elem.rowtype;
            d.type.collection = true;
            if (acceptWord("NOT")) expectWord("NULL");
            if (table && acceptWord("INDEX")) {
                expectWord("BY");
                typeSpec();
                d.type.indexBy = true;
            }
        } else if (acceptWord("REF")) {
            expectWord("CURSOR");
            if (acceptWord("RETURN")) typeSpec();
        } else {
            fail();
        }
        knownTypes_.insert(d.name);
        expectOp(";");
    }

    // PROCEDURE name [(params)] | FUNCTION name [(params)] RETURN type [options], then ';' (a
    // declaration) or IS | AS declarations BEGIN ... END [name] ;
    std::shared_ptr<Subprogram> subprogram(bool function) {
        auto sp = std::make_shared<Subprogram>();
        sp->function = function;
        sp->tok = pos_;
        sp->name = ident();
        if (acceptOp(".")) { // schema.name in a stored unit's header
            sp->tok = pos_;
            sp->name = ident();
        }
        sp->params = params();
        if (function) {
            expectWord("RETURN");
            sp->returns = typeSpec(false);
        }
        while (acceptWord("DETERMINISTIC") || acceptWord("PIPELINED") ||
               acceptWord("PARALLEL_ENABLE") || acceptWord("RESULT_CACHE")) {
        }
        if (acceptWord("AUTHID")) ident();
        if (acceptOp(";")) return sp;
        if (!acceptWord("IS") && !acceptWord("AS")) fail();
        auto b = std::make_unique<Block>();
        declarations(*b);
        sp->body = blockBody(std::move(b));
        if (cur().kind == Tok::Ident && cur().text == sp->name) ++pos_;
        expectOp(";");
        return sp;
    }

    void declarations(Block& b) {
        while (!atEnd() && !isWord("BEGIN") && !isWord("END")) {
            if (acceptWord("PRAGMA")) {
                if (acceptWord("AUTONOMOUS_TRANSACTION") || acceptWord("SERIALLY_REUSABLE")) {
                    expectOp(";");
                    continue;
                }
                if (acceptWord("RESTRICT_REFERENCES")) {
                    expectOp("(");
                    until({});
                    expectOp(")");
                    expectOp(";");
                    continue;
                }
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
            if (acceptWord("PROCEDURE") || acceptWord("FUNCTION")) {
                b.subprograms.push_back(subprogram(toks_[pos_ - 1].text == "FUNCTION"));
                continue;
            }
            Decl d;
            d.tok = pos_;
            if (acceptWord("TYPE") || acceptWord("SUBTYPE")) {
                typeDeclaration(d, toks_[pos_ - 1].text == "SUBTYPE");
                b.decls.push_back(std::move(d));
                continue;
            }
            if (acceptWord("CURSOR")) {
                d.isCursor = true;
                d.tok = pos_;
                d.name = ident();
                d.params = params();
                if (acceptWord("RETURN")) typeSpec();
                if (acceptOp(";")) { // declared in the package header, defined in the body
                    b.decls.push_back(std::move(d));
                    continue;
                }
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
            d.type = typeSpec();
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
            if (cur().kind == Tok::Bind) { // :NEW.column in a trigger
                std::string n = ":" + cur().text;
                ++pos_;
                expectOp(".");
                v.push_back(n + "." + ident());
                continue;
            }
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
        if (!n->reverse && cur().kind == Tok::Ident && (isWord("LOOP", 1) || isOp("(", 1))) {
            const size_t save = pos_;
            n->kind = NK::ForQuery;
            n->into.push_back(ident()); // the cursor's name
            std::vector<std::string> names;
            n->list = arguments(names);
            if (isWord("LOOP")) return loopBody(std::move(n));
            pos_ = save; // a range starting with a call
            n->into.clear();
            n->list.clear();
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
                n->list.push_back(until({"RETURNING", "RETURN"}, false, true));
                if (n->list.back().empty()) {
                    // stop at the comma
                    fail();
                }
            } while (acceptOp(","));
        }
        if (acceptWord("RETURNING") || acceptWord("RETURN")) {
            // the dynamic statement's RETURNING ... INTO binds come last, taken by these
            expectWord("INTO");
            n->label = "RETURNING";
            n->into = intoList();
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
        size_t queryEnd = intoAt;
        if (intoAt >= all.from + 2 && toks_[intoAt - 1].text == "COLLECT" &&
            toks_[intoAt - 2].text == "BULK") {
            n->reverse = true; // marks BULK COLLECT
            queryEnd = intoAt - 2;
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
        n->a = Range{all.from, queryEnd};
        n->b = until({}); // FROM ... to the end
        expectOp(";");
        return n;
    }

    // ( [name =>] expr , ... ): the ranges, and in names the named arguments' names ("" for a
    // positional one). Nothing when no parenthesis follows.
    std::vector<Range> arguments(std::vector<std::string>& names) {
        std::vector<Range> args;
        if (!acceptOp("(")) return args;
        if (!isOp(")")) {
            do {
                std::string named;
                if (cur().kind == Tok::Ident && isOp("=>", 1)) {
                    named = ident();
                    ++pos_;
                }
                Range r = until({}, false, true);
                if (r.empty()) fail();
                args.push_back(r);
                names.push_back(named);
            } while (acceptOp(","));
        }
        expectOp(")");
        return args;
    }

    // name := expr ; | record.field := expr ; | coll(i) [.field] := expr ;
    // | [schema.][package.]procedure [( args )] ; | coll.METHOD [( args )] ;
    NodePtr callOrAssignment(NodePtr n) {
        std::string nm = ident();
        while (acceptOp(".")) nm += "." + ident();
        if (acceptOp(":=")) {
            n->kind = NK::Assign;
            n->name = nm;
            n->a = expression();
            expectOp(";");
            return n;
        }
        std::vector<std::string> names;
        std::vector<Range> args = arguments(names);
        if ((isOp(":=") || isOp(".")) && args.size() == 1 && names[0].empty()) {
            // an element of a collection, or a field of one
            n->kind = NK::Assign;
            n->name = nm;
            n->b = args[0];
            if (acceptOp(".")) n->label = ident();
            expectOp(":=");
            n->a = expression();
            expectOp(";");
            return n;
        }
        if (callAction_)
            acceptOp(";");
        else
            expectOp(";");
        n->list = args;
        auto arity = [&](size_t lo, size_t hi) {
            if (args.size() < lo || args.size() > hi) {
                failWith(n->tok, "PLS-00306: wrong number or types of arguments in call to '" +
                                     nm.substr(nm.find('.') + 1) + "'");
            }
        };
        const auto dot = nm.rfind('.');
        const std::string last = dot == std::string::npos ? nm : nm.substr(dot + 1);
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
        } else if (dot != std::string::npos &&
                   (last == "DELETE" || last == "EXTEND" || last == "TRIM") &&
                   !findSuppliedProcedure(nm)) { // DBMS_LOB.TRIM is no collection's
            n->kind = NK::CollectionCall;
            n->name = nm.substr(0, dot);
            n->into = {last};
        } else {
            n->kind = NK::Call;
            n->name = nm;
            n->into = names;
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
            if (!isOp(";")) n->a = expression();
            expectOp(";");
            return n;
        }
        if (cur().kind == Tok::Bind) { // :NEW.column := value in a trigger
            n->kind = NK::Assign;
            n->name = ":" + cur().text;
            ++pos_;
            expectOp(".");
            n->name += "." + ident();
            expectOp(":=");
            n->a = expression();
            expectOp(";");
            return n;
        }
        if (acceptWord("FORALL")) {
            n->kind = NK::ForAll;
            n->name = ident();
            expectWord("IN");
            n->a = until({}, true);
            if (n->a.empty()) fail();
            expectOp("..");
            n->b = expression({"INSERT", "UPDATE", "DELETE", "MERGE", "EXECUTE", "SAVE"});
            n->body.push_back(statement());
            return n;
        }
        if (callAction_ && acceptWord("CALL")) return callOrAssignment(std::move(n));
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
            if (n->kind == NK::Open) n->list = arguments(n->into);
            expectOp(";");
            return n;
        }
        if (acceptWord("FETCH")) {
            n->kind = NK::Fetch;
            n->name = ident();
            if (acceptWord("BULK")) {
                expectWord("COLLECT");
                n->kind = NK::Bulk;
            }
            expectWord("INTO");
            n->into = intoList();
            if (n->kind == NK::Bulk && acceptWord("LIMIT")) n->b = expression();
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
            const bool dml = isWord("INSERT") || isWord("UPDATE") || isWord("DELETE");
            n->a = until(dml ? std::initializer_list<const char*>{"RETURNING", "RETURN"}
                             : std::initializer_list<const char*>{});
            if (dml && (acceptWord("RETURNING") || acceptWord("RETURN"))) {
                // RETURNING exprs [BULK COLLECT] INTO targets: run apart from the statement
                n->b = expression({"INTO", "BULK"});
                if (acceptWord("BULK")) {
                    expectWord("COLLECT");
                    n->reverse = true;
                }
                expectWord("INTO");
                n->into = intoList();
            }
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

std::unique_ptr<Unit> parseUnit(const std::string& text, const std::vector<Token>& toks,
                                UnitKind kind, size_t firstTok, bool toEnd) {
    BlockParser p(text, toks);
    p.unit_ = true;
    p.pos_ = firstTok;
    auto u = std::make_unique<Unit>();
    u->kind = kind;
    switch (kind) {
    case UnitKind::Procedure:
    case UnitKind::Function:
        p.expectWord(kind == UnitKind::Function ? "FUNCTION" : "PROCEDURE");
        u->sub = p.subprogram(kind == UnitKind::Function);
        if (!u->sub->body) p.failAt(p.pos_ - 1);
        u->name = u->sub->name;
        break;
    case UnitKind::Package:
    case UnitKind::PackageBody: {
        p.expectWord("PACKAGE");
        if (kind == UnitKind::PackageBody) p.expectWord("BODY");
        u->name = p.ident();
        if (p.acceptOp(".")) u->name = p.ident();
        if (p.acceptWord("AUTHID")) p.ident();
        if (!p.acceptWord("IS") && !p.acceptWord("AS")) p.fail();
        u->decls = std::make_unique<Block>();
        p.declarations(*u->decls);
        if (kind == UnitKind::PackageBody && p.isWord("BEGIN")) {
            u->decls = p.blockBody(std::move(u->decls));
        } else {
            p.expectWord("END");
            if (p.cur().kind == Tok::Ident) ++p.pos_;
        }
        p.expectOp(";");
        break;
    }
    case UnitKind::Trigger:
        if (p.isWord("CALL")) {
            p.callAction_ = true;
            u->decls = std::make_unique<Block>();
            u->decls->body.push_back(p.statement());
        } else {
            u->decls = p.block();
            p.acceptOp(";");
        }
        break;
    }
    if (toEnd && !p.atEnd()) p.fail();
    u->endTok = p.pos_;
    return u;
}

} // namespace orv::engine::plsql
