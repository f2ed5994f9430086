// The statement interpreter shared by anonymous blocks, stored units, their compile check and
// triggers. One Interpreter runs over one text (a block, a unit, a package's header and
// body together); calls into another unit go through the runtime (runtime.cpp).
#pragma once

#include "plsql/block_tree.h"
#include "plsql/fast_expr.h"
#include "plsql/interpreter_state.h"
#include "plsql/plsql.h"
#include "runtime/values.h"
#include "plsql/stack.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <deque>
#include <map>
#include <optional>
#include <set>

namespace orv::engine::plsql {

// Variables and cursors live in the deques vars_ and cursors_. Each Scope maps names to slots in
// them and records both deque sizes when it is pushed, so popScope truncates them back. globals_,
// barrier_ and lexical_ split scopes_ into three parts: the package's declarations, the running
// call's scopes, and the scopes below the call that its subprogram was declared in. Scopes between
// lexical_ and barrier_ are never searched.
class Interpreter {
public:
    // Only references are kept to the text, tokens, binds and host, so each must outlive the
    // interpreter. Output goes to ownSink_, whose lines point at the caller's vector until setSink
    // replaces it.
    Interpreter(const std::string& text, const std::vector<Token>& toks,
                const std::map<std::string, Value>& binds, const BlockHost& host,
                std::vector<std::string>& output)
        : text_(text), toks_(toks), outer_(binds), host_(host), ownSink_{&output, {}} {}

    // A RETURN, or an EXIT or CONTINUE that no loop claimed, ends the run quietly and any partial
    // PUT text is flushed as a last line. An OraError is not caught here and leaves unflushed,
    // which is why runBlock in interpreter.cpp flushes on its catch path.
    void run(const Block& b) {
        try {
            runBlock(b);
        } catch (ReturnSignal&) {
        } catch (ExitSignal&) {
        } catch (ContinueSignal&) {
        }
        flushOutput();
    }
    // A trigger's action: run like a block, its output kept in the shared buffer.
    void runTop(const Block& b) {
        // Same as run, but a partial PUT line stays pending in the sink, so text written without a
        // newline carries into whatever writes to the shared buffer next.
        try {
            runBlock(b);
        } catch (ReturnSignal&) {
        } catch (ExitSignal&) {
        } catch (ContinueSignal&) {
        }
    }
    void flushOutput() {
        // Only a non-empty partial line becomes a line; an empty one is written only by an
        // explicit NEW_LINE in runOutput.
        if (!sink_->partial.empty()) sink_->lines->push_back(sink_->partial);
        sink_->partial.clear();
    }
    // A null sink returns output to ownSink_ and so to the vector given to the constructor.
    void setSink(OutputSink* sink) { sink_ = sink ? sink : &ownSink_; }
    OutputSink* sink() { return sink_; }

    // The unit this interpreter runs, for calls between units and the ORA-06512 lines.
    void setUnit(RuntimeState* rt, const ParsedUnit* unit, std::vector<std::string>* stack,
                 std::string label = {}, size_t bodyOffset = 0) {
        // A null stack makes this interpreter collect its ORA-06512 lines in ownStack_. A given
        // one, such as the runtime state's errStack passed by runBlock, collects them outside this
        // interpreter. bodyOffset_ 0 means the text has no separate body.
        rt_ = rt;
        unit_ = unit;
        errStack_ = stack ? stack : &ownStack_;
        label_ = std::move(label);
        bodyOffset_ = bodyOffset;
    }
    const std::vector<std::string>& stack() const { return *errStack_; }
    // "ORA-06512: at "HR.P", line 3" (or "at line 3" in a block) for an offset of this text
    std::string where(int offset) const {
        // A package's text holds header and body together; an offset at or past bodyOffset_ is
        // counted from the body's start. E.g. bodyOffset_ 120 and offset 150 gives the line of
        // offset 30 within the body text. A negative offset counts as 0 in this test.
        const bool body = bodyOffset_ > 0 && size_t(std::max(offset, 0)) >= bodyOffset_;
        const int line = body ? lineOf(text_.substr(bodyOffset_), offset - int(bodyOffset_))
                              : lineOf(text_, offset);
        if (label_.empty()) return "ORA-06512: at line " + std::to_string(line);
        return "ORA-06512: at \"" + label_ + "\", line " + std::to_string(line);
    }
    // Compile-check mode: runSql prepares statements without executing them, evaluate and
    // condition skip the fast path, and several lookups report PLS errors instead of ORA ones.
    void setChecking() { checking_ = true; }
    // A package: its declarations stay as the scope every call of it sees.
    void declareGlobals(const Block& b) {
        // Afterwards globals_, barrier_ and lexical_ all equal the scope count. lookup's second
        // pass therefore covers the package's scopes, and the scope pushed here is never popped by
        // this method, so it stays for every later call.
        pushScope();
        declare(b);
        globals_ = scopes_.size();
        barrier_ = lexical_ = globals_;
    }
    void runInitialisation(const Block& b) {
        // The initialisation part runs in a scope above the globals, so its own locals vanish
        // afterwards. Its errors are offered to the package block's handlers first.
        if (b.body.empty()) return;
        ScopeGuard g(*this);
        try {
            runList(b.body);
        } catch (const OraError& e) {
            if (!handle(b, e)) throw;
        }
    }
    // Calls a subprogram of this text with its arguments matched to its parameters.
    Value callSub(const Subprogram& sp, CallArgs& args, int callOffset);
    Value* packageVariable(const std::string& name) {
        // Searches only the first globals_ scopes, bottom up. A package variable is found even
        // while a call's scopes are pushed, and local names cannot hide it.
        for (size_t i = 0; i < globals_; ++i)
            if (auto it = scopes_[i].vars.find(name); it != scopes_[i].vars.end())
                return &vars_[it->second].value;
        return nullptr;
    }
    // A subprogram of the package (or of the innermost scopes) by name: among overloads the
    // one taking this many arguments, a definition before a declaration.
    const Subprogram* packageSub(const std::string& name, size_t argc) const {
        // Each candidate scores 2 when argc lies between its count of parameters without a default
        // and its total count, plus 1 when it has a body. Strict > keeps the first of equal
        // scores. E.g. f(a) declared and f(a, b DEFAULT 0) defined, argc 1: both fit, and the
        // defined one scores 3 against 2. A candidate whose count does not fit still scores 0 or 1
        // and is returned when nothing better exists.
        const Subprogram* best = nullptr;
        int bestScore = -1;
        auto consider = [&](const Scope& sc) {
            for (auto [a, b] = sc.subs.equal_range(name); a != b; ++a) {
                const auto& ps = a->second->params;
                size_t need = 0;
                for (const auto& p : ps)
                    if (p.def.empty()) ++need;
                const int score =
                    (argc >= need && argc <= ps.size() ? 2 : 0) + (a->second->body ? 1 : 0);
                if (score > bestScore) {
                    best = a->second;
                    bestScore = score;
                }
            }
        };
        // The running call's scopes are tried first; the scopes below barrier_ are tried only when
        // none of the call's scopes had the name.
        for (size_t i = scopes_.size(); i > barrier_; --i)
            consider(scopes_[i - 1]);
        if (best) return best;
        // Unlike lookup, this pass goes bottom up, so the package's scopes come before deeper
        // declaring scopes and, on a tie, the outermost wins.
        for (size_t i = 0; i < std::min(lexical_, barrier_); ++i)
            consider(scopes_[i]);
        return best;
    }
    struct Target {
        Interpreter* in = nullptr;
        const Subprogram* sp = nullptr;
    };
    Target resolveTarget(const std::string& name, size_t argc);

    // Trigger context: the rows and the event.
    void setTriggerColumns(std::set<std::string> cols) { triggerColumns_ = std::move(cols); }
    void setTrigger(TriggerRows* row, DmlEvent event, const std::string& newName,
                    const std::string& oldName) {
        // Turns on the trigger-only forms in generate: :NEW and :OLD under the names given, and
        // INSERTING, UPDATING and DELETING compared with event. A null row means no row values
        // exist, and :NEW.col or :OLD.col is then only checked against triggerColumns_.
        trigRow_ = row;
        event_ = event;
        newName_ = newName;
        oldName_ = oldName;
        inTrigger_ = true;
    }

    // A DDL or system event trigger: ORA_SYSEVENT, ORA_DICT_OBJ_NAME ... read these values.
    void setEventAttributes(const std::map<std::string, Value>* a) { eventAttrs_ = a; }

