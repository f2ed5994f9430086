#include "core/managers/views.h"

#include "core/orabase.h"
#include "core/runner.h"
#include "core/textconv.h"

QString TOViews::LoadViewsSql(const QString& owner) {
    // The object type keeps out other objects that share the view's name (an index or a trigger
    // lives in another namespace), which would list the view twice with their status.
    QString sql = QStringLiteral("select v.owner, v.view_name, v.text, a.object_id,  a.status  "
                                 "from all_views v, all_objects a where v.owner = a.owner and "
                                 "v.view_name = a.object_name and a.object_type = ") +
                  QUOTE(QStringLiteral("VIEW"));
    if (!owner.isEmpty()) sql += QStringLiteral(" and  v.owner = ") + QUOTE(owner);
    return sql;
}

void TOViews::LoadViews(const QString& owner) {
    auto q = OpenQuery(this, LoadViewsSql(owner));
    TCommonViews views;
    if (q->isOpen()) {
        views.reserve(q->recordCount());
        while (!q->eof()) {
            TOView v;
            v.Owner = q->asString(0);
            v.Name = q->asString(1);
            v.Text = q->asString(2);
            v.ObjectId = orv::managers::asInt32(*q, 3);
            v.Valid = q->asString(4).trimmed() == QLatin1String("VALID");
            v.Found = true;
            views.append(std::move(v));
            q->next();
        }
    }
    q->close();
    cache_ = std::move(views);
}

QString ObjectStatusSql(const QString& owner, const QString& name, const QString& type) {
    return QStringLiteral("select status from all_objects where owner = ") + QUOTE(owner) +
           QStringLiteral(" and object_name = ") + QUOTE(name) +
           QStringLiteral(" and object_type = ") + QUOTE(type);
}

QString ObjectStatus(TOrabase* database, const QString& owner, const QString& name,
                     const QString& type) {
    if (!database) return QString();
    auto q = OpenQuery(database->Immediator(), ObjectStatusSql(owner, name, type));
    QString status;
    if (q->isOpen() && !q->eof()) status = q->asString(0);
    q->close();
    return status;
}
