// DBMS_STATS: gathering and deleting a table's, index's or schema's statistics is ANALYZE run
// for the caller (so the same rights and figures); preferences, locks, statistics tables and
// the rest are accepted and change nothing.
#include "plsql/supplied.h"

namespace orv::engine::plsql {

namespace {

using M = ParamMode;

std::string ownerOf(SuppliedCall& c) {
    // The owner is empty when OWNNAME is left out or NULL, and objectName then leaves the object
    // unqualified.
    return c.given(0) && !c.in(0).isNull() ? suppliedIdentifier(c.in(0), c.offset()) : "";
}

std::string objectName(const std::string& owner, const std::string& name) {
    // Builds owner.name with each part passed through quotedName, or only the quoted name when
    // owner is empty.
    return (owner.empty() ? "" : quotedName(owner) + ".") + quotedName(name);
}

void analyze(SuppliedCall& c, const std::string& kind, const std::string& object,
             bool gather) {
    try {
        // ANALYZE is prepared through the call like any statement the caller could run itself.
        // gather picks COMPUTE STATISTICS, otherwise DELETE STATISTICS.
        c.prepare("ANALYZE " + kind + " " + object +
                  (gather ? " COMPUTE STATISTICS" : " DELETE STATISTICS"))
            ->execute();
    } catch (const OraError& e) {
        // Only the three listed codes become ORA-20000 naming the kind and object at the call's
        // offset; any other error passes through unchanged.
        if (e.code() != 942 && e.code() != 1418 && e.code() != 1031) throw;
        throw OraError(20000, "Unable to analyze " + kind + " " + object +
                                  ", insufficient privileges or does not exist",
                       c.offset());
    }
}

void table(SuppliedCall& c, bool gather) {
    // The name comes from the second parameter (TABNAME, or INDNAME for index) through
    // suppliedIdentifier.
    analyze(c, "TABLE", objectName(ownerOf(c), suppliedIdentifier(c.in(1), c.offset())), gather);
}

void index(SuppliedCall& c, bool gather) {
    analyze(c, "INDEX", objectName(ownerOf(c), suppliedIdentifier(c.in(1), c.offset())), gather);
}

// every table of the schema the caller may see, with its indexes
void schema(SuppliedCall& c, bool gather) {
    const std::string owner = ownerOf(c);
    // The schema calls need an explicit OWNNAME, and an omitted or NULL owner raises ORA-20000.
    if (owner.empty()) throw OraError(20000, "Unable to analyze SCHEMA", c.offset());
    // The tables are analyzed one at a time in name order. The first failure stops the loop, and
    // tables already analyzed keep their new statistics.
    for (const auto& t : schemaTables(c, owner))
        analyze(c, "TABLE", objectName(owner, t), gather);
}

// One-line wrappers, so each table entry can hold a plain single-argument handler.
void gatherTable(SuppliedCall& c) { table(c, true); }
void deleteTable(SuppliedCall& c) { table(c, false); }
void gatherIndex(SuppliedCall& c) { index(c, true); }
void deleteIndex(SuppliedCall& c) { index(c, false); }
void gatherSchema(SuppliedCall& c) { schema(c, true); }
void deleteSchema(SuppliedCall& c) { schema(c, false); }
void nothing(SuppliedCall&) {}

// The first two entries keep the defaults of SuppliedParam; every other entry is an IN parameter
// with false as its third field. The handlers read only positions 0 and 1, so the other values are
// accepted and ignored.
const std::vector<SuppliedParam> kTableParams{
    {"OWNNAME"},           {"TABNAME"},
    {"PARTNAME", M::In, false},     {"ESTIMATE_PERCENT", M::In, false},
    {"BLOCK_SAMPLE", M::In, false}, {"METHOD_OPT", M::In, false},
    {"DEGREE", M::In, false},       {"GRANULARITY", M::In, false},
    {"CASCADE", M::In, false},      {"STATTAB", M::In, false},
    {"STATID", M::In, false},       {"STATOWN", M::In, false},
    {"NO_INVALIDATE", M::In, false}, {"STATTYPE", M::In, false},
    {"FORCE", M::In, false},        {"CASCADE_PARTS", M::In, false},
    {"CASCADE_COLUMNS", M::In, false}, {"CASCADE_INDEXES", M::In, false},
};
const std::vector<SuppliedParam> kIndexParams{
    {"OWNNAME"},          {"INDNAME"},
    {"PARTNAME", M::In, false},    {"ESTIMATE_PERCENT", M::In, false},
    {"STATTAB", M::In, false},     {"STATID", M::In, false},
    {"STATOWN", M::In, false},     {"DEGREE", M::In, false},
    {"GRANULARITY", M::In, false}, {"NO_INVALIDATE", M::In, false},
    {"STATTYPE", M::In, false},    {"FORCE", M::In, false},
    {"CASCADE_PARTS", M::In, false},
};
// Only OWNNAME, at position 0, is read by the schema handlers.
const std::vector<SuppliedParam> kSchemaParams{
    {"OWNNAME"},
    {"ESTIMATE_PERCENT", M::In, false}, {"BLOCK_SAMPLE", M::In, false},
    {"METHOD_OPT", M::In, false},       {"DEGREE", M::In, false},
    {"GRANULARITY", M::In, false},      {"CASCADE", M::In, false},
    {"STATTAB", M::In, false},          {"STATID", M::In, false},
    {"OPTIONS", M::In, false},          {"OBJLIST", M::In, false},
    {"STATOWN", M::In, false},          {"NO_INVALIDATE", M::In, false},
    {"GATHER_TEMP", M::In, false},      {"GATHER_FIXED", M::In, false},
    {"STATTYPE", M::In, false},         {"FORCE", M::In, false},
};

SuppliedProcedure noOp(const char* name) {
    // An entry with no declared parameters, true as its fourth field, and a handler that does
    // nothing.
    return {name, {}, nothing, true};
}

} // namespace

std::vector<std::string> schemaTables(SuppliedCall& c, const std::string& owner) {
    // Only non-temporary tables visible in all_tables for the owner, sorted by name. The owner is
    // bound, not spliced into the text. DBMS_UTILITY.ANALYZE_SCHEMA uses this list too.
    auto q = c.prepare("SELECT table_name FROM all_tables WHERE owner = :o AND temporary = 'N' "
                       "ORDER BY table_name");
    q->bind("o", Value(owner));
    q->execute();
    std::vector<std::string> tables;
    while (q->fetch())
        tables.push_back(suppliedText(q->value(0)));
    return tables;
}

const std::vector<SuppliedProcedure>& statsProcedures() {
    // Built on the first call as a function-local static and returned by reference afterwards.
    static const std::vector<SuppliedProcedure> table{
        {"DBMS_STATS.GATHER_TABLE_STATS", kTableParams, gatherTable},
        {"DBMS_STATS.DELETE_TABLE_STATS", kTableParams, deleteTable},
        {"DBMS_STATS.GATHER_INDEX_STATS", kIndexParams, gatherIndex},
        {"DBMS_STATS.DELETE_INDEX_STATS", kIndexParams, deleteIndex},
        {"DBMS_STATS.GATHER_SCHEMA_STATS", kSchemaParams, gatherSchema},
        {"DBMS_STATS.DELETE_SCHEMA_STATS", kSchemaParams, deleteSchema},
        noOp("DBMS_STATS.GATHER_DATABASE_STATS"),
        noOp("DBMS_STATS.GATHER_DICTIONARY_STATS"),
        noOp("DBMS_STATS.GATHER_FIXED_OBJECTS_STATS"),
        noOp("DBMS_STATS.GATHER_SYSTEM_STATS"),
        noOp("DBMS_STATS.DELETE_DICTIONARY_STATS"),
        noOp("DBMS_STATS.DELETE_COLUMN_STATS"),
        noOp("DBMS_STATS.SET_TABLE_PREFS"),
        noOp("DBMS_STATS.SET_SCHEMA_PREFS"),
        noOp("DBMS_STATS.SET_GLOBAL_PREFS"),
        noOp("DBMS_STATS.SET_PARAM"),
        noOp("DBMS_STATS.SET_TABLE_STATS"),
        noOp("DBMS_STATS.SET_COLUMN_STATS"),
        noOp("DBMS_STATS.SET_INDEX_STATS"),
        noOp("DBMS_STATS.LOCK_TABLE_STATS"),
        noOp("DBMS_STATS.UNLOCK_TABLE_STATS"),
        noOp("DBMS_STATS.LOCK_SCHEMA_STATS"),
        noOp("DBMS_STATS.UNLOCK_SCHEMA_STATS"),
        noOp("DBMS_STATS.CREATE_STAT_TABLE"),
        noOp("DBMS_STATS.DROP_STAT_TABLE"),
        noOp("DBMS_STATS.EXPORT_TABLE_STATS"),
        noOp("DBMS_STATS.EXPORT_SCHEMA_STATS"),
        noOp("DBMS_STATS.IMPORT_TABLE_STATS"),
        noOp("DBMS_STATS.IMPORT_SCHEMA_STATS"),
        noOp("DBMS_STATS.FLUSH_DATABASE_MONITORING_INFO"),
        noOp("DBMS_STATS.ALTER_STATS_HISTORY_RETENTION"),
    };
    return table;
}

} // namespace orv::engine::plsql
