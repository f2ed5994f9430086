/*
 * Loads the resource limits from DBA_PROFILES into one TOProfile per profile, and converts limit
 * texts to numbers and back. LoadProfiles first counts the distinct profiles, but only to reserve
 * room. It then walks the rows ordered by profile and resource, and starts a new record whenever
 * the profile name changes, so the grouping depends on that ORDER BY. Every limit is kept as text
 * in LimitTexts. For the resources listed in numericFields it is also parsed by ParseLimit into
 * the matching member.
 */
#include "core/managers/profiles.h"

#include "core/runner.h"

#include <QHash>
#include <cmath>
#include <limits>

qint64 ParseLimit(const QString& text) {
    QString t = text.trimmed();
    if (t == QLatin1String("DEFAULT")) return 0;
    if (t == QLatin1String("UNLIMITED")) return -1;
    double unit = 1;
    // The suffix test ignores case, so "10k" also multiplies by 1024. Only a single trailing
    // letter is removed.
    if (t.endsWith(QLatin1Char('K'), Qt::CaseInsensitive)) unit = 1024;
    if (t.endsWith(QLatin1Char('M'), Qt::CaseInsensitive)) unit = 1024.0 * 1024;
    if (unit > 1) t.chop(1);
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    // A plain whole number comes back as parsed and never passes through double, so values above
    // 2^53 keep full precision.
    if (ok && unit == 1) return n;
    // Time limits in days may be fractions (1/24 of a day reads .0416666667); keep the whole
    // part rather than failing.
    const double d = ok ? double(n) * unit : t.toDouble(&ok) * unit;
    if (!ok || !std::isfinite(d)) return 0;
    // The clamps keep the cast below in range. For example, "99999999999999999999" fails
    // toLongLong, reads as a double near 1e20 and returns the qint64 maximum.
    if (d >= double(most)) return most;
    if (d <= -double(most)) return -most;
    return qint64(std::trunc(d));
}

// The inverse of ParseLimit only for plain numbers: 10485760 comes back as digits, not as "10M".
// That is why the texts in LimitTexts are kept for display.
QString LimitText(qint64 limit) {
    if (limit == -1) return QStringLiteral("UNLIMITED");
    if (limit == 0) return QStringLiteral("DEFAULT");
    return QString::number(limit);
}

QString TOProfiles::ProfileCountSql() {
    return QStringLiteral("select count (distinct d.profile) from dba_profiles d");
}

QString TOProfiles::LoadProfilesSql() {
    return QStringLiteral("select d.profile, d.resource_name, d.limit from dba_profiles d order "
                          "by d.profile,d.resource_name");
}

namespace {
using Field = qint64 TOProfile::*;
// Built once, on the first call, as a function-local static. Each name maps to the TOProfile
// member it sets. A resource that is not listed, other than PASSWORD_VERIFY_FUNCTION, ends up only
// in LimitTexts.
const QHash<QString, Field>& numericFields() {
    static const QHash<QString, Field> fields = {
        {QStringLiteral("SESSIONS_PER_USER"), &TOProfile::SessionsPerUser},
        {QStringLiteral("CPU_PER_SESSION"), &TOProfile::CpuPerSession},
        {QStringLiteral("CPU_PER_CALL"), &TOProfile::CpuPerCall},
        {QStringLiteral("CONNECT_TIME"), &TOProfile::ConnectTime},
        {QStringLiteral("IDLE_TIME"), &TOProfile::IdleTime},
        {QStringLiteral("LOGICAL_READS_PER_SESSION"), &TOProfile::LogicalReadsPerSession},
        {QStringLiteral("LOGICAL_READS_PER_CALL"), &TOProfile::LogicalReadsPerCall},
        {QStringLiteral("COMPOSITE_LIMIT"), &TOProfile::CompositeLimit},
        {QStringLiteral("PRIVATE_SGA"), &TOProfile::PrivateSga},
        {QStringLiteral("FAILED_LOGIN_ATTEMPTS"), &TOProfile::FailedLoginAttempts},
        {QStringLiteral("PASSWORD_LIFE_TIME"), &TOProfile::PasswordLifeTime},
        {QStringLiteral("PASSWORD_REUSE_TIME"), &TOProfile::PasswordReuseTime},
        {QStringLiteral("PASSWORD_REUSE_MAX"), &TOProfile::PasswordReuseMax},
        {QStringLiteral("PASSWORD_LOCK_TIME"), &TOProfile::PasswordLockTime},
        {QStringLiteral("PASSWORD_GRACE_TIME"), &TOProfile::PasswordGraceTime},
    };
    return fields;
}
} // namespace

void TOProfiles::LoadProfiles() {
    if (!isDbaConnection()) return;
    qsizetype expected = 0;
    {
        auto q = OpenQuery(this, ProfileCountSql());
        // A failed or empty count query leaves expected at 0, and loading goes on anyway, only
        // without the reservation.
        if (q->isOpen() && !q->eof()) expected = qsizetype(q->asInteger(0));
        q->close();
    }
    // One record per run of rows of the same profile. The records are appended as the runs
    // come rather than written into a list sized by the count, so a profile created or dropped
    // between the two queries cannot write past the end.
    TCommonProfiles profiles;
    profiles.reserve(qMax<qsizetype>(expected, 0));
    auto q = OpenQuery(this, LoadProfilesSql());
    if (q->isOpen()) {
        while (!q->eof()) {
            const QString name = q->asString(0);
            // Because the rows are sorted by profile, a change of name marks where the next
            // profile's run begins.
            if (profiles.isEmpty() || profiles.last().Name != name) {
                TOProfile p;
                p.Name = name;
                p.Found = true;
                profiles.append(p);
            }
            TOProfile& p = profiles.last();
            const QString resource = q->asString(1);
            const QString limit = q->asString(2);
            // QMap::insert replaces, so a repeated resource for the same profile keeps its last
            // text.
            p.LimitTexts.insert(resource, limit);
            if (resource == QLatin1String("PASSWORD_VERIFY_FUNCTION")) {
                p.PasswordVerifyFunction = limit;
            } else if (const auto it = numericFields().constFind(resource);
                       it != numericFields().constEnd()) {
                // The limit is written through the member pointer from the table, so adding a
                // numeric resource only needs a new entry there.
                p.*(it.value()) = ParseLimit(limit);
            }
            q->next();
        }
    }
    q->close();
    // The cache is replaced even when the query failed or gave no row, which leaves it empty in
    // those cases.
    cache_ = std::move(profiles);
}

// A linear search that returns the first profile whose name matches exactly, case included.
TOProfile TOProfiles::FindProfile(const QString& name) const {
    for (const TOProfile& p : cache_)
        if (p.Name == name) return p;
    return TOProfile{};
}

QStringList TOProfiles::ProfileNames() const {
    QStringList names;
    names.reserve(cache_.size());
    for (const TOProfile& p : cache_)
        names.append(p.Name);
    return names;
}

// Profiles have no owner, so the argument is ignored.
void TOProfiles::Load(const QString&) {
    LoadProfiles();
}
