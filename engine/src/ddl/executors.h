// The DDL executors by object family and the steps they share. Internal to ddl/: the session
// reaches DDL only through ddl.h.
#pragma once

#include "ddl/ddl.h"
#include "ddl/ddl_common.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv::engine::ddl {

// ---- names, owners, rights (ddl.cpp)
// The id of the object a name denotes in the current schema or the one given, if any.
std::optional<int> namedObject(DdlContext& cx, const ast::Name& n);
// The rights an object's owner compiles its views and checks with.
SessionState definerState(DdlContext& cx, int ownerId, const std::string& owner);
// The object privilege (none when empty) or the ANY privilege a statement on another user's table
// needs: ORA-01031 without them, ORA-00942 when the user cannot even see the table, as for a
// table that does not exist, so that its existence is not disclosed.
void requireTableAccess(DdlContext& cx, const ObjectRow& obj, const char* objectPrivilege,
                        const char* anyPrivilege, int offset);

// ---- tables (table.cpp)
void createTable(DdlContext& cx, const ast::CreateTable& st);
void dropTable(DdlContext& cx, const ast::TableTarget& st, bool truncate);
void dropForeignKeys(DdlContext& cx, const std::vector<std::pair<int, std::string>>& keys);

// ---- ALTER TABLE, RENAME and segment attributes (alter_table.cpp)
void alterTable(DdlContext& cx, const ast::AlterTable& st);
void rename(DdlContext& cx, int ownerId, const ObjectRow& obj, const std::string& newName,
            int offset);
void alterSegment(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj);
// ADD, MODIFY and DROP COLUMN (alter_columns.cpp)
void addColumns(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj);
void modifyColumns(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj);
void dropColumns(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj);

// ---- constraints added, dropped, switched on and off (constraints.cpp)
struct ConInfo {
    int id = 0;
    std::string name, type, cond, owner;
    std::vector<std::string> cols;
    int refCon = 0;
    std::string deleteRule; // R only: NO ACTION, CASCADE, SET NULL
    std::string status = "ENABLED", validated = "VALIDATED";
};
ConInfo constraintInfo(DdlContext& cx, int conId);
void setConstraintState(DdlContext& cx, int conId, const std::string& status,
                        const std::string& validated);
std::string violationCondition(DdlContext& cx, const ConInfo& k, const ObjectRow& obj);
void validateConstraint(DdlContext& cx, const ConInfo& k, const ObjectRow& obj,
                        const ast::Name* exceptions);
void enforceConstraint(DdlContext& cx, const ConInfo& k, const ObjectRow& obj, bool on);
void editTableSql(DdlContext& cx, const std::string& storage,
                  const std::function<std::string(const std::string&)>& edit);
void constraintState(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj);
void addConstraints(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj);
void dropKeyOrNotNull(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj,
                      const ConInfo& k);
// a constraint of any table by id, with its foreign keys when it is a key (DROP COLUMN)
void dropConstraintById(DdlContext& cx, int conId, int offset);
void modifyNullability(DdlContext& cx, const ast::ColumnDef& c, const ObjectRow& obj);

// ---- partitions (partitions.cpp)
int compareBound(DdlContext& cx, const std::string& a, const std::string& b);
int compareBounds(DdlContext& cx, const std::vector<std::string>& a,
                  const std::vector<std::string>& b);
void addPartition(DdlContext& cx, int objId, const std::string& type, size_t keyCount,
                  const ast::PartitionDef& d, int defaultTs, bool adding);
std::string partitionCondition(DdlContext& cx, int objId, int partId);
std::string partitionPosition(DdlContext& cx, int objId);
void writePartitionTriggers(DdlContext& cx, int objId, const std::string& storage,
                            const std::vector<ColumnRow>& columns);
void addIndexPartitions(DdlContext& cx, const ast::CreateIndex& ix, int indexId, int tableId,
                        int ts, const std::vector<std::string>& names);
void followLocalIndexes(DdlContext& cx, int tableId, int droppedPos);
void deletePartitionRows(DdlContext& cx, const ObjectRow& obj, int partId);
// SPLIT, MERGE and RENAME PARTITION (partition_changes.cpp)
void changePartitions(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj,
                      const std::string& partitioning);

