/*
 * Carries out ALTER DATABASE on the online redo logs through the catalog tables orv_log (one row
 * per group), orv_logfile (one row per member) and orv_redo (the records a sequence holds).
 * alterLogs picks the action. Each add or drop helper runs its checks in the order of the errors
 * it raises, and changes rows only after they pass. groupRow and findMember are the shared
 * lookups: a group by number, with its status and member count, and a member by stored name or
 * resolved path. Each error carries the source offset of the clause it concerns.
 */
#include "redo/groups.h"

#include "catalog/catalog.h"
#include "redo/logs.h"

#include <filesystem>

namespace orv::engine::redo {

namespace {

// 4 MiB, which the size error reports as 8192 blocks of 512 bytes; a 1 MiB request is reported as
// 2048 blocks.
constexpr long long kMinLogBytes = 4LL * 1024 * 1024;

// Empty when orv_db has no name row; used only in error text.
std::string instanceName(sqlite3* db) {
    Stmt s(db, "SELECT value FROM orv_db WHERE key = 'name'");
    return s.step() ? s.text(0) : std::string();
}

struct Group {
    bool found = false;
    std::string status;
    long long members = 0;
};

// An absent group comes back with found false, an empty status and zero members; the correlated
// subquery counts the group's members in the same row.
Group groupRow(sqlite3* db, long long grp) {
    Stmt s(db, "SELECT status, (SELECT count(*) FROM orv_logfile m WHERE m.grp = l.grp) FROM "
               "orv_log l WHERE grp = ?");
    s.bind(1, grp);
    Group g;
    if (s.step()) g = {true, s.text(0), s.integer(1)};
    return g;
}

// A member is known by the name given or by the full path the views show.
std::optional<std::pair<std::string, long long>> findMember(sqlite3* db, const std::string& name) {
    // Stored names may be relative, so both sides are resolved with fullPath against the database
    // folder, and 'redo01.log' and '<dir>/redo01.log' find the same member. The first matching row
    // wins, and its stored name, not the given spelling, is returned.
    const std::string dir = placeOf(db).dir;
    Stmt s(db, "SELECT member, grp FROM orv_logfile");
    while (s.step())
        if (s.text(0) == name || fullPath(dir, s.text(0)) == fullPath(dir, name))
            return std::make_pair(s.text(0), s.integer(1));
    return std::nullopt;
}

void addMembers(sqlite3* db, const ast::AlterDatabaseLog& st, long long grp) {
    for (size_t i = 0; i < st.files.size(); ++i) {
        const std::string& f = st.files[i];
        if (f.empty()) throw OraError(2236, "invalid file name", st.fileOffsets[i]);
        // Checked per file against rows already inserted, so a name listed twice in one statement
        // fails on its second occurrence, after the first has been inserted.
        if (findMember(db, f))
            throw OraError(1577, "cannot add log file '" + f + "' - file already part of database",
                           st.fileOffsets[i]);
        Stmt ins(db, "INSERT INTO orv_logfile(member, grp, status) VALUES(?, ?, ?)");
        // a member added to a group in use is INVALID until the group is next written
        const bool inUse = groupRow(db, grp).status == "CURRENT";
        ins.bind(1, f).bind(2, grp);
        // Only ADD MEMBER to the CURRENT group sets INVALID; AddGroup always leaves the status
        // NULL, since its group was just created UNUSED.
        if (st.action == ast::LogAction::AddMember && inUse)
            ins.bind(3, std::string("INVALID"));
        else
            ins.bindNull(3);
        ins.run();
    }
}

void addGroup(sqlite3* db, const ast::AlterDatabaseLog& st, int offset) {
    long long grp = st.group;
    // Group 0 means none was named: the next number is one past the highest, so groups 1, 2 and 5
    // give 6 and an empty table gives 1.
    if (grp == 0) {
        Stmt n(db, "SELECT coalesce(max(grp), 0) + 1 FROM orv_log");
        n.step();
        grp = n.integer(0);
    } else if (groupRow(db, grp).found) {
        throw OraError(1184, "logfile group " + std::to_string(grp) + " already exists",
                       st.groupOffset);
    }
    // A size of zero is reported as a missing keyword; offset is the last listed file's position,
    // passed in by alterLogs.
    if (st.bytes == 0) throw OraError(905, "missing keyword", offset);
    if (st.bytes < kMinLogBytes)
        throw OraError(336, "log file size " + std::to_string(st.bytes / 512) +
                                " blocks is less than minimum 8192 blocks",
                       offset);
    // A new group starts UNUSED with sequence 0, marked archived and with no first time; its
    // members follow the group row.
    Stmt ins(db, "INSERT INTO orv_log(grp, sequence, bytes, archived, status, first_change, "
                 "first_time) VALUES(?, 0, ?, 'YES', 'UNUSED', 0, NULL)");
    ins.bind(1, grp).bind(2, st.bytes).run();
    addMembers(db, st, grp);
}

void dropGroup(sqlite3* db, const ast::AlterDatabaseLog& st) {
    const Group g = groupRow(db, st.group);
    const std::string n = std::to_string(st.group);
    const std::string inst = instanceName(db);
    if (!g.found) throw OraError(1185, "logfile group number " + n + " is invalid", st.groupOffset);
    if (g.status == "CURRENT")
        throw OraError(1623, "log " + n + " is current log for instance " + inst +
                                 " (thread 1) - cannot drop",
                       st.groupOffset);
    if (g.status == "ACTIVE")
        throw OraError(1624,
                       "log " + n + " needed for crash recovery of instance " + inst + " (thread 1)",
                       st.groupOffset);
    // At least three groups must exist, so that two remain after the drop.
    Stmt c(db, "SELECT count(*) FROM orv_log");
    c.step();
    if (c.integer(0) <= 2)
        throw OraError(1567, "dropping log " + n +
                                 " would leave less than 2 log files for instance " + inst +
                                 " (thread 1)",
                       st.groupOffset);
    if (archiveLogMode(db)) {
        Stmt a(db, "SELECT archived FROM orv_log WHERE grp = ?");
        a.bind(1, st.group);
        if (a.step() && a.text(0) != "YES")
            throw OraError(350, "log " + n + " of instance " + inst +
                                    " (thread 1) needs to be archived",
                           st.groupOffset);
    }
    // what the group held goes with it, unless archived
    Stmt r(db, "DELETE FROM orv_redo WHERE sequence = (SELECT sequence FROM orv_log WHERE grp = ?) "
               "AND sequence NOT IN (SELECT sequence FROM orv_archived)");
    // Must run before the orv_log row is deleted, because its subquery finds the group's sequence
    // through that row.
    r.bind(1, st.group).run();
    Stmt m(db, "DELETE FROM orv_logfile WHERE grp = ?");
    m.bind(1, st.group).run();
    Stmt d(db, "DELETE FROM orv_log WHERE grp = ?");
    d.bind(1, st.group).run();
}

void dropMember(sqlite3* db, const ast::AlterDatabaseLog& st) {
    const std::string& f = st.files.front();
    const int at = st.fileOffsets.front();
    auto m = findMember(db, f);
    if (!m)
        throw OraError(1516, "nonexistent log file, data file, or temporary file \"" + f + "\"",
                       at);
    const Group g = groupRow(db, m->second);
    // The last-member check comes before the CURRENT check, so a lone member of the current group
    // reports error 361.
    if (g.members <= 1)
        throw OraError(361, "cannot remove last log member " + f + " for group " +
                                 std::to_string(m->second),
                       at);
    if (g.status == "CURRENT")
        throw OraError(1609, "log " + std::to_string(m->second) +
                                 " is the current log for thread 1 - cannot drop members",
                       at);
    Stmt d(db, "DELETE FROM orv_logfile WHERE member = ?");
    d.bind(1, m->first).run();
}

} // namespace

DbPlace placeOf(sqlite3* db) {
    // An in-memory or temporary database gives an empty name, and NULL is taken as empty too, so
    // dir and stem are then empty; '/data/prod.db' gives '/data' and 'prod'.
    const char* f = sqlite3_db_filename(db, "main");
    std::filesystem::path p(f ? f : "");
    return {p.parent_path().string(), p.stem().string()};
}

void alterLogs(sqlite3* db, const ast::AlterDatabaseLog& st) {
    switch (st.action) {
    case ast::LogAction::AddGroup:
        // The size error points at the last listed file, or at 0 when none is listed.
        return addGroup(db, st, st.fileOffsets.empty() ? 0 : st.fileOffsets.back());
    case ast::LogAction::AddMember:
        // AddGroup creates its group; AddMember needs the group to exist already.
        if (!groupRow(db, st.group).found)
            throw OraError(1185, "logfile group number " + std::to_string(st.group) +
                                     " is invalid",
                           st.groupOffset);
        return addMembers(db, st, st.group);
    case ast::LogAction::DropGroup:
        return dropGroup(db, st);
    case ast::LogAction::DropMember:
        return dropMember(db, st);
    case ast::LogAction::ArchiveLog:
    case ast::LogAction::NoArchiveLog:
        // an embedded database is never mounted without being open: the mode changes at once
        return setArchiveLogMode(db, st.action == ast::LogAction::ArchiveLog);
    case ast::LogAction::BackupToTrace:
        backupControlfileToTrace(db, st.resetLogs);
        return;
    case ast::LogAction::BackupToFile:
        return backupControlfileToFile(db, st.files.front(), st.reuse, st.fileOffsets.front());
    }
}

} // namespace orv::engine::redo
