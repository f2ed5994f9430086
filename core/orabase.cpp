#include "core/orabase.h"

#include "core/runner.h"
#include "core/textconv.h"

#include <QDate>

// ---- Users ----

TAccountStatus ParseAccountStatus(const QString& text) {
    if (text.contains(QLatin1String("EXPIRED"))) return asExpired;
    if (text.contains(QLatin1String("LOCKED")) || !text.contains(QLatin1String("OPEN")))
        return asLocked;
    return asOpen;
}

TOUsers::TOUsers(TOrabase* database) : TBaseClass(database) {
    // The users query is the session's first statement: the session opens here, and a failure
    // to open it reaches whoever constructs the database.
    if (database && !database->isConnected()) database->connect();
    LoadUsers();
}

QString TOUsers::LoadUsersSql() const {
    return LoadUsersSql(isDbaConnection(), session() ? session()->userName() : QString());
}

QString TOUsers::LoadUsersSql(bool dbaConnection, const QString& userName) {
    if (dbaConnection)
        return QStringLiteral(
            "select a.name, b.name, c.name, a.ctime, u.account_status, u.profile from sys.user$ "
            "a, v$tablespace b, v$tablespace c, dba_users u where a.datats# = b.ts#(+) and "
            "a.user# = u.user_id and a.tempts# = c.ts# and a.type# = 1 order by a.name");
    // A normal connection shows only the connected user, whose account is open.
    return QStringLiteral("select ") + QUOTE(userName.toUpper()) +
           QStringLiteral(", null, null, null, 'OPEN', null from dual");
}

void TOUsers::LoadUsers(QStringList* target) {
    if (target) target->clear();
    auto q = OpenQuery(this, LoadUsersSql());
    if (q->isOpen() && !q->eof()) {
        TCommonUsers users;
        users.reserve(q->recordCount());
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        while (!q->eof()) {
            TOUser u;
            u.UserName = q->asString(0);
            u.DefaultTablespace = q->asString(1);
            u.TemporaryTablespace = q->asString(2);
            u.Created = q->asString(3).isEmpty() ? today : q->asDateTime(3);
            u.AccountStatus = ParseAccountStatus(q->asString(4));
            u.Profile = q->asString(5);
            u.Found = true;
            users.append(u);
            q->next();
        }
        users_ = std::move(users);
    }
    q->close();
    if (target)
        for (const TOUser& u : users_)
            target->append(u.UserName);
}

TOUser TOUsers::FindUser(const QString& name) const {
    for (const TOUser& u : users_)
        if (u.UserName == name) return u;
    return TOUser{};
}

void TOUsers::Load(const QString&) {
    LoadUsers();
}

// ---- Roles ----

QString TORoles::LoadRolesSql() {
    return QStringLiteral("select role, password_required from dba_roles");
}

void TORoles::LoadRoles() {
    if (!isDbaConnection()) return;
    auto q = OpenQuery(this, LoadRolesSql());
    TCommonRoles roles;
    if (q->isOpen()) {
        while (!q->eof()) {
            TORole r;
            r.RoleName = q->asString(0);
            r.PasswordRequired = q->asString(1);
            r.Found = true;
            roles.append(r);
            q->next();
        }
    }
    q->close();
    roles_ = std::move(roles);
}

TORole TORoles::FindRole(const QString& name) const {
    for (const TORole& r : roles_)
        if (r.RoleName == name) return r;
    return TORole{};
}

void TORoles::Load(const QString&) {
    LoadRoles();
}

// ---- TOrabase ----

