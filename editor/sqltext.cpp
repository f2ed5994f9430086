#include "editor/sqltext.h"

#include "orv/access/monitor.h"

#include <QDateTime>

// The access layer's text forms of values (numbers and dates as the server writes them).
namespace orv::access {
QString numberText(double value);
QString dateText(const QDateTime& value, const QString& oracleMask, bool withFraction);
} // namespace orv::access

bool IsSelectText(const QString& text) {
    return text.toUpper().trimmed().startsWith(QLatin1String("SELECT"));
}

bool IsQueryText(const QString& text) {
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            while (i < n && text[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            const int end = int(text.indexOf(QLatin1String("*/"), i + 2));
            if (end < 0) return false;
            i = end + 2;
        } else {
            break;
        }
    }
    if (i >= n) return false;
    if (text[i] == u'(') return true;
    int j = i;
    while (j < n &&
           (text[j].isLetterOrNumber() || text[j] == u'_' || text[j] == u'$' || text[j] == u'#'))
        ++j;
    const QString word = text.mid(i, j - i).toUpper();
    return word == QLatin1String("SELECT") || word == QLatin1String("WITH");
}

QString ElapsedText(qint64 ms) {
    if (ms < 0) ms = 0;
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool HoldsSecret(const QString& text) {
    return orv::access::StatementMonitor::maskSecrets(text) != text;
}

QString RefetchedText(int rows, const QString& previousMessage) {
    QString time;
    const int open = int(previousMessage.indexOf(u'('));
    if (open >= 0) {
        const int close = int(previousMessage.indexOf(u')', open));
        if (close >= 0) time = previousMessage.mid(open, close - open + 1);
    }
    return QStringLiteral("Fetched ") + QString::number(rows) + QStringLiteral(" rows. ") + time;
}

QString GridText(const QVariant& v, const QString& dateFormat, int maxChars) {
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return orv::access::numberText(v.toDouble());
    case QMetaType::QDateTime:
        return orv::access::dateText(v.toDateTime(), dateFormat, false);
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        const int shown = std::min<int>(int(bytes.size()), std::max(1, maxChars / 2));
        QString hex = QString::fromLatin1(bytes.left(shown).toHex().toUpper());
        if (shown < bytes.size()) hex += QStringLiteral("...");
        return hex;
    }
    default: {
        QString text = v.toString();
        if (text.size() > maxChars) {
            text.truncate(maxChars);
            text += QStringLiteral("...");
        }
        return text;
    }
    }
}
