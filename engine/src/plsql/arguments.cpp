#include "plsql/arguments.h"

#include "front/lexer.h"
#include "orv/engine/engine.h"

#include <map>

namespace orv::engine {

namespace {

struct TypeNames {
    std::optional<std::string> dataType;
    std::optional<std::string> plsType;
};

// DATA_TYPE and PLS_TYPE of a declared type: built-in names map the server's way, %TYPE
// is left open (its column may change), anything else is shown by its name.
TypeNames typeNames(const std::vector<Token>& t) {
    if (t.empty()) return {};
    for (size_t i = 0; i + 1 < t.size(); ++i)
        if (t[i].text == "%") {
            if (t[i + 1].text == "ROWTYPE") return {"PL/SQL RECORD", std::nullopt};
            return {};
        }
    std::string w = t[0].text;
    if (t.size() > 1 && t[1].kind == Tok::Ident && !t[0].quoted) {
        const std::string two = w + " " + t[1].text;
        if (two == "LONG RAW" || two == "DOUBLE PRECISION") w = two;
    }
    static const std::map<std::string, TypeNames> known = {
        {"VARCHAR2", {"VARCHAR2", "VARCHAR2"}},
        {"VARCHAR", {"VARCHAR2", "VARCHAR2"}},
        {"STRING", {"VARCHAR2", "VARCHAR2"}},
        {"NVARCHAR2", {"NVARCHAR2", "NVARCHAR2"}},
        {"CHAR", {"CHAR", "CHAR"}},
        {"NCHAR", {"NCHAR", "NCHAR"}},
        {"NUMBER", {"NUMBER", "NUMBER"}},
        {"NUMERIC", {"NUMBER", "NUMBER"}},
        {"DECIMAL", {"NUMBER", "NUMBER"}},
        {"DEC", {"NUMBER", "NUMBER"}},
        {"INTEGER", {"NUMBER", "INTEGER"}},
        {"INT", {"NUMBER", "INTEGER"}},
        {"SMALLINT", {"NUMBER", "INTEGER"}},
        {"FLOAT", {"FLOAT", "FLOAT"}},
        {"REAL", {"FLOAT", "FLOAT"}},
        {"DOUBLE PRECISION", {"FLOAT", "FLOAT"}},
        {"PLS_INTEGER", {"PL/SQL PLS INTEGER", "PLS_INTEGER"}},
        {"BINARY_INTEGER", {"BINARY_INTEGER", "BINARY_INTEGER"}},
        {"NATURAL", {"BINARY_INTEGER", "NATURAL"}},
        {"NATURALN", {"BINARY_INTEGER", "NATURALN"}},
        {"POSITIVE", {"BINARY_INTEGER", "POSITIVE"}},
        {"POSITIVEN", {"BINARY_INTEGER", "POSITIVEN"}},
        {"SIGNTYPE", {"BINARY_INTEGER", "SIGNTYPE"}},
        {"BOOLEAN", {"PL/SQL BOOLEAN", "BOOLEAN"}},
        {"DATE", {"DATE", "DATE"}},
        {"TIMESTAMP", {"TIMESTAMP", "TIMESTAMP"}},
        {"CLOB", {"CLOB", "CLOB"}},
        {"NCLOB", {"NCLOB", "NCLOB"}},
        {"BLOB", {"BLOB", "BLOB"}},
        {"RAW", {"RAW", "RAW"}},
        {"LONG", {"LONG", "LONG"}},
        {"LONG RAW", {"LONG RAW", "LONG RAW"}},
        {"ROWID", {"ROWID", "ROWID"}},
        {"SYS_REFCURSOR", {"REF CURSOR", std::nullopt}},
    };
    auto it = t.size() == 1 || w.find(' ') != std::string::npos || w == "TIMESTAMP" ? known.find(w)
                                                                                    : known.end();
    if (it != known.end()) return it->second;
    std::string name;
    for (const auto& x : t)
        name += x.text;
    return {name, std::nullopt};
}

// The body may hold text the SQL lexer refuses; the header comes first, so the tokens before
// such a place are enough.
std::vector<Token> tokens(const std::string& src) {
    try {
        return tokenize(src);
    } catch (const OraError& e) {
        if (e.offset() <= 0 || size_t(e.offset()) >= src.size()) return {};
        try {
            return tokenize(src.substr(0, size_t(e.offset())));
        } catch (const OraError&) {
            return {};
        }
    }
}

class HeaderReader {
public:
    HeaderReader(const std::string& src) : src_(src), t_(tokens(src)) {}

    std::vector<CodeArgument> read(const std::string& type) {
        if (type == "PROCEDURE" || type == "FUNCTION") {
            if (!isWord(type)) return {};
            ++i_;
            subprogram(type, {});
        } else if (type == "PACKAGE") {
            package();
        }
        return std::move(out_);
    }

private:
    const Token& at(size_t k = 0) const {
        static const Token end;
        return i_ + k < t_.size() ? t_[i_ + k] : end;
    }
    bool isWord(const char* w, size_t k = 0) const {
        return at(k).kind == Tok::Ident && !at(k).quoted && at(k).text == w;
    }
    bool isWord(const std::string& w, size_t k = 0) const { return isWord(w.c_str(), k); }
    bool isOp(const char* o, size_t k = 0) const {
        return at(k).kind == Tok::Op && at(k).text == o;
    }
    bool done() const { return at().kind == Tok::End; }

