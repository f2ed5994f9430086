// SYS's own objects as ALL_OBJECTS and DBA_OBJECTS list them: the dictionary's views, the
// supplied packages the engine answers and the PUBLIC synonyms for both. They are no rows of
// the catalog (they come with the engine, not the file), so each connection gets them in a
// temporary table.
#pragma once

#include <sqlite3.h>

namespace orv::engine::dict {

// temp.orv_sysobj(id, owner, name, type, access): access 0 everyone sees it, 1 who may read
// the dictionary, 2 who may see any stored code.
void fillSystemObjects(sqlite3* db);

} // namespace orv::engine::dict
