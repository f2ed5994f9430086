// The tablespace cache (DBA connections only), in the order the server returns them.
#pragma once

#include "core/managers/common.h"

struct TOTablespace {
    QString Name;
    TYesNo IncludedInBackup = ynUnknown;
    QString Contents;         // PERMANENT, TEMPORARY or UNDO
    QString ExtentManagement; // DICTIONARY or LOCAL
    QString Logging;          // LOGGING or NOLOGGING
    QString Status;           // ONLINE, OFFLINE, READ ONLY
    int TsNumber = 0;
    bool Found = false;
};
using TCommonTablespaces = QList<TOTablespace>;

class TOTablespaces : public TBaseClass {
public:
    using TBaseClass::TBaseClass;

    // On a DBA connection replaces the cache, unless the query gives no row; on a normal one
    // leaves it as it is.
    void LoadTablespaces();
    // A copy of the tablespace of exactly that name; Found false when none.
    TOTablespace FindTablespace(const QString& name) const;
    TOTablespace find(const QString& name) const { return FindTablespace(name); }
    int TablespaceCount() const { return count(); }

    const TCommonTablespaces& cache() const { return cache_; }
    void setCache(TCommonTablespaces cache) { cache_ = std::move(cache); }
    int count() const { return int(cache_.size()); }

    // The query for a server of that version text.
    static QString LoadTablespacesSql(const QString& serverVersion);

    void Load(const QString& owner = QString()) override;

private:
    TCommonTablespaces cache_;
};
