// Statement texts as the dictionary keeps them, made fit for another schema: the object's own
// name (as its author wrote it, perhaps with the owner) replaced by "OWNER"."NAME", so the
// import's owner remapping reaches it.
#pragma once

#include <QString>

namespace orv::dump {

// Stored code: the name after PROCEDURE, FUNCTION, PACKAGE [BODY] or TYPE [BODY] at the start.
QString QualifyCodeHead(const QString& source, const QString& qualified);
// A trigger's description: its name at the start and the table after ON.
QString QualifyTriggerHead(const QString& description, const QString& qualifiedTrigger,
                           const QString& qualifiedTable);
// A constraint clause without a server-made name: CONSTRAINT "SYS_C..." is dropped, so the
// target names it itself.
QString WithoutSystemName(const QString& clause);

} // namespace orv::dump
