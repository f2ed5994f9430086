// Catalog writes of segments and partitions: orv_seg (attributes and optimizer statistics),
// orv_part, orv_partkey, orv_rowmove's partners, and the partitions of indexes (orv_pindex,
// orv_ipart, orv_ipartkey).
#include "catalog/writer.h"

namespace orv::engine {

// Makes sure the object's orv_seg row exists, then issues one UPDATE per attribute that is set, so
// unset attributes keep what the row already held. The first member of each extra pair is joined
// into the SQL as a column name, so it must name an orv_seg column.
void CatalogWriter::storeSegment(int objId, const ast::Physical& p,
                                 const std::vector<std::pair<std::string, std::string>>& extra) {
    // INSERT OR IGNORE keeps an existing row and its values, and the UPDATEs below need that row
    // to exist.
    Stmt ins(db_, "INSERT OR IGNORE INTO orv_seg(obj) VALUES(?)");
    ins.bind(1, objId).run();
    // the column names come from this table, never from the statement
    std::vector<std::pair<const char*, std::optional<long long>>> nums = {
        {"pct_free", p.pctFree},
        {"pct_used", p.pctUsed},
        {"ini_trans", p.iniTrans},
        {"max_trans", p.maxTrans},
        {"initial_extent", p.initial},
        {"next_extent", p.next},
        {"min_extents", p.minExtents},
        {"max_extents", p.maxExtents},
        {"pct_increase", p.pctIncrease},
        {"freelists", p.freelists},
        {"freelist_groups", p.freelistGroups}};
    if (p.compress) nums.emplace_back("compress", *p.compress);
    for (const auto& [col, v] : nums) {
        // An absent number leaves its column as it was rather than setting it to NULL.
        if (!v) continue;
        Stmt u(db_, std::string("UPDATE orv_seg SET ") + col + "=? WHERE obj=?");
        u.bind(1, *v).bind(2, objId).run();
    }
    // The caller's extra pairs come first, so a fixed attribute below that names the same column
    // is written last and wins.
    std::vector<std::pair<std::string, std::string>> texts = extra;
    if (!p.bufferPool.empty()) texts.emplace_back("buffer_pool", p.bufferPool);
    // Flags are stored as Y or N. Reverse is only ever written as Y and is never reset to N here.
    if (p.logging) texts.emplace_back("logging", *p.logging ? "Y" : "N");
    if (p.cache) texts.emplace_back("cache", *p.cache ? "Y" : "N");
    if (p.reverse) texts.emplace_back("reverse", "Y");
    for (const auto& [col, v] : texts) {
        Stmt u(db_, "UPDATE orv_seg SET " + col + "=? WHERE obj=?");
        u.bind(1, v).bind(2, objId).run();
    }
}

// Touches only an existing orv_seg row; when there is none, nothing is written.
void CatalogWriter::clearExtraSpace(int objId) {
    Stmt u(db_, "UPDATE orv_seg SET extra_bytes = 0 WHERE obj = ?");
    u.bind(1, objId).run();
}

void CatalogWriter::addPartitionKeyColumn(int objId, int pos, const std::string& name) {
    Stmt k(db_, "INSERT INTO orv_partkey(obj, pos, name) VALUES(?,?,?)");
    k.bind(1, objId).bind(2, pos).bind(3, name).run();
}

void CatalogWriter::addPartition(int partId, int objId, int pos, const std::string& name,
                                 const std::optional<std::string>& high, int ts) {
    Stmt ins(db_, "INSERT INTO orv_part(id, obj, pos, name, high_value, ts) VALUES(?,?,?,?,?,?)");
    ins.bind(1, partId).bind(2, objId).bind(3, pos).bind(4, name);
    ins.bindOrNull(5, high);
    ins.bind(6, ts).run();
}

// Partition segment rows are keyed by the partition id, so both deletes bind partId, and objId is
// used only for renumbering.
void CatalogWriter::dropPartition(int objId, int partId) {
    for (const char* q : {"DELETE FROM orv_seg WHERE obj=?", "DELETE FROM orv_part WHERE id=?"}) {
        Stmt d(db_, q);
        d.bind(1, partId).run();
    }
    // positions stay dense, in their old order
    const std::string id = std::to_string(objId);
    // Negating the positions reverses their old order, so the count of rows at or above a row's
    // negated position is that row's rank. For example, positions 1, 2 and 4 left after a drop
    // become -1, -2 and -4, and then 1, 2 and 3.
    exec(db_, "UPDATE orv_part SET pos = -pos WHERE obj = " + id);
    exec(db_, "UPDATE orv_part SET pos = (SELECT count(*) FROM orv_part p2 WHERE p2.obj = "
              "orv_part.obj AND p2.pos >= orv_part.pos) WHERE obj = " +
                  id);
}

void CatalogWriter::addIndexPartition(int partId, int indexId, int pos, const std::string& name,
                                      const std::optional<std::string>& high, int ts) {
    Stmt ins(db_, "INSERT INTO orv_ipart(id, obj, pos, name, high_value, ts) VALUES(?,?,?,?,?,?)");
    ins.bind(1, partId).bind(2, indexId).bind(3, pos).bind(4, name);
    ins.bindOrNull(5, high);
    ins.bind(6, ts).run();
}

// Works by position rather than by id. The segment row is deleted first because it finds the
// partition's id through orv_ipart; then the partition row goes, and later positions shift down by
// one. For example, dropping position 2 of 1 to 4 turns 3 and 4 into 2 and 3.
void CatalogWriter::dropIndexPartitionAt(int indexId, int pos) {
    const std::string idx = std::to_string(indexId), at = std::to_string(pos);
    exec(db_, "DELETE FROM orv_seg WHERE obj IN (SELECT id FROM orv_ipart WHERE obj = " + idx +
                  " AND pos = " + at + ")");
    exec(db_, "DELETE FROM orv_ipart WHERE obj = " + idx + " AND pos = " + at);
    exec(db_, "UPDATE orv_ipart SET pos = pos - 1 WHERE obj = " + idx + " AND pos > " + at);
}

// Unlike dropIndexPartitionAt, this leaves the remaining positions as they are.
void CatalogWriter::dropIndexPartition(int partId) {
    for (const char* q : {"DELETE FROM orv_seg WHERE obj=?", "DELETE FROM orv_ipart WHERE id=?"}) {
        Stmt d(db_, q);
        d.bind(1, partId).run();
    }
}

void CatalogWriter::renamePartition(int partId, const std::string& name) {
    Stmt u(db_, "UPDATE orv_part SET name = ? WHERE id = ?");
    u.bind(1, name).bind(2, partId).run();
}

// Each id gets its 1-based place in the vector; for example, {7, 3} puts partition 7 at 1 and
// partition 3 at 2. Partitions not in the list keep their positions.
void CatalogWriter::orderPartitions(const std::vector<int>& ids) {
    Stmt u(db_, "UPDATE orv_part SET pos = ? WHERE id = ?");
    for (size_t i = 0; i < ids.size(); ++i) {
        u.bind(1, int(i) + 1).bind(2, ids[i]).run();
        sqlite3_reset(u.handle());
    }
}

// Uses the same numbering as orderPartitions, applied to index partitions.
void CatalogWriter::orderIndexPartitions(const std::vector<int>& ids) {
    Stmt u(db_, "UPDATE orv_ipart SET pos = ? WHERE id = ?");
    for (size_t i = 0; i < ids.size(); ++i) {
        u.bind(1, int(i) + 1).bind(2, ids[i]).run();
        sqlite3_reset(u.handle());
    }
}

// Copies the storage attributes of one segment row to another; statistics and extra_bytes are not
// among them. When fromId has no row, the SELECT yields nothing and nothing is written.
void CatalogWriter::copySegmentAttributes(int fromId, int toId) {
    Stmt c(db_, "INSERT OR REPLACE INTO orv_seg(obj, pct_free, pct_used, ini_trans, max_trans, "
                "initial_extent, next_extent, min_extents, max_extents, pct_increase, freelists, "
                "freelist_groups, buffer_pool, logging, cache, compress, reverse) SELECT ?1, "
                "pct_free, pct_used, ini_trans, max_trans, initial_extent, next_extent, "
                "min_extents, max_extents, pct_increase, freelists, freelist_groups, buffer_pool, "
                "logging, cache, compress, reverse FROM orv_seg WHERE obj = ?2");
    c.bind(1, toId).bind(2, fromId).run();
}

// Numbers the key columns from 1 in vector order before the orv_pindex row is inserted; a missing
// default tablespace is stored as NULL.
void CatalogWriter::addPartitionedIndex(int indexId, const std::string& locality,
                                        const std::string& type, std::optional<int> defaultTs,
                                        const std::vector<std::string>& keyCols) {
    Stmt k(db_, "INSERT INTO orv_ipartkey(obj, pos, name) VALUES(?,?,?)");
    for (size_t i = 0; i < keyCols.size(); ++i) {
        k.bind(1, indexId).bind(2, int(i) + 1).bind(3, keyCols[i]).run();
        sqlite3_reset(k.handle());
    }
    Stmt pi(db_, "INSERT INTO orv_pindex(obj, locality, type, def_ts) VALUES(?,?,?,?)");
    pi.bind(1, indexId).bind(2, locality).bind(3, type);
    pi.bindOrNull(4, defaultTs);
    pi.run();
}

// Writes every table statistic at once, with chain_cnt always 0 and last_analyzed set to now.
void CatalogWriter::setTableStats(int segId, const TableStats& s, const std::string& now) {
    Stmt u(db_, "UPDATE orv_seg SET num_rows=?, blocks=?, empty_blocks=?, avg_space=?, "
                "chain_cnt=0, avg_row_len=?, sample_size=?, last_analyzed=? WHERE obj=?");
    u.bind(1, s.rows).bind(2, s.blocks).bind(3, s.emptyBlocks).bind(4, s.avgSpace);
    u.bind(5, s.avgRowLen).bind(6, s.sample).bind(7, now).bind(8, segId).run();
}

// Changes only num_rows and leaves the other statistics as they were.
void CatalogWriter::setRowCount(int segId, long long rows) {
    Stmt r(db_, "UPDATE orv_seg SET num_rows = ? WHERE obj = ?");
    r.bind(1, rows).bind(2, segId).run();
}

// Clears the segment rows of the table and of every orv_part row under it, but deletes column
// statistics for the table id only.
void CatalogWriter::clearTableStats(int objId) {
    // the table's and its partitions'
    Stmt u(db_, "UPDATE orv_seg SET num_rows = NULL, blocks = NULL, empty_blocks = NULL, "
                "avg_space = NULL, chain_cnt = NULL, avg_row_len = NULL, sample_size = NULL, "
                "last_analyzed = NULL WHERE obj = ?1 OR obj IN (SELECT id FROM orv_part WHERE "
                "obj = ?1)");
    u.bind(1, objId).run();
    Stmt c(db_, "DELETE FROM orv_colstat WHERE obj = ?");
    c.bind(1, objId).run();
}

// Replaces the object's column statistics: all old rows are deleted, then one row is inserted per
// entry, so an empty list leaves none.
void CatalogWriter::setColumnStats(int objId, const std::vector<ColumnStats>& cols,
                                   const std::string& now) {
    {
        Stmt d(db_, "DELETE FROM orv_colstat WHERE obj = ?");
        d.bind(1, objId).run();
    }
    Stmt ins(db_, "INSERT INTO orv_colstat(obj, col, num_distinct, low_value, high_value, "
                  "num_nulls, density, sample_size, avg_col_len, last_analyzed) "
                  "VALUES(?,?,?,?,?,?,?,?,?,?)");
    for (const ColumnStats& c : cols) {
        ins.bind(1, objId).bind(2, c.column).bind(3, c.distinct);
        for (int k : {4, 5}) {
            const auto& v = k == 4 ? c.low : c.high;
            // Low and high values are bound as blobs that SQLite copies because of
            // SQLITE_TRANSIENT, or as NULL when absent.
            if (v)
                sqlite3_bind_blob(ins.handle(), k, v->data(), int(v->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(ins.handle(), k);
        }
        ins.bind(6, c.nulls);
        // Density is 1 over the distinct count, so 4 distinct values give 0.25. A count of 0 gives
        // 0 instead of dividing by zero.
        sqlite3_bind_double(ins.handle(), 7, c.distinct ? 1.0 / double(c.distinct) : 0.0);
        ins.bind(8, c.sample).bind(9, c.avgLen).bind(10, now);
        ins.run();
        sqlite3_reset(ins.handle());
    }
}

void CatalogWriter::setIndexStats(int indexId, const IndexStats& s, const std::string& now) {
    Stmt u(db_, "UPDATE orv_seg SET num_rows=?, distinct_keys=?, leaf_blocks=?, blevel=?, "
                "avg_leaf=?, avg_data=?, clustering=?, sample_size=?, last_analyzed=? "
                "WHERE obj=?");
    u.bind(1, s.rows).bind(2, s.distinctKeys).bind(3, s.leafBlocks).bind(4, s.blevel);
    u.bind(5, s.avgLeafPerKey).bind(6, s.avgDataPerKey).bind(7, s.clustering);
    u.bind(8, s.sample).bind(9, now).bind(10, indexId).run();
}

// Clears only the index's own row, whereas clearTableStats also covers partitions.
void CatalogWriter::clearIndexStats(int indexId) {
    Stmt u(db_, "UPDATE orv_seg SET num_rows = NULL, distinct_keys = NULL, leaf_blocks = NULL, "
                "blevel = NULL, avg_leaf = NULL, avg_data = NULL, clustering = NULL, sample_size "
                "= NULL, last_analyzed = NULL WHERE obj = ?");
    u.bind(1, indexId).run();
}

} // namespace orv::engine
