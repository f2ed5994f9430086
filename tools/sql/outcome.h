// What the runner prints after a statement that succeeded, in the words SQL*Plus uses.
#pragma once

#include "orv/access/query.h"

#include <QString>

namespace orv::tools {

// "Table created.", "2 rows updated.", "Commit complete." ...
QString outcomeText(const QString& statement, access::StatementType type, qint64 rows);
// The first word of a statement, upper case; empty when it starts with no word.
QString firstWord(const QString& statement);
// Whether a text starts with a word the server understands as the start of a statement.
bool isSqlVerb(const QString& upperWord);

} // namespace orv::tools
