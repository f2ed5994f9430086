// Syntax tree of the SQL dialect. Every node keeps the byte offset of its first token so that
// errors found after parsing (name resolution, privileges) still point at the right spot.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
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

// What deleting a parent row does to the rows of a foreign key that refer to it.
enum class DeleteRule { NoAction, Cascade, SetNull };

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
    SplitPartition,
    MergePartitions,
    RenamePartition,
    DropKey, // DROP PRIMARY KEY | UNIQUE (cols)
    EnableRowMovement,
    DisableRowMovement,
    EnableConstraint,
    DisableConstraint,
    ModifyConstraint, // MODIFY CONSTRAINT c state: enable, validate and rely below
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
    FlushSharedPool,
    FlushBufferCache,
    // ALTER TABLESPACE / ALTER DATABASE
    AddFile,
    Resize,
    Autoextend,
    // ALTER TABLESPACE (also Coalesce and Rename)
    Online,
    Offline,
    ReadOnly,
    ReadWrite,
    MakePermanent,
    MakeTemporary,
    Logging,
    Nologging,
    ForceLogging,
    NoForceLogging,
};

enum class AnalyzeMode { Compute, Estimate, Delete, Validate };

enum class FileKind { Data, Temp };

enum class TablespaceContents { Permanent, Temporary, Undo };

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
    AlterSequence,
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
    ExplainPlan,
    LockTable,
    CreateProfile,
    AlterProfile,
    DropProfile,
    AlterRole,
    CreateTablespace,
    DropTablespace,
    AlterDatabaseLog,
    Directory,
    CreateMView,
    DropMView,
    RefreshMView,
    CreateType,
    DropType,
};

// The words the catalog and the dictionary show for these kinds ("PACKAGE BODY", "P", "RANGE" ...).
const char* sqlName(ObjectKind k);
const char* sqlName(ConstraintType t);
const char* sqlName(DeleteRule r); // as ALL_CONSTRAINTS.DELETE_RULE shows it
const char* sqlName(PartitionKind k);
const char* sqlName(AnalyzeMode m);
const char* sqlName(FileKind k);
const char* sqlName(TablespaceContents c);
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
    Row,  // (a, b, ...): the left side or an element of IN
    Quantified, // args[0] op ANY|ALL (select | args[1..]); text op, all for ALL
};

struct Window;
struct Keep;

struct Expr {
    Expr() = default;
    Expr(Expr&&) = default;
    Expr& operator=(Expr&&) = default;
    // Frees the subtree without recursion: a chain of 100,000 operators is one branch that deep.
    ~Expr();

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
    bool all = false; // Quantified: ALL rather than ANY/SOME
    std::string escape; // LIKE ... ESCAPE
    std::vector<std::unique_ptr<Expr>> args;
    std::shared_ptr<Select> select; // subqueries
    std::shared_ptr<Window> over;   // an analytic call's OVER (...)
    std::shared_ptr<Keep> keep;     // an aggregate's KEEP (DENSE_RANK FIRST|LAST ORDER BY ...)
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
    std::shared_ptr<Expr> collection; // TABLE (expr): the rows of a collection
    std::string alias;
    int offset = 0;
    JoinKind join = JoinKind::Comma; // how it joins the items before it
    ExprPtr on;
    std::vector<std::string> usingCols;
    bool natural = false; // NATURAL JOIN: USING the columns both sides have
};

struct OrderItem {
    ExprPtr expr;
    bool desc = false;
    int nulls = 0; // 0 default, 1 first, 2 last
};

// One end of an analytic window frame.
struct FrameBound {
    enum class Kind { UnboundedPreceding, Preceding, CurrentRow, Following, UnboundedFollowing };
    Kind kind = Kind::CurrentRow;
    ExprPtr value; // n PRECEDING / n FOLLOWING
};

// OVER ([PARTITION BY ...] [ORDER BY ... [ROWS|RANGE frame]])
struct Window {
    int offset = 0;
    std::vector<ExprPtr> partitionBy;
    std::vector<OrderItem> orderBy;
    bool hasFrame = false;
    bool rows = false; // ROWS, else RANGE
    FrameBound start, end;
    bool between = false; // BETWEEN start AND end; else start alone (end CURRENT ROW)
};

