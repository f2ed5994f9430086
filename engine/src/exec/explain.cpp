/*
 * Builds the server-style execution plan of a SELECT, INSERT, UPDATE or DELETE by compiling it to
 * SQLite SQL and running EXPLAIN QUERY PLAN on that text. Planner turns SQLite's plan rows into a
 * tree of Node values with estimated cardinality, cost and bytes. To do so it maps the compiled
 * aliases back to storage tables, measures each table with a count and a row sample, and matches
 * SQLite's indexes to catalog indexes. planTree puts the DML and statement rows above that tree,
 * and number assigns preorder ids and sibling positions. planLines returns the rows as text lines,
 * while explainPlan inserts one plan-table row per node through a single prepared INSERT.
 */
#include "exec/explain.h"

#include "bind/bind_util.h"
#include "exec/sqlite_handle.h"

#include "catalog/catalog.h"
#include "front/ast.h"
#include "runtime/values.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace orv::engine {

namespace {

// Bytes per block when sizes are turned into block reads: 1000 rows of 50 bytes make ceil(50000 /
// 8192) = 7 blocks.
constexpr double kBlock = 8192.0;

// One row of the plan before it is numbered.
struct Node {
    // An empty op marks "no row source". A searchColumns of -1 and an instance of 0 mean "none"
    // and are written as NULL.
    std::string op, options, owner, name, type, optimizer;
    int searchColumns = -1;
    int instance = 0;
    double card = 1, cost = 0, bytes = 0;
    std::vector<Node> kids;
    bool empty() const { return op.empty(); }
};

// known is false for storage with no TABLE object in the catalog. rows comes from count(*) and
// rowLen from a row sample.
struct TableInfo {
    bool known = false;
    int objId = -1;
    std::string owner, name;
    double rows = 0;
    double rowLen = 0;
};

// columns is never below 1, so index row lengths always count at least one key column.
struct IndexInfo {
    bool known = false;
    std::string owner, name;
    bool unique = false;
    int columns = 1;
};

// One EXPLAIN QUERY PLAN row: its id, its parent's id (0 for the top level) and its detail text.
struct EqpRow {
    int id = 0, parent = 0;
    std::string detail;
};

bool startsWith(const std::string& s, const char* p) {
    return s.compare(0, std::strlen(p), p) == 0;
}


// Holds the EXPLAIN rows of one compiled statement, with caches of measured tables and of planned
// co-routines. changedObjId has to be set before plan() for the target table to show as read.
class Planner {
public:
    Planner(sqlite3* db, Catalog& cat, const std::string& compiledSql)
        : db_(db), cat_(cat), sql_(compiledSql) {
        mapAliases();
    }

    // The table an UPDATE or DELETE changes: its rows are read, even when the session's row
    // marking triggers make SQLite find their rowids through a covering index first.
    int changedObjId = -1;

    // The plan of the compiled statement: the access paths, joins and sorts, without the root.
    Node plan(const ast::Select* top) {
        // All plan rows are read before the tree is built, because block walks them by parent id,
        // often out of order.
        top_ = top;
        std::string eqp = "EXPLAIN QUERY PLAN " + sql_;
        Stmt s(db_, eqp);
        while (s.step())
            rows_.push_back(EqpRow{int(s.integer(0)), int(s.integer(1)), s.text(3)});
        return block(0, true);
    }

