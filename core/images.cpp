#include "core/images.h"

#include <QColor>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidgetItem>

namespace SharedImages {

QIcon icon(int index) {
    if (index < 0 || index >= Count) return QIcon();
    static QHash<int, QIcon> made;
    auto it = made.find(index);
    if (it != made.end()) return *it;
    // A plain square in a colour of its own per index, with the index written on it.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    QColor c = QColor::fromHsv((index * 37) % 360, 140, 200);
    p.setBrush(c);
    p.setPen(c.darker(160));
    p.drawRoundedRect(1, 1, 13, 13, 3, 3);
    QFont f = p.font();
    f.setPixelSize(8);
    p.setFont(f);
    p.setPen(Qt::black);
    p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, QString::number(index));
    p.end();
    QIcon result(pm);
    made.insert(index, result);
    return result;
}

} // namespace SharedImages

void SetItemImage(QTreeWidgetItem* item, int index, int column) {
    if (!item) return;
    item->setData(column, SharedImages::ImageIndexRole, index);
    item->setIcon(column, SharedImages::icon(index));
}

int ItemImage(const QTreeWidgetItem* item, int column) {
    if (!item) return -1;
    QVariant v = item->data(column, SharedImages::ImageIndexRole);
    return v.isValid() ? v.toInt() : -1;
}
