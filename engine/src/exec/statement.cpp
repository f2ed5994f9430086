#include "exec/session_impl.h"
#include "exec/space_check.h"
#include "exec/sqlite_errors.h"
#include "catalog/undo.h"
#include "runtime/interval.h"
#include "runtime/timezone.h"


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
#include <tuple>
#include <set>
#include <thread>


namespace orv::engine {

namespace fs = std::filesystem;

// ================================================================= statements

StatementImpl::StatementImpl(SessionImpl* s, std::shared_ptr<Core> core, const std::string& sql)
    : session_(s), core_(std::move(core)), sql_(sql) {
    const CompileContext cx = session_->compileContext();
    if (auto kept = core_->compiled.find(sql_, cx)) {
        adoptKept(*kept);
        return;
    }
    ast_ = std::make_shared<ast::Statement>(parseStatement(sql_));
    switch (ast_->kind()) {
    case ast::StmtKind::ExplainPlan:
        explain_ = true; // planned and written when executed
        return;
    case ast::StmtKind::Select:
        kind_ = StatementKind::Select;
        break;
    case ast::StmtKind::Insert:
        kind_ = StatementKind::Insert;
        break;
    case ast::StmtKind::Update:
        kind_ = StatementKind::Update;
        break;
    case ast::StmtKind::Delete:
        kind_ = StatementKind::Delete;
        break;
    case ast::StmtKind::Merge:
        kind_ = StatementKind::Merge;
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
    case ast::StmtKind::LockTable:
        kind_ = StatementKind::Session;
        return;
    case ast::StmtKind::Block:
        kind_ = StatementKind::PlSql;
        // CALL runs as the block it stands for
        if (!ast_->as<ast::Block>().text.empty()) sql_ = ast_->as<ast::Block>().text;
        binds_ = blockBindNames(sql_);
        values_.assign(binds_.size(), Value());
        bound_.assign(binds_.size(), false);
        return;
    default:
        kind_ = StatementKind::Ddl;
        return;
    }
    const Compiled c = compile();
    values_.assign(binds_.size(), Value());
    bound_.assign(binds_.size(), false);
    prepareSqlite();
    if (kind_ == StatementKind::Select) prepareRowLocks();
    core_->statements.insert(this);
    keepCompiled(cx, c);
}

// Compiles the parsed statement and adopts the result; the bound values stay as they are.
Compiled StatementImpl::compile() {
    Compiler comp(session_->state_, sql_);
    readTables_.clear();
    session_->state_.tablesRead = &readTables_;
    Compiled c;
    try {
        c = compileAs(comp);
    } catch (...) {
        session_->state_.tablesRead = nullptr;
        throw;
    }
    session_->state_.tablesRead = nullptr;
    revalidated_ = !comp.revalidated().empty();
    if (revalidated_) session_->revalidateOnUse(comp.revalidated());
    binds_ = comp.binds();
    usesSequences_ = comp.usesSequences();
    plainNumberTables_ = comp.plainNumberTables();
    adopt(c);
    return c;
}

// binds_ are set before.
void StatementImpl::adopt(const Compiled& c) {
    compiledSql_ = c.sql;
    compiledKind_ = c.kind;
    firstStep_ = c.kind == CompiledKind::Merge ? c.firstStep : c.kind;
    targetObjId_ = c.targetObjId;
    targetStorage_ = c.targetStorage;
    rowsSql_ = c.rowsSql;
    rowColumns_ = c.rowColumns;
    insteadOf_ = c.insteadOf;
    oldColumns_ = c.oldColumns;
    thenSteps_ = c.then;
    firstRows_ = c.firstRows;
    intos_ = c.intos;
    columns_.clear();
    vtypes_.clear();
    for (const auto& oc : c.columns) {
        columns_.push_back(oc.meta);
        vtypes_.push_back(oc.vt);
    }
}

// A table the statement sorts in the plain storage form has since been written a long number
// (by this session or another): the statement is compiled again, sorting by exact keys.
void StatementImpl::recompileForLongNumbers() {
    if (plainNumberTables_.empty()) return;
    if (!longNumbersSt_) {
        std::string in;
        for (int id : plainNumberTables_)
            in += (in.empty() ? "" : ", ") + std::to_string(id);
        int rc = SQLITE_OK;
        longNumbersSt_ = prepareHandle(
            core_->db, "SELECT 1 FROM main.orv_numlong WHERE obj IN (" + in + ") LIMIT 1", &rc);
        if (rc != SQLITE_OK) throwSqlite(core_->db, rc);
    }
    sqlite3_reset(longNumbersSt_.get());
    const bool found = sqlite3_step(longNumbersSt_.get()) == SQLITE_ROW;
    sqlite3_reset(longNumbersSt_.get());
    if (!found) return;
    if (usingAlt_) swapAlt();
    st_.reset();
    then_.clear();
    altSt_.reset();
    altThen_.clear();
    altSteps_.clear();
    altFor_.clear();
    marksSt_.reset();
    longNumbersSt_.reset();
    const Compiled c = compile();
    prepareSqlite();
    keepCompiled(session_->compileContext(), c); // later statements of this text sort by keys too
}

// A plain query is kept for the next statement of the same text. Not kept: those that take
// sequence numbers or lock rows (the row locks change the tree while being prepared), and
// those whose compiling made views VALID again (what they read is the status before).
void StatementImpl::keepCompiled(const CompileContext& cx, Compiled c) {
    if (kind_ != StatementKind::Select || usesSequences_ || revalidated_ ||
        ast_->as<ast::Query>().select->forUpdate)
        return;
    auto q = std::make_shared<CompiledQuery>();
    q->tree = ast_;
    q->compiled = std::move(c);
    q->binds = binds_;
    q->tablesRead = readTables_;
    q->plainNumberTables = plainNumberTables_;
    core_->compiled.keep(sql_, cx, std::move(q));
}

void StatementImpl::adoptKept(const CompiledQuery& q) {
    ast_ = q.tree;
    kind_ = StatementKind::Select;
    binds_ = q.binds;
    readTables_ = q.tablesRead;
    plainNumberTables_ = q.plainNumberTables; // checked again at execution, as when compiled
    adopt(q.compiled);
    values_.assign(binds_.size(), Value());
    bound_.assign(binds_.size(), false);
    prepareSqlite();
    core_->statements.insert(this);
}

Compiled StatementImpl::compileAs(Compiler& comp) {
    switch (ast_->kind()) {
    case ast::StmtKind::Select:
        return comp.select(*ast_->as<ast::Query>().select);
    case ast::StmtKind::Insert:
        return comp.insert(ast_->as<ast::Insert>());
    case ast::StmtKind::Update:
        return comp.update(ast_->as<ast::Update>());
    case ast::StmtKind::Delete:
        return comp.remove(ast_->as<ast::Delete>());
    default:
        return comp.merge(ast_->as<ast::Merge>());
    }
}

// The tables read that other transactions have marks on, in the snapshot the statement then
// runs in: the caller keeps marksSt_ stepped (its read transaction open) until the statement's
// own first step, unless it holds the write transaction anyway.
std::set<int> StatementImpl::othersMarks() {
    std::set<int> out;
    if (readTables_.empty()) return out;
    if (!marksSt_) {
        std::string in;
        for (int id : readTables_)
            in += (in.empty() ? "" : ", ") + std::to_string(id);
        int rc = SQLITE_OK;
        marksSt_ = prepareHandle(core_->db,
                                 "SELECT group_concat(obj) FROM (SELECT DISTINCT obj FROM "
                                 "main.orv_txnobj WHERE obj IN (" + in +
                                     ") AND txn <> orv_txn())",
                                 &rc);
        if (rc != SQLITE_OK) throwSqlite(core_->db, rc);
    }
    sqlite3_reset(marksSt_.get());
    if (sqlite3_step(marksSt_.get()) == SQLITE_ROW &&
        sqlite3_column_type(marksSt_.get(), 0) != SQLITE_NULL) {
        std::string list = reinterpret_cast<const char*>(sqlite3_column_text(marksSt_.get(), 0));
        size_t p = 0;
        while (p < list.size()) {
            size_t q = list.find(',', p);
            if (q == std::string::npos) q = list.size();
            out.insert(std::stoi(list.substr(p, q - p)));
            p = q + 1;
        }
    }
    return out;
}

void StatementImpl::swapAlt() {
    std::swap(st_, altSt_);
    std::swap(then_, altThen_);
    std::swap(thenSteps_, altSteps_);
    usingAlt_ = !usingAlt_;
}

// The plain form when no table read has marks of others (the common case costs nothing);
// otherwise the form reading those tables' committed rows, compiled for that set.
void StatementImpl::chooseForm(const std::set<int>& foreign) {
    if (foreign.empty()) {
        if (usingAlt_) swapAlt();
        return;
    }
    if (!usingAlt_) swapAlt();
    if (altFor_ == foreign && st_) return;
    SessionState& state = session_->state_;
    sqlite3* db = core_->db;
    state.consistentFor = &foreign;
    state.consistentSource = [db](int id, const std::string& storage) {
        return undo::consistentSource(db, id, storage);
    };
    Compiled c;
    try {
        Compiler comp(state, sql_);
        c = compileAs(comp);
    } catch (...) {
        state.consistentFor = nullptr;
        state.consistentSource = nullptr;
        swapAlt();
        throw;
    }
    state.consistentFor = nullptr;
    state.consistentSource = nullptr;
    int rc = SQLITE_OK;
    StmtHandle st = prepareHandle(db, c.sql, &rc);
    if (rc != SQLITE_OK) {
        swapAlt();
        fail(rc, firstStep_);
    }
    std::vector<StmtHandle> then;
    for (const auto& step : c.then) {
        then.push_back(prepareHandle(db, step.sql, &rc));
        if (rc != SQLITE_OK) {
            swapAlt();
            fail(rc, step.kind);
        }
    }
    st_ = std::move(st);
    then_ = std::move(then);
    thenSteps_ = c.then;
    altFor_ = foreign;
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
        bindValue(st, int(i) + 1, values_[i]);
    }
}

