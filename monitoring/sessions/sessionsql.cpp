/*
 * Builds the SQL text used by the sessions window and by tracing, and holds the window's rules
 * that need no widgets. The kill and process-id statements write sid and serial into the text as
 * program-formatted numbers. The trace block instead leaves sid, serial and level as bind
 * parameters for the caller to set. SessionRowColours and RowAfterRefresh depend only on their
 * arguments.
 */
#include "monitoring/sessions/sessionsql.h"

#include "core/textconv.h"

QString SessionsQueryText() {
    return QStringLiteral(
        "select s.sid, s.serial#, u.username usern, s.osuser osus, s.program prog, s.status "
        "stat, s.machine mach, s.server serv, s.type protype, s.terminal, s.logon_time from "
        "v$session s, all_users u where s.user#=u.user_id");
}

QString KillSessionStatement(qint64 sid, qint64 serial) {
    return QStringLiteral("alter system kill session ") +
           QUOTE(QString::number(sid) + "," + QString::number(serial));
}

QStringList TraceStatementLines() {
    return {QStringLiteral("begin"),
            QStringLiteral("  sys.dbms_system.set_ev(:sid, :serial, 10046, :level, '');"),
            QStringLiteral("end;")};
}

int TraceLevelOf(int choice) {
    switch (choice) {
    case 0:
        return 1;
    case 1:
        return 4;
    case 2:
        return 8;
    case 3:
        return 12;
    case kTraceOffChoice:
        return 0;
    default:
        return -1;
    }
}

QString ParameterValueSql(const QString& name) {
    return QStringLiteral("select value from v$parameter where name=") + QUOTE(name);
}

QString ProcessIdSql(qint64 sid, qint64 serial) {
    return QStringLiteral("select p.spid from v$session s, v$process p where s.paddr=p.addr and "
                          "s.sid = %1 and s.serial# = %2")
        .arg(sid)
        .arg(serial);
}

TRowColours SessionRowColours(bool traced, const QString& status, const QString& sessionType) {
    // Traced wins over KILLED. The BACKGROUND check runs afterwards and changes only the text
    // colour, so a traced background session is grey on green.
    TRowColours c{Qt::black, Qt::white};
    if (traced)
        c = {Qt::white, QColor(0, 128, 0)};
    else if (status == QLatin1String("KILLED"))
        c = {Qt::white, QColor(255, 0, 0)};
    if (sessionType.trimmed() == QLatin1String("BACKGROUND")) c.text = QColor(128, 128, 128);
    return c;
}

// Clamps the old position: row 7 with 5 rows gives 4, row -1 with 5 rows gives 0, and any row with
// 0 rows gives -1.
int RowAfterRefresh(int row, int count) {
    if (count <= 0) return -1;
    return qBound(0, row, count - 1);
}
