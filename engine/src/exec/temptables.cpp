#include "exec/temptables.h"

#include "catalog/catalog.h"
#include "bind/compiler.h"

#include <vector>

namespace orv::engine {

namespace {

// End of the SQL name starting at p ("quoted" or bare).
size_t nameEnd(const std::string& s, size_t p) {
    if (p < s.size() && s[p] == '"') {
        for (size_t i = p + 1; i < s.size(); ++i) {
            if (s[i] != '"') continue;
            if (i + 1 < s.size() && s[i + 1] == '"') {
                ++i;
                continue;
            }
            return i + 1;
        }
        return s.size();
    }
    size_t e = p;
    while (e < s.size() && s[e] != ' ' && s[e] != '(') ++e;
    return e;
}

std::string replaceName(const std::string& s, size_t at, const std::string& with) {
    return s.substr(0, at) + with + s.substr(nameEnd(s, at));
}

std::vector<std::string> columnsOf(sqlite3* db, const std::string& schema,
                                   const std::string& table) {
    std::vector<std::string> out;
    Stmt c(db, "SELECT name FROM pragma_table_info(?, ?)");
    c.bind(1, table).bind(2, schema);
    while (c.step())
        out.push_back(c.text(0));
    return out;
}

} // namespace

int TempTables::kind(int objId) {
    auto it = kinds_.find(objId);
    if (it != kinds_.end()) return it->second;
    int k = 0;
    Stmt s(db_, "SELECT temporary, duration FROM orv_seg WHERE obj=?");
    s.bind(1, objId);
    if (s.step() && s.text(0) == "Y") k = s.text(1) == "SYS$SESSION" ? 2 : 1;
    kinds_[objId] = k;
    return k;
}

bool TempTables::hasCopy(int objId) {
    Stmt e(db_, "SELECT count(*) FROM temp.sqlite_master WHERE type='table' AND name=?");
    e.bind(1, "G" + std::to_string(objId));
    e.step();
    return e.integer(0) > 0;
}

std::string TempTables::definition(const std::string& mainStorage) {
    std::string def;
    Stmt s(db_, "SELECT sql FROM main.sqlite_master WHERE tbl_name=? AND sql IS NOT NULL "
                "ORDER BY type <> 'table', name");
    s.bind(1, mainStorage);
    while (s.step())
        def += s.text(0) + ";\n";
    return def;
}

std::string TempTables::storageFor(int objId, const std::string& mainStorage) {
    if (!isTemporary(objId)) return {};
    const std::string copy = "G" + std::to_string(objId);
    const bool exists = hasCopy(objId);
    const std::string def = definition(mainStorage);
    auto d = defined_.find(objId);
    if (!exists || d == defined_.end() || d->second != def) build(objId, mainStorage, def, exists);
    return copy;
}

// Makes the copy from the catalog table's definition. A copy made from an older definition
// (the table was altered since) is made again and keeps its rows in the columns both share.
void TempTables::build(int objId, const std::string& mainStorage, const std::string& def,
                       bool exists) {
    const std::string copy = "G" + std::to_string(objId);
    const std::string old = copy + "$old";
    exec(db_, "SAVEPOINT orv_gtt");
    try {
        if (exists) {
            std::vector<std::string> idx;
            Stmt i(db_, "SELECT name FROM temp.sqlite_master WHERE type='index' AND tbl_name=? "
                        "AND sql IS NOT NULL");
            i.bind(1, copy);
            while (i.step())
                idx.push_back(i.text(0));
            for (const auto& n : idx)
                exec(db_, "DROP INDEX temp." + quoteIdent(n));
            exec(db_, "ALTER TABLE temp." + quoteIdent(copy) + " RENAME TO " + quoteIdent(old));
        }
        Stmt s(db_, "SELECT type, sql FROM main.sqlite_master WHERE tbl_name=? AND sql IS NOT "
                    "NULL ORDER BY type <> 'table', name");
        s.bind(1, mainStorage);
        std::vector<std::pair<std::string, std::string>> parts;
        while (s.step())
            parts.emplace_back(s.text(0), s.text(1));
        for (auto& [type, sql] : parts) {
            if (type == "table") {
                const std::string head = "CREATE TABLE ";
                if (sql.compare(0, head.size(), head) != 0) continue;
                sql = replaceName(sql, head.size(), "temp." + quoteIdent(copy));
            } else {
                // CREATE [UNIQUE] INDEX name ON table(...)
                size_t p = sql.find("INDEX ");
                if (p == std::string::npos) continue;
                p += 6;
                const size_t ne = nameEnd(sql, p);
                const size_t on = sql.find(" ON ", ne);
                if (on == std::string::npos) continue;
                sql = replaceName(sql, on + 4, quoteIdent(copy));
                // named apart from the catalog's indexes, which DROP INDEX finds by bare name
                std::string name = sql.substr(p, ne - p);
                if (name.size() > 1 && name[0] == '"') name = name.substr(1, name.size() - 2);
                sql = replaceName(sql, p, "temp." + quoteIdent("G" + name));
            }
            exec(db_, sql);
        }
        if (exists) {
            const auto now = columnsOf(db_, "temp", copy);
            std::string cols;
            for (const auto& c : columnsOf(db_, "temp", old))
                for (const auto& n : now)
                    if (n == c) cols += ", " + quoteIdent(c);
            exec(db_, "INSERT INTO temp." + quoteIdent(copy) + "(rowid" + cols +
                          ") SELECT rowid" + cols + " FROM temp." + quoteIdent(old));
            exec(db_, "DROP TABLE temp." + quoteIdent(old));
        }
        exec(db_, "RELEASE orv_gtt");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK TO orv_gtt; RELEASE orv_gtt", nullptr, nullptr, nullptr);
        throw;
    }
    defined_[objId] = def;
}

void TempTables::endTransaction() {
    for (const auto& [id, k] : kinds_) {
        if (k != 1) continue;
        if (hasCopy(id)) exec(db_, "DELETE FROM temp." + quoteIdent("G" + std::to_string(id)));
    }
}

void TempTables::forget(int objId) {
    const std::string copy = "G" + std::to_string(objId);
    if (hasCopy(objId)) exec(db_, "DROP TABLE temp." + quoteIdent(copy));
    defined_.erase(objId);
}

} // namespace orv::engine
