#include "core/managers/code.h"

#include "core/runner.h"
#include "core/textconv.h"

namespace {
const QString kPackage = QStringLiteral("PACKAGE");
}

QString TOSourceManager::LoadSourcesSql(const QString& objectType, const QString& owner,
                                        bool ordered) {
    QString sql = QStringLiteral("select a.object_name, a.owner, a.status, a.created, "
                                 "a.last_ddl_time from all_objects a where a.object_type = ") +
                  QUOTE(objectType);
    if (!owner.isEmpty()) sql += QStringLiteral(" and  a.owner = ") + QUOTE(owner);
    if (ordered) sql += QStringLiteral(" order by a.owner, a.object_name");
    return sql;
}

void TOSourceManager::loadFrom(const QString& sql) {
    auto q = OpenQuery(this, sql);
    Cache sources;
    if (q->isOpen()) {
        sources.reserve(q->recordCount());
        while (!q->eof()) {
            TOSource s;
            s.Name = q->asString(0);
            s.Owner = q->asString(1);
            s.Status = q->asString(2);
            s.Created = q->asDateTime(3);
            s.LastDdlTime = q->asDateTime(4);
            s.Found = true;
            sources.append(std::move(s));
            q->next();
        }
    }
    q->close();
    cache_ = std::move(sources);
}

void TOProcedures::LoadProcedures(const QString& owner) {
    loadFrom(LoadSourcesSql(QStringLiteral("PROCEDURE"), owner));
}

void TOFunctions::LoadFunctions(const QString& owner) {
    loadFrom(LoadSourcesSql(QStringLiteral("FUNCTION"), owner));
}

void TOPackages::LoadPackages(const QString& owner) {
    loadFrom(LoadSourcesSql(kPackage, owner, true));
    LoadPackageBodies(owner);
}

QString TOPackages::LoadPackageBodiesSql(const QString& owner) {
    QString sql = QStringLiteral(" select nvl(bb.object_name,99), bb.owner, bb.status, "
                                 "bb.created, bb.last_ddl_time from (select * from all_objects a "
                                 "where a.object_type = ") +
                  QUOTE(kPackage) + QStringLiteral(")aa, ") +
                  QStringLiteral("(select * from all_objects a where a.object_type = ") +
                  QUOTE(QStringLiteral("PACKAGE BODY")) + QStringLiteral(")bb ") +
                  QStringLiteral("where aa.owner = bb.owner(+) and aa.object_name = "
                                 "bb.object_name(+) ");
    if (!owner.isEmpty()) sql += QStringLiteral(" and  aa.owner = ") + QUOTE(owner);
    sql += QStringLiteral("order by aa.owner, aa.object_name");
    return sql;
}

void TOPackages::LoadPackageBodies(const QString& owner) {
    auto q = OpenQuery(this, LoadPackageBodiesSql(owner));
    TCommonPackageBodies bodies;
    if (q->isOpen()) {
        bodies.reserve(q->recordCount());
        const QDateTime now = QDateTime::currentDateTime();
        while (!q->eof()) {
            TOSource b;
            if (q->asString(0) == QLatin1String("99")) {
                // The package has no body.
                b.Status = QStringLiteral("VALID");
                b.Created = now;
                b.LastDdlTime = now;
            } else {
                b.Name = q->asString(0);
                b.Owner = q->asString(1);
                b.Status = q->asString(2);
                b.Created = q->asDateTime(3);
                b.LastDdlTime = q->asDateTime(4);
            }
            b.Found = true;
            bodies.append(std::move(b));
            q->next();
        }
    }
    q->close();
    bodies_ = std::move(bodies);
}

TOSource TOPackages::FindPackageBody(const QString& owner, const QString& name) const {
    for (auto it = bodies_.crbegin(); it != bodies_.crend(); ++it)
        if (it->Owner == owner && it->Name == name) return *it;
    return TOSource{};
}

int TOPackages::markerAt(qsizetype i) const {
    const TOSource& spec = cache_.at(i);
    // The two lists come from two queries; a package created or dropped between them leaves
    // them of different lengths, and a position past the bodies then means no body.
    const bool hasBody =
        i < bodies_.size() && bodies_.at(i).Name == spec.Name && bodies_.at(i).Owner == spec.Owner;
    if (!hasBody) return spec.Status == QLatin1String("VALID") ? 1 : -1;
    const bool invalid =
        spec.Status == QLatin1String("INVALID") || bodies_.at(i).Status == QLatin1String("INVALID");
    return invalid ? -1 : 1;
}
