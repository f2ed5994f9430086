// CREATE, ALTER and DROP SEQUENCE.
#include "catalog/segments.h"
#include "ddl/executors.h"
#include "exec/temptables.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "runtime/values.h"

#include <algorithm>
#include <cmath>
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

namespace {
constexpr long long kBig = 9223372036854775806LL; // NOMAXVALUE of an ascending sequence

// The sequence a statement names, in the current schema unless qualified (ORA-02289).
ObjectRow existingSequence(DdlContext& cx, const ast::Name& name) {
    int ownerId = cx.state.schemaId;
    if (name.parts.size() == 2) {
        auto u = cx.catalog.findUser(name.parts[0]);
        if (!u || u->type != 1) throw OraError(2289, "sequence does not exist", name.offset());
        ownerId = u->id;
    }
    auto seq = cx.catalog.findSequence(ownerId, name.last());
    if (!seq) throw OraError(2289, "sequence does not exist", name.offset());
    return *seq;
}
} // namespace

// The sequence keeps its next number; the bounds must still admit it (ORA-04007, ORA-04009).
void alterSequence(DdlContext& cx, const ast::AlterSequence& st) {
    const int off = st.name.offset();
    const ObjectRow seq = existingSequence(cx, st.name);
    if (seq.ownerId != cx.state.userId && !cx.state.has("ALTER ANY SEQUENCE") &&
        !cx.catalog.objectPrivileges(seq.id, cx.state.ids).count("ALTER"))
        throw OraError(1031, "insufficient privileges", off);
    SequenceRow q = *cx.catalog.sequence(seq.id);
    // the last number handed out (one step before the start when none was)
    const bool wasUp = q.increment > 0;
    const long long last = q.nextValue - q.increment;
    if (st.increment) q.increment = *st.increment;
    const bool up = q.increment > 0;
    if (st.minValue) q.minValue = *st.minValue;
    if (st.noMinValue) q.minValue = up ? 1 : -kBig;
    if (st.maxValue) q.maxValue = *st.maxValue;
    if (st.noMaxValue) q.maxValue = up ? kBig : -1;
    if (st.cycle) q.cycle = *st.cycle;
    if (st.order) q.order = *st.order;
    if (st.cache) q.cache = *st.cache;
    if (q.minValue >= q.maxValue) throw OraError(4004, "MINVALUE must be less than MAXVALUE", off);
    if (q.minValue > (wasUp ? q.nextValue : last))
        throw OraError(4007, "MINVALUE cannot be made to exceed the current value", off);
    if (q.maxValue < (wasUp ? last : q.nextValue))
        throw OraError(4009, "MAXVALUE cannot be made to be less than the current value", off);
    if (q.cache == 1 || q.cache < 0)
        throw OraError(4010, "the number of values to CACHE must be greater than 1", off);
    const long double cycleLength =
        ((long double)q.maxValue - (long double)q.minValue) / std::abs((long double)q.increment);
    if (q.cycle && q.cache > 0 && (long double)q.cache > cycleLength + 1)
        throw OraError(4013, "number to CACHE must be less than one cycle", off);
    cx.write.setSequence(seq.id, q);
    cx.write.touchObject(seq.id, dateToStorage(nowLocal()));
}

void dropSequence(DdlContext& cx, const ast::ObjectTarget& st) {
    const ObjectRow seq = existingSequence(cx, st.object);
    if (seq.ownerId != cx.state.userId && !cx.state.has("DROP ANY SEQUENCE"))
        throw OraError(1031, "insufficient privileges", st.object.offset());
    cx.write.forgetObject(seq.id);
}

} // namespace orv::engine::ddl
