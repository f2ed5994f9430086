// The data-file dialog shared by the create page and the file part of the alter page: name,
// size, reuse and autoextension of one data or temp file.
#pragma once

#include "storage/tablespaces/tablespacesql.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

class TAddDataFileForm : public QDialog {
    Q_OBJECT
public:
    explicit TAddDataFileForm(QWidget* parent = nullptr);

    QLineEdit* ledDataFileName;
    QToolButton* SpeedButton1;
    QSpinBox* seSize;
    QComboBox* cbSizeKM;
    QCheckBox* cbReuse;
    QRadioButton* rbAutoextendOff;
    QRadioButton* rbAutoextendOn;
    QCheckBox* cbNext;
    QSpinBox* seNext;
    QComboBox* cbDatNext;
    QCheckBox* cbMaxsize;
    QSpinBox* seMaxsize;
    QComboBox* cbDatMaxsize;
    QPushButton* spbnDataOK;
    QPushButton* spbnDataCancel;

    // The dialog filled from a row of the create page's list.
    void load(const TDataFileInfo& info);
    // What OK gave; valid after the dialog was accepted.
    TDataFileInfo info() const { return info_; }

    // Tests answer the dialog here instead of a modal loop: the hook gets the dialog, changes
    // it and clicks a button. Null runs the dialog modally.
    static std::function<void(TAddDataFileForm&)>& showHook();
    // Runs the dialog (or the hook); true with the result on OK.
    static bool Run(QWidget* parent, TDataFileInfo& info, const TDataFileInfo* initial = nullptr);

private:
    void okClicked();
    void updateEnabled();
    TDataFileInfo info_;
};
