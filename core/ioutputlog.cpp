#include "core/ioutputlog.h"

IOutputLog::~IOutputLog() = default;

QStringList SplitLogLines(const QString& message) {
    return message.split(QLatin1Char('\n'));
}

void WriteLog(const QString& message, IOutputLog* log, LogTone tone) {
    if (log) log->write(message, tone);
}
