/*
 * Sizes segments and data files for the catalog's storage views and keeps the tables those sizes
 * rest on. Segment sizes are computed in SQL, not stored. segmentRows builds a query over tables,
 * partitions, indexes and index partitions. It uses ora_btree_bytes for the SQLite pages each one
 * takes, and ora_seg_bytes and ora_seg_extents, which are backed by segmentAllocation and
 * extentCount, to round them to extents; segmentsFrom and filesFrom wrap that query to place
 * segments in files and to grow autoextensible files. The only stored adjustment per segment is
 * orv_seg.extra_bytes, which allocateExtent, deallocateUnused and keepAllocation set relative to
 * the segment's floor, and registerStorageFunctions must run on a connection before any of these
 * queries.
 */
#include "catalog/segments.h"

#include "catalog/btree_bytes.h"
#include "catalog/catalog.h"
#include "runtime/values.h"

#include <algorithm>
#include <cmath>

namespace orv::engine {

namespace {

// Extent bands: 64K extents up to 1M, then 1M extents up to 64M, then 8M extents; roundToExtents
// and extentCount both follow these same bands.
constexpr long long kK64 = 64 * 1024;
constexpr long long kM1 = 1024 * 1024;
constexpr long long kM64 = 64 * kM1;
constexpr long long kM8 = 8 * kM1;

// Rounds n up to a multiple of unit; e.g. ceilTo(100000, 65536) = 131072. unit must be positive.
long long ceilTo(long long n, long long unit) {
    return (n + unit - 1) / unit * unit;
}

// SQL ora_seg_bytes(data, floor): NULL if either argument is NULL, else segmentAllocation of the
// data bytes read as a double and the floor read as an integer.
void fSegBytes(sqlite3_context* c, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL || sqlite3_value_type(v[1]) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_int64(
        c, segmentAllocation(sqlite3_value_double(v[0]), sqlite3_value_int64(v[1])));
}

// SQL ora_seg_extents(bytes): NULL for a NULL argument, else the number of extents in that
// allocation.
void fSegExtents(sqlite3_context* c, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_int64(c, extentCount(sqlite3_value_int64(v[0])));
}

// file_no is unique only within a kind, so data and temp files are numbered separately;
// increment_by is counted in blocks while maxbytes is in bytes, as filesFrom and setAutoextend use
// them.
const char* kStorageTables = R"SQL(
CREATE TABLE IF NOT EXISTS orv_file(id INTEGER PRIMARY KEY, file_no INTEGER NOT NULL,
  ts INTEGER NOT NULL, kind TEXT NOT NULL, name TEXT NOT NULL UNIQUE, bytes INTEGER NOT NULL,
  autoextensible TEXT NOT NULL DEFAULT 'YES', increment_by INTEGER NOT NULL DEFAULT 1280,
  maxbytes INTEGER NOT NULL DEFAULT 34359721984, status TEXT NOT NULL DEFAULT 'AVAILABLE',
  base_bytes INTEGER NOT NULL DEFAULT 0, created TEXT, creation_change INTEGER NOT NULL DEFAULT 0,
  UNIQUE(kind, file_no));
CREATE TABLE IF NOT EXISTS orv_log(grp INTEGER PRIMARY KEY, thread INTEGER NOT NULL DEFAULT 1,
  sequence INTEGER NOT NULL, bytes INTEGER NOT NULL, archived TEXT NOT NULL DEFAULT 'NO',
  status TEXT NOT NULL, first_change INTEGER NOT NULL, first_time TEXT);
CREATE TABLE IF NOT EXISTS orv_logfile(member TEXT PRIMARY KEY, grp INTEGER NOT NULL,
  type TEXT NOT NULL DEFAULT 'ONLINE', status TEXT);
CREATE TABLE IF NOT EXISTS orv_ctlfile(name TEXT PRIMARY KEY, block_size INTEGER NOT NULL,
  blocks INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS orv_quota(usr INTEGER NOT NULL, ts INTEGER NOT NULL,
  max_bytes INTEGER NOT NULL, PRIMARY KEY(usr, ts));
)SQL";

// Attributes of tablespaces made or changed by DDL; no row means the defaults of the contents.
const char* kTablespaceAttrTable = R"SQL(
CREATE TABLE IF NOT EXISTS orv_tsattr(ts INTEGER PRIMARY KEY, logging TEXT, force_logging TEXT,
  read_only INTEGER NOT NULL DEFAULT 0, min_extlen INTEGER, allocation_type TEXT,
  initial_extent INTEGER, next_extent INTEGER, min_extents INTEGER, max_extents INTEGER,
  pct_increase INTEGER, ts_group TEXT);
)SQL";

// One file per tablespace, named after the database as the server's installer would, with the
// space the dictionary and undo themselves take in the base figure.
const char* kStorageRows = R"SQL(
INSERT INTO orv_file(file_no, ts, kind, name, bytes, increment_by, base_bytes, created,
  creation_change)
SELECT CASE t.contents WHEN 'TEMPORARY' THEN (SELECT count(*) FROM orv_ts t2 WHERE
    t2.contents = 'TEMPORARY' AND t2.ts <= t.ts) ELSE (SELECT count(*) FROM orv_ts t2 WHERE
    t2.contents <> 'TEMPORARY' AND t2.ts <= t.ts) END,
  t.ts, CASE t.contents WHEN 'TEMPORARY' THEN 'TEMP' ELSE 'DATA' END,
  (SELECT value FROM orv_db WHERE key = 'name') || '_' || lower(t.name) || '01.dbf',
  CASE t.name WHEN 'SYSTEM' THEN 503316480 WHEN 'SYSAUX' THEN 251658240
    WHEN 'UNDOTBS1' THEN 26214400 WHEN 'TEMP' THEN 20971520 ELSE 5242880 END,
  CASE t.name WHEN 'USERS' THEN 160 WHEN 'TEMP' THEN 80 WHEN 'UNDOTBS1' THEN 640 ELSE 1280 END,
  CASE t.name WHEN 'SYSTEM' THEN 471859200 WHEN 'SYSAUX' THEN 230686720
    WHEN 'UNDOTBS1' THEN 4194304 ELSE 0 END,
  (SELECT value FROM orv_db WHERE key = 'created'), t.ts * 100 + 1
FROM orv_ts t ORDER BY t.ts;
INSERT INTO orv_log(grp, sequence, bytes, status, first_change, first_time)
SELECT g.column1, g.column1, 52428800, g.column2, g.column1 * 1000,
  (SELECT value FROM orv_db WHERE key = 'created')
FROM (VALUES (1, 'INACTIVE'), (2, 'INACTIVE'), (3, 'CURRENT')) g;
INSERT INTO orv_logfile(member, grp)
SELECT (SELECT value FROM orv_db WHERE key = 'name') || '_redo0' || grp || '.log', grp FROM orv_log;
INSERT INTO orv_ctlfile(name, block_size, blocks)
SELECT (SELECT value FROM orv_db WHERE key = 'name') || '_control0' || g.column1 || '.ctl', 16384,
  430 FROM (VALUES (1), (2)) g;
)SQL";

