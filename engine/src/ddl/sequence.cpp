// CREATE and DROP SEQUENCE.
#include "catalog/segments.h"
#include "ddl/executors.h"
#include "exec/temptables.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "runtime/values.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace orv::engine::ddl {

void createSequence(DdlContext& cx, const ast::CreateSequence& q) {
    const int off = q.name.offset();
    int ownerId = cx.state.schemaId;
    if (q.name.parts.size() == 2) {
        auto u = cx.catalog.findUser(q.name.parts[0]);
        if (!u || u->type != 1)
            throw OraError(1918, "user '" + q.name.parts[0] + "' does not exist", off);
        ownerId = u->id;
    }
    if (ownerId == cx.state.userId) {
        if (!cx.state.has("CREATE SEQUENCE") && !cx.state.has("CREATE ANY SEQUENCE"))
            throw OraError(1031, "insufficient privileges", off);
    } else if (!cx.state.has("CREATE ANY SEQUENCE")) {
        throw OraError(1031, "insufficient privileges", off);
    }
    if (cx.catalog.findObject(ownerId, q.name.last()))
        throw OraError(955, "name is already used by an existing object", off);
    const long long big = 9223372036854775806LL;
    long long mn = q.minValue.value_or(q.increment > 0 ? 1 : -big);
    long long mx = q.maxValue.value_or(q.increment > 0 ? big : -1);
    if (mn >= mx) throw OraError(4004, "MINVALUE must be less than MAXVALUE", off);
    long long start = q.start.value_or(q.increment > 0 ? mn : mx);
    if (start < mn) throw OraError(4006, "START WITH cannot be less than MINVALUE", off);
    if (start > mx) throw OraError(4008, "START WITH cannot be more than MAXVALUE", off);
    if (q.cache == 1 || q.cache < 0)
        throw OraError(4010, "the number of values to CACHE must be greater than 1", off);
    const int id = cx.catalog.nextObjectId();
    const std::string now = dateToStorage(nowLocal());
    cx.write.addObject({id, ownerId, q.name.last(), "SEQUENCE"}, now);
    cx.write.addSequence(id, mn, mx, q.increment, q.cycle, q.order, q.cache, start);
}


void dropSequence(DdlContext& cx, const ast::ObjectTarget& st) {
    int ownerId = cx.state.schemaId;
    if (st.object.parts.size() == 2) {
        auto u = cx.catalog.findUser(st.object.parts[0]);
        if (!u || u->type != 1) throw OraError(2289, "sequence does not exist", st.object.offset());
        ownerId = u->id;
    }
    auto seq = cx.catalog.findSequence(ownerId, st.object.last());
    if (!seq) throw OraError(2289, "sequence does not exist", st.object.offset());
    if (ownerId != cx.state.userId && !cx.state.has("DROP ANY SEQUENCE"))
        throw OraError(1031, "insufficient privileges", st.object.offset());
    cx.write.forgetObject(seq->id);
}

} // namespace orv::engine::ddl