    // Compile check: walks the code without running it; errors collect in errors() as
    // (offset, text).
    void checkUnit(const ParsedUnit& pu);
    const std::vector<std::pair<int, std::string>>& errors() const { return errors_; }

private:
    // Token offsets index text_, and generate copies SQL text straight out of it between
    // replacements.
    const std::string& text_;
    const std::vector<Token>& toks_;
    const std::map<std::string, Value>& outer_;
    const BlockHost& host_;
    OutputSink ownSink_;
    OutputSink* sink_ = &ownSink_;
    std::vector<std::string> ownStack_;
    std::vector<std::string>* errStack_ = &ownStack_; // ORA-06512 lines of the error on its way
    // The deques keep references to existing Var and Cursor entries valid when new ones are pushed
    // at the end; popScope only shrinks them back to a scope's marks.
    std::deque<Var> vars_;
    std::deque<Cursor> cursors_;
    std::vector<Scope> scopes_;
    size_t globals_ = 0; // scopes every call sees (a package's declarations)
    size_t barrier_ = 0; // the first scope of the running call
    size_t lexical_ = 0; // below the call, the scopes its subprogram was declared in
    std::map<const Subprogram*, size_t> subScope_; // the scope each one was declared in
    // Counter for the ORV$Pn bind names. generate restores it when it returns, so the same range
    // always gives the same SQL text and therefore the same cache_ key.
    int bindSeq_ = 0;
    // the exception being handled, for SQLCODE / SQLERRM and RAISE;
    std::vector<std::pair<int, std::string>> handling_;
    // Empty until a DML statement or SELECT INTO sets it, so SQL%FOUND and SQL%NOTFOUND read NULL
    // before then. Other statements leave it unchanged.
    std::optional<std::int64_t> sqlRowCount_;
    RuntimeState* rt_ = nullptr;
    std::string label_;     // OWNER.NAME of a stored unit
    size_t bodyOffset_ = 0; // a package: where its body's text starts
    const ParsedUnit* unit_ = nullptr;
    TriggerRows* trigRow_ = nullptr;
    DmlEvent event_ = DmlEvent::Insert;
    std::string newName_ = "NEW", oldName_ = "OLD";
    bool inTrigger_ = false;
    const std::map<std::string, Value>* eventAttrs_ = nullptr;
    // the event attribute functions' value in this context, or nothing for another name
    std::optional<std::string> eventAttribute(Generated& g, const Token& t);
    std::set<std::string> triggerColumns_; // the table's, for the check of :NEW and :OLD
    bool checking_ = false;
    const Subprogram* currentSub_ = nullptr;          // the function whose RETURN gives a value
    std::vector<std::pair<int, std::string>> errors_; // (offset, text) found by the check
    // prepared statements by their SQL text: an expression is compiled once, run many times
    std::map<std::string, std::unique_ptr<Statement>> cache_;

    // Pops the scope on every exit from the guarded code, including OraError and the loop and
    // return signals.
    struct ScopeGuard {
        Interpreter& in;
        explicit ScopeGuard(Interpreter& i) : in(i) { in.pushScope(); }
        ~ScopeGuard() { in.popScope(); }
    };
    // Records where this scope's variables and cursors begin, so popScope knows how far to cut
    // back.
    void pushScope() {
        scopes_.emplace_back();
        scopes_.back().varMark = vars_.size();
        scopes_.back().cursorMark = cursors_.size();
    }
    void popScope() {
        // Drops every variable and cursor added since the matching push, which assumes pushes and
        // pops nest in stack order. s is read before pop_back removes it.
        const Scope& s = scopes_.back();
        vars_.resize(s.varMark);
        cursors_.resize(s.cursorMark);
        scopes_.pop_back();
    }

    [[noreturn]] void compileError(size_t tok, const std::string& pls) const {
        const Token& t = toks_[tok];
        throw OraError(6550,
                       "line " + std::to_string(lineOf(text_, t.offset)) + ", column " +
                           std::to_string(columnOf(text_, t.offset)) + ":\n" + pls,
                       t.offset);
    }

    // Names are looked up from the innermost scope down to the running call's first, then in
    // the package's declarations.
    template <class F> auto lookup(F&& f) -> decltype(f(scopes_[0])) {
        // Returns the first result that tests true: a non-null pointer or an engaged optional.
        // E.g. with 7 scopes, barrier_ 5 and lexical_ 2, scopes 6 and 5 are searched, then 1 and
        // 0; scopes 2 to 4 belong to callers and stay hidden.
        for (size_t i = scopes_.size(); i > barrier_; --i)
            if (auto r = f(scopes_[i - 1])) return r;
        for (size_t i = std::min(lexical_, barrier_); i > 0; --i)
            if (auto r = f(scopes_[i - 1])) return r;
        return {};
    }
    Var* findVar(const std::string& name) {
        return lookup([&](Scope& s) -> Var* {
            auto it = s.vars.find(name);
            return it == s.vars.end() ? nullptr : &vars_[it->second];
        });
    }
    Cursor* findCursor(const std::string& name) {
        return lookup([&](Scope& s) -> Cursor* {
            auto it = s.cursors.find(name);
            return it == s.cursors.end() ? nullptr : &cursors_[it->second];
        });
    }
    std::optional<int> findException(const std::string& name) {
        return lookup([&](Scope& s) -> std::optional<int> {
            auto it = s.exceptions.find(name);
            if (it == s.exceptions.end()) return std::nullopt;
            return it->second;
        });
    }
    const Subprogram* findSub(const std::string& name) {
        return lookup([&](Scope& s) -> const Subprogram* {
            auto it = s.subs.find(name);
            return it == s.subs.end() ? nullptr : it->second;
        });
    }
    const Decl* findType(const std::string& name) {
        // A type declared in any visible scope hides a schema type of the same name; the schema is
        // asked only when no scope has the name.
        const Decl* local = lookup([&](Scope& s) -> const Decl* {
            auto it = s.types.find(name);
            return it == s.types.end() ? nullptr : it->second;
        });
        return local ? local : schemaType(name);
    }
    // A type of the schema (CREATE TYPE) by name, as a declaration (schema_types.cpp); its
    // attributes when it is an object type
    struct SchemaType {
        Decl decl;
        std::vector<std::string> attributes;
        std::string qualified; // OWNER.NAME
    };
    std::map<std::string, std::unique_ptr<SchemaType>> schemaTypes_;
    long long schemaTypesGeneration_ = -1;
    const Decl* schemaType(const std::string& name);
    const std::vector<std::string>* schemaAttributes(const Decl* d) const;
    // OWNER.NAME of a schema collection type, else empty
    std::string schemaCollectionName(const Decl* d) const;
    // A collection's elements as the JSON array SQL reads through TABLE (...)
    static std::string collectionJson(const Var& v);

    // the supplied packages' procedures and DBMS_UTILITY's stack functions (supplied.cpp)
    bool suppliedProcedure(const std::string& name, const std::vector<Range>& args,
                           const std::vector<std::string>& names, size_t tok);
    void sleep(const std::vector<Range>& args, size_t tok);
    std::optional<Value> suppliedFunction(const std::string& name, size_t tok);

    // Calls: a subprogram of this text, or another unit through the runtime.
    Value invoke(const std::string& name, const std::vector<Range>& args,
                 const std::vector<std::string>& names, size_t tok, bool function,
                 bool* found = nullptr);
    bool isCallable(const std::string& name, bool function);
    Value runCallNode(const Node& n) {
        // A name the host reports as supplied goes to the host with its arguments already
        // evaluated. Any other name goes through invoke as a procedure call. Both paths discard
        // any value.
        if (host_.isSupplied && host_.isSupplied(n.name)) {
            std::vector<Value> args;
            for (const auto& r : n.list)
                args.push_back(suppliedArgument(r));
            host_.callSupplied(n.name, n.into, args, toks_[n.tok].offset);
            return {};
        }
        invoke(n.name, n.list, n.into, n.tok, false);
        return {};
    }
    // A supplied package's argument: a sum of its constants (DBMS_LOGMNR.NEW +
    // DBMS_LOGMNR.NO_ROWID_IN_STMT) and numbers, or any expression.
    Value suppliedArgument(Range r) {
        // Reads the range as term + term + ..., each term a number literal or a dotted name the
        // host knows as a constant. A name the host does not know, or any token other than +
        // between terms, switches to evaluating the whole range. E.g. DBMS_LOGMNR.NEW + 2: the
        // name tokens join into "DBMS_LOGMNR.NEW", its constant is added, i = j + 1 steps over the
        // +, and then 2 is added.
        long long sum = 0;
        bool constant = host_.suppliedConstant != nullptr;
        for (size_t i = r.from; constant && i < r.to;) {
            std::string nm;
            size_t j = i;
            if (toks_[j].kind == Tok::Number) {
                auto v = textToNumber(toks_[j].text);
                if (!v) break;
                sum += (long long)*v;
                ++j;
            } else {
                while (j < r.to && toks_[j].kind == Tok::Ident) {
                    nm += toks_[j].text;
                    if (j + 1 < r.to && toks_[j + 1].kind == Tok::Op && toks_[j + 1].text == ".") {
                        nm += ".";
                        j += 2;
                    } else {
                        ++j;
                        break;
                    }
                }
                // A term that starts with no identifier leaves nm empty, which also ends the
                // constant path.
                auto c = nm.empty() ? std::nullopt : host_.suppliedConstant(nm);
                if (!c) constant = false;
                else sum += *c;
            }
            // After each term only + may follow; i = j + 1 then steps over it to the next term.
            if (j < r.to && !(toks_[j].kind == Tok::Op && toks_[j].text == "+")) constant = false;
            i = j + 1;
        }
        if (constant) return Value(std::int64_t(sum));
        return evaluate(r);
    }

    void checkCancel() {
        // A cancel raises ORA-01013, which handle and runBlock let pass, so no exception handler
        // can catch it.
        if (host_.cancelled && host_.cancelled())
            throw OraError(1013, "user requested cancel of current operation");
    }

    std::string bindFor(Generated& g, const Value& v) {
        // Within one generate call the names run ORV$P1, ORV$P2 ... in order, because generate
        // resets the counter to seqStart.
        std::string n = "ORV$P" + std::to_string(++bindSeq_);
        g.binds.emplace_back(n, v);
        return ":" + n;
    }

