#include "exec/session_impl.h"
#include "exec/sqlite_errors.h"


#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <list>
#include <mutex>
#include <set>
#include <thread>


namespace orv::engine {

namespace fs = std::filesystem;

// ================================================================= statements

StatementImpl::StatementImpl(SessionImpl* s, std::shared_ptr<Core> core, const std::string& sql)
    : session_(s), core_(std::move(core)), sql_(sql) {
    ast_ = parseStatement(sql_);
    Compiler comp(session_->state_, sql_);
    Compiled c;
    switch (ast_.kind()) {
    case ast::StmtKind::ExplainPlan:
        explain_ = true; // planned and written when executed
        return;
    case ast::StmtKind::Select:
        kind_ = StatementKind::Select;
        c = comp.select(*ast_.as<ast::Query>().select);
        break;
    case ast::StmtKind::Insert:
        kind_ = StatementKind::Insert;
        c = comp.insert(ast_.as<ast::Insert>());
        break;
    case ast::StmtKind::Update:
        kind_ = StatementKind::Update;
        c = comp.update(ast_.as<ast::Update>());
        break;
    case ast::StmtKind::Delete:
        kind_ = StatementKind::Delete;
        c = comp.remove(ast_.as<ast::Delete>());
        break;
    case ast::StmtKind::Merge:
        kind_ = StatementKind::Merge;
        c = comp.merge(ast_.as<ast::Merge>());
        break;
    case ast::StmtKind::Commit:
        kind_ = StatementKind::Commit;
        return;
    case ast::StmtKind::Rollback:
        kind_ = StatementKind::Rollback;
        return;
    case ast::StmtKind::Savepoint:
    case ast::StmtKind::AlterSystem:
    case ast::StmtKind::AlterSession:
    case ast::StmtKind::SetRole:
    case ast::StmtKind::Ignored:
        kind_ = StatementKind::Session;
        return;
    case ast::StmtKind::Block:
        kind_ = StatementKind::PlSql;
        binds_ = blockBindNames(sql_);
        values_.assign(binds_.size(), Value());
        bound_.assign(binds_.size(), false);
        return;
    default:
        kind_ = StatementKind::Ddl;
        return;
    }
    if (!comp.revalidated().empty()) session_->revalidateOnUse(comp.revalidated());
    compiledSql_ = c.sql;
    compiledKind_ = c.kind;
    firstStep_ = c.kind == CompiledKind::Merge ? c.firstStep : c.kind;
    targetObjId_ = c.targetObjId;
    targetStorage_ = c.targetStorage;
    rowsSql_ = c.rowsSql;
    rowColumns_ = c.rowColumns;
    thenSteps_ = c.then;
    binds_ = comp.binds();
    usesSequences_ = comp.usesSequences();
    values_.assign(binds_.size(), Value());
    bound_.assign(binds_.size(), false);
    for (const auto& oc : c.columns) {
        columns_.push_back(oc.meta);
        vtypes_.push_back(oc.vt);
    }
    prepareSqlite();
    core_->statements.insert(this);
}

void StatementImpl::prepareSqlite() {
    if (kind_ == StatementKind::Select) {
        st_ = core_->takeIdle(compiledSql_);
        if (st_) return;
    }
    int rc = SQLITE_OK;
    st_ = prepareHandle(core_->db, compiledSql_, &rc);
    if (rc != SQLITE_OK) fail(rc, firstStep_);
    for (const auto& step : thenSteps_) {
        then_.push_back(prepareHandle(core_->db, step.sql, &rc));
        // the handles finalize what is prepared so far, after the error is read
        if (rc != SQLITE_OK) fail(rc, step.kind);
    }
}

void StatementImpl::bind(const std::string& name, const Value& value) {
    std::string n = name;
    if (!n.empty() && n[0] == ':') n.erase(0, 1);
    n = upperAscii(n);
    for (size_t i = 0; i < binds_.size(); ++i)
        if (upperAscii(binds_[i]) == n) {
            values_[i] = value;
            bound_[i] = true;
            return;
        }
    throw OraError(1036, "illegal variable name/number");
}

void StatementImpl::bind(int position, const Value& value) {
    if (position < 1 || position > int(binds_.size()))
        throw OraError(1036, "illegal variable name/number");
    values_[size_t(position - 1)] = value;
    bound_[size_t(position - 1)] = true;
}

void StatementImpl::bindAll() {
    bindTo(st_.get());
    for (const auto& t : then_)
        bindTo(t.get());
}

void StatementImpl::bindTo(sqlite3_stmt* st) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    for (size_t i = 0; i < values_.size(); ++i) {
        if (!bound_[i]) throw OraError(1008, "not all variables bound");
        const auto& v = values_[i].v;
        int idx = int(i) + 1;
        switch (v.index()) {
        case 0:
            sqlite3_bind_null(st, idx);
            break;
        case 1:
            sqlite3_bind_int64(st, idx, std::get<1>(v));
            break;
        case 2:
            sqlite3_bind_double(st, idx, std::get<2>(v));
            break;
        case 3: {
            const auto& s = std::get<3>(v);
            if (s.empty())
                sqlite3_bind_null(st, idx); // '' is NULL
            else
                sqlite3_bind_text(st, idx, s.data(), int(s.size()), SQLITE_TRANSIENT);
            break;
        }
        case 4: {
            const auto& d = std::get<4>(v);
            if (!validDate(d))
                throw OraError(1841, "(full) year must be between -4713 and +9999, and not be 0");
            std::string s = d.nanosecond ? timestampToStorage(d) : dateToStorage(d);
            sqlite3_bind_text(st, idx, s.data(), int(s.size()), SQLITE_TRANSIENT);
            break;
        }
        case 5: {
            const auto& b = std::get<5>(v);
            if (b.empty())
                sqlite3_bind_null(st, idx);
            else
                sqlite3_bind_blob(st, idx, b.data(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
}

[[noreturn]] void StatementImpl::fail(int rc, CompiledKind step) {
    session_->syncTxnState();
    if (core_->pendingError) { // a stored function the statement called failed
        auto e = core_->pendingError;
        core_->pendingError = nullptr;
        std::rethrow_exception(e);
    }
    FailureContext what;
    what.kind = compiledKind_;
    what.step = step;
    what.targetObjId = targetObjId_;
    what.tempSpaceExhausted = core_->tempSpaceExhausted();
    throwStatementError(core_->db, *session_->state_.catalog, rc, what);
}

bool StatementImpl::step() {
    return stepOf(st_.get(), firstStep_);
}

bool StatementImpl::stepOf(sqlite3_stmt* st, CompiledKind kind) {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    if (core_->interrupted && (rc & 0xff) != SQLITE_CONSTRAINT) {
        sqlite3_reset(st);
        session_->syncTxnState();
        throw OraError(1013, "user requested cancel of current operation");
    }
    sqlite3_reset(st);
    fail(rc, kind);
}

namespace {

// NUMBER holds magnitudes below 1E126: a larger result (or an infinite one) overflows.
double checkedNumber(double d) {
    if (!std::isfinite(d) || std::fabs(d) >= 1e126) throw OraError(1426, "numeric overflow");
    return d;
}

} // namespace

void StatementImpl::readRow() {
    sqlite3_stmt* const st = st_.get();
    row_.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) {
        int c = int(i);
        int t = sqlite3_column_type(st, c);
        Value& out = row_[i];
        if (t == SQLITE_NULL) {
            out = Value();
            continue;
        }
        VType vt = vtypes_[i];
        auto text = [&] {
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            return std::string(p ? p : "", size_t(sqlite3_column_bytes(st, c)));
        };
        switch (vt) {
        case VType::Number:
            if (t == SQLITE_INTEGER)
                out = Value(std::int64_t(sqlite3_column_int64(st, c)));
            else if (t == SQLITE_FLOAT) {
                double d = checkedNumber(sqlite3_column_double(st, c));
                if (d == std::floor(d) && std::fabs(d) < 9.2e18)
                    out = Value(std::int64_t(d));
                else
                    out = Value(d);
            } else {
                std::string s = text();
                bool integral = false;
                long long iv = 0;
                auto n = textToNumber(s, &integral, &iv);
                if (!n)
                    out = Value(s);
                else if (integral)
                    out = Value(std::int64_t(iv));
                else
                    out = Value(*n);
            }
            break;
        case VType::Date:
        case VType::Timestamp: {
            // the storage form is short: read it without building a string on the heap
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            const size_t n = size_t(sqlite3_column_bytes(st, c));
            if (auto d = p ? dateFromStorage(std::string_view(p, n)) : std::nullopt)
                out = Value(*d);
            else
                out = Value(text());
            break;
        }
        case VType::Blob:
            if (t == SQLITE_BLOB) {
                auto p = static_cast<const unsigned char*>(sqlite3_column_blob(st, c));
                out = Value(Bytes(p, p + sqlite3_column_bytes(st, c)));
            } else {
                std::string s = text();
                out = Value(Bytes(s.begin(), s.end()));
            }
            break;
        case VType::Unknown:
            if (t == SQLITE_TEXT) {
                // a value of unknown type in the storage form of a date came from a date
                std::string s = text();
                if (auto d = looksLikeStorageDate(s) ? dateFromStorage(s) : std::nullopt)
                    out = Value(*d);
                else
                    out = Value(std::move(s));
            } else if (t == SQLITE_INTEGER)
                out = Value(std::int64_t(sqlite3_column_int64(st, c)));
            else if (t == SQLITE_FLOAT)
                out = Value(checkedNumber(sqlite3_column_double(st, c)));
            else if (t == SQLITE_BLOB) {
                auto p = static_cast<const unsigned char*>(sqlite3_column_blob(st, c));
                out = Value(Bytes(p, p + sqlite3_column_bytes(st, c)));
            } else
                out = Value(text());
            break;
        default:
            if (t == SQLITE_FLOAT) {
                out = Value(numberToText(checkedNumber(sqlite3_column_double(st, c))));
            } else if (auto* kept = std::get_if<std::string>(&out.v)) {
                // the previous row's text keeps its buffer: no allocation per value
                auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                kept->assign(p ? p : "", size_t(sqlite3_column_bytes(st, c)));
            } else {
                out = Value(text());
            }
            break;
        }
    }
}

void StatementImpl::execute() {
    CallScope call(*core_);
    if (core_->tempSpace) core_->tempSpace->clearExhausted();
    core_->ctx.statementTime = nowLocal();
    rowsAffected_ = 0;
    pending_ = false;
    done_ = true;
    cutByDdl_ = false;
    if (explain_)
        return explainPlan(*session_, session_->state_, core_->db, sql_,
                           ast_.as<ast::ExplainPlan>());
    switch (kind_) {
    case StatementKind::Commit:
    case StatementKind::Rollback:
    case StatementKind::Session:
        session_->runTransactionControl(ast_);
        return;
    case StatementKind::Ddl:
        session_->runDdl(ast_, sql_);
        return;
    case StatementKind::PlSql: {
        std::map<std::string, Value> binds;
        for (size_t i = 0; i < binds_.size(); ++i) {
            if (!bound_[i]) throw OraError(1008, "not all variables bound");
            binds[binds_[i]] = values_[i];
        }
        output_.clear();
        session_->runPlsql(sql_, binds, output_);
        return;
    }
    default:
        break;
    }
    bindAll();
    fromBuffer_ = false;
    buffered_.clear();
    if (kind_ == StatementKind::Select && usesSequences_) {
        // NEXTVAL updates the catalog: take all rows now, inside a write transaction that ends
        // here unless the session had one open already
        bool started = !session_->inTransaction();
        session_->beginWrite();
        try {
            while (step()) {
                readRow();
                buffered_.push_back(row_);
            }
        } catch (...) {
            if (started) session_->rollback();
            throw;
        }
        if (started) session_->commit();
        fromBuffer_ = true;
        bufferPos_ = 0;
        done_ = false;
        return;
    }
    if (kind_ == StatementKind::Select) {
        if (ast_.as<ast::Query>().select->forUpdate) session_->beginWrite();
        done_ = false;
        pending_ = step();
        if (pending_)
            readRow();
        else
            done_ = true;
        return;
    }
    session_->beginWrite();
    // statement-level rollback on failure, as the server does
    exec(core_->db, "SAVEPOINT orv_stmt");
    struct Running {
        std::atomic<bool>& flag;
        explicit Running(std::atomic<bool>& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    };
    try {
        Running running(core_->runningDml);
        if (!rowsSql_.empty() && session_->triggersFire(targetObjId_)) {
            rowsAffected_ = session_->runTriggeredDml(*this);
        } else {
            while (step()) {
            }
            rowsAffected_ = sqlite3_changes(core_->db);
        }
        for (size_t i = 0; i < then_.size(); ++i) {
            while (stepOf(then_[i].get(), thenSteps_[i].kind)) {
            }
            // rows a MERGE deletes were updated first and are counted once
            if (thenSteps_[i].kind != CompiledKind::Delete)
                rowsAffected_ += sqlite3_changes(core_->db);
        }
    } catch (...) {
        session_->syncTxnState();
        sqlite3_exec(core_->db, "ROLLBACK TO orv_stmt; RELEASE orv_stmt", nullptr, nullptr,
                     nullptr);
        try {
            session_->keepSequenceNumbers();
        } catch (const OraError&) {
        }
        throw;
    }
    exec(core_->db, "RELEASE orv_stmt");
    session_->afterDml();
}

bool StatementImpl::fetch() {
    if (kind_ != StatementKind::Select) return false;
    if (fromBuffer_) {
        if (bufferPos_ >= buffered_.size()) return false;
        row_ = buffered_[bufferPos_++];
        ++rowsAffected_;
        return true;
    }
    if (pending_) {
        pending_ = false;
        ++rowsAffected_;
        return true;
    }
    if (done_) {
        if (!cutByDdl_) return false;
        cutByDdl_ = false;
        throw OraError(8103, "object no longer exists");
    }
    if (step()) {
        readRow();
        ++rowsAffected_;
        return true;
    }
    done_ = true;
    sqlite3_reset(st_.get());
    return false;
}

const Value& StatementImpl::value(int column) const {
    static const Value null;
    if (column < 0 || size_t(column) >= row_.size()) return null;
    return row_[size_t(column)];
}

} // namespace orv::engine
