// Duplicating an object under a new name: its DDL with the name replaced, the copy of a table
// with its rows, and running the text. No widgets.
#pragma once

#include "objects/extract/core/extraction.h"

#include <QString>

class IOutputLog;
class TOrabase;

namespace orv::extract {

// The object's DDL as the duplicate dialog starts from: the table without constraints with its
// storage, the view, the stored code (a package's specification, "/", and its body with "/"
// when it has one), the trigger. Lines joined by LF; empty when the object is gone.
QString DuplicateSourceText(TOrabase* database, const TExtractObject& object);

// Every occurrence of the current name, in any letter case and inside longer words too, replaced
// by the new name (trimmed). An empty current name replaces nothing.
QString SubstituteName(const QString& text, const QString& currentName, const QString& newName);

// "CREATE TABLE "OWNER"."NAME_NEW" AS (SELECT * FROM "OWNER"."NAME")".
QString WithDataStatement(const QString& owner, const QString& sourceName);

// Runs the text (a package as a script, anything else as one statement), reporting to the log,
// then reloads the kind's cache (nothing for a trigger). True when it succeeded.
bool RunDuplicate(TOrabase* database, TExtractKind kind, const QString& text, IOutputLog* log);

} // namespace orv::extract
