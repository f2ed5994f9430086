// The storage window in tablespaces mode: the list of tablespaces, the information page with the
// space chart, dropping, the alter page (status options and the tablespace's files) and the
// create page.
#pragma once

#include "storage/tablespaces/tablespacesql.h"
#include "workspace/baseform.h"

class QChartView;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TDDLFrame;
class TOutputLog;
class TRadioGroup;
class TStorageClausePanel;


// One bar pair of the chart: the file, its used and its whole size in megabytes.
struct TChartBar {
    QString FileName;
    double Used = 0;
    double Size = 0;
};

class TStorageForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TStorageForm(TOrabase* database, QWidget* parent = nullptr);

    QTabWidget* pcStorage;
    QWidget* tsTabspaceInfo;
    QTreeWidget* lvTablespaces;
    QTabWidget* pcTablespace;
    TOutputLog* reStorageErrors;

    // information page
    QWidget* tsTabspaceInformation;
    QLineEdit* ledTabspaceName;
    QLineEdit* ledIncludeBackup;
    QLineEdit* ledTablespaceContent;
    QLineEdit* ledExtentManagement;
    QLineEdit* ledTablespacelogging;
    QLineEdit* ledTablespaceStatus;
    QLabel* laUsed;
    QLabel* laAll;
    QFrame* Shape1;
    QFrame* Shape2;
    QChartView* DBChart;
    QCheckBox* cbShowTables;
    QTreeWidget* lvCurrentTables;
    QCheckBox* cbShowIndexes;
    QTreeWidget* lvCurrentIndexes;
    QCheckBox* cbIncludeContents;
    QCheckBox* cbCascadeConstr;
    QPushButton* spbnDropTablespace;

    // alter page
    QWidget* tsAlterTablespace;
    TRadioGroup* rgOnline;
    QPushButton* spbnChangeStatus;
    TRadioGroup* rgReadWrite;
    QPushButton* spbnReadWrite;
    TRadioGroup* rgAlterPerma;
    QPushButton* spbnPermanent;
    TRadioGroup* rgLogging;
    QPushButton* spbnAlterLogging;
    QPushButton* spbnCoalesce;
    QLabel* ledCurTablespace;
    QTreeWidget* lvAddFile;
    TRadioGroup* rgAddfile;
    QPushButton* spbnAddFile;
    QSpinBox* seNewSize;
    QComboBox* cbSizeKM;
    QPushButton* spbnResize;

    // create page
    QWidget* tsCreateTablespace;
    QLineEdit* ledTablespaceName;
    QTreeWidget* lvCrDatafiles;
    QToolButton* tbCrPlusfile;
    QToolButton* tbCrMinusfile;
    QToolButton* ToolButton1;
    QPushButton* spbnCreateTablespace;
    QPushButton* spbnShowTablespaceSQL;
    QTabWidget* pcCrTablespace;
    QWidget* tsCrTablespaceGeneral;
    TRadioGroup* rgTablespaceKind;
    QCheckBox* cbOverrideStorage;
    QCheckBox* cbOverrideExtent;
    QSpinBox* seMinimumExtent;
    QComboBox* cbMinExKM;
    QSpinBox* seBlockSize;
    TRadioGroup* rgTablespaceLogging;
    QCheckBox* cbForceLogging;
    TRadioGroup* rgPermanent;
    QWidget* tsTablespaceStorage;
    TStorageClausePanel* StoragePanel;
    TRadioGroup* rgCompress;
    QWidget* tsExtentManag;
    TRadioGroup* rgExtentManag;
    QWidget* LocalPan;
    TRadioGroup* rgLocal;
    QSpinBox* seUniformSize;
    QComboBox* cbUniKM;
    QWidget* tsTablespaceSQL;
    TDDLFrame* TablespaceDDL;

    // The selected tablespace; empty when none.
    QString selectedTablespace() const;
    // Fills the list from the cache (LoadTablespaces first when reload is set).
    void fillTablespaces(bool reload);
    // The information page for the tablespace (empty clears it).
    void showInformation(const QString& name);
    // The file part of the alter page for the tablespace.
    void showFiles(const QString& name);
    // The bars the chart shows now.
    QList<TChartBar> chartBars() const { return bars_; }
    // The create page's choices as the composer takes them.
    TCreateTablespace createChoices() const;

private:
    QWidget* buildInformationPage();
    QWidget* buildAlterPage();
    QWidget* buildCreatePage();
    QWidget* buildCreateGeneral();
    QWidget* buildCreateStorage();
    QWidget* buildCreateExtent();
    void selectionChanged();
    void drawChart(const QList<TFileSpace>& files);
    void showTablesClicked();
    void showIndexesClicked();
    void dropClicked();
    void alterClicked(int group);
    void coalesceClicked();
    void addFileClicked();
    void resizeClicked();
    void addCreateFile();
    void editCreateFile();
    void writeFileRow(QTreeWidgetItem* item, const TDataFileInfo& info);
    TDataFileInfo fileOfRow(const QTreeWidgetItem* item) const;
    QString composeCreate();
    void showSqlClicked();
    void createClicked();
    void updateCreatePages();
    bool requireTablespace();

    QList<TChartBar> bars_;
};

// Registers the window for the Tablespaces node.
void RegisterTablespaceWindows();
