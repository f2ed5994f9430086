// The statements of the file part of the alter page: adding a data or temp file to a tablespace
// and resizing a file, with the question asked before a resize.
#pragma once

#include "storage/tablespaces/tablespacesql.h"

enum class TFileKind { Data, Temp };

// The kind of file a tablespace of that CONTENTS holds.
TFileKind FileKindOf(const QString& contents);

// ALTER TABLESPACE "N" ADD  DATAFILE|TEMPFILE 'f' SIZE s [REUSE] [AUTOEXTEND ON ...]
QString AddFileSql(const QString& tablespace, TFileKind kind, const TDataFileInfo& file);
// alter database datafile|tempfile 'f' resize n unit
QString ResizeFileSql(TFileKind kind, const QString& file, qint64 size, const QString& unit);
// "Are you sure to resize datafile F?" CR LF "(new size n unit)"
QString ResizeQuestion(const QString& file, qint64 size, const QString& unit);
// The SIZE column of the file list: VALALL megabytes followed by "M".
QString FileSizeText(double megabytes);
