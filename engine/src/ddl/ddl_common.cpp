// Pieces shared by the DDL of several object families.
#include "ddl/ddl_common.h"
#include "catalog/segments.h"
#include "exec/temptables.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "runtime/values.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace orv::engine {

std::string affinity(const std::string& type) {
    // Only the kind that Compiler::typeOf gives matters here. Dates, timestamps and character
    // types all fall through to TEXT.
    VType t = Compiler::typeOf(type);
    if (t == VType::Number) return "NUMERIC";
    if (t == VType::Blob || t == VType::IntervalYM || t == VType::IntervalDS) return "BLOB";
    return "TEXT";
}

std::string joinCols(const std::vector<std::string>& c) {
    std::string s;
    for (size_t i = 0; i < c.size(); ++i)
        s += (i ? "," : "") + c[i];
    return s;
}

// The columns of a view from its compiled query, named by the view's own list if it has one.
std::vector<ColumnRow> viewColumns(const Compiled& c, const std::vector<std::string>& names,
                                   const ast::Select& sel, int off) {
    // A column list must match the query's column count exactly; without a list, the query's own
    // names are used.
    if (!names.empty() && names.size() != c.columns.size())
        throw OraError(1730, "invalid number of column names specified", off);
    std::vector<ColumnRow> cols;
    for (size_t i = 0; i < c.columns.size(); ++i) {
        const Column& m = c.columns[i].meta;
        ColumnRow r;
        r.colNo = int(i) + 1;
        r.name = names.empty() ? m.name : names[i];
        // A name counts as usable only if it is non-empty and every byte is a letter, digit, _, $,
        // #, space or a byte of 0x80 or above. For example, an unaliased SAL*2 contains '*' and
        // gets ORA-00998 at that select item.
        bool plain = !r.name.empty();
        for (char ch : r.name)
            if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '$' ||
                  ch == '#' || static_cast<unsigned char>(ch) >= 0x80 || ch == ' '))
                plain = false;
        if (!plain)
            throw OraError(998, "must name this expression with a column alias",
                           i < sel.items.size() ? sel.items[i].offset : off);
        // The duplicate check is case-sensitive and compares against the columns already built, so
        // the second of two equal names raises ORA-00957.
        for (const auto& prev : cols)
            if (prev.name == r.name) throw OraError(957, "duplicate column name", off);
        // Fixed catalog lengths are used for each type. Precision is flagged only when the query
        // gives one above 0, and CHAR and RAW are at least 1 long.
        switch (m.type) {
        case ColumnType::Number:
            r.type = "NUMBER";
            r.length = 22;
            r.precision = m.precision;
            r.hasPrecision = m.precision > 0;
            r.scale = m.scale;
            break;
        case ColumnType::Char:
            r.type = "CHAR";
            r.length = std::max(1, m.size);
            break;
        case ColumnType::Date:
            r.type = "DATE";
            r.length = 7;
            break;
        case ColumnType::Timestamp:
            r.type = "TIMESTAMP";
            r.length = 11;
            r.scale = 6;
            break;
        case ColumnType::TimestampTz:
        case ColumnType::TimestampLtz:
        case ColumnType::IntervalYM:
        case ColumnType::IntervalDS:
            datetimeColumn(m, r);
            break;
        case ColumnType::Clob:
        case ColumnType::Long:
            r.type = "CLOB";
            r.length = 4000;
            break;
        case ColumnType::Blob:
            r.type = "BLOB";
            r.length = 4000;
            break;
        case ColumnType::Raw:
            r.type = "RAW";
            r.length = std::max(1, m.size);
            break;
        default:
            r.type = "VARCHAR2";
            // Sizes that are unknown (0 or less) or over 4000 become 4000. For example, 5000 gives
            // 4000 and 0 gives 4000.
            r.length = m.size > 0 && m.size <= 4000 ? m.size : 4000;
            break;
        }
        r.nullable = m.nullable;
        cols.push_back(r);
    }
    return cols;
}

