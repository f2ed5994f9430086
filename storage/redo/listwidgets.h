// The list and read-only field the redo log and LogMiner windows are built from.
#pragma once

#include "core/helpers.h"

#include <QLineEdit>
#include <QTreeWidget>

// A one-selection report list with its column titles; Ctrl+F and F3 find in it.
inline QTreeWidget* RedoReportList(QWidget* parent, const char* name, const QStringList& columns) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setHeaderLabels(columns);
    l->setRootIsDecorated(false);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    InstallListFind(l);
    return l;
}

inline QLineEdit* RedoInfoField(QWidget* parent, const char* name, bool readOnly = true) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
}
