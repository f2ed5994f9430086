// ALTER TABLE: columns added, modified and dropped, constraints, segment attributes and
// partitions; RENAME.
#include "catalog/segments.h"
#include "ddl/executors.h"
#include "exec/temptables.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "runtime/values.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace orv::engine::ddl {

// Carries out ALTER TABLE. alterTable resolves the table from an optional owner prefix and checks
// ALTER access, then hands each action to one handler: rename, the row movement flag, segment and
// partition clauses through alterSegment, or the constraint and column handlers. Every path except
// row movement stamps the object's time, and alterTable takes that time once at the start.
// alterSegment first reads the segment row (partitioning, temporary flag, extent sizes), because
// those values decide which clauses are refused and what ALLOCATE EXTENT defaults to. Adding or
// dropping a partition, and switching row movement, rewrite the partition triggers from the
// table's storage and columns.
void rename(DdlContext& cx, int ownerId, const ObjectRow& obj, const std::string& newName,
            int offset) {
    // The owner needs no privilege; anyone else needs ALTER ANY TABLE. ownerId is compared with
    // the session's user id, not its schema, so renaming a table in another current schema still
    // needs the privilege.
    if (ownerId != cx.state.userId && !cx.state.has("ALTER ANY TABLE"))
        throw OraError(1031, "insufficient privileges", offset);
    // Any object the catalog finds under the new name for the same owner blocks the rename with
    // 955, before anything is written.
    if (cx.catalog.findObject(ownerId, newName))
        throw OraError(955, "name is already used by an existing object", offset);
    cx.write.renameObject(obj.id, newName);
    cx.write.touchObject(obj.id, dateToStorage(nowLocal()));
}

namespace {

// ALTER TABLE DROP CONSTRAINT name
void dropNamedConstraint(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj) {
    int conId = 0;
    {
        // The name is looked up only among this table's constraints, so a constraint of that name
        // on another table is reported as nonexistent.
        Stmt k(cx.db, "SELECT id FROM orv_con WHERE obj=? AND name=?");
        k.bind(1, obj.id).bind(2, st.newName);
        if (!k.step())
            throw OraError(2443, "Cannot drop constraint  - nonexistent constraint",
                           st.newNameOffset);
        conId = int(k.integer(0));
    }
    // Errors raised inside the drop that carry no position (offset below zero) are raised again
    // pointing at the constraint name the user wrote; errors that already have a position pass
    // through unchanged.
    try {
        dropKeyOrNotNull(cx, st, obj, constraintInfo(cx, conId));
    } catch (OraError& e) {
        if (e.offset() < 0) throw OraError(e.code(), e.text(), st.newNameOffset);
        throw;
    }
}

// ALTER TABLE DROP PRIMARY KEY | UNIQUE (cols)
void dropKey(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj) {
    const bool primary = st.dropKeyType == ast::ConstraintType::PrimaryKey;
    // PRIMARY KEY takes the first constraint of type P. UNIQUE takes the first constraint of type
    // U whose column list compares equal to the list in the statement.
    for (const auto& k : cx.catalog.constraintsOf(obj.id))
        if (primary ? k.type == "P" : (k.type == "U" && k.columns == st.keyColumns)) {
            dropKeyOrNotNull(cx, st, obj, constraintInfo(cx, k.id));
            // Only the first matching constraint is dropped, and the loop ends there.
            return;
        }
    if (primary)
        throw OraError(2441, "Cannot drop nonexistent primary key", st.newNameOffset);
    throw OraError(2442, "Cannot drop nonexistent unique key", st.newNameOffset);
}

} // namespace