    // Results are cached per storage name, so each table is counted and sampled at most once for
    // each Planner.
    TableInfo table(const std::string& storage) {
        auto it = tables_.find(storage);
        if (it != tables_.end()) return it->second;
        TableInfo t;
        if (auto obj = cat_.objectByStorage(storage); obj && obj->type == "TABLE") {
            t.known = true;
            t.objId = obj->id;
            t.owner = obj->owner;
            t.name = obj->name;
        } else {
            // an internal table behind a dictionary view
            t.owner = "SYS";
            t.name = upperAscii(storage);
        }
        const std::string q = quoteIdent(storage);
        int rc = SQLITE_OK;
        // If the count cannot be prepared or stepped, rows stays 0.
        StmtHandle count = prepareHandle(db_, "SELECT count(*) FROM " + q, &rc);
        if (rc == SQLITE_OK && sqlite3_step(count.get()) == SQLITE_ROW)
            t.rows = double(sqlite3_column_int64(count.get(), 0));
        // the average row length from a sample of the stored rows
        double total = 0;
        int sampled = 0;
        StmtHandle sample = prepareHandle(db_, "SELECT * FROM " + q + " LIMIT 200", &rc);
        if (rc == SQLITE_OK) {
            sqlite3_stmt* st = sample.get();
            while (sqlite3_step(st) == SQLITE_ROW) {
                const int n = sqlite3_column_count(st);
                // A row's length is 3 plus, for each column, 1 more than its stored bytes capped
                // at 4000: values of 10 and 4 bytes give 3 + 11 + 5 = 19. The average over up to
                // 200 rows is rounded up, and a table with no rows counts as 10.
                double len = 3;
                for (int c = 0; c < n; ++c)
                    len += 1 + std::min(sqlite3_column_bytes(st, c), 4000);
                total += len;
                ++sampled;
            }
        }
        t.rowLen = sampled ? std::ceil(total / sampled) : 10;
        tables_[storage] = t;
        return t;
    }

private:
    sqlite3* db_;
    Catalog& cat_;
    std::string sql_;
    const ast::Select* top_ = nullptr;
    std::vector<EqpRow> rows_;
    std::map<std::string, std::string> aliases_; // SQL alias -> storage table
    std::map<std::string, TableInfo> tables_;
    std::map<std::string, Node> views_; // co-routines and materialised subqueries by name
    std::set<std::string> building_;    // recursive parts being planned
    std::set<std::string> bloom_;       // tables probed through a bloom filter (hash joins)
    int instance_ = 0;

