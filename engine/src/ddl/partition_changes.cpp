// ALTER TABLE SPLIT PARTITION, MERGE PARTITIONS and RENAME PARTITION. A table's rows live in
// one SQLite table whatever its partitions, so a row's partition follows from the bounds alone:
// rewriting the bounds (and the triggers that check them) moves the rows.
#include "ddl/executors.h"

#include <algorithm>

namespace orv::engine::ddl {

namespace {

struct Part {
    int id = 0;
    std::string name;
    std::optional<std::string> high;
    int ts = 4;
};

// The partitions of a table (orv_part) or of an index (orv_ipart) in their order.
std::vector<Part> partsOf(DdlContext& cx, const char* table, int objId) {
    std::vector<Part> out;
    Stmt p(cx.db, std::string("SELECT id, name, high_value, ts FROM ") + table +
                      " WHERE obj = ? ORDER BY pos");
    p.bind(1, objId);
    while (p.step())
        out.push_back({int(p.integer(0)), p.text(1),
                       p.isNull(2) ? std::nullopt : std::optional<std::string>(p.text(2)),
                       p.isNull(3) ? 4 : int(p.integer(3))});
    return out;
}

size_t find(const std::vector<Part>& parts, const std::string& name, int offset) {
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].name == name) return i;
    throw OraError(2149, "Specified partition does not exist", offset);
}

std::string joinValues(const std::vector<std::string>& v) {
    std::string out;
    for (const auto& x : v)
        out += (out.empty() ? "" : ", ") + x;
    return out;
}

bool isDefault(const std::string& v) {
    return upperAscii(v) == "DEFAULT";
}

// Whether a list value as written is among others as written (NULL matches only NULL).
bool listHolds(DdlContext& cx, const std::vector<std::string>& list, const std::string& v) {
    const bool null = upperAscii(v) == "NULL";
    for (const auto& o : list) {
        if (isDefault(o)) continue;
        if ((upperAscii(o) == "NULL") != null) continue;
        if (null || compareBound(cx, o, v) == 0) return true;
    }
    return false;
}

// A resulting partition's name: the one given (ORA-14013 when another partition that stays
// has it) or a system name.
std::string resultName(const ast::PartitionDef& d, const std::vector<Part>& parts,
                       const std::vector<size_t>& replaced, int id) {
    if (d.name.empty()) return "SYS_P" + std::to_string(id);
    for (size_t i = 0; i < parts.size(); ++i)
        if (parts[i].name == d.name &&
            std::find(replaced.begin(), replaced.end(), i) == replaced.end())
            throw OraError(14013, "duplicate partition name", d.offset);
    return d.name;
}

struct NewPart {
    int id = 0;
    std::string name;
    std::optional<std::string> high;
    int ts = 4;
    int copyFrom = 0; // the segment whose attributes it takes; none: the table's defaults
    const ast::Physical* phys = nullptr;
};

