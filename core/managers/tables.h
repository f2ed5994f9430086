// The table cache: one record per table that ALL_TABLES shows, with storage and statistics.
#pragma once

#include "core/managers/common.h"

struct TOTable {
    QString TableName;
    QString Owner;
    QString Tablespace; // the partitioned table's default tablespace when the table has none
    QString Cluster;
    int PctFree = 0;
    int PctUsed = 0;
    qint64 InitialExtent = 0; // bytes
    qint64 NextExtent = 0;    // bytes
    int MinExtents = 0;
    int MaxExtents = 0;
    int PctIncrease = 0;
    TYesNo Logging = ynUnknown;
    qint64 NumRows = 0;
    int AvgSpace = 0;
    qint64 ChainCnt = 0;
    int AvgRowLen = 0;
    TYesNo Cache = ynUnknown;
    QDateTime LastAnalyzed; // invalid when never analysed
    TYesNo Partitioned = ynUnknown;
    TYesNo Temporary = ynUnknown;
    double SampleSize = 0;  // -1 when the dictionary has none
    double Blocks = 0;      // -1 when the dictionary has none
    double EmptyBlocks = 0; // -1 when the dictionary has none
    bool Found = false;

    const QString& objectName() const { return TableName; }
    int marker() const { return 1; }
};
using TCommonTables = QList<TOTable>;

class TOTables : public TCachedManager<TOTable> {
public:
    using TCachedManager::TCachedManager;

    // Replaces the cache with the tables of one owner, or of every owner when it is empty.
    void LoadTables(const QString& owner = QString());
    // A copy of the first table with exactly that owner and name; Found false when none.
    TOTable FindTable(const QString& owner, const QString& table) const {
        return find(owner, table);
    }
    int TableCount() const { return count(); }
    // Clears the target, loads every owner when reload is set, then lists the owner's tables
    // (qualified: OWNER.TABLE), sorted; every marker is 1.
    void TableNames(TMarkedNames* target, const QString& owner, bool reload = false,
                    bool qualified = false) {
        fillNames(target, owner, reload, qualified);
    }
    // Whether the cache holds a table of exactly that owner and name.
    bool TableExists(const QString& owner, const QString& table) const {
        return FindTable(owner, table).Found;
    }

    static QString LoadTablesSql(const QString& owner);

    void Load(const QString& owner = QString()) override { LoadTables(owner); }
};
