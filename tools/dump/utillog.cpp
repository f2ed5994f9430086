/*
 * Writes each message of a tool run to the given stream and, once a log file is open, to that file
 * as well. It counts warnings and turns the outcome into the closing line and the exit status.
 * openFile() has to come before banner() for the banner to reach the file, because earlier lines
 * go to the stream only.
 */
#include "utillog.h"

#include <QDateTime>
#include <QLocale>

namespace orv::dump {

UtilityLog::UtilityLog(Tool tool, QTextStream& out) : tool_(tool), out_(out) {}

bool UtilityLog::openFile(const QString& path) {
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        // fileStream_ has no device yet, so this message reaches the stream only.
        line(QStringLiteral("LRM-00109: could not open log file '%1'").arg(path));
        return false;
    }
    fileStream_.setDevice(&file_);
    return true;
}

QString UtilityLog::prefix() const {
    return tool_ == Tool::Export ? QStringLiteral("EXP") : QStringLiteral("IMP");
}

// The stream is flushed on every call so that feedback dots show at once; the file is flushed once
// per line, in line().
void UtilityLog::text(const QString& t) {
    out_ << t;
    out_.flush();
    if (fileStream_.device()) fileStream_ << t;
}

void UtilityLog::line(const QString& t) {
    text(t + u'\n');
    if (fileStream_.device()) fileStream_.flush();
}

void UtilityLog::warning(const QString& t) {
    ++warnings_;
    line(t);
}

void UtilityLog::banner() {
    const QString name =
        tool_ == Tool::Export ? QStringLiteral("Export") : QStringLiteral("Import");
    const QString when = QLocale::c().toString(QDateTime::currentDateTime(),
                                               QStringLiteral("ddd MMM d HH:mm:ss yyyy"));
    line();
    line(QStringLiteral("%1: Release 10.2.0.1.0 - Production on %2").arg(name, when));
    line();
}

ExitCode UtilityLog::finish(bool fatal) {
    const QString name =
        tool_ == Tool::Export ? QStringLiteral("Export") : QStringLiteral("Import");
    // Fatal wins over warnings: finish(true) after warnings still returns Failure.
    if (fatal) {
        line(QStringLiteral("%1-00000: %2 terminated unsuccessfully").arg(prefix(), name));
        return ExitCode::Failure;
    }
    if (warnings_ > 0) {
        line(QStringLiteral("%1 terminated successfully with warnings.").arg(name));
        return ExitCode::Warnings;
    }
    line(QStringLiteral("%1 terminated successfully without warnings.").arg(name));
    return ExitCode::Success;
}

} // namespace orv::dump
