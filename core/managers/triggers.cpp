#include "core/managers/triggers.h"

#include "core/orabase.h"
#include "core/runner.h"
#include "core/textconv.h"

QString TOTriggers::LoadTriggersSql(const QString& owner) const {
    return LoadTriggersSql(isDbaConnection(), owner);
}

QString TOTriggers::LoadTriggersSql(bool dbaConnection, const QString& owner) {
    // The object type keeps out a table or view of the same name as the trigger (another
    // namespace), which would list the trigger twice, once with the table's status.
    QString sql = QStringLiteral("select  t.owner, t.trigger_name, t.trigger_type, "
                                 "t.triggering_event, t.table_owner, t.base_object_type, "
                                 "t.table_name,t.column_name, t.referencing_names, t.when_clause, "
                                 "t.status, a.status, t.description from ") +
                  (dbaConnection ? QStringLiteral("DBA_") : QStringLiteral("ALL_")) +
                  QStringLiteral("triggers t, all_objects a where a.object_name = "
                                 "t.trigger_name and a.owner = t.owner and a.object_type = ") +
                  QUOTE(QStringLiteral("TRIGGER"));
    if (!owner.isEmpty()) sql += QStringLiteral(" and  t.owner = ") + QUOTE(owner);
    return sql;
}

void TOTriggers::LoadTriggers(const QString& owner) {
    auto q = OpenQuery(this, LoadTriggersSql(owner));
    TCommonTriggers triggers;
    if (q->isOpen()) {
        triggers.reserve(q->recordCount());
        while (!q->eof()) {
            TOTrigger t;
            t.Owner = q->asString(0);
            t.TriggerName = q->asString(1);
            t.TriggerType = q->asString(2);
            t.TriggeringEvent = q->asString(3);
            t.TableOwner = q->asString(4);
            t.BaseObjectType = q->asString(5);
            t.TableName = q->asString(6);
            t.ColumnName = q->asString(7);
            t.ReferencingNames = q->asString(8);
            t.WhenClause = q->asString(9);
            t.State = q->asString(10);
            t.Status = q->asString(11);
            t.Description = q->asString(12);
            t.Found = true;
            triggers.append(std::move(t));
            q->next();
        }
    }
    q->close();
    cache_ = std::move(triggers);
}
