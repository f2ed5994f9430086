// Name resolution and SQLite SQL generation for queries and DML.
#pragma once

#include "catalog/catalog.h"
#include "front/ast.h"
#include "runtime/decimal.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orv::engine {

struct Builtin;

// The value domain of an expression, as far as it is known when compiling.
enum class VType {
    Unknown, Null, Number, Text, Char, Date, Timestamp, Clob, Blob, RowId,
    IntervalYM, IntervalDS, TimestampTz
};

struct OutColumn {
    Column meta;
    VType vt = VType::Unknown;
};

// What the compiler needs to know about the session it compiles for.
struct SessionState {
    Catalog* catalog = nullptr;
    int userId = 0; // the logged-on user (SYS for SYSDBA)
    std::string user;
    int schemaId = 0; // current schema
    std::string schema;
    bool sysdba = false;
    std::set<std::string> privileges; // system privileges and role names
    std::set<int> ids;                // user, PUBLIC and enabled roles
    int viewDepth = 0;                // views being expanded, nested
    std::vector<int> viewChain;       // their object ids, against circular definitions
    bool has(const std::string& p) const { return sysdba || privileges.count(p) > 0; }
    // set by the cursor while it compiles: the user tables a statement reads are collected,
    // and those another transaction has marks on are read through their consistent form
    std::set<int>* tablesRead = nullptr;
    const std::set<int>* consistentFor = nullptr;
    std::function<std::string(int objId, const std::string& storage)> consistentSource;
    // a stored function SQL may call, by its name's parts: the key the call passes to
    // ora_plsql(), or nothing (the session's stored code answers)
    std::function<std::optional<std::string>(const std::vector<std::string>&)> storedFunction;
};

// What a compiled statement does, for the cursor and EXPLAIN PLAN.
enum class CompiledKind { Query, Insert, Update, Delete, Merge };

// The rows an INSERT or UPDATE step writes, as a query, to tell after a failure which foreign
// key they broke: the values of `columns`, after the rowid of the row changed when `rowid`.
struct RowsProbe {
    std::string sql;
    std::vector<std::string> columns;
    bool rowid = false;
};

// One INTO clause of INSERT ALL | FIRST.
struct IntoTarget {
    int objId = -1;
    std::string storage;              // quoted
    std::vector<std::string> columns; // those its values are for: the listed ones, then defaults
    int whenColumn = -1;              // the source column saying whether it takes the row
    int firstValue = 0;               // the source column of its first value
};

struct Compiled {
    CompiledKind kind = CompiledKind::Query;
    std::string sql;
    std::vector<OutColumn> columns;
    // DML: the table the rows live in (a view's base table), to map constraint failures
    int targetObjId = -1;
    std::string targetStorage; // its SQLite name, quoted
    // MERGE: what `sql` does, and the statements run after it, in order, as part of the same
    // statement
    struct Step {
        CompiledKind kind = CompiledKind::Update;
        std::string sql;
        RowsProbe rows; // INSERT and UPDATE steps
    };
    CompiledKind firstStep = CompiledKind::Query;
    RowsProbe firstRows; // MERGE: the rows its first step writes
    std::vector<Step> then;
    // INSERT ALL | FIRST: `sql` reads the source once; per source row it gives whether each INTO
    // clause takes the row and the values each one inserts
    std::vector<IntoTarget> intos;
    // INSERT, UPDATE, DELETE on a table: the same work as a query of its rows, for when
    // triggers must see each row: the new values (INSERT), the rowid and the new values of the
    // columns set (UPDATE), the rowid (DELETE); rowColumns names the values' columns
    std::string rowsSql;
    std::vector<std::string> rowColumns;
    // DML on a view that an INSTEAD OF trigger takes: nothing is written here, rowsSql gives
    // per row the view's columns (oldColumns, UPDATE and DELETE) followed by the new values
    bool insteadOf = false;
    std::vector<std::string> oldColumns;
};

enum class TableAccess { Select, Insert, Update, Delete, Alter, Drop };

// An object a statement names, for the dependencies of views and stored code.
struct ObjectReference {
    int objId = -1; // -1 for the dictionary's views
    std::string owner, name, type;
};

// SYS.VIEW$: the text of views, which a DBA may edit in place (then ALTER VIEW ... COMPILE)
constexpr int kViewTextObjId = 62;

struct ResolvedTable {
    bool dictionary = false;
    bool isView = false; // storage is the view's query; its columns are c1..cn
    int objId = -1;
    int ownerId = -1;
    std::string owner, name, storage; // storage: SQLite table name, or a parenthesised SELECT
    std::vector<ColumnRow> columns;   // for tables
    const struct DictView* view = nullptr;
    // a table's own SQLite table; storage differs for a temporary table (the session's rows)
    std::string mainStorage;
};