// Replaces the partitions at the positions `replaced` (ascending) by `added`, placed where the
// first of them was, in the table and in each of its LOCAL indexes. Attributes are copied
// before the old segments go.
void replaceParts(DdlContext& cx, const ObjectRow& obj, const std::vector<Part>& parts,
                  const std::vector<size_t>& replaced, const std::vector<NewPart>& added) {
    auto isReplaced = [&](size_t i) {
        return std::find(replaced.begin(), replaced.end(), i) != replaced.end();
    };
    for (const auto& n : added)
        if (n.copyFrom) cx.write.copySegmentAttributes(n.copyFrom, n.id);
    for (size_t i : replaced)
        cx.write.dropPartition(obj.id, parts[i].id);
    std::vector<int> order;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i == replaced.front())
            for (const auto& n : added) {
                cx.write.addPartition(n.id, obj.id, 0, n.name, n.high, n.ts);
                cx.write.storeSegment(n.id, n.phys ? *n.phys : ast::Physical());
                order.push_back(n.id);
            }
        if (!isReplaced(i)) order.push_back(parts[i].id);
    }
    cx.write.orderPartitions(order);

    std::vector<std::pair<int, std::optional<int>>> locals; // index, default tablespace
    {
        Stmt l(cx.db, "SELECT i.obj, p.def_ts FROM orv_ind i JOIN orv_pindex p ON p.obj = "
                      "i.obj WHERE i.tab = ? AND p.locality = 'LOCAL'");
        l.bind(1, obj.id);
        while (l.step())
            locals.emplace_back(int(l.integer(0)),
                                l.isNull(1) ? std::nullopt : std::optional<int>(l.integer(1)));
    }
    for (const auto& [index, defTs] : locals) {
        const auto iparts = partsOf(cx, "orv_ipart", index);
        if (iparts.size() != parts.size()) continue; // not following its table
        const Part& from = iparts[replaced.front()];
        std::vector<Part> fresh;
        for (const auto& n : added) {
            Part p;
            p.id = cx.catalog.nextObjectId();
            // named after the table's partition unless another of the index has that name
            p.name = n.name;
            for (size_t j = 0; j < iparts.size(); ++j)
                if (iparts[j].name == p.name && !isReplaced(j))
                    p.name = "SYS_P" + std::to_string(p.id);
            p.high = n.high;
            p.ts = defTs ? *defTs : from.ts;
            cx.write.copySegmentAttributes(from.id, p.id);
            fresh.push_back(std::move(p));
        }
        for (size_t i : replaced)
            cx.write.dropIndexPartition(iparts[i].id);
        std::vector<int> iorder;
        for (size_t i = 0; i < iparts.size(); ++i) {
            if (i == replaced.front())
                for (const auto& p : fresh) {
                    cx.write.addIndexPartition(p.id, index, 0, p.name, p.high, p.ts);
                    iorder.push_back(p.id);
                }
            if (!isReplaced(i)) iorder.push_back(iparts[i].id);
        }
        cx.write.orderIndexPartitions(iorder);
    }
    writePartitionTriggers(cx, obj.id, obj.storage, obj.columns);
}

int tablespaceFor(DdlContext& cx, const ast::PartitionDef& d, int otherwise) {
    return d.phys.tablespace.empty() ? otherwise
                                     : tablespaceOf(cx, d.phys.tablespace, d.phys.tablespaceOffset);
}

void splitPartition(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj,
                    const std::string& type) {
    const auto parts = partsOf(cx, "orv_part", obj.id);
    const size_t at = find(parts, st.partitionNames[0], st.partitionOffsets[0]);
    const Part& old = parts[at];
    const int off = st.splitOffset;
    std::string highA, highB;
    if (type == "RANGE") {
        if (!st.splitAt)
            throw OraError(14080, "partition cannot be split along the specified high bound", off);
        Stmt k(cx.db, "SELECT count(*) FROM orv_partkey WHERE obj=?");
        k.bind(1, obj.id);
        k.step();
        const size_t keys = size_t(k.integer(0));
        if (st.splitValues.size() > keys)
            throw OraError(14017, "partition bound list contains too many elements", off);
        if (st.splitValues.size() < keys)
            throw OraError(14018, "partition bound list contains too few elements", off);
        // the new bound lies strictly inside the partition's range
        if (compareBounds(cx, st.splitValues, splitBounds(old.high.value_or(""))) >= 0 ||
            (at > 0 &&
             compareBounds(cx, st.splitValues, splitBounds(parts[at - 1].high.value_or(""))) <= 0))
            throw OraError(14080, "partition cannot be split along the specified high bound", off);
        highA = joinValues(st.splitValues);
        highB = *old.high;
    } else {
        if (st.splitAt)
            throw OraError(14080, "partition cannot be split along the specified high bound", off);
        const auto values = splitBounds(old.high.value_or(""));
        const bool wasDefault = values.size() == 1 && isDefault(values[0]);
        std::vector<std::string> rest;
        if (wasDefault) {
            // the values must not belong to another partition already
            for (size_t i = 0; i < parts.size(); ++i) {
                if (i == at) continue;
                const auto others = splitBounds(parts[i].high.value_or(""));
                for (const auto& v : st.splitValues)
                    if (listHolds(cx, others, v))
                        throw OraError(14310,
                                       "VALUES LIST of partition \"" + parts[i].name +
                                           "\" must contain at least one value not in other "
                                           "partitions",
                                       off);
            }
            rest = values;
        } else {
            for (const auto& v : st.splitValues)
                if (!listHolds(cx, values, v))
                    throw OraError(14313,
                                   "Value " + v + " does not exist in partition " + old.name, off);
            for (const auto& v : values)
                if (!listHolds(cx, st.splitValues, v)) rest.push_back(v);
            if (rest.empty())
                throw OraError(14314, "resulting List partition(s) must contain atleast 1 value",
                               off);
        }
        highA = joinValues(st.splitValues);
        highB = joinValues(rest);
    }
    const std::vector<size_t> replaced = {at};
    std::vector<NewPart> added;
    const std::string highs[2] = {highA, highB};
    for (int i = 0; i < 2; ++i) {
        const auto& d = st.partitions[size_t(i)];
        NewPart n;
        n.id = cx.catalog.nextObjectId();
        n.name = resultName(d, parts, replaced, n.id);
        if (i == 1 && n.name == added[0].name)
            throw OraError(14013, "duplicate partition name", d.offset);
        n.high = highs[i];
        n.ts = tablespaceFor(cx, d, old.ts);
        n.copyFrom = old.id;
        n.phys = &d.phys;
        added.push_back(std::move(n));
    }
    replaceParts(cx, obj, parts, replaced, added);
}

