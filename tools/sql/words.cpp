/*
 * Splits command text into words, either at blanks or with a quoted run kept whole, strips one
 * pair of surrounding quotes or any trailing semicolons, and tests a keyword against its
 * abbreviation.
 */
#include "words.h"

#include <QRegularExpression>

namespace orv::tools {

QStringList words(const QString& text) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.split(blanks, Qt::SkipEmptyParts);
}

QStringList quotedWords(const QString& text) {
    QStringList w;
    const int n = int(text.size());
    for (int i = 0; i < n;) {
        if (text[i].isSpace()) {
            ++i;
            continue;
        }
        int e = i;
        if (text[i] == u'\'' || text[i] == u'"') {
            // An unclosed quote runs to the end of the text, so "'abc def" comes back as a single
            // word that keeps its lone quote.
            e = int(text.indexOf(text[i], i + 1));
            e = e < 0 ? n : e + 1;
        } else {
            while (e < n && !text[e].isSpace())
                ++e;
        }
        w << text.mid(i, e - i);
        i = e;
    }
    return w;
}

QString unquoted(QString v) {
    v = v.trimmed();
    if (v.size() >= 2 &&
        ((v.startsWith(u'\'') && v.endsWith(u'\'')) || (v.startsWith(u'"') && v.endsWith(u'"'))))
        v = v.mid(1, v.size() - 2);
    return v;
}

QString withoutSemicolon(QString v) {
    v = v.trimmed();
    while (v.endsWith(u';'))
        v.chop(1);
    return v.trimmed();
}

// The word must already be upper case because the prefix test is exact: "DESC" against "DESCRIBE"
// with minLength 4 is true, and "DES" is too short.
bool abbreviates(const QString& upperWord, const char* full, int minLength) {
    return upperWord.size() >= minLength && QLatin1String(full).startsWith(upperWord);
}

} // namespace orv::tools