class Compiler {
public:
    Compiler(SessionState& session, const std::string& text) : s_(session), text_(text) {}

    Compiled select(const ast::Select& sel);
    Compiled insert(const ast::Insert& ins);
    Compiled update(const ast::Update& upd);
    Compiled remove(const ast::Delete& del);
    Compiled merge(const ast::Merge& m);
    // A DEFAULT or CHECK expression of a table's column (no binds, no subqueries).
    std::string columnExpression(const ast::Expr& e, const ResolvedTable* table, VType* type);

    ResolvedTable resolveTable(const ast::Name& name, TableAccess access);

    // Bind names in order of first appearance; "?N" in the SQL is binds()[N-1].
    const std::vector<std::string>& binds() const { return binds_; }
    // NEXTVAL writes: the statement must run inside a write transaction
    bool usesSequences() const { return usesSequences_; }
    // tables whose numbers the statement sorts or takes MIN/MAX of in their plain storage form,
    // as none of them has held a long number: the statement is compiled again once one has
    const std::set<int>& plainNumberTables() const { return plainNumberTables_; }
    // the tables, views and sequences named, each once
    const std::vector<ObjectReference>& references() const { return references_; }
    // INVALID views that compiled without errors here: using them makes them VALID again
    const std::vector<int>& revalidated() const { return revalidated_; }

    static VType typeOf(const std::string& oracleType);
    static Column columnMeta(const ColumnRow& c);
    // Wraps an expression of type `from` so that it stores correctly in column c.
    std::string convertForColumn(const std::string& sql, VType from, const ColumnRow& c,
                                 const std::string& qualifiedName, int offset);

private:
    struct Scope;
    struct Source;
    struct ColInfo;
    struct Updatable;
    struct Block;
    // views nested deeper than this give ORA-01731 as if circular: the SQL of the deepest one
    // is nested this many times within the statement's
    static constexpr int kMaxViewDepth = 64;
    // DML through a view: resolveTable hands the view back instead of refusing it
    bool viewDml_ = false;
    ResolvedTable resolveDmlTarget(const ast::Name& name, TableAccess access);
    Updatable updatable(const ResolvedTable& view, const std::string& alias, TableAccess access,
                        int offset);
    Compiled insertRows(const ast::Insert& ins, const ResolvedTable& t,
                        const std::vector<const ColumnRow*>& target);
    // the columns an INSERT names (all when none), checked against the table and its grants
    std::vector<const ColumnRow*> insertColumns(const ast::Insert& ins, const ResolvedTable& t);
    // the columns an INSERT writes (those named, then those that take their DEFAULT) as the
    // SQLite column list, and the defaults' values
    std::string insertColumnList(const ResolvedTable& t,
                                 const std::vector<const ColumnRow*>& target,
                                 std::vector<std::string>& names,
                                 std::vector<std::string>& defaultValues);
    // INSERT ALL | FIRST (multi_insert.cpp)
    Compiled multiInsertStatement(const ast::Insert& ins);
    Compiled insertThroughView(const ast::Insert& ins, const ResolvedTable& view);
    Compiled updateThroughView(const ast::Update& upd, const ResolvedTable& view);
    Compiled deleteThroughView(const ast::Delete& del, const ResolvedTable& view);
    // a view with an enabled INSTEAD OF trigger for the event (instead_of.cpp)
    bool insteadOfFires(int viewId, const char* event);
    Compiled rowsOfView(CompiledKind kind, const ResolvedTable& view, const std::string& alias,
                        const std::vector<ast::Assignment>* sets, const ast::Expr* where);
    Updatable dmlTarget(const ResolvedTable& t, const std::string& alias, TableAccess access,
                        int offset);
    static std::vector<const ColumnRow*> insertTargets(const Updatable& u,
                                                       const std::vector<std::string>& names,
                                                       const std::vector<int>& offsets,
                                                       int allOffset);
    SessionState& s_;
    const std::string& text_;
    std::vector<std::string> binds_;
    std::set<int> plainNumberTables_;
    std::map<int, bool> longNumberTables_; // tables looked up: whether they held long numbers
    int aliasCounter_ = 0;
    bool usesSequences_ = false;
    // sequences whose NEXTVAL this statement already draws: later references in the row reuse it
    std::set<int> drawnSequences_;
    std::vector<ObjectReference> references_;
    std::vector<int> revalidated_;
    // tables written through column grants only: the columns the statement may name
    std::map<int, std::set<std::string>> columnGrants_;
    // the right a FROM source is read with: UPDATE and DELETE read their target's columns
    // without SELECT on it, as 10g does while SQL92_SECURITY is FALSE
    TableAccess sourceAccess_ = TableAccess::Select;
    void addReference(int objId, const std::string& owner, const std::string& name,
                      const std::string& type);
    // factored subqueries (WITH) visible where a query is being compiled, innermost last
    std::vector<const ast::Select::Factored*> factored_;
    std::set<const ast::Select::Factored*> expanding_;
    // GROUP BY of the block being compiled (kept for its subqueries, which may read its grouped
    // values): the grouping expressions' SQL and, in one member of ROLLUP, CUBE or GROUPING SETS,
    // those outside the member's set, which read as NULL where `active`
    struct Grouping {
        const ast::Select* sel = nullptr;
        Scope* sc = nullptr;
        const std::vector<size_t>* set = nullptr; // a member's set; null for a plain GROUP BY
        std::vector<std::string> sql;             // filled when first needed
        std::vector<bool> nulled;
        int groupId = 0;     // GROUP_ID(): how many members before this one had the same set
        bool active = false; // compiling the select list, HAVING or sort keys
        int suspended = 0;   // inside an aggregate's arguments, which read the rows themselves
        std::vector<const ast::Expr*> hidden; // sort keys a member selects after its columns
        std::vector<int> hiddenGrouping;      // per hidden key: GROUPING() of that position, or -1
        std::vector<VType> hiddenTypes;       // per hidden key, once compiled
    };
    Grouping* grouping_ = nullptr;
    void groupingSql(Grouping& g);
    std::string nullGrouped(std::string sql) const;
    std::string groupingCall(const ast::Expr& e, Scope& sc, VType& t);
    std::string groupingSetsBlock(const ast::Select& sel, Scope* parent,
                                  std::vector<OutColumn>* out, std::vector<std::string>* headings,
                                  bool withOrder);
    // max(avg(x)) ... GROUP BY: the inner aggregates per group, the outer ones over those
    std::map<const ast::Expr*, std::pair<std::string, VType>> replaced_;
    bool nestedAggregates(Block& b);
    std::string nestedAggregateBlock(Block& b);
    // agg(x) KEEP (DENSE_RANK FIRST|LAST ORDER BY ...)
    std::string keepCall(const ast::Expr& e, const Builtin& row, Scope& sc, VType& t);
    // CONNECT BY: LEVEL of the block being compiled, and how PRIOR rewrites its operand
    std::string levelSql_, priorFrom_, priorTo_;
    // CONNECT_BY_ISLEAF and CONNECT_BY_ISCYCLE of the block, when it names them
    std::string leafSql_, cycleSql_;
    std::string sequence(const ast::Expr& e, VType& t);

