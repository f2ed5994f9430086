// The engine's own catalog, kept in the database file next to the user data.
//
// Tables (all prefixed orv_ so that they never clash with user tables, which are stored as
// T<obj#>):
//   orv_db        key/value facts about the database (format, version, name, created)
//   orv_ts        tablespaces
//   orv_user      users (type# 1) and roles (type# 0); PUBLIC is user# 1
//   orv_sysauth   system privileges and roles granted to users and roles
//   orv_obj       schema objects (tables now; views, sequences, code later)
//   orv_col       columns of tables
//   orv_con       constraints, orv_ccol their columns
//   orv_objauth   object privileges
//   orv_param     initialisation parameters shown by V$PARAMETER
//   orv_ind       indexes (also the ones behind primary and unique keys), orv_icol their columns
//   orv_view      the text of views
//   orv_comment   comments on tables, views and columns (col '' for the object itself)
//   orv_seq       sequences and their next value
//   orv_source    source lines of stored code, orv_trigger the parts of a trigger's header
#pragma once

#include "orv/engine/engine.h"
#include "runtime/values.h"

#include <sqlite3.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orv::engine {

constexpr int kSysId = 0;
constexpr int kPublicId = 1;
constexpr int kSystemId = 5;

// Thin RAII statement wrapper over the catalog connection.
class Stmt {
public:
    Stmt(sqlite3* db, const std::string& sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt& bind(int i, long long v);
    Stmt& bind(int i, const std::string& v);
    Stmt& bindNull(int i);
    // NULL when there is no value
    Stmt& bindOrNull(int i, const std::optional<std::string>& v);
    Stmt& bindOrNull(int i, const std::optional<long long>& v);
    bool step(); // true when a row is available
    void run() { step(); }
    long long integer(int col) const;
    std::string text(int col) const;
    bool isNull(int col) const;
    sqlite3_stmt* handle() const { return st_; }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

// Maps a failing SQLite call to an Oracle error. Never lets SQLite's own text through.
[[noreturn]] void throwSqlite(sqlite3* db, int rc, int offset = -1);
void exec(sqlite3* db, const std::string& sql);

struct UserRow {
    int id = -1;
    std::string name;
    int type = 1;
    std::string passwordHash;
    int defaultTs = 0, tempTs = 0;
    std::string status;
    std::string profile;
    int failedLogons = 0;                             // since the last good logon
    std::string lockDate, expiryDate, passwordTime; // storage dates, empty when NULL
};

struct ColumnRow {
    int colNo = 0;
    std::string name;
    std::string type; // NUMBER VARCHAR2 CHAR DATE TIMESTAMP CLOB BLOB RAW LONG FLOAT ...
    int length = 0, precision = 0, scale = 0;
    bool hasPrecision = false;
    bool hasScale = false; // a NUMBER whose scale is given (NUMBER(*,0), INTEGER) keeps it
    bool nullable = true;
    std::string defaultSql;
};

struct ObjectRow {
    int id = -1;
    int ownerId = -1;
    std::string owner;
    std::string name;
    std::string type;
    std::string storage; // SQLite table name
    std::vector<ColumnRow> columns;
};

struct CodeUnitRow {
    int id = -1;
    std::string owner, name, type, status, source;
};

struct TableTrigger {
    CodeUnitRow unit;
    std::string timing;       // BEFORE, AFTER, INSTEAD OF
    bool row = false;         // FOR EACH ROW
    std::string event;        // INSERT OR UPDATE ...
    std::vector<std::string> updateColumns;
    std::string newName = "NEW", oldName = "OLD";
    std::string when;
    bool enabled = true;
    std::string body;
};

struct ConstraintRow {
    int id = 0;
    std::string owner, name, type; // P U R C
    int objId = 0;
    std::vector<std::string> columns;
};

// The system privileges GRANT knows, SYSDBA and SYSOPER included.
struct SystemPrivilege {
    int number; // SYSTEM_PRIVILEGE_MAP.PRIVILEGE (negative) or TABLE_PRIVILEGE_MAP's
    const char* name;
};
const std::vector<SystemPrivilege>& systemPrivilegeMap();
const std::vector<SystemPrivilege>& tablePrivilegeMap();
const std::vector<std::string>& systemPrivileges();
// What the predefined roles of a new database hold (DBA's roles WITH ADMIN OPTION come apart).
struct RoleGrant {
    const char* role;
    std::string privilege;
    bool isRole;
};
const std::vector<RoleGrant>& predefinedRoleGrants();
bool isSystemPrivilege(const std::string& p);

std::string hashPassword(const std::string& password);
bool verifyPassword(const std::string& password, const std::string& stored);

class TempTables;

// A sequence's settings and the next number it hands out (orv_seq).
struct SequenceRow {
    long long minValue = 0, maxValue = 0, increment = 1, cache = 20, nextValue = 1;
    bool cycle = false, order = false;
};

class Catalog {
public:
    explicit Catalog(sqlite3* db) : db_(db) {}

    // Builds a new database's catalog with SYS and SYSTEM holding the given password.
    void create(const std::string& password, const std::string& version, const std::string& dbName);
    bool isDatabase(); // the file holds this engine's catalog
    // Adds catalog tables that databases made by earlier versions lack.
    void upgrade();

    std::string fact(const std::string& key);
    // Whether the table has held a NUMBER of more than 15 digits (orv_numlong)
    bool holdsLongNumbers(int objId);

    std::optional<UserRow> findUser(const std::string& name); // users and roles
    std::optional<UserRow> userById(int id);
    int nextUserId();
    std::optional<int> tablespaceId(const std::string& name);
    std::string tablespaceName(int id);

    // Every system privilege and role held directly or through roles, for one user.
    std::set<std::string> privilegesOf(int userId);
    // the columns a privilege (INSERT, UPDATE, REFERENCES) is granted on to any of the ids
    std::set<std::string> columnPrivileges(int objId, const std::set<int>& grantees,
                                           const std::string& privilege);
    bool hasColumnPrivileges(int objId, const std::set<int>& grantees);
    std::set<int> enabledIds(int userId); // user, PUBLIC and roles reachable from it
    // A session's grantee ids: the user, PUBLIC, the roles it enabled (its default roles when
    // `roles` is empty) and every role those hold.
    std::set<int> sessionIds(int userId, const std::optional<std::set<int>>& roles);
    // The system privileges and roles granted to any of the ids.
    std::set<std::string> privilegesHeldBy(const std::set<int>& ids);
    // Definer's rights (views, stored code): what was granted to the owner itself or to PUBLIC;
    // roles do not count there.
    std::set<int> definerIds(int userId) const { return {userId, kPublicId}; }
    std::set<std::string> definerPrivileges(int userId) {
        return privilegesHeldBy(definerIds(userId));
    }
    bool holdsDirect(int granteeId, const std::string& privOrRole);

    std::optional<ObjectRow> findObject(int ownerId, const std::string& name);
    // id of an index of that owner and name
    std::optional<int> findIndex(int ownerId, const std::string& name);
    std::string viewText(int objId);
    std::optional<ObjectRow> findSequence(int ownerId, const std::string& name);
    std::optional<SequenceRow> sequence(int objId);
    std::optional<ObjectRow> objectByStorage(const std::string& storage);
    std::vector<ConstraintRow> constraintsOf(int objId);
    int nextObjectId();
    int nextConstraintId();

    // Object privileges of one set of grantees on an object.
    std::set<std::string> objectPrivileges(int objId, const std::set<int>& grantees);

    // A stored unit by owner, name and namespace (1 procedures, functions and packages, 2
    // package bodies, 3 triggers), with its source joined (reads_code.cpp).
    std::optional<CodeUnitRow> codeUnit(int ownerId, const std::string& name, int ns);
    // The triggers on a table or view, in the order they were created.
    std::vector<TableTrigger> triggersOn(int tableId);
    // Whether any trigger is defined on the table (cheap; asked for every DML statement).
    bool hasTriggers(int tableId);

    sqlite3* db() const { return db_; }

    // this session's copies of global temporary tables (null: the rows stay in T<id>)
    TempTables* temp = nullptr;

private:
    void upgradeTables();
    void upgradeIndexes();
    sqlite3* db_;
};

} // namespace orv::engine
