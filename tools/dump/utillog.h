// What the export and import tools report: messages on standard output and, with LOG=, the same
// lines in the log file; the outcome decides the closing line and the exit status.
#pragma once

#include <QFile>
#include <QString>
#include <QTextStream>

namespace orv::dump {

// The exit status of both tools.
enum class ExitCode { Success = 0, Failure = 1, Warnings = 3 };

enum class Tool { Export, Import };

class UtilityLog {
public:
    UtilityLog(Tool tool, QTextStream& out);
    // Opens the log file; false (with the message written) when it cannot be created.
    bool openFile(const QString& path);
    void line(const QString& text = QString());
    // Text without a line end (feedback dots).
    void text(const QString& text);
    // A warning: the run goes on and ends "with warnings".
    void warning(const QString& text);
    // The banner of the tool.
    void banner();
    // The closing line and the exit status for the outcome so far; fatal ends "unsuccessfully".
    ExitCode finish(bool fatal);
    bool hadWarnings() const { return warnings_ > 0; }
    Tool tool() const { return tool_; }
    // "EXP" or "IMP", the prefix of the tool's messages.
    QString prefix() const;

private:
    Tool tool_;
    QTextStream& out_;
    QFile file_;
    QTextStream fileStream_;
    int warnings_ = 0;
};

} // namespace orv::dump
