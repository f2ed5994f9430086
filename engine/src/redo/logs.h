// Online log groups, archived logs and the SCN as catalog rows: the journal's bookkeeping.
#pragma once

#include "redo/journal.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace orv::engine::redo {

// Tables of the journal; create inside the new database's transaction, upgrade when opening
// (writes only when something is missing).
void createRedoCatalog(sqlite3* db);
void upgradeRedoCatalog(sqlite3* db);

long long currentScn(sqlite3* db);
// Takes n new SCNs, returns the first; inside a write transaction.
long long takeScns(sqlite3* db, long long n);

bool archiveLogMode(sqlite3* db);
void setArchiveLogMode(sqlite3* db, bool on);

// Writes one committed transaction's records (starts: where each begins) to the current group,
// switching groups as they fill.
void writeTransaction(sqlite3* db, const std::string& records, const std::vector<size_t>& starts,
                      const std::string& dictionary, const CommitFacts& facts);

// ALTER SYSTEM SWITCH LOGFILE: the current group is closed (and archived in ARCHIVELOG mode),
// the next one becomes CURRENT with the next sequence.
void switchLogfile(sqlite3* db);

// The file name as views show it: a name without a folder lies next to the database.
std::string fullPath(const std::string& dbDir, const std::string& name);

} // namespace orv::engine::redo
