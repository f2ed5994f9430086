#include "objects/common/storageclausepanel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSpinBox>

#include <algorithm>

namespace {

QSpinBox* spin(QWidget* parent, const char* name) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, 99999999);
    return s;
}

QComboBox* units(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems({QStringLiteral("K"), QStringLiteral("M")});
    return c;
}

QWidget* withUnit(QWidget* parent, QSpinBox* s, QComboBox* u) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(s, 1);
    l->addWidget(u);
    return w;
}

} // namespace

bool BytesToKilobytes(const QString& bytes, qint64& kilobytes) {
    bool ok = false;
    const qint64 b = bytes.trimmed().toLongLong(&ok);
    if (!ok || b < 0) return false;
    kilobytes = (b + 1023) / 1024;
    return true;
}

TStorageClausePanel::TStorageClausePanel(bool bufferPoolEmpty, QWidget* parent)
    : QWidget(parent), bufferPoolEmpty_(bufferPoolEmpty) {
    setObjectName(QStringLiteral("StoragePanel"));
    seInitial = spin(this, "seInitial");
    cbInitialKM = units(this, "cbInitialKM");
    seNext = spin(this, "seNext");
    cbNextKM = units(this, "cbNextKM");
    seMinExtents = spin(this, "seMinExtents");
    seMaxExtents = spin(this, "seMaxExtents");
    sePctIncrease = spin(this, "sePctIncrease");
    seFreeLists = spin(this, "seFreeLists");
    seFreelistsGroup = spin(this, "seFreelistsGroup");
    cbBufferPool = new QComboBox(this);
    cbBufferPool->setObjectName(QStringLiteral("cbBufferPool"));
    if (bufferPoolEmpty) cbBufferPool->addItem(QString());
    cbBufferPool->addItems(
        {QStringLiteral("DEFAULT"), QStringLiteral("KEEP"), QStringLiteral("RECYCLE")});
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->addRow(QStringLiteral("INITIAL"), withUnit(this, seInitial, cbInitialKM));
    form->addRow(QStringLiteral("NEXT"), withUnit(this, seNext, cbNextKM));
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
    cbInitialKM->setCurrentIndex(0);
    cbNextKM->setCurrentIndex(0);
    cbBufferPool->setCurrentIndex(0);
}

bool TStorageClausePanel::setFromDictionary(const TStorageClause& st) {
    qint64 initial = 0, next = 0;
    if (!BytesToKilobytes(st.Initial, initial) || !BytesToKilobytes(st.Next, next)) return false;
    const QString counts[] = {st.MinExtents, st.MaxExtents, st.PctIncrease, st.FreeLists,
                              st.FreeListGroups};
    int values[5] = {};
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        const qint64 v = counts[i].trimmed().toLongLong(&ok);
        if (!ok) return false;
        values[i] = int(std::clamp<qint64>(v, 0, 99999999));
    }
    seInitial->setValue(int(qMin<qint64>(initial, 99999999)));
    cbInitialKM->setCurrentIndex(0);
    seNext->setValue(int(qMin<qint64>(next, 99999999)));
    cbNextKM->setCurrentIndex(0);
    QSpinBox* boxes[] = {seMinExtents, seMaxExtents, sePctIncrease, seFreeLists, seFreelistsGroup};
    for (int i = 0; i < 5; ++i)
        boxes[i]->setValue(values[i]);
    const int pool = cbBufferPool->findText(st.BufferPool.trimmed());
    if (pool >= 0) cbBufferPool->setCurrentIndex(pool);
    return true;
}
