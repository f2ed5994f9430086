// PL/SQL: anonymous blocks, stored units called from blocks and from SQL, the compile check of
// stored units and the firing of triggers. A unit is parsed into a small tree of statements;
// expressions and SQL inside run as SQL through the session with the unit's variables passed as
// binds, so the SQL functions and conversions are the same as outside PL/SQL.
#pragma once

#include "orv/engine/engine.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv::engine {

class CodeRuntime;

struct BlockHost {
    std::function<std::unique_ptr<Statement>(const std::string&)> prepare;
    std::function<bool()> cancelled;
    // the ROWID of the row the session's last INSERT wrote ("" when none)
    std::function<std::string()> lastInsertRowid;
    CodeRuntime* code = nullptr; // stored units; none: calls find nothing
    // the supplied packages the session serves itself (DBMS_LOGMNR ...): whether it knows the
    // name, the value of a package constant, and the call with its named and evaluated arguments
    std::function<bool(const std::string& name)> isSupplied;
    std::function<std::optional<long long>(const std::string& name)> suppliedConstant;
    std::function<void(const std::string& name, const std::vector<std::string>& names,
                       const std::vector<Value>& args, int offset)>
        callSupplied;
    // DBMS_MVIEW.REFRESH of one materialized view (owner empty: the schema's), run as DDL
    std::function<void(const std::string& owner, const std::string& name, bool fast)>
        refreshMView;
    // Procedures of supplied packages the session answers itself (tracing): 0 not one of
    // them, 1 done (args null: only asked), 2 not declared for this user.
    std::function<int(const std::string& name, const std::vector<Value>* args,
                      const std::vector<std::string>* names)>
        supplied;
};

// A stored unit as the catalog holds it.
struct StoredUnit {
    int id = -1;
    std::string owner, name, type, status, source;
};

// What the runtime asks the catalog. `owner` empty: the current schema.
struct CodeCatalog {
    std::function<std::optional<StoredUnit>(const std::string& owner, const std::string& name,
                                            bool body)>
        find;
    std::function<bool(const std::string& name)> isUser;
    std::function<std::string()> schema;
    // an INVALID unit about to run is compiled again; false when it still has errors
    std::function<bool(int id)> revalidate;
    // a unit's code runs with its owner's rights: the returned function goes back
    std::function<std::function<void()>(const std::string& owner)> enter;
    // changes whenever the catalog may have: what was found must be looked up again
    std::function<long long()> generation;
};

// One compile error, as ALL_ERRORS shows it.
struct CompileError {
    int line = 0, position = 0;
    std::string text;
};

// Names of the outside binds a block uses (":x"), upper case, in order of first appearance.
std::vector<std::string> blockBindNames(const std::string& text);

// Runs one anonymous block. DBMS_OUTPUT lines are appended to output, also when it fails.
// Throws OraError; compile errors (before anything runs) are ORA-06550 with a PLS- text.
void runBlock(const std::string& text, const std::map<std::string, Value>& binds,
              const BlockHost& host, std::vector<std::string>& output);

// The rows a trigger sees: column name -> value (NEW is changed by a BEFORE row trigger).
struct TriggerRows {
    std::map<std::string, Value> oldRow, newRow;
};
enum class DmlEvent { Insert, Update, Delete };

// Where a trigger's action (its block, or CALL) starts in its stored source.
size_t triggerActionOffset(const std::string& source, const std::string& body);

// The stored code of one session: units parsed once, package variables kept for the session.
class CodeRuntime {
public:
    CodeRuntime(BlockHost host, CodeCatalog catalog);
    ~CodeRuntime();

    // A stored function SQL may call ("OWNER.NAME" or "OWNER.PACKAGE.NAME"), or nothing.
    std::optional<std::string> functionKey(const std::vector<std::string>& parts);
    Value callFunction(const std::string& key, const std::vector<Value>& args);

    // What the check of a trigger needs: where its action starts in the source, the names of
    // :NEW and :OLD, and the columns of its table.
    struct TriggerInfo {
        size_t bodyOffset = 0;
        std::string newName = "NEW", oldName = "OLD";
        std::vector<std::string> columns;
    };
    // Checks a unit's source: syntax, then names, SQL and calls. No errors: it compiles.
    std::vector<CompileError> check(const std::string& type, const std::string& owner,
                                    const std::string& source,
                                    const TriggerInfo* trigger = nullptr);

    // Runs a trigger's action on a row (or once for a statement trigger).
    // `attributes`: the event's ORA_SYSEVENT, ORA_DICT_OBJ_NAME ... (DDL and system events).
    void fireTrigger(const StoredUnit& trigger, size_t bodyOffset, DmlEvent event, TriggerRows* row,
                     const std::string& newName, const std::string& oldName,
                     const std::map<std::string, Value>* attributes = nullptr);

    // A row trigger's WHEN condition (NEW.x and OLD.x name the row's values) holds.
    bool whenHolds(const std::string& when, const TriggerRows& row, const std::string& newName,
                   const std::string& oldName);

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace orv::engine
