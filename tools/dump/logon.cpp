/*
 * Turns a USERID string into user, password, database and connect mode, fills in a missing
 * password, and opens the session from the result. ParseUserId runs first, then CompletePassword,
 * then Connect.
 */
#include "logon.h"

#include "core/orabase.h"

#include <QFile>
#include <QRegularExpression>
#include <cstdio>

namespace orv::dump {

bool ParseUserId(const QString& input, UserId* out) {
    UserId id;
    // "scott/ti@ger@orcl as sysdba" gives mode SysDba, database "orcl", user "scott" and password
    // "ti@ger". The mode suffix is removed before the "@" is looked for.
    QString text = input.trimmed();
    static const QRegularExpression asMode(QStringLiteral("\\s+as\\s+(sysdba|sysoper)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = asMode.match(text);
    if (m.hasMatch()) {
        id.mode = m.captured(1).compare(QLatin1String("sysdba"), Qt::CaseInsensitive) == 0
                      ? access::ConnectMode::SysDba
                      : access::ConnectMode::SysOper;
        text = text.left(m.capturedStart());
    }
    const qsizetype at = text.lastIndexOf(u'@');
    const QString logon = at >= 0 ? text.left(at) : text;
    id.database = at >= 0 ? text.mid(at + 1).trimmed() : QString();
    const qsizetype slash = logon.indexOf(u'/');
    id.user = (slash >= 0 ? logon.left(slash) : logon).trimmed();
    if (slash >= 0) {
        // The password is kept untrimmed. "scott/" yields an empty password with hasPassword set,
        // so no prompt follows.
        id.password = logon.mid(slash + 1);
        id.hasPassword = true;
    }
    // On failure *out is left unchanged.
    if (id.user.isEmpty()) return false;
    *out = id;
    return true;
}

void CompletePassword(UserId& id, QTextStream& prompt) {
    if (id.hasPassword) return;
    // The variable counts even when set to an empty string.
    if (qEnvironmentVariableIsSet("ORV_PASSWORD")) {
        id.password = qEnvironmentVariable("ORV_PASSWORD");
        id.hasPassword = true;
        return;
    }
    prompt << "Password: ";
    prompt.flush();
    QFile in;
    // If standard input cannot be opened, the password stays empty but is still marked as given.
    if (in.open(stdin, QIODevice::ReadOnly)) {
        QByteArray line = in.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        id.password = QString::fromUtf8(line);
    }
    prompt << '\n';
    id.hasPassword = true;
}

std::unique_ptr<TOrabase> Connect(const UserId& id) {
    TConnectResult params;
    params.userName = id.user;
    params.password = id.password;
    params.database = id.database;
    params.connectMode = id.mode;
    params.joinConnectString();
    auto db = std::make_unique<TOrabase>(params);
    // Whatever kept the session from connecting, the error thrown carries code 1017.
    if (!db->isConnected())
        throw access::DatabaseError(1017, QStringLiteral("ORA-01017: invalid username/password; "
                                                         "logon denied"));
    return db;
}

} // namespace orv::dump
