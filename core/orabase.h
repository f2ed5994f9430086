// A connected database: the access layer's session plus one manager per kind of schema object,
// each holding its cache of dictionary rows.
#pragma once

#include "orv/access/session.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>

class TOrabase;

using TConnectMode = orv::access::ConnectMode;
inline constexpr TConnectMode cmNormal = TConnectMode::Normal;
inline constexpr TConnectMode cmSysOper = TConnectMode::SysOper;
inline constexpr TConnectMode cmSysDBA = TConnectMode::SysDba;

using TOracleHome = orv::access::OracleHome;
inline constexpr TOracleHome ohDefault = TOracleHome::Default;
inline constexpr TOracleHome ohHome1 = TOracleHome::Home1;
inline constexpr TOracleHome ohHome2 = TOracleHome::Home2;
inline constexpr TOracleHome ohHome3 = TOracleHome::Home3;

// The outcome of the connect dialog, what is stored for a registered database and what a TOrabase
// is built from. User, password and database are kept apart as well as joined in connectString,
// because a password may contain "/" or "@"; the session always takes the separate values.
struct TConnectResult {
    QString connectString; // userName + "/" + password + "@" + database
    QString userName;
    QString password;
    QString database;
    TConnectMode connectMode = cmNormal;
    int homeChoice = 0; // 0 DEFAULT, 1..3 HOME1..HOME3
    QString charset;
    QString dateFormat;
    QString dateLanguage;
    bool ok = false;

    // Fills connectString from the three separate values.
    void joinConnectString() { connectString = userName + "/" + password + "@" + database; }
};

// Base of every manager: knows its database (not owned).
class TBaseClass {
public:
    explicit TBaseClass(TOrabase* database);
    virtual ~TBaseClass();
    TBaseClass(const TBaseClass&) = delete;
    TBaseClass& operator=(const TBaseClass&) = delete;

    TOrabase* Database() const { return database_; }
    orv::access::Session* session() const;
    bool isDbaConnection() const;

    // Replaces the cache from the dictionary (all owners when owner is empty). Managers without a
    // cache do nothing.
    virtual void Load(const QString& owner = QString());

private:
    TOrabase* database_;
};

// A name with its validity marker (1 valid, -1 invalid), as the name lists hand them out.
struct TMarkedName {
    QString name;
    int marker = 1;
    friend bool operator==(const TMarkedName&, const TMarkedName&) = default;
};
using TMarkedNames = QList<TMarkedName>;

// Records common to the owner/name kinds; each kind's own fields join them as its windows are
// built.
struct TOOwnedRecord {
    QString Owner;
    QString Name;
    bool Valid = true;
    bool Found = false;
};

// A manager with an array cache of one record type: count, find by owner and name, name lists.
template <typename Record> class TCachedManager : public TBaseClass {
public:
    using TBaseClass::TBaseClass;
    using Cache = QList<Record>;

    const Cache& cache() const { return cache_; }
    int count() const { return int(cache_.size()); }
    void setCache(Cache cache) { cache_ = std::move(cache); }
    void clearCache() { cache_.clear(); }

    // A copy of the first record with exactly that owner and name; Found false when none.
    Record find(const QString& owner, const QString& name) const {
        for (const Record& r : cache_)
            if (r.Owner == owner && r.Name == name) return r;
        return Record{};
    }
    // The sorted names of one owner's records (qualified: owner + "." + name) with markers.
    TMarkedNames names(const QString& owner, bool reload = false, bool qualified = false) {
        if (reload) Load();
        TMarkedNames out;
        for (const Record& r : cache_)
            if (r.Owner == owner)
                out.append({qualified ? r.Owner + "." + r.Name : r.Name, r.Valid ? 1 : -1});
        std::sort(out.begin(), out.end(),
                  [](const TMarkedName& a, const TMarkedName& b) { return a.name < b.name; });
        return out;
    }

protected:
    Cache cache_;
};

// ---- Users ----

enum TAccountStatus { asOpen, asLocked, asExpired };

// "EXPIRED" anywhere: asExpired; else "LOCKED" anywhere or no "OPEN": asLocked; else asOpen.
TAccountStatus ParseAccountStatus(const QString& text);

struct TOUser {
    QString UserName;
    QString DefaultTablespace;
    QString TemporaryTablespace;
    QDateTime Created; // today at 0:00 when the dictionary gives none
    TAccountStatus AccountStatus = asLocked;
    QString Profile;
    bool Found = false;
};
using TCommonUsers = QList<TOUser>;

