// Syntax tree of the SQL dialect. Every node keeps the byte offset of its first token so that
// errors found after parsing (name resolution, privileges) still point at the right spot.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv::engine::ast {

struct Select;

// Kinds of schema object a statement names (DROP, ALTER ... COMPILE, ANALYZE, stored code).
enum class ObjectKind {
    None,
    Table,
    Index,
    View,
    Sequence,
    Synonym,
    Procedure,
    Function,
    Package,
    PackageBody,
    Trigger,
    Tablespace,
    Database,
};

enum class ConstraintType { PrimaryKey, Unique, ForeignKey, Check };

enum class PartitionKind { Range, List, Hash };

// What an ALTER statement does; which ones apply depends on the statement.
enum class AlterAction {
    None,
    // ALTER TABLE
    Add,
    AddConstraint,
    Modify,
    DropColumn,
    DropConstraint,
    Rename, // also ALTER INDEX
    AddPartition,
    DropPartition,
    TruncatePartition,
    EnableRowMovement,
    DisableRowMovement,
    EnableConstraint,
    DisableConstraint,
    Move,
    AllocateExtent,   // also ALTER INDEX
    DeallocateUnused, // also ALTER INDEX
    Attributes,       // also ALTER INDEX
    // ALTER INDEX
    Rebuild,
    Coalesce,
    // ALTER VIEW / PROCEDURE / FUNCTION / PACKAGE / TRIGGER
    Compile,
    Enable,
    Disable,
    // ALTER SYSTEM
    KillSession,
    SwitchLogfile,
    // ALTER TABLESPACE / ALTER DATABASE
    AddFile,
    Resize,
    Autoextend,
};

enum class AnalyzeMode { Compute, Estimate, Delete, Validate };

enum class FileKind { Data, Temp };

enum class IndexLocality { None, Local, Global };

enum class SetOp { None, Union, UnionAll, Intersect, Minus };

enum class StmtKind {
    Select,
    Insert,
    Update,
    Delete,
    Merge,
    CreateTable,
    DropTable,
    TruncateTable,
    CreateIndex,
    DropIndex,
    CreateView,
    DropView,
    CreateSequence,
    DropSequence,
    CreateSynonym,
    DropSynonym,
    Comment,
    CreateUser,
    AlterUser,
    DropUser,
    CreateRole,
    DropRole,
    Grant,
    Commit,
    Rollback,
    Savepoint,
    AlterSession,
    SetRole,
    CreateCode,
    DropCode,
    AlterCode,
    Block,
    AlterTable,
    Rename,
    Analyze,
    AlterIndex,
    AlterSystem,
    AlterStorage,
    Ignored,
};


// The words the catalog and the dictionary show for these kinds ("PACKAGE BODY", "P", "RANGE" ...).
const char* sqlName(ObjectKind k);
const char* sqlName(ConstraintType t);
const char* sqlName(PartitionKind k);
const char* sqlName(AnalyzeMode m);
const char* sqlName(FileKind k);
const char* sqlName(IndexLocality l);
const char* sqlName(SetOp op);

// A possibly qualified name; each part is already case-normalised by the lexer.
struct Name {
    std::vector<std::string> parts;
    std::vector<int> offsets;
    int offset() const { return offsets.empty() ? -1 : offsets.front(); }
    const std::string& last() const { return parts.back(); }
};

enum class ExprKind {
    Null,
    Number,
    String,
    Bind,
    Column, // name with 1..3 parts; outerJoin when followed by (+)
    Star,   // * or qualifier.*
    Func,
    Unary,  // op "-" "+" or "NOT"
    Binary, // op: + - * / || = <> < > <= >= AND OR LIKE NOT LIKE
    IsNull, // negated for IS NOT NULL
    Between,
    InList,
    InSelect,
    Exists,
    Subquery,
    Case, // args: [operand?] when/then pairs [else]; hasOperand, hasElse
};

