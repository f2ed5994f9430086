// Per-session facts that SQL functions read (USER, SYSDATE, NLS settings ...).
#pragma once

#include "orv/engine/engine.h"

#include <sqlite3.h>

#include <atomic>
#include <functional>
#include <map>
#include <string>

namespace orv::engine {

struct SessionContext {
    std::string user = "SYS";
    int userId = 0;
    std::string dbDir; // folder of the database file
    std::string dbName;
    std::string nlsDateFormat = "DD-MON-RR";
    std::string nlsTimestampFormat = "DD-MON-RR HH.MI.SS.FF AM";
    std::string timeZone = "+00:00"; // SESSIONTIMEZONE; the session starts with the machine's
    DateTime statementTime; // SYSDATE is fixed for one statement
    std::string startupTime;
    std::string hostName;
    std::string version;
    long long sessionId = 0; // USERENV('SESSIONID'); given when the functions are registered
    const std::atomic<bool>* cancel = nullptr; // set by Session::interrupt()
    std::map<int, long long> currval;          // last NEXTVAL of each sequence in this session
    // next values handed out in the open transaction: a rollback must not give them out again
    std::map<int, std::pair<long long, long long>> seqAdvance; // id -> (next value, increment)
    // DBMS_APPLICATION_INFO: module, action and client info (empty: not set), and where the
    // session publishes them for V$SESSION
    std::string appInfo[3];
    std::function<void(const SessionContext&)> appInfoChanged;
};

// The three texts DBMS_APPLICATION_INFO sets, with the bytes the server keeps of each.
enum class AppInfo { Module, Action, ClientInfo };
inline constexpr size_t kAppInfoBytes[3] = {48, 32, 64};

void registerFunctions(sqlite3* db, SessionContext* ctx);

} // namespace orv::engine
