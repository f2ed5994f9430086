/*
 * Builds each piece of an exported file as text: which fields go, the loader header lines, one
 * value with its quoting, and a line's 8-bit bytes. Values are appended to a line one by one and
 * every value, the last one included, ends with the delimiter; the caller then ends the line with
 * kLineEnd.
 */
#include "datamove/exportformat.h"

namespace orv::datamove {

QList<int> SelectedFields(const QStringList& fieldNames, bool withRowid) {
    QList<int> out;
    out.reserve(fieldNames.size());
    for (int i = 0; i < fieldNames.size(); ++i)
        if (withRowid || fieldNames[i].toUpper() != QLatin1String("ROWID")) out << i;
    return out;
}

QStringList LoaderHeader(const QString& tableName, const QString& delimiter,
                         const QStringList& columns) {
    QStringList lines;
    lines << QStringLiteral("LOAD DATA") << QStringLiteral("INFILE *");
    lines << QStringLiteral("APPEND INTO TABLE ") +
                 (tableName.isEmpty() ? QStringLiteral("<table_name>") : tableName);
    // Values that hold the delimiter, a quote or a line break are enclosed in the data below.
    lines << QStringLiteral("FIELDS TERMINATED BY \"") + delimiter +
                 QStringLiteral("\" OPTIONALLY ENCLOSED BY '\"'");
    // An empty column list still takes its line, so the header always has six lines with BEGINDATA
    // last.
    lines << (columns.isEmpty() ? QString() : u'(' + columns.join(u',') + u')');
    lines << QStringLiteral("BEGINDATA");
    return lines;
}

void AppendTextValue(QString& line, const QString& value, const QString& quote,
                     const QString& delimiter) {
    if (quote.isEmpty()) {
        line += value;
    } else {
        line += quote;
        // Doubling only when the quote occurs avoids a copy per value; with quote " the value a"b
        // becomes "a""b" followed by the delimiter.
        if (value.contains(quote)) {
            QString doubled = value;
            doubled.replace(quote, quote + quote);
            line += doubled;
        } else {
            line += value;
        }
        line += quote;
    }
    line += delimiter;
}

bool LoaderNeedsEnclosing(const QString& value, const QString& delimiter) {
    return value.contains(u'"') || value.contains(u'\n') || value.contains(u'\r') ||
           (!delimiter.isEmpty() && value.contains(delimiter));
}

void AppendLoaderValue(QString& line, const QString& value, const QString& delimiter) {
    if (LoaderNeedsEnclosing(value, delimiter)) {
        QString doubled = value;
        doubled.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        line += u'"' + doubled + u'"';
    } else {
        line += value;
    }
    line += delimiter;
}

QByteArray FileBytes(const QString& line) {
    return line.toLocal8Bit();
}

void AppendFileBytes(QStringEncoder& encoder, QByteArray& buffer, const QString& line) {
    const qsizetype at = buffer.size();
    // Grows by the most the encoder may need, then trims to the end pointer appendToBuffer
    // returns, so no per-line copy is made.
    buffer.resize(at + encoder.requiredSpace(line.size()));
    char* end = encoder.appendToBuffer(buffer.data() + at, line);
    buffer.resize(end - buffer.data());
}

} // namespace orv::datamove