// The table's columns a check condition names, in the order they first appear.
std::vector<std::string> checkColumns(const std::string& cond, const std::vector<ColumnRow>& cols) {
    std::vector<std::string> out;
    // Only identifier tokens that equal a column name exactly are kept, each once. For example, A
    // > 0 AND B < A gives [A, B].
    for (const auto& t : tokenize(cond)) {
        if (t.kind != Tok::Ident) continue;
        for (const auto& c : cols)
            if (c.name == t.text && std::find(out.begin(), out.end(), t.text) == out.end())
                out.push_back(t.text);
    }
    return out;
}

// The values of a bound list as written, split at the commas outside parentheses and quotes.
std::vector<std::string> splitBounds(const std::string& text) {
    std::vector<std::string> out;
    std::string curr;
    int depth = 0;
    char quote = 0;
    // Inside quotes every character is copied, commas included; a doubled quote closes and reopens
    // the quote. Parentheses raise and lower the depth, and only a comma at depth 0 ends a value.
    for (char ch : text) {
        if (quote) {
            if (ch == quote) quote = 0;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
        } else if (ch == '(') {
            ++depth;
        } else if (ch == ')') {
            --depth;
        } else if (ch == ',' && depth == 0) {
            out.push_back(curr);
            curr.clear();
            continue;
        }
        curr += ch;
    }
    out.push_back(curr);
    // Each value is trimmed, and one made only of whitespace becomes empty. For example, 1, 'a,b',
    // F(2,3) gives [1, 'a,b', F(2,3)], and empty text gives one empty value.
    for (auto& v : out) {
        size_t b = v.find_first_not_of(" \t\r\n");
        size_t e = v.find_last_not_of(" \t\r\n");
        v = b == std::string::npos ? std::string() : v.substr(b, e - b + 1);
    }
    return out;
}

bool isMaxValue(const std::string& v) {
    // The match ignores case but is exact otherwise, so surrounding spaces must already have been
    // trimmed, as splitBounds does.
    return upperAscii(v) == "MAXVALUE";
}

// Cuts `, CONSTRAINT "K<id>" FOREIGN KEY (...) REFERENCES "T.." (...)` out of a table's
// definition as this engine wrote it; empty when the clause is not found.
std::string withoutForeignKey(const std::string& sql, int conId) {
    // The closing quote after the id keeps constraint 7 from matching "K70".
    const std::string head = ", CONSTRAINT \"K" + std::to_string(conId) + "\" FOREIGN KEY";
    size_t b = sql.find(head);
    if (b == std::string::npos) return {};
    size_t i = b + head.size();
    int groups = 0, depth = 0;
    bool quoted = false;
    // The cut stops at the second parenthesis group closing at the top level, which is the local
    // column list and then the referenced one. Parentheses inside double quotes are skipped.
    for (; i < sql.size() && groups < 2; ++i) {
        char c = sql[i];
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) ++groups;
    }
    // The clause was found, but its two groups do not both close.
    if (groups < 2) return {};
    return sql.substr(0, b) + sql.substr(i);
}

// The table definition without one CHECK constraint; empty when it is not there.
std::string withoutCheck(const std::string& sql, int conId) {
    // The closing quote after the id keeps constraint 7 from matching "K70".
    const std::string head = ", CONSTRAINT \"K" + std::to_string(conId) + "\" CHECK";
    size_t b = sql.find(head);
    if (b == std::string::npos) return {};
    size_t i = b + head.size();
    int depth = 0;
    bool opened = false;
    char quote = 0;
    // Single and double quotes are both skipped, so parentheses inside a string literal in the
    // condition do not count.
    for (; i < sql.size(); ++i) {
        char c = sql[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c == '(') ++depth, opened = true;
        // The loop ends at the parenthesis that closes the first group to open; the ++i keeps that
        // parenthesis inside the part that is cut out.
        if (c == ')' && --depth == 0 && opened) {
            ++i;
            break;
        }
    }
    // No opening parenthesis, or text that ends while a group is still open, leaves the definition
    // as it was by returning empty.
    if (!opened || depth != 0) return {};
    return sql.substr(0, b) + sql.substr(i);
}

