// A database session. User, password and server are kept as separate values, so a password may
// contain "/" or "@". Server names "embedded:NAME" and "embedded:/path/file" go to the embedded
// engine; every other name goes to the Oracle client library.
#pragma once

#include "orv/access/error.h"

#include <QObject>
#include <QString>
#include <memory>

namespace orv::access {

// Same order as the connect-mode enumeration the program stores: Normal, SysOper, SysDBA.
enum class ConnectMode { Normal, SysOper, SysDba };
enum class OracleHome { Default, Home1, Home2, Home3 };

class Driver;

class Session : public QObject {
    Q_OBJECT
public:
    explicit Session(QObject* parent = nullptr);
    ~Session() override; // disconnects; an open transaction is committed

    void setUserName(const QString& user);
    void setPassword(const QString& password);
    void setServer(const QString& server);
    // "user/password@server": user before the first "/", server after the last "@".
    void setConnectString(const QString& text);
    QString connectString() const; // user + "/" + password + "@" + server

    void setConnectMode(ConnectMode mode);
    void setHome(OracleHome home);
    void setCharset(const QString& charset);
    void setDateFormat(const QString& format);
    void setDateLanguage(const QString& language);
    // Embedded only: a missing database file may be created (the first logon must be SYS or SYSTEM).
    void setCreateIfMissing(bool on);
    // For the next connect only: the password that replaces an expired one (ORA-28001) as the
    // logon succeeds; password() is the new one from then on. Cleared by every connect.
    void setNewPassword(const QString& password);

    QString userName() const;
    QString password() const;
    QString server() const;
    ConnectMode connectMode() const;
    OracleHome home() const;
    QString charset() const;
    QString dateFormat() const;
    QString dateLanguage() const;

    void connect(); // throws DatabaseError
    void disconnect() noexcept;
    bool isConnected() const;
    QString serverVersion() const; // "10.2.0.1.0"; empty when not connected
    QString schema() const;

    bool autoCommit() const;
    void setAutoCommit(bool on);
    void commit();   // throws DatabaseError
    void rollback(); // throws DatabaseError

    // May be called from any thread: the running statement ends with ORA-01013.
    void breakExecution();

    Driver* driver() const; // the live connection, null when disconnected

signals:
    void connectedChanged(bool connected);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Where embedded databases named "embedded:NAME" live: the per-user data folder.
QString embeddedDataFolder();
// The file behind a server name, or empty when the name is not an embedded one.
QString embeddedPathFor(const QString& server);

} // namespace orv::access