// Bytes SQLite's pages of one b-tree take.
std::string pagesOf(const std::string& btreeName) {
    // Builds SQL text, not a value: btreeName is spliced in unquoted, so it must itself be a SQL
    // expression such as a column or a CASE.
    return "ora_btree_bytes(" + btreeName + ")";
}

} // namespace

// E.g. 3,000,000 bytes falls in the 1M band: 3,000,000 - 1,048,576 = 1,951,424 rounds up to
// 2,097,152, and adding 1M gives 3,145,728. Anything up to 64K takes one 64K extent.
long long roundToExtents(long long bytes) {
    if (bytes <= kK64) return kK64;
    if (bytes <= kM1) return ceilTo(bytes, kK64);
    if (bytes <= kM64) return kM1 + ceilTo(bytes - kM1, kM1);
    return kM64 + ceilTo(bytes - kM64, kM8);
}

// Counts extents in the same bands: 16 of 64K fill the first 1M, 63 of 1M reach 64M, then 8M each;
// e.g. 3,145,728 bytes gives 16 + 2 = 18. Zero or negative bytes give 0.
long long extentCount(long long b) {
    if (b <= 0) return 0;
    if (b <= kM1) return (b + kK64 - 1) / kK64;
    if (b <= kM64) return 16 + (b - kM1 + kM1 - 1) / kM1;
    return 16 + 63 + (b - kM64 + kM8 - 1) / kM8;
}