class TOUsers : public TBaseClass {
public:
    // Runs LoadUsers, the session's first statement.
    explicit TOUsers(TOrabase* database);

    // Clears the target (when given), loads the cache, adds every user name to the target.
    void LoadUsers(QStringList* target = nullptr);
    // A copy of the first user with exactly that name; Found false when none.
    TOUser FindUser(const QString& name) const;
    int UserCount() const { return int(users_.size()); }
    const TCommonUsers& Users() const { return users_; }
    // The query LoadUsers runs on this connection.
    QString LoadUsersSql() const;

    void Load(const QString& owner = QString()) override;

private:
    TCommonUsers users_;
};

// ---- Roles ----

struct TORole {
    QString RoleName;
    QString PasswordRequired; // as the dictionary gives it
    bool Found = false;
};
using TCommonRoles = QList<TORole>;

class TORoles : public TBaseClass {
public:
    using TBaseClass::TBaseClass;
    // DBA connections only; otherwise the cache keeps what it had.
    void LoadRoles();
    TORole FindRole(const QString& name) const;
    int RoleCount() const { return int(roles_.size()); }
    const TCommonRoles& Roles() const { return roles_; }
    void Load(const QString& owner = QString()) override;

private:
    TCommonRoles roles_;
};

// ---- The managers whose loads come with their windows ----

struct TOTable : TOOwnedRecord {};
using TCommonTables = QList<TOTable>;
class TOTables : public TCachedManager<TOTable> {
public:
    using TCachedManager::TCachedManager;
};

struct TOTablespace {
    QString Name;
    QString Contents; // "PERMANENT", "TEMPORARY", "UNDO"
    bool Found = false;
};
using TCommonTablespaces = QList<TOTablespace>;
class TOTablespaces : public TBaseClass {
public:
    using TBaseClass::TBaseClass;
    const TCommonTablespaces& cache() const { return cache_; }
    void setCache(TCommonTablespaces cache) { cache_ = std::move(cache); }
    int count() const { return int(cache_.size()); }
    TOTablespace find(const QString& name) const;

private:
    TCommonTablespaces cache_;
};

struct TODataFile {
    QString FileName;
    QString Tablespace;
    bool Found = false;
};
using TCommonDataFiles = QList<TODataFile>;
class TODataFiles : public TBaseClass {
public:
    using TBaseClass::TBaseClass;
    const TCommonDataFiles& cache() const { return cache_; }
    void setCache(TCommonDataFiles cache) { cache_ = std::move(cache); }
    int count() const { return int(cache_.size()); }

private:
    TCommonDataFiles cache_;
};

struct TOProfile {
    QString Name;
    bool Found = false;
};
using TCommonProfiles = QList<TOProfile>;
class TOProfiles : public TBaseClass {
public:
    using TBaseClass::TBaseClass;
    const TCommonProfiles& cache() const { return cache_; }
    void setCache(TCommonProfiles cache) { cache_ = std::move(cache); }
    int count() const { return int(cache_.size()); }

private:
    TCommonProfiles cache_;
};

struct TOIndex : TOOwnedRecord {};
using TCommonIndexes = QList<TOIndex>;
class TOIndexes : public TCachedManager<TOIndex> {
public:
    using TCachedManager::TCachedManager;
};

struct TOView : TOOwnedRecord {};
using TCommonViews = QList<TOView>;
class TOViews : public TCachedManager<TOView> {
public:
    using TCachedManager::TCachedManager;
};

struct TOConstraint : TOOwnedRecord {};
using TCommonConstraints = QList<TOConstraint>;
class TOConstraints : public TCachedManager<TOConstraint> {
public:
    using TCachedManager::TCachedManager;
};

struct TOSource : TOOwnedRecord {};
using TCommonPackages = QList<TOSource>;
using TCommonPackageBodies = QList<TOSource>;
using TCommonFunctions = QList<TOSource>;
using TCommonProcedures = QList<TOSource>;

// Package specifications in cache(), package bodies in bodies().
class TOPackages : public TCachedManager<TOSource> {
public:
    using TCachedManager::TCachedManager;
    const TCommonPackageBodies& bodies() const { return bodies_; }
    void setBodies(TCommonPackageBodies bodies) { bodies_ = std::move(bodies); }

protected:
    TCommonPackageBodies bodies_;
};
class TOFunctions : public TCachedManager<TOSource> {
public:
    using TCachedManager::TCachedManager;
};
class TOProcedures : public TCachedManager<TOSource> {
public:
    using TCachedManager::TCachedManager;
};

