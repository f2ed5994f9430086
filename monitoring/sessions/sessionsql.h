// The statements of the sessions window and of session tracing, and the small rules of the
// window that need no widgets: row colours, the row kept after a refresh, trace levels.
#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// The session query of the grid: SID, SERIAL#, USERN, OSUS, PROG, STAT, MACH, SERV, PROTYPE,
// TERMINAL, LOGON_TIME.
QString SessionsQueryText();
// "alter system kill session '12,345'": the numbers are written by the program, never taken as
// text from a cell.
QString KillSessionStatement(qint64 sid, qint64 serial);
// The trace statement with the integer parameters sid, serial and level.
QStringList TraceStatementLines();
// 1, 4, 8, 12 for the choices 0 to 3; 0 for 99 (tracing off); -1 for anything else.
int TraceLevelOf(int choice);
inline constexpr int kTraceOffChoice = 99;
// A value of V$PARAMETER by name (user_dump_dest, max_dump_file_size).
QString ParameterValueSql(const QString& name);
// The server process id (SPID) of the session, SID and SERIAL# written as integers.
QString ProcessIdSql(qint64 sid, qint64 serial);

struct TRowColours {
    QColor text, background;
    friend bool operator==(const TRowColours&, const TRowColours&) = default;
};
// Traced: white on green; else KILLED: white on red; else black on white; a BACKGROUND
// session's text is grey whatever the background.
TRowColours SessionRowColours(bool traced, const QString& status, const QString& sessionType);
// The row (0-based) current after a refresh that had `row` current, for `count` rows; -1 when
// there are none.
int RowAfterRefresh(int row, int count);
