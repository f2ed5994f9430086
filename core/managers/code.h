// The stored-code caches: procedures, functions, and packages with their bodies.
#pragma once

#include "core/managers/common.h"

struct TOSource {
    QString Name;
    QString Owner;
    QString Status; // "VALID" or "INVALID"
    QDateTime Created;
    QDateTime LastDdlTime;
    bool Found = false;

    const QString& objectName() const { return Name; }
    int marker() const { return Status == QLatin1String("INVALID") ? -1 : 1; }
};
using TCommonProcedures = QList<TOSource>;
using TCommonFunctions = QList<TOSource>;
using TCommonPackages = QList<TOSource>;
using TCommonPackageBodies = QList<TOSource>;

// A cache of one kind of stored code read from ALL_OBJECTS; look-ups answer the last match.
class TOSourceManager : public TCachedManager<TOSource, true> {
public:
    using TCachedManager::TCachedManager;

    // "select a.object_name, ... where a.object_type = 'TYPE'", the owner's restriction when
    // one is given, and for packages the ordering by owner and name.
    static QString LoadSourcesSql(const QString& objectType, const QString& owner,
                                  bool ordered = false);

protected:
    // Replaces the cache with the rows of the query (object name, owner, status, created, last
    // DDL time).
    void loadFrom(const QString& sql);
};

class TOProcedures : public TOSourceManager {
public:
    using TOSourceManager::TOSourceManager;
    void LoadProcedures(const QString& owner = QString());
    TOSource FindProcedure(const QString& owner, const QString& name) const {
        return find(owner, name);
    }
    int ProcedureCount() const { return count(); }
    // Sorted names; marker -1 when INVALID, 1 otherwise.
    void ProcedureNames(TMarkedNames* target, const QString& owner, bool reload = false,
                        bool qualified = false) {
        fillNames(target, owner, reload, qualified);
    }
    void Load(const QString& owner = QString()) override { LoadProcedures(owner); }
};

class TOFunctions : public TOSourceManager {
public:
    using TOSourceManager::TOSourceManager;
    void LoadFunctions(const QString& owner = QString());
    TOSource FindFunction(const QString& owner, const QString& name) const {
        return find(owner, name);
    }
    int FunctionCount() const { return count(); }
    void FunctionNames(TMarkedNames* target, const QString& owner, bool reload = false,
                       bool qualified = false) {
        fillNames(target, owner, reload, qualified);
    }
    void Load(const QString& owner = QString()) override { LoadFunctions(owner); }
};

// Package specifications in cache(); bodies() holds, at the same position, the body of each
// specification, or a record with empty name and owner when the package has none.
class TOPackages : public TOSourceManager {
public:
    using TOSourceManager::TOSourceManager;

    // Loads the specifications, then the bodies for the same owner.
    void LoadPackages(const QString& owner = QString());
    void LoadPackageBodies(const QString& owner = QString());
    TOSource FindPackage(const QString& owner, const QString& name) const {
        return find(owner, name);
    }
    TOSource FindPackageBody(const QString& owner, const QString& name) const;
    int PackageCount() const { return count(); }
    // Sorted names; without a body the marker follows the package header (1 when VALID), with
    // one it is -1 when either is INVALID.
    void PackageNames(TMarkedNames* target, const QString& owner, bool reload = false,
                      bool qualified = false) {
        fillNames(target, owner, reload, qualified);
    }

    const TCommonPackageBodies& bodies() const { return bodies_; }
    void setBodies(TCommonPackageBodies bodies) { bodies_ = std::move(bodies); }

    static QString LoadPackageBodiesSql(const QString& owner);

    void Load(const QString& owner = QString()) override { LoadPackages(owner); }

protected:
    int markerAt(qsizetype i) const override;

private:
    TCommonPackageBodies bodies_;
};