int codeNamespace(const std::string& type) {
    // Any type other than these two, including the empty string, falls into namespace 1.
    if (type == "PACKAGE BODY") return 2;
    if (type == "TRIGGER") return 3;
    return 1;
}

std::optional<CodeObject> findCode(sqlite3* db, int ownerId, const std::string& name, int ns) {
    // The namespace is part of the key, so a package and its body with the same name are found
    // separately. When nothing matches, the result is nullopt.
    Stmt s(db, "SELECT id, type, status FROM orv_obj WHERE owner=? AND name=? AND namespace=?");
    s.bind(1, ownerId).bind(2, name).bind(3, ns);
    if (!s.step()) return {};
    return CodeObject{int(s.integer(0)), s.text(1), s.text(2)};
}

bool isNotNullCheck(const std::string& type, const std::string& cond,
                    const std::vector<std::string>& cols) {
    // Only the exact spelling "COL" IS NOT NULL on one column counts. For example, cond "\"A\" IS
    // NOT NULL" with cols {A} matches, but A IS NOT NULL without quotes does not.
    return type == "C" && cols.size() == 1 && cond == "\"" + cols[0] + "\" IS NOT NULL";
}

namespace {

// Where the affinity word of a column's definition lies in a table's SQLite text, as this
// engine writes it ("C" NUMERIC ...); false when it is not found in that form.
bool affinitySpan(const std::string& sql, const std::string& col, size_t& b, size_t& e) {
    const std::string q = quoteIdent(col) + " ";
    size_t p = std::string::npos;
    for (size_t from = 0;;) {
        size_t f = sql.find(q, from);
        if (f == std::string::npos) break;
        // The quoted name counts only where a column definition starts, after ( or after ", ". The
        // first such occurrence is taken.
        if (f > 0 && (sql[f - 1] == '(' || (f > 1 && sql.compare(f - 2, 2, ", ") == 0))) {
            p = f;
            break;
        }
        from = f + 1;
    }
    if (p == std::string::npos) return false;
    // The affinity word has to follow the name and its single space directly; e marks its end.
    b = p + q.size();
    for (const char* aff : {"NUMERIC", "TEXT", "BLOB"})
        if (sql.compare(b, std::strlen(aff), aff) == 0) {
            e = b + std::strlen(aff);
            return true;
        }
    return false;
}

} // namespace

// The column's definition in a table's SQLite text with or without NOT NULL; empty when the
// column is not found in the form this engine writes.
std::string withNotNull(const std::string& sql, const std::string& col, bool on) {
    size_t b = 0, e = 0;
    if (!affinitySpan(sql, col, b, e)) return {};
    const std::string nn = " NOT NULL";
    // " NOT NULL" counts only if it follows the affinity directly. If the column is already in the
    // requested state, the text is returned unchanged. For example, "C" NUMERIC NOT NULL with
    // on=false gives "C" NUMERIC.
    const bool has = sql.compare(e, nn.size(), nn) == 0;
    if (has == on) return sql;
    return on ? sql.substr(0, e) + nn + sql.substr(e)
              : sql.substr(0, e) + sql.substr(e + nn.size());
}

std::string withAffinity(const std::string& sql, const std::string& col,
                         const std::string& affinity) {
    size_t b = 0, e = 0;
    if (!affinitySpan(sql, col, b, e)) return {};
    // Only the affinity word between b and e is replaced; NOT NULL and everything after it stay as
    // written.
    return sql.substr(0, b) + affinity + sql.substr(e);
}

std::string quotedName(const ast::Name& n) {
    std::string out;
    // Each part is quoted on its own and the parts are joined with dots, so {SCOTT, EMP} gives the
    // two quoted parts separated by '.'.
    for (size_t i = 0; i < n.parts.size(); ++i)
        out += (i ? "." : "") + quoteIdent(n.parts[i]);
    return out;
}

} // namespace orv::engine
