// The index cache: one record per ordinary, bitmap or unique index with a tablespace.
#pragma once

#include "core/managers/common.h"

struct TOIndex {
    QString IndexName;
    QString Owner;
    QString TableName;
    bool Unique = false; // UNIQUENESS is "UNIQUE"
    QString Tablespace;
    QString IndexType;
    int PctFree = 0;
    int PctThreshold = 0;     // -1 when the dictionary has none
    qint64 InitialExtent = 0; // bytes
    qint64 NextExtent = 0;    // bytes, -1 when the dictionary has none
    int MinExtents = 0;
    int MaxExtents = 0;
    int PctIncrease = 0;
    TYesNo Logging = ynUnknown;
    qint64 NumRows = 0;
    qint64 DistinctKeys = 0;     // -1 when never analysed
    qint64 LeafBlocks = 0;       // -1 when never analysed
    int AvgLeafBlocksPerKey = 0; // -1 when never analysed
    int AvgDataBlocksPerKey = 0; // -1 when never analysed
    QString Status;
    qint64 SampleSize = 0; // -1 when never analysed
    QDateTime LastAnalyzed;
    TYesNo Partitioned = ynUnknown;
    bool Found = false;

    const QString& objectName() const { return IndexName; }
    int marker() const { return 1; }
};
using TCommonIndexes = QList<TOIndex>;

class TOIndexes : public TCachedManager<TOIndex> {
public:
    using TCachedManager::TCachedManager;

    void LoadIndexes(const QString& owner = QString());
    TOIndex FindIndex(const QString& owner, const QString& name) const { return find(owner, name); }
    int IndexCount() const { return count(); }
    void IndexNames(TMarkedNames* target, const QString& owner, bool reload = false,
                    bool qualified = false) {
        fillNames(target, owner, reload, qualified);
    }

    static QString LoadIndexesSql(const QString& owner);

    void Load(const QString& owner = QString()) override { LoadIndexes(owner); }
};
