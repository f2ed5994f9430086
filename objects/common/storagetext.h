// The storage attributes chosen in a storage panel and their text in a STORAGE clause.
#pragma once

#include <QString>

// The storage texts of the storage panel: numbers (0 = not given) and their units.
struct TStorageChoice {
    qint64 Initial = 0;
    QString InitialUnit = QStringLiteral("K");
    qint64 Next = 0;
    QString NextUnit = QStringLiteral("K");
    qint64 MinExtents = 0, MaxExtents = 0, PctIncrease = 0, FreeLists = 0, FreeListGroups = 0;
    QString BufferPool; // empty: none
};

// "(" then each setting above 0 with its line feed, the buffer pool, ")"; "()" when nothing.
QString StorageText(const TStorageChoice& storage);

