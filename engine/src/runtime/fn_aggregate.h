// Aggregate functions of our own (statistics SQLite lacks), registered on every connection.
#pragma once

#include <sqlite3.h>

namespace orv::engine::fn {

void registerAggregateFunctions(sqlite3* db);
// ora_keep: an aggregate's KEEP (DENSE_RANK FIRST|LAST ORDER BY ...) (fn_keep.cpp)
void registerKeepFunction(sqlite3* db);
// ora_plan_display: the text of a plan from a plan table's rows (fn_plan_display.cpp)
void registerPlanDisplay(sqlite3* db);

} // namespace orv::engine::fn
