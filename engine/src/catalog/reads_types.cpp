// Catalog reads of schema types and stored functions' return types (declared in types.h).
#include "catalog/types.h"

namespace orv::engine {

namespace {

// Reads type, length, precision and scale from four consecutive result columns starting at
// typeCol. hasPrecision and hasScale record whether those columns were NULL. A VARCHAR2 stored
// with length 0 is given length 4000.
ColumnRow columnOf(const std::string& name, const Stmt& s, int typeCol) {
    ColumnRow c;
    c.name = name;
    c.type = s.text(typeCol);
    c.length = int(s.integer(typeCol + 1));
    c.hasPrecision = !s.isNull(typeCol + 2);
    c.precision = int(s.integer(typeCol + 2));
    c.hasScale = !s.isNull(typeCol + 3);
    c.scale = int(s.integer(typeCol + 3));
    if (c.type == "VARCHAR2" && c.length == 0) c.length = 4000;
    return c;
}

} // namespace

// A dotted name overrides the default owner, split at the first dot. For example, "HR.T_LIST"
// gives owner HR and type T_LIST. Owners are matched by user name. Only objects of type TYPE that
// have an orv_type row are found, and a non-NULL coll_type marks a collection.
std::optional<SchemaTypeRef> findSchemaType(Catalog& cat, const std::string& defaultOwner,
                                            const std::string& name) {
    std::string owner = defaultOwner, type = name;
    if (auto dot = name.find('.'); dot != std::string::npos) {
        owner = name.substr(0, dot);
        type = name.substr(dot + 1);
    }
    Stmt s(cat.db(), "SELECT o.id, u.name, o.name, t.coll_type FROM orv_obj o JOIN orv_user u "
                     "ON u.id = o.owner JOIN orv_type t ON t.obj = o.id WHERE u.name = ? AND "
                     "o.name = ? AND o.type = 'TYPE'");
    s.bind(1, owner).bind(2, type);
    if (!s.step()) return std::nullopt;
    SchemaTypeRef r;
    r.objId = int(s.integer(0));
    r.owner = s.text(1);
    r.name = s.text(2);
    r.collection = !s.isNull(3);
    return r;
}

// The result always carries the type's identity; with no orv_type row it has no columns. An
// element that names a non-collection user type yields that type's attributes. Any other element
// yields one COLUMN_VALUE column built from elem_type, length, precision and scale (result columns
// 0 to 3).
CollectionRows collectionRows(Catalog& cat, const SchemaTypeRef& type) {
    CollectionRows out;
    out.objId = type.objId;
    out.owner = type.owner;
    out.name = type.name;
    Stmt s(cat.db(), "SELECT elem_type, length, precision, scale, elem_type_owner FROM orv_type "
                     "WHERE obj = ?");
    s.bind(1, type.objId);
    if (!s.step()) return out;
    const std::string elemOwner = s.isNull(4) ? std::string() : s.text(4);
    if (!elemOwner.empty()) {
        // an object type's attributes
        auto elem = findSchemaType(cat, elemOwner, s.text(0));
        if (elem && !elem->collection) {
            out.objectElements = true;
            Stmt a(cat.db(), "SELECT name, type, length, precision, scale FROM orv_type_attr "
                             "WHERE obj = ? ORDER BY pos");
            a.bind(1, elem->objId);
            while (a.step())
                out.columns.push_back(columnOf(a.text(0), a, 1));
            return out;
        }
    }
    out.columns.push_back(columnOf("COLUMN_VALUE", s, 0));
    return out;
}

// Splits the key at every dot. parts[0] is the owner, parts[1] the object and the last part the
// subprogram. For example, "HR.CALC" looks up subprogram CALC of HR.CALC, "HR.PKG.F" looks up F in
// HR.PKG, and "A.B.C.D" uses A, B and D.
std::optional<std::string> functionReturnType(Catalog& cat, const std::string& key) {
    std::vector<std::string> parts;
    for (size_t b = 0;;) {
        const size_t e = key.find('.', b);
        parts.push_back(key.substr(b, e == std::string::npos ? std::string::npos : e - b));
        if (e == std::string::npos) break;
        b = e + 1;
    }
    // A key with no dot names no owner and gives nullopt.
    if (parts.size() < 2) return std::nullopt;
    // Position 0 is the return value. Ordering by overload and seq makes the first overload's
    // return type the one taken.
    Stmt s(cat.db(), "SELECT a.data_type FROM orv_arg a JOIN orv_obj o ON o.id = a.obj JOIN "
                     "orv_user u ON u.id = o.owner WHERE u.name = ? AND o.name = ? AND "
                     "o.type IN ('FUNCTION', 'PACKAGE') AND a.subprogram = ? AND a.position = 0 "
                     "ORDER BY a.overload, a.seq");
    s.bind(1, parts[0]).bind(2, parts[1]).bind(3, parts.back());
    if (!s.step() || s.isNull(0)) return std::nullopt;
    return s.text(0);
}

} // namespace orv::engine
