/*
 * Text helpers for the editor: telling a query from other statements, formatting elapsed time and
 * the fetch status message, turning grid cell values into text, and picking the statement under
 * the caret from a split script. The statement splitting, number and date formatting and secret
 * detection come from orv::access.
 */
#include "editor/sqltext.h"

#include "orv/access/format.h"
#include "orv/access/monitor.h"
#include "orv/access/script.h"

#include <QDateTime>

// Only trims and uppercases, so a leading comment gives false, and any text starting with the
// letters SELECT gives true.
bool IsSelectText(const QString& text) {
    return text.toUpper().trimmed().startsWith(QLatin1String("SELECT"));
}

bool IsQueryText(const QString& text) {
    const int i = orv::access::skipBlanksAndComments(text);
    // A statement opening with a parenthesis, after blanks and comments, counts as a query.
    if (i < text.size() && text[i] == u'(') return true;
    const QStringList words = orv::access::leadingWords(text, 1);
    return !words.isEmpty() &&
           (words.first() == QLatin1String("SELECT") || words.first() == QLatin1String("WITH"));
}

// Hours are not padded, minutes and seconds are: 3725000 ms is 3725 s, "1:02:05"; negative times
// show as "0:00:00".
QString ElapsedText(qint64 ms) {
    if (ms < 0) ms = 0;
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

bool HoldsSecret(const QString& text) {
    return orv::access::StatementMonitor::holdsSecret(text);
}

// Keeps the time from the previous message: rows 120 after "Fetched 50 rows. (0:00:02)" gives
// "Fetched 120 rows. (0:00:02)"; without parentheses the text ends in "rows. ".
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
    // Null shows as empty text, apart from any null marking done through kNullCellRole.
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
        // Each byte takes two hex digits, so at most maxChars / 2 bytes are shown: with maxChars
        // 10, an 8-byte value shows 5 bytes, then "...".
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

// Returns the last statement, skipping directives, whose offset is at or before position, or else
// the first one: with statements at 0 and 40, position 25 gives the one at 0; with the first at
// 10, position 3 gives that one.
CaretStatement StatementAtCaret(const QString& text, int position) {
    CaretStatement found;
    for (const orv::access::ScriptStatement& s : orv::access::splitScript(text)) {
        if (s.kind == orv::access::ScriptStatement::Kind::Directive) continue;
        // A later statement that starts after the position ends the search, unless none is found
        // yet (the position is before the first statement).
        if (s.offset > position && found.offset >= 0) break;
        found = {s.text, s.offset};
        if (s.offset > position) break;
    }
    return found;
}
