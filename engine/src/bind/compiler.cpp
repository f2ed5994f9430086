#include "bind/compiler.h"
#include "bind/compiler_scope.h"

#include "dictionary/dictionary.h"
#include "front/parser.h"
#include "exec/temptables.h"
#include "runtime/values.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

namespace orv::engine {

using namespace ast;

std::string quoteIdent(const std::string& s) {
    std::string r = "\"";
    for (char c : s) {
        if (c == '"') r += '"';
        r += c;
    }
    return r + "\"";
}

std::string quoteLiteral(const std::string& s) {
    if (s.find('\0') != std::string::npos) {
        // SQLite's parser would stop at the NUL: spell the bytes in hex
        static const char* d = "0123456789ABCDEF";
        std::string r = "CAST(X'";
        for (unsigned char c : s) {
            r += d[c >> 4];
            r += d[c & 15];
        }
        return r + "' AS TEXT)";
    }
    std::string r = "'";
    for (char c : s) {
        if (c == '\'') r += '\'';
        r += c;
    }
    return r + "'";
}

namespace {

[[noreturn]] void invalidIdent(const std::string& shown, int offset) {
    throw OraError(904, shown + ": invalid identifier", offset);
}

[[noreturn]] void unsupported(int offset) {
    throw OraError(3001, "unimplemented feature", offset);
}

const char* typeWord(VType t) {
    switch (t) {
    case VType::Number:
        return "NUMBER";
    case VType::Date:
        return "DATE";
    case VType::Timestamp:
        return "TIMESTAMP";
    case VType::Clob:
        return "CLOB";
    case VType::Blob:
        return "BLOB";
    default:
        return "CHAR";
    }
}

[[noreturn]] void inconsistent(VType expected, VType got, int offset) {
    throw OraError(932,
                   std::string("inconsistent datatypes: expected ") + typeWord(expected) + " got " +
                       typeWord(got),
                   offset);
}

bool isTextual(VType t) {
    return t == VType::Text || t == VType::Char || t == VType::Clob;
}
bool isDateish(VType t) {
    return t == VType::Date || t == VType::Timestamp;
}

Column metaFor(VType t, const std::string& name) {
    Column c;
    c.name = name;
    switch (t) {
    case VType::Number:
        c.type = ColumnType::Number;
        c.size = 22;
        break;
    case VType::Date:
        c.type = ColumnType::Date;
        c.size = 7;
        break;
    case VType::Timestamp:
        c.type = ColumnType::Timestamp;
        c.size = 11;
        c.scale = 6;
        break;
    case VType::Clob:
        c.type = ColumnType::Clob;
        c.size = 4000;
        break;
    case VType::Blob:
        c.type = ColumnType::Blob;
        c.size = 4000;
        break;
    case VType::Char:
        c.type = ColumnType::Char;
        c.size = 1;
        break;
    case VType::RowId:
        c.type = ColumnType::RowId;
        c.size = 18;
        break;
    case VType::Null:
        c.type = ColumnType::Varchar2;
        c.size = 0;
        break;
    default:
        c.type = ColumnType::Varchar2;
        c.size = 4000;
        break;
    }
    return c;
}

void conjuncts(const Expr* e, std::vector<const Expr*>& out) {
    if (!e) return;
    if (e->kind == ExprKind::Binary && e->text == "AND") {
        conjuncts(e->args[0].get(), out);
        conjuncts(e->args[1].get(), out);
    } else {
        out.push_back(e);
    }
}

void outerColumns(const Expr* e, std::vector<const Expr*>& out) {
    if (!e) return;
    if (e->kind == ExprKind::Column && e->outerJoin) out.push_back(e);
    for (const auto& a : e->args)
        outerColumns(a.get(), out);
}

bool isRownum(const Expr* e) {
    return e && e->kind == ExprKind::Column && e->name.parts.size() == 1 &&
           e->name.parts[0] == "ROWNUM";
}

bool mentionsPrior(const Expr* e) {
    if (!e) return false;
    if (e->kind == ExprKind::Unary && e->text == "PRIOR") return true;
    for (const auto& a : e->args)
        if (mentionsPrior(a.get())) return true;
    return false;
}

bool mentionsRownum(const Expr* e) {
    if (!e) return false;
    if (isRownum(e)) return true;
    for (const auto& a : e->args)
        if (mentionsRownum(a.get())) return true;
    return false;
}

} // namespace

VType Compiler::typeOf(const std::string& t) {
    if (t == "NUMBER" || t == "FLOAT" || t == "BINARY_FLOAT" || t == "BINARY_DOUBLE")
        return VType::Number;
    if (t == "VARCHAR2" || t == "NVARCHAR2") return VType::Text;
    if (t == "CHAR" || t == "NCHAR") return VType::Char;
    if (t == "DATE") return VType::Date;
    if (t == "TIMESTAMP") return VType::Timestamp;
    if (t == "CLOB" || t == "NCLOB" || t == "LONG") return VType::Clob;
    if (t == "BLOB" || t == "RAW" || t == "LONG RAW") return VType::Blob;
    if (t == "ROWID") return VType::Text;
    return VType::Unknown;
}

Column Compiler::columnMeta(const ColumnRow& c) {
    Column m;
    m.name = c.name;
    m.nullable = c.nullable;
    m.precision = c.hasPrecision ? c.precision : 0;
    m.scale = c.scale;
    const std::string& t = c.type;
    if (t == "NUMBER" || t == "FLOAT" || t == "BINARY_FLOAT" || t == "BINARY_DOUBLE") {
        m.type = ColumnType::Number;
        m.size = 22;
    } else if (t == "VARCHAR2" || t == "NVARCHAR2") {
        m.type = ColumnType::Varchar2;
        m.size = c.length;
    } else if (t == "CHAR" || t == "NCHAR") {
        m.type = ColumnType::Char;
        m.size = c.length;
    } else if (t == "DATE") {
        m.type = ColumnType::Date;
        m.size = 7;
    } else if (t == "TIMESTAMP") {
        m.type = ColumnType::Timestamp;
        m.size = 11;
    } else if (t == "CLOB" || t == "NCLOB") {
        m.type = ColumnType::Clob;
        m.size = 4000;
    } else if (t == "BLOB") {
        m.type = ColumnType::Blob;
        m.size = 4000;
    } else if (t == "RAW" || t == "LONG RAW") {
        m.type = ColumnType::Raw;
        m.size = c.length;
    } else if (t == "LONG") {
        m.type = ColumnType::Long;
        m.size = 0;
    } else if (t == "ROWID") {
        m.type = ColumnType::RowId;
        m.size = 18;
    }
    if (m.type != ColumnType::Number) m.precision = 0;
    if (m.type != ColumnType::Number && m.type != ColumnType::Timestamp) m.scale = 0;
    return m;
}

std::string Compiler::bind(const std::string& name) {
    auto it = std::find(binds_.begin(), binds_.end(), name);
    size_t idx = size_t(it - binds_.begin());
    if (it == binds_.end()) binds_.push_back(name);
    return "?" + std::to_string(idx + 1);
}

std::string Compiler::heading(const Expr& e) const {
    if (e.kind == ExprKind::Column) return e.name.last();
    std::string out;
    int b = std::max(0, e.offset), end = std::min<int>(int(text_.size()), e.endOffset);
    bool inStr = false, inQuote = false;
    for (int i = b; i < end; ++i) {
        char c = text_[size_t(i)];
        if (c == '\'' && !inQuote) inStr = !inStr;
        if (c == '"' && !inStr) {
            inQuote = !inQuote;
            continue;
        }
        if (!inStr && !inQuote && std::isspace(static_cast<unsigned char>(c))) continue;
        out += inQuote ? c : char(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

// ------------------------------------------------------------------ tables

void Compiler::addReference(int objId, const std::string& owner, const std::string& name,
                            const std::string& type) {
    for (const auto& r : references_)
        if (r.owner == owner && r.name == name && r.type == type) return;
    references_.push_back({objId, owner, name, type});
}

ResolvedTable Compiler::resolveTable(const Name& n, TableAccess access) {
    ResolvedTable r;
    std::string owner;
    int ownerId = -1;
    const std::string& name = n.last();
    const int off = n.offset();
    auto lookupDict = [&](bool viaSys) -> bool {
        const DictView* v = findDictView(name);
        if (!v || (!viaSys && !v->publicSynonym && s_.schemaId != kSysId)) return false;
        if (v->access == DictAccess::Dictionary && !s_.sysdba && s_.userId != kSysId &&
            !s_.has("SELECT ANY DICTIONARY") && !s_.has("SELECT_CATALOG_ROLE"))
            throw OraError(942, "table or view does not exist", off);
        if (access != TableAccess::Select) throw OraError(1031, "insufficient privileges", off);
        r.dictionary = true;
        r.view = v;
        r.owner = "SYS";
        r.name = v->name;
        r.storage = "(" + v->sql + ")";
        addReference(-1, "SYS", v->name, v->name == "DUAL" ? "TABLE" : "VIEW");
        return true;
    };
    if (n.parts.size() == 2) {
        owner = n.parts[0];
        auto u = s_.catalog->findUser(owner);
        if (!u || u->type != 1) throw OraError(942, "table or view does not exist", off);
        ownerId = u->id;
    } else {
        owner = s_.schema;
        ownerId = s_.schemaId;
    }
    auto obj = s_.catalog->findObject(ownerId, name);
    // a one-part name the schema does not hold may be a public synonym
    if (!obj && n.parts.size() == 1) {
        auto pub = s_.catalog->findObject(kPublicId, name);
        if (pub && pub->type == "SYNONYM") obj = pub;
    }
    if (obj && obj->type == "SYNONYM") {
        // follow the chain; the target is checked with the caller's rights, as on the server
        thread_local int hops = 0;
        if (hops > 32) throw OraError(1775, "looping chain of synonyms", off);
        Stmt t(s_.catalog->db(), "SELECT table_owner, table_name FROM orv_syn WHERE obj=?");
        t.bind(1, obj->id);
        if (!t.step()) throw OraError(980, "synonym translation is no longer valid", off);
        Name target;
        target.parts = {t.text(0), t.text(1)};
        target.offsets = {off, off};
        auto tu = s_.catalog->findUser(target.parts[0]);
        if (!tu || tu->type != 1 ||
            (!s_.catalog->findObject(tu->id, target.parts[1]) &&
             !(tu->id == kSysId && findDictView(target.parts[1]))))
            throw OraError(980, "synonym translation is no longer valid", off);
        ++hops;
        struct Back {
            ~Back() { --hops; }
        } back;
        return resolveTable(target, access);
    }
    if (!obj && ownerId == kSysId && name == "VIEW$") {
        // the catalog's own view texts, shown as SYS.VIEW$ (OBJ#, TEXT); only TEXT changes
        const bool reader = s_.sysdba || s_.userId == kSysId || s_.has("SELECT ANY DICTIONARY") ||
                            s_.has("SELECT_CATALOG_ROLE");
        if (!reader) throw OraError(942, "table or view does not exist", off);
        if (access != TableAccess::Select &&
            !(access == TableAccess::Update && (s_.sysdba || s_.userId == kSysId)))
            throw OraError(1031, "insufficient privileges", off);
        r.objId = kViewTextObjId;
        r.ownerId = kSysId;
        r.owner = "SYS";
        r.name = "VIEW$";
        r.storage = quoteIdent("orv_view");
        ColumnRow id;
        id.colNo = 1;
        id.name = "OBJ#";
        id.type = "NUMBER";
        id.length = 22;
        id.nullable = false;
        ColumnRow text;
        text.colNo = 2;
        text.name = "TEXT";
        text.type = "LONG";
        r.columns = {id, text};
        return r;
    }
    if (!obj) {
        if ((n.parts.size() == 1 || ownerId == kSysId) && lookupDict(n.parts.size() == 2)) return r;
        throw OraError(942, "table or view does not exist", off);
    }
    if (obj->type != "TABLE" && obj->type != "VIEW")
        throw OraError(942, "table or view does not exist", off);
    // privileges
    if (obj->ownerId != s_.userId && !s_.sysdba) {
        static const std::map<TableAccess, std::pair<const char*, const char*>> need = {
            {TableAccess::Select, {"SELECT", "SELECT ANY TABLE"}},
            {TableAccess::Insert, {"INSERT", "INSERT ANY TABLE"}},
            {TableAccess::Update, {"UPDATE", "UPDATE ANY TABLE"}},
            {TableAccess::Delete, {"DELETE", "DELETE ANY TABLE"}},
            {TableAccess::Alter, {"ALTER", "ALTER ANY TABLE"}},
            {TableAccess::Drop, {"", "DROP ANY TABLE"}}};
        auto [objPriv, anyPriv] = need.at(access);
        if (!s_.has(anyPriv)) {
            auto held = s_.catalog->objectPrivileges(obj->id, s_.ids);
            if (!(*objPriv && held.count(objPriv))) {
                if (held.empty() && !s_.has("SELECT ANY TABLE"))
                    throw OraError(942, "table or view does not exist", off);
                throw OraError(1031, "insufficient privileges", off);
            }
        }
    }
    r.objId = obj->id;
    r.ownerId = obj->ownerId;
    r.owner = obj->owner;
    r.name = obj->name;
    r.storage = r.mainStorage = quoteIdent(obj->storage);
    // rows of a temporary table are the session's own; its definition stays in T<id>
    if (obj->type == "TABLE" && s_.catalog->temp && access != TableAccess::Alter &&
        access != TableAccess::Drop) {
        const std::string copy = s_.catalog->temp->storageFor(obj->id, obj->storage);
        if (!copy.empty()) r.storage = quoteIdent(copy);
    }
    r.columns = obj->columns;
    addReference(obj->id, obj->owner, obj->name, obj->type);
    if (obj->type == "VIEW") {
        if (access == TableAccess::Drop) throw OraError(942, "table or view does not exist", off);
        if (access != TableAccess::Select) {
            if (!viewDml_)
                throw OraError(1732, "data manipulation operation not legal on this view", off);
            // the caller maps the statement onto the view's table
            r.isView = true;
            r.storage.clear();
            return r;
        }
        // the view's query runs with its owner's rights
        const OraError broken(4063, "view \"" + obj->owner + "." + obj->name + "\" has errors",
                              off);
        if (s_.viewDepth > 32) throw OraError(1731, "circular view definition encountered", off);
        const std::string text = s_.catalog->viewText(obj->id);
        SessionState definer;
        definer.catalog = s_.catalog;
        definer.userId = definer.schemaId = obj->ownerId;
        definer.user = definer.schema = obj->owner;
        definer.sysdba = obj->ownerId == kSysId;
        definer.privileges = s_.catalog->privilegesOf(obj->ownerId);
        definer.ids = s_.catalog->enabledIds(obj->ownerId);
        definer.viewDepth = s_.viewDepth + 1;
        Compiled c;
        try {
            auto st = parseStatement(text);
            if (!st.is<ast::Query>()) throw broken;
            Compiler inner(definer, text);
            c = inner.select(*st.as<ast::Query>().select);
            if (!inner.binds().empty()) throw broken;
            for (int id : inner.revalidated())
                revalidated_.push_back(id);
        } catch (const OraError& e) {
            if (e.code() == 1731) throw OraError(1731, e.text(), off);
            throw broken;
        }
        if (c.columns.size() != r.columns.size()) throw broken;
        Stmt status(s_.catalog->db(), "SELECT status FROM orv_obj WHERE id = ?");
        status.bind(1, obj->id);
        if (status.step() && status.text(0) == "INVALID") revalidated_.push_back(obj->id);
        r.isView = true;
        r.storage = "(" + c.sql + ")";
    }
    return r;
}

void Compiler::addSource(Scope& sc, const TableRef& ref, Scope* parent) {
    Source src;
    src.offset = ref.offset;
    src.ref = &ref;
    src.sqlAlias = "t" + std::to_string(++aliasCounter_);
    const Select::Factored* fac = nullptr;
    if (!ref.select && ref.name.parts.size() == 1)
        for (auto it = factored_.rbegin(); it != factored_.rend() && !fac; ++it)
            if ((*it)->name == ref.name.parts[0]) fac = *it;
    if (fac) {
        if (expanding_.count(fac))
            throw OraError(32039, "recursive WITH clause must have column alias list", ref.offset);
        expanding_.insert(fac);
        std::vector<OutColumn> cols;
        std::string sql;
        try {
            sql = compileSelect(*fac->select, nullptr, &cols);
        } catch (...) {
            expanding_.erase(fac);
            throw;
        }
        expanding_.erase(fac);
        if (!fac->columns.empty() && fac->columns.size() != cols.size())
            throw OraError(32038,
                           "number of WITH clause column names does not match number of elements "
                           "in select list",
                           fac->offset);
        src.fromSql = "(" + sql + ")";
        for (size_t i = 0; i < cols.size(); ++i) {
            ColInfo ci;
            ci.name = fac->columns.empty() ? cols[i].meta.name : fac->columns[i];
            ci.vt = cols[i].vt;
            ci.meta = cols[i].meta;
            ci.meta.name = ci.name;
            ci.sqlName = "c" + std::to_string(i + 1);
            src.cols.push_back(std::move(ci));
        }
        src.tableName = fac->name;
        src.alias = ref.alias.empty() ? fac->name : ref.alias;
    } else if (ref.select) {
        std::vector<OutColumn> cols;
        std::string sql = compileSelect(*ref.select, parent, &cols);
        src.fromSql = "(" + sql + ")";
        for (size_t i = 0; i < cols.size(); ++i) {
            ColInfo ci;
            ci.name = cols[i].meta.name;
            ci.vt = cols[i].vt;
            ci.meta = cols[i].meta;
            ci.sqlName = "c" + std::to_string(i + 1);
            src.cols.push_back(std::move(ci));
        }
        src.alias = ref.alias;
    } else {
        ResolvedTable t = resolveTable(ref.name, TableAccess::Select);
        src.fromSql = t.storage;
        src.tableName = t.name;
        src.owner = t.owner;
        src.alias = ref.alias.empty() ? t.name : ref.alias;
        if (t.dictionary) {
            src.dict = t.view;
            for (const auto& c : t.view->columns) {
                ColInfo ci;
                ci.name = c.name;
                ci.sqlName = c.name;
                ci.meta.name = c.name;
                ci.meta.type = c.type;
                ci.meta.size = c.size;
                switch (c.type) {
                case ColumnType::Number:
                    ci.vt = VType::Number;
                    break;
                case ColumnType::Date:
                    ci.vt = VType::Date;
                    break;
                case ColumnType::Timestamp:
                    ci.vt = VType::Timestamp;
                    break;
                case ColumnType::Long:
                case ColumnType::Clob:
                    ci.vt = VType::Clob;
                    break;
                default:
                    ci.vt = VType::Text;
                    break;
                }
                src.cols.push_back(std::move(ci));
            }
        } else {
            src.isTable = !t.isView;
            src.objId = t.objId;
            for (const auto& c : t.columns) {
                ColInfo ci;
                ci.name = c.name;
                ci.sqlName = t.isView ? "c" + std::to_string(src.cols.size() + 1) : c.name;
                ci.meta = columnMeta(c);
                ci.vt = typeOf(c.type);
                src.cols.push_back(std::move(ci));
            }
        }
    }
    sc.sources.push_back(std::move(src));
}

// ------------------------------------------------------------------ columns

// A dictionary view on the right of an outer join would be read whole for every statement
// (SQLite does not merge a join on that side into the outer query). When the view has one row per
// row of a driving catalog table, the join goes to that table instead, its rows chosen through
// the view's keyed form with the join condition (so through the catalog's indexes), and the
// view's columns read by rowid.
std::string Compiler::outerJoinItem(const Source& src, const std::string& on) {
    const std::string a = quoteIdent(src.sqlAlias);
    if (!src.dict || src.dict->lookupSql.empty() || src.fromSql != "(" + src.dict->sql + ")")
        return src.fromSql + " AS " + a + " ON " + on;
    return "(" + src.dict->lookupSql + ") AS " + a + " ON " + a + ".orv_rid IN (SELECT " + a +
           ".orv_rid FROM (" + src.dict->keyedSql + ") AS " + a + " WHERE " + on + ")";
}

int Compiler::sourceOfOuterColumn(const Expr& col, Scope& sc) {
    const auto& p = col.name.parts;
    if (p.size() >= 2) {
        const std::string& q = p[p.size() - 2];
        for (size_t i = 0; i < sc.sources.size(); ++i)
            if (sc.sources[i].alias == q) return int(i);
        throw OraError(904, "\"" + q + "\".\"" + p.back() + "\": invalid identifier", col.offset);
    }
    int found = -1;
    for (size_t i = 0; i < sc.sources.size(); ++i)
        for (const auto& c : sc.sources[i].cols)
            if (c.name == p[0]) {
                if (found >= 0 && found != int(i))
                    throw OraError(918, "column ambiguously defined", col.offset);
                found = int(i);
            }
    if (found < 0) invalidIdent("\"" + p[0] + "\"", col.offset);
    return found;
}

std::string Compiler::sequence(const Expr& e, VType& t) {
    const auto& p = e.name.parts;
    const int off = e.offset;
    int ownerId = s_.schemaId;
    if (p.size() == 3) {
        auto u = s_.catalog->findUser(p[0]);
        if (!u || u->type != 1) throw OraError(2289, "sequence does not exist", off);
        ownerId = u->id;
    }
    auto seq = s_.catalog->findSequence(ownerId, p[p.size() - 2]);
    if (!seq) {
        // a synonym: the schema's own (private) one, then a public one for a one-part name
        auto obj = s_.catalog->findObject(ownerId, p[p.size() - 2]);
        if ((!obj || obj->type != "SYNONYM") && p.size() == 2)
            obj = s_.catalog->findObject(kPublicId, p[0]);
        if (!obj || obj->type != "SYNONYM") throw OraError(2289, "sequence does not exist", off);
        for (int hops = 0; !seq; ++hops) {
            if (hops > 32) throw OraError(1775, "looping chain of synonyms", off);
            Stmt t(s_.catalog->db(), "SELECT table_owner, table_name FROM orv_syn WHERE obj=?");
            t.bind(1, obj->id);
            if (!t.step()) throw OraError(980, "synonym translation is no longer valid", off);
            auto tu = s_.catalog->findUser(t.text(0));
            if (!tu || tu->type != 1)
                throw OraError(980, "synonym translation is no longer valid", off);
            seq = s_.catalog->findSequence(tu->id, t.text(1));
            if (seq) break;
            obj = s_.catalog->findObject(tu->id, t.text(1));
            if (!obj) throw OraError(980, "synonym translation is no longer valid", off);
            if (obj->type != "SYNONYM") throw OraError(2289, "sequence does not exist", off);
        }
    }
    if (seq->ownerId != s_.userId && !s_.has("SELECT ANY SEQUENCE") &&
        !s_.catalog->objectPrivileges(seq->id, s_.ids).count("SELECT"))
        throw OraError(2289, "sequence does not exist", off);
    t = VType::Number;
    addReference(seq->id, seq->owner, seq->name, "SEQUENCE");
    const std::string id = std::to_string(seq->id);
    const std::string shown = quoteLiteral(seq->owner + "." + seq->name);
    if (p.back() == "NEXTVAL") {
        usesSequences_ = true;
        return "ora_nextval(" + id + ", " + shown + ")";
    }
    return "ora_currval(" + id + ", " + shown + ")";
}

std::string Compiler::column(const Expr& e, Scope& sc, VType& t, Column* meta) {
    const auto& p = e.name.parts;
    const int off = e.offset;
    if (p.size() >= 2 && p.size() <= 3 && (p.back() == "NEXTVAL" || p.back() == "CURRVAL")) {
        bool alias = false;
        if (p.size() == 2)
            for (Scope* s = &sc; s && !alias; s = s->parent)
                for (const auto& src : s->sources)
                    if (src.alias == p[0]) alias = true;
        if (!alias) return sequence(e, t);
    }
    if (p.size() == 1) {
        const std::string& n = p[0];
        if (n == "SYSDATE" || n == "CURRENT_DATE") {
            t = VType::Date;
            return "ora_sysdate()";
        }
        if (n == "SYSTIMESTAMP" || n == "CURRENT_TIMESTAMP" || n == "LOCALTIMESTAMP") {
            t = VType::Timestamp;
            return "ora_systimestamp()";
        }
        if (n == "USER") {
            t = VType::Text;
            if (meta) *meta = metaFor(VType::Text, "USER"), meta->size = 30;
            return "ora_user()";
        }
        if (n == "UID") {
            t = VType::Number;
            return "ora_uid()";
        }
        if (n == "ROWNUM") {
            if (!sc.allowRownum) unsupported(off);
            t = VType::Number;
            if (!sc.rownumSql.empty()) return sc.rownumSql;
            return "row_number() OVER ()";
        }
        if (n == "LEVEL") {
            if (levelSql_.empty()) unsupported(off);
            t = VType::Number;
            return levelSql_;
        }
    }
    // qualifier match: [owner.]alias.column or alias.ROWID
    for (Scope* s = &sc; s; s = s->parent) {
        const Source* hit = nullptr;
        const ColInfo* col = nullptr;
        if (p.size() == 1) {
            for (const auto& src : s->sources)
                for (const auto& c : src.cols)
                    if (c.name == p[0]) {
                        if (col) throw OraError(918, "column ambiguously defined", off);
                        hit = &src;
                        col = &c;
                    }
            if (!col && p[0] == "ROWID") {
                const Source* only = nullptr;
                int tables = 0;
                for (const auto& src : s->sources)
                    if (src.isTable) {
                        only = &src;
                        ++tables;
                    }
                if (tables == 1) {
                    t = VType::RowId;
                    if (meta) *meta = metaFor(VType::RowId, "ROWID");
                    return "ora_rowid(" + std::to_string(only->objId) + ", " + only->rowidOf() +
                           ")";
                }
                if (tables > 1) throw OraError(918, "column ambiguously defined", off);
            }
        } else {
            const std::string& q = p[p.size() - 2];
            const std::string* owner = p.size() == 3 ? &p[0] : nullptr;
            for (const auto& src : s->sources) {
                bool match = src.alias == q;
                if (owner)
                    match = src.ref && src.ref->alias.empty() && src.tableName == q &&
                            src.owner == *owner;
                if (!match) continue;
                if (hit) throw OraError(918, "column ambiguously defined", off);
                hit = &src;
            }
            if (hit) {
                for (const auto& c : hit->cols)
                    if (c.name == p.back()) col = &c;
                if (!col && p.back() == "ROWID" && hit->isTable) {
                    t = VType::RowId;
                    if (meta) *meta = metaFor(VType::RowId, "ROWID");
                    return "ora_rowid(" + std::to_string(hit->objId) + ", " + hit->rowidOf() +
                           ")";
                }
                if (!col) {
                    std::string shown;
                    for (size_t i = 0; i < p.size(); ++i)
                        shown += (i ? "." : "") + ("\"" + p[i] + "\"");
                    invalidIdent(shown, e.name.offsets.back());
                }
            }
        }
        if (col) {
            t = col->vt;
            if (meta) *meta = col->meta;
            if (!col->sqlOverride.empty()) return col->sqlOverride;
            if (hit->sqlAlias.empty()) return quoteIdent(col->sqlName);
            return quoteIdent(hit->sqlAlias) + "." + quoteIdent(col->sqlName);
        }
    }
    std::string shown;
    for (size_t i = 0; i < p.size(); ++i)
        shown += (i ? "." : "") + ("\"" + p[i] + "\"");
    invalidIdent(shown, off);
}

// ------------------------------------------------------------------ expressions

std::string Compiler::expr(const Expr& e, Scope& sc, VType& t) {
    switch (e.kind) {
    case ExprKind::Null:
        t = VType::Null;
        return "NULL";
    case ExprKind::Number: {
        t = VType::Number;
        bool integral = false;
        long long iv = 0;
        auto v = textToNumber(e.text, &integral, &iv);
        if (!v) throw OraError(1722, "invalid number", e.offset);
        if (integral) return std::to_string(iv);
        // keep the literal's text: SQLite reads it as REAL
        std::string s = e.text;
        if (s[0] == '.') s = "0" + s;
        if (s.back() == '.') s += "0";
        return s;
    }
    case ExprKind::String:
        if (e.text.empty()) {
            t = VType::Null;
            return "NULL";
        }
        t = VType::Char; // literals compare blank-padded like CHAR
        return quoteLiteral(e.text);
    case ExprKind::Bind:
        t = VType::Unknown;
        return bind(e.text);
    case ExprKind::Column:
        return column(e, sc, t, nullptr);
    case ExprKind::Star:
        throw OraError(936, "missing expression", e.offset);
    case ExprKind::Func:
        return func(e, sc, t);
    case ExprKind::Unary: {
        VType a;
        std::string x = expr(*e.args[0], sc, a);
        if (e.text == "NOT") {
            t = VType::Number;
            return "(NOT " + x + ")";
        }
        if (e.text == "PRIOR") {
            if (priorFrom_.empty()) unsupported(e.offset);
            // the same column, read from the parent row
            std::string r;
            for (size_t i = 0; i < x.size();) {
                if (x.compare(i, priorFrom_.size(), priorFrom_) == 0) {
                    r += priorTo_;
                    i += priorFrom_.size();
                } else {
                    r += x[i++];
                }
            }
            t = a;
            return r;
        }
        if (isDateish(a)) inconsistent(VType::Number, a, e.offset);
        t = VType::Number;
        if (isTextual(a) || a == VType::Unknown) x = "ora_num(" + x + ")";
        return e.text == "-" ? "(-" + x + ")" : x;
    }
    case ExprKind::Binary: {
        const std::string& op = e.text;
        if (op == "AND" || op == "OR") {
            VType a, b;
            std::string l = expr(*e.args[0], sc, a), r = expr(*e.args[1], sc, b);
            t = VType::Number;
            return "(" + l + " " + op + " " + r + ")";
        }
        VType a, b;
        // ROWID = :x compares row numbers so that the lookup stays indexed
        const Expr* le = e.args[0].get();
        const Expr* re = e.args[1].get();
        std::string l = expr(*le, sc, a), r = expr(*re, sc, b);
        if (op == "||") {
            t = VType::Text;
            auto text = [](const std::string& s, VType v) {
                if (v == VType::Date) return "ora_to_char_date(" + s + ")";
                if (v == VType::Timestamp) return "ora_to_char_ts(" + s + ")";
                return s;
            };
            return "ora_concat(" + text(l, a) + ", " + text(r, b) + ")";
        }
        if (op == "+" || op == "-" || op == "*" || op == "/") {
            if (isDateish(a) || isDateish(b)) {
                if (op == "+" && isDateish(a) && !isDateish(b)) {
                    t = VType::Date;
                    return "ora_date_add(" + l + ", " + r + ")";
                }
                if (op == "+" && isDateish(b) && !isDateish(a)) {
                    t = VType::Date;
                    return "ora_date_add(" + r + ", " + l + ")";
                }
                if (op == "-" && isDateish(a) && !isDateish(b)) {
                    t = VType::Date;
                    return "ora_date_add(" + l + ", -(" + r + "))";
                }
                if (op == "-" && isDateish(a) && isDateish(b)) {
                    t = VType::Number;
                    return "ora_date_diff(" + l + ", " + r + ")";
                }
                throw OraError(932, "inconsistent datatypes: expected NUMBER got DATE", e.offset);
            }
            if ((a == VType::Unknown || b == VType::Unknown) && (op == "+" || op == "-")) {
                // a bind may hold a date: decided when the values are there
                t = VType::Unknown;
                return std::string(op == "+" ? "ora_add(" : "ora_sub(") + l + ", " + r + ")";
            }
            if (isTextual(a) || a == VType::Unknown) l = "ora_num(" + l + ")";
            if (isTextual(b) || b == VType::Unknown) r = "ora_num(" + r + ")";
            t = VType::Number;
            if (op == "/") return "ora_div(" + l + ", " + r + ")";
            // decimal results: 0.1 + 0.2 is 0.3
            return std::string(op == "+"   ? "ora_nadd("
                               : op == "-" ? "ora_nsub("
                                           : "ora_nmul(") +
                   l + ", " + r + ")";
        }
        // comparisons and LIKE
        t = VType::Number;
        if (op == "LIKE" || op == "NOT LIKE") {
            if (isDateish(a)) l = "ora_to_char_date(" + l + ")";
            std::string s = "(" + l + " " + op + " " + r;
            if (!e.escape.empty()) s += " ESCAPE " + quoteLiteral(e.escape);
            return s + ")";
        }
        // implicit conversions
        auto conv = [&](std::string& x, VType& xt, const std::string& other, VType ot,
                        const Expr& xe) {
            (void)other;
            if (isDateish(ot) && (isTextual(xt) || xt == VType::Unknown)) {
                x = "ora_as_date(" + x + ")";
                xt = VType::Date;
            } else if (ot == VType::Number && (isTextual(xt) && xt != VType::Clob)) {
                x = "ora_num(" + x + ")";
                xt = VType::Number;
            } else if (ot == VType::Number && xt == VType::Unknown) {
                x = "ora_num(" + x + ")";
                xt = VType::Number;
            } else if (ot == VType::Char && xt == VType::Char && xe.kind == ExprKind::String) {
                (void)0;
            } else if (ot == VType::RowId && xt != VType::RowId) {
                (void)0;
            }
        };
        if (a == VType::RowId && b != VType::RowId && le->kind == ExprKind::Column && op == "=") {
            // "t1".rowid = ora_rowid_row(x, object): a ROWID of another object matches nothing
            auto p = l.find(", ");
            std::string obj = l.substr(10, p - 10);
            std::string rowExpr = l.substr(p + 2, l.size() - p - 3);
            return "(" + rowExpr + " = ora_rowid_row(" + r + ", " + obj + "))";
        }
        if (b == VType::RowId && a != VType::RowId && re->kind == ExprKind::Column && op == "=") {
            auto p = r.find(", ");
            std::string obj = r.substr(10, p - 10);
            std::string rowExpr = r.substr(p + 2, r.size() - p - 3);
            return "(" + rowExpr + " = ora_rowid_row(" + l + ", " + obj + "))";
        }
        conv(l, a, r, b, *le);
        conv(r, b, l, a, *re);
        // CHAR columns compare blank-padded with literals
        if (a == VType::Char && re->kind == ExprKind::String && le->kind == ExprKind::Column)
            r = "ora_charpad(" + r + ", length(" + l + "))";
        if (b == VType::Char && le->kind == ExprKind::String && re->kind == ExprKind::Column)
            l = "ora_charpad(" + l + ", length(" + r + "))";
        return "(" + l + " " + op + " " + r + ")";
    }
    case ExprKind::IsNull: {
        VType a;
        std::string x = expr(*e.args[0], sc, a);
        t = VType::Number;
        return "(" + x + (e.negated ? " IS NOT NULL)" : " IS NULL)");
    }
    case ExprKind::Between: {
        VType a, b, c;
        std::string x = expr(*e.args[0], sc, a), lo = expr(*e.args[1], sc, b),
                    hi = expr(*e.args[2], sc, c);
        auto fix = [&](std::string& s, VType st) {
            if (isDateish(a) && (isTextual(st) || st == VType::Unknown))
                s = "ora_as_date(" + s + ")";
            else if (a == VType::Number && (isTextual(st) || st == VType::Unknown))
                s = "ora_num(" + s + ")";
        };
        fix(lo, b);
        fix(hi, c);
        t = VType::Number;
        return "(" + x + (e.negated ? " NOT BETWEEN " : " BETWEEN ") + lo + " AND " + hi + ")";
    }
    case ExprKind::InList: {
        VType a;
        std::string x = expr(*e.args[0], sc, a);
        std::string s = "(" + x + (e.negated ? " NOT IN (" : " IN (");
        for (size_t i = 1; i < e.args.size(); ++i) {
            VType b;
            std::string y = expr(*e.args[i], sc, b);
            if (isDateish(a) && (isTextual(b) || b == VType::Unknown))
                y = "ora_as_date(" + y + ")";
            else if (a == VType::Number && (isTextual(b) || b == VType::Unknown))
                y = "ora_num(" + y + ")";
            s += (i > 1 ? ", " : "") + y;
        }
        t = VType::Number;
        return s + "))";
    }
    case ExprKind::InSelect: {
        VType a;
        std::string x = expr(*e.args[0], sc, a);
        std::vector<OutColumn> cols;
        std::string sub = compileSelect(*e.select, &sc, &cols);
        if (cols.size() > 1) throw OraError(913, "too many values", e.select->offset);
        t = VType::Number;
        return "(" + x + (e.negated ? " NOT IN (" : " IN (") + sub + "))";
    }
    case ExprKind::Exists: {
        std::vector<OutColumn> cols;
        std::string sub = compileSelect(*e.select, &sc, &cols);
        t = VType::Number;
        return "(EXISTS (" + sub + "))";
    }
    case ExprKind::Subquery: {
        std::vector<OutColumn> cols;
        std::string sub = compileSelect(*e.select, &sc, &cols);
        if (cols.size() > 1) throw OraError(913, "too many values", e.select->offset);
        t = cols.empty() ? VType::Unknown : cols[0].vt;
        return "(" + sub + ")";
    }
    case ExprKind::Case: {
        std::string s = "(CASE";
        size_t i = 0;
        VType opT = VType::Unknown;
        if (e.hasOperand) s += " " + expr(*e.args[i++], sc, opT);
        size_t end = e.args.size() - (e.hasElse ? 1 : 0);
        bool first = true;
        t = VType::Null;
        for (; i + 1 < end + 1 && i < end; i += 2) {
            VType w, r;
            std::string ws = expr(*e.args[i], sc, w);
            if (e.hasOperand && opT == VType::Number && (isTextual(w) || w == VType::Unknown))
                ws = "ora_num(" + ws + ")";
            std::string rs = expr(*e.args[i + 1], sc, r);
            if (first || t == VType::Null) t = r;
            first = false;
            s += " WHEN " + ws + " THEN " + rs;
        }
        if (e.hasElse) {
            VType r;
            s += " ELSE " + expr(*e.args.back(), sc, r);
            if (t == VType::Null) t = r;
        }
        return s + " END)";
    }
    }
    throw OraError(936, "missing expression", e.offset);
}

std::string Compiler::func(const Expr& e, Scope& sc, VType& t) {
    const std::string& f = e.text;
    const int off = e.offset;
    std::vector<std::string> a;
    std::vector<VType> ty;
    auto argc = [&](size_t lo, size_t hi) {
        if (e.args.size() < lo) throw OraError(938, "not enough arguments for function", off);
        if (e.args.size() > hi) throw OraError(939, "too many arguments for function", off);
    };
    auto compileArgs = [&] {
        for (const auto& x : e.args) {
            VType v;
            a.push_back(expr(*x, sc, v));
            ty.push_back(v);
        }
    };
    auto call = [&](const std::string& name) {
        std::string s = name + "(";
        for (size_t i = 0; i < a.size(); ++i)
            s += (i ? ", " : "") + a[i];
        return s + ")";
    };
    if (e.starArg && f != "COUNT") throw OraError(936, "missing expression", off);
    // aggregates
    if (f == "COUNT" || f == "SUM" || f == "AVG" || f == "MIN" || f == "MAX") {
        if (e.starArg) {
            t = VType::Number;
            return "count(*)";
        }
        argc(1, 1);
        compileArgs();
        std::string d = e.distinct ? "DISTINCT " : "";
        if (f == "COUNT") {
            t = VType::Number;
            return "count(" + d + a[0] + ")";
        }
        if (f == "SUM" || f == "AVG") {
            if (isDateish(ty[0])) inconsistent(VType::Number, ty[0], off);
            t = VType::Number;
            std::string x = isTextual(ty[0]) ? "ora_num(" + a[0] + ")" : a[0];
            if (f == "SUM") return "sum(" + d + x + ")";
            return "avg(" + d + x + ")";
        }
        t = ty[0];
        return (f == "MIN" ? "min(" : "max(") + d + a[0] + ")";
    }
    if (e.distinct) throw OraError(936, "missing expression", off);
    if (f == "ORV$DATE_LITERAL") {
        t = VType::Date;
        return "ora_date_literal(" + quoteLiteral(e.args[0]->text) + ")";
    }
    if (f == "ORV$TIMESTAMP_LITERAL") {
        t = VType::Timestamp;
        return "ora_timestamp_literal(" + quoteLiteral(e.args[0]->text) + ")";
    }
    if (f == "CAST") {
        VType v;
        std::string x = expr(*e.args[0], sc, v);
        std::string target = e.args[1]->text;
        ColumnRow c;
        c.type = target;
        c.length = 4000;
        VType tt = typeOf(target);
        t = tt == VType::Char ? VType::Text : tt;
        if (tt == VType::Number)
            return isDateish(v) ? (inconsistent(VType::Number, v, off), "") : "ora_num(" + x + ")";
        if (tt == VType::Date)
            return v == VType::Number ? (inconsistent(VType::Date, v, off), "")
                                      : "ora_as_date(" + x + ")";
        if (tt == VType::Timestamp) return "ora_to_timestamp(" + x + ")";
        if (isDateish(v)) return "ora_to_char_date(" + x + ")";
        if (v == VType::Number) return "ora_to_char_num(" + x + ")";
        return x;
    }
    if (f == "EXTRACT") {
        std::string what = e.args[0]->text;
        VType v;
        std::string x = expr(*e.args[1], sc, v);
        t = VType::Number;
        std::map<std::string, std::pair<int, int>> part = {
            {"YEAR", {1, 4}},  {"MONTH", {6, 2}},   {"DAY", {9, 2}},
            {"HOUR", {12, 2}}, {"MINUTE", {15, 2}}, {"SECOND", {18, 2}}};
        auto it = part.find(what);
        if (it == part.end()) throw OraError(907, "missing right parenthesis", e.args[0]->offset);
        return "CAST(substr(ora_as_date(" + x + "), " + std::to_string(it->second.first) + ", " +
               std::to_string(it->second.second) + ") AS INTEGER)";
    }
    if (f == "DECODE") {
        argc(3, 255);
        compileArgs();
        std::string s = "(CASE";
        size_t i = 1;
        t = VType::Null;
        // the first search value's type decides how the expression is compared
        if (a.size() > 2 && ty[1] == VType::Number && (isTextual(ty[0]) || ty[0] == VType::Unknown))
            a[0] = "ora_num(" + a[0] + ")", ty[0] = VType::Number;
        for (; i + 1 < a.size(); i += 2) {
            std::string sv = a[i];
            if (ty[0] == VType::Number && (isTextual(ty[i]) || ty[i] == VType::Unknown))
                sv = "ora_num(" + sv + ")";
            if (isDateish(ty[0]) && (isTextual(ty[i]) || ty[i] == VType::Unknown))
                sv = "ora_as_date(" + sv + ")";
            s += " WHEN " + a[0] + " IS " + sv + " THEN " + a[i + 1];
            if (t == VType::Null) t = ty[i + 1];
        }
        if (i < a.size()) {
            s += " ELSE " + a[i];
            if (t == VType::Null) t = ty[i];
        }
        if (t == VType::Char) t = VType::Text;
        return s + " END)";
    }
    if (f == "NVL") {
        argc(2, 2);
        compileArgs();
        t = ty[0] == VType::Null ? ty[1] : ty[0];
        if (t == VType::Char) t = VType::Text;
        return "coalesce(" + a[0] + ", " + a[1] + ")";
    }
    if (f == "NVL2") {
        argc(3, 3);
        compileArgs();
        t = ty[1] == VType::Null ? ty[2] : ty[1];
        if (t == VType::Char) t = VType::Text;
        return "(CASE WHEN " + a[0] + " IS NOT NULL THEN " + a[1] + " ELSE " + a[2] + " END)";
    }
    if (f == "COALESCE") {
        argc(2, 255);
        compileArgs();
        t = VType::Null;
        for (auto v : ty)
            if (t == VType::Null) t = v;
        if (t == VType::Char) t = VType::Text;
        return call("coalesce");
    }
    if (f == "NULLIF") {
        argc(2, 2);
        compileArgs();
        t = ty[0] == VType::Char ? VType::Text : ty[0];
        return call("nullif");
    }
    if (f == "GREATEST" || f == "LEAST") {
        argc(1, 255);
        compileArgs();
        t = ty[0] == VType::Char ? VType::Text : ty[0];
        return call(f == "GREATEST" ? "ora_greatest" : "ora_least");
    }
    struct Simple {
        const char* sqlName;
        size_t lo, hi;
        VType result;
    };
    static const std::map<std::string, Simple> simple = {
        {"UPPER", {"ora_upper", 1, 1, VType::Text}},
        {"LOWER", {"ora_lower", 1, 1, VType::Text}},
        {"INITCAP", {"ora_initcap", 1, 1, VType::Text}},
        {"LENGTH", {"ora_length", 1, 1, VType::Number}},
        {"LENGTHB", {"ora_lengthb", 1, 1, VType::Number}},
        {"SUBSTR", {"ora_substr", 2, 3, VType::Text}},
        {"INSTR", {"ora_instr", 2, 4, VType::Number}},
        {"TRIM", {"ora_trim", 1, 2, VType::Text}},
        {"LTRIM", {"ora_ltrim", 1, 2, VType::Text}},
        {"RTRIM", {"ora_rtrim", 1, 2, VType::Text}},
        {"LPAD", {"ora_lpad", 2, 3, VType::Text}},
        {"RPAD", {"ora_rpad", 2, 3, VType::Text}},
        {"REPLACE", {"ora_replace", 2, 3, VType::Text}},
        {"TRANSLATE", {"ora_translate", 3, 3, VType::Text}},
        {"CHR", {"ora_chr", 1, 1, VType::Text}},
        {"ASCII", {"ora_ascii", 1, 1, VType::Number}},
        {"CONCAT", {"ora_concat", 2, 2, VType::Text}},
        {"TO_DATE", {"ora_to_date", 1, 3, VType::Date}},
        {"TO_TIMESTAMP", {"ora_to_timestamp", 1, 3, VType::Timestamp}},
        {"TO_NUMBER", {"ora_to_number", 1, 3, VType::Number}},
        {"MOD", {"ora_mod", 2, 2, VType::Number}},
        {"ABS", {"ora_abs", 1, 1, VType::Number}},
        {"FLOOR", {"ora_floor", 1, 1, VType::Number}},
        {"CEIL", {"ora_ceil", 1, 1, VType::Number}},
        {"SIGN", {"ora_sign", 1, 1, VType::Number}},
        {"SQRT", {"ora_sqrt", 1, 1, VType::Number}},
        {"EXP", {"ora_exp", 1, 1, VType::Number}},
        {"LN", {"ora_ln", 1, 1, VType::Number}},
        {"POWER", {"ora_power", 2, 2, VType::Number}},
        {"LOG", {"ora_log", 2, 2, VType::Number}},
        {"ADD_MONTHS", {"ora_add_months", 2, 2, VType::Date}},
        {"MONTHS_BETWEEN", {"ora_months_between", 2, 2, VType::Number}},
        {"LAST_DAY", {"ora_last_day", 1, 1, VType::Date}},
        {"NEXT_DAY", {"ora_next_day", 2, 2, VType::Date}},
        {"NLS_CHARSET_NAME", {"ora_nls_charset_name", 1, 1, VType::Text}},
        {"NLS_CHARSET_ID", {"ora_nls_charset_id", 1, 1, VType::Number}},
        {"RAWTOHEX", {"ora_rawtohex", 1, 1, VType::Text}},
        {"HEXTORAW", {"ora_hextoraw", 1, 1, VType::Blob}},
    };
    if (auto it = simple.find(f); it != simple.end()) {
        argc(it->second.lo, it->second.hi);
        compileArgs();
        if (f == "TO_DATE" || f == "TO_TIMESTAMP" || f == "TO_NUMBER") {
            if (a.size() == 3) a.pop_back(); // NLS parameters: the defaults are the only ones
            if (f == "TO_DATE" && isDateish(ty[0])) {
                t = VType::Date;
                return a[0];
            }
        }
        if (f == "CONCAT") {
            for (size_t i = 0; i < 2; ++i)
                if (isDateish(ty[i])) a[i] = "ora_to_char_date(" + a[i] + ")";
        }
        t = it->second.result;
        if (f == "NLS_CHARSET_NAME") return call(it->second.sqlName);
        return call(it->second.sqlName);
    }
    if (f == "TO_CHAR") {
        argc(1, 3);
        compileArgs();
        if (a.size() == 3) a.pop_back();
        t = VType::Text;
        if (ty[0] == VType::Date) return call("ora_to_char_date");
        if (ty[0] == VType::Timestamp) return call("ora_to_char_ts");
        if (ty[0] == VType::Number) return call("ora_to_char_num");
        if (isTextual(ty[0]) && a.size() == 1) return a[0];
        return call("ora_to_char_any");
    }
    if (f == "ROUND" || f == "TRUNC") {
        argc(1, 2);
        compileArgs();
        if (isDateish(ty[0])) {
            t = VType::Date;
            return call(f == "ROUND" ? "ora_round_date" : "ora_trunc_date");
        }
        t = VType::Number;
        return call(f == "ROUND" ? "ora_round" : "ora_trunc");
    }
    if (f == "SYS_CONTEXT" || f == "USERENV") {
        argc(f == "USERENV" ? 1 : 2, 3);
        const Expr& key = *e.args.back();
        const Expr& ns = *e.args[0];
        if (key.kind != ExprKind::String ||
            (f == "SYS_CONTEXT" &&
             (ns.kind != ExprKind::String || upperAscii(ns.text) != "USERENV")))
            unsupported(off);
        std::string k = upperAscii(key.text);
        t = VType::Text;
        if (k == "SESSION_USER" || k == "CURRENT_USER") return "ora_user()";
        if (k == "CURRENT_SCHEMA") return quoteLiteral(s_.schema);
        if (k == "LANGUAGE") return "'AMERICAN_AMERICA.AL32UTF8'";
        if (k == "DB_NAME" || k == "INSTANCE_NAME") return "ora_db_name()";
        if (k == "SERVER_HOST" || k == "HOST") return "ora_host_name()";
        if (k == "ISDBA") return s_.sysdba ? "'TRUE'" : "'FALSE'";
        if (k == "SESSIONID" || k == "SID") {
            t = VType::Number;
            return "ora_session_id()";
        }
        return "NULL";
    }
    invalidIdent("\"" + f + "\"", off);
}

// ------------------------------------------------------------------ queries

std::string Compiler::compileSelect(const Select& sel, Scope* parent, std::vector<OutColumn>* out) {
    const size_t mark = factored_.size();
    for (const auto& f : sel.with)
        factored_.push_back(&f);
    struct Pop {
        std::vector<const Select::Factored*>& v;
        size_t mark;
        ~Pop() { v.resize(mark); }
    } pop{factored_, mark};
    if (!sel.next) return compileBlock(sel, parent, out, nullptr, true, nullptr);
    // compound: each block without ORDER BY, then ORDER BY positions on the whole
    std::string sql;
    std::vector<std::string> headings;
    std::vector<OutColumn> first;
    const Select* b = &sel;
    bool isFirst = true;
    ast::SetOp op = ast::SetOp::None;
    while (b) {
        std::vector<OutColumn> cols;
        std::string part =
            compileBlock(*b, parent, &cols, isFirst ? &headings : nullptr, false, nullptr);
        if (isFirst) {
            first = cols;
            sql = part;
        } else {
            if (cols.size() != first.size())
                throw OraError(1789, "query block has incorrect number of result columns",
                               b->offset);
            sql += std::string(" ") + (op == ast::SetOp::Minus ? "EXCEPT" : ast::sqlName(op)) + " " + part;
        }
        op = b->setOp;
        b = b->next.get();
        isFirst = false;
    }
    if (!sel.orderBy.empty()) {
        sql += " ORDER BY ";
        for (size_t i = 0; i < sel.orderBy.size(); ++i) {
            const auto& oi = sel.orderBy[i];
            int pos = -1;
            if (oi.expr->kind == ExprKind::Number)
                pos = std::atoi(oi.expr->text.c_str());
            else if (oi.expr->kind == ExprKind::Column && oi.expr->name.parts.size() == 1) {
                for (size_t k = 0; k < headings.size(); ++k)
                    if (headings[k] == oi.expr->name.parts[0]) pos = int(k) + 1;
            }
            if (pos < 1 || pos > int(first.size()))
                throw OraError(1785, "ORDER BY item must be the number of a SELECT-list expression",
                               oi.expr->offset);
            sql += (i ? ", " : "") + std::to_string(pos) + (oi.desc ? " DESC" : "");
            if (oi.nulls == 1 || (oi.nulls == 0 && oi.desc))
                sql += " NULLS FIRST";
            else
                sql += " NULLS LAST";
        }
    }
    if (out) *out = first;
    return sql;
}

std::string Compiler::compileBlock(const Select& sel, Scope* parent, std::vector<OutColumn>* out,
                                   std::vector<std::string>* headingsOut, bool withOrder, Scope**) {
    if (sel.startWith && !sel.connectBy) unsupported(sel.startWith->offset);
    if (sel.connectBy && sel.from.size() != 1) unsupported(sel.connectBy->offset);
    Scope sc;
    sc.parent = parent;
    bool ansi = false;
    for (const auto& ref : sel.from) {
        addSource(sc, ref, parent);
        if (ref.join != JoinKind::Comma) ansi = true;
    }
    // A hierarchical query reads its one table through a recursive query that numbers the
    // rows, walks from the START WITH rows down the CONNECT BY condition and keeps each row's
    // path, which gives LEVEL and the pre-order of the rows.
    struct LevelGuard {
        std::string& level;
        std::string saved;
        ~LevelGuard() { level = saved; }
    } levelGuard{levelSql_, levelSql_};
    std::string hierarchyOrder;
    if (sel.connectBy) {
        auto& src = sc.sources[0];
        const std::string a = quoteIdent(src.sqlAlias);
        std::string start = "1";
        if (sel.startWith) {
            VType vt;
            levelSql_ = "1";
            start = expr(*sel.startWith, sc, vt);
        }
        // in the condition LEVEL is the level of the child row
        levelSql_ = "(orv_h.orv_level + 1)";
        std::string connect;
        {
            VType vt;
            priorFrom_ = a + ".";
            priorTo_ = "orv_p.";
            try {
                connect = expr(*sel.connectBy, sc, vt);
            } catch (...) {
                priorFrom_.clear();
                throw;
            }
            priorFrom_.clear();
        }
        const std::string key = "printf('/%010d', " + a + ".orv_rn)";
        // Without PRIOR there is no parent-child relation to loop over (CONNECT BY LEVEL <= n
        // generates rows); only a runaway depth is stopped.
        const std::string guard =
            mentionsPrior(sel.connectBy.get())
                ? "CASE WHEN instr(orv_h.orv_path || '/', " + key +
                      " || '/') > 0 THEN ora_raise('ORA-01436: CONNECT BY loop in user data') "
                      "ELSE 1 END"
                : std::string("CASE WHEN orv_h.orv_level >= 1000000 THEN ora_raise('ORA-30009: "
                              "Not enough memory for CONNECT BY operation') ELSE 1 END");
        src.fromSql =
            "(WITH RECURSIVE orv_b AS (SELECT row_number() OVER () AS orv_rn, * FROM " +
            src.fromSql + "), orv_h(orv_rn, orv_level, orv_path) AS (SELECT " + a + ".orv_rn, 1, " +
            key + " FROM orv_b AS " + a + " WHERE " + start + " UNION ALL SELECT " + a +
            ".orv_rn, orv_h.orv_level + 1, orv_h.orv_path || " + key +
            " FROM orv_h JOIN orv_b AS orv_p ON orv_p.orv_rn = orv_h.orv_rn JOIN orv_b AS " + a +
            " ON " + connect + " WHERE " + guard + ") SELECT " +
            a +
            ".*, orv_h.orv_level AS orv_level, orv_h.orv_path AS orv_path FROM orv_h JOIN "
            "orv_b AS " +
            a + " ON " + a + ".orv_rn = orv_h.orv_rn)";
        levelSql_ = a + ".orv_level";
        hierarchyOrder = a + ".orv_path";
    }
    // aliases must be unique within the block
    for (size_t i = 0; i < sc.sources.size(); ++i)
        for (size_t j = i + 1; j < sc.sources.size(); ++j)
            if (!sc.sources[i].alias.empty() && sc.sources[i].alias == sc.sources[j].alias &&
                sc.sources[j].ref->alias.empty() == false)
                throw OraError(918, "column ambiguously defined", sc.sources[j].offset);

    // WHERE: split, move (+) predicates to their outer-joined table, pull out ROWNUM limits
    std::vector<const Expr*> conds;
    conjuncts(sel.where.get(), conds);
    std::vector<const Expr*> whereConds;
    std::string limit;
    for (const Expr* c : conds) {
        if (c->kind == ExprKind::Binary && (c->text == "<=" || c->text == "<" || c->text == "=") &&
            isRownum(c->args[0].get()) && !mentionsRownum(c->args[1].get())) {
            VType vt;
            std::string n = expr(*c->args[1], sc, vt);
            std::string lim = c->text == "<" ? "(ora_num(" + n + ") - 1)" : "ora_num(" + n + ")";
            if (c->text == "=") lim = "(CASE WHEN ora_num(" + n + ") = 1 THEN 1 ELSE 0 END)";
            limit = limit.empty() ? lim : "min(" + limit + ", " + lim + ")";
            continue;
        }
        if (c->kind == ExprKind::Binary && (c->text == ">=" || c->text == ">") &&
            isRownum(c->args[1].get()) && !mentionsRownum(c->args[0].get())) {
            VType vt;
            std::string n = expr(*c->args[0], sc, vt);
            std::string lim = c->text == ">" ? "(ora_num(" + n + ") - 1)" : "ora_num(" + n + ")";
            limit = limit.empty() ? lim : "min(" + limit + ", " + lim + ")";
            continue;
        }
        if (c->kind == ExprKind::Binary && (c->text == ">=" || c->text == ">") &&
            isRownum(c->args[0].get()) && !mentionsRownum(c->args[1].get())) {
            // the first row would have to pass for any to be numbered: all or nothing
            VType vt;
            std::string n = expr(*c->args[1], sc, vt);
            std::string lim = "(CASE WHEN ora_num(" + n + ") " + (c->text == ">" ? "<" : "<=") +
                              " 1 THEN 9223372036854775807 ELSE 0 END)";
            limit = limit.empty() ? lim : "min(" + limit + ", " + lim + ")";
            continue;
        }
        if (mentionsRownum(c)) unsupported(c->offset);
        std::vector<const Expr*> oc;
        outerColumns(c, oc);
        if (!oc.empty()) {
            if (ansi)
                throw OraError(25156, "old style outer join (+) cannot be used with ANSI joins",
                               oc[0]->offset);
            int src = -1;
            for (const Expr* col : oc) {
                int s = sourceOfOuterColumn(*col, sc);
                if (src >= 0 && s != src)
                    throw OraError(1468, "a predicate may reference only one outer-joined table",
                                   col->offset);
                src = s;
            }
            sc.sources[size_t(src)].outer = true;
            sc.sources[size_t(src)].onConds.push_back(c);
            continue;
        }
        whereConds.push_back(c);
    }

    // select list (compiled again when the rows are read through a ROWNUM wrapper)
    std::string list;
    std::vector<OutColumn> cols;
    std::vector<std::string> headings;
    std::vector<std::string> itemSql;
    auto compileList = [&] {
        list.clear();
        cols.clear();
        headings.clear();
        itemSql.clear();
        sc.allowRownum = true;
        auto addOut = [&](const std::string& sql, const Column& meta, VType vt) {
            std::string alias = "c" + std::to_string(cols.size() + 1);
            list += (list.empty() ? "" : ", ") + sql + " AS " + alias;
            itemSql.push_back(sql);
            OutColumn oc;
            oc.meta = meta;
            oc.vt = vt;
            cols.push_back(oc);
            headings.push_back(meta.name);
        };
        for (const auto& it : sel.items) {
            const Expr& e = *it.expr;
            if (e.kind == ExprKind::Star) {
                bool any = false;
                for (const auto& src : sc.sources) {
                    if (!e.name.parts.empty()) {
                        bool match = src.alias == e.name.last();
                        if (e.name.parts.size() == 2)
                            match = src.ref->alias.empty() && src.tableName == e.name.parts[1] &&
                                    src.owner == e.name.parts[0];
                        if (!match) continue;
                    }
                    any = true;
                    for (const auto& c : src.cols)
                        addOut(c.sqlOverride.empty()
                                   ? quoteIdent(src.sqlAlias) + "." + quoteIdent(c.sqlName)
                                   : c.sqlOverride,
                               c.meta, c.vt);
                }
                if (!any) {
                    std::string shown;
                    for (size_t i = 0; i < e.name.parts.size(); ++i)
                        shown += (i ? "." : "") + ("\"" + e.name.parts[i] + "\"");
                    throw OraError(904, shown + ": invalid identifier", e.offset);
                }
                continue;
            }
            VType vt;
            Column meta;
            std::string sql;
            if (e.kind == ExprKind::Column) {
                sql = column(e, sc, vt, &meta);
                if (meta.name.empty()) meta = metaFor(vt, "");
                meta.name = e.name.last();
            } else {
                sql = expr(e, sc, vt);
                meta = metaFor(vt, heading(e));
                if (e.kind == ExprKind::String) meta.size = int(e.text.size());
                if (vt == VType::Char) {
                    meta.type = e.kind == ExprKind::String ? ColumnType::Char : ColumnType::Varchar2;
                    vt = VType::Text;
                }
            }
            if (it.hasAlias) meta.name = it.alias;
            addOut(sql, meta, vt == VType::Char ? VType::Text : vt);
        }
        sc.allowRownum = false;
    };
    compileList();

    // FROM
    std::string from;
    if (ansi) {
        for (size_t i = 0; i < sc.sources.size(); ++i) {
            const auto& src = sc.sources[i];
            std::string item = src.fromSql + " AS " + quoteIdent(src.sqlAlias);
            if (i == 0) {
                from = item;
                continue;
            }
            switch (src.ref->join) {
            case JoinKind::Comma:
                from += ", " + item;
                break;
            case JoinKind::Inner:
                from += " JOIN " + item;
                break;
            case JoinKind::Left:
                if (src.ref->on) {
                    VType vt;
                    from += " LEFT JOIN " + outerJoinItem(src, expr(*src.ref->on, sc, vt));
                    continue;
                }
                from += " LEFT JOIN " + item;
                break;
            case JoinKind::Right:
                from += " RIGHT JOIN " + item;
                break;
            case JoinKind::Full:
                from += " FULL JOIN " + item;
                break;
            case JoinKind::Cross:
                from += " CROSS JOIN " + item;
                break;
            }
            if (src.ref->on) {
                VType vt;
                from += " ON " + expr(*src.ref->on, sc, vt);
            } else if (!src.ref->usingCols.empty()) {
                // USING (c): equal columns of this table and the one before that has it
                std::string on;
                for (const auto& uc : src.ref->usingCols) {
                    const Source* left = nullptr;
                    for (size_t k = 0; k < i; ++k)
                        for (const auto& c : sc.sources[k].cols)
                            if (c.name == uc) left = &sc.sources[k];
                    bool here = false;
                    for (const auto& c : src.cols)
                        if (c.name == uc) here = true;
                    if (!left || !here) invalidIdent("\"" + uc + "\"", src.offset);
                    on += (on.empty() ? "" : " AND ") + quoteIdent(left->sqlAlias) + "." +
                          quoteIdent(uc) + " = " + quoteIdent(src.sqlAlias) + "." + quoteIdent(uc);
                }
                from += " ON " + on;
            }
        }
    } else {
        std::vector<bool> placed(sc.sources.size(), false);
        for (size_t i = 0; i < sc.sources.size(); ++i) {
            if (sc.sources[i].outer) continue;
            from += (from.empty() ? "" : ", ") + sc.sources[i].fromSql + " AS " +
                    quoteIdent(sc.sources[i].sqlAlias);
            placed[i] = true;
        }
        // outer-joined tables, each after the tables its conditions mention
        auto mentions = [&](const Expr* c) {
            std::vector<int> used;
            std::function<void(const Expr*)> walk = [&](const Expr* x) {
                if (!x) return;
                if (x->kind == ExprKind::Column && !x->outerJoin) {
                    try {
                        used.push_back(sourceOfOuterColumn(*x, sc));
                    } catch (const OraError&) {
                    }
                }
                for (const auto& a : x->args)
                    walk(a.get());
            };
            walk(c);
            return used;
        };
        bool progress = true;
        while (progress) {
            progress = false;
            for (size_t i = 0; i < sc.sources.size(); ++i) {
                auto& src = sc.sources[i];
                if (placed[i]) continue;
                bool ready = true;
                for (const Expr* c : src.onConds)
                    for (int u : mentions(c))
                        if (u != int(i) && !placed[size_t(u)]) ready = false;
                if (!ready) continue;
                std::string on;
                for (const Expr* c : src.onConds) {
                    VType vt;
                    on += (on.empty() ? "" : " AND ") + expr(*c, sc, vt);
                }
                if (from.empty()) {
                    // every table is outer-joined: the first one acts as the driving table
                    from = src.fromSql + " AS " + quoteIdent(src.sqlAlias);
                    whereConds.insert(whereConds.end(), src.onConds.begin(), src.onConds.end());
                } else {
                    from += " LEFT JOIN " + outerJoinItem(src, on);
                }
                placed[i] = true;
                progress = true;
            }
        }
        for (size_t i = 0; i < placed.size(); ++i)
            if (!placed[i])
                throw OraError(1416, "two tables cannot be outer-joined to each other",
                               sc.sources[i].offset);
    }

    // ROWNUM numbers the joined rows before grouping, DISTINCT and sorting: the limit goes into
    // an inner query over the FROM and WHERE, whose columns the rest of the block then reads
    bool aggregate = false;
    for (const char* f : {"count(", "sum(", "avg(", "min(", "max("})
        if (list.find(f) != std::string::npos) aggregate = true;
    if (!limit.empty() && !sel.connectBy && !from.empty() &&
        (aggregate || sel.distinct || !sel.groupBy.empty() || sel.having ||
         (withOrder && !sel.orderBy.empty()))) {
        const std::string w = quoteIdent("orv_rl");
        std::string whereSql;
        for (const Expr* c : whereConds) {
            VType vt;
            whereSql += (whereSql.empty() ? "" : " AND ") + expr(*c, sc, vt);
        }
        std::string inner;
        for (auto& src : sc.sources) {
            const std::string a = quoteIdent(src.sqlAlias);
            for (auto& c : src.cols) {
                const std::string as = quoteIdent(src.sqlAlias + "$" + c.sqlName);
                inner += (inner.empty() ? "" : ", ") +
                         (c.sqlOverride.empty() ? a + "." + quoteIdent(c.sqlName) : c.sqlOverride) +
                         " AS " + as;
                c.sqlOverride = w + "." + as;
            }
            if (src.isTable) {
                const std::string as = quoteIdent(src.sqlAlias + "$rowid");
                inner += ", " + src.rowidOf() + " AS " + as;
                src.rowidSql = w + "." + as;
            }
        }
        inner += std::string(inner.empty() ? "" : ", ") + "row_number() OVER () AS orv_rownum";
        from = "(SELECT " + inner + " FROM " + from + (whereSql.empty() ? "" : " WHERE " + whereSql) +
               " LIMIT max(" + limit + ", 0)) AS " + w;
        whereConds.clear();
        limit.clear();
        sc.rownumSql = w + ".orv_rownum";
        compileList();
    }

    std::string sql = std::string("SELECT ") + (sel.distinct ? "DISTINCT " : "") + list;
    if (!from.empty()) sql += " FROM " + from;
    if (!whereConds.empty()) {
        std::string w;
        for (const Expr* c : whereConds) {
            VType vt;
            w += (w.empty() ? "" : " AND ") + expr(*c, sc, vt);
        }
        sql += " WHERE " + w;
    }
    if (!sel.groupBy.empty()) {
        std::string g;
        for (const auto& x : sel.groupBy) {
            VType vt;
            g += (g.empty() ? "" : ", ") + expr(*x, sc, vt);
        }
        sql += " GROUP BY " + g;
    }
    if (sel.having) {
        VType vt;
        sql += " HAVING " + expr(*sel.having, sc, vt);
    }
    if (withOrder && !sel.orderBy.empty()) {
        std::string o;
        for (const auto& oi : sel.orderBy) {
            std::string key;
            const Expr& x = *oi.expr;
            if (x.kind == ExprKind::Number) {
                int pos = std::atoi(x.text.c_str());
                if (pos < 1 || pos > int(cols.size()) || x.text.find('.') != std::string::npos)
                    throw OraError(1785,
                                   "ORDER BY item must be the number of a SELECT-list expression",
                                   x.offset);
                key = std::to_string(pos);
            } else if (x.kind == ExprKind::Column && x.name.parts.size() == 1) {
                // a select-list alias wins over a table column
                int pos = -1;
                for (size_t k = 0; k < sel.items.size() && pos < 0; ++k)
                    if (sel.items[k].hasAlias && sel.items[k].alias == x.name.parts[0])
                        pos = int(k);
                if (pos >= 0 && sel.items.size() == cols.size()) key = std::to_string(pos + 1);
            }
            if (key.empty()) {
                VType vt;
                key = expr(x, sc, vt);
            }
            o += (o.empty() ? "" : ", ") + key + (oi.desc ? " DESC" : "");
            // Oracle sorts NULLs as the largest value
            o += (oi.nulls == 1 || (oi.nulls == 0 && oi.desc)) ? " NULLS FIRST" : " NULLS LAST";
        }
        sql += " ORDER BY " + o;
    } else if (withOrder && !hierarchyOrder.empty()) {
        sql += " ORDER BY " + hierarchyOrder;
    }
    if (!limit.empty()) {
        sql += " LIMIT max(" + limit + ", 0)";
        // a member of UNION/MINUS/INTERSECT cannot end in a LIMIT of its own in SQLite
        if (!withOrder) sql = "SELECT * FROM (" + sql + ")";
    }
    if (out) *out = cols;
    if (headingsOut) *headingsOut = headings;
    return sql;
}

Compiled Compiler::select(const Select& sel) {
    Compiled c;
    c.sql = compileSelect(sel, nullptr, &c.columns);
    return c;
}

// ------------------------------------------------------------------ DML

std::string Compiler::convertForColumn(const std::string& sql, VType from, const ColumnRow& c,
                                       const std::string& qualifiedName, int offset) {
    VType to = typeOf(c.type);
    if (from == VType::Null) return "NULL";
    switch (to) {
    case VType::Number: {
        if (isDateish(from)) inconsistent(VType::Number, from, offset);
        std::string x = from == VType::Number ? sql : "ora_num(" + sql + ")";
        if (c.type == "NUMBER" && (c.hasPrecision || c.scale != 0 || c.hasScale))
            x = "ora_num_fit(" + x + ", " + std::to_string(c.hasPrecision ? c.precision : 0) +
                ", " + std::to_string(c.scale) + ")";
        return x;
    }
    case VType::Date:
        if (from == VType::Number) inconsistent(VType::Date, from, offset);
        if (from == VType::Date) return sql;
        if (from == VType::Timestamp) return "substr(" + sql + ", 1, 19)";
        return "ora_as_date(" + sql + ")";
    case VType::Timestamp:
        if (from == VType::Number) inconsistent(VType::Timestamp, from, offset);
        if (from == VType::Timestamp) return sql;
        if (from == VType::Date) return "(" + sql + " || '.000000000')";
        return "ora_to_timestamp(" + sql + ")";
    case VType::Text:
    case VType::Char: {
        std::string x = sql;
        if (from == VType::Number)
            x = "ora_to_char_num(" + x + ")";
        else if (from == VType::Date)
            x = "ora_to_char_date(" + x + ")";
        else if (from == VType::Timestamp)
            x = "ora_to_char_ts(" + x + ")";
        // a ROWID column holds the 18-character text form whatever its declared length
        if (c.type != "ROWID")
            x = "ora_check_len(" + x + ", " + std::to_string(c.length) + ", " +
                quoteLiteral(qualifiedName) + ")";
        if (to == VType::Char) x = "ora_charpad(" + x + ", " + std::to_string(c.length) + ")";
        return x;
    }
    case VType::Clob:
        if (from == VType::Number) return "ora_to_char_num(" + sql + ")";
        if (from == VType::Date) return "ora_to_char_date(" + sql + ")";
        return sql;
    case VType::Blob:
        if (isDateish(from) || from == VType::Number) inconsistent(VType::Blob, from, offset);
        return "ora_check_raw(" + sql + ", " + std::to_string(c.type == "RAW" ? c.length : 0) +
               ", " + quoteLiteral(qualifiedName) + ")";
    default:
        return sql;
    }
}

Compiled Compiler::insert(const Insert& ins) {
    ResolvedTable t = resolveDmlTarget(ins.table, TableAccess::Insert);
    if (t.isView) return insertThroughView(ins, t);
    std::vector<const ColumnRow*> target;
    if (ins.columns.empty()) {
        for (const auto& c : t.columns)
            target.push_back(&c);
    } else {
        for (size_t i = 0; i < ins.columns.size(); ++i) {
            const ColumnRow* found = nullptr;
            for (const auto& c : t.columns)
                if (c.name == ins.columns[i]) found = &c;
            if (!found) invalidIdent("\"" + ins.columns[i] + "\"", ins.columnOffsets[i]);
            if (std::find(target.begin(), target.end(), found) != target.end())
                throw OraError(957, "duplicate column name", ins.columnOffsets[i]);
            target.push_back(found);
        }
    }
    return insertRows(ins, t, target);
}

Compiled Compiler::insertRows(const Insert& ins, const ResolvedTable& t,
                              const std::vector<const ColumnRow*>& target) {
    Compiled out;
    out.targetStorage = t.storage;
    auto qualified = [&](const ColumnRow& c) {
        return "\"" + t.owner + "\".\"" + t.name + "\".\"" + c.name + "\"";
    };
    // columns not named take their DEFAULT
    std::vector<const ColumnRow*> defaults;
    for (const auto& c : t.columns)
        if (!c.defaultSql.empty() && std::find(target.begin(), target.end(), &c) == target.end())
            defaults.push_back(&c);
    std::string cols;
    for (const ColumnRow* c : target)
        cols += (cols.empty() ? "" : ", ") + quoteIdent(c->name);
    for (const ColumnRow* c : defaults)
        cols += (cols.empty() ? "" : ", ") + quoteIdent(c->name);
    std::vector<std::string> defaultSql;
    for (const ColumnRow* c : defaults) {
        auto e = parseExpression(c->defaultSql);
        VType vt;
        std::string x = columnExpression(*e, nullptr, &vt);
        defaultSql.push_back(convertForColumn(x, vt, *c, qualified(*c), -1));
    }
    Scope empty;
    if (!ins.values.empty()) {
        if (ins.values.size() < target.size())
            throw OraError(947, "not enough values", ins.values.back()->offset);
        if (ins.values.size() > target.size())
            throw OraError(913, "too many values", ins.values[target.size()]->offset);
        std::string vals;
        for (size_t i = 0; i < ins.values.size(); ++i) {
            VType vt;
            std::string x = expr(*ins.values[i], empty, vt);
            vals += (i ? ", " : "") + convertForColumn(x, vt, *target[i], qualified(*target[i]),
                                                       ins.values[i]->offset);
        }
        for (const auto& d : defaultSql)
            vals += (vals.empty() ? "" : ", ") + d;
        out.sql = "INSERT INTO " + t.storage + " (" + cols + ") VALUES (" + vals + ")";
        return out;
    }
    std::vector<OutColumn> sc;
    std::string sub = compileSelect(*ins.select, nullptr, &sc);
    if (sc.size() < target.size()) throw OraError(947, "not enough values", ins.select->offset);
    if (sc.size() > target.size()) throw OraError(913, "too many values", ins.select->offset);
    std::string list;
    for (size_t i = 0; i < sc.size(); ++i)
        list +=
            (i ? ", " : "") + convertForColumn("s.c" + std::to_string(i + 1), sc[i].vt, *target[i],
                                               qualified(*target[i]), ins.select->offset);
    for (const auto& d : defaultSql)
        list += ", " + d;
    out.sql = "INSERT INTO " + t.storage + " (" + cols + ") SELECT " + list + " FROM (" + sub +
              ") AS s WHERE ora_alive()";
    return out;
}

Compiled Compiler::update(const Update& upd) {
    ResolvedTable t = resolveDmlTarget(upd.table, TableAccess::Update);
    if (t.isView) return updateThroughView(upd, t);
    Compiled out;
    out.targetStorage = t.storage;
    Scope sc;
    TableRef ref;
    ref.name = upd.table;
    ref.alias = upd.alias;
    ref.offset = upd.table.offset();
    addSource(sc, ref, nullptr);
    auto& src = sc.sources[0];
    std::string sets;
    std::vector<std::string> seen;
    for (const auto& a : upd.sets) {
        const ColumnRow* c = nullptr;
        for (const auto& col : t.columns)
            if (col.name == a.column) c = &col;
        if (!c) invalidIdent("\"" + a.column + "\"", a.offset);
        if (t.objId == kViewTextObjId && a.column != "TEXT")
            throw OraError(1031, "insufficient privileges", a.offset);
        if (std::find(seen.begin(), seen.end(), a.column) != seen.end())
            throw OraError(957, "duplicate column name", a.offset);
        seen.push_back(a.column);
        VType vt;
        std::string x = expr(*a.value, sc, vt);
        std::string q = "\"" + t.owner + "\".\"" + t.name + "\".\"" + c->name + "\"";
        sets += (sets.empty() ? "" : ", ") + quoteIdent(c->name) + " = " +
                convertForColumn(x, vt, *c, q, a.value->offset);
    }
    out.sql = "UPDATE " + t.storage + " AS " + quoteIdent(src.sqlAlias) + " SET " + sets +
              " WHERE ora_alive()";
    if (upd.where) {
        VType vt;
        out.sql += " AND " + expr(*upd.where, sc, vt);
    }
    return out;
}

Compiled Compiler::remove(const Delete& del) {
    ResolvedTable t = resolveDmlTarget(del.table, TableAccess::Delete);
    if (t.isView) return deleteThroughView(del, t);
    Compiled out;
    out.targetStorage = t.storage;
    Scope sc;
    TableRef ref;
    ref.name = del.table;
    ref.alias = del.alias;
    ref.offset = del.table.offset();
    addSource(sc, ref, nullptr);
    out.sql = "DELETE FROM " + t.storage + " AS " + quoteIdent(sc.sources[0].sqlAlias) +
              " WHERE ora_alive()";
    if (del.where) {
        VType vt;
        out.sql += " AND " + expr(*del.where, sc, vt);
    }
    return out;
}

std::string Compiler::columnExpression(const Expr& e, const ResolvedTable* table, VType* type) {
    Scope sc;
    if (table) {
        Source src;
        src.sqlAlias = "";
        for (const auto& c : table->columns) {
            ColInfo ci;
            ci.name = c.name;
            ci.sqlName = c.name;
            ci.vt = typeOf(c.type);
            ci.meta = columnMeta(c);
            src.cols.push_back(ci);
        }
        sc.sources.push_back(std::move(src));
    }
    VType vt;
    std::string s = expr(e, sc, vt);
    if (!binds_.empty())
        throw OraError(1027, "bind variables not allowed for data definition operations", e.offset);
    if (type) *type = vt;
    return s;
}

} // namespace orv::engine
