// TABLE (collection) in FROM: the elements of a collection of a schema type as rows. The
// collection arrives as the JSON array PL/SQL passes for it (a variable, a function's result);
// DBMS_XPLAN.DISPLAY is such a function whose rows are the formatted plan.
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"

#include "catalog/types.h"
#include "front/parser.h"

#include <cctype>

namespace orv::engine {

using namespace ast;

namespace {

[[noreturn]] void notNestedTable(int offset) {
    throw OraError(22905, "cannot access rows from a non-nested table item", offset);
}

bool isMultiset(const Expr& e) {
    return e.kind == ExprKind::Subquery && e.text == "MULTISET" && e.select;
}

std::string dotted(const Expr& e) {
    if (e.kind == ExprKind::Func) return e.text;
    std::string s;
    for (size_t i = 0; i < e.name.parts.size(); ++i)
        s += (i ? "." : "") + e.name.parts[i];
    return s;
}

// an element's attribute (or the element itself) read from json_each's row j, in its type
std::string elementColumn(const ColumnRow& c, bool object) {
    const std::string path = object ? "'$.\"" + c.name + "\"'" : "'$'";
    const std::string raw = object ? "json_extract(j.value, " + path + ")" : "j.value";
    switch (Compiler::typeOf(c.type)) {
    case VType::Number:
        return "ora_num(" + raw + ")";
    case VType::Blob:
        return "ora_hextoraw(" + raw + ")";
    default:
        return raw;
    }
}

// [OWNER.]NAME of a plan table, upper-cased: a name and nothing else
std::optional<std::string> planTableName(const std::string& given) {
    std::string out;
    bool start = true;
    for (char ch : given) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '.' && !start && out.find('.') == std::string::npos) {
            out += "\".\"";
            start = true;
            continue;
        }
        if (start ? !std::isalpha(c) : !(std::isalnum(c) || c == '_' || c == '$' || c == '#'))
            return std::nullopt;
        out += char(std::toupper(c));
        start = false;
    }
    if (start) return std::nullopt;
    return "\"" + out + "\"";
}

} // namespace

void Compiler::collectionSource(Source& src, const TableRef& ref) {
    const Expr& e = *ref.collection;
    Scope none;
    if ((e.kind == ExprKind::Func || e.kind == ExprKind::Column) &&
        builtinName(dotted(e)) == "DBMS_XPLAN.DISPLAY")
        return planDisplaySource(src, e);
    std::string valueSql, typeName, typeOwner = s_.schema;
    VType vt;
    if (e.kind == ExprKind::Func && e.text == "CAST" && e.args.size() == 2) {
        if (e.args[1]->kind != ExprKind::Column) notNestedTable(e.offset);
        typeName = e.args[1]->text;
        if (isMultiset(*e.args[0])) return multisetSource(src, ref, e, typeOwner, typeName);
        valueSql = expr(*e.args[0], none, vt);
        if (vt == VType::Number || isDateish(vt) || isInterval(vt))
            throw OraError(932, std::string("inconsistent datatypes: expected - got ") +
                                    typeWord(vt),
                           e.args[0]->offset);
    } else if ((e.kind == ExprKind::Func || e.kind == ExprKind::Column) && s_.storedFunction) {
        const auto key = s_.storedFunction(e.name.parts);
        if (!key) {
            if (e.kind == ExprKind::Column)
                invalidIdent(shownName(e.name.parts), e.offset);
            valueSql = expr(e, none, vt); // a built-in's errors, else a scalar
            notNestedTable(e.offset);
        }
        auto ret = functionReturnType(*s_.catalog, *key);
        if (!ret) notNestedTable(e.offset);
        typeName = *ret;
        typeOwner = key->substr(0, key->find('.'));
        if (e.kind == ExprKind::Column) {
            valueSql = "ora_plsql(" + quoteLiteral(*key) + ")";
        } else {
            valueSql = storedCall(e, none, vt);
        }
    } else {
        notNestedTable(e.offset);
    }
    const auto type = findSchemaType(*s_.catalog, typeOwner, typeName);
    if (!type) {
        if (e.kind == ExprKind::Func && e.text == "CAST")
            throw OraError(902, "invalid datatype", e.args[1]->offset);
        notNestedTable(e.offset);
    }
    if (!type->collection) notNestedTable(e.offset);
    const CollectionRows rows = collectionRows(*s_.catalog, *type);
    std::string list;
    for (size_t i = 0; i < rows.columns.size(); ++i) {
        const ColumnRow& c = rows.columns[i];
        list += (i ? ", " : "") + elementColumn(c, rows.objectElements) + " AS c" +
                std::to_string(i + 1);
        ColInfo ci;
        ci.name = c.name;
        ci.sqlName = "c" + std::to_string(i + 1);
        ci.meta = columnMeta(c);
        ci.vt = typeOf(c.type);
        src.cols.push_back(std::move(ci));
    }
    // a value that is no collection's JSON reads as no rows
    src.fromSql = "(SELECT " + list + " FROM json_each(CASE WHEN json_valid(" + valueSql +
                  ") AND json_type(" + valueSql + ") = 'array' THEN " + valueSql +
                  " END) AS j ORDER BY j.key)";
    src.alias = ref.alias;
}