struct Expr {
    ExprKind kind = ExprKind::Null;
    int offset = 0;
    int endOffset = 0; // one past the last byte, for column headings
    std::string text;  // literal text, bind name, function name or operator
    Name name;         // Column / Star qualifier
    bool outerJoin = false;
    bool negated = false;
    bool distinct = false; // COUNT(DISTINCT x)
    bool starArg = false;  // COUNT(*)
    bool hasOperand = false, hasElse = false;
    std::string escape; // LIKE ... ESCAPE
    std::vector<std::unique_ptr<Expr>> args;
    std::shared_ptr<Select> select; // subqueries
};
using ExprPtr = std::unique_ptr<Expr>;

struct SelectItem {
    ExprPtr expr;
    std::string alias;
    bool hasAlias = false;
    int offset = 0;
};

enum class JoinKind { Comma, Inner, Left, Right, Full, Cross };

struct TableRef {
    Name name;                      // when not a subquery
    std::shared_ptr<Select> select; // inline view
    std::string alias;
    int offset = 0;
    JoinKind join = JoinKind::Comma; // how it joins the items before it
    ExprPtr on;
    std::vector<std::string> usingCols;
};

struct OrderItem {
    ExprPtr expr;
    bool desc = false;
    int nulls = 0; // 0 default, 1 first, 2 last
};

struct Select {
    int offset = 0;
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<TableRef> from;
    ExprPtr where;
    ExprPtr startWith, connectBy;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    // set operation chain: this block op next
    SetOp setOp = SetOp::None;
    std::shared_ptr<Select> next;
    std::vector<OrderItem> orderBy; // on the whole chain (kept on the first block)
    // WITH name AS (query), ... before the query (kept on the first block)
    struct Factored {
        std::string name;
        std::vector<std::string> columns;
        std::shared_ptr<Select> select;
        int offset = 0;
    };
    std::vector<Factored> with;
    bool forUpdate = false;
};

struct ColumnDef {
    std::string name;
    int offset = 0;
    std::string type; // NUMBER, VARCHAR2, CHAR, DATE, TIMESTAMP, CLOB, BLOB, RAW, LONG, INTEGER ...
    int typeOffset = 0;
    int length = 0, precision = 0, scale = 0;
    bool hasPrecision = false;
    bool hasScale = false; // NUMBER(...) and INTEGER have a scale; a plain NUMBER has none
    std::string defaultSql;  // Oracle text of the DEFAULT expression, empty when none
    bool hasDefault = false; // ALTER TABLE MODIFY: DEFAULT given (possibly NULL)
    int nullability = 0;     // ALTER TABLE MODIFY: 1 NULL, 2 NOT NULL
    int nullOffset = 0;
    bool notNull = false, primaryKey = false, unique = false;
    std::string pkName, uniqueName, notNullName, checkName, refName;
    // REFERENCES owner.table(col)
    Name refTable;
    std::vector<std::string> refCols;
    std::string checkSql;
};

struct TableConstraint {
    std::string name;
    ConstraintType type = ConstraintType::Check;
    std::vector<std::string> columns;
    Name refTable;
    std::vector<std::string> refCols;
    std::string checkSql;
    int offset = 0;
    bool disabled = false, novalidate = false; // ENABLE|DISABLE [VALIDATE|NOVALIDATE]
};

// Segment attributes of a table, index or partition; unset ones take the defaults.
struct Physical {
    std::optional<long long> pctFree, pctUsed, iniTrans, maxTrans;
    // STORAGE (...), sizes in bytes
    std::optional<long long> initial, next, minExtents, maxExtents, pctIncrease, freelists,
        freelistGroups;
    std::string bufferPool; // KEEP RECYCLE DEFAULT
    std::optional<bool> logging, cache;
    std::string tablespace;
    int tablespaceOffset = 0;
    std::optional<int> compress; // indexes: COMPRESS [n] (0 for NOCOMPRESS)
    bool reverse = false;        // indexes
};

