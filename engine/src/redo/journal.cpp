// the system library is built with the pre-update hook; its declarations need this
#define SQLITE_ENABLE_PREUPDATE_HOOK 1

#include "redo/journal.h"

#include "catalog/catalog.h"
#include "redo/logs.h"
#include "redo/records.h"

#include <cstring>
#include <ctime>
#include <map>

namespace orv::engine::redo {

namespace {

// User tables are T<object id> in the main schema; everything else (the catalog, temporary
// tables) is not journaled.
int userTable(const char* zDb, const char* zName) {
    if (zDb[0] != 'm' || std::strcmp(zDb, "main") != 0 || zName[0] != 'T' || !zName[1]) return -1;
    int id = 0;
    for (const char* p = zName + 1; *p; ++p) {
        if (*p < '0' || *p > '9' || id > 100000000) return -1;
        id = id * 10 + (*p - '0');
    }
    return id;
}

void putValue(std::string& b, sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return putInt(b, sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return putReal(b, sqlite3_value_double(v));
    case SQLITE_TEXT: {
        auto p = sqlite3_value_text(v);
        return putBytes(b, Tag::Text, p, size_t(sqlite3_value_bytes(v)));
    }
    case SQLITE_BLOB: {
        auto p = sqlite3_value_blob(v);
        return putBytes(b, Tag::Blob, p, size_t(sqlite3_value_bytes(v)));
    }
    default:
        return putNull(b);
    }
}

// The names, owners and column types of the tables a transaction changed, as they are at its
// commit: the journal reads without the catalog of a later time.
std::string dictionaryOf(sqlite3* db, const std::set<int>& objects) {
    std::string out;
    Stmt o(db, "SELECT u.name, o.name, o.storage FROM orv_obj o JOIN orv_user u ON u.id = o.owner "
               "WHERE o.storage = ?");
    Stmt types(db, "SELECT name, type FROM orv_col WHERE obj = (SELECT id FROM orv_obj WHERE "
                   "storage = ?)");
    for (int id : objects) {
        const std::string storage = "T" + std::to_string(id);
        o.bind(1, storage);
        if (!o.step()) {
            sqlite3_reset(o.handle());
            continue;
        }
        out += std::to_string(id) + '\x1f' + o.text(0) + '\x1f' + o.text(1);
        sqlite3_reset(o.handle());
        std::map<std::string, std::string> typeOf;
        types.bind(1, storage);
        while (types.step())
            typeOf[types.text(0)] = types.text(1);
        sqlite3_reset(types.handle());
        // the columns in the order SQLite stores them, which the records follow
        Stmt cols(db, "SELECT name FROM pragma_table_info('" + storage + "')");
        while (cols.step()) {
            const std::string n = cols.text(0);
            out += '\x1f' + n + '\x1e' + typeOf[n];
        }
        out += '\n';
    }
    return out;
}

} // namespace

Journal::Journal(sqlite3* db, bool recording) : db_(db) {
    if (recording) sqlite3_preupdate_hook(db_, &Journal::hook, this);
}

void Journal::rollbackToSavepoint(const std::string& name) {
    for (size_t i = savepoints_.size(); i-- > 0;)
        if (savepoints_[i].first == name) {
            rollbackTo(savepoints_[i].second);
            savepoints_.resize(i + 1); // the savepoint itself stays
            return;
        }
}

void Journal::hook(void* self, sqlite3* db, int op, const char* zDb, const char* zName,
                   sqlite3_int64 key1, sqlite3_int64 key2) {
    auto* j = static_cast<Journal*>(self);
    if (j->paused_) return;
    const int obj = userTable(zDb, zName);
    if (obj < 0) return;
    (void)db;
    j->record(op, obj, key1, key2);
}

void Journal::record(int op, int objId, sqlite3_int64 key1, sqlite3_int64 key2) {
    if (objId != lastObj_) {
        objects_.insert(objId);
        lastObj_ = objId;
    }
    const int n = sqlite3_preupdate_count(db_);
    const std::int64_t now = std::int64_t(std::time(nullptr));
    sqlite3_value* v = nullptr;
    starts_.push_back(buf_.size());
    switch (op) {
    case SQLITE_INSERT:
        putHeader(buf_, Op::Insert, objId, key2, now, std::uint64_t(n));
        for (int i = 0; i < n; ++i) {
            sqlite3_preupdate_new(db_, i, &v);
            putValue(buf_, v);
        }
        break;
    case SQLITE_DELETE:
        putHeader(buf_, Op::Delete, objId, key1, now, std::uint64_t(n));
        for (int i = 0; i < n; ++i) {
            sqlite3_preupdate_old(db_, i, &v);
            putValue(buf_, v);
        }
        break;
    case SQLITE_UPDATE:
        putHeader(buf_, Op::Update, objId, key2, now, std::uint64_t(n));
        for (int i = 0; i < n; ++i) {
            sqlite3_preupdate_old(db_, i, &v);
            putValue(buf_, v);
        }
        for (int i = 0; i < n; ++i) {
            sqlite3_preupdate_new(db_, i, &v);
            putValue(buf_, v);
        }
        break;
    default:
        break;
    }
}

void Journal::ddl(const std::string& owner, const std::string& text) {
    starts_.push_back(buf_.size());
    putHeader(buf_, Op::Ddl, 0, 0, std::int64_t(std::time(nullptr)), 2);
    putBytes(buf_, Tag::Text, owner.data(), owner.size());
    putBytes(buf_, Tag::Text, text.data(), text.size());
}

void Journal::discard() {
    buf_.clear();
    starts_.clear();
    savepoints_.clear();
    objects_.clear();
    lastObj_ = -1;
}

void Journal::commit(const CommitFacts& facts) {
    if (buf_.empty()) {
        discard();
        return;
    }
    paused_ = true; // the journal's own rows
    try {
        writeTransaction(db_, buf_, starts_, dictionaryOf(db_, objects_), facts);
    } catch (...) {
        paused_ = false;
        throw;
    }
    paused_ = false;
    discard();
}

} // namespace orv::engine::redo
