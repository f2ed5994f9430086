/*
 * Builds the profile statements and checks each limit before it is sent. NormalisedLimit turns
 * what the operator typed into the stored form. IsSendableLimit accepts only keys from the two
 * lists, with values matching a fixed pattern. The alter and create builders return an empty
 * string whenever QuotedName gives an empty name or a value is refused, so callers test for empty
 * before executing.
 */
#include "security/profiles/profilestatements.h"

#include "security/common/secnames.h"

#include <QRegularExpression>

const QStringList& ProfileResourceKeys() {
    static const QStringList k = {"SESSIONS_PER_USER",         "CPU_PER_SESSION",
                                  "CPU_PER_CALL",              "CONNECT_TIME",
                                  "IDLE_TIME",                 "LOGICAL_READS_PER_SESSION",
                                  "LOGICAL_READS_PER_CALL",    "COMPOSITE_LIMIT",
                                  "PRIVATE_SGA"};
    return k;
}

const QStringList& ProfilePasswordKeys() {
    static const QStringList k = {"FAILED_LOGIN_ATTEMPTS", "PASSWORD_LIFE_TIME",
                                  "PASSWORD_REUSE_TIME",   "PASSWORD_REUSE_MAX",
                                  "PASSWORD_LOCK_TIME",    "PASSWORD_GRACE_TIME",
                                  "PASSWORD_VERIFY_FUNCTION"};
    return k;
}

namespace {
const QString kVerify = QStringLiteral("PASSWORD_VERIFY_FUNCTION");
}

QString NormalisedLimit(const QString& resource, const QString& value) {
    const QString v = value.trimmed().toUpper();
    // Upper-casing lets the pattern below, which has only capital letters, accept typed input: '
    // 10m ' becomes '10M'.
    if (!v.isEmpty()) return v;
    return resource == kVerify ? QStringLiteral("NULL") : QStringLiteral("UNLIMITED");
}

bool IsSendableLimit(const QString& resource, const QString& value) {
    if (!ProfileResourceKeys().contains(resource) && !ProfilePasswordKeys().contains(resource))
        return false;
    if (resource == kVerify) {
        // One capital letter, then up to 29 capitals, digits, _, $ or #; NULL and DEFAULT pass as
        // names too.
        static const QRegularExpression fn(QStringLiteral("^[A-Z][A-Z0-9_$#]{0,29}$"));
        return fn.match(value).hasMatch();
    }
    // Accepts UNLIMITED, DEFAULT, or a number such as 10, 2.5 or .0417, optionally followed by K,
    // M or /n, as in 10M or 1/24; lower case and signs fail.
    static const QRegularExpression limit(
        QStringLiteral("^(UNLIMITED|DEFAULT|([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([KM]|/[0-9]+)?)$"));
    return limit.match(value).hasMatch();
}

QString AlterProfileLimitSql(const QString& profile, const QString& resource, const QString& value) {
    const QString p = QuotedName(profile);
    if (p.isEmpty() || !IsSendableLimit(resource, value)) return {};
    return QStringLiteral("alter profile ") + p + QStringLiteral(" limit ") + resource + ' ' + value;
}

QString CreateProfileSql(const QString& profile, const QList<QPair<QString, QString>>& limits) {
    const QString p = QuotedName(profile);
    if (p.isEmpty()) return {};
    QString sql = QStringLiteral("create profile ") + p + QStringLiteral(" limit");
    for (const auto& [resource, value] : limits) {
        // Those entries add no clause; any other refused value empties the whole statement.
        if (value == QLatin1String("UNLIMITED") || value == QLatin1String("NULL")) continue;
        if (!IsSendableLimit(resource, value)) return {};
        sql += ' ' + resource + ' ' + value;
    }
    return sql;
}

QString DropProfileSql(const QString& profile, bool cascade) {
    const QString p = QuotedName(profile);
    if (p.isEmpty()) return {};
    return QStringLiteral("drop profile ") + p + (cascade ? QStringLiteral(" cascade") : QString());
}

QString ProfileLimitsSql() {
    return QStringLiteral("select d.profile, d.resource_name, d.limit from dba_profiles d order "
                          "by d.profile, d.resource_name");
}
