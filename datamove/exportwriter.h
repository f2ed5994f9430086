// Streams the rows of an export source into a file in slices, so a caller can show progress and
// look at the user's input between slices; nothing but one row is held.
#pragma once

#include "datamove/exportsource.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringEncoder>

namespace orv::datamove {

struct TExportOptions {
    bool loader = false; // the loader's inline data instead of the text file's lines
    QString delimiter = QStringLiteral(";");
    QString quote = QStringLiteral("\"");
    bool withRowid = false;
    int sliceRows = 2000; // rows per slice at most
    int sliceMillis = 40; // a slice also ends after this long
};

class TExportWriter {
public:
    // The source is started here (throws DatabaseError).
    TExportWriter(TExportSource& source, QIODevice& out, TExportOptions options);

    // Writes one slice; false when no rows are left or writing failed (see failed()).
    // Throws DatabaseError when reading fails.
    bool writeSlice();
    int rows() const { return rows_; }
    bool failed() const { return failed_; }

private:
    bool flush();
    void appendRow();
    void appendEncoded(const QString& value, bool whole);

    TExportSource& source_;
    QIODevice& out_;
    TExportOptions options_;
    QList<int> fields_;
    TExportRow values_;
    QString line_; // an escaped value
    QByteArray quoteBytes_;
    QByteArray delimiterBytes_;
    QByteArray closeBytes_; // quote and delimiter
    bool utf8_ = false;     // the file's code page is UTF-8: values go in as they come
    QByteArray buffer_;     // one slice in file form
    QStringEncoder encoder_{QStringConverter::System};
    int rows_ = 0;
    bool done_ = false;
    bool failed_ = false;
};

} // namespace orv::datamove
