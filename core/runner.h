// The statement runner: every generated statement runs through these, timed, marked busy (the
// program shows the wait cursor), reporting its outcome to the caller's output log.
#pragma once

#include "orv/access/query.h"

#include <QString>
#include <QStringList>
#include <memory>

class TBaseClass;
class IOutputLog;

// "Statement completed. (" S " sec.)" for a duration in milliseconds.
QString CompletedText(qint64 milliseconds);
// Seconds in the shortest general form (up to 15 significant digits) with the user's decimal
// separator: 47 -> "0.047", 0 -> "0", 1500 -> "1.5".
QString FormatSeconds(qint64 milliseconds);

// One statement without result set. True on success; a database error is written to the log in
// red and gives false; any other exception reaches the caller.
bool ExecStatement(TBaseClass* manager, const QString& text, IOutputLog* log = nullptr,
                   bool debug = false);
// The lines as one statement; every failure is written to the log in red.
void ExecStatementLines(TBaseClass* manager, const QStringList& lines, IOutputLog* log = nullptr);
// The lines as a script of several statements; the first failure ends it, in red.
void RunScript(TBaseClass* manager, const QStringList& lines, IOutputLog* log = nullptr);
// One query with every row fetched. Always returns a query; on a database error the standard error
// box shows the message, nothing is logged and the query comes back unopened (no rows).
std::unique_ptr<orv::access::Query> OpenQuery(TBaseClass* manager, const QString& text,
                                              IOutputLog* log = nullptr, bool debug = false);
// As OpenQuery with the lines as text; every failure goes to the log in red, no error box.
std::unique_ptr<orv::access::Query> OpenQueryLines(TBaseClass* manager, const QStringList& lines,
                                                   IOutputLog* log = nullptr);
// One statement, no log; a database error goes to the standard error box.
void ExecQuiet(TBaseClass* manager, const QString& text);
