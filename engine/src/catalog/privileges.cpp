// The system privileges Oracle 10g knows, with the numbers SYSTEM_PRIVILEGE_MAP shows.
#include "catalog/catalog.h"

#include <algorithm>

namespace orv::engine {

const std::vector<SystemPrivilege>& systemPrivilegeMap() {
    static const std::vector<SystemPrivilege> m = {
        {-3, "ALTER SYSTEM"},
        {-4, "AUDIT SYSTEM"},
        {-5, "CREATE SESSION"},
        {-6, "ALTER SESSION"},
        {-7, "RESTRICTED SESSION"},
        {-10, "CREATE TABLESPACE"},
        {-11, "ALTER TABLESPACE"},
        {-12, "MANAGE TABLESPACE"},
        {-13, "DROP TABLESPACE"},
        {-15, "UNLIMITED TABLESPACE"},
        {-20, "CREATE USER"},
        {-21, "BECOME USER"},
        {-22, "ALTER USER"},
        {-23, "DROP USER"},
        {-30, "CREATE ROLLBACK SEGMENT"},
        {-31, "ALTER ROLLBACK SEGMENT"},
        {-32, "DROP ROLLBACK SEGMENT"},
        {-40, "CREATE TABLE"},
        {-41, "CREATE ANY TABLE"},
        {-42, "ALTER ANY TABLE"},
        {-43, "BACKUP ANY TABLE"},
        {-44, "DROP ANY TABLE"},
        {-45, "LOCK ANY TABLE"},
        {-46, "COMMENT ANY TABLE"},
        {-47, "SELECT ANY TABLE"},
        {-48, "INSERT ANY TABLE"},
        {-49, "UPDATE ANY TABLE"},
        {-50, "DELETE ANY TABLE"},
        {-60, "CREATE CLUSTER"},
        {-61, "CREATE ANY CLUSTER"},
        {-62, "ALTER ANY CLUSTER"},
        {-63, "DROP ANY CLUSTER"},
        {-71, "CREATE ANY INDEX"},
        {-72, "ALTER ANY INDEX"},
        {-73, "DROP ANY INDEX"},
        {-80, "CREATE SYNONYM"},
        {-81, "CREATE ANY SYNONYM"},
        {-82, "DROP ANY SYNONYM"},
        {-83, "SYSDBA"},
        {-84, "SYSOPER"},
        {-85, "CREATE PUBLIC SYNONYM"},
        {-86, "DROP PUBLIC SYNONYM"},
        {-90, "CREATE VIEW"},
        {-91, "CREATE ANY VIEW"},
        {-92, "DROP ANY VIEW"},
        {-105, "CREATE SEQUENCE"},
        {-106, "CREATE ANY SEQUENCE"},
        {-107, "ALTER ANY SEQUENCE"},
        {-108, "DROP ANY SEQUENCE"},
        {-109, "SELECT ANY SEQUENCE"},
        {-115, "CREATE DATABASE LINK"},
        {-120, "CREATE PUBLIC DATABASE LINK"},
        {-121, "DROP PUBLIC DATABASE LINK"},
        {-125, "CREATE ROLE"},
        {-126, "DROP ANY ROLE"},
        {-127, "GRANT ANY ROLE"},
        {-128, "ALTER ANY ROLE"},
        {-130, "AUDIT ANY"},
        {-135, "ALTER DATABASE"},
        {-138, "FORCE TRANSACTION"},
        {-139, "FORCE ANY TRANSACTION"},
        {-140, "CREATE PROCEDURE"},
        {-141, "CREATE ANY PROCEDURE"},
        {-142, "ALTER ANY PROCEDURE"},
        {-143, "DROP ANY PROCEDURE"},
        {-144, "EXECUTE ANY PROCEDURE"},
        {-151, "CREATE TRIGGER"},
        {-152, "CREATE ANY TRIGGER"},
        {-153, "ALTER ANY TRIGGER"},
        {-154, "DROP ANY TRIGGER"},
        {-160, "CREATE PROFILE"},
        {-161, "ALTER PROFILE"},
        {-162, "DROP PROFILE"},
        {-163, "ALTER RESOURCE COST"},
        {-165, "ANALYZE ANY"},
        {-167, "GRANT ANY PRIVILEGE"},
        {-172, "CREATE MATERIALIZED VIEW"},
        {-173, "CREATE ANY MATERIALIZED VIEW"},
        {-174, "ALTER ANY MATERIALIZED VIEW"},
        {-175, "DROP ANY MATERIALIZED VIEW"},
        {-177, "CREATE ANY DIRECTORY"},
        {-178, "DROP ANY DIRECTORY"},
        {-180, "CREATE TYPE"},
        {-181, "CREATE ANY TYPE"},
        {-182, "ALTER ANY TYPE"},
        {-183, "DROP ANY TYPE"},
        {-184, "EXECUTE ANY TYPE"},
        {-186, "UNDER ANY TYPE"},
        {-188, "CREATE LIBRARY"},
        {-189, "CREATE ANY LIBRARY"},
        {-190, "ALTER ANY LIBRARY"},
        {-191, "DROP ANY LIBRARY"},
        {-192, "EXECUTE ANY LIBRARY"},
        {-200, "CREATE OPERATOR"},
        {-201, "CREATE ANY OPERATOR"},
        {-202, "ALTER ANY OPERATOR"},
        {-203, "DROP ANY OPERATOR"},
        {-204, "EXECUTE ANY OPERATOR"},
        {-205, "CREATE INDEXTYPE"},
        {-206, "CREATE ANY INDEXTYPE"},
        {-207, "ALTER ANY INDEXTYPE"},
        {-208, "DROP ANY INDEXTYPE"},
        {-209, "UNDER ANY VIEW"},
        {-210, "QUERY REWRITE"},
        {-211, "GLOBAL QUERY REWRITE"},
        {-212, "EXECUTE ANY INDEXTYPE"},
        {-213, "UNDER ANY TABLE"},
        {-214, "CREATE DIMENSION"},
        {-215, "CREATE ANY DIMENSION"},
        {-216, "ALTER ANY DIMENSION"},
        {-217, "DROP ANY DIMENSION"},
        {-218, "MANAGE ANY QUEUE"},
        {-219, "ENQUEUE ANY QUEUE"},
        {-220, "DEQUEUE ANY QUEUE"},
        {-222, "CREATE ANY CONTEXT"},
        {-223, "DROP ANY CONTEXT"},
        {-224, "CREATE ANY OUTLINE"},
        {-225, "ALTER ANY OUTLINE"},
        {-226, "DROP ANY OUTLINE"},
        {-227, "ADMINISTER RESOURCE MANAGER"},
        {-228, "ADMINISTER DATABASE TRIGGER"},
        {-233, "MERGE ANY VIEW"},
        {-234, "ON COMMIT REFRESH"},
        {-235, "EXEMPT ACCESS POLICY"},
        {-236, "RESUMABLE"},
        {-237, "SELECT ANY DICTIONARY"},
        {-238, "DEBUG CONNECT SESSION"},
        {-241, "DEBUG ANY PROCEDURE"},
        {-243, "FLASHBACK ANY TABLE"},
        {-244, "GRANT ANY OBJECT PRIVILEGE"},
        {-245, "CREATE EVALUATION CONTEXT"},
        {-246, "CREATE ANY EVALUATION CONTEXT"},
        {-247, "ALTER ANY EVALUATION CONTEXT"},
        {-248, "DROP ANY EVALUATION CONTEXT"},
        {-249, "EXECUTE ANY EVALUATION CONTEXT"},
        {-250, "CREATE RULE SET"},
        {-251, "CREATE ANY RULE SET"},
        {-252, "ALTER ANY RULE SET"},
        {-253, "DROP ANY RULE SET"},
        {-254, "EXECUTE ANY RULE SET"},
        {-255, "EXPORT FULL DATABASE"},
        {-256, "IMPORT FULL DATABASE"},
        {-257, "CREATE RULE"},
        {-258, "CREATE ANY RULE"},
        {-259, "ALTER ANY RULE"},
        {-260, "DROP ANY RULE"},
        {-261, "EXECUTE ANY RULE"},
        {-262, "ANALYZE ANY DICTIONARY"},
        {-263, "ADVISOR"},
        {-264, "CREATE JOB"},
        {-265, "CREATE ANY JOB"},
        {-266, "EXECUTE ANY PROGRAM"},
        {-267, "EXECUTE ANY CLASS"},
        {-268, "MANAGE SCHEDULER"},
        {-269, "SELECT ANY TRANSACTION"},
        {-270, "DROP ANY SQL PROFILE"},
        {-271, "ALTER ANY SQL PROFILE"},
        {-272, "ADMINISTER SQL TUNING SET"},
        {-273, "ADMINISTER ANY SQL TUNING SET"},
        {-274, "CREATE ANY SQL PROFILE"},
        {-275, "EXEMPT IDENTITY POLICY"},
        {-276, "MANAGE FILE GROUP"},
        {-277, "MANAGE ANY FILE GROUP"},
        {-278, "READ ANY FILE GROUP"},
        {-279, "CHANGE NOTIFICATION"},
        {-280, "CREATE EXTERNAL JOB"},
    };
    return m;
}

// by name, SYSDBA and SYSOPER last
const std::vector<std::string>& systemPrivileges() {
    static const std::vector<std::string> p = [] {
        std::vector<std::string> out;
        for (const auto& s : systemPrivilegeMap())
            if (s.name != std::string("SYSDBA") && s.name != std::string("SYSOPER"))
                out.push_back(s.name);
        std::sort(out.begin(), out.end());
        out.push_back("SYSDBA");
        out.push_back("SYSOPER");
        return out;
    }();
    return p;
}

bool isSystemPrivilege(const std::string& p) {
    for (const auto& s : systemPrivilegeMap())
        if (s.name == p) return true;
    return false;
}

// Object privileges with TABLE_PRIVILEGE_MAP's numbers.
const std::vector<SystemPrivilege>& tablePrivilegeMap() {
    static const std::vector<SystemPrivilege> m = {
        {0, "ALTER"},         {1, "AUDIT"},    {2, "COMMENT"},    {3, "DELETE"},
        {4, "GRANT"},         {5, "INDEX"},    {6, "INSERT"},     {7, "LOCK"},
        {8, "RENAME"},        {9, "SELECT"},   {10, "UPDATE"},    {11, "REFERENCES"},
        {12, "EXECUTE"},      {16, "CREATE"},  {17, "READ"},      {18, "WRITE"},
        {20, "ENQUEUE"},      {21, "DEQUEUE"}, {22, "UNDER"},     {23, "ON COMMIT REFRESH"},
        {24, "QUERY REWRITE"}, {26, "DEBUG"},  {27, "FLASHBACK"}, {28, "MERGE VIEW"},
    };
    return m;
}

const std::vector<RoleGrant>& predefinedRoleGrants() {
    static const std::vector<RoleGrant> g = [] {
        std::vector<RoleGrant> out;
        auto sys = [&](const char* role, std::initializer_list<const char*> privs) {
            for (const char* p : privs)
                out.push_back({role, p, false});
        };
        sys("CONNECT", {"CREATE SESSION"});
        sys("RESOURCE", {"CREATE CLUSTER", "CREATE INDEXTYPE", "CREATE OPERATOR",
                         "CREATE PROCEDURE", "CREATE SEQUENCE", "CREATE TABLE", "CREATE TRIGGER",
                         "CREATE TYPE"});
        sys("EXP_FULL_DATABASE",
            {"ADMINISTER RESOURCE MANAGER", "BACKUP ANY TABLE", "EXECUTE ANY PROCEDURE",
             "EXECUTE ANY TYPE", "READ ANY FILE GROUP", "RESUMABLE", "SELECT ANY SEQUENCE",
             "SELECT ANY TABLE"});
        sys("IMP_FULL_DATABASE",
            {"ADMINISTER DATABASE TRIGGER", "ADMINISTER RESOURCE MANAGER", "ALTER ANY PROCEDURE",
             "ALTER ANY TABLE", "ALTER ANY TRIGGER", "ALTER ANY TYPE", "ALTER DATABASE",
             "ALTER PROFILE", "ALTER RESOURCE COST", "ALTER USER", "AUDIT ANY", "BECOME USER",
             "COMMENT ANY TABLE", "CREATE ANY CLUSTER", "CREATE ANY CONTEXT",
             "CREATE ANY DIRECTORY", "CREATE ANY INDEX", "CREATE ANY PROCEDURE",
             "CREATE ANY SEQUENCE", "CREATE ANY SYNONYM", "CREATE ANY TABLE",
             "CREATE ANY TRIGGER", "CREATE ANY TYPE", "CREATE ANY VIEW", "CREATE DATABASE LINK",
             "CREATE PROFILE", "CREATE PUBLIC DATABASE LINK", "CREATE PUBLIC SYNONYM",
             "CREATE ROLE", "CREATE TABLESPACE", "CREATE USER", "DROP ANY CLUSTER",
             "DROP ANY CONTEXT", "DROP ANY DIRECTORY", "DROP ANY INDEX", "DROP ANY PROCEDURE",
             "DROP ANY ROLE", "DROP ANY SEQUENCE", "DROP ANY SYNONYM", "DROP ANY TABLE",
             "DROP ANY TRIGGER", "DROP ANY TYPE", "DROP ANY VIEW", "DROP PROFILE",
             "DROP PUBLIC DATABASE LINK", "DROP PUBLIC SYNONYM", "DROP TABLESPACE", "DROP USER",
             "EXECUTE ANY PROCEDURE", "EXECUTE ANY TYPE", "GLOBAL QUERY REWRITE",
             "GRANT ANY OBJECT PRIVILEGE", "GRANT ANY PRIVILEGE", "GRANT ANY ROLE",
             "INSERT ANY TABLE", "MANAGE ANY QUEUE", "RESUMABLE", "SELECT ANY TABLE",
             "UPDATE ANY TABLE"});
        // DBA: every privilege but those only a user may hold
        for (const auto& p : systemPrivileges())
            if (p != "SYSDBA" && p != "SYSOPER" && p != "UNLIMITED TABLESPACE")
                out.push_back({"DBA", p, false});
        for (const char* r : {"EXP_FULL_DATABASE", "IMP_FULL_DATABASE"})
            for (const char* c : {"EXECUTE_CATALOG_ROLE", "SELECT_CATALOG_ROLE"})
                out.push_back({r, c, true});
        return out;
    }();
    return g;
}

} // namespace orv::engine
