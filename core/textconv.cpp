#include "core/textconv.h"

#include "core/orabase.h"
#include "core/runner.h"

#include <QDir>
#include <QFileInfo>

QString QUOTE(const QString& value) {
    QString v = value;
    v.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

QString OwnerOf(const QString& qualifiedName) {
    QString s = qualifiedName;
    s.remove(QLatin1Char('"'));
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    if (dot < 0) return QString();
    return s.left(dot).toUpper();
}

QString NameOf(const QString& qualifiedName) {
    QString s = qualifiedName;
    s.remove(QLatin1Char('"'));
    const qsizetype dot = s.indexOf(QLatin1Char('.'));
    if (dot < 0) return s;
    return s.mid(dot + 1);
}

QString DictPrefix(const orv::access::Session* session) {
    if (session && session->connectMode() != orv::access::ConnectMode::Normal)
        return QStringLiteral("DBA_");
    return QStringLiteral("ALL_");
}

QString DictPrefix(const TOrabase* database) {
    return DictPrefix(static_cast<const orv::access::Session*>(database));
}

bool IsVersion8(const QString& versionText) {
    return versionText.startsWith(QLatin1Char('8'));
}

bool IsVersion9or10(const QString& versionText) {
    return versionText.startsWith(QLatin1Char('9')) || versionText.startsWith(QLatin1String("10"));
}

int MajorVersion(const QString& versionText) {
    bool ok = false;
    const int major = versionText.section(QLatin1Char('.'), 0, 0).trimmed().toInt(&ok);
    return ok ? major : 0;
}

bool IsVersion9OrLater(const QString& versionText) {
    return MajorVersion(versionText) >= 9;
}

bool IsVersion9OrLater(const orv::access::Session* session) {
    return session && IsVersion9OrLater(session->serverVersion());
}

bool IsVersion8(const orv::access::Session* session) {
    return session && IsVersion8(session->serverVersion());
}

bool IsVersion9or10(const orv::access::Session* session) {
    return session && IsVersion9or10(session->serverVersion());
}

QString HostDumpDirsSql() {
    return QStringLiteral("select a.value, b.value from (select value from  v$parameter p where "
                          "p.name =%1) a, (select value from  v$parameter p where p.name =%2) b")
        .arg(QUOTE(QStringLiteral("user_dump_dest")),
             QUOTE(QStringLiteral("background_dump_dest")));
}

bool IsHostInstalled(TOrabase* database) {
    if (!database || database->connectMode() == orv::access::ConnectMode::Normal) return false;
    auto q = OpenQuery(database->Immediator(), HostDumpDirsSql());
    if (!q->isOpen() || q->eof()) return false;
    const QString user = q->asString(0);
    const QString background = q->asString(1);
    auto isDir = [](const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); };
    return isDir(user) && isDir(background);
}
