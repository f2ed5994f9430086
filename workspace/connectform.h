// The connect dialog, used both to register a database and to connect to one.
#pragma once

#include "core/orabase.h"

#include <QComboBox>
#include <QDialog>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// An editable combo box that tells before its list drops down, so the list can be filled first.
class TDropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
signals:
    void dropDown();
};

class TConnectF : public QDialog {
    Q_OBJECT
public:
    explicit TConnectF(QWidget* parent = nullptr);

    QLineEdit* leUserName;
    QLineEdit* lePassword;
    QLineEdit* leBase;
    QComboBox* cbHome;
    QGroupBox* rgConnect;
    QButtonGroup* rgConnectButtons; // ids 0 Normal, 1 SysDBA, 2 SysOper
    QCheckBox* cbChangeDefault;
    QLabel* lCharset;
    TDropDownComboBox* cbCharset;
    QLineEdit* ledDateFormat;
    QLineEdit* ledDateLang;
    QPushButton* sbtOkay;
    QPushButton* sbtCancel;

    // The radio group's item index, -1 when nothing is selected.
    int connectIndex() const;
    void setConnectIndex(int index);
    // Normal, SysDBA, SysOper by the radio group; Normal when nothing is selected.
    TConnectMode connectMode() const;

    // Fills the character-set list from the database when user and database are both given.
    void cbCharsetDropDown();
    void cbChangeDefaultClick();

    // Called with every dialog RunConnectDialog is about to show, once it runs modally; tests use
    // it to type into the dialog and close it.
    static void setShowHook(std::function<void(TConnectF&)> hook);
    static const std::function<void(TConnectF&)>& showHook();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
};

// Runs the dialog: for registering (name empty, the database typed by the user) or for connecting
// to the named database. ok is false when the user cancelled.
TConnectResult RunConnectDialog(bool registerMode, const QString& name, QWidget* parent = nullptr);
