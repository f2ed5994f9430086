/*
 * A checkable tablespace list. Checking the box fills the list with the database's tablespaces of
 * the picker's kind, and unchecking empties it. A selection counts only while the box is checked.
 */
#include "objects/common/tablespacepicker.h"

#include "core/helpers.h"
#include "core/images.h"
#include "core/orabase.h"

#include <QCheckBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kTablespaceIcon = 74;
}

TTablespacePicker::TTablespacePicker(TOrabase* database, int kind, QWidget* parent)
    : QWidget(parent), database_(database), kind_(kind) {
    cbStorageTablespace = new QCheckBox(QStringLiteral("Tablespace"), this);
    cbStorageTablespace->setObjectName(QStringLiteral("cbStorageTablespace"));
    lvStorageTablespace = new QTreeWidget(this);
    lvStorageTablespace->setObjectName(QStringLiteral("lvStorageTablespace"));
    lvStorageTablespace->setHeaderLabels({QStringLiteral("TABLESPACE")});
    lvStorageTablespace->setRootIsDecorated(false);
    InstallListFind(lvStorageTablespace);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(cbStorageTablespace);
    l->addWidget(lvStorageTablespace, 1);
    // Each check fills the list again, so the names are read anew every time; without a database a
    // check leaves the list empty.
    connect(cbStorageTablespace, &QCheckBox::toggled, this, &TTablespacePicker::fill);
}

void TTablespacePicker::fill(bool checked) {
    if (!checked || !database_) {
        lvStorageTablespace->clear();
        return;
    }
    FillList(lvStorageTablespace, TablespaceNames(database_, kind_), kTablespaceIcon);
}

QString TTablespacePicker::selectedTablespace() const {
    if (!cbStorageTablespace->isChecked()) return QString();
    const QTreeWidgetItem* item = lvStorageTablespace->currentItem();
    // A current item that is not selected gives an empty name, so a list with no chosen row means
    // no tablespace.
    return item && item->isSelected() ? item->text(0) : QString();
}

void TTablespacePicker::reset() {
    cbStorageTablespace->setChecked(false);
    // The list is also cleared here, because setChecked emits no toggle when the box was already
    // unchecked.
    lvStorageTablespace->clear();
}