// TABLE (CAST (MULTISET (subquery) AS type)): the subquery's rows are the elements, its
// columns taken in order as the element (or the element's attributes), so nothing goes through
// the JSON a collection value travels in.
void Compiler::multisetSource(Source& src, const ast::TableRef& ref, const ast::Expr& cast,
                              const std::string& owner, const std::string& typeName) {
    const Expr& m = *cast.args[0];
    const auto type = findSchemaType(*s_.catalog, owner, typeName);
    if (!type) throw OraError(902, "invalid datatype", cast.args[1]->offset);
    if (!type->collection)
        throw OraError(932, "inconsistent datatypes: expected - got -", cast.args[1]->offset);
    const CollectionRows rows = collectionRows(*s_.catalog, *type);
    std::vector<OutColumn> cols;
    const std::string sub = compileSelect(*m.select, nullptr, &cols);
    if (cols.size() > rows.columns.size()) throw OraError(913, "too many values", m.offset);
    if (cols.size() < rows.columns.size()) throw OraError(947, "not enough values", m.offset);
    std::string list;
    for (size_t i = 0; i < rows.columns.size(); ++i) {
        const ColumnRow& c = rows.columns[i];
        const VType want = typeOf(c.type), got = cols[i].vt;
        const bool number = want == VType::Number, gotNumber = got == VType::Number;
        if (got != VType::Unknown && got != VType::Null &&
            (number != gotNumber || isDateish(want) != isDateish(got)))
            throw OraError(932, std::string("inconsistent datatypes: expected ") +
                                    typeWord(want) + " got " + typeWord(got),
                           m.offset);
        const std::string n = "c" + std::to_string(i + 1);
        list += (i ? ", " : "") + std::string("m.") + n + " AS " + n;
        ColInfo ci;
        ci.name = c.name;
        ci.sqlName = n;
        ci.meta = columnMeta(c);
        ci.vt = want;
        src.cols.push_back(std::move(ci));
    }
    src.fromSql = "(SELECT " + list + " FROM (" + sub + ") AS m)";
    src.alias = ref.alias;
}

// DBMS_XPLAN.DISPLAY([table [, statement_id [, format]]]): the rows of the plan table (named
// by a literal, resolved and checked as any query's table) formatted by ora_plan_display, which
// takes them in the order they were written (a full scan's order).
void Compiler::planDisplaySource(Source& src, const Expr& call) {
    if (call.args.size() > 4)
        throw OraError(6553, "PLS-306: wrong number or types of arguments in call to 'DISPLAY'",
                       call.offset);
    std::string table = "\"PLAN_TABLE\"";
    if (!call.args.empty() && call.args[0]->kind != ExprKind::Null) {
        const Expr& t = *call.args[0];
        auto name = t.kind == ExprKind::String ? planTableName(t.text) : std::nullopt;
        if (!name) throw OraError(903, "invalid table name", t.offset);
        table = *name;
    }
    const std::string text =
        "SELECT 1 AS R, STATEMENT_ID AS S, ID AS I, PARENT_ID AS P, OPERATION AS O, "
        "OPTIONS AS X, OBJECT_NAME AS N, CARDINALITY AS C, BYTES AS B, COST AS K, IO_COST AS "
        "IO FROM " +
        table;
    Scope none;
    auto arg = [&](size_t i) {
        if (i >= call.args.size()) return std::string("NULL");
        VType vt;
        return expr(*call.args[i], none, vt);
    };
    const std::string stmtId = arg(1), format = arg(2);
    Compiled inner;
    try {
        const ast::Statement parsed = parseStatement(text);
        Compiler sub(s_, text);
        inner = sub.select(*parsed.as<ast::Query>().select);
        for (const auto& r : sub.references())
            addReference(r.objId, r.owner, r.name, r.type);
    } catch (const OraError& e) {
        throw OraError(e.code(), e.text(), call.args.empty() ? call.offset : call.args[0]->offset);
    }
    // joined to one row, so an empty plan table still gives its message
    src.fromSql = "(SELECT j.value AS c1 FROM json_each((SELECT ora_plan_display(" + format +
                  ", " + stmtId + ", " + quoteLiteral(replaceAll(table, "\"", "")) +
                  ", q.c1, q.c2, q.c3, q.c4, q.c5, q.c6, q.c7, q.c8, q.c9, q.c10, q.c11) "
                  "FROM (SELECT 1) AS d LEFT JOIN (" +
                  inner.sql + ") AS q ON 1)) AS j ORDER BY j.key)";
    ColInfo ci;
    ci.name = "PLAN_TABLE_OUTPUT";
    ci.sqlName = "c1";
    ci.vt = VType::Text;
    ci.meta = metaFor(VType::Text, ci.name);
    ci.meta.size = 300;
    src.cols.push_back(std::move(ci));
    src.alias = src.ref ? src.ref->alias : std::string();
}

} // namespace orv::engine
