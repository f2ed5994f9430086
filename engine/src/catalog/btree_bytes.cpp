#include "catalog/btree_bytes.h"

#include "catalog/catalog.h"

#include <string>
#include <unordered_map>

namespace orv::engine {

namespace {

// Asking dbstat for one b-tree by name scans the whole schema each time, so listing thousands
// of segments that way grows with the square of their number. A listing instead measures every
// b-tree in one pass; a lone look-up still asks for its own b-tree only. What was measured
// holds until the file changes (another connection's commit, or a row changed here).
struct BtreeBytes {
    sqlite3* db = nullptr;
    unsigned version = 0;
    sqlite3_int64 changes = -1;
    std::unordered_map<std::string, sqlite3_int64> bytes;
    bool whole = false; // every b-tree is in `bytes`
    int lookups = 0;    // one by one since the last change

    static constexpr int kLookupsBeforeWholePass = 16;

    void forgetIfChanged() {
        unsigned v = 0;
        sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &v);
        const sqlite3_int64 c = sqlite3_total_changes64(db);
        if (v == version && c == changes) return;
        version = v;
        changes = c;
        bytes.clear();
        whole = false;
        lookups = 0;
    }

    sqlite3_int64 measureAll(const std::string& name) {
        Stmt q(db, "SELECT name, sum(pgsize) FROM dbstat WHERE aggregate = 1 GROUP BY name");
        while (q.step())
            bytes[q.text(0)] = q.integer(1);
        whole = true;
        const auto it = bytes.find(name);
        return it == bytes.end() ? 0 : it->second;
    }

    sqlite3_int64 measureOne(const std::string& name) {
        Stmt q(db, "SELECT coalesce(sum(pgsize), 0) FROM dbstat WHERE name = ? AND aggregate = 1");
        q.bind(1, name);
        q.step();
        return bytes[name] = q.integer(0);
    }

    sqlite3_int64 of(const std::string& name) {
        forgetIfChanged();
        if (const auto it = bytes.find(name); it != bytes.end()) return it->second;
        if (whole) return 0; // not a b-tree
        return ++lookups > kLookupsBeforeWholePass ? measureAll(name) : measureOne(name);
    }
};

void fBtreeBytes(sqlite3_context* c, int, sqlite3_value** v) {
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) {
        sqlite3_result_int64(c, 0);
        return;
    }
    auto* cache = static_cast<BtreeBytes*>(sqlite3_user_data(c));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
    try {
        sqlite3_result_int64(c, cache->of(text ? text : ""));
    } catch (const std::exception& e) {
        sqlite3_result_error(c, e.what(), -1);
    }
}

} // namespace

void registerBtreeBytes(sqlite3* db) {
    auto* cache = new BtreeBytes;
    cache->db = db;
    sqlite3_create_function_v2(
        db, "ora_btree_bytes", 1, SQLITE_UTF8, cache, fBtreeBytes, nullptr, nullptr,
        [](void* p) { delete static_cast<BtreeBytes*>(p); });
}

} // namespace orv::engine
