// Per-session facts that SQL functions read (USER, SYSDATE, NLS settings ...).
#pragma once

#include "orv/engine/engine.h"

#include <sqlite3.h>

#include <string>

namespace orv::engine {

struct SessionContext {
    std::string user = "SYS";
    int userId = 0;
    std::string dbDir; // folder of the database file
    std::string dbName;
    std::string nlsDateFormat = "DD-MON-RR";
    std::string nlsTimestampFormat = "DD-MON-RR HH.MI.SS.FF AM";
    DateTime statementTime; // SYSDATE is fixed for one statement
    std::string startupTime;
    std::string hostName;
    std::string version;
};

void registerFunctions(sqlite3* db, SessionContext* ctx);

} // namespace orv::engine
