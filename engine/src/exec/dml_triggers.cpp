// DML on a table with triggers: statement triggers around it, and the rows written one at a time
// so that row triggers see each one (:OLD, :NEW, which a BEFORE trigger may change) in the
// order the server uses: BEFORE statement, then per row BEFORE row / the change / AFTER row,
// then AFTER statement. A failure anywhere fails the statement, which the caller rolls back.
#include "exec/session_impl.h"
#include "exec/row_values.h"
#include "exec/sqlite_errors.h"

namespace orv::engine {

namespace {

// Removes every double quote, so a storage name written quoted in the compiled SQL matches the
// catalog's unquoted storage key: "\"ab\"" becomes ab.
std::string unquoted(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '"'), s.end());
    return s;
}

// The event check is a substring search, so an event list such as "INSERT OR UPDATE" matches both
// INSERT and UPDATE. An UPDATE trigger with an OF column list fires only when one of its columns
// is among the statement's SET columns, and an empty list means any UPDATE fires it.
bool fires(const TableTrigger& t, const char* event, const std::vector<std::string>& setCols) {
    if (!t.enabled || t.event.find(event) == std::string::npos) return false;
    if (std::string(event) != "UPDATE" || t.updateColumns.empty()) return true;
    for (const auto& c : t.updateColumns)
        if (std::find(setCols.begin(), setCols.end(), c) != setCols.end()) return true;
    return false;
}

// The event a DML statement is, and its name as the triggers list it.
DmlEvent eventOf(StatementKind kind, const char*& name) {
    // Any kind that is neither Insert nor Update is taken as Delete, and the name comes back
    // through the out-parameter.
    const DmlEvent ev = kind == StatementKind::Insert   ? DmlEvent::Insert
                        : kind == StatementKind::Update ? DmlEvent::Update
                                                        : DmlEvent::Delete;
    name = ev == DmlEvent::Insert ? "INSERT" : ev == DmlEvent::Update ? "UPDATE" : "DELETE";
    return ev;
}

} // namespace

