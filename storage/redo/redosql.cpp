/*
 * Builds the text of the redo log and control file statements from the page's choices by joining
 * fixed words with the given values. The builders that need a name or group return an empty string
 * when it is missing, so the caller can report that instead of running anything.
 */
#include "storage/redo/redosql.h"

#include "core/textconv.h"

// Example: file redo04.log, group 4, size "10 M" and reuse give add logfile group 4, then the
// quoted file, then size 10 M and reuse; a blank group or size drops its clause, and the result is
// empty only when both file and group are blank.
QString AddLogGroupSql(const QString& file, const QString& group, bool reuse, const QString& size) {
    if (file.isEmpty() && group.isEmpty()) return {};
    QString s = QStringLiteral("alter database add logfile");
    if (!group.isEmpty()) s += QStringLiteral(" group ") + group;
    s += QLatin1Char(' ') + QUOTE(file);
    if (!size.isEmpty()) s += QStringLiteral(" size ") + size;
    if (reuse) s += QStringLiteral(" reuse");
    return s;
}

QString AddLogMemberSql(const QString& file, const QString& group, bool reuse) {
    if (file.isEmpty() && group.isEmpty()) return {};
    QString s = QStringLiteral("alter database add logfile member ") + QUOTE(file);
    if (reuse) s += QStringLiteral(" reuse");
    if (!group.isEmpty()) s += QStringLiteral(" to group ") + group;
    return s;
}

QString DropLogSql(const QString& member, const QString& group, bool wholeGroup) {
    if (member.isEmpty() && group.isEmpty()) return {};
    if (wholeGroup) return QStringLiteral("alter database drop logfile group ") + group;
    return QStringLiteral("alter database drop logfile member  ") + QUOTE(member);
}

QString BackupControlfileToTraceSql(TResetLogs option) {
    QString s = QStringLiteral("alter database backup controlfile to trace ");
    if (option == TResetLogs::Resetlogs) s += QStringLiteral(" resetlogs");
    if (option == TResetLogs::Noresetlogs) s += QStringLiteral(" noresetlogs");
    return s;
}

QString BackupControlfileToFileSql(const QString& file) {
    if (file.trimmed().isEmpty()) return {};
    return QStringLiteral("alter database backup controlfile to ") + QUOTE(file);
}
