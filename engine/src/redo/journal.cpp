// the system library is built with the pre-update hook; its declarations need this
#define SQLITE_ENABLE_PREUPDATE_HOOK 1

#include "redo/journal.h"

#include "catalog/catalog.h"
#include "redo/logs.h"
#include "redo/records.h"
#include "runtime/decimal.h"

#include <cstring>
#include <ctime>
#include <map>

namespace orv::engine::redo {

// Accepts only 'main' and a name of 'T' plus decimal digits: 'T42' gives 42, while 'T', 'T4x' or
// another schema give -1. Stopping once id passes 100000000 keeps id * 10 + digit within int, and
// the zDb[0] test skips strcmp for most schemas.
int userTableId(const char* zDb, const char* zName) {
    if (zDb[0] != 'm' || std::strcmp(zDb, "main") != 0 || zName[0] != 'T' || !zName[1]) return -1;
    int id = 0;
    for (const char* p = zName + 1; *p; ++p) {
        if (*p < '0' || *p > '9' || id > 100000000) return -1;
        id = id * 10 + (*p - '0');
    }
    return id;
}

namespace {

// The names, owners and column types of the tables a transaction changed, as they are at its
// commit: the journal reads without the catalog of a later time.
std::string dictionaryOf(sqlite3* db, const std::set<int>& objects) {
    // Each table becomes one line: the id, owner and name separated by 0x1f, then for each column
    // 0x1f, its name, 0x1e and its orv_col type (empty if orv_col lacks it). A table whose storage
    // has no orv_obj row is left out.
    std::string out;
    Stmt o(db, "SELECT u.name, o.name, o.storage FROM orv_obj o JOIN orv_user u ON u.id = o.owner "
               "WHERE o.storage = ?");
    Stmt types(db, "SELECT name, type FROM orv_col WHERE obj = (SELECT id FROM orv_obj WHERE "
                   "storage = ?)");
    for (int id : objects) {
        const std::string storage = "T" + std::to_string(id);
        o.bind(1, storage);
        if (!o.step()) {
            // Resetting lets the same prepared statement be bound again for the next object.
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

void Journal::rollbackTo(const Mark& mark) {
    // Nothing was appended since the mark, so there is nothing to cut.
    if (mark.records >= records_) return;
    size_t at = mark.bytes;
    if (mark.cuts != cuts_) {
        // cut back below the mark and written again since: find the record from the last one
        // that stands alone before it
        const RecordStart* from = nullptr;
        // Takes the last stand-alone record at or before the mark; without one, every record goes.
        // Records are then decoded from it up to mark.records to find the byte where the mark's
        // record now begins.
        for (const RecordStart& s : standAlone_)
            if (s.record <= mark.records) from = &s;
        if (!from) return discardRecords();
        RecordReader r(std::string_view(buf_).substr(from->at));
        Record skipped;
        for (size_t k = from->record; k < mark.records && r.next(skipped); ++k) {
        }
        at = from->at + r.position();
    }
    buf_.resize(at);
    records_ = mark.records;
    ++cuts_;
    // Drops the block entries and stand-alone starts of the removed records; lastBlock_ is cleared
    // so the next change to a remaining block is listed again.
    while (!blocks_.empty() && blocks_.back().record >= mark.records)
        blocks_.pop_back();
    lastBlock_ = {};
    while (!standAlone_.empty() && standAlone_.back().record >= mark.records)
        standAlone_.pop_back();
    writer_.reset(); // the record it would refer to may be gone
}

void Journal::rollbackToSavepoint(const std::string& name) {
    // Searched from the newest, so a repeated name rolls back to its latest savepoint and drops
    // the savepoints after it; an unknown name changes nothing.
    for (size_t i = savepoints_.size(); i-- > 0;)
        if (savepoints_[i].first == name) {
            rollbackTo(savepoints_[i].second);
            savepoints_.resize(i + 1); // the savepoint itself stays
            return;
        }
}

NewImage Journal::append(int op, int objId, sqlite3_int64 key1, sqlite3_int64 key2) {
    if (op != SQLITE_INSERT && op != SQLITE_DELETE && op != SQLITE_UPDATE) return NewImage::NotRead;
    // lastObj_ spares a set insertion for a run of changes to one table.
    if (objId != lastObj_) {
        objects_.insert(objId);
        lastObj_ = objId;
    }
    const int n = sqlite3_preupdate_count(db_);
    const std::int64_t now = std::int64_t(std::time(nullptr));
    sqlite3_value* v = nullptr;
    // The block is key2 shifted right by kRowScnShift. An entry is added only when the block or
    // table differs from the last change's, so two inserts into one block give one entry; deletes
    // add none.
    if (op != SQLITE_DELETE) {
        const long long blk = key2 >> kRowScnShift;
        if (blk != lastBlock_.blk || objId != lastBlock_.obj) {
            blocks_.push_back({objId, blk, records_});
            lastBlock_ = {objId, blk};
        }
    }
    // a chunk of the log starts at a record that stands alone: one at least every kChunkBytes
    if (!writer_.standsAlone() && buf_.size() - standAlone_.back().at >= kChunkBytes)
        writer_.reset();
    // Keeps the record index and byte offset of every record that begins fresh, for rollbackTo and
    // for the commit write.
    if (writer_.standsAlone()) standAlone_.push_back({records_, buf_.size()});
    ++records_;
    const Op kind = op == SQLITE_INSERT ? Op::Insert : op == SQLITE_DELETE ? Op::Delete : Op::Update;
    // A delete is keyed by key1, the others by key2; an update writes the old values and then the
    // new ones.
    writer_.begin(kind, objId, op == SQLITE_DELETE ? key1 : key2, now, std::uint32_t(n));
    if (op != SQLITE_INSERT)
        for (int i = 0; i < n; ++i) {
            sqlite3_preupdate_old(db_, i, &v);
            writer_.value(v);
        }
    NewImage seen = NewImage::NotRead;
    if (op != SQLITE_DELETE) {
        seen = NewImage::Plain;
        for (int i = 0; i < n; ++i) {
            sqlite3_preupdate_new(db_, i, &v);
            // LongNumber is returned when any new value is a blob that Decimal::isBlob accepts.
            if (writer_.value(v) == Tag::Blob &&
                Decimal::isBlob(static_cast<const unsigned char*>(sqlite3_value_blob(v)),
                                size_t(sqlite3_value_bytes(v))))
                seen = NewImage::LongNumber;
        }
    }
    writer_.end();
    return seen;
}

void Journal::ddl(const std::string& owner, const std::string& text) {
    // A DDL record always stands alone and carries two text values, owner then statement; the
    // writer is reset so the next row record also begins fresh.
    standAlone_.push_back({records_, buf_.size()});
    ++records_;
    putHeader(buf_, Op::Ddl, 0, 0, std::int64_t(std::time(nullptr)), 2);
    putBytes(buf_, Tag::Text, owner.data(), owner.size());
    putBytes(buf_, Tag::Text, text.data(), text.size());
    writer_.reset();
}

void Journal::discardRecords() {
    buf_.clear();
    records_ = 0;
    ++cuts_;
    blocks_.clear();
    lastBlock_ = {};
    standAlone_.clear();
    writer_.reset();
}

void Journal::discard() {
    // discardRecords keeps the savepoints and the set of changed tables; discard also clears them.
    discardRecords();
    savepoints_.clear();
    objects_.clear();
    lastObj_ = -1;
}

void Journal::commit(const CommitFacts& facts) {
    // A transaction with no records writes nothing.
    if (buf_.empty()) {
        discard();
        return;
    }
    // Paused so the rows that writeTransaction and stampBlocks write are not themselves recorded.
    paused_ = true; // the journal's own rows
    try {
        // The dictionary is built now, so the log carries the tables as they stand at commit;
        // every block the records changed is then stamped with the SCN the write returned.
        const long long scn =
            writeTransaction(db_, buf_, records_, standAlone_, dictionaryOf(db_, objects_), facts);
        std::vector<RowBlock> stamped;
        stamped.reserve(blocks_.size());
        for (const Touched& t : blocks_)
            stamped.push_back({t.obj, t.blk});
        stampBlocks(db_, std::move(stamped), scn);
    } catch (...) {
        paused_ = false;
        throw;
    }
    paused_ = false;
    discard();
}

} // namespace orv::engine::redo
