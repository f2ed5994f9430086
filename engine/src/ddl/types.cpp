// CREATE [OR REPLACE] TYPE and DROP TYPE: object types (attributes) and collection types
// (TABLE OF, VARRAY) as PL/SQL collections and records use them. The source is kept for
// ALL_SOURCE; the attributes and elements for ALL_TYPES, ALL_TYPE_ATTRS and ALL_COLL_TYPES.
#include "ddl/executors.h"
#include "runtime/values.h"

#include <set>

namespace orv::engine::ddl {

namespace {

// Names stored as they are: any other type name is looked up as a user type in the owner's schema.
const std::set<std::string> kBuiltinTypes = {
    "NUMBER", "VARCHAR2", "NVARCHAR2", "CHAR",  "NCHAR", "DATE",          "TIMESTAMP", "CLOB",
    "NCLOB",  "BLOB",     "RAW",       "FLOAT", "LONG",  "BINARY_FLOAT", "BINARY_DOUBLE"};

// A user type an attribute or element names, in the owner's schema; nullopt: none such.
std::optional<int> userType(DdlContext& cx, int ownerId, const std::string& name) {
    // Only an object of type TYPE counts; a table or package with this name yields nullopt as
    // well.
    auto o = cx.catalog.findObject(ownerId, name);
    if (!o || o->type != "TYPE") return std::nullopt;
    return o->id;
}

// whether another type's attribute or element names this one
bool hasDependants(DdlContext& cx, const std::string& owner, const std::string& name) {
    // Both halves match name and owner, so a same-named type in another schema is not a dependant.
    Stmt s(cx.db, "SELECT 1 FROM orv_type WHERE elem_type = ? AND elem_type_owner = ? UNION ALL "
                  "SELECT 1 FROM orv_type_attr WHERE type = ? AND type_owner = ?");
    s.bind(1, name).bind(2, owner).bind(3, name).bind(4, owner);
    // True as soon as the first row comes back, from either a collection element or an object
    // attribute.
    return s.step();
}

// the line of the stored source an offset of the statement's text is on
int lineAt(const std::string& text, const std::string& source, int offset) {
    const size_t from = text.find(source);
    if (from == std::string::npos || offset < int(from)) return 1;
    int line = 1;
    for (size_t i = from; i < size_t(offset) && i < text.size(); ++i)
        if (text[i] == '\n') ++line;
    return line;
}

} // namespace

void createType(DdlContext& cx, const ast::CreateType& st) {
    const int off = st.name.offset();
    const int ownerId =
        codeOwner(cx, st.name, 1918,
                  "user '" + (st.name.parts.size() > 1 ? st.name.parts[0] : "") +
                      "' does not exist");
    auto owner = cx.catalog.userById(ownerId);
    const std::string& name = st.name.last();
    // Creating in one's own schema needs CREATE TYPE; CREATE ANY TYPE allows any schema.
    if (!((ownerId == cx.state.userId && cx.state.has("CREATE TYPE")) ||
          cx.state.has("CREATE ANY TYPE")))
        throw OraError(1031, "insufficient privileges", off);
    auto existing = cx.catalog.findObject(ownerId, name);
    // A clashing name fails unless OR REPLACE is given and the existing object is itself a type.
    if (existing && (!st.orReplace || existing->type != "TYPE"))
        throw OraError(955, "name is already used by an existing object", off);
    // Replacing is refused while another type's element or attribute still refers to this type.
    if (existing && hasDependants(cx, owner->name, name))
        throw OraError(2303, "cannot drop or replace a type with type or table dependents", off);

    // built-in types as they are; other names must be types of the schema
    std::vector<std::tuple<int, int, std::string>> errors;
    // Unknown type names do not throw: each is recorded with its line, and the type is still
    // stored, only INVALID.
    auto part = [&](const ast::ColumnDef& c) {
        CatalogWriter::TypePart p;
        p.name = c.name;
        p.type = c.type;
        if (!kBuiltinTypes.count(c.type)) {
            if (!userType(cx, ownerId, c.type))
                errors.emplace_back(lineAt(cx.text, st.source, c.typeOffset), 1,
                                    "PLS-00201: identifier '" + c.type + "' must be declared");
            // The owner is set even when the name did not resolve, so the part still points into
            // this schema.
            p.typeOwner = owner->name;
            return p;
        }
        // Precision is kept only when positive, scale whenever given; other types take a positive
        // length, and TIMESTAMP without one keeps its scale.
        if (c.type == "NUMBER" || c.type == "FLOAT") {
            if (c.hasPrecision && c.precision > 0) p.precision = c.precision;
            if (c.hasScale) p.scale = c.scale;
        } else if (c.length > 0) {
            p.length = c.length;
        } else if (c.type == "TIMESTAMP") {
            p.scale = c.scale;
        }
        return p;
    };
    CatalogWriter::TypePart element;
    std::vector<CatalogWriter::TypePart> attributes;
    std::set<std::string> seen;
    if (st.form == ast::TypeForm::Object) {
        for (const auto& a : st.attributes) {
            // Attribute names must be unique, checked in order so the error points at the second
            // occurrence; a collection has one element and needs no check.
            if (!seen.insert(a.name).second)
                throw OraError(957, "duplicate column name", a.offset);
            attributes.push_back(part(a));
        }
    } else {
        element = part(st.element);
    }
    const std::string now = dateToStorage(nowLocal());
    const std::string status = errors.empty() ? "VALID" : "INVALID";
    int id;
    // Replacing keeps the object id and clears the old source and type rows before the new ones
    // are written.
    if (existing) {
        id = existing->id;
        cx.write.clearCode(id);
        cx.write.clearType(id);
        cx.write.setObjectStatus(id, status, now);
    } else {
        id = cx.catalog.nextObjectId();
        NewObject o{id, ownerId, name, "TYPE", 1};
        o.status = status;
        cx.write.addObject(o, now);
    }
    // The stored source is what lineAt measures error lines against.
    cx.write.addSource(id, st.source);
    const bool object = st.form == ast::TypeForm::Object;
    // Only VARRAY stores a limit; object types store an empty collection kind.
    cx.write.addType(id, object ? "OBJECT" : "COLLECTION",
                     object                                ? ""
                     : st.form == ast::TypeForm::Table     ? "TABLE"
                                                           : "VARYING ARRAY",
                     st.form == ast::TypeForm::Varray ? std::optional<long long>(st.limit)
                                                      : std::nullopt,
                     element, attributes);
    cx.write.setErrors(id, errors);
    // The statement succeeds but is flagged as compiled with errors.
    if (!errors.empty()) cx.compiledWithErrors = true;
}

void dropType(DdlContext& cx, const ast::DropType& st) {
    const int off = st.name.offset();
    const int ownerId =
        codeOwner(cx, st.name, 4043,
                  "object " + st.name.last() + " does not exist");
    auto o = cx.catalog.findObject(ownerId, st.name.last());
    if (!o || o->type != "TYPE")
        throw OraError(4043, "object " + st.name.last() + " does not exist", off);
    // Dropping a type in one's own schema needs no privilege check here; other schemas need DROP
    // ANY TYPE.
    if (ownerId != cx.state.userId && !cx.state.has("DROP ANY TYPE"))
        throw OraError(1031, "insufficient privileges", off);
    // FORCE skips the dependant check; dependants are then invalidated below.
    if (!st.force && hasDependants(cx, o->owner, o->name))
        throw OraError(2303, "cannot drop or replace a type with type or table dependents", off);
    // Type rows go first, then dependants are marked invalid while the object still exists, and
    // last the object itself.
    cx.write.clearType(o->id);
    cx.write.invalidateDependants(o->id);
    cx.write.forgetObject(o->id);
}

} // namespace orv::engine::ddl
