// The splash window shown while the main window starts: it closes and frees itself one second
// after it appears.
#pragma once

#include <QWidget>

class QLabel;

class TLogoForm : public QWidget {
    Q_OBJECT
public:
    explicit TLogoForm(QWidget* parent = nullptr);
    QLabel* imLogo;
    QLabel* lInfo; // empty, over the picture
};
