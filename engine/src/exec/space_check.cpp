/*
 * Checks a completed write against tablespace capacity and user quotas, raising ORA-01653/01654 or
 * ORA-01536. Both checks rest on the fact that no segment can be larger than the whole database
 * file. spaceMayRunShort compares the file size with the smallest limit using statements kept in a
 * SpaceGate. checkSpaceAfterWrite runs the costlier segment sums only for tablespaces and quotas
 * the file already exceeds. Capacity is checked for every tablespace before any quota.
 */
#include "exec/space_check.h"

#include "catalog/catalog.h"
#include "catalog/segments.h"
#include "orv/engine/engine.h"

#include <string>
#include <vector>

namespace orv::engine {

namespace {

// Each data file gives up this many bytes of header, which is subtracted from its capacity here
// and in spaceMayRunShort.
constexpr long long kFileHeaderBytes = 8 * kSegBlock;

long long pragmaValue(sqlite3* db, const char* pragma) {
    Stmt q(db, std::string("PRAGMA ") + pragma);
    return q.step() ? q.integer(0) : 0;
}

struct Segment {
    int owner = 0;
    std::string ownerName, name, kind; // kind: TABLE or INDEX
    int ts = 0;
};

// The table and its indexes: the segments a row written to the table can grow.
std::vector<Segment> segmentsOf(sqlite3* db, int tableId) {
    std::vector<Segment> out;
    // The table itself is labeled TABLE and every object found through orv_ind is labeled INDEX.
    // Objects with no tablespace are counted in tablespace 4.
    Stmt q(db, "SELECT o.owner, u.name, o.name, CASE WHEN o.id = ?1 THEN 'TABLE' ELSE 'INDEX' "
               "END, coalesce(o.ts, 4) FROM orv_obj o JOIN orv_user u ON u.id = o.owner "
               "WHERE o.id = ?1 OR o.id IN (SELECT obj FROM orv_ind WHERE tab = ?1)");
    q.bind(1, tableId);
    while (q.step())
        out.push_back({int(q.integer(0)), q.text(1), q.text(2), q.text(3), int(q.integer(4))});
    return out;
}

long long usedBytes(sqlite3* db, int ts, int owner /* -1: every owner */) {
    // An owner of -1 sums the segments of all owners.
    Stmt q(db, "SELECT coalesce(sum(sr.bytes), 0) FROM (" + segmentRows() +
                   ") sr WHERE sr.ts = ?1 AND (?2 < 0 OR sr.owner = ?2)");
    q.bind(1, ts).bind(2, owner);
    q.step();
    return q.integer(0);
}

// What the tablespace's data files can hold for segments, grown as far as they may.
long long capacity(sqlite3* db, int ts) {
    // An autoextensible file counts as the larger of its size and its maximum, minus base_bytes
    // and the header. With no data files the result is -1, and the caller skips the check.
    Stmt q(db, "SELECT sum(CASE WHEN autoextensible = 'YES' THEN max(bytes, maxbytes) ELSE bytes "
               "END - base_bytes - ?2), count(*) FROM orv_file WHERE ts = ?1 AND kind = 'DATA'");
    q.bind(1, ts).bind(2, kFileHeaderBytes);
    q.step();
    return q.integer(1) == 0 ? -1 : q.integer(0); // -1: no files to measure against
}

// -1 when the owner may take any amount (SYS, UNLIMITED TABLESPACE, an unlimited quota);
// a missing quota row is not enforced here.
long long quotaOf(sqlite3* db, int owner, int ts) {
    if (owner == kSysId) return -1;
    Stmt unlimited(db, "SELECT 1 FROM orv_sysauth WHERE grantee = ? AND privilege = "
                       "'UNLIMITED TABLESPACE'");
    unlimited.bind(1, owner);
    if (unlimited.step()) return -1;
    Stmt q(db, "SELECT max_bytes FROM orv_quota WHERE usr = ? AND ts = ?");
    q.bind(1, owner).bind(2, ts);
    // A missing quota row also returns -1, so that owner is not limited here.
    return q.step() ? q.integer(0) : -1;
}

std::string tablespaceName(sqlite3* db, int ts) {
    Stmt q(db, "SELECT name FROM orv_ts WHERE ts = ?");
    q.bind(1, ts);
    return q.step() ? q.text(0) : std::string();
}

} // namespace

// Returns true when a full check is needed. The statements are prepared once and kept in the gate;
// if preparing fails, the gate is reset and the answer is true. The limit is the smallest
// tablespace capacity or finite quota of a non-SYS user without UNLIMITED TABLESPACE, or 9e18 when
// there is none. For example, 1000 pages of 4096 bytes exceed a 1,000,000-byte quota, so it
// returns true.
bool spaceMayRunShort(sqlite3* db, SpaceGate& gate) {
    static const std::string sql =
        "SELECT coalesce((SELECT min(lim) FROM (SELECT sum(CASE WHEN "
        "autoextensible = 'YES' THEN max(bytes, maxbytes) ELSE bytes END - base_bytes - " +
        std::to_string(kFileHeaderBytes) +
        ") AS lim FROM orv_file WHERE kind = 'DATA' GROUP BY ts UNION ALL SELECT q.max_bytes "
        "FROM orv_quota q WHERE q.max_bytes >= 0 AND q.usr <> " +
        std::to_string(kSysId) +
        " AND NOT EXISTS (SELECT 1 FROM orv_sysauth a WHERE a.grantee = q.usr AND a.privilege = "
        "'UNLIMITED TABLESPACE'))), 9e18)";
    if (!gate.limit || !gate.pages) {
        int rc = SQLITE_OK;
        gate.limit = prepareHandle(db, sql, &rc);
        if (rc == SQLITE_OK) gate.pages = prepareHandle(db, "PRAGMA main.page_count", &rc);
        if (rc != SQLITE_OK) {
            gate.reset();
            return true; // measure properly instead
        }
        gate.pageSize = pragmaValue(db, "page_size");
    }
    auto first = [](sqlite3_stmt* st) {
        // Each statement is reset after one step so the gate can run it again. A missing row gives
        // -1, which also asks for the full check.
        const sqlite3_int64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
        sqlite3_reset(st);
        return v;
    };
    const sqlite3_int64 pages = first(gate.pages.get());
    const sqlite3_int64 limit = first(gate.limit.get());
    if (pages < 0 || limit < 0) return true;
    // The product is taken in doubles so a large page count times page size cannot overflow.
    return double(pages) * double(gate.pageSize) > double(limit);
}

void checkSpaceAfterWrite(sqlite3* db, int tableId) {
    // A negative table id means there is no table to check.
    if (tableId < 0) return;
    // No segment can be larger than the whole file: most checks end here, cheaply.
    const long long fileBytes = pragmaValue(db, "page_count") * pragmaValue(db, "page_size");
    const std::vector<Segment> segments = segmentsOf(db, tableId);
    std::vector<int> measured;
    // A table and its indexes often share a tablespace, so each tablespace is measured only once.
    // The error then names the first segment found in it.
    for (const Segment& s : segments) {
        bool seen = false;
        for (int ts : measured)
            seen = seen || ts == s.ts;
        if (seen) continue;
        measured.push_back(s.ts);
        const long long room = capacity(db, s.ts);
        if (room >= 0 && fileBytes > room && usedBytes(db, s.ts, -1) > room) {
            const bool index = s.kind == "INDEX";
            throw OraError(index ? 1654 : 1653,
                           "unable to extend " + std::string(index ? "index " : "table ") +
                               s.ownerName + "." + s.name + " by 8 in tablespace " +
                               tablespaceName(db, s.ts));
        }
    }
    for (const Segment& s : segments) {
        const long long quota = quotaOf(db, s.owner, s.ts);
        // A quota the whole file cannot reach is skipped without summing; the sum runs once per
        // segment, even for a repeated owner and tablespace.
        if (quota < 0 || fileBytes <= quota) continue;
        if (usedBytes(db, s.ts, s.owner) > quota)
            throw OraError(1536,
                           "space quota exceeded for tablespace '" + tablespaceName(db, s.ts) + "'");
    }
}

} // namespace orv::engine
