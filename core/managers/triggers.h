// The trigger cache: one record per trigger with its dictionary description and status.
#pragma once

#include "core/managers/common.h"

struct TOTrigger {
    QString Owner;
    QString TriggerName;
    QString TriggerType; // BEFORE EACH ROW, AFTER STATEMENT, INSTEAD OF ...
    QString TriggeringEvent;
    QString TableOwner;
    QString BaseObjectType;
    QString TableName;
    QString ColumnName;
    QString ReferencingNames;
    QString WhenClause;
    QString State;  // ENABLED or DISABLED
    QString Status; // VALID or INVALID
    QString Description;
    bool Found = false;

    const QString& objectName() const { return TriggerName; }
    int marker() const { return Status == QLatin1String("INVALID") ? -1 : 1; }
};
using TCommonTriggers = QList<TOTrigger>;

class TOTriggers : public TCachedManager<TOTrigger, true> {
public:
    using TCachedManager::TCachedManager;

    void LoadTriggers(const QString& owner = QString());
    // A copy of the last trigger with exactly that owner and name; Found false when none.
    TOTrigger FindTrigger(const QString& owner, const QString& name) const {
        return find(owner, name);
    }
    int TriggerCount() const { return count(); }
    // Sorted names; marker -1 when INVALID, 1 otherwise.
    void TriggerNames(TMarkedNames* target, const QString& owner, bool reload = false,
                      bool qualified = false) {
        fillNames(target, owner, reload, qualified);
    }

    // The query on this connection (DBA_TRIGGERS or ALL_TRIGGERS).
    QString LoadTriggersSql(const QString& owner) const;
    // The query on a DBA connection (DBA_TRIGGERS) or on a normal one (ALL_TRIGGERS).
    static QString LoadTriggersSql(bool dbaConnection, const QString& owner);

    void Load(const QString& owner = QString()) override { LoadTriggers(owner); }
};