// Returns the number of rows written. Without firing triggers or child actions, the compiled
// statement runs to its end and SQLite's change count is the result. Otherwise the target rows are
// read first and then written one at a time through statements prepared here, with the trigger
// calls around each row.
std::int64_t SessionImpl::runTriggeredDml(StatementImpl& st,
                                          const std::function<void(long long)>& inserted,
                                          bool childActions) {
    const char* evName = nullptr;
    const DmlEvent ev = eventOf(st.kind_, evName);
    // The INSTEAD OF path takes over before any table trigger is looked up, and it neither reports
    // inserted rowids nor applies child actions.
    if (st.insteadOf_) return runInsteadOf(st);
    const std::vector<TableTrigger> fire = triggersFor(st.targetObjId_, evName, st.rowColumns_);
    // Child actions exist only for DELETE, so the flag is cleared for INSERT and UPDATE, and those
    // take the fast path when no trigger fires.
    childActions = childActions && ev == DmlEvent::Delete;
    if (fire.empty() && !childActions) {
        while (st.step()) {
        }
        const std::int64_t n = sqlite3_changes(core_->db);
        // The inserted rowids are taken as the n values ending at the last insert rowid: for n = 3
        // and last = 10, the callback gets 8, 9 and 10.
        if (ev == DmlEvent::Insert && n > 0) {
            const long long last = sqlite3_last_insert_rowid(core_->db);
            for (long long r = last - n + 1; r <= last; ++r)
                inserted(r);
        }
        return n;
    }
    const std::string storage = st.targetStorage_;
    auto obj = catalog_->objectByStorage(unquoted(storage));
    // A target storage name the catalog does not know gives ORA-00942 before anything is read or
    // written.
    if (!obj) throw OraError(942, "table or view does not exist");
    const auto& cols = obj->columns;
    auto columnOf = [&](const std::string& name) -> const ColumnRow* {
        for (const auto& c : cols)
            if (c.name == name) return &c;
        return nullptr;
    };
    // row triggers see the table as changing, except those of a single-row INSERT ... VALUES
    const bool singleRow = ev == DmlEvent::Insert && st.ast_->is<ast::Insert>() &&
                           !st.ast_->as<ast::Insert>().values.empty();
    // The destructor pops the entry pushed for this trigger run, whether the triggers return or
    // throw. This keeps mutating_ listing only the tables whose row triggers are running now,
    // which is the list checkMutating reads.
    struct Mutating {
        std::vector<std::pair<int, std::string>>* list = nullptr;
        ~Mutating() {
            if (list) list->pop_back();
        }
    };
    // Row triggers, except those of a single-row INSERT ... VALUES, run with the target table on
    // the mutating list. A trigger that reads or writes that table then gets ORA-04091 from
    // checkMutating. Statement triggers never push an entry.
    auto runTriggers = [&](const char* timing, bool row, TriggerRows* r) {
        Mutating mutating;
        if (row && !singleRow) {
            mutating_.emplace_back(st.targetObjId_, obj->owner + "." + obj->name);
            mutating.list = &mutating_;
        }
        runTableTriggers(fire, timing, row, ev, r);
    };
    // a row that failed to go in (or change) is the one a foreign key's failure is looked for in
    auto failed = [&](int rc, const TriggerRows* r = nullptr, std::int64_t rowid = 0) {
        FailureContext what;
        what.kind = what.step = st.compiledKind_;
        what.targetObjId = st.targetObjId_;
        if (ev == DmlEvent::Delete) {
            what.rowsSql = st.rowsSql_;
            what.finds = [&st](const std::string& sql) { return st.findsRow(sql); };
        } else if (r) {
            // For UPDATE the rowid placeholder comes first. With two columns the text is "SELECT
            // ?3, ?1, ?2", and written.columns lists the two column names in that same order.
            what.written.rowid = ev == DmlEvent::Update;
            what.written.sql = "SELECT ";
            if (what.written.rowid)
                what.written.sql += "?" + std::to_string(cols.size() + 1) + ", ";
            for (size_t i = 0; i < cols.size(); ++i) {
                what.written.sql += (i ? ", ?" : "?") + std::to_string(i + 1);
                what.written.columns.push_back(cols[i].name);
            }
            // Binds the row's :NEW values to ?1..?n and the rowid to ?n+1, which matches the
            // placeholder numbering built just above.
            what.firstValue = [&](const std::string& sql) {
                return st.probeValue(sql, [&](sqlite3_stmt* h) {
                    for (size_t i = 0; i < cols.size(); ++i)
                        bindColumn(h, int(i) + 1, r->newRow.at(cols[i].name), cols[i]);
                    sqlite3_bind_int64(h, int(cols.size()) + 1, rowid);
                });
            };
        }
        throwStatementError(core_->db, *catalog_, rc, what);
    };
    // A statement that fails to prepare is reported through failed with no row attached.
    auto prepared = [&](const std::string& sql) {
        int rc = SQLITE_OK;
        StmtHandle h = prepareHandle(core_->db, sql, &rc);
        if (rc != SQLITE_OK) failed(rc);
        return h;
    };

    // The BEFORE statement triggers run before the rows are read, so any change they make affects
    // which rows the statement then finds.
    runTriggers("BEFORE", false, nullptr);
    // the rows the statement writes, read before any is written
    std::vector<std::vector<Value>> rows;
    {
        StmtHandle q = prepared(st.rowsSql_);
        st.bindTo(q.get());
        const int n = sqlite3_column_count(q.get());
        // Every row is fetched before any write, so the writes and the row triggers cannot change
        // which rows the loop below visits.
        const size_t skip = ev == DmlEvent::Insert ? 0 : 1; // the rowid
        while (true) {
            const int rc = sqlite3_step(q.get());
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) failed(rc);
            std::vector<Value> row;
            for (int c = 0; c < n; ++c) {
                // Result column c maps to rowColumns_[c - skip]. For UPDATE ... SET a, b the
                // columns are the rowid, then a, then b, and the rowid column gets no ColumnRow.
                const ColumnRow* col =
                    size_t(c) >= skip ? columnOf(st.rowColumns_[size_t(c) - skip]) : nullptr;
                row.push_back(readColumn(q.get(), c, col));
            }
            rows.push_back(std::move(row));
        }
    }
    // These strings cover every catalog column in order. For columns A and B, marks is "?1, ?2",
    // sets assigns ?1 and ?2 to the two columns, and rowidMark is "?3". An INSERT writes all
    // columns, so a column the statement does not give keeps the empty Value set for it below,
    // unless a BEFORE row trigger sets it.
    std::string names, marks, sets;
    for (size_t i = 0; i < cols.size(); ++i) {
        names += (i ? ", " : "") + quoteIdent(cols[i].name);
        marks += (i ? ", ?" : "?") + std::to_string(i + 1);
        sets += (i ? ", " : "") + quoteIdent(cols[i].name) + " = ?" + std::to_string(i + 1);
    }
    const std::string rowidMark = "?" + std::to_string(cols.size() + 1);
    StmtHandle oldRow, write;
    // UPDATE and DELETE re-read the whole row by rowid when its turn comes, so :OLD shows what
    // earlier rows' triggers or child actions left there.
    if (ev != DmlEvent::Insert)
        oldRow = prepared("SELECT " + names + " FROM " + storage + " WHERE rowid = ?1");
    if (ev == DmlEvent::Insert)
        write = prepared("INSERT INTO " + storage + " (" + names + ") VALUES (" + marks + ")");
    else if (ev == DmlEvent::Update)
        write = prepared("UPDATE " + storage + " SET " + sets + " WHERE rowid = " + rowidMark);
    else
        write = prepared("DELETE FROM " + storage + " WHERE rowid = ?1");

    std::int64_t count = 0;
    for (const auto& values : rows) {
        // Cancellation is checked between rows and ends the statement with ORA-01013.
        if (core_->interrupted) throw OraError(1013, "user requested cancel of current operation");
        TriggerRows r;
        // Both :OLD and :NEW hold every column name, so a trigger can read any column even when
        // the statement does not name it.
        for (const auto& c : cols) {
            r.oldRow[c.name] = Value();
            r.newRow[c.name] = Value();
        }
        std::int64_t rowid = 0;
        if (ev != DmlEvent::Insert) {
            // The first value of an UPDATE or DELETE row is the rowid, held as an int64
            // alternative of the Value.
            rowid = std::get<std::int64_t>(values[0].v);
            sqlite3_reset(oldRow.get());
            sqlite3_bind_int64(oldRow.get(), 1, rowid);
            // A row that no longer exists when its turn comes fires no triggers and is not
            // counted.
            if (sqlite3_step(oldRow.get()) != SQLITE_ROW) continue; // gone meanwhile
            for (size_t i = 0; i < cols.size(); ++i)
                r.oldRow[cols[i].name] = readColumn(oldRow.get(), int(i), &cols[i]);
            // :NEW starts as a copy of :OLD, so the columns an UPDATE does not set keep their
            // values once the SET values are laid over them.
            if (ev == DmlEvent::Update) r.newRow = r.oldRow;
        }
        const size_t skip = ev == DmlEvent::Insert ? 0 : 1;
        for (size_t i = 0; i < st.rowColumns_.size(); ++i)
            r.newRow[st.rowColumns_[i]] = values[i + skip];
        // BEFORE row triggers run after :NEW is filled, so any value they assign in r.newRow is
        // the one bound for the write.
        runTriggers("BEFORE", true, &r);
        // The delete's child actions run on the old row after the BEFORE row triggers and before
        // the row itself is deleted.
        if (childActions) applyDeleteActions(st.targetObjId_, r.oldRow);
        sqlite3_reset(write.get());
        // Clearing the bindings stops any value bound for the previous row from reaching this one.
        sqlite3_clear_bindings(write.get());
        if (ev == DmlEvent::Delete) {
            sqlite3_bind_int64(write.get(), 1, rowid);
        } else {
            for (size_t i = 0; i < cols.size(); ++i)
                bindColumn(write.get(), int(i) + 1, r.newRow[cols[i].name], cols[i]);
            if (ev == DmlEvent::Update)
                sqlite3_bind_int64(write.get(), int(cols.size()) + 1, rowid);
        }
        const int rc = sqlite3_step(write.get());
        if (rc != SQLITE_DONE) {
            sqlite3_reset(write.get());
            failed(rc, &r, rowid);
        }
        // The rowid is read straight after the insert and before the AFTER row triggers, which
        // could insert rows of their own and move the last insert rowid.
        if (ev == DmlEvent::Insert) inserted(sqlite3_last_insert_rowid(core_->db));
        ++count;
        runTriggers("AFTER", true, &r);
    }
    // The returned count covers only the rows actually written, so skipped rows are left out.
    runTriggers("AFTER", false, nullptr);
    return count;
}