    // SQL text of a token range with the block's variables turned into binds.
    bool isOpTok(size_t i, const char* op) const {
        const Token& t = at(i);
        return t.kind == Tok::Op && t.text == op;
    }
    // The ")" matching the "(" at open, or where the range ends.
    size_t closing(size_t open, size_t end) const {
        // Counts nesting from open, which should be the "(" itself; when nothing closes it before
        // end, end is returned.
        int depth = 0;
        for (size_t i = open; i < end; ++i) {
            if (isOpTok(i, "(")) ++depth;
            if (isOpTok(i, ")") && --depth == 0) return i;
        }
        return end;
    }
    // The arguments between "(" at open and its ")" at close, named ones with their names.
    std::vector<Range> splitArgs(size_t open, size_t close, std::vector<std::string>& names) const {
        // Splits at commas of depth 0 and at close. An argument that starts with an identifier and
        // => takes that identifier's text as its name, and its range starts after the arrow. E.g.
        // (a, x => b + 1) gives ranges a and b + 1 with names "" and x. An empty "()" gives no
        // arguments. names is appended to, never cleared.
        std::vector<Range> out;
        if (close <= open + 1) return out;
        size_t from = open + 1;
        int depth = 0;
        for (size_t i = open + 1; i <= close; ++i) {
            if (i < close && isOpTok(i, "(")) ++depth;
            if (i < close && isOpTok(i, ")")) --depth;
            if (i == close || (depth == 0 && isOpTok(i, ","))) {
                std::string named;
                if (at(from).kind == Tok::Ident && isOpTok(from + 1, "=>")) {
                    named = at(from).text;
                    from += 2;
                }
                out.push_back(Range{from, i});
                names.push_back(named);
                from = i + 1;
            }
        }
        return out;
    }

    // What a name in an expression stands for, when it is not a SQL name: a collection's
    // element or method, a call, a package's variable. Sets `last` to the last token used.
    bool lastBoolean_ = false, lastCallBoolean_ = false;
    std::optional<Value> special(size_t i, size_t end, size_t& last, bool sql);
    std::optional<Value> packageValue(const std::string& name);

    // SQL text of a token range with the block's variables turned into binds. In `sql` text
    // (statements, queries) names that are not variables are left to SQL.
    Generated generate(Range r, const std::string& prefix = "", const std::string& suffix = "",
                       bool sql = false, int seqStart = 0) {
        Generated g;
        g.sql = prefix;
        // the same range gives the same text, so its statement is kept; calls evaluated inside
        // number their own binds
        struct Seq {
            int& seq;
            int saved;
            ~Seq() { seq = saved; }
        } seq{bindSeq_, bindSeq_};
        bindSeq_ = seqStart;
        if (r.empty()) return g;
        // An unquoted identifier right after one of these words is a table name and is never
        // turned into a bind.
        static const std::set<std::string> skipAfter{"FROM", "JOIN", "INTO", "UPDATE", "TABLE"};
        bool insertColumns = false;
        // copiedTo is the source offset up to which text has been copied into g.sql. Each map
        // entry pairs a position in g.sql with a source offset at a point where copying switches,
        // so error offsets can be traced back.
        size_t copiedTo = size_t(toks_[r.from].offset);
        g.map.emplace_back(int(g.sql.size()), int(copiedTo));
        for (size_t i = r.from; i < r.to; ++i) {
            const Token& t = toks_[i];
            const Token* prev = i > r.from ? &toks_[i - 1] : nullptr;
            // A "(" right after INTO t or INTO s.t opens an INSERT's column list, e.g. INTO emp
            // (id, name). Names there stay column names until the first ")".
            if (t.kind == Tok::Op && t.text == "(") {
                // INSERT INTO t (columns): names there are columns, never variables
                if (prev && prev->kind == Tok::Ident && i >= r.from + 3 &&
                    toks_[i - 2].kind == Tok::Ident && toks_[i - 2].text == "INTO")
                    insertColumns = true;
                if (prev && prev->kind == Tok::Ident && i >= r.from + 5 &&
                    toks_[i - 2].kind == Tok::Op && toks_[i - 2].text == "." &&
                    toks_[i - 4].kind == Tok::Ident && toks_[i - 4].text == "INTO")
                    insertColumns = true;
            }
            if (t.kind == Tok::Op && t.text == ")") insertColumns = false;
            std::string repl;
            size_t last = i; // last token replaced
            const bool afterDot = prev && prev->kind == Tok::Op && prev->text == ".";
            const bool afterKeyword =
                prev && prev->kind == Tok::Ident && !prev->quoted && skipAfter.count(prev->text);
            // Taken only when the whole :NEW.col or :OLD.col lies in the range. With a row, an
            // unknown column is an error unless that row's map is empty. Without a row, only the
            // column name is checked against triggerColumns_, and NULL is bound.
            if (t.kind == Tok::Bind && inTrigger_ && (t.text == newName_ || t.text == oldName_) &&
                isOpTok(i + 1, ".") && at(i + 2).kind == Tok::Ident && i + 2 < r.to) {
                Value v;
                if (trigRow_) {
                    auto& row = t.text == newName_ ? trigRow_->newRow : trigRow_->oldRow;
                    auto f = row.find(at(i + 2).text);
                    if (f == row.end() && !row.empty())
                        compileError(i, "PLS-00049: bad bind variable '" + t.text + "." +
                                            at(i + 2).text + "'");
                    if (f != row.end()) v = f->second;
                } else if (!triggerColumns_.empty() && !triggerColumns_.count(at(i + 2).text)) {
                    compileError(i, "PLS-00049: bad bind variable '" + t.text + "." +
                                        at(i + 2).text + "'");
                }
                repl = bindFor(g, v);
                last = i + 2;
            } else if (t.kind == Tok::Bind) {
                // A bind the caller did not supply is PLS-00049 during the check or in a trigger,
                // and ORA-01008 otherwise.
                auto it = outer_.find(t.text);
                if (it == outer_.end()) {
                    if (checking_ || inTrigger_)
                        compileError(i, "PLS-00049: bad bind variable '" + t.text + "'");
                    throw OraError(1008, "not all variables bound", t.offset);
                }
                repl = bindFor(g, it->second);
            } else if (t.kind == Tok::Ident && !afterDot && !afterKeyword && !insertColumns) {
                const Token& n1 = at(i + 1);
                const Token& n2 = at(i + 2);
                if (n1.kind == Tok::Op && n1.text == "%" && n2.kind == Tok::Ident && i + 2 < r.to) {
                    repl = attribute(g, t, n2);
                    if (!repl.empty()) last = i + 2;
                } else if (auto sv = special(i, r.to, last, sql)) {
                    repl = bindFor(g, *sv);
                    // Booleans are held as 1, 0 or NULL; writing (:b = 1) turns the value back
                    // into a condition SQL accepts.
                    if (lastBoolean_) repl = "(" + repl + " = 1)";
                } else if (Var* v = findVar(t.text)) {
                    last = i;
                    // rec.field binds that field's value. An unknown field is an error only
                    // outside the check and when the record has fields; otherwise NULL is bound.
                    if (v->record && n1.kind == Tok::Op && n1.text == "." &&
                        n2.kind == Tok::Ident && i + 2 < r.to) {
                        auto f = v->fields.find(n2.text);
                        if (f == v->fields.end() && !checking_ && !v->fields.empty())
                            compileError(i + 2,
                                         "PLS-00302: component '" + n2.text + "' must be declared");
                        repl = bindFor(g, f == v->fields.end() ? Value() : f->second);
                        last = i + 2;
                    } else if (v->collection && !v->schemaType.empty() &&
                               (afterWordParen(i, "TABLE") || afterWordParen(i, "CAST"))) {
                        // a collection SQL reads with TABLE (...): its elements, typed
                        repl = bindFor(g, Value(collectionJson(*v)));
                        if (afterWordParen(i, "TABLE"))
                            repl = "CAST(" + repl + " AS " + v->schemaType + ")";
                    } else if (!v->record) {
                        repl = bindFor(g, v->value);
                        if (v->boolean) repl = "(" + repl + " = 1)";
                    }
                } else if (auto ea = t.quoted ? std::nullopt : eventAttribute(g, t)) {
                    last = i;
                    repl = *ea;
                    if (n1.kind == Tok::Op && n1.text == "(") last = closing(i + 1, r.to);
                } else if (!t.quoted && (t.text == "TRUE" || t.text == "FALSE")) {
                    last = i;
                    repl = t.text == "TRUE" ? "(1 = 1)" : "(1 = 0)";
                } else if (!t.quoted && inTrigger_ &&
                           (t.text == "INSERTING" || t.text == "UPDATING" ||
                            t.text == "DELETING")) {
                    // The predicate is decided now against event_, so SQL sees a constant true or
                    // false. An argument list after it, as in UPDATING('COL'), is skipped without
                    // being read.
                    const DmlEvent e = t.text == "INSERTING"  ? DmlEvent::Insert
                                       : t.text == "UPDATING" ? DmlEvent::Update
                                                              : DmlEvent::Delete;
                    repl = e == event_ ? "(1 = 1)" : "(1 = 0)";
                    last = i;
                    if (n1.kind == Tok::Op && n1.text == "(") last = closing(i + 1, r.to);
                } else if (!t.quoted && t.text == "SQLCODE") {
                    // NO_DATA_FOUND reads +100, as in the SQL standard
                    last = i;
                    // Outside any handler SQLCODE is 0. Inside one it is the negated code, except
                    // 1403, which reads +100. A user exception stored as 1 reads -1.
                    const int code = handling_.empty() ? 0 : handling_.back().first;
                    repl = bindFor(g, Value(code == 1403 ? 100 : -code));
                } else if (!t.quoted && t.text == "SQLERRM" &&
                           !(n1.kind == Tok::Op && n1.text == "(")) {
                    last = i;
                    repl = bindFor(g, handling_.empty()
                                          ? Value("ORA-0000: normal, successful completion")
                                          : Value(handling_.back().second));
                }
            }
            // Copies the source between the previous replacement and this token verbatim, then the
            // replacement, adding a map entry on each side. i jumps to last so the tokens taken
            // are not visited again.
            if (repl.empty()) continue;
            g.sql += text_.substr(copiedTo, size_t(t.offset) - copiedTo);
            g.map.emplace_back(int(g.sql.size()), t.offset);
            g.sql += repl;
            copiedTo = size_t(toks_[last].offset + toks_[last].length);
            g.map.emplace_back(int(g.sql.size()), int(copiedTo));
            i = last;
        }
        // The rest of the range, up to the end of its last token, is copied with its spacing and
        // comments kept as written.
        const Token& lastTok = toks_[r.to - 1];
        g.sql += text_.substr(copiedTo, size_t(lastTok.offset + lastTok.length) - copiedTo);
        g.sql += suffix;
        return g;
    }