// Data bytes are rounded up to whole kSegBlock blocks, with negatives treated as 0, and one block
// is added for the header; the larger of that and floorBytes is then rounded to extents. So a
// segment whose data and header fit inside the floor takes the floor rounded to extents.
long long segmentAllocation(double dataBytes, long long floorBytes) {
    const auto dataBlocks = static_cast<long long>(std::ceil(std::max(0.0, dataBytes) / kSegBlock));
    const long long needed = (dataBlocks + 1) * kSegBlock; // and the segment header
    return roundToExtents(std::max(needed, floorBytes));
}

// Registers ora_btree_bytes and the two sizing functions on this connection; every query built
// below calls them. Both are marked deterministic, so SQLite may treat equal arguments as giving
// equal results.
void registerStorageFunctions(sqlite3* db) {
    registerBtreeBytes(db);
    sqlite3_create_function_v2(db, "ora_seg_bytes", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               fSegBytes, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_seg_extents", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                               nullptr, fSegExtents, nullptr, nullptr, nullptr);
}

// Creates the tables and then seeds them. Each tablespace in orv_ts gets one file, numbered within
// its kind by counting earlier tablespaces of that kind. Three redo groups are added with the
// third CURRENT, each with one member, along with two control files. The seed reads orv_ts and
// orv_db, so those must already be filled.
void createStorageCatalog(sqlite3* db) {
    exec(db, kStorageTables);
    exec(db, kTablespaceAttrTable);
    exec(db, kStorageRows);
}

void upgradeStorageCatalog(sqlite3* db) {
    auto missing = [&](const char* table) {
        Stmt s(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?");
        s.bind(1, std::string(table));
        s.step();
        return s.integer(0) == 0;
    };
    // only writes when the tables are missing, so that opening rarely needs the write lock
    if (!missing("orv_quota") && !missing("orv_tsattr")) return;
    // BEGIN IMMEDIATE takes the write lock before the recheck, so a second connection upgrading at
    // the same time waits and then finds the tables present instead of creating them again.
    exec(db, "BEGIN IMMEDIATE");
    try {
        // A missing orv_quota runs the whole creation, seeding included; orv_tsattr is checked
        // separately because it can be missing while orv_quota exists.
        if (missing("orv_quota")) createStorageCatalog(db);
        if (missing("orv_tsattr")) exec(db, kTablespaceAttrTable);
        exec(db, "COMMIT");
    } catch (...) {
        // The rollback's own result is ignored so that the original exception is the one rethrown.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Builds, as SQL text, one row per segment with its attributes, data bytes (data), floor,
// allocated bytes, blocks and extents. seg is the object id for a table or index and the partition
// id for a partition; tablespace 4 is used when neither the partition nor the object names one.
std::string segmentRows() {
    // attributes shared by the three kinds; a partition's own fall back on its table's (g)
    auto attrs = [](const char* s) {
        const std::string a = s;
        // pick lists the partition's column when an alias is given, then the table's, then the
        // default, and wraps them in coalesce only when there is more than one term. E.g. with a =
        // "s", initial_extent gives coalesce(s.initial_extent, g.initial_extent, 65536); with no
        // alias, next_extent gives plain g.next_extent.
        auto pick = [&](const std::string& col, const std::string& def) {
            std::string e = (a.empty() ? "" : a + "." + col + ", ") + "g." + col;
            if (!def.empty()) e += ", " + def;
            return e.find(',') == std::string::npos ? e : "coalesce(" + e + ")";
        };
        // extra_bytes is not inherited: a partition uses only its own, defaulting to 0.
        return pick("initial_extent", "65536") + " AS initial_extent, " +
               pick("next_extent", "") + " AS next_extent, " + pick("min_extents", "1") +
               " AS min_extents, " + pick("max_extents", "2147483645") + " AS max_extents, " +
               pick("pct_increase", "") + " AS pct_increase, " + pick("freelists", "1") +
               " AS freelists, " + pick("freelist_groups", "1") + " AS freelist_groups, " +
               pick("buffer_pool", "'DEFAULT'") + " AS buffer_pool, coalesce(" +
               (a.empty() ? std::string("g") : a) + ".extra_bytes, 0) AS extra";
    };
    // a partition shares its table's pages by its analysed rows, or evenly
    const std::string partShare =
        "CASE WHEN g.num_rows > 0 AND s.num_rows IS NOT NULL THEN s.num_rows * 1.0 / g.num_rows "
        "ELSE 1.0 / (SELECT count(*) FROM orv_part p2 WHERE p2.obj = o.id) END";
    // There are four branches: unpartitioned tables that are not temporary, table partitions,
    // unpartitioned indexes whose table is not temporary, and index partitions. A table partition
    // takes partShare of its table's pages, so 250 of 1000 analysed rows gives a quarter. An index
    // backing a constraint reads the b-tree named 'K' plus the constraint id instead of its own
    // storage.
    const std::string kinds =
        "SELECT o.id AS id, o.owner AS owner, ou.name AS owner_name, o.name AS segment_name, "
        "NULL AS partition_name, 'TABLE' AS segment_type, coalesce(o.ts, 4) AS ts, o.id AS seg, " +
        attrs("") + ", " + pagesOf("o.storage") +
        " AS data FROM orv_obj o JOIN orv_user ou ON ou.id = o.owner LEFT JOIN orv_seg g ON "
        "g.obj = o.id WHERE o.type = 'TABLE' AND g.partitioning IS NULL AND "
        "coalesce(g.temporary, 'N') <> 'Y' "
        "UNION ALL SELECT o.id, o.owner, ou.name, o.name, p.name, 'TABLE PARTITION', "
        "coalesce(p.ts, o.ts, 4), p.id, " +
        attrs("s") + ", " + pagesOf("o.storage") + " * " + partShare +
        " FROM orv_part p JOIN orv_obj o ON o.id = p.obj JOIN orv_user ou ON ou.id = o.owner "
        "LEFT JOIN orv_seg g ON g.obj = o.id LEFT JOIN orv_seg s ON s.obj = p.id "
        "UNION ALL SELECT o.id, o.owner, ou.name, o.name, NULL, 'INDEX', coalesce(o.ts, 4), o.id, " +
        attrs("") + ", " +
        pagesOf("CASE WHEN i.con IS NOT NULL THEN 'K' || i.con ELSE o.storage END") +
        " FROM orv_ind i JOIN orv_obj o ON o.id = i.obj JOIN orv_user ou ON ou.id = o.owner "
        "LEFT JOIN orv_seg g ON g.obj = o.id LEFT JOIN orv_seg tg ON tg.obj = i.tab "
        "WHERE coalesce(tg.temporary, 'N') <> 'Y' AND NOT EXISTS (SELECT 1 FROM orv_pindex pi "
        "WHERE pi.obj = o.id) "
        // a partitioned index has a segment per partition, sharing the index's pages evenly
        "UNION ALL SELECT o.id, o.owner, ou.name, o.name, ip.name, 'INDEX PARTITION', "
        "coalesce(ip.ts, o.ts, 4), ip.id, " +
        attrs("s") + ", " +
        pagesOf("CASE WHEN i.con IS NOT NULL THEN 'K' || i.con ELSE o.storage END") +
        " / (SELECT count(*) FROM orv_ipart ip2 WHERE ip2.obj = o.id)"
        " FROM orv_ipart ip JOIN orv_ind i ON i.obj = ip.obj JOIN orv_obj o ON o.id = i.obj "
        "JOIN orv_user ou ON ou.id = o.owner LEFT JOIN orv_seg g ON g.obj = o.id "
        "LEFT JOIN orv_seg s ON s.obj = ip.id";
    // floor is the initial extents a segment keeps even when empty: initial_extent plus
    // min_extents - 1 next extents, with next falling back on initial. E.g. 65536 initial, no next
    // and 3 min extents gives 196608.
    const std::string floor =
        "x.initial_extent + CASE WHEN x.min_extents > 1 THEN coalesce(x.next_extent, "
        "x.initial_extent) * (x.min_extents - 1) ELSE 0 END";
    // extra is added to the floor before sizing, so extra_bytes raises the minimum allocation
    // rather than adding on top of the data.
    const std::string sized = "SELECT x.*, " + floor + " AS floor, ora_seg_bytes(x.data, " + floor +
                              " + x.extra) AS bytes FROM (" + kinds + ") x";
    // blocks is an integer division of an allocation that is already a whole number of extents.
    return "SELECT y.*, y.bytes / " + std::to_string(kSegBlock) +
           " AS blocks, ora_seg_extents(y.bytes) AS extents FROM (" + sized + ") y";
}

std::string segmentsFrom() {
    // the segments of a tablespace lie one after the other in its first file, after the
    // file's own header blocks and what the dictionary takes there
    const std::string block = std::to_string(kSegBlock);
    // A segment starts after the first data file's base bytes, counted in blocks, plus 9 blocks,
    // and after every earlier segment of the same tablespace in seg order. The window sum includes
    // the current row, so its own bytes are subtracted. E.g. with no base bytes the first segment
    // starts at block 9, and one after a 65536-byte segment starts 65536 / kSegBlock blocks later.
    const std::string headerBlock =
        "coalesce((SELECT hf.base_bytes FROM orv_file hf WHERE hf.kind = 'DATA' AND hf.ts = z.ts "
        "ORDER BY hf.file_no LIMIT 1), 0) / " +
        block +
        " + 9 + (sum(z.bytes) OVER (PARTITION BY z.ts ORDER BY z.seg ROWS BETWEEN UNBOUNDED "
        "PRECEDING AND CURRENT ROW) - z.bytes) / " +
        block;
    // The result is aliased o so that callers can select from it as segment rows.
    return "(SELECT z.*, " + headerBlock + " AS header_block FROM (" + segmentRows() + ") z) o";
}

// SQL subquery for the lowest data file number of a tablespace, the file all its segments are
// counted in; it is NULL when the tablespace has no data file.
std::string headerFileOf(const std::string& tsExpr) {
    return "(SELECT min(hf.file_no) FROM orv_file hf WHERE hf.kind = 'DATA' AND hf.ts = " +
           tsExpr + ")";
}

std::string filesFrom() {
    // the segments lie in the first file of their tablespace; each tablespace's segments are
    // measured once per query (su), not once per file
    const std::string used =
        "f0.base_bytes + CASE WHEN f0.kind = 'DATA' AND f0.file_no = " + headerFileOf("f0.ts") +
        " THEN coalesce(su.bytes, 0) ELSE 0 END";
    const std::string step = "(f1.increment_by * " + std::to_string(kSegBlock) + ")";
    // what the file must hold: its segments and its own header blocks
    const std::string need = "(f1.used + 8 * " + std::to_string(kSegBlock) + ")";
    // An autoextensible file grows by whole steps of increment_by blocks until need fits, capped
    // at maxbytes but never below bytes. E.g. with bytes 1000, step 400 and need 1500: 1000 + (500
    // + 399) / 400 * 400 = 1800. A file that is not autoextensible, already fits, or has a zero
    // step keeps its bytes.
    const std::string size =
        "CASE WHEN f1.autoextensible = 'YES' AND " + need + " > f1.bytes AND " + step +
        " > 0 THEN max(f1.bytes, min(f1.maxbytes, f1.bytes + (" + need + " - f1.bytes + " + step +
        " - 1) / " + step + " * " + step + ")) ELSE f1.bytes END";
    // segmentRows is grouped by tablespace once and joined to every file, instead of being summed
    // again for each file.
    return "(SELECT f1.*, " + size + " AS size FROM (SELECT f0.*, " + used +
           " AS used FROM orv_file f0 LEFT JOIN (SELECT sr.ts AS ts, sum(sr.bytes) AS bytes FROM (" +
           segmentRows() + ") sr GROUP BY sr.ts) su ON su.ts = f0.ts) f1) f";
}

// Reads one segment's allocated bytes, floor and data, and returns false when no row has this seg
// id. needed is the data rounded up to blocks plus the header block, as segmentAllocation computes
// it before applying the floor and extent rounding.
bool segmentSize(sqlite3* db, int segId, SegmentSize& out) {
    Stmt q(db, "SELECT sr.bytes, sr.floor, sr.data FROM (" + segmentRows() + ") sr WHERE sr.seg = ?");
    q.bind(1, segId);
    if (!q.step()) return false;
    out.bytes = q.integer(0);
    out.floor = q.integer(1);
    const double data = sqlite3_column_double(q.handle(), 2);
    out.needed = (static_cast<long long>(std::ceil(data / kSegBlock)) + 1) * kSegBlock;
    return true;
}

namespace {
// Negative values are stored as 0, so floor plus extra never drops below the floor. An object with
// no orv_seg row is left unchanged.
void setExtra(sqlite3* db, int segId, long long extra) {
    Stmt u(db, "UPDATE orv_seg SET extra_bytes = ? WHERE obj = ?");
    u.bind(1, std::max<long long>(0, extra)).bind(2, segId).run();
}
} // namespace

// Sets extra so that floor plus extra equals the current allocation plus the request; negative
// requests count as 0. E.g. a 65536-byte segment with a 65536 floor asking for 100000 more gets
// extra 100000, and the next sizing rounds 165536 up to 196608.
void allocateExtent(sqlite3* db, int segId, long long bytes) {
    SegmentSize s;
    if (!segmentSize(db, segId, s)) return;
    // the new extent comes on top of what the segment has now
    setExtra(db, segId, s.bytes + std::max<long long>(bytes, 0) - s.floor);
}

// Sets floor plus extra to needed + keep. When that is below the floor, extra becomes 0 and only
// the floor remains.
void deallocateUnused(sqlite3* db, int segId, long long keep) {
    SegmentSize s;
    if (!segmentSize(db, segId, s)) return;
    // the space above the data goes, except what KEEP asks for; never below the initial extents
    setExtra(db, segId, s.needed + std::max<long long>(keep, 0) - s.floor);
}

// Pins the current allocation: with extra equal to bytes minus floor, the data shrinking later
// cannot bring the size below what it is now.
void keepAllocation(sqlite3* db, int segId) {
    SegmentSize s;
    if (!segmentSize(db, segId, s)) return;
    setExtra(db, segId, s.bytes - s.floor);
}

// Applies each (tablespace, bytes) pair in order: 0 deletes the user's quota row for that
// tablespace, and any other value replaces it. A tablespace listed twice ends up with its last
// value.
void storeQuotas(sqlite3* db, int userId, const std::vector<std::pair<int, long long>>& quotas) {
    for (const auto& [ts, bytes] : quotas) {
        if (bytes == 0) {
            Stmt d(db, "DELETE FROM orv_quota WHERE usr = ? AND ts = ?");
            d.bind(1, userId).bind(2, ts).run();
            continue;
        }
        Stmt u(db, "INSERT OR REPLACE INTO orv_quota(usr, ts, max_bytes) VALUES(?,?,?)");
        u.bind(1, userId).bind(2, ts).bind(3, bytes).run();
    }
}

namespace {

// Largest file size in blocks, enforced by fileBlocks. An unlimited maxbytes is stored as one
// block less than this limit, in bytes.
constexpr long long kMaxFileBlocks = 4194303;
constexpr long long kUnlimitedBytes = (kMaxFileBlocks - 1) * kSegBlock;

// Rounds bytes up to whole blocks and raises error 1144 at offset when the count exceeds
// kMaxFileBlocks.
long long fileBlocks(long long bytes, int offset) {
    const long long blocks = (bytes + kSegBlock - 1) / kSegBlock;
    if (blocks > kMaxFileBlocks)
        throw OraError(1144,
                       "File size (" + std::to_string(blocks) + " blocks) exceeds maximum of " +
                           std::to_string(kMaxFileBlocks) + " blocks",
                       offset);
    return blocks;
}

// The file a statement names: by number, by the name as stored or as shown.
struct FileRow {
    // used is the filesFrom figure: base bytes plus, for the first data file, the segments of its
    // tablespace.
    long long id = 0, ts = 0, bytes = 0, used = 0;
    std::string name;
};
// Matches within the kind by file number, by stored name, or, for a relative stored name, by the
// database directory joined to it, so a full path finds a relative entry. The first matching row
// wins. No match raises error 1516 naming the file, or its number when no name was given.
FileRow findFile(sqlite3* db, const std::string& kind, const ast::FileSpec& f) {
    Stmt q(db, "SELECT f.id, f.ts, f.bytes, f.used, f.name FROM " + filesFrom() +
                   " WHERE f.kind = ? AND (f.file_no = ? OR f.name = ? OR (substr(f.name, 1, 1) "
                   "<> '/' AND ora_dbdir() || '/' || f.name = ?))");
    q.bind(1, kind).bind(2, f.number).bind(3, f.name).bind(4, f.name);
    if (!q.step()) {
        const std::string what = f.name.empty() ? std::to_string(f.number) : f.name;
        throw OraError(1516, "nonexistent log file, data file, or temporary file \"" + what + "\"",
                       f.offset);
    }
    FileRow r;
    r.id = q.integer(0);
    r.ts = q.integer(1);
    r.bytes = q.integer(2);
    r.used = q.integer(3);
    r.name = q.text(4);
    return r;
}

// Does nothing when the statement left autoextend unset. When on, increment_by is NEXT in blocks
// (default 1) and maxbytes is MAXSIZE rounded up to whole blocks, or kUnlimitedBytes when maxSize
// is negative. When off, it stores NO with both values zero, which filesFrom treats as a fixed
// size.
void setAutoextend(sqlite3* db, long long id, const ast::FileSpec& f) {
    if (!f.autoextend) return;
    Stmt u(db, "UPDATE orv_file SET autoextensible = ?, increment_by = ?, maxbytes = ? WHERE id = ?");
    if (*f.autoextend) {
        const long long inc = f.next > 0 ? fileBlocks(f.next, f.offset) : 1;
        const long long max =
            f.maxSize >= 0 ? fileBlocks(f.maxSize, f.offset) * kSegBlock : kUnlimitedBytes;
        u.bind(1, std::string("YES")).bind(2, inc).bind(3, max);
    } else {
        u.bind(1, std::string("NO")).bind(2, 0).bind(3, 0);
    }
    u.bind(4, id).run();
}

} // namespace

// Adds the files one at a time, so each later file sees the earlier ones in its duplicate check
// and numbering. A size of 0 still takes one block. file_no continues within the kind and
// creation_change across all files. Each file starts with autoextend off until setAutoextend
// applies the clause to the new row.
void addFiles(sqlite3* db, long long ts, ast::FileKind kind, const std::vector<ast::FileSpec>& files) {
    const std::string fileKind = ast::sqlName(kind);
    for (const auto& f : files) {
        if (f.bytes < 0) throw OraError(2236, "invalid file name", f.offset);
        const long long blocks = std::max<long long>(fileBlocks(f.bytes, f.offset), 1);
        {
            Stmt e(db, "SELECT 1 FROM orv_file WHERE name = ? OR (substr(name, 1, 1) <> '/' "
                       "AND ora_dbdir() || '/' || name = ?)");
            e.bind(1, f.name).bind(2, f.name);
            if (e.step())
                throw OraError(1537,
                               "cannot add file '" + f.name + "' - file already part of database",
                               f.offset);
        }
        Stmt ins(db, "INSERT INTO orv_file(file_no, ts, kind, name, bytes, autoextensible, "
                     "increment_by, maxbytes, created, creation_change) SELECT coalesce(max("
                     "file_no), 0) + 1, ?, ?, ?, ?, 'NO', 0, 0, ?, coalesce((SELECT max("
                     "creation_change) FROM orv_file), 0) + 1 FROM orv_file WHERE kind = ?");
        ins.bind(1, ts).bind(2, fileKind).bind(3, f.name).bind(4, blocks * kSegBlock);
        ins.bind(5, dateToStorage(nowLocal())).bind(6, fileKind).run();
        setAutoextend(db, sqlite3_last_insert_rowid(db), f);
    }
}

// With a tablespace as the object, adds files after checking the file kind against its contents:
// temp files go only to TEMPORARY tablespaces and data files only to others. Otherwise it acts on
// the first file spec, which must exist, by resizing it or changing its autoextend.
void alterStorage(sqlite3* db, const ast::AlterStorage& st) {
    const std::string fileKind = ast::sqlName(st.fileKind);
    if (st.objectType == ast::ObjectKind::Tablespace) {
        const std::string tsName = st.object.last();
        Stmt t(db, "SELECT ts, contents FROM orv_ts WHERE name = ?");
        t.bind(1, tsName);
        if (!t.step())
            throw OraError(959, "tablespace '" + tsName + "' does not exist", st.object.offset());
        const long long ts = t.integer(0);
        const bool temporary = t.text(1) == "TEMPORARY";
        if (temporary && st.fileKind == ast::FileKind::Data)
            throw OraError(3217, "invalid option for alter of TEMPORARY TABLESPACE",
                           st.object.offset());
        if (!temporary && st.fileKind == ast::FileKind::Temp)
            throw OraError(2142, "missing or invalid ALTER TABLESPACE option", st.object.offset());
        addFiles(db, ts, st.fileKind, st.files);
        return;
    }
    const ast::FileSpec& f = st.files.front();
    const FileRow file = findFile(db, fileKind, f);
    if (st.alterAction == ast::AlterAction::Resize) {
        // The size is rounded up to whole blocks with a minimum of one, as addFiles sizes a new
        // file.
        const long long bytes = std::max<long long>(fileBlocks(f.bytes, f.offset), 1) * kSegBlock;
        // what the file holds, and its own header blocks, must still fit
        if (bytes < file.used + 8 * kSegBlock)
            throw OraError(3297, "file contains used data beyond requested RESIZE value", f.offset);
        Stmt u(db, "UPDATE orv_file SET bytes = ? WHERE id = ?");
        u.bind(1, bytes).bind(2, file.id).run();
    } else {
        setAutoextend(db, file.id, f);
    }
}

// The object's tablespace is its own, or 4 when it names none, and temporary tables never fail
// this check. Offline is reported even for a write, with error 376. A write to a read-only
// tablespace gives error 372. Both name the tablespace's lowest data file number.
void checkTablespaceAccess(sqlite3* db, int objId, bool write, int offset) {
    // only a tablespace taken offline or made read only gives a row
    Stmt q(db, "SELECT t.status, (SELECT min(f.file_no) FROM orv_file f WHERE f.ts = t.ts AND "
               "f.kind = 'DATA') FROM orv_obj o JOIN orv_ts t ON t.ts = coalesce(o.ts, 4) LEFT "
               "JOIN orv_tsattr a ON a.ts = t.ts WHERE o.id = ? AND (t.status = 'OFFLINE' OR "
               "(? AND a.read_only = 1)) AND NOT EXISTS (SELECT 1 FROM orv_seg g WHERE g.obj = "
               "o.id AND g.temporary = 'Y')");
    q.bind(1, objId).bind(2, write ? 1 : 0);
    if (!q.step()) return;
    const std::string file = std::to_string(q.integer(1));
    if (q.text(0) == "OFFLINE")
        throw OraError(376, "file " + file + " cannot be read at this time", offset);
    throw OraError(372, "file " + file + " cannot be modified at this time", offset);
}

// Moves CURRENT to the next group by number, wrapping round: with groups 1 to 3 and 3 current, no
// group is above 3, so 1 becomes current. With no CURRENT row the lowest group becomes current,
// and with no groups nothing changes.
void switchLogfile(sqlite3* db) {
    long long current = 0;
    {
        Stmt c(db, "SELECT grp FROM orv_log WHERE status = 'CURRENT'");
        if (c.step()) current = c.integer(0);
    }
    long long next = 0;
    {
        Stmt n(db, "SELECT coalesce((SELECT min(grp) FROM orv_log WHERE grp > ?), (SELECT "
                   "min(grp) FROM orv_log))");
        n.bind(1, current);
        if (n.step() && !n.isNull(0)) next = n.integer(0);
    }
    if (next == 0) return;
    // the group left is still needed until a checkpoint; the one before it no longer
    exec(db, "UPDATE orv_log SET status = 'INACTIVE' WHERE status = 'ACTIVE'");
    // With a single group, current equals next, so that group stays CURRENT instead of becoming
    // ACTIVE.
    Stmt a(db, "UPDATE orv_log SET status = 'ACTIVE' WHERE grp = ? AND grp <> ?");
    a.bind(1, current).bind(2, next).run();
    // The new current group gets the next sequence number and a first change 1000 above the
    // highest so far.
    Stmt u(db, "UPDATE orv_log SET status = 'CURRENT', sequence = (SELECT max(sequence) + 1 FROM "
               "orv_log), first_change = (SELECT max(first_change) + 1000 FROM orv_log), "
               "first_time = ? WHERE grp = ?");
    u.bind(1, dateToStorage(nowLocal())).bind(2, next).run();
}

} // namespace orv::engine