void alterTable(DdlContext& cx, const ast::AlterTable& st) {
    const int off = st.object.offset();
    int ownerId = cx.state.schemaId;
    // For a two-part name the first part must name a user of type 1. Any other result gives the
    // same 942 as a missing table.
    if (st.object.parts.size() == 2) {
        auto u = cx.catalog.findUser(st.object.parts[0]);
        if (!u || u->type != 1) throw OraError(942, "table or view does not exist", off);
        ownerId = u->id;
    }
    auto obj = cx.catalog.findObject(ownerId, st.object.last());
    // Only objects of type TABLE qualify, so a view with this name also gives 942.
    if (!obj || obj->type != "TABLE") throw OraError(942, "table or view does not exist", off);
    requireTableAccess(cx, *obj, "ALTER", "ALTER ANY TABLE", off);
    // The time is taken once, so every stamp this statement writes carries the same value.
    const std::string now = dateToStorage(nowLocal());
    // Rename returns before the final stamp because rename sets the object's time itself.
    if (st.alterAction == ast::AlterAction::Rename) {
        rename(cx, ownerId, *obj, st.newName, st.newNameOffset);
        return;
    }
    if (st.alterAction == ast::AlterAction::EnableRowMovement ||
        st.alterAction == ast::AlterAction::DisableRowMovement) {
        // Row movement returns without touching the object's time. The partition triggers are
        // rewritten right after the flag changes.
        cx.write.setRowMovement(obj->id, st.alterAction == ast::AlterAction::EnableRowMovement);
        writePartitionTriggers(cx, obj->id, obj->storage, obj->columns);
        return;
    }
    static const std::set<ast::AlterAction> segmentActions = {
        ast::AlterAction::Move,           ast::AlterAction::Attributes,
        ast::AlterAction::AllocateExtent, ast::AlterAction::DeallocateUnused,
        ast::AlterAction::AddPartition,   ast::AlterAction::DropPartition,
        ast::AlterAction::TruncatePartition, ast::AlterAction::SplitPartition,
        ast::AlterAction::MergePartitions, ast::AlterAction::RenamePartition};
    // Every action in the set goes to alterSegment and is stamped here, whether or not
    // alterSegment changed anything.
    if (segmentActions.count(st.alterAction)) {
        alterSegment(cx, st, *obj);
        cx.write.touchObject(obj->id, now);
        return;
    }
    if (st.alterAction == ast::AlterAction::EnableConstraint ||
        st.alterAction == ast::AlterAction::DisableConstraint ||
        st.alterAction == ast::AlterAction::ModifyConstraint) {
        constraintState(cx, st, *obj);
    } else if (st.alterAction == ast::AlterAction::AddConstraint) {
        addConstraints(cx, st, *obj);
    } else if (st.alterAction == ast::AlterAction::DropConstraint) {
        dropNamedConstraint(cx, st, *obj);
    } else if (st.alterAction == ast::AlterAction::DropKey) {
        dropKey(cx, st, *obj);
    } else if (st.alterAction == ast::AlterAction::DropColumn) {
        dropColumns(cx, st, *obj);
    } else if (st.alterAction == ast::AlterAction::Modify) {
        modifyColumns(cx, st, *obj);
    } else if (st.alterAction == ast::AlterAction::Add) {
        addColumns(cx, st, *obj);
    }
    // Constraint and column actions end here. An action that matched none of the branches above is
    // only stamped.
    cx.write.touchObject(obj->id, now);
}

