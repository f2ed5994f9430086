// The small shared image list of tree and list rows. A row keeps its image index in
// ImageIndexRole; the icon shown is SharedImages::icon(index).
#pragma once

#include <QIcon>
#include <Qt>

class QTreeWidgetItem;

namespace SharedImages {
inline constexpr int ImageIndexRole = Qt::UserRole + 77;
inline constexpr int Count = 100;
// A generated picture per index (0 .. Count-1); an empty icon outside that range.
QIcon icon(int index);
} // namespace SharedImages

// Sets the item's image index (kept in ImageIndexRole) and icon in the column.
void SetItemImage(QTreeWidgetItem* item, int index, int column = 0);
// The image index kept in the item, -1 when none.
int ItemImage(const QTreeWidgetItem* item, int column = 0);
