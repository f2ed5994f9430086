// The view cache: one record per view with its query text and status.
#pragma once

#include "core/managers/common.h"

struct TOView {
    QString Name;
    QString Owner;
    QString Text; // the query text
    int ObjectId = 0;
    bool Valid = false; // status VALID
    bool Found = false;

    const QString& objectName() const { return Name; }
    int marker() const { return Valid ? 1 : -1; }
};
using TCommonViews = QList<TOView>;

class TOViews : public TCachedManager<TOView, true> {
public:
    using TCachedManager::TCachedManager;

    void LoadViews(const QString& owner = QString());
    // A copy of the last view with exactly that owner and name; Found false when none.
    TOView FindView(const QString& owner, const QString& name) const { return find(owner, name); }
    int ViewCount() const { return count(); }
    // Sorted names with the marker 1 for a valid view, -1 for an invalid one.
    void ViewNames(TMarkedNames* target, const QString& owner, bool reload = false,
                   bool qualified = false) {
        fillNames(target, owner, reload, qualified);
    }

    static QString LoadViewsSql(const QString& owner);

    void Load(const QString& owner = QString()) override { LoadViews(owner); }
};

// The query ObjectStatus sends.
QString ObjectStatusSql(const QString& owner, const QString& name, const QString& type);
// The STATUS of an object in ALL_OBJECTS (VALID, INVALID ...); empty when there is no such object.
QString ObjectStatus(TOrabase* database, const QString& owner, const QString& name,
                     const QString& type);
