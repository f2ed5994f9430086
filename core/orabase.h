// A connected database: the access layer's session plus one manager per kind of schema object,
// each holding its cache of dictionary rows.
#pragma once

#include "core/managers/code.h"
#include "core/managers/common.h"
#include "core/managers/constraints.h"
#include "core/managers/datafiles.h"
#include "core/managers/indexes.h"
#include "core/managers/profiles.h"
#include "core/managers/redologs.h"
#include "core/managers/tables.h"
#include "core/managers/tablespaces.h"
#include "core/managers/triggers.h"
#include "core/managers/views.h"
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
    // The query on a DBA connection (every user), or on a normal one as that user (the user
    // alone, from DUAL).
    static QString LoadUsersSql(bool dbaConnection, const QString& userName);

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
    static QString LoadRolesSql();
    TORole FindRole(const QString& name) const;
    int RoleCount() const { return int(roles_.size()); }
    const TCommonRoles& Roles() const { return roles_; }
    void Load(const QString& owner = QString()) override;

private:
    TCommonRoles roles_;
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
