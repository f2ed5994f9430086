// The table window: one existing table page by page: its rows, its attributes and statistics
// (drop, truncate, analyse, comment), the ALTER TABLE operations, its columns, its DDL with the
// reorganise script, its constraints, triggers, indexes, partitions and dependencies.
#pragma once

#include "core/managers/tables.h"
#include "workspace/baseform.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class TConstraintsPage;
class TDDLFrame;
class TDependencyFrame;
class TEditFrameF;
class TOutputLog;
class TPartitionsF;
class TTableFrameF;

class TTableForm : public TBaseForm {
    Q_OBJECT
public:
    TTableForm(TOrabase* database, const QString& owner, const QString& table,
               QWidget* parent = nullptr);

    // The table the window shows now (its record from the table cache).
    const TOTable& currentTable() const { return FTable; }
    QString owner() const { return owner_; }
    QString tableName() const { return table_; }

    QTabWidget* PageTable;
    QWidget* TabErrPad;
    TOutputLog* reTabErrors;

    // ---- Data ----
    QWidget* tsData;
    TEditFrameF* TabDataFrame;

    // ---- Table Information ----
    QWidget* tsInfo;
    QLineEdit *ledTable, *ledTablespace, *ledPctfree, *ledPctused, *ledInitialExtent,
        *ledNextExtent, *ledMinExtent, *ledMaxExtent, *ledPctIncrease, *ledNumRows, *ledBlocks,
        *ledAvgSpace, *ledChainCnt, *ledAvgRowlength, *ledLogging, *ledCache, *ledPartitioned,
        *ledTemporary, *ledLastAnalyzed;
    QTreeWidget* lvPartitions; // the partitions of a partitioned table (PARTITIONS)
    QPushButton* spbnDropTable;
    QCheckBox* cbDropCascade;
    QPushButton* spbnTruncate;
    QCheckBox* cbReuseStorage;
    QRadioButton *rbCompute, *rbEstimateRows, *rbEstimatePercent, *rbDelete, *rbValidate;
    QSpinBox *seRows, *sePercent;
    QPushButton* spbnAnalyzeTable;
    QLineEdit* edComment;
    QPushButton* spbnTabComment;

    // ---- Alter Table ----
    QWidget* tsAlterTable;
    QPushButton* spbnAlloc;
    QSpinBox* seAlloc;
    QCheckBox* cbInData;
    QTreeWidget* lvTableAllocate;
    QPushButton* spbnDealloc;
    QCheckBox* cbKeep;
    QSpinBox* seDealloc;
    QComboBox* cbKM;
    QPushButton* spbnMove;
    QTreeWidget* lvMoveTablespace;
    QRadioButton *rbAlterLogging, *rbAlterNologging;
    QPushButton* spbnAlterLogging;
    QRadioButton *rbAlterCache, *rbAlterNocache;
    QPushButton* spbnAltercache;
    QLineEdit* edRename;
    QPushButton* spbnRename;

    // ---- Structure, DDL, Constraints, Triggers, Indexes, Partitions, Dependencies ----
    QWidget* tsStructure;
    TTableFrameF* StrucFrame;
    QWidget* tsTabDDL;
    TDDLFrame* TabDDL;
    QPushButton* spbnGetTableDDL;
    QPushButton* spbnReorgTable;
    QWidget* tsConstraints;
    TConstraintsPage* ConsPage;
    QWidget* tsTriggers;
    QTreeWidget* lvTriggers;
    QPushButton *btCreateTrigger, *btDropTrigger;
    QWidget* tsIndexes;
    QTreeWidget* lvIndexes;
    QPushButton *btCreateIndex, *btDropIndex;
    QWidget* tsPartitions;
    TPartitionsF* PartFrame;
    QWidget* tsDeps;
    TDependencyFrame* DepFr;

    void Init();
    // Reloads the table cache and shows the table (after a rename, the one of the new name).
    void RenewInfo(const QString& newName = QString());

    void spbnDropTableClick();
    void spbnTruncateClick();
    void spbnAnalyzeTableClick();
    void spbnTabCommentClick();
    void spbnAllocClick();
    void cbInDataClick();
    void spbnDeallocClick();
    void spbnMoveClick();
    void spbnAlterLoggingClick();
    void spbnAltercacheClick();
    void spbnRenameClick();
    void FillStructure();
    void StrucFrameAddModify();
    void ReallyDropColumn();
    void spbnGetTableDDLClick();
    void spbnReorgTableClick();
    void ListViewTriggers();
    void ListViewIndexes();
    void btDropTriggerClick();
    void btDropIndexClick();
    void FillPartitions();
    void lvPartitionsChange();
    void AddPartition();
    void DropPartition();

private:
    void buildDataPage();
    void buildInfoPage();
    void buildAlterPage();
    void buildStructurePage();
    void buildDdlPage();
    void buildObjectListPages();
    void PageTableChange(int index);
    void showInfoFields(const TOTable& t);
    void lvTriggersDblClick();
    void lvIndexesDblClick();
    // Runs the statement with the window's log; true when it went through.
    bool run(const QString& statement);

    QString owner_, table_;
    TOTable FTable;
    bool dataShown_ = false;
};

// The factories of the table window for tables, and of the designer for the tables folder.
void RegisterTableWindows();
