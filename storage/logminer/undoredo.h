// The undo/redo script generator: SQL_UNDO or SQL_REDO of a range of LogMiner rows (by SCN or
// by date, all users or one) written to a script file, which then opens as a script.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class TOrabase;
class TRadioGroup;

class TUndoRedo : public QDialog {
    Q_OBJECT
public:
    explicit TUndoRedo(TOrabase* database, QWidget* parent = nullptr);

    TRadioGroup* rgUndoRedo;
    QRadioButton* rbSCN;
    QRadioButton* rbDate;
    QLineEdit* edSCNStart;
    QLineEdit* edSCNend;
    QLineEdit* meDateStart;
    QLineEdit* meDateEnd;
    QLineEdit* edFilename;
    QComboBox* cbUser;
    QCheckBox* cbAddDate;
    QProgressBar* Gauge;
    QPushButton* btGenOK;
    QPushButton* btGenCancel;

    // Writes the script; false (the dialog stays open) when a parameter is missing or the query
    // or the file fails.
    bool Generate();
    // Where the finished script goes; the main window's "open as script" unless replaced.
    static std::function<void(const QString& file)>& scriptOpener();

private:
    TOrabase* database_;
    void rbSCNClick();
    void userDropDown();
};
