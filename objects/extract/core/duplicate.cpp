/*
 * Supplies the steps of the duplicate dialog. It reads the object's current DDL through the
 * database caches, replaces the name in that text, and builds the statement that copies a table
 * with its rows. It then runs the result and reloads the cache of the kind.
 */
#include "objects/extract/core/duplicate.h"

#include "core/ioutputlog.h"
#include "core/orabase.h"
#include "core/runner.h"
#include "objects/code/codeops.h"
#include "objects/triggers/triggerops.h"
#include "objects/views/viewreads.h"

namespace orv::extract {

QString DuplicateSourceText(TOrabase* db, const TExtractObject& o) {
    if (!db) return QString();
    QStringList lines;
    switch (o.kind) {
    case TExtractKind::Table:
        lines = db->Tables()->GetTableDDL(o.owner, o.name, true, false);
        break;
    case TExtractKind::View:
        // The generators read the caches: one that does not hold the object yet is loaded.
        if (!db->Views()->FindView(o.owner, o.name).Found) db->Views()->LoadViews();
        if (db->Views()->FindView(o.owner, o.name).Found)
            lines.append(GetViewDDL(db, o.owner, o.name));
        break;
    case TExtractKind::Function:
        lines = GetCodeSource(db->Functions(), TCodeKind::Function, o.owner, o.name);
        break;
    case TExtractKind::Procedure:
        lines = GetCodeSource(db->Procedures(), TCodeKind::Procedure, o.owner, o.name);
        break;
    case TExtractKind::Package: {
        lines = GetCodeSource(db->Packages(), TCodeKind::Package, o.owner, o.name);
        lines.append(QStringLiteral("/"));
        const QStringList body =
            GetCodeSource(db->Packages(), TCodeKind::PackageBody, o.owner, o.name);
        if (!body.isEmpty()) lines += body + QStringList{QStringLiteral("/")};
        break;
    }
    case TExtractKind::Trigger:
        if (!db->Triggers()->FindTrigger(o.owner, o.name).Found) db->Triggers()->LoadTriggers();
        lines = GetTriggerDDLLines(db->Triggers(), o.owner, o.name);
        break;
    case TExtractKind::Index:
        // An index gives no text, so the dialog starts empty for it.
        break;
    }
    return lines.join(QLatin1Char('\n'));
}

QString SubstituteName(const QString& text, const QString& currentName, const QString& newName) {
    if (currentName.isEmpty()) return text;
    // Example: "CREATE VIEW S.V_EMP" with current "v_emp" and new " V2 " gives "CREATE VIEW S.V2".
    // A longer name such as V_EMP_OLD would become V2_OLD.
    return QString(text).replace(currentName, newName.trimmed(), Qt::CaseInsensitive);
}

QString WithDataStatement(const QString& owner, const QString& sourceName) {
    const QString qOwner = QLatin1Char('"') + owner + QStringLiteral("\".\"");
    // Example: owner S and name T give CREATE TABLE "S"."T_NEW" AS (SELECT * FROM "S"."T"). Both
    // names are quoted, so their case is kept as given.
    return QStringLiteral("CREATE TABLE %1 AS (SELECT * FROM %2)")
        .arg(qOwner + sourceName + QStringLiteral("_NEW\""), qOwner + sourceName + QLatin1Char('"'));
}

bool RunDuplicate(TOrabase* db, TExtractKind kind, const QString& text, IOutputLog* log) {
    if (!db || !log) return false;
    WriteLog(QString(), log, clBlack);
    if (kind == TExtractKind::Package)
        RunScript(db->Immediator(), text.split(QLatin1Char('\n')), log);
    else
        ExecStatement(db->Immediator(), text, log);
    switch (kind) {
    case TExtractKind::Table:
        db->Tables()->LoadTables();
        break;
    case TExtractKind::View:
        db->Views()->LoadViews();
        break;
    case TExtractKind::Function:
        db->Functions()->LoadFunctions();
        break;
    case TExtractKind::Procedure:
        db->Procedures()->LoadProcedures();
        break;
    case TExtractKind::Package:
        db->Packages()->LoadPackages();
        break;
    case TExtractKind::Trigger:
    // No cache is reloaded for triggers or indexes.
    case TExtractKind::Index:
        break;
    }
    // Success is read from the log's colour after the run, so it depends on the runners leaving
    // the log green.
    return log->colour() == clGreen;
}

} // namespace orv::extract
