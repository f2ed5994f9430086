// ora_sysstat(), ora_librarycache(), ora_rowcache() and ora_sgastat(shared pool bytes): the
// rows of the instance's figures for the V$ views of dictionary/views_memory.cpp.
#pragma once

#include <sqlite3.h>

namespace orv::engine {

void registerInstanceFunctions(sqlite3* db);

} // namespace orv::engine
