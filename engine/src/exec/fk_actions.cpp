// What deleting rows of a parent table does to the rows that refer to them: ON DELETE CASCADE
// deletes them, ON DELETE SET NULL empties their key, and a deleted child goes on to its own
// children. SQLite carries the actions out itself (they are clauses of the child's definition)
// unless a table they reach has triggers: then they run here, row by row, as DML of their own,
// so that the children's triggers fire, before the parent row goes (as the server does).
#include "exec/session_impl.h"

namespace orv::engine {

std::vector<ChildKey> SessionImpl::deleteActionsFrom(int tableId) {
    std::vector<ChildKey> out;
    std::set<int> seen{tableId};
    std::vector<int> todo{tableId};
    while (!todo.empty()) {
        const int t = todo.back();
        todo.pop_back();
        for (auto& k : catalog_->childKeys(t)) {
            if (k.deleteRule != "CASCADE" && k.deleteRule != "SET NULL") continue;
            // emptied keys delete nothing further
            if (k.deleteRule == "CASCADE" && seen.insert(k.childId).second)
                todo.push_back(k.childId);
            out.push_back(std::move(k));
        }
    }
    return out;
}

void SessionImpl::lockDeleteActions(const std::vector<ChildKey>& actions) {
    for (const auto& k : actions)
        core_->txn->lockTable(k.childId, k.childStorage, undo::LockMode::RowExclusive);
}

bool SessionImpl::deleteActionsFire(const std::vector<ChildKey>& actions) {
    for (const auto& k : actions)
        if (triggersFire(k.childId)) return true;
    return false;
}

void SessionImpl::applyDeleteActions(int tableId, const std::map<std::string, Value>& oldRow) {
    for (const auto& k : catalog_->childKeys(tableId)) {
        const bool cascade = k.deleteRule == "CASCADE";
        if (!cascade && k.deleteRule != "SET NULL") continue;
        std::vector<Value> key;
        for (const auto& c : k.parentColumns) {
            auto v = oldRow.find(c);
            if (v == oldRow.end() || v->second.isNull()) break; // no child can match
            key.push_back(v->second);
        }
        if (key.size() != k.columns.size()) continue;
        const std::string table = quoteIdent(k.childOwner) + "." + quoteIdent(k.childTable);
        std::string where, sets;
        for (size_t i = 0; i < k.columns.size(); ++i) {
            where += (i ? " AND " : "") + quoteIdent(k.columns[i]) + " = :" + std::to_string(i + 1);
            sets += (i ? ", " : "") + quoteIdent(k.columns[i]) + " = NULL";
        }
        const std::string sql = cascade ? "DELETE FROM " + table + " WHERE " + where
                                        : "UPDATE " + table + " SET " + sets + " WHERE " + where;
        // the action needs no right on the child: it runs as the child's owner
        struct Restore {
            std::function<void()> f;
            ~Restore() {
                if (f) f();
            }
        } restore{enterDefiner(k.childOwner)};
        StatementImpl st(this, core_, sql);
        for (size_t i = 0; i < key.size(); ++i)
            st.bind(int(i) + 1, key[i]);
        st.execute();
    }
}

} // namespace orv::engine
