/*
 * Makers that create a control under the parent, set its object name and its common settings, and
 * hand it back.
 */
#include "objects/common/widgetmakers.h"

#include "core/helpers.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

QSpinBox* MakeSpin(QWidget* parent, const char* name, int maximum, int minimum) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    // The range runs from minimum to maximum, 0 to 99999999 by default.
    s->setRange(minimum, maximum);
    return s;
}

QComboBox* MakeUnitBox(QWidget* parent, const char* name, int current) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItems({QStringLiteral("K"), QStringLiteral("M")});
    c->setCurrentIndex(current);
    return c;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

QWidget* MakeRow(QWidget* parent, std::initializer_list<QWidget*> widgets) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    // With zero margins the row takes no more room than its controls.
    l->setContentsMargins(0, 0, 0, 0);
    bool first = true;
    for (QWidget* x : widgets) {
        // Only the first control gets stretch 1, so it takes the width the others leave.
        l->addWidget(x, first ? 1 : 0);
        first = false;
    }
    return w;
}

QTreeWidget* MakeReportList(QWidget* parent, const char* name, const QStringList& headers) {
    // Named sets the object name and returns the same pointer, so the setup goes on with it.
    auto* list = Named(new QTreeWidget(parent), name);
    list->setRootIsDecorated(false);
    list->setHeaderLabels(headers);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    InstallListFind(list);
    return list;
}
