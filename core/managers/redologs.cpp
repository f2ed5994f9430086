/*
 * Loads the redo log members of V$LOGFILE joined to V$LOG into the cache, on DBA connections only.
 * The query is chosen by the server version text. Only for versions 9 and 10 is V$LOGFILE.TYPE
 * selected; otherwise a null fills that column, so the reads by position are the same for both.
 * FindRedolog looks members up in the cache by file name.
 */
#include "core/managers/redologs.h"

#include "core/runner.h"
#include "core/textconv.h"
#include "orv/access/session.h"

QString TORedologs::LoadRedologsSql(const QString& serverVersion) {
    if (IsVersion9or10(serverVersion))
        return QStringLiteral("select l.group#, f.status, f.type, f.member,l.thread#, "
                              "l.sequence#, l.bytes, l.members, l.archived, l.status, "
                              "l.first_change#, l.first_time from v$logfile f, v$log l where "
                              "f.group# = l.group# order by l.group#");
    return QStringLiteral("select l.group#, f.status, null, f.member,l.thread#, l.sequence#, "
                          "l.bytes, l.members, l.archived, l.status, l.first_change#, "
                          "l.first_time from v$logfile f, v$log l where f.group# = l.group# "
                          "order by l.group# ");
}

void TORedologs::LoadRedologs() {
    if (!isDbaConnection()) return;
    auto q = OpenQuery(this, LoadRedologsSql(session()->serverVersion()));
    // Both a query that did not open and one that gave no row leave the previous records in place.
    if (q->isOpen() && !q->eof()) {
        TCommonRedologs logs;
        logs.reserve(q->recordCount());
        while (!q->eof()) {
            TORedolog r;
            // The group and thread numbers are kept as text, while sequence, size and first change
            // are read as numbers.
            r.GroupNo = q->asString(0);
            r.MemberStatus = q->asString(1);
            r.FileType = q->asString(2);
            r.Member = q->asString(3);
            r.Thread = q->asString(4);
            r.Sequence = q->asInteger(5);
            r.Bytes = q->asInteger(6);
            r.Members = orv::managers::asInt32(*q, 7);
            r.Archived = q->asString(8);
            r.GroupStatus = q->asString(9);
            r.FirstChange = q->asInteger(10);
            // The first time is kept in the text form the query layer gives, not as a date.
            r.FirstTime = q->asString(11);
            r.Found = true;
            logs.append(std::move(r));
            q->next();
        }
        cache_ = std::move(logs);
    }
    q->close();
}

// A linear search by exact file name that returns the first member with that name.
TORedolog TORedologs::FindRedolog(const QString& member) const {
    for (const TORedolog& r : cache_)
        if (r.Member == member) return r;
    return TORedolog{};
}

void TORedologs::Load(const QString&) {
    LoadRedologs();
}
