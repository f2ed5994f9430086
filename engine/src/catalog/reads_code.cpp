// Catalog reads of stored code: a unit with its source, and the triggers of a table.
#include "catalog/catalog.h"
#include "catalog/event_triggers.h"

namespace orv::engine {

namespace {

// Joins an object's stored source lines in line order into one string. With no lines the aggregate
// still gives one row, holding NULL, so the result is empty.
std::string sourceOf(sqlite3* db, int objId) {
    Stmt src(db, "SELECT group_concat(text, '') FROM (SELECT text FROM orv_source WHERE obj = ? "
                 "ORDER BY line)");
    src.bind(1, objId);
    if (!src.step() || src.isNull(0)) return {};
    std::string s = src.text(0);
    // Only the last line's newline is dropped; the newlines between lines stay as separators.
    if (!s.empty() && s.back() == '\n') s.pop_back(); // each stored line ends in one
    return s;
}

// Splits a comma list and drops every double quote and space, wherever they appear. For example,
// `"A", "B C"` gives A and BC. An empty piece between two commas is kept, as in "A,,B", which
// gives A, "" and B. A trailing empty piece is dropped, so "A," gives only A.
std::vector<std::string> splitColumns(const std::string& list) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : list) {
        if (c == ',') {
            out.push_back(cur);
            cur.clear();
        } else if (c != '"' && c != ' ') {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

} // namespace

// Finds the object by owner id, name and namespace, which orv_obj holds unique, so at most one row
// matches. The owner's name comes from orv_user. The source is read separately and is empty when
// no lines are stored.
std::optional<CodeUnitRow> Catalog::codeUnit(int ownerId, const std::string& name, int ns) {
    Stmt s(db_, "SELECT o.id, u.name, o.name, o.type, o.status FROM orv_obj o JOIN orv_user u "
                "ON u.id = o.owner WHERE o.owner = ? AND o.name = ? AND o.namespace = ?");
    s.bind(1, ownerId).bind(2, name).bind(3, ns);
    if (!s.step()) return std::nullopt;
    CodeUnitRow r;
    r.id = int(s.integer(0));
    r.owner = s.text(1);
    r.name = s.text(2);
    r.type = s.text(3);
    r.status = s.text(4);
    r.source = sourceOf(db_, r.id);
    return r;
}

// True as soon as one ENABLED trigger on the table is found. LIMIT 1 stops the scan there.
bool Catalog::hasTriggers(int tableId) {
    Stmt s(db_, "SELECT 1 FROM orv_trigger WHERE tab = ? AND status = 'ENABLED' LIMIT 1");
    s.bind(1, tableId);
    return s.step();
}

namespace {

// Shared select list. readTrigger relies on positions 0 to 10 and eventTriggers on 11 and 12.
// Position 3 is the object's status and position 9 is the trigger's own status. The trailing space
// lets a WHERE clause be appended directly.
const char* const kTriggerColumns =
    "SELECT o.id, u.name, o.name, o.status, g.trigger_type, g.event, g.update_cols, "
    "g.referencing, g.when_clause, g.status, g.body, o.owner, g.base_type FROM orv_trigger g "
    "JOIN orv_obj o ON o.id = g.obj JOIN orv_user u ON u.id = o.owner ";

// Builds a trigger from the current row. `rfind(x, 0) == 0` tests for a prefix of trigger_type.
// For example, "BEFORE EACH ROW" gives BEFORE and row-level, and "AFTER STATEMENT" gives AFTER and
// statement-level. Any type that starts with neither INSTEAD OF nor BEFORE counts as AFTER.
TableTrigger readTrigger(Stmt& s) {
    TableTrigger t;
    t.unit.id = int(s.integer(0));
    t.unit.owner = s.text(1);
    t.unit.name = s.text(2);
    t.unit.type = "TRIGGER";
    t.unit.status = s.text(3);
    const std::string type = s.text(4);
    t.timing = type.rfind("INSTEAD OF", 0) == 0 ? "INSTEAD OF"
               : type.rfind("BEFORE", 0) == 0   ? "BEFORE"
                                                : "AFTER";
    // INSTEAD OF triggers count as row-level even when the type text lacks EACH ROW.
    t.row = type.find("EACH ROW") != std::string::npos || t.timing == "INSTEAD OF";
    t.event = s.text(5);
    if (!s.isNull(6)) t.updateColumns = splitColumns(s.text(6));
    // "REFERENCING NEW AS n OLD AS o"
    const std::string ref = s.text(7);
    // The name runs up to the next space. When it ends the text, find gives npos and substr takes
    // the rest. In the sample format, NEW gives "n" and the final OLD gives "o".
    if (auto p = ref.find("NEW AS "); p != std::string::npos)
        t.newName = ref.substr(p + 7, ref.find(' ', p + 7) - p - 7);
    if (auto p = ref.find("OLD AS "); p != std::string::npos)
        t.oldName = ref.substr(p + 7, ref.find(' ', p + 7) - p - 7);
    if (!s.isNull(8)) t.when = s.text(8);
    // Enabled follows the trigger's own status, not the object status read into unit.status.
    t.enabled = s.text(9) == "ENABLED";
    t.body = s.text(10);
    return t;
}

} // namespace

// Returns every trigger of the table, enabled or not, in id order. Sources are fetched in a second
// pass, once the trigger statement has been stepped to its end.
std::vector<TableTrigger> Catalog::triggersOn(int tableId) {
    std::vector<TableTrigger> out;
    Stmt s(db_, std::string(kTriggerColumns) + "WHERE g.tab = ? ORDER BY o.id");
    s.bind(1, tableId);
    while (s.step())
        out.push_back(readTrigger(s));
    for (auto& t : out)
        t.unit.source = sourceOf(db_, t.unit.id);
    return out;
}

// Collects enabled triggers with no table whose base type is SCHEMA or DATABASE, in id order.
// ownerId comes from o.owner, and database is set only for base type DATABASE.
std::vector<EventTrigger> eventTriggers(Catalog& catalog) {
    std::vector<EventTrigger> out;
    Stmt s(catalog.db(), std::string(kTriggerColumns) +
                             "WHERE g.tab IS NULL AND g.status = 'ENABLED' AND g.base_type IN "
                             "('SCHEMA', 'DATABASE') ORDER BY o.id");
    while (s.step()) {
        EventTrigger e;
        e.trigger = readTrigger(s);
        e.ownerId = int(s.integer(11));
        e.database = s.text(12) == "DATABASE";
        out.push_back(std::move(e));
    }
    for (auto& e : out)
        e.trigger.unit.source = sourceOf(catalog.db(), e.trigger.unit.id);
    return out;
}

} // namespace orv::engine
