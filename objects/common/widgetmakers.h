// Small makers for the controls the object and storage windows build many of: named spin
// boxes, K/M unit boxes, named buttons and rows of controls.
#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>

class QComboBox;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class QWidget;

QSpinBox* MakeSpin(QWidget* parent, const char* name, int maximum = 99999999, int minimum = 0);
// Items K and M; current 0 for K, 1 for M.
QComboBox* MakeUnitBox(QWidget* parent, const char* name, int current = 0);
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text);
// The controls side by side, the first stretching.
QWidget* MakeRow(QWidget* parent, std::initializer_list<QWidget*> widgets);
// Names the widget and hands it back.
template <typename W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}
// A report-style list (no tree lines, one row selected at a time) with those headers, answering
// Ctrl+F and F3.
QTreeWidget* MakeReportList(QWidget* parent, const char* name, const QStringList& headers);
