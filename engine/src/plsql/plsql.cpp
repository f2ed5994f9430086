/*
 * Runs anonymous PL/SQL-style blocks by walking the parsed block tree. The free runBlock tokenizes
 * and parses the text, then drives an Interpreter. The Interpreter keeps variables and cursors in
 * deques, and a stack of Scopes maps names to indices in them. Each expression, condition or
 * embedded SQL statement goes through generate, which turns the block's variables into numbered
 * binds; the host then runs the SQL, and offsets in any error are mapped back into the block text.
 * EXIT, CONTINUE and RETURN travel as C++ exceptions that loops and run(Block) catch, while raised
 * errors are OraError or UserException values matched against each block's handlers.
 */
#include "plsql/plsql.h"

#include "plsql/block_tree.h"
#include "plsql/stack.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <optional>
#include <set>

namespace orv::engine {

namespace {

using namespace plsql;

// Maps each predefined exception name to the error code it stands for. A handler or RAISE that
// names one of these matches only errors that are not user exceptions and carry exactly that code.
const std::map<std::string, int>& predefined() {
    static const std::map<std::string, int> m{
        {"NO_DATA_FOUND", 1403},  {"TOO_MANY_ROWS", 1422},       {"ZERO_DIVIDE", 1476},
        {"DUP_VAL_ON_INDEX", 1},  {"VALUE_ERROR", 6502},         {"INVALID_NUMBER", 1722},
        {"INVALID_CURSOR", 1001}, {"CURSOR_ALREADY_OPEN", 6511}, {"LOGIN_DENIED", 1017},
        {"NOT_LOGGED_ON", 1012},  {"TIMEOUT_ON_RESOURCE", 51},   {"PROGRAM_ERROR", 6501},
        {"STORAGE_ERROR", 6500},  {"ROWTYPE_MISMATCH", 6504}};
    return m;
}

// ------------------------------------------------------------------ interpreter

struct ExitSignal {
    // An empty label leaves the innermost loop; a named label makes loopStep rethrow until the
    // loop with that label catches it.
    std::string label;
};
// Ends the current iteration of the innermost loop, or of the loop with this label when one is
// given.
struct ContinueSignal {
    std::string label;
};
// Carries no value; run(Block) swallows it, so RETURN ends the whole top-level block.
struct ReturnSignal {};

// A user-defined exception raised by name: carries which declaration it came from.
class UserException : public OraError {
public:
    // Always carries code 6510 and a fixed text, so handlers tell user exceptions apart by id, not
    // by code.
    UserException(int id, int offset)
        : OraError(6510, "PL/SQL: unhandled user-defined exception", offset), id(id) {}
    // The positive id that declare assigned to the exception's name, unique within one
    // Interpreter.
    int id;
};

// One declared variable. cls chooses how assign converts incoming values: 'N' through TO_NUMBER,
// 'D' through TO_DATE, 'S' through TO_CHAR, and the default '?' without conversion.
struct Var {
    std::string name;
    Value value;
    // A boolean variable holds 1, 0 or NULL, and generate wraps it as "(:bind = 1)" so SQL sees a
    // condition. constant blocks assignment, notNull rejects NULL, and integer rounds doubles.
    bool boolean = false, constant = false, notNull = false, integer = false;
    char cls = '?';
    // Only checked for cls 'S', counted in UTF-8 characters; 0 means no limit.
    int maxLen = 0;
    // A record keeps its data in fields, keyed by column or field name; value is not used for it.
    bool record = false;
    std::map<std::string, Value> fields;
};

// A declared cursor. OPEN runs query and buffers every row at once, FETCH walks rows with next,
// and CLOSE drops them.
struct Cursor {
    std::string name;
    Range query;
    bool open = false;
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows;
    // Index of the next row that FETCH returns; fetched counts successful FETCHes and backs
    // %ROWCOUNT, and found holds the result of the last FETCH.
    size_t next = 0;
    long long fetched = 0;
    bool found = false;
};

// Each map holds indices into vars_ or cursors_. Lookups walk the scopes innermost first, so an
// inner declaration shadows an outer one with the same name.
struct Scope {
    std::map<std::string, size_t> vars;
    std::map<std::string, int> exceptions; // name -> user id (>0) or -ORA code
    std::map<std::string, size_t> cursors;
};

// Generated SQL plus its binds and an offset map. generate appends map entries in order, so
// generated offsets never decrease along the map.
struct Generated {
    std::string sql;
    std::vector<std::pair<std::string, Value>> binds;
    std::vector<std::pair<int, int>> map; // (generated offset, original offset)
    // Takes the last entry at or before g and adds the distance from it. Example: prefix "SELECT "
    // (7) and text "x + 1" at offset 100 with x replaced by ":ORV$P1" give entries (7,100),
    // (7,100), (14,101); position 16 then maps to 101 + 2 = 103.
    int toOriginal(int g) const {
        int orig = map.empty() ? 0 : map.front().second;
        for (const auto& [gen, o] : map) {
            if (gen > g) break;
            orig = o + (g - gen);
        }
        return orig;
    }
};

// Holds references to the text, tokens, binds, host and output vector, so the caller must keep all
// of them alive while it runs; runBlock below makes one per call.
class Interpreter {
public:
    Interpreter(const std::string& text, const std::vector<Token>& toks,
                const std::map<std::string, Value>& binds, const BlockHost& host,
                std::vector<std::string>& output)
        : text_(text), toks_(toks), outer_(binds), host_(host), output_(output) {}

