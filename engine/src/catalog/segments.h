// Space figures: the segments of tables, partitions and indexes with sizes taken from the stored
// data, the database's files, redo logs and control files as catalog rows, and tablespace quotas.
//
// A segment's size is what its data needs (SQLite's pages of the table or index, counted in 8 KB
// blocks plus a header block), never less than its INITIAL extent (and NEXT extents up to
// MINEXTENTS) plus the space allocated by hand (orv_seg.extra_bytes), rounded up to the extents a
// locally managed tablespace hands out: 64 KB up to 1 MB, 1 MB up to 64 MB, 8 MB beyond.
#pragma once

#include "front/ast.h"
#include "runtime/context.h"

#include <sqlite3.h>

#include <string>
#include <utility>
#include <vector>

namespace orv::engine {

constexpr long long kSegBlock = 8192;

// Rounds a number of bytes up to whole extents, and counts the extents of such a figure.
long long roundToExtents(long long bytes);
long long extentCount(long long allocated);
// Allocated bytes of a segment holding dataBytes of data with the given attributes.
long long segmentAllocation(double dataBytes, long long floorBytes);

// ora_seg_bytes(data, floor) and ora_seg_extents(bytes) for the dictionary's SQL.
void registerStorageFunctions(sqlite3* db);

// Files, logs, control files and quotas: created with a new database (after its tablespaces),
// and added to databases made before them when they are opened.
void createStorageCatalog(sqlite3* db);
void upgradeStorageCatalog(sqlite3* db);

// A FROM item (alias o) with one row per segment: id (the table or index the segment belongs
// to), owner (user id), owner_name, segment_name, partition_name, segment_type, ts, seg (the
// id its orv_seg row has), initial_extent, next_extent, min_extents, max_extents, pct_increase,
// freelists, freelist_groups, buffer_pool, floor (bytes below which it never shrinks, without
// the space allocated by hand), extra, data (bytes the stored data takes), bytes, blocks, extents,
// header_block.
std::string segmentsFrom();
// The same rows as a SELECT without header_block, cheaper to filter.
std::string segmentRows();
// The id of a data file (orv_file.id), its tablespace's first, in which the segments lie.
std::string headerFileOf(const std::string& tsExpr);
// A FROM item (alias f) with one row per file: the columns of orv_file plus used (bytes taken
// by segments and the dictionary) and size (the file's bytes, grown as far as autoextension
// allows to hold what is in it).
std::string filesFrom();

// Current figures of one segment (orv_seg id): allocated bytes, the floor without the space
// allocated by hand, and the bytes its data needs. False when the object has no segment.
struct SegmentSize {
    long long bytes = 0, floor = 0, needed = 0;
};
bool segmentSize(sqlite3* db, int segId, SegmentSize& out);

// What ALTER ... ALLOCATE EXTENT, DEALLOCATE UNUSED and TRUNCATE ... REUSE STORAGE do to a
// segment's allocation. The orv_seg row must exist.
void allocateExtent(sqlite3* db, int segId, long long bytes);
void deallocateUnused(sqlite3* db, int segId, long long keep);
void keepAllocation(sqlite3* db, int segId); // call before the rows go

// ALTER TABLESPACE ... ADD DATAFILE|TEMPFILE and ALTER DATABASE DATAFILE|TEMPFILE ... RESIZE |
// AUTOEXTEND: the catalog's files change; no file is written, the data stay in the one file.
void alterStorage(sqlite3* db, const ast::AlterStorage& st);
// New files of a tablespace (ORA-01537 for a name taken, ORA-01144 for a size too large).
void addFiles(sqlite3* db, long long ts, ast::FileKind kind,
              const std::vector<ast::FileSpec>& files);

// A table's rows in an offline tablespace cannot be read (ORA-00376), in a read-only one not
// written (ORA-00372); the error names the tablespace's first data file.
void checkTablespaceAccess(sqlite3* db, int objId, bool write, int offset);

// ALTER SYSTEM SWITCH LOGFILE: the next redo group becomes CURRENT with the next sequence.
void switchLogfile(sqlite3* db);

// QUOTA n ON ts (bytes, -1 for UNLIMITED) for a user; a quota of 0 takes the row away.
void storeQuotas(sqlite3* db, int userId, const std::vector<std::pair<int, long long>>& quotas);

} // namespace orv::engine
