/*
 * Runs a LogMiner session on one connection and serves its result through the SQL function
 * ora_logmnr_contents, which the constructor registers. addLogfile keeps a list of files, each
 * resolved to a log sequence. start reads the orv_redo chunks of those sequences and decodes their
 * records into rows with START and COMMIT markers. It filters them by SCN or time, sorts them by
 * SCN and keeps them as one JSON array, which contents returns only once start has run. end clears
 * the session, and build writes the dictionary file whose header start checks.
 */
#include "redo/logminer.h"

#include "catalog/catalog.h"
#include "redo/groups.h"
#include "redo/logs.h"
#include "redo/records.h"
#include "redo/sql_text.h"
#include "runtime/json.h"
#include "runtime/values.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace orv::engine::redo {

namespace {

const char* kDictionaryHeader = "-- LogMiner dictionary file";

// Fixed-width local time, so strings of this form compare in time order, as inRange relies on.
std::string localTime(long long epoch) {
    const std::time_t t = std::time_t(epoch);
    std::tm tm{};
    localtime_r(&t, &tm);
    char b[32];
    std::strftime(b, sizeof b, "%Y-%m-%d %H:%M:%S", &tm);
    return b;
}

struct Row {
    long long scn = 0, cscn = 0;
    // 0 for START, 1 for a change, 2 for COMMIT; rows with the same SCN sort in that order.
    int order = 0; // START before the changes before COMMIT at one SCN
    std::string time, commitTime, xid, operation, owner, segName, tablespace, rowid, user;
    int opCode = 0;
    long long session = 0;
    std::string redo, undo;
    bool hasSegment = false;
};

void rowJson(std::string& out, const Row& r) {
    auto str = [&](const char* key, const std::string& v, bool nullIfEmpty = true) {
        out += ",\"";
        out += key;
        out += "\":";
        // Every text field comes out as null when empty.
        if (v.empty() && nullIfEmpty)
            out += "null";
        else
            jsonString(out, v);
    };
    out += "{\"scn\":" + std::to_string(r.scn) + ",\"cscn\":" + std::to_string(r.cscn) +
           ",\"op_code\":" + std::to_string(r.opCode) + ",\"session\":" +
           std::to_string(r.session);
    // the transaction id's three parts, USN.SLOT.SQN in hexadecimal
    const char* parts[] = {"xidusn", "xidslt", "xidsqn"};
    // xid '1A.3.2F' gives xidusn 26, xidslt 3 and xidsqn 47; a missing part is read from an empty
    // string and gives 0.
    size_t from = 0;
    for (const char* key : parts) {
        const size_t dot = r.xid.find('.', from);
        const std::string part = r.xid.substr(from, dot == std::string::npos ? dot : dot - from);
        out += ",\"" + std::string(key) + "\":" + std::to_string(std::strtoll(part.c_str(), nullptr, 16));
        from = dot == std::string::npos ? r.xid.size() : dot + 1;
    }
    str("time", r.time);
    str("commit_time", r.commitTime);
    str("xid", r.xid);
    str("operation", r.operation);
    str("seg_owner", r.owner);
    str("seg_name", r.segName);
    str("table_space", r.tablespace);
    str("row_id", r.rowid);
    str("username", r.user);
    str("sql_redo", r.redo);
    str("sql_undo", r.undo);
    out += "}";
}

// The operation code that DDL rows carry.
long long ddlCode() { return 5; }

void fContents(sqlite3_context* c, int, sqlite3_value**) {
    auto* lm = static_cast<const LogMiner*>(sqlite3_user_data(c));
    try {
        const std::string& s = lm->contents();
        sqlite3_result_text(c, s.data(), int(s.size()), SQLITE_STATIC);
    } catch (const OraError& e) {
        // Before start, error 1306 becomes the SQL error of the query.
        sqlite3_result_error(c, e.what(), -1);
    }
}

} // namespace

