// The sessions window's tracing: the trace dialog for the current row, switching event 10046 on
// or off for the session, and showing its trace file (formatted when asked) on the result page.
#include "core/appsettings.h"
#include "core/dialogs.h"
#include "core/helpers.h"
#include "core/orabase.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "core/textconv.h"
#include "editor/textframes.h"
#include "monitoring/sessions/sessionform.h"
#include "monitoring/sessions/tracedsessions.h"
#include "monitoring/tracing/tracefile.h"
#include "monitoring/tracing/traceform.h"
#include "objects/common/radiogroup.h"
#include "orv/access/error.h"
#include "orv/access/query.h"

#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

namespace {

// The first column of the first row, empty when the query failed or found nothing.
QString firstValue(TOrabase* db, const QString& sql) {
    // Every lookup for the trace dialog goes through this, so a failed query leaves an empty field
    // instead of raising an error.
    auto q = OpenQuery(db->Immediator(), sql);
    if (!q->isOpen() || q->eof()) return {};
    return q->asString(0);
}

} // namespace

void TSessionForm::spbnTraceSessionClick() {
    TTraceInfo info;
    GetTraceOptions(info);
    // The trace file is only looked at after tracing was switched off; switching on, failing or
    // cancelling ends here.
    if (info.Outcome != TTraceOutcome::SwitchedOff) return;
    // When IsHostInstalled is false, no file is opened; the user is told the process id and dump
    // directory instead.
    if (!IsHostInstalled(database())) {
        dialogs().inform("Trace file for process " + QString::number(info.ProcessId) +
                         " was created in " + info.DumpDir);
        return;
    }
    ShowTraceResult(info.ProcessId, info.UseTkprof, info.DumpDir);
}

void TSessionForm::GetTraceOptions(TTraceInfo& info) {
    // Set first, so every early return below reports Cancelled unless a later step changes it.
    info.Outcome = TTraceOutcome::Cancelled;
    TOrabase* db = database();
    const int row = SessionGrid->currentIndex().row();
    // Row -1 means the grid has no current index.
    if (!db || row < 0) {
        reSessionErrors->write(QStringLiteral("Select necessary session "), clRed);
        return;
    }
    const qint64 sid = SessionSource->sid(row), serial = SessionSource->serial(row);
    TTraceForm dialog(this);
    // The dump directory is kept in info for ShowTraceResult; the dialog's field is only shown and
    // never read back.
    info.DumpDir = firstValue(db, ParameterValueSql(QStringLiteral("user_dump_dest")));
    dialog.ledUdump->setText(info.DumpDir);
    dialog.ledMaxDumpSize->setText(
        firstValue(db, ParameterValueSql(QStringLiteral("max_dump_file_size"))));
    dialog.ledProcess->setText(firstValue(db, ProcessIdSql(sid, serial)));
    dialog.ledProgram->setText(SessionSource->text(row, QStringLiteral("PROG")));
    dialog.ledSid->setText(QString::number(sid));
    dialog.ledSerial->setText(QString::number(serial));
    // the list stays as it is while the dialog is open
    Timer1->stop();
    const bool ok = dialog.run();
    // The refresh timer is restarted here whether the dialog was accepted or not.
    seRefreshIntervalChange();
    if (!ok) return;
    info.UseTkprof = dialog.cbTkprof->isChecked();
    info.TraceChoice = dialog.traceChoice();
    bool number = false;
    // The process id is read back from the dialog's field rather than from the query, so a value
    // edited there is the one used.
    info.ProcessId = dialog.ledProcess->text().trimmed().toLongLong(&number);
    if (!number || info.ProcessId <= 0) {
        // without the server process its trace cannot be found: nothing is sent
        reSessionErrors->write(QStringLiteral("No server process was found for the session"),
                               clRed);
        info.Outcome = TTraceOutcome::Failed;
        return;
    }
    // This is the only place the statement runs; the outcome becomes SwitchedOn or SwitchedOff, or
    // Failed on an error or an unknown choice.
    info.Outcome = ExecuteTrace(sid, serial, info.TraceChoice);
}

TTraceOutcome TSessionForm::ExecuteTrace(qint64 sid, qint64 serial, int choice) {
    // Choice 2 gives level 8 and switches tracing on; choice 99 gives 0 and switches it off; any
    // other choice fails before the database is touched.
    const int level = TraceLevelOf(choice);
    if (level < 0 || !database()) return TTraceOutcome::Failed;
    try {
        orv::access::Query q(database());
        q.setLines(TraceStatementLines());
        q.setParam(QStringLiteral("sid"), sid);
        q.setParam(QStringLiteral("serial"), serial);
        q.setParam(QStringLiteral("level"), level);
        q.execute();
    } catch (const orv::access::DatabaseError& e) {
        reSessionErrors->write(e.message(), clRed);
        return TTraceOutcome::Failed;
    }
    // The list changes only after the statement succeeded, and only in memory. recolour then
    // repaints the grid, so a traced row turns green at once.
    TTracedSessions& traced = TTracedSessions::instance();
    if (level != 0) {
        traced.Add(sid, serial);
    } else {
        traced.TracedOff(sid, serial);
    }
    SessionSource->recolour();
    return level != 0 ? TTraceOutcome::SwitchedOn : TTraceOutcome::SwitchedOff;
}

void TSessionForm::ShowTraceResult(qint64 processId, bool useTkprof, const QString& dumpDir) {
    const QString trace = FindTraceFile(dumpDir, processId);
    // An empty name is reported as not found, and nothing else is shown.
    if (trace.isEmpty()) {
        reSessionErrors->write(QStringLiteral("Trace file not found "), clRed);
        return;
    }
    QString result = trace;
    QString report;
    if (useTkprof) {
        // The report path comes from OutputFilePath with the name "<process id>.prf", e.g.
        // 4711.prf. An old file of that name is removed first, so a failed run cannot show an
        // earlier report.
        report = OutputFilePath(AppSettings(), QString::number(processId) + ".prf");
        QFile::remove(report);
        ShowPleaseWait(QStringLiteral("Processing TKPROF.Please wait..."),
                       TPleaseWaitAnimation::CopyFiles);
        // A server text starting with "embedded:", in any letter case, selects a different tkprof
        // program.
        const bool embedded =
            database() && database()->server().startsWith(QStringLiteral("embedded:"),
                                                          Qt::CaseInsensitive);
        // a formatter that cannot run leaves the page hidden; the debug log says why
        RunTkprof(TkprofProgram(embedded), trace, report);
        result = report;
    }
    // With tkprof this reads the report, otherwise the raw trace; if the file is missing or
    // unreadable, the page is left as it was.
    QFile file(result);
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        Pages->setTabVisible(Pages->indexOf(tsTraceResult), true);
        Pages->setCurrentWidget(tsTraceResult);
        FrTrace->reDDL->setText(QString::fromUtf8(file.readAll()));
        file.close();
    }
    // The report is deleted after loading, so only the editor keeps its text.
    if (!report.isEmpty()) QFile::remove(report);
}
