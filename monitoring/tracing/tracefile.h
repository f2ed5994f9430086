// Finding a session's trace file in the dump folder and formatting it: no shell, no batch file,
// the formatter started with an argument vector, the current directory never changed.
#pragma once

#include <QString>
#include <QStringList>

// The last ordinary file of the folder, by name without regard to case, whose name holds the
// process id as a whole number (digits on neither side: ora_1234.trc is not process 123's) and
// which lies inside the folder once links are resolved. Empty when there is none.
QString FindTraceFile(const QString& dumpDir, qint64 processId);

// The formatter program for a database: the settings' "Settings\\Tools" values
// "TkprofEmbedded" (default orvistor-tkprof, found beside the program or on the path) and
// "TkprofServer" (default tkprof from $ORACLE_HOME/bin or the path).
QString TkprofProgram(bool embeddedDatabase);

// Runs the formatter on the trace into the output file and waits for it. False when the program
// could not be started (written to the debug log) or failed.
bool RunTkprof(const QString& program, const QString& traceFile, const QString& outputFile);
