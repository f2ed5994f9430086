/*
 * Two write modes share one path. append opens, writes and closes on each call, so every batch is
 * on disk when it returns. open, write and close keep held_ open across many batches. Every
 * failure goes through fail, which records the path and the platform message in error_ and returns
 * false. reset deletes the file, and a file that does not exist counts as success.
 */
#include "objects/extract/core/scriptfile.h"

namespace orv::extract {

namespace {

QByteArray utf8Lines(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    return bytes;
}

} // namespace

bool TScriptFile::fail(const QFile& file) {
    error_ = path_ + QStringLiteral(": ") + file.errorString();
    return false;
}

bool TScriptFile::reset() {
    QFile file(path_);
    if (file.exists() && !file.remove()) return fail(file);
    return true;
}

bool TScriptFile::append(const QStringList& lines) {
    QFile file(path_);
    // Append mode creates the file on the first call after reset has removed it.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return fail(file);
    const QByteArray bytes = utf8Lines(lines);
    // A short write counts as a failure.
    if (file.write(bytes) != bytes.size()) return fail(file);
    file.close();
    // close flushes the data, so errors that show up only at the flush are caught here.
    if (file.error() != QFileDevice::NoError) return fail(file);
    return true;
}

bool TScriptFile::open() {
    held_.setFileName(path_);
    if (!held_.open(QIODevice::WriteOnly | QIODevice::Append)) return fail(held_);
    return true;
}

bool TScriptFile::write(const QStringList& lines) {
    const QByteArray bytes = utf8Lines(lines);
    if (held_.write(bytes) != bytes.size()) return fail(held_);
    return true;
}

bool TScriptFile::close() {
    // Calling close without open is a no-op that succeeds.
    if (!held_.isOpen()) return true;
    held_.close();
    if (held_.error() != QFileDevice::NoError) return fail(held_);
    return true;
}

} // namespace orv::extract
