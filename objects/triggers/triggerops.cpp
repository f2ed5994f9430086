/*
 * Runs trigger statements through shared code helpers. GetTriggerBody queries the dictionary and
 * collects one shown body per row, and the DDL functions combine a found trigger with that body.
 * Create, replace, alter and drop each execute a composed statement; create and replace pass the
 * result to ReportCompileOutcome, which yields the error position and writes the log messages.
 */
#include "objects/triggers/triggerops.h"

#include "core/ioutputlog.h"
#include "core/managers/triggers.h"
#include "core/runner.h"
#include "core/textconv.h"
#include "objects/code/codeops.h"

#include <QElapsedTimer>

namespace {
const QString kTrigger = QStringLiteral("TRIGGER");

} // namespace

QStringList GetTriggerBody(TBaseClass* manager, const QString& owner, const QString& name,
                           IOutputLog* log) {
    QElapsedTimer clock;
    clock.start();
    QStringList lines;
    auto q = OpenQuery(
        manager, TriggerBodyQuery(DictPrefix(manager ? manager->session() : nullptr), owner, name));
    // If the query did not open, the loop never runs; the result is empty but, with a log, is
    // still reported as complete.
    for (; q->isOpen() && !q->eof(); q->next())
        lines.append(ShownTriggerBody(q->asString(0)));
    q->close();
    // The reported time runs from before the query was opened to the end of reading.
    if (log)
        WriteLog(QStringLiteral("Statement complete (") + FormatSeconds(clock.elapsed()) +
                     QStringLiteral(" sec.)"),
                 log, clGreen);
    return lines;
}

QString GetTriggerDDL(TBaseClass* manager, const TOTrigger& trigger) {
    // A trigger that was not found gives an empty string without querying the database.
    if (!trigger.Found) return QString();
    return TriggerDDL(trigger, GetTriggerBody(manager, trigger.Owner, trigger.TriggerName));
}

QStringList GetTriggerDDLLines(TOTriggers* triggers, const QString& owner, const QString& name) {
    const TOTrigger t = triggers->FindTrigger(owner, name);
    if (!t.Found) return {};
    return TriggerDDLLines(t, GetTriggerBody(triggers, owner, name));
}

TErrorPosition CreateTrigger(TBaseClass* manager, const TTriggerSpec& spec, IOutputLog* log) {
    QElapsedTimer clock;
    clock.start();
    const bool ok = ExecStatement(manager, CreateTriggerStatement(spec), log);
    return ReportCompileOutcome(manager, spec.owner, spec.name, kTrigger, ok, clock, log);
}

TErrorPosition ReplaceTrigger(TBaseClass* manager, const QString& owner, const QString& name,
                              const QString& description, const QString& whenText,
                              const QStringList& bodyLines, IOutputLog* log) {
    const QString sql = ReplaceTriggerStatement(owner, name, description, whenText, bodyLines);
    if (ExecStatement(manager, sql, log)) {
        TErrorPosition pos;
        pos.Success = true;
        return pos;
    }
    // The clock starts only after the statement has run, so any time reported from it excludes the
    // statement itself.
    QElapsedTimer clock;
    clock.start();
    return ReportCompileOutcome(manager, owner, name, kTrigger, false, clock, log);
}

bool AlterTrigger(TBaseClass* manager, const QString& owner, const QString& name,
                  const QString& newName, bool disable, IOutputLog* log) {
    return ExecStatement(manager, AlterTriggerStatement(owner, name, newName, disable), log);
}

bool DropTrigger(TBaseClass* manager, const QString& owner, const QString& name, IOutputLog* log) {
    return ExecStatement(manager, DropTriggerStatement(owner, name), log);
}