    // whether token i follows `word (`
    bool afterWordParen(size_t i, const char* word) const {
        // The word must be unquoted, so "TABLE"( does not count.
        return i >= 2 && toks_[i - 1].kind == Tok::Op && toks_[i - 1].text == "(" &&
               toks_[i - 2].kind == Tok::Ident && !toks_[i - 2].quoted &&
               toks_[i - 2].text == word;
    }

    // cursor%FOUND, SQL%ROWCOUNT ...
    std::string attribute(Generated& g, const Token& name, const Token& attr) {
        // Returns SQL text for the attribute, or empty when the name is neither SQL nor a visible
        // cursor, and generate then leaves the text as written. SQL%ROWCOUNT binds NULL and
        // SQL%FOUND/%NOTFOUND read NULL until sqlRowCount_ is set. SQL%ISOPEN is always false.
        const std::string& a = attr.text;
        if (!name.quoted && name.text == "SQL") {
            if (a == "ROWCOUNT") return bindFor(g, sqlRowCount_ ? Value(*sqlRowCount_) : Value());
            if (a == "FOUND" || a == "NOTFOUND") {
                if (!sqlRowCount_) return "(1 = NULL)";
                bool found = *sqlRowCount_ > 0;
                return (found == (a == "FOUND")) ? "(1 = 1)" : "(1 = 0)";
            }
            if (a == "ISOPEN") return "(1 = 0)";
            return {};
        }
        Cursor* c = findCursor(name.text);
        if (!c) return {};
        if (a == "ISOPEN") return c->open ? "(1 = 1)" : "(1 = 0)";
        // Every cursor attribute except ISOPEN needs the cursor open, otherwise ORA-01001.
        if (!c->open) throw OraError(1001, "invalid cursor", name.offset);
        if (a == "ROWCOUNT") return bindFor(g, Value(std::int64_t(c->fetched)));
        if (a == "FOUND" || a == "NOTFOUND") {
            // Before the first FETCH, %FOUND reads NULL, while %NOTFOUND takes the general rule
            // below and reads true because found is still false.
            if (c->fetched == 0 && c->next == 0 && !c->found && a == "FOUND") return "(1 = NULL)";
            return (c->found == (a == "FOUND")) ? "(1 = 1)" : "(1 = 0)";
        }
        return {};
    }

    // A cached statement is taken out of cache_ while it is in use, so a nested run of the same
    // SQL text, such as a recursive call, prepares its own; runSql puts it back afterwards. Binds
    // are set again on every use, cached or new.
    std::unique_ptr<Statement> prepared(const Generated& g, int prefixLen) {
        std::unique_ptr<Statement> st;
        try {
            if (auto it = cache_.find(g.sql); it != cache_.end()) {
                st = std::move(it->second); // taken while it runs: a nested use prepares anew
                cache_.erase(it);
            } else {
                st = host_.prepare(g.sql);
            }
            for (const auto& [n, v] : g.binds)
                st->bind(n, v);
        } catch (const OraError& e) {
            rethrowMapped(e, g, prefixLen);
        }
        return st;
    }
    [[noreturn]] void rethrowMapped(const OraError& e, const Generated& g, int prefixLen) {
        // User exceptions pass unchanged. For other errors, an offset into the generated SQL is
        // mapped back through g.map, clamped to at least prefixLen so an error in the "SELECT " or
        // CASE wrapper points at the expression's start. An error without an offset points at the
        // start of the range.
        if (dynamic_cast<const UserException*>(&e)) throw;
        int off = e.offset() < 0 ? (g.map.empty() ? -1 : g.map.front().second)
                                 : g.toOriginal(std::max(e.offset(), prefixLen));
        throw OraError(e.code(), e.text(), off);
    }

    // Runs SQL from the block; maps error offsets back into the block text.
    template <class F> void runSql(const Generated& g, int prefixLen, F&& withResult) {
        // The check prepares statements, so syntax and names are tested, but stops before
        // executing them. After a successful run only SELECT and DML statements go back to cache_,
        // and only while it holds fewer than kCacheMax. A failure throws before that, so the
        // statement is dropped.
        auto st = prepared(g, prefixLen);
        if (checking_) return; // the check compiles statements, never runs them
        try {
            st->execute();
            withResult(*st);
        } catch (const OraError& e) {
            rethrowMapped(e, g, prefixLen);
        }
        const auto k = st->kind();
        if ((k == StatementKind::Select || k == StatementKind::Insert ||
             k == StatementKind::Update || k == StatementKind::Delete) &&
            cache_.size() < kCacheMax)
            cache_.emplace(g.sql, std::move(st));
    }
    static constexpr size_t kCacheMax = 256;

    // Simple expressions run here, the rest as SQL.
    FastExpr* fastFor(Range r) {
        // The key packs the range's first token into the high 32 bits and its end into the low 32.
        // A range that fails to compile is stored as null, so it is never compiled again.
        const std::uint64_t key = (std::uint64_t(r.from) << 32) | r.to;
        auto it = fast_.find(key);
        if (it == fast_.end()) {
            auto fe = std::make_unique<FastExpr>();
            if (!fe->compile(toks_, r.from, r.to, hooks())) fe.reset();
            it = fast_.emplace(key, std::move(fe)).first;
        }
        return it->second.get();
    }
    const FastHooks& hooks() {
        // Built on first use. The lambdas capture this and so read the interpreter's scopes as
        // they are at each call, not as they were when built.
        if (!hooks_.variable) {
            hooks_.variable = [this](const std::string& name, bool& boolean) -> const Value* {
                Var* v = findVar(name);
                // Records and collections are never fast-path values; for them, and for unknown
                // names, the hook returns null.
                if (!v || v->record || v->collection) return nullptr;
                boolean = v->boolean;
                return &v->value;
            };
            hooks_.callable = [this](size_t tok, size_t) {
                // A name is callable on the fast path only when no variable of that name is
                // visible.
                return !findVar(toks_[tok].text) && isCallable(toks_[tok].text, true);
            };
            hooks_.call = [this](size_t tok, size_t end, bool& boolean) {
                std::vector<std::string> names;
                std::vector<Range> args;
                if (end > tok + 1) args = splitArgs(tok + 1, end - 1, names);
                Value v = invoke(toks_[tok].text, args, names, tok, true);
                boolean = lastCallBoolean_;
                callMemo_[tok] = v; // SQL, if it takes over, uses this result
                return v;
            };
        }
        return hooks_;
    }
    FastHooks hooks_;
    std::map<std::uint64_t, std::unique_ptr<FastExpr>> fast_;
    std::map<size_t, Value> callMemo_; // calls made by the fast path before it gave up

    // Each evaluation has its own calls' results, also when nested in another's call.
    struct MemoScope {
        std::map<size_t, Value>& memo;
        std::map<size_t, Value> saved;
        // The outer memo is moved aside and this evaluation starts with an empty one; the
        // destructor puts the outer one back, so call results belong only to the evaluation that
        // made them.
        explicit MemoScope(std::map<size_t, Value>& m) : memo(m), saved(std::move(m)) {
            memo.clear();
        }
        ~MemoScope() { memo = std::move(saved); }
    };

    Value evaluate(Range r) {
        MemoScope memo(callMemo_);
        // The fast path is tried first except during the check. When it declines, the range runs
        // as SELECT expr FROM DUAL, and 7 is the length of "SELECT ", past which error offsets are
        // clamped. No row leaves the result NULL.
        if (!checking_ && !r.empty())
            if (FastExpr* fe = fastFor(r))
                if (auto v = fe->eval(hooks())) return *v;
        Generated g = generate(r, "SELECT ", " FROM DUAL");
        Value out;
        runSql(g, 7, [&](Statement& st) {
            if (st.fetch()) out = st.value(0);
        });
        return out;
    }
    // true, false, or unknown (NULL)
    std::optional<bool> condition(Range r) {
        MemoScope memo(callMemo_);
        // The fast path is used only for a range FastExpr marks as a condition. A NULL result is
        // unknown, 1 is true, and any other value is false.
        if (!checking_ && !r.empty())
            if (FastExpr* fe = fastFor(r); fe && fe->isCondition()) {
                if (auto v = fe->eval(hooks())) {
                    if (v->isNull()) return std::nullopt;
                    return *v == Value(1);
                }
            }
        // The inner SQL appears twice and both copies use the same bind names. Map entries are
        // shifted by the prefix length, so they point into the first copy.
        Generated inner = generate(r);
        Generated g = inner;
        const std::string pre = "SELECT CASE WHEN (";
        // compared with 1 and 0 so that SQL accepts a boolean variable or NULL as the condition
        g.sql = pre + inner.sql + ") = 1 THEN 1 WHEN (" + inner.sql + ") = 0 THEN 0 END FROM DUAL";
        for (auto& m : g.map)
            m.first += int(pre.size());
        Value out;
        runSql(g, int(pre.size()), [&](Statement& st) {
            if (st.fetch()) out = st.value(0);
        });
        if (out.isNull()) return std::nullopt;
        return out == Value(1);
    }

