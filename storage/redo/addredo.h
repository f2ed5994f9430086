// The add-redo dialog: a new member's file name, and for a new group its size and number.
#pragma once

#include "storage/redo/redosql.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

class TAddRedo : public QDialog {
    Q_OBJECT
public:
    explicit TAddRedo(bool newGroup, QWidget* parent = nullptr);

    QLineEdit* ledRedoFileName;
    QToolButton* SpeedButton1;
    QLabel* laSize;
    QSpinBox* seSize;
    QComboBox* cbSizeKM;
    QCheckBox* cbReuse;
    QLineEdit* ledGroup;
    QPushButton* spbnDataOK;
    QPushButton* spbnDataCancel;

    TRedoResult redoResult() const { return result_; }

    // Tests answer the dialog here instead of a modal loop; null runs it modally.
    static std::function<void(TAddRedo&)>& showHook();
    // Runs the dialog with the group filled in; true with the result on OK.
    static bool Run(QWidget* parent, bool newGroup, const QString& group, TRedoResult& out);

private:
    void okClicked();
    void browseClicked();
    TRedoResult result_;
};
