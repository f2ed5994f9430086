/*
 * Builds the SQL text and the confirmation question for adding a file to a tablespace and for
 * resizing a file. FileKindOf picks between datafile and tempfile, and the other builders follow
 * that kind.
 */
#include "storage/datafiles/datafilesql.h"

#include "core/textconv.h"

// Only the exact text "TEMPORARY" gives Temp. Anything else, including an empty or lower-case
// value, gives Data.
TFileKind FileKindOf(const QString& contents) {
    return contents == QLatin1String("TEMPORARY") ? TFileKind::Temp : TFileKind::Data;
}

QString AddFileSql(const QString& tablespace, TFileKind kind, const TDataFileInfo& file) {
    return QStringLiteral("ALTER TABLESPACE \"") + tablespace +
           (kind == TFileKind::Data ? QStringLiteral("\" ADD  DATAFILE ")
                                    : QStringLiteral("\" ADD  TEMPFILE ")) +
           DataFileClause(file);
}

QString ResizeFileSql(TFileKind kind, const QString& file, qint64 size, const QString& unit) {
    // For example Data, file f, 200 and "M" give: alter database datafile, the quoted f, resize
    // 200 M.
    return QStringLiteral("alter database ") +
           (kind == TFileKind::Data ? QStringLiteral("datafile") : QStringLiteral("tempfile")) +
           QLatin1Char(' ') + QUOTE(file) + QStringLiteral(" resize ") + QString::number(size) +
           QLatin1Char(' ') + unit;
}

QString ResizeQuestion(const QString& file, qint64 size, const QString& unit) {
    return QStringLiteral("Are you sure to resize datafile ") + file + QStringLiteral("?\r\n") +
           QStringLiteral("(new size ") + QString::number(size) + QLatin1Char(' ') + unit +
           QLatin1Char(')');
}

QString FileSizeText(double megabytes) {
    return FormatMegabytes(megabytes) + QLatin1Char('M');
}
