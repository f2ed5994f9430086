// Small makers for the controls the object and storage windows build many of: named spin
// boxes, K/M unit boxes, named buttons and rows of controls.
#pragma once

#include <QString>
#include <initializer_list>

class QComboBox;
class QPushButton;
class QSpinBox;
class QWidget;

QSpinBox* MakeSpin(QWidget* parent, const char* name, int maximum = 99999999, int minimum = 0);
// Items K and M; current 0 for K, 1 for M.
QComboBox* MakeUnitBox(QWidget* parent, const char* name, int current = 0);
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text);
// The controls side by side, the first stretching.
QWidget* MakeRow(QWidget* parent, std::initializer_list<QWidget*> widgets);
