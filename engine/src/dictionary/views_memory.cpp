// Dictionary views of the instance's memory and work: V$SYSSTAT, V$LIBRARYCACHE, V$ROWCACHE and
// V$SGASTAT, read from the figures the sessions measure (exec/instance_stats.cpp).
#include "dictionary/views.h"

namespace orv::engine::dict {

namespace {

// Builds the expression that reads one field of the current json_each row, which is aliased j; for
// example, j("gets") gives json_extract(j.value, '$.gets'). The field name goes into the path as
// it is.
std::string j(const char* field) {
    return std::string("json_extract(j.value, '$.") + field + "')";
}

// a / b as a ratio, 1 when nothing was asked for, as the server shows it
std::string ratio(const std::string& a, const std::string& b) {
    // The CAST to REAL makes SQLite divide in floating point rather than in integers. For example,
    // gethits 3 and gets 4 give 0.75 instead of 0. The expression b appears twice, once in the
    // zero test and once in the division.
    return "CASE WHEN " + b + " = 0 THEN 1 ELSE round(CAST(" + a + " AS REAL) / " + b + ", 10) END";
}

} // namespace

// Each view reads its rows from a JSON array returned by an SQL function, which json_each expands
// into one row per element under the alias j.
void memoryViews(std::vector<DictView>& v) {
    add(v, "V$SYSSTAT", D,
        {{"STATISTIC#", CT::Number, 22, j("n")},
         {"NAME", CT::Varchar2, 64, j("name")},
         {"CLASS", CT::Number, 22, j("class")},
         {"VALUE", CT::Number, 22, j("v")},
         {"STAT_ID", CT::Number, 22, "2263124246 + " + j("n")}},
        "json_each(ora_sysstat()) j");
    add(v, "V$LIBRARYCACHE", D,
        {{"NAMESPACE", CT::Varchar2, 15, j("ns")},
         {"GETS", CT::Number, 22, j("gets")},
         {"GETHITS", CT::Number, 22, j("gethits")},
         {"GETHITRATIO", CT::Number, 22, ratio(j("gethits"), j("gets"))},
         {"PINS", CT::Number, 22, j("pins")},
         {"PINHITS", CT::Number, 22, j("pinhits")},
         {"PINHITRATIO", CT::Number, 22, ratio(j("pinhits"), j("pins"))},
         {"RELOADS", CT::Number, 22, j("reloads")},
         {"INVALIDATIONS", CT::Number, 22, j("inval")},
         {"DLM_LOCK_REQUESTS", CT::Number, 22, "0"},
         {"DLM_PIN_REQUESTS", CT::Number, 22, "0"},
         {"DLM_PIN_RELEASES", CT::Number, 22, "0"},
         {"DLM_INVALIDATION_REQUESTS", CT::Number, 22, "0"},
         {"DLM_INVALIDATIONS", CT::Number, 22, "0"}},
        "json_each(ora_librarycache()) j");
    add(v, "V$ROWCACHE", D,
        {{"CACHE#", CT::Number, 22, j("n")},
         {"TYPE", CT::Varchar2, 11, "'PARENT'"},
         {"SUBORDINATE#", CT::Number, 22, "NULL"},
         {"PARAMETER", CT::Varchar2, 32, j("p")},
         {"COUNT", CT::Number, 22, j("gets") + " - " + j("misses") + " > 0"},
         {"USAGE", CT::Number, 22, j("gets") + " - " + j("misses") + " > 0"},
         {"FIXED", CT::Number, 22, "0"},
         {"GETS", CT::Number, 22, j("gets")},
         {"GETMISSES", CT::Number, 22, j("misses")},
         {"SCANS", CT::Number, 22, "0"},
         {"SCANMISSES", CT::Number, 22, "0"},
         {"SCANCOMPLETES", CT::Number, 22, "0"},
         {"MODIFICATIONS", CT::Number, 22, "0"},
         {"FLUSHES", CT::Number, 22, "0"}},
        "json_each(ora_rowcache()) j");
    // The scalar subquery gives NULL to ora_sgastat when orv_param has no shared_pool_size row.
    add(v, "V$SGASTAT", D,
        {{"POOL", CT::Varchar2, 12, j("pool")},
         {"NAME", CT::Varchar2, 26, j("name")},
         {"BYTES", CT::Number, 22, j("bytes")}},
        "json_each(ora_sgastat((SELECT CAST(value AS INTEGER) FROM orv_param "
        "WHERE name = 'shared_pool_size'))) j");
}

} // namespace orv::engine::dict
