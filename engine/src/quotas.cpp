/*
 * Turns the parsed QUOTA clauses of CREATE or ALTER USER into tablespace ids and writes them to
 * orv_quota. resolveQuotas runs first and yields at most one row per tablespace; storeQuotas then
 * applies each row with a delete or an upsert keyed on user and tablespace.
 */
#include "quotas.h"

#include "catalog.h"
#include "orv/engine/engine.h"

namespace orv::engine {

std::vector<QuotaRow> resolveQuotas(Catalog& catalog, const std::vector<ast::UserSpec::Quota>& q) {
    std::vector<QuotaRow> out;
    for (const auto& one : q) {
        auto ts = catalog.tablespaceId(one.ts);
        if (!ts) throw OraError(959, "tablespace '" + one.ts + "' does not exist", one.tsOffset);
        // An earlier clause for the same tablespace is dropped before the new one is added, so the
        // last clause wins; QUOTA 10M ON t QUOTA 0 ON t leaves only the 0.
        std::erase_if(out, [&](const QuotaRow& r) { return r.ts == *ts; });
        out.push_back({*ts, one.bytes});
    }
    return out;
}

void storeQuotas(sqlite3* db, int userId, const std::vector<QuotaRow>& quotas) {
    for (const auto& q : quotas) {
        // A zero removes the user's row for that tablespace; every other value, including -1 for
        // unlimited, is inserted or overwrites max_bytes through ON CONFLICT.
        if (q.maxBytes == 0) {
            Stmt d(db, "DELETE FROM orv_quota WHERE user_id=? AND ts=?");
            d.bind(1, userId).bind(2, q.ts).run();
            continue;
        }
        Stmt s(db, "INSERT INTO orv_quota(user_id, ts, max_bytes) VALUES(?,?,?) "
                   "ON CONFLICT(user_id, ts) DO UPDATE SET max_bytes = excluded.max_bytes");
        s.bind(1, userId).bind(2, q.ts).bind(3, q.maxBytes).run();
    }
}

} // namespace orv::engine