// Each matching trigger is moved out of the list the catalog returned, and catalog order is kept.
std::vector<TableTrigger> SessionImpl::triggersFor(int tableId, const char* event,
                                                   const std::vector<std::string>& setColumns) {
    std::vector<TableTrigger> fire;
    for (auto& t : catalog_->triggersOn(tableId))
        if (fires(t, event, setColumns)) fire.push_back(std::move(t));
    return fire;
}

// Triggers are matched by timing text and by row versus statement level. A WHEN condition is
// checked only for row triggers. An invalid trigger is re-validated first, and one that fails
// re-validation gives ORA-04098 and ends the statement.
void SessionImpl::runTableTriggers(const std::vector<TableTrigger>& fire, const char* timing,
                                   bool row, DmlEvent ev, TriggerRows* r) {
    for (const auto& t : fire) {
        if (t.timing != timing || t.row != row) continue;
        if (row && !t.when.empty() && !code_->whenHolds(t.when, *r, t.newName, t.oldName))
            continue;
        const std::string label = t.unit.owner + "." + t.unit.name;
        if (t.unit.status != "VALID" && !revalidateCode(t.unit.id))
            throw OraError(4098, "trigger '" + label + "' is invalid and failed re-validation");
        // The unit is passed as VALID, because reaching this line means it was valid or has just
        // been re-validated.
        StoredUnit u{t.unit.id, t.unit.owner, t.unit.name, "TRIGGER", "VALID", t.unit.source};
        code_->fireTrigger(u, triggerActionOffset(t.unit.source, t.body), ev, r, t.newName,
                           t.oldName);
    }
}

