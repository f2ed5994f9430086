// Catalog writes of object and collection types (orv_type, orv_type_attr).
#include "catalog/writer.h"

namespace orv::engine {

namespace {

// Turns an empty string into nullopt so that bindOrNull stores NULL.
std::optional<std::string> nonEmpty(const std::string& s) {
    return s.empty() ? std::nullopt : std::optional<std::string>(s);
}

} // namespace

// Writes one orv_type row with the element description, then one orv_type_attr row per attribute,
// numbered from 1 in vector order. An attribute's type is bound as given, while an empty type
// owner becomes NULL.
void CatalogWriter::addType(int objId, const std::string& typecode, const std::string& collType,
                            std::optional<long long> upperBound, const TypePart& element,
                            const std::vector<TypePart>& attributes) {
    Stmt t(db_, "INSERT INTO orv_type(obj, typecode, coll_type, upper_bound, elem_type, "
                "elem_type_owner, length, precision, scale) VALUES(?,?,?,?,?,?,?,?,?)");
    t.bind(1, objId).bind(2, typecode).bindOrNull(3, nonEmpty(collType));
    t.bindOrNull(4, upperBound).bindOrNull(5, nonEmpty(element.type));
    t.bindOrNull(6, nonEmpty(element.typeOwner)).bindOrNull(7, element.length);
    t.bindOrNull(8, element.precision).bindOrNull(9, element.scale);
    t.run();
    Stmt a(db_, "INSERT INTO orv_type_attr(obj, pos, name, type, type_owner, length, precision, "
                "scale) VALUES(?,?,?,?,?,?,?,?)");
    long long pos = 0;
    for (const TypePart& p : attributes) {
        a.bind(1, objId).bind(2, ++pos).bind(3, p.name).bind(4, p.type);
        a.bindOrNull(5, nonEmpty(p.typeOwner)).bindOrNull(6, p.length);
        a.bindOrNull(7, p.precision).bindOrNull(8, p.scale);
        a.run();
        // The reset lets the statement run again for the next attribute.
        sqlite3_reset(a.handle());
    }
}

// Deletes both the type row and its attribute rows for the object.
void CatalogWriter::clearType(int objId) {
    for (const char* q : {"DELETE FROM orv_type WHERE obj = ?", "DELETE FROM orv_type_attr WHERE obj = ?"}) {
        Stmt d(db_, q);
        d.bind(1, objId).run();
    }
}

} // namespace orv::engine
