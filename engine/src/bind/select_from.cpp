// The FROM clause of a block: ANSI joins as written, and comma lists whose (+) conditions make
// outer joins, each outer-joined table placed after the tables its conditions mention.
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"

#include "dictionary/dictionary.h"

namespace orv::engine {

using namespace ast;

// Builds the text that follows LEFT JOIN for one source and its ON condition. When the source's
// SQL is exactly its dictionary entry's SQL in parentheses and that entry has lookup SQL, the
// lookup SQL is joined instead, and a row matches only if its orv_rid is among those the keyed SQL
// yields under the condition. Any other source is joined as written with the condition as its ON.
std::string Compiler::outerJoinItem(const Source& src, const std::string& on) {
    const std::string a = quoteIdent(src.sqlAlias);
    if (!src.dict || src.dict->lookupSql.empty() || src.fromSql != "(" + src.dict->sql + ")")
        return src.fromSql + " AS " + a + " ON " + on;
    return "(" + src.dict->lookupSql + ") AS " + a + " ON " + a + ".orv_rid IN (SELECT " + a +
           ".orv_rid FROM (" + src.dict->keyedSql + ") AS " + a + " WHERE " + on + ")";
}

// Finds the index in sc.sources that a column reference belongs to. With two or more name parts,
// the part before the last is matched against source aliases, so E.DEPTNO picks the source aliased
// E, and an unmatched alias raises ORA-904. A single name is searched in every source's columns.
int Compiler::sourceOfOuterColumn(const Expr& col, Scope& sc) {
    const auto& p = col.name.parts;
    if (p.size() >= 2) {
        const std::string& q = p[p.size() - 2];
        for (size_t i = 0; i < sc.sources.size(); ++i)
            if (sc.sources[i].alias == q) return int(i);
        throw OraError(904, "\"" + q + "\".\"" + p.back() + "\": invalid identifier", col.offset);
    }
    int found = -1;
    for (size_t i = 0; i < sc.sources.size(); ++i)
        for (const auto& c : sc.sources[i].cols)
            if (c.name == p[0]) {
                // Several matches inside one source are accepted, but matches in two different
                // sources make the name ambiguous.
                if (found >= 0 && found != int(i))
                    throw OraError(918, "column ambiguously defined", col.offset);
                found = int(i);
            }
    if (found < 0) invalidIdent("\"" + p[0] + "\"", col.offset);
    return found;
}

// Each source after the first is joined to the text so far by its own join kind, in scope order.
std::string Compiler::ansiFrom(Block& b) {
    auto& sc = b.sc;
    std::string from;
    for (size_t i = 0; i < sc.sources.size(); ++i) {
        const auto& src = sc.sources[i];
        std::string item = src.fromSql + " AS " + quoteIdent(src.sqlAlias);
        if (i == 0) {
            from = item;
            continue;
        }
        switch (src.ref->join) {
        case JoinKind::Comma:
            from += ", " + item;
            break;
        case JoinKind::Inner:
            from += " JOIN " + item;
            break;
        case JoinKind::Left:
            if (src.ref->on) {
                VType vt;
                // outerJoinItem already carries the ON condition, so continue skips the generic ON
                // appended below.
                from += " LEFT JOIN " + outerJoinItem(src, expr(*src.ref->on, sc, vt));
                continue;
            }
            from += " LEFT JOIN " + item;
            break;
        case JoinKind::Right:
            from += " RIGHT JOIN " + item;
            break;
        case JoinKind::Full:
            from += " FULL JOIN " + item;
            break;
        case JoinKind::Cross:
            from += " CROSS JOIN " + item;
            break;
        }
        // An ON condition takes precedence, and USING columns are read only when there is none.
        if (src.ref->on) {
            VType vt;
            from += " ON " + expr(*src.ref->on, sc, vt);
        } else if (!src.usingCols.empty()) {
            from += " ON " + usingCondition(sc, i);
        }
    }
    return from;
}

// USING (c): equal columns of this table and the one before it that has the column.
std::string Compiler::usingCondition(Scope& sc, size_t i) {
    const auto& src = sc.sources[i];
    std::string on;
    for (const auto& uc : src.usingCols) {
        const Source* left = nullptr;
        // Because left is overwritten on each hit, the nearest earlier source with the column
        // wins. With A, B and C all having ID, C's USING (ID) gives B.ID = C.ID.
        for (size_t k = 0; k < i; ++k)
            for (const auto& c : sc.sources[k].cols)
                if (c.name == uc) left = &sc.sources[k];
        bool here = false;
        for (const auto& c : src.cols)
            if (c.name == uc) here = true;
        // The column must exist on both sides, or it is reported as an invalid identifier.
        if (!left || !here) invalidIdent("\"" + uc + "\"", src.offset);
        on += (on.empty() ? "" : " AND ") + quoteIdent(left->sqlAlias) + "." + quoteIdent(uc) +
              " = " + quoteIdent(src.sqlAlias) + "." + quoteIdent(uc);
    }
    return on;
}

// Tables that are not outer-joined go first as a comma list. Each outer-joined table is then added
// as a LEFT JOIN once every source its conditions read is in place.
std::string Compiler::commaFrom(Block& b) {
    auto& sc = b.sc;
    std::string from;
    std::vector<bool> placed(sc.sources.size(), false);
    for (size_t i = 0; i < sc.sources.size(); ++i) {
        // Merged sources count as placed but add no FROM text.
        if (sc.sources[i].merged) placed[i] = true;
        if (sc.sources[i].outer || sc.sources[i].merged) continue;
        from += (from.empty() ? "" : ", ") + sc.sources[i].fromSql + " AS " +
                quoteIdent(sc.sources[i].sqlAlias);
        placed[i] = true;
    }
    // the sources a condition reads, other than through (+) columns
    auto mentions = [&](const Expr* c) {
        std::vector<int> used;
        eachNode(c, [&](const Expr& x) {
            // Columns marked (+) belong to the outer table itself. Columns that fail to resolve
            // are simply left out here rather than raising.
            if (x.kind != ExprKind::Column || x.outerJoin) return;
            try {
                used.push_back(sourceOfOuterColumn(x, sc));
            } catch (const OraError&) {
            }
        });
        return used;
    };
    bool progress = true;
    // Passes repeat until one places nothing, so chains resolve in any order. With A, C(+) reading
    // B and B(+) reading A, the first pass places B and the second places C.
    while (progress) {
        progress = false;
        for (size_t i = 0; i < sc.sources.size(); ++i) {
            auto& src = sc.sources[i];
            if (placed[i]) continue;
            bool ready = true;
            for (const Expr* c : src.onConds)
                for (int u : mentions(c))
                    if (u != int(i) && !placed[size_t(u)]) ready = false;
            if (!ready) continue;
            std::vector<std::string> on;
            for (const Expr* c : src.onConds) {
                VType vt;
                on.push_back(expr(*c, sc, vt));
            }
            if (from.empty()) {
                // every table is outer-joined: the first one acts as the driving table
                from = src.fromSql + " AS " + quoteIdent(src.sqlAlias);
                b.whereConds.insert(b.whereConds.end(), src.onConds.begin(), src.onConds.end());
            } else {
                from += " LEFT JOIN " + outerJoinItem(src, joinTerms(on, "AND"));
            }
            placed[i] = true;
            progress = true;
        }
    }
    // A source still unplaced is waiting on another unplaced source, as when two tables are each
    // outer-joined to the other.
    for (size_t i = 0; i < placed.size(); ++i)
        if (!placed[i])
            throw OraError(1416, "two tables cannot be outer-joined to each other",
                           sc.sources[i].offset);
    return from;
}

} // namespace orv::engine
