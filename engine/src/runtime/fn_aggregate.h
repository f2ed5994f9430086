// Aggregate functions of our own (statistics SQLite lacks), registered on every connection.
#pragma once

#include <sqlite3.h>

namespace orv::engine::fn {

void registerAggregateFunctions(sqlite3* db);

} // namespace orv::engine::fn
