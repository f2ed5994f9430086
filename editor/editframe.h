// The SQL editor frame: a statement editor, a result grid and the controls that run the
// editor's text against the current database on a worker thread, with scripts, transactions and
// the query history. Hosted by the SQL editor window and, later, by the table and view windows.
#pragma once

#include "core/orabase.h"
#include "orv/access/query.h"
#include "orv/access/script.h"
#include "orv/access/session.h"
#include "orv/access/table.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTableView;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QsciLexerSQL;
class QsciScintilla;
class TOutputLog;
class TQueryModel;
class TTableModel;
class TTextTools;
class TQueryThread;

class TEditFrameF : public QWidget {
    Q_OBJECT
public:
    explicit TEditFrameF(QWidget* parent = nullptr);
    // Interrupts a running statement and waits for its worker before anything is freed; an open
    // transaction of the editor session is committed.
    ~TEditFrameF() override;

    // ---- controls ----
    QTabWidget* PageControl1;
    QWidget* tsQueryPan;
    QWidget* tsResultPan;
    QSplitter* Splitter2;
    QWidget* QueryPan;
    QTabWidget* pcScriptRuler;
    QWidget* tsSQLText;
    QsciScintilla* reQuerySQL;
    QsciLexerSQL* SQLLexer;
    QWidget* CancelPan;
    QPushButton* buCancel1;
    QWidget* tsScriptLog;
    QPlainTextEdit* meScriptLog;
    QSplitter* HistorySplitter;
    QWidget* HistoryPad;
    QTreeWidget* lvHistory;
    QPushButton* spbnClearHistory;
    QWidget* GridPanel;
    QTabWidget* DataPage;
    QWidget* tsDataView;
    QTableView* DataGrid;
    QPushButton* spbnExport;
    QPushButton* buCancel2;
    QCheckBox* cbViewAsQuery;
    QWidget* tsPlanView;
    QTreeWidget* lvPlanStatement;
    QPushButton* spbnClearPlan;
    QTreeWidget* tvPlan;
    QWidget* tsLogMiner;
    QWidget* tsBlobMemo;
    QWidget* DBNavigator;
    TOutputLog* reErrors;
    QStatusBar* StatusBar;
    QToolBar* ToolBar1;
    QCheckBox* cbAsscript;
    QCheckBox* cbFetchOnly;
    QSpinBox* seFetchRows;
    QLineEdit* edPlanTable;
    QToolButton* tbRunQuery;
    QToolButton* tbRunStatement; // the statement at the caret (Ctrl+Enter)
    QToolButton* tbPlan;
    QToolButton* tbDefaultQuery;
    QToolButton* btCommit;
    QToolButton* btRollback;
    QToolButton* ToolButton3; // show or hide the history
    QToolButton* btManualHistory;
    // Open (ToolButton5), save (ToolButton6), find (btFind), replace (ToolButton9), go to (btGoto).
    TTextTools* TextTools = nullptr;
    QTimer* QueryTimer;
    TQueryModel* ResultModel;
    TTableModel* TableModel;
    // The table dataset of table-data mode.
    orv::access::EditableTable* OraTable() const { return oraTable_.get(); }
    // The session OraTable reads and posts on.
    TOrabase* tableDatabase() const { return ownDatabase(); }

    // ---- state ----
    QString FOwnerName;
    QString FObjectName;
    bool FUseSharedSession = false;
    bool FCancelRequested = false;
    int FBlobFieldIndex = -1;
    const QStringList& FScriptErrors() const { return scriptErrors_; }
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // The current query; a fetch of further rows still running is waited for first.
    orv::access::Query* FQuery() const;
    orv::access::Session* FEditorSession() const { return editorSession_.get(); }
    // A statement of this frame is running on its worker.
    bool isRunning() const;

    // The session scripts run on (the database's own); when none is given or it has gone, the
    // database current at the run.
    void setScriptDatabase(TOrabase* database) { scriptDatabase_ = database; }
    // The table window hosts the frame: the layout stays as that window sets it.
    void setTableHost(bool on) { tableHost_ = on; }