    // Control signals that escape the top block end it quietly, so an EXIT with no enclosing loop
    // just stops execution.
    void run(const Block& b) {
        try {
            runBlock(b);
        } catch (ReturnSignal&) {
        } catch (ExitSignal&) {
        } catch (ContinueSignal&) {
        }
        // Unfinished PUT text becomes a last output line rather than being dropped.
        if (!partial_.empty()) output_.push_back(partial_);
        partial_.clear();
    }

private:
    const std::string& text_;
    const std::vector<Token>& toks_;
    const std::map<std::string, Value>& outer_;
    const BlockHost& host_;
    std::vector<std::string>& output_;
    std::string partial_;
    // A deque keeps references to earlier elements valid across push_back, so a Var& or Var* held
    // while another variable is declared still works.
    std::deque<Var> vars_;
    std::deque<Cursor> cursors_;
    // Scopes are pushed by runBlock and by FOR loops and popped by their Pop guards, even when an
    // exception unwinds.
    std::vector<Scope> scopes_;
    int nextExceptionId_ = 1;
    // Never reset, so bind names stay distinct across every statement generated during this run.
    int bindSeq_ = 0;
    // the exception being handled, for SQLCODE / SQLERRM and RAISE;
    std::vector<std::pair<int, std::string>> handling_;
    // Empty until a DML statement or SELECT INTO runs; while empty, SQL%ROWCOUNT reads NULL and
    // SQL%FOUND / SQL%NOTFOUND are unknown.
    std::optional<std::int64_t> sqlRowCount_;

    // Errors with code 6550 pass through handle and runBlock untouched, so these always stop the
    // run with the token's line and column.
    [[noreturn]] void compileError(size_t tok, const std::string& pls) const {
        const Token& t = toks_[tok];
        throw OraError(6550,
                       "line " + std::to_string(lineOf(text_, t.offset)) + ", column " +
                           std::to_string(columnOf(text_, t.offset)) + ":\n" + pls,
                       t.offset);
    }

    // Returns a pointer into vars_ for the innermost visible declaration, or null.
    Var* findVar(const std::string& name) {
        for (auto s = scopes_.rbegin(); s != scopes_.rend(); ++s) {
            auto it = s->vars.find(name);
            if (it != s->vars.end()) return &vars_[it->second];
        }
        return nullptr;
    }
    Cursor* findCursor(const std::string& name) {
        for (auto s = scopes_.rbegin(); s != scopes_.rend(); ++s) {
            auto it = s->cursors.find(name);
            if (it != s->cursors.end()) return &cursors_[it->second];
        }
        return nullptr;
    }
    // Yields a positive user id or a negative error code, searched innermost scope first.
    std::optional<int> findException(const std::string& name) {
        for (auto s = scopes_.rbegin(); s != scopes_.rend(); ++s) {
            auto it = s->exceptions.find(name);
            if (it != s->exceptions.end()) return it->second;
        }
        return {};
    }

    // Called before every statement, on every loop pass and for every buffered row, so a long loop
    // can still be cancelled; the host's callback is optional.
    void checkCancel() {
        if (host_.cancelled && host_.cancelled())
            throw OraError(1013, "user requested cancel of current operation");
    }

    // Example: when bindSeq_ is 2 this adds bind ORV$P3 and returns ":ORV$P3". The value is
    // captured now, so the SQL sees what the variable held when the text was generated.
    std::string bindFor(Generated& g, const Value& v) {
        std::string n = "ORV$P" + std::to_string(++bindSeq_);
        g.binds.emplace_back(n, v);
        return ":" + n;
    }

