/*
 * TRadioGroup makes one QRadioButton per item in a QButtonGroup. Each button's id is its position,
 * so itemIndex, setItemIndex and itemChanged all speak in positions.
 */
#include "objects/common/radiogroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString& name, const QString& title, const QStringList& items,
                         int initial, QWidget* parent)
    : QGroupBox(title, parent), group_(new QButtonGroup(this)), items_(items) {
    setObjectName(name);
    auto* l = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        // The id is the item's position, which checkedId and button(index) use.
        group_->addButton(b, i);
        l->addWidget(b);
    }
    // The initial choice is set before the signal is connected, so it emits no itemChanged. An
    // out-of-range index checks nothing, and itemIndex then returns -1.
    setItemIndex(initial);
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // idToggled fires for both the button turned off and the one turned on; only the one
        // turned on is reported.
        if (on) emit itemChanged(id);
    });
}

int TRadioGroup::itemIndex() const {
    return group_->checkedId();
}

void TRadioGroup::setItemIndex(int index) {
    if (QAbstractButton* b = group_->button(index)) b->setChecked(true);
}
