// The storage-clause editor shared by the table designer and the create-tablespace page:
// INITIAL and NEXT with their K/M units, MINEXTENTS, MAXEXTENTS, PCTINCREASE, FREELISTS,
// FREELIST GROUPS and BUFFER_POOL.
#pragma once

#include "core/managers/storage.h"
#include "objects/common/storagetext.h"

#include <QWidget>

class QComboBox;
class QSpinBox;

class TStorageClausePanel : public QWidget {
    Q_OBJECT
public:
    // bufferPoolEmpty: the pool box starts empty (the tablespace page) rather than at DEFAULT.
    explicit TStorageClausePanel(bool bufferPoolEmpty, QWidget* parent = nullptr);

    QSpinBox* seInitial;
    QComboBox* cbInitialKM;
    QSpinBox* seNext;
    QComboBox* cbNextKM;
    QSpinBox* seMinExtents;
    QSpinBox* seMaxExtents;
    QSpinBox* sePctIncrease;
    QSpinBox* seFreeLists;
    QSpinBox* seFreelistsGroup;
    QComboBox* cbBufferPool;

    TStorageChoice choice() const;
    // Every number 0, the units K, the pool as at creation.
    void clear();
    // The dictionary's figures: INITIAL and NEXT, given in bytes, are shown in K (rounded up)
    // with the unit K; a text that is not a number stops with false and leaves the panel as it
    // was.
    bool setFromDictionary(const TStorageClause& storage);

private:
    bool bufferPoolEmpty_;
};

// Kilobytes of a byte count, rounded up; false when the text is not a whole number.
bool BytesToKilobytes(const QString& bytes, qint64& kilobytes);
