// INSERT ALL | FIRST: the source is read once, before anything is written (a source reading a
// target sees none of the statement's rows; SYS_GUID and sequences are taken once per source
// row), and each row goes into the tables whose INTO clauses take it. Triggers fire as for other
// inserts: each table's statement triggers once, around all rows; row triggers per row written.
#include "exec/row_values.h"
#include "exec/session_impl.h"
#include "exec/sqlite_errors.h"

namespace orv::engine {

namespace {

// Deleter for values copied with sqlite3_value_dup, so each copied source row frees itself.
struct FreeValue {
    void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
};
using ValueCopy = std::unique_ptr<sqlite3_value, FreeValue>;

// "SELECT ?1, ..., ?n": a written row's values, to look for the foreign key it broke
RowsProbe boundRow(const std::vector<std::string>& columns) {
    RowsProbe p;
    p.columns = columns;
    p.sql = "SELECT ";
    // For columns A, B, C the text becomes SELECT ?1, ?2, ?3.
    for (size_t i = 0; i < columns.size(); ++i)
        p.sql += (i ? ", ?" : "?") + std::to_string(i + 1);
    return p;
}

} // namespace

std::int64_t
SessionImpl::runMultiInsert(StatementImpl& st,
                            const std::function<void(int objId, long long rowid)>& inserted) {
    sqlite3* db = core_->db;
    // One entry per distinct target table, shared by every INTO clause that names it, so that
    // table's statement triggers fire once per statement rather than once per clause.
    struct Table {
        int objId = -1;
        std::string storage;
        std::vector<TableTrigger> fire;
        bool rowTriggers = false;
        std::optional<ObjectRow> obj; // with row triggers: its columns
        StmtHandle everyColumn;       // the INSERT of rows the triggers saw
    };
    std::vector<Table> tables;
    // tableOf[i] is the tables index of INTO clause i, and writes[i] is that clause's INSERT of
    // only its own columns.
    std::vector<size_t> tableOf; // per INTO clause
    std::vector<StmtHandle> writes;
    // Builds the failure context for an insert into objId. With a probe, firstValue runs it bound
    // to the failing row's values so the error can be described from them; the context then goes
    // to throwStatementError.
    auto failed = [&](int rc, int objId, const RowsProbe* rows,
                      const std::function<void(sqlite3_stmt*)>& bind) {
        FailureContext what;
        what.kind = what.step = CompiledKind::Insert;
        what.targetObjId = objId;
        if (rows) {
            what.written = *rows;
            what.firstValue = [&](const std::string& sql) { return st.probeValue(sql, bind); };
        }
        throwStatementError(db, *catalog_, rc, what);
    };
    auto prepared = [&](const std::string& sql, int objId) {
        int rc = SQLITE_OK;
        StmtHandle h = prepareHandle(db, sql, &rc);
        if (rc != SQLITE_OK) failed(rc, objId, nullptr, nullptr);
        return h;
    };
    for (const auto& into : st.intos_) {
        size_t t = 0;
        while (t < tables.size() && tables[t].objId != into.objId)
            ++t;
        if (t == tables.size()) {
            Table table;
            table.objId = into.objId;
            table.storage = into.storage;
            table.fire = triggersFor(into.objId, "INSERT", {});
            for (const auto& tr : table.fire)
                table.rowTriggers = table.rowTriggers || tr.row;
            // With row triggers, a second INSERT of every column of the table is prepared, because
            // a BEFORE row trigger may set any new-row value. The object is looked up by its
            // storage name with the quotes removed, and ORA-00942 is raised when it is not found.
            if (table.rowTriggers) {
                std::string bare = into.storage;
                bare.erase(std::remove(bare.begin(), bare.end(), '"'), bare.end());
                table.obj = catalog_->objectByStorage(bare);
                if (!table.obj) throw OraError(942, "table or view does not exist");
                std::string names, marks;
                for (size_t i = 0; i < table.obj->columns.size(); ++i) {
                    names += (i ? ", " : "") + quoteIdent(table.obj->columns[i].name);
                    marks += (i ? ", ?" : "?") + std::to_string(i + 1);
                }
                table.everyColumn = prepared("INSERT INTO " + into.storage + " (" + names +
                                                 ") VALUES (" + marks + ")",
                                             into.objId);
            }
            tables.push_back(std::move(table));
        }
        tableOf.push_back(t);
        std::string names, marks;
        for (size_t i = 0; i < into.columns.size(); ++i) {
            names += (i ? ", " : "") + quoteIdent(into.columns[i]);
            marks += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        writes.push_back(prepared(
            "INSERT INTO " + into.storage + " (" + names + ") VALUES (" + marks + ")", into.objId));
    }

    // The BEFORE statement triggers of each target run once, before the source is read.
    for (auto& t : tables)
        runTableTriggers(t.fire, "BEFORE", false, DmlEvent::Insert, nullptr);
    // The whole source is copied into memory before any write, so a source that reads a target
    // sees none of the statement's rows. A failed copy raises ORA-04030.
    std::vector<std::vector<ValueCopy>> rows;
    {
        sqlite3_stmt* source = st.st_.get();
        const int n = sqlite3_column_count(source);
        while (st.stepOf(source, CompiledKind::Query)) {
            std::vector<ValueCopy> row;
            row.reserve(size_t(n));
            for (int c = 0; c < n; ++c) {
                row.emplace_back(sqlite3_value_dup(sqlite3_column_value(source, c)));
                if (!row.back()) throw OraError(4030, "out of process memory");
            }
            rows.push_back(std::move(row));
        }
    }

    std::int64_t count = 0;
    for (const auto& row : rows) {
        for (size_t i = 0; i < st.intos_.size(); ++i) {
            // A cancel is checked before every clause of every row.
            if (core_->interrupted)
                throw OraError(1013, "user requested cancel of current operation");
            const IntoTarget& into = st.intos_[i];
            // A clause's WHEN condition arrives as a source column, and a value of 0 skips the
            // clause for this row.
            if (into.whenColumn >= 0 &&
                sqlite3_value_int64(row[size_t(into.whenColumn)].get()) == 0)
                continue;
            Table& t = tables[tableOf[i]];
            // A clause's values are consecutive source columns starting at firstValue: with
            // firstValue 3 and two columns, they are row[3] and row[4].
            auto value = [&](size_t j) { return row[size_t(into.firstValue) + j].get(); };
            if (!t.rowTriggers) {
                sqlite3_stmt* w = writes[i].get();
                sqlite3_reset(w);
                for (size_t j = 0; j < into.columns.size(); ++j)
                    sqlite3_bind_value(w, int(j) + 1, value(j));
                if (const int rc = sqlite3_step(w); rc != SQLITE_DONE) {
                    sqlite3_reset(w);
                    const RowsProbe probe = boundRow(into.columns);
                    // On a failed step, the probe is given the same values to bind again.
                    failed(rc, t.objId, &probe, [&](sqlite3_stmt* h) {
                        for (size_t j = 0; j < into.columns.size(); ++j)
                            sqlite3_bind_value(h, int(j) + 1, value(j));
                    });
                }
            } else {
                const auto& cols = t.obj->columns;
                TriggerRows r;
                // Old values are all null for an insert, and new values start as null for the
                // columns the clause does not name.
                for (const auto& c : cols) {
                    r.oldRow[c.name] = Value();
                    r.newRow[c.name] = Value();
                }
                for (size_t j = 0; j < into.columns.size(); ++j) {
                    const ColumnRow* col = nullptr;
                    for (const auto& c : cols)
                        if (c.name == into.columns[j]) col = &c;
                    r.newRow[into.columns[j]] = readColumn(value(j), col);
                }
                // the table is changing while its row triggers run
                mutating_.emplace_back(t.objId, t.obj->owner + "." + t.obj->name);
                struct Pop {
                    std::vector<std::pair<int, std::string>>& list;
                    ~Pop() { list.pop_back(); }
                } pop{mutating_};
                // BEFORE row triggers may change r.newRow, and every column is bound from it
                // afterwards.
                runTableTriggers(t.fire, "BEFORE", true, DmlEvent::Insert, &r);
                sqlite3_stmt* w = t.everyColumn.get();
                sqlite3_reset(w);
                sqlite3_clear_bindings(w);
                for (size_t c = 0; c < cols.size(); ++c)
                    bindColumn(w, int(c) + 1, r.newRow[cols[c].name], cols[c]);
                if (const int rc = sqlite3_step(w); rc != SQLITE_DONE) {
                    sqlite3_reset(w);
                    std::vector<std::string> names;
                    for (const auto& c : cols)
                        names.push_back(c.name);
                    const RowsProbe probe = boundRow(names);
                    failed(rc, t.objId, &probe, [&](sqlite3_stmt* h) {
                        for (size_t c = 0; c < cols.size(); ++c)
                            bindColumn(h, int(c) + 1, r.newRow[cols[c].name], cols[c]);
                    });
                }
                // Each written row is reported with its rowid before the AFTER row triggers run.
                inserted(t.objId, sqlite3_last_insert_rowid(db));
                ++count;
                runTableTriggers(t.fire, "AFTER", true, DmlEvent::Insert, &r);
                // Skips the report below, which only the path without row triggers uses, so the
                // row is not counted twice.
                continue;
            }
            inserted(t.objId, sqlite3_last_insert_rowid(db));
            ++count;
        }
    }
    // The AFTER statement triggers run once per table, after all rows are written.
    for (auto& t : tables)
        runTableTriggers(t.fire, "AFTER", false, DmlEvent::Insert, nullptr);
    // The count covers every row written to every table: 3 source rows, each taken by 2 clauses,
    // give 6.
    return count;
}

} // namespace orv::engine
