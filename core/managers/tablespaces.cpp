#include "core/managers/tablespaces.h"

#include "core/runner.h"
#include "core/textconv.h"
#include "orv/access/session.h"

QString TOTablespaces::LoadTablespacesSql(const QString& serverVersion) {
    // Servers before 9 have no backup column in V$TABLESPACE.
    const QString backup = IsVersion9OrLater(serverVersion)
                               ? QStringLiteral("v.included_in_database_backup")
                               : QUOTE(QStringLiteral("N"));
    return QStringLiteral("select v.name, %1, t.contents, t.extent_management, t.logging, "
                          "t.status, v.ts# from dba_tablespaces t, v$tablespace v where "
                          "v.name=t.tablespace_name")
        .arg(backup);
}

void TOTablespaces::LoadTablespaces() {
    if (!isDbaConnection()) return;
    auto q = OpenQuery(this, LoadTablespacesSql(session()->serverVersion()));
    if (q->isOpen() && !q->eof()) {
        TCommonTablespaces tablespaces;
        tablespaces.reserve(q->recordCount());
        while (!q->eof()) {
            TOTablespace t;
            t.Name = q->asString(0);
            t.IncludedInBackup = ParseYesNo(q->asString(1));
            t.Contents = q->asString(2);
            t.ExtentManagement = q->asString(3);
            t.Logging = q->asString(4);
            t.Status = q->asString(5);
            t.TsNumber = orv::managers::asInt32(*q, 6);
            t.Found = true;
            tablespaces.append(std::move(t));
            q->next();
        }
        cache_ = std::move(tablespaces);
    }
    q->close();
}

TOTablespace TOTablespaces::FindTablespace(const QString& name) const {
    for (const TOTablespace& t : cache_)
        if (t.Name == name) return t;
    return TOTablespace{};
}

void TOTablespaces::Load(const QString&) {
    LoadTablespaces();
}
