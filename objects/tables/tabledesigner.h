// The table designer: owner and name of a new table, its columns, its storage, and creating it
// at once or through the shown SQL.
#pragma once

#include "objects/tables/tablesql.h"
#include "workspace/baseform.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;
class TDDLFrame;
class TOutputLog;
class TOwnerCombo;
class TRadioGroup;
class TStorageClausePanel;
class TTableFrameF;
class TTablespacePicker;
class TPartitionsF;

class TTableDesigner : public TBaseForm {
    Q_OBJECT
public:
    // owner: the schema selected in the tree, or empty for the session's own.
    TTableDesigner(TOrabase* database, const QString& owner, QWidget* parent = nullptr);

    TOwnerCombo* cbOwner;
    QLineEdit* edTableName;
    QTabWidget* PageTable;
    QWidget* tsCreateTable;
    TTableFrameF* TabFrame;
    QPushButton* spbnCreateTable;
    QPushButton* spbnShowSQL;
    QWidget* tsStorage;
    QSpinBox* sePctFree;
    QSpinBox* sePctUsed;
    QSpinBox* seInitrans;
    QSpinBox* seMaxTrans;
    TStorageClausePanel* StoragePanel;
    TTablespacePicker* TablespacePicker;
    TRadioGroup* rgLogging;
    QWidget* tsCreatePartitions;
    TPartitionsF* CrPartFrame;
    QWidget* tsSQLDDL;
    TDDLFrame* CrTabDDL;
    QPushButton* spbnCreateTableSQL;
    TOutputLog* reTabErrors;

    // The storage page from the owner's defaults; false (page left as it was) when they cannot
    // be read.
    bool FillStorage(const QString& owner);
    void DoCreateTable(bool show);
    // The storage page's values as the composer takes them.
    TTableStorage storageChoice() const;

    // The partition page's add: the partition is planned, or the red message written.
    void PlanPartition();
    void DropPlannedPartition();

private:
    void ownerChanged(const QString& text);
    void createClicked();
    void ClearAfterCreate();
    void afterCreate(const QString& owner, const QString& table, bool openWindow);
    void setStorageVisible(bool on);
};
