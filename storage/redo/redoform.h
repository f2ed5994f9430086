// The storage window in redo logs mode (groups and members: add, drop, switch) and in control
// files mode (the list and its backups to trace or to a file).
#pragma once

#include "workspace/baseform.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QWidget;
class TOutputLog;
class TRadioGroup;

class TRedoStorageForm : public TBaseForm {
    Q_OBJECT
public:
    enum class Mode { Redologs, Controlfiles };
    TRedoStorageForm(TOrabase* database, Mode mode, QWidget* parent = nullptr);

    QTabWidget* pcStorage;
    TOutputLog* reStorageErrors;

    QWidget* tsRedologs;
    QTreeWidget* lvRedogroups;
    QTreeWidget* lvRedologs;
    QPushButton* spbnAddLog;
    QCheckBox* cbNewGroup;
    QPushButton* spbnDropLog;
    QCheckBox* cbDropGroup;
    QPushButton* spbnSwitch;
    QGroupBox* gbRedo;
    QLineEdit* ledThread;
    QLineEdit* ledSequence;
    QLineEdit* ledRedoSize;
    QLineEdit* ledFileStatus;
    QLineEdit* ledGroupStatus;
    QLineEdit* ledFiletype;
    QLineEdit* ledArchived;
    QLineEdit* ledFirstChange;
    QLineEdit* ledFirsttime;

    QWidget* tsControlfiles;
    QTreeWidget* lvControlfiles;
    TRadioGroup* rgReset;
    QPushButton* spbnToTrace;
    QLineEdit* ledBackupToFile;
    QPushButton* spbnToFile;

    // Reloads the cache and the group list, then selects group (when still there).
    void refreshKeeping(const QString& group);
    QString selectedGroup() const;

private:
    QWidget* buildRedoPage();
    QWidget* buildControlPage();
    void fillGroups();
    void groupChanged();
    void memberChanged();
    void clearInfo();
    void addClicked();
    void dropClicked();
    void switchClicked();
    void toTraceClicked();
    void toFileClicked();
    void run(const QString& sql, const char* missing, bool debug = false);
};

void RegisterRedoWindows();
