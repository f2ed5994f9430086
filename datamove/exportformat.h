// Text forms of exported rows: the delimited text file and the loader control file with inline
// data. Pure functions, so the dialog and the benchmark share one definition of the format.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
#include <QStringList>

namespace orv::datamove {

// Positions of the fields to export: all in order, leaving out a field named ROWID (any case)
// unless withRowid.
QList<int> SelectedFields(const QStringList& fieldNames, bool withRowid);

// The lines of the control file header. tableName is the quoted table of table-data mode, or
// empty for a query (a placeholder line then stands for it). columns is empty when the dataset is
// not open or has no selected field: the column list line is then empty.
QStringList LoaderHeader(const QString& tableName, const QString& delimiter,
                         const QStringList& columns);

// One value of the text file: enclosed in quote (when not empty) with every quote inside doubled,
// followed by the delimiter.
void AppendTextValue(QString& line, const QString& value, const QString& quote,
                     const QString& delimiter);
// One value of the loader file's inline data followed by the delimiter: enclosed in double quotes
// (inner ones doubled) only when it holds the delimiter, a double quote or a line break.
void AppendLoaderValue(QString& line, const QString& value, const QString& delimiter);
// The value holds what a loader value must be enclosed for.
bool LoaderNeedsEnclosing(const QString& value, const QString& delimiter);

// Every line of both kinds ends so.
inline constexpr char kLineEnd[] = "\r\n";

// The 8-bit form of a line as written to the file (the user's code page).
QByteArray FileBytes(const QString& line);
// The same appended to a buffer by an encoder for the user's code page, without a copy per line.
void AppendFileBytes(QStringEncoder& encoder, QByteArray& buffer, const QString& line);

} // namespace orv::datamove