LogMiner::LogMiner(sqlite3* db) : db_(db) {
    sqlite3_create_function_v2(db, "ora_logmnr_contents", 0, SQLITE_UTF8, this, fContents,
                               nullptr, nullptr, nullptr);
}

const std::string& LogMiner::contents() const {
    if (!started_)
        throw OraError(1306, "dbms_logmnr.start_logmnr() must be invoked before selecting from "
                             "v$logmnr_contents");
    return contents_;
}

std::string LogMiner::utlFileDir() {
    Stmt p(db_, "SELECT value FROM orv_param WHERE name = 'utl_file_dir'");
    // Empty when the parameter is absent or empty; a relative value is resolved against the
    // database folder.
    if (!p.step() || p.text(0).empty()) return {};
    return fullPath(placeOf(db_).dir, p.text(0));
}

// An online member (its group's current sequence) or an archived log, by its full path.
std::optional<LogMiner::File> LogMiner::resolve(const std::string& name) {
    // Online members count only for groups that are not UNUSED and are matched before archived
    // logs; the returned name is the full path, which addLogfile compares against.
    const std::string dir = placeOf(db_).dir;
    const std::string want = fullPath(dir, name);
    {
        Stmt s(db_, "SELECT m.member, l.sequence FROM orv_logfile m JOIN orv_log l ON l.grp = "
                    "m.grp WHERE l.status <> 'UNUSED'");
        while (s.step())
            if (fullPath(dir, s.text(0)) == want) return File{want, s.integer(1)};
    }
    Stmt a(db_, "SELECT name, sequence FROM orv_archived");
    while (a.step())
        if (fullPath(dir, a.text(0)) == want) return File{want, a.integer(1)};
    return std::nullopt;
}

void LogMiner::addLogfile(const std::string& name, long long option, int offset) {
    // Any other option value fails as an unreadable file.
    if (option != kNew && option != kAddFile && option != kRemoveFile)
        throw OraError(1285, "error reading file " + name, offset);
    const std::string full = fullPath(placeOf(db_).dir, name);
    auto listed = std::find_if(files_.begin(), files_.end(),
                               [&](const File& f) { return f.name == full; });
    // Removing needs only a listed full path, not a file that still resolves.
    if (option == kRemoveFile) {
        if (listed == files_.end())
            throw OraError(1290, "cannot remove unlisted logfile " + name, offset);
        files_.erase(listed);
        return;
    }
    auto f = resolve(name);
    if (!f) throw OraError(1284, "file " + name + " cannot be opened", offset);
    // NEW resets the session only after the file resolves, so a failed NEW keeps the old list;
    // ADDFILE refuses a full path that is already listed.
    if (option == kNew) {
        files_.clear();
        started_ = false;
        contents_.clear();
    } else if (listed != files_.end()) {
        throw OraError(1289, "cannot add duplicate logfile " + name, offset);
    }
    files_.push_back(*f);
}

