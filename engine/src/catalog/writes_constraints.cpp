// Catalog writes of constraints (orv_con, orv_ccol, orv_constate) and indexes (orv_ind,
// orv_icol, orv_iexpr).
#include "catalog/writer.h"

namespace orv::engine {

void CatalogWriter::addConstraint(const NewConstraint& k) {
    Stmt s(db_, "INSERT INTO orv_con(id,owner,name,obj,type,cols,ref_con,delete_rule,"
                "search_condition,generated) VALUES(?,?,?,?,?,?,?,?,?,?)");
    s.bind(1, k.id).bind(2, k.ownerId).bind(3, k.name).bind(4, k.objId).bind(5, k.type);
    // a view's constraints (read only, check option) have no columns
    if (k.type == "O" || k.type == "V") {
        s.bindNull(6);
    } else {
        std::string cols;
        for (size_t i = 0; i < k.columns.size(); ++i)
            cols += (i ? "," : "") + k.columns[i];
        s.bind(6, cols);
    }
    s.bindOrNull(7, k.refCon);
    if (k.type == "R")
        s.bind(8, k.deleteRule);
    else
        s.bindNull(8);
    if (k.type == "C")
        s.bind(9, k.condition);
    else
        s.bindNull(9);
    s.bind(10, std::string(k.generatedName ? "GENERATED NAME" : "USER NAME")).run();
    Stmt c(db_, "INSERT INTO orv_ccol(con, pos, name) VALUES(?,?,?)");
    for (size_t p = 0; p < k.columns.size(); ++p) {
        c.bind(1, k.id).bind(2, int(p) + 1).bind(3, k.columns[p]).run();
        sqlite3_reset(c.handle());
    }
}

void CatalogWriter::setConstraintState(int conId, const std::string& status,
                                       const std::string& validated) {
    Stmt u(db_, "INSERT OR REPLACE INTO orv_constate(con, status, validated) VALUES(?,?,?)");
    u.bind(1, conId).bind(2, status).bind(3, validated).run();
}

void CatalogWriter::setConstraintRely(int conId, bool rely) {
    Stmt u(db_, rely ? "INSERT OR IGNORE INTO orv_conrely(con) VALUES(?)"
                     : "DELETE FROM orv_conrely WHERE con = ?");
    u.bind(1, conId).run();
}

void CatalogWriter::clearConstraintState(int conId) {
    Stmt d(db_, "DELETE FROM orv_constate WHERE con = ?");
    d.bind(1, conId).run();
}

void CatalogWriter::dropConstraint(int conId) {
    for (const char* q :
         {"DELETE FROM orv_ccol WHERE con = ?", "DELETE FROM orv_constate WHERE con = ?",
          "DELETE FROM orv_conrely WHERE con = ?", "DELETE FROM orv_con WHERE id = ?"}) {
        Stmt d(db_, q);
        d.bind(1, conId).run();
    }
}

void CatalogWriter::setIndexConstraint(int indexId, std::optional<int> conId) {
    Stmt u(db_, "UPDATE orv_ind SET con = ? WHERE obj = ?");
    u.bindOrNull(1, conId);
    u.bind(2, indexId).run();
}

void CatalogWriter::addIndex(int indexId, int tableId, bool unique, bool bitmap,
                             std::optional<int> conId, const std::vector<std::string>& cols,
                             const std::vector<bool>& desc) {
    Stmt i(db_, "INSERT INTO orv_ind(obj,tab,uniqueness,index_type,con) VALUES(?,?,?,?,?)");
    i.bind(1, indexId).bind(2, tableId).bind(3, std::string(unique ? "UNIQUE" : "NONUNIQUE"));
    i.bind(4, std::string(bitmap ? "BITMAP" : "NORMAL"));
    i.bindOrNull(5, conId);
    i.run();
    Stmt c(db_, "INSERT INTO orv_icol(obj,pos,name,descend) VALUES(?,?,?,?)");
    for (size_t k = 0; k < cols.size(); ++k) {
        c.bind(1, indexId).bind(2, int(k) + 1).bind(3, cols[k]);
        c.bind(4, std::string(k < desc.size() && desc[k] ? "DESC" : "ASC")).run();
        sqlite3_reset(c.handle());
    }
}

void CatalogWriter::addIndexExpressions(
    int indexId, const std::vector<std::pair<std::string, std::string>>& keys) {
    Stmt ty(db_, "UPDATE orv_ind SET index_type = 'FUNCTION-BASED ' || index_type WHERE obj = ?");
    ty.bind(1, indexId).run();
    Stmt x(db_, "INSERT INTO orv_iexpr(obj, pos, expr, sql) VALUES(?,?,?,?)");
    for (size_t k = 0; k < keys.size(); ++k) {
        if (keys[k].second.empty()) continue; // a plain column
        x.bind(1, indexId).bind(2, int(k) + 1).bind(3, keys[k].first).bind(4, keys[k].second);
        x.run();
        sqlite3_reset(x.handle());
    }
}

} // namespace orv::engine
