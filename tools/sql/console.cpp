/*
 * Routes runner output to standard output or standard error and copies it into an optional spool
 * file. write picks the stream from the channel, CSV mode and TERMOUT. prompt ignores TERMOUT.
 * Both hand the text to toSpool, which strips trailing blanks from each line when trimming is on.
 * spool opens the file and spoolOff flushes and closes it.
 */
#include "console.h"

#include <QFileInfo>

namespace orv::tools {

Console::Console(QTextStream& out, QTextStream& err, bool csv)
    : out_(out), err_(err), csv_(csv) {}

void Console::write(Channel channel, const QString& text) {
    // Notes always go to standard error. In CSV mode Messages go there too, so standard output
    // carries only result rows.
    const bool toErr = channel == Channel::Note || (csv_ && channel == Channel::Message);
    // TERMOUT OFF silences only standard output; text bound for standard error still shows.
    if (termout_ || toErr) (toErr ? err_ : out_) << text;
    // The spool copy is written whatever TERMOUT says.
    toSpool(text);
}

void Console::prompt(const QString& text) {
    (csv_ ? err_ : out_) << text;
    (csv_ ? err_ : out_).flush();
    toSpool(text);
}

void Console::flush() {
    out_.flush();
    err_.flush();
    if (spoolStream_) spoolStream_->flush();
}

void Console::toSpool(const QString& text) {
    if (!spoolStream_) return;
    if (!trimSpool_) {
        *spoolStream_ << text;
        return;
    }
    // Trailing blanks are removed line by line while the newlines are kept, so "ab  \ncd " becomes
    // "ab\ncd".
    QStringList lines = text.split(u'\n');
    for (QString& l : lines)
        while (l.endsWith(u' '))
            l.chop(1);
    *spoolStream_ << lines.join(u'\n');
}

bool Console::spool(const QString& path, bool append, QString* error) {
    // Any earlier spool is closed first, so a failed open leaves spooling off.
    spoolOff();
    auto file = std::make_unique<QFile>(path);
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | QIODevice::Text | (append ? QIODevice::Append : QIODevice::Truncate);
    if (!file->open(mode)) {
        *error = file->errorString();
        return false;
    }
    spool_ = std::move(file);
    spoolStream_ = std::make_unique<QTextStream>(spool_.get());
    return true;
}

void Console::spoolOff() {
    if (spoolStream_) spoolStream_->flush();
    // The stream is released before the file it writes into.
    spoolStream_.reset();
    spool_.reset();
}

} // namespace orv::tools
