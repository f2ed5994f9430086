// The recursive-descent parser shared by the parse_*.cpp files, one file per grammar area:
//   parser.cpp          token helpers, statement dispatch (statement, CREATE, ALTER)
//   parse_expr.cpp      conditions, expressions, datatypes
//   parse_select.cpp    queries: WITH, set operators, blocks, FROM, ORDER BY
//   parse_dml.cpp       INSERT, UPDATE, DELETE, MERGE
//   parse_table.cpp     CREATE / ALTER / TRUNCATE TABLE, physical attributes, partitions
//   parse_objects.cpp   indexes, views, sequences, synonyms, comments, stored code, DROP, RENAME
//   parse_security.cpp  users, roles, grants
//   parse_control.cpp   transaction and session control, ALTER SYSTEM, storage, ANALYZE, EXPLAIN
// Each parse function starts with the forms it reads; they fail with the Oracle error and the
// offset of the token where the text stops making sense.
#pragma once

#include "front/ast.h"
#include "front/keywords.h"
#include "front/lexer.h"

#include "orv/engine/engine.h"

#include <optional>
#include <string>
#include <vector>

namespace orv::engine::front {

using namespace ast;

class Parser {
public:
    explicit Parser(const std::string& sql) : sql_(sql), toks_((checkUtf8(sql), tokenize(sql))) {}

    ast::Statement statement();
    ExprPtr lone() {
        auto e = expr();
        if (!atEnd()) fail(933, "SQL command not properly ended");
        return e;
    }

    // CREATE ... JAVA whose text the lexer could not read (braces): refused by name
    static void refuseJavaSource(const std::string& sql, int readUpTo);

private:
    const std::string& sql_;
    std::vector<Token> toks_;
    size_t pos_ = 0;
    int depth_ = 0;
    bool checkNames_ = true; // off for PL/SQL text, whose own compiler judges its names
    bool untypedColumns_ = false; // CREATE TABLE's column list: names alone before AS query

    // Nesting (parentheses, subqueries, CASE, NOT, signs) deeper than any real statement would
    // exhaust the stack of the recursive descent; chains of operators are read in loops and do
    // not count. Each level of parentheses takes two units; the limit keeps the deepest parse
    // well inside a 512 KB thread stack.
    static constexpr int kMaxDepth = 200;
    struct Depth {
        Parser& p;
        explicit Depth(Parser& parser) : p(parser) {
            if (++p.depth_ > kMaxDepth)
                throw OraError(3001, "unimplemented feature", p.cur().offset);
        }
        ~Depth() { --p.depth_; }
    };

    // ------------------------------------------------------------- tokens (parser.cpp)
    const Token& cur() const { return toks_[pos_]; }
    const Token& peek(size_t k = 1) const { return toks_[std::min(pos_ + k, toks_.size() - 1)]; }
    bool atEnd() const { return cur().kind == Tok::End; }
    [[noreturn]] void fail(int code, const std::string& text) const {
        throw OraError(code, text, cur().offset);
    }
    // Oracle's names are at most 30 bytes (ORA-00972), bind names too
    void advance() {
        if (atEnd()) return;
        const Token& t = cur();
        if (checkNames_ && (t.kind == Tok::Ident || t.kind == Tok::Bind) && t.text.size() > 30)
            throw OraError(972, "identifier is too long", t.offset);
        ++pos_;
    }
    int prevEnd() const {
        if (pos_ == 0) return 0;
        return toks_[pos_ - 1].offset + toks_[pos_ - 1].length;
    }
    // keywords: the lexer tags unquoted words only, so a quoted name never matches one
    bool is(Kw k) const { return cur().kw == k; }
    bool isAt(size_t k, Kw w) const { return peek(k).kw == w; }
    bool accept(Kw k) {
        if (!is(k)) return false;
        advance();
        return true;
    }
    void expect(Kw k, int code, const char* text) {
        if (!accept(k)) fail(code, text);
    }
    bool isOp(const char* o) const { return cur().kind == Tok::Op && cur().text == o; }
    bool acceptOp(const char* o) {
        if (!isOp(o)) return false;
        advance();
        return true;
    }
    void expectOp(const char* o);
    // A name usable as an identifier (reserved words allowed only when quoted).
    bool isIdent() const { return cur().kind == Tok::Ident && !isReserved(cur().kw); }
    std::string ident(int code = 904, const char* text = "invalid identifier");
    Name name(int code, const char* text);
    void finish();
    // The text of the tokens from offset b to the last one read, as written.
    std::string textFrom(int b) const { return sql_.substr(size_t(b), size_t(prevEnd() - b)); }