void LogMiner::start(const StartOptions& o, int offset) {
    if (files_.empty())
        throw OraError(1292, "no log file has been specified for the current LogMiner session",
                       offset);
    if (!o.dictFile.empty()) {
        // a dictionary file is read only from the folder BUILD writes to
        const std::string path = fullPath(placeOf(db_).dir, o.dictFile);
        const size_t slash = path.find_last_of("/\\");
        if (slash == std::string::npos || path.substr(0, slash) != utlFileDir())
            throw OraError(1284, "file " + o.dictFile + " cannot be opened", offset);
        std::ifstream in(path);
        std::string first;
        if (!in || !std::getline(in, first))
            throw OraError(1284, "file " + o.dictFile + " cannot be opened", offset);
        if (first.rfind(kDictionaryHeader, 0) != 0)
            throw OraError(1330, "problem loading a required build table", offset);
    }
    const bool withRowid = !(o.options & kNoRowidInStmt);
    // A bound of 0 or an empty time is unset. A time bound applies only while the SCN bound on the
    // same side is 0, so with startScn 100 a startTime is ignored.
    auto inRange = [&](long long scn, const std::string& time) {
        if (o.startScn > 0 && scn < o.startScn) return false;
        if (o.endScn > 0 && scn > o.endScn) return false;
        // an SCN range takes the place of the time range
        if (o.startScn == 0 && !o.startTime.empty() && time < o.startTime) return false;
        if (o.endScn == 0 && !o.endTime.empty() && time > o.endTime) return false;
        return true;
    };
    std::map<int, std::string> tablespaces;
    // Tablespace names are cached per object, misses included as empty strings.
    auto tablespaceOf = [&](int obj) -> std::string {
        auto it = tablespaces.find(obj);
        if (it != tablespaces.end()) return it->second;
        Stmt t(db_, "SELECT t.name FROM orv_obj o JOIN orv_ts t ON t.ts = o.ts WHERE o.storage = ?");
        t.bind(1, "T" + std::to_string(obj));
        return tablespaces[obj] = t.step() ? t.text(0) : std::string();
    };
    std::vector<Row> rows;
    std::set<std::string> started;
    Stmt chunks(db_, "SELECT first_scn, records, commit_scn, commit_time, xid, username, "
                     "session_id, dict, data FROM orv_redo WHERE sequence = ? ORDER BY id");
    for (const File& f : files_) {
        // Chunks of one sequence come in id order, and within a chunk the records take consecutive
        // SCNs from first_scn, so first_scn 100 with 3 records gives 100, 101 and 102.
        chunks.bind(1, f.sequence);
        while (chunks.step()) {
            const long long first = chunks.integer(0), count = chunks.integer(1);
            const long long cscn = chunks.integer(2);
            const std::string commitTime = localTime(chunks.integer(3));
            const std::string xid = chunks.text(4), user = chunks.text(5);
            const long long session = chunks.integer(6);
            // Each chunk carries its own dictionary, written with it, so owners and names come
            // from that chunk.
            const auto dict = parseDictionary(chunks.text(7));
            const auto* p = static_cast<const char*>(sqlite3_column_blob(chunks.handle(), 8));
            const std::string_view data(p ? p : "", size_t(sqlite3_column_bytes(chunks.handle(), 8)));
            Row base;
            base.cscn = cscn;
            base.commitTime = commitTime;
            base.xid = xid;
            base.user = user;
            base.session = session;
            RecordReader reader(data);
            Record rec;
            long long scn = first;
            while (reader.next(rec)) {
                Row r = base;
                r.scn = scn;
                r.time = localTime(rec.time);
                // The START row comes with the first record read for each xid across all files;
                // the xid is marked even when that record is out of range, and then gets no START
                // row at all.
                if (started.insert(xid).second && inRange(scn, r.time)) {
                    Row s = r;
                    s.operation = "START";
                    s.opCode = 6;
                    s.redo = "set transaction read write;";
                    rows.push_back(s);
                }
                r.order = 1;
                if (rec.op == Op::Ddl) {
                    r.operation = "DDL";
                    r.opCode = int(ddlCode());
                    r.owner = rec.after.size() > 0 ? rec.after[0].s : std::string();
                    r.redo = rec.after.size() > 1 ? rec.after[1].s : std::string();
                    if (!r.redo.empty() && r.redo.back() != ';') r.redo += ";";
                } else if (auto t = dict.find(rec.objId); t != dict.end()) {
                    r.operation = rec.op == Op::Insert   ? "INSERT"
                                  : rec.op == Op::Delete ? "DELETE"
                                                         : "UPDATE";
                    r.opCode = rec.op == Op::Insert ? 1 : rec.op == Op::Delete ? 2 : 3;
                    r.owner = t->second.owner;
                    r.segName = t->second.name;
                    r.hasSegment = true;
                    r.tablespace = tablespaceOf(rec.objId);
                    r.rowid = rowidText((unsigned long long)rec.objId,
                                        (unsigned long long)rec.rowid);
                    auto sql = sqlOf(rec, t->second, withRowid);
                    r.redo = std::move(sql.redo);
                    r.undo = std::move(sql.undo);
                } else {
                    // Records of tables missing from the chunk's dictionary become UNSUPPORTED
                    // rows with code 255.
                    r.operation = "UNSUPPORTED";
                    r.opCode = 255;
                }
                if (inRange(scn, r.time)) rows.push_back(std::move(r));
                ++scn;
            }
            // A chunk whose record count differs from its stored count is reported as an
            // unreadable file.
            if (scn != first + count)
                throw OraError(1284, "file " + f.name + " cannot be opened", offset);
            // COMMIT follows only the chunk whose last SCN is one below the commit SCN: first_scn
            // 100, 3 records and commit_scn 103 add it at 103.
            if (scn == cscn) {
                Row c = base;
                c.scn = cscn;
                c.time = commitTime;
                c.order = 2;
                c.operation = "COMMIT";
                c.opCode = 7;
                c.redo = "commit;";
                if (inRange(cscn, c.time)) rows.push_back(c);
            }
        }
        // Reset so the statement can be bound to the next file's sequence.
        sqlite3_reset(chunks.handle());
    }
    // Stable, so rows with equal SCN and order keep the order they were read in.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.scn != b.scn ? a.scn < b.scn : a.order < b.order;
    });
    std::string out = "[";
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i) out += ',';
        rowJson(out, rows[i]);
    }
    out += "]";
    contents_ = std::move(out);
    // contents_ is replaced only after the whole read succeeds.
    started_ = true;
}