TOrabase::TOrabase(const TConnectResult& params, QObject* owner) : orv::access::Session(owner) {
    // The separate values are authoritative: re-splitting the joined text would break passwords
    // that contain "/" or "@".
    if (params.userName.isEmpty() && params.password.isEmpty() && params.database.isEmpty())
        setConnectString(params.connectString);
    else {
        setUserName(params.userName);
        setPassword(params.password);
        setServer(params.database);
    }
    setConnectMode(params.connectMode);
    if (!params.charset.isEmpty()) setCharset(params.charset);
    if (!params.dateFormat.isEmpty()) setDateFormat(params.dateFormat);
    if (!params.dateLanguage.isEmpty()) setDateLanguage(params.dateLanguage);
    switch (params.homeChoice) {
    case 0:
        setHome(ohDefault);
        break;
    case 1:
        setHome(ohHome1);
        break;
    case 2:
        setHome(ohHome2);
        break;
    case 3:
        setHome(ohHome3);
        break;
    default:
        break;
    }

    FUsers = std::make_unique<TOUsers>(this);
    FTables = std::make_unique<TOTables>(this);
    FTablespaces = std::make_unique<TOTablespaces>(this);
    FIndexes = std::make_unique<TOIndexes>(this);
    FDataFiles = std::make_unique<TODataFiles>(this);
    FProfiles = std::make_unique<TOProfiles>(this);
    FImmediator = std::make_unique<TBaseClass>(this);
    FViews = std::make_unique<TOViews>(this);
    FConstraints = std::make_unique<TOConstraints>(this);
    FFunctions = std::make_unique<TOFunctions>(this);
    FProcedures = std::make_unique<TOProcedures>(this);
    FPackages = std::make_unique<TOPackages>(this);
    FTriggers = std::make_unique<TOTriggers>(this);
    FRoles = std::make_unique<TORoles>(this);
    FRedologs = std::make_unique<TORedologs>(this);

    successCreated_ = isConnected();
}

TOrabase::~TOrabase() = default;

void CloseDatabase(TOrabase* database) {
    if (!database) return;
    database->disconnect();
    delete database;
}

void ReloadAll(TOrabase* db) {
    if (!db) return;
    db->Users()->LoadUsers();
    db->Tables()->LoadTables();
    db->Tablespaces()->LoadTablespaces();
    db->Indexes()->LoadIndexes();
    db->dataFiles()->LoadDataFiles();
    db->Profiles()->LoadProfiles();
    db->Views()->LoadViews();
    db->Constraints()->LoadConstraints();
    db->Functions()->LoadFunctions();
    db->Procedures()->LoadProcedures();
    db->Packages()->LoadPackages();
    db->Triggers()->LoadTriggers();
    db->Roles()->LoadRoles();
    db->Redologs()->LoadRedologs();
}

QStringList TablespaceNames(const TOrabase* db, int kind) {
    QStringList names;
    if (!db || kind < 0 || kind > 2) return names;
    for (const TOTablespace& t : db->Tablespaces()->cache()) {
        if (kind == 1 && t.Contents != QLatin1String("TEMPORARY")) continue;
        if (kind == 2 && t.Contents != QLatin1String("PERMANENT")) continue;
        names.append(t.Name);
    }
    return names;
}

namespace {
template <typename List, typename NameOfRecord>
bool holds(const List& list, const QString& name, const QString& upper, NameOfRecord nameOf) {
    for (const auto& r : list) {
        const QString& n = nameOf(r);
        if (n == name || n == upper) return true;
    }
    return false;
}
} // namespace

int NameKinds(const TOrabase* db, const QString& name) {
    if (!db) return 0;
    const QString upper = name.toUpper();
    auto named = [](const auto& r) -> const QString& { return r.objectName(); };
    int kinds = 0;
    if (holds(db->Users()->Users(), name, upper,
              [](const TOUser& u) -> const QString& { return u.UserName; }))
        kinds |= 1;
    if (holds(db->Tables()->cache(), name, upper, named)) kinds |= 2;
    if (holds(db->Views()->cache(), name, upper, named)) kinds |= 4;
    if (holds(db->Procedures()->cache(), name, upper, named)) kinds |= 8;
    if (holds(db->Functions()->cache(), name, upper, named)) kinds |= 16;
    if (holds(db->Packages()->cache(), name, upper, named)) kinds |= 32;
    return kinds;
}

bool NeedsLoad(const TOrabase* db, int kind, bool noLoad) {
    if (noLoad || !db) return false;
    switch (kind) {
    case 5:
        return db->Tables()->count() == 0;
    case 11:
        return db->Views()->count() == 0;
    case 13:
        return db->Functions()->count() == 0;
    case 24:
        return db->Indexes()->count() == 0;
    case 58:
        return db->Procedures()->count() == 0;
    case 65:
        return db->Packages()->count() == 0;
    case 68:
        return db->Triggers()->count() == 0;
    default:
        return false;
    }
}