    // ------------------------------------------------------------- dispatch (parser.cpp)
    ast::Statement createStatement(int start);
    ast::Statement alterStatement(int start);

    // ------------------------------------------------------------- parse_expr.cpp
    ExprPtr expr() { return orExpr(); }
    void charSetUsing(Expr& e);
    // WHERE, HAVING, ON, START WITH, CONNECT BY, WHEN: SQL has no boolean values, so the
    // expression must be a condition (ORA-00920 at the token where an operator was due).
    ExprPtr condition();
    ExprPtr orExpr();
    ExprPtr andExpr();
    ExprPtr notExpr();
    ExprPtr comparison();
    ExprPtr additive();
    ExprPtr multiplicative();
    ExprPtr unary();
    ExprPtr primary();
    ExprPtr caseExpr(int off);
    ExprPtr intervalLiteral(int off);
    ExprPtr atTimeZone(ExprPtr e);
    int intervalField();
    ExprPtr functionCall(Name n, int off);
    std::shared_ptr<Window> window();
    FrameBound frameBound();
    OrderItem orderItem();
    ExprPtr make(ExprKind k, int offset) {
        auto e = std::make_unique<Expr>();
        e->kind = k;
        e->offset = offset;
        return e;
    }
    ExprPtr binary(std::string op, ExprPtr l, ExprPtr r) {
        auto e = make(ExprKind::Binary, l->offset);
        e->text = std::move(op);
        e->endOffset = r->endOffset;
        e->args.push_back(std::move(l));
        e->args.push_back(std::move(r));
        return e;
    }
    bool userTypeAhead() const;
    std::string typeName(ColumnDef& c);

    // ------------------------------------------------------------- parse_select.cpp
    bool startsSelect() const;
    std::shared_ptr<Select> query();
    std::shared_ptr<Select> queryChain();
    std::shared_ptr<Select> queryBlock();
    void fromClause(Select& s);
    using GroupingSets = std::vector<std::vector<size_t>>;
    // more grouping sets than this in one block is a statement no one writes by hand
    static constexpr size_t kMaxGroupingSets = 4096;
    void groupByClause(Select& s);
    GroupingSets rollupOrCube(Select& s, std::vector<std::string>& keys);
    std::vector<size_t> groupingGroup(Select& s, std::vector<std::string>& keys, bool empty);
    std::shared_ptr<Keep> keepClause();
    TableRef tableRef();

    // ------------------------------------------------------------- parse_dml.cpp
    ast::Statement insertStatement(int start);
    Insert multiInsert();
    bool insertInto(Insert& in);
    // directories and features outside an embedded engine (parse_install.cpp)
    [[noreturn]] static void unsupportedFeature(const std::string& feature, int offset);
    void refuseCreateFeature();
    void refuseDomainIndex();
    void refuseTableFeature();
    ast::Statement directoryStatement(int start, bool drop, bool orReplace);
    ast::Statement updateStatement(int start);
    ast::Statement deleteStatement(int start);
    ast::Statement mergeStatement(int start);
    ast::Statement callStatement(int start);
    std::vector<Assignment> assignments();

