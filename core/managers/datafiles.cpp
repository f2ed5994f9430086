#include "core/managers/datafiles.h"

#include "core/runner.h"

quint8 ParseFileStatus(const QString& status) {
    if (status.contains(QLatin1String("ONLINE"))) return 0;
    if (status.contains(QLatin1String("OFFLINE"))) return 1;
    if (status.contains(QLatin1String("SYSTEM"))) return 2;
    return 3;
}

QString TODataFiles::LoadDataFilesSql() {
    return QStringLiteral("select a.name, a.creation_time, a.status, a.enabled, "
                          "a.checkpoint_change#, a.checkpoint_time, a.bytes, a.blocks, "
                          "a.block_size from v$datafile a");
}

void TODataFiles::LoadDataFiles() {
    if (!isDbaConnection()) return;
    auto q = OpenQuery(this, LoadDataFilesSql());
    if (q->isOpen() && !q->eof()) {
        TCommonDataFiles files;
        files.reserve(q->recordCount());
        while (!q->eof()) {
            TODataFile f;
            f.FileName = q->asString(0);
            f.Created = q->asDateTime(1);
            f.FileStatus = ParseFileStatus(q->asString(2));
            f.ReadWrite = q->asString(3) == QLatin1String("READ WRITE");
            f.CheckpointChange = q->asInteger(4);
            f.CheckpointTime = q->asDateTime(5);
            f.Bytes = q->asInteger(6);
            f.Blocks = q->asInteger(7);
            f.BlockSize = orv::managers::asInt32(*q, 8);
            f.Found = true;
            files.append(std::move(f));
            q->next();
        }
        cache_ = std::move(files);
    }
    q->close();
}

QStringList TODataFiles::DataFileNames() const {
    QStringList names;
    names.reserve(cache_.size());
    for (const TODataFile& f : cache_)
        names.append(f.FileName);
    return names;
}

void TODataFiles::Load(const QString&) {
    LoadDataFiles();
}
