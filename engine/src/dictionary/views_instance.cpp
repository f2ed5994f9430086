// Dictionary views of the instance: DUAL, V$INSTANCE, V$DATABASE, V$VERSION, V$PARAMETER and
// the sessions.
#include "dictionary/views.h"

namespace orv::engine::dict {

void instanceViews(std::vector<DictView>& v) {
    add(v, "DUAL", P, {{"DUMMY", CT::Varchar2, 1, "'X'"}}, "");

    add(v, "V$INSTANCE", D,
        {{"INSTANCE_NUMBER", CT::Number, 22, "1"},
         {"INSTANCE_NAME", CT::Varchar2, 16, "ora_db_name()"},
         {"HOST_NAME", CT::Varchar2, 64, "ora_host_name()"},
         {"VERSION", CT::Varchar2, 17, "ora_version()"},
         {"STARTUP_TIME", CT::Date, 7, "ora_startup_time()"},
         {"STATUS", CT::Varchar2, 12, "'OPEN'"},
         {"PARALLEL", CT::Varchar2, 3, "'NO'"},
         {"THREAD#", CT::Number, 22, "1"},
         {"ARCHIVER", CT::Varchar2, 7,
          "CASE (SELECT value FROM orv_db WHERE key = 'log_mode') WHEN 'ARCHIVELOG' THEN 'STARTED' "
          "ELSE 'STOPPED' END"},
         {"LOG_SWITCH_WAIT", CT::Varchar2, 15, "NULL"},
         {"LOGINS", CT::Varchar2, 10, "'ALLOWED'"},
         {"SHUTDOWN_PENDING", CT::Varchar2, 3, "'NO'"},
         {"DATABASE_STATUS", CT::Varchar2, 17, "'ACTIVE'"},
         {"INSTANCE_ROLE", CT::Varchar2, 18, "'PRIMARY_INSTANCE'"},
         {"ACTIVE_STATE", CT::Varchar2, 9, "'NORMAL'"},
         {"BLOCKED", CT::Varchar2, 3, "'NO'"}},
        "");
    add(v, "V$DATABASE", D,
        {{"DBID", CT::Number, 22, "(SELECT CAST(value AS INTEGER) FROM orv_db WHERE key = 'dbid')"},
         {"NAME", CT::Varchar2, 9, "upper(ora_db_name())"},
         {"CREATED", CT::Date, 7, "(SELECT value FROM orv_db WHERE key = 'created')"},
         {"LOG_MODE", CT::Varchar2, 12, "(SELECT value FROM orv_db WHERE key = 'log_mode')"},
         {"CHECKPOINT_CHANGE#", CT::Number, 22,
          "(SELECT CAST(value AS INTEGER) FROM orv_db WHERE key = 'checkpoint_scn')"},
         {"CURRENT_SCN", CT::Number, 22,
          "(SELECT CAST(value AS INTEGER) FROM orv_db WHERE key = 'scn')"},
         {"OPEN_MODE", CT::Varchar2, 10, "'READ WRITE'"},
         {"DATABASE_ROLE", CT::Varchar2, 16, "'PRIMARY'"},
         {"PLATFORM_NAME", CT::Varchar2, 101, "'Linux x86 64-bit'"}},
        "");
    // the server's five banners; scripts look for "Oracle Database 10g%" and the like
    add(v, "V$VERSION", P, {{"BANNER", CT::Varchar2, 64, "r.column1"}},
        "(VALUES ('Oracle Database ' || substr(ora_version(), 1, instr(ora_version(), '.') - 1) "
        "|| 'g Embedded Edition Release ' || ora_version() || ' - Production'),"
        "('PL/SQL Release ' || ora_version() || ' - Production'),"
        "('CORE	' || ora_version() || '	Production'),"
        "('TNS for Linux: Version ' || ora_version() || ' - Production'),"
        "('NLSRTL Version ' || ora_version() || ' - Production'))"
        " r");
    add(v, "V$PARAMETER", D,
        {{"NUM", CT::Number, 22, "p.num"},
         {"NAME", CT::Varchar2, 80, "p.name"},
         {"TYPE", CT::Number, 22, "p.type"},
         {"VALUE", CT::Varchar2, 512,
          "CASE WHEN p.name IN ('user_dump_dest','background_dump_dest','core_dump_dest',"
          "'utl_file_dir') THEN ora_dbdir() || '/' || p.value ELSE nullif(p.value, '') END"},
         {"DISPLAY_VALUE", CT::Varchar2, 512,
          "CASE WHEN p.name IN ('user_dump_dest','background_dump_dest','core_dump_dest',"
          "'utl_file_dir') THEN ora_dbdir() || '/' || p.value ELSE nullif(p.value, '') END"},
         {"ISDEFAULT", CT::Varchar2, 9, "p.isdefault"},
         {"ISSES_MODIFIABLE", CT::Varchar2, 5, "'FALSE'"},
         {"ISSYS_MODIFIABLE", CT::Varchar2, 9, "'IMMEDIATE'"},
         {"ISINSTANCE_MODIFIABLE", CT::Varchar2, 5, "'TRUE'"},
         {"ISMODIFIED", CT::Varchar2, 10, "'FALSE'"},
         {"ISADJUSTED", CT::Varchar2, 5, "'FALSE'"},
         {"ISDEPRECATED", CT::Varchar2, 5, "'FALSE'"},
         {"DESCRIPTION", CT::Varchar2, 255, "p.description"}},
        "orv_param p");
}

void sessionViews(std::vector<DictView>& v) {
    // the sessions open on this database file in this process, and the background processes
    // (exec/session_registry.cpp)
    {
        auto j = [](const char* field) {
            return std::string("json_extract(j.value, '$.") + field + "')";
        };
        const std::string from = "json_each(ora_sessions()) j";
        add(v, "V$SESSION", D,
            {{"SADDR", CT::Raw, 8,
              "ora_hextoraw(printf('%016X', 2066350080 + 1120 * " + j("sid") + "))"},
             {"SID", CT::Number, 22, j("sid")},
             {"SERIAL#", CT::Number, 22, j("serial")},
             {"AUDSID", CT::Number, 22, j("audsid")},
             {"PADDR", CT::Raw, 8, "ora_hextoraw(" + j("paddr") + ")"},
             {"USER#", CT::Number, 22, j("user_id")},
             {"USERNAME", CT::Varchar2, 30, j("username")},
             {"COMMAND", CT::Number, 22, j("command")},
             {"OWNERID", CT::Number, 22, "2147483644"},
             {"TADDR", CT::Varchar2, 16, "NULL"},
             {"LOCKWAIT", CT::Varchar2, 16, "NULL"},
             {"STATUS", CT::Varchar2, 8, j("status")},
             {"SERVER", CT::Varchar2, 9, "'DEDICATED'"},
             {"SCHEMA#", CT::Number, 22,
              "(SELECT id FROM orv_user WHERE name = " + j("schema") + ")"},
             {"SCHEMANAME", CT::Varchar2, 30, j("schema")},
             {"OSUSER", CT::Varchar2, 30, j("osuser")},
             {"PROCESS", CT::Varchar2, 12, j("spid")},
             {"MACHINE", CT::Varchar2, 64, j("machine")},
             {"TERMINAL", CT::Varchar2, 30, j("terminal")},
             {"PROGRAM", CT::Varchar2, 48, j("program")},
             {"TYPE", CT::Varchar2, 10, j("type")},
             {"SQL_ADDRESS", CT::Raw, 8, "ora_hextoraw('00')"},
             {"SQL_HASH_VALUE", CT::Number, 22, "0"},
             {"SQL_ID", CT::Varchar2, 13, "NULL"},
             {"MODULE", CT::Varchar2, 48, "coalesce(" + j("module") + ", " + j("program") + ")"},
             {"ACTION", CT::Varchar2, 32, j("action")},
             {"CLIENT_INFO", CT::Varchar2, 64, j("client_info")},
             {"LOGON_TIME", CT::Date, 7, j("logon")},
             {"LAST_CALL_ET", CT::Number, 22, j("idle")},
             {"FAILOVER_TYPE", CT::Varchar2, 13, "'NONE'"},
             {"BLOCKING_SESSION_STATUS", CT::Varchar2, 11, "'NO HOLDER'"},
             {"EVENT", CT::Varchar2, 64,
              "CASE WHEN " + j("type") + " = 'BACKGROUND' THEN 'rdbms ipc message' WHEN " +
                  j("status") +
                  " = 'ACTIVE' THEN 'SQL*Net message to client' ELSE "
                  "'SQL*Net message from client' END"},
             {"WAIT_CLASS", CT::Varchar2, 64, "'Idle'"},
             {"STATE", CT::Varchar2, 19, "'WAITING'"},
             {"SERVICE_NAME", CT::Varchar2, 64,
              "CASE " + j("type") +
                  " WHEN 'BACKGROUND' THEN 'SYS$BACKGROUND' ELSE "
                  "'SYS$USERS' END"}},
            from);
        add(v, "V$PROCESS", D,
            {{"ADDR", CT::Raw, 8, "ora_hextoraw(" + j("paddr") + ")"},
             {"PID", CT::Number, 22, j("pid")},
             {"SPID", CT::Varchar2, 12, j("spid")},
             {"USERNAME", CT::Varchar2, 15, j("osuser")},
             {"SERIAL#", CT::Number, 22, "1"},
             {"TERMINAL", CT::Varchar2, 30, j("terminal")},
             {"PROGRAM", CT::Varchar2, 48, j("program")},
             {"TRACEID", CT::Varchar2, 255, "NULL"},
             {"BACKGROUND", CT::Varchar2, 1,
              "CASE " + j("type") + " WHEN 'BACKGROUND' THEN '1' END"},
             {"LATCHWAIT", CT::Varchar2, 8, "NULL"},
             {"LATCHSPIN", CT::Varchar2, 8, "NULL"}},
            from);
    }
}

} // namespace orv::engine::dict