    // ------------------------------------------------------------- parse_table.cpp
    ast::Statement createTable(int start, bool temporary);
    void columnList(CreateTable& ct, bool many);
    TableConstraint tableConstraint(int off);
    DeleteRule onDelete();
    ast::Statement alterTable(int start);
    ast::Statement alterTableConstraintState(int start, AlterTable st);
    ast::Statement alterTableDrop(int start, AlterTable st);
    ast::Statement alterTablePartitions(int start, AlterTable st); // SPLIT, MERGE, RENAME
    void keyIndexClause(AlterTable& st);
    ast::Statement alterTableModify(int start, AlterTable st);
    ast::Statement alterTableModifyConstraint(int start, AlterTable st);
    void addColumns(AlterTable& st, bool parenthesised);
    ast::Statement truncateStatement(int start);
    void physical(ast::Physical& p);
    void storageOptions(ast::Physical& p); // ( ... ) after STORAGE
    long long attributeNumber();
    long long attributeSize();
    long long attributeBounded(long long lo, long long hi, int code, const char* text);
    void skipPhysical() {
        ast::Physical ignored;
        physical(ignored);
    }
    void partitionClause(ast::CreateTable& ct);
    // kind: the table's partitioning; none where the clause itself tells (ALTER TABLE ADD)
    ast::PartitionDef partitionDef(std::optional<PartitionKind> kind);
    long long sizeValue(int code, const char* message); // n [K|M|G|T] in bytes
    long long keepBytes() { return sizeValue(2143, "invalid STORAGE option value"); }
    void allocateExtentOptions(long long& extentBytes);

    // ------------------------------------------------------------- parse_mview.cpp
    ast::Statement createMaterializedView(int start);
    ast::Statement dropMaterializedView(int start);
    // ------------------------------------------------------------- parse_types.cpp
    ast::Statement createType(int start, bool orReplace);
    ast::Statement dropType(int start);
    std::string attributeType(ast::ColumnDef& c);

    // ------------------------------------------------------------- parse_objects.cpp
    ast::Statement createView(int start, bool orReplace, bool force);
    ast::Statement createSynonym(int start, bool orReplace, bool force);
    ast::Statement createSequence(int start);
    ast::Statement alterSequence(int start);
    void sequenceOptions(ast::SequenceOptions& o);
    long long signedInteger();
    // The current token as a whole number that fits in 64 bits; none for anything else.
    std::optional<long long> integerToken() const;
    ast::Statement createIndex(int start, bool unique, bool bitmap);
    ast::Statement storedCode(int start, bool orReplace);
    void triggerHeader(ast::StoredCode& c);
    bool isCodeKind() const {
        return is(Kw::Procedure) || is(Kw::Function) || is(Kw::Package) || is(Kw::Trigger);
    }
    ObjectKind codeKind(); // after isCodeKind()
    Name codeName(ObjectKind k) {
        return k == ObjectKind::Trigger ? name(4070, "invalid trigger name")
                                        : name(900, "invalid SQL statement");
    }
    ast::Statement dropStatement(int start);
    ast::Statement alterIndex(int start);
    ast::Statement alterView(int start);
    ast::Statement alterCode(int start);
    ast::Statement renameStatement(int start);
    ast::Statement commentStatement(int start);

    // ------------------------------------------------------------- parse_security.cpp
    ast::Statement createUser(int start);
    ast::Statement createRole(int start);
    ast::Statement alterUser(int start);
    ast::Statement grantStatement(int start, bool revoke);
    void userClauses(UserSpec& u, bool create);
    ast::Statement profileStatement(int start, StmtKind kind);
    ast::Statement alterRole(int start);
    double limitNumber();
    void defaultRoles(UserSpec& u);
    void setRoleList(SetRole& st);
    std::string password();

    // ------------------------------------------------------------- parse_control.cpp
    ast::Statement commitStatement(int start);
    ast::Statement rollbackStatement(int start);
    ast::Statement savepointStatement(int start);
    ast::Statement lockTableStatement(int start);
    int lockWait(); // [NOWAIT | WAIT n]: -1 none, 0 NOWAIT, n
    ast::Statement setStatement(int start);
    ast::Statement alterSession(int start);
    ast::Statement alterSystem(int start);
    ast::Statement alterTablespace(int start);
    ast::Statement createTablespace(int start, ast::TablespaceContents contents);
    ast::Statement dropTablespace(int start);
    ast::Statement alterDatabase(int start);
    ast::Statement alterDatabaseLog(int start);
    FileSpec fileSpec(bool adding);
    void autoextendClause(FileSpec& f);
    ast::Statement analyzeStatement(int start);
    ast::Statement explainStatement(int start);
};

} // namespace orv::engine::front
