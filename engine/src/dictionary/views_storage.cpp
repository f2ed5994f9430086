// Dictionary views of space: tablespaces and quotas, data and temporary files, redo logs,
// control files, segments.
#include "dictionary/views.h"

namespace orv::engine::dict {

// Each add call takes the view name, its columns as SQL expressions over the aliases of the FROM
// text, that FROM text and, where given, a row filter. The order of the calls is the order in
// which the views enter v.
void tablespaceViews(std::vector<DictView>& v) {
    // attributes DDL gave (orv_tsattr); without a row, those of the contents
    const std::string from = "orv_ts t LEFT JOIN orv_tsattr a ON a.ts = t.ts";
    // Shared test for a temporary tablespace. It is spliced into several CASE expressions below,
    // so it must stay a boolean SQL expression over alias t.
    const std::string temporary = "t.contents = 'TEMPORARY'";
    // Reads orv_ts alone, without the attribute join, so there is one row per orv_ts row, and
    // every column except TS# and NAME is a constant.
    add(v, "V$TABLESPACE", D,
        {{"TS#", CT::Number, 22, "t.ts"},
         {"NAME", CT::Varchar2, 30, "t.name"},
         {"INCLUDED_IN_DATABASE_BACKUP", CT::Varchar2, 3, "'YES'"},
         {"BIGFILE", CT::Varchar2, 3, "'NO'"},
         {"FLASHBACK_ON", CT::Varchar2, 3, "'YES'"},
         {"ENCRYPT_IN_BACKUP", CT::Varchar2, 3, "NULL"}},
        "orv_ts t");

    // A tablespace counts as uniform only when it is temporary and has no orv_tsattr row. A
    // temporary tablespace that has a row but no initial_extent therefore falls to 65536, not
    // 1048576, in INITIAL_EXTENT and MIN_EXTLEN.
    const std::string uniform = "(" + temporary + " AND a.ts IS NULL)";
    // STATUS tests OFFLINE before read_only, so an offline read-only tablespace shows OFFLINE.
    // MAX_EXTENTS is null for any temporary tablespace, even when its row gives max_extents.
    // NEXT_EXTENT stays null unless DDL gave one or the tablespace is uniform.
    add(v, "DBA_TABLESPACES", D,
        {{"TABLESPACE_NAME", CT::Varchar2, 30, "t.name"},
         {"BLOCK_SIZE", CT::Number, 22, "t.block_size"},
         {"INITIAL_EXTENT", CT::Number, 22,
          "coalesce(a.initial_extent, CASE WHEN " + uniform + " THEN 1048576 ELSE 65536 END)"},
         {"NEXT_EXTENT", CT::Number, 22,
          "coalesce(a.next_extent, CASE WHEN " + uniform + " THEN 1048576 END)"},
         {"MIN_EXTENTS", CT::Number, 22, "coalesce(a.min_extents, 1)"},
         {"MAX_EXTENTS", CT::Number, 22,
          "CASE WHEN " + temporary + " THEN NULL ELSE coalesce(a.max_extents, 2147483645) END"},
         {"PCT_INCREASE", CT::Number, 22,
          "coalesce(a.pct_increase, CASE t.extent_management WHEN 'DICTIONARY' THEN 50 END)"},
         {"MIN_EXTLEN", CT::Number, 22,
          "coalesce(a.min_extlen, a.initial_extent, CASE WHEN " + uniform +
              " THEN 1048576 ELSE 65536 END)"},
         {"STATUS", CT::Varchar2, 9,
          "CASE WHEN t.status = 'OFFLINE' THEN 'OFFLINE' WHEN coalesce(a.read_only, 0) = 1 THEN "
          "'READ ONLY' ELSE 'ONLINE' END"},
         {"CONTENTS", CT::Varchar2, 9, "t.contents"},
         {"LOGGING", CT::Varchar2, 9,
          "coalesce(a.logging, CASE WHEN " + temporary + " THEN 'NOLOGGING' ELSE 'LOGGING' END)"},
         {"FORCE_LOGGING", CT::Varchar2, 3, "coalesce(a.force_logging, 'NO')"},
         {"EXTENT_MANAGEMENT", CT::Varchar2, 10, "t.extent_management"},
         {"ALLOCATION_TYPE", CT::Varchar2, 9,
          "coalesce(a.allocation_type, CASE WHEN " + temporary +
              " THEN 'UNIFORM' ELSE 'SYSTEM' END)"},
         {"PLUGGED_IN", CT::Varchar2, 3, "'NO'"},
         {"SEGMENT_SPACE_MANAGEMENT", CT::Varchar2, 6,
          "CASE WHEN t.contents = 'PERMANENT' AND t.extent_management = 'LOCAL' THEN 'AUTO' ELSE "
          "'MANUAL' END"},
         {"DEF_TAB_COMPRESSION", CT::Varchar2, 8, "'DISABLED'"},
         {"RETENTION", CT::Varchar2, 11,
          "CASE t.contents WHEN 'UNDO' THEN 'NOGUARANTEE' ELSE 'NOT APPLY' END"},
         {"BIGFILE", CT::Varchar2, 3, "'NO'"}},
        from);

    // The inner join and the filter keep only tablespaces whose attribute row names a group. A
    // tablespace with no orv_tsattr row never appears here.
    add(v, "DBA_TABLESPACE_GROUPS", D,
        {{"GROUP_NAME", CT::Varchar2, 30, "a.ts_group"},
         {"TABLESPACE_NAME", CT::Varchar2, 30, "t.name"}},
        "orv_ts t JOIN orv_tsattr a ON a.ts = t.ts", "a.ts_group IS NOT NULL");

    // quotas, with the space the user's segments take in the tablespace
    {
        // Space a quota holder uses: the sum of bytes over the segmentRows() rows with the quota's
        // owner and tablespace, or 0 when there are none. BLOCKS divides the same expression by
        // the block size, e.g. 163840 bytes at 8192 a block gives 20.
        const std::string used = "coalesce((SELECT sum(sr.bytes) FROM (" + segmentRows() +
                                 ") sr WHERE sr.owner = q.usr AND sr.ts = q.ts), 0)";
        // MAX_BLOCKS maps any negative max_bytes to -1 instead of dividing it. For example,
        // 10485760 bytes at 8192 a block gives 1280.
        const std::vector<DictColumn> quotas = {
            {"TABLESPACE_NAME", CT::Varchar2, 30, "t.name"},
            {"USERNAME", CT::Varchar2, 30, "u.name"},
            {"BYTES", CT::Number, 22, used},
            {"MAX_BYTES", CT::Number, 22, "q.max_bytes"},
            {"BLOCKS", CT::Number, 22, "(" + used + ") / t.block_size"},
            {"MAX_BLOCKS", CT::Number, 22,
             "CASE WHEN q.max_bytes < 0 THEN -1 ELSE q.max_bytes / t.block_size END"},
            {"DROPPED", CT::Varchar2, 3, "'NO'"}};
        // The inner joins drop a quota whose tablespace or user row is missing.
        const std::string from =
            "orv_quota q JOIN orv_ts t ON t.ts = q.ts JOIN orv_user u ON u.id = q.usr";
        add(v, "DBA_TS_QUOTAS", D, quotas, from);
        // The per-user view keeps the quotas columns in order, without USERNAME, and its filter
        // limits the rows to the caller's ora_uid().
        std::vector<DictColumn> mine;
        for (const auto& c : quotas)
            if (c.name != "USERNAME") mine.push_back(c);
        add(v, "USER_TS_QUOTAS", P, mine, from, "q.usr = ora_uid()");
    }
}

// The data-file views read filesFrom(), and the temporary-file views read an inline copy of
// orv_file. Both are joined to orv_ts and, by a left join, to orv_tsattr.
void fileViews(std::vector<DictView>& v) {
    // Files, logs and control files are catalog rows (orv_file, orv_log, orv_logfile,
    // orv_ctlfile); names without a folder lie next to the database file. A data file grows,
    // when it may, to hold its segments (segments.cpp).
    auto fileName = [](const std::string& col) {
        // A name that starts with '/' is kept as it is, and any other name is prefixed with
        // ora_dbdir() and a slash. For example, 'users01.dbf' becomes ora_dbdir() ||
        // '/users01.dbf'. The column text appears twice in the result.
        return "CASE WHEN substr(" + col + ", 1, 1) = '/' THEN " + col +
               " ELSE ora_dbdir() || '/' || " + col + " END";
    };
    // Because the attribute join is a left join, a tablespace without an orv_tsattr row still
    // lists its files. The inner join drops a file whose tablespace row is missing.
    const std::string tsJoin =
        " JOIN orv_ts t ON t.ts = f.ts LEFT JOIN orv_tsattr a ON a.ts = t.ts";
    const std::string dataFrom = filesFrom() + tsJoin;
    // Temporary files take size from their own bytes column, so BYTES and CREATE_BYTES in
    // V$TEMPFILE show the same value.
    const std::string tempFrom = "(SELECT f0.*, f0.bytes AS size FROM orv_file f0) f" + tsJoin;
    // a file of an offline tablespace is offline, one of a read-only tablespace read only
    const std::string onlineStatus =
        "CASE WHEN f.status <> 'AVAILABLE' OR t.status = 'OFFLINE' THEN 'OFFLINE' WHEN f.ts = 0 "
        "THEN 'SYSTEM' ELSE 'ONLINE' END";
    // An offline tablespace wins over read-only: the files of an offline read-only tablespace show
    // DISABLED. The file's own status does not enter this column.
    const std::string enabled =
        "CASE WHEN t.status = 'OFFLINE' THEN 'DISABLED' WHEN coalesce(a.read_only, 0) = 1 THEN "
        "'READ ONLY' ELSE 'READ WRITE' END";
    // STATUS uses onlineStatus, so files of tablespace 0 read SYSTEM unless the file or its
    // tablespace is offline. BLOCKS divides size by the tablespace's block size, e.g. 104857600
    // bytes at 8192 gives 12800.
    add(v, "V$DATAFILE", D,
        {{"FILE#", CT::Number, 22, "f.file_no"},
         {"CREATION_CHANGE#", CT::Number, 22, "f.creation_change"},
         {"CREATION_TIME", CT::Date, 7, "f.created"},
         {"TS#", CT::Number, 22, "f.ts"},
         {"RFILE#", CT::Number, 22, "f.file_no"},
         {"STATUS", CT::Varchar2, 7, onlineStatus},
         {"ENABLED", CT::Varchar2, 10, enabled},
         {"CHECKPOINT_CHANGE#", CT::Number, 22, "1000"},
         {"CHECKPOINT_TIME", CT::Date, 7, "ora_startup_time()"},
         {"UNRECOVERABLE_CHANGE#", CT::Number, 22, "0"},
         {"UNRECOVERABLE_TIME", CT::Date, 7, "NULL"},
         {"LAST_CHANGE#", CT::Number, 22, "NULL"},
         {"LAST_TIME", CT::Date, 7, "NULL"},
         {"OFFLINE_CHANGE#", CT::Number, 22, "0"},
         {"ONLINE_CHANGE#", CT::Number, 22, "0"},
         {"ONLINE_TIME", CT::Date, 7, "f.created"},
         {"BYTES", CT::Number, 22, "f.size"},
         {"BLOCKS", CT::Number, 22, "f.size / t.block_size"},
         {"CREATE_BYTES", CT::Number, 22, "0"},
         {"BLOCK_SIZE", CT::Number, 22, "t.block_size"},
         {"NAME", CT::Varchar2, 513, fileName("f.name")},
         {"PLUGGED_IN", CT::Number, 22, "0"},
         {"BLOCK1_OFFSET", CT::Number, 22, "t.block_size"},
         {"AUX_NAME", CT::Varchar2, 513, "'NONE'"}},
        dataFrom, "f.kind = 'DATA'");
    // Unlike V$DATAFILE, STATUS here follows only the file's own status, not its tablespace's.
    add(v, "V$TEMPFILE", D,
        {{"FILE#", CT::Number, 22, "f.file_no"},
         {"CREATION_CHANGE#", CT::Number, 22, "f.creation_change"},
         {"CREATION_TIME", CT::Date, 7, "f.created"},
         {"TS#", CT::Number, 22, "f.ts"},
         {"RFILE#", CT::Number, 22, "f.file_no"},
         {"STATUS", CT::Varchar2, 7,
          "CASE f.status WHEN 'AVAILABLE' THEN 'ONLINE' ELSE 'OFFLINE' END"},
         {"ENABLED", CT::Varchar2, 10, enabled},
         {"BYTES", CT::Number, 22, "f.size"},
         {"BLOCKS", CT::Number, 22, "f.size / t.block_size"},
         {"CREATE_BYTES", CT::Number, 22, "f.bytes"},
         {"BLOCK_SIZE", CT::Number, 22, "t.block_size"},
         {"NAME", CT::Varchar2, 513, fileName("f.name")}},
        tempFrom, "f.kind = 'TEMP'");
    // Shared by the data-file and temp-file views. The max and increment columns read 0 unless
    // autoextensible is 'YES'. USER_BYTES and USER_BLOCKS leave out 8 blocks per file, the same 8
    // that DBA_FREE_SPACE skips, e.g. 10485760 bytes at 8192 gives 1272 user blocks.
    const std::vector<DictColumn> dataFiles = {
        {"FILE_NAME", CT::Varchar2, 513, fileName("f.name")},
        {"FILE_ID", CT::Number, 22, "f.file_no"},
        {"TABLESPACE_NAME", CT::Varchar2, 30, "t.name"},
        {"BYTES", CT::Number, 22, "f.size"},
        {"BLOCKS", CT::Number, 22, "f.size / t.block_size"},
        {"STATUS", CT::Varchar2, 9, "f.status"},
        {"RELATIVE_FNO", CT::Number, 22, "f.file_no"},
        {"AUTOEXTENSIBLE", CT::Varchar2, 3, "f.autoextensible"},
        {"MAXBYTES", CT::Number, 22, "CASE f.autoextensible WHEN 'YES' THEN f.maxbytes ELSE 0 END"},
        {"MAXBLOCKS", CT::Number, 22,
         "CASE f.autoextensible WHEN 'YES' THEN f.maxbytes / t.block_size ELSE 0 END"},
        {"INCREMENT_BY", CT::Number, 22,
         "CASE f.autoextensible WHEN 'YES' THEN f.increment_by ELSE 0 END"},
        {"USER_BYTES", CT::Number, 22, "f.size - 8 * t.block_size"},
        {"USER_BLOCKS", CT::Number, 22, "f.size / t.block_size - 8"},
        {"ONLINE_STATUS", CT::Varchar2, 7, onlineStatus}};
    add(v, "DBA_DATA_FILES", D, dataFiles, dataFrom, "f.kind = 'DATA'");
    {
        // Copies every column but the last, so DBA_TEMP_FILES has no ONLINE_STATUS. This holds
        // only while ONLINE_STATUS stays last in dataFiles.
        std::vector<DictColumn> temp(dataFiles.begin(), dataFiles.end() - 1);
        add(v, "DBA_TEMP_FILES", D, temp, tempFrom, "f.kind = 'TEMP'");
    }
    // nothing sorts to disk here, so the temporary files hold no extents
    add(v, "V$TEMP_EXTENT_POOL", D,
        {{"TABLESPACE_NAME", CT::Varchar2, 30, "t.name"},
         {"FILE_ID", CT::Number, 22, "f.file_no"},
         {"EXTENTS_CACHED", CT::Number, 22, "0"},
         {"EXTENTS_USED", CT::Number, 22, "0"},
         {"BLOCKS_CACHED", CT::Number, 22, "0"},
         {"BLOCKS_USED", CT::Number, 22, "0"},
         {"BYTES_CACHED", CT::Number, 22, "0"},
         {"BYTES_USED", CT::Number, 22, "0"},
         {"RELATIVE_FNO", CT::Number, 22, "f.file_no"}},
        tempFrom, "f.kind = 'TEMP'");
    // the space after what a data file holds; a full file has no row
    add(v, "DBA_FREE_SPACE", D,
        {{"TABLESPACE_NAME", CT::Varchar2, 30, "t.name"},
         {"FILE_ID", CT::Number, 22, "f.file_no"},
         {"BLOCK_ID", CT::Number, 22, "9 + (f.used + t.block_size - 1) / t.block_size"},
         {"BYTES", CT::Number, 22,
          "(f.size - 8 * t.block_size - (f.used + t.block_size - 1) / t.block_size * "
          "t.block_size) / t.block_size * t.block_size"},
         {"BLOCKS", CT::Number, 22,
          "(f.size - 8 * t.block_size - (f.used + t.block_size - 1) / t.block_size * "
          "t.block_size) / t.block_size"},
         {"RELATIVE_FNO", CT::Number, 22, "f.file_no"}},
        dataFrom,
        "f.kind = 'DATA' AND (f.size - 8 * t.block_size - (f.used + t.block_size - 1) / "
        "t.block_size * t.block_size) / t.block_size > 0");
    // MEMBERS is a correlated count of the group's orv_logfile rows, so a group with no member
    // rows shows 0.
    add(v, "V$LOG", D,
        {{"GROUP#", CT::Number, 22, "l.grp"},
         {"THREAD#", CT::Number, 22, "l.thread"},
         {"SEQUENCE#", CT::Number, 22, "l.sequence"},
         {"BYTES", CT::Number, 22, "l.bytes"},
         {"MEMBERS", CT::Number, 22, "(SELECT count(*) FROM orv_logfile m WHERE m.grp = l.grp)"},
         {"ARCHIVED", CT::Varchar2, 3, "l.archived"},
         {"STATUS", CT::Varchar2, 16, "l.status"},
         {"FIRST_CHANGE#", CT::Number, 22, "l.first_change"},
         {"FIRST_TIME", CT::Date, 7, "l.first_time"}},
        "orv_log l");
    // One row per orv_logfile member. MEMBER goes through fileName, so relative member names
    // resolve against ora_dbdir().
    add(v, "V$LOGFILE", D,
        {{"GROUP#", CT::Number, 22, "m.grp"},
         {"STATUS", CT::Varchar2, 7, "m.status"},
         {"TYPE", CT::Varchar2, 7, "m.type"},
         {"MEMBER", CT::Varchar2, 513, fileName("m.member")},
         {"IS_RECOVERY_DEST_FILE", CT::Varchar2, 3, "'NO'"}},
        "orv_logfile m");
    // One row per orv_ctlfile row. The size is given in blocks of c.block_size, not in bytes.
    add(v, "V$CONTROLFILE", D,
        {{"STATUS", CT::Varchar2, 7, "NULL"},
         {"NAME", CT::Varchar2, 513, fileName("c.name")},
         {"IS_RECOVERY_DEST_FILE", CT::Varchar2, 3, "'NO'"},
         {"BLOCK_SIZE", CT::Number, 22, "c.block_size"},
         {"FILE_SIZE_BLKS", CT::Number, 22, "c.blocks"}},
        "orv_ctlfile c");
}

// TABLESPACE_NAME is looked up per row and is null when o.ts matches no orv_ts row. HEADER_FILE
// and RELATIVE_FNO both come from headerFileOf on the segment's tablespace.
void segmentViews(std::vector<DictView>& v) {
    // one row per table, table partition and index that has space of its own
    family(v, "SEGMENTS",
           {{"OWNER", CT::Varchar2, 30, "o.owner_name"},
            {"SEGMENT_NAME", CT::Varchar2, 81, "o.segment_name"},
            {"PARTITION_NAME", CT::Varchar2, 30, "o.partition_name"},
            {"SEGMENT_TYPE", CT::Varchar2, 18, "o.segment_type"},
            {"TABLESPACE_NAME", CT::Varchar2, 30, "(SELECT name FROM orv_ts WHERE ts = o.ts)"},
            {"HEADER_FILE", CT::Number, 22, headerFileOf("o.ts")},
            {"HEADER_BLOCK", CT::Number, 22, "o.header_block"},
            {"BYTES", CT::Number, 22, "o.bytes"},
            {"BLOCKS", CT::Number, 22, "o.blocks"},
            {"EXTENTS", CT::Number, 22, "o.extents"},
            {"INITIAL_EXTENT", CT::Number, 22, "o.initial_extent"},
            {"NEXT_EXTENT", CT::Number, 22, "o.next_extent"},
            {"MIN_EXTENTS", CT::Number, 22, "o.min_extents"},
            {"MAX_EXTENTS", CT::Number, 22, "o.max_extents"},
            {"PCT_INCREASE", CT::Number, 22, "o.pct_increase"},
            {"FREELISTS", CT::Number, 22, "o.freelists"},
            {"FREELIST_GROUPS", CT::Number, 22, "o.freelist_groups"},
            {"RELATIVE_FNO", CT::Number, 22, headerFileOf("o.ts")},
            {"BUFFER_POOL", CT::Varchar2, 7, "o.buffer_pool"}},
           segmentsFrom());

    // one row per extent: 64 KB ones up to 1 MB, then 1 MB ones up to 64 MB, then 8 MB ones,
    // laid out one after the other from the segment's header block
    const std::string size = "CASE WHEN n.i < 16 THEN 65536 WHEN n.i < 79 THEN 1048576 ELSE "
                             "8388608 END";
    // Block offset of extent n.i from the header block. Extents below 16 step by 8, so extent 15
    // starts at 120 and extent 16 at 128. Extents 16 to 78 step by 128, so extent 78 starts at
    // 8064 and extent 79 at 8192. Later extents step by 1024. The thresholds 16 and 79 must match
    // those in size.
    const std::string offset = "CASE WHEN n.i < 16 THEN n.i * 8 WHEN n.i < 79 THEN 128 + (n.i - "
                               "16) * 128 ELSE 8192 + (n.i - 79) * 1024 END";
    // Each segment joins a generated series 0..65535, keeping each n.i below o.extents. A segment
    // therefore gets one row per extent, none at 0 extents, and at most 65536. BLOCKS divides by a
    // fixed 8192, not by the tablespace's block size.
    family(v, "EXTENTS",
           {{"OWNER", CT::Varchar2, 30, "o.owner_name"},
            {"SEGMENT_NAME", CT::Varchar2, 81, "o.segment_name"},
            {"PARTITION_NAME", CT::Varchar2, 30, "o.partition_name"},
            {"SEGMENT_TYPE", CT::Varchar2, 18, "o.segment_type"},
            {"TABLESPACE_NAME", CT::Varchar2, 30, "(SELECT name FROM orv_ts WHERE ts = o.ts)"},
            {"EXTENT_ID", CT::Number, 22, "n.i"},
            {"FILE_ID", CT::Number, 22, headerFileOf("o.ts")},
            {"BLOCK_ID", CT::Number, 22, "o.header_block + " + offset},
            {"BYTES", CT::Number, 22, size},
            {"BLOCKS", CT::Number, 22, "(" + size + ") / 8192"},
            {"RELATIVE_FNO", CT::Number, 22, headerFileOf("o.ts")}},
           segmentsFrom() +
               " JOIN (WITH RECURSIVE e(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM e WHERE i < "
               "65535) SELECT i FROM e) n ON n.i < o.extents");
}

} // namespace orv::engine::dict
