// INSERT ALL | FIRST: one INSERT ... SELECT per INTO clause over the source query, each taking
// the source rows its WHEN holds for (FIRST: and no earlier WHEN held for; ELSE: no WHEN held
// for). The INTO clauses' VALUES read the source's columns by the names its select list gives.
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"

#include <algorithm>

namespace orv::engine {

using namespace ast;

Compiled Compiler::multiInsertStatement(const Insert& ins) {
    TableRef ref;
    ref.select = ins.select;
    ref.offset = ins.select->offset;
    Scope sc;
    addSource(sc, ref, nullptr);
    const Source& src = sc.sources[0];
    const std::string from = src.fromSql + " AS " + quoteIdent(src.sqlAlias);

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
    for (const auto& in : ins.intos) {
        ResolvedTable t = resolveDmlTarget(in.table, TableAccess::Insert);
        if (t.isView) throw OraError(1702, "a view is not appropriate here", in.table.offset());
        const std::vector<const ColumnRow*> target = insertColumns(in, t);
        std::vector<std::string> names, defaults;
        const std::string cols = insertColumnList(t, target, names, defaults);
        // without VALUES the source's columns go in, in order
        const size_t given = in.values.empty() ? src.cols.size() : in.values.size();
        const int valuesOffset = in.values.empty() ? ins.select->offset : in.values.back()->offset;
        if (given < target.size()) throw OraError(947, "not enough values", valuesOffset);
        if (given > target.size())
            throw OraError(913, "too many values",
                           in.values.empty() ? ins.select->offset
                                             : in.values[target.size()]->offset);
        std::string vals;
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
            vals += (i ? ", " : "") +
                    convertForColumn(x, vt, c,
                                     "\"" + t.owner + "\".\"" + t.name + "\".\"" + c.name + "\"",
                                     off);
        }
        for (const auto& d : defaults)
            vals += (vals.empty() ? "" : ", ") + d;
        const std::string cond = conditionOf(in);
        const std::string sql = "INSERT INTO " + t.storage + " (" + cols + ") SELECT " + vals +
                                " FROM " + from + " WHERE ora_alive()" +
                                (cond.empty() ? "" : " AND " + cond);
        if (out.sql.empty()) {
            out = dmlResult(CompiledKind::Insert, t);
            out.sql = sql;
        } else {
            Compiled::Step step;
            step.kind = CompiledKind::Insert;
            step.sql = sql;
            step.targetObjId = t.objId;
            step.targetStorage = t.storage;
            out.then.push_back(std::move(step));
        }
    }
    return out;
}

} // namespace orv::engine
