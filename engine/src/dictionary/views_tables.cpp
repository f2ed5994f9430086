// Dictionary views of tables: TABLES, TAB_COLUMNS, comments, partitioned tables with their
// partitions and keys.
#include "dictionary/views.h"

namespace orv::engine::dict {

// Tables are objects of type TABLE. Their orv_seg row (g) and their tablespace (tsn) are
// left-joined, so a table without either still lists, with defaults or nulls.
void tableViews(std::vector<DictView>& v) {
    const std::string objFrom = objectFrom();
    // Segment attributes: an object without an orv_seg row (g) has the defaults. Partitioned
    // tables keep theirs per partition, so the table's own are null, as are a temporary table's
    // tablespace and storage.
    // the tablespace by a join: a subquery per row costs twice as much over a large schema
    const std::string segFrom =
        objFrom + " LEFT JOIN orv_seg g ON g.obj = o.id LEFT JOIN orv_ts tsn ON tsn.ts = o.ts";
    // True for partitioned and temporary tables. seg() turns such a column into NULL in that case.
    // With no orv_seg row the test is not true, so the ELSE applies: a plain table without a row
    // shows PCT_FREE 10, while a temporary table shows NULL.
    const std::string noSeg = "(g.partitioning IS NOT NULL OR g.temporary = 'Y')";
    auto seg = [&](const std::string& e) {
        return "CASE WHEN " + noSeg + " THEN NULL ELSE " + e + " END";
    };
    // Statistics columns come straight from g and are null without a row. LOGGING is null only for
    // partitioned tables and NO for temporary tables or logging 'N', so a table without an orv_seg
    // row reads YES. BUFFER_POOL, unlike the seg() columns, still shows DEFAULT for temporary
    // tables. DEGREE, INSTANCES and CACHE are space-padded on the left to widths 10 and 5.
    // ROW_MOVEMENT is ENABLED when any orv_rowmove row names the table.
    family(v, "TABLES",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
            {"TABLESPACE_NAME", CT::Varchar2, 30, seg("tsn.name")},
            {"CLUSTER_NAME", CT::Varchar2, 30, "NULL"},
            {"IOT_NAME", CT::Varchar2, 30, "NULL"},
            {"STATUS", CT::Varchar2, 8, "'VALID'"},
            {"PCT_FREE", CT::Number, 22, seg("coalesce(g.pct_free, 10)")},
            {"PCT_USED", CT::Number, 22, seg("g.pct_used")},
            {"INI_TRANS", CT::Number, 22, seg("coalesce(g.ini_trans, 1)")},
            {"MAX_TRANS", CT::Number, 22, seg("coalesce(g.max_trans, 255)")},
            {"INITIAL_EXTENT", CT::Number, 22, seg("coalesce(g.initial_extent, 65536)")},
            {"NEXT_EXTENT", CT::Number, 22, seg("g.next_extent")},
            {"MIN_EXTENTS", CT::Number, 22, seg("coalesce(g.min_extents, 1)")},
            {"MAX_EXTENTS", CT::Number, 22, seg("coalesce(g.max_extents, 2147483645)")},
            {"PCT_INCREASE", CT::Number, 22, seg("g.pct_increase")},
            {"FREELISTS", CT::Number, 22, seg("g.freelists")},
            {"FREELIST_GROUPS", CT::Number, 22, seg("g.freelist_groups")},
            {"LOGGING", CT::Varchar2, 3,
             "CASE WHEN g.partitioning IS NOT NULL THEN NULL WHEN g.temporary = 'Y' OR g.logging "
             "= 'N' THEN 'NO' ELSE 'YES' END"},
            {"BACKED_UP", CT::Varchar2, 1, "'N'"},
            {"NUM_ROWS", CT::Number, 22, "g.num_rows"},
            {"BLOCKS", CT::Number, 22, "g.blocks"},
            {"EMPTY_BLOCKS", CT::Number, 22, "g.empty_blocks"},
            {"AVG_SPACE", CT::Number, 22, "g.avg_space"},
            {"CHAIN_CNT", CT::Number, 22, "g.chain_cnt"},
            {"AVG_ROW_LEN", CT::Number, 22, "g.avg_row_len"},
            {"DEGREE", CT::Varchar2, 10, "'         1'"},
            {"INSTANCES", CT::Varchar2, 10, "'         1'"},
            {"CACHE", CT::Varchar2, 5, "CASE g.cache WHEN 'Y' THEN '    Y' ELSE '    N' END"},
            {"TABLE_LOCK", CT::Varchar2, 8, "'ENABLED'"},
            {"SAMPLE_SIZE", CT::Number, 22, "g.sample_size"},
            {"LAST_ANALYZED", CT::Date, 7, "g.last_analyzed"},
            {"PARTITIONED", CT::Varchar2, 3,
             "CASE WHEN g.partitioning IS NOT NULL THEN 'YES' ELSE 'NO' END"},
            {"IOT_TYPE", CT::Varchar2, 12, "CASE g.iot WHEN 'Y' THEN 'IOT' END"},
            {"TEMPORARY", CT::Varchar2, 1, "coalesce(g.temporary, 'N')"},
            {"SECONDARY", CT::Varchar2, 1, "'N'"},
            {"NESTED", CT::Varchar2, 3, "'NO'"},
            {"BUFFER_POOL", CT::Varchar2, 7,
             "CASE WHEN g.partitioning IS NOT NULL THEN NULL ELSE coalesce(g.buffer_pool, "
             "'DEFAULT') END"},
            {"ROW_MOVEMENT", CT::Varchar2, 8,
             "CASE WHEN EXISTS (SELECT 1 FROM orv_rowmove r WHERE r.obj = o.id) THEN 'ENABLED' "
             "ELSE 'DISABLED' END"},
            {"GLOBAL_STATS", CT::Varchar2, 3, "'NO'"},
            {"USER_STATS", CT::Varchar2, 3, "'NO'"},
            {"DURATION", CT::Varchar2, 15, "g.duration"},
            {"SKIP_CORRUPT", CT::Varchar2, 8, "'DISABLED'"},
            {"MONITORING", CT::Varchar2, 3, "'YES'"},
            {"CLUSTER_OWNER", CT::Varchar2, 30, "NULL"},
            {"DEPENDENCIES", CT::Varchar2, 8, "'DISABLED'"},
            {"COMPRESSION", CT::Varchar2, 8,
             "CASE WHEN g.partitioning IS NOT NULL THEN NULL WHEN g.compress > 0 THEN 'ENABLED' "
             "ELSE 'DISABLED' END"},
            {"DROPPED", CT::Varchar2, 3, "'NO'"}},
           segFrom, "o.type = 'TABLE'");
}