// agg(x) KEEP (DENSE_RANK FIRST|LAST ORDER BY ...)
struct Keep {
    bool last = false;
    std::vector<OrderItem> orderBy;
};

struct Select {
    Select() = default;
    Select(Select&&) = default;
    Select& operator=(Select&&) = default;
    // Frees a long UNION chain without recursion.
    ~Select();

    int offset = 0;
    bool distinct = false;
    std::vector<SelectItem> items;
    std::vector<TableRef> from;
    ExprPtr where;
    ExprPtr startWith, connectBy;
    std::vector<ExprPtr> groupBy; // every grouping expression once, in order of appearance
    // ROLLUP, CUBE, GROUPING SETS: the grouping sets as positions in groupBy; empty for a
    // plain GROUP BY
    std::vector<std::vector<size_t>> groupingSets;
    bool nocycle = false;       // CONNECT BY NOCYCLE
    bool orderSiblings = false; // ORDER SIBLINGS BY: orderBy sorts the children of each row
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
    int forUpdateWait = -1; // FOR UPDATE: -1 waits, 0 NOWAIT, n WAIT n (seconds)
};

struct ColumnDef {
    std::string name;
    int offset = 0;
    std::string type; // NUMBER, VARCHAR2, CHAR, DATE, TIMESTAMP, CLOB, BLOB, RAW, LONG, INTEGER ...
    int typeOffset = 0;
    int length = 0, precision = 0, scale = 0;
    bool hasPrecision = false;
    bool hasScale = false;   // NUMBER(...) and INTEGER have a scale; a plain NUMBER has none
    std::string defaultSql;  // Oracle text of the DEFAULT expression, empty when none
    bool hasDefault = false; // ALTER TABLE MODIFY: DEFAULT given (possibly NULL)
    int nullability = 0;     // ALTER TABLE MODIFY: 1 NULL, 2 NOT NULL
    int nullOffset = 0;
    bool notNull = false, primaryKey = false, unique = false;
    std::string pkName, uniqueName, notNullName, checkName, refName;
    // REFERENCES owner.table(col)
    Name refTable;
    std::vector<std::string> refCols;
    DeleteRule deleteRule = DeleteRule::NoAction;
    std::string checkSql;
};

struct TableConstraint {
    std::string name;
    ConstraintType type = ConstraintType::Check;
    std::vector<std::string> columns;
    Name refTable;
    std::vector<std::string> refCols;
    DeleteRule deleteRule = DeleteRule::NoAction;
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
    std::string name;                         // empty: a system name is chosen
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
    static constexpr StmtKind kind = StmtKind::CreateTable;
    int offset = 0; // the statement's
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
    static constexpr StmtKind kind = StmtKind::CreateIndex;
    Name name, table;
    bool unique = false, bitmap = false;
    std::vector<std::string> columns;
    std::vector<int> columnOffsets;
    std::vector<bool> descending;
    std::vector<std::string> expressions; // as written where a key is an expression, else empty
    std::string tablespace;
    Physical phys;
    bool computeStatistics = false;
    IndexLocality locality = IndexLocality::None;
    int localityOffset = 0;
    std::vector<PartitionDef> localPartitions;  // LOCAL (PARTITION p ..., ...)
    std::shared_ptr<Partitioning> partitioning; // GLOBAL PARTITION BY ...
};

struct CreateView {
    static constexpr StmtKind kind = StmtKind::CreateView;
    Name name;
    bool orReplace = false, force = false, readOnly = false, checkOption = false;
    std::string constraintName; // WITH ... CONSTRAINT name; system-named when empty
    std::vector<std::string> columns;
    std::shared_ptr<Select> select;
    std::string selectSql; // the query as written, kept as the view's text
};

struct CreateSequence {
    static constexpr StmtKind kind = StmtKind::CreateSequence;
    Name name;
    long long increment = 1;
    std::optional<long long> start, minValue, maxValue;
    bool cycle = false;
    long long cache = 20;
    bool order = false;
};