struct PartitionDef {
    PartitionKind kind = PartitionKind::Hash; // as the clause reads
    std::string name; // empty: a system name is chosen
    int offset = 0;
    std::string highValue; // range: the bound list as written; list: the values as written
    std::vector<std::string> bounds; // each value of the bound list as written
    Physical phys;
};

struct Partitioning {
    PartitionKind type = PartitionKind::Range;
    std::vector<std::string> columns;
    std::vector<int> columnOffsets;
    std::vector<PartitionDef> partitions;
};

struct CreateTable {
    Name name;
    std::vector<ColumnDef> columns;
    std::vector<TableConstraint> constraints;
    std::string tablespace;
    std::shared_ptr<Select> asSelect;
    Physical phys;
    bool temporary = false;    // GLOBAL TEMPORARY
    bool preserveRows = false; // ON COMMIT PRESERVE ROWS
    bool organizationIndex = false;
    bool rowMovement = false; // ENABLE ROW MOVEMENT
    std::unique_ptr<Partitioning> partitioning;
};

struct CreateIndex {
    Name name, table;
    bool unique = false, bitmap = false;
    std::vector<std::string> columns;
    std::vector<int> columnOffsets;
    std::vector<bool> descending;
    std::vector<std::string> expressions; // as written where a key is an expression, else empty
    std::string tablespace;
    Physical phys;
    IndexLocality locality = IndexLocality::None;
    int localityOffset = 0;
    std::vector<PartitionDef> localPartitions;  // LOCAL (PARTITION p ..., ...)
    std::shared_ptr<Partitioning> partitioning; // GLOBAL PARTITION BY ...
};

struct CreateView {
    Name name;
    bool orReplace = false, force = false, readOnly = false, checkOption = false;
    std::string constraintName; // WITH ... CONSTRAINT name; system-named when empty
    std::vector<std::string> columns;
    std::shared_ptr<Select> select;
    std::string selectSql; // the query as written, kept as the view's text
};

struct CreateSequence {
    Name name;
    long long increment = 1;
    std::optional<long long> start, minValue, maxValue;
    bool cycle = false;
    long long cache = 20;
    bool order = false;
};

// CREATE [OR REPLACE] PROCEDURE / FUNCTION / PACKAGE [BODY] / TRIGGER. The code itself is kept as
// text; only a trigger's header is taken apart for its metadata.
struct StoredCode {
    ObjectKind type = ObjectKind::Procedure; // PROCEDURE FUNCTION PACKAGE PACKAGE BODY TRIGGER
    Name name;
    bool orReplace = false;
    std::string source; // from the unit keyword to the end, as written
    // triggers
    std::string triggerType; // "BEFORE EACH ROW", "AFTER STATEMENT", "INSTEAD OF", ...
    std::string event;       // "INSERT OR UPDATE"
    std::string baseType;    // TABLE VIEW SCHEMA DATABASE
    Name table;              // when on a table or view
    std::vector<std::string> updateColumns;
    std::string referencing; // "REFERENCING NEW AS NEW OLD AS OLD"
    std::string whenClause;
    std::string description;
    std::string actionType; // PL/SQL or CALL
    std::string body;
    bool enabled = true;
};

struct Insert {
    Name table;
    std::string alias;
    std::vector<std::string> columns;
    std::vector<int> columnOffsets;
    std::vector<ExprPtr> values;
    std::shared_ptr<Select> select;
};

struct Assignment {
    std::string column;
    int offset = 0;
    ExprPtr value;
};

struct Update {
    Name table;
    std::string alias;
    std::vector<Assignment> sets;
    ExprPtr where;
};

struct Delete {
    Name table;
    std::string alias;
    ExprPtr where;
};

// MERGE INTO table USING source ON (cond) WHEN MATCHED THEN UPDATE ... WHEN NOT MATCHED
// THEN INSERT ...
struct Merge {
    Name table;
    std::string alias;
    TableRef source;
    ExprPtr on;
    bool matched = false, notMatched = false;
    std::vector<Assignment> sets;
    ExprPtr updateWhere, deleteWhere;
    std::vector<std::string> columns;
    std::vector<int> columnOffsets;
    std::vector<ExprPtr> values;
    int valuesOffset = 0;
    ExprPtr insertWhere;
};

