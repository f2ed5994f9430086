// Transaction and session control, ALTER SYSTEM, tablespace and database files, ANALYZE, EXPLAIN
// PLAN.
#include "front/parser_impl.h"

#include "runtime/values.h"

#include <cmath>

namespace orv::engine::front {

// autoextend: AUTOEXTEND ( OFF | ON [NEXT size] [MAXSIZE ( UNLIMITED | size )] )
void Parser::autoextendClause(FileSpec& f) {
    expect(Kw::Autoextend, 905, "missing keyword");
    if (accept(Kw::Off)) {
        f.autoextend = false;
        return;
    }
    expect(Kw::On, 905, "missing keyword");
    f.autoextend = true;
    if (accept(Kw::Next)) f.next = sizeValue(2143, "invalid STORAGE option value");
    if (accept(Kw::Maxsize)) {
        if (!accept(Kw::Unlimited)) f.maxSize = sizeValue(2143, "invalid STORAGE option value");
    }
}

// file: 'name' [SIZE size] [REUSE] [autoextend]   when adding
//     | 'name' | number                            otherwise
FileSpec Parser::fileSpec(bool adding) {
    FileSpec f;
    f.offset = cur().offset;
    if (cur().kind == Tok::String) {
        f.name = cur().text;
        if (f.name.empty()) fail(2236, "invalid file name");
        advance();
    } else if (!adding && cur().kind == Tok::Number) {
        auto v = textToNumber(cur().text);
        if (!v || *v < 1 || *v != std::floor(*v)) fail(2236, "invalid file name");
        f.number = static_cast<long long>(*v);
        advance();
    } else {
        fail(1780, "string literal required");
    }
    if (!adding) return f;
    if (accept(Kw::Size)) f.bytes = sizeValue(2143, "invalid STORAGE option value");
    if (accept(Kw::Reuse)) f.reuse = true;
    if (is(Kw::Autoextend)) autoextendClause(f);
    return f;
}

// EXPLAIN PLAN [SET STATEMENT_ID = 'id'] [INTO [schema.]table] FOR statement
ast::Statement Parser::explainStatement(int start) {
    ExplainPlan e;
    expect(Kw::Plan, 905, "missing keyword");
    e.tableOffset = start;
    if (accept(Kw::Set)) {
        expect(Kw::StatementId, 905, "missing keyword");
        if (!acceptOp("=")) fail(905, "missing keyword");
        if (cur().kind != Tok::String) fail(1780, "string literal required");
        e.statementId = cur().text;
        advance();
    }
    if (accept(Kw::Into)) {
        if (cur().kind != Tok::Ident) fail(903, "invalid table name");
        e.tableOffset = cur().offset;
        e.table = cur().text;
        advance();
        if (acceptOp(".")) {
            if (cur().kind != Tok::Ident) fail(903, "invalid table name");
            e.owner = e.table;
            e.table = cur().text;
            advance();
        }
    }
    expect(Kw::For, 905, "missing keyword");
    if (atEnd()) fail(900, "invalid SQL statement");
    e.forOffset = cur().offset;
    e.statement = std::make_shared<ast::Statement>(statement());
    switch (e.statement->kind()) {
    case StmtKind::Select:
    case StmtKind::Insert:
    case StmtKind::Update:
    case StmtKind::Delete:
        break;
    default:
        throw OraError(900, "invalid SQL statement", e.forOffset);
    }
    return {start, std::move(e)};
}

// ALTER SYSTEM ( KILL SESSION 'sid,serial' [IMMEDIATE] | SWITCH LOGFILE
//              | FLUSH ( SHARED_POOL | BUFFER_CACHE ) )
ast::Statement Parser::alterSystem(int start) {
    AlterSystem st;
    if (accept(Kw::Kill)) {
        expect(Kw::Session, 905, "missing keyword");
        st.alterAction = AlterAction::KillSession;
        st.sessionIdOffset = cur().offset;
        if (cur().kind != Tok::String) fail(26, "missing or invalid session ID");
        st.sessionId = cur().text;
        advance();
        accept(Kw::Immediate);
    } else if (accept(Kw::Switch)) {
        expect(Kw::Logfile, 905, "missing keyword");
        st.alterAction = AlterAction::SwitchLogfile;
    } else if (accept(Kw::Flush)) {
        if (accept(Kw::SharedPool))
            st.alterAction = AlterAction::FlushSharedPool;
        else if (accept(Kw::BufferCache))
            st.alterAction = AlterAction::FlushBufferCache;
        else
            fail(2000, "missing SHARED_POOL keyword");
    } else {
        fail(3001, "unimplemented feature");
    }
    finish();
    return {start, std::move(st)};
}

// ALTER TABLESPACE ts ( ADD ( DATAFILE | TEMPFILE ) file { , file }
//                     | ONLINE | OFFLINE [NORMAL | TEMPORARY | IMMEDIATE]
//                     | READ ( ONLY | WRITE ) | PERMANENT | TEMPORARY
//                     | LOGGING | NOLOGGING | [NO] FORCE LOGGING | COALESCE | RENAME TO name )
ast::Statement Parser::alterTablespace(int start) {
    AlterStorage st;
    st.objectType = ObjectKind::Tablespace;
    st.object.offsets.push_back(cur().offset);
    st.object.parts.push_back(ident(2216, "tablespace name expected"));
    if (accept(Kw::Add)) {
        if (accept(Kw::Datafile))
            st.fileKind = FileKind::Data;
        else if (accept(Kw::Tempfile))
            st.fileKind = FileKind::Temp;
        else
            fail(2142, "missing or invalid ALTER TABLESPACE option");
        st.alterAction = AlterAction::AddFile;
        do {
            st.files.push_back(fileSpec(true));
        } while (acceptOp(","));
    } else if (accept(Kw::Online)) {
        st.alterAction = AlterAction::Online;
    } else if (accept(Kw::Offline)) {
        st.alterAction = AlterAction::Offline;
        if (!accept(Kw::Normal) && !accept(Kw::Temporary)) accept(Kw::Immediate);
    } else if (accept(Kw::Read)) {
        if (accept(Kw::Only))
            st.alterAction = AlterAction::ReadOnly;
        else if (accept(Kw::Write))
            st.alterAction = AlterAction::ReadWrite;
        else
            fail(2142, "missing or invalid ALTER TABLESPACE option");
    } else if (accept(Kw::Permanent)) {
        st.alterAction = AlterAction::MakePermanent;
    } else if (accept(Kw::Temporary)) {
        st.alterAction = AlterAction::MakeTemporary;
    } else if (accept(Kw::Logging)) {
        st.alterAction = AlterAction::Logging;
    } else if (accept(Kw::Nologging)) {
        st.alterAction = AlterAction::Nologging;
    } else if (accept(Kw::Force)) {
        expect(Kw::Logging, 905, "missing keyword");
        st.alterAction = AlterAction::ForceLogging;
    } else if (accept(Kw::No)) {
        expect(Kw::Force, 905, "missing keyword");
        expect(Kw::Logging, 905, "missing keyword");
        st.alterAction = AlterAction::NoForceLogging;
    } else if (accept(Kw::Coalesce)) {
        st.alterAction = AlterAction::Coalesce;
    } else if (accept(Kw::Rename)) {
        expect(Kw::To, 905, "missing keyword");
        st.alterAction = AlterAction::Rename;
        st.newNameOffset = cur().offset;
        st.newName = ident(2216, "tablespace name expected");
    } else {
        fail(2142, "missing or invalid ALTER TABLESPACE option");
    }
    finish();
    return {start, std::move(st)};
}

// CREATE [TEMPORARY | UNDO] TABLESPACE ts ( DATAFILE | TEMPFILE ) file { , file }
//   { MINIMUM EXTENT size | BLOCKSIZE size | LOGGING | NOLOGGING | FORCE LOGGING
//   | DEFAULT [COMPRESS | NOCOMPRESS] STORAGE ( ... ) | ONLINE | OFFLINE | PERMANENT | TEMPORARY
//   | EXTENT MANAGEMENT ( DICTIONARY | LOCAL [AUTOALLOCATE | UNIFORM [SIZE size]] )
//   | SEGMENT SPACE MANAGEMENT ( AUTO | MANUAL ) | TABLESPACE GROUP name
//   | RETENTION ( GUARANTEE | NOGUARANTEE ) }
ast::Statement Parser::createTablespace(int start, TablespaceContents contents) {
    CreateTablespace st;
    st.contents = contents;
    st.object.offsets.push_back(cur().offset);
    st.object.parts.push_back(ident(2216, "tablespace name expected"));
    const bool temporary = contents == TablespaceContents::Temporary;
    if (is(Kw::Datafile) || is(Kw::Tempfile)) {
        if (is(Kw::Tempfile) != temporary) {
            if (temporary) fail(25139, "invalid option for CREATE TEMPORARY TABLESPACE");
            fail(2180, "invalid option for CREATE TABLESPACE");
        }
        st.fileKind = is(Kw::Tempfile) ? FileKind::Temp : FileKind::Data;
        advance();
        do {
            st.files.push_back(fileSpec(true));
        } while (acceptOp(","));
    }
    auto size = [&] { return sizeValue(2143, "invalid STORAGE option value"); };
    while (!atEnd() && !isOp(";")) {
        const int off = cur().offset;
        const bool permanentOnly = !(is(Kw::Extent) || is(Kw::Tablespace));
        if (temporary && permanentOnly)
            throw OraError(25139, "invalid option for CREATE TEMPORARY TABLESPACE", off);
        if (accept(Kw::Minimum)) {
            expect(Kw::Extent, 905, "missing keyword");
            st.minimumExtent = size();
        } else if (accept(Kw::Blocksize)) {
            st.blockSize = size();
        } else if (accept(Kw::Logging)) {
            st.logging = true;
        } else if (accept(Kw::Nologging)) {
            st.logging = false;
        } else if (accept(Kw::Force)) {
            expect(Kw::Logging, 905, "missing keyword");
            st.forceLogging = true;
        } else if (accept(Kw::Default)) {
            if (!accept(Kw::Compress)) accept(Kw::Nocompress);
            expect(Kw::Storage, 905, "missing keyword");
            ast::Physical p;
            storageOptions(p);
            st.defaultStorage = p;
        } else if (accept(Kw::Online)) {
            st.offline = false;
        } else if (accept(Kw::Offline)) {
            st.offline = true;
        } else if (accept(Kw::Permanent)) {
            if (contents == TablespaceContents::Undo)
                throw OraError(30024, "Invalid specification for CREATE UNDO TABLESPACE", off);
        } else if (accept(Kw::Temporary)) {
            if (contents == TablespaceContents::Undo)
                throw OraError(30024, "Invalid specification for CREATE UNDO TABLESPACE", off);
            st.contents = TablespaceContents::Temporary;
        } else if (accept(Kw::Extent)) {
            expect(Kw::Management, 905, "missing keyword");
            if (accept(Kw::Dictionary)) {
                st.local = false;
            } else {
                expect(Kw::Local, 905, "missing keyword");
                st.local = true;
                if (accept(Kw::Uniform)) {
                    st.uniformSize = 1024 * 1024;
                    if (accept(Kw::Size)) st.uniformSize = size();
                } else {
                    accept(Kw::Autoallocate);
                }
            }
        } else if (accept(Kw::Segment)) {
            expect(Kw::Space, 905, "missing keyword");
            expect(Kw::Management, 905, "missing keyword");
            if (!accept(Kw::Auto)) expect(Kw::Manual, 905, "missing keyword");
        } else if (accept(Kw::Tablespace)) {
            expect(Kw::Group, 905, "missing keyword");
            if (!temporary) throw OraError(2180, "invalid option for CREATE TABLESPACE", off);
            st.group = ident(2216, "tablespace name expected");
        } else if (accept(Kw::Retention)) {
            if (!accept(Kw::Guarantee)) expect(Kw::Noguarantee, 905, "missing keyword");
        } else {
            fail(2180, "invalid option for CREATE TABLESPACE");
        }
    }
    if (st.files.empty() && st.contents != TablespaceContents::Permanent)
        fail(contents == TablespaceContents::Undo ? 30024 : 25139,
             contents == TablespaceContents::Undo
                 ? "Invalid specification for CREATE UNDO TABLESPACE"
                 : "invalid option for CREATE TEMPORARY TABLESPACE");
    finish();
    return {start, std::move(st)};
}

// DROP TABLESPACE ts [INCLUDING CONTENTS [AND DATAFILES | KEEP DATAFILES]] [CASCADE CONSTRAINTS]
ast::Statement Parser::dropTablespace(int start) {
    DropTablespace st;
    st.object.offsets.push_back(cur().offset);
    st.object.parts.push_back(ident(2216, "tablespace name expected"));
    if (accept(Kw::Including)) {
        expect(Kw::Contents, 905, "missing keyword");
        st.includingContents = true;
        if (accept(Kw::And)) {
            expect(Kw::Datafiles, 905, "missing keyword");
            st.andDatafiles = true;
        } else if (accept(Kw::Keep)) {
            expect(Kw::Datafiles, 905, "missing keyword");
        }
    }
    if (accept(Kw::Cascade)) {
        expect(Kw::Constraints, 905, "missing keyword");
        st.cascadeConstraints = true;
    }
    finish();
    return {start, std::move(st)};
}

// ALTER DATABASE ( DATAFILE | TEMPFILE ) ( 'name' | number ) ( RESIZE size | autoextend )
ast::Statement Parser::alterDatabase(int start) {
    advance();
    AlterStorage st;
    st.objectType = ObjectKind::Database;
    st.fileKind = accept(Kw::Datafile) ? FileKind::Data : (advance(), FileKind::Temp);
    st.files.push_back(fileSpec(false));
    if (accept(Kw::Resize)) {
        st.alterAction = AlterAction::Resize;
        st.files.back().bytes = sizeValue(2143, "invalid STORAGE option value");
    } else if (is(Kw::Autoextend)) {
        st.alterAction = AlterAction::Autoextend;
        autoextendClause(st.files.back());
    } else {
        fail(3001, "unimplemented feature");
    }
    finish();
    return {start, std::move(st)};
}

// ALTER DATABASE ( ADD LOGFILE [GROUP n] ( file | ( file {, file} ) ) SIZE size [REUSE]
//                | ADD LOGFILE MEMBER file [REUSE] {, file [REUSE]} TO GROUP n
//                | DROP LOGFILE ( GROUP n | MEMBER file ) | ARCHIVELOG | NOARCHIVELOG
//                | BACKUP CONTROLFILE TO ( TRACE [RESETLOGS | NORESETLOGS] | file [REUSE] ) )
ast::Statement Parser::alterDatabaseLog(int start) {
    AlterDatabaseLog st;
    auto file = [&] {
        if (cur().kind != Tok::String) fail(1780, "string literal required");
        st.files.push_back(cur().text);
        st.fileOffsets.push_back(cur().offset);
        advance();
    };
    auto group = [&] {
        st.groupOffset = cur().offset;
        if (cur().kind != Tok::Number) fail(2236, "invalid file name");
        auto v = textToNumber(cur().text);
        if (!v || *v < 1 || *v != std::floor(*v) || *v > 1e9) fail(2236, "invalid file name");
        st.group = static_cast<long long>(*v);
        advance();
    };
    if (accept(Kw::Archivelog)) {
        st.action = LogAction::ArchiveLog;
    } else if (accept(Kw::Noarchivelog)) {
        st.action = LogAction::NoArchiveLog;
    } else if (accept(Kw::Backup)) {
        expect(Kw::Controlfile, 905, "missing keyword");
        expect(Kw::To, 905, "missing keyword");
        if (accept(Kw::Trace)) {
            st.action = LogAction::BackupToTrace;
            if (accept(Kw::Resetlogs))
                st.resetLogs = ResetLogs::Resetlogs;
            else if (accept(Kw::Noresetlogs))
                st.resetLogs = ResetLogs::Noresetlogs;
        } else {
            st.action = LogAction::BackupToFile;
            file();
            st.reuse = accept(Kw::Reuse);
        }
    } else if (accept(Kw::Add)) {
        expect(Kw::Logfile, 905, "missing keyword");
        if (accept(Kw::Member)) {
            st.action = LogAction::AddMember;
            do {
                file();
                if (accept(Kw::Reuse)) st.reuse = true;
            } while (acceptOp(","));
            expect(Kw::To, 905, "missing keyword");
            expect(Kw::Group, 905, "missing keyword");
            group();
        } else {
            st.action = LogAction::AddGroup;
            if (accept(Kw::Group)) group();
            if (acceptOp("(")) {
                do
                    file();
                while (acceptOp(","));
                expectOp(")");
            } else {
                file();
            }
            if (accept(Kw::Size)) st.bytes = sizeValue(2143, "invalid STORAGE option value");
            st.reuse = accept(Kw::Reuse);
        }
    } else if (accept(Kw::Drop)) {
        expect(Kw::Logfile, 905, "missing keyword");
        if (accept(Kw::Member)) {
            st.action = LogAction::DropMember;
            file();
        } else {
            st.action = LogAction::DropGroup;
            expect(Kw::Group, 905, "missing keyword");
            group();
        }
    } else {
        fail(3001, "unimplemented feature");
    }
    finish();
    return {start, std::move(st)};
}

// ALTER SESSION ( SET name = value { name = value } | SET EVENTS 'text' | ENABLE | DISABLE
//               | CLOSE | ADVISE | FORCE ... )
ast::Statement Parser::alterSession(int start) {
    AlterSession st;
    if (!accept(Kw::Set)) {
        if (!(accept(Kw::Enable) || accept(Kw::Disable) || accept(Kw::Close) ||
              accept(Kw::Advise) || accept(Kw::Force)))
            fail(922, "missing or invalid option");
        while (!atEnd())
            advance();
        return {start, std::move(st)};
    }
    do {
        if (cur().kind != Tok::Ident) fail(922, "missing or invalid option");
        int off = cur().offset;
        std::string n = cur().text;
        advance();
        // SET EVENTS 'text' takes no "="
        const bool events = n == "EVENTS" && cur().kind == Tok::String;
        if (!events && !acceptOp("=")) fail(922, "missing or invalid option");
        if (cur().kind != Tok::Ident && cur().kind != Tok::String && cur().kind != Tok::Number)
            fail(922, "missing or invalid option");
        st.settings.emplace_back(n, cur().text);
        st.settingOffsets.push_back(off);
        advance();
    } while (!atEnd() && !isOp(";"));
    finish();
    return {start, std::move(st)};
}

// ANALYZE ( TABLE t | INDEX i ) ( COMPUTE [SYSTEM] STATISTICS | ESTIMATE [SYSTEM] STATISTICS
//         | DELETE [SYSTEM] STATISTICS | VALIDATE STRUCTURE [CASCADE] [ONLINE|OFFLINE] )
//         { FOR TABLE | FOR ALL [INDEXED] COLUMNS [SIZE n] | FOR ALL INDEXES }
//         [SAMPLE n ( ROWS | PERCENT )]
ast::Statement Parser::analyzeStatement(int start) {
    Analyze st;
    if (!is(Kw::Table) && !is(Kw::Index)) {
        if (is(Kw::Cluster)) fail(3001, "unimplemented feature");
        fail(905, "missing keyword");
    }
    st.objectType = is(Kw::Table) ? ObjectKind::Table : ObjectKind::Index;
    advance();
    const bool table = st.objectType == ObjectKind::Table;
    st.object = name(table ? 903 : 953, table ? "invalid table name" : "invalid index name");
    if (is(Kw::Partition) || is(Kw::Subpartition)) fail(3001, "unimplemented feature");
    auto statistics = [&] {
        accept(Kw::System);
        expect(Kw::Statistics, 905, "missing keyword");
    };
    if (accept(Kw::Compute)) {
        st.analyzeMode = AnalyzeMode::Compute;
        statistics();
    } else if (accept(Kw::Estimate)) {
        st.analyzeMode = AnalyzeMode::Estimate;
        statistics();
    } else if (accept(Kw::Delete)) {
        st.analyzeMode = AnalyzeMode::Delete;
        statistics();
    } else if (accept(Kw::Validate)) {
        st.analyzeMode = AnalyzeMode::Validate;
        expect(Kw::Structure, 905, "missing keyword");
        st.cascade = accept(Kw::Cascade);
        if (!accept(Kw::Online)) accept(Kw::Offline);
    } else {
        fail(905, "missing keyword");
    }
    // FOR TABLE / FOR ALL [INDEXED] COLUMNS [SIZE n] / FOR ALL INDEXES: everything is computed
    while (st.analyzeMode != AnalyzeMode::Validate && st.analyzeMode != AnalyzeMode::Delete &&
           accept(Kw::For)) {
        while (!atEnd() && !isOp(";") && !is(Kw::For) && !is(Kw::Sample))
            advance();
    }
    if (st.analyzeMode == AnalyzeMode::Estimate && accept(Kw::Sample)) {
        const int off = cur().offset;
        if (cur().kind != Tok::Number) fail(936, "missing expression");
        auto v = textToNumber(cur().text);
        advance();
        if (accept(Kw::Percent)) {
            st.samplePercent = true;
            if (!v || *v < 0 || *v > 100) throw OraError(1490, "invalid ANALYZE command", off);
        } else {
            expect(Kw::Rows, 905, "missing keyword");
            if (!v || *v < 0) throw OraError(1490, "invalid ANALYZE command", off);
        }
        st.sample = v ? (long long)(*v) : 0;
    }
    finish();
    return {start, std::move(st)};
}

// COMMIT [WORK]
ast::Statement Parser::commitStatement(int start) {
    accept(Kw::Work);
    finish();
    return {start, Commit{}};
}

// ROLLBACK [WORK] [TO [SAVEPOINT] name]
ast::Statement Parser::rollbackStatement(int start) {
    Rollback st;
    accept(Kw::Work);
    if (accept(Kw::To)) {
        accept(Kw::Savepoint);
        st.savepoint = ident();
    }
    finish();
    return {start, std::move(st)};
}

// SAVEPOINT name
ast::Statement Parser::savepointStatement(int start) {
    Savepoint st;
    st.savepoint = ident();
    finish();
    return {start, std::move(st)};
}

// LOCK TABLE name [, name] IN { ROW SHARE | SHARE UPDATE | ROW EXCLUSIVE | SHARE |
//   SHARE ROW EXCLUSIVE | EXCLUSIVE } MODE [NOWAIT | WAIT n]
ast::Statement Parser::lockTableStatement(int start) {
    LockTable st;
    expect(Kw::Table, 905, "missing keyword");
    do {
        st.tables.push_back(name(903, "invalid table name"));
    } while (acceptOp(","));
    expect(Kw::In, 905, "missing keyword");
    if (accept(Kw::Row)) {
        if (accept(Kw::Share))
            st.mode = TableLockMode::RowShare;
        else {
            expect(Kw::Exclusive, 1919, "invalid lock mode");
            st.mode = TableLockMode::RowExclusive;
        }
    } else if (accept(Kw::Share)) {
        if (accept(Kw::Update))
            st.mode = TableLockMode::RowShare;
        else if (accept(Kw::Row)) {
            expect(Kw::Exclusive, 1919, "invalid lock mode");
            st.mode = TableLockMode::ShareRowExclusive;
        } else
            st.mode = TableLockMode::Share;
    } else {
        expect(Kw::Exclusive, 1919, "invalid lock mode");
    }
    expect(Kw::Mode, 905, "missing keyword");
    st.wait = lockWait();
    finish();
    return {start, std::move(st)};
}

int Parser::lockWait() {
    if (accept(Kw::Nowait)) return 0;
    if (!accept(Kw::Wait)) return -1;
    if (cur().kind != Tok::Number) fail(30005, "missing or invalid WAIT interval");
    const int n = std::atoi(cur().text.c_str());
    advance();
    return n;
}

// SET ROLE role_list | SET TRANSACTION ... (accepted; the rest of the text is not read)
ast::Statement Parser::setStatement(int start) {
    if (accept(Kw::Role)) {
        SetRole role;
        setRoleList(role);
        finish();
        return {start, std::move(role)};
    }
    ast::Statement st{start, Ignored{}};
    if (!accept(Kw::Transaction)) fail(922, "missing or invalid option");
    while (!atEnd())
        advance();
    return st;
}

} // namespace orv::engine::front