void columnViews(std::vector<DictView>& v) {
    const std::string objFrom = objectFrom();
    // One row per orv_col column of each table or view. Statistics join on object and column name,
    // so a column without them keeps nulls, and NUM_BUCKETS is 1 only when a statistics row
    // exists. DATA_TYPE adds precision and scale to time types: 'TIMESTAMP' with scale 6 becomes
    // 'TIMESTAMP(6)', and 'INTERVAL DAY TO SECOND' with precision 2 and scale 6 becomes 'INTERVAL
    // DAY(2) TO SECOND(6)'. DATA_SCALE shows only for NUMBER and these time types. CHAR_LENGTH is
    // 0 for non-character types.
    family(
        v, "TAB_COLUMNS",
        {{"OWNER", CT::Varchar2, 30, "ou.name"},
         {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
         {"COLUMN_NAME", CT::Varchar2, 30, "c.name"},
         {"DATA_TYPE", CT::Varchar2, 106,
          "CASE c.type WHEN 'TIMESTAMP' THEN 'TIMESTAMP(' || c.scale || ')' "
          "WHEN 'TIMESTAMP WITH TIME ZONE' THEN 'TIMESTAMP(' || c.scale || ') WITH TIME ZONE' "
          "WHEN 'TIMESTAMP WITH LOCAL TIME ZONE' THEN 'TIMESTAMP(' || c.scale || ') WITH LOCAL "
          "TIME ZONE' WHEN 'INTERVAL YEAR TO MONTH' THEN 'INTERVAL YEAR(' || c.precision || ') "
          "TO MONTH' WHEN 'INTERVAL DAY TO SECOND' THEN 'INTERVAL DAY(' || c.precision || ') TO "
          "SECOND(' || c.scale || ')' ELSE c.type END"},
         {"DATA_TYPE_MOD", CT::Varchar2, 3, "NULL"},
         {"DATA_TYPE_OWNER", CT::Varchar2, 30, "NULL"},
         {"DATA_LENGTH", CT::Number, 22, "c.length"},
         {"DATA_PRECISION", CT::Number, 22, "c.precision"},
         {"DATA_SCALE", CT::Number, 22,
          "CASE WHEN c.type IN ('NUMBER','TIMESTAMP') OR c.type LIKE 'TIMESTAMP %' OR c.type "
          "LIKE 'INTERVAL %' THEN c.scale END"},
         {"NULLABLE", CT::Varchar2, 1, "CASE c.nullable WHEN 1 THEN 'Y' ELSE 'N' END"},
         {"COLUMN_ID", CT::Number, 22, "c.col"},
         {"DEFAULT_LENGTH", CT::Number, 22, "length(c.default_sql)"},
         {"DATA_DEFAULT", CT::Long, 0, "c.default_sql"},
         {"NUM_DISTINCT", CT::Number, 22, "cs.num_distinct"},
         {"LOW_VALUE", CT::Raw, 32, "cs.low_value"},
         {"HIGH_VALUE", CT::Raw, 32, "cs.high_value"},
         {"DENSITY", CT::Number, 22, "cs.density"},
         {"NUM_NULLS", CT::Number, 22, "cs.num_nulls"},
         {"NUM_BUCKETS", CT::Number, 22, "CASE WHEN cs.obj IS NOT NULL THEN 1 END"},
         {"LAST_ANALYZED", CT::Date, 7, "cs.last_analyzed"},
         {"SAMPLE_SIZE", CT::Number, 22, "cs.sample_size"},
         {"AVG_COL_LEN", CT::Number, 22, "cs.avg_col_len"},
         {"CHAR_LENGTH", CT::Number, 22,
          "CASE WHEN c.type IN ('VARCHAR2','CHAR','NVARCHAR2','NCHAR') THEN c.length ELSE 0 END"},
         {"CHAR_USED", CT::Varchar2, 1,
          "CASE WHEN c.type IN ('VARCHAR2','CHAR','NVARCHAR2','NCHAR') THEN 'B' END"},
         {"HISTOGRAM", CT::Varchar2, 15, "'NONE'"}},
        objFrom + " JOIN orv_col c ON c.obj = o.id LEFT JOIN orv_colstat cs ON cs.obj = o.id "
                  "AND cs.col = c.name",
        "o.type IN ('TABLE','VIEW')");
    // the columns that have statistics
    family(v, "TAB_COL_STATISTICS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
            {"COLUMN_NAME", CT::Varchar2, 30, "cs.col"},
            {"NUM_DISTINCT", CT::Number, 22, "cs.num_distinct"},
            {"LOW_VALUE", CT::Raw, 32, "cs.low_value"},
            {"HIGH_VALUE", CT::Raw, 32, "cs.high_value"},
            {"DENSITY", CT::Number, 22, "cs.density"},
            {"NUM_NULLS", CT::Number, 22, "cs.num_nulls"},
            {"NUM_BUCKETS", CT::Number, 22, "1"},
            {"LAST_ANALYZED", CT::Date, 7, "cs.last_analyzed"},
            {"SAMPLE_SIZE", CT::Number, 22, "cs.sample_size"},
            {"GLOBAL_STATS", CT::Varchar2, 3, "'YES'"},
            {"USER_STATS", CT::Varchar2, 3, "'NO'"},
            {"AVG_COL_LEN", CT::Number, 22, "cs.avg_col_len"},
            {"HISTOGRAM", CT::Varchar2, 15, "'NONE'"}},
           objFrom + " JOIN orv_colstat cs ON cs.obj = o.id", "o.type = 'TABLE'");
    // Every table and view gets a row. COMMENTS is a scalar subquery on orv_comment and is null
    // when no row matches.
    family(v, "TAB_COMMENTS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
            {"TABLE_TYPE", CT::Varchar2, 11, "o.type"},
            {"COMMENTS", CT::Varchar2, 4000,
             "(SELECT m.text FROM orv_comment m WHERE m.obj = o.id AND m.col = '')"}},
           objFrom, "o.type IN ('TABLE','VIEW')");
    // One row per column of each table or view. The comment is matched on object and column name
    // and is null when the column has none.
    family(v, "COL_COMMENTS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
            {"COLUMN_NAME", CT::Varchar2, 30, "c.name"},
            {"COMMENTS", CT::Varchar2, 4000,
             "(SELECT m.text FROM orv_comment m WHERE m.obj = o.id AND m.col = c.name)"}},
           objFrom + " JOIN orv_col c ON c.obj = o.id", "o.type IN ('TABLE','VIEW')");
}

