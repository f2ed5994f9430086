// Embedded databases made for a test in a temporary folder, and running statements and reading
// rows through the access layer.
#pragma once

#include "orv/access/session.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace orv::test {

inline const QString kSysPassword = QStringLiteral("Sys_pw_1");

// One statement; a database error is thrown as orv::access::DatabaseError.
void exec(orv::access::Session& s, const QString& sql);
// Every statement in turn; the first failure as "statement: message", empty when all ran.
QString execAll(orv::access::Session& s, const QStringList& statements);
// Every row of a query as one text, fields joined by " | ", NULL as "<null>".
QStringList rowsOf(orv::access::Session& s, const QString& sql);
// The first column of the first row as a number; -1 when there is no row.
qint64 scalar(orv::access::Session& s, const QString& sql);
// Connects the session; a refused logon is thrown as orv::access::DatabaseError.
void logon(orv::access::Session& s, const QString& server, const QString& user,
           const QString& password,
           orv::access::ConnectMode mode = orv::access::ConnectMode::Normal);

// Creates the embedded database as SYS (SYS and SYSTEM get the password), then runs the
// statements as SYS and commits. The first failure as a text, empty when all went well.
QString createDatabase(const QString& server, const QString& sysPassword,
                       const QStringList& statements = {});
// The statements as SYS on an existing database, committed; the first failure, empty when none.
QString runAsSys(const QString& server, const QString& sysPassword, const QStringList& statements);

// Standard folders in test mode, and HOME and the data folder inside the folder, so that a
// database named "embedded:NAME" is made there and nothing of the user's is touched.
void useFoldersIn(const QString& folder);

// A file's bytes, "<missing>" when it cannot be read.
QByteArray readFile(const QString& path);

// One embedded database in a temporary folder of its own. With ORV_TEST_THROUGH_CLIENT set, a
// File database is made as usual but reached through the Oracle client library (the tests' own
// client over the engine), by a connect descriptor naming the file.
class TempDatabase {
public:
    enum class Place {
        File,      // NAME.odb in the folder, reached as "embedded:/folder/NAME.odb"
        DataFolder // "embedded:NAME", the data folder (and HOME) moved into the folder
    };
    explicit TempDatabase(const QString& name = QStringLiteral("test"), Place place = Place::File);

    bool isValid() const { return dir_.isValid(); }
    const QString& server() const { return server_; }
    const QString& sysPassword() const { return sysPassword_; }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    QString path() const { return dir_.path(); }

    // Makes the database and runs the statements as SYS (see createDatabase); also fails when
    // the folder could not be made or a data-folder database would land outside it.
    QString create(const QStringList& statements = {}, const QString& sysPassword = kSysPassword);
    QString runAsSys(const QStringList& statements) const;
    void logon(orv::access::Session& s, const QString& user, const QString& password,
               orv::access::ConnectMode mode = orv::access::ConnectMode::Normal) const;

private:
    QTemporaryDir dir_;
    Place place_;
    QString embedded_; // the name the database is made through
    QString server_;   // the name it is reached through
    QString sysPassword_ = kSysPassword;
};

} // namespace orv::test