    void assign(Var& v, Value value, int offset) {
        // The steps run in this order: the constant check, then an empty string becomes NULL, then
        // conversion to the variable's class through SQL, rounding for integer types, and finally
        // the length check. NULL into a NOT NULL variable raises ORA-06502. E.g. 2.5 into an
        // integer variable becomes 3, since llround rounds halves away from zero.
        if (v.constant)
            throw OraError(6550,
                           "PLS-00363: expression '" + v.name +
                               "' cannot be used as an assignment target",
                           offset);
        if (auto* s = std::get_if<std::string>(&value.v); s && s->empty()) value = Value();
        if (!value.isNull()) {
            if (v.cls == 'N' && !std::holds_alternative<std::int64_t>(value.v) &&
                !std::holds_alternative<double>(value.v)) {
                value = convert("TO_NUMBER", value, offset,
                                "PL/SQL: numeric or value error: character to number "
                                "conversion error");
            } else if (v.cls == 'D' && !std::holds_alternative<DateTime>(value.v)) {
                value = convert("TO_DATE", value, offset, "PL/SQL: numeric or value error");
            } else if (v.cls == 'S' && !std::holds_alternative<std::string>(value.v)) {
                value = convert("TO_CHAR", value, offset, "PL/SQL: numeric or value error");
            }
            // integer types round what they are given
            if (auto* r = std::get_if<double>(&value.v); r && v.integer)
                value = Value(std::int64_t(std::llround(*r)));
            if (v.cls == 'S' && v.maxLen > 0) {
                const auto& s = std::get<std::string>(value.v);
                int chars = 0;
                // Counts characters rather than bytes: bytes of the form 10xxxxxx continue a UTF-8
                // sequence and are skipped. E.g. "né" is 3 bytes but 2 characters.
                for (unsigned char c : s)
                    if ((c & 0xC0) != 0x80) ++chars;
                if (chars > v.maxLen)
                    throw OraError(6502,
                                   "PL/SQL: numeric or value error: character string buffer "
                                   "too small",
                                   offset);
            }
        } else if (v.notNull) {
            throw OraError(6502, "PL/SQL: numeric or value error", offset);
        }
        v.value = std::move(value);
    }
    Value convert(const std::string& fn, const Value& value, int offset, const std::string& err) {
        // Runs fn(:V) against DUAL on every call, without the cache. Any failure except a cancel
        // becomes ORA-06502 with the given text, at the caller's offset.
        try {
            auto st = host_.prepare("SELECT " + fn + "(:V) FROM DUAL");
            st->bind("V", value);
            st->execute();
            return st->fetch() ? st->value(0) : Value();
        } catch (const OraError& e) {
            if (e.code() == 1013) throw; // a cancel stays a cancel
            throw OraError(6502, err, offset);
        }
    }

    Var& target(const std::string& name, size_t tok) {
        // Only a plain scalar variable passes. A dotted name or a record raises PLS-00302, and a
        // boolean raises PLS-00382.
        std::string base = name, field;
        if (auto dot = name.find('.'); dot != std::string::npos) {
            base = name.substr(0, dot);
            field = name.substr(dot + 1);
        }
        Var* v = findVar(base);
        if (!v) compileError(tok, "PLS-00201: identifier '" + name + "' must be declared");
        if (!field.empty() || v->record)
            compileError(tok, "PLS-00302: component '" + field + "' must be declared");
        if (v->boolean) compileError(tok, "PLS-00382: expression is of wrong type");
        return *v;
    }

    void storeInto(const std::vector<std::string>& into, const std::vector<Value>& row, size_t tok,
                   const std::vector<std::string>& columns = {}) {
        // INTO a record: the row's columns become its fields
        if (into.size() == 1 && into[0].find('.') == std::string::npos &&
            columns.size() == row.size()) {
            if (Var* v = findVar(into[0]); v && v->record) {
                for (size_t i = 0; i < row.size(); ++i)
                    v->fields[columns[i]] = row[i];
                return;
            }
        }
        if (into.size() != row.size())
            compileError(tok, into.size() < row.size()
                                  ? "PLS-00394: wrong number of values in the INTO list of a "
                                    "FETCH statement"
                                  : "PLS-00394: wrong number of values in the INTO list of a "
                                    "FETCH statement");
        for (size_t i = 0; i < into.size(); ++i) {
            const std::string& n = into[i];
            // A :NEW.col target writes the trigger row, and rec.field stores into a record field
            // without assign's conversions; any other target goes through assign.
            if (n[0] == ':') {
                setTriggerField(n, row[i], tok);
                continue;
            }
            if (auto dot = n.find('.'); dot != std::string::npos) {
                Var* v = findVar(n.substr(0, dot));
                if (!v || !v->record)
                    compileError(tok, "PLS-00201: identifier '" + n + "' must be declared");
                v->fields[n.substr(dot + 1)] = row[i];
                continue;
            }
            assign(target(n, tok), row[i], toks_[tok].offset);
        }
    }

    void runBlock(const Block& b) {
        // declare runs inside the try, so an error in a declaration is offered to this block's own
        // handlers. The guard outlives the catch, so a handler still sees the block's variables.
        ScopeGuard guard(*this);
        try {
            declare(b);
            runList(b.body);
        } catch (const OraError& e) {
            if (!handle(b, e)) throw;
        }
    }

    // A variable of a declared type: what the type says it holds.
    Var varOf(const std::string& name, const TypeSpec& t) {
        // Starts from the spec, then lets a referenced name override it: a declared or package
        // type first, otherwise a variable of that name, whose settings are copied. An undotted
        // name that matches nothing is PLS-00201 only during the check or when no unit is set;
        // otherwise the spec's own settings stand.
        Var v;
        v.name = name;
        v.boolean = t.boolean;
        v.integer = t.integer;
        v.record = t.rowtype;
        v.cls = t.cls;
        v.maxLen = t.maxLen;
        if (!t.anchor.empty() && !t.rowtype) {
            const Decl* ty = findType(t.anchor);
            if (!ty && t.packaged) ty = packageType(t.anchor);
            if (ty) {
                v.record = ty->type.rowtype;
                v.collection = ty->type.collection;
                v.indexBy = ty->type.indexBy;
                v.cls = ty->type.cls;
                v.integer = ty->type.integer;
                v.boolean = ty->type.boolean;
                v.maxLen = ty->type.maxLen;
                // A collection type never counts as a record. Only a collection of a schema type
                // gets schemaType, which generate needs for TABLE(...) and CAST(...).
                if (v.collection) v.record = false;
                if (v.collection) v.schemaType = schemaCollectionName(ty);
                // An object type's attributes start as NULL fields, so reads of rec.field and the
                // field checks in generate find them.
                if (const auto* attrs = schemaAttributes(ty))
                    for (const auto& a : *attrs)
                        v.fields[a] = Value();
            } else if (t.anchor.find('.') == std::string::npos && !findVar(t.anchor) &&
                       (checking_ || !unit_)) {
                compileError(t.tok, "PLS-00201: identifier '" + t.anchor + "' must be declared");
            } else if (Var* like = findVar(t.anchor)) {
                v.record = like->record;
                v.cls = like->cls;
                v.integer = like->integer;
                v.boolean = like->boolean;
                v.maxLen = like->maxLen;
                v.collection = like->collection;
                v.indexBy = like->indexBy;
            }
        }
        return v;
    }

    void declare(const Block& b) {
        for (const auto& sp : b.subprograms) {
            scopes_.back().subs.emplace(sp->name, sp.get());
            subScope_[sp.get()] = scopes_.size() - 1;
        }
        for (const auto& d : b.decls) {
            if (checking_) {
                try {
                    declareOne(d);
                } catch (const OraError& e) {
                    report(e, d.tok, Ignored::Item);
                }
                continue;
            }
            declareOne(d);
        }
        declarePragmas(b);
    }

    void declareOne(const Decl& d) {
        {
            Scope& s = scopes_.back();
            if (d.isType) {
                s.types[d.name] = &d;
                return;
            }
            if (d.isException) {
                s.exceptions[d.name] = newExceptionId();
                return;
            }
            if (d.isCursor) {
                // A cursor declared without a query is skipped when the name already exists. A
                // definition with a query replaces the existing cursor in its slot.
                if (d.init.empty() && s.cursors.count(d.name)) return;
                Cursor c;
                c.name = d.name;
                c.query = d.init;
                c.params = &d.params;
                if (auto it = s.cursors.find(d.name); it != s.cursors.end()) {
                    cursors_[it->second] = std::move(c); // the body defines the cursor the header declared
                    return;
                }
                cursors_.push_back(std::move(c));
                s.cursors[d.name] = cursors_.size() - 1;
                // The check runs the cursor's query with no arguments, parameters taking their
                // defaults or NULL, so errors in it are reported at the declaration.
                if (checking_ && !d.init.empty()) {
                    std::vector<std::string> cols;
                    std::vector<std::vector<Value>> rows;
                    try {
                        cursorQuery(cursors_.back(), {}, d.tok, cols, rows);
                    } catch (const OraError& e) {
                        report(e, d.tok, Ignored::SqlStatement);
                    }
                }
                return;
            }
            // Scopes pushed while the initial value is evaluated mark their start above this slot,
            // so popping them leaves nv in place, and deque push_back keeps the reference valid.
            vars_.push_back(varOf(d.name, d.type));
            const bool boolean = vars_.back().boolean;
            Var& nv = vars_.back();
            if (nv.collection && !d.init.empty()) {
                if (!construct(nv, d.init))
                    compileError(d.tok, "PLS-00382: expression is of wrong type");
            } else if (nv.record && !d.init.empty() && construct(nv, d.init)) {
                // an object type's constructor
            } else if (checking_) {
                if (!d.init.empty()) checkRange(d.init, boolean ? 'B' : 'E');
            } else if (!d.init.empty()) {
                // A boolean's initial value is computed as a condition and stored as 1, 0 or NULL,
                // without assign.
                if (boolean) {
                    auto c = condition(d.init);
                    nv.value = c ? Value(*c ? 1 : 0) : Value();
                } else {
                    assign(nv, evaluate(d.init), toks_[d.tok].offset);
                }
            }
            // constant and notNull are set only after the initial value, so assign does not reject
            // a constant's own initialisation; the NOT NULL rule is tested here instead. The name
            // enters the scope last, so an initial value that uses the same name reads an outer
            // variable.
            if (d.notNull && nv.value.isNull() && !checking_)
                throw OraError(6502, "PL/SQL: numeric or value error", toks_[d.tok].offset);
            nv.constant = d.constant;
            nv.notNull = d.notNull;
            s.vars[d.name] = vars_.size() - 1;
        }
    }

