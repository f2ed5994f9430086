// Every change DDL makes to the catalog tables, by family. The DDL executors decide what
// changes; the SQL that changes it lives here, next to the tables it writes (schema.cpp).
// Each call runs inside the caller's write transaction.
#pragma once

#include "catalog/catalog.h"
#include "front/ast.h"
#include "plsql/arguments.h"

#include <sqlite3.h>

#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace orv::engine {

// A new row of orv_obj.
struct NewObject {
    NewObject(int id, int ownerId, std::string name, std::string type, int nameSpace = 1)
        : id(id), ownerId(ownerId), name(std::move(name)), type(std::move(type)),
          nameSpace(nameSpace) {}
    int id = -1;
    int ownerId = -1;
    std::string name;
    std::string type; // TABLE INDEX VIEW SEQUENCE SYNONYM PROCEDURE ...
    int nameSpace =
        1; // 1 tables, views, sequences, synonyms, code; 2 bodies; 3 triggers; 4 indexes
    std::string status = "VALID";
    std::string storage; // the SQLite table or index; empty: none
    std::optional<int> ts;
};

// A new row of orv_con with its columns (orv_ccol).
struct NewConstraint {
    int id = 0;
    int ownerId = -1;
    std::string name;
    int objId = 0;
    std::string type; // P U R C, O (read only view), V (check option)
    std::vector<std::string> columns;
    std::optional<int> refCon;
    std::string deleteRule;     // R only
    std::string condition;      // C only
    bool generatedName = false; // SYS_C... given by the engine
};

// What a view's query or a unit's text names, for orv_dep.
struct DependencyRow {
    int refObj = -1; // -1: not an object of the catalog (DUAL, DBMS_OUTPUT)
    std::string owner, name, type;
};

// A trigger's header (orv_trigger).
struct TriggerRow {
    std::string triggerType, event, baseType;
    std::optional<int> tableId;
    std::string updateColumns; // comma separated; empty: none
    std::string referencing;
    std::string when; // empty: none
    bool enabled = true;
    std::string description, actionType, body;
};

// A new tablespace (orv_ts and its attributes in orv_tsattr); sizes in bytes, -1 when not given.
struct NewTablespace {
    std::string name, contents, extentManagement, allocationType, logging, forceLogging, group;
    bool offline = false;
    long long blockSize = 8192, minExtlen = -1, initial = -1, next = -1, minExtents = -1,
              maxExtents = -1, pctIncrease = -1;
};

// The attributes ALTER TABLESPACE changes one at a time.
enum class TablespaceField { Status, Contents, Logging, ForceLogging, ReadOnly };

class CatalogWriter {
public:
    explicit CatalogWriter(sqlite3* db) : db_(db) {}

    // ---- objects (writes_objects.cpp)
    void addObject(const NewObject& o, const std::string& now);
    // every catalog row of an object, its indexes and triggers included
    void forgetObject(int objId);
    // LAST_DDL_TIME, and the status when one is given
    void touchObject(int objId, const std::string& now);
    void setObjectStatus(int objId, const std::string& status);
    void setObjectStatus(int objId, const std::string& status, const std::string& now);
    void renameObject(int objId, const std::string& name);
    void setObjectTablespace(int objId, int ts);
    // the SQLite object holding an index's or table's rows
    void setObjectStorage(int objId, const std::string& storage);
    void setRowMovement(int objId, bool on);
    // the tables have held a NUMBER of more than 15 digits: from now on they sort exactly
    void markLongNumbers(const std::set<int>& objIds);
    // a directory's path (orv_dir); the object row is its own
    void setDirectoryPath(int objId, const std::string& path);
    // comments on a table, view or column (col '' for the object); an empty text removes it
    void setComment(int objId, const std::string& col, const std::string& text);
    void addSynonym(int objId, const std::string& tableOwner, const std::string& tableName);
    void removeSynonymTarget(int objId);
    void addSequence(int objId, long long minValue, long long maxValue, long long increment,
                     bool cycle, bool order, long long cache, long long start);
    void setSequence(int objId, const SequenceRow& q); // all but the next value
    // numbers handed out by NEXTVAL stay handed out: the stored next value only moves on
    void keepSequenceNumber(int objId, long long next, long long increment);
    void addView(int objId, const std::string& text, bool readOnly, const std::string& colNames);
    // a replaced view's rows: its text, columns and constraints
    void clearView(int objId);