void LogMiner::end(int offset) {
    // Fails only when neither start nor addLogfile has left a session to end.
    if (!started_ && files_.empty())
        throw OraError(1307, "no LogMiner session is currently active", offset);
    files_.clear();
    contents_.clear();
    started_ = false;
}

void LogMiner::build(const std::string& file, const std::string& folder, int offset) {
    const std::string allowed = utlFileDir();
    if (allowed.empty()) throw OraError(1308, "initialization parameter utl_file_dir is not set", offset);
    // the server writes only into the folder its parameter names
    std::string dir = fullPath(placeOf(db_).dir, folder);
    // Trailing separators are trimmed, keeping a lone '/', and the result must equal utl_file_dir
    // exactly; the file must be a plain name with no separator and not '.' or '..'.
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\'))
        dir.pop_back();
    if (dir != allowed) throw OraError(29280, "invalid directory path", offset);
    if (file.empty() || file.find('/') != std::string::npos ||
        file.find('\\') != std::string::npos || file == "." || file == "..")
        throw OraError(29288, "invalid file name", offset);
    std::ostringstream text;
    // A header line, then a TABLE line per table ordered by owner and name, each followed by its
    // COLUMN lines in column order.
    text << kDictionaryHeader << " of " << placeOf(db_).stem << ", " << dateToStorage(nowLocal())
         << "\n";
    Stmt t(db_, "SELECT o.id, u.name, o.name FROM orv_obj o JOIN orv_user u ON u.id = o.owner "
                "WHERE o.type = 'TABLE' ORDER BY u.name, o.name");
    while (t.step()) {
        text << "TABLE " << t.integer(0) << " \"" << t.text(1) << "\".\"" << t.text(2) << "\"\n";
        Stmt c(db_, "SELECT name, type FROM orv_col WHERE obj = ? ORDER BY col");
        c.bind(1, t.integer(0));
        while (c.step())
            text << "  COLUMN \"" << c.text(0) << "\" " << c.text(1) << "\n";
    }
    const std::string path = dir + "/" + file;
    // O_TRUNC overwrites an existing file, O_NOFOLLOW makes open fail when the path's last part is
    // a symbolic link, and a new file gets mode 0600.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw OraError(29283, "invalid file operation", offset);
    const std::string s = text.str();
    // A short write counts as failure; the descriptor is closed either way.
    const bool ok = ::write(fd, s.data(), s.size()) == ssize_t(s.size());
    ::close(fd);
    if (!ok) throw OraError(29283, "invalid file operation", offset);
}

} // namespace orv::engine::redo
