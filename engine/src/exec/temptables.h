// Rows of global temporary tables belong to the session that wrote them. The catalog keeps one
// (always empty) table T<id> for the definition; each connection writes to its own TEMP copy
// G<id>, made from that definition when the session first names the table.
#pragma once

#include <sqlite3.h>

#include <map>
#include <string>

namespace orv::engine {

class TempTables {
public:
    explicit TempTables(sqlite3* db) : db_(db) {}

    // 0: an ordinary table, 1: ON COMMIT DELETE ROWS, 2: ON COMMIT PRESERVE ROWS
    int kind(int objId);
    bool isTemporary(int objId) { return kind(objId) != 0; }
    // The SQLite table holding this session's rows of a temporary table (made now if it does
    // not exist or no longer matches the definition); empty for an ordinary table.
    std::string storageFor(int objId, const std::string& mainStorage);
    // Empties the copies of ON COMMIT DELETE ROWS tables; runs inside the ending transaction.
    void endTransaction();
    // The table is gone: so is this session's copy.
    void forget(int objId);

private:
    sqlite3* db_;
    std::map<int, int> kinds_;           // temporary kind per object (it never changes)
    std::map<int, std::string> defined_; // copy -> the definition it was made from
    bool hasCopy(int objId);
    std::string definition(const std::string& mainStorage);
    void build(int objId, const std::string& mainStorage, const std::string& def, bool exists);
};

} // namespace orv::engine