    // ---- columns (writes_columns.cpp)
    void addColumns(int objId, const std::vector<ColumnRow>& cols);
    void clearColumns(int objId);
    // a dropped column with its comment and the constraints on it alone
    void dropColumn(int objId, const std::string& name);
    void renumberColumns(int objId);
    void setColumnDefault(int objId, const std::string& name, const std::string& defaultSql);
    // type, length, precision and scale from c
    void setColumnType(int objId, const std::string& name, const ColumnRow& c);
    void setNullable(int objId, const std::string& name, bool nullable);

    // ---- constraints and indexes (writes_constraints.cpp)
    void addConstraint(const NewConstraint& k);
    // ENABLE/DISABLE, VALIDATE/NOVALIDATE; no row means ENABLED VALIDATED
    void setConstraintState(int conId, const std::string& status, const std::string& validated);
    void clearConstraintState(int conId);
    // RELY / NORELY (orv_conrely holds the RELY ones)
    void setConstraintRely(int conId, bool rely);
    void dropConstraint(int conId);
    // the key an index enforces, none when empty
    void setIndexConstraint(int indexId, std::optional<int> conId);
    void addIndex(int indexId, int tableId, bool unique, bool bitmap, std::optional<int> conId,
                  const std::vector<std::string>& cols, const std::vector<bool>& desc);
    // the index's key expressions as written and as SQLite SQL, by position; a plain column
    // has an empty SQL text
    void addIndexExpressions(int indexId,
                             const std::vector<std::pair<std::string, std::string>>& keys);

    // ---- segments and partitions (writes_segments.cpp)
    // the attributes a clause gives, leaving the others; makes the segment row if missing
    void storeSegment(int objId, const ast::Physical& p,
                      const std::vector<std::pair<std::string, std::string>>& extra = {});
    // a moved or rebuilt segment has no space allocated by hand left over
    void clearExtraSpace(int objId);
    void addPartitionKeyColumn(int objId, int pos, const std::string& name);
    // high: the bound as written; none for a HASH partition
    void addPartition(int partId, int objId, int pos, const std::string& name,
                      const std::optional<std::string>& high, int ts);
    // the partition and its segment row; the later ones move up
    void dropPartition(int objId, int partId);
    void addIndexPartition(int partId, int indexId, int pos, const std::string& name,
                           const std::optional<std::string>& high, int ts);
    // a LOCAL index partition at a dropped table partition's position; the later ones move up
    void dropIndexPartitionAt(int indexId, int pos);
    // partitions split, merged and renamed: rows dropped by id, then every partition of the
    // object put at its place in the order given (positions 1, 2, ...)
    void dropIndexPartition(int partId);
    void renamePartition(int partId, const std::string& name);
    void orderPartitions(const std::vector<int>& ids);
    void orderIndexPartitions(const std::vector<int>& ids);
    // a new segment's attributes as another one's (statistics and space left out)
    void copySegmentAttributes(int fromId, int toId);
    // keyCols: a GLOBAL index's own partitioning key (a LOCAL one follows its table's)
    void addPartitionedIndex(int indexId, const std::string& locality, const std::string& type,
                             std::optional<int> defaultTs, const std::vector<std::string>& keyCols);
    // optimizer statistics (ANALYZE); clear* forgets them (DELETE STATISTICS)
    struct TableStats {
        long long rows = 0, blocks = 0, emptyBlocks = 0, avgSpace = 0, avgRowLen = 0, sample = 0;
    };
    void setTableStats(int segId, const TableStats& s, const std::string& now);
    void setRowCount(int segId, long long rows);
    void clearTableStats(int objId); // with its partitions' and its columns'
    struct ColumnStats {
        std::string column;
        long long distinct = 0, nulls = 0, sample = 0, avgLen = 0;
        std::optional<std::string> low, high; // internal bytes
    };
    void setColumnStats(int objId, const std::vector<ColumnStats>& cols, const std::string& now);
    struct IndexStats {
        long long rows = 0, distinctKeys = 0, leafBlocks = 0, blevel = 0, avgLeafPerKey = 0,
                  avgDataPerKey = 0, clustering = 0, sample = 0;
    };
    void setIndexStats(int indexId, const IndexStats& s, const std::string& now);
    void clearIndexStats(int indexId);

    // ---- materialized views (writes_mviews.cpp)
    struct NewMView {
        int objId = 0, tableId = 0;
        std::string query, buildMode, refreshMethod, refreshMode;
        bool rewrite = false;
        std::optional<std::string> lastRefresh; // none: BUILD DEFERRED, never refreshed
    };
    void addMView(const NewMView& m);
    void removeMView(int objId);
    void setMViewRefreshed(int objId, const std::string& now, const std::string& type);