// ---- indexes (index.cpp)
void createIndex(DdlContext& cx, const ast::CreateIndex& ix);
void dropIndex(DdlContext& cx, const ast::ObjectTarget& st);
void alterIndex(DdlContext& cx, const ast::AlterIndex& st);
void addIndexRows(DdlContext& cx, int indexId, int ownerId, const std::string& name, int tableId,
                  const std::string& storage, bool unique, bool bitmap, int conId,
                  const std::vector<std::string>& cols, const std::vector<bool>& desc, int ts);

// ---- object and collection types (types.cpp)
void createType(DdlContext& cx, const ast::CreateType& st);
void dropType(DdlContext& cx, const ast::DropType& st);

// ---- materialized views (mview.cpp)
void createMView(DdlContext& cx, const ast::CreateMView& st);
void dropMView(DdlContext& cx, const ast::DropMView& st);
void refreshMView(DdlContext& cx, const ast::RefreshMView& st);

// ---- views and dependencies (view.cpp)
void createView(DdlContext& cx, const ast::CreateView& v);
void dropView(DdlContext& cx, const ast::ObjectTarget& st);
// dependencies: recorded from what a view's query or a unit's text names
void recordDependencies(DdlContext& cx, int objId, const std::vector<ObjectReference>& refs);
void recordCodeDependencies(DdlContext& cx, int objId, int ownerId, const std::string& source);
// views whose query no longer compiles against changed tables become INVALID
void revalidateViews(DdlContext& cx);

// ---- sequences, synonyms, comments (sequence.cpp, synonym.cpp, comment.cpp)
void createSequence(DdlContext& cx, const ast::CreateSequence& q);
void dropSequence(DdlContext& cx, const ast::ObjectTarget& st);
void alterSequence(DdlContext& cx, const ast::AlterSequence& st);
void createSynonym(DdlContext& cx, const ast::CreateSynonym& st);
void dropSynonym(DdlContext& cx, const ast::DropSynonym& st);
void comment(DdlContext& cx, const ast::Comment& st);

// ---- stored code (code.cpp)
void createCode(DdlContext& cx, const ast::StoredCode& c);
void dropCode(DdlContext& cx, const ast::DropCode& st);
void alterCode(DdlContext& cx, const ast::AlterCode& st);
std::pair<int, CodeObject> existingCode(DdlContext& cx, const ast::CodeTarget& st,
                                        const char* verb);
int codeOwner(DdlContext& cx, const ast::Name& n, int code, const std::string& text);

// ---- ANALYZE (analyze.cpp)
void analyze(DdlContext& cx, const ast::Analyze& st);
long long analyzeTable(DdlContext& cx, const ObjectRow& obj, const std::string& mode,
                       long long sample, bool percent, const std::string& now);
void analyzeIndex(DdlContext& cx, int indexId, const std::string& mode, long long sample,
                  bool percent, const std::string& now, bool validate);

// ---- storage (storage.cpp)
void alterStorage(DdlContext& cx, const ast::Statement& st);
void createTablespace(DdlContext& cx, const ast::CreateTablespace& st);
void dropTablespace(DdlContext& cx, const ast::DropTablespace& st);
// redo_logs.cpp
void alterDatabaseLog(DdlContext& cx, const ast::Statement& st);
// A tablespace segments may be created in (ORA-00959, ORA-02195, ORA-30022).
int tablespaceOf(DdlContext& cx, const std::string& name, int offset);
// QUOTA clauses with their tablespaces looked up (ORA-00959, ORA-30041 for temporary ones)
std::vector<std::pair<int, long long>> resolveQuotas(DdlContext& cx,
                                                     const std::vector<ast::UserSpec::Quota>& q);

// ---- users, roles, grants (users.cpp, grant.cpp)
void createUser(DdlContext& cx, const ast::UserSpec& u);
void alterUser(DdlContext& cx, const ast::UserSpec& u);
void dropUser(DdlContext& cx, const ast::UserSpec& u);
void createRole(DdlContext& cx, const ast::UserSpec& u);
void dropRole(DdlContext& cx, const ast::UserSpec& u);
void alterRole(DdlContext& cx, const ast::UserSpec& u);
void grant(DdlContext& cx, const ast::GrantSpec& g);
// directories.cpp
void directory(DdlContext& cx, const ast::Directory& st);

// ---- profiles (profiles.cpp)
void createProfile(DdlContext& cx, const ast::ProfileSpec& p);
void alterProfile(DdlContext& cx, const ast::ProfileSpec& p);
void dropProfile(DdlContext& cx, const ast::ProfileSpec& p);

} // namespace orv::engine::ddl