// The options of CREATE and ALTER SEQUENCE as written; unset ones were not named.
struct SequenceOptions {
    std::optional<long long> increment, start, minValue, maxValue, cache; // cache 0: NOCACHE
    bool noMinValue = false, noMaxValue = false;                        // reset to the default
    std::optional<bool> cycle, order;
    int startOffset = -1; // START WITH, which ALTER refuses
    int count = 0;        // options read
};

// ALTER SEQUENCE: only what the statement names changes.
struct AlterSequence : SequenceOptions {
    static constexpr StmtKind kind = StmtKind::AlterSequence;
    Name name;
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

// INSERT ALL | FIRST: which INTO clauses a row of the source goes to.
enum class MultiInsert { None, All, First };

struct Insert {
    static constexpr StmtKind kind = StmtKind::Insert;
    Name table;
    std::string alias;
    std::vector<std::string> columns;
    std::vector<int> columnOffsets;
    std::vector<ExprPtr> values; // empty in an INTO clause of INSERT ALL: the source's columns
    std::shared_ptr<Select> select;
    // INSERT ALL | FIRST: the INTO clauses (each an Insert without a query) and the query
    // they read (select); a clause under WHEN cond THEN has it in `when`, ELSE ones `otherwise`
    MultiInsert multi = MultiInsert::None;
    bool conditional = false;
    std::vector<Insert> intos;
    std::shared_ptr<Expr> when; // shared by the clauses of one WHEN
    bool otherwise = false;
};

struct Assignment {
    std::string column;
    int offset = 0;
    ExprPtr value;
    // SET (a, b) = (query): value is the query, of which this column takes position rowColumn
    // of rowWidth
    int rowColumn = -1, rowWidth = 0;
};

struct Update {
    static constexpr StmtKind kind = StmtKind::Update;
    Name table;
    std::string alias;
    std::vector<Assignment> sets;
    ExprPtr where;
};

struct Delete {
    static constexpr StmtKind kind = StmtKind::Delete;
    Name table;
    std::string alias;
    ExprPtr where;
};

// MERGE INTO table USING source ON (cond) WHEN MATCHED THEN UPDATE ... WHEN NOT MATCHED
// THEN INSERT ...
struct Merge {
    static constexpr StmtKind kind = StmtKind::Merge;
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
    // DEFAULT ROLE role { , role } | ALL [EXCEPT role { , role }] | NONE
    struct DefaultRoles {
        enum class Which { Named, All, None } which = Which::Named;
        std::vector<std::string> roles; // ALL: the roles excepted
        std::vector<int> offsets;
    };
    std::optional<DefaultRoles> defaultRoles;
    bool notIdentified = false; // ALTER ROLE ... NOT IDENTIFIED
};

// CREATE | ALTER PROFILE name LIMIT { resource value }, DROP PROFILE name [CASCADE]
struct ProfileSpec {
    std::string name;
    int nameOffset = 0;
    struct Limit {
        std::string resource; // as written, upper case
        int offset = 0;
        std::string value;   // UNLIMITED, DEFAULT, NULL or a function name; empty for a number
        double amount = 0;   // the number (an expression such as 1/24 evaluated)
        std::string unit;    // K or M after a number (PRIVATE_SGA)
        int valueOffset = 0;
    };
    std::vector<Limit> limits;
    bool cascade = false;
};

struct GrantSpec {
    bool revoke = false;
    std::vector<std::string> privileges; // "CREATE TABLE", "CONNECT", "SELECT" ...
    std::vector<int> privOffsets;
    Name object; // empty for system privileges and roles
    bool directory = false; // ON DIRECTORY name
    std::vector<std::string> grantees;
    std::vector<int> granteeOffsets;
    bool adminOption = false;
    std::vector<std::vector<std::string>> columns; // per privilege: its column list, if any
    std::vector<int> columnOffsets;                // per privilege: its first column
    bool cascadeConstraints = false;               // REVOKE REFERENCES ... CASCADE CONSTRAINTS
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

// ------------------------------------------------------------------ statements
// One struct per kind of statement; Statement holds exactly one of them, in this order.

struct Query { // SELECT ... (a query chain with its WITH and ORDER BY)
    static constexpr StmtKind kind = StmtKind::Select;
    std::shared_ptr<Select> select;
};

struct ObjectTarget { // DROP INDEX / VIEW / SEQUENCE
    Name object;
};

// DROP TABLE object [CASCADE CONSTRAINTS], TRUNCATE TABLE object [REUSE STORAGE]
struct TableTarget {
    Name object;
    bool cascade = false;
    bool reuseStorage = false;
};
struct DropTable : TableTarget {
    static constexpr StmtKind kind = StmtKind::DropTable;
};
struct TruncateTable : TableTarget {
    static constexpr StmtKind kind = StmtKind::TruncateTable;
};

struct DropIndex : ObjectTarget {
    static constexpr StmtKind kind = StmtKind::DropIndex;
};
struct DropView : ObjectTarget {
    static constexpr StmtKind kind = StmtKind::DropView;
};
struct DropSequence : ObjectTarget {
    static constexpr StmtKind kind = StmtKind::DropSequence;
};

struct CreateSynonym { // CREATE [OR REPLACE] [PUBLIC] SYNONYM object FOR synonymFor
    static constexpr StmtKind kind = StmtKind::CreateSynonym;
    Name object;
    Name synonymFor;
    bool publicSynonym = false, orReplace = false;
};

struct DropSynonym {
    static constexpr StmtKind kind = StmtKind::DropSynonym;
    Name object;
    bool publicSynonym = false;
};

struct Comment { // COMMENT ON TABLE object / COLUMN object.column IS 'text'
    static constexpr StmtKind kind = StmtKind::Comment;
    Name object;
    bool commentOnColumn = false;
    std::string commentText;
};

struct CreateUser : UserSpec {
    static constexpr StmtKind kind = StmtKind::CreateUser;
};
struct AlterUser : UserSpec {
    static constexpr StmtKind kind = StmtKind::AlterUser;
};
struct DropUser : UserSpec {
    static constexpr StmtKind kind = StmtKind::DropUser;
};
struct CreateRole : UserSpec {
    static constexpr StmtKind kind = StmtKind::CreateRole;
};
struct DropRole : UserSpec {
    static constexpr StmtKind kind = StmtKind::DropRole;
};
struct Grant : GrantSpec { // GRANT and REVOKE
    static constexpr StmtKind kind = StmtKind::Grant;
};

struct Commit {
    static constexpr StmtKind kind = StmtKind::Commit;
};
struct Rollback { // [TO [SAVEPOINT] savepoint]
    static constexpr StmtKind kind = StmtKind::Rollback;
    std::string savepoint;
};
struct Savepoint {
    static constexpr StmtKind kind = StmtKind::Savepoint;
    std::string savepoint;
};

struct AlterSession { // ALTER SESSION SET name = value ...
    static constexpr StmtKind kind = StmtKind::AlterSession;
    std::vector<std::pair<std::string, std::string>> settings;
    std::vector<int> settingOffsets;
};

// SET ROLE role [IDENTIFIED BY password] { , ... } | ALL [EXCEPT role { , role }] | NONE
struct SetRole {
    static constexpr StmtKind kind = StmtKind::SetRole;
    enum class Which { Named, All, None } which = Which::Named;
    std::vector<std::pair<std::string, std::string>> roles; // (role, password or empty)
    std::vector<int> roleOffsets;                           // ALL: the roles excepted
};

struct CreateCode : StoredCode {
    static constexpr StmtKind kind = StmtKind::CreateCode;
};

// The stored unit (or view) a DROP or ALTER ... COMPILE names.
struct CodeTarget {
    ObjectKind objectType = ObjectKind::None;
    Name object;
};
struct DropCode : CodeTarget {
    static constexpr StmtKind kind = StmtKind::DropCode;
};
enum class CompilePart { All, Specification, Body }; // ALTER PACKAGE ... COMPILE [BODY|...]

struct AlterCode : CodeTarget { // Compile, or Enable / Disable for a trigger
    static constexpr StmtKind kind = StmtKind::AlterCode;
    AlterAction alterAction = AlterAction::Compile;
    CompilePart part = CompilePart::All;
};

struct Block { // anonymous PL/SQL block, run from its text
    static constexpr StmtKind kind = StmtKind::Block;
    std::string text; // set for CALL: the block it runs instead of the statement's text
};

// What happens to a key's index when the key is dropped or disabled: the index the key created
// goes and one it adopted stays, unless KEEP INDEX or DROP INDEX says otherwise.
enum class KeyIndex { AsCreated, Keep, Drop };

struct AlterTable {
    static constexpr StmtKind kind = StmtKind::AlterTable;
    Name object;
    AlterAction alterAction = AlterAction::None;
    std::string newName; // RENAME TO, and the constraint or partition an action names
    int newNameOffset = 0;
    std::vector<ColumnDef> columns;           // ADD, MODIFY
    std::vector<TableConstraint> constraints; // ADD CONSTRAINT
    std::vector<std::string> dropColumns;     // DROP COLUMN
    std::vector<int> dropColumnOffsets;
    Physical phys;                        // MOVE, ATTRIBUTES
    long long extentBytes = 0;            // ALLOCATE EXTENT (SIZE n), DEALLOCATE ... KEEP
    std::vector<PartitionDef> partitions; // ADD PARTITION
    std::optional<bool> validate;         // ENABLE|DISABLE [VALIDATE|NOVALIDATE]
    std::optional<bool> enable, rely;     // MODIFY CONSTRAINT c [ENABLE|DISABLE] [RELY|NORELY]
    Name exceptionsInto;                  // ENABLE CONSTRAINT c EXCEPTIONS INTO t
    bool cascade = false; // DROP / DISABLE CONSTRAINT ... CASCADE, DROP COLUMN CASCADE CONSTRAINTS
    KeyIndex keyIndex = KeyIndex::AsCreated; // DROP / DISABLE ... KEEP | DROP INDEX
    // DROP PRIMARY KEY (no columns) or DROP UNIQUE (columns)
    ConstraintType dropKeyType = ConstraintType::PrimaryKey;
    std::vector<std::string> keyColumns;
    // SPLIT PARTITION p, MERGE PARTITIONS a, b, RENAME PARTITION a: the partitions named; the
    // resulting ones (INTO ...) are in partitions, RENAME's new name in newName
    std::vector<std::string> partitionNames;
    std::vector<int> partitionOffsets;
    std::vector<std::string> splitValues; // SPLIT ... AT (bounds) | VALUES (values), as written
    bool splitAt = true;
    int splitOffset = 0;
};

struct Rename { // RENAME object TO newName
    static constexpr StmtKind kind = StmtKind::Rename;
    Name object;
    std::string newName;
    int newNameOffset = 0;
};

struct Analyze { // ANALYZE TABLE|INDEX object mode [SAMPLE n ROWS|PERCENT]
    static constexpr StmtKind kind = StmtKind::Analyze;
    ObjectKind objectType = ObjectKind::Table;
    Name object;
    AnalyzeMode analyzeMode = AnalyzeMode::Compute;
    bool cascade = false; // VALIDATE STRUCTURE CASCADE
    long long sample = 0;
    bool samplePercent = false;
};

struct AlterIndex {
    static constexpr StmtKind kind = StmtKind::AlterIndex;
    Name object;
    AlterAction alterAction = AlterAction::None;
    std::string newName; // RENAME TO
    int newNameOffset = 0;
    Physical phys;
    bool computeStatistics = false; // REBUILD ... COMPUTE STATISTICS
    long long extentBytes = 0;
};

struct AlterSystem { // KILL SESSION 'sid,serial' | SWITCH LOGFILE | FLUSH ...
    static constexpr StmtKind kind = StmtKind::AlterSystem;
    AlterAction alterAction = AlterAction::None;
    std::string sessionId;
    int sessionIdOffset = 0;
};

// ALTER TABLESPACE ts ADD DATAFILE|TEMPFILE ... | ONLINE | OFFLINE | READ ONLY | ... ,
// ALTER DATABASE DATAFILE|TEMPFILE f RESIZE|AUTOEXTEND
struct AlterStorage {
    static constexpr StmtKind kind = StmtKind::AlterStorage;
    ObjectKind objectType = ObjectKind::Tablespace; // or Database
    Name object;                                    // the tablespace
    AlterAction alterAction = AlterAction::None;    // AddFile, Resize, Autoextend, Online ...
    FileKind fileKind = FileKind::Data;
    std::vector<FileSpec> files;
    std::string newName; // RENAME TO
    int newNameOffset = 0;
};

// ALTER DATABASE ADD LOGFILE [GROUP n] file | (file, ...) SIZE n [REUSE]
//              | ADD LOGFILE MEMBER file [REUSE] {, file [REUSE]} TO GROUP n
//              | DROP LOGFILE GROUP n | DROP LOGFILE MEMBER file
//              | ARCHIVELOG | NOARCHIVELOG
//              | BACKUP CONTROLFILE TO ( TRACE [RESETLOGS | NORESETLOGS] | file [REUSE] )
enum class LogAction { AddGroup, AddMember, DropGroup, DropMember, ArchiveLog, NoArchiveLog,
                       BackupToTrace, BackupToFile };
enum class ResetLogs { Both, Resetlogs, Noresetlogs };
struct AlterDatabaseLog {
    static constexpr StmtKind kind = StmtKind::AlterDatabaseLog;
    LogAction action = LogAction::AddGroup;
    long long group = 0; // 0: none given
    int groupOffset = 0;
    std::vector<std::string> files;
    std::vector<int> fileOffsets;
    long long bytes = 0; // SIZE; 0: none given
    bool reuse = false;
    ResetLogs resetLogs = ResetLogs::Both;
};

// CREATE MATERIALIZED VIEW name [BUILD IMMEDIATE|DEFERRED] [REFRESH ... | NEVER REFRESH]
// [ENABLE|DISABLE QUERY REWRITE] AS query: a container table of the same name holds its rows.
enum class MViewRefresh { Force, Complete, Fast, Never };
struct CreateMView {
    static constexpr StmtKind kind = StmtKind::CreateMView;
    Name name;
    bool deferred = false;
    MViewRefresh refresh = MViewRefresh::Force;
    bool onCommit = false;
    int refreshOffset = -1; // FAST or ON COMMIT, which are refused
    bool rewrite = false;
    std::shared_ptr<Select> select;
    std::string selectSql; // the query as written
};
struct DropMView : ObjectTarget {
    static constexpr StmtKind kind = StmtKind::DropMView;
};
// DBMS_MVIEW.REFRESH of one materialized view (no SQL statement reads as this)
struct RefreshMView {
    static constexpr StmtKind kind = StmtKind::RefreshMView;
    std::string owner, name; // owner empty: the session's schema
    MViewRefresh method = MViewRefresh::Force;
};

// CREATE [OR REPLACE] TYPE name AS OBJECT (attributes) | AS TABLE OF type | AS VARRAY(n) OF type
enum class TypeForm { Object, Table, Varray };
struct CreateType {
    static constexpr StmtKind kind = StmtKind::CreateType;
    Name name;
    bool orReplace = false;
    TypeForm form = TypeForm::Object;
    std::vector<ColumnDef> attributes; // an object's; name and type
    ColumnDef element;                 // a collection's
    long long limit = 0;               // VARRAY(n)
    std::string source;                // from TYPE on, as written
};
struct DropType {
    static constexpr StmtKind kind = StmtKind::DropType;
    Name name;
    bool force = false;
};

struct Ignored { // accepted and ignored (SET TRANSACTION ...)
    static constexpr StmtKind kind = StmtKind::Ignored;
};

struct Statement;

// EXPLAIN PLAN [SET STATEMENT_ID = 'id'] [INTO [owner.]table] FOR statement
struct ExplainPlan {
    static constexpr StmtKind kind = StmtKind::ExplainPlan;
    std::string statementId;
    std::string owner; // empty: the current schema
    std::string table = "PLAN_TABLE";
    int tableOffset = 0;                  // the INTO table, or EXPLAIN when none is named
    int forOffset = 0;                    // where the explained statement starts
    std::shared_ptr<Statement> statement; // a SELECT, INSERT, UPDATE or DELETE
};

// LOCK TABLE name [, name] IN mode MODE [NOWAIT | WAIT n]
enum class TableLockMode { RowShare = 2, RowExclusive = 3, Share = 4, ShareRowExclusive = 5, Exclusive = 6 };
struct LockTable {
    static constexpr StmtKind kind = StmtKind::LockTable;
    std::vector<Name> tables;
    TableLockMode mode = TableLockMode::Exclusive;
    int wait = -1; // -1 waits, 0 NOWAIT, n seconds
};

struct CreateProfile : ProfileSpec {
    static constexpr StmtKind kind = StmtKind::CreateProfile;
};
struct AlterProfile : ProfileSpec {
    static constexpr StmtKind kind = StmtKind::AlterProfile;
};
struct DropProfile : ProfileSpec {
    static constexpr StmtKind kind = StmtKind::DropProfile;
};
struct AlterRole : UserSpec { // [NOT] IDENTIFIED [BY password]
    static constexpr StmtKind kind = StmtKind::AlterRole;
};

// CREATE [TEMPORARY | UNDO] TABLESPACE ts DATAFILE|TEMPFILE file {, file} [options]
struct CreateTablespace {
    static constexpr StmtKind kind = StmtKind::CreateTablespace;
    Name object;
    TablespaceContents contents = TablespaceContents::Permanent;
    FileKind fileKind = FileKind::Data;
    std::vector<FileSpec> files;
    std::optional<long long> minimumExtent, blockSize;
    std::optional<bool> logging;
    bool forceLogging = false;
    bool offline = false;
    std::optional<Physical> defaultStorage; // DEFAULT [COMPRESS|NOCOMPRESS] STORAGE (...)
    std::optional<bool> local;              // EXTENT MANAGEMENT LOCAL | DICTIONARY
    std::optional<long long> uniformSize;   // UNIFORM [SIZE n]; 1 MB when no size is given
    std::string group;                      // TABLESPACE GROUP of a temporary tablespace
};

// DROP TABLESPACE ts [INCLUDING CONTENTS [AND DATAFILES]] [CASCADE CONSTRAINTS]
struct DropTablespace {
    static constexpr StmtKind kind = StmtKind::DropTablespace;
    Name object;
    bool includingContents = false;
    bool andDatafiles = false;
    bool cascadeConstraints = false;
};

// CREATE [OR REPLACE] DIRECTORY name AS 'path', DROP DIRECTORY name
struct Directory {
    static constexpr StmtKind kind = StmtKind::Directory;
    bool drop = false, orReplace = false;
    std::string name;
    int nameOffset = 0;
    std::string path;
};

using StatementNode =
    std::variant<Query, Insert, Update, Delete, Merge, CreateTable, DropTable, TruncateTable,
                 CreateIndex, DropIndex, CreateView, DropView, CreateSequence, DropSequence,
                 AlterSequence,
                 CreateSynonym, DropSynonym, Comment, CreateUser, AlterUser, DropUser, CreateRole,
                 DropRole, Grant, Commit, Rollback, Savepoint, AlterSession, SetRole, CreateCode,
                 DropCode, AlterCode, Block, AlterTable, Rename, Analyze, AlterIndex, AlterSystem,
                 AlterStorage, Ignored, ExplainPlan, LockTable, CreateProfile, AlterProfile,
                 DropProfile, AlterRole, CreateTablespace, DropTablespace, AlterDatabaseLog,
                 Directory, CreateMView, DropMView, RefreshMView, CreateType, DropType>;

struct Statement {
    int offset = 0; // the first token
    StatementNode node;

    StmtKind kind() const { return StmtKind(node.index()); }
    template <class T> bool is() const { return std::holds_alternative<T>(node); }
    template <class T> const T& as() const { return std::get<T>(node); }
    template <class T> T& as() { return std::get<T>(node); }
};

namespace detail {
template <size_t... I> constexpr bool kindsInOrder(std::index_sequence<I...>) {
    return ((std::variant_alternative_t<I, StatementNode>::kind == StmtKind(I)) && ...);
}
} // namespace detail
static_assert(detail::kindsInOrder(std::make_index_sequence<std::variant_size_v<StatementNode>>()),
              "StatementNode lists the statement structs in StmtKind order");

} // namespace orv::engine::ast
