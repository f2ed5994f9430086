/*
 * Finds which foreign key a failed INSERT or UPDATE broke by running one SQL probe over the
 * statement's rows. Each candidate key becomes a boolean condition over the rows' query (orv_r),
 * the table's current row (orv_t, for an UPDATE) and the parent or child storage table.
 * firstHolding joins these conditions into one CASE, and the first true branch gives an index. The
 * conditions list and the keys list are filled in step, so that index picks the key's OWNER.NAME.
 */
#include "exec/fk_probe.h"

#include "catalog/catalog.h"
#include "catalog/column_list.h"

#include <algorithm>

namespace orv::engine {

namespace {

// Doubles any quote inside the name and wraps it in quotes, so a"b becomes "a""b" and can be
// spliced into the probe SQL.
std::string quoted(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

// The table's enabled foreign keys, in the order they were made, with the tables they refer to.
struct ParentKey {
    std::string owner, name;
    int parentId = 0;
    std::string parentStorage;
    std::vector<std::string> columns, parentColumns;
};

// Reads the child's type 'R' constraints whose state row is missing or ENABLED, ordered by
// constraint id. The parent table is the object that holds the referenced constraint. Position i
// of columns pairs with position i of parentColumns.
std::vector<ParentKey> parentKeys(sqlite3* db, int childId) {
    std::vector<ParentKey> out;
    Stmt s(db, "SELECT ku.name, k.name, o.id, o.storage, k.cols, p.cols FROM orv_con k JOIN "
               "orv_con p ON p.id = k.ref_con JOIN orv_obj o ON o.id = p.obj JOIN orv_user ku ON "
               "ku.id = k.owner LEFT JOIN orv_constate x ON x.con = k.id WHERE k.type = 'R' AND "
               "k.obj = ? AND coalesce(x.status, 'ENABLED') = 'ENABLED' ORDER BY k.id");
    s.bind(1, childId);
    while (s.step()) {
        ParentKey k;
        k.owner = s.text(0);
        k.name = s.text(1);
        k.parentId = int(s.integer(2));
        k.parentStorage = s.text(3);
        k.columns = splitColumns(s.text(4));
        k.parentColumns = splitColumns(s.text(5));
        out.push_back(std::move(k));
    }
    return out;
}

// Empty when no object has that id, and then both probes give up.
std::optional<std::string> storageOf(sqlite3* db, int table) {
    Stmt s(db, "SELECT storage FROM orv_obj WHERE id = ?");
    s.bind(1, table);
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

// Where a row's column is read in the probe: its new value, the table's (UPDATE), or nowhere.
struct RowColumns {
    const RowsProbe& rows;
    int column(const std::string& name) const {
        auto it = std::find(rows.columns.begin(), rows.columns.end(), name);
        return it == rows.columns.end() ? -1 : int(it - rows.columns.begin());
    }
    // A column the statement gives is read from its position in the rows' query. An UPDATE falls
    // back on the row's current value in the table. An INSERT that leaves the column out has no
    // value.
    std::optional<std::string> value(const std::string& name) const {
        const int c = column(name);
        if (c >= 0) return "orv_r.orv_c" + std::to_string(c);
        if (rows.rowid) return "orv_t." + quoted(name);
        return std::nullopt;
    }
    bool anyGiven(const std::vector<std::string>& names) const {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string& n) { return column(n) >= 0; });
    }
};

// The first of the conditions (in order) that holds for some row, the rows in their order.
std::optional<size_t> firstHolding(const RowsProbe& rows, const std::string& storage,
                                   const std::vector<std::string>& conditions,
                                   const ProbeValue& value) {
    if (conditions.empty()) return std::nullopt;
    // Names the CTE columns after the rows' query. With a rowid and two columns they are orv_rid,
    // orv_c0, orv_c1, so rows.sql must select the rowid first and then the columns in rows.columns
    // order.
    std::string names = rows.rowid ? "orv_rid" : "";
    for (size_t i = 0; i < rows.columns.size(); ++i)
        names += (names.empty() ? "orv_c" : ", orv_c") + std::to_string(i);
    std::string cases;
    // Each row takes the index of its first true condition, or NULL if none holds. A row that
    // breaks conditions 1 and 2 gives 1.
    for (size_t i = 0; i < conditions.size(); ++i)
        cases += " WHEN " + conditions[i] + " THEN " + std::to_string(i);
    std::string sql = "WITH orv_r(" + names + ") AS (" + rows.sql +
                      ") SELECT orv_k FROM (SELECT CASE" + cases + " END AS orv_k FROM orv_r";
    if (rows.rowid) sql += " JOIN " + quoted(storage) + " AS orv_t ON orv_t.rowid = orv_r.orv_rid";
    sql += ") WHERE orv_k IS NOT NULL LIMIT 1";
    auto k = value(sql);
    // A missing or out-of-range value gives no answer instead of indexing past the key list.
    if (!k || *k < 0 || size_t(*k) >= conditions.size()) return std::nullopt;
    return size_t(*k);
}

} // namespace

std::optional<std::string> keyWithoutParent(sqlite3* db, Catalog& cat, int table,
                                            const RowsProbe& rows, const ProbeValue& value) {
    if (rows.sql.empty() || table < 0) return std::nullopt;
    const auto storage = storageOf(db, table);
    if (!storage) return std::nullopt;
    const RowColumns at{rows};
    std::vector<ParentKey> keys;
    std::vector<std::string> conditions;
    for (auto& k : parentKeys(db, table)) {
        // an UPDATE breaks only the keys whose columns it sets
        if (rows.rowid && !at.anyGiven(k.columns)) continue;
        std::string present, match, among;
        bool readable = true, amongRows = true;
        for (size_t i = 0; i < k.columns.size(); ++i) {
            const auto x = at.value(k.columns[i]);
            if (!x) {
                readable = false; // an INSERT leaves it NULL: nothing to match
                break;
            }
            // A key with any NULL column is not checked, so only rows whose key columns are all
            // non-NULL can break it.
            present += (i ? " AND " : "") + *x + " IS NOT NULL";
            match += (i ? " AND " : "") + std::string("orv_p.") + quoted(k.parentColumns[i]) +
                     " = " + *x;
            // For a self-referencing key, this finds the parent column's position among the given
            // columns, so another row of the same INSERT can count as the parent. If any parent
            // column is not given, that match is not tried.
            const int own = at.column(k.parentColumns[i]);
            if (own < 0) amongRows = false;
            among +=
                (i ? " AND " : "") + std::string("orv_s.orv_c") + std::to_string(own) + " = " + *x;
        }
        if (!readable) continue;
        std::string cond = "(" + present + " AND NOT EXISTS (SELECT 1 FROM " +
                           quoted(k.parentStorage) + " AS orv_p WHERE " + match + ")";
        // a row of the same INSERT may be the parent (the statement's rows are undone by now)
        if (k.parentId == table && !rows.rowid && amongRows)
            cond += " AND NOT EXISTS (SELECT 1 FROM orv_r AS orv_s WHERE " + among + ")";
        conditions.push_back(cond + ")");
        keys.push_back(std::move(k));
    }
    const auto i = firstHolding(rows, *storage, conditions, value);
    if (!i) return std::nullopt;
    return keys[*i].owner + "." + keys[*i].name;
}

std::optional<std::string> keyWithChildren(sqlite3* db, Catalog& cat, int table,
                                           const RowsProbe& rows, const ProbeValue& value) {
    // Only an UPDATE, whose rows carry a rowid, can leave children behind. The old key values are
    // read from the table row.
    if (rows.sql.empty() || !rows.rowid || table < 0) return std::nullopt;
    const auto storage = storageOf(db, table);
    if (!storage) return std::nullopt;
    const RowColumns at{rows};
    std::vector<ChildKey> keys;
    std::vector<std::string> conditions;
    for (auto& k : cat.childKeys(table)) {
        // Keys whose referenced columns the UPDATE does not set are skipped. The rest hold when
        // some set column differs from its old value and a child row still carries the old key. IS
        // NOT makes a change to or from NULL count. For example, setting ID from 10 to 20 while a
        // child row keeps 10.
        if (!at.anyGiven(k.parentColumns)) continue;
        std::string changed, match;
        for (size_t i = 0; i < k.parentColumns.size(); ++i) {
            const std::string old = "orv_t." + quoted(k.parentColumns[i]);
            if (const int c = at.column(k.parentColumns[i]); c >= 0)
                changed += (changed.empty() ? "" : " OR ") + std::string("orv_r.orv_c") +
                           std::to_string(c) + " IS NOT " + old;
            match +=
                (i ? " AND " : "") + std::string("orv_c.") + quoted(k.columns[i]) + " = " + old;
        }
        conditions.push_back("((" + changed + ") AND EXISTS (SELECT 1 FROM " +
                             quoted(k.childStorage) + " AS orv_c WHERE " + match + "))");
        keys.push_back(std::move(k));
    }
    const auto i = firstHolding(rows, *storage, conditions, value);
    if (!i) return std::nullopt;
    return keys[*i].owner + "." + keys[*i].name;
}

} // namespace orv::engine
