// Splitting the text of a SQL*Plus command into its words.
#pragma once

#include <QString>
#include <QStringList>

namespace orv::tools {

// Blank-separated words.
QStringList words(const QString& text);
// Blank-separated words where a '...' or "..." text is one word, its quotes kept.
QStringList quotedWords(const QString& text);
// The text without the quotes around it, if any.
QString unquoted(QString v);
// Trimmed, without the ";" that may end a command.
QString withoutSemicolon(QString v);
// Whether the upper-case word abbreviates `full` to at least minLength letters.
bool abbreviates(const QString& upperWord, const char* full, int minLength);

} // namespace orv::tools
