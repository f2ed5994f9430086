// Hierarchical queries (START WITH / CONNECT BY). The block's one table is read through a
// recursive query that numbers its rows, walks from the START WITH rows down the CONNECT BY
// condition and keeps each row's path, which gives LEVEL, the pre-order of the rows and loop
// detection.
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"

namespace orv::engine {

using namespace ast;

void Compiler::hierarchy(Block& b) {
    const Select& sel = b.sel;
    auto& sc = b.sc;
    auto& src = sc.sources[0];
    const std::string a = quoteIdent(src.sqlAlias);
    std::string start = "1";
    if (sel.startWith) {
        VType vt;
        levelSql_ = "1";
        start = expr(*sel.startWith, sc, vt);
    }
    // in the condition LEVEL is the level of the child row
    levelSql_ = "(orv_h.orv_level + 1)";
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
    const std::string key = "printf('/%010d', " + a + ".orv_rn)";
    std::string guard, path, walk;
    if (mentionsPrior(sel.connectBy.get())) {
        guard = "CASE WHEN instr(orv_h.orv_path || '/', " + key +
                " || '/') > 0 THEN ora_raise('ORA-01436: CONNECT BY loop in user data') ELSE 1 END";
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
        mentionsPrior(sel.connectBy.get())
            ? key
            : "CASE WHEN (SELECT count(*) FROM (SELECT 1 FROM orv_b LIMIT 2)) > 1 THEN " + key +
                  " ELSE '' END";
    src.fromSql = "(WITH RECURSIVE orv_b AS (SELECT row_number() OVER () AS orv_rn, * FROM " +
                  src.fromSql + "), orv_h(orv_rn, orv_level, orv_path) AS (SELECT " + a +
                  ".orv_rn, 1, " + firstKey + " FROM orv_b AS " + a + " WHERE " + start +
                  " UNION ALL SELECT " + a + ".orv_rn, orv_h.orv_level + 1, " + path + walk +
                  " WHERE " + guard + ") SELECT " + a +
                  ".*, orv_h.orv_level AS orv_level, orv_h.orv_path AS orv_path FROM orv_h JOIN "
                  "orv_b AS " +
                  a + " ON " + a + ".orv_rn = orv_h.orv_rn)";
    levelSql_ = a + ".orv_level";
    b.hierarchyOrder = a + ".orv_path, " + a + ".orv_level";
}

} // namespace orv::engine
