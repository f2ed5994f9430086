// The statements of the redo log and control file pages, composed from the page's choices.
#pragma once

#include <QString>

// What the add-redo dialog gives: the size is the number, one blank and K or M.
struct TRedoResult {
    QString FileName;
    QString Size;
    QString GroupNo;
    bool Reuse = false;
};

// Empty when neither a file nor a group is known ("Not defined log name or group ").
QString AddLogGroupSql(const QString& file, const QString& group, bool reuse, const QString& size);
QString AddLogMemberSql(const QString& file, const QString& group, bool reuse);
QString DropLogSql(const QString& member, const QString& group, bool wholeGroup);
inline const char* kSwitchLogfileSql = "alter system switch logfile";
inline const char* kRedoGroupsSql = "select distinct group# from v$log order by group#";
inline const char* kControlFilesSql = "select name from v$controlfile";

enum class TResetLogs { Default, Resetlogs, Noresetlogs };
QString BackupControlfileToTraceSql(TResetLogs option);
// Empty for a blank name ("Not defined backup filename. ").
QString BackupControlfileToFileSql(const QString& file);
