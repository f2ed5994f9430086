// Dictionary views of users, roles and privileges: USER$, the USERS and ROLES views, granted
// system and object privileges, the session's own, password file users, profiles.
#include "catalog/catalog.h"
#include "catalog/profiles.h"
#include "dictionary/views.h"

namespace orv::engine::dict {

void accountViews(std::vector<DictView>& v) {
    // PASSWORD is always NULL, and a NULL tablespace number shows as 0. ASTATUS maps each known
    // status to a code; for example, 'EXPIRED & LOCKED' gives 5, and any unlisted status gives 0,
    // the same as OPEN.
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

    // These columns are shared by DBA_USERS and, minus three of them, by USER_USERS. The
    // tablespace names come from scalar subqueries, which give NULL when no orv_ts row matches.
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
    // Only rows of type 1 are listed here; type 0 rows appear as roles in DBA_ROLES.
    add(v, "DBA_USERS", D, users, "orv_user u", "u.type = 1");
    add(v, "ALL_USERS", P,
        {{"USERNAME", CT::Varchar2, 30, "u.name"},
         {"USER_ID", CT::Number, 22, "u.id"},
         {"CREATED", CT::Date, 7, "u.ctime"}},
        "orv_user u", "u.type = 1");
    {
        // USER_USERS copies the users columns in order, drops PASSWORD, PROFILE and EXTERNAL_NAME,
        // and keeps only the session's own row.
        std::vector<DictColumn> uu;
        for (const auto& c : users)
            if (c.name != "PASSWORD" && c.name != "PROFILE" && c.name != "EXTERNAL_NAME")
                uu.push_back(c);
        add(v, "USER_USERS", P, uu, "orv_user u", "u.id = ora_uid()");
    }

    // DBA_ROLES leaves out the type 0 row whose id is 1. PASSWORD_REQUIRED shows 'NO' when the
    // value is NULL.
    add(v, "DBA_ROLES", D,
        {{"ROLE", CT::Varchar2, 30, "u.name"},
         {"PASSWORD_REQUIRED", CT::Varchar2, 8, "coalesce(u.password_required, 'NO')"}},
        "orv_user u", "u.type = 0 AND u.id <> 1");

    {
        // every limit row of every profile, in Oracle's order
        std::string resources = "(VALUES ";
        // pos is each resource's index in profileResources(), written as column1. The resource
        // names are placed between quotes as they are, and column3 is 'PASSWORD' or 'KERNEL'
        // depending on r.password.
        int pos = 0;
        for (const auto& r : profileResources()) {
            resources += std::string(pos ? "," : "") + "(" + std::to_string(pos) + ",'" + r.name +
                         "','" + (r.password ? "PASSWORD" : "KERNEL") + "')";
            ++pos;
        }
        resources += ") r";
        // The inner join on the resource name drops any orv_profile row whose resource is not in
        // profileResources().
        add(v, "DBA_PROFILES", D,
            {{"PROFILE", CT::Varchar2, 30, "p.name"},
             {"RESOURCE_NAME", CT::Varchar2, 32, "p.resource"},
             {"RESOURCE_TYPE", CT::Varchar2, 8, "r.column3"},
             {"LIMIT", CT::Varchar2, 40, "p.limit_text"}},
            "orv_profile p JOIN " + resources + " ON r.column2 = p.resource");
        // listed by profile, then in the resources' order
    }
}

void privilegeViews(std::vector<DictView>& v) {
    // In orv_sysauth, is_role = 0 rows are system privileges and is_role = 1 rows are granted
    // roles. SYSDBA and SYSOPER are kept out of this view and reported by V$PWFILE_USERS.
    add(v, "DBA_SYS_PRIVS", D,
        {{"GRANTEE", CT::Varchar2, 30, "u.name"},
         {"PRIVILEGE", CT::Varchar2, 40, "a.privilege"},
         {"ADMIN_OPTION", CT::Varchar2, 3, "CASE a.admin_option WHEN 1 THEN 'YES' ELSE 'NO' END"}},
        "orv_sysauth a JOIN orv_user u ON u.id = a.grantee",
        "a.is_role = 0 AND a.privilege NOT IN ('SYSDBA','SYSOPER')");
    // DEFAULT_ROLE is YES for every grant to a role (u.type = 0), whatever a.default_role holds.
    add(v, "DBA_ROLE_PRIVS", D,
        {{"GRANTEE", CT::Varchar2, 30, "u.name"},
         {"GRANTED_ROLE", CT::Varchar2, 30, "a.privilege"},
         {"ADMIN_OPTION", CT::Varchar2, 3, "CASE a.admin_option WHEN 1 THEN 'YES' ELSE 'NO' END"},
         {"DEFAULT_ROLE", CT::Varchar2, 3,
          "CASE WHEN a.default_role = 1 OR u.type = 0 THEN 'YES' ELSE 'NO' END"}},
        "orv_sysauth a JOIN orv_user u ON u.id = a.grantee", "a.is_role = 1");
    // The session user's grants are listed together with those made to the row with id 1.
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
         {"DEFAULT_ROLE", CT::Varchar2, 3,
          "CASE WHEN a.default_role = 1 OR u.type = 0 THEN 'YES' ELSE 'NO' END"},
         {"OS_GRANTED", CT::Varchar2, 3, "'NO'"}},
        "orv_sysauth a JOIN orv_user u ON u.id = a.grantee",
        "a.is_role = 1 AND a.grantee IN (ora_uid(), 1)");
    // SESSION_PRIVS and SESSION_ROLES read the temp schema's orv_session_privs, split on is_role.
    add(v, "SESSION_PRIVS", P, {{"PRIVILEGE", CT::Varchar2, 40, "p.name"}},
        "temp.orv_session_privs p", "p.is_role = 0");
    add(v, "SESSION_ROLES", P, {{"ROLE", CT::Varchar2, 30, "p.name"}}, "temp.orv_session_privs p",
        "p.is_role = 1");
    // One row is produced per orv_user row that holds SYSDBA or SYSOPER, not one per grant. There
    // is no type filter here.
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

    // what the session's enabled roles hold
    const DictColumn admin = {"ADMIN_OPTION", CT::Varchar2, 3,
                              "CASE a.admin_option WHEN 1 THEN 'YES' ELSE 'NO' END"};
    // The grantee is aliased r because the ROLE_* views expect it to be a role.
    const std::string roleFrom = "orv_sysauth a JOIN orv_user r ON r.id = a.grantee";
    // Only roles other than id 1 that appear in temp.orv_session_ids are kept, so the ROLE_* views
    // show what the session's roles hold.
    const std::string enabledRole =
        "r.type = 0 AND r.id <> 1 AND r.id IN (SELECT id FROM temp.orv_session_ids)";
    add(v, "ROLE_SYS_PRIVS", P,
        {{"ROLE", CT::Varchar2, 30, "r.name"},
         {"PRIVILEGE", CT::Varchar2, 40, "a.privilege"},
         admin},
        roleFrom, "a.is_role = 0 AND " + enabledRole);
    add(v, "ROLE_ROLE_PRIVS", P,
        {{"ROLE", CT::Varchar2, 30, "r.name"},
         {"GRANTED_ROLE", CT::Varchar2, 30, "a.privilege"},
         admin},
        roleFrom, "a.is_role = 1 AND " + enabledRole);
    // Whole-object grants, with COLUMN_NAME NULL, and column grants are merged by UNION ALL, then
    // filtered by enabledRole alone.
    add(v, "ROLE_TAB_PRIVS", P,
        {{"ROLE", CT::Varchar2, 30, "r.name"},
         {"OWNER", CT::Varchar2, 30, "ou.name"},
         {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
         {"COLUMN_NAME", CT::Varchar2, 30, "a.col"},
         {"PRIVILEGE", CT::Varchar2, 40, "a.privilege"},
         {"GRANTABLE", CT::Varchar2, 3, "CASE a.grantable WHEN 1 THEN 'YES' ELSE 'NO' END"}},
        "(SELECT obj, NULL AS col, grantee, privilege, grantable FROM orv_objauth UNION ALL "
        "SELECT obj, col, grantee, privilege, grantable FROM orv_colauth) a JOIN orv_user r ON "
        "r.id = a.grantee JOIN orv_obj o ON o.id = a.obj JOIN orv_user ou ON ou.id = o.owner",
        enabledRole);
    {
        std::string sys = "(VALUES ";
        bool first = true;
        // Builds a VALUES list of (number, 'name') pairs in the order of systemPrivilegeMap(). The
        // first flag keeps the comma off the first pair.
        for (const auto& p : systemPrivilegeMap()) {
            sys += std::string(first ? "" : ",") + "(" + std::to_string(p.number) + ",'" + p.name +
                   "')";
            first = false;
        }
        // PROPERTY is always 0.
        add(v, "SYSTEM_PRIVILEGE_MAP", P,
            {{"PRIVILEGE", CT::Number, 22, "m.column1"},
             {"NAME", CT::Varchar2, 40, "m.column2"},
             {"PROPERTY", CT::Number, 22, "0"}},
            sys + ") m");
        std::string tab = "(VALUES ";
        // first is reused here, so it must be reset before building the table list.
        first = true;
        for (const auto& p : tablePrivilegeMap()) {
            tab += std::string(first ? "" : ",") + "(" + std::to_string(p.number) + ",'" + p.name +
                   "')";
            first = false;
        }
        add(v, "TABLE_PRIVILEGE_MAP", P,
            {{"PRIVILEGE", CT::Number, 22, "m.column1"}, {"NAME", CT::Varchar2, 40, "m.column2"}},
            tab + ") m");
    }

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
    // privFrom joins the owner, grantee and grantor with inner joins, so a grant whose grantor or
    // grantee row is missing appears in none of the TAB_PRIVS views.
    add(v, "DBA_TAB_PRIVS", D, tabPrivs, privFrom);
    // A grant matches when the session user is its grantee, grantor or table owner. For example, a
    // grant by A to B on C's table shows up in USER_TAB_PRIVS for A, B and C.
    add(v, "USER_TAB_PRIVS", P, tabPrivs, privFrom, "ora_uid() IN (a.grantee, a.grantor, o.owner)");
    // ALL_TAB_PRIVS puts GRANTOR first and names the owner TABLE_SCHEMA. Grantees are matched
    // against every id in temp.orv_session_ids instead of ora_uid() alone.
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

    const std::string colFrom =
        "orv_colauth a JOIN orv_obj o ON o.id = a.obj JOIN orv_user ou ON ou.id = o.owner "
        "JOIN orv_user ge ON ge.id = a.grantee JOIN orv_user gr ON gr.id = a.grantor";
    // The column grants mirror the table grants, with COLUMN_NAME added and no HIERARCHY column.
    const std::vector<DictColumn> colPrivs = {{"GRANTEE", CT::Varchar2, 30, "ge.name"},
                                              {"OWNER", CT::Varchar2, 30, "ou.name"},
                                              {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
                                              {"COLUMN_NAME", CT::Varchar2, 30, "a.col"},
                                              {"GRANTOR", CT::Varchar2, 30, "gr.name"},
                                              {"PRIVILEGE", CT::Varchar2, 40, "a.privilege"},
                                              grantable};
    add(v, "DBA_COL_PRIVS", D, colPrivs, colFrom);
    // This filter is the same as USER_TAB_PRIVS, applied to orv_colauth.
    add(v, "USER_COL_PRIVS", P, colPrivs, colFrom, "ora_uid() IN (a.grantee, a.grantor, o.owner)");
    // Like ALL_TAB_PRIVS, this also matches grantees through temp.orv_session_ids.
    add(v, "ALL_COL_PRIVS", P,
        {{"GRANTOR", CT::Varchar2, 30, "gr.name"},
         {"GRANTEE", CT::Varchar2, 30, "ge.name"},
         {"TABLE_SCHEMA", CT::Varchar2, 30, "ou.name"},
         {"TABLE_NAME", CT::Varchar2, 30, "o.name"},
         {"COLUMN_NAME", CT::Varchar2, 30, "a.col"},
         {"PRIVILEGE", CT::Varchar2, 40, "a.privilege"},
         grantable},
        colFrom,
        "ora_uid() IN (a.grantor, o.owner) OR a.grantee IN (SELECT id FROM "
        "temp.orv_session_ids)");
}

} // namespace orv::engine::dict
