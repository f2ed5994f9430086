// Catalog reads beyond the common look-ups: for DBMS_METADATA.GET_DDL a table's constraints
// with their references and conditions, an index's columns, a synonym's target; materialized
// views.
#pragma once

#include "catalog/catalog.h"

namespace orv::engine {

struct ConstraintDetail {
    std::string name, type; // P U R C
    std::vector<std::string> columns;
    std::string refOwner, refTable, deleteRule, condition;
    std::vector<std::string> refColumns;
    bool generated = false; // a name the system gave (SYS_C...)
};
std::vector<ConstraintDetail> constraintDetails(Catalog& cat, int objId);

struct IndexDetail {
    int id = 0;
    std::string owner, name, uniqueness, tableOwner, tableName;
    std::vector<std::pair<std::string, bool>> columns; // name, descending
};
std::optional<IndexDetail> indexDetail(Catalog& cat, int ownerId, const std::string& name);

// (owner, name) a synonym points to
std::optional<std::pair<std::string, std::string>> synonymTarget(Catalog& cat, int objId);

// A materialized view (orv_mview) with its container table.
struct MViewRow {
    int id = 0, tableId = 0;
    std::string owner, name, query, refreshMethod;
};
// namespace of materialized view objects: apart from their container table's name
constexpr int kMViewNamespace = 10;
std::optional<MViewRow> findMView(Catalog& cat, int ownerId, const std::string& name);

// whether the trigger is ENABLED
bool triggerEnabled(Catalog& cat, int objId);

} // namespace orv::engine