// PART_TABLES reads orv_seg rows that carry a partitioning type, TAB_PARTITIONS gives one row per
// orv_part row, and PART_KEY_COLUMNS lists table and index keys.
void tablePartitionViews(std::vector<DictView>& v) {
    const std::string objFrom = objectFrom();
    // The local shadows the function of the same name, hence the dict:: qualification. Its text
    // goes into the PART_KEY_COLUMNS FROM clause.
    const std::string indexKeys = dict::indexKeys();
    // PARTITION_COUNT and PARTITIONING_KEY_COUNT are correlated counts over orv_part and
    // orv_partkey. The DEF_*_EXTENT columns turn bytes into 8192-byte blocks as text, e.g. 65536
    // gives '8', and read 'DEFAULT' when unset. DEF_LOGGING maps a null to 'NONE'. Unlike TABLES,
    // these attributes are shown for the partitioned table itself.
    family(
        v, "PART_TABLES",
        {{"OWNER", CT::Varchar2, 30, "ou.name"},
         {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
         {"PARTITIONING_TYPE", CT::Varchar2, 7, "g.partitioning"},
         {"SUBPARTITIONING_TYPE", CT::Varchar2, 7, "'NONE'"},
         {"PARTITION_COUNT", CT::Number, 22,
          "(SELECT count(*) FROM orv_part p WHERE p.obj = o.id)"},
         {"DEF_SUBPARTITION_COUNT", CT::Number, 22, "0"},
         {"PARTITIONING_KEY_COUNT", CT::Number, 22,
          "(SELECT count(*) FROM orv_partkey k WHERE k.obj = o.id)"},
         {"SUBPARTITIONING_KEY_COUNT", CT::Number, 22, "0"},
         {"STATUS", CT::Varchar2, 8, "'VALID'"},
         {"DEF_TABLESPACE_NAME", CT::Varchar2, 30, "(SELECT name FROM orv_ts WHERE ts = o.ts)"},
         {"DEF_PCT_FREE", CT::Number, 22, "coalesce(g.pct_free, 10)"},
         {"DEF_PCT_USED", CT::Number, 22, "coalesce(g.pct_used, 40)"},
         {"DEF_INI_TRANS", CT::Number, 22, "coalesce(g.ini_trans, 1)"},
         {"DEF_MAX_TRANS", CT::Number, 22, "coalesce(g.max_trans, 255)"},
         {"DEF_INITIAL_EXTENT", CT::Varchar2, 40,
          "coalesce(CAST(g.initial_extent / 8192 AS TEXT), 'DEFAULT')"},
         {"DEF_NEXT_EXTENT", CT::Varchar2, 40,
          "coalesce(CAST(g.next_extent / 8192 AS TEXT), 'DEFAULT')"},
         {"DEF_MIN_EXTENTS", CT::Varchar2, 40, "coalesce(CAST(g.min_extents AS TEXT), 'DEFAULT')"},
         {"DEF_MAX_EXTENTS", CT::Varchar2, 40, "coalesce(CAST(g.max_extents AS TEXT), 'DEFAULT')"},
         {"DEF_PCT_INCREASE", CT::Varchar2, 40,
          "coalesce(CAST(g.pct_increase AS TEXT), 'DEFAULT')"},
         {"DEF_FREELISTS", CT::Number, 22, "coalesce(g.freelists, 1)"},
         {"DEF_FREELIST_GROUPS", CT::Number, 22, "coalesce(g.freelist_groups, 1)"},
         {"DEF_LOGGING", CT::Varchar2, 7,
          "CASE g.logging WHEN 'Y' THEN 'YES' WHEN 'N' THEN 'NO' ELSE 'NONE' END"},
         {"DEF_COMPRESSION", CT::Varchar2, 8,
          "CASE WHEN g.compress > 0 THEN 'ENABLED' ELSE 'NONE' END"},
         {"DEF_BUFFER_POOL", CT::Varchar2, 7, "coalesce(g.buffer_pool, 'DEFAULT')"}},
        // read from the few partitioned segments (a partial index), not from every object
        "orv_seg g CROSS JOIN orv_obj o ON o.id = g.obj JOIN orv_user ou ON ou.id = o.owner",
        "o.type = 'TABLE' AND g.partitioning IS NOT NULL");
    // A partition's own attributes (s) fall back on the table's defaults (g).
    family(v, "TAB_PARTITIONS",
           columnList(
               {{{"TABLE_OWNER", CT::Varchar2, 30, "ou.name"},
                 {"TABLE_NAME", CT::Varchar2, 30, "o.name"}},
                partitionColumns(),
                {{"TABLESPACE_NAME", CT::Varchar2, 30, "(SELECT name FROM orv_ts WHERE ts = p.ts)"},
                 {"PCT_FREE", CT::Number, 22, partitionAttribute("pct_free", "10")},
                 {"PCT_USED", CT::Number, 22, partitionAttribute("pct_used", "40")},
                 {"INI_TRANS", CT::Number, 22, partitionAttribute("ini_trans", "1")},
                 {"MAX_TRANS", CT::Number, 22, partitionAttribute("max_trans", "255")}},
                partitionStorageColumns(),
                {{"NUM_ROWS", CT::Number, 22, "s.num_rows"},
                 {"BLOCKS", CT::Number, 22, "s.blocks"},
                 {"EMPTY_BLOCKS", CT::Number, 22, "s.empty_blocks"},
                 {"AVG_SPACE", CT::Number, 22, "s.avg_space"},
                 {"CHAIN_CNT", CT::Number, 22, "s.chain_cnt"},
                 {"AVG_ROW_LEN", CT::Number, 22, "s.avg_row_len"},
                 {"SAMPLE_SIZE", CT::Number, 22, "s.sample_size"},
                 {"LAST_ANALYZED", CT::Date, 7, "s.last_analyzed"},
                 {"BUFFER_POOL", CT::Varchar2, 7, partitionAttribute("buffer_pool", "'DEFAULT'")},
                 {"GLOBAL_STATS", CT::Varchar2, 3, "'NO'"},
                 {"USER_STATS", CT::Varchar2, 3, "'NO'"}}}),
           objFrom + " JOIN orv_part p ON p.obj = o.id LEFT JOIN orv_seg g ON g.obj = o.id "
                     "LEFT JOIN orv_seg s ON s.obj = p.id");
    // The keys are orv_partkey's rows followed by indexKeys(). Because UNION ALL uses SELECT * on
    // the second part, indexKeys() must yield three columns in the order obj, pos, name.
    // OBJECT_TYPE reads INDEX for index objects and TABLE for any other type.
    family(v, "PART_KEY_COLUMNS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"NAME", CT::Varchar2, 30, "o.name"},
            {"OBJECT_TYPE", CT::Char, 5, "CASE o.type WHEN 'INDEX' THEN 'INDEX' ELSE 'TABLE' END"},
            {"COLUMN_NAME", CT::Varchar2, 4000, "k.name"},
            {"COLUMN_POSITION", CT::Number, 22, "k.pos"}},
           objFrom + " JOIN (SELECT obj, pos, name FROM orv_partkey UNION ALL SELECT * FROM " +
               indexKeys + ") k ON k.obj = o.id");
}

} // namespace orv::engine::dict
