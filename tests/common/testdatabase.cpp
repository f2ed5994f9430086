#include "common/testdatabase.h"

#include "orv/access/error.h"
#include "orv/access/query.h"

#include <QFile>
#include <QStandardPaths>

namespace orv::test {

using orv::access::ConnectMode;
using orv::access::DatabaseError;
using orv::access::Query;
using orv::access::Session;

void exec(Session& s, const QString& sql) {
    Query q(&s);
    q.setSql(sql);
    q.execute();
}

QString execAll(Session& s, const QStringList& statements) {
    for (const QString& sql : statements) {
        try {
            exec(s, sql);
        } catch (const DatabaseError& e) {
            return sql + QStringLiteral(": ") + e.message();
        }
    }
    return {};
}

QStringList rowsOf(Session& s, const QString& sql) {
    Query q(&s);
    q.setSql(sql);
    q.open();
    QStringList out;
    for (; !q.eof(); q.next()) {
        QStringList fields;
        for (int i = 0; i < q.fieldCount(); ++i)
            fields.append(q.isNull(i) ? QStringLiteral("<null>") : q.asString(i));
        out.append(fields.join(QStringLiteral(" | ")));
    }
    return out;
}

qint64 scalar(Session& s, const QString& sql) {
    Query q(&s);
    q.setSql(sql);
    q.open();
    return q.eof() ? -1 : q.asInteger(0);
}

void logon(Session& s, const QString& server, const QString& user, const QString& password,
           ConnectMode mode) {
    s.setUserName(user);
    s.setPassword(password);
    s.setServer(server);
    s.setConnectMode(mode);
    s.connect();
}

namespace {
QString connectAndRun(const QString& server, const QString& sysPassword,
                      const QStringList& statements, bool create) {
    Session sys;
    sys.setCreateIfMissing(create);
    try {
        logon(sys, server, QStringLiteral("SYS"), sysPassword, ConnectMode::SysDba);
    } catch (const DatabaseError& e) {
        return QStringLiteral("logon as SYS to ") + server + QStringLiteral(": ") + e.message();
    }
    const QString failed = execAll(sys, statements);
    if (!failed.isEmpty()) return failed;
    sys.commit();
    return {};
}
} // namespace

QString createDatabase(const QString& server, const QString& sysPassword,
                       const QStringList& statements) {
    return connectAndRun(server, sysPassword, statements, true);
}

QString runAsSys(const QString& server, const QString& sysPassword, const QStringList& statements) {
    return connectAndRun(server, sysPassword, statements, false);
}

void useFoldersIn(const QString& folder) {
    QStandardPaths::setTestModeEnabled(true);
    qputenv("HOME", folder.toUtf8());
    qputenv("XDG_DATA_HOME", (folder + QStringLiteral("/data")).toUtf8());
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TempDatabase::TempDatabase(const QString& name, Place place) : place_(place) {
    const QString file = dir_.filePath(name + QStringLiteral(".odb"));
    embedded_ = QStringLiteral("embedded:") + (place == Place::File ? file : name);
    server_ = embedded_;
    if (place == Place::File && qEnvironmentVariableIsSet("ORV_TEST_THROUGH_CLIENT"))
        server_ = QStringLiteral("(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=localhost)"
                                 "(PORT=1521))(CONNECT_DATA=(SERVICE_NAME=%1)))")
                      .arg(file);
}

QString TempDatabase::create(const QStringList& statements, const QString& sysPassword) {
    if (!dir_.isValid()) return QStringLiteral("no temporary folder: ") + dir_.errorString();
    sysPassword_ = sysPassword;
    if (place_ == Place::DataFolder) {
        useFoldersIn(dir_.path());
        if (!QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                 .startsWith(dir_.path()))
            return QStringLiteral("the data folder is outside the temporary folder");
    } else {
        QStandardPaths::setTestModeEnabled(true);
    }
    return createDatabase(embedded_, sysPassword_, statements);
}

QString TempDatabase::runAsSys(const QStringList& statements) const {
    return orv::test::runAsSys(server_, sysPassword_, statements);
}

void TempDatabase::logon(Session& s, const QString& user, const QString& password,
                         ConnectMode mode) const {
    orv::test::logon(s, server_, user, password, mode);
}

} // namespace orv::test
