// Small text rules of the SQL editor: what counts as a query, the clock text, secrets.
#pragma once

#include <QString>
#include <QVariant>

// Upper-cased and trimmed, the text begins with "SELECT".
bool IsSelectText(const QString& text);
// The first token after blanks and comments is SELECT, WITH or "(": the text is opened as a query.
bool IsQueryText(const QString& text);
// Elapsed milliseconds as a clock time: hours, minutes and seconds ("0:00:03").
QString ElapsedText(qint64 milliseconds);
// The text is not to be kept: it holds a password (IDENTIFIED BY ..., user/password@server,
// also built in a literal), or cannot be read and mentions IDENTIFIED.
bool HoldsSecret(const QString& text);
// "Fetched n rows. " followed by the parenthesised time of the previous message ("(" to ")").
QString RefetchedText(int rows, const QString& previousMessage);
// A grid value as text: NULL empty, numbers in the server's shortest form, dates in the
// session's format, long texts and binary values shortened.
QString GridText(const QVariant& value, const QString& dateFormat, int maxChars = 1000);

// A statement of an editor's text, as the script runner splits the text: trimmed, without its
// terminator, and the character offset of its first character (-1 when there is none).
struct CaretStatement {
    QString text;
    int offset = -1;
};
// The statement at a character position: the one that holds it or, in the gap between two, the
// one that ended last before it (the first when the position is before them all). SQL*Plus
// directives are never chosen.
CaretStatement StatementAtCaret(const QString& text, int position);
