// Conventions for composing statement texts.
#pragma once

#include <QString>

class TOrabase;
namespace orv::access {
class Session;
}

// A single-quoted literal with embedded quotes doubled: O'Brien -> 'O''Brien'.
QString QUOTE(const QString& value);
// Without double quotes: the text before the first "." in upper case, empty without a ".".
QString OwnerOf(const QString& qualifiedName);
// Without double quotes: the text after the first ".", or the whole text; case kept.
QString NameOf(const QString& qualifiedName);
// "DBA_" on SYSDBA or SYSOPER connections, "ALL_" otherwise.
QString DictPrefix(const TOrabase* database);
QString DictPrefix(const orv::access::Session* session);
// The server version text begins with "8".
bool IsVersion8(const orv::access::Session* session);
// The server version text begins with "9" or "10".
bool IsVersion9or10(const orv::access::Session* session);
// The same tests on a version text such as "10.2.0.1.0".
bool IsVersion8(const QString& versionText);
bool IsVersion9or10(const QString& versionText);
// The number before the first "." of a version text ("11.2.0.4" -> 11); 0 when there is none.
int MajorVersion(const QString& versionText);
// A server of major version 9 or later: the statement variants written for 9 and 10 serve it.
bool IsVersion9OrLater(const QString& versionText);
bool IsVersion9OrLater(const orv::access::Session* session);
// The user and background dump destinations in one row (V$PARAMETER: DBA connections only).
QString HostDumpDirsSql();
// Whether this machine hosts the database: a DBA connection whose user and background dump
// destinations both exist as local directories.
bool IsHostInstalled(TOrabase* database);