    // SQL text of a token range with the block's variables turned into binds.
    Generated generate(Range r, const std::string& prefix = "", const std::string& suffix = "") {
        // Source text between replaced tokens is copied verbatim from text_, so the spacing and
        // comments inside the range are kept.
        Generated g;
        g.sql = prefix;
        // An empty range gives just the prefix, with no map entry and no suffix.
        if (r.empty()) return g;
        // An identifier right after one of these words names a table or target, so it is never
        // replaced by a variable's value.
        std::set<std::string> skipAfter{"FROM", "JOIN", "INTO", "UPDATE", "TABLE"};
        bool insertColumns = false;
        // Offset in text_ up to which the source has already been copied into g.sql.
        size_t copiedTo = size_t(toks_[r.from].offset);
        // Ties the end of the prefix to the range's first token so that positions mapped by
        // toOriginal start there.
        g.map.emplace_back(int(g.sql.size()), int(copiedTo));
        for (size_t i = r.from; i < r.to; ++i) {
            const Token& t = toks_[i];
            const Token* prev = i > r.from ? &toks_[i - 1] : nullptr;
            if (t.kind == Tok::Op && t.text == "(") {
                // INSERT INTO t (columns): names there are columns, never variables
                if (prev && prev->kind == Tok::Ident && i >= r.from + 3 &&
                    toks_[i - 2].kind == Tok::Ident && toks_[i - 2].text == "INTO")
                    insertColumns = true;
                // Same test for a schema-qualified target: INTO owner . name (.
                if (prev && prev->kind == Tok::Ident && i >= r.from + 5 &&
                    toks_[i - 2].kind == Tok::Op && toks_[i - 2].text == "." &&
                    toks_[i - 4].kind == Tok::Ident && toks_[i - 4].text == "INTO")
                    insertColumns = true;
            }
            if (t.kind == Tok::Op && t.text == ")") insertColumns = false;
            std::string repl;
            // Replacements of name%ATTR and record.field consume three tokens; last marks the
            // final one so copying and the loop both skip past it.
            size_t last = i; // last token replaced
            // A name after a dot or a non-quoted keyword belongs to SQL, not to the block, so it
            // is left as text.
            const bool afterDot = prev && prev->kind == Tok::Op && prev->text == ".";
            const bool afterKeyword =
                prev && prev->kind == Tok::Ident && !prev->quoted && skipAfter.count(prev->text);
            // A :name bind must come from the outer binds; a missing one is error 1008 at that
            // token.
            if (t.kind == Tok::Bind) {
                auto it = outer_.find(t.text);
                if (it == outer_.end()) throw OraError(1008, "not all variables bound", t.offset);
                repl = bindFor(g, it->second);
            } else if (t.kind == Tok::Ident && !afterDot && !afterKeyword && !insertColumns) {
                // at() clamps lookahead past the end of the token list; the i + 2 < r.to tests
                // keep matches inside the range.
                const Token& n1 = at(i + 1);
                const Token& n2 = at(i + 2);
                if (n1.kind == Tok::Op && n1.text == "%" && n2.kind == Tok::Ident && i + 2 < r.to) {
                    // An unknown attribute gives an empty string, and the tokens then stay as
                    // written.
                    repl = attribute(g, t, n2);
                    if (!repl.empty()) last = i + 2;
                } else if (Var* v = findVar(t.text)) {
                    // record.field becomes one bind of the field's current value; a record named
                    // without a field gets no replacement.
                    if (v->record && n1.kind == Tok::Op && n1.text == "." &&
                        n2.kind == Tok::Ident && i + 2 < r.to) {
                        auto f = v->fields.find(n2.text);
                        if (f == v->fields.end())
                            compileError(i + 2,
                                         "PLS-00302: component '" + n2.text + "' must be declared");
                        repl = bindFor(g, f->second);
                        last = i + 2;
                    } else if (!v->record) {
                        repl = bindFor(g, v->value);
                        // Since booleans hold 1, 0 or NULL, "(:p = 1)" is true, false or unknown
                        // in SQL.
                        if (v->boolean) repl = "(" + repl + " = 1)";
                    }
                } else if (!t.quoted && (t.text == "TRUE" || t.text == "FALSE")) {
                    repl = t.text == "TRUE" ? "(1 = 1)" : "(1 = 0)";
                } else if (!t.quoted && t.text == "SQLCODE") {
                    // NO_DATA_FOUND reads +100, as in the SQL standard
                    const int code = handling_.empty() ? 0 : handling_.back().first;
                    // A handled ZERO_DIVIDE (1476) reads -1476, a user exception (stored as 1)
                    // reads -1, and outside any handler the value is 0.
                    repl = bindFor(g, Value(code == 1403 ? 100 : -code));
                } else if (!t.quoted && t.text == "SQLERRM" &&
                           !(n1.kind == Tok::Op && n1.text == "(")) {
                    repl = bindFor(g, handling_.empty()
                                          ? Value("ORA-0000: normal, successful completion")
                                          : Value(handling_.back().second));
                }
            }
            // Tokens that are not replaced stay in the uncopied stretch and go out with the next
            // gap or the tail.
            if (repl.empty()) continue;
            g.sql += text_.substr(copiedTo, size_t(t.offset) - copiedTo);
            // Map entries at both ends of the replacement keep error offsets after it aligned with
            // the original text.
            g.map.emplace_back(int(g.sql.size()), t.offset);
            g.sql += repl;
            // Moves past the last consumed token, so the three tokens of an attribute or record
            // field are never copied.
            copiedTo = size_t(toks_[last].offset + toks_[last].length);
            g.map.emplace_back(int(g.sql.size()), int(copiedTo));
            i = last;
        }
        // The tail copy stops at the end of the range's last token; text after the range is not
        // included.
        const Token& lastTok = toks_[r.to - 1];
        g.sql += text_.substr(copiedTo, size_t(lastTok.offset + lastTok.length) - copiedTo);
        g.sql += suffix;
        return g;
    }

    // cursor%FOUND, SQL%ROWCOUNT ...
    std::string attribute(Generated& g, const Token& name, const Token& attr) {
        // Returns the SQL to splice in place of name%attr, or an empty string to leave the tokens
        // unchanged.
        const std::string& a = attr.text;
        // SQL% is the implicit cursor, answered entirely from sqlRowCount_.
        if (!name.quoted && name.text == "SQL") {
            if (a == "ROWCOUNT") return bindFor(g, sqlRowCount_ ? Value(*sqlRowCount_) : Value());
            if (a == "FOUND" || a == "NOTFOUND") {
                // "(1 = NULL)" is SQL's unknown, so before any DML SQL%FOUND is NULL.
                if (!sqlRowCount_) return "(1 = NULL)";
                bool found = *sqlRowCount_ > 0;
                // Example: a rowcount of 0 makes FOUND "(1 = 0)" and NOTFOUND "(1 = 1)".
                return (found == (a == "FOUND")) ? "(1 = 1)" : "(1 = 0)";
            }
            // The implicit cursor always reads as closed.
            if (a == "ISOPEN") return "(1 = 0)";
            return {};
        }
        Cursor* c = findCursor(name.text);
        // A name that is no cursor yields no replacement, and the caller then skips the variable
        // lookup for it as well.
        if (!c) return {};
        // ISOPEN is the only attribute read without error on a closed cursor; the others raise
        // 1001.
        if (a == "ISOPEN") return c->open ? "(1 = 1)" : "(1 = 0)";
        if (!c->open) throw OraError(1001, "invalid cursor", name.offset);
        if (a == "ROWCOUNT") return bindFor(g, Value(std::int64_t(c->fetched)));
        if (a == "FOUND" || a == "NOTFOUND") {
            // Right after OPEN, before any FETCH, %FOUND reads NULL.
            if (c->fetched == 0 && c->next == 0 && !c->found && a == "FOUND") return "(1 = NULL)";
            return (c->found == (a == "FOUND")) ? "(1 = 1)" : "(1 = 0)";
        }
        return {};
    }