void StatementImpl::bindValue(sqlite3_stmt* st, int idx, const Value& value) {
    const auto& v = value.v;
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

[[noreturn]] void StatementImpl::fail(int rc, CompiledKind step, const RowsProbe* rows) {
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
    if (step == CompiledKind::Delete) {
        what.rowsSql = rowsSql_;
        what.finds = [this](const std::string& sql) { return findsRow(sql); };
    }
    if (rows) {
        what.written = *rows;
    } else if (step == firstStep_ && compiledKind_ == CompiledKind::Merge) {
        what.written = firstRows_;
    } else if (step == compiledKind_ && intos_.empty() && !insteadOf_ &&
               (step == CompiledKind::Insert || step == CompiledKind::Update)) {
        what.written = {rowsSql_, rowColumns_, step == CompiledKind::Update};
    }
    if (!what.written.sql.empty())
        what.firstValue = [this](const std::string& sql) {
            return probeValue(sql, [this](sqlite3_stmt* h) { bindTo(h); });
        };
    throwStatementError(core_->db, *session_->state_.catalog, rc, what);
}

std::optional<long long> StatementImpl::probeValue(const std::string& sql,
                                                   const std::function<void(sqlite3_stmt*)>& bind) {
    // the rows' query may take sequence numbers: those are given back
    const auto currval = core_->ctx.currval;
    const auto advance = core_->ctx.seqAdvance;
    if (sqlite3_exec(core_->db, "SAVEPOINT orv_probe", nullptr, nullptr, nullptr) != SQLITE_OK)
        return std::nullopt;
    std::optional<long long> out;
    {
        int rc = SQLITE_OK;
        StmtHandle h = prepareHandle(core_->db, sql, &rc);
        if (rc == SQLITE_OK) {
            bind(h.get());
            if (sqlite3_step(h.get()) == SQLITE_ROW &&
                sqlite3_column_type(h.get(), 0) != SQLITE_NULL)
                out = sqlite3_column_int64(h.get(), 0);
        }
    }
    sqlite3_exec(core_->db, "ROLLBACK TO orv_probe; RELEASE orv_probe", nullptr, nullptr, nullptr);
    core_->ctx.currval = currval;
    core_->ctx.seqAdvance = advance;
    core_->pendingError = nullptr; // a function failing in the probe is no news
    return out;
}

bool StatementImpl::findsRow(const std::string& sql) {
    int rc = SQLITE_OK;
    StmtHandle h = prepareHandle(core_->db, sql, &rc);
    if (rc != SQLITE_OK) return false;
    bindTo(h.get());
    return sqlite3_step(h.get()) == SQLITE_ROW;
}

bool StatementImpl::step() {
    return stepOf(st_.get(), firstStep_);
}

bool StatementImpl::stepOf(sqlite3_stmt* st, CompiledKind kind, const RowsProbe* rows) {
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    if (core_->interrupted && (rc & 0xff) != SQLITE_CONSTRAINT) {
        sqlite3_reset(st);
        session_->syncTxnState();
        throw OraError(1013, "user requested cancel of current operation");
    }
    sqlite3_reset(st);
    fail(rc, kind, rows);
}

namespace {

// NUMBER holds magnitudes below 1E126: a larger result (or an infinite one) overflows.
double checkedNumber(double d) {
    if (!std::isfinite(d) || std::fabs(d) >= 1e126) throw OraError(1426, "numeric overflow");
    return d;
}

// A NUMBER stored as REAL: integral values come out as integers, as when stored as INTEGER.
Value numberFromReal(double real) {
    const double d = checkedNumber(real);
    if (d == std::floor(d) && std::fabs(d) < 9.2e18) return Value(std::int64_t(d));
    return Value(d);
}

// An interval or a value with a time zone as the server shows it, at the column's precisions.
std::string datetimeText(sqlite3_stmt* st, int c, const Column& col) {
    const void* p = sqlite3_column_blob(st, c);
    const size_t n = size_t(sqlite3_column_bytes(st, c));
    if (auto m = ymFromBlob(p, n)) return ymText(*m, col.precision);
    if (auto d = dsFromBlob(p, n)) return dsText(*d, col.precision, col.scale);
    const std::string_view text(static_cast<const char*>(p), n);
    return tzDisplayText(text, col.scale);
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
                out = numberFromReal(sqlite3_column_double(st, c));
            } else if (t == SQLITE_BLOB) {
                const void* p = sqlite3_column_blob(st, c);
                auto n = blobNumberValue(p, size_t(sqlite3_column_bytes(st, c)));
                out = n ? std::move(*n) : Value(text());
            } else {
                std::string s = text();
                auto n = Decimal::parse(s);
                out = n ? numberValue(*n) : Value(std::move(s));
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
        case VType::IntervalYM:
        case VType::IntervalDS:
        case VType::TimestampTz:
            out = Value(datetimeText(st, c, columns_[i]));
            break;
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
                else if (tzFromStorage(s))
                    out = Value(tzDisplayText(s, 6));
                else
                    out = Value(std::move(s));
            } else if (t == SQLITE_INTEGER)
                out = Value(std::int64_t(sqlite3_column_int64(st, c)));
            else if (t == SQLITE_FLOAT)
                out = Value(checkedNumber(sqlite3_column_double(st, c)));
            else if (t == SQLITE_BLOB) {
                auto p = static_cast<const unsigned char*>(sqlite3_column_blob(st, c));
                const int n = sqlite3_column_bytes(st, c);
                auto number = blobNumberValue(p, size_t(n));
                if (number)
                    out = std::move(*number);
                else if (auto m = ymFromBlob(p, size_t(n)))
                    out = Value(ymText(*m, 9));
                else if (auto d = dsFromBlob(p, size_t(n)))
                    out = Value(dsText(*d, 9, 9));
                else
                    out = Value(Bytes(p, p + n));
            } else
                out = Value(text());
            break;
        default:
            if (t == SQLITE_FLOAT) {
                out = Value(numberToText(checkedNumber(sqlite3_column_double(st, c))));
            } else if (auto n = t == SQLITE_BLOB ? Decimal::fromBlob(
                                                       static_cast<const unsigned char*>(sqlite3_column_blob(st, c)),
                                                       size_t(sqlite3_column_bytes(st, c)))
                                                 : std::nullopt) {
                out = Value(n->toText());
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

namespace {

// At the end of the client's call the write transaction is handed over when wanted.
struct EndOfCall {
    Core& core;
    ~EndOfCall() {
        if (core.callDepth != 1) return;
        try {
            core.txn->releaseIfWanted();
        } catch (...) {
        }
    }
};

// "T123" (quoted) for a user table's own storage, else -1: temporary copies and catalog tables
// written in place are not marked but held to the transaction's end
bool isUserTable(const std::string& quoted) {
    if (quoted.size() < 4 || quoted[0] != '"' || quoted[1] != 'T') return false;
    for (size_t i = 2; i + 1 < quoted.size(); ++i)
        if (quoted[i] < '0' || quoted[i] > '9') return false;
    return quoted.back() == '"';
}

} // namespace

void StatementImpl::execute() {
    try {
        executeOnce();
    } catch (const OraError& e) {
        session_->afterServerError(e);
        throw;
    }
}

void StatementImpl::executeOnce() {
    std::lock_guard<std::recursive_mutex> lock(core_->calls);
    CallScope call(*core_);
    EndOfCall end{*core_};
    if (core_->tempSpace) core_->tempSpace->clearExhausted();
    core_->ctx.statementTime = nowLocal();
    rowsAffected_ = 0;
    pending_ = false;
    done_ = true;
    cutByDdl_ = false;
    if (explain_)
        return explainPlan(*session_, session_->state_, core_->db, sql_,
                           ast_->as<ast::ExplainPlan>());
    switch (kind_) {
    case StatementKind::Commit:
    case StatementKind::Rollback:
    case StatementKind::Session:
        session_->runTransactionControl(*ast_);
        return;
    case StatementKind::Ddl:
        session_->runDdl(*ast_, sql_);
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
    fromBuffer_ = false;
    buffered_.clear();
    recompileForLongNumbers();
    if (!session_->mutating_.empty())
        session_->checkMutating(readTables_, kind_ == StatementKind::Select ? -1 : targetObjId_);
    if (kind_ != StatementKind::Select) return runDml();
    Txn& t = *core_->txn;
    if (usesSequences_ || ast_->as<ast::Query>().select->forUpdate) {
        // NEXTVAL updates the catalog: take all rows now, under the write transaction
        lockRows();
        t.acquire();
        chooseForm(othersMarks());
        if (marksSt_) sqlite3_reset(marksSt_.get());
        bindAll();
        if (usesSequences_) {
            while (step()) {
                readRow();
                buffered_.push_back(row_);
            }
            fromBuffer_ = true;
            bufferPos_ = 0;
            done_ = false;
            return;
        }
    } else {
        // the marks read and the rows read come from one snapshot: marksSt_ stays stepped
        // until the query has taken its first step
        chooseForm(othersMarks());
        bindAll();
    }
    done_ = false;
    try {
        pending_ = step();
    } catch (...) {
        if (marksSt_) sqlite3_reset(marksSt_.get());
        throw;
    }
    if (marksSt_) sqlite3_reset(marksSt_.get());
    if (pending_)
        readRow();
    else
        done_ = true;
}

// One DML statement: under the write transaction, marked, undone alone on failure; tried
// again when it finds a row or key another transaction holds, once that one has ended.
void StatementImpl::runDml() {
    Txn& t = *core_->txn;
    struct Running {
        std::atomic<bool>& flag;
        explicit Running(std::atomic<bool>& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    };
    struct Nested {
        int& depth;
        explicit Nested(int& d) : depth(d) { ++depth; }
        ~Nested() { --depth; }
    };
    // a statement a trigger runs inside another statement's savepoint leaves the waiting to
    // the outermost one, which undoes itself first
    const bool outermost = core_->dmlDepth == 0;
    for (;;) {
        try {
            Nested nested(core_->dmlDepth);
            runOnce(t);
            break;
        } catch (const Blocked& b) {
            if (!outermost) throw;
            Running running(core_->runningDml);
            t.waitFor(b.txn, WaitPolicy{});
        }
    }
    session_->afterDml();
}

void StatementImpl::runOnce(Txn& t) {
    struct Running {
        std::atomic<bool>& flag;
        explicit Running(std::atomic<bool>& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    };
    t.acquire();
    t.blocker = 0;
    const bool marked = targetObjId_ >= 0 && isUserTable(targetStorage_);
    if (marked)
        t.lockTable(targetObjId_, targetStorage_.substr(1, targetStorage_.size() - 2),
                    undo::LockMode::RowExclusive);
    else
        t.pin(); // a temporary table's rows: SQLite undoes them, so the transaction is held
    // the further tables INSERT ALL | FIRST writes
    for (const auto& into : intos_) {
        if (into.objId == targetObjId_) continue;
        if (isUserTable(into.storage))
            t.lockTable(into.objId, into.storage.substr(1, into.storage.size() - 2),
                        undo::LockMode::RowExclusive);
        else
            t.pin();
    }
    // rows a delete reaches through foreign keys' actions are the transaction's too
    bool childActions = false;
    if (kind_ == StatementKind::Delete && marked && !insteadOf_) {
        const auto actions = session_->deleteActionsFrom(targetObjId_);
        session_->lockDeleteActions(actions);
        childActions = !rowsSql_.empty() && session_->deleteActionsFire(actions);
    }
    // under the write transaction nobody else changes the table locks: what was read of them
    // since it was taken still holds, and saves a query per statement
    std::set<int> foreign;
    for (int id : readTables_)
        if (t.contended(id)) foreign.insert(id);
    chooseForm(foreign);
    bindAll();
    // statement-level rollback on failure, as the server does
    Txn::StatementMark mark = t.beginStatement();
    const auto journalMark = core_->journal->mark();
    auto undoStatement = [&] {
        t.undoStatement(mark);
        core_->journal->rollbackTo(journalMark); // after the undo: its writes are no change
    };
    std::vector<std::pair<long long, long long>> inserted;
    std::vector<std::tuple<int, long long, long long>> insertedElsewhere; // INSERT ALL
    auto noteInsert = [&](CompiledKind kind, long long changes) {
        if (kind != CompiledKind::Insert || changes <= 0 || !marked) return;
        const long long last = sqlite3_last_insert_rowid(core_->db);
        inserted.emplace_back(last - changes + 1, last);
    };
    long long lastRow = 0; // the last row inserted
    auto noteRow = [&](long long rowid) {
        lastRow = rowid;
        if (!marked) return;
        if (!inserted.empty() && inserted.back().second + 1 == rowid)
            inserted.back().second = rowid;
        else
            inserted.emplace_back(rowid, rowid);
    };
    try {
        Running running(core_->runningDml);
        if (!intos_.empty()) {
            std::map<int, bool> user; // INSERT ALL's tables, whether their rows are marked
            rowsAffected_ = session_->runMultiInsert(*this, [&](int obj, long long rowid) {
                if (obj == targetObjId_) return noteRow(rowid);
                auto [it, added] = user.emplace(obj, false);
                if (added)
                    for (const auto& into : intos_)
                        if (into.objId == obj) it->second = isUserTable(into.storage);
                if (!it->second) return;
                auto& e = insertedElsewhere;
                if (!e.empty() && std::get<0>(e.back()) == obj &&
                    std::get<2>(e.back()) + 1 == rowid)
                    std::get<2>(e.back()) = rowid;
                else
                    e.emplace_back(obj, rowid, rowid);
            });
        } else if (!rowsSql_.empty() &&
                   (childActions || session_->triggersFire(targetObjId_))) {
            // rows go in one at a time, between trigger bodies that may write elsewhere
            rowsAffected_ = session_->runTriggeredDml(*this, noteRow, childActions);
        } else {
            while (step()) {
            }
            rowsAffected_ = sqlite3_changes(core_->db);
            if (firstStep_ == CompiledKind::Insert && rowsAffected_ > 0)
                lastRow = sqlite3_last_insert_rowid(core_->db);
            noteInsert(firstStep_, rowsAffected_);
        }
        for (size_t i = 0; i < then_.size(); ++i) {
            while (stepOf(then_[i].get(), thenSteps_[i].kind, &thenSteps_[i].rows)) {
            }
            const long long n = sqlite3_changes(core_->db);
            noteInsert(thenSteps_[i].kind, n);
            // rows a MERGE deletes were updated first and are counted once
            if (thenSteps_[i].kind != CompiledKind::Delete) rowsAffected_ += n;
        }
        if (marked && t.contended(targetObjId_)) {
            // a key this statement inserted that another transaction's pending change holds
            for (const auto& [lo, hi] : inserted)
                if (long long holder = t.pendingKeyHolder(targetObjId_, lo, hi))
                    throw Blocked{holder};
        }
        if (kind_ != StatementKind::Delete && targetObjId_ >= 0 &&
            spaceMayRunShort(core_->db, core_->spaceGate))
            checkSpaceAfterWrite(core_->db, targetObjId_);
    } catch (const Blocked&) {
        undoStatement();
        throw;
    } catch (const OraError& e) {
        session_->syncTxnState();
        undoStatement();
        if (t.blocker) throw Blocked{t.blocker};
        // a key another transaction inserted or changed and has not committed yet
        if (e.code() == 1 && marked && t.holding() && t.contended(targetObjId_))
            throw Blocked{t.othersOn(targetObjId_).front()};
        try {
            session_->keepSequenceNumbers();
        } catch (const OraError&) {
        }
        throw;
    } catch (...) {
        session_->syncTxnState();
        undoStatement();
        throw;
    }
    t.endStatement();
    session_->recordLongNumbers();
    if (lastRow > 0) session_->lastInsert_ = {targetObjId_, lastRow};
    for (const auto& [lo, hi] : inserted)
        t.recordInsert(targetObjId_, lo, hi);
    for (const auto& [obj, lo, hi] : insertedElsewhere)
        t.recordInsert(obj, lo, hi);
}

namespace {

// A fetch call is under way: a break ends it too.
struct Fetching {
    std::atomic<bool>& flag;
    explicit Fetching(std::atomic<bool>& f) : flag(f) { flag = true; }
    ~Fetching() { flag = false; }
};

} // namespace

bool StatementImpl::fetch() {
    if (kind_ != StatementKind::Select) return false;
    std::lock_guard<std::recursive_mutex> lock(core_->calls);
    Fetching fetching(core_->fetching);
    return fetchRow();
}

int StatementImpl::fetchInto(RowSink& sink, int max) {
    if (kind_ != StatementKind::Select) return 0;
    std::lock_guard<std::recursive_mutex> lock(core_->calls);
    Fetching fetching(core_->fetching);
    const int n = int(columns_.size());
    int count = 0;
    while (max <= 0 || count < max) {
        if (fromBuffer_ || pending_ || done_) {
            // rows that are Values already, or none
            if (!fetchRow()) break;
            sink.row();
            for (int c = 0; c < n; ++c)
                sendValue(sink, c, row_[size_t(c)]);
        } else {
            if (!step()) {
                done_ = true;
                sqlite3_reset(st_.get());
                break;
            }
            sendRow(sink);
            ++rowsAffected_;
        }
        ++count;
    }
    return count;
}

// The current row straight to the sink: integers, REAL numbers, texts and dates without a Value
// each; any other cell as readRow makes it.
void StatementImpl::sendRow(RowSink& sink) {
    sqlite3_stmt* const st = st_.get();
    // One hold of the connection's mutex for the row instead of one per column call; under it
    // the column's value may be read directly.
    sqlite3_mutex* const mutex = sqlite3_db_mutex(core_->db);
    sqlite3_mutex_enter(mutex);
    struct Leave {
        sqlite3_mutex* m;
        ~Leave() { sqlite3_mutex_leave(m); }
    } leave{mutex};
    sink.row();
    bool rowRead = false; // row_ holds this row
    const int n = int(columns_.size());
    for (int c = 0; c < n; ++c) {
        sqlite3_value* const v = sqlite3_column_value(st, c);
        const int t = sqlite3_value_type(v);
        if (t == SQLITE_NULL) {
            sink.null(c);
            continue;
        }
        switch (vtypes_[size_t(c)]) {
        case VType::Number:
            if (t == SQLITE_INTEGER) {
                sink.integer(c, sqlite3_value_int64(v));
                continue;
            }
            if (t == SQLITE_FLOAT) {
                sendValue(sink, c, numberFromReal(sqlite3_value_double(v)));
                continue;
            }
            break;
        case VType::Date:
        case VType::Timestamp:
            if (t == SQLITE_TEXT) {
                auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
                if (auto d = p ? dateFromStorage(std::string_view(
                                     p, size_t(sqlite3_value_bytes(v))))
                               : std::nullopt) {
                    sink.date(c, *d);
                    continue;
                }
            }
            break;
        case VType::Blob:
        case VType::Unknown:
        case VType::IntervalYM:
        case VType::IntervalDS:
        case VType::TimestampTz:
            break;
        default:
            if (t == SQLITE_TEXT) {
                auto p = reinterpret_cast<const char*>(sqlite3_value_text(v));
                sink.text(c, p ? std::string_view(p, size_t(sqlite3_value_bytes(v)))
                               : std::string_view());
                continue;
            }
            break;
        }
        if (!rowRead) {
            readRow();
            rowRead = true;
        }
        sendValue(sink, c, row_[size_t(c)]);
    }
}

bool StatementImpl::fetchRow() {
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

void sendValue(RowSink& sink, int column, const Value& v) {
    switch (v.v.index()) {
    case 0:
        sink.null(column);
        break;
    case 1:
        sink.integer(column, std::get<std::int64_t>(v.v));
        break;
    case 2:
        sink.real(column, std::get<double>(v.v));
        break;
    case 3:
        sink.text(column, std::get<std::string>(v.v));
        break;
    case 4:
        sink.date(column, std::get<DateTime>(v.v));
        break;
    default:
        sink.value(column, v);
        break;
    }
}

int fetchInto(Statement& statement, RowSink& sink, int max) {
    if (auto* batch = dynamic_cast<BatchFetch*>(&statement)) return batch->fetchInto(sink, max);
    const int n = int(statement.columns().size());
    int count = 0;
    while ((max <= 0 || count < max) && statement.fetch()) {
        sink.row();
        for (int c = 0; c < n; ++c)
            sendValue(sink, c, statement.value(c));
        ++count;
    }
    return count;
}

const Value& StatementImpl::value(int column) const {
    static const Value null;
    if (column < 0 || size_t(column) >= row_.size()) return null;
    return row_[size_t(column)];
}

} // namespace orv::engine
