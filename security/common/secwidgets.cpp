/*
 * Creates the security windows' lists and buttons with their object names set, and reads a list's
 * current first-column text.
 */
#include "security/common/secwidgets.h"

#include <QPushButton>
#include <QTreeWidget>

QTreeWidget* SecList(QWidget* parent, const char* name, const QStringList& headers) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setHeaderLabels(headers);
    l->setRootIsDecorated(false);
    return l;
}

QPushButton* SecButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// list must not be null. Only the current item is read, whatever else is selected.
QString SelectedText(const QTreeWidget* list) {
    const auto* i = list->currentItem();
    return i ? i->text(0) : QString();
}