    // Errors from prepare or from binding are mapped back into the block text by rethrowMapped.
    std::unique_ptr<Statement> prepared(const Generated& g, int prefixLen) {
        std::unique_ptr<Statement> st;
        try {
            st = host_.prepare(g.sql);
            for (const auto& [n, v] : g.binds)
                st->bind(n, v);
        } catch (const OraError& e) {
            rethrowMapped(e, g, prefixLen);
        }
        return st;
    }
    [[noreturn]] void rethrowMapped(const OraError& e, const Generated& g, int prefixLen) {
        // A bare throw rethrows the exception being handled, so rethrowMapped must only be called
        // from inside a catch block; a UserException keeps its type and id this way.
        if (dynamic_cast<const UserException*>(&e)) throw;
        // An error with no offset points at the range's start. Offsets inside the prefix are
        // clamped to prefixLen: with "SELECT " (7), an error at 3 maps like 7, the first character
        // of the block's own text.
        int off = e.offset() < 0 ? (g.map.empty() ? -1 : g.map.front().second)
                                 : g.toOriginal(std::max(e.offset(), prefixLen));
        throw OraError(e.code(), e.text(), off);
    }

    // Runs SQL from the block; maps error offsets back into the block text.
    template <class F> void runSql(const Generated& g, int prefixLen, F&& withResult) {
        // withResult runs inside the try, so errors raised while fetching, including a cancel, are
        // mapped as well.
        auto st = prepared(g, prefixLen);
        try {
            st->execute();
            withResult(*st);
        } catch (const OraError& e) {
            rethrowMapped(e, g, prefixLen);
        }
    }

    // Evaluates an expression as "SELECT expr FROM DUAL" and returns the first column of the first
    // row, or NULL when there is no row. Example: x + 1 with x = 4 returns 5; prefixLen 7 is the
    // length of "SELECT ".
    Value evaluate(Range r) {
        Generated g = generate(r, "SELECT ", " FROM DUAL");
        Value out;
        runSql(g, 7, [&](Statement& st) {
            if (st.fetch()) out = st.value(0);
        });
        return out;
    }
    // true, false, or unknown (NULL)
    std::optional<bool> condition(Range r) {
        // The inner SQL appears twice in the CASE, and each bind name is used in both copies, but
        // binds are listed only once.
        Generated inner = generate(r);
        Generated g = inner;
        const std::string pre = "SELECT CASE WHEN (";
        // compared with 1 and 0 so that SQL accepts a boolean variable or NULL as the condition
        g.sql = pre + inner.sql + ") = 1 THEN 1 WHEN (" + inner.sql + ") = 0 THEN 0 END FROM DUAL";
        // Shifts the map by the CASE prefix so offsets in the first copy map back; the second copy
        // is not in the map.
        for (auto& m : g.map)
            m.first += int(pre.size());
        Value out;
        runSql(g, int(pre.size()), [&](Statement& st) {
            if (st.fetch()) out = st.value(0);
        });
        // Example: "x > 3" with x NULL matches neither WHEN, the CASE gives NULL, and the result
        // is unknown.
        if (out.isNull()) return std::nullopt;
        return out == Value(1);
    }

