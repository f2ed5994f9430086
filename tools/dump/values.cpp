/*
 * Converts row values between database values and the dump's text. ValueKindFor picks a kind from
 * the field type. ValueText writes a fetched value in that kind's form on export, and BindValue
 * reads the same form back on import, so the writing and reading of each kind must stay matched.
 */
#include "values.h"

#include <QDateTime>
#include <QLocale>

namespace orv::dump {

namespace {
const QString kDateForm = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kFractionForm = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
} // namespace

ValueKind ValueKindFor(access::FieldType type) {
    switch (type) {
    case access::FieldType::Integer:
    case access::FieldType::Float:
        return ValueKind::Number;
    case access::FieldType::DateTime:
        return ValueKind::Date;
    case access::FieldType::Blob:
        return ValueKind::Binary;
    default:
        return ValueKind::Text;
    }
}

QString ValueText(const QVariant& value, ValueKind kind) {
    switch (kind) {
    case ValueKind::Number:
        if (value.typeId() == QMetaType::Double)
            return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        return value.toString();
    case ValueKind::Date: {
        const QDateTime dt = value.toDateTime();
        // Milliseconds are written only when they are non-zero, which is why BindValue tries the
        // fraction form first and then the whole-second form.
        return dt.toString(dt.time().msec() ? kFractionForm : kDateForm);
    }
    case ValueKind::Binary:
        // Lower-case hex, two characters a byte; BindValue reads it back with fromHex.
        return QString::fromLatin1(value.toByteArray().toHex());
    case ValueKind::Text:
        break;
    }
    return value.toString();
}

QVariant BindValue(const Field& field, ValueKind kind) {
    if (field.isNull) return QVariant();
    switch (kind) {
    case ValueKind::Number: {
        bool ok = false;
        const qlonglong n = field.text.toLongLong(&ok);
        if (ok) return n;
        // Doubles keep 15 digits; longer numbers go as text and are converted by the server.
        int digits = 0;
        for (const QChar c : field.text)
            digits += c.isDigit() ? 1 : 0;
        if (digits <= 15) {
            const double d = field.text.toDouble(&ok);
            if (ok) return d;
        }
        return field.text;
    }
    case ValueKind::Date: {
        QDateTime dt = QDateTime::fromString(field.text, kFractionForm);
        // A text neither form parses is bound as an invalid QDateTime.
        if (!dt.isValid()) dt = QDateTime::fromString(field.text, kDateForm);
        return dt;
    }
    case ValueKind::Binary:
        return QByteArray::fromHex(field.text.toLatin1());
    case ValueKind::Text:
        break;
    }
    return field.text;
}

} // namespace orv::dump
