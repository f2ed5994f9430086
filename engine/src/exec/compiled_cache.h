// Queries a session compiled before, by their text. Compiling a dictionary query expands views
// into several KB of SQLite SQL, which costs far more than running it, and the program sends
// the same dictionary queries again and again with other bind values. An entry serves only
// the user, schema and rights it was compiled for, and only while nothing it read can have
// changed: every entry goes when the session's compile generation moves (DDL here, a commit
// of another connection, changed privileges).
#pragma once

#include "bind/compiler.h"
#include "front/ast.h"

#include <cstddef>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orv::engine {

// What a compiled query depends on beyond its text and the catalog.
struct CompileContext {
    long long generation = 0; // the session's code generation
    int userId = 0;
    int schemaId = 0;
    int definerId = -1; // whose rights stored code runs with; -1 the session's own
    bool sysdba = false;
    bool operator==(const CompileContext&) const = default;
};

// Everything the cursor takes from compiling a query. The tree is shared by the statements
// made from the entry and never changed (queries that would change it are not kept).
struct CompiledQuery {
    std::shared_ptr<ast::Statement> tree;
    Compiled compiled;
    std::vector<std::string> binds;
    std::set<int> tablesRead;
    std::set<int> plainNumberTables; // sorted as stored while they held no long number
};

class CompiledCache {
public:
    static constexpr std::size_t kMax = 64;

    std::shared_ptr<const CompiledQuery> find(const std::string& sql, const CompileContext& cx) {
        if (cx.generation != generation_) {
            entries_.clear(); // compiled against a catalog or rights that may have changed
            generation_ = cx.generation;
            return nullptr;
        }
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->sql == sql && it->cx == cx) {
                entries_.splice(entries_.begin(), entries_, it); // the most recent first
                return it->query;
            }
        return nullptr;
    }

    void keep(const std::string& sql, const CompileContext& cx,
              std::shared_ptr<const CompiledQuery> query) {
        if (cx.generation != generation_) {
            entries_.clear();
            generation_ = cx.generation;
        }
        if (entries_.size() >= kMax) entries_.pop_back(); // the least recently used
        entries_.push_front({sql, cx, std::move(query)});
    }

    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::string sql;
        CompileContext cx;
        std::shared_ptr<const CompiledQuery> query;
    };
    std::list<Entry> entries_;
    long long generation_ = -1;
};

} // namespace orv::engine
