// The constraint cache: one record per constraint of ALL_CONSTRAINTS, keys first.
#pragma once

#include "core/managers/common.h"

struct TOConstraint {
    QString ConstraintName;
    QString Owner;
    QString ConstraintType; // P, U, C, R, O, V ...
    QString TableName;
    QString SearchCondition;
    QString ROwner;
    QString RConstraintName;
    QString DeleteRule;
    QString Status;
    QString Deferrable;
    QString Deferred;
    QString Validated;
    QString Generated;
    QDateTime LastChange;
    QString IndexOwner; // one blank on a version 8 server
    QString IndexName;  // one blank on a version 8 server
    QString Invalid;    // one blank on a version 8 server
    int Priority = 0;   // 0 P, 1 U, 2 C, 3 O, 4 R, 5 other
    bool Found = false;

    const QString& objectName() const { return ConstraintName; }
    int marker() const { return 1; }
};
using TCommonConstraints = QList<TOConstraint>;

class TOConstraints : public TCachedManager<TOConstraint> {
public:
    using TCachedManager::TCachedManager;

    // Replaces the cache with the constraints of one table, of one owner, or of everyone.
    void LoadConstraints(const QString& owner = QString(), const QString& table = QString());
    // A copy of the first constraint with exactly that owner and name; Found false when none.
    TOConstraint FindConstraint(const QString& owner, const QString& name) const {
        return find(owner, name);
    }
    int ConstraintCount() const { return count(); }
    // The names of the cached constraints of one owner and table, in cache order.
    QStringList ConstraintNames(const QString& owner, const QString& table) const;

    // The query for a server of that version text.
    static QString LoadConstraintsSql(const QString& serverVersion, const QString& owner,
                                      const QString& table);

    void Load(const QString& owner = QString()) override { LoadConstraints(owner); }
};
