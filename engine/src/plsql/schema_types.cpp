// Types of the schema (CREATE TYPE) as PL/SQL declarations see them: a TABLE OF or VARRAY type
// is a collection, an OBJECT type a record with its attributes. Read from the type's source
// once per catalog generation.
#include "plsql/interpreter.h"
#include "plsql/runtime.h"

#include <cctype>

namespace orv::engine::plsql {

namespace {

// the words and single-character symbols of a type's source, upper case
std::vector<std::string> words(const std::string& src) {
    std::vector<std::string> out;
    for (size_t i = 0; i < src.size();) {
        const unsigned char c = static_cast<unsigned char>(src[i]);
        if (std::isspace(c)) {
            ++i;
        } else if (c == '"') {
            const size_t end = src.find('"', i + 1);
            out.push_back(src.substr(i + 1, (end == std::string::npos ? src.size() : end) - i - 1));
            i = end == std::string::npos ? src.size() : end + 1;
        } else if (std::isalnum(c) || c == '_' || c == '$' || c == '#') {
            size_t j = i;
            while (j < src.size() && (std::isalnum(static_cast<unsigned char>(src[j])) ||
                                      src[j] == '_' || src[j] == '$' || src[j] == '#'))
                ++j;
            out.push_back(upperAscii(src.substr(i, j - i)));
            i = j;
        } else {
            out.push_back(std::string(1, char(c)));
            ++i;
        }
    }
    return out;
}

char classOf(const std::string& type) {
    static const char* const numbers[] = {"NUMBER", "INTEGER", "INT", "FLOAT", "DECIMAL",
                                          "NUMERIC", "SMALLINT", "REAL", "BINARY_FLOAT",
                                          "BINARY_DOUBLE", "PLS_INTEGER", "BINARY_INTEGER"};
    for (const char* n : numbers)
        if (type == n) return 'N';
    if (type == "DATE") return 'D';
    if (type == "VARCHAR2" || type == "VARCHAR" || type == "CHAR" || type == "NCHAR" ||
        type == "NVARCHAR2" || type == "CLOB")
        return 'S';
    return '?';
}

bool builtinName(const std::string& n) {
    return classOf(n) != '?' || n == "TIMESTAMP" || n == "BOOLEAN" || n == "BLOB" ||
           n == "RAW" || n == "LONG" || n == "ROWID";
}

} // namespace

const Decl* Interpreter::schemaType(const std::string& name) {
    if (!rt_ || name.empty() || builtinName(name)) return nullptr;
    const long long gen = rt_->cat.generation ? rt_->cat.generation() : 0;
    if (gen != schemaTypesGeneration_) {
        schemaTypes_.clear();
        schemaTypesGeneration_ = gen;
    }
    if (auto it = schemaTypes_.find(name); it != schemaTypes_.end()) {
        return it->second ? &it->second->decl : nullptr;
    }
    std::unique_ptr<SchemaType> found;
    std::string owner = unit_ ? unit_->info.owner : std::string(), type = name;
    if (auto dot = name.find('.'); dot != std::string::npos) {
        owner = name.substr(0, dot);
        type = name.substr(dot + 1);
    }
    std::optional<StoredUnit> u;
    try {
        u = rt_->cat.find ? rt_->cat.find(owner, type, false) : std::nullopt;
    } catch (const OraError&) {
    }
    if (u && u->type == "TYPE") {
        const auto w = words(u->source);
        // TYPE name [FORCE] AS|IS ...
        size_t i = 0;
        while (i < w.size() && w[i] != "AS" && w[i] != "IS")
            ++i;
        ++i;
        found = std::make_unique<SchemaType>();
        found->decl.name = type;
        found->decl.isType = true;
        if (i < w.size() && w[i] == "OBJECT") {
            found->decl.type.rowtype = true;
            // attribute names: the first word after "(" and after each top-level ","
            int depth = 0;
            bool expectName = false;
            for (size_t k = i + 1; k < w.size(); ++k) {
                if (w[k] == "(") {
                    if (++depth == 1) expectName = true;
                    continue;
                }
                if (w[k] == ")") {
                    if (--depth == 0) break;
                    continue;
                }
                if (depth == 1 && w[k] == ",") {
                    expectName = true;
                    continue;
                }
                if (expectName && depth == 1) {
                    found->attributes.push_back(w[k]);
                    expectName = false;
                }
            }
        } else {
            found->decl.type.collection = true;
            size_t k = i;
            while (k < w.size() && w[k] != "OF")
                ++k;
            if (k + 1 < w.size()) found->decl.type.cls = classOf(w[k + 1]);
        }
    }
    auto& slot = schemaTypes_[name];
    slot = std::move(found);
    return slot ? &slot->decl : nullptr;
}

const std::vector<std::string>* Interpreter::schemaAttributes(const Decl* d) const {
    for (const auto& [name, t] : schemaTypes_)
        if (t && &t->decl == d && t->decl.type.rowtype) return &t->attributes;
    return nullptr;
}

} // namespace orv::engine::plsql
