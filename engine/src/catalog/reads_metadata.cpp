// Catalog reads for DBMS_METADATA (declared in metadata.h).
#include "catalog/metadata.h"

namespace orv::engine {

namespace {

// Names of a constraint's columns in position order; the result is empty when none are stored.
std::vector<std::string> constraintColumns(sqlite3* db, long long con) {
    std::vector<std::string> out;
    Stmt s(db, "SELECT name FROM orv_ccol WHERE con = ? ORDER BY pos");
    s.bind(1, con);
    while (s.step())
        out.push_back(s.text(0));
    return out;
}

} // namespace

// Works in two passes. The first reads the object's constraints into out and, at the same index,
// their ids into ids. The second fills in the columns and, for constraints with a referenced
// constraint, that constraint's table, owner and columns.
std::vector<ConstraintDetail> constraintDetails(Catalog& cat, int objId) {
    std::vector<ConstraintDetail> out;
    std::vector<std::pair<long long, long long>> ids; // own id, referenced constraint
    {
        Stmt s(cat.db(), "SELECT c.id, c.name, c.type, c.ref_con, c.delete_rule, "
                         "c.search_condition, c.generated FROM orv_con c WHERE c.obj = ? "
                         "ORDER BY c.id");
        s.bind(1, objId);
        while (s.step()) {
            ConstraintDetail d;
            d.name = s.text(1);
            d.type = s.text(2);
            d.deleteRule = s.text(4);
            d.condition = s.text(5);
            // Any generated value other than the column default 'USER NAME' marks the name as
            // system-generated.
            d.generated = s.text(6) != "USER NAME";
            // A NULL ref_con is stored as -1, which the second pass takes as "no referenced
            // constraint".
            ids.emplace_back(s.integer(0), s.isNull(3) ? -1 : s.integer(3));
            out.push_back(std::move(d));
        }
    }
    for (size_t i = 0; i < out.size(); ++i) {
        out[i].columns = constraintColumns(cat.db(), ids[i].first);
        if (ids[i].second < 0) continue;
        Stmt r(cat.db(), "SELECT u.name, o.name FROM orv_con c JOIN orv_obj o ON o.id = c.obj "
                         "JOIN orv_user u ON u.id = o.owner WHERE c.id = ?");
        r.bind(1, ids[i].second);
        // If the referenced constraint's row is not found, refOwner and refTable keep their
        // defaults, but refColumns is still read.
        if (r.step()) {
            out[i].refOwner = r.text(0);
            out[i].refTable = r.text(1);
        }
        out[i].refColumns = constraintColumns(cat.db(), ids[i].second);
    }
    return out;
}

// Resolves the index id through findIndex, then reads the index's and its table's owners and
// names. It returns nullopt when the index is unknown or when the joins find no row. Columns come
// in position order, flagged descending when descend is "DESC".
std::optional<IndexDetail> indexDetail(Catalog& cat, int ownerId, const std::string& name) {
    auto id = cat.findIndex(ownerId, name);
    if (!id) return std::nullopt;
    IndexDetail d;
    d.id = *id;
    Stmt s(cat.db(), "SELECT u.name, o.name, i.uniqueness, tu.name, t.name FROM orv_ind i "
                     "JOIN orv_obj o ON o.id = i.obj JOIN orv_user u ON u.id = o.owner "
                     "JOIN orv_obj t ON t.id = i.tab JOIN orv_user tu ON tu.id = t.owner "
                     "WHERE i.obj = ?");
    s.bind(1, *id);
    if (!s.step()) return std::nullopt;
    d.owner = s.text(0);
    d.name = s.text(1);
    d.uniqueness = s.text(2);
    d.tableOwner = s.text(3);
    d.tableName = s.text(4);
    Stmt c(cat.db(), "SELECT name, descend FROM orv_icol WHERE obj = ? ORDER BY pos");
    c.bind(1, *id);
    while (c.step())
        d.columns.emplace_back(c.text(0), c.text(1) == "DESC");
    return d;
}

// Owner and name of a synonym's target. The result is nullopt when the object has no orv_syn row.
std::optional<std::pair<std::string, std::string>> synonymTarget(Catalog& cat, int objId) {
    Stmt s(cat.db(), "SELECT table_owner, table_name FROM orv_syn WHERE obj = ?");
    s.bind(1, objId);
    if (!s.step()) return std::nullopt;
    return std::make_pair(s.text(0), s.text(1));
}

// Looks the name up in kMViewNamespace. Because of the inner join, an object without an orv_mview
// row gives nullopt. tableId is the container table, from m.tab.
std::optional<MViewRow> findMView(Catalog& cat, int ownerId, const std::string& name) {
    Stmt s(cat.db(), "SELECT o.id, m.tab, u.name, o.name, m.query, m.refresh_method FROM orv_obj o "
                     "JOIN orv_mview m ON m.obj = o.id JOIN orv_user u ON u.id = o.owner "
                     "WHERE o.owner = ? AND o.name = ? AND o.namespace = ?");
    s.bind(1, ownerId).bind(2, name).bind(3, kMViewNamespace);
    if (!s.step()) return std::nullopt;
    MViewRow r;
    r.id = int(s.integer(0));
    r.tableId = int(s.integer(1));
    r.owner = s.text(2);
    r.name = s.text(3);
    r.query = s.text(4);
    r.refreshMethod = s.text(5);
    return r;
}

// False both when no trigger row exists and when its status is anything but ENABLED.
bool triggerEnabled(Catalog& cat, int objId) {
    Stmt s(cat.db(), "SELECT status FROM orv_trigger WHERE obj = ?");
    s.bind(1, objId);
    return s.step() && s.text(0) == "ENABLED";
}

} // namespace orv::engine