    // ---- object and collection types (writes_types.cpp)
    struct TypePart {
        std::string name, type, typeOwner; // typeOwner empty: a built-in type
        std::optional<long long> length, precision, scale;
    };
    // typecode OBJECT (attributes) or COLLECTION (collType TABLE or VARYING ARRAY, element)
    void addType(int objId, const std::string& typecode, const std::string& collType,
                 std::optional<long long> upperBound, const TypePart& element,
                 const std::vector<TypePart>& attributes);
    void clearType(int objId);

    // ---- stored code and dependencies (writes_code.cpp)
    // the source lines, arguments and trigger header of a unit being replaced
    void clearCode(int objId);
    // the errors of a unit's last compile (none: the rows go)
    void setErrors(int objId, const std::vector<std::tuple<int, int, std::string>>& errors);
    void addSource(int objId, const std::string& source);
    void addArguments(int objId, const std::vector<CodeArgument>& args);
    void addTrigger(int objId, const TriggerRow& t);
    void setTriggerEnabled(int objId, bool enabled);
    // a package's body follows its specification
    void setBodyStatus(int ownerId, const std::string& package, const std::string& status);
    void setBodyStatus(int ownerId, const std::string& package, const std::string& status,
                       const std::string& now);
    void replaceDependencies(int objId, const std::vector<DependencyRow>& refs);
    // everything that uses the object, directly or not, becomes INVALID
    void invalidateDependants(int objId);

    // ---- users, roles and privileges (writes_security.cpp)
    struct NewUser {
        int id = -1;
        std::string name, passwordHash;
        int defaultTs = 0, tempTs = 0;
        std::string status;
        bool locked = false, expired = false;
    };
    void addUser(const NewUser& u, const std::string& now);
    void setPassword(int userId, const std::string& hash, const std::string& now);
    void setLocked(int userId, bool locked, const std::string& now);
    void setDefaultTablespace(int userId, int ts);
    void setTemporaryTablespace(int userId, int ts);
    // an account that expires keeps the date it first expired
    void setAccountStatus(int userId, const std::string& status, bool expired,
                          const std::string& now);
    // no password and EXPIRED & LOCKED since its creation: nobody logs on until an
    // administrator gives the account a password
    void disableLogon(const std::string& userName);
    // the user's grants and quotas go with it
    void dropUser(int userId);
    // a role, granted to its creator WITH ADMIN OPTION
    void addRole(int roleId, const std::string& name, const std::optional<std::string>& hash,
                 int creatorId, const std::string& now);
    // the role, its grants and every grant of it
    void dropRole(int roleId, const std::string& name);
    void grantSystem(int granteeId, const std::string& privOrRole, bool role, bool admin);
    void grantObject(int objId, int granteeId, const std::string& privilege, int grantorId,
                     bool grantable);
    // false when there was no such grant
    bool revokeSystem(int granteeId, const std::string& privOrRole);
    bool revokeObject(int objId, int granteeId, const std::string& privilege);
    // column grants (INSERT, UPDATE, REFERENCES on named columns)
    void grantColumn(int objId, const std::string& column, int granteeId,
                     const std::string& privilege, int grantorId, bool grantable);
    int revokeColumns(int objId, int granteeId, const std::string& privilege);

    // ---- profiles and account state (writes_profiles.cpp)
    // every resource of a new profile says DEFAULT until a limit is given
    void addProfile(const std::string& name);
    void setProfileLimit(const std::string& profile, const std::string& resource,
                         const std::string& text, std::optional<double> amount);
    void dropProfile(const std::string& name); // its users go to DEFAULT
    void setUserProfile(int userId, const std::string& profile);
    // the old hash joins the history PASSWORD_REUSE_TIME/MAX read
    void rememberPassword(int userId, const std::string& hash, const std::string& now);
    void setFailedLogons(int userId, int count);
    // status with the dates it shows (LOCK_DATE, EXPIRY_DATE); NULL clears a date
    void setAccount(int userId, const std::string& status, const std::optional<std::string>& lockDate,
                    const std::optional<std::string>& expiryDate);
    // how default roles are chosen (1 ALL, 0 NONE, 2 named, 3 ALL EXCEPT) and which ones are
    void setDefaultRoles(int userId, int mode, const std::vector<std::string>& flagged);
    void setRolePassword(int roleId, const std::optional<std::string>& hash);

    // ---- tablespaces (writes_storage.cpp)
    int addTablespace(const NewTablespace& t); // the new TS#
    void setTablespace(int ts, TablespaceField field, const std::string& value);
    void renameTablespace(int ts, const std::string& name);
    // the tablespace with its files, attributes and quotas; its users move to the defaults
    void dropTablespace(int ts, int defaultTs, int defaultTempTs);

private:
    sqlite3* db_;
};

} // namespace orv::engine
