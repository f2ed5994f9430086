// The connection behind a Session. One driver per kind of server: the embedded engine, and the
// Oracle client library loaded at run time. Internal to the access layer.
#pragma once

#include "orv/access/error.h"
#include "orv/access/query.h"
#include "orv/access/session.h"
#include "rowstore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace orv::access {

struct ConnectParams {
    QString user;
    QString password;
    QString server;
    ConnectMode mode = ConnectMode::Normal;
    OracleHome home = OracleHome::Default;
    QString charset;
    QString dateFormat;
    QString dateLanguage;
    bool createIfMissing = false;
    QString newPassword; // replaces an expired password at logon; empty: none
};

struct ColumnInfo {
    QString name;
    FieldType type = FieldType::Unknown;
    bool timestamp = false; // a DateTime column that keeps fractions of a second
    int size = 0;
    int precision = 0;
    int scale = 0;
    bool nullable = true;
};

// A parsed statement. Errors are DatabaseError with offsets in characters of the statement text.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual StatementType type() const = 0;
    // Distinct bind names in order of first appearance, upper case, without ':'.
    virtual QStringList parameterNames() const = 0;
    virtual void bind(const QString& name, const QVariant& value) = 0;
    virtual void execute() = 0;
    // Appends up to max rows (max <= 0: all that remain) to a store as wide as columns();
    // returns how many came.
    virtual int fetch(RowStore& rows, int max) = 0;
    virtual QList<ColumnInfo> columns() const = 0;
    virtual qint64 rowsAffected() const = 0;
    virtual QStringList takeOutput() { return {}; }
    // The code of the warning the last execute succeeded with (a client library's "success with
    // info"), 0 when none.
    virtual int successInfo() const { return 0; }
};

// ORA-24344: a CREATE or ALTER of stored code that the server kept but could not compile.
inline constexpr int kCompilationErrorCode = 24344;
// Throws the failure a successful execute stands for: a unit created with compilation errors
// counts as failed whichever driver ran it, so callers show the errors, never a success.
void failOnCompilationWarning(const Cursor& cursor);

class Driver {
public:
    virtual ~Driver() = default;
    virtual void connect(const ConnectParams& params) = 0; // throws DatabaseError
    virtual void disconnect() noexcept = 0;                // commits an open transaction
    virtual bool isConnected() const = 0;
    virtual std::unique_ptr<Cursor> prepare(const QString& sql) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool autoCommit() const = 0;
    virtual void setAutoCommit(bool on) = 0;
    // Thread-safe: the statement running on this connection ends with ORA-01013.
    virtual void breakExecution() noexcept = 0;
    virtual QString serverVersion() const = 0;
    virtual QString userName() const = 0;
    virtual QString schema() const = 0;

    // Servers report error positions in bytes of the UTF-8 statement text; callers want characters
    // (UTF-16 code units, as QString counts them).
    static int charOffset(const QByteArray& utf8, int byteOffset);

    // Distinct for every driver object made in this process, so a query can tell whether the
    // statement it prepared belongs to the session's present connection.
    quint64 serial() const { return serial_; }

private:
    static quint64 nextSerial();
    const quint64 serial_ = nextSerial();
};

// The driver for a server name: embedded for "embedded:...", the client library otherwise.
std::unique_ptr<Driver> createDriver(const QString& server);
std::unique_ptr<Driver> createEmbeddedDriver();
std::unique_ptr<Driver> createOciDriver();

bool isEmbeddedServer(const QString& server);
// The file for an embedded server name; on a refused name returns empty and sets *error.
QString resolveEmbeddedPath(const QString& server, QString* error);

// embeddedDataFolder() without creating it.
QString embeddedDataFolderPath();

// "ORA-00942: table or view does not exist"
QString formatOraMessage(int code, const QString& text);

} // namespace orv::access
