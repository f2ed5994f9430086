// What the information and alter pages read for one tablespace: its files with their space,
// and the tables and indexes stored in it.
#pragma once

#include "storage/tablespaces/tablespacesql.h"

#include <QList>
#include <QStringList>

class TOrabase;

// The file query of the tablespace (the temp-file text for a cached tablespace whose CONTENTS is
// TEMPORARY on a server of major version 9 or later); an error goes to the error box and gives
// no rows.
QList<TFileSpace> LoadTablespaceFiles(TOrabase* database, const QString& tablespace);

// OWNER.TABLE of every cached table in the tablespace (a partitioned one when a partition lies
// there), sorted, without duplicates; the table cache is loaded first when empty.
QStringList TablespaceTables(TOrabase* database, const QString& tablespace);
// OWNER.INDEX of every cached index in the tablespace, sorted.
QStringList TablespaceIndexes(TOrabase* database, const QString& tablespace);
