// Catalog writes of columns (orv_col).
#include "catalog/writer.h"

namespace orv::engine {

namespace {

// A NUMBER without precision or scale keeps its scale NULL; one whose scale was given keeps it.
void bindShape(Stmt& s, int first, const ColumnRow& c) {
    s.bind(first, c.type).bind(first + 1, c.length);
    if (c.hasPrecision)
        s.bind(first + 2, c.precision);
    else
        s.bindNull(first + 2);
    if (c.type == "NUMBER" && !c.hasPrecision && c.scale == 0 && !c.hasScale)
        s.bindNull(first + 3);
    else
        s.bind(first + 3, c.scale);
}

} // namespace

void CatalogWriter::addColumns(int objId, const std::vector<ColumnRow>& cols) {
    Stmt s(db_, "INSERT INTO orv_col(obj,col,name,type,length,precision,scale,nullable,default_sql)"
                " VALUES(?,?,?,?,?,?,?,?,?)");
    for (const auto& c : cols) {
        s.bind(1, objId).bind(2, c.colNo).bind(3, c.name);
        bindShape(s, 4, c);
        s.bind(8, c.nullable ? 1 : 0);
        if (c.defaultSql.empty())
            s.bindNull(9);
        else
            s.bind(9, c.defaultSql);
        s.run();
        sqlite3_reset(s.handle());
        sqlite3_clear_bindings(s.handle());
    }
}

void CatalogWriter::clearColumns(int objId) {
    Stmt d(db_, "DELETE FROM orv_col WHERE obj=?");
    d.bind(1, objId).run();
}

void CatalogWriter::dropColumn(int objId, const std::string& name) {
    for (const char* q :
         {"DELETE FROM orv_ccol WHERE name=?2 AND con IN (SELECT id FROM orv_con WHERE obj=?1)",
          "DELETE FROM orv_con WHERE obj=?1 AND type='C' AND search_condition = '\"' || ?2 || "
          "'\" IS NOT NULL'",
          "DELETE FROM orv_comment WHERE obj=?1 AND col=?2",
          "DELETE FROM orv_col WHERE obj=?1 AND name=?2"}) {
        Stmt d(db_, q);
        d.bind(1, objId).bind(2, name).run();
    }
}

void CatalogWriter::renumberColumns(int objId) {
    // column numbers stay dense, in their old order
    const std::string id = std::to_string(objId);
    exec(db_, "UPDATE orv_col SET col = -col WHERE obj = " + id);
    exec(db_, "UPDATE orv_col SET col = (SELECT count(*) FROM orv_col c2 WHERE c2.obj = "
              "orv_col.obj AND c2.col >= orv_col.col) WHERE obj = " +
                  id);
}

void CatalogWriter::setColumnDefault(int objId, const std::string& name,
                                     const std::string& defaultSql) {
    Stmt d(db_, "UPDATE orv_col SET default_sql=? WHERE obj=? AND name=?");
    if (defaultSql.empty())
        d.bindNull(1);
    else
        d.bind(1, defaultSql);
    d.bind(2, objId).bind(3, name).run();
}

void CatalogWriter::setColumnType(int objId, const std::string& name, const ColumnRow& c) {
    Stmt u(db_, "UPDATE orv_col SET type=?, length=?, precision=?, scale=? WHERE obj=? AND name=?");
    bindShape(u, 1, c);
    u.bind(5, objId).bind(6, name).run();
}

void CatalogWriter::setNullable(int objId, const std::string& name, bool nullable) {
    Stmt u(db_, "UPDATE orv_col SET nullable = ? WHERE obj = ? AND name = ?");
    u.bind(1, nullable ? 1 : 0).bind(2, objId).bind(3, name).run();
}

} // namespace orv::engine
