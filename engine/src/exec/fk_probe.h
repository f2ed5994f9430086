// Which foreign key a failed INSERT or UPDATE broke. SQLite only says that one did, and undoes
// the statement; the rows it wrote are read again and each key checked against them, only
// after such a failure.
#pragma once

#include "bind/compiler.h"

#include <sqlite3.h>

#include <functional>
#include <optional>
#include <string>

namespace orv::engine {

class Catalog;

// The first value a query over the rows gives, with the binds the rows' query needs.
using ProbeValue = std::function<std::optional<long long>(const std::string& sql)>;

// OWNER.NAME of the table's foreign key that the first breaking row has no parent for.
std::optional<std::string> keyWithoutParent(sqlite3* db, Catalog& cat, int table,
                                            const RowsProbe& rows, const ProbeValue& value);
// UPDATE: OWNER.NAME of the foreign key referring to the table whose children keep a key value
// the rows change.
std::optional<std::string> keyWithChildren(sqlite3* db, Catalog& cat, int table,
                                           const RowsProbe& rows, const ProbeValue& value);

} // namespace orv::engine
