// The statements and figures of the tablespaces window, composed without widgets: CREATE
// TABLESPACE from the create page's choices, DROP and the ALTER options, the file query of a
// tablespace, and the used/all texts of the information page.
#pragma once

#include "objects/common/storagetext.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the data-file dialog gives back.
struct TDataFileInfo {
    QString FileName;
    QString Size; // number and unit, such as 100M
    bool Reuse = false;
    bool Autoextend = false;
    QString Next;    // such as 10K; empty when not given
    QString MaxSize; // such as 2000M; empty when not given
};

// A size split into number and unit ("K" or "M").
struct TDelimKM {
    qint64 Value = 0;
    QString Unit = QStringLiteral("M");
};

// Removes the first "K", then the first "M", reads the rest as a number; the unit is "K" when the
// text holds a "K", else "M".
TDelimKM ParseDelimKM(const QString& text);

// " 'name' SIZE s [REUSE] [AUTOEXTEND ON [NEXT n] [MAXSIZE m]]" without the leading blank:
// the clause shared by CREATE TABLESPACE and ADD DATAFILE.
QString DataFileClause(const TDataFileInfo& file);

enum class TTablespaceKind { Default, Undo };
enum class TTriState { Default, First, Second }; // Logging/Nologging, Permanent/Temporary ...
enum class TExtentManagement { Dictionary, Local };
enum class TLocalOption { Default, Autoallocate, Uniform };

// Everything the create page offers.
struct TCreateTablespace {
    QString Name; // as typed
    QList<TDataFileInfo> Files;
    TTablespaceKind Kind = TTablespaceKind::Default;
    qint64 MinimumExtent = 0;
    QString MinimumExtentUnit = QStringLiteral("K");
    qint64 BlockSize = 0;
    TTriState Logging = TTriState::Default; // First: LOGGING, Second: NOLOGGING
    bool ForceLogging = false;
    bool OverrideStorage = false;
    TStorageChoice Storage;
    TTriState Compress = TTriState::Default; // First: COMPRESS, Second: NOCOMPRESS
    TTriState Permanent = TTriState::Default; // First: PERMANENT, Second: TEMPORARY
    bool OverrideExtent = false;
    TExtentManagement Extent = TExtentManagement::Dictionary;
    TLocalOption Local = TLocalOption::Default;
    qint64 UniformSize = 0;
    QString UniformUnit = QStringLiteral("K");
};

// The statement, or empty with the check's message in error.
QString ComposeCreateTablespace(const TCreateTablespace& c, QString* error);

// drop tablespace "N"[ including contents ][ cascade constraints]
QString DropTablespaceSql(const QString& name, bool includingContents, bool cascadeConstraints);

// The alter page's radio groups and the text each item adds.
enum class TAlterGroup { Online, ReadWrite, Permanent, Logging };
QString AlterTablespaceSql(const QString& name, TAlterGroup group, int item);
QString CoalesceTablespaceSql(const QString& name);

// The file query of a tablespace (parameter :tabb): the temp-file text for a temporary
// tablespace on a server of major version 9 or later, the data-file text otherwise.
QString TablespaceFilesSql(bool temporaryContents, bool version9OrLater);

// One row of the file query.
struct TFileSpace {
    QString FileName;
    double AllMb = 0;  // VALALL
    double UsedMb = 0; // VALUSED
};

// Megabytes in the shortest general form with the user's decimal separator.
QString FormatMegabytes(double value);
// "Used space " used " M (" percentage "%)" and "All space " all " M (100%)".
struct TSpaceTexts {
    QString Used, All;
};
TSpaceTexts SpaceTexts(const QList<TFileSpace>& files);
