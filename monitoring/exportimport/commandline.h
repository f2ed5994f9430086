// The option sets of the export and import wizards and the commands they make: an argument
// vector for the utility (never a shell line), its text for the command viewer, the operator's
// edited text split back into arguments, and the POSIX sh launcher that may be saved.
#pragma once

#include "core/managers/common.h"

#include <QString>
#include <QStringList>

// The export run's options; "not given" (ynUnknown, -1, 3) leaves a switch out.
struct TExport {
    QString UserId; // user@database: the password never goes into a command
    int Buffer = -1;
    QString FileName;
    TYesNo Grants = ynUnknown;
    TYesNo Indexes = ynUnknown;
    TYesNo Rows = ynUnknown;
    TYesNo Constraints = ynUnknown;
    TYesNo Full = ynUnknown;
    QString Owner;
    QString Tables;
    TYesNo Compress = ynUnknown;
    int RecordLength = -1;
    int IncType = 3; // 0 complete, 1 cumulative, 2 incremental, 3 not given
    TYesNo Record = ynUnknown;
    QString LogFile;
    TYesNo Consistent = ynUnknown;
    int Feedback = -1;
    int Statistics = 3; // 0 estimate, 1 compute, 2 none, 3 not given
    TYesNo Mls = ynUnknown;
    TYesNo Direct = ynUnknown;
};

struct TImport {
    QString UserId; // user@database
    int Buffer = -1;
    QString FileName;
    TYesNo Show = ynUnknown;
    TYesNo Ignore = ynUnknown;
    TYesNo Grants = ynUnknown;
    TYesNo Indexes = ynUnknown;
    TYesNo Rows = ynUnknown;
    TYesNo Full = ynUnknown;
    QString Tables;
    int RecordLength = -1;
    int IncType = 2; // 0 system, 1 restore, 2 not given
    QString LogFile;
    QString FromUser;
    QString ToUser;
    TYesNo Commit = ynUnknown;
    TYesNo Destroy = ynUnknown;
    TYesNo Feedback = ynUnknown;  // yes: a dot every 1000 rows
    TYesNo IndexFile = ynUnknown; // yes: index statements to the file beside the log
};

// The arguments after the program: the user id first, then file, then each given piece in the
// utilities' documented order.
QStringList ExportArguments(const TExport& e);
QStringList ImportArguments(const TImport& i);

// What the command viewer shows: the program and the arguments separated by blanks, each quoted
// as sh would need it (so SplitCommand gives the same words back).
QString CommandText(const QString& program, const QStringList& arguments);
// Splits an edited command into words: blanks separate, '...' keeps everything, "..." keeps all
// but \" and \\, a backslash outside quotes keeps the next character. False when a quote is open.
bool SplitCommand(const QString& text, QStringList* words);

// One argument single-quoted for sh ('it'\''s').
QString ShellQuote(const QString& word);
// The saved launcher: a POSIX sh script that goes to the folder and runs the program with every
// argument single-quoted; the password is asked for when it runs.
QString LauncherScript(const QString& folder, const QString& program, const QStringList& arguments);

// The position of the user id among the arguments (the first word without "=", or "userid=..."),
// -1 when none.
int UserIdArgument(const QStringList& arguments);
// The user id text of that argument.
QString UserIdOf(const QString& argument);

// "(A,B)" of the rows whose caption is YES: table names of the second column; empty when none.
class QTreeWidget;
QString CheckedTableList(QTreeWidget* list);