    // Order matters: empty-to-NULL, conversion by class, integer rounding, then length or NOT NULL
    // checks; the value is stored only at the end, so a failed assignment leaves the old value.
    void assign(Var& v, Value value, int offset) {
        if (v.constant)
            throw OraError(6550,
                           "PLS-00363: expression '" + v.name +
                               "' cannot be used as an assignment target",
                           offset);
        // An empty string counts as NULL, so '' assigned to a NOT NULL variable fails.
        if (auto* s = std::get_if<std::string>(&value.v); s && s->empty()) value = Value();
        if (!value.isNull()) {
            if (v.cls == 'N' && !std::holds_alternative<std::int64_t>(value.v) &&
                !std::holds_alternative<double>(value.v)) {
                // Conversion runs as SQL through convert; any failure there becomes 6502 with this
                // text.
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
                // After the 'S' conversion above the value is a string, so std::get cannot fail
                // here.
                const auto& s = std::get<std::string>(value.v);
                int chars = 0;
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
    // Runs fn(:V) against DUAL; a missing row gives NULL, and every error except a cancel becomes
    // 6502 at offset with the given text.
    Value convert(const std::string& fn, const Value& value, int offset, const std::string& err) {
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

    // Resolves a plain scalar INTO target. Any dotted name, any record and any boolean is a
    // compile error here, so callers handle record.field themselves first.
    Var& target(const std::string& name, size_t tok) {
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
            // Only when the single target is a record do the columns become its fields; a single
            // scalar target falls through to the ordinary path.
            if (Var* v = findVar(into[0]); v && v->record) {
                for (size_t i = 0; i < row.size(); ++i)
                    v->fields[columns[i]] = row[i];
                return;
            }
        }
        // The count of targets must equal the count of columns; either mismatch is PLS-00394.
        if (into.size() != row.size())
            compileError(tok, into.size() < row.size()
                                  ? "PLS-00394: wrong number of values in the INTO list of a "
                                    "FETCH statement"
                                  : "PLS-00394: wrong number of values in the INTO list of a "
                                    "FETCH statement");
        for (size_t i = 0; i < into.size(); ++i) {
            const std::string& n = into[i];
            if (auto dot = n.find('.'); dot != std::string::npos) {
                Var* v = findVar(n.substr(0, dot));
                if (!v || !v->record)
                    compileError(tok, "PLS-00201: identifier '" + n + "' must be declared");
                // A record.field target takes the column value as is, without the conversions
                // assign applies.
                v->fields[n.substr(dot + 1)] = row[i];
                continue;
            }
            // Scalar targets go through assign, so type conversion, length and NOT NULL checks
            // apply.
            assign(target(n, tok), row[i], toks_[tok].offset);
        }
    }

    // The handler runs in the catch, before Pop fires, so handlers still see the block's
    // declarations; errors raised in declare reach this same block's handlers.
    void runBlock(const Block& b) {
        scopes_.emplace_back();
        struct Pop {
            std::vector<Scope>& s;
            ~Pop() { s.pop_back(); }
        } pop{scopes_};
        try {
            declare(b);
            runList(b.body);
        } catch (const OraError& e) {
            // An error no handler takes goes on to the enclosing block's handlers.
            if (!handle(b, e)) throw;
        }
    }

    // Declarations are processed in order, so an initializer can read variables declared before
    // it.
    void declare(const Block& b) {
        for (const auto& d : b.decls) {
            Scope& s = scopes_.back();
            if (d.isException) {
                // A fresh user id per declaration, so the same name in two blocks gives two
                // distinct exceptions.
                s.exceptions[d.name] = nextExceptionId_++;
                continue;
            }
            if (d.isCursor) {
                // Only the query range is stored; the query runs at each OPEN or cursor FOR loop.
                Cursor c;
                c.name = d.name;
                c.query = d.init;
                cursors_.push_back(std::move(c));
                s.cursors[d.name] = cursors_.size() - 1;
                continue;
            }
            Var v;
            v.name = d.name;
            v.boolean = d.boolean;
            v.integer = d.integer;
            v.record = d.rowtype;
            v.cls = d.cls;
            v.maxLen = d.maxLen;
            vars_.push_back(v);
            // The reference stays valid while evaluate runs because vars_ is a deque.
            Var& nv = vars_.back();
            if (!d.init.empty()) {
                if (d.boolean) {
                    // Boolean initializers are evaluated as conditions and stored as 1, 0 or NULL.
                    auto c = condition(d.init);
                    nv.value = c ? Value(*c ? 1 : 0) : Value();
                } else {
                    assign(nv, evaluate(d.init), toks_[d.tok].offset);
                }
            }
            // A NOT NULL variable without an initializer, or whose initializer gives NULL, fails
            // here.
            if (d.notNull && nv.value.isNull())
                throw OraError(6502, "PL/SQL: numeric or value error", toks_[d.tok].offset);
            // constant and notNull are set only after the initial assignment, so assign does not
            // reject the initializer of a constant.
            nv.constant = d.constant;
            nv.notNull = d.notNull;
            // The name becomes visible only now, so an initializer that names the variable itself
            // finds an outer one or nothing.
            s.vars[d.name] = vars_.size() - 1;
        }
        // The name must be declared in this same block; its user id is replaced by the negated
        // code.
        for (const auto& [name, code] : b.pragmas) {
            if (!scopes_.back().exceptions.count(name))
                throw OraError(6550, "PLS-00109: unknown exception name '" + name +
                                         "' in PRAGMA EXCEPTION_INIT");
            scopes_.back().exceptions[name] = -std::abs(code);
        }
    }

    // The handler that catches e, if any, runs here.
    bool handle(const Block& b, const OraError& e) {
        // a cancel is never caught, and compile errors stop the block before it runs
        if (e.code() == 1013 || e.code() == 6550) return false;
        // User exceptions are recognized by dynamic type, since they all share code 6510.
        const auto* user = dynamic_cast<const UserException*>(&e);
        // Handlers are tried in order and the first that matches runs; names inside a handler are
        // checked until one matches.
        for (const auto& h : b.handlers) {
            bool match = false;
            for (const auto& n : h.names) {
                if (n == "OTHERS") {
                    match = true;
                } else if (auto ex = findException(n)) {
                    // A positive id matches only the same user exception; a negative value matches
                    // a non-user error with that code.
                    match = (*ex > 0 && user && user->id == *ex) ||
                            (*ex < 0 && !user && e.code() == -*ex);
                } else if (auto p = predefined().find(n); p != predefined().end()) {
                    match = !user && e.code() == p->second;
                } else {
                    // An unknown name is reported only when an error reaches this handler list and
                    // the earlier names in it did not match.
                    throw OraError(6550, "PLS-00201: identifier '" + n + "' must be declared",
                                   e.offset());
                }
                if (match) break;
            }
            if (!match) continue;
            // Pushes the code and message that SQLCODE and SQLERRM read; a user exception is
            // recorded with code 1.
            handling_.emplace_back(user ? 1 : e.code(), formatError(e.code(), e.text()));
            if (user) handling_.back().second = "User-Defined Exception";
            // Restores handling_ and rethrowing_ even when the handler body raises.
            struct Pop {
                std::vector<std::pair<int, std::string>>& h;
                const OraError*& current;
                const OraError* saved;
                ~Pop() {
                    h.pop_back();
                    current = saved;
                }
            } pop{handling_, rethrowing_, rethrowing_};
            // e lives in runBlock's catch frame, which stays on the stack while the handler body
            // runs, so the pointer stays valid for bare RAISE.
            rethrowing_ = &e;
            runList(h.body);
            return true;
        }
        return false;
    }
    // Null outside any handler; inside nested handlers it points at the innermost handled error.
    const OraError* rethrowing_ = nullptr;

    void runList(const std::vector<NodePtr>& list) {
        for (const auto& n : list)
            run(*n);
    }

    // EXIT with no label or this loop's label ends the loop; a matching CONTINUE ends only this
    // pass; signals for other labels propagate outward.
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
            while (true) {
                checkCancel();
                // The WHILE condition is checked before every pass; NULL counts as false.
                if (n.kind == NK::While && !whileHolds(n)) return;
                if (!loopStep(n)) return;
            }
        case NK::ForRange:
            return runForRange(n);
        case NK::ForQuery:
            return runForQuery(n);
        case NK::Exit:
        case NK::Continue:
            // EXIT WHEN or CONTINUE WHEN with a false or NULL condition does nothing.
            if (!n.a.empty() && !holds(n.a)) return;
            if (n.kind == NK::Exit) throw ExitSignal{n.name};
            throw ContinueSignal{n.name};
        case NK::Return:
            throw ReturnSignal{};
        case NK::Sql:
            return runSqlStatement(n);
        case NK::SelectInto:
            return runSelectInto(n);
        case NK::Exec:
            return runExecuteImmediate(n);
        case NK::RaiseApp:
            // raiseApplicationError and raise never return, so these cases cannot fall through.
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

    // Unknown (NULL) counts as false.
    [[gnu::noinline]] bool holds(Range r) {
        auto c = condition(r);
        return c && *c;
    }
    [[gnu::noinline]] bool whileHolds(const Node& n) { return holds(n.a); }

    // Branch conditions are tested in order and the first true one wins; with none true the ELSE
    // body runs, which may be empty.
    [[gnu::noinline]] const std::vector<NodePtr>& chooseBranch(const Node& n) {
        for (const auto& [cond, body] : n.branches)
            if (holds(cond)) return body;
        return n.body;
    }

    // A record field gets the evaluated value directly, without the conversions or checks of
    // assign.
    [[gnu::noinline]] void runAssign(const Node& n) {
        const int off = toks_[n.tok].offset;
        if (auto dot = n.name.find('.'); dot != std::string::npos) {
            Var* v = findVar(n.name.substr(0, dot));
            if (!v || !v->record)
                compileError(n.tok, "PLS-00201: identifier '" + n.name + "' must be declared");
            v->fields[n.name.substr(dot + 1)] = evaluate(n.a);
            return;
        }
        Var* v = findVar(n.name);
        if (!v) compileError(n.tok, "PLS-00201: identifier '" + n.name + "' must be declared");
        if (v->boolean) {
            // Booleans bypass assign, so the constant check is repeated here.
            if (v->constant)
                throw OraError(6550,
                               "PLS-00363: expression '" + v->name +
                                   "' cannot be used as an assignment target",
                               off);
            auto c = condition(n.a);
            v->value = c ? Value(*c ? 1 : 0) : Value();
            return;
        }
        assign(*v, evaluate(n.a), off);
    }

    [[gnu::noinline]] void runForRange(const Node& n) {
        const int off = toks_[n.tok].offset;
        // Both bounds are evaluated once, before the first pass; changes in the body do not move
        // them.
        Value lo = evaluate(n.a), hi = evaluate(n.b);
        auto toInt = [&](const Value& v) -> std::int64_t {
            if (auto* i = std::get_if<std::int64_t>(&v.v)) return *i;
            if (auto* d = std::get_if<double>(&v.v)) return std::int64_t(std::llround(*d));
            // NULL or non-numeric bounds raise 6502; doubles round to the nearest integer.
            throw OraError(6502, "PL/SQL: numeric or value error", off);
        };
        const std::int64_t a = toInt(lo), b = toInt(hi);
        // The index lives in its own scope, shadowing any outer variable with that name until the
        // loop ends.
        scopes_.emplace_back();
        struct Pop {
            std::vector<Scope>& s;
            ~Pop() { s.pop_back(); }
        } pop{scopes_};
        Var v;
        v.name = n.name;
        v.cls = 'N';
        vars_.push_back(v);
        scopes_.back().vars[n.name] = vars_.size() - 1;
        const size_t idx = vars_.size() - 1;
        // Example: 1..3 gives 1, 2, 3, REVERSE gives 3, 2, 1, and a low bound above the high bound
        // runs no pass.
        for (std::int64_t i = n.reverse ? b : a; n.reverse ? i >= a : i <= b;
             n.reverse ? --i : ++i) {
            checkCancel();
            vars_[idx].value = Value(i);
            // Marked constant so assignments to the index in the body fail with PLS-00363; the
            // index is reached by position because vars_ may grow during the body.
            vars_[idx].constant = true; // the loop index cannot be assigned
            if (!loopStep(n)) return;
        }
    }

    [[gnu::noinline]] void runForQuery(const Node& n) {
        std::vector<std::string> cols;
        std::vector<std::vector<Value>> rows;
        Range q = n.a;
        // When the loop names a cursor, its stored query runs here; that cursor's own open state
        // is not touched.
        if (!n.into.empty()) {
            Cursor* c = findCursor(n.into[0]);
            if (!c)
                compileError(n.tok, "PLS-00201: identifier '" + n.into[0] + "' must be declared");
            q = c->query;
        }
        // All rows are read before the body runs, so changes the body makes to the tables do not
        // affect this loop.
        query(q, cols, rows);
        scopes_.emplace_back();
        struct Pop {
            std::vector<Scope>& s;
            ~Pop() { s.pop_back(); }
        } pop{scopes_};
        Var v;
        v.name = n.name;
        // The loop record is refilled field by field from each row's columns.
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

    // Only DML updates sqlRowCount_; any other statement leaves the previous count.
    [[gnu::noinline]] void runSqlStatement(const Node& n) {
        Generated g = generate(n.a);
        runSql(g, 0, [&](Statement& st) {
            const auto k = st.kind();
            if (k == StatementKind::Insert || k == StatementKind::Update ||
                k == StatementKind::Delete || k == StatementKind::Merge)
                sqlRowCount_ = st.rowsAffected();
        });
    }

    // The node holds the query in two ranges, before and after the INTO list; they are joined with
    // one space.
    [[gnu::noinline]] void runSelectInto(const Node& n) {
        const int off = toks_[n.tok].offset;
        // the query without its INTO list
        Generated head = generate(n.a);
        Generated tail = generate(n.b);
        Generated g;
        g.sql = head.sql + " " + tail.sql;
        g.binds = head.binds;
        g.binds.insert(g.binds.end(), tail.binds.begin(), tail.binds.end());
        g.map = head.map;
        // Tail offsets shift by the head's length plus the space: a head "SELECT a" (8) moves them
        // by 9.
        for (auto [gen, o] : tail.map)
            g.map.emplace_back(gen + int(head.sql.size()) + 1, o);
        std::vector<Value> row;
        std::vector<std::string> names;
        int rows = 0;
        runSql(g, 0, [&](Statement& st) {
            for (const auto& c : st.columns())
                names.push_back(c.name);
            // At most two rows are fetched, enough to tell one row from too many.
            if (!st.fetch()) return;
            rows = 1;
            for (size_t k = 0; k < st.columns().size(); ++k)
                row.push_back(st.value(int(k)));
            if (st.fetch()) rows = 2;
        });
        // No row is 1403 and more than one is 1422, both at the statement; SQL%ROWCOUNT becomes 1
        // only on exactly one row.
        if (rows == 0) throw OraError(1403, "no data found", off);
        if (rows > 1)
            throw OraError(1422, "exact fetch returns more than requested number of rows", off);
        sqlRowCount_ = 1;
        // Column names are passed so that INTO a record fills its fields by name.
        storeInto(n.into, row, n.tok, names);
    }

    [[gnu::noinline]] void runExecuteImmediate(const Node& n) {
        const int off = toks_[n.tok].offset;
        // The dynamic text is an expression evaluated at run time, not generated from tokens.
        Value textV = evaluate(n.a);
        auto* sql = std::get_if<std::string>(&textV.v);
        // NULL or empty text is error 900 at the expression.
        if (!sql || sql->empty())
            throw OraError(900, "invalid SQL statement", toks_[n.a.from].offset);
        const std::string& stmtText = *sql;
        std::vector<Value> args;
        for (const auto& r : n.list)
            args.push_back(evaluate(r));
        std::unique_ptr<Statement> st;
        try {
            st = host_.prepare(stmtText);
            // USING values bind by position from 1, and their count must equal the statement's
            // parameter count exactly.
            const size_t want = st->parameterNames().size();
            if (args.size() < want) throw OraError(1008, "not all variables bound");
            if (args.size() > want) throw OraError(1006, "bind variable does not exist");
            for (size_t k = 0; k < args.size(); ++k)
                st->bind(int(k) + 1, args[k]);
            st->execute();
        } catch (const OraError& e) {
            // errors inside the dynamic text point at EXECUTE IMMEDIATE
            throw OraError(e.code(), e.text(), off);
        }
        // Only DML updates sqlRowCount_, as with static SQL.
        const auto k = st->kind();
        if (k == StatementKind::Insert || k == StatementKind::Update ||
            k == StatementKind::Delete || k == StatementKind::Merge)
            sqlRowCount_ = st->rowsAffected();
        if (!n.into.empty()) {
            // INTO is allowed only when the dynamic text is a query.
            if (k != StatementKind::Select) compileError(n.tok, "PLS-00103: INTO");
            std::vector<Value> row;
            std::vector<std::string> names;
            for (const auto& c : st->columns())
                names.push_back(c.name);
            // Exactly one row is required, as in SELECT INTO.
            if (!st->fetch()) throw OraError(1403, "no data found", off);
            for (size_t c = 0; c < st->columns().size(); ++c)
                row.push_back(st->value(int(c)));
            if (st->fetch())
                throw OraError(1422, "exact fetch returns more than requested number of rows", off);
            storeInto(n.into, row, n.tok, names);
        }
    }

    [[noreturn, gnu::noinline]] void raiseApplicationError(const Node& n) {
        const int off = toks_[n.tok].offset;
        // Both arguments are evaluated as SQL expressions, the code first.
        Value code = evaluate(n.list[0]);
        Value msg = evaluate(n.list[1]);
        std::int64_t c = 0;
        if (auto* i = std::get_if<std::int64_t>(&code.v))
            c = *i;
        else if (auto* d = std::get_if<double>(&code.v))
            c = std::int64_t(*d);
        else
            throw OraError(6502, "PL/SQL: numeric or value error", off);
        // Only -20999 to -20000 is allowed; anything else is error 21000.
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
        // The message is cut to 2048 bytes.
        if (text.size() > 2048) text.resize(2048);
        // The positive code is thrown, so -20001 becomes error 20001 and SQLCODE reads -20001.
        throw OraError(int(-c), text, off);
    }

    [[noreturn, gnu::noinline]] void raise(const Node& n) {
        const int off = toks_[n.tok].offset;
        // A bare RAISE re-throws the innermost handled error, keeping its code, text, offset and,
        // for user exceptions, its id.
        if (n.name.empty()) {
            if (!rethrowing_ || handling_.empty())
                compileError(n.tok, "PLS-00367: a RAISE statement with no exception name "
                                    "must be inside an exception handler");
            if (auto* u = dynamic_cast<const UserException*>(rethrowing_))
                throw UserException(u->id, u->offset());
            throw OraError(rethrowing_->code(), rethrowing_->text(), rethrowing_->offset());
        }
        // Declared names are looked up first, so a local declaration shadows a predefined name.
        if (auto ex = findException(n.name)) {
            if (*ex > 0) throw UserException(*ex, off);
            throw OraError(-*ex, "", off);
        }
        if (auto p = predefined().find(n.name); p != predefined().end()) {
            // Message texts for some predefined codes; codes not listed get empty text.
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

    // PUT adds to the pending line, PUT_LINE adds and ends it, and NEW_LINE ends it, pushing an
    // empty line if nothing is pending.
    [[gnu::noinline]] void runOutput(const Node& n) {
        const int off = toks_[n.tok].offset;
        if (n.kind == NK::NewLine) {
            output_.push_back(partial_);
            partial_.clear();
            return;
        }
        Value v = evaluate(n.list[0]);
        std::string s;
        if (auto* t = std::get_if<std::string>(&v.v))
            s = *t;
        else if (!v.isNull())
            s = std::get<std::string>(convert("TO_CHAR", v, off, "").v);
        // The 32767-byte limit is checked for this piece alone.
        if (s.size() > 32767)
            throw OraError(20000, "ORU-10028: line length overflow, limit of 32767 bytes per line",
                           off);
        partial_ += s;
        if (n.kind == NK::PutLine) {
            output_.push_back(partial_);
            partial_.clear();
        }
    }

    // Every action needs a declared cursor. OPEN buffers all rows; FETCH and CLOSE on a closed
    // cursor raise 1001.
    [[gnu::noinline]] void runCursor(const Node& n) {
        const int off = toks_[n.tok].offset;
        Cursor* c = findCursor(n.name);
        if (!c) compileError(n.tok, "PLS-00201: identifier '" + n.name + "' must be declared");
        if (n.kind == NK::Open) {
            // Opening an open cursor is 6511; reopening after CLOSE runs the query afresh and
            // resets all counters.
            if (c->open) throw OraError(6511, "PL/SQL: cursor already open", off);
            c->rows.clear();
            query(c->query, c->columns, c->rows);
            c->open = true;
            c->next = 0;
            c->fetched = 0;
            c->found = false;
            return;
        }
        if (!c->open) throw OraError(1001, "invalid cursor", off);
        if (n.kind == NK::Close) {
            c->open = false;
            // Columns stay after CLOSE; only the buffered rows go.
            c->rows.clear();
            return;
        }
        // FETCH past the last row sets found to false and leaves the INTO targets unchanged.
        if (c->next >= c->rows.size()) {
            c->found = false;
            return;
        }
        c->found = true;
        ++c->fetched;
        // The row is stored after the counters move, so %ROWCOUNT has already counted it when the
        // INTO targets are filled.
        storeInto(n.into, c->rows[c->next++], n.tok, c->columns);
    }

    // All rows of a query, read before the loop body runs (the body may change the tables).
    void query(Range q, std::vector<std::string>& cols, std::vector<std::vector<Value>>& rows) {
        // Rows are appended to the caller's vector, so callers that reuse one clear it first, as
        // OPEN does.
        Generated g = generate(q);
        bool notQuery = false;
        runSql(g, 0, [&](Statement& st) {
            if (st.kind() != StatementKind::Select) {
                notQuery = true;
                return;
            }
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
        });
        // A range that is not a query is reported as PLS-00103 at its first token.
        if (notQuery)
            compileError(q.from,
                         "PLS-00103: Encountered the symbol \"" + toks_[q.from].text + "\"");
    }

    // Any index past the end returns the last token, so lookahead never leaves the list.
    const Token& at(size_t i) const { return toks_[std::min(i, toks_.size() - 1)]; }
};

} // namespace

// Distinct bind names in order of first use: ":a, :b, :a" gives a, b.
std::vector<std::string> blockBindNames(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& t : tokenize(text))
        if (t.kind == Tok::Bind && std::find(out.begin(), out.end(), t.text) == out.end())
            out.push_back(t.text);
    return out;
}

// Tokenizes, parses and runs one block; output lines go into output.
void runBlock(const std::string& text, const std::map<std::string, Value>& binds,
              const BlockHost& host, std::vector<std::string>& output) {
    const auto toks = tokenize(text);
    auto block = parseBlock(text, toks);
    Interpreter in(text, toks, binds, host, output);
    try {
        in.run(*block);
    } catch (const OraError& e) {
        // as the server reports an unhandled exception: the error and where it came from
        if (e.code() == 6550 || e.code() == 1013) throw;
        std::string where = "ORA-06512: at line " + std::to_string(lineOf(text, e.offset()));
        std::string msg = e.text();
        if (e.code() == 6510 && msg.empty()) msg = "PL/SQL: unhandled user-defined exception";
        throw OraError(e.code(), msg + "\n" + where, e.offset());
    }
}

} // namespace orv::engine