// DML on a view that INSTEAD OF triggers take over: for each row the statement names (the
// view's row as :OLD, the values given as :NEW) the triggers run, and nothing else is written.
std::int64_t SessionImpl::runInsteadOf(StatementImpl& st) {
    const char* evName = nullptr;
    const DmlEvent ev = eventOf(st.kind_, evName);
    std::vector<TableTrigger> fire;
    // Only enabled INSTEAD OF triggers whose event list names this event are kept. Neither the
    // UPDATE OF column check of fires nor WHEN conditions are applied here.
    for (auto& t : catalog_->triggersOn(st.targetObjId_))
        if (t.enabled && t.timing == "INSTEAD OF" && t.event.find(evName) != std::string::npos)
            fire.push_back(std::move(t));
    std::vector<std::vector<Value>> rows;
    {
        int rc = SQLITE_OK;
        StmtHandle q = prepareHandle(core_->db, st.rowsSql_, &rc);
        auto failed = [&](int code) {
            FailureContext what;
            what.kind = what.step = CompiledKind::Query;
            throwStatementError(core_->db, *catalog_, code, what);
        };
        if (rc != SQLITE_OK) failed(rc);
        st.bindTo(q.get());
        const int n = sqlite3_column_count(q.get());
        while (true) {
            rc = sqlite3_step(q.get());
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) failed(rc);
            std::vector<Value> row;
            for (int c = 0; c < n; ++c)
                row.push_back(readColumn(q.get(), c, nullptr));
            rows.push_back(std::move(row));
        }
    }
    std::int64_t count = 0;
    for (const auto& values : rows) {
        if (core_->interrupted) throw OraError(1013, "user requested cancel of current operation");
        TriggerRows r;
        // Each row holds the view's old columns first, which an INSERT does not have, then the
        // given values. For an UPDATE over columns A and B setting B, the row [a, b, b2] gives
        // :OLD {A:a, B:b} and :NEW {A:a, B:b2}.
        size_t k = 0;
        for (const auto& c : st.oldColumns_) {
            r.oldRow[c] = ev == DmlEvent::Insert ? Value() : values[k++];
            r.newRow[c] = ev == DmlEvent::Update ? r.oldRow[c] : Value();
        }
        for (const auto& c : st.rowColumns_)
            r.newRow[c] = values[k++];
        for (const auto& t : fire) {
            const std::string label = t.unit.owner + "." + t.unit.name;
            if (t.unit.status != "VALID" && !revalidateCode(t.unit.id))
                throw OraError(4098, "trigger '" + label + "' is invalid and failed re-validation");
            StoredUnit u{t.unit.id, t.unit.owner, t.unit.name, "TRIGGER", "VALID", t.unit.source};
            code_->fireTrigger(u, triggerActionOffset(t.unit.source, t.body), ev, &r, t.newName,
                               t.oldName);
        }
        // The count is the number of rows the triggers ran for, since nothing else is written.
        ++count;
    }
    return count;
}

// Gives ORA-04091 when the table being written, or any table being read, has row triggers running
// now.
void SessionImpl::checkMutating(const std::set<int>& read, int written) {
    for (const auto& [id, name] : mutating_)
        if (id == written || read.count(id))
            throw OraError(4091, "table " + name + " is mutating, trigger/function may not see it");
}

} // namespace orv::engine