    // the unit's name, dotted or not; returns its last part
    std::string name() {
        std::string n = at().text;
        ++i_;
        while (isOp(".") && at(1).kind == Tok::Ident) {
            n = at(1).text;
            i_ += 2;
        }
        return n;
    }

    // tokens of a type up to the end of the parameter (",", ")" at depth 0, DEFAULT, :=)
    std::vector<Token> typeTokens(bool inList) {
        std::vector<Token> ty;
        int depth = 0;
        while (!done()) {
            if (depth == 0 && (isOp(",") || isOp(")") || isOp(";") || isOp(":=") ||
                               isWord("DEFAULT") || isWord("IS") || isWord("AS") ||
                               (!inList && (isWord("DETERMINISTIC") || isWord("PIPELINED") ||
                                            isWord("PARALLEL_ENABLE") || isWord("RESULT_CACHE") ||
                                            isWord("AUTHID")))))
                break;
            if (depth == 0 && isWord("NOT") && isWord("NULL", 1)) {
                i_ += 2;
                continue;
            }
            if (isOp("(")) ++depth;
            if (isOp(")")) --depth;
            // sizes belong to the declaration, not to the type's name
            if (depth == 0 && !isOp(")")) ty.push_back(at());
            ++i_;
        }
        return ty;
    }

    void subprogram(const std::string& kind, std::optional<int> overload) {
        const std::string sub = name();
        const size_t first = out_.size();
        int seq = 0;
        if (isOp("(")) {
            ++i_;
            int pos = 0;
            while (!done() && !isOp(")")) {
                CodeArgument a;
                a.subprogram = sub;
                a.overload = overload;
                a.position = ++pos;
                a.name = at().text;
                ++i_;
                if (isWord("IN") && isWord("OUT", 1)) {
                    a.inOut = "IN/OUT";
                    i_ += 2;
                } else if (isWord("IN")) {
                    ++i_;
                } else if (isWord("OUT")) {
                    a.inOut = "OUT";
                    ++i_;
                }
                if (isWord("NOCOPY")) ++i_;
                TypeNames tn = typeNames(typeTokens(true));
                a.dataType = tn.dataType;
                a.plsType = tn.plsType;
                if (isWord("DEFAULT") || isOp(":=")) {
                    ++i_;
                    const int b = at().offset;
                    int depth = 0, e = b;
                    while (!done() && !(depth == 0 && (isOp(",") || isOp(")")))) {
                        if (isOp("(")) ++depth;
                        if (isOp(")")) --depth;
                        e = at().offset + at().length;
                        ++i_;
                    }
                    a.defaultValue = src_.substr(size_t(b), size_t(e - b));
                }
                out_.push_back(std::move(a));
                if (isOp(",")) ++i_;
            }
            if (isOp(")")) ++i_;
        }
        if (kind == "FUNCTION" && isWord("RETURN")) {
            ++i_;
            CodeArgument r;
            r.subprogram = sub;
            r.overload = overload;
            r.position = 0;
            r.inOut = "OUT";
            TypeNames tn = typeNames(typeTokens(false));
            r.dataType = tn.dataType;
            r.plsType = tn.plsType;
            out_.insert(out_.begin() + long(first), std::move(r));
        } else if (out_.size() == first) {
            // a procedure without arguments still has its one row
            CodeArgument a;
            a.subprogram = sub;
            a.overload = overload;
            a.position = 1;
            out_.push_back(std::move(a));
            seq = -1;
        }
        for (size_t k = first; k < out_.size(); ++k)
            out_[k].sequence = seq < 0 ? 0 : ++seq;
    }

    void package() {
        if (!isWord("PACKAGE")) return;
        ++i_;
        name();
        while (!done() && !isWord("IS") && !isWord("AS"))
            ++i_;
        if (done()) return;
        ++i_;
        // members: only procedures and functions have arguments; everything else is skipped
        // to its ';' (nested parentheses and END of record types included)
        std::vector<size_t> starts;
        while (!done()) {
            if (isWord("END") && (isOp(";", 1) || (at(1).kind == Tok::Ident && isOp(";", 2)) ||
                                  at(1).kind == Tok::End))
                break;
            if (isWord("PROCEDURE") || isWord("FUNCTION")) {
                const std::string kind = at().text;
                ++i_;
                starts.push_back(out_.size());
                subprogram(kind, std::nullopt);
            }
            int depth = 0;
            while (!done() && !(depth == 0 && isOp(";"))) {
                if (isOp("(")) ++depth;
                if (isOp(")")) --depth;
                ++i_;
            }
            if (isOp(";")) ++i_;
        }
        // members sharing a name are numbered in the order they are declared
        std::map<std::string, int> count;
        for (size_t s : starts)
            if (s < out_.size()) ++count[out_[s].subprogram];
        std::map<std::string, int> seen;
        for (size_t k = 0; k < starts.size(); ++k) {
            const size_t b = starts[k];
            const size_t e = k + 1 < starts.size() ? starts[k + 1] : out_.size();
            if (b >= out_.size() || count[out_[b].subprogram] < 2) continue;
            const int n = ++seen[out_[b].subprogram];
            for (size_t j = b; j < e; ++j)
                out_[j].overload = n;
        }
    }

    const std::string& src_;
    std::vector<Token> t_;
    size_t i_ = 0;
    std::vector<CodeArgument> out_;
};

} // namespace

std::vector<CodeArgument> codeArguments(const std::string& type, const std::string& source) {
    try {
        return HeaderReader(source).read(type);
    } catch (const OraError&) {
        return {};
    }
}

} // namespace orv::engine
