// The extracted script on disk: rewritten from scratch by each run and opened for appending for
// every object, so an interrupted run leaves a valid prefix. UTF-8, LF line ends.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

namespace orv::extract {

class TScriptFile {
public:
    explicit TScriptFile(QString path) : path_(std::move(path)) {}

    // Deletes an existing file; false (with error()) when it cannot be removed.
    bool reset();
    // Appends the lines, each followed by LF; false (with error()) when the file cannot be opened
    // or written.
    bool append(const QStringList& lines);

    // Keeps the file open for appending many batches (a table's rows); close() ends it.
    bool open();
    bool write(const QStringList& lines);
    bool close();

    const QString& path() const { return path_; }
    // The platform's message for the last failure.
    const QString& error() const { return error_; }

private:
    bool fail(const QFile& file);

    QString path_;
    QFile held_;
    QString error_;
};

} // namespace orv::extract
