// The storage attributes of a segment as the dictionary gives them, and the two ways they are
// written into generated DDL: table lines (each block attribute on its own line, zeros left out)
// and index lines (the block attributes on one line, always).
#pragma once

#include <QString>
#include <QStringList>

namespace orv::access {
class Query;
}

struct TStorageClause {
    QString PctFree;
    QString PctUsed; // "notforindex" for an index
    QString IniTrans;
    QString MaxTrans;
    QString Initial; // bytes, no unit
    QString Next;
    QString MinExtents;
    QString MaxExtents;
    QString PctIncrease;
    QString FreeLists;
    QString FreeListGroups;
    QString BufferPool;
    bool Filled = false; // a dictionary row was read into the texts

    // The twelve texts in field order; i outside 0..11 gives nothing.
    QString field(int i) const;
    void setField(int i, const QString& value);
};

inline const QString kNotForIndex = QStringLiteral("notforindex");

// Copies the first `count` fields of the query's current row into the texts, starting with
// PctFree (count 4: the block attributes of a partitioned table's defaults).
void ReadStorageFields(TStorageClause& storage, const orv::access::Query& query, int count = 12);

// The four STORAGE lines shared by tables and indexes:
//  " STORAGE (INITIAL i  NEXT n", "          MINEXTENTS ..", "          PCTINCREASE .." and
//  "          BUFFER_POOL b)".
QStringList StorageExtentLines(const TStorageClause& storage);

// A table's storage: PCTFREE, PCTUSED, INITRANS and MAXTRANS each on its own line unless "0" or
// blank, then
// the STORAGE lines unless the table is partitioned (its partitions carry their own). Nothing
// when the clause was not filled.
QStringList TableStorageLines(const TStorageClause& storage, bool partitioned);

// An index's storage: " PCTFREE p INITRANS i MAXTRANS m" (zeros included), then the STORAGE
// lines. Nothing when the clause was not filled.
QStringList IndexStorageLines(const TStorageClause& storage);
