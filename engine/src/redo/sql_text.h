// SQL_REDO and SQL_UNDO of journal records, as LogMiner writes them:
//   insert into "OWNER"."TABLE"("C1","C2") values ('1','a');
//   update "OWNER"."TABLE" set "C2" = 'b' where "C2" = 'a' and ROWID = 'AAAAB...';
//   delete from "OWNER"."TABLE" where "C1" = '1' and "C2" = 'b' and ROWID = 'AAAAB...';
#pragma once

#include "redo/records.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace orv::engine::redo {

struct TableDict {
    std::string owner, name;
    std::vector<std::pair<std::string, std::string>> columns; // name, type, in storage order
};

// The dictionary a transaction's chunk carries (journal.cpp writes it).
std::map<int, TableDict> parseDictionary(const std::string& text);

// A value as a literal of its column's type ('1', 'text', TO_DATE(...), HEXTORAW(...), NULL).
std::string literal(const Field& f, const std::string& type);

struct SqlPair {
    std::string redo, undo;
};
SqlPair sqlOf(const Record& r, const TableDict& t, bool withRowid);

} // namespace orv::engine::redo
