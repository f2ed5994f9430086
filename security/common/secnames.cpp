/*
 * Wraps names and passwords as quoted identifiers and checks typed quotas. Anything refused comes
 * back empty, so callers test for empty before building a statement.
 */
#include "security/common/secnames.h"

#include <QRegularExpression>

QString QuotedName(const QString& name, bool allowWords) {
    if (name.isEmpty() || name.contains(QLatin1Char('"'))) return {};
    // Only the exact upper-case words stay bare; "none" is quoted.
    if (allowWords && (name == QLatin1String("NONE") || name == QLatin1String("ALL"))) return name;
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString QuotedPassword(const QString& password) {
    return QuotedName(password);
}

QString PasswordRefusedText() {
    return QStringLiteral("The password is empty or contains a double quote; nothing was sent");
}

QString QuotaClauseValue(const QString& amount, const QString& unit) {
    static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]*)?$"));
    const QString a = amount.trimmed();
    // Digits must come first: "1.5" and "1." pass, while ".5" and "1,5" fail.
    if (!number.match(a).hasMatch()) return {};
    if (unit != QLatin1String("K") && unit != QLatin1String("M")) return {};
    return a + QLatin1Char(' ') + unit;
}
