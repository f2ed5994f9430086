// A table row's values between SQLite and the engine's Value, for code that writes rows one at a
// time (triggers see them as :OLD and :NEW, and may change them before they are written).
#pragma once

#include "bind/compiler.h"
#include "orv/engine/engine.h"

#include <sqlite3.h>

namespace orv::engine {

// A stored value as the column's type reads it (col may be null: taken as it looks).
Value readColumn(sqlite3_value* v, const ColumnRow* col);
Value readColumn(sqlite3_stmt* st, int c, const ColumnRow* col);
// A value (a trigger may have set it) in the storage form of its column.
void bindColumn(sqlite3_stmt* st, int idx, const Value& v, const ColumnRow& col);

} // namespace orv::engine
