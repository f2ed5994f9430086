// CREATE, ALTER and DROP PROFILE, and the password reuse rule profiles set.
#include "catalog/profiles.h"
#include "ddl/executors.h"
#include "runtime/values.h"

#include <set>

namespace orv::engine::ddl {

namespace {

// Each limit checked against its resource, then written; a resource named twice is refused.
void applyLimits(DdlContext& cx, const ast::ProfileSpec& p) {
    std::set<std::string> seen;
    const OraError badResource(2376, "invalid or redundant resource");
    for (const auto& l : p.limits) {
        const ProfileResourceInfo* r = profileResource(l.resource);
        if (!r || !seen.insert(l.resource).second)
            throw OraError(badResource.code(), badResource.text(), l.offset);
        const OraError badLimit(2377, "invalid resource limit", l.valueOffset);
        std::string text;
        std::optional<double> amount;
        if (!l.value.empty()) {
            const bool keyword = l.value == "UNLIMITED" || l.value == "DEFAULT";
            if (r->form == LimitForm::Function) {
                if (l.value == "UNLIMITED") throw badLimit;
                text = l.value;
            } else if (!keyword) {
                throw badLimit;
            } else {
                text = l.value;
            }
            if (p.name == "DEFAULT" && l.value == "DEFAULT") throw badLimit;
        } else {
            if (r->form == LimitForm::Function) throw badLimit;
            if (!l.unit.empty() && r->form != LimitForm::Size) throw badLimit;
            if (l.amount <= 0 && !(l.amount == 0 && r->form == LimitForm::Days)) throw badLimit;
            if (r->form != LimitForm::Days && l.amount != double((long long)l.amount))
                throw badLimit;
            if (r->form == LimitForm::Size) {
                // shown with the unit it was given in: 10M stays 10M
                text = std::to_string((long long)l.amount) + l.unit;
                amount = l.amount * (l.unit == "K" ? 1024.0 : l.unit == "M" ? 1048576.0 : 1.0);
            } else {
                text = limitText(l.amount);
                amount = l.amount;
            }
        }
        cx.write.setProfileLimit(p.name, r->name, text, amount);
    }
}

} // namespace

void createProfile(DdlContext& cx, const ast::ProfileSpec& p) {
    cx.requirePrivilege("CREATE PROFILE", p.nameOffset);
    if (profileExists(cx.db, p.name))
        throw OraError(2379, "profile " + p.name + " already exists", p.nameOffset);
    cx.write.addProfile(p.name);
    applyLimits(cx, p);
}

void alterProfile(DdlContext& cx, const ast::ProfileSpec& p) {
    cx.requirePrivilege("ALTER PROFILE", p.nameOffset);
    if (!profileExists(cx.db, p.name))
        throw OraError(2380, "profile " + p.name + " does not exist", p.nameOffset);
    applyLimits(cx, p);
}

void dropProfile(DdlContext& cx, const ast::ProfileSpec& p) {
    cx.requirePrivilege("DROP PROFILE", p.nameOffset);
    if (p.name == "DEFAULT")
        throw OraError(2381, "cannot drop PUBLIC_DEFAULT profile", p.nameOffset);
    if (!profileExists(cx.db, p.name))
        throw OraError(2380, "profile " + p.name + " does not exist", p.nameOffset);
    if (!p.cascade) {
        Stmt s(cx.db, "SELECT 1 FROM orv_user WHERE profile=? LIMIT 1");
        s.bind(1, p.name);
        if (s.step())
            throw OraError(2382,
                           "profile " + p.name + " has users assigned, cannot drop without CASCADE",
                           p.nameOffset);
    }
    cx.write.dropProfile(p.name);
}

} // namespace orv::engine::ddl
