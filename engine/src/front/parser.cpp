// Token helpers and the statement dispatch: the first words pick the grammar area.
#include "front/parser.h"
#include "front/parser_impl.h"

namespace orv::engine::front {

void Parser::expectOp(const char* o) {
    if (acceptOp(o)) return;
    const std::string s = o;
    if (s == ")") fail(907, "missing right parenthesis");
    if (s == "(") fail(906, "missing left parenthesis");
    if (s == ",") fail(917, "missing comma");
    fail(933, "SQL command not properly ended");
}

std::string Parser::ident(int code, const char* text) {
    if (cur().kind != Tok::Ident) {
        if (code == 904) fail(904, "\"" + cur().text + "\": invalid identifier");
        fail(code, text);
    }
    std::string s = cur().text;
    advance();
    return s;
}

// name: part [. part] (a third part, or a database link, is an error)
Name Parser::name(int code, const char* text) {
    Name n;
    if (cur().kind != Tok::Ident) fail(code, text);
    n.parts.push_back(cur().text);
    n.offsets.push_back(cur().offset);
    advance();
    while (isOp(".") && peek().kind == Tok::Ident) {
        advance();
        n.parts.push_back(cur().text);
        n.offsets.push_back(cur().offset);
        advance();
    }
    if (n.parts.size() > 2) throw OraError(code, text, n.offsets.front());
    if (acceptOp("@")) fail(933, "SQL command not properly ended"); // no database links
    return n;
}

// the end of a statement: [;]
void Parser::finish() {
    acceptOp(";");
    if (!atEnd()) fail(933, "SQL command not properly ended");
}

// CREATE [OR REPLACE] [[NO]FORCE] ( VIEW | SYNONYM | SEQUENCE | [UNIQUE|BITMAP] INDEX
//        | [GLOBAL TEMPORARY] TABLE | USER | ROLE | PROCEDURE | FUNCTION | PACKAGE | TRIGGER ) ...
ast::Statement Parser::createStatement(int start) {
    bool orReplace = false;
    if (accept(Kw::Or)) {
        expect(Kw::Replace, 922, "missing or invalid option");
        orReplace = true;
    }
    if (isCodeKind()) return storedCode(start, orReplace);
    if (accept(Kw::Directory)) return directoryStatement(start, false, orReplace);
    if (is(Kw::Type)) return createType(start, orReplace);
    refuseCreateFeature();
    bool force = false;
    if (accept(Kw::Force))
        force = true;
    else
        accept(Kw::Noforce);
    if (accept(Kw::View)) return createView(start, orReplace, force);
    if (!orReplace && !force) {
        if (accept(Kw::Tablespace)) return createTablespace(start, TablespaceContents::Permanent);
        if (isAt(1, Kw::Tablespace) && (is(Kw::Temporary) || is(Kw::Undo))) {
            const auto contents =
                is(Kw::Undo) ? TablespaceContents::Undo : TablespaceContents::Temporary;
            advance();
            advance();
            return createTablespace(start, contents);
        }
    }
    if (is(Kw::Synonym) || (is(Kw::Public) && isAt(1, Kw::Synonym)))
        return createSynonym(start, orReplace, force);
    if (!orReplace && !force && accept(Kw::Materialized)) return createMaterializedView(start);
    // object kinds this engine does not create yet
    for (Kw k : {Kw::Procedure,  Kw::Function,  Kw::Package,      Kw::Trigger,   Kw::Type,
                 Kw::Synonym,    Kw::Public,    Kw::Materialized, Kw::Database,  Kw::Tablespace,
                 Kw::Directory, Kw::Cluster,      Kw::Context,   Kw::Java,
                 Kw::Library,    Kw::Dimension, Kw::Operator,     Kw::Indextype, Kw::Outline,
                 Kw::Editionable})
        if (is(k)) fail(3001, "unimplemented feature");
    if (orReplace || force) fail(922, "missing or invalid option");
    if (accept(Kw::Sequence)) return createSequence(start);
    bool unique = accept(Kw::Unique);
    bool bitmap = !unique && accept(Kw::Bitmap);
    if (accept(Kw::Index)) return createIndex(start, unique, bitmap);
    if (unique || bitmap) fail(901, "invalid CREATE command");
    bool temporary = false;
    if (accept(Kw::Global)) {
        expect(Kw::Temporary, 14451, "unsupported feature with temporary table");
        temporary = true;
    }
    if (accept(Kw::Table)) return createTable(start, temporary);
    if (temporary) fail(901, "invalid CREATE command");
    if (accept(Kw::User)) return createUser(start);
    if (accept(Kw::Role)) return createRole(start);
    if (accept(Kw::Profile)) return profileStatement(start, StmtKind::CreateProfile);
    fail(901, "invalid CREATE command");
}

// ALTER ( TABLE | INDEX | SEQUENCE | VIEW | PROCEDURE | FUNCTION | PACKAGE | TRIGGER | SYSTEM | TABLESPACE
//       | DATABASE | USER | SESSION ) ...
ast::Statement Parser::alterStatement(int start) {
    if (accept(Kw::Table)) return alterTable(start);
    if (accept(Kw::Index)) return alterIndex(start);
    if (accept(Kw::Sequence)) return alterSequence(start);
    if (accept(Kw::View)) return alterView(start);
    if (isCodeKind()) return alterCode(start);
    if (accept(Kw::System)) return alterSystem(start);
    if (accept(Kw::Tablespace)) return alterTablespace(start);
    if (is(Kw::Database) && (isAt(1, Kw::Datafile) || isAt(1, Kw::Tempfile)))
        return alterDatabase(start);
    if (accept(Kw::Database)) return alterDatabaseLog(start);
    if (accept(Kw::User)) return alterUser(start);
    if (accept(Kw::Role)) return alterRole(start);
    if (accept(Kw::Profile)) return profileStatement(start, StmtKind::AlterProfile);
    if (accept(Kw::Session)) return alterSession(start);
    fail(940, "invalid ALTER command");
}

// statement: query | pl/sql_block | INSERT ... | UPDATE ... | DELETE ... | MERGE ... | CREATE ...
//          | DROP ... | ALTER ... | GRANT ... | REVOKE ... | RENAME ... | COMMENT ... | TRUNCATE
//          ... | ANALYZE ... | EXPLAIN PLAN ... | COMMIT ... | ROLLBACK ... | SAVEPOINT ... | SET
//          ...
ast::Statement Parser::statement() {
    const int start = cur().offset;
    if (atEnd()) fail(900, "invalid SQL statement");
    if (startsSelect()) {
        Query st;
        st.select = query();
        finish();
        return {start, std::move(st)};
    }
    if ((is(Kw::Begin) || is(Kw::Declare)) ||
        (isOp("<") && peek().kind == Tok::Op && peek().text == "<")) {
        // the block interpreter parses the text itself
        checkNames_ = false;
        while (!atEnd())
            advance();
        return {start, Block{}};
    }
    if (cur().kind != Tok::Ident || cur().quoted) fail(900, "invalid SQL statement");
    const Kw w = cur().kw;
    advance();
    switch (w) {
    case Kw::Call:
        return callStatement(start);
    case Kw::Insert:
        return insertStatement(start);
    case Kw::Update:
        return updateStatement(start);
    case Kw::Delete:
        return deleteStatement(start);
    case Kw::Merge:
        return mergeStatement(start);
    case Kw::Rename:
        return renameStatement(start);
    case Kw::Create:
        return createStatement(start);
    case Kw::Drop:
        return dropStatement(start);
    case Kw::Alter:
        return alterStatement(start);
    case Kw::Grant:
        return grantStatement(start, false);
    case Kw::Explain:
        return explainStatement(start);
    case Kw::Revoke:
        return grantStatement(start, true);
    case Kw::Comment:
        return commentStatement(start);
    case Kw::Truncate:
        return truncateStatement(start);
    case Kw::Analyze:
        return analyzeStatement(start);
    case Kw::Commit:
        return commitStatement(start);
    case Kw::Rollback:
        return rollbackStatement(start);
    case Kw::Savepoint:
        return savepointStatement(start);
    case Kw::Lock:
        return lockTableStatement(start);
    case Kw::Set:
        return setStatement(start);
    default:
        break;
    }
    throw OraError(900, "invalid SQL statement", start);
}

} // namespace orv::engine::front

namespace orv::engine {

ast::Statement parseStatement(const std::string& sql) {
    try {
        front::Parser p(sql);
        return p.statement();
    } catch (const OraError& e) {
        // Java source is not SQL text: the words before it say what it is
        if (e.code() == 911 && e.offset() > 0) front::Parser::refuseJavaSource(sql, e.offset());
        throw;
    }
}

ast::ExprPtr parseExpression(const std::string& sql) {
    front::Parser p(sql);
    return p.lone();
}

} // namespace orv::engine
