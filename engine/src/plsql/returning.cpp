// RETURNING ... INTO of INSERT, UPDATE and DELETE, static and in EXECUTE IMMEDIATE: the
// statement runs as written and the returned values are read from its rows: a DELETE's before
// they go, an UPDATE's after it by the rowids it was going to change, an INSERT's by the rowid
// of the row written (so values set by a BEFORE trigger come back).
#include "plsql/interpreter.h"

namespace orv::engine::plsql {

namespace {

// Only unquoted identifiers count as keywords, so a quoted column named "WHERE" or "SET" never
// splits the statement.
bool word(const Token& t, const char* w) {
    return t.kind == Tok::Ident && !t.quoted && t.text == w;
}
bool op(const Token& t, const char* o) {
    return t.kind == Tok::Op && t.text == o;
}

// Where the target table (with its alias) and the WHERE condition are in a DML statement.
struct DmlShape {
    char verb = 'I'; // I U D
    size_t tableFrom = 0, tableTo = 0, condFrom = 0, condTo = 0;
};

// Returns token index ranges, each [from, to), for the target table and the WHERE condition. For
// example, DELETE(0) FROM(1) t(2) x(3) WHERE(4) a(5) =(6) 1(7) with to = 8 gives table 2..4 and
// condition 5..8. Returns nothing for any other verb or for an empty table range.
std::optional<DmlShape> shapeOf(const std::vector<Token>& toks, size_t from, size_t to) {
    if (from >= to) return std::nullopt;
    DmlShape s;
    // Finds the first `w` at parenthesis depth 0 from `start`, so a WHERE inside a subquery in a
    // SET list is passed over. Returns `to` when there is none.
    auto depth0 = [&](size_t start, const char* w) {
        int depth = 0;
        for (size_t i = start; i < to; ++i) {
            if (op(toks[i], "(")) ++depth;
            if (op(toks[i], ")")) --depth;
            if (depth == 0 && word(toks[i], w)) return i;
        }
        return to;
    };
    size_t i = from + 1;
    if (word(toks[from], "INSERT")) {
        if (i >= to || !word(toks[i], "INTO")) return std::nullopt;
        s.tableFrom = ++i;
        // An INSERT's table with its alias ends at the column list, VALUES or SELECT. Its
        // condition range is empty (condFrom == condTo), so no WHERE is generated for it.
        while (i < to && !op(toks[i], "(") && !word(toks[i], "VALUES") &&
               !word(toks[i], "SELECT"))
            ++i;
        s.tableTo = i;
        s.condFrom = s.condTo = to;
    } else if (word(toks[from], "UPDATE")) {
        s.verb = 'U';
        s.tableFrom = i;
        s.tableTo = depth0(i, "SET");
    } else if (word(toks[from], "DELETE")) {
        s.verb = 'D';
        if (i < to && word(toks[i], "FROM")) ++i;
        s.tableFrom = i;
        s.tableTo = depth0(i, "WHERE");
    } else {
        return std::nullopt;
    }
    if (s.verb != 'I') {
        // WHERE is searched from the table's end, so for an UPDATE it is found after the SET list.
        // Without a WHERE the condition range is empty.
        const size_t w = depth0(s.tableTo, "WHERE");
        s.condFrom = w < to ? w + 1 : to;
        s.condTo = to;
    }
    if (s.tableFrom >= s.tableTo) return std::nullopt;
    return s;
}

void append(Generated& g, const std::string& text) {
    g.sql += text;
}
// Map offsets of `part` are shifted by the text already in `g`, so they still point at the right
// place in the joined SQL. Binds keep their order.
void append(Generated& g, const Generated& part) {
    for (const auto& [gen, o] : part.map)
        g.map.emplace_back(gen + int(g.sql.size()), o);
    g.sql += part.sql;
    g.binds.insert(g.binds.end(), part.binds.begin(), part.binds.end());
}

} // namespace

// The pieces of a DML statement a RETURNING clause needs, as SQL with binds.
struct Interpreter::ReturningParts {
    char verb = 'I';
    Generated dml, table, cond, exprs;
};

// Order matters per verb. A DELETE's rows are read before they go. An UPDATE's target rows are
// found before the change, and the values are read after it. An INSERT is read back through the
// rowid it wrote.
void Interpreter::returningRows(const ReturningParts& p, int off,
                                std::vector<std::string>& cols,
                                std::vector<std::vector<Value>>& rows) {
    // SELECT what FROM table [WHERE (cond)] [AND|WHERE ROWID = :rid]
    auto select = [&](const Generated* what, bool withCond, const Value* rowid) {
        Generated g;
        append(g, "SELECT ");
        if (what)
            append(g, *what);
        else
            append(g, "ROWID");
        append(g, " FROM ");
        append(g, p.table);
        // An empty condition (INSERT, or no WHERE) adds no filter.
        const bool cond = withCond && !p.cond.sql.empty();
        if (cond) {
            append(g, " WHERE (");
            append(g, p.cond);
            append(g, ")");
        }
        if (rowid) {
            append(g, cond ? " AND ROWID = :ORV$RID" : " WHERE ROWID = :ORV$RID");
            g.binds.emplace_back("ORV$RID", *rowid);
        }
        return g;
    };
    auto read = [&](const Generated& g) {
        runSql(g, 7, [&](Statement& st) { readAll(st, cols, rows); });
    };
    auto runDml = [&] {
        runSql(p.dml, 0, [&](Statement& st) { sqlRowCount_ = st.rowsAffected(); });
    };
    // When checking, both statements are prepared so bad columns or names in the clause are
    // reported, but no rows are read back.
    if (checking_) { // prepared only: the columns and names the clause reads
        runDml();
        read(select(&p.exprs, true, nullptr));
        return;
    }
    if (p.verb == 'D') {
        read(select(&p.exprs, true, nullptr));
        runDml();
        return;
    }
    // Rowids are taken before the UPDATE runs because the WHERE may stop matching afterwards: for
    // SET a = a + 1 WHERE a = 1, the rows no longer have a = 1.
    std::vector<Value> rowids;
    if (p.verb == 'U') {
        read(select(nullptr, true, nullptr));
        for (auto& r : rows)
            rowids.push_back(r[0]);
        // The ROWID rows are dropped so that `rows` ends up holding only the RETURNING values.
        rows.clear();
    }
    runDml();
    // No row written (count 0 or unknown) returns nothing. A written row whose rowid the host
    // cannot give is ORA-06502 at the statement.
    if (p.verb == 'I' && sqlRowCount_.value_or(0) > 0) {
        const std::string rid = host_.lastInsertRowid ? host_.lastInsertRowid() : std::string();
        if (rid.empty()) throw OraError(6502, "PL/SQL: numeric or value error", off);
        rowids.emplace_back(rid);
    }
    // Each rowid is read with its own SELECT, without the WHERE, and its row is appended in the
    // order the rowids came.
    for (const auto& rid : rowids)
        read(select(&p.exprs, false, &rid));
}

// Bulk stores every row into the targets' collections. Otherwise at most one row is allowed: two
// or more is ORA-01422, and none sets every target to NULL.
void Interpreter::storeReturned(const std::vector<std::string>& into, bool bulk,
                                const std::vector<std::string>& cols,
                                const std::vector<std::vector<Value>>& rows, size_t tok) {
    if (checking_) return checkTargets(into, tok);
    if (bulk) return storeBulk(into, cols, rows, tok, bulkAppend_);
    if (rows.size() > 1)
        throw OraError(1422, "exact fetch returns more than requested number of rows",
                       toks_[tok].offset);
    if (rows.empty()) // no row: the targets become NULL
        return storeInto(into, std::vector<Value>(into.size()), tok);
    storeInto(into, rows[0], tok, cols);
}

void Interpreter::runReturning(const Node& n) {
    const auto shape = shapeOf(toks_, n.a.from, n.a.to);
    // A statement whose table or verb cannot be found is reported as a syntax error at RETURNING.
    if (!shape) compileError(n.tok, "PLS-00103: Encountered the symbol \"RETURNING\"");
    ReturningParts p;
    p.verb = shape->verb;
    // each piece numbers its binds apart, as they meet in one statement
    p.dml = generate(n.a, "", "", true);
    p.exprs = generate(n.b, "", "", true, 1000);
    p.table = generate(Range{shape->tableFrom, shape->tableTo}, "", "", true, 2000);
    // Without a WHERE the condition stays empty, so the read-back SELECT has no filter.
    if (shape->condFrom < shape->condTo)
        p.cond = generate(Range{shape->condFrom, shape->condTo}, "", "", true, 3000);
    std::vector<std::string> cols;
    std::vector<std::vector<Value>> rows;
    returningRows(p, toks_[n.tok].offset, cols, rows);
    storeReturned(n.into, n.reverse, cols, rows, n.tok);
}

// Returns false when the text is not an INSERT, UPDATE or DELETE with a top-level RETURNING ...
// INTO, leaving the caller to run it another way.
bool Interpreter::dynamicReturning(const Node& n, const std::string& text,
                                   const std::vector<Value>& args) {
    const int off = toks_[n.tok].offset;
    const auto toks = tokenize(text);
    size_t end = toks.size();
    // Trailing end tokens are dropped so the last real token ends the statement.
    while (end > 0 && toks[end - 1].kind == Tok::End)
        --end;
    size_t ret = end, into = end;
    int depth = 0;
    for (size_t i = 0; i < end; ++i) {
        if (op(toks[i], "(")) ++depth;
        if (op(toks[i], ")")) --depth;
        if (depth != 0) continue;
        // RETURNING is the first one at depth 0. INTO must come after it, and a later INTO
        // replaces an earlier one.
        if (ret == end && (word(toks[i], "RETURNING") || word(toks[i], "RETURN"))) ret = i;
        if (ret < i && word(toks[i], "INTO")) into = i;
    }
    const auto shape = shapeOf(toks, 0, ret);
    if (ret == end || into == end || !shape) return false;
    // placeholders take the USING values by position; those after INTO are the targets
    std::map<size_t, std::string> names;
    size_t used = 0;
    // Only placeholders before INTO are numbered, in order. In "UPDATE t SET a = :x WHERE b = :y
    // RETURNING c INTO :z", :x becomes ORV$D1 and :y becomes ORV$D2, matched to two USING values.
    for (size_t i = 0; i < into; ++i)
        if (toks[i].kind == Tok::Bind) names[i] = "ORV$D" + std::to_string(++used);
    // More placeholders than values is ORA-01008; fewer is ORA-01006.
    if (used != args.size())
        throw OraError(used > args.size() ? 1008 : 1006,
                       used > args.size() ? "not all variables bound"
                                          : "bind variable does not exist",
                       off);
    // Copies the source text of tokens [from, to), replacing each numbered placeholder with its
    // name and binding the USING value at that number. A placeholder that lies in both the
    // statement and the table or condition piece therefore gets the same value in each.
    auto piece = [&](size_t from, size_t to) {
        Generated g;
        if (from >= to) return g;
        size_t copied = size_t(toks[from].offset);
        for (size_t i = from; i < to; ++i) {
            auto it = names.find(i);
            if (it == names.end()) continue;
            g.sql += text.substr(copied, size_t(toks[i].offset) - copied) + ":" + it->second;
            copied = size_t(toks[i].offset + toks[i].length);
            // The number is read after the five-character "ORV$D" prefix.
            g.binds.emplace_back(it->second, args[std::stoul(it->second.substr(5)) - 1]);
        }
        const Token& last = toks[to - 1];
        g.sql += text.substr(copied, size_t(last.offset + last.length) - copied);
        // The whole piece maps to the EXECUTE IMMEDIATE statement's offset.
        g.map.emplace_back(0, off);
        return g;
    };
    ReturningParts p;
    p.verb = shape->verb;
    p.dml = piece(0, ret);
    p.exprs = piece(ret + 1, into);
    p.table = piece(shape->tableFrom, shape->tableTo);
    p.cond = piece(shape->condFrom, shape->condTo);
    std::vector<std::string> cols;
    std::vector<std::vector<Value>> rows;
    try {
        returningRows(p, off, cols, rows);
    } catch (const OraError& e) {
        // A user-defined exception passes unchanged so its identity survives. Any other error is
        // re-pointed at the EXECUTE statement.
        if (dynamic_cast<const UserException*>(&e)) throw;
        throw OraError(e.code(), e.text(), off); // errors inside the text point at EXECUTE
    }
    // Dynamic RETURNING here always stores a single row, never bulk.
    storeReturned(n.into, false, cols, rows, n.tok);
    return true;
}

} // namespace orv::engine::plsql
