// DML on a view that an INSTEAD OF trigger takes over: nothing is written by the statement
// itself; it gives the rows the trigger runs for (the view's rows chosen by the WHERE clause,
// and the new values of an UPDATE), and the cursor fires the trigger once per row.
#include "bind/bind_util.h"
#include "bind/compiler.h"
#include "bind/compiler_scope.h"

namespace orv::engine {

using namespace ast;

bool Compiler::insteadOfFires(int viewId, const char* event) {
    for (const auto& t : s_.catalog->triggersOn(viewId))
        if (t.enabled && t.timing == "INSTEAD OF" && t.event.find(event) != std::string::npos)
            return true;
    return false;
}

Compiled Compiler::rowsOfView(CompiledKind kind, const ResolvedTable& view,
                              const std::string& alias, const std::vector<Assignment>* sets,
                              const Expr* where) {
    Compiled out = dmlResult(kind, view);
    out.insteadOf = true;
    Scope sc;
    TableRef ref;
    ref.name.parts = {view.owner, view.name};
    ref.name.offsets = {0, 0};
    ref.alias = alias.empty() ? view.name : alias;
    // the rows are read as a query of the view (its query with its owner's rights)
    addSource(sc, ref, nullptr);
    auto& src = sc.sources[0];
    src.alias = alias.empty() ? view.name : alias;
    const std::string a = quoteIdent(src.sqlAlias);
    std::string list;
    for (const auto& c : src.cols) {
        list += (list.empty() ? "" : ", ") + a + "." + quoteIdent(c.sqlName);
        out.oldColumns.push_back(c.name);
    }
    if (sets) {
        std::vector<std::string> seen;
        for (const auto& s : *sets) {
            const ColumnRow* c = nullptr;
            for (const auto& col : view.columns)
                if (col.name == s.column) c = &col;
            if (!c) invalidIdent("\"" + s.column + "\"", s.offset);
            if (std::find(seen.begin(), seen.end(), s.column) != seen.end())
                throw OraError(957, "duplicate column name", s.offset);
            seen.push_back(s.column);
            VType vt;
            const std::string x = expr(*s.value, sc, vt);
            const std::string q = "\"" + view.owner + "\".\"" + view.name + "\".\"" + c->name + "\"";
            list += ", " + convertForColumn(x, vt, *c, q, s.value->offset);
            out.rowColumns.push_back(c->name);
        }
    }
    std::string cond;
    if (where) {
        VType vt;
        cond = " AND " + expr(*where, sc, vt);
    }
    out.rowsSql = "SELECT " + list + " FROM " + src.fromSql + " AS " + a + " WHERE ora_alive()" + cond;
    out.sql = out.rowsSql; // prepared, never stepped: the trigger does the work
    return out;
}

} // namespace orv::engine
