// Catalog writes of tablespaces: orv_ts, orv_tsattr and the rows that name a tablespace.
#include "catalog/writer.h"

namespace orv::engine {

namespace {

// Where each field lives; the column names come from this table only.
struct FieldColumn {
    TablespaceField field;
    const char* table;
    const char* column;
};
// setTablespace looks the field up here, and a field with no entry makes it write nothing.
constexpr FieldColumn kFieldColumns[] = {
    {TablespaceField::Status, "orv_ts", "status"},
    {TablespaceField::Contents, "orv_ts", "contents"},
    {TablespaceField::Logging, "orv_tsattr", "logging"},
    {TablespaceField::ForceLogging, "orv_tsattr", "force_logging"},
    {TablespaceField::ReadOnly, "orv_tsattr", "read_only"},
};

// A negative value means absent and is stored as NULL, while 0 and above are stored as given; for
// example, -1 gives NULL and 0 gives 0.
void bindOptional(Stmt& s, int pos, long long v) {
    if (v < 0)
        s.bindNull(pos);
    else
        s.bind(pos, v);
}

// An empty string is stored as NULL.
void bindText(Stmt& s, int pos, const std::string& v) {
    if (v.empty())
        s.bindNull(pos);
    else
        s.bind(pos, v);
}

} // namespace

// The new number is one above the highest in orv_ts, or 0 when the table is empty; with 0, 1 and 4
// taken it returns 5.
int CatalogWriter::addTablespace(const NewTablespace& t) {
    int ts = 0;
    {
        Stmt n(db_, "SELECT coalesce(max(ts), -1) + 1 FROM orv_ts");
        n.step();
        ts = int(n.integer(0));
    }
    Stmt i(db_, "INSERT INTO orv_ts(ts, name, contents, status, block_size, extent_management) "
                "VALUES(?,?,?,?,?,?)");
    i.bind(1, ts).bind(2, t.name).bind(3, t.contents);
    // The status is OFFLINE or ONLINE, taken from the offline flag.
    i.bind(4, std::string(t.offline ? "OFFLINE" : "ONLINE")).bind(5, t.blockSize);
    i.bind(6, t.extentManagement).run();
    Stmt a(db_, "INSERT INTO orv_tsattr(ts, logging, force_logging, min_extlen, allocation_type, "
                "initial_extent, next_extent, min_extents, max_extents, pct_increase, ts_group) "
                "VALUES(?,?,?,?,?,?,?,?,?,?,?)");
    a.bind(1, ts);
    bindText(a, 2, t.logging);
    bindText(a, 3, t.forceLogging);
    bindOptional(a, 4, t.minExtlen);
    bindText(a, 5, t.allocationType);
    bindOptional(a, 6, t.initial);
    bindOptional(a, 7, t.next);
    bindOptional(a, 8, t.minExtents);
    bindOptional(a, 9, t.maxExtents);
    bindOptional(a, 10, t.pctIncrease);
    bindText(a, 11, t.group);
    a.run();
    return ts;
}

void CatalogWriter::setTablespace(int ts, TablespaceField field, const std::string& value) {
    for (const auto& fc : kFieldColumns) {
        if (fc.field != field) continue;
        // An orv_tsattr row may not exist yet, so one is inserted first; orv_ts fields update only
        // an existing row.
        if (std::string(fc.table) == "orv_tsattr") {
            Stmt e(db_, "INSERT OR IGNORE INTO orv_tsattr(ts) VALUES(?)");
            e.bind(1, ts).run();
        }
        // The value is always bound as text, whatever the column.
        Stmt u(db_, std::string("UPDATE ") + fc.table + " SET " + fc.column + " = ? WHERE ts = ?");
        u.bind(1, value).bind(2, ts).run();
        return;
    }
}

void CatalogWriter::renameTablespace(int ts, const std::string& name) {
    Stmt u(db_, "UPDATE orv_ts SET name = ? WHERE ts = ?");
    u.bind(1, name).bind(2, ts).run();
}

// Deletes the files, quotas, attributes and tablespace row. It then moves users that named this
// tablespace as their data or temporary tablespace to the given defaults.
void CatalogWriter::dropTablespace(int ts, int defaultTs, int defaultTempTs) {
    for (const char* sql : {"DELETE FROM orv_file WHERE ts = ?", "DELETE FROM orv_quota WHERE ts = ?",
                            "DELETE FROM orv_tsattr WHERE ts = ?", "DELETE FROM orv_ts WHERE ts = ?"}) {
        Stmt d(db_, sql);
        d.bind(1, ts).run();
    }
    Stmt u(db_, "UPDATE orv_user SET datats = ? WHERE datats = ?");
    u.bind(1, defaultTs).bind(2, ts).run();
    Stmt t(db_, "UPDATE orv_user SET tempts = ? WHERE tempts = ?");
    t.bind(1, defaultTempTs).bind(2, ts).run();
}

} // namespace orv::engine