    // The compiled SQL names every source "<table or CTE> AS <alias>"; table aliases are tN,
    // the engine's own CTEs orv_...
    void mapAliases() {
        auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        const std::string as = " AS ";
        for (size_t p = sql_.find(as); p != std::string::npos; p = sql_.find(as, p + as.size())) {
            std::string before, after;
            if (p > 1 && sql_[p - 1] == '"') {
                const size_t b = sql_.rfind('"', p - 2);
                if (b != std::string::npos) before = sql_.substr(b + 1, p - b - 2);
            } else {
                size_t b = p;
                while (b > 0 && word(sql_[b - 1]))
                    --b;
                if (b == 0 || sql_[b - 1] != '.') before = sql_.substr(b, p - b);
            }
            size_t a = p + as.size();
            if (a < sql_.size() && sql_[a] == '"') {
                const size_t z = sql_.find('"', a + 1);
                if (z != std::string::npos) after = sql_.substr(a + 1, z - a - 1);
            } else {
                size_t z = a;
                while (z < sql_.size() && word(sql_[z]))
                    ++z;
                after = sql_.substr(a, z - a);
            }
            const bool tableAlias = after.size() > 1 && after[0] == 't' &&
                                    std::all_of(after.begin() + 1, after.end(), [](char c) {
                                        return std::isdigit(static_cast<unsigned char>(c));
                                    });
            // a view read through a WITH clause (orv_v<id>) is no table: its own text names
            // the tables under the same aliases
            const bool hoistedView =
                startsWith(before, "orv_v") && before.size() > 5 &&
                std::all_of(before.begin() + 5, before.end(),
                            [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
            if (!before.empty() && !hoistedView && (tableAlias || startsWith(after, "orv_")))
                aliases_[after] = before;
        }
    }

    // An alias that is not mapped is returned unchanged, so names SQLite shows directly pass
    // through.
    std::string storageOf(const std::string& shown) const {
        auto it = aliases_.find(shown);
        return it == aliases_.end() ? shown : it->second;
    }

    // The SQLite index's columns are joined in key order and compared with each catalog index on
    // the table, taken in object-id order. A catalog index stored under this exact SQLite name
    // wins and ends the search, and otherwise the first one with the same column list is used.
    // With no match, the name is the upper-cased SQLite name under the table's owner.
    IndexInfo index(const std::string& sqliteName, const TableInfo& t) {
        IndexInfo out;
        std::vector<std::string> cols;
        {
            Stmt ic(db_, "SELECT name FROM pragma_index_info(?) ORDER BY seqno");
            ic.bind(1, sqliteName);
            while (ic.step())
                cols.push_back(ic.text(0));
        }
        out.columns = std::max<int>(1, int(cols.size()));
        out.name = upperAscii(sqliteName);
        out.owner = t.owner;
        std::string want;
        for (size_t k = 0; k < cols.size(); ++k)
            want += (k ? "," : "") + cols[k];
        // indexes made by CREATE INDEX keep their SQLite name as storage; those behind keys are
        // found by their columns
        Stmt s(db_, "SELECT u.name, o.name, i.uniqueness, o.storage, (SELECT group_concat(name, "
                    "',') FROM (SELECT name FROM orv_icol WHERE obj = i.obj ORDER BY pos)) "
                    "FROM orv_ind i JOIN orv_obj o ON o.id = i.obj JOIN orv_user u ON u.id = "
                    "o.owner WHERE i.tab = ? ORDER BY i.obj");
        s.bind(1, t.objId);
        bool byColumns = false;
        while (s.step()) {
            const bool sameStorage = !s.isNull(3) && s.text(3) == sqliteName;
            const bool sameColumns = s.text(4) == want;
            if (sameStorage || (sameColumns && !byColumns)) {
                out.known = true;
                out.owner = s.text(0);
                out.name = s.text(1);
                out.unique = s.text(2) == "UNIQUE";
                if (sameStorage) break;
                byColumns = true;
            }
        }
        // SQLite builds its sqlite_autoindex_ indexes for UNIQUE and PRIMARY KEY constraints, so
        // an unmatched one is still shown as unique.
        if (!out.known && startsWith(sqliteName, "sqlite_autoindex_")) out.unique = true;
        return out;
    }

    // Depth of a 200-way tree: 1 row gives 0, 100 rows give 1, 201 rows give 2.
    static int blevel(double rows) {
        return rows <= 1 ? 0 : int(std::ceil(std::log(rows) / std::log(200.0)));
    }

    // The card is at least 1, and the cost is 2 plus the table's blocks: 1000 rows of 50 bytes
    // cost 2 + 7 = 9.
    Node fullScan(const TableInfo& t) {
        Node n;
        n.op = "TABLE ACCESS";
        n.options = "FULL";
        n.owner = t.owner;
        n.name = t.name;
        n.type = "TABLE";
        n.instance = ++instance_;
        n.card = std::max(1.0, t.rows);
        n.bytes = t.rows * t.rowLen;
        n.cost = 2 + std::ceil(t.rows * t.rowLen / kBlock);
        return n;
    }

    // One SCAN or SEARCH line of SQLite's plan.
    Node access(const std::string& d, bool* hash, bool* outer) {
        std::vector<std::string> w;
        for (size_t b = 0, e; b < d.size(); b = e + 1) {
            e = d.find(' ', b);
            if (e == std::string::npos) e = d.size();
            w.push_back(d.substr(b, e - b));
        }
        *outer = d.find("LEFT-JOIN") != std::string::npos;
        // SQLite builds a transient index on the rows: the server's hash join
        *hash = d.find("AUTOMATIC") != std::string::npos;
        const std::string shown = w.size() > 1 ? w[1] : std::string();
        const std::string source =
            views_.count(shown) || building_.count(shown) ? shown : storageOf(shown);
        // A co-routine or materialised part that reads itself while still being planned becomes a
        // pump row, which is left without cost.
        if (building_.count(source)) {
            Node pump;
            pump.op = top_ && top_->connectBy ? "CONNECT BY PUMP" : "RECURSIVE WITH PUMP";
            return pump;
        }
        if (auto it = views_.find(source); it != views_.end()) {
            // the engine's own helper CTEs and SQLite's unnamed subqueries are no views of the
            // statement: their plan stands in their place
            if (startsWith(source, "orv_") || startsWith(source, "(subquery") ||
                it->second.op == "FAST DUAL")
                return it->second;
            // A view of the statement keeps its plan's numbers and shows that plan as its only
            // child.
            Node v;
            v.op = "VIEW";
            v.card = it->second.card;
            v.cost = it->second.cost;
            v.bytes = it->second.bytes;
            v.kids.push_back(it->second);
            return v;
        }
        const TableInfo t = table(storageOf(shown));
        if (bloom_.count(shown)) *hash = true;
        // The terms inside the first parentheses are split on " AND ". A term with "=?" and no >=
        // or <= counts as an equality, and any other term as a range: "(a=? AND b>?)" gives eq 1,
        // range 1.
        const size_t open = d.find('(');
        const std::string terms = open == std::string::npos
                                      ? std::string()
                                      : d.substr(open + 1, d.find(')', open) - open - 1);
        int eq = 0, range = 0;
        for (size_t b = 0; !terms.empty() && b <= terms.size();) {
            size_t e = terms.find(" AND ", b);
            if (e == std::string::npos) e = terms.size();
            const std::string term = terms.substr(b, e - b);
            if (term.find("=?") != std::string::npos && term.find(">=") == std::string::npos &&
                term.find("<=") == std::string::npos)
                ++eq;
            else
                ++range;
            b = e + 5;
        }
        // A rowid lookup by equality gives one row. A rowid range is taken as 5% of the rows, at
        // least 1: 1000 rows give 50.
        if (d.find("USING INTEGER PRIMARY KEY") != std::string::npos) {
            Node n;
            n.op = "TABLE ACCESS";
            n.options = eq ? "BY USER ROWID" : "BY ROWID RANGE";
            n.owner = t.owner;
            n.name = t.name;
            n.type = "TABLE";
            n.instance = ++instance_;
            n.card = eq ? 1 : std::max(1.0, std::ceil(t.rows * 0.05));
            n.bytes = n.card * t.rowLen;
            n.cost = 1 + std::ceil(n.card * t.rowLen / kBlock);
            return n;
        }
        // A hash join, or a scan with no index, is shown as a full scan of the table.
        if (*hash) return fullScan(t);
        const size_t ix = d.find("INDEX ");
        if (ix == std::string::npos) return fullScan(t);
        std::string ixName = d.substr(ix + 6);
        ixName = ixName.substr(0, ixName.find(' '));
        const IndexInfo info = index(ixName, t);
        // On the UPDATE or DELETE target, a covering index still gets a TABLE ACCESS BY INDEX
        // ROWID above it.
        const bool covering =
            d.find("COVERING INDEX") != std::string::npos && t.objId != changedObjId;
        Node in;
        in.op = "INDEX";
        in.owner = info.owner;
        in.name = info.name;
        in.type = info.unique ? "INDEX (UNIQUE)" : "INDEX";
        // Index entry length is 8 bytes per key column plus 10, so two columns give 26.
        const double idxLen = 8.0 * info.columns + 10;
        if (startsWith(d, "SCAN")) {
            in.options = covering ? "FAST FULL SCAN" : "FULL SCAN";
            in.card = std::max(1.0, t.rows);
            in.cost = 1 + blevel(t.rows) + std::ceil(t.rows * idxLen / kBlock);
        } else {
            // The scan is unique only when the index is unique, every key column is equal and
            // there is no range. Otherwise each equality divides the rows by 10 and a range takes
            // 5%: 10000 rows with eq 1 and one range give ceil(1000 * 0.05) = 50.
            const bool unique = info.unique && eq >= info.columns && range == 0;
            in.options = unique ? "UNIQUE SCAN" : "RANGE SCAN";
            in.searchColumns = eq + (range ? 1 : 0);
            if (unique)
                in.card = 1;
            else
                in.card =
                    std::max(1.0, std::ceil(t.rows / std::pow(10.0, eq) * (range ? 0.05 : 1.0)));
            // Cost is at least one tree level plus the blocks of the index entries read.
            in.cost = std::max(1, blevel(t.rows)) + std::ceil(in.card * idxLen / kBlock);
        }
        in.bytes = in.card * idxLen;
        if (covering) {
            in.instance = ++instance_;
            return in;
        }
        Node n;
        n.op = "TABLE ACCESS";
        n.options = "BY INDEX ROWID";
        n.owner = t.owner;
        n.name = t.name;
        n.type = "TABLE";
        n.instance = ++instance_;
        n.card = in.card;
        n.bytes = n.card * t.rowLen;
        // Each row fetched costs at most one block, and never more than the whole table plus one:
        // 50 rows in a 7-block table add min(50, 8) = 8.
        n.cost = in.cost + std::min(n.card, std::ceil(t.rows * t.rowLen / kBlock) + 1);
        n.kids.push_back(std::move(in));
        return n;
    }

    // Children come back in the order SQLite listed them.
    std::vector<const EqpRow*> childrenOf(int id) const {
        std::vector<const EqpRow*> out;
        for (const auto& r : rows_)
            if (r.parent == id) out.push_back(&r);
        return out;
    }

    // The parent keeps its child's card and bytes, and adds extraCost to the child's cost.
    static Node wrap(const char* op, const char* options, Node kid, double extraCost = 0) {
        Node n;
        n.op = op;
        n.options = options;
        n.card = kid.card;
        n.bytes = kid.bytes;
        n.cost = kid.cost + extraCost;
        n.kids.push_back(std::move(kid));
        return n;
    }

    // A card of 1000 gives 1 + ceil(1000 * log2(1001) / 20000) = 1 + ceil(0.498) = 2.
    static double sortCost(double card) {
        return 1 + std::ceil(card * std::log2(card + 1) / 20000.0);
    }

    // A part that uses a temp b-tree turns the compound into MINUS or INTERSECTION, or marks a
    // UNION. MINUS and INTERSECTION sort each branch unique and take the first branch's card. A
    // UNION puts one SORT UNIQUE over the whole UNION-ALL.
    Node compound(int id) {
        Node n;
        n.op = "UNION-ALL";
        bool distinct = false;
        for (const EqpRow* part : childrenOf(id)) {
            const std::string& d = part->detail;
            if (d.find("USING TEMP B-TREE") != std::string::npos) {
                if (startsWith(d, "EXCEPT"))
                    n.op = "MINUS";
                else if (startsWith(d, "INTERSECT"))
                    n.op = "INTERSECTION";
                else
                    distinct = true;
            }
            Node kid = block(part->id, false);
            if (kid.empty()) continue;
            n.cost += kid.cost;
            n.card += kid.card;
            n.bytes += kid.bytes;
            n.kids.push_back(std::move(kid));
        }
        if (n.op != "UNION-ALL") {
            for (Node& k : n.kids)
                k = wrap("SORT", "UNIQUE", std::move(k), sortCost(k.card));
            if (!n.kids.empty()) n.card = n.kids[0].card;
        } else if (distinct) {
            return wrap("SORT", "UNIQUE", std::move(n), sortCost(n.card));
        }
        return n;
    }

    // The loops, sorts and subqueries of one query block.
    Node block(int id, bool outermost) {
        std::vector<Node> loops;
        std::vector<bool> hashJoin, outerJoin;
        std::vector<Node> subs;
        bool sortOrder = false, sortGroup = false, distinct = false;
        Node recursive;
        for (const EqpRow* r : childrenOf(id)) {
            const std::string& d = r->detail;
            if (startsWith(d, "CO-ROUTINE ") || startsWith(d, "MATERIALIZE ")) {
                const std::string name = d.substr(d.find(' ') + 1);
                building_.insert(name);
                Node v = block(r->id, false);
                building_.erase(name);
                views_[name] = std::move(v);
            } else if (startsWith(d, "SETUP") || startsWith(d, "RECURSIVE STEP")) {
                if (recursive.empty()) {
                    const bool connectBy = top_ && top_->connectBy;
                    recursive.op = connectBy ? "CONNECT BY" : "UNION ALL (RECURSIVE WITH)";
                    recursive.options = connectBy ? "WITH FILTERING" : "";
                }
                Node kid = block(r->id, false);
                if (!kid.empty()) {
                    recursive.cost += kid.cost;
                    recursive.card = std::max(recursive.card, kid.card);
                    recursive.bytes = std::max(recursive.bytes, kid.bytes);
                    recursive.kids.push_back(std::move(kid));
                }
            } else if (startsWith(d, "SCAN CONSTANT ROW")) {
                Node n;
                n.op = "FAST DUAL";
                n.cost = 2;
                loops.push_back(n);
                hashJoin.push_back(false);
                outerJoin.push_back(false);
            } else if (startsWith(d, "SCAN ") || startsWith(d, "SEARCH ")) {
                bool hash = false, outer = false;
                loops.push_back(access(d, &hash, &outer));
                hashJoin.push_back(hash);
                outerJoin.push_back(outer);
            } else if (startsWith(d, "MULTI-INDEX OR")) {
                Node n;
                n.op = "CONCATENATION";
                bool hash = false, outer = false;
                for (const EqpRow* term : childrenOf(r->id))
                    for (const EqpRow* path : childrenOf(term->id)) {
                        Node k = access(path->detail, &hash, &outer);
                        n.cost += k.cost;
                        n.card += k.card;
                        n.bytes += k.bytes;
                        n.kids.push_back(std::move(k));
                    }
                loops.push_back(std::move(n));
                hashJoin.push_back(false);
                outerJoin.push_back(outer);
            } else if (startsWith(d, "BLOOM FILTER ON ")) {
                std::string name = d.substr(16);
                // Only the first word after the prefix, the shown name, is recorded.
                bloom_.insert(name.substr(0, name.find(' ')));
            } else if (startsWith(d, "USE TEMP B-TREE FOR ")) {
                if (d.find("GROUP BY") != std::string::npos)
                    sortGroup = true;
                else if (d.find("DISTINCT") != std::string::npos)
                    distinct = true;
                else
                    sortOrder = true;
            } else if (startsWith(d, "COMPOUND QUERY")) {
                loops.push_back(compound(r->id));
                hashJoin.push_back(false);
                outerJoin.push_back(false);
            } else if (d.find("SUBQUERY") != std::string::npos) {
                Node sub = block(r->id, false);
                if (!sub.empty()) subs.push_back(std::move(sub));
            }
        }
        Node result;
        if (!recursive.empty()) {
            if (recursive.card < 1) recursive.card = 1;
            // The recursive part is put first, so it drives the joins with the block's other
            // sources.
            loops.insert(loops.begin(), std::move(recursive));
            hashJoin.insert(hashJoin.begin(), false);
            outerJoin.insert(outerJoin.begin(), false);
        }
        // Joins are left-deep: each source in turn joins the result built so far. A nested loop
        // costs the outer cost plus outer card times inner cost, so outer card 10, cost 5 and
        // inner cost 2 give 25. An outer nested loop keeps at least the outer side's rows.
        for (size_t k = 0; k < loops.size(); ++k) {
            if (k == 0) {
                result = std::move(loops[0]);
                continue;
            }
            Node inner = std::move(loops[k]);
            Node j;
            const bool innerFull = inner.op == "TABLE ACCESS" && inner.options == "FULL";
            if (hashJoin[k]) {
                j.op = "HASH JOIN";
                j.options = outerJoin[k] ? "OUTER" : "";
                j.cost = result.cost + inner.cost + 1;
                j.card = result.card;
            } else if (innerFull && !outerJoin[k]) {
                j.op = "MERGE JOIN";
                j.options = "CARTESIAN";
                j.cost = result.cost + inner.cost + sortCost(inner.card);
                j.card = result.card * inner.card;
                inner = wrap("BUFFER", "SORT", std::move(inner), sortCost(inner.card));
            } else {
                j.op = "NESTED LOOPS";
                j.options = outerJoin[k] ? "OUTER" : "";
                j.cost = result.cost + result.card * inner.cost;
                j.card = outerJoin[k] ? std::max(result.card, result.card * inner.card)
                                      : result.card * inner.card;
            }
            // Bytes are the per-row bytes of both sides times the joined card: 100 plus 50 bytes a
            // row over 20 rows give 3000.
            j.bytes = result.bytes / std::max(1.0, result.card) * j.card +
                      inner.bytes / std::max(1.0, inner.card) * j.card;
            j.kids.push_back(std::move(result));
            j.kids.push_back(std::move(inner));
            result = std::move(j);
        }
        // A block with no loops takes its first subquery as the result, and the remaining
        // subqueries become its filters.
        if (result.empty()) {
            if (subs.empty()) return result;
            result = std::move(subs.front());
            subs.erase(subs.begin());
        }
        // A SORT AGGREGATE applies only to the outermost block with no GROUP BY and no set
        // operator, and only when a select item holds an aggregate.
        const bool aggregate =
            outermost && top_ && top_->groupBy.empty() && !top_->next &&
            std::any_of(top_->items.begin(), top_->items.end(),
                        [](const ast::SelectItem& i) { return hasAggregate(i.expr.get()); });
        if (sortGroup) {
            result = wrap("SORT", "GROUP BY", std::move(result), sortCost(result.card));
            // Grouping is taken to leave a tenth of the rows, at least 1: 95 rows give 10.
            result.card = std::max(1.0, std::ceil(result.card / 10));
        } else if (outermost && top_ && !top_->groupBy.empty()) {
            result = wrap("SORT", "GROUP BY NOSORT", std::move(result), 0);
            result.card = std::max(1.0, std::ceil(result.card / 10));
        } else if (aggregate) {
            result = wrap("SORT", "AGGREGATE", std::move(result), 0);
            result.card = 1;
        }
        // A sort that returns one row keeps the per-row bytes of its input.
        if (result.card == 1 && result.op == "SORT")
            result.bytes = result.kids[0].bytes / std::max(1.0, result.kids[0].card);
        if (distinct) result = wrap("HASH", "UNIQUE", std::move(result), sortCost(result.card));
        if (!subs.empty()) {
            Node f = wrap("FILTER", "", std::move(result));
            for (Node& s : subs) {
                f.cost += s.cost;
                f.kids.push_back(std::move(s));
            }
            result = std::move(f);
        }
        // ORDER BY is applied last, above any FILTER.
        if (sortOrder) result = wrap("SORT", "ORDER BY", std::move(result), sortCost(result.card));
        return result;
    }
};

// id is the preorder index, and parent is -1 for the root. position counts from 1 among siblings,
// with 0 for the root.
struct Numbered {
    const Node* node;
    int id, parent, position;
};

// Preorder numbering: for a root with children A (which has child C) and B, the ids are root 0, A
// 1, C 2 and B 3, and B has parent 0 and position 2.
void number(const Node& n, int parent, int position, std::vector<Numbered>& out) {
    const int id = int(out.size());
    out.push_back(Numbered{&n, id, parent, position});
    int pos = 0;
    for (const Node& k : n.kids)
        number(k, id, ++pos, out);
}

// Each part is wrapped in double quotes. A name that already holds one gives ORA-00903.
std::string qualified(const std::string& owner, const std::string& name) {
    auto q = [](const std::string& s) {
        if (s.find('"') != std::string::npos) throw OraError(903, "invalid table name");
        return "\"" + s + "\"";
    };
    return owner.empty() ? q(name) : q(owner) + "." + q(name);
}

} // namespace

namespace {

// The plan tree of a SELECT, INSERT, UPDATE or DELETE, under its statement row.
Node planTree(SessionState& state, sqlite3* db, const std::string& sql, const ast::Statement& st,
              int forOffset) {
    // Only a query or an INSERT ... SELECT has a top SELECT, whose CONNECT BY, GROUP BY and select
    // list shape the block rows. A DML statement adds a row naming its target table above the
    // plan, and when there is no plan below it that row has card 1 and cost 1. The statement row
    // itself always carries ALL_ROWS.
    Node root;
    {
        Compiler comp(state, sql);
        Compiled c;
        const ast::Select* top = nullptr;
        switch (st.kind()) {
        case ast::StmtKind::Select:
            c = comp.select(*st.as<ast::Query>().select);
            top = st.as<ast::Query>().select.get();
            root.op = "SELECT STATEMENT";
            break;
        case ast::StmtKind::Insert:
            c = comp.insert(st.as<ast::Insert>());
            top = st.as<ast::Insert>().select.get();
            root.op = "INSERT STATEMENT";
            break;
        case ast::StmtKind::Update:
            c = comp.update(st.as<ast::Update>());
            root.op = "UPDATE STATEMENT";
            break;
        case ast::StmtKind::Delete:
            c = comp.remove(st.as<ast::Delete>());
            root.op = "DELETE STATEMENT";
            break;
        default: // the parser lets no other statement through
            throw OraError(900, "invalid SQL statement", forOffset);
        }
        Catalog cat(db);
        Planner planner(db, cat, c.sql);
        // This is set before plan(), since access reads it when it meets covering index lines on
        // the changed table.
        if (c.kind == CompiledKind::Update || c.kind == CompiledKind::Delete)
            planner.changedObjId = c.targetObjId;
        Node body = planner.plan(top);
        if (c.kind != CompiledKind::Query) {
            std::string storage = c.targetStorage;
            // Only the outer quote pair is stripped, so the name matches the keys that table() and
            // the catalog use.
            if (storage.size() > 2 && storage.front() == '"')
                storage = storage.substr(1, storage.size() - 2);
            const TableInfo t = planner.table(storage);
            Node dml;
            dml.op = c.kind == CompiledKind::Insert   ? "LOAD TABLE CONVENTIONAL"
                     : c.kind == CompiledKind::Update ? "UPDATE"
                                                      : "DELETE";
            dml.owner = t.owner;
            dml.name = t.name;
            dml.card = body.empty() ? 1 : body.card;
            dml.bytes = dml.card * t.rowLen;
            dml.cost = body.empty() ? 1 : body.cost;
            if (!body.empty()) dml.kids.push_back(std::move(body));
            body = std::move(dml);
        }
        root.optimizer = "ALL_ROWS";
        if (!body.empty()) {
            root.cost = body.cost;
            root.card = body.card;
            root.bytes = body.bytes;
            root.kids.push_back(std::move(body));
        } else {
            root.cost = 1;
        }
    }
    return root;
}

} // namespace

// The statement row is skipped, and its children report parent 0. Each line's text is operation,
// options and object name joined by spaces, as in "INDEX RANGE SCAN IX1", and the card is rounded
// and never below 1.
std::vector<PlanLine> planLines(SessionState& state, sqlite3* db, const std::string& sql,
                                const ast::Statement& st) {
    const Node root = planTree(state, db, sql, st, 0);
    std::vector<Numbered> rows;
    number(root, -1, 0, rows);
    std::vector<PlanLine> out;
    for (const Numbered& r : rows) {
        const Node& n = *r.node;
        if (r.parent < 0) continue; // the statement row itself is no row source
        std::string op = n.op;
        if (!n.options.empty()) op += " " + n.options;
        if (!n.name.empty()) op += " " + n.name;
        out.push_back({r.id, r.parent < 1 ? 0 : r.parent, r.position, op,
                       (long long)std::llround(std::max(1.0, n.card))});
    }
    return out;
}

// One INSERT is prepared and then run for every numbered node, the statement row included, which
// gets a NULL PARENT_ID.
void explainPlan(Session& session, SessionState& state, sqlite3* db, const std::string& sql,
                 const ast::ExplainPlan& target) {
    const Node root = planTree(state, db, sql, *target.statement, target.forOffset);
    std::vector<Numbered> rows;
    number(root, -1, 0, rows);
    const std::string insert =
        "INSERT INTO " + qualified(target.owner, target.table) +
        " (STATEMENT_ID, \"TIMESTAMP\", OPERATION, OPTIONS, OBJECT_OWNER, OBJECT_NAME, "
        "OBJECT_INSTANCE, OBJECT_TYPE, OPTIMIZER, SEARCH_COLUMNS, ID, PARENT_ID, POSITION, "
        "COST, CARDINALITY, BYTES, CPU_COST, IO_COST) VALUES (:SID, SYSDATE, :OP, :OPT, :OWN, "
        ":NAM, :INST, :OTYPE, :OPTIM, :SC, :ID, :PID, :POS, :COST, :CARD, :BYTES, :CPU, :IO)";
    std::unique_ptr<Statement> ins;
    try {
        ins = session.prepare(insert);
    } catch (const OraError& e) {
        // the plan table named by the statement is missing or not writable
        throw OraError(e.code(), e.text(), target.tableOffset);
    }
    // Values are rounded, and anything negative is written as 0.
    auto num = [](double v) { return Value(std::int64_t(std::llround(std::max(0.0, v)))); };
    // internal names may be longer than the plan table's columns take
    auto text = [](const std::string& s, size_t size = 30) {
        return s.empty() ? Value() : Value(s.substr(0, size));
    };
    for (const Numbered& r : rows) {
        const Node& n = *r.node;
        // Cost is rounded up and is at least 1: 2.3 becomes 3.
        const double cost = std::max(1.0, std::ceil(n.cost));
        // The statement id is never truncated.
        ins->bind("SID", text(target.statementId, std::string::npos));
        ins->bind("OP", text(n.op));
        ins->bind("OPT", text(n.options, 255));
        ins->bind("OWN", text(n.name.empty() ? std::string() : n.owner));
        ins->bind("NAM", text(n.name));
        ins->bind("INST", n.instance ? Value(n.instance) : Value());
        ins->bind("OTYPE", text(n.type));
        ins->bind("OPTIM", text(n.optimizer, 255));
        ins->bind("SC", n.searchColumns >= 0 ? Value(n.searchColumns) : Value());
        ins->bind("ID", Value(r.id));
        ins->bind("PID", r.parent >= 0 ? Value(r.parent) : Value());
        // the root's position is its cost, as the server writes it
        ins->bind("POS", r.parent >= 0 ? Value(r.position) : num(cost));
        // Pump rows leave every cost column NULL.
        const bool costed = n.op != "CONNECT BY PUMP" && n.op != "RECURSIVE WITH PUMP";
        ins->bind("COST", costed ? num(cost) : Value());
        ins->bind("CARD", costed ? num(std::max(1.0, n.card)) : Value());
        ins->bind("BYTES", costed ? num(n.bytes) : Value());
        // CPU is card times 150 plus cost times 7000: card 10 and cost 3 give 1500 + 21000 =
        // 22500.
        ins->bind("CPU", costed ? num(n.card * 150 + 7000 * cost) : Value());
        ins->bind("IO", costed ? num(cost) : Value());
        ins->execute();
    }
}

} // namespace orv::engine
