// Catalog writes of materialized views (orv_mview).
#include "catalog/writer.h"

namespace orv::engine {

void CatalogWriter::addMView(const NewMView& m) {
    Stmt s(db_, "INSERT INTO orv_mview(obj, tab, query, build_mode, refresh_method, refresh_mode, "
                "rewrite, last_refresh, last_refresh_type, staleness) "
                "VALUES(?,?,?,?,?,?,?,?,?,?)");
    s.bind(1, m.objId).bind(2, m.tableId).bind(3, m.query).bind(4, m.buildMode);
    s.bind(5, m.refreshMethod).bind(6, m.refreshMode).bind(7, m.rewrite ? 1 : 0);
    s.bindOrNull(8, m.lastRefresh);
    s.bindOrNull(9, m.lastRefresh ? std::optional<std::string>("COMPLETE") : std::nullopt);
    s.bind(10, std::string(m.lastRefresh ? "FRESH" : "UNUSABLE"));
    s.run();
}

void CatalogWriter::removeMView(int objId) {
    Stmt d(db_, "DELETE FROM orv_mview WHERE obj = ?");
    d.bind(1, objId).run();
}

void CatalogWriter::setMViewRefreshed(int objId, const std::string& now, const std::string& type) {
    Stmt u(db_, "UPDATE orv_mview SET last_refresh = ?, last_refresh_type = ?, "
                "staleness = 'FRESH' WHERE obj = ?");
    u.bind(1, now).bind(2, type).bind(3, objId).run();
}

} // namespace orv::engine