    void declarePragmas(const Block& b) {
        for (const auto& [name, code] : b.pragmas) {
            if (!findException(name))
                throw OraError(6550, "PLS-00109: unknown exception name '" + name +
                                         "' in PRAGMA EXCEPTION_INIT");
            scopes_.back().exceptions[name] = -std::abs(code);
        }
    }

    // The handler that catches e, if any, runs here.
    bool handle(const Block& b, const OraError& e);
    // The error the innermost running handler deals with, for a bare RAISE; handle saves and
    // restores it around each handler's body.
    const OraError* rethrowing_ = nullptr;

    void runList(const std::vector<NodePtr>& list) {
        for (const auto& n : list)
            run(*n);
    }

    // An unlabeled EXIT, or one naming this loop, ends it; a CONTINUE that is unlabeled or names
    // this loop only ends the pass. Signals naming another label go on to an enclosing loop.
    bool loopStep(const Node& n) {
        // returns false when the loop ends through EXIT
        try {
            runList(n.body);
        } catch (const ExitSignal& x) {
            if (x.label.empty() || x.label == n.label) return false;
            throw;
        } catch (const ContinueSignal& c) {
            if (!c.label.empty() && c.label != n.label) throw;
        }
        return true;
    }

    // run() is on the stack once per level of nesting: the work of each kind of statement is
    // kept out of its frame (never inlined) so that deep blocks fit small thread stacks.
    void run(const Node& n) {
        // Checked once per statement, so a cancel stops a long block between statements.
        checkCancel();
        // blocks that run blocks (EXECUTE IMMEDIATE) nest without a limit in the text
        if (stackLeft() < kStackReserve) throw OraError(6500, "PL/SQL: storage error");
        switch (n.kind) {
        case NK::Null:
        case NK::OutputOther:
            return;
        case NK::Block:
            return runBlock(*n.block);
        case NK::Assign:
            return runAssign(n);
        case NK::If:
            return runList(chooseBranch(n));
        case NK::Loop:
        case NK::While:
            // Both loop kinds check for a cancel on every pass; WHILE tests its condition before
            // each pass, and a NULL condition ends it like FALSE.
            while (true) {
                checkCancel();
                if (n.kind == NK::While && !whileHolds(n)) return;
                if (!loopStep(n)) return;
            }
        case NK::ForRange:
            return runForRange(n);
        case NK::ForQuery:
            return runForQuery(n);
        case NK::Exit:
        case NK::Continue:
            // EXIT WHEN and CONTINUE WHEN do nothing when the condition is false or NULL.
            if (!n.a.empty() && !holds(n.a)) return;
            if (n.kind == NK::Exit) throw ExitSignal{n.name};
            throw ContinueSignal{n.name};
        case NK::Return:
            throw ReturnSignal{returnValue(n)};
        case NK::Call:
            runCallNode(n);
            return;
        case NK::Bulk:
            return runBulkFetch(n);
        case NK::ForAll:
            return runForAll(n);
        case NK::CollectionCall:
            return runCollectionCall(n);
        case NK::Sql:
            return runSqlStatement(n);
        case NK::SelectInto:
            return runSelectInto(n);
        case NK::Exec:
            return runExecuteImmediate(n);
        // Both calls are noreturn, so control never falls into the next case.
        case NK::RaiseApp:
            raiseApplicationError(n);
        case NK::Raise:
            raise(n);
        case NK::PutLine:
        case NK::Put:
        case NK::NewLine:
            return runOutput(n);
        case NK::Open:
        case NK::Fetch:
        case NK::Close:
            return runCursor(n);
        }
    }

    [[gnu::noinline]] Value returnValue(const Node& n) {
        // A collection variable returned alone gives its elements as JSON only when it has a
        // schema type, and NULL otherwise. A BOOLEAN function's value is computed as a condition
        // and returned as 1, 0 or NULL.
        if (n.a.empty()) return Value();
        // a function of a schema collection type returns its elements as SQL reads them
        if (n.a.to == n.a.from + 1 && toks_[n.a.from].kind == Tok::Ident)
            if (Var* v = findVar(toks_[n.a.from].text); v && v->collection)
                return v->schemaType.empty() ? Value() : Value(collectionJson(*v));
        if (currentSub_ && currentSub_->returns.boolean) {
            auto c = condition(n.a);
            return c ? Value(*c ? 1 : 0) : Value();
        }
        return evaluate(n.a);
    }

    [[gnu::noinline]] bool holds(Range r) {
        auto c = condition(r);
        return c && *c;
    }
    [[gnu::noinline]] bool whileHolds(const Node& n) { return holds(n.a); }

    // The IF and ELSIF conditions are tested in order and the first true one wins; NULL counts as
    // false, and n.body runs when none holds.
    [[gnu::noinline]] const std::vector<NodePtr>& chooseBranch(const Node& n) {
        for (const auto& [cond, body] : n.branches)
            if (holds(cond)) return body;
        return n.body;
    }

    // :NEW.column := value in a trigger (only NEW may be written)
    void setTriggerField(const std::string& name, const Value& v, size_t tok) {
        // name has the form :REC.COL, e.g. ":NEW.SAL" gives rec "NEW" and col "SAL". Only the NEW
        // record may be written. Without a row only the column name is checked and the value is
        // dropped.
        const auto dot = name.find('.');
        const std::string rec = name.substr(1, dot - 1), col = name.substr(dot + 1);
        if (!inTrigger_ || rec != newName_)
            compileError(tok, "PLS-00049: bad bind variable '" + name.substr(1) + "'");
        if (!trigRow_) {
            if (!triggerColumns_.empty() && !triggerColumns_.count(col))
                compileError(tok, "PLS-00049: bad bind variable '" + name.substr(1) + "'");
            return;
        }
        if (!trigRow_->newRow.count(col))
            compileError(tok, "PLS-00049: bad bind variable '" + name.substr(1) + "'");
        trigRow_->newRow[col] = v;
    }

    [[gnu::noinline]] void runAssign(const Node& n) {
        const int off = toks_[n.tok].offset;
        if (n.name[0] == ':') { // :NEW.column in a trigger
            Value v = evaluate(n.a);
            setTriggerField(n.name, v, n.tok);
            return;
        }
        // Key and value are both evaluated before the check returns, so the check still compiles
        // both. Index-by tables grow on assignment; any other collection needs the element to
        // exist already, otherwise ORA-06533.
        if (!n.b.empty()) { // coll(i) [.field] := value
            Var& v = collectionVar(n.name, n.tok);
            Value key = evaluate(n.b);
            Value val = evaluate(n.a);
            if (checking_) return;
            if (key.isNull())
                throw OraError(6502, "PL/SQL: numeric or value error: NULL index table key value",
                               off);
            auto it = v.elements.find(key);
            if (it == v.elements.end()) {
                if (!v.indexBy) throw OraError(6533, "Subscript beyond count", off);
                it = v.elements.emplace(key, Element{}).first;
            }
            // A non-empty label is the field name in coll(i).field := value.
            if (n.label.empty())
                it->second.value = val;
            else
                it->second.fields[n.label] = val;
            return;
        }
        // a.b is a record's field, stored without assign's conversions. When no variable a exists
        // it is tried as PACKAGE.VARIABLE, with the value evaluated before that lookup.
        if (auto dot = n.name.find('.'); dot != std::string::npos) {
            Var* v = findVar(n.name.substr(0, dot));
            if (v && v->record) {
                v->fields[n.name.substr(dot + 1)] = evaluate(n.a);
                return;
            }
            if (!v) {
                Value val = evaluate(n.a);
                if (setPackageValue(n.name, val, n.tok)) return;
            }
            compileError(n.tok, "PLS-00201: identifier '" + n.name + "' must be declared");
        }
        Var* v = findVar(n.name);
        if (!v) compileError(n.tok, "PLS-00201: identifier '" + n.name + "' must be declared");
        // The constant check is repeated here because a boolean bypasses assign; its value is
        // computed as a condition and stored as 1, 0 or NULL.
        if (v->boolean) {
            if (v->constant)
                throw OraError(6550,
                               "PLS-00363: expression '" + v->name +
                                   "' cannot be used as an assignment target",
                               off);
            auto c = condition(n.a);
            v->value = c ? Value(*c ? 1 : 0) : Value();
            return;
        }
        // Tries a constructor type(...) first, then a copy from a collection named alone (the
        // elements are copied, not shared), then a function returning a schema collection type.
        if (v->collection) { // a := b between collections, or a := type(values ...)
            if (construct(*v, n.a)) return;
            Var* from = findVar(toks_[n.a.from].text);
            if (n.a.to == n.a.from + 1 && from && from->collection) {
                v->elements = from->elements;
                return;
            }
            if (assignFromCall(*v, n)) return;
            compileError(n.tok, "PLS-00382: expression is of wrong type");
        }
        // Records copy only from a single record variable named alone; its fields are copied by
        // value.
        if (v->record) { // a := b between records
            Var* from = findVar(toks_[n.a.from].text);
            if (n.a.to == n.a.from + 1 && from && from->record) {
                v->fields = from->fields;
                return;
            }
            compileError(n.tok, "PLS-00382: expression is of wrong type");
        }
        assign(*v, evaluate(n.a), off);
    }
    bool setPackageValue(const std::string& name, const Value& v, size_t tok);
    // a package's instance in this session (this one for the unit's own name), or null
    Interpreter* packageInstance(const std::string& package);
    // PACKAGE.TYPE declared in a package's header, or null
    const Decl* packageType(const std::string& name);
    // PACKAGE.EXCEPTION declared in a package's header or body
    std::optional<int> packageException(const std::string& name);

