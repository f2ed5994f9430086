// Dictionary views of materialized views: {DBA,ALL,USER}_MVIEWS.
#include "dictionary/views.h"

namespace orv::engine::dict {

// The rows come from inner joins of orv_mview to its object and to the owner, so a materialized
// view whose object row or owner row is missing is not listed.
void mviewViews(std::vector<DictView>& v) {
    // CONTAINER_NAME repeats the object name, and QUERY_LEN is NULL when the query is NULL.
    // REWRITE_ENABLED and REWRITE_CAPABILITY treat every m.rewrite other than 1, including NULL,
    // as off. LAST_REFRESH_TYPE shows 'NA' when none is recorded. The remaining flags are
    // constants.
    family(v, "MVIEWS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"MVIEW_NAME", CT::Varchar2, 30, "o.name"},
            {"CONTAINER_NAME", CT::Varchar2, 30, "o.name"},
            {"QUERY", CT::Long, 0, "m.query"},
            {"QUERY_LEN", CT::Number, 22, "length(m.query)"},
            {"UPDATABLE", CT::Varchar2, 1, "'N'"},
            {"UPDATE_LOG", CT::Varchar2, 30, "NULL"},
            {"MASTER_ROLLBACK_SEG", CT::Varchar2, 30, "NULL"},
            {"MASTER_LINK", CT::Varchar2, 128, "NULL"},
            {"REWRITE_ENABLED", CT::Varchar2, 1, "CASE m.rewrite WHEN 1 THEN 'Y' ELSE 'N' END"},
            {"REWRITE_CAPABILITY", CT::Varchar2, 9,
             "CASE m.rewrite WHEN 1 THEN 'GENERAL' ELSE 'NONE' END"},
            {"REFRESH_MODE", CT::Varchar2, 6, "m.refresh_mode"},
            {"REFRESH_METHOD", CT::Varchar2, 8, "m.refresh_method"},
            {"BUILD_MODE", CT::Varchar2, 9, "m.build_mode"},
            {"FAST_REFRESHABLE", CT::Varchar2, 18, "'NO'"},
            {"LAST_REFRESH_TYPE", CT::Varchar2, 8, "coalesce(m.last_refresh_type, 'NA')"},
            {"LAST_REFRESH_DATE", CT::Date, 7, "m.last_refresh"},
            {"STALENESS", CT::Varchar2, 19, "m.staleness"},
            {"AFTER_FAST_REFRESH", CT::Varchar2, 19, "'NA'"},
            {"UNKNOWN_PREBUILT", CT::Varchar2, 1, "'N'"},
            {"UNKNOWN_PLSQL_FUNC", CT::Varchar2, 1, "'N'"},
            {"UNKNOWN_EXTERNAL_TABLE", CT::Varchar2, 1, "'N'"},
            {"UNKNOWN_CONSIDER_FRESH", CT::Varchar2, 1, "'N'"},
            {"UNKNOWN_IMPORT", CT::Varchar2, 1, "'N'"},
            {"UNKNOWN_TRUSTED_FD", CT::Varchar2, 1, "'N'"},
            {"COMPILE_STATE", CT::Varchar2, 19, "'VALID'"},
            {"USE_NO_INDEX", CT::Varchar2, 1, "'N'"},
            {"STALE_SINCE", CT::Date, 7, "NULL"}},
           "orv_mview m JOIN orv_obj o ON o.id = m.obj JOIN orv_user ou ON ou.id = o.owner");
}

} // namespace orv::engine::dict
