// The sessions open on each database file, for V$SESSION and V$PROCESS, in every process that
// opens the file (exec/instance_area.h holds them).
//
// A session is entered when its logon succeeds and leaves when it is closed. SIDs are the
// lowest free number from 10 on (the background processes hold 1 to 5); a SID used again gets
// the next SERIAL#. The rows reach SQL through ora_sessions(), a JSON array read by the views.
#pragma once

#include "exec/instance_area.h"
#include "runtime/context.h"

#include <sqlite3.h>

#include <memory>
#include <string>

namespace orv::engine {

struct SessionFacts {
    long long audsid = 0; // USERENV('SESSIONID')
    int userId = 0;
    std::string user, schema;
    std::string logonTime; // storage form of a DATE
};

class SessionRegistration {
public:
    SessionRegistration(sqlite3* db, const SessionFacts& facts);
    ~SessionRegistration();
    SessionRegistration(const SessionRegistration&) = delete;
    SessionRegistration& operator=(const SessionRegistration&) = delete;

    int sid() const { return sid_; }
    int serial() const { return serial_; }
    void setSchema(const std::string& schema);
    // DBMS_APPLICATION_INFO's module, action and client info, for V$SESSION
    void setApplicationInfo(const std::string& module, const std::string& action,
                            const std::string& clientInfo);
    // Sessions of the user open on the database file (SESSIONS_PER_USER), in every process.
    static int countOf(sqlite3* db, int userId);
    // Set by ALTER SYSTEM KILL SESSION from another session, of this process or another.
    bool isKilled() const { return slot_ && (slot_->flags.load() & kKilled); }
    Slot* slot() const { return slot_; }
    const std::shared_ptr<InstanceArea>& area() const { return area_; }

    // ALTER SYSTEM KILL SESSION 'sid,serial' from the session `by` on the same database file:
    // ORA-00026 for a malformed text, ORA-00027 for one's own session, ORA-00029 for a
    // background process, ORA-00030 when there is no such session.
    static void kill(sqlite3* db, const std::string& sidSerial, int offset,
                     const SessionRegistration* by);
    // Event 10046 for the session sid,serial (level 0 ends it): ORA-00030 when there is none.
    static void setTraceLevel(sqlite3* db, long long sid, long long serial, int level);

private:
    std::shared_ptr<InstanceArea> area_;
    Slot* slot_ = nullptr;
    int sid_ = 0, serial_ = 0;
};

// The host's process id as V$PROCESS.SPID shows it.
std::string processId();

// ora_sessions(): the background processes and the sessions of the connection's database file.
void registerSessionFunctions(sqlite3* db, SessionContext* ctx);

} // namespace orv::engine