    // the compile check (check.cpp)
    enum class Ignored { Statement, SqlStatement, Item };
    void report(const OraError& e, size_t tok, Ignored what);
    void checkSub(const Subprogram& sp);
    void checkBlock(const Block& b);
    void checkList(const std::vector<NodePtr>& list);
    void checkNode(const Node& n);
    void checkStatement(const Node& n);
    void checkTargets(const std::vector<std::string>& into, size_t tok);
    void checkRange(Range r, char kind) {
        // 'B' compiles the range as a condition and anything else as a value; in check mode both
        // only prepare their SQL.
        if (r.empty()) return;
        if (kind == 'B')
            condition(r);
        else
            evaluate(r);
    }

    [[gnu::noinline]] void runForRange(const Node& n) {
        // Both bounds are evaluated once, before the first pass, and rounded to integers. REVERSE
        // counts from the upper bound down. E.g. 1..3 REVERSE runs 3, 2, 1; a lower bound above
        // the upper runs nothing. The index has its own scope and hides any outer variable of the
        // same name.
        const int off = toks_[n.tok].offset;
        Value lo = evaluate(n.a), hi = evaluate(n.b);
        auto toInt = [&](const Value& v) -> std::int64_t {
            if (auto* i = std::get_if<std::int64_t>(&v.v)) return *i;
            if (auto* d = std::get_if<double>(&v.v)) return std::int64_t(std::llround(*d));
            throw OraError(6502, "PL/SQL: numeric or value error", off);
        };
        const std::int64_t a = toInt(lo), b = toInt(hi);
        ScopeGuard guard(*this);
        const size_t idx = declareIndex(n.name);
        for (std::int64_t i = n.reverse ? b : a; n.reverse ? i >= a : i <= b;
             n.reverse ? --i : ++i) {
            checkCancel();
            vars_[idx].value = Value(i);
            vars_[idx].constant = true; // the loop index cannot be assigned
            if (!loopStep(n)) return;
        }
    }

    [[gnu::noinline]] void runForQuery(const Node& n) {
        // All rows are read before the body runs. A cursor FOR loop takes the cursor's name from
        // into[0] and its arguments from list. The loop record is created after the query, and
        // each row overwrites its fields by column name.
        std::vector<std::string> cols;
        std::vector<std::vector<Value>> rows;
        Range q = n.a;
        if (!n.into.empty()) {
            Cursor* c = findCursor(n.into[0]);
            if (!c)
                compileError(n.tok, "PLS-00201: identifier '" + n.into[0] + "' must be declared");
            cursorQuery(*c, n.list, n.tok, cols, rows);
        } else {
            query(q, cols, rows);
        }
        ScopeGuard guard(*this);
        Var v;
        v.name = n.name;
        v.record = true;
        vars_.push_back(v);
        scopes_.back().vars[n.name] = vars_.size() - 1;
        const size_t idx = vars_.size() - 1;
        for (const auto& row : rows) {
            checkCancel();
            for (size_t k = 0; k < cols.size(); ++k)
                vars_[idx].fields[cols[k]] = row[k];
            if (!loopStep(n)) return;
        }
    }

    // RETURNING ... INTO (returning.cpp)
    struct ReturningParts;
    bool bulkAppend_ = false; // FORALL: each statement's BULK COLLECT adds to the last's
    void returningRows(const ReturningParts& p, int off, std::vector<std::string>& cols,
                       std::vector<std::vector<Value>>& rows);
    void storeReturned(const std::vector<std::string>& into, bool bulk,
                       const std::vector<std::string>& cols,
                       const std::vector<std::vector<Value>>& rows, size_t tok);
    [[gnu::noinline]] void runReturning(const Node& n);
    bool dynamicReturning(const Node& n, const std::string& text, const std::vector<Value>& args);

    [[gnu::noinline]] void runSqlStatement(const Node& n) {
        // Only DML sets sqlRowCount_, and during the check the callback never runs, so it stays
        // unchanged.
        if (!n.into.empty()) return runReturning(n);
        Generated g = generate(n.a, "", "", true);
        runSql(g, 0, [&](Statement& st) {
            const auto k = st.kind();
            if (k == StatementKind::Insert || k == StatementKind::Update ||
                k == StatementKind::Delete || k == StatementKind::Merge)
                sqlRowCount_ = st.rowsAffected();
        });
    }

    // SELECT ... INTO's query: the text before INTO and from FROM on, as one statement
    Generated selectWithoutInto(const Node& n) {
        // The two parts are joined by one space. tail's binds continue head's numbering, so no
        // names collide, and tail's map entries shift by head's length plus that space. E.g. head
        // "SELECT :ORV$P1" has 14 characters, so a tail entry at 5 moves to 20.
        Generated head = generate(n.a, "", "", true);
        Generated tail = generate(n.b, "", "", true, int(head.binds.size()));
        Generated g;
        g.sql = head.sql + " " + tail.sql;
        g.binds = head.binds;
        g.binds.insert(g.binds.end(), tail.binds.begin(), tail.binds.end());
        g.map = head.map;
        for (auto [gen, o] : tail.map)
            g.map.emplace_back(gen + int(head.sql.size()) + 1, o);
        return g;
    }

    // A loop's index in a scope of its own (the caller holds the scope); its slot.
    size_t declareIndex(const std::string& name) {
        // The index is always numeric; runForRange sets its value and makes it constant on every
        // pass.
        Var v;
        v.name = name;
        v.cls = 'N';
        vars_.push_back(v);
        scopes_.back().vars[name] = vars_.size() - 1;
        return vars_.size() - 1;
    }

    [[gnu::noinline]] void runSelectInto(const Node& n) {
        // At most two rows are read; the second only tells one row from many. During the check the
        // callback never runs, so rows stays 0 and only the targets are checked.
        const int off = toks_[n.tok].offset;
        // the query without its INTO list
        Generated g = selectWithoutInto(n);
        std::vector<Value> row;
        std::vector<std::string> names;
        int rows = 0;
        if (n.reverse) { // BULK COLLECT
            std::vector<std::vector<Value>> all;
            runSql(g, 0, [&](Statement& st) {
                for (const auto& c : st.columns())
                    names.push_back(c.name);
                while (st.fetch()) {
                    checkCancel();
                    std::vector<Value> r;
                    for (size_t k = 0; k < names.size(); ++k)
                        r.push_back(st.value(int(k)));
                    all.push_back(std::move(r));
                }
            });
            // A BULK COLLECT sets the row count to the number of rows read, which is 0 when there
            // are none.
            sqlRowCount_ = std::int64_t(all.size());
            storeBulk(n.into, names, all, n.tok, false);
            return;
        }
        runSql(g, 0, [&](Statement& st) {
            for (const auto& c : st.columns())
                names.push_back(c.name);
            if (!st.fetch()) return;
            rows = 1;
            for (size_t k = 0; k < st.columns().size(); ++k)
                row.push_back(st.value(int(k)));
            if (st.fetch()) rows = 2;
        });
        if (checking_) return checkTargets(n.into, n.tok);
        if (rows == 0) throw OraError(1403, "no data found", off);
        if (rows > 1)
            throw OraError(1422, "exact fetch returns more than requested number of rows", off);
        sqlRowCount_ = 1;
        storeInto(n.into, row, n.tok, names);
    }

    [[gnu::noinline]] void runExecuteImmediate(const Node& n) {
        // The statement text is evaluated as an expression, and a NULL or empty result is
        // ORA-00900 at that expression. Binds go by position from 1 and their count must equal the
        // statement's parameters. Any error while preparing or running is moved to the EXECUTE
        // IMMEDIATE offset. These statements never enter cache_, and DDL clears it entirely.
        const int off = toks_[n.tok].offset;
        Value textV = evaluate(n.a);
        auto* sql = std::get_if<std::string>(&textV.v);
        if (!sql || sql->empty())
            throw OraError(900, "invalid SQL statement", toks_[n.a.from].offset);
        const std::string& stmtText = *sql;
        std::vector<Value> args;
        for (const auto& r : n.list)
            args.push_back(evaluate(r));
        if (n.label == "RETURNING") {
            if (dynamicReturning(n, stmtText, args)) return;
            compileError(n.tok, "PLS-00103: Encountered the symbol \"RETURNING\"");
        }
        std::unique_ptr<Statement> st;
        try {
            st = host_.prepare(stmtText);
            const size_t want = st->parameterNames().size();
            if (args.size() < want) throw OraError(1008, "not all variables bound");
            if (args.size() > want) throw OraError(1006, "bind variable does not exist");
            for (size_t k = 0; k < args.size(); ++k)
                st->bind(int(k) + 1, args[k]);
            st->execute();
            if (st->kind() == StatementKind::Ddl) cache_.clear(); // names may mean other things
        } catch (const OraError& e) {
            // errors inside the dynamic text point at EXECUTE IMMEDIATE
            throw OraError(e.code(), e.text(), off);
        }
        const auto k = st->kind();
        if (k == StatementKind::Insert || k == StatementKind::Update ||
            k == StatementKind::Delete || k == StatementKind::Merge)
            sqlRowCount_ = st->rowsAffected();
        // INTO needs a query that returns exactly one row, as SELECT INTO does.
        if (!n.into.empty()) {
            if (k != StatementKind::Select) compileError(n.tok, "PLS-00103: INTO");
            std::vector<Value> row;
            std::vector<std::string> names;
            for (const auto& c : st->columns())
                names.push_back(c.name);
            if (!st->fetch()) throw OraError(1403, "no data found", off);
            for (size_t c = 0; c < st->columns().size(); ++c)
                row.push_back(st->value(int(c)));
            if (st->fetch())
                throw OraError(1422, "exact fetch returns more than requested number of rows", off);
            storeInto(n.into, row, n.tok, names);
        }
    }

