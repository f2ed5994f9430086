/*
 * Reads what the storage window shows about one tablespace: space figures for each datafile from a
 * parameterised query, and the owner-qualified names of its tables and indexes from the cached
 * dictionaries. Partitioned tables are matched through a query on their partitions rather than
 * through the table's own tablespace field.
 */
#include "storage/tablespaces/tablespacefiles.h"

#include "core/busy.h"
#include "core/dialogs.h"
#include "core/orabase.h"
#include "core/runner.h"
#include "core/textconv.h"
#include "orv/access/query.h"

// Returns no files without a database or a name. The query text depends on whether the tablespace
// is found with contents TEMPORARY and on the server version. Column 0 gives the file name, 2 its
// size and 3 its used space. A DatabaseError shows the message and returns an empty list, dropping
// any rows already read.
QList<TFileSpace> LoadTablespaceFiles(TOrabase* database, const QString& tablespace) {
    QList<TFileSpace> files;
    if (!database || tablespace.isEmpty()) return files;
    const TOTablespace t = database->Tablespaces()->FindTablespace(tablespace);
    const bool temporary = t.Found && t.Contents == QLatin1String("TEMPORARY");
    orv::access::Query q(database);
    q.setSql(TablespaceFilesSql(temporary, IsVersion9OrLater(database)));
    q.setParam(QStringLiteral("tabb"), tablespace);
    try {
        BusyScope busy;
        q.open();
        while (!q.eof()) {
            TFileSpace f;
            f.FileName = q.asString(0);
            f.AllMb = q.asFloat(2);
            f.UsedMb = q.asFloat(3);
            files.append(f);
            q.next();
        }
    } catch (const orv::access::DatabaseError& e) {
        dialogs().showError(e.message());
        files.clear();
    }
    q.close();
    return files;
}

// Loads the table cache when it is empty. Non-partitioned tables match on their own tablespace. A
// partitioned table is included when any of its partitions lies in the tablespace. The result is
// sorted and duplicates are removed.
QStringList TablespaceTables(TOrabase* database, const QString& tablespace) {
    QStringList out;
    if (!database) return out;
    TOTables* tables = database->Tables();
    if (tables->count() == 0) tables->LoadTables();
    QStringList partitioned;
    for (const TOTable& t : tables->cache()) {
        if (t.Partitioned == ynYes)
            partitioned.append(t.Owner + QLatin1Char('.') + t.TableName);
        else if (t.Tablespace == tablespace)
            out.append(t.Owner + QLatin1Char('.') + t.TableName);
    }
    if (!partitioned.isEmpty()) {
        auto q = OpenQuery(tables, QStringLiteral("select distinct table_owner || '.' || "
                                                  "table_name from ") +
                                       DictPrefix(database) +
                                       QStringLiteral("tab_partitions where tablespace_name = ") +
                                       QUOTE(tablespace));
        while (q->isOpen() && !q->eof()) {
            if (partitioned.contains(q->asString(0))) out.append(q->asString(0));
            q->next();
        }
    }
    out.sort();
    out.removeDuplicates();
    return out;
}

// Uses the index cache as it stands, without loading it, and returns the names sorted.
QStringList TablespaceIndexes(TOrabase* database, const QString& tablespace) {
    QStringList out;
    if (!database) return out;
    for (const TOIndex& i : database->Indexes()->cache())
        if (i.Tablespace == tablespace) out.append(i.Owner + QLatin1Char('.') + i.IndexName);
    out.sort();
    return out;
}
