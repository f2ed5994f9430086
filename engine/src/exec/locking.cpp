// Locks a statement asks for: LOCK TABLE, and the rows of SELECT ... FOR UPDATE, which are
// marked as an UPDATE marks them (each set to itself), so that other writers wait for them.
#include "exec/session_impl.h"

namespace orv::engine {

namespace {

// Maps a WAIT value to a policy: 0 means NOWAIT, a positive value waits that many seconds, and a
// negative one keeps the default-constructed policy.
WaitPolicy policyOf(int wait) {
    WaitPolicy p;
    if (wait == 0) p.kind = WaitPolicy::Kind::NoWait;
    if (wait > 0) {
        p.kind = WaitPolicy::Kind::Seconds;
        p.seconds = wait;
    }
    return p;
}

// Drops the first and last character of a name that begins with a double quote, and returns other
// names unchanged.
std::string unquoted(const std::string& s) {
    return s.size() >= 2 && s.front() == '"' ? s.substr(1, s.size() - 2) : s;
}

} // namespace

// Each table is resolved as it would be for a query; dictionary tables, views and unresolved
// objects are refused with ORA-01031.
void SessionImpl::lockTables(const ast::LockTable& st) {
    Txn& t = *core_->txn;
    const WaitPolicy policy = policyOf(st.wait);
    for (const auto& name : st.tables) {
        Compiler comp(state_, "");
        ResolvedTable r = comp.resolveTable(name, TableAccess::Select);
        if (r.dictionary || r.isView || r.objId < 0)
            throw OraError(1031, "insufficient privileges", name.offset());
        // Retries until the lock is granted. A Blocked holder is waited for under the statement's
        // policy, and the loop ends only on success or when an exception other than Blocked
        // escapes, including one from waitFor.
        for (;;) {
            try {
                t.acquire();
                t.lockTable(r.objId, "", undo::LockMode(int(st.mode)));
                break;
            } catch (const Blocked& b) {
                t.waitFor(b.txn, policy);
            }
        }
    }
}

// A query FOR UPDATE of one table: the UPDATE that marks its rows, compiled with the query.
void StatementImpl::prepareRowLocks() {
    auto& sel = *ast_->as<ast::Query>().select;
    // Only a single-table FOR UPDATE with no set operator and no subquery or collection in FROM
    // gets row locks.
    if (!sel.forUpdate || sel.next || sel.from.size() != 1 || sel.from[0].select ||
        sel.from[0].collection)
        return;
    ast::Update u;
    u.table = sel.from[0].name;
    u.alias = sel.from[0].alias;
    try {
        Compiler comp(session_->state_, sql_);
        ResolvedTable r = comp.resolveTable(u.table, TableAccess::Select);
        if (r.dictionary || r.isView || r.columns.empty()) return;
        ast::Assignment a;
        a.column = r.columns[0].name;
        // Marks the rows with SET first_column = first_column, which changes no value.
        a.value = parseExpression("\"" + a.column + "\"");
        u.sets.push_back(std::move(a));
        // The query's WHERE is lent to the UPDATE while it compiles and moved back on success and
        // on failure, so the query keeps its filter.
        u.where = std::move(sel.where);
        Compiler lc(session_->state_, sql_);
        Compiled c;
        try {
            c = lc.update(u);
        } catch (...) {
            sel.where = std::move(u.where);
            throw;
        }
        sel.where = std::move(u.where);
        int rc = SQLITE_OK;
        lockSt_ = prepareHandle(core_->db, c.sql, &rc);
        // If SQLite refuses to prepare the statement, the query runs without row locks.
        if (rc != SQLITE_OK) {
            lockSt_.reset();
            return;
        }
        lockBinds_ = lc.binds();
        lockTarget_ = c.targetObjId;
        lockStorage_ = unquoted(c.targetStorage);
    } catch (const OraError&) {
        // without the right to change the rows they are read, not locked
        lockSt_.reset();
    }
}

// Each attempt takes a row-share lock on the table, binds the query's values to the UPDATE by
// matching bind names, and steps it to the end. On failure, the statement undo and the journal are
// rolled back to their marks, then the error is raised as Blocked, as a cancel or as the SQLite
// error.
void StatementImpl::lockRows() {
    if (!lockSt_) return;
    Txn& t = *core_->txn;
    const WaitPolicy policy = policyOf(ast_->as<ast::Query>().select->forUpdateWait);
    sqlite3_stmt* st = lockSt_.get();
    for (;;) {
        try {
            t.acquire();
            // Cleared so that a blocker left from an earlier attempt is not taken for this one's.
            t.blocker = 0;
            t.lockTable(lockTarget_, lockStorage_, undo::LockMode::RowShare);
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            for (size_t i = 0; i < lockBinds_.size(); ++i)
                for (size_t j = 0; j < binds_.size(); ++j)
                    if (binds_[j] == lockBinds_[i]) {
                        if (!bound_[j]) throw OraError(1008, "not all variables bound");
                        bindValue(st, int(i) + 1, values_[j]);
                        break;
                    }
            Txn::StatementMark mark = t.beginStatement();
            const auto journalMark = core_->journal->mark();
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
            sqlite3_reset(st);
            if (rc != SQLITE_DONE) {
                t.undoStatement(mark);
                core_->journal->rollbackTo(journalMark);
                if (t.blocker) throw Blocked{t.blocker};
                if (core_->interrupted)
                    throw OraError(1013, "user requested cancel of current operation");
                throwSqlite(core_->db, rc);
            }
            t.endStatement();
            return;
        } catch (const Blocked& b) {
            t.waitFor(b.txn, policy);
        }
    }
}

} // namespace orv::engine
