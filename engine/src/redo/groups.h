// ALTER DATABASE on the online log groups, the log mode and the control file.
#pragma once

#include "front/ast.h"

#include <sqlite3.h>

namespace orv::engine::redo {

void alterLogs(sqlite3* db, const ast::AlterDatabaseLog& st);

// BACKUP CONTROLFILE TO TRACE: the CREATE CONTROLFILE script in the user dump folder; returns
// the trace file's path. TO 'file' writes the control file's copy there.
std::string backupControlfileToTrace(sqlite3* db, ast::ResetLogs which);
void backupControlfileToFile(sqlite3* db, const std::string& file, bool reuse, int offset);

// The folder and name of the database file.
struct DbPlace {
    std::string dir, stem;
};
DbPlace placeOf(sqlite3* db);

} // namespace orv::engine::redo