void mergePartitions(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj,
                     const std::string& type) {
    const auto parts = partsOf(cx, "orv_part", obj.id);
    const size_t a = find(parts, st.partitionNames[0], st.partitionOffsets[0]);
    const size_t b = find(parts, st.partitionNames[1], st.partitionOffsets[1]);
    const ast::PartitionDef& d = st.partitions.front();
    // range partitions merge with the next one up, into a name other than the lower one's
    if (a == b || (type == "RANGE" && b != a + 1))
        throw OraError(14274, "partitions being merged are not adjacent", st.partitionOffsets[1]);
    if (type == "RANGE" && d.name == parts[a].name)
        throw OraError(14275, "cannot reuse lower-bound partition as resulting partition",
                       d.offset);
    std::string high;
    if (type == "RANGE") {
        high = *parts[b].high;
    } else {
        const auto va = splitBounds(parts[a].high.value_or(""));
        const auto vb = splitBounds(parts[b].high.value_or(""));
        const bool anyDefault = (va.size() == 1 && isDefault(va[0])) ||
                                (vb.size() == 1 && isDefault(vb[0]));
        if (anyDefault) {
            high = "DEFAULT";
        } else {
            auto all = va;
            all.insert(all.end(), vb.begin(), vb.end());
            high = joinValues(all);
        }
    }
    Stmt t(cx.db, "SELECT ts FROM orv_obj WHERE id=?");
    t.bind(1, obj.id);
    const int tableTs = t.step() && !t.isNull(0) ? int(t.integer(0)) : 4;
    const std::vector<size_t> replaced = {std::min(a, b), std::max(a, b)};
    NewPart n;
    n.id = cx.catalog.nextObjectId();
    n.name = resultName(d, parts, replaced, n.id);
    n.high = high;
    n.ts = tablespaceFor(cx, d, tableTs);
    n.phys = &d.phys;
    replaceParts(cx, obj, parts, replaced, {n});
}

void renamePartition(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj) {
    const auto parts = partsOf(cx, "orv_part", obj.id);
    const size_t at = find(parts, st.partitionNames[0], st.partitionOffsets[0]);
    for (const auto& p : parts)
        if (p.name == st.newName)
            throw OraError(14082,
                           "new partition name must differ from that of any other partition of "
                           "the object",
                           st.newNameOffset);
    cx.write.renamePartition(parts[at].id, st.newName);
}

} // namespace

void changePartitions(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj,
                      const std::string& partitioning) {
    if (st.alterAction == ast::AlterAction::RenamePartition) {
        renamePartition(cx, st, obj);
        return;
    }
    if (partitioning != "RANGE" && partitioning != "LIST")
        throw OraError(14255,
                       "table is not partitioned by Range, List, Composite Range or Composite "
                       "List method",
                       st.partitionOffsets[0]);
    if (st.alterAction == ast::AlterAction::SplitPartition)
        splitPartition(cx, st, obj, partitioning);
    else
        mergePartitions(cx, st, obj, partitioning);
}

} // namespace orv::engine::ddl
