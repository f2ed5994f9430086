// ALTER TABLESPACE and ALTER DATABASE on files, and the tablespace checks other DDL shares.
#include "catalog/segments.h"
#include "ddl/executors.h"

namespace orv::engine::ddl {

void alterStorage(DdlContext& cx, const ast::Statement& s) {
    const auto& st = s.as<ast::AlterStorage>();
    cx.requirePrivilege(st.objectType == ast::ObjectKind::Tablespace ? "ALTER TABLESPACE"
                                                                     : "ALTER DATABASE",
                        s.offset);
    // the catalog's files change; no file is written, the data stay in the one file
    orv::engine::alterStorage(cx.db, st);
}

std::vector<std::pair<int, long long>>
resolveQuotas(DdlContext& cx, const std::vector<ast::UserSpec::Quota>& quotas) {
    std::vector<std::pair<int, long long>> out;
    for (const auto& q : quotas) {
        auto t = cx.catalog.tablespaceId(q.tablespace);
        if (!t) throw OraError(959, "tablespace '" + q.tablespace + "' does not exist", q.offset);
        Stmt c(cx.db, "SELECT contents FROM orv_ts WHERE ts = ?");
        c.bind(1, *t);
        if (c.step() && c.text(0) == "TEMPORARY")
            throw OraError(30041, "Cannot grant quota on the tablespace", q.offset);
        out.emplace_back(*t, q.bytes);
    }
    return out;
}

int tablespaceOf(DdlContext& cx, const std::string& name, int offset) {
    auto t = cx.catalog.tablespaceId(name);
    if (!t) throw OraError(959, "tablespace '" + name + "' does not exist", offset);
    Stmt c(cx.db, "SELECT contents FROM orv_ts WHERE ts=?");
    c.bind(1, *t);
    if (c.step() && c.text(0) == "TEMPORARY")
        throw OraError(2195, "Attempt to create PERMANENT object in a TEMPORARY tablespace",
                       offset);
    if (c.text(0) == "UNDO")
        throw OraError(30022, "Cannot create segments in undo tablespace", offset);
    return *t;
}

} // namespace orv::engine::ddl
