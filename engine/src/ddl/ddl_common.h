// Small pieces shared by the DDL of several object families: column and constraint text of
// the SQLite definitions this engine writes, segment rows, partition bounds, stored units.
#pragma once

#include "bind/compiler.h"
#include "catalog/catalog.h"
#include "front/ast.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv::engine {

// A stored unit as DROP and ALTER find it.
struct CodeObject {
    int id = -1;
    std::string type;
    std::string status;
};

// SQLite column affinity for an Oracle type name.
std::string affinity(const std::string& type);

// The catalog type of an interval or time-zone column a query computes (CTAS, views): a
// ColumnRow or a ColumnDef.
template <class Def>
void datetimeColumn(const Column& m, Def& d) {
    d.precision = m.type == ColumnType::IntervalYM || m.type == ColumnType::IntervalDS ? m.precision : 0;
    d.scale = m.type == ColumnType::IntervalYM ? 0 : m.scale;
    d.hasPrecision = d.precision > 0;
    switch (m.type) {
    case ColumnType::TimestampTz:
        d.type = "TIMESTAMP WITH TIME ZONE";
        d.length = 13;
        break;
    case ColumnType::TimestampLtz:
        d.type = "TIMESTAMP WITH LOCAL TIME ZONE";
        d.length = 11;
        break;
    case ColumnType::IntervalYM:
        d.type = "INTERVAL YEAR TO MONTH";
        d.length = 5;
        break;
    default:
        d.type = "INTERVAL DAY TO SECOND";
        d.length = 11;
        break;
    }
}
// "A", "B" quoted and comma separated.
std::string joinCols(const std::vector<std::string>& c);
// The columns of a view from its compiled query, named by the view's own list if it has one.
std::vector<ColumnRow> viewColumns(const Compiled& c, const std::vector<std::string>& names,
                                   const ast::Select& sel, int off);
// The table's columns a check condition names, in the order they first appear.
std::vector<std::string> checkColumns(const std::string& cond, const std::vector<ColumnRow>& cols);
// The values of a bound list as written, split at the commas outside parentheses and quotes.
std::vector<std::string> splitBounds(const std::string& text);
bool isMaxValue(const std::string& v);
// A table definition without one foreign key / CHECK clause; empty when it is not there.
std::string withoutForeignKey(const std::string& sql, int conId);
std::string withoutCheck(const std::string& sql, int conId);
// Stored units: procedures, functions and packages share one namespace, bodies and triggers
// each have their own.
int codeNamespace(const std::string& type);
std::optional<CodeObject> findCode(sqlite3* db, int ownerId, const std::string& name, int ns);
bool isNotNullCheck(const std::string& type, const std::string& cond,
                    const std::vector<std::string>& cols);
// The column's definition in a table's SQLite text with or without NOT NULL; empty when the
// column is not found in the form this engine writes.
std::string withNotNull(const std::string& sql, const std::string& col, bool on);
// The same with the column's affinity replaced (a column changing type while it holds no value).
std::string withAffinity(const std::string& sql, const std::string& col,
                         const std::string& affinity);
std::string quotedName(const ast::Name& n);

} // namespace orv::engine
