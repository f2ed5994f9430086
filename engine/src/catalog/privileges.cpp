// The system privileges the server knows.
#include "catalog/catalog.h"

namespace orv::engine {

const std::vector<std::string>& systemPrivileges() {
    static const std::vector<std::string> p = {"ALTER ANY INDEX",
                                               "ALTER ANY PROCEDURE",
                                               "ALTER ANY ROLE",
                                               "ALTER ANY SEQUENCE",
                                               "ALTER ANY TABLE",
                                               "ALTER ANY TRIGGER",
                                               "ALTER DATABASE",
                                               "ALTER PROFILE",
                                               "ALTER SESSION",
                                               "ALTER SYSTEM",
                                               "ALTER TABLESPACE",
                                               "ALTER USER",
                                               "ANALYZE ANY",
                                               "AUDIT ANY",
                                               "AUDIT SYSTEM",
                                               "BACKUP ANY TABLE",
                                               "COMMENT ANY TABLE",
                                               "CREATE ANY INDEX",
                                               "CREATE ANY PROCEDURE",
                                               "CREATE ANY SEQUENCE",
                                               "CREATE ANY SYNONYM",
                                               "CREATE ANY TABLE",
                                               "CREATE ANY TRIGGER",
                                               "CREATE ANY VIEW",
                                               "CREATE CLUSTER",
                                               "CREATE DATABASE LINK",
                                               "CREATE INDEXTYPE",
                                               "CREATE OPERATOR",
                                               "CREATE PROCEDURE",
                                               "CREATE PROFILE",
                                               "CREATE PUBLIC SYNONYM",
                                               "CREATE ROLE",
                                               "CREATE SEQUENCE",
                                               "CREATE SESSION",
                                               "CREATE SYNONYM",
                                               "CREATE TABLE",
                                               "CREATE TABLESPACE",
                                               "CREATE TRIGGER",
                                               "CREATE TYPE",
                                               "CREATE USER",
                                               "CREATE VIEW",
                                               "DELETE ANY TABLE",
                                               "DROP ANY INDEX",
                                               "DROP ANY PROCEDURE",
                                               "DROP ANY ROLE",
                                               "DROP ANY SEQUENCE",
                                               "DROP ANY SYNONYM",
                                               "DROP ANY TABLE",
                                               "DROP ANY TRIGGER",
                                               "DROP ANY VIEW",
                                               "DROP PROFILE",
                                               "DROP PUBLIC SYNONYM",
                                               "DROP TABLESPACE",
                                               "DROP USER",
                                               "EXECUTE ANY PROCEDURE",
                                               "GRANT ANY OBJECT PRIVILEGE",
                                               "GRANT ANY PRIVILEGE",
                                               "GRANT ANY ROLE",
                                               "INSERT ANY TABLE",
                                               "LOCK ANY TABLE",
                                               "MANAGE TABLESPACE",
                                               "RESTRICTED SESSION",
                                               "SELECT ANY DICTIONARY",
                                               "SELECT ANY SEQUENCE",
                                               "SELECT ANY TABLE",
                                               "UNLIMITED TABLESPACE",
                                               "UPDATE ANY TABLE",
                                               "SYSDBA",
                                               "SYSOPER"};
    return p;
}

bool isSystemPrivilege(const std::string& p) {
    for (const auto& s : systemPrivileges())
        if (s == p) return true;
    return false;
}

} // namespace orv::engine
