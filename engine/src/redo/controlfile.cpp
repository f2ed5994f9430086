// The control file's backups: a CREATE CONTROLFILE script of this database, in a trace file of
// the user dump folder or in a file named by the statement.
#include "catalog/catalog.h"
#include "redo/groups.h"
#include "redo/logs.h"
#include "runtime/values.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace orv::engine::redo {

namespace {

// Wraps a path in single quotes, as the script writes file names.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

// One set of the script: the database, its log groups and data files.
std::string createScript(sqlite3* db, bool resetlogs) {
    // Every member and file name in the script is resolved against the database folder with
    // fullPath.
    const DbPlace at = placeOf(db);
    std::string name;
    {
        // The database name is uppercased, and it is empty when orv_db has no name row.
        Stmt s(db, "SELECT upper(value) FROM orv_db WHERE key = 'name'");
        if (s.step()) name = s.text(0);
    }
    const std::string mode = archiveLogMode(db) ? "ARCHIVELOG" : "NOARCHIVELOG";
    std::string out = "STARTUP NOMOUNT\n";
    out += "CREATE CONTROLFILE REUSE DATABASE \"" + name + "\" " +
           (resetlogs ? "RESETLOGS  " : "NORESETLOGS  ") + mode + "\n";
    out += "    MAXLOGFILES 16\n    MAXLOGMEMBERS 3\n    MAXDATAFILES 100\n"
           "    MAXINSTANCES 8\n    MAXLOGHISTORY 292\nLOGFILE\n";
    {
        Stmt g(db, "SELECT grp, bytes FROM orv_log ORDER BY grp");
        std::vector<std::string> groups;
        while (g.step()) {
            std::string line = "  GROUP " + std::to_string(g.integer(0)) + " ";
            // Members are taken in rowid order. A group with one member is written inline; a group
            // with several is written in parentheses, one member per line.
            Stmt m(db, "SELECT member FROM orv_logfile WHERE grp = ? ORDER BY rowid");
            m.bind(1, g.integer(0));
            std::vector<std::string> members;
            while (m.step())
                members.push_back(quoted(fullPath(at.dir, m.text(0))));
            if (members.size() == 1) {
                line += members[0];
            } else {
                line += "(\n";
                for (size_t i = 0; i < members.size(); ++i)
                    line += "    " + members[i] + (i + 1 < members.size() ? ",\n" : "\n");
                line += "  )";
            }
            const long long bytes = g.integer(1);
            // SIZE is in M when the bytes are an exact number of MiB, otherwise in K, truncated:
            // 52428800 gives 50M and 1536000 gives 1500K.
            line += bytes % (1024 * 1024) == 0 ? "  SIZE " + std::to_string(bytes / 1048576) + "M"
                                               : "  SIZE " + std::to_string(bytes / 1024) + "K";
            groups.push_back(line);
        }
        // Groups are separated by commas, with a newline after the last, as the data files are
        // below.
        for (size_t i = 0; i < groups.size(); ++i)
            out += groups[i] + (i + 1 < groups.size() ? ",\n" : "\n");
    }
    out += "-- STANDBY LOGFILE\nDATAFILE\n";
    {
        Stmt f(db, "SELECT name FROM orv_file WHERE kind = 'DATA' ORDER BY file_no");
        std::vector<std::string> files;
        while (f.step())
            files.push_back("  " + quoted(fullPath(at.dir, f.text(0))));
        for (size_t i = 0; i < files.size(); ++i)
            out += files[i] + (i + 1 < files.size() ? ",\n" : "\n");
    }
    out += "CHARACTER SET AL32UTF8\n;\n";
    out += resetlogs ? "RECOVER DATABASE USING BACKUP CONTROLFILE\nALTER DATABASE OPEN RESETLOGS;\n"
                     : "RECOVER DATABASE\nALTER DATABASE OPEN;\n";
    {
        // Temp files are not in the CREATE statement; each gets its own ADD TEMPFILE line after
        // the open.
        Stmt t(db, "SELECT f.name FROM orv_file f WHERE f.kind = 'TEMP' ORDER BY f.file_no");
        while (t.step())
            out += "ALTER TABLESPACE TEMP ADD TEMPFILE " + quoted(fullPath(at.dir, t.text(0))) +
                   " REUSE;\n";
    }
    return out;
}

// Owner-only, never through a link; an existing file only when asked to reuse it.
void writeFile(const std::string& path, const std::string& text, bool replace, bool append,
               int offset, const std::string& shownName) {
    // O_NOFOLLOW refuses a final symbolic link, and 0600 applies only when the file is created.
    // Append mode is chosen first, then truncation when replace is set, and otherwise O_EXCL,
    // which fails if the file exists.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    flags |= append ? O_APPEND : (replace ? O_TRUNC : O_EXCL);
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            throw OraError(1580, "error creating control backup file " + shownName, offset);
        throw OraError(1580, "error creating control backup file " + shownName, offset);
    }
    size_t done = 0;
    // write may store fewer bytes than asked, so the loop continues from done. A zero or negative
    // return closes the file and raises ORA-01580.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ::close(fd);
            throw OraError(1580, "error creating control backup file " + shownName, offset);
        }
        done += size_t(n);
    }
    ::close(fd);
}

} // namespace

std::string backupControlfileToTrace(sqlite3* db, ast::ResetLogs which) {
    const DbPlace at = placeOf(db);
    // For example, folder /d, stem db and pid 1234 give /d/db_dump/udump/db_ora_1234.trc.
    const std::string path = at.dir + "/" + at.stem + "_dump/udump/" + at.stem + "_ora_" +
                             std::to_string(::getpid()) + ".trc";
    std::string text = "*** " + dateToStorage(nowLocal()) + "\n";
    text += "-- The following are current System-scope REDO Log Archival related\n"
            "-- parameters and can be included in the database initialization file.\n--\n";
    text += archiveLogMode(db) ? "-- LOG_ARCHIVE_DEST_1='LOCATION=" + at.dir + "/" + at.stem +
                                     "_arch'\n--\n"
                               : "--\n";
    // Resetlogs writes only set #2, Noresetlogs writes only set #1, and any other value writes
    // both.
    if (which != ast::ResetLogs::Resetlogs) {
        text += "--     Set #1. NORESETLOGS case\n--\n"
                "-- The following commands will create a new control file and use it\n"
                "-- to open the database.\n";
        text += createScript(db, false);
    }
    if (which != ast::ResetLogs::Noresetlogs) {
        text += "--     Set #2. RESETLOGS case\n--\n"
                "-- The following commands will create a new control file and use it\n"
                "-- to open the database.\n";
        text += createScript(db, true);
    }
    // Append wins over replace in writeFile, so repeated backups from the same process add to one
    // trace file.
    writeFile(path, text, true, true, 0, path);
    return path;
}

void backupControlfileToFile(sqlite3* db, const std::string& file, bool reuse, int offset) {
    // An empty name raises ORA-02236; any other name is resolved against the database folder by
    // fullPath.
    if (file.empty()) throw OraError(2236, "invalid file name", offset);
    const std::string path = fullPath(placeOf(db).dir, file);
    std::string text = "-- control file backup of " + placeOf(db).stem + ", " +
                       dateToStorage(nowLocal()) + "\n";
    text += createScript(db, false);
    // reuse selects truncation instead of O_EXCL. Errors show the name as the statement gave it,
    // in quotes.
    writeFile(path, text, reuse, false, offset, "'" + file + "'");
}

} // namespace orv::engine::redo
