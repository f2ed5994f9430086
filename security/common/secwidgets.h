// Small widget helpers the security windows share.
#pragma once

#include <QString>
#include <QStringList>

class QPushButton;
class QTreeWidget;
class QWidget;

// A flat list with the object name and column headers given.
QTreeWidget* SecList(QWidget* parent, const char* name, const QStringList& headers);
QPushButton* SecButton(QWidget* parent, const char* name, const QString& text);
// The first column of the current row, empty when none.
QString SelectedText(const QTreeWidget* list);
