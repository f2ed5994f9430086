// Hierarchical queries (START WITH / CONNECT BY). The block's one table is read through a
// recursive query that numbers its rows, walks from the START WITH rows down the CONNECT BY
// condition and keeps each row's path, which gives LEVEL, the pre-order of the rows and loop
// detection.
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"

#include <map>

namespace orv::engine {

using namespace ast;

namespace {

bool isCarried(const Expr& x) {
    return (x.kind == ExprKind::Func && x.text == "SYS_CONNECT_BY_PATH") ||
           (x.kind == ExprKind::Unary && x.text == "CONNECT_BY_ROOT");
}

bool names(const Expr* e, const char* pseudo) {
    return anyNode(e, [&](const Expr& x) {
        return x.kind == ExprKind::Column && x.name.parts.size() == 1 && x.name.parts[0] == pseudo;
    });
}

} // namespace

void Compiler::hierarchy(Block& b) {
    const Select& sel = b.sel;
    auto& sc = b.sc;
    auto& src = sc.sources[0];
    const std::string a = quoteIdent(src.sqlAlias);
    const bool prior = mentionsPrior(sel.connectBy.get());
    std::string start = "1";
    if (sel.startWith) {
        VType vt;
        levelSql_ = "1";
        start = expr(*sel.startWith, sc, vt);
    }
    // ORDER SIBLINGS BY numbers the rows in that order; the path of those numbers then sorts
    // each row's children by it
    std::string siblings;
    if (sel.orderSiblings) {
        levelSql_.clear();
        for (const auto& oi : sel.orderBy) {
            VType vt;
            const bool nullsFirst = oi.nulls == 1 || (oi.nulls == 0 && oi.desc);
            const std::string key = expr(*oi.expr, sc, vt);
            siblings += (siblings.empty() ? "" : ", ") + sortKey(oi.expr.get(), key, vt, sc) +
                        (oi.desc ? " DESC" : "") + (nullsFirst ? " NULLS FIRST" : " NULLS LAST");
        }
    }
    const std::string keyCol = siblings.empty() ? "orv_rn" : "orv_sn";
    // in the condition LEVEL is the level of the child row
    const std::string childLevel = "(orv_h.orv_level + 1)";
    levelSql_ = childLevel;
    std::string connect;
    {
        VType vt;
        priorFrom_ = a + ".";
        priorTo_ = "orv_p.";
        struct Clear {
            std::string& s;
            ~Clear() { s.clear(); }
        } clear{priorFrom_};
        connect = expr(*sel.connectBy, sc, vt);
    }
    // SYS_CONNECT_BY_PATH and CONNECT_BY_ROOT: carried down the walk as columns of their own
    std::vector<const Expr*> carried;
    auto scan = [&](const Expr* e) {
        eachNode(e, [&](const Expr& x) {
            if (isCarried(x)) carried.push_back(&x);
        });
    };
    for (const auto& it : sel.items)
        scan(it.expr.get());
    scan(sel.where.get());
    for (const auto& g : sel.groupBy)
        scan(g.get());
    scan(sel.having.get());
    for (const auto& oi : sel.orderBy)
        scan(oi.expr.get());
    std::string carriedCols, anchorCarried, walkCarried, outCarried;
    // the same path or root named twice (select list and GROUP BY) is one column, so the
    // grouping check sees the same expression
    std::map<std::string, std::pair<std::string, VType>> columnOf;
    for (size_t k = 0; k < carried.size(); ++k) {
        const Expr& x = *carried[k];
        const std::string col = "orv_c" + std::to_string(k + 1);
        if (x.kind == ExprKind::Func && x.args.size() != 2)
            throw OraError(x.args.size() < 2 ? 938 : 939,
                           x.args.size() < 2 ? "not enough arguments for function"
                                             : "too many arguments for function",
                           x.offset);
        VType vt, st;
        levelSql_ = "1";
        std::string first = expr(*x.args[0], sc, vt);
        levelSql_ = childLevel;
        std::string next = expr(*x.args[0], sc, vt);
        std::string signature = x.text + '\x1f' + first + '\x1f' + next;
        if (x.kind == ExprKind::Func) {
            const std::string sep = expr(*x.args[1], sc, st);
            signature += '\x1f' + sep;
            first = "ora_concat(" + sep + ", " + asText(first, vt) + ")";
            next = "ora_concat(orv_h." + col + ", " + sep + ", " + asText(next, vt) + ")";
            vt = VType::Text;
        } else {
            next = "orv_h." + col;
        }
        if (auto same = columnOf.find(signature); same != columnOf.end()) {
            replaced_[&x] = same->second;
            continue;
        }
        carriedCols += ", " + col;
        anchorCarried += ", " + first;
        walkCarried += ", " + next;
        outCarried += ", orv_h." + col + " AS " + col;
        replaced_[&x] = {a + "." + col, vt == VType::Char ? VType::Text : vt};
        columnOf[signature] = replaced_[&x];
    }
    const std::string key = "printf('/%010d', " + a + "." + keyCol + ")";
    const std::string seen = "instr(orv_h.orv_path || '/', " + key + " || '/') > 0";
    std::string guard, path, walk;
    if (prior) {
        guard = sel.nocycle ? "NOT (" + seen + ")"
                            : "CASE WHEN " + seen +
                                  " THEN ora_raise('ORA-01436: CONNECT BY loop in user data') "
                                  "ELSE 1 END";
        path = "orv_h.orv_path || " + key;
        walk = " FROM orv_h JOIN orv_b AS orv_p ON orv_p.orv_rn = orv_h.orv_rn JOIN orv_b AS " + a +
               " ON " + connect;
    } else {
        // Without PRIOR there is no parent-child relation to loop over (CONNECT BY LEVEL <= n
        // generates rows) and no parent row to read: only a runaway depth is stopped. The path
        // only orders the children of a level when the table has more than one row; over one
        // row (the row generator) it stays empty, so the walk takes time and space linear in
        // its rows.
        guard = "CASE WHEN orv_h.orv_level >= 1000000 THEN ora_raise('ORA-30009: Not enough "
                "memory for CONNECT BY operation') ELSE 1 END";
        path = "CASE WHEN orv_h.orv_path = '' THEN '' ELSE orv_h.orv_path || " + key + " END";
        walk = " FROM orv_h JOIN orv_b AS " + a + " ON " + connect;
    }
    const std::string firstKey =
        prior ? key
              : "CASE WHEN (SELECT count(*) FROM (SELECT 1 FROM orv_b LIMIT 2)) > 1 THEN " + key +
                    " ELSE '' END";
    // CONNECT_BY_ISLEAF: no row is a child of this one; CONNECT_BY_ISCYCLE: one of its children
    // is also its ancestor. The condition is read with this row as the parent.
    const std::string asParent =
        replaceAll(replaceAll(connect, a + ".", "orv_c."), "orv_p.", a + ".");
    const std::string childKey = "printf('/%010d', orv_c." + keyCol + ")";
    std::string pseudo;
    auto mentions = [&](const char* n) {
        bool any = names(sel.where.get(), n);
        for (const auto& it : sel.items)
            any = any || names(it.expr.get(), n);
        for (const auto& oi : sel.orderBy)
            any = any || names(oi.expr.get(), n);
        return any;
    };
    leafSql_.clear();
    cycleSql_.clear();
    if (mentions("CONNECT_BY_ISLEAF")) {
        pseudo += ", (CASE WHEN EXISTS (SELECT 1 FROM orv_b AS orv_c WHERE " + asParent +
                  ") THEN 0 ELSE 1 END) AS orv_leaf";
        leafSql_ = a + ".orv_leaf";
    }
    if (mentions("CONNECT_BY_ISCYCLE")) {
        if (!sel.nocycle)
            throw OraError(30930,
                           "NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudocolumn",
                           sel.connectBy->offset);
        pseudo += ", (CASE WHEN EXISTS (SELECT 1 FROM orv_b AS orv_c WHERE " + asParent +
                  " AND instr(orv_h.orv_path || '/', " + childKey +
                  " || '/') > 0) THEN 1 ELSE 0 END) AS orv_cycle";
        cycleSql_ = a + ".orv_cycle";
    }
    src.fromSql =
        "(WITH RECURSIVE orv_b AS (SELECT row_number() OVER () AS orv_rn, " +
        (siblings.empty() ? "" : "row_number() OVER (ORDER BY " + siblings + ") AS orv_sn, ") + a +
        ".* FROM " + src.fromSql + " AS " + a + "), orv_h(orv_rn, orv_level, orv_path" +
        carriedCols + ") AS (SELECT " + a + ".orv_rn, 1, " + firstKey + anchorCarried +
        " FROM orv_b AS " + a + " WHERE " + start + " UNION ALL SELECT " + a +
        ".orv_rn, orv_h.orv_level + 1, " + path + walkCarried + walk + " WHERE " + guard +
        ") SELECT " + a + ".*, orv_h.orv_level AS orv_level, orv_h.orv_path AS orv_path" +
        outCarried + pseudo + " FROM orv_h JOIN orv_b AS " + a + " ON " + a +
        ".orv_rn = orv_h.orv_rn)";
    levelSql_ = a + ".orv_level";
    b.hierarchyOrder = a + ".orv_path, " + a + ".orv_level";
}

} // namespace orv::engine
