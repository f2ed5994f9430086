// ANALYZE TABLE / INDEX: optimizer statistics computed from the stored rows, VALIDATE STRUCTURE.
#include "catalog/segments.h"
#include "ddl/executors.h"
#include "exec/temptables.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "runtime/values.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>

namespace orv::engine::ddl {

// ================================================================= ANALYZE
//
// Statistics are computed from the rows (every row is read, also for ESTIMATE; SAMPLE_SIZE says
// what the sample would have been). Block figures follow from the row lengths and the segment's
// attributes with 8 KB blocks and 64 KB extents.

namespace {
// Computes optimizer statistics for ANALYZE. analyze resolves the table or index and checks
// privileges, then analyzeTable and analyzeIndex read every stored row through generated SQL and
// write table, column, partition or index figures through the catalog writer. Block counts are
// estimated from the average row or key length against 8192-byte blocks. When segmentSize reports
// a size for a table segment, that size sets the allocated blocks. Analysing a table analyses each
// of its indexes in the same mode. VALIDATE STRUCTURE fills the temporary index_stats table for an
// index and does nothing for a table.
constexpr long long kBlock = 8192;
// Rounds a division up, and a zero or negative divisor gives 0 instead of failing. For example,
// ceilDiv(10, 4) = 3 and ceilDiv(5, 0) = 0.
long long ceilDiv(long long a, long long b) {
    return b <= 0 ? 0 : (a + b - 1) / b;
}
long long sampleSize(const std::string& mode, long long rows, long long sample, bool percent) {
    // Only ESTIMATE reports a sample below the row count. PERCENT takes that share rounded to
    // nearest, so 1000 rows at 15 percent give 150. A row count is capped by the rows, and 0 or
    // less means 1064.
    if (mode != "ESTIMATE") return rows;
    if (percent)
        return std::min(rows, (long long)std::llround(double(rows) * double(sample) / 100.0));
    return std::min(rows, sample > 0 ? sample : 1064);
}
// the type code the internal form of a column's values has; 0: no statistics for it (LOBs)
int statTypeCode(const std::string& type) {
    if (type == "NUMBER" || type == "FLOAT") return 2;
    if (type == "DATE") return 12;
    // Any type name beginning with TIMESTAMP maps to 180, whatever precision or time zone follows
    // it.
    if (type.rfind("TIMESTAMP", 0) == 0) return 180;
    if (type == "CHAR" || type == "NCHAR") return 96;
    if (type == "RAW") return 23;
    if (type == "VARCHAR2" || type == "NVARCHAR2") return 1;
    return 0;
}
} // namespace

// Returns the table's own block count after any cap from the segment size, or 0 for DELETE.
long long analyzeTable(DdlContext& cx, const ObjectRow& obj, const std::string& mode,
                       long long sample, bool percent, const std::string& now) {
    const int id = obj.id;
    ast::Physical none;
    // Empty attributes are stored first, and this happens for DELETE too.
    cx.write.storeSegment(id, none);
    if (mode == "DELETE") {
        cx.write.clearTableStats(id);
        return 0;
    }
    // The row length estimate is 3 plus, for each column, its byte length plus one; a NULL adds
    // only the one. For example, two columns holding 5 bytes and NULL give 3 + 6 + 1 = 10.
    std::string len = "3";
    for (const auto& c : obj.columns)
        len += " + coalesce(length(CAST(" + quoteIdent(c.name) + " AS BLOB)), 0) + 1";
    // the columns' figures come from the same pass over the rows: distinct values, low and
    // high value, nulls, bytes
    std::string colSql;
    std::vector<const ColumnRow*> statCols;
    for (const auto& c : obj.columns) {
        const int type = statTypeCode(c.type);
        // Columns with code 0 add nothing to colSql and are left out of statCols, so the column
        // positions below stay aligned with statCols.
        if (!type) continue;
        const std::string q = quoteIdent(c.name), t = std::to_string(type);
        colSql += ", count(DISTINCT " + q + "), ora_stat_raw(" + t + ", min(" + q +
                  ")), ora_stat_raw(" + t + ", max(" + q + ")), count(" + q +
                  "), coalesce(sum(ora_vsize(" + t + ", " + q + ")), 0)";
        statCols.push_back(&c);
    }
    long long rows = 0, avgLen = 0;
    std::vector<CatalogWriter::ColumnStats> colStats;
    {
        Stmt q(cx.db, "SELECT count(*), coalesce(round(avg(" + len + ")), 0)" + colSql +
                          " FROM " + quoteIdent(obj.storage));
        if (q.step()) {
            rows = q.integer(0);
            avgLen = q.integer(1);
            for (size_t i = 0; i < statCols.size(); ++i) {
                // Column i's five values start at 2 + 5i: distinct count, low, high, non-null
                // count and byte total. For example, the second stat column reads result columns 7
                // to 11.
                const int at = 2 + int(i) * 5;
                CatalogWriter::ColumnStats s;
                s.column = statCols[i]->name;
                s.distinct = q.integer(at);
                // Each value is read as a blob with its exact byte count, so zero bytes inside it
                // are kept. NULL (no rows, or only NULLs) gives no value.
                auto raw = [&](int col) -> std::optional<std::string> {
                    if (q.isNull(col)) return std::nullopt;
                    const auto* p = static_cast<const char*>(sqlite3_column_blob(q.handle(), col));
                    return std::string(p, size_t(sqlite3_column_bytes(q.handle(), col)));
                };
                s.low = raw(at + 1);
                s.high = raw(at + 2);
                const long long present = q.integer(at + 3);
                s.nulls = rows - present;
                s.sample = present;
                // bytes per row with the length byte; a column of NULLs only takes none
                s.avgLen = present ? ceilDiv(q.integer(at + 4), rows) + 1 : 0;
                colStats.push_back(std::move(s));
            }
        }
    }
    cx.write.setColumnStats(id, colStats, now);
    // These defaults apply only when there is no segment row; when a row exists, coalesce supplies
    // the same defaults for NULL columns.
    long long pctFree = 10, initial = 65536, extra = 0;
    std::string partitioning;
    {
        Stmt g(cx.db, "SELECT coalesce(pct_free, 10), coalesce(initial_extent, 65536), "
                      "extra_bytes, partitioning FROM orv_seg WHERE obj = ?");
        g.bind(1, id);
        if (g.step()) {
            pctFree = g.integer(0);
            initial = g.integer(1);
            extra = g.integer(2);
            partitioning = g.text(3);
        }
    }
    auto store = [&](int segId, long long n) {
        // Usable bytes per block are 8192 less PCTFREE, less 100, and at least 100. With PCTFREE
        // 10 that is 8192*90/100 = 7372, minus 100, giving 7272.
        const long long usable = std::max<long long>(kBlock * (100 - pctFree) / 100 - 100, 100);
        // Any rows take at least one block. For example, 1000 rows of 50 bytes are 50000 / 7272,
        // rounded up to 7 blocks.
        long long blocks = n == 0 ? 0 : std::max<long long>(1, ceilDiv(n * avgLen, usable));
        // The larger of INITIAL plus extra bytes in blocks and blocks + 1 rounded up to a multiple
        // of 8. With 65536 and 7 blocks: max(8, 8) = 8.
        long long allocated =
            std::max(ceilDiv(initial + extra, kBlock), ceilDiv(blocks + 1, 8) * 8);
        // the blocks allocated are the segment's, as DBA_SEGMENTS shows them (a partition's
        // share of the table follows its row count)
        { cx.write.setRowCount(segId, n); }
        SegmentSize seg;
        // When segmentSize reports a size, that size replaces the estimate. blocks is then capped
        // at allocated - 1, so emptyBlocks below cannot go negative.
        if (segmentSize(cx.db, segId, seg)) {
            allocated = seg.bytes / kBlock;
            blocks = std::min(blocks, allocated - 1);
        }
        const long long avgSpace =
            blocks == 0 ? 0
                        : std::max<long long>(0, (blocks * (kBlock - 100) - n * avgLen) / blocks);
        CatalogWriter::TableStats s;
        s.rows = n;
        s.blocks = blocks;
        s.emptyBlocks = allocated - blocks - 1;
        s.avgSpace = avgSpace;
        s.avgRowLen = n ? avgLen : 0;
        s.sample = sampleSize(mode, n, sample, percent);
        cx.write.setTableStats(segId, s, now);
        return blocks;
    };
    // The table's own figures are stored under its id before any partition's figures.
    const long long blocks = store(id, rows);
    if (!partitioning.empty()) {
        std::vector<int> parts;
        {
            Stmt p(cx.db, "SELECT id FROM orv_part WHERE obj = ? ORDER BY pos");
            p.bind(1, id);
            while (p.step())
                parts.push_back(int(p.integer(0)));
        }
        for (size_t i = 0; i < parts.size(); ++i) {
            cx.write.storeSegment(parts[i], none);
            long long n = 0;
            if (partitioning == "HASH") {
                // rows spread evenly over the hash partitions
                const auto count = static_cast<long long>(parts.size());
                // Rows are spread evenly, with the remainder going to the first partitions. For
                // example, 10 rows over 4 partitions give 3, 3, 2, 2.
                n = rows / count + (static_cast<long long>(i) < rows % count ? 1 : 0);
            } else {
                // Range and list partitions are counted by running the partition's condition
                // against the table through the compiler.
                const std::string text = "SELECT count(*) FROM " + quoteIdent(obj.owner) + "." +
                                         quoteIdent(obj.name) + " WHERE " +
                                         partitionCondition(cx, id, parts[i]);
                auto parsed = parseStatement(text);
                // The count is compiled under the owner's session state, because the statement
                // names the table through its owner.
                SessionState owner = definerState(cx, obj.ownerId, obj.owner);
                Compiler c(owner, text);
                Compiled sel = c.select(*parsed.as<ast::Query>().select);
                Stmt q(cx.db, sel.sql);
                if (q.step()) n = q.integer(0);
            }
            // Every partition uses the table's average row length and the segment attributes read
            // for the table.
            store(parts[i], n);
        }
    }
    return blocks;
}

void analyzeIndex(DdlContext& cx, int indexId, const std::string& mode, long long sample,
                  bool percent, const std::string& now, bool validate) {
    ast::Physical none;
    // Empty attributes are stored even when the index row or its columns turn out to be missing
    // and nothing else is written.
    cx.write.storeSegment(indexId, none);
    if (mode == "DELETE") {
        cx.write.clearIndexStats(indexId);
        return;
    }
    std::string table, name;
    int tableId = 0;
    {
        Stmt t(cx.db, "SELECT o.storage, i.tab, x.name FROM orv_ind i JOIN orv_obj o ON o.id "
                      "= i.tab JOIN orv_obj x ON x.id = i.obj WHERE i.obj = ?");
        t.bind(1, indexId);
        if (!t.step()) return;
        table = t.text(0);
        tableId = int(t.integer(1));
        name = t.text(2);
    }
    std::vector<std::string> cols;
    {
        Stmt c(cx.db, "SELECT c.name, x.sql FROM orv_icol c LEFT JOIN orv_iexpr x ON x.obj = "
                      "c.obj AND x.pos = c.pos WHERE c.obj = ? ORDER BY c.pos");
        c.bind(1, indexId);
        while (c.step())
            cols.push_back(c.isNull(1) ? quoteIdent(c.text(0)) : c.text(1));
    }
    if (cols.empty()) return;
    std::string anyKey, len = "6", list;
    for (size_t i = 0; i < cols.size(); ++i) {
        // Rows whose key columns are all NULL are left out of every count below.
        anyKey += (i ? " OR " : "") + cols[i] + " IS NOT NULL";
        // The key length estimate starts at 6 and adds each key column's bytes plus one.
        len += " + coalesce(length(CAST(" + cols[i] + " AS BLOB)), 0) + 1";
        list += (i ? ", " : "") + cols[i];
    }
    const std::string from = " FROM " + quoteIdent(table) + " WHERE " + anyKey;
    long long rows = 0, keyLen = 0, distinct = 0, mostRepeated = 0, tableBlocks = 0;
    {
        Stmt q(cx.db, "SELECT count(*), coalesce(round(avg(" + len + ")), 0)" + from);
        if (q.step()) rows = q.integer(0), keyLen = q.integer(1);
    }
    {
        // distinct counts the groups of equal keys, and mostRepeated is the size of the largest
        // group.
        Stmt q(cx.db, "SELECT count(*), coalesce(max(n), 0) FROM (SELECT count(*) AS n" + from +
                          " GROUP BY " + list + ")");
        if (q.step()) distinct = q.integer(0), mostRepeated = q.integer(1);
    }
    {
        Stmt q(cx.db, "SELECT coalesce(blocks, 0) FROM orv_seg WHERE obj = ?");
        q.bind(1, tableId);
        if (q.step()) tableBlocks = q.integer(0);
    }
    // 8192 - 200 = 7992 bytes per leaf block.
    const long long leafUsable = kBlock - 200;
    const long long leaf =
        rows == 0 ? 0 : std::max<long long>(1, ceilDiv(rows * keyLen, leafUsable));
    // blevel is 0 for at most one leaf block, 1 for up to 400, and 2 beyond that.
    const long long blevel = leaf <= 1 ? 0 : leaf <= 400 ? 1 : 2;
    CatalogWriter::IndexStats s;
    s.rows = rows;
    s.distinctKeys = distinct;
    s.leafBlocks = leaf;
    s.blevel = blevel;
    s.avgLeafPerKey = distinct ? std::max<long long>(1, leaf / distinct) : 0;
    s.avgDataPerKey = distinct ? std::max<long long>(1, tableBlocks / distinct) : 0;
    // The clustering factor is the row count capped by the table's blocks, and it is at least 1
    // when there are rows.
    s.clustering = rows ? std::max<long long>(1, std::min(rows, tableBlocks)) : 0;
    s.sample = sampleSize(mode, rows, sample, percent);
    cx.write.setIndexStats(indexId, s, now);
    if (!validate) return;
    const long long lfBlks = std::max<long long>(1, leaf);
    const long long brBlks = blevel > 0 ? 1 : 0;
    // There is one branch row for each leaf beyond the first, and only when there is a branch
    // level.
    const long long brRows = blevel > 0 ? lfBlks - 1 : 0;
    const long long brRowsLen = brRows * (keyLen + 4);
    const long long btree = (lfBlks + brBlks) * leafUsable;
    const long long used = rows * keyLen + brRowsLen;
    // Earlier rows are deleted, so index_stats holds only this index's row.
    exec(cx.db, "DELETE FROM temp.orv_index_stats");
    Stmt ins(cx.db, "INSERT INTO temp.orv_index_stats VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    // The height is blevel + 1. The block count covers leaves, branch and one more, rounded up to
    // a multiple of 8 and at least 8.
    ins.bind(1, blevel + 1).bind(2, std::max<long long>(8, ceilDiv(lfBlks + brBlks + 1, 8) * 8));
    ins.bind(3, name).bind(4, rows).bind(5, lfBlks).bind(6, rows * keyLen).bind(7, leafUsable);
    ins.bind(8, brRows).bind(9, brBlks).bind(10, brRowsLen).bind(11, leafUsable);
    ins.bind(12, distinct).bind(13, mostRepeated).bind(14, btree).bind(15, used);
    // The percentage used is rounded up. For example, used 10 of btree 7992 gives 1.
    ins.bind(16, btree ? (used * 100 + btree - 1) / btree : 0);
    sqlite3_bind_double(ins.handle(), 17, distinct ? double(rows) / double(distinct) : 0.0);
    sqlite3_bind_double(ins.handle(), 18, double(blevel + 2));
    ins.run();
}

void analyze(DdlContext& cx, const ast::Analyze& st) {
    const int off = st.object.offset();
    int ownerId = cx.state.schemaId;
    if (st.object.parts.size() == 2) {
        auto u = cx.catalog.findUser(st.object.parts[0]);
        // Whether the missing owner is reported as 942 or 1418 depends on the object kind being
        // analysed.
        if (!u || u->type != 1)
            throw OraError(st.objectType == ast::ObjectKind::Table ? 942 : 1418,
                           st.objectType == ast::ObjectKind::Table ? "table or view does not exist"
                                                    : "specified index does not exist",
                           off);
        ownerId = u->id;
    }
    const std::string now = dateToStorage(nowLocal());
    const std::string mode = ast::sqlName(st.analyzeMode);
    if (st.objectType == ast::ObjectKind::Index) {
        auto id = cx.catalog.findIndex(ownerId, st.object.last());
        if (!id) throw OraError(1418, "specified index does not exist", off);
        // The privilege is checked only after the index is found, so a missing index reports 1418
        // even without ANALYZE ANY.
        if (ownerId != cx.state.userId && !cx.state.has("ANALYZE ANY"))
            throw OraError(1031, "insufficient privileges", off);
        // VALIDATE STRUCTURE on an index computes full statistics and also fills index_stats.
        if (st.analyzeMode == ast::AnalyzeMode::Validate)
            analyzeIndex(cx, *id, "COMPUTE", 0, false, now, true);
        else
            analyzeIndex(cx, *id, mode, st.sample, st.samplePercent, now, false);
        return;
    }
    auto obj = cx.catalog.findObject(ownerId, st.object.last());
    if (!obj || obj->type != "TABLE") throw OraError(942, "table or view does not exist", off);
    // The empty verb leaves ANALYZE ANY as the privilege passed to the access check.
    requireTableAccess(cx, *obj, "", "ANALYZE ANY", off);
    // VALIDATE STRUCTURE finds nothing wrong in this storage and keeps no figures
    if (st.analyzeMode == ast::AnalyzeMode::Validate) return;
    analyzeTable(cx, *obj, mode, st.sample, st.samplePercent, now);
    // the table's indexes are analysed with it
    std::vector<int> indexes;
    {
        Stmt i(cx.db, "SELECT obj FROM orv_ind WHERE tab = ?");
        i.bind(1, obj->id);
        while (i.step())
            indexes.push_back(int(i.integer(0)));
    }
    for (int i : indexes)
        analyzeIndex(cx, i, mode, st.sample, st.samplePercent, now, false);
}

} // namespace orv::engine::ddl
