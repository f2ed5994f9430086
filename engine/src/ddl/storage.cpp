// Tablespaces and their files: CREATE, ALTER and DROP TABLESPACE, ALTER DATABASE on files, and the
// tablespace checks other DDL shares.
#include "catalog/segments.h"
#include "ddl/executors.h"

namespace orv::engine::ddl {

namespace {

// Tablespaces the database itself relies on.
constexpr int kSystemTs = 0;
constexpr int kUndoTs = 1;
constexpr int kSysauxTs = 2;
constexpr int kDefaultTempTs = 3;
constexpr int kDefaultPermanentTs = 4;

struct TablespaceRow {
    int ts = -1;
    std::string name, contents, status, extentManagement;
    bool readOnly = false;
};

TablespaceRow findTablespace(DdlContext& cx, const std::string& name, int offset) {
    Stmt t(cx.db, "SELECT t.ts, t.contents, t.status, t.extent_management, "
                  "coalesce(a.read_only, 0) FROM orv_ts t LEFT JOIN orv_tsattr a ON a.ts = t.ts "
                  "WHERE t.name = ?");
    t.bind(1, name);
    if (!t.step()) throw OraError(959, "tablespace '" + name + "' does not exist", offset);
    TablespaceRow r;
    r.ts = int(t.integer(0));
    r.name = name;
    r.contents = t.text(1);
    r.status = t.text(2);
    r.extentManagement = t.text(3);
    r.readOnly = t.integer(4) != 0;
    return r;
}

bool hasSegments(DdlContext& cx, int ts) {
    Stmt s(cx.db, "SELECT 1 FROM (" + segmentRows() + ") sr WHERE sr.ts = ? LIMIT 1");
    s.bind(1, ts);
    return s.step();
}

// What the tablespace's contents takes by default: temporary ones hand out uniform 1 MB
// extents and log nothing.
NewTablespace describe(const ast::CreateTablespace& st) {
    NewTablespace t;
    t.name = st.object.last();
    t.contents = ast::sqlName(st.contents);
    const bool temporary = st.contents == ast::TablespaceContents::Temporary;
    const bool local = st.local.value_or(true);
    t.extentManagement = local ? "LOCAL" : "DICTIONARY";
    t.allocationType = !local ? "USER" : (st.uniformSize || temporary) ? "UNIFORM" : "SYSTEM";
    if (st.blockSize) t.blockSize = *st.blockSize;
    t.logging = st.logging ? (*st.logging ? "LOGGING" : "NOLOGGING")
                           : (temporary ? "NOLOGGING" : "LOGGING");
    t.forceLogging = st.forceLogging ? "YES" : "NO";
    t.offline = st.offline;
    t.group = st.group;
    if (st.minimumExtent) t.minExtlen = *st.minimumExtent;
    if (t.allocationType == "UNIFORM") {
        t.initial = t.next = st.uniformSize.value_or(1024 * 1024);
        t.minExtents = 1;
    }
    if (st.defaultStorage) {
        const auto& p = *st.defaultStorage;
        if (p.initial) t.initial = *p.initial;
        if (p.next) t.next = *p.next;
        if (p.minExtents) t.minExtents = *p.minExtents;
        if (p.maxExtents) t.maxExtents = *p.maxExtents;
        if (p.pctIncrease) t.pctIncrease = *p.pctIncrease;
    }
    return t;
}

void refuseOnTemporary(const TablespaceRow& t, int offset) {
    if (t.contents == "TEMPORARY")
        throw OraError(3217, "invalid option for alter of TEMPORARY TABLESPACE", offset);
}

// ONLINE, OFFLINE, READ ONLY and READ WRITE.
void changeStatus(DdlContext& cx, const TablespaceRow& t, ast::AlterAction action, int offset) {
    using A = ast::AlterAction;
    if (action == A::Offline) {
        if (t.ts == kSystemTs)
            throw OraError(1541, "system tablespace cannot be brought offline; shut down if "
                                 "necessary",
                           offset);
        refuseOnTemporary(t, offset);
        if (t.ts == kUndoTs)
            throw OraError(30042, "Cannot offline the undo tablespace", offset);
        cx.write.setTablespace(t.ts, TablespaceField::Status, "OFFLINE");
        return;
    }
    if (action == A::Online) {
        cx.write.setTablespace(t.ts, TablespaceField::Status, "ONLINE");
        return;
    }
    refuseOnTemporary(t, offset);
    if (t.contents == "UNDO")
        throw OraError(30021, "Operation not allowed on undo tablespace", offset);
    if (t.status == "OFFLINE")
        throw OraError(1539, "tablespace '" + t.name + "' is not online", offset);
    if (action == A::ReadOnly) {
        if (t.ts == kSystemTs || t.ts == kSysauxTs)
            throw OraError(1643, "system tablespace can not be made read only", offset);
        if (t.readOnly)
            throw OraError(1644, "tablespace '" + t.name + "' is already read only", offset);
        cx.write.setTablespace(t.ts, TablespaceField::ReadOnly, "1");
    } else {
        if (!t.readOnly)
            throw OraError(1646, "tablespace '" + t.name + "' is not read only - cannot make "
                                 "read write",
                           offset);
        cx.write.setTablespace(t.ts, TablespaceField::ReadOnly, "0");
    }
}

// PERMANENT and TEMPORARY: only a dictionary-managed tablespace with data files can hold
// temporary segments, and only while it has no permanent ones.
void changeContents(DdlContext& cx, const TablespaceRow& t, bool temporary, int offset) {
    if (t.contents == "UNDO")
        throw OraError(30021, "Operation not allowed on undo tablespace", offset);
    Stmt f(cx.db, "SELECT count(*) FROM orv_file WHERE ts = ? AND kind = 'TEMP'");
    f.bind(1, t.ts);
    f.step();
    if (f.integer(0) > 0) refuseOnTemporary(t, offset);
    if (!temporary) {
        cx.write.setTablespace(t.ts, TablespaceField::Contents, "PERMANENT");
        return;
    }
    if (t.ts == kSystemTs)
        throw OraError(1643, "system tablespace can not be made read only", offset);
    if (t.extentManagement == "LOCAL")
        throw OraError(3217, "invalid option for alter of TEMPORARY TABLESPACE", offset);
    if (hasSegments(cx, t.ts))
        throw OraError(1662, "tablespace '" + t.name + "' is non-empty and cannot be made "
                             "temporary",
                       offset);
    cx.write.setTablespace(t.ts, TablespaceField::Contents, "TEMPORARY");
}

// The tables and indexes of a tablespace, dropped for INCLUDING CONTENTS.
void dropContents(DdlContext& cx, const TablespaceRow& t, bool cascade, int offset) {
    // a partitioned table goes only when all of its partitions lie here
    {
        Stmt p(cx.db, "SELECT 1 FROM orv_part p JOIN orv_obj o ON o.id = p.obj WHERE "
                      "coalesce(p.ts, o.ts, 4) = ? AND EXISTS (SELECT 1 FROM orv_part q WHERE "
                      "q.obj = p.obj AND coalesce(q.ts, o.ts, 4) <> ?) LIMIT 1");
        p.bind(1, t.ts).bind(2, t.ts);
        if (p.step())
            throw OraError(14404, "partitioned table contains partitions in a different "
                                  "tablespace",
                           offset);
    }
    const std::string here =
        "(o.type = 'TABLE' AND (EXISTS (SELECT 1 FROM orv_part p WHERE p.obj = o.id AND "
        "coalesce(p.ts, o.ts, 4) = ?1) OR (NOT EXISTS (SELECT 1 FROM orv_part p WHERE p.obj = "
        "o.id) AND coalesce(o.ts, 4) = ?1 AND coalesce((SELECT g.temporary FROM orv_seg g WHERE "
        "g.obj = o.id), 'N') <> 'Y')))";
    if (!cascade) {
        Stmt r(cx.db, "SELECT 1 FROM orv_con k JOIN orv_con pk ON pk.id = k.ref_con JOIN orv_obj "
                      "o ON o.id = pk.obj JOIN orv_obj c ON c.id = k.obj WHERE k.type = 'R' AND " +
                          here + " AND NOT (c.type = 'TABLE' AND coalesce(c.ts, 4) = ?1) LIMIT 1");
        r.bind(1, t.ts);
        if (r.step())
            throw OraError(2449, "unique/primary keys in table referenced by foreign keys",
                           offset);
    }
    std::vector<std::pair<std::string, std::string>> tables, indexes;
    {
        Stmt q(cx.db, "SELECT u.name, o.name FROM orv_obj o JOIN orv_user u ON u.id = o.owner "
                      "WHERE " +
                          here + " ORDER BY o.id");
        q.bind(1, t.ts);
        while (q.step())
            tables.emplace_back(q.text(0), q.text(1));
    }
    auto nameOf = [&](const std::pair<std::string, std::string>& n) {
        ast::Name out;
        out.parts = {n.first, n.second};
        out.offsets = {offset, offset};
        return out;
    };
    for (const auto& n : tables) {
        ast::TableTarget target;
        target.object = nameOf(n);
        target.cascade = true; // references from outside were checked above
        dropTable(cx, target, false);
    }
    {
        // indexes here on tables elsewhere; those of keys stay with their table
        Stmt q(cx.db, "SELECT u.name, o.name FROM orv_obj o JOIN orv_user u ON u.id = o.owner "
                      "JOIN orv_ind i ON i.obj = o.id WHERE o.type = 'INDEX' AND i.con IS NULL "
                      "AND coalesce(o.ts, 4) = ?");
        q.bind(1, t.ts);
        while (q.step())
            indexes.emplace_back(q.text(0), q.text(1));
    }
    for (const auto& n : indexes) {
        ast::ObjectTarget target;
        target.object = nameOf(n);
        dropIndex(cx, target);
    }
    revalidateViews(cx);
}

} // namespace

void createTablespace(DdlContext& cx, const ast::CreateTablespace& st) {
    const int off = st.object.offset();
    cx.requirePrivilege("CREATE TABLESPACE", off);
    if (cx.catalog.tablespaceId(st.object.last()))
        throw OraError(1543, "tablespace '" + st.object.last() + "' already exists", off);
    if (st.blockSize && *st.blockSize != 8192 && *st.blockSize != 8)
        throw OraError(29339, "tablespace block size " + std::to_string(*st.blockSize) +
                                  " does not match configured block sizes",
                       off);
    NewTablespace t = describe(st);
    t.blockSize = 8192;
    const int ts = cx.write.addTablespace(t);
    addFiles(cx.db, ts, st.fileKind, st.files);
}

void dropTablespace(DdlContext& cx, const ast::DropTablespace& st) {
    const int off = st.object.offset();
    cx.requirePrivilege("DROP TABLESPACE", off);
    const TablespaceRow t = findTablespace(cx, st.object.last(), off);
    if (t.ts == kSystemTs) throw OraError(1550, "cannot drop system tablespace", off);
    if (t.ts == kSysauxTs) throw OraError(13501, "Cannot drop SYSAUX tablespace", off);
    if (t.ts == kUndoTs)
        throw OraError(30013, "undo tablespace '" + t.name + "' is currently in use", off);
    if (t.ts == kDefaultTempTs)
        throw OraError(12906, "cannot drop default temporary tablespace", off);
    if (t.ts == kDefaultPermanentTs)
        throw OraError(12919, "Can not drop the default permanent tablespace", off);
    if (hasSegments(cx, t.ts)) {
        if (!st.includingContents)
            throw OraError(1549, "tablespace not empty, use INCLUDING CONTENTS option", off);
        dropContents(cx, t, st.cascadeConstraints, off);
    }
    cx.write.dropTablespace(t.ts, kDefaultPermanentTs, kDefaultTempTs);
}

void alterStorage(DdlContext& cx, const ast::Statement& s) {
    using A = ast::AlterAction;
    const auto& st = s.as<ast::AlterStorage>();
    if (st.objectType != ast::ObjectKind::Tablespace) {
        cx.requirePrivilege("ALTER DATABASE", s.offset);
        orv::engine::alterStorage(cx.db, st);
        return;
    }
    const int off = st.object.offset();
    const bool statusChange = st.alterAction == A::Online || st.alterAction == A::Offline ||
                              st.alterAction == A::ReadOnly || st.alterAction == A::ReadWrite;
    if (!(statusChange && cx.state.has("MANAGE TABLESPACE")))
        cx.requirePrivilege("ALTER TABLESPACE", s.offset);
    if (st.alterAction == A::AddFile) {
        // the catalog's files change; no file is written, the data stay in the one file
        orv::engine::alterStorage(cx.db, st);
        return;
    }
    const TablespaceRow t = findTablespace(cx, st.object.last(), off);
    switch (st.alterAction) {
    case A::Online:
    case A::Offline:
    case A::ReadOnly:
    case A::ReadWrite:
        changeStatus(cx, t, st.alterAction, off);
        break;
    case A::MakePermanent:
    case A::MakeTemporary:
        changeContents(cx, t, st.alterAction == A::MakeTemporary, off);
        break;
    case A::Logging:
    case A::Nologging:
        refuseOnTemporary(t, off);
        cx.write.setTablespace(t.ts, TablespaceField::Logging,
                               st.alterAction == A::Logging ? "LOGGING" : "NOLOGGING");
        break;
    case A::ForceLogging:
    case A::NoForceLogging:
        refuseOnTemporary(t, off);
        cx.write.setTablespace(t.ts, TablespaceField::ForceLogging,
                               st.alterAction == A::ForceLogging ? "YES" : "NO");
        break;
    case A::Coalesce:
        // free extents are never fragmented here: nothing to merge
        refuseOnTemporary(t, off);
        break;
    case A::Rename:
        if (t.ts == kSystemTs || t.ts == kSysauxTs)
            throw OraError(t.ts == kSystemTs ? 712 : 13502,
                           t.ts == kSystemTs ? "cannot rename system tablespace"
                                             : "Cannot rename SYSAUX tablespace",
                           off);
        if (cx.catalog.tablespaceId(st.newName))
            throw OraError(2154, "a tablespace with the name '" + st.newName + "' is found",
                           st.newNameOffset);
        cx.write.renameTablespace(t.ts, st.newName);
        break;
    default:
        throw OraError(2142, "missing or invalid ALTER TABLESPACE option", off);
    }
}

std::vector<std::pair<int, long long>>
resolveQuotas(DdlContext& cx, const std::vector<ast::UserSpec::Quota>& quotas) {
    std::vector<std::pair<int, long long>> out;
    for (const auto& q : quotas) {
        auto t = cx.catalog.tablespaceId(q.tablespace);
        if (!t) throw OraError(959, "tablespace '" + q.tablespace + "' does not exist", q.offset);
        Stmt c(cx.db, "SELECT contents FROM orv_ts WHERE ts = ?");
        c.bind(1, *t);
        if (c.step() && c.text(0) == "TEMPORARY")
            throw OraError(30041, "Cannot grant quota on the tablespace", q.offset);
        out.emplace_back(*t, q.bytes);
    }
    return out;
}

int tablespaceOf(DdlContext& cx, const std::string& name, int offset) {
    const TablespaceRow t = findTablespace(cx, name, offset);
    if (t.contents == "TEMPORARY")
        throw OraError(2195, "Attempt to create PERMANENT object in a TEMPORARY tablespace",
                       offset);
    if (t.contents == "UNDO")
        throw OraError(30022, "Cannot create segments in undo tablespace", offset);
    if (t.status == "OFFLINE")
        throw OraError(1542, "tablespace '" + name + "' is offline, cannot allocate space in it",
                       offset);
    if (t.readOnly)
        throw OraError(1647, "tablespace '" + name + "' is read-only, cannot allocate space in it",
                       offset);
    return t.ts;
}

} // namespace orv::engine::ddl
