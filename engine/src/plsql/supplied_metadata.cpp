// DBMS_METADATA.GET_DDL(object_type, name, schema): the CREATE statement of an object in the
// server's text style (quoted owner.name, storage clauses left out). Another schema's objects
// need SELECT_CATALOG_ROLE, SELECT ANY DICTIONARY or SYSDBA; an object the caller may not see
// is "not found", as on the server.
#include "plsql/supplied_sql.h"

#include "catalog/metadata.h"
#include "runtime/fn_common.h"

#include <algorithm>
#include <cctype>

namespace orv::engine::fn {

namespace {

// The name goes between double quotes exactly as stored.
std::string q(const std::string& name) {
    return "\"" + name + "\"";
}

std::string joinQuoted(const std::vector<std::string>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i)
        out += (i ? ", " : "") + q(names[i]);
    return out;
}

// NUMBER prints bare without precision or scale, and with a scale but no precision as NUMBER(*,s).
// FLOAT without a precision prints 126. TIMESTAMP takes its digits from scale.
std::string typeText(const ColumnRow& c) {
    const std::string& t = c.type;
    if (t == "NUMBER") {
        if (!c.hasPrecision && !c.hasScale) return t;
        const std::string p = c.hasPrecision ? std::to_string(c.precision) : "*";
        return t + "(" + p + "," + std::to_string(c.scale) + ")";
    }
    if (t == "VARCHAR2" || t == "NVARCHAR2" || t == "CHAR" || t == "NCHAR" || t == "RAW")
        return t + "(" + std::to_string(c.length) + ")";
    if (t == "FLOAT") return t + "(" + std::to_string(c.hasPrecision ? c.precision : 126) + ")";
    if (t == "TIMESTAMP") return t + "(" + std::to_string(c.scale) + ")";
    return t;
}

std::string constraintText(const ConstraintDetail& k) {
    // A generated constraint is printed without its CONSTRAINT name clause.
    std::string s = k.generated ? std::string() : "CONSTRAINT " + q(k.name) + " ";
    if (k.type == "P") s += "PRIMARY KEY (" + joinQuoted(k.columns) + ")";
    else if (k.type == "U") s += "UNIQUE (" + joinQuoted(k.columns) + ")";
    else if (k.type == "C") s += "CHECK (" + k.condition + ")";
    else if (k.type == "R") {
        s += "FOREIGN KEY (" + joinQuoted(k.columns) + ")\n\t  REFERENCES " + q(k.refOwner) +
             "." + q(k.refTable) + " (" + joinQuoted(k.refColumns) + ")";
        // Delete rules other than CASCADE and SET NULL add nothing.
        if (k.deleteRule == "CASCADE") s += " ON DELETE CASCADE";
        if (k.deleteRule == "SET NULL") s += " ON DELETE SET NULL";
    }
    // ENABLE is appended to every constraint text.
    return s + " ENABLE";
}

std::string tableDdl(Catalog& cat, const ObjectRow& o) {
    // The spaces and line breaks here and below are part of the returned text.
    std::string s = "\n  CREATE TABLE " + q(o.owner) + "." + q(o.name) + " \n   (";
    auto cons = constraintDetails(cat, o.id);
    // NOT NULL goes with its column; a primary key's columns need none of their own
    std::vector<std::string> keyColumns;
    // If there are several constraints of type P, the last one's columns are used.
    for (const auto& k : cons)
        if (k.type == "P") keyColumns = k.columns;
    std::vector<std::string> parts;
    for (const ColumnRow& c : o.columns) {
        std::string col = q(c.name) + " " + typeText(c);
        if (!c.defaultSql.empty()) col += " DEFAULT " + c.defaultSql;
        const bool inKey =
            std::find(keyColumns.begin(), keyColumns.end(), c.name) != keyColumns.end();
        // Only a NOT NULL column outside the primary key gets an inline NOT NULL ENABLE.
        if (!c.nullable && !inKey) col += " NOT NULL ENABLE";
        parts.push_back(col);
    }
    for (const auto& k : cons) {
        // A one-column check exactly of the form "C" IS NOT NULL is the NOT NULL already shown
        // with its column, so it is not printed twice. Types O and V are left out as well.
        const bool notNull = k.type == "C" && k.columns.size() == 1 &&
                             k.condition == q(k.columns[0]) + " IS NOT NULL";
        if (!notNull && k.type != "O" && k.type != "V") parts.push_back(" " + constraintText(k));
    }
    for (size_t i = 0; i < parts.size(); ++i)
        s += std::string(i ? ", \n\t" : "\t") + parts[i];
    return s + "\n   ) ";
}

std::string viewDdl(Catalog& cat, const ObjectRow& o) {
    std::vector<std::string> cols;
    for (const auto& c : o.columns)
        cols.push_back(c.name);
    // The column list comes from the catalog's columns, and the query is the stored view text as
    // is.
    return "\n  CREATE OR REPLACE FORCE VIEW " + q(o.owner) + "." + q(o.name) + " (" +
           joinQuoted(cols) + ") AS \n  " + cat.viewText(o.id);
}

std::string sequenceDdl(Catalog& cat, const ObjectRow& o) {
    auto sq = cat.sequence(o.id);
    if (!sq) return {};
    // the bounds a sequence has when none is given are the server's 28-digit ones
    auto bound = [](long long v) {
        // Values at either end of the 64-bit range print as the fixed bound strings instead of
        // their digits.
        if (v >= 9223372036854775806LL) return std::string("999999999999999999999999999");
        if (v <= -9223372036854775806LL) return std::string("-99999999999999999999999999");
        return std::to_string(v);
    };
    // START WITH is the sequence's next value, so the DDL resumes where the sequence stands.
    return "\n   CREATE SEQUENCE  " + q(o.owner) + "." + q(o.name) + "  MINVALUE " +
           bound(sq->minValue) + " MAXVALUE " + bound(sq->maxValue) +
           " INCREMENT BY " + std::to_string(sq->increment) + " START WITH " +
           std::to_string(sq->nextValue) + " " +
           (sq->cache > 1 ? "CACHE " + std::to_string(sq->cache) : std::string("NOCACHE")) +
           " " + (sq->order ? "ORDER" : "NOORDER") + "  " + (sq->cycle ? "CYCLE" : "NOCYCLE") +
           " ";
}

std::string indexDdl(const IndexDetail& d) {
    std::string cols;
    for (size_t i = 0; i < d.columns.size(); ++i)
        cols += (i ? ", " : "") + q(d.columns[i].first) + (d.columns[i].second ? " DESC" : "");
    return std::string("\n  CREATE ") + (d.uniqueness == "UNIQUE" ? "UNIQUE " : "") +
           "INDEX " + q(d.owner) + "." + q(d.name) + " ON " + q(d.tableOwner) + "." +
           q(d.tableName) + " (" + cols + ") \n  ";
}

// The stored source with its unit words and name replaced: CREATE OR REPLACE PROCEDURE
// "HR"."P" and the rest as written.
std::string codeDdl(const CodeUnitRow& u) {
    // The source begins with the unit word. For 'procedure hr.p is begin null; end;', the word and
    // the name are dropped and the result is CREATE OR REPLACE PROCEDURE "HR"."P" is begin null;
    // end;.
    const std::string& src = u.source;
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < src.size() && std::isspace((unsigned char)src[i]))
            ++i;
    };
    auto word = [&] {
        skipSpace();
        const size_t from = i;
        while (i < src.size() && (std::isalnum((unsigned char)src[i]) || src[i] == '_' ||
                                  src[i] == '$' || src[i] == '#'))
            ++i;
        return upperAscii(src.substr(from, i - from));
    };
    std::string unit = word();
    if (unit == "PACKAGE" || unit == "TYPE") {
        // The position is saved so that a name following PACKAGE or TYPE is put back when the next
        // word is not BODY.
        const size_t save = i;
        if (word() == "BODY") unit += " BODY";
        else i = save;
    }
    // the name: "x" or x, optionally schema-qualified
    auto name = [&] {
        skipSpace();
        if (i < src.size() && src[i] == '"') {
            const size_t end = src.find('"', i + 1);
            // A quoted name runs to its closing quote, or to the end of the source if there is
            // none.
            i = end == std::string::npos ? src.size() : end + 1;
        } else {
            word();
        }
    };
    name();
    // A dot right after the first name makes that name the schema, and the object name follows.
    if (i < src.size() && src[i] == '.') {
        ++i;
        name();
    }
    const std::string rest = src.substr(i);
    // Text that starts with whitespace is kept as is; otherwise one space is added, so 'p(x
    // number)' becomes "P" (x number).
    const bool spaced = !rest.empty() && std::isspace((unsigned char)rest[0]);
    return "\n  CREATE OR REPLACE " + unit + " " + q(u.owner) + "." + q(u.name) +
           (spaced ? "" : " ") + rest;
}

