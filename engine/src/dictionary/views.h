// How dictionary views are declared: each family file adds its views with add(...) (one view)
// or family(...) (a DBA_/ALL_/USER_ trio from one column list), over the FROM fragments and the
// visibility rule the families share.
#pragma once

#include "catalog/segments.h"
#include "dictionary/dictionary.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace orv::engine::dict {

using CT = ColumnType;
constexpr DictAccess P = DictAccess::Public;
constexpr DictAccess D = DictAccess::Dictionary;

// Whether the session may see object o (owner column o.owner, id o.id).
extern const char* const kVisible;

// SELECT cols FROM from WHERE where.
std::string build(const std::vector<DictColumn>& cols, const std::string& from,
                  const std::string& where);
void add(std::vector<DictView>& out, const std::string& name, DictAccess access,
         std::vector<DictColumn> cols, const std::string& from, const std::string& where = "",
         bool publicSynonym = true);
// DBA_x, ALL_x and USER_x from one definition whose first column is OWNER.
void family(std::vector<DictView>& out, const std::string& base, std::vector<DictColumn> cols,
            const std::string& from, const std::string& where = "",
            const std::string& visible = kVisible);

// Objects (o) with their owners (ou).
std::string objectFrom();
// Indexes (i) with their objects (o), owners (ou), tables (t) and the tables' owners (tu).
std::string indexFrom();
// An index is seen by whoever owns it or may see its table.
std::string indexVisible();
// The partitioning key columns (obj, pos, name) of partitioned indexes: a LOCAL one's are its
// table's.
std::string indexKeys();

// The columns of several lists, in order.
std::vector<DictColumn> columnList(std::initializer_list<std::vector<DictColumn>> lists);
// A partition's own segment attribute (s), or its table's or index's (g), or def.
std::string partitionAttribute(const std::string& col, const std::string& def);
// COMPOSITE ... PARTITION_POSITION of a partition (p) of a table or an index.
std::vector<DictColumn> partitionColumns();
// INITIAL_EXTENT ... COMPRESSION of a partition, from partitionAttribute.
std::vector<DictColumn> partitionStorageColumns();

// The families, in views_<family>.cpp.
void accountViews(std::vector<DictView>& v);
void privilegeViews(std::vector<DictView>& v);
void instanceViews(std::vector<DictView>& v);
void sessionViews(std::vector<DictView>& v);
void memoryViews(std::vector<DictView>& v);
void tablespaceViews(std::vector<DictView>& v);
void fileViews(std::vector<DictView>& v);
void redoViews(std::vector<DictView>& v);
void segmentViews(std::vector<DictView>& v);
void objectViews(std::vector<DictView>& v);
void dependencyViews(std::vector<DictView>& v);
void tableViews(std::vector<DictView>& v);
void columnViews(std::vector<DictView>& v);
void tablePartitionViews(std::vector<DictView>& v);
void constraintViews(std::vector<DictView>& v);
void indexViews(std::vector<DictView>& v);
void indexPartitionViews(std::vector<DictView>& v);
void indexStatsViews(std::vector<DictView>& v);
void codeViews(std::vector<DictView>& v);
void nlsViews(std::vector<DictView>& v);
void mviewViews(std::vector<DictView>& v);
void typeViews(std::vector<DictView>& v);
// after every other family: the list of their views
void dictionaryListViews(std::vector<DictView>& v);

} // namespace orv::engine::dict
