// Where an operation reports its outcome: one message and its tone (success, error or a progress
// note). A window shows the tone as a colour; the statement runner and the managers only name it,
// so they need no widget.
#pragma once

#include <QString>
#include <QStringList>

enum class LogTone : unsigned char { Note, Success, Error };

// The names windows use for the tones: the colour each one is shown in.
inline constexpr LogTone clGreen = LogTone::Success;
inline constexpr LogTone clRed = LogTone::Error;
inline constexpr LogTone clBlack = LogTone::Note;

class IOutputLog {
public:
    virtual ~IOutputLog();
    // Replaces the content with the message, split into lines at each LF.
    virtual void write(const QString& message, LogTone tone) = 0;
    virtual QString text() const = 0;      // the lines joined with LF
    virtual QStringList lines() const = 0; // as split by write (a CR before a LF stays)
    virtual LogTone colour() const = 0;    // the tone of the last write
};

// The message split the way the log shows it: at each LF; a CR before the LF stays at the end of
// its line; a trailing LF yields a last empty line.
QStringList SplitLogLines(const QString& message);

// Shows the message in the log (none: nothing) in the tone. The overload with an editor to select
// in is in core/outputlog.h.
void WriteLog(const QString& message, IOutputLog* log, LogTone tone);
