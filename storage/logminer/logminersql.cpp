/*
 * Builds the SQL and PL/SQL texts that the LogMiner wizard and the undo/redo generator send, along
 * with small helpers for checking input and deriving values. Every function works only on the
 * strings it is given, except LogEndChange, which reads a loaded redo log list. Callers run the
 * returned text themselves, and nothing here touches the database.
 */
#include "storage/logminer/logminersql.h"

#include "core/textconv.h"

#include <limits>

namespace {
// Line end used by ScriptEntry, so a generated script has CR LF breaks whichever platform writes
// it.
const QString kCrLf = QStringLiteral("\r\n");
} // namespace

QString ArchivelogsSql() {
    // The one format literal fills all three %1 slots, since QString::arg replaces every
    // occurrence of the lowest marker. The columns are name, first time, next time, a 1/0 flag
    // telling archived logs from online members, first SCN and next SCN. Online members get a null
    // next time and 0 as next SCN.
    const QString f = QUOTE(QStringLiteral("mm.dd.rrrr hh24:mi"));
    return QStringLiteral("select name, to_char(first_time,%1),to_char(next_time,%1),1, "
                          "first_change#, next_change# from v$archived_log union all select "
                          "f.member, to_char(l.first_time,%1), null, 0, l.first_change#, 0 from "
                          "v$log l, v$logfile f where l.group# = f.group# order by 2 desc")
        .arg(f);
}

// Takes the FirstChange of the member (the last match if it is listed twice), then the smallest
// FirstChange above it, and answers one less. With first changes 100, 250 and 400, the member at
// 250 gives 399, and the member at 400 has nothing above it and gives 0.
qint64 LogEndChange(const TCommonRedologs& logs, const QString& member) {
    qint64 first = -1;
    for (const TORedolog& r : logs)
        if (r.Member == member) first = r.FirstChange;
    if (first < 0) return 0;
    qint64 next = std::numeric_limits<qint64>::max();
    for (const TORedolog& r : logs)
        if (r.FirstChange > first && r.FirstChange < next) next = r.FirstChange;
    return next == std::numeric_limits<qint64>::max() ? 0 : next - 1;
}

QString DictionaryPath(const QString& folder, const QString& file) {
    // Only a folder with a forward slash and no backslash counts as Unix-like: "/u01/dict" and
    // "d.ora" give "/u01/dict/d.ora", while a folder with no separator at all is joined with a
    // backslash.
    const bool unixLike = folder.contains(QLatin1Char('/')) && !folder.contains(QLatin1Char('\\'));
    return folder + (unixLike ? QStringLiteral("/") : QStringLiteral("\\")) + file;
}

bool IsScnText(const QString& text) {
    if (text.isEmpty()) return false;
    // QChar compares by code point, so only ASCII 0-9 pass; signs, spaces and other scripts'
    // digits fail.
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

QString BuildDictionaryBlock(const QString& file, const QString& folder) {
    return QStringLiteral("begin sys.dbms_logmnr_d.build(") + QUOTE(file) + QLatin1Char(',') +
           QUOTE(folder) + QStringLiteral("); end;");
}

QString AddLogfileBlock(const QString& file) {
    return QStringLiteral("begin sys.dbms_logmnr.add_logfile(logfilename=>") + QUOTE(file) +
           QStringLiteral("); end;");
}

QStringList StartLogminerBlock(const QString& dictPath, bool byTime, const QString& dateStart,
                               const QString& dateEnd, const QString& scnStart,
                               const QString& scnEnd) {
    const QString model = QUOTE(QStringLiteral("MM.DD.RRRR HH24:MI"));
    QStringList lines{QStringLiteral("begin sys.dbms_logmnr.start_logmnr(dictfilename=>") +
                      QUOTE(dictPath) + QLatin1Char(',')};
    // By SCN the time arguments are still sent, filled with kFirstDate and kLastDate, and the
    // block has three lines ending in startscn/endscn instead of the two lines it has by time.
    const QString from = byTime ? dateStart : QString::fromLatin1(kFirstDate);
    const QString to = byTime ? dateEnd : QString::fromLatin1(kLastDate);
    const QString range = QStringLiteral("starttime=>to_date(") + QUOTE(from) + QLatin1Char(',') +
                          model + QStringLiteral("),endtime=>to_date(") + QUOTE(to) +
                          QLatin1Char(',') + model + QLatin1Char(')');
    if (byTime) {
        lines << range + QStringLiteral("); end;");
    } else {
        lines << range + QLatin1Char(',');
        lines << QStringLiteral("startscn=>") + scnStart + QStringLiteral(", endscn=>") + scnEnd +
                     QStringLiteral("); end;");
    }
    return lines;
}

QString UndoRedoQuery(bool undo, bool byScn, const QString& start, const QString& end,
                      const QString& user) {
    const QString column = undo ? QStringLiteral("SQL_UNDO") : QStringLiteral("SQL_REDO");
    QString q;
    if (byScn) {
        q = QStringLiteral(" select %1, scn, timestamp from v$logmnr_contents where scn >= %2 and "
                           "scn <= %3")
                .arg(column, start, end);
    } else {
        // the edits hold minutes; the model reads seconds too
        auto full = [](const QString& d) {
            return d.count(QLatin1Char(':')) == 1 ? d + QStringLiteral(":00") : d;
        };
        q = QStringLiteral(" select %1, scn, timestamp from v$logmnr_contents where timestamp >= "
                           "to_date('%2','MM.DD.RRRR HH24:MI:SS') and timestamp <= "
                           "to_date('%3','MM.DD.RRRR HH24:MI:SS')")
                .arg(column, full(start), full(end));
    }
    // The match on "<All>" is exact and case-sensitive after trimming; any other text, even an
    // empty one, adds a username filter.
    if (user.trimmed() != QStringLiteral("<All>"))
        q += QStringLiteral(" and username = ") + QUOTE(user.trimmed());
    return q;
}

QString ScriptEntry(const QString& statement, const QString& scn, const QString& timestamp,
                    bool withComment) {
    if (statement.trimmed().isEmpty()) return {};
    QString out;
    if (withComment)
        out += QStringLiteral("/* SCN:") + scn + QStringLiteral(", Timestamp: ") + timestamp +
               QStringLiteral("*/") + kCrLf;
    return out + statement + kCrLf + kCrLf;
}
