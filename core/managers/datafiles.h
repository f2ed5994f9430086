// The data-file cache (DBA connections only): the rows of V$DATAFILE.
#pragma once

#include "core/managers/common.h"

struct TODataFile {
    QString FileName;
    QDateTime Created;
    // 0 ONLINE, 1 OFFLINE, 2 SYSTEM, 3 anything else (tested in that order)
    quint8 FileStatus = 3;
    bool ReadWrite = false; // ENABLED is READ WRITE
    qint64 CheckpointChange = 0;
    QDateTime CheckpointTime;
    qint64 Bytes = 0;
    qint64 Blocks = 0;
    int BlockSize = 0;
    bool Found = false;
};
using TCommonDataFiles = QList<TODataFile>;

// The FileStatus of a STATUS text.
quint8 ParseFileStatus(const QString& status);

class TODataFiles : public TBaseClass {
public:
    using TBaseClass::TBaseClass;

    // On a DBA connection replaces the cache, unless the query gives no row; on a normal one
    // leaves it as it is.
    void LoadDataFiles();
    // The cached file names in cache order.
    QStringList DataFileNames() const;
    int DataFileCount() const { return count(); }

    const TCommonDataFiles& cache() const { return cache_; }
    void setCache(TCommonDataFiles cache) { cache_ = std::move(cache); }
    int count() const { return int(cache_.size()); }

    static QString LoadDataFilesSql();

    void Load(const QString& owner = QString()) override;

private:
    TCommonDataFiles cache_;
};