enum class DdlKind { Table, View, Index, Sequence, Procedure, Function, Package, PackageSpec,
                     PackageBody, Trigger, Synonym, Unknown };

// The type must match exactly after upper-casing, and anything else is Unknown, which GET_DDL
// rejects.
DdlKind kindOf(const std::string& t) {
    static const std::pair<const char*, DdlKind> kinds[] = {
        {"TABLE", DdlKind::Table},         {"VIEW", DdlKind::View},
        {"INDEX", DdlKind::Index},         {"SEQUENCE", DdlKind::Sequence},
        {"PROCEDURE", DdlKind::Procedure}, {"FUNCTION", DdlKind::Function},
        {"PACKAGE", DdlKind::Package},     {"PACKAGE_SPEC", DdlKind::PackageSpec},
        {"PACKAGE_BODY", DdlKind::PackageBody}, {"TRIGGER", DdlKind::Trigger},
        {"SYNONYM", DdlKind::Synonym},
    };
    for (const auto& [name, kind] : kinds)
        if (t == name) return kind;
    return DdlKind::Unknown;
}

// This is true when the session's privilege table holds any of the three names.
bool maySeeOthers(sqlite3* db) {
    Stmt s(db, "SELECT 1 FROM temp.orv_session_privs WHERE name IN ('SYSDBA', "
               "'SELECT ANY DICTIONARY', 'SELECT_CATALOG_ROLE')");
    return s.step();
}