struct UserSpec {
    std::string name;
    int nameOffset = 0;
    std::optional<std::string> password;
    std::optional<std::string> defaultTs, tempTs, profile;
    int defaultTsOffset = 0, tempTsOffset = 0;
    std::optional<bool> lock;
    bool expire = false;
    bool cascade = false;
    struct Quota {
        long long bytes = -1; // -1: UNLIMITED
        std::string tablespace;
        int offset = 0;
    };
    std::vector<Quota> quotas;
};

struct GrantSpec {
    bool revoke = false;
    std::vector<std::string> privileges; // "CREATE TABLE", "CONNECT", "SELECT" ...
    std::vector<int> privOffsets;
    Name object; // empty for system privileges and roles
    std::vector<std::string> grantees;
    std::vector<int> granteeOffsets;
    bool adminOption = false;
};

// A data or temporary file in ALTER TABLESPACE ... ADD and ALTER DATABASE DATAFILE ...
struct FileSpec {
    std::string name; // as written; empty when named by number
    long long number = 0;
    int offset = 0;
    long long bytes = -1; // SIZE or RESIZE; -1 when not given
    bool reuse = false;
    std::optional<bool> autoextend;
    long long next = -1;    // AUTOEXTEND ON NEXT, -1 when not given
    long long maxSize = -1; // MAXSIZE, -1 for UNLIMITED or not given
};

struct Statement {
    StmtKind kind = StmtKind::Select;
    int offset = 0;
    std::shared_ptr<Select> select;
    std::unique_ptr<Insert> insert;
    std::unique_ptr<Update> update;
    std::unique_ptr<Delete> del;
    std::unique_ptr<Merge> merge;
    std::unique_ptr<CreateTable> createTable;
    std::unique_ptr<CreateIndex> createIndex;
    std::unique_ptr<CreateView> createView;
    std::unique_ptr<CreateSequence> createSequence;
    std::unique_ptr<StoredCode> code;
    ObjectKind objectType = ObjectKind::None;
    AlterAction alterAction = AlterAction::None;
    AnalyzeMode analyzeMode = AnalyzeMode::Compute;
    std::string newName; // RENAME ... TO
    int newNameOffset = 0;
    std::vector<std::string> dropColumns;
    std::vector<int> dropColumnOffsets;
    Name object; // DROP TABLE / TRUNCATE / DROP ROLE target
    bool cascade = false;
    Name synonymFor;
    bool publicSynonym = false, orReplace = false;
    std::unique_ptr<UserSpec> user;
    std::unique_ptr<GrantSpec> grant;
    std::string savepoint;
    // COMMENT ON TABLE object / COLUMN object.column IS 'text'
    bool commentOnColumn = false;
    std::string commentText;
    // ALTER SESSION SET name = value ...
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<int> settingOffsets;
    // ALTER TABLE MOVE / LOGGING / CACHE / ALLOCATE EXTENT ... and TRUNCATE ... REUSE STORAGE
    Physical phys;
    bool reuseStorage = false;
    long long extentBytes = 0; // ALLOCATE EXTENT (SIZE n)
    // ALTER TABLESPACE ... ADD DATAFILE|TEMPFILE, ALTER DATABASE DATAFILE|TEMPFILE ...
    FileKind fileKind = FileKind::Data;
    std::vector<FileSpec> files;
    // ALTER TABLE ADD PARTITION
    std::vector<PartitionDef> partitions;
    // ALTER TABLE ENABLE|DISABLE [VALIDATE|NOVALIDATE] CONSTRAINT newName [EXCEPTIONS INTO t]
    std::optional<bool> validate; // VALIDATE / NOVALIDATE when given
    Name exceptionsInto;
    // ANALYZE ... ESTIMATE STATISTICS SAMPLE n ROWS|PERCENT
    long long sample = 0;
    bool samplePercent = false;
};

} // namespace orv::engine::ast
