// Dictionary views (DUAL, SYS.USER$, DBA_/ALL_/USER_ views, V$ views), each defined as a SELECT
// over the catalog tables. To add one, add an entry in its family's views_*.cpp; nothing else
// changes.
#pragma once

#include "orv/engine/engine.h"

#include <string>
#include <vector>

namespace orv::engine {

enum class DictAccess {
    Public,     // everyone (ALL_, USER_, DUAL)
    Dictionary, // DBA_ and V$: SYSDBA, SELECT ANY DICTIONARY or SELECT_CATALOG_ROLE
};

struct DictColumn {
    std::string name;
    ColumnType type;
    int size;
    std::string expr; // SQLite expression over the view's FROM
};

struct DictView {
    std::string name; // owned by SYS, reachable without a schema through public synonyms
    DictAccess access;
    std::vector<DictColumn> columns;
    std::string sql; // SELECT producing the columns in order, named as the columns
    bool publicSynonym = true;
    // For views with one row per row of a driving catalog table (the other tables joined by
    // their keys), two more forms, so that an outer join to the view finds its rows through
    // indexes instead of reading the whole view: keyedSql is sql plus the driving row's rowid as
    // orv_rid; lookupSql has the same columns read by that rowid from the driving table alone.
    // Empty for the other views.
    std::string from, where;
    std::string keyedSql, lookupSql;
};

const DictView* findDictView(const std::string& name);
const std::vector<DictView>& dictViews();

} // namespace orv::engine
