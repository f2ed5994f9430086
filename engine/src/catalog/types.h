// Catalog reads of schema types (orv_type, orv_type_attr) for queries over collections, and of
// what a stored function returns.
#pragma once

#include "catalog/catalog.h"

namespace orv::engine {

// A collection type (TABLE OF / VARRAY) as rows: COLUMN_VALUE for a scalar element, the
// attributes of an object element.
struct CollectionRows {
    int objId = -1;
    std::string owner, name;
    bool objectElements = false;
    std::vector<ColumnRow> columns;
};

// The schema type `name` (owner.name or name in the schema `defaultOwner`); nothing when
// no such type exists. `collection` says whether it is one.
struct SchemaTypeRef {
    int objId = -1;
    std::string owner, name;
    bool collection = false;
};
std::optional<SchemaTypeRef> findSchemaType(Catalog& cat, const std::string& defaultOwner,
                                            const std::string& name);
CollectionRows collectionRows(Catalog& cat, const SchemaTypeRef& type);

// The declared return type of a stored function, by the key SQL calls it with
// (OWNER.FUNCTION or OWNER.PACKAGE.FUNCTION), as its header writes it.
std::optional<std::string> functionReturnType(Catalog& cat, const std::string& key);

} // namespace orv::engine