std::string ddlOf(Catalog& cat, DdlKind kind, int ownerId, const std::string& name) {
    // The object's type must match the one asked for, so asking for a VIEW by a table's name is
    // not found.
    auto objectOf = [&](const char* type) -> std::optional<ObjectRow> {
        auto o = cat.findObject(ownerId, name);
        if (o && o->type == type) return o;
        return std::nullopt;
    };
    switch (kind) {
    case DdlKind::Table:
        if (auto o = objectOf("TABLE")) return tableDdl(cat, *o);
        break;
    case DdlKind::View:
        if (auto o = objectOf("VIEW")) return viewDdl(cat, *o);
        break;
    case DdlKind::Sequence:
        if (auto o = cat.findSequence(ownerId, name)) return sequenceDdl(cat, *o);
        break;
    case DdlKind::Index:
        if (auto d = indexDetail(cat, ownerId, name)) return indexDdl(*d);
        break;
    case DdlKind::Synonym:
        if (auto o = objectOf("SYNONYM"))
            if (auto t = synonymTarget(cat, o->id))
                return std::string("\n  CREATE OR REPLACE ") +
                       (o->owner == "PUBLIC" ? "PUBLIC SYNONYM " + q(o->name)
                                             : "SYNONYM " + q(o->owner) + "." + q(o->name)) +
                       " FOR " + q(t->first) + "." + q(t->second);
        break;
    case DdlKind::Procedure:
    case DdlKind::Function:
    case DdlKind::PackageSpec: {
        const char* type = kind == DdlKind::Procedure  ? "PROCEDURE"
                           : kind == DdlKind::Function ? "FUNCTION"
                                                       : "PACKAGE";
        // PROCEDURE, FUNCTION and PACKAGE_SPEC share one lookup and are told apart by the unit's
        // type.
        if (auto u = cat.codeUnit(ownerId, name, 1); u && u->type == type) return codeDdl(*u);
        break;
    }
    case DdlKind::PackageBody:
        if (auto u = cat.codeUnit(ownerId, name, 2)) return codeDdl(*u);
        break;
    case DdlKind::Package:
        // PACKAGE gives the spec, followed by the body when one exists. A body without a spec is
        // not found.
        if (auto u = cat.codeUnit(ownerId, name, 1); u && u->type == "PACKAGE") {
            std::string out = codeDdl(*u);
            if (auto b = cat.codeUnit(ownerId, name, 2)) out += "\n" + codeDdl(*b);
            return out;
        }
        break;
    case DdlKind::Trigger:
        // The trigger's text is followed by an ALTER TRIGGER statement carrying its current
        // enabled state.
        if (auto u = cat.codeUnit(ownerId, name, 3))
            return codeDdl(*u) + "\nALTER TRIGGER " + q(u->owner) + "." + q(u->name) +
                   (triggerEnabled(cat, u->id) ? " ENABLE" : " DISABLE");
        break;
    case DdlKind::Unknown:
        break;
    }
    // An empty string means not found to the caller.
    return {};
}

} // namespace

ORV_FN(f_metadata_get_ddl) {
    GUARD_BEGIN
    const std::string type = isNull(a[0]) ? std::string() : upperAscii(str(a[0]));
    const std::string name = isNull(a[1]) ? std::string() : str(a[1]);
    // The schema defaults to the session user when it is left out or NULL.
    const std::string schema = n > 2 && !isNull(a[2]) ? str(a[2]) : sc(c)->user;
    const DdlKind kind = kindOf(type);
    if (kind == DdlKind::Unknown)
        throw OraError(31600, "invalid input value " + (type.empty() ? "NULL" : type) +
                                  " for parameter OBJECT_TYPE in function GET_DDL");
    // This is the type as the error message names it.
    const std::string objType = kind == DdlKind::PackageBody   ? "PACKAGE_BODY"
                                : kind == DdlKind::PackageSpec ? "PACKAGE_SPEC"
                                                               : type;
    const auto notFound = [&] {
        return OraError(31603, "object \"" + name + "\" of type " + objType +
                                   " not found in schema \"" + schema + "\"");
    };
    sqlite3* db = sqlite3_context_db_handle(c);
    Catalog cat(db);
    auto owner = cat.findUser(schema);
    // An unknown schema or an empty name is reported as not found.
    if (!owner || name.empty()) throw notFound();
    // Without the privilege, another schema's object gives the same error as a missing one.
    if (schema != sc(c)->user && !maySeeOthers(db)) throw notFound();
    const std::string ddl = ddlOf(cat, kind, owner->id, name);
    if (ddl.empty()) throw notFound();
    setText(c, ddl);
    GUARD_END
}

} // namespace orv::engine::fn
