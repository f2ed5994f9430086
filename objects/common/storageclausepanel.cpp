#include "objects/common/storageclausepanel.h"

#include "objects/common/widgetmakers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSpinBox>

#include <algorithm>

// Turns a byte count held as text into whole kilobytes for the spin boxes, failing on text that is
// not a number or is negative.
bool BytesToKilobytes(const QString& bytes, qint64& kilobytes) {
    bool ok = false;
    const qint64 b = bytes.trimmed().toLongLong(&ok);
    if (!ok || b < 0) return false;
    // Rounds up to whole kilobytes: 0 gives 0, 1 and 1024 give 1, 1025 gives 2.
    kilobytes = (b + 1023) / 1024;
    return true;
}

// TStorageClausePanel lays out spin boxes for the STORAGE clause values, unit boxes for INITIAL
// and NEXT, and a buffer pool box. choice() reads them into a TStorageChoice, clear() sets them
// back to zero and the first items, and setFromDictionary loads a TStorageClause whose INITIAL and
// NEXT are byte strings, converted to kilobytes by BytesToKilobytes.
TStorageClausePanel::TStorageClausePanel(bool bufferPoolEmpty, QWidget* parent)
    : QWidget(parent), bufferPoolEmpty_(bufferPoolEmpty) {
    setObjectName(QStringLiteral("StoragePanel"));
    seInitial = MakeSpin(this, "seInitial");
    cbInitialKM = MakeUnitBox(this, "cbInitialKM");
    seNext = MakeSpin(this, "seNext");
    cbNextKM = MakeUnitBox(this, "cbNextKM");
    seMinExtents = MakeSpin(this, "seMinExtents");
    seMaxExtents = MakeSpin(this, "seMaxExtents");
    sePctIncrease = MakeSpin(this, "sePctIncrease");
    seFreeLists = MakeSpin(this, "seFreeLists");
    seFreelistsGroup = MakeSpin(this, "seFreelistsGroup");
    cbBufferPool = new QComboBox(this);
    cbBufferPool->setObjectName(QStringLiteral("cbBufferPool"));
    // With bufferPoolEmpty the first item is blank, so index 0, which clear() picks, means no
    // buffer pool; otherwise index 0 is DEFAULT.
    if (bufferPoolEmpty) cbBufferPool->addItem(QString());
    cbBufferPool->addItems(
        {QStringLiteral("DEFAULT"), QStringLiteral("KEEP"), QStringLiteral("RECYCLE")});
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("INITIAL"), MakeRow(this, {seInitial, cbInitialKM}));
    form->addRow(QStringLiteral("NEXT"), MakeRow(this, {seNext, cbNextKM}));
    form->addRow(QStringLiteral("MINEXTENTS"), seMinExtents);
    form->addRow(QStringLiteral("MAXEXTENTS"), seMaxExtents);
    form->addRow(QStringLiteral("PCTINCREASE"), sePctIncrease);
    form->addRow(QStringLiteral("FREELISTS"), seFreeLists);
    form->addRow(QStringLiteral("FREELIST GROUPS"), seFreelistsGroup);
    form->addRow(QStringLiteral("BUFFER POOL"), cbBufferPool);
}

TStorageChoice TStorageClausePanel::choice() const {
    TStorageChoice c;
    c.Initial = seInitial->value();
    c.InitialUnit = cbInitialKM->currentText();
    c.Next = seNext->value();
    c.NextUnit = cbNextKM->currentText();
    c.MinExtents = seMinExtents->value();
    c.MaxExtents = seMaxExtents->value();
    c.PctIncrease = sePctIncrease->value();
    c.FreeLists = seFreeLists->value();
    c.FreeListGroups = seFreelistsGroup->value();
    c.BufferPool = cbBufferPool->currentText();
    return c;
}

void TStorageClausePanel::clear() {
    for (QSpinBox* s : {seInitial, seNext, seMinExtents, seMaxExtents, sePctIncrease, seFreeLists,
                        seFreelistsGroup})
        s->setValue(0);
    // Index 0 is the unit that setFromDictionary also picks for its converted kilobyte values.
    cbInitialKM->setCurrentIndex(0);
    cbNextKM->setCurrentIndex(0);
    cbBufferPool->setCurrentIndex(0);
}

bool TStorageClausePanel::setFromDictionary(const TStorageClause& st) {
    qint64 initial = 0, next = 0;
    // Every field is parsed before any widget changes, so a failed load leaves the panel as it
    // was.
    if (!BytesToKilobytes(st.Initial, initial) || !BytesToKilobytes(st.Next, next)) return false;
    const QString counts[] = {st.MinExtents, st.MaxExtents, st.PctIncrease, st.FreeLists,
                              st.FreeListGroups};
    int values[5] = {};
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        const qint64 v = counts[i].trimmed().toLongLong(&ok);
        // Any count that is not an integer, an empty string included, fails the whole load.
        if (!ok) return false;
        // Counts are kept within 0..99999999, which fits in int: -5 becomes 0.
        values[i] = int(std::clamp<qint64>(v, 0, 99999999));
    }
    // For example, an Initial of "65536" bytes becomes 64 in the box, with the unit at index 0.
    seInitial->setValue(int(qMin<qint64>(initial, 99999999)));
    cbInitialKM->setCurrentIndex(0);
    seNext->setValue(int(qMin<qint64>(next, 99999999)));
    cbNextKM->setCurrentIndex(0);
    QSpinBox* boxes[] = {seMinExtents, seMaxExtents, sePctIncrease, seFreeLists, seFreelistsGroup};
    for (int i = 0; i < 5; ++i)
        boxes[i]->setValue(values[i]);
    const int pool = cbBufferPool->findText(st.BufferPool.trimmed());
    // Pool text not found among the items leaves the current choice unchanged.
    if (pool >= 0) cbBufferPool->setCurrentIndex(pool);
    return true;
}