    // ---- commands ----
    void tbRunQueryClick();
    // Runs only the statement the caret is in, as the script runner splits the text.
    void RunStatementAtCaret();
    void tbDefaultQueryClick();
    void buCancel1Click();
    void cbFetchOnlyClick();
    void seFetchRowsChange();
    void cbAsscriptClick();
    void btCommitClick();
    void btRollbackClick();
    // True when the row may be deleted (asks when the settings say so).
    bool BeforeDelete();
    // Table-data mode (the table's rows, edited through the navigator) or query mode.
    void ChangeView(bool showAsQuery, const QString& owner, const QString& name);
    void cbViewAsQueryClick();
    // The navigator's editing buttons are offered only without explicit transactions.
    void SetNavigatorButtons();
    QToolButton* navigatorButton(const QString& name) const;
    void navigatorClick(const QString& name);

    void UsualRun(bool isSelect, orv::access::Query* query);
    void Comon(bool isSelect, orv::access::Query* query, bool withClock = true);
    void UsualrunScript(bool isSelect);
    void ArrangeResults(bool hideGrid);
    void ShowCancel(bool on);
    // The main window's editor buttons act on the frame that bound them last.
    void BindMainToolbar(bool active);
    // The tool bar whose actions ("ebRun", "ebCommit" ...) mirror the active frame's commands;
    // while none is set the frame shows its own command buttons.
    static void setMainToolbar(QToolBar* toolbar);
    static QToolBar* mainToolbar();
    static TEditFrameF* boundFrame();

    // Font, highlighting and the transaction buttons from the application settings.
    void ApplySettings();

    // ---- history ----
    void LoadHistory();
    void AddToHistory();
    void SaveHistory();
    void SelectInHistory();
    void ToolButton3Click();
    void btManualHistoryClick();
    void spbnClearHistoryClick();
    void deleteSelectedHistory();

    // ---- explain plan ----
    void ToolButton4Click();
    // Asks for the statement's name; false when the user cancelled or the plan failed.
    bool PreparePlan();
    bool DoPlan(const QString& name, const QString& statement);
    // The plan of one statement id as a tree in tvPlan.
    void ShowPlanTree(const QString& id);
    void lvPlanStatementClick();
    void deleteSelectedPlan();
    void spbnClearPlanClick();

signals:
    // The outcome of a run (or a fetch-mode re-run) has been shown and Run is available again.
    void runFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Commit or roll back the editor session after the question; the outcome goes to the log.
    void endTransaction(bool commit);
    void buildUi();
    // Runs a text of the editor that starts at character `base` of its whole text.
    void runText(const QString& text, int base, bool script);
    bool PrepareSession();
    bool closeEditorSession();
    void QueryTimerTimer();
    void StoppingTimer();
    void threadSucceeded(const QString& message, bool opened);
    void threadFailed(const QString& message, int offset);
    void threadFinished();
    void selectErrorCharacter(int offset);
    void rowsFetched(int rows);
    void lvHistoryChange(QTreeWidgetItem* item);
    QTreeWidgetItem* addHistoryRow(const QString& text);
    orv::access::Script::ErrorAction OraScriptError(const orv::access::DatabaseError& error,
                                                    const QString& statement);
    void setCommandsEnabled();
    TOrabase* ownDatabase() const;
    bool openQueryView();
    void updateMainToolbar();
    void buildPlanPage();
    void fillPlanStatements();
    orv::access::Session* transactionSession() const;

    std::unique_ptr<orv::access::Session> editorSession_;
    std::unique_ptr<orv::access::Query> query_;
    std::unique_ptr<orv::access::EditableTable> oraTable_;
    bool tableView_ = false; // the grid shows OraTable
    QPointer<TQueryThread> thread_;
    QPointer<TOrabase> scriptDatabase_;
    QStringList scriptErrors_;
    QElapsedTimer startTick_;
    bool tableHost_ = false;
    bool gridShown_ = false;
    int tag_ = 0;
    // Where the running text starts within the editor's text (a statement run from the caret).
    int runBase_ = 0;
};

// Applies the application settings to every editor frame inside the window.
void ApplyEditorSettings(QWidget* window);
