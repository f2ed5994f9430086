// The index window: in manage mode the information, analyse and validate, the alter operations
// (allocate, deallocate, coalesce, rebuild, rename), drop, DDL and dependencies of one index; in
// create mode the page that composes CREATE INDEX, shows it and runs it.
#pragma once

#include "core/managers/indexes.h"
#include "objects/indexes/indexsql.h"
#include "workspace/baseform.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDDLFrame;
class TDependencyFrame;
class TOutputLog;

class TIndexForm : public TBaseForm {
    Q_OBJECT
public:
    // Create mode when create is set (owner: the schema to start with); otherwise the window
    // manages the index owner.name.
    TIndexForm(TOrabase* database, bool create, const QString& owner, const QString& name,
               QWidget* parent = nullptr);

    bool createMode() const { return create_; }
    const TOIndex& currentIndex() const { return FIndex; }

    QTabWidget* Pages;
    TOutputLog* reIndErrors;

    // ---- Index Information ----
    QWidget* tsIndexInfo;
    QLineEdit *ledIndexName, *ledIndexTable, *ledIndexUnique, *ledIndexTablespace, *ledIndexType,
        *ledIndexPctfree, *ledPcttreshold, *ledInitialExtent, *ledNextExtent, *ledMinExtent,
        *ledMaxExtent, *ledPctInc, *ledNumRows, *ledDistinctKeys, *ledLeafBlocks, *ledSampleSize,
        *ledLogging, *ledPartitioned, *ledStatus, *ledLastAnalyzed, *ledAVGData;
    QTreeWidget* lvIndColumns;
    QRadioButton *rbCompute, *rbEstimateRows, *rbEstimatePercent, *rbDelete;
    QSpinBox *seRows, *sePercent;
    QCheckBox* cbValidate;
    QPushButton* spbnAnalyzeIndex;
    QPushButton* spbnDropIndex;

    // ---- Alter Index ----
    QWidget* tsAlterIndex;
    QPushButton* spbnAlloc;
    QSpinBox* seAlloc;
    QCheckBox* cbInData;
    QTreeWidget* lvIndexAllocate;
    QPushButton* spbnDealloc;
    QCheckBox* cbKeep;
    QSpinBox* seDealloc;
    QComboBox* cbKM;
    QPushButton* spbnCoalesce;
    QButtonGroup* rgRebuild; // ids: RebuildChoice
    QTreeWidget* lvRebuildTablespace;
    QPushButton* spbnRebuildIndex;
    QLineEdit* edRename;
    QPushButton* SpeedButton1; // rename

    // ---- DDL and Dependencies ----
    QWidget* tsIndexDDL;
    TDDLFrame* IndexDDL;
    QWidget* tsDeps;
    TDependencyFrame* DepFr;

    // ---- Create Index ----
    QWidget* tsCreateIndex;
    QComboBox* cbOwner;
    QLineEdit* edIndexName;
    QTreeWidget* lvTables;
    QTreeWidget* clbColumns; // INCLUDE, COLUMN, TYPE, SORT
    QLineEdit* ledFunction;
    QPushButton* spbnApply;
    QRadioButton *rbAsc, *rbDesc;
    QToolButton* tbDown; // moves the selected row down
    QToolButton* tbUp;   // moves it up
    QButtonGroup* rgKindIndex; // IndexSql::IndexKind
    QButtonGroup* rgLogging;   // IndexSql::IndexLogging
    QButtonGroup* rgSort;      // IndexSql::IndexSort
    QCheckBox *cbCompute, *cbOnline, *cbTablespace, *cbCompress;
    QTreeWidget* lvTablespace;
    QSpinBox* seCompress;
    QPushButton* spbnCreateIndex;
    QPushButton* spbnShowIndexSQL;
    QWidget* tsShowSQL;
    TDDLFrame* CrIndexDDL;

    enum RebuildChoice { rbDefault, rbNologging, rbOnline, rbComputeStatistics, rbTablespace,
                         rbLogging };

    // ---- manage commands ----
    void Init();
    // Reloads the index cache, moves to the index of that name (none: the same) and shows it.
    void IndexRefresh(const QString& newName = QString());
    void spbnAnalyzeIndexClick();
    void spbnDropIndexClick();
    void spbnAllocClick();
    void cbInDataClick();
    void spbnDeallocClick();
    void spbnCoalesceClick();
    void rgRebuildClick();
    void spbnRebuildIndexClick();
    void SpeedButton1Click();
    void spbnIndexDDLClick();
    void ShowDependencies();

    // ---- create commands ----
    void lvTablesChange();
    void clbColumnsDblClick();
    void clbColumnsChange();
    void setSelectedSort(const QString& sort);
    void spbnApplyClick();
    void MoveSelected(int step);
    void cbTablespaceClick();
    void spbnCreateIndexClick() { DoCreateIndex(false); }
    void spbnShowIndexSQLClick() { DoCreateIndex(true); }
    void DoCreateIndex(bool show);
    // What the create page's controls say now.
    IndexSql::CreateChoices CreateChoices() const;

private:
    void buildInfoPage();
    void buildAlterPage();
    void buildCreatePage();
    void PagesChange(int index);

    bool create_;
    QString owner_, name_;
    TOIndex FIndex;
    int lastPage_ = -1;
};

// The factories of the index window for the indexes folder (create) and an index (manage).
void RegisterIndexWindows();