struct TOTrigger : TOOwnedRecord {};
using TCommonTriggers = QList<TOTrigger>;
class TOTriggers : public TCachedManager<TOTrigger> {
public:
    using TCachedManager::TCachedManager;
};

struct TORedolog {
    int Group = 0;
    QString Member;
    bool Found = false;
};
using TCommonRedologs = QList<TORedolog>;
class TORedologs : public TBaseClass {
public:
    using TBaseClass::TBaseClass;
    const TCommonRedologs& cache() const { return cache_; }
    void setCache(TCommonRedologs cache) { cache_ = std::move(cache); }
    int count() const { return int(cache_.size()); }

private:
    TCommonRedologs cache_;
};

// ---- The database ----

class TOrabase : public orv::access::Session {
    Q_OBJECT
public:
    // Sets up the session from the parameters (separate user, password and server), then creates
    // the managers; creating the users manager connects the session and loads the users. Throws
    // orv::access::DatabaseError when the session cannot be opened. SuccessCreated() tells whether
    // the session is connected at the end.
    explicit TOrabase(const TConnectResult& params, QObject* owner = nullptr);
    ~TOrabase() override;

    TOUsers* Users() const { return FUsers.get(); }
    TOTables* Tables() const { return FTables.get(); }
    TOTablespaces* Tablespaces() const { return FTablespaces.get(); }
    TODataFiles* dataFiles() const { return FDataFiles.get(); }
    TOProfiles* Profiles() const { return FProfiles.get(); }
    TBaseClass* Immediator() const { return FImmediator.get(); }
    TOIndexes* Indexes() const { return FIndexes.get(); }
    TOViews* Views() const { return FViews.get(); }
    TOConstraints* Constraints() const { return FConstraints.get(); }
    TOPackages* Packages() const { return FPackages.get(); }
    TOFunctions* Functions() const { return FFunctions.get(); }
    TOProcedures* Procedures() const { return FProcedures.get(); }
    TOTriggers* Triggers() const { return FTriggers.get(); }
    TORoles* Roles() const { return FRoles.get(); }
    TORedologs* Redologs() const { return FRedologs.get(); }

    bool SuccessCreated() const { return successCreated_; }
    void setSuccessCreated(bool on) { successCreated_ = on; }
    bool StopCompletion() const { return stopCompletion_; }
    void setStopCompletion(bool on) { stopCompletion_ = on; }
    int UnicalIndex() const { return unicalIndex_; }
    void setUnicalIndex(int index) { unicalIndex_ = index; }

    bool isDbaConnection() const { return connectMode() != cmNormal; }

private:
    std::unique_ptr<TOUsers> FUsers;
    std::unique_ptr<TOTables> FTables;
    std::unique_ptr<TOTablespaces> FTablespaces;
    std::unique_ptr<TODataFiles> FDataFiles;
    std::unique_ptr<TOProfiles> FProfiles;
    std::unique_ptr<TBaseClass> FImmediator;
    std::unique_ptr<TOIndexes> FIndexes;
    std::unique_ptr<TOViews> FViews;
    std::unique_ptr<TOConstraints> FConstraints;
    std::unique_ptr<TOPackages> FPackages;
    std::unique_ptr<TOFunctions> FFunctions;
    std::unique_ptr<TOProcedures> FProcedures;
    std::unique_ptr<TOTriggers> FTriggers;
    std::unique_ptr<TORoles> FRoles;
    std::unique_ptr<TORedologs> FRedologs;
    bool successCreated_ = false;
    bool stopCompletion_ = false;
    int unicalIndex_ = -1;
};

// Closes the session and frees the database (and its managers). Null does nothing.
void CloseDatabase(TOrabase* database);
// Reloads every cache: users, tables, tablespaces, indexes, data files, profiles, views,
// constraints, functions, procedures, packages, triggers, roles, redo logs.
void ReloadAll(TOrabase* database);
// Cached tablespace names in cache order: kind 0 all, 1 TEMPORARY contents, 2 PERMANENT.
QStringList TablespaceNames(const TOrabase* database, int kind);
// Which caches hold an object of that name (as given or upper case): 1 user, 2 table, 4 view,
// 8 procedure, 16 function, 32 package specification.
int NameKinds(const TOrabase* database, const QString& name);
// Whether the cache behind a node kind must be loaded: kinds 5 table, 11 view, 13 function,
// 24 index, 58 procedure, 65 package, 68 trigger while their cache is empty; false for others and
// when noLoad is set.
bool NeedsLoad(const TOrabase* database, int kind, bool noLoad);
