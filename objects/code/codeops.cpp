/*
 * Runs stored-code statements through the shared query and statement helpers and turns their
 * outcomes into log lines and an error position. CompileReport runs the CREATE text, sets the
 * session's debug flag, and recompiles with the recompile's message held back. It then calls
 * ReportCompileOutcome, which reads the first error row through FirstCompileError. GetCodeSource
 * reads the source rows in line order and reshapes them with CreateTextFromSource; DropCode runs
 * only the drop statement.
 */
#include "objects/code/codeops.h"

#include "core/ioutputlog.h"
#include "core/managers/common.h"
#include "core/runner.h"
#include "core/textconv.h"

namespace {

// Keeps the last message written to it, for a statement whose outcome is shown only on failure.
class HeldLog : public IOutputLog {
public:
    // Each write replaces the previous one, so after two writes only the second message is kept.
    void write(const QString& message, LogTone tone) override {
        lines_ = SplitLogLines(message);
        tone_ = tone;
    }
    QString text() const override { return lines_.join(QLatin1Char('\n')); }
    QStringList lines() const override { return lines_; }
    LogTone colour() const override { return tone_; }

private:
    QStringList lines_;
    LogTone tone_ = clBlack;
};

} // namespace

TCompileError FirstCompileError(TBaseClass* manager, const QString& owner, const QString& name,
                                const QString& typeWord) {
    TCompileError e;
    auto q = OpenQuery(manager, ErrorsQuery(DictPrefix(manager ? manager->session() : nullptr),
                                            owner, name, typeWord));
    // Only the first row is read, and the query orders the rows by sequence; a query that did not
    // open counts as no error.
    if (q->isOpen() && !q->eof()) {
        e.Found = true;
        e.Line = int(q->asInteger(0));
        e.Position = int(q->asInteger(1));
        e.Text = q->asString(2);
    }
    q->close();
    return e;
}

TErrorPosition ReportCompileOutcome(TBaseClass* manager, const QString& owner, const QString& name,
                                    const QString& typeWord, bool statementsSucceeded,
                                    const QElapsedTimer& clock, IOutputLog* log) {
    TErrorPosition pos;
    const TCompileError e = FirstCompileError(manager, owner, name, typeWord);
    // An error row wins even when every statement succeeded. Success stays false, and the line and
    // column are the dictionary's 1-based values.
    if (e.Found) {
        WriteLog(e.Text + QStringLiteral(" (line: ") + QString::number(e.Line) +
                     QStringLiteral(", pos: ") + QString::number(e.Position) + QLatin1Char(')'),
                 log, clRed);
        pos.Line = e.Line;
        pos.Column = e.Position;
        return pos;
    }
    // A statement that failed without leaving errors for this object (no privilege, a syntax
    // error before the name, a text naming another object) is a failure all the same.
    if (!statementsSucceeded) return pos;
    WriteLog(QStringLiteral("Compiled successfully (") + FormatSeconds(clock.elapsed()) +
                 QStringLiteral(" sec.)."),
             log, clGreen);
    pos.Success = true;
    return pos;
}

QStringList GetCodeSource(TBaseClass* manager, TCodeKind kind, const QString& owner,
                          const QString& name, IOutputLog* log) {
    QElapsedTimer clock;
    clock.start();
    QStringList rows;
    auto q = OpenQuery(manager, SourceQuery(DictPrefix(manager ? manager->session() : nullptr),
                                            kind, owner, name));
    // Rows are appended until the query is closed or exhausted; an unopened query gives an empty
    // list.
    for (; q->isOpen() && !q->eof(); q->next())
        rows.append(q->asString(0));
    q->close();
    // Timing is logged only when a log is given; the reshaping below runs either way.
    if (log)
        WriteLog(QStringLiteral("Statement complete (") + FormatSeconds(clock.elapsed()) +
                     QStringLiteral(" sec.)"),
                 log, clGreen);
    return CreateTextFromSource(rows, kind, owner, name);
}

TErrorPosition CompileReport(TBaseClass* manager, TCodeKind kind, const QString& owner,
                             const QString& name, const QString& text, IOutputLog* log) {
    WriteLog(QString(), log, clBlack);
    QElapsedTimer clock;
    clock.start();
    // The outcome of the CREATE decides `created`; its error, if any, goes straight to the
    // caller's log.
    const bool created = ExecStatement(manager, NormaliseLineEnds(text), log);
    // Runs without a log and its result is ignored, so it neither writes nor affects success.
    ExecStatement(manager, QString::fromLatin1(kPlsqlDebugStatement));
    HeldLog alterLog;
    // The recompile writes into alterLog, so its message reaches the caller only through the line
    // below.
    const bool compiled = ExecStatement(manager, CompileStatement(kind, owner, name), &alterLog);
    // The CREATE's error stays in the log; a failing recompile after a successful CREATE
    // (the text named another object) shows its own.
    if (created && !compiled) WriteLog(alterLog.text(), log, clRed);
    // If the CREATE succeeds but the recompile fails and leaves no error row, the report writes no
    // success line; the red recompile message stands as the outcome.
    return ReportCompileOutcome(manager, owner, name, CodeTypeWord(kind), created && compiled,
                                clock, log);
}

bool DropCode(TBaseClass* manager, TCodeKind kind, const QString& owner, const QString& name,
              IOutputLog* log) {
    return ExecStatement(manager, DropStatement(kind, owner, name), log);
}
