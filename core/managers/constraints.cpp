#include "core/managers/constraints.h"

#include "core/runner.h"
#include "core/textconv.h"
#include "orv/access/session.h"

QString TOConstraints::LoadConstraintsSql(const QString& serverVersion, const QString& owner,
                                          const QString& table) {
    QString sql;
    if (IsVersion8(serverVersion))
        sql = QStringLiteral(
            "select c.constraint_name, c.owner,c.constraint_type, c.table_name, "
            "c.search_condition, c.r_owner, c.r_constraint_name, c.delete_rule, c.status, "
            "c.deferrable, c.deferred, c.validated, c.generated, c.last_change, "
            "decode(c.CONSTRAINT_TYPE, 'P', 0, 'U', 1, 'C', 2, 'O', 3, 'R', 4, 5) priority from "
            "all_constraints c ");
    else
        // Version 9 and 10, and every later server, which has these columns too.
        sql = QStringLiteral(
            "select c.constraint_name, c.owner,c.constraint_type, c.table_name, "
            "c.search_condition, c.r_owner, c.r_constraint_name,c.delete_rule, c.status, "
            "c.deferrable, c.deferred, c.validated, c.generated, c.last_change, c.index_owner, "
            "c.index_name,c.invalid, decode(c.CONSTRAINT_TYPE, 'P', 0, 'U', 1, 'C', 2, 'O', 3, "
            "'R', 4, 5) priority from all_constraints c ");
    if (!owner.isEmpty() && table.isEmpty())
        sql += QStringLiteral(" where c.owner =") + QUOTE(owner);
    else if (!owner.isEmpty())
        sql += QStringLiteral(" where c.owner = ") + QUOTE(owner) +
               QStringLiteral(" and c.table_name = ") + QUOTE(table);
    else if (!table.isEmpty())
        sql += QStringLiteral(" where c.table_name = ") + QUOTE(table);
    sql += QStringLiteral(" order by priority");
    return sql;
}

void TOConstraints::LoadConstraints(const QString& owner, const QString& table) {
    const QString version = session() ? session()->serverVersion() : QString();
    const bool v8 = IsVersion8(version);
    auto q = OpenQuery(this, LoadConstraintsSql(version, owner, table));
    TCommonConstraints constraints;
    if (q->isOpen()) {
        constraints.reserve(q->recordCount());
        const int priority = q->fieldIndex(QStringLiteral("priority"));
        while (!q->eof()) {
            TOConstraint c;
            c.ConstraintName = q->asString(0);
            c.Owner = q->asString(1);
            c.ConstraintType = q->asString(2);
            c.TableName = q->asString(3);
            c.SearchCondition = q->asString(4);
            c.ROwner = q->asString(5);
            c.RConstraintName = q->asString(6);
            c.DeleteRule = q->asString(7);
            c.Status = q->asString(8);
            c.Deferrable = q->asString(9);
            c.Deferred = q->asString(10);
            c.Validated = q->asString(11);
            c.Generated = q->asString(12);
            c.LastChange = q->asDateTime(13);
            if (v8) {
                c.IndexOwner = c.IndexName = c.Invalid = QStringLiteral(" ");
            } else {
                c.IndexOwner = q->asString(14);
                c.IndexName = q->asString(15);
                c.Invalid = q->asString(16);
            }
            c.Priority = priority >= 0 ? orv::managers::asInt32(*q, priority) : 5;
            c.Found = true;
            constraints.append(std::move(c));
            q->next();
        }
    }
    q->close();
    cache_ = std::move(constraints);
}

QStringList TOConstraints::ConstraintNames(const QString& owner, const QString& table) const {
    QStringList names;
    for (const TOConstraint& c : cache_)
        if (c.Owner == owner && c.TableName == table) names.append(c.ConstraintName);
    return names;
}