// ALTER TABLE clauses that change only the segment: attributes, tablespace, extents, partitions.
void alterSegment(DdlContext& cx, const ast::AlterTable& st, const ObjectRow& obj) {
    std::string partitioning, temporary;
    long long next = 0, initial = 0;
    {
        Stmt g(cx.db, "SELECT partitioning, temporary, next_extent, initial_extent FROM "
                      "orv_seg WHERE obj=?");
        g.bind(1, obj.id);
        // With no segment row, partitioning and temporary stay empty and the extents stay 0, so
        // the table counts as neither partitioned nor temporary. NULL extents are also read as 0.
        if (g.step()) {
            partitioning = g.text(0);
            temporary = g.text(1);
            next = g.isNull(2) ? 0 : g.integer(2);
            initial = g.isNull(3) ? 0 : g.integer(3);
        }
    }
    const ast::AlterAction a = st.alterAction;
    // Split, merge and rename go to changePartitions as a whole. Add, drop and truncate are
    // handled below.
    const bool changed = a == ast::AlterAction::SplitPartition ||
                         a == ast::AlterAction::MergePartitions ||
                         a == ast::AlterAction::RenamePartition;
    const bool partitionAction = changed || a == ast::AlterAction::AddPartition ||
                                 a == ast::AlterAction::DropPartition ||
                                 a == ast::AlterAction::TruncatePartition;
    const int off = st.object.offset();
    // A temporary table accepts only partition clauses. Those clauses still fail at the
    // partitioning check unless the table is partitioned.
    if (temporary == "Y" && !partitionAction)
        throw OraError(14451, "unsupported feature with temporary table", off);
    if (partitionAction) {
        if (partitioning.empty()) throw OraError(14501, "object is not partitioned", off);
        if (changed) {
            changePartitions(cx, st, obj, partitioning);
            return;
        }
        if (a == ast::AlterAction::AddPartition) {
            // addPartition receives the number of partition key columns and the table's
            // tablespace. A missing or NULL ts uses 4.
            Stmt k(cx.db, "SELECT count(*) FROM orv_partkey WHERE obj=?");
            k.bind(1, obj.id);
            k.step();
            Stmt t(cx.db, "SELECT ts FROM orv_obj WHERE id=?");
            t.bind(1, obj.id);
            const int ts = t.step() && !t.isNull(0) ? int(t.integer(0)) : 4;
            addPartition(cx, obj.id, partitioning, size_t(k.integer(0)), st.partitions.front(), ts,
                         true);
            writePartitionTriggers(cx, obj.id, obj.storage, obj.columns);
            followLocalIndexes(cx, obj.id, 0);
            return;
        }
        // Hash-partitioned tables refuse TRUNCATE PARTITION with 3001 and DROP PARTITION with
        // 14255.
        if (partitioning == "HASH" && a == ast::AlterAction::TruncatePartition)
            throw OraError(3001, "unimplemented feature", st.newNameOffset);
        if (partitioning == "HASH")
            throw OraError(14255,
                           "table is not partitioned by Range, List, Composite Range or "
                           "Composite List method",
                           st.newNameOffset);
        // The partition is found by name within this table only.
        Stmt p(cx.db, "SELECT id FROM orv_part WHERE obj=? AND name=?");
        p.bind(1, obj.id).bind(2, st.newName);
        if (!p.step()) throw OraError(2149, "Specified partition does not exist", st.newNameOffset);
        const int partId = int(p.integer(0));
        // Truncate removes the partition's rows but keeps the partition, so the triggers stay as
        // they are.
        if (a == ast::AlterAction::TruncatePartition) {
            deletePartitionRows(cx, obj, partId);
            return;
        }
        Stmt n(cx.db, "SELECT count(*) FROM orv_part WHERE obj=?");
        n.bind(1, obj.id);
        n.step();
        // The drop is refused only when it would leave no partition. With two partitions it goes
        // ahead and leaves one.
        if (n.integer(0) == 1)
            throw OraError(14083, "cannot drop the only partition of a partitioned table",
                           st.newNameOffset);
        // the partition's rows go with it, and the LOCAL index partitions at its place
        deletePartitionRows(cx, obj, partId);
        {
            // The position is read before dropPartition removes the row, so followLocalIndexes
            // gets the place the dropped partition held. If no row is found, local indexes are not
            // followed.
            Stmt at(cx.db, "SELECT pos FROM orv_part WHERE id=?");
            at.bind(1, partId);
            if (at.step()) followLocalIndexes(cx, obj.id, int(at.integer(0)));
        }
        cx.write.dropPartition(obj.id, partId);
        writePartitionTriggers(cx, obj.id, obj.storage, obj.columns);
        return;
    }
    // A partitioned table can still change its attributes, but it cannot be moved and cannot
    // allocate or deallocate extents.
    if (!partitioning.empty() &&
        (a == ast::AlterAction::Move || a == ast::AlterAction::AllocateExtent || a == ast::AlterAction::DeallocateUnused))
        throw OraError(14511, "cannot perform operation on a partitioned object", off);
    if (a == ast::AlterAction::Move) {
        if (!st.phys.tablespace.empty()) {
            const int ts = tablespaceOf(cx, st.phys.tablespace, st.phys.tablespaceOffset);
            cx.write.setObjectTablespace(obj.id, ts);
        }
        // a moved segment is rebuilt: no unused space is left over
        cx.write.storeSegment(obj.id, st.phys);
        cx.write.clearExtraSpace(obj.id);
    } else if (a == ast::AlterAction::Attributes) {
        cx.write.storeSegment(obj.id, st.phys);
    } else if (a == ast::AlterAction::AllocateExtent) {
        long long bytes = st.extentBytes;
        // A size of 0 falls back to NEXT, then INITIAL, then 65536 bytes. For example, NEXT unset
        // and INITIAL 131072 allocate 131072 bytes.
        if (bytes == 0) bytes = next ? next : initial ? initial : 65536;
        ast::Physical none;
        // Empty attributes are stored before the extent is added.
        cx.write.storeSegment(obj.id, none);
        allocateExtent(cx.db, obj.id, bytes);
    } else if (a == ast::AlterAction::DeallocateUnused) {
        ast::Physical none;
        cx.write.storeSegment(obj.id, none);
        // The size is passed exactly as written, including 0.
        deallocateUnused(cx.db, obj.id, st.extentBytes);
    }
}

} // namespace orv::engine::ddl
