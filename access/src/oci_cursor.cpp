/*
 * Wraps one client statement handle. The constructor prepares the text under the link's lock,
 * registers the cursor in the link's set so a disconnect can release it, settles the statement's
 * kind and reads its bind names. execute binds the held values and runs the statement; for a query
 * it then describes the select list and builds fresh fetch buffers. fetch hands out rows from
 * those buffers one batch at a time and asks the server for a new batch only once the last is used
 * up. Client calls made by the cursor go through call(), and checkBreak runs before each execute
 * or fetch round trip.
 */
#include "oci_cursor.h"

#include "oci_errors.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace orv::access::oci {

namespace {

// ORA code for a user-requested cancel: checkBreak raises it, and call() recognises it to reset
// the line.
constexpr int kUserCancel = 1013;
// Rows the client brings back together with a query's execution, before the first fetch.
constexpr ub4 kPrefetchRows = 100;

// CREATE, DROP and ALTER all map to Ddl, and BEGIN, DECLARE and CALL to PlSql. Any other code
// becomes Unknown, which prepare and refine settle later.
StatementType statementType(ub2 t) {
    switch (t) {
    case OCI_STMT_SELECT:
        return StatementType::Select;
    case OCI_STMT_UPDATE:
        return StatementType::Update;
    case OCI_STMT_DELETE:
        return StatementType::Delete;
    case OCI_STMT_INSERT:
        return StatementType::Insert;
    case OCI_STMT_MERGE:
        return StatementType::Merge;
    case OCI_STMT_CREATE:
    case OCI_STMT_DROP:
    case OCI_STMT_ALTER:
        return StatementType::Ddl;
    case OCI_STMT_BEGIN:
    case OCI_STMT_DECLARE:
    case OCI_STMT_CALL:
        return StatementType::PlSql;
    default:
        return StatementType::Unknown;
    }
}

// The first words, upper case, past blanks, comments and opening parentheses.
QList<QByteArray> leadingWords(const QByteArray& sql, int count) {
    QList<QByteArray> words;
    int i = 0;
    const int n = int(sql.size());
    // Stops once `count` words are found or the text ends. A character that is not a blank, an
    // opening parenthesis, a comment start or a letter also stops it. Example: "  (select x" with
    // count 2 gives SELECT and X.
    while (i < n && words.size() < count) {
        const char c = sql[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '(') {
            ++i;
        } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
            // The newline itself is left for the next round, which skips it as a blank.
            while (i < n && sql[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
            // A block comment with no end takes the rest of the text.
            const int end = int(sql.indexOf("*/", i + 2));
            i = end < 0 ? n : end + 2;
        } else {
            int j = i;
            // Only letters and underscores make a word, so "x1" yields X and then stops at the
            // digit.
            while (j < n && (std::isalpha(static_cast<unsigned char>(sql[j])) || sql[j] == '_'))
                ++j;
            if (j == i) break; // not a word: nothing further to tell
            words << sql.mid(i, j - i).toUpper();
            i = j;
        }
    }
    // Padding with empty entries lets callers read words[0] and words[1] without checking the
    // size.
    while (words.size() < count)
        words << QByteArray();
    return words;
}

// What the client reports as ALTER may be ALTER SESSION, and it reports COMMIT, ROLLBACK and
// SET ROLE as unknown: the first words tell them apart.
StatementType refine(StatementType t, const QByteArray& sql) {
    const QList<QByteArray> words = leadingWords(sql, 2);
    const QByteArray& word = words[0];
    if (t == StatementType::Ddl && word == "ALTER" &&
        (words[1] == "SESSION" || words[1] == "SYSTEM"))
        return StatementType::Other;
    // A kind the client reported is kept; only Unknown is guessed from the first word.
    if (t != StatementType::Unknown) return t;
    if (word == "COMMIT") return StatementType::Commit;
    if (word == "ROLLBACK") return StatementType::Rollback;
    if (word == "WITH" || word == "SELECT") return StatementType::Select;
    if (word == "TRUNCATE" || word == "RENAME" || word == "COMMENT" || word == "GRANT" ||
        word == "REVOKE" || word == "ANALYZE" || word == "AUDIT" || word == "NOAUDIT" ||
        word == "PURGE" || word == "FLASHBACK")
        return StatementType::Ddl;
    // Also covers SET ROLE and ALTER SESSION. execute marks the schema stale after any Other
    // statement, so a changed current schema is read again.
    return StatementType::Other;
}

} // namespace

OciCursor::OciCursor(std::shared_ptr<OciLink> link, const QString& sql)
    : link_(std::move(link)), sql_(sql.toUtf8()), binds_(*link_) {
    OciLink& l = live();
    std::lock_guard lock(l.mutex);
    l.breakPending = false; // a break from before this statement is not for it
    // The destructor does not run when a constructor throws, so the cursor leaves the link's set
    // and frees its handle here before rethrowing.
    try {
        prepare(l);
    } catch (...) {
        l.cursors.erase(this);
        release();
        throw;
    }
}

void OciCursor::prepare(OciLink& l) {
    call(l.api->StmtPrepare2(l.svc, &stmt_, l.err, reinterpret_cast<const OraText*>(sql_.data()),
                             ub4(sql_.size()), nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT));
    // Registered only once a handle exists, so a disconnect from now on releases it.
    l.cursors.insert(this);
    ub2 t = 0;
    call(l.api->AttrGet(stmt_, OCI_HTYPE_STMT, &t, nullptr, OCI_ATTR_STMT_TYPE, l.err));
    type_ = statementType(t);
    // A query is parsed and described now; so is a statement of unknown type, which turns out
    // a query when it has a select list.
    if (type_ == StatementType::Select || type_ == StatementType::Unknown) {
        checkBreak();
        // Zero iterations with OCI_DESCRIBE_ONLY parses and describes without running, so syntax
        // errors surface in the constructor.
        call(l.api->StmtExecute(l.svc, stmt_, l.err, 0, 0, nullptr, nullptr, OCI_DESCRIBE_ONLY));
        described_ = describeColumns(l, stmt_);
        if (!described_.empty()) type_ = StatementType::Select;
    }
    // Runs after the describe, so a statement found to have columns stays Select.
    type_ = refine(type_, sql_);
    readBindNames();
}

OciCursor::~OciCursor() {
    // The link's lock guards the cursor set and the client handles against other cursors and a
    // disconnect on another thread.
    if (link_) {
        std::lock_guard lock(link_->mutex);
        link_->cursors.erase(this);
        release();
    }
}

void OciCursor::release() noexcept {
    // Returns at once once the handle is gone, so both disconnect and the destructor may call it.
    if (!stmt_) return;
    // Buffers go with the statement: the client must not write into them afterwards.
    if (link_->live()) link_->api->StmtRelease(stmt_, link_->err, nullptr, 0, OCI_DEFAULT);
    stmt_ = nullptr;
    defines_.reset();
    binds_.clear();
}

OciLink& OciCursor::live() {
    if (!link_ || !link_->live()) throw notConnected();
    return *link_;
}

void OciCursor::checkBreak() {
    // exchange clears the flag as it reads it, so one break raises at most once.
    if (link_->breakPending.exchange(false))
        throw DatabaseError(kUserCancel,
                            formatOraMessage(kUserCancel,
                                             QStringLiteral("user requested cancel of current "
                                                            "operation")));
}

void OciCursor::call(sword status) {
    if (status == OCI_SUCCESS) return;
    OciLink& l = *link_;
    try {
        check(*l.api, status, l.err, ErrorSite{stmt_, &sql_});
    } catch (const DatabaseError& e) {
        // After a break the line is reset before the session is used again.
        if (e.code() == kUserCancel) {
            // Cleared so that checkBreak does not raise a second time for a break the server
            // already answered.
            l.breakPending = false; // applied
            l.api->Reset(l.svc, l.err);
        }
        throw;
    }
}

// Asks for bind names with room for 64. A negative count means there are more, so it asks again
// with room for that many. Example: 70 binds gives -70 and a second round with size 70. Duplicate
// names are skipped, and names are upper-cased and kept in order of first appearance.
void OciCursor::readBindNames() {
    OciLink& l = *link_;
    ub4 size = 64;
    for (;;) {
        std::vector<OraText*> names(size), indicators(size);
        std::vector<ub1> nameLengths(size), indicatorLengths(size), duplicates(size);
        std::vector<OCIBind*> handles(size);
        sb4 found = 0;
        const sword status = l.api->StmtGetBindInfo(
            stmt_, l.err, size, 1, &found, names.data(), nameLengths.data(), indicators.data(),
            indicatorLengths.data(), duplicates.data(), handles.data());
        if (status == OCI_NO_DATA) return; // no binds
        call(status);
        if (found < 0) { // more than room was given for: ask again with room for all
            size = ub4(-found);
            continue;
        }
        // Also bounded by size, in case found exceeds the arrays.
        for (sb4 i = 0; i < found && ub4(i) < size; ++i) {
            if (duplicates[size_t(i)]) continue;
            const QString name =
                QString::fromUtf8(reinterpret_cast<const char*>(names[size_t(i)]),
                                  nameLengths[size_t(i)])
                    .toUpper();
            if (!names_.contains(name)) names_ << name;
        }
        return;
    }
}

void OciCursor::bind(const QString& name, const QVariant& value) {
    OciLink& l = live();
    std::lock_guard lock(l.mutex);
    // Only stores the value; it reaches the statement in bindAll at the next execute.
    binds_.set(name, value);
}

void OciCursor::execute() {
    OciLink& l = live();
    std::lock_guard lock(l.mutex);
    if (!stmt_) throw notConnected();
    // Bound before each execution, so values changed since the last run take effect.
    binds_.bindAll(stmt_, sql_);
    const bool query = type_ == StatementType::Select;
    if (query) {
        // The first rows come back with the execution itself; memory does not limit them.
        ub4 prefetch = kPrefetchRows, memory = 0;
        l.api->AttrSet(stmt_, OCI_HTYPE_STMT, &prefetch, 0, OCI_ATTR_PREFETCH_ROWS, l.err);
        l.api->AttrSet(stmt_, OCI_HTYPE_STMT, &memory, 0, OCI_ATTR_PREFETCH_MEMORY, l.err);
    }
    // Queries never commit here. Other statements under auto-commit commit in the same round trip
    // as they run.
    const ub4 mode = (!query && l.autoCommit) ? OCI_COMMIT_ON_SUCCESS : OCI_DEFAULT;
    // Fetch state is reset so a re-executed statement starts with no leftover batch.
    got_ = next_ = 0;
    done_ = false;
    rowsAffected_ = 0;
    checkBreak();
    // Zero iterations for a query, whose rows come from prefetch and fetch; one for any other
    // statement.
    call(l.api->StmtExecute(l.svc, stmt_, l.err, query ? 0 : 1, 0, nullptr, nullptr, mode));
    if (type_ == StatementType::Other) l.schemaStale = true;
    if (!query) {
        ub4 count = 0;
        // The status is not checked: if the call fails, count stays 0.
        l.api->AttrGet(stmt_, OCI_HTYPE_STMT, &count, nullptr, OCI_ATTR_ROW_COUNT, l.err);
        rowsAffected_ = count;
        return;
    }
    // Described again after execution, replacing the description made in the constructor.
    described_ = describeColumns(l, stmt_);
    // The previous DefineSet, if any, is destroyed here, which frees its descriptors and buffers.
    defines_ = std::make_unique<DefineSet>(l);
    defines_->define(stmt_, described_);
}

// Returns the number of rows added by this call; a max of 0 or less means all remaining rows.
// Example: max 250 with batches of 100 fetches 100, 100, then 50.
int OciCursor::fetch(RowStore& rows, int max) {
    OciLink& l = live();
    std::lock_guard lock(l.mutex);
    // Nothing to fetch before execute or for a statement that is not a query.
    if (!stmt_ || !defines_) return 0;
    int count = 0;
    while (max <= 0 || count < max) {
        // Rows already buffered are handed out before any new round trip.
        if (next_ < got_) {
            defines_->store(next_++, rows);
            ++count;
            continue;
        }
        if (done_) break;
        // No more rows than asked for: a later row's failure, or its cost, waits for the next
        // call, as with the embedded driver.
        const int wanted = max <= 0 ? defines_->batchRows()
                                    : std::min(defines_->batchRows(), max - count);
        checkBreak();
        const sword status =
            l.api->StmtFetch2(stmt_, l.err, ub4(wanted), OCI_FETCH_NEXT, 0, OCI_DEFAULT);
        std::optional<DatabaseError> failure;
        // NO_DATA can come with a last, partial batch; the rows fetched are read below either way.
        if (status == OCI_NO_DATA) {
            done_ = true;
        } else if (status != OCI_SUCCESS) {
            try {
                call(status);
            } catch (const DatabaseError& e) {
                failure = e;
                done_ = true;
            }
        }
        ub4 fetched = 0;
        l.api->AttrGet(stmt_, OCI_HTYPE_STMT, &fetched, nullptr, OCI_ATTR_ROWS_FETCHED, l.err);
        got_ = int(fetched);
        next_ = 0;
        // An empty batch also ends the result, even without NO_DATA.
        if (got_ == 0) done_ = true;
        if (failure) {
            // The rows before the failing one are kept, as the embedded driver keeps them.
            while (next_ < got_)
                defines_->store(next_++, rows);
            throw *failure;
        }
    }
    return count;
}

QList<ColumnInfo> OciCursor::columns() const {
    QList<ColumnInfo> out;
    // Empty for a statement with no select list.
    out.reserve(qsizetype(described_.size()));
    for (const Described& d : described_)
        out << d.info;
    return out;
}

} // namespace orv::access::oci