    // name resolution (resolve.cpp)
    SessionState definerState(int ownerId, const std::string& owner) const;
    void enterView(int objId, int offset) const;
    void checkTableAccess(const ObjectRow& obj, TableAccess access, int offset);
    ResolvedTable resolveSynonym(int synonymId, int offset, TableAccess access);
    void expandView(ResolvedTable& r, const ObjectRow& obj, int offset);
    // views read by the statement, as WITH clauses in the order they depend on each other
    std::vector<std::pair<std::string, std::string>> views_;
    std::string hoistView(int objId, const std::string& sql);
    void adoptViews(const Compiler& inner);
    std::string withClause() const;
    Compiled withViews(Compiled c) const;
    Compiled selectBody(const ast::Select& sel);
    void addSource(Scope& sc, const ast::TableRef& ref, Scope* parent);
    // TABLE (collection) and TABLE (DBMS_XPLAN.DISPLAY ...) (select_collection.cpp)
    void collectionSource(Source& src, const ast::TableRef& ref);
    void planDisplaySource(Source& src, const ast::Expr& call);
    void multisetSource(Source& src, const ast::TableRef& ref, const ast::Expr& cast,
                        const std::string& owner, const std::string& typeName);
    std::string column(const ast::Expr& e, Scope& sc, VType& t, Column* meta);
    std::string heading(const ast::Expr& e) const;
    std::string bind(const std::string& name);