    [[noreturn, gnu::noinline]] void raiseApplicationError(const Node& n) {
        // The code must lie in -20999..-20000, with fractions truncated toward zero, otherwise
        // ORA-21000. The error raised carries the positive code, e.g. -20001 becomes ORA-20001,
        // and a message cut to 2048 bytes. A message that is not a string is converted with
        // TO_CHAR.
        const int off = toks_[n.tok].offset;
        Value code = evaluate(n.list[0]);
        Value msg = evaluate(n.list[1]);
        std::int64_t c = 0;
        if (auto* i = std::get_if<std::int64_t>(&code.v))
            c = *i;
        else if (auto* d = std::get_if<double>(&code.v))
            c = std::int64_t(*d);
        else
            throw OraError(6502, "PL/SQL: numeric or value error", off);
        if (c < -20999 || c > -20000)
            throw OraError(21000,
                           "error number argument to raise_application_error of " +
                               std::to_string(c) + " is out of range",
                           off);
        std::string text;
        if (auto* s = std::get_if<std::string>(&msg.v))
            text = *s;
        else if (!msg.isNull())
            text = std::get<std::string>(convert("TO_CHAR", msg, off, "").v);
        if (text.size() > 2048) text.resize(2048);
        throw OraError(int(-c), text, off);
    }

    [[noreturn, gnu::noinline]] void raise(const Node& n) {
        const int off = toks_[n.tok].offset;
        if (n.name.empty()) {
            if (!rethrowing_ || handling_.empty())
                compileError(n.tok, "PLS-00367: a RAISE statement with no exception name "
                                    "must be inside an exception handler");
            if (auto* u = dynamic_cast<const UserException*>(rethrowing_))
                throw UserException(u->id, u->offset());
            throw OraError(rethrowing_->code(), rethrowing_->text(), rethrowing_->offset());
        }
        if (auto ex = findException(n.name)) {
            if (*ex > 0) throw UserException(*ex, off);
            throw OraError(-*ex, "", off);
        }
        if (auto p = predefined().find(n.name); p != predefined().end()) {
            static const std::map<int, std::string> texts{
                {1403, "no data found"},
                {1422, "exact fetch returns more than requested number of rows"},
                {1476, "divisor is equal to zero"},
                {1, "unique constraint violated"},
                {6502, "PL/SQL: numeric or value error"},
                {1722, "invalid number"},
                {1001, "invalid cursor"},
                {6511, "PL/SQL: cursor already open"}};
            auto t = texts.find(p->second);
            throw OraError(p->second, t == texts.end() ? "" : t->second, off);
        }
        compileError(n.tok, "PLS-00201: identifier '" + n.name + "' must be declared");
    }

    [[gnu::noinline]] void runOutput(const Node& n) {
        // PUT appends to the pending line, PUT_LINE appends and then ends it, and NEW_LINE ends it
        // even when it is empty. Values that are not strings go through TO_CHAR, and NULL writes
        // nothing. The 32767-byte limit applies to each piece written, not to the whole pending
        // line.
        const int off = toks_[n.tok].offset;
        if (n.kind == NK::NewLine) {
            sink_->lines->push_back(sink_->partial);
            sink_->partial.clear();
            return;
        }
        Value v = evaluate(n.list[0]);
        std::string s;
        if (auto* t = std::get_if<std::string>(&v.v))
            s = *t;
        else if (!v.isNull())
            s = std::get<std::string>(convert("TO_CHAR", v, off, "").v);
        if (s.size() > 32767)
            throw OraError(20000, "ORU-10028: line length overflow, limit of 32767 bytes per line",
                           off);
        sink_->partial += s;
        if (n.kind == NK::PutLine) {
            sink_->lines->push_back(sink_->partial);
            sink_->partial.clear();
        }
    }

    [[gnu::noinline]] void runCursor(const Node& n) {
        // OPEN runs the query at once and keeps all its rows, and FETCH hands them out in order. A
        // FETCH past the end sets found to false and leaves the INTO targets unchanged. CLOSE
        // frees the rows; a FETCH or CLOSE on a closed cursor is ORA-01001, and OPEN on an open
        // one is ORA-06511.
        const int off = toks_[n.tok].offset;
        Cursor* c = findCursor(n.name);
        if (!c) compileError(n.tok, "PLS-00201: identifier '" + n.name + "' must be declared");
        if (n.kind == NK::Open) {
            if (c->open) throw OraError(6511, "PL/SQL: cursor already open", off);
            c->rows.clear();
            cursorQuery(*c, n.list, n.tok, c->columns, c->rows);
            c->open = true;
            c->next = 0;
            c->fetched = 0;
            c->found = false;
            return;
        }
        if (!c->open) throw OraError(1001, "invalid cursor", off);
        if (n.kind == NK::Close) {
            c->open = false;
            c->rows.clear();
            return;
        }
        if (c->next >= c->rows.size()) {
            c->found = false;
            return;
        }
        c->found = true;
        ++c->fetched;
        storeInto(n.into, c->rows[c->next++], n.tok, c->columns);
    }

    // A cursor's rows, its parameters bound to the arguments given (or their defaults).
    void cursorQuery(Cursor& c, const std::vector<Range>& args, size_t tok,
                     std::vector<std::string>& cols, std::vector<std::vector<Value>>& rows) {
        // Arguments bind by position. A missing one takes its default, or NULL during the check,
        // and otherwise raises PLS-00306. All values are evaluated before the parameter scope is
        // pushed, so they see the caller's names and not the other parameters. The parameters are
        // variables only while the query runs.
        const size_t n = c.params ? c.params->size() : 0;
        if (args.size() > n)
            compileError(tok, "PLS-00306: wrong number or types of arguments in call to '" +
                                  c.name + "'");
        std::vector<Value> vals;
        for (size_t i = 0; i < n; ++i) {
            const Param& p = (*c.params)[i];
            if (i < args.size())
                vals.push_back(evaluate(args[i]));
            else if (!p.def.empty())
                vals.push_back(evaluate(p.def));
            else if (checking_)
                vals.push_back(Value());
            else
                compileError(tok, "PLS-00306: wrong number or types of arguments in call to '" +
                                      c.name + "'");
        }
        ScopeGuard guard(*this);
        for (size_t i = 0; i < n; ++i) {
            vars_.push_back(varOf((*c.params)[i].name, (*c.params)[i].type));
            vars_.back().value = vals[i];
            scopes_.back().vars[(*c.params)[i].name] = vars_.size() - 1;
        }
        query(c.query, cols, rows);
    }

    // type(value, ...) for a collection type: its elements numbered from 1
    bool construct(Var& v, Range r);
    // a := f(...) for a collection of a schema type: the function's elements, read as SQL reads
    // them; false when the expression is not such a call
    bool assignFromCall(Var& v, const Node& n);
    Var& collectionVar(const std::string& name, size_t tok);
    static std::int64_t asIndex(const Value& v, int off);
    // rows into collections, element by element (records take their fields by name)
    void storeBulk(const std::vector<std::string>& into, const std::vector<std::string>& cols,
                   const std::vector<std::vector<Value>>& rows, size_t tok, bool append);
    [[gnu::noinline]] void runBulkFetch(const Node& n);
    [[gnu::noinline]] void runForAll(const Node& n);
    [[gnu::noinline]] void runCollectionCall(const Node& n);

    // The rows a query statement gives, appended, with its column names.
    void readAll(Statement& st, std::vector<std::string>& cols,
                 std::vector<std::vector<Value>>& rows) {
        // cols is replaced while rows is appended to, so rows from an earlier call are kept.
        cols.clear();
        for (const auto& c : st.columns())
            cols.push_back(c.name);
        while (st.fetch()) {
            checkCancel();
            std::vector<Value> row;
            for (size_t k = 0; k < cols.size(); ++k)
                row.push_back(st.value(int(k)));
            rows.push_back(std::move(row));
        }
    }

    // All rows of a query, read before the loop body runs (the body may change the tables).
    void query(Range q, std::vector<std::string>& cols, std::vector<std::vector<Value>>& rows) {
        Generated g = generate(q, "", "", true);
        bool notQuery = false;
        runSql(g, 0, [&](Statement& st) {
            if (st.kind() != StatementKind::Select) {
                notQuery = true;
                return;
            }
            readAll(st, cols, rows);
        });
        // A statement that turns out not to be a SELECT is reported as PLS-00103 at its first
        // token.
        if (notQuery)
            compileError(q.from,
                         "PLS-00103: Encountered the symbol \"" + toks_[q.from].text + "\"");
    }

    // Clamps to the last token, so look-ahead such as at(i + 1) or at(i + 2) near the end reads
    // the final token instead of going past the vector; toks_ must not be empty.
    const Token& at(size_t i) const { return toks_[std::min(i, toks_.size() - 1)]; }
};

} // namespace orv::engine::plsql
