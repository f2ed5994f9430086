// The statements and texts of the LogMiner wizard and the undo/redo script generator.
#pragma once

#include "core/managers/redologs.h"

#include <QString>
#include <QStringList>

// Archived logs and online members with their times (fixed format mm.dd.rrrr hh24:mi) and SCNs.
QString ArchivelogsSql();
// The SCN before the next online log's first one; 0 for an unknown member or the current log.
qint64 LogEndChange(const TCommonRedologs& logs, const QString& member);
// The dictionary file on the server: joined with "/" when the folder has "/" and no "\",
// otherwise with "\".
QString DictionaryPath(const QString& folder, const QString& file);
// SCNs go into statements bare: only digits pass.
bool IsScnText(const QString& text);

QString BuildDictionaryBlock(const QString& file, const QString& folder);
QString AddLogfileBlock(const QString& file);
inline const char* kEndLogmnrBlock = "begin sys.dbms_logmnr.end_logmnr; end;";
inline const char* kFirstDate = "01.01.1988 00:00";
inline const char* kLastDate = "01.01.2098 00:00";
// The start block's lines (joined with CR LF); by SCN it carries the fixed dates as well.
QStringList StartLogminerBlock(const QString& dictPath, bool byTime, const QString& dateStart,
                               const QString& dateEnd, const QString& scnStart,
                               const QString& scnEnd);

// The generator's query of SQL_UNDO or SQL_REDO over an SCN or date range, for one user or all
// ("<All>"). Dates are MM.DD.YYYY HH:MI[:SS].
QString UndoRedoQuery(bool undo, bool byScn, const QString& start, const QString& end,
                      const QString& user);
// One statement of the script: optionally its comment line, the statement and an empty line.
QString ScriptEntry(const QString& statement, const QString& scn, const QString& timestamp,
                    bool withComment);