    // expressions (expr.cpp, builtins.cpp)
    std::string expr(const ast::Expr& e, Scope& sc, VType& t);
    std::string exprNode(const ast::Expr& e, Scope& sc, VType& t);
    std::string literalNumber(const ast::Expr& e, VType& t);
    static std::string numberSql(const Decimal& v);
    std::string unary(const ast::Expr& e, Scope& sc, VType& t);
    std::string binary(const ast::Expr& e, Scope& sc, VType& t);
    std::string arithmetic(const std::string& op, std::string l, VType a, std::string r, VType b,
                           int offset, VType& t);
    std::string arithmeticChain(const ast::Expr& e, Scope& sc, VType& t, bool additive);
    std::string comparison(const ast::Expr& e, Scope& sc, VType& t);
    std::string between(const ast::Expr& e, Scope& sc, VType& t);
    bool narrowNumber(const ast::Expr& x, Scope& sc);
    std::string numberOrder(const std::string& op, const std::string& l, const ast::Expr& le,
                            const std::string& r, const ast::Expr& re, Scope& sc);
    // sort keys and MIN/MAX of numbers (number_order.cpp)
    bool plainSortable(const ast::Expr* x, const std::string& sql, Scope& sc);
    std::string sortKey(const ast::Expr* x, const std::string& sql, VType vt, Scope& sc);
    std::string positionKey(Block& b, int k);
    bool tableHoldsLongNumbers(int objId);
    std::string rowSql(const ast::Expr& row, Scope& sc);
    std::string quantified(const ast::Expr& e, Scope& sc, VType& t);
    std::string inList(const ast::Expr& e, Scope& sc, VType& t);
    std::string caseExpr(const ast::Expr& e, Scope& sc, VType& t);
    struct CallArgs;
    std::string func(const ast::Expr& e, Scope& sc, VType& t);
    std::string storedCall(const ast::Expr& e, Scope& sc, VType& t);
    std::string aggregateCall(const ast::Expr& e, const Builtin& row, CallArgs& a,
                              VType& t, Scope* sc = nullptr);
    std::string decodeCall(CallArgs& a, VType& t);
    // an aggregate's call with its arguments compiled (also under OVER)
    std::string aggregateOf(const ast::Expr& e, const Builtin& row, Scope& sc, VType& t);
    // name (...) OVER (...) (analytic.cpp)
    std::string analyticCall(const ast::Expr& e, Scope& sc, VType& t);
    std::string windowSql(const ast::Window& w, Scope& sc, bool frameAllowed);
    std::string castCall(const ast::Expr& e, Scope& sc, VType& t);
    std::string extractCall(const ast::Expr& e, Scope& sc, VType& t);
    std::string userEnvCall(const ast::Expr& e, VType& t);
    // datetime and interval rules (datetime.cpp)
    std::string datetimeArithmetic(const std::string& op, const std::string& l, VType a,
                                   const std::string& r, VType b, int offset, VType& t);
    // comparisons of intervals and of values with a time zone: false when neither is one
    bool datetimeComparison(std::string& l, VType a, std::string& r, VType b, int offset);
    std::string intervalLiteral(const ast::Expr& e, VType& t);
    std::string timestampLiteral(const ast::Expr& e, VType& t);
    // the leading and fractional precision of an interval expression
    std::pair<int, int> intervalPrecision(const ast::Expr& e, Scope& sc);
    std::string intervalText(const ast::Expr& e, const std::string& sql, Scope& sc);

    // queries (select*.cpp)
    std::string compileSelect(const ast::Select& sel, Scope* parent, std::vector<OutColumn>* out);
    std::string compileCompound(const ast::Select& sel, Scope* parent,
                                std::vector<OutColumn>* out);
    static std::string compoundSql(const std::vector<std::string>& parts,
                                   const std::vector<std::string>& ops);
    std::string compileBlock(const ast::Select& sel, Scope* parent, std::vector<OutColumn>* out,
                             std::vector<std::string>* headings, bool withOrder);
    void hierarchy(Block& b);
    void joinForHierarchy(Block& b);
    void splitWhere(Block& b);
    void selectList(Block& b);
    std::string ansiFrom(Block& b);
    std::string usingCondition(Scope& sc, size_t i);
    std::string joinedColumn(Scope& sc, const std::string& name, VType& t, Column* meta);
    std::string commaFrom(Block& b);
    void numberRowsFirst(Block& b);
    std::string groupingSql(Block& b);
    // ORA-00937/ORA-00979: what a grouped block shows must be grouped or aggregated
    void checkGrouping(Block& b);
    // ORA-01791: a DISTINCT block sorts only by what it selects
    void checkDistinctOrder(Block& b);
    void checkGrouped(const ast::Expr& e, Block& b, const std::vector<std::string>& grouped,
                      int code, const char* text);
    std::string orderSql(Block& b);
    static int aggregateOffset(const ast::Expr& e);
    int sourceOfOuterColumn(const ast::Expr& col, Scope& sc);
    // "source AS alias ON on" for the right side of a LEFT JOIN
    static std::string outerJoinItem(const Source& src, const std::string& on);

    // DML (dml.cpp, view_dml.cpp)
    static Compiled dmlResult(CompiledKind kind, const ResolvedTable& t);
    static ast::TableRef targetRef(const ast::Name& table, const std::string& alias);
    Compiled insertStatement(const ast::Insert& ins);
    Compiled updateStatement(const ast::Update& upd);
    Compiled deleteStatement(const ast::Delete& del);
    std::string dmlWhere(const ast::Expr* where, Scope& sc, const std::string& storage);
    Compiled mergeStatement(const ast::Merge& m);
};

std::string quoteIdent(const std::string& s);
std::string quoteLiteral(const std::string& s);

} // namespace orv::engine
