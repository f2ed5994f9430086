/*
 * Keeps the logon settings and the live driver of one database session. The setters only store
 * values. connect() checks the server and user, copies the settings into ConnectParams, creates
 * and connects a driver, applies the date settings on the server, and only then publishes the
 * driver under breakMutex. disconnect() takes the driver out under that same mutex, so
 * breakExecution from another thread sees either a published driver or none.
 */
#include "orv/access/session.h"

#include "driver.h"
#include "orv/access/monitor.h"

#include <QDir>
#include <QStandardPaths>
#include <mutex>
#include <utility>

namespace orv::access {

struct Session::Private {
    QString user, password, server;
    QString newPassword;
    ConnectMode mode = ConnectMode::Normal;
    OracleHome home = OracleHome::Default;
    QString charset, dateFormat, dateLanguage;
    bool createIfMissing = false;
    bool autoCommit = false;
    std::unique_ptr<Driver> driver;
    // Guards the driver pointer against a break from another thread while disconnecting.
    std::mutex breakMutex;
};

Session::Session(QObject* parent) : QObject(parent), d(std::make_unique<Private>()) {}

Session::~Session() {
    disconnect();
}

void Session::setUserName(const QString& user) {
    d->user = user;
}
void Session::setPassword(const QString& password) {
    d->password = password;
}
void Session::setServer(const QString& server) {
    d->server = server;
}

// Splits at the last '@' and then the first '/': "u/p@x@srv" gives user "u", password "p@x" and
// server "srv". The password is kept untrimmed, and text without '@' clears the server.
void Session::setConnectString(const QString& text) {
    const int at = int(text.lastIndexOf(u'@'));
    const QString logon = at >= 0 ? text.left(at) : text;
    d->server = at >= 0 ? text.mid(at + 1).trimmed() : QString();
    const int slash = int(logon.indexOf(u'/'));
    d->user = (slash >= 0 ? logon.left(slash) : logon).trimmed();
    d->password = slash >= 0 ? logon.mid(slash + 1) : QString();
}

QString Session::connectString() const {
    // The separators are always present, so a user "u" alone gives "u/@".
    return d->user + u'/' + d->password + u'@' + d->server;
}

void Session::setConnectMode(ConnectMode mode) {
    d->mode = mode;
}
void Session::setHome(OracleHome home) {
    d->home = home;
}
void Session::setCharset(const QString& charset) {
    d->charset = charset;
}
void Session::setDateFormat(const QString& format) {
    d->dateFormat = format;
}
void Session::setDateLanguage(const QString& language) {
    d->dateLanguage = language;
}
void Session::setCreateIfMissing(bool on) {
    d->createIfMissing = on;
}
void Session::setNewPassword(const QString& password) {
    d->newPassword = password;
}

QString Session::userName() const {
    return d->user;
}
QString Session::password() const {
    return d->password;
}
QString Session::server() const {
    return d->server;
}
ConnectMode Session::connectMode() const {
    return d->mode;
}
OracleHome Session::home() const {
    return d->home;
}
QString Session::charset() const {
    return d->charset;
}
QString Session::dateFormat() const {
    return d->dateFormat;
}
QString Session::dateLanguage() const {
    return d->dateLanguage;
}

void Session::connect() {
    // Disconnecting first and publishing the new driver only at the end means a failure anywhere
    // leaves the session disconnected.
    disconnect();
    if (d->server.trimmed().isEmpty())
        throw DatabaseError(
            12162, formatOraMessage(
                       12162, QStringLiteral("TNS:net service name is incorrectly specified")));
    // Both checks raise server-style errors before any driver is created.
    if (d->user.trimmed().isEmpty())
        throw DatabaseError(
            1017,
            formatOraMessage(1017, QStringLiteral("invalid username/password; logon denied")));
    ConnectParams p;
    p.user = d->user;
    p.password = d->password;
    p.server = d->server;
    p.mode = d->mode;
    p.home = d->home;
    p.charset = d->charset;
    p.dateFormat = d->dateFormat;
    p.dateLanguage = d->dateLanguage;
    p.createIfMissing = d->createIfMissing;
    // The new password is consumed here, so it is offered on this attempt only, even if the
    // connection fails; on success it becomes the stored password.
    p.newPassword = std::exchange(d->newPassword, QString());
    auto driver = createDriver(d->server);
    driver->connect(p);
    if (!p.newPassword.isEmpty()) d->password = p.newPassword;
    // The stored setting is applied to the new driver, because setAutoCommit while disconnected
    // only records the value.
    driver->setAutoCommit(d->autoCommit);
    // The date settings go to the server too, so its own conversions agree with ours. A value the
    // server refuses fails the connection, as it would on a real client.
    auto alter = [&](const char* parameter, const QString& value) {
        // A blank value skips the statement and leaves the server's default in place.
        if (value.trimmed().isEmpty()) return;
        QString literal = value;
        // Quotes are doubled so the value stays a single literal: DD-'x' becomes 'DD-''x'''.
        literal.replace(u'\'', QLatin1String("''"));
        const QString sql =
            QStringLiteral("alter session set %1 = '%2'").arg(QLatin1String(parameter), literal);
        StatementMonitor::instance()->report(sql);
        driver->prepare(sql)->execute();
    };
    try {
        alter("nls_date_format", d->dateFormat);
        alter("nls_date_language", d->dateLanguage);
    } catch (...) {
        // Only the local driver exists at this point, so it is closed here before the error
        // propagates.
        driver->disconnect();
        throw;
    }
    {
        std::lock_guard lock(d->breakMutex);
        d->driver = std::move(driver);
    }
    emit connectedChanged(true);
}

void Session::disconnect() noexcept {
    // The driver is moved out under the lock and closed outside it, so a breakExecution call waits
    // only for the move; connectedChanged(false) is emitted only when a driver was present.
    std::unique_ptr<Driver> gone;
    {
        std::lock_guard lock(d->breakMutex);
        gone = std::move(d->driver);
    }
    if (!gone) return;
    gone->disconnect();
    gone.reset();
    emit connectedChanged(false);
}

bool Session::isConnected() const {
    // Needs both a driver and that driver reporting a connection; driver() returns null otherwise.
    return d->driver && d->driver->isConnected();
}

QString Session::serverVersion() const {
    return isConnected() ? d->driver->serverVersion() : QString();
}

QString Session::schema() const {
    // When disconnected, falls back to the user name in upper case.
    if (isConnected()) return d->driver->schema();
    return d->user.toUpper();
}

bool Session::autoCommit() const {
    return d->autoCommit;
}

void Session::setAutoCommit(bool on) {
    d->autoCommit = on;
    if (isConnected()) d->driver->setAutoCommit(on);
}

namespace {
DatabaseError notConnected() {
    return DatabaseError(3114, formatOraMessage(3114, QStringLiteral("not connected to ORACLE")));
}
} // namespace

void Session::commit() {
    if (!isConnected()) throw notConnected();
    StatementMonitor::instance()->report(QStringLiteral("COMMIT"));
    d->driver->commit();
}

void Session::rollback() {
    if (!isConnected()) throw notConnected();
    StatementMonitor::instance()->report(QStringLiteral("ROLLBACK"));
    d->driver->rollback();
}

void Session::breakExecution() {
    // The lock keeps the driver pointer from being taken by disconnect while the break is sent.
    std::lock_guard lock(d->breakMutex);
    if (d->driver) d->driver->breakExecution();
}

Driver* Session::driver() const {
    return isConnected() ? d->driver.get() : nullptr;
}

QString embeddedDataFolderPath() {
    // Only builds the path; embeddedDataFolder creates it, and embeddedPathFor drops the error
    // text from resolveEmbeddedPath.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Zelqor/Orvistor/databases");
}

QString embeddedDataFolder() {
    const QString folder = embeddedDataFolderPath();
    QDir().mkpath(folder);
    return folder;
}

QString embeddedPathFor(const QString& server) {
    QString error;
    return resolveEmbeddedPath(server, &error);
}

} // namespace orv::access
