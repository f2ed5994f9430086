// The LogMiner wizard: archived and online logs picked for an SCN or a date range, an optional
// dictionary file, LogMiner started in the database's session and an editor opened on
// V$LOGMNR_CONTENTS in that session.
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QWidget;
class TOrabase;
class TOutputLog;
class TEditorForm;

class TLogminerForm : public QDialog {
    Q_OBJECT
public:
    explicit TLogminerForm(TOrabase* database, QWidget* parent = nullptr);

    QTreeWidget* lvArchivelog;
    QTabWidget* pcExplore;
    QWidget* tsSCN;
    QTreeWidget* lvForExploreSCN;
    QLineEdit* edSCNStart;
    QLineEdit* edSCNend;
    QWidget* tsTime;
    QTreeWidget* lvForExploreDate;
    QLineEdit* meDateStart;
    QLineEdit* meDateEnd;
    QCheckBox* cbNeedDict;
    QLineEdit* ledDict;
    QPushButton* btSwitch;
    QToolButton* tbAdd;
    QToolButton* tbRemove;
    QPushButton* btRun;
    QPushButton* btCancel;
    TOutputLog* reLogminer;

    void FillArchivelogs();
    void AddRemoveArcLog(bool add, bool datePage);
    void RecheckEditors();
    bool StartLogMiner(QTreeWidget* list, bool byTime);
    void EndLogmnr();
    void LogMinerResult();
    // The editor LogMinerResult opened, if any.
    TEditorForm* resultEditor() const { return editor_; }

private:
    TOrabase* database_;
    TEditorForm* editor_ = nullptr;
    bool runBlock(const QString& block);
    void runClicked();
    void switchClicked();
};

// The Log Miner node and action open the wizard for their database.
void RegisterLogminerWindows();
