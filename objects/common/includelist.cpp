/*
 * TIncludeList holds a two-column QTreeWidget, with an INCLUDE flag and a name, and up and down
 * buttons in a grid. setNames fills the rows all marked "NO". A double-click toggles a row through
 * ToggleYesNo. The arrows move the current row by one. included() reads back the names marked
 * "YES" in their present row order, so the order the user sets is the order returned.
 */
#include "objects/common/includelist.h"

#include "core/helpers.h"
#include "core/images.h"

#include <QGridLayout>
#include <QToolButton>
#include <QTreeWidget>

TIncludeList::TIncludeList(const char* listName, const QString& caption, const char* upName,
                           const char* downName, QWidget* parent)
    : QWidget(parent) {
    list = new QTreeWidget(this);
    list->setObjectName(QLatin1String(listName));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("INCLUDE"), caption});
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    tbUp = new QToolButton(this);
    tbUp->setObjectName(QLatin1String(upName));
    tbUp->setArrowType(Qt::UpArrow);
    tbUp->setToolTip(QStringLiteral("Move column up"));
    tbDown = new QToolButton(this);
    tbDown->setObjectName(QLatin1String(downName));
    tbDown->setArrowType(Qt::DownArrow);
    tbDown->setToolTip(QStringLiteral("Move columns down"));
    auto* l = new QGridLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // The list spans three grid rows; row 2's stretch keeps both buttons at the top beside it.
    l->addWidget(list, 0, 0, 3, 1);
    l->addWidget(tbUp, 0, 1);
    l->addWidget(tbDown, 1, 1);
    l->setRowStretch(2, 1);
    // Double-click toggles the current row rather than the clicked item passed by the signal; a
    // double-click normally makes that item current first.
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { toggleSelected(); });
    connect(tbUp, &QToolButton::clicked, this, [this] { moveSelected(-1); });
    connect(tbDown, &QToolButton::clicked, this, [this] { moveSelected(1); });
}

void TIncludeList::setNames(const QStringList& names) {
    list->clear();
    for (const QString& n : names) {
        auto* item = new QTreeWidgetItem(list, QStringList{QStringLiteral("NO"), n});
        SetItemImage(item, 7);
    }
}

void TIncludeList::clear() {
    list->clear();
}

QStringList TIncludeList::included() const {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == QLatin1String("YES"))
            out << list->topLevelItem(i)->text(1);
    return out;
}

void TIncludeList::toggleSelected() {
    ToggleYesNo(list);
}

void TIncludeList::moveSelected(int step) {
    QTreeWidgetItem* item = list->currentItem();
    if (!item) return;
    const int row = list->indexOfTopLevelItem(item);
    const int to = row + step;
    // The row moves only within the list: with 4 rows, moving row 0 up gives -1 and moving row 3
    // down gives 4, and nothing happens.
    if (to < 0 || to >= list->topLevelItemCount()) return;
    list->takeTopLevelItem(row);
    list->insertTopLevelItem(to, item);
    // Making the moved item current again keeps the selection on it, so repeated clicks keep
    // moving the same row.
    list->setCurrentItem(item);
}

bool TIncludeList::select(const QString& name) {
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(1) == name) {
            list->setCurrentItem(list->topLevelItem(i));
            return true;
        }
    return false;
}
