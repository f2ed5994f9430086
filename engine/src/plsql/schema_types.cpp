// Types of the schema (CREATE TYPE) as PL/SQL declarations see them: a TABLE OF or VARRAY type
// is a collection, an OBJECT type a record with its attributes. Read from the type's source
// once per catalog generation.
#include "plsql/interpreter.h"
#include "plsql/runtime.h"
#include "runtime/decimal.h"
#include "runtime/json.h"
#include "runtime/values.h"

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
        found->qualified = u->owner.empty() ? u->name : u->owner + "." + u->name;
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

std::string Interpreter::schemaCollectionName(const Decl* d) const {
    for (const auto& [name, t] : schemaTypes_)
        if (t && &t->decl == d && t->decl.type.collection) return t->qualified;
    return {};
}

namespace {

// one value in JSON: numbers exact as text (SQL reads them back as numbers), dates in their
// stored form
void jsonValue(std::string& out, const Value& v) {
    if (auto* i = std::get_if<std::int64_t>(&v.v)) {
        out += std::to_string(*i);
    } else if (auto* d = std::get_if<double>(&v.v)) {
        auto dec = Decimal::fromDouble(*d);
        jsonString(out, dec ? dec->toText() : std::string());
    } else if (auto* s = std::get_if<std::string>(&v.v)) {
        jsonString(out, *s);
    } else if (auto* t = std::get_if<DateTime>(&v.v)) {
        jsonString(out, dateToStorage(*t));
    } else if (auto* b = std::get_if<Bytes>(&v.v)) {
        if (Decimal::isBlob(b->data(), b->size())) {
            if (auto dec = Decimal::fromBlob(b->data(), b->size())) {
                jsonString(out, dec->toText());
                return;
            }
        }
        static const char* hex = "0123456789ABCDEF";
        std::string h;
        for (unsigned char c : *b) {
            h += hex[c >> 4];
            h += hex[c & 15];
        }
        jsonString(out, h);
    } else {
        out += "null";
    }
}

} // namespace

std::string Interpreter::collectionJson(const Var& v) {
    std::string out = "[";
    bool first = true;
    for (const auto& [key, e] : v.elements) {
        if (!first) out += ',';
        first = false;
        if (e.fields.empty()) {
            jsonValue(out, e.value);
            continue;
        }
        out += '{';
        bool firstField = true;
        for (const auto& [name, value] : e.fields) {
            if (!firstField) out += ',';
            firstField = false;
            jsonString(out, name);
            out += ':';
            jsonValue(out, value);
        }
        out += '}';
    }
    return out + "]";
}

} // namespace orv::engine::plsql
