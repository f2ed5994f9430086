/*
 * Reads an index's dictionary data through the database's index manager and turns it into the
 * index window's values: the DDL text, the storage clause, the key columns and the
 * validate-structure report. GetIndexDDL combines a column read, a head read and GetIndexStorage,
 * then IndexSql::DdlLines formats them. Each function returns an empty or default result when
 * database is null.
 */
#include "objects/indexes/indexreads.h"

#include "core/orabase.h"
#include "core/runner.h"
#include "objects/indexes/indexsql.h"

QStringList GetIndexDDL(TOrabase* database, const QString& owner, const QString& index,
                        IOutputLog* log) {
    if (!database) return {};
    QList<IndexSql::DdlColumn> columns;
    {
        auto q = OpenQuery(database->Indexes(), IndexSql::DdlColumnsSql(owner, index), log);
        // Each row gives table owner, table, column, expression and the DESC flag, in the order
        // DdlColumnsSql selects them, so the list keeps key order.
        for (; q->isOpen() && !q->eof(); q->next())
            columns.append({q->asString(0), q->asString(1), q->asString(2), q->asString(3),
                            q->asString(4) == QLatin1String("DESC")});
    }
    if (columns.isEmpty()) return {};
    IndexSql::DdlHead head;
    {
        auto q = OpenQueryLines(database->Indexes(), {IndexSql::HeadSql(owner, index)});
        // When the head read finds nothing, head keeps its defaults: neither unique nor bitmap,
        // and no tablespace.
        if (q->isOpen() && !q->eof()) {
            head.unique = q->asString(0) == QLatin1String("UNIQUE");
            head.bitmap = q->asString(1).contains(QLatin1String("BITMAP"));
            head.tablespace = q->asString(2);
        }
    }
    return IndexSql::DdlLines(owner, index, head, columns,
                              GetIndexStorage(database, owner, index));
}

TStorageClause GetIndexStorage(TOrabase* database, const QString& owner, const QString& index) {
    TStorageClause storage;
    if (!database) return storage;
    auto q = OpenQueryLines(database->Indexes(), {IndexSql::StorageSql(owner, index)});
    if (!q->isOpen() || q->eof()) return storage;
    // The shift below runs from field 11 down to 2, so each value is copied before its own slot is
    // overwritten: the value read into field 3 ends in field 4, and field 1 keeps its value.
    ReadStorageFields(storage, *q);
    // The fields after PCTFREE move up one: an index has no PCTUSED.
    for (int i = 11; i > 1; --i)
        storage.setField(i, storage.field(i - 1));
    storage.PctUsed = kNotForIndex;
    storage.Filled = true;
    return storage;
}

TColumnSet GetIndexColumns(TOrabase* database, const QString& owner, const QString& index) {
    TColumnSet set;
    if (!database) return set;
    auto q = OpenQuery(database->Indexes(), IndexSql::ColumnsSql(owner, index));
    for (; q->isOpen() && !q->eof(); q->next()) {
        TColumns c;
        c.Name = q->asString(0);
        c.DataType = q->asString(1);
        c.Length = int(q->asInteger(2));
        c.Scale = int(q->asInteger(3));
        c.Expression = q->asString(4);
        set.Columns.append(c);
    }
    set.Count = int(set.Columns.size());
    set.Found = set.Count > 0;
    return set;
}

TValidateOutcome ValidateIndexStructure(TOrabase* database, const QString& owner,
                                        const QString& index, IOutputLog* log) {
    TValidateOutcome out;
    if (!database) return out;
    out.succeeded = ExecStatement(database->Indexes(), IndexSql::ValidateStructure(owner, index), log);
    // A failed analyse returns with an empty report and skips the INDEX_STATS read.
    if (!out.succeeded) return out;
    QList<QStringList> rows;
    auto q = OpenQuery(database->Indexes(), IndexSql::IndexStatsSql());
    for (; q->isOpen() && !q->eof(); q->next()) {
        QStringList row;
        // Ten columns, in the order of IndexStatsSql and of ValidateReport's labels.
        for (int i = 0; i < 10; ++i)
            row.append(q->asString(i));
        rows.append(row);
    }
    out.report = IndexSql::ValidateReport(rows);
    return out;
}
