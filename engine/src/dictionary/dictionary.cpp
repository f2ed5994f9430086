#include "dictionary/dictionary.h"

#include "catalog/segments.h"

#include <map>

namespace orv::engine {

namespace {

using CT = ColumnType;

// SQL fragments used by several views.
// Whether the session may see object o (owner column o.owner, id o.id).
const char* kVisible =
    "(o.owner = ora_uid() OR EXISTS (SELECT 1 FROM temp.orv_session_privs p WHERE p.name IN "
    "('SELECT ANY TABLE','SYSDBA')) OR EXISTS (SELECT 1 FROM orv_objauth a WHERE a.obj = o.id AND "
    "a.grantee IN (SELECT id FROM temp.orv_session_ids)))";

std::string build(const std::vector<DictColumn>& cols, const std::string& from,
                  const std::string& where) {
    std::string s = "SELECT ";
    for (size_t i = 0; i < cols.size(); ++i) {
        if (i) s += ", ";
        s += cols[i].expr + " AS \"" + cols[i].name + "\"";
    }
    if (!from.empty()) s += " FROM " + from;
    if (!where.empty()) s += " WHERE " + where;
    return s;
}

void add(std::vector<DictView>& out, const std::string& name, DictAccess access,
         std::vector<DictColumn> cols, const std::string& from, const std::string& where = "",
         bool publicSynonym = true) {
    DictView v;
    v.name = name;
    v.access = access;
    v.sql = build(cols, from, where);
    v.from = from;
    v.where = where;
    v.columns = std::move(cols);
    v.publicSynonym = publicSynonym;
    out.push_back(std::move(v));
}

// DBA_x, ALL_x and USER_x from one definition whose first column is OWNER.
void family(std::vector<DictView>& out, const std::string& base, std::vector<DictColumn> cols,
            const std::string& from, const std::string& where = "",
            const std::string& visible = kVisible) {
    auto both = [&](const std::string& extra) {
        if (where.empty()) return extra;
        if (extra.empty()) return where;
        return "(" + where + ") AND " + extra;
    };
    add(out, "DBA_" + base, DictAccess::Dictionary, cols, from, both(""));
    add(out, "ALL_" + base, DictAccess::Public, cols, from, both(visible));
    std::vector<DictColumn> userCols(cols.begin() + 1, cols.end());
    add(out, "USER_" + base, DictAccess::Public, userCols, from, both("o.owner = ora_uid()"));
}

std::vector<DictView> makeViews() {
    std::vector<DictView> v;
    const auto P = DictAccess::Public;
    const auto D = DictAccess::Dictionary;

    add(v, "DUAL", P, {{"DUMMY", CT::Varchar2, 1, "'X'"}}, "");

    add(v, "USER$", D,
        {{"USER#", CT::Number, 22, "u.id"},
         {"NAME", CT::Varchar2, 30, "u.name"},
         {"TYPE#", CT::Number, 22, "u.type"},
         {"PASSWORD", CT::Varchar2, 30, "NULL"},
         {"DATATS#", CT::Number, 22, "coalesce(u.datats, 0)"},
         {"TEMPTS#", CT::Number, 22, "coalesce(u.tempts, 0)"},
         {"CTIME", CT::Date, 7, "u.ctime"},
         {"PTIME", CT::Date, 7, "u.ptime"},
         {"EXPTIME", CT::Date, 7, "u.expiry_date"},
         {"LTIME", CT::Date, 7, "u.lock_date"},
         {"ASTATUS", CT::Number, 22,
          "CASE u.status WHEN 'OPEN' THEN 0 WHEN 'EXPIRED' THEN 1 WHEN 'LOCKED' THEN 4 "
          "WHEN 'EXPIRED & LOCKED' THEN 5 ELSE 0 END"}},
        "orv_user u", "", false);

    add(v, "V$TABLESPACE", D,
        {{"TS#", CT::Number, 22, "t.ts"},
         {"NAME", CT::Varchar2, 30, "t.name"},
         {"INCLUDED_IN_DATABASE_BACKUP", CT::Varchar2, 3, "'YES'"},
         {"BIGFILE", CT::Varchar2, 3, "'NO'"},
         {"FLASHBACK_ON", CT::Varchar2, 3, "'YES'"},
         {"ENCRYPT_IN_BACKUP", CT::Varchar2, 3, "NULL"}},
        "orv_ts t");

    add(v, "DBA_TABLESPACES", D,
        {{"TABLESPACE_NAME", CT::Varchar2, 30, "t.name"},
         {"BLOCK_SIZE", CT::Number, 22, "t.block_size"},
         {"INITIAL_EXTENT", CT::Number, 22, "65536"},
         {"NEXT_EXTENT", CT::Number, 22, "NULL"},
         {"MIN_EXTENTS", CT::Number, 22, "1"},
         {"MAX_EXTENTS", CT::Number, 22, "2147483645"},
         {"PCT_INCREASE", CT::Number, 22, "NULL"},
         {"MIN_EXTLEN", CT::Number, 22, "65536"},
         {"STATUS", CT::Varchar2, 9, "t.status"},
         {"CONTENTS", CT::Varchar2, 9, "t.contents"},
         {"LOGGING", CT::Varchar2, 9,
          "CASE t.contents WHEN 'TEMPORARY' THEN 'NOLOGGING' ELSE 'LOGGING' END"},
         {"FORCE_LOGGING", CT::Varchar2, 3, "'NO'"},
         {"EXTENT_MANAGEMENT", CT::Varchar2, 10, "t.extent_management"},
         {"ALLOCATION_TYPE", CT::Varchar2, 9,
          "CASE t.contents WHEN 'TEMPORARY' THEN 'UNIFORM' ELSE 'SYSTEM' END"},
         {"PLUGGED_IN", CT::Varchar2, 3, "'NO'"},
         {"SEGMENT_SPACE_MANAGEMENT", CT::Varchar2, 6,
          "CASE t.contents WHEN 'PERMANENT' THEN 'AUTO' ELSE 'MANUAL' END"},
         {"DEF_TAB_COMPRESSION", CT::Varchar2, 8, "'DISABLED'"},
         {"RETENTION", CT::Varchar2, 11,
          "CASE t.contents WHEN 'UNDO' THEN 'NOGUARANTEE' ELSE 'NOT APPLY' END"},
         {"BIGFILE", CT::Varchar2, 3, "'NO'"}},
        "orv_ts t");

    const std::vector<DictColumn> users = {
        {"USERNAME", CT::Varchar2, 30, "u.name"},
        {"USER_ID", CT::Number, 22, "u.id"},
        {"PASSWORD", CT::Varchar2, 30, "NULL"},
        {"ACCOUNT_STATUS", CT::Varchar2, 32, "u.status"},
        {"LOCK_DATE", CT::Date, 7, "u.lock_date"},
        {"EXPIRY_DATE", CT::Date, 7, "u.expiry_date"},
        {"DEFAULT_TABLESPACE", CT::Varchar2, 30, "(SELECT name FROM orv_ts WHERE ts = u.datats)"},
        {"TEMPORARY_TABLESPACE", CT::Varchar2, 30, "(SELECT name FROM orv_ts WHERE ts = u.tempts)"},
        {"CREATED", CT::Date, 7, "u.ctime"},
        {"PROFILE", CT::Varchar2, 30, "u.profile"},
        {"INITIAL_RSRC_CONSUMER_GROUP", CT::Varchar2, 30, "'DEFAULT_CONSUMER_GROUP'"},
        {"EXTERNAL_NAME", CT::Varchar2, 4000, "NULL"}};
    add(v, "DBA_USERS", D, users, "orv_user u", "u.type = 1");
    add(v, "ALL_USERS", P,
        {{"USERNAME", CT::Varchar2, 30, "u.name"},
         {"USER_ID", CT::Number, 22, "u.id"},
         {"CREATED", CT::Date, 7, "u.ctime"}},
        "orv_user u", "u.type = 1");
    {
        std::vector<DictColumn> uu;
        for (const auto& c : users)
            if (c.name != "PASSWORD" && c.name != "PROFILE" && c.name != "EXTERNAL_NAME")
                uu.push_back(c);
        add(v, "USER_USERS", P, uu, "orv_user u", "u.id = ora_uid()");
    }

    add(v, "DBA_ROLES", D,
        {{"ROLE", CT::Varchar2, 30, "u.name"},
         {"PASSWORD_REQUIRED", CT::Varchar2, 8, "coalesce(u.password_required, 'NO')"}},
        "orv_user u", "u.type = 0 AND u.id <> 1");

    add(v, "DBA_SYS_PRIVS", D,
        {{"GRANTEE", CT::Varchar2, 30, "u.name"},
         {"PRIVILEGE", CT::Varchar2, 40, "a.privilege"},
         {"ADMIN_OPTION", CT::Varchar2, 3, "CASE a.admin_option WHEN 1 THEN 'YES' ELSE 'NO' END"}},
        "orv_sysauth a JOIN orv_user u ON u.id = a.grantee",
        "a.is_role = 0 AND a.privilege NOT IN ('SYSDBA','SYSOPER')");
    add(v, "DBA_ROLE_PRIVS", D,
        {{"GRANTEE", CT::Varchar2, 30, "u.name"},
         {"GRANTED_ROLE", CT::Varchar2, 30, "a.privilege"},
         {"ADMIN_OPTION", CT::Varchar2, 3, "CASE a.admin_option WHEN 1 THEN 'YES' ELSE 'NO' END"},
         {"DEFAULT_ROLE", CT::Varchar2, 3, "'YES'"}},
        "orv_sysauth a JOIN orv_user u ON u.id = a.grantee", "a.is_role = 1");
    add(v, "USER_SYS_PRIVS", P,
        {{"USERNAME", CT::Varchar2, 30, "u.name"},
         {"PRIVILEGE", CT::Varchar2, 40, "a.privilege"},
         {"ADMIN_OPTION", CT::Varchar2, 3, "CASE a.admin_option WHEN 1 THEN 'YES' ELSE 'NO' END"}},
        "orv_sysauth a JOIN orv_user u ON u.id = a.grantee",
        "a.is_role = 0 AND a.privilege NOT IN ('SYSDBA','SYSOPER') AND a.grantee IN (ora_uid(), "
        "1)");
    add(v, "USER_ROLE_PRIVS", P,
        {{"USERNAME", CT::Varchar2, 30, "u.name"},
         {"GRANTED_ROLE", CT::Varchar2, 30, "a.privilege"},
         {"ADMIN_OPTION", CT::Varchar2, 3, "CASE a.admin_option WHEN 1 THEN 'YES' ELSE 'NO' END"},
         {"DEFAULT_ROLE", CT::Varchar2, 3, "'YES'"},
         {"OS_GRANTED", CT::Varchar2, 3, "'NO'"}},
        "orv_sysauth a JOIN orv_user u ON u.id = a.grantee",
        "a.is_role = 1 AND a.grantee IN (ora_uid(), 1)");
    add(v, "SESSION_PRIVS", P, {{"PRIVILEGE", CT::Varchar2, 40, "p.name"}},
        "temp.orv_session_privs p", "p.is_role = 0");
    add(v, "SESSION_ROLES", P, {{"ROLE", CT::Varchar2, 30, "p.name"}}, "temp.orv_session_privs p",
        "p.is_role = 1");
    add(v, "V$PWFILE_USERS", D,
        {{"USERNAME", CT::Varchar2, 30, "u.name"},
         {"SYSDBA", CT::Varchar2, 5,
          "CASE WHEN EXISTS (SELECT 1 FROM orv_sysauth s WHERE s.grantee = u.id AND s.privilege = "
          "'SYSDBA') THEN 'TRUE' ELSE 'FALSE' END"},
         {"SYSOPER", CT::Varchar2, 5,
          "CASE WHEN EXISTS (SELECT 1 FROM orv_sysauth s WHERE s.grantee = u.id AND s.privilege = "
          "'SYSOPER') THEN 'TRUE' ELSE 'FALSE' END"}},
        "orv_user u",
        "EXISTS (SELECT 1 FROM orv_sysauth s WHERE s.grantee = u.id AND s.privilege IN "
        "('SYSDBA','SYSOPER'))");

    add(v, "DBA_PROFILES", D,
        {{"PROFILE", CT::Varchar2, 30, "'DEFAULT'"},
         {"RESOURCE_NAME", CT::Varchar2, 32, "r.column1"},
         {"RESOURCE_TYPE", CT::Varchar2, 8, "r.column2"},
         {"LIMIT", CT::Varchar2, 40, "r.column3"}},
        "(VALUES "
        "('COMPOSITE_LIMIT','KERNEL','UNLIMITED'),('SESSIONS_PER_USER','KERNEL','UNLIMITED'),"
        "('CPU_PER_SESSION','KERNEL','UNLIMITED'),('CPU_PER_CALL','KERNEL','UNLIMITED'),"
        "('LOGICAL_READS_PER_SESSION','KERNEL','UNLIMITED'),('LOGICAL_READS_PER_CALL','KERNEL','"
        "UNLIMITED'),"
        "('IDLE_TIME','KERNEL','UNLIMITED'),('CONNECT_TIME','KERNEL','UNLIMITED'),"
        "('PRIVATE_SGA','KERNEL','UNLIMITED'),('FAILED_LOGIN_ATTEMPTS','PASSWORD','10'),"
        "('PASSWORD_LIFE_TIME','PASSWORD','UNLIMITED'),('PASSWORD_REUSE_TIME','PASSWORD','"
        "UNLIMITED'),"
        "('PASSWORD_REUSE_MAX','PASSWORD','UNLIMITED'),('PASSWORD_VERIFY_FUNCTION','PASSWORD','"
        "NULL'),"
        "('PASSWORD_LOCK_TIME','PASSWORD','UNLIMITED'),('PASSWORD_GRACE_TIME','PASSWORD','"
        "UNLIMITED')) r");

    add(v, "V$INSTANCE", D,
        {{"INSTANCE_NUMBER", CT::Number, 22, "1"},
         {"INSTANCE_NAME", CT::Varchar2, 16, "ora_db_name()"},
         {"HOST_NAME", CT::Varchar2, 64, "ora_host_name()"},
         {"VERSION", CT::Varchar2, 17, "ora_version()"},
         {"STARTUP_TIME", CT::Date, 7, "ora_startup_time()"},
         {"STATUS", CT::Varchar2, 12, "'OPEN'"},
         {"PARALLEL", CT::Varchar2, 3, "'NO'"},
         {"THREAD#", CT::Number, 22, "1"},
         {"ARCHIVER", CT::Varchar2, 7, "'STOPPED'"},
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
         {"LOG_MODE", CT::Varchar2, 12, "'NOARCHIVELOG'"},
         {"OPEN_MODE", CT::Varchar2, 10, "'READ WRITE'"},
         {"DATABASE_ROLE", CT::Varchar2, 16, "'PRIMARY'"},
         {"PLATFORM_NAME", CT::Varchar2, 101, "'Linux x86 64-bit'"}},
        "");
    add(v, "V$VERSION", P, {{"BANNER", CT::Varchar2, 64, "r.column1"}},
        "(VALUES ('Oracle Database ' || ora_version() || ' - Embedded Edition'),"
        "('PL/SQL Release ' || ora_version() || ' - Production'),"
        "('CORE	' || ora_version() || '	Production'))"
        " r");
    add(v, "V$PARAMETER", D,
        {{"NUM", CT::Number, 22, "p.num"},
         {"NAME", CT::Varchar2, 80, "p.name"},
         {"TYPE", CT::Number, 22, "p.type"},
         {"VALUE", CT::Varchar2, 512,
          "CASE WHEN p.name IN ('user_dump_dest','background_dump_dest','core_dump_dest') "
          "THEN ora_dbdir() || '/' || p.value ELSE nullif(p.value, '') END"},
         {"DISPLAY_VALUE", CT::Varchar2, 512,
          "CASE WHEN p.name IN ('user_dump_dest','background_dump_dest','core_dump_dest') "
          "THEN ora_dbdir() || '/' || p.value ELSE nullif(p.value, '') END"},
         {"ISDEFAULT", CT::Varchar2, 9, "p.isdefault"},
         {"ISSES_MODIFIABLE", CT::Varchar2, 5, "'FALSE'"},
         {"ISSYS_MODIFIABLE", CT::Varchar2, 9, "'IMMEDIATE'"},
         {"ISINSTANCE_MODIFIABLE", CT::Varchar2, 5, "'TRUE'"},
         {"ISMODIFIED", CT::Varchar2, 10, "'FALSE'"},
         {"ISADJUSTED", CT::Varchar2, 5, "'FALSE'"},
         {"ISDEPRECATED", CT::Varchar2, 5, "'FALSE'"},
         {"DESCRIPTION", CT::Varchar2, 255, "p.description"}},
        "orv_param p");

    const std::string objFrom = "orv_obj o JOIN orv_user ou ON ou.id = o.owner";
    // Partitions are objects of their own (SUBOBJECT_NAME), listed after every whole object so
    // that the table or index comes first among the rows of one name; o.id stays the table's or
    // index's, for the visibility check.
    const std::string objAndParts =
        "(SELECT id, id AS object_id, owner, name, NULL AS subname, type, created, last_ddl, "
        "status, storage FROM orv_obj UNION ALL SELECT t.id, p.id, t.owner, t.name, p.name, "
        "'TABLE PARTITION', t.created, t.last_ddl, 'VALID', 'P' FROM orv_part p JOIN orv_obj t ON "
        "t.id = p.obj UNION ALL SELECT i.id, p.id, i.owner, i.name, p.name, 'INDEX PARTITION', "
        "i.created, i.last_ddl, 'VALID', 'P' FROM orv_ipart p JOIN orv_obj i ON i.id = p.obj) o "
        "JOIN orv_user ou ON ou.id = o.owner";
    family(v, "OBJECTS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"OBJECT_NAME", CT::Varchar2, 128, "o.name"},
            {"SUBOBJECT_NAME", CT::Varchar2, 30, "o.subname"},
            {"OBJECT_ID", CT::Number, 22, "o.object_id"},
            {"DATA_OBJECT_ID", CT::Number, 22,
             "CASE WHEN o.storage IS NOT NULL THEN o.object_id END"},
            {"OBJECT_TYPE", CT::Varchar2, 19, "o.type"},
            {"CREATED", CT::Date, 7, "o.created"},
            {"LAST_DDL_TIME", CT::Date, 7, "o.last_ddl"},
            {"TIMESTAMP", CT::Varchar2, 19, "replace(o.last_ddl, ' ', ':')"},
            {"STATUS", CT::Varchar2, 7, "o.status"},
            {"TEMPORARY", CT::Varchar2, 1,
             "CASE WHEN o.type = 'TABLE' AND EXISTS (SELECT 1 FROM orv_seg g WHERE g.obj = o.id "
             "AND g.temporary = 'Y') THEN 'Y' ELSE 'N' END"},
            {"GENERATED", CT::Varchar2, 1, "'N'"},
            {"SECONDARY", CT::Varchar2, 1, "'N'"}},
           objAndParts, "", std::string("(o.owner = 1 OR ") + kVisible + ")");
    // Segment attributes: an object without an orv_seg row (g) has the defaults. Partitioned
    // tables keep theirs per partition, so the table's own are null, as are a temporary table's
    // tablespace and storage.
    const std::string segFrom = objFrom + " LEFT JOIN orv_seg g ON g.obj = o.id";
    const std::string noSeg = "(g.partitioning IS NOT NULL OR g.temporary = 'Y')";
    auto seg = [&](const std::string& e) {
        return "CASE WHEN " + noSeg + " THEN NULL ELSE " + e + " END";
    };
    family(v, "TABLES",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
            {"TABLESPACE_NAME", CT::Varchar2, 30, seg("(SELECT name FROM orv_ts WHERE ts = o.ts)")},
            {"CLUSTER_NAME", CT::Varchar2, 30, "NULL"},
            {"IOT_NAME", CT::Varchar2, 30, "NULL"},
            {"STATUS", CT::Varchar2, 8, "'VALID'"},
            {"PCT_FREE", CT::Number, 22, seg("coalesce(g.pct_free, 10)")},
            {"PCT_USED", CT::Number, 22, seg("g.pct_used")},
            {"INI_TRANS", CT::Number, 22, seg("coalesce(g.ini_trans, 1)")},
            {"MAX_TRANS", CT::Number, 22, seg("coalesce(g.max_trans, 255)")},
            {"INITIAL_EXTENT", CT::Number, 22, seg("coalesce(g.initial_extent, 65536)")},
            {"NEXT_EXTENT", CT::Number, 22, seg("g.next_extent")},
            {"MIN_EXTENTS", CT::Number, 22, seg("coalesce(g.min_extents, 1)")},
            {"MAX_EXTENTS", CT::Number, 22, seg("coalesce(g.max_extents, 2147483645)")},
            {"PCT_INCREASE", CT::Number, 22, seg("g.pct_increase")},
            {"FREELISTS", CT::Number, 22, seg("g.freelists")},
            {"FREELIST_GROUPS", CT::Number, 22, seg("g.freelist_groups")},
            {"LOGGING", CT::Varchar2, 3,
             "CASE WHEN g.partitioning IS NOT NULL THEN NULL WHEN g.temporary = 'Y' OR g.logging "
             "= 'N' THEN 'NO' ELSE 'YES' END"},
            {"BACKED_UP", CT::Varchar2, 1, "'N'"},
            {"NUM_ROWS", CT::Number, 22, "g.num_rows"},
            {"BLOCKS", CT::Number, 22, "g.blocks"},
            {"EMPTY_BLOCKS", CT::Number, 22, "g.empty_blocks"},
            {"AVG_SPACE", CT::Number, 22, "g.avg_space"},
            {"CHAIN_CNT", CT::Number, 22, "g.chain_cnt"},
            {"AVG_ROW_LEN", CT::Number, 22, "g.avg_row_len"},
            {"DEGREE", CT::Varchar2, 10, "'         1'"},
            {"INSTANCES", CT::Varchar2, 10, "'         1'"},
            {"CACHE", CT::Varchar2, 5, "CASE g.cache WHEN 'Y' THEN '    Y' ELSE '    N' END"},
            {"TABLE_LOCK", CT::Varchar2, 8, "'ENABLED'"},
            {"SAMPLE_SIZE", CT::Number, 22, "g.sample_size"},
            {"LAST_ANALYZED", CT::Date, 7, "g.last_analyzed"},
            {"PARTITIONED", CT::Varchar2, 3,
             "CASE WHEN g.partitioning IS NOT NULL THEN 'YES' ELSE 'NO' END"},
            {"IOT_TYPE", CT::Varchar2, 12, "CASE g.iot WHEN 'Y' THEN 'IOT' END"},
            {"TEMPORARY", CT::Varchar2, 1, "coalesce(g.temporary, 'N')"},
            {"SECONDARY", CT::Varchar2, 1, "'N'"},
            {"NESTED", CT::Varchar2, 3, "'NO'"},
            {"BUFFER_POOL", CT::Varchar2, 7,
             "CASE WHEN g.partitioning IS NOT NULL THEN NULL ELSE coalesce(g.buffer_pool, "
             "'DEFAULT') END"},
            {"ROW_MOVEMENT", CT::Varchar2, 8,
             "CASE WHEN EXISTS (SELECT 1 FROM orv_rowmove r WHERE r.obj = o.id) THEN 'ENABLED' "
             "ELSE 'DISABLED' END"},
            {"GLOBAL_STATS", CT::Varchar2, 3, "'NO'"},
            {"USER_STATS", CT::Varchar2, 3, "'NO'"},
            {"DURATION", CT::Varchar2, 15, "g.duration"},
            {"SKIP_CORRUPT", CT::Varchar2, 8, "'DISABLED'"},
            {"MONITORING", CT::Varchar2, 3, "'YES'"},
            {"CLUSTER_OWNER", CT::Varchar2, 30, "NULL"},
            {"DEPENDENCIES", CT::Varchar2, 8, "'DISABLED'"},
            {"COMPRESSION", CT::Varchar2, 8,
             "CASE WHEN g.partitioning IS NOT NULL THEN NULL WHEN g.compress > 0 THEN 'ENABLED' "
             "ELSE 'DISABLED' END"},
            {"DROPPED", CT::Varchar2, 3, "'NO'"}},
           segFrom, "o.type = 'TABLE'");
    family(
        v, "TAB_COLUMNS",
        {{"OWNER", CT::Varchar2, 30, "ou.name"},
         {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
         {"COLUMN_NAME", CT::Varchar2, 30, "c.name"},
         {"DATA_TYPE", CT::Varchar2, 106,
          "CASE c.type WHEN 'TIMESTAMP' THEN 'TIMESTAMP(' || c.scale || ')' ELSE c.type END"},
         {"DATA_TYPE_MOD", CT::Varchar2, 3, "NULL"},
         {"DATA_TYPE_OWNER", CT::Varchar2, 30, "NULL"},
         {"DATA_LENGTH", CT::Number, 22, "c.length"},
         {"DATA_PRECISION", CT::Number, 22, "c.precision"},
         {"DATA_SCALE", CT::Number, 22,
          "CASE WHEN c.type IN ('NUMBER','TIMESTAMP') THEN c.scale END"},
         {"NULLABLE", CT::Varchar2, 1, "CASE c.nullable WHEN 1 THEN 'Y' ELSE 'N' END"},
         {"COLUMN_ID", CT::Number, 22, "c.col"},
         {"DEFAULT_LENGTH", CT::Number, 22, "length(c.default_sql)"},
         {"DATA_DEFAULT", CT::Long, 0, "c.default_sql"},
         {"NUM_DISTINCT", CT::Number, 22, "NULL"},
         {"CHAR_LENGTH", CT::Number, 22,
          "CASE WHEN c.type IN ('VARCHAR2','CHAR','NVARCHAR2','NCHAR') THEN c.length ELSE 0 END"},
         {"CHAR_USED", CT::Varchar2, 1,
          "CASE WHEN c.type IN ('VARCHAR2','CHAR','NVARCHAR2','NCHAR') THEN 'B' END"}},
        objFrom + " JOIN orv_col c ON c.obj = o.id", "o.type IN ('TABLE','VIEW')");
    family(v, "CONSTRAINTS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"CONSTRAINT_NAME", CT::Varchar2, 30, "k.name"},
            {"CONSTRAINT_TYPE", CT::Varchar2, 1, "k.type"},
            {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
            {"SEARCH_CONDITION", CT::Long, 0, "k.search_condition"},
            {"R_OWNER", CT::Varchar2, 30,
             "(SELECT ru.name FROM orv_con r JOIN orv_user ru ON ru.id = r.owner WHERE r.id = "
             "k.ref_con)"},
            {"R_CONSTRAINT_NAME", CT::Varchar2, 30,
             "(SELECT r.name FROM orv_con r WHERE r.id = k.ref_con)"},
            {"DELETE_RULE", CT::Varchar2, 9, "k.delete_rule"},
            {"STATUS", CT::Varchar2, 8,
             "coalesce((SELECT x.status FROM orv_constate x WHERE x.con = k.id), 'ENABLED')"},
            {"DEFERRABLE", CT::Varchar2, 14, "'NOT DEFERRABLE'"},
            {"DEFERRED", CT::Varchar2, 9, "'IMMEDIATE'"},
            {"VALIDATED", CT::Varchar2, 13,
             "coalesce((SELECT x.validated FROM orv_constate x WHERE x.con = k.id), "
             "'VALIDATED')"},
            {"GENERATED", CT::Varchar2, 14, "k.generated"},
            {"BAD", CT::Varchar2, 3, "NULL"},
            {"RELY", CT::Varchar2, 4, "NULL"},
            {"LAST_CHANGE", CT::Date, 7, "o.last_ddl"},
            {"INDEX_OWNER", CT::Varchar2, 30, "CASE WHEN k.type IN ('P','U') THEN ou.name END"},
            {"INDEX_NAME", CT::Varchar2, 30, "CASE WHEN k.type IN ('P','U') THEN k.name END"},
            {"INVALID", CT::Varchar2, 7, "NULL"},
            {"VIEW_RELATED", CT::Varchar2, 14, "NULL"}},
           "orv_con k JOIN orv_obj o ON o.id = k.obj JOIN orv_user ou ON ou.id = o.owner");
    const std::string indFrom = "orv_ind i JOIN orv_obj o ON o.id = i.obj JOIN orv_user ou ON "
                                "ou.id = o.owner JOIN orv_obj t ON t.id = i.tab JOIN orv_user tu "
                                "ON tu.id = t.owner";
    // an index is seen by whoever owns it or may see its table
    std::string indexVisible = kVisible;
    for (size_t p = 0; (p = indexVisible.find("o.", p)) != std::string::npos; p += 2)
        indexVisible[p] = 't';
    indexVisible = "(o.owner = ora_uid() OR " + indexVisible + ")";
    family(v, "INDEXES",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"INDEX_NAME", CT::Varchar2, 30, "o.name"},
            {"INDEX_TYPE", CT::Varchar2, 27,
             "i.index_type || CASE g.reverse WHEN 'Y' THEN '/REV' ELSE '' END"},
            {"TABLE_OWNER", CT::Varchar2, 30, "tu.name"},
            {"TABLE_NAME", CT::Varchar2, 30, "t.name"},
            {"TABLE_TYPE", CT::Varchar2, 11, "'TABLE'"},
            {"UNIQUENESS", CT::Varchar2, 9, "i.uniqueness"},
            {"COMPRESSION", CT::Varchar2, 8,
             "CASE WHEN g.compress > 0 THEN 'ENABLED' ELSE 'DISABLED' END"},
            {"PREFIX_LENGTH", CT::Number, 22, "CASE WHEN g.compress > 0 THEN g.compress END"},
            {"TABLESPACE_NAME", CT::Varchar2, 30,
             "CASE WHEN NOT EXISTS (SELECT 1 FROM orv_pindex pi WHERE pi.obj = o.id) THEN "
             "(SELECT name FROM orv_ts WHERE ts = o.ts) END"},
            {"INI_TRANS", CT::Number, 22, "coalesce(g.ini_trans, 2)"},
            {"MAX_TRANS", CT::Number, 22, "coalesce(g.max_trans, 255)"},
            {"INITIAL_EXTENT", CT::Number, 22, "coalesce(g.initial_extent, 65536)"},
            {"NEXT_EXTENT", CT::Number, 22, "g.next_extent"},
            {"MIN_EXTENTS", CT::Number, 22, "coalesce(g.min_extents, 1)"},
            {"MAX_EXTENTS", CT::Number, 22, "coalesce(g.max_extents, 2147483645)"},
            {"PCT_INCREASE", CT::Number, 22, "g.pct_increase"},
            {"PCT_THRESHOLD", CT::Number, 22, "NULL"},
            {"INCLUDE_COLUMN", CT::Number, 22, "NULL"},
            {"FREELISTS", CT::Number, 22, "g.freelists"},
            {"FREELIST_GROUPS", CT::Number, 22, "g.freelist_groups"},
            {"PCT_FREE", CT::Number, 22, "coalesce(g.pct_free, 10)"},
            {"LOGGING", CT::Varchar2, 3, "CASE g.logging WHEN 'N' THEN 'NO' ELSE 'YES' END"},
            {"BLEVEL", CT::Number, 22, "g.blevel"},
            {"LEAF_BLOCKS", CT::Number, 22, "g.leaf_blocks"},
            {"DISTINCT_KEYS", CT::Number, 22, "g.distinct_keys"},
            {"AVG_LEAF_BLOCKS_PER_KEY", CT::Number, 22, "g.avg_leaf"},
            {"AVG_DATA_BLOCKS_PER_KEY", CT::Number, 22, "g.avg_data"},
            {"CLUSTERING_FACTOR", CT::Number, 22, "g.clustering"},
            {"STATUS", CT::Varchar2, 8, "'VALID'"},
            {"NUM_ROWS", CT::Number, 22, "g.num_rows"},
            {"SAMPLE_SIZE", CT::Number, 22, "g.sample_size"},
            {"LAST_ANALYZED", CT::Date, 7, "g.last_analyzed"},
            {"DEGREE", CT::Varchar2, 40, "'1'"},
            {"INSTANCES", CT::Varchar2, 40, "'1'"},
            {"PARTITIONED", CT::Varchar2, 3,
             "CASE WHEN EXISTS (SELECT 1 FROM orv_pindex pi WHERE pi.obj = o.id) THEN 'YES' "
             "ELSE 'NO' END"},
            {"TEMPORARY", CT::Varchar2, 1, "'N'"},
            {"GENERATED", CT::Varchar2, 1, "'N'"},
            {"SECONDARY", CT::Varchar2, 1, "'N'"},
            {"BUFFER_POOL", CT::Varchar2, 7, "coalesce(g.buffer_pool, 'DEFAULT')"},
            {"USER_STATS", CT::Varchar2, 3, "'NO'"},
            {"DURATION", CT::Varchar2, 15, "NULL"},
            {"PCT_DIRECT_ACCESS", CT::Number, 22, "NULL"},
            {"ITYP_OWNER", CT::Varchar2, 30, "NULL"},
            {"ITYP_NAME", CT::Varchar2, 30, "NULL"},
            {"PARAMETERS", CT::Varchar2, 1000, "NULL"},
            {"GLOBAL_STATS", CT::Varchar2, 3, "'NO'"},
            {"DOMIDX_STATUS", CT::Varchar2, 12, "NULL"},
            {"DOMIDX_OPSTATUS", CT::Varchar2, 6, "NULL"},
            {"FUNCIDX_STATUS", CT::Varchar2, 8, "NULL"},
            {"JOIN_INDEX", CT::Varchar2, 3, "'NO'"},
            {"IOT_REDUNDANT_PKEY_ELIM", CT::Varchar2, 3, "'NO'"},
            {"DROPPED", CT::Varchar2, 3, "'NO'"}},
           indFrom + " LEFT JOIN orv_seg g ON g.obj = o.id", "", indexVisible);
    family(v, "IND_COLUMNS",
           {{"INDEX_OWNER", CT::Varchar2, 30, "ou.name"},
            {"INDEX_NAME", CT::Varchar2, 30, "o.name"},
            {"TABLE_OWNER", CT::Varchar2, 30, "tu.name"},
            {"TABLE_NAME", CT::Varchar2, 30, "t.name"},
            {"COLUMN_NAME", CT::Varchar2, 4000, "c.name"},
            {"COLUMN_POSITION", CT::Number, 22, "c.pos"},
            {"COLUMN_LENGTH", CT::Number, 22,
             "(SELECT tc.length FROM orv_col tc WHERE tc.obj = t.id AND tc.name = c.name)"},
            {"CHAR_LENGTH", CT::Number, 22,
             "(SELECT CASE WHEN tc.type IN ('VARCHAR2','CHAR','NVARCHAR2','NCHAR') THEN tc.length "
             "ELSE 0 END FROM orv_col tc WHERE tc.obj = t.id AND tc.name = c.name)"},
            {"DESCEND", CT::Varchar2, 4, "c.descend"}},
           indFrom + " JOIN orv_icol c ON c.obj = i.obj", "", indexVisible);
    // USER_IND_COLUMNS has no owner column of the index but keeps the table's
    family(v, "VIEWS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"VIEW_NAME", CT::Varchar2, 30, "o.name"},
            {"TEXT_LENGTH", CT::Number, 22, "length(w.text)"},
            {"TEXT", CT::Long, 0, "w.text"},
            {"TYPE_TEXT_LENGTH", CT::Number, 22, "NULL"},
            {"TYPE_TEXT", CT::Varchar2, 4000, "NULL"},
            {"OID_TEXT_LENGTH", CT::Number, 22, "NULL"},
            {"OID_TEXT", CT::Varchar2, 4000, "NULL"},
            {"VIEW_TYPE_OWNER", CT::Varchar2, 30, "NULL"},
            {"VIEW_TYPE", CT::Varchar2, 30, "NULL"},
            {"SUPERVIEW_NAME", CT::Varchar2, 30, "NULL"}},
           "orv_view w JOIN orv_obj o ON o.id = w.obj JOIN orv_user ou ON ou.id = o.owner");
    // what views and stored code name; the dictionary's own views are SYS's
    family(v, "DEPENDENCIES",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"NAME", CT::Varchar2, 30, "o.name"},
            {"TYPE", CT::Varchar2, 17, "o.type"},
            {"REFERENCED_OWNER", CT::Varchar2, 30, "coalesce(ru.name, d.ref_owner)"},
            {"REFERENCED_NAME", CT::Varchar2, 64, "coalesce(r.name, d.ref_name)"},
            {"REFERENCED_TYPE", CT::Varchar2, 17, "coalesce(r.type, d.ref_type)"},
            {"REFERENCED_LINK_NAME", CT::Varchar2, 128, "NULL"},
            {"DEPENDENCY_TYPE", CT::Varchar2, 4, "'HARD'"}},
           "orv_dep d JOIN orv_obj o ON o.id = d.obj JOIN orv_user ou ON ou.id = o.owner LEFT "
           "JOIN orv_obj r ON r.id = d.ref_obj LEFT JOIN orv_user ru ON ru.id = r.owner",
           "d.ref_obj IS NULL OR r.id IS NOT NULL");
    family(v, "IND_EXPRESSIONS",
           {{"INDEX_OWNER", CT::Varchar2, 30, "ou.name"},
            {"INDEX_NAME", CT::Varchar2, 30, "o.name"},
            {"TABLE_OWNER", CT::Varchar2, 30, "tu.name"},
            {"TABLE_NAME", CT::Varchar2, 30, "t.name"},
            {"COLUMN_EXPRESSION", CT::Long, 0, "x.expr"},
            {"COLUMN_POSITION", CT::Number, 22, "x.pos"}},
           indFrom + " JOIN orv_iexpr x ON x.obj = i.obj", "", indexVisible);
    // Partitioned indexes: the key of a LOCAL one is its table's
    const std::string indexKeys =
        "(SELECT pi.obj, k.pos, k.name FROM orv_pindex pi JOIN orv_ind ki ON ki.obj = pi.obj "
        "JOIN orv_partkey k ON k.obj = ki.tab WHERE pi.locality = 'LOCAL' UNION ALL SELECT obj, "
        "pos, name FROM orv_ipartkey)";
    family(
        v, "PART_INDEXES",
        {{"OWNER", CT::Varchar2, 30, "ou.name"},
         {"INDEX_NAME", CT::Varchar2, 30, "o.name"},
         {"TABLE_NAME", CT::Varchar2, 30, "t.name"},
         {"PARTITIONING_TYPE", CT::Varchar2, 7, "pi.type"},
         {"SUBPARTITIONING_TYPE", CT::Varchar2, 7, "'NONE'"},
         {"PARTITION_COUNT", CT::Number, 22,
          "(SELECT count(*) FROM orv_ipart p WHERE p.obj = o.id)"},
         {"DEF_SUBPARTITION_COUNT", CT::Number, 22, "0"},
         {"PARTITIONING_KEY_COUNT", CT::Number, 22,
          "(SELECT count(*) FROM " + indexKeys + " k WHERE k.obj = o.id)"},
         {"SUBPARTITIONING_KEY_COUNT", CT::Number, 22, "0"},
         {"LOCALITY", CT::Varchar2, 6, "pi.locality"},
         // prefixed: the partitioning key leads the index's columns
         {"ALIGNMENT", CT::Varchar2, 12,
          "CASE WHEN NOT EXISTS (SELECT 1 FROM " + indexKeys +
              " k WHERE k.obj = o.id AND NOT EXISTS (SELECT 1 FROM orv_icol c WHERE c.obj = o.id "
              "AND c.pos = k.pos AND c.name = k.name)) THEN 'PREFIXED' ELSE 'NON_PREFIXED' END"},
         {"DEF_TABLESPACE_NAME", CT::Varchar2, 30,
          "(SELECT name FROM orv_ts WHERE ts = pi.def_ts)"},
         {"DEF_PCT_FREE", CT::Number, 22, "coalesce(g.pct_free, 10)"},
         {"DEF_INI_TRANS", CT::Number, 22, "coalesce(g.ini_trans, 2)"},
         {"DEF_MAX_TRANS", CT::Number, 22, "coalesce(g.max_trans, 255)"},
         {"DEF_INITIAL_EXTENT", CT::Varchar2, 40,
          "coalesce(CAST(g.initial_extent / 8192 AS TEXT), 'DEFAULT')"},
         {"DEF_NEXT_EXTENT", CT::Varchar2, 40,
          "coalesce(CAST(g.next_extent / 8192 AS TEXT), 'DEFAULT')"},
         {"DEF_MIN_EXTENTS", CT::Varchar2, 40, "coalesce(CAST(g.min_extents AS TEXT), 'DEFAULT')"},
         {"DEF_MAX_EXTENTS", CT::Varchar2, 40, "coalesce(CAST(g.max_extents AS TEXT), 'DEFAULT')"},
         {"DEF_PCT_INCREASE", CT::Varchar2, 40,
          "coalesce(CAST(g.pct_increase AS TEXT), 'DEFAULT')"},
         {"DEF_FREELISTS", CT::Number, 22, "coalesce(g.freelists, 1)"},
         {"DEF_FREELIST_GROUPS", CT::Number, 22, "coalesce(g.freelist_groups, 1)"},
         {"DEF_LOGGING", CT::Varchar2, 7,
          "CASE g.logging WHEN 'Y' THEN 'YES' WHEN 'N' THEN 'NO' ELSE 'NONE' END"},
         {"DEF_BUFFER_POOL", CT::Varchar2, 7, "coalesce(g.buffer_pool, 'DEFAULT')"},
         {"DEF_PARAMETERS", CT::Varchar2, 1000, "NULL"}},
        indFrom + " JOIN orv_pindex pi ON pi.obj = o.id LEFT JOIN orv_seg g ON g.obj = o.id", "",
        indexVisible);
    // An index partition's own attributes (s) fall back on the index's (g).
    auto iseg = [](const std::string& col, const std::string& def) {
        return "coalesce(s." + col + ", g." + col + (def.empty() ? "" : ", " + def) + ")";
    };
    family(v, "IND_PARTITIONS",
           {{"INDEX_OWNER", CT::Varchar2, 30, "ou.name"},
            {"INDEX_NAME", CT::Varchar2, 30, "o.name"},
            {"COMPOSITE", CT::Varchar2, 3, "'NO'"},
            {"PARTITION_NAME", CT::Varchar2, 30, "p.name"},
            {"SUBPARTITION_COUNT", CT::Number, 22, "0"},
            {"HIGH_VALUE", CT::Long, 0, "p.high_value"},
            {"HIGH_VALUE_LENGTH", CT::Number, 22, "coalesce(length(p.high_value), 0)"},
            {"PARTITION_POSITION", CT::Number, 22, "p.pos"},
            {"STATUS", CT::Varchar2, 8, "'USABLE'"},
            {"TABLESPACE_NAME", CT::Varchar2, 30, "(SELECT name FROM orv_ts WHERE ts = p.ts)"},
            {"PCT_FREE", CT::Number, 22, iseg("pct_free", "10")},
            {"INI_TRANS", CT::Number, 22, iseg("ini_trans", "2")},
            {"MAX_TRANS", CT::Number, 22, iseg("max_trans", "255")},
            {"INITIAL_EXTENT", CT::Number, 22, iseg("initial_extent", "65536")},
            {"NEXT_EXTENT", CT::Number, 22, iseg("next_extent", "")},
            {"MIN_EXTENT", CT::Number, 22, iseg("min_extents", "1")},
            {"MAX_EXTENT", CT::Number, 22, iseg("max_extents", "2147483645")},
            {"PCT_INCREASE", CT::Number, 22, iseg("pct_increase", "")},
            {"FREELISTS", CT::Number, 22, iseg("freelists", "")},
            {"FREELIST_GROUPS", CT::Number, 22, iseg("freelist_groups", "")},
            {"LOGGING", CT::Varchar2, 7,
             "CASE " + iseg("logging", "'Y'") + " WHEN 'N' THEN 'NO' ELSE 'YES' END"},
            {"COMPRESSION", CT::Varchar2, 8,
             "CASE WHEN " + iseg("compress", "0") + " > 0 THEN 'ENABLED' ELSE 'DISABLED' END"},
            {"BLEVEL", CT::Number, 22, "s.blevel"},
            {"LEAF_BLOCKS", CT::Number, 22, "s.leaf_blocks"},
            {"DISTINCT_KEYS", CT::Number, 22, "s.distinct_keys"},
            {"AVG_LEAF_BLOCKS_PER_KEY", CT::Number, 22, "s.avg_leaf"},
            {"AVG_DATA_BLOCKS_PER_KEY", CT::Number, 22, "s.avg_data"},
            {"CLUSTERING_FACTOR", CT::Number, 22, "s.clustering"},
            {"NUM_ROWS", CT::Number, 22, "s.num_rows"},
            {"SAMPLE_SIZE", CT::Number, 22, "s.sample_size"},
            {"LAST_ANALYZED", CT::Date, 7, "s.last_analyzed"},
            {"BUFFER_POOL", CT::Varchar2, 7, iseg("buffer_pool", "'DEFAULT'")},
            {"USER_STATS", CT::Varchar2, 3, "'NO'"},
            {"PCT_DIRECT_ACCESS", CT::Number, 22, "NULL"},
            {"GLOBAL_STATS", CT::Varchar2, 3, "'NO'"},
            {"DOMIDX_OPSTATUS", CT::Varchar2, 6, "NULL"},
            {"PARAMETERS", CT::Varchar2, 1000, "NULL"}},
           indFrom + " JOIN orv_ipart p ON p.obj = o.id LEFT JOIN orv_seg g ON g.obj = o.id "
                     "LEFT JOIN orv_seg s ON s.obj = p.id",
           "", indexVisible);
    family(
        v, "PART_TABLES",
        {{"OWNER", CT::Varchar2, 30, "ou.name"},
         {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
         {"PARTITIONING_TYPE", CT::Varchar2, 7, "g.partitioning"},
         {"SUBPARTITIONING_TYPE", CT::Varchar2, 7, "'NONE'"},
         {"PARTITION_COUNT", CT::Number, 22,
          "(SELECT count(*) FROM orv_part p WHERE p.obj = o.id)"},
         {"DEF_SUBPARTITION_COUNT", CT::Number, 22, "0"},
         {"PARTITIONING_KEY_COUNT", CT::Number, 22,
          "(SELECT count(*) FROM orv_partkey k WHERE k.obj = o.id)"},
         {"SUBPARTITIONING_KEY_COUNT", CT::Number, 22, "0"},
         {"STATUS", CT::Varchar2, 8, "'VALID'"},
         {"DEF_TABLESPACE_NAME", CT::Varchar2, 30, "(SELECT name FROM orv_ts WHERE ts = o.ts)"},
         {"DEF_PCT_FREE", CT::Number, 22, "coalesce(g.pct_free, 10)"},
         {"DEF_PCT_USED", CT::Number, 22, "coalesce(g.pct_used, 40)"},
         {"DEF_INI_TRANS", CT::Number, 22, "coalesce(g.ini_trans, 1)"},
         {"DEF_MAX_TRANS", CT::Number, 22, "coalesce(g.max_trans, 255)"},
         {"DEF_INITIAL_EXTENT", CT::Varchar2, 40,
          "coalesce(CAST(g.initial_extent / 8192 AS TEXT), 'DEFAULT')"},
         {"DEF_NEXT_EXTENT", CT::Varchar2, 40,
          "coalesce(CAST(g.next_extent / 8192 AS TEXT), 'DEFAULT')"},
         {"DEF_MIN_EXTENTS", CT::Varchar2, 40, "coalesce(CAST(g.min_extents AS TEXT), 'DEFAULT')"},
         {"DEF_MAX_EXTENTS", CT::Varchar2, 40, "coalesce(CAST(g.max_extents AS TEXT), 'DEFAULT')"},
         {"DEF_PCT_INCREASE", CT::Varchar2, 40,
          "coalesce(CAST(g.pct_increase AS TEXT), 'DEFAULT')"},
         {"DEF_FREELISTS", CT::Number, 22, "coalesce(g.freelists, 1)"},
         {"DEF_FREELIST_GROUPS", CT::Number, 22, "coalesce(g.freelist_groups, 1)"},
         {"DEF_LOGGING", CT::Varchar2, 7,
          "CASE g.logging WHEN 'Y' THEN 'YES' WHEN 'N' THEN 'NO' ELSE 'NONE' END"},
         {"DEF_COMPRESSION", CT::Varchar2, 8,
          "CASE WHEN g.compress > 0 THEN 'ENABLED' ELSE 'NONE' END"},
         {"DEF_BUFFER_POOL", CT::Varchar2, 7, "coalesce(g.buffer_pool, 'DEFAULT')"}},
        // read from the few partitioned segments (a partial index), not from every object
        "orv_seg g CROSS JOIN orv_obj o ON o.id = g.obj JOIN orv_user ou ON ou.id = o.owner",
        "o.type = 'TABLE' AND g.partitioning IS NOT NULL");
    // A partition's own attributes (s) fall back on the table's defaults (g).
    auto pseg = [](const std::string& col, const std::string& def) {
        return "coalesce(s." + col + ", g." + col + (def.empty() ? "" : ", " + def) + ")";
    };
    family(v, "TAB_PARTITIONS",
           {{"TABLE_OWNER", CT::Varchar2, 30, "ou.name"},
            {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
            {"COMPOSITE", CT::Varchar2, 3, "'NO'"},
            {"PARTITION_NAME", CT::Varchar2, 30, "p.name"},
            {"SUBPARTITION_COUNT", CT::Number, 22, "0"},
            {"HIGH_VALUE", CT::Long, 0, "p.high_value"},
            {"HIGH_VALUE_LENGTH", CT::Number, 22, "coalesce(length(p.high_value), 0)"},
            {"PARTITION_POSITION", CT::Number, 22, "p.pos"},
            {"TABLESPACE_NAME", CT::Varchar2, 30, "(SELECT name FROM orv_ts WHERE ts = p.ts)"},
            {"PCT_FREE", CT::Number, 22, pseg("pct_free", "10")},
            {"PCT_USED", CT::Number, 22, pseg("pct_used", "40")},
            {"INI_TRANS", CT::Number, 22, pseg("ini_trans", "1")},
            {"MAX_TRANS", CT::Number, 22, pseg("max_trans", "255")},
            {"INITIAL_EXTENT", CT::Number, 22, pseg("initial_extent", "65536")},
            {"NEXT_EXTENT", CT::Number, 22, pseg("next_extent", "")},
            {"MIN_EXTENT", CT::Number, 22, pseg("min_extents", "1")},
            {"MAX_EXTENT", CT::Number, 22, pseg("max_extents", "2147483645")},
            {"PCT_INCREASE", CT::Number, 22, pseg("pct_increase", "")},
            {"FREELISTS", CT::Number, 22, pseg("freelists", "")},
            {"FREELIST_GROUPS", CT::Number, 22, pseg("freelist_groups", "")},
            {"LOGGING", CT::Varchar2, 7,
             "CASE " + pseg("logging", "'Y'") + " WHEN 'N' THEN 'NO' ELSE 'YES' END"},
            {"COMPRESSION", CT::Varchar2, 8,
             "CASE WHEN " + pseg("compress", "0") + " > 0 THEN 'ENABLED' ELSE 'DISABLED' END"},
            {"NUM_ROWS", CT::Number, 22, "s.num_rows"},
            {"BLOCKS", CT::Number, 22, "s.blocks"},
            {"EMPTY_BLOCKS", CT::Number, 22, "s.empty_blocks"},
            {"AVG_SPACE", CT::Number, 22, "s.avg_space"},
            {"CHAIN_CNT", CT::Number, 22, "s.chain_cnt"},
            {"AVG_ROW_LEN", CT::Number, 22, "s.avg_row_len"},
            {"SAMPLE_SIZE", CT::Number, 22, "s.sample_size"},
            {"LAST_ANALYZED", CT::Date, 7, "s.last_analyzed"},
            {"BUFFER_POOL", CT::Varchar2, 7, pseg("buffer_pool", "'DEFAULT'")},
            {"GLOBAL_STATS", CT::Varchar2, 3, "'NO'"},
            {"USER_STATS", CT::Varchar2, 3, "'NO'"}},
           objFrom + " JOIN orv_part p ON p.obj = o.id LEFT JOIN orv_seg g ON g.obj = o.id "
                     "LEFT JOIN orv_seg s ON s.obj = p.id");
    family(v, "PART_KEY_COLUMNS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"NAME", CT::Varchar2, 30, "o.name"},
            {"OBJECT_TYPE", CT::Char, 5, "CASE o.type WHEN 'INDEX' THEN 'INDEX' ELSE 'TABLE' END"},
            {"COLUMN_NAME", CT::Varchar2, 4000, "k.name"},
            {"COLUMN_POSITION", CT::Number, 22, "k.pos"}},
           objFrom + " JOIN (SELECT obj, pos, name FROM orv_partkey UNION ALL SELECT * FROM " +
               indexKeys + ") k ON k.obj = o.id");
    family(v, "TRIGGERS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"TRIGGER_NAME", CT::Varchar2, 30, "o.name"},
            {"TRIGGER_TYPE", CT::Varchar2, 16, "g.trigger_type"},
            {"TRIGGERING_EVENT", CT::Varchar2, 227, "g.event"},
            {"TABLE_OWNER", CT::Varchar2, 30, "coalesce(bu.name, ou.name)"},
            {"BASE_OBJECT_TYPE", CT::Varchar2, 16, "g.base_type"},
            {"TABLE_NAME", CT::Varchar2, 30, "b.name"},
            {"COLUMN_NAME", CT::Varchar2, 4000, "NULL"},
            {"REFERENCING_NAMES", CT::Varchar2, 128, "g.referencing"},
            {"WHEN_CLAUSE", CT::Varchar2, 4000, "g.when_clause"},
            {"STATUS", CT::Varchar2, 8, "g.status"},
            {"DESCRIPTION", CT::Varchar2, 4000, "g.description"},
            {"ACTION_TYPE", CT::Varchar2, 11, "g.action_type"},
            {"TRIGGER_BODY", CT::Long, 0, "g.body"}},
           objFrom + " JOIN orv_trigger g ON g.obj = o.id LEFT JOIN orv_obj b ON b.id = g.tab "
                     "LEFT JOIN orv_user bu ON bu.id = b.owner");
    family(v, "SOURCE",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"NAME", CT::Varchar2, 30, "o.name"},
            {"TYPE", CT::Varchar2, 12, "o.type"},
            {"LINE", CT::Number, 22, "sl.line"},
            {"TEXT", CT::Varchar2, 4000, "sl.text"}},
           objFrom + " JOIN orv_source sl ON sl.obj = o.id");
    // public synonyms belong to PUBLIC and everyone sees them
    family(v, "SYNONYMS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"SYNONYM_NAME", CT::Varchar2, 30, "o.name"},
            {"TABLE_OWNER", CT::Varchar2, 30, "y.table_owner"},
            {"TABLE_NAME", CT::Varchar2, 30, "y.table_name"},
            {"DB_LINK", CT::Varchar2, 128, "NULL"}},
           objFrom + " JOIN orv_syn y ON y.obj = o.id", "",
           std::string("(o.owner = 1 OR ") + kVisible + ")");
    // object grants: ALL_ shows those the user gave, received (or PUBLIC and enabled roles did)
    // or that are on the user's objects
    const std::string privFrom =
        "orv_objauth a JOIN orv_obj o ON o.id = a.obj JOIN orv_user ou ON ou.id = o.owner "
        "JOIN orv_user ge ON ge.id = a.grantee JOIN orv_user gr ON gr.id = a.grantor";
    const DictColumn grantable = {"GRANTABLE", CT::Varchar2, 3,
                                  "CASE a.grantable WHEN 1 THEN 'YES' ELSE 'NO' END"};
    const DictColumn hierarchy = {"HIERARCHY", CT::Varchar2, 3, "'NO'"};
    const std::vector<DictColumn> tabPrivs = {{"GRANTEE", CT::Varchar2, 30, "ge.name"},
                                              {"OWNER", CT::Varchar2, 30, "ou.name"},
                                              {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
                                              {"GRANTOR", CT::Varchar2, 30, "gr.name"},
                                              {"PRIVILEGE", CT::Varchar2, 40, "a.privilege"},
                                              grantable,
                                              hierarchy};
    add(v, "DBA_TAB_PRIVS", D, tabPrivs, privFrom);
    add(v, "USER_TAB_PRIVS", P, tabPrivs, privFrom, "ora_uid() IN (a.grantee, a.grantor, o.owner)");
    add(v, "ALL_TAB_PRIVS", P,
        {{"GRANTOR", CT::Varchar2, 30, "gr.name"},
         {"GRANTEE", CT::Varchar2, 30, "ge.name"},
         {"TABLE_SCHEMA", CT::Varchar2, 30, "ou.name"},
         {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
         {"PRIVILEGE", CT::Varchar2, 40, "a.privilege"},
         grantable,
         hierarchy},
        privFrom,
        "ora_uid() IN (a.grantor, o.owner) OR a.grantee IN (SELECT id FROM "
        "temp.orv_session_ids)");
    // standalone units are their own OBJECT_NAME; package members name the package
    family(v, "ARGUMENTS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"OBJECT_NAME", CT::Varchar2, 30, "ar.subprogram"},
            {"PACKAGE_NAME", CT::Varchar2, 30, "CASE o.type WHEN 'PACKAGE' THEN o.name END"},
            {"OBJECT_ID", CT::Number, 22, "o.id"},
            {"OVERLOAD", CT::Varchar2, 40, "CAST(ar.overload AS TEXT)"},
            {"ARGUMENT_NAME", CT::Varchar2, 30, "ar.name"},
            {"POSITION", CT::Number, 22, "ar.position"},
            {"SEQUENCE", CT::Number, 22, "ar.sequence"},
            {"DATA_LEVEL", CT::Number, 22, "0"},
            {"DATA_TYPE", CT::Varchar2, 30, "ar.data_type"},
            {"DEFAULT_VALUE", CT::Long, 0, "ar.default_value"},
            {"DEFAULT_LENGTH", CT::Number, 22, "length(ar.default_value)"},
            {"IN_OUT", CT::Varchar2, 9, "ar.in_out"},
            {"DATA_LENGTH", CT::Number, 22, "NULL"},
            {"DATA_PRECISION", CT::Number, 22, "NULL"},
            {"DATA_SCALE", CT::Number, 22, "NULL"},
            {"RADIX", CT::Number, 22, "NULL"},
            {"CHARACTER_SET_NAME", CT::Varchar2, 44,
             "CASE WHEN ar.data_type IN ('VARCHAR2','CHAR','CLOB') THEN 'CHAR_CS' "
             "WHEN ar.data_type IN ('NVARCHAR2','NCHAR','NCLOB') THEN 'NCHAR_CS' END"},
            {"TYPE_OWNER", CT::Varchar2, 30, "NULL"},
            {"TYPE_NAME", CT::Varchar2, 30, "NULL"},
            {"TYPE_SUBNAME", CT::Varchar2, 30, "NULL"},
            {"TYPE_LINK", CT::Varchar2, 128, "NULL"},
            {"PLS_TYPE", CT::Varchar2, 30, "ar.pls_type"},
            {"CHAR_LENGTH", CT::Number, 22, "0"},
            {"CHAR_USED", CT::Varchar2, 1, "NULL"}},
           objFrom + " JOIN orv_arg ar ON ar.obj = o.id");
    // nothing compiles stored code yet, so there are never errors to show
    family(v, "ERRORS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"NAME", CT::Varchar2, 30, "o.name"},
            {"TYPE", CT::Varchar2, 12, "o.type"},
            {"SEQUENCE", CT::Number, 22, "NULL"},
            {"LINE", CT::Number, 22, "NULL"},
            {"POSITION", CT::Number, 22, "NULL"},
            {"TEXT", CT::Varchar2, 4000, "NULL"},
            {"ATTRIBUTE", CT::Varchar2, 9, "NULL"},
            {"MESSAGE_NUMBER", CT::Number, 22, "NULL"}},
           objFrom, "0 = 1");

    // Files, logs and control files are catalog rows (orv_file, orv_log, orv_logfile,
    // orv_ctlfile); names without a folder lie next to the database file. A data file grows,
    // when it may, to hold its segments (segments.cpp).
    auto fileName = [](const std::string& col) {
        return "CASE WHEN substr(" + col + ", 1, 1) = '/' THEN " + col +
               " ELSE ora_dbdir() || '/' || " + col + " END";
    };
    const std::string dataFrom = filesFrom() + " JOIN orv_ts t ON t.ts = f.ts";
    const std::string tempFrom =
        "(SELECT f0.*, f0.bytes AS size FROM orv_file f0) f JOIN orv_ts t ON t.ts = f.ts";
    const std::string onlineStatus =
        "CASE WHEN f.status <> 'AVAILABLE' THEN 'OFFLINE' WHEN f.ts = 0 THEN 'SYSTEM' ELSE "
        "'ONLINE' END";
    add(v, "V$DATAFILE", D,
        {{"FILE#", CT::Number, 22, "f.file_no"},
         {"CREATION_CHANGE#", CT::Number, 22, "f.creation_change"},
         {"CREATION_TIME", CT::Date, 7, "f.created"},
         {"TS#", CT::Number, 22, "f.ts"},
         {"RFILE#", CT::Number, 22, "f.file_no"},
         {"STATUS", CT::Varchar2, 7, onlineStatus},
         {"ENABLED", CT::Varchar2, 10, "'READ WRITE'"},
         {"CHECKPOINT_CHANGE#", CT::Number, 22, "1000"},
         {"CHECKPOINT_TIME", CT::Date, 7, "ora_startup_time()"},
         {"UNRECOVERABLE_CHANGE#", CT::Number, 22, "0"},
         {"UNRECOVERABLE_TIME", CT::Date, 7, "NULL"},
         {"LAST_CHANGE#", CT::Number, 22, "NULL"},
         {"LAST_TIME", CT::Date, 7, "NULL"},
         {"OFFLINE_CHANGE#", CT::Number, 22, "0"},
         {"ONLINE_CHANGE#", CT::Number, 22, "0"},
         {"ONLINE_TIME", CT::Date, 7, "f.created"},
         {"BYTES", CT::Number, 22, "f.size"},
         {"BLOCKS", CT::Number, 22, "f.size / t.block_size"},
         {"CREATE_BYTES", CT::Number, 22, "0"},
         {"BLOCK_SIZE", CT::Number, 22, "t.block_size"},
         {"NAME", CT::Varchar2, 513, fileName("f.name")},
         {"PLUGGED_IN", CT::Number, 22, "0"},
         {"BLOCK1_OFFSET", CT::Number, 22, "t.block_size"},
         {"AUX_NAME", CT::Varchar2, 513, "'NONE'"}},
        dataFrom, "f.kind = 'DATA'");
    add(v, "V$TEMPFILE", D,
        {{"FILE#", CT::Number, 22, "f.file_no"},
         {"CREATION_CHANGE#", CT::Number, 22, "f.creation_change"},
         {"CREATION_TIME", CT::Date, 7, "f.created"},
         {"TS#", CT::Number, 22, "f.ts"},
         {"RFILE#", CT::Number, 22, "f.file_no"},
         {"STATUS", CT::Varchar2, 7,
          "CASE f.status WHEN 'AVAILABLE' THEN 'ONLINE' ELSE 'OFFLINE' END"},
         {"ENABLED", CT::Varchar2, 10, "'READ WRITE'"},
         {"BYTES", CT::Number, 22, "f.size"},
         {"BLOCKS", CT::Number, 22, "f.size / t.block_size"},
         {"CREATE_BYTES", CT::Number, 22, "f.bytes"},
         {"BLOCK_SIZE", CT::Number, 22, "t.block_size"},
         {"NAME", CT::Varchar2, 513, fileName("f.name")}},
        tempFrom, "f.kind = 'TEMP'");
    const std::vector<DictColumn> dataFiles = {
        {"FILE_NAME", CT::Varchar2, 513, fileName("f.name")},
        {"FILE_ID", CT::Number, 22, "f.file_no"},
        {"TABLESPACE_NAME", CT::Varchar2, 30, "t.name"},
        {"BYTES", CT::Number, 22, "f.size"},
        {"BLOCKS", CT::Number, 22, "f.size / t.block_size"},
        {"STATUS", CT::Varchar2, 9, "f.status"},
        {"RELATIVE_FNO", CT::Number, 22, "f.file_no"},
        {"AUTOEXTENSIBLE", CT::Varchar2, 3, "f.autoextensible"},
        {"MAXBYTES", CT::Number, 22,
         "CASE f.autoextensible WHEN 'YES' THEN f.maxbytes ELSE 0 END"},
        {"MAXBLOCKS", CT::Number, 22,
         "CASE f.autoextensible WHEN 'YES' THEN f.maxbytes / t.block_size ELSE 0 END"},
        {"INCREMENT_BY", CT::Number, 22,
         "CASE f.autoextensible WHEN 'YES' THEN f.increment_by ELSE 0 END"},
        {"USER_BYTES", CT::Number, 22, "f.size - 8 * t.block_size"},
        {"USER_BLOCKS", CT::Number, 22, "f.size / t.block_size - 8"},
        {"ONLINE_STATUS", CT::Varchar2, 7, onlineStatus}};
    add(v, "DBA_DATA_FILES", D, dataFiles, dataFrom, "f.kind = 'DATA'");
    {
        std::vector<DictColumn> temp(dataFiles.begin(), dataFiles.end() - 1);
        add(v, "DBA_TEMP_FILES", D, temp, tempFrom, "f.kind = 'TEMP'");
    }
    // nothing sorts to disk here, so the temporary files hold no extents
    add(v, "V$TEMP_EXTENT_POOL", D,
        {{"TABLESPACE_NAME", CT::Varchar2, 30, "t.name"},
         {"FILE_ID", CT::Number, 22, "f.file_no"},
         {"EXTENTS_CACHED", CT::Number, 22, "0"},
         {"EXTENTS_USED", CT::Number, 22, "0"},
         {"BLOCKS_CACHED", CT::Number, 22, "0"},
         {"BLOCKS_USED", CT::Number, 22, "0"},
         {"BYTES_CACHED", CT::Number, 22, "0"},
         {"BYTES_USED", CT::Number, 22, "0"},
         {"RELATIVE_FNO", CT::Number, 22, "f.file_no"}},
        tempFrom, "f.kind = 'TEMP'");
    // the space after what a data file holds; a full file has no row
    add(v, "DBA_FREE_SPACE", D,
        {{"TABLESPACE_NAME", CT::Varchar2, 30, "t.name"},
         {"FILE_ID", CT::Number, 22, "f.file_no"},
         {"BLOCK_ID", CT::Number, 22, "9 + (f.used + t.block_size - 1) / t.block_size"},
         {"BYTES", CT::Number, 22,
          "(f.size - 8 * t.block_size - (f.used + t.block_size - 1) / t.block_size * "
          "t.block_size) / t.block_size * t.block_size"},
         {"BLOCKS", CT::Number, 22,
          "(f.size - 8 * t.block_size - (f.used + t.block_size - 1) / t.block_size * "
          "t.block_size) / t.block_size"},
         {"RELATIVE_FNO", CT::Number, 22, "f.file_no"}},
        dataFrom,
        "f.kind = 'DATA' AND (f.size - 8 * t.block_size - (f.used + t.block_size - 1) / "
        "t.block_size * t.block_size) / t.block_size > 0");
    add(v, "V$LOG", D,
        {{"GROUP#", CT::Number, 22, "l.grp"},
         {"THREAD#", CT::Number, 22, "l.thread"},
         {"SEQUENCE#", CT::Number, 22, "l.sequence"},
         {"BYTES", CT::Number, 22, "l.bytes"},
         {"MEMBERS", CT::Number, 22, "(SELECT count(*) FROM orv_logfile m WHERE m.grp = l.grp)"},
         {"ARCHIVED", CT::Varchar2, 3, "l.archived"},
         {"STATUS", CT::Varchar2, 16, "l.status"},
         {"FIRST_CHANGE#", CT::Number, 22, "l.first_change"},
         {"FIRST_TIME", CT::Date, 7, "l.first_time"}},
        "orv_log l");
    add(v, "V$LOGFILE", D,
        {{"GROUP#", CT::Number, 22, "m.grp"},
         {"STATUS", CT::Varchar2, 7, "m.status"},
         {"TYPE", CT::Varchar2, 7, "m.type"},
         {"MEMBER", CT::Varchar2, 513, fileName("m.member")},
         {"IS_RECOVERY_DEST_FILE", CT::Varchar2, 3, "'NO'"}},
        "orv_logfile m");
    add(v, "V$CONTROLFILE", D,
        {{"STATUS", CT::Varchar2, 7, "NULL"},
         {"NAME", CT::Varchar2, 513, fileName("c.name")},
         {"IS_RECOVERY_DEST_FILE", CT::Varchar2, 3, "'NO'"},
         {"BLOCK_SIZE", CT::Number, 22, "c.block_size"},
         {"FILE_SIZE_BLKS", CT::Number, 22, "c.blocks"}},
        "orv_ctlfile c");
    // one row per table, table partition and index that has space of its own
    family(v, "SEGMENTS",
           {{"OWNER", CT::Varchar2, 30, "o.owner_name"},
            {"SEGMENT_NAME", CT::Varchar2, 81, "o.segment_name"},
            {"PARTITION_NAME", CT::Varchar2, 30, "o.partition_name"},
            {"SEGMENT_TYPE", CT::Varchar2, 18, "o.segment_type"},
            {"TABLESPACE_NAME", CT::Varchar2, 30, "(SELECT name FROM orv_ts WHERE ts = o.ts)"},
            {"HEADER_FILE", CT::Number, 22, headerFileOf("o.ts")},
            {"HEADER_BLOCK", CT::Number, 22, "o.header_block"},
            {"BYTES", CT::Number, 22, "o.bytes"},
            {"BLOCKS", CT::Number, 22, "o.blocks"},
            {"EXTENTS", CT::Number, 22, "o.extents"},
            {"INITIAL_EXTENT", CT::Number, 22, "o.initial_extent"},
            {"NEXT_EXTENT", CT::Number, 22, "o.next_extent"},
            {"MIN_EXTENTS", CT::Number, 22, "o.min_extents"},
            {"MAX_EXTENTS", CT::Number, 22, "o.max_extents"},
            {"PCT_INCREASE", CT::Number, 22, "o.pct_increase"},
            {"FREELISTS", CT::Number, 22, "o.freelists"},
            {"FREELIST_GROUPS", CT::Number, 22, "o.freelist_groups"},
            {"RELATIVE_FNO", CT::Number, 22, headerFileOf("o.ts")},
            {"BUFFER_POOL", CT::Varchar2, 7, "o.buffer_pool"}},
           segmentsFrom());
    // quotas, with the space the user's segments take in the tablespace
    {
        const std::string used = "coalesce((SELECT sum(sr.bytes) FROM (" + segmentRows() +
                                 ") sr WHERE sr.owner = q.usr AND sr.ts = q.ts), 0)";
        const std::vector<DictColumn> quotas = {
            {"TABLESPACE_NAME", CT::Varchar2, 30, "t.name"},
            {"USERNAME", CT::Varchar2, 30, "u.name"},
            {"BYTES", CT::Number, 22, used},
            {"MAX_BYTES", CT::Number, 22, "q.max_bytes"},
            {"BLOCKS", CT::Number, 22, "(" + used + ") / t.block_size"},
            {"MAX_BLOCKS", CT::Number, 22,
             "CASE WHEN q.max_bytes < 0 THEN -1 ELSE q.max_bytes / t.block_size END"},
            {"DROPPED", CT::Varchar2, 3, "'NO'"}};
        const std::string from =
            "orv_quota q JOIN orv_ts t ON t.ts = q.ts JOIN orv_user u ON u.id = q.usr";
        add(v, "DBA_TS_QUOTAS", D, quotas, from);
        std::vector<DictColumn> mine;
        for (const auto& c : quotas)
            if (c.name != "USERNAME") mine.push_back(c);
        add(v, "USER_TS_QUOTAS", P, mine, from, "q.usr = ora_uid()");
    }
    // the sessions open on this database file in this process, and the background processes
    // (sessions.cpp)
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
             {"MODULE", CT::Varchar2, 48, j("program")},
             {"ACTION", CT::Varchar2, 32, "NULL"},
             {"CLIENT_INFO", CT::Varchar2, 64, "NULL"},
             {"LOGON_TIME", CT::Date, 7, j("logon")},
             {"LAST_CALL_ET", CT::Number, 22, j("idle")},
             {"FAILOVER_TYPE", CT::Varchar2, 13, "'NONE'"},
             {"BLOCKING_SESSION_STATUS", CT::Varchar2, 11, "'NO HOLDER'"},
             {"EVENT", CT::Varchar2, 64,
              "CASE WHEN " + j("type") + " = 'BACKGROUND' THEN 'rdbms ipc message' WHEN " +
                  j("status") + " = 'ACTIVE' THEN 'SQL*Net message to client' ELSE "
                  "'SQL*Net message from client' END"},
             {"WAIT_CLASS", CT::Varchar2, 64, "'Idle'"},
             {"STATE", CT::Varchar2, 19, "'WAITING'"},
             {"SERVICE_NAME", CT::Varchar2, 64,
              "CASE " + j("type") + " WHEN 'BACKGROUND' THEN 'SYS$BACKGROUND' ELSE "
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

    family(v, "CONS_COLUMNS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"CONSTRAINT_NAME", CT::Varchar2, 30, "k.name"},
            {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
            {"COLUMN_NAME", CT::Varchar2, 4000, "cc.name"},
            {"POSITION", CT::Number, 22, "CASE WHEN k.type = 'C' THEN NULL ELSE cc.pos END"}},
           "orv_ccol cc JOIN orv_con k ON k.id = cc.con JOIN orv_obj o ON o.id = k.obj JOIN "
           "orv_user ou ON ou.id = o.owner");
    family(v, "TAB_COMMENTS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
            {"TABLE_TYPE", CT::Varchar2, 11, "o.type"},
            {"COMMENTS", CT::Varchar2, 4000,
             "(SELECT m.text FROM orv_comment m WHERE m.obj = o.id AND m.col = '')"}},
           objFrom, "o.type IN ('TABLE','VIEW')");
    family(v, "COL_COMMENTS",
           {{"OWNER", CT::Varchar2, 30, "ou.name"},
            {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
            {"COLUMN_NAME", CT::Varchar2, 30, "c.name"},
            {"COMMENTS", CT::Varchar2, 4000,
             "(SELECT m.text FROM orv_comment m WHERE m.obj = o.id AND m.col = c.name)"}},
           objFrom + " JOIN orv_col c ON c.obj = o.id", "o.type IN ('TABLE','VIEW')");
    family(v, "SEQUENCES",
           {{"SEQUENCE_OWNER", CT::Varchar2, 30, "ou.name"},
            {"SEQUENCE_NAME", CT::Varchar2, 30, "o.name"},
            {"MIN_VALUE", CT::Number, 22, "q.min_value"},
            {"MAX_VALUE", CT::Number, 22, "q.max_value"},
            {"INCREMENT_BY", CT::Number, 22, "q.increment"},
            {"CYCLE_FLAG", CT::Varchar2, 1, "CASE q.cycle WHEN 1 THEN 'Y' ELSE 'N' END"},
            {"ORDER_FLAG", CT::Varchar2, 1, "CASE q.ord WHEN 1 THEN 'Y' ELSE 'N' END"},
            {"CACHE_SIZE", CT::Number, 22, "q.cache"},
            {"LAST_NUMBER", CT::Number, 22, "q.next_value"}},
           "orv_seq q JOIN orv_obj o ON o.id = q.obj JOIN orv_user ou ON ou.id = o.owner");
    add(v, "INDEX_STATS", P,
        {{"HEIGHT", CT::Number, 22, "x.height"},
         {"BLOCKS", CT::Number, 22, "x.blocks"},
         {"NAME", CT::Varchar2, 30, "x.name"},
         {"PARTITION_NAME", CT::Varchar2, 30, "NULL"},
         {"LF_ROWS", CT::Number, 22, "x.lf_rows"},
         {"LF_BLKS", CT::Number, 22, "x.lf_blks"},
         {"LF_ROWS_LEN", CT::Number, 22, "x.lf_rows_len"},
         {"LF_BLK_LEN", CT::Number, 22, "x.lf_blk_len"},
         {"BR_ROWS", CT::Number, 22, "x.br_rows"},
         {"BR_BLKS", CT::Number, 22, "x.br_blks"},
         {"BR_ROWS_LEN", CT::Number, 22, "x.br_rows_len"},
         {"BR_BLK_LEN", CT::Number, 22, "x.br_blk_len"},
         {"DEL_LF_ROWS", CT::Number, 22, "0"},
         {"DEL_LF_ROWS_LEN", CT::Number, 22, "0"},
         {"DISTINCT_KEYS", CT::Number, 22, "x.distinct_keys"},
         {"MOST_REPEATED_KEY", CT::Number, 22, "x.most_repeated_key"},
         {"BTREE_SPACE", CT::Number, 22, "x.btree_space"},
         {"USED_SPACE", CT::Number, 22, "x.used_space"},
         {"PCT_USED", CT::Number, 22, "x.pct_used"},
         {"ROWS_PER_KEY", CT::Number, 22, "x.rows_per_key"},
         {"BLKS_GETS_PER_ACCESS", CT::Number, 22, "x.blks_gets_per_access"},
         {"PRE_ROWS", CT::Number, 22, "0"},
         {"PRE_ROWS_LEN", CT::Number, 22, "0"},
         {"OPT_CMPR_COUNT", CT::Number, 22, "0"},
         {"OPT_CMPR_PCTSAVE", CT::Number, 22, "0"}},
        "temp.orv_index_stats x");

    // Views with one row per row of their first table, every other table joined by its key
    // (alias and table of the driving one): they get the keyed and lookup forms.
    const std::map<std::string, std::pair<std::string, std::string>> drives = {
        {"TABLES", {"o", "orv_obj"}},
        {"TAB_COLUMNS", {"c", "orv_col"}},     {"CONSTRAINTS", {"k", "orv_con"}},
        {"CONS_COLUMNS", {"cc", "orv_ccol"}},  {"INDEXES", {"i", "orv_ind"}},
        {"IND_COLUMNS", {"c", "orv_icol"}},    {"IND_EXPRESSIONS", {"x", "orv_iexpr"}},
        {"PART_TABLES", {"g", "orv_seg"}},     {"TAB_COMMENTS", {"o", "orv_obj"}},
        {"COL_COMMENTS", {"c", "orv_col"}},
    };
    for (auto& view : v) {
        const auto us = view.name.find('_');
        if (us == std::string::npos) continue;
        const std::string prefix = view.name.substr(0, us);
        if (prefix != "DBA" && prefix != "ALL" && prefix != "USER") continue;
        auto d = drives.find(view.name.substr(us + 1));
        if (d == drives.end()) continue;
        const std::string& alias = d->second.first;
        std::vector<DictColumn> keyed = view.columns;
        keyed.push_back({"orv_rid", CT::Number, 22, alias + ".rowid"});
        view.keyedSql = build(keyed, view.from, view.where);
        std::string l = "SELECT ";
        for (const auto& c : view.columns)
            l += "(SELECT " + c.expr + " FROM " + view.from + " WHERE " + alias +
                 ".rowid = orv_d.rowid) AS \"" + c.name + "\", ";
        view.lookupSql = l + "orv_d.rowid AS orv_rid FROM " + d->second.second + " orv_d";
    }
    return v;
}

} // namespace

const std::vector<DictView>& dictViews() {
    static const std::vector<DictView> views = makeViews();
    return views;
}

const DictView* findDictView(const std::string& name) {
    static const std::map<std::string, const DictView*> index = [] {
        std::map<std::string, const DictView*> m;
        for (const auto& v : dictViews())
            m[v.name] = &v;
        return m;
    }();
    auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

} // namespace orv::engine
