// INSERT ALL | FIRST: one query reads the source once and gives, per source row, whether each
// INTO clause takes it (its WHEN holds; FIRST: and no earlier WHEN held; ELSE: no WHEN held)
// and the values each INTO clause inserts; the cursor writes them (exec/multi_insert_run.cpp).
// The INTO clauses' VALUES read the source's columns by the names its select list gives.
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"

#include <algorithm>
#include <set>

namespace orv::engine {

using namespace ast;

Compiled Compiler::multiInsertStatement(const Insert& ins) {
    TableRef ref;
    ref.select = ins.select;
    ref.offset = ins.select->offset;
    Scope sc;
    addSource(sc, ref, nullptr);
    const Source& src = sc.sources[0];
    // OFFSET keeps SQLite from copying the source's expressions into each reference to them
    // (SYS_GUID, DBMS_RANDOM and sequences would then be evaluated once per reference)
    const std::string from = "(SELECT * FROM " + src.fromSql + " LIMIT -1 OFFSET 0) AS " +
                             quoteIdent(src.sqlAlias);

    // the conditions, once each (the INTO clauses of one WHEN share it)
    std::vector<const Expr*> whens;
    std::vector<std::string> whenSql;
    for (const auto& in : ins.intos)
        if (in.when && (whens.empty() || whens.back() != in.when.get())) {
            VType vt;
            whens.push_back(in.when.get());
            whenSql.push_back("coalesce((" + expr(*in.when, sc, vt) + "), 0)");
        }
    auto conditionOf = [&](const Insert& in) {
        std::string cond;
        size_t upTo = whens.size(); // ELSE: none of them held
        if (in.when) {
            upTo = size_t(std::find(whens.begin(), whens.end(), in.when.get()) - whens.begin());
            cond = whenSql[upTo];
            if (ins.multi != MultiInsert::First) return cond;
        }
        for (size_t j = 0; j < upTo; ++j)
            cond += (cond.empty() ? "NOT " : " AND NOT ") + whenSql[j];
        return cond;
    };

    Compiled out;
    std::vector<std::string> select; // the query's columns: conditions, then each INTO's values
    for (const auto& in : ins.intos) {
        ResolvedTable t = resolveDmlTarget(in.table, TableAccess::Insert);
        if (t.isView) throw OraError(1702, "a view is not appropriate here", in.table.offset());
        const std::vector<const ColumnRow*> target = insertColumns(in, t);
        IntoTarget into;
        into.objId = t.objId;
        into.storage = t.storage;
        std::vector<std::string> defaults;
        insertColumnList(t, target, into.columns, defaults);
        // without VALUES the source's columns go in, in order
        const size_t given = in.values.empty() ? src.cols.size() : in.values.size();
        const int valuesOffset = in.values.empty() ? ins.select->offset : in.values.back()->offset;
        if (given < target.size()) throw OraError(947, "not enough values", valuesOffset);
        if (given > target.size())
            throw OraError(913, "too many values",
                           in.values.empty() ? ins.select->offset
                                             : in.values[target.size()]->offset);
        if (const std::string cond = conditionOf(in); !cond.empty()) {
            into.whenColumn = int(select.size());
            select.push_back("CASE WHEN " + cond + " THEN 1 ELSE 0 END");
        }
        into.firstValue = int(select.size());
        for (size_t i = 0; i < target.size(); ++i) {
            VType vt = VType::Unknown;
            std::string x;
            int off = ins.select->offset;
            if (in.values.empty()) {
                const ColInfo& c = src.cols[i];
                vt = c.vt;
                x = c.sqlOverride.empty() ? quoteIdent(src.sqlAlias) + "." + quoteIdent(c.sqlName)
                                          : c.sqlOverride;
            } else {
                x = expr(*in.values[i], sc, vt);
                off = in.values[i]->offset;
            }
            const ColumnRow& c = *target[i];
            select.push_back(convertForColumn(
                x, vt, c, "\"" + t.owner + "\".\"" + t.name + "\".\"" + c.name + "\"", off));
        }
        for (auto& d : defaults)
            select.push_back(std::move(d));
        if (out.intos.empty()) out = dmlResult(CompiledKind::Insert, t);
        out.intos.push_back(std::move(into));
    }
    std::string list;
    for (const auto& x : select)
        list += (list.empty() ? "" : ", ") + x;
    // the statement takes a sequence's next number once per source row: the references after
    // the first (the columns are computed in order) read it again
    const std::string next = "ora_nextval(", curr = "ora_currval(";
    std::set<std::string> taken;
    for (size_t p = list.find(next); p != std::string::npos; p = list.find(next, p + 1)) {
        const size_t comma = list.find(',', p);
        if (comma == std::string::npos) break;
        if (!taken.insert(list.substr(p + next.size(), comma - p - next.size())).second)
            list.replace(p, next.size(), curr);
    }
    out.sql = "SELECT " + list + " FROM " + from + " WHERE ora_alive()";
    return out;
}

} // namespace orv::engine
