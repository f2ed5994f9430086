/*
 * Keeps each registered database's logon settings under its own key in the settings store and its
 * password in the secret store under the database name. ReadRegInfo turns a key into the list
 * indexed by TRegInfoField and, on the way, moves any clear-text password out of "ConStr" for
 * good. SaveRegInfo writes the same values back from a connect result, DeleteRegInfo drops both
 * the key and the secret, and OfferDemoDatabase seeds one entry on a first start.
 */
#include "workspace/reginfo.h"

#include "core/settings/secretstore.h"
#include "core/settings/settingsstore.h"

using orv::settings::KeyPath;
using orv::settings::RegKey;
using orv::settings::secretStore;
using orv::settings::SecretStore;

namespace {

const KeyPath kStartKey{QStringLiteral("Settings"), QStringLiteral("Start")};

// Builds "user/@database" with nothing between the slash and the at sign, so ReadRegInfo finds no
// password in it.
QString storedConStr(const QString& user, const QString& database) {
    return user + QStringLiteral("/@") + database;
}

} // namespace

QString ConnectModeDigit(TConnectMode mode) {
    switch (mode) {
    case cmNormal:
        return QStringLiteral("0");
    case cmSysDBA:
        return QStringLiteral("1");
    case cmSysOper:
        return QStringLiteral("2");
    }
    // Reached only for a value outside the three modes; SaveRegInfo then leaves any earlier
    // "ConMode" in place.
    return QString();
}

TConnectMode ConnectModeOfDigit(const QString& digit) {
    if (digit == QLatin1String("1")) return cmSysDBA;
    if (digit == QLatin1String("2")) return cmSysOper;
    return cmNormal;
}

TOracleHome OracleHomeOfChoice(int choice) {
    switch (choice) {
    case 1:
        return ohHome1;
    case 2:
        return ohHome2;
    case 3:
        return ohHome3;
    default:
        return ohDefault;
    }
}

QStringList ReadRegInfo(const QString& name) {
    auto key = RegKey::open(orv::settings::regInfoPath(name));
    if (!key) return {};
    const QString conStr = key->readString("ConStr");
    QString mode = key->readString("ConMode");
    // A key with no stored mode reads as "1", SysDBA.
    if (mode.isEmpty()) mode = QStringLiteral("1");
    const QString charset = key->readString("ConCharset");
    const QString dateF = key->readString("ConDateF");
    const QString dateL = key->readString("ConDateL");
    // Only a missing value gives "0"; a value that exists but is empty stays empty.
    const QString home = key->valueExists("ConHome") ? key->readString("ConHome") : "0";

    const qsizetype slash = conStr.indexOf(QLatin1Char('/'));
    const QString user = slash >= 0 ? conStr.left(slash) : conStr;
    // What the connect string holds besides user and database: a password of the old format.
    QString password = conStr;
    const QString atName = QLatin1Char('@') + name;
    if (const qsizetype at = password.indexOf(atName); at >= 0) password.remove(at, atName.size());
    password = password.trimmed();
    const QString userSlash = user + QLatin1Char('/');
    if (const qsizetype u = password.indexOf(userSlash); u >= 0)
        password.remove(u, userSlash.size());
    password = password.trimmed();

    // The empty name is the "RegInfo" key itself, so its password is neither moved nor looked up
    // in the secret store.
    if (!name.isEmpty()) {
        if (!password.isEmpty()) {
            // Old format with the password in the clear: move it out of the store for good. Without
            // a keychain it is not kept anywhere and the user types it again next time.
            secretStore().write(name, password);
            key->writeString("ConStr", storedConStr(user, name));
        } else {
            QString secret;
            // A failed or empty read leaves the password empty, and the connect dialog then asks
            // for it.
            if (secretStore().read(name, secret) == SecretStore::Status::Ok) password = secret;
        }
    }

    QStringList out(riCount);
    out[riUserName] = user;
    out[riPassword] = password;
    out[riDatabase] = name;
    out[riMode] = mode;
    out[riCharset] = charset;
    out[riDateFormat] = dateF;
    out[riDateLanguage] = dateL;
    out[riHome] = home;
    return out;
}

void SaveRegInfo(const TConnectResult& result) {
    RegKey key = RegKey::create(orv::settings::regInfoPath(result.database));
    key.writeString("ConStr", storedConStr(result.userName, result.database));
    const QString digit = ConnectModeDigit(result.connectMode);
    // An empty digit is skipped rather than written, so that a stray value can't turn into a mode
    // that reads back as Normal.
    if (!digit.isEmpty()) key.writeString("ConMode", digit);
    key.writeString("ConCharset", result.charset);
    key.writeString("ConDateF", result.dateFormat);
    key.writeString("ConDateL", result.dateLanguage);
    key.writeString("ConHome", QString::number(result.homeChoice));
    // Without a database name there is no secret-store entry to write or clear.
    if (result.database.isEmpty()) return;
    // Saving with an empty password also drops a password stored earlier.
    if (result.password.isEmpty())
        secretStore().remove(result.database);
    else
        secretStore().write(result.database, result.password);
}

void DeleteRegInfo(const QString& name) {
    const KeyPath path = orv::settings::regInfoPath(name);
    // The empty name would be the whole list of databases: never removed through here.
    if (name.isEmpty()) return;
    // The key may already be gone, but the stored secret is removed either way.
    if (RegKey::exists(path)) RegKey::remove(path);
    secretStore().remove(name);
}

QStringList RegisteredDatabases() {
    QStringList names;
    auto reg = RegKey::open(orv::settings::regInfoPath());
    if (!reg || !RegKey::exists(orv::settings::regInfoPath())) return names;
    for (const QString& sub : reg->subKeys()) {
        // Keeps only the subkeys that the store still reports as existing.
        if (RegKey::exists(orv::settings::regInfoPath(sub))) names << sub;
    }
    return names;
}

QString DefaultConnectPassword() {
    if (auto g = RegKey::open({QStringLiteral("Settings"), QStringLiteral("General")}))
        return g->readString("ConnectDialogPassword");
    return QString();
}

bool OfferDemoDatabase() {
    RegKey start = RegKey::create(kStartKey);
    // The flag is set before anything is checked, so the offer is made at most once, even when
    // databases already exist and nothing is registered.
    if (start.readString("DemoOffered") == QLatin1String("1")) return false;
    start.writeString("DemoOffered", QStringLiteral("1"));
    if (RegKey::exists(orv::settings::regInfoPath())) return false;
    // No password yet: the first connection as SYS or SYSTEM creates the database with the one
    // the user types.
    const QString name = QString::fromLatin1(kDemoDatabase);
    RegKey key = RegKey::create(orv::settings::regInfoPath(name));
    key.writeString("ConStr", storedConStr(QStringLiteral("system"), name));
    key.writeString("ConMode", ConnectModeDigit(cmSysDBA));
    for (const char* value : {"ConCharset", "ConDateF", "ConDateL"})
        key.writeString(value, QString());
    key.writeString("ConHome", QStringLiteral("0"));
    return true;
}
