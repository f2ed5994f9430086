/*
 * An SQL editor frame with a tool bar, a Scintilla editor with query history and a script error
 * log, a result grid, an error log and a status bar. The grid shows either a query's rows through
 * TQueryModel or an editable table through TTableModel. A run goes from runText through
 * PrepareSession, which makes a new editor session and query, to Comon, which starts a
 * TQueryThread. The thread's succeeded, failed and finished signals come back to the frame to
 * attach the rows, report errors and enable the commands again, while QueryTimer shows the elapsed
 * time and acts on a requested cancel. Scripts run at once on the database's session through
 * orv::access::Script. One frame at a time is bound to the application's main tool bar through the
 * file-level statics, and while a main tool bar exists the frame hides its own copies of those
 * commands.
 */
#include "editor/editframe.h"

#include "core/appsettings.h"
#include "core/databaselist.h"
#include "core/dialogs.h"
#include "core/images.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "core/settings/settingsstore.h"
#include "editor/completion.h"
#include "editor/gridlook.h"
#include "editor/gridtools.h"
#include "editor/history.h"
#include "editor/querythread.h"
#include "editor/resultmodel.h"
#include "editor/sqltext.h"
#include "editor/textframes.h"
#include "editor/texttools.h"
#include "orv/access/monitor.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

using orv::access::DatabaseError;
using orv::access::Query;
using orv::access::Session;
using orv::access::StatementMonitor;

namespace {

// The editor panel's minimum height. ArrangeResults also leaves the editor exactly this much room
// when the grid appears.
constexpr int kEditorMinHeight = 170;
// Passed to SetItemImage for every history row.
constexpr int kHistoryImage = 43;

// These statics are shared by every frame. As QPointers they become null when the tool bar or the
// bound frame is destroyed.
QPointer<QToolBar> theMainToolbar;
QPointer<TEditFrameF> theBoundFrame;
// The connections of the bound frame to the main tool bar's actions, kept so that unbinding cuts
// exactly these.
QList<QMetaObject::Connection> boundConnections;

QToolButton* commandButton(QWidget* parent, const QString& name, const QString& text,
                           const QString& hint, SharedImages::Action icon) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setIcon(SharedImages::action(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

QWidget* namedPage(const QString& name) {
    auto* w = new QWidget;
    w->setObjectName(name);
    return w;
}

// Null when there is no database list or no current database. Callers log kNoDatabase in that
// case.
TOrabase* currentDatabase() {
    DatabaseList* list = DatabaseList::instance();
    return list ? list->current() : nullptr;
}

const QString kNoDatabase = QStringLiteral("No database is connected");

} // namespace

TEditFrameF::TEditFrameF(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("EditFrame"));
    buildUi();
    // The flags are set after buildUi, and ShowCancel(false) hides the cancel panel until a run
    // starts.
    FUseSharedSession = false;
    FCancelRequested = false;
    ShowCancel(false);
    TOrabase* db = currentDatabase();
    // The plan table defaults to the current schema's PLAN_TABLE, or just ".PLAN_TABLE" when no
    // database is connected.
    edPlanTable->setText((db ? db->schema() : QString()) + QStringLiteral(".PLAN_TABLE"));
    // The Results tab stays hidden until ArrangeResults shows it.
    PageControl1->setTabVisible(PageControl1->indexOf(tsResultPan), false);
    ApplySettings();
    setCommandsEnabled();
    // The grid tools are owned by the frame and found again with TGridTools::of(this), for example
    // by the main tool bar's print action.
    new TGridTools(this);
}

TEditFrameF::~TEditFrameF() {
    // Unbinding first means the main tool bar's actions no longer reach a frame that is being
    // destroyed.
    if (theBoundFrame == this) BindMainToolbar(false);
    if (thread_) {
        // The thread's signals are cut off, and it is cancelled and waited for, before it is
        // deleted, because it works on query_.
        thread_->disconnect(this);
        thread_->cancel();
        thread_->wait();
        delete thread_.data();
    }
    // The models let go of the query and table before those objects are destroyed.
    ResultModel->detach();
    TableModel->detach();
    oraTable_.reset();
    query_.reset();
    // The session is closed last, after query_, which may run on it, is gone.
    closeEditorSession();
}

void TEditFrameF::buildUi() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);

    // Tool bar of the frame.
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    using SharedImages::Action;
    tbRunQuery = commandButton(ToolBar1, QStringLiteral("tbRunQuery"), QStringLiteral("Run"),
                               QStringLiteral("Run Query/Script (F9)"), Action::Run);
    tbRunStatement = commandButton(ToolBar1, QStringLiteral("tbRunStatement"),
                                   QStringLiteral("Run Statement"),
                                   QStringLiteral("Run the statement at the caret (Ctrl + Enter)"),
                                   Action::RunStatement);
    tbPlan = commandButton(ToolBar1, QStringLiteral("tbPlan"), QStringLiteral("Plan"),
                           QStringLiteral("Show Plan (Ctrl + E)"), Action::Plan);
    tbDefaultQuery =
        commandButton(ToolBar1, QStringLiteral("tbDefaultQuery"), QStringLiteral("Default"),
                      QStringLiteral("Default query text"), Action::DefaultText);
    btCommit = commandButton(ToolBar1, QStringLiteral("btCommit"), QStringLiteral("Commit"),
                             QStringLiteral("Commit"), Action::Commit);
    btRollback = commandButton(ToolBar1, QStringLiteral("btRollback"), QStringLiteral("Rollback"),
                               QStringLiteral("Rollback"), Action::Rollback);
    ToolButton3 = commandButton(ToolBar1, QStringLiteral("ToolButton3"), QStringLiteral("History"),
                                QStringLiteral("Show/Hide Query History (Ctrl + H)"),
                                Action::History);
    btManualHistory = commandButton(ToolBar1, QStringLiteral("btManualHistory"),
                                    QStringLiteral("Save in history"),
                                    QStringLiteral("Save current query in history  (Ctrl + Q)"),
                                    Action::SaveInHistory);
    // The buttons go onto the tool bar in this order. setCommandsEnabled hides most of them again
    // while a main tool bar exists.
    for (QToolButton* b : {tbRunQuery, tbRunStatement, tbPlan, tbDefaultQuery, btCommit,
                           btRollback, ToolButton3, btManualHistory})
        ToolBar1->addWidget(b);
    ToolBar1->addSeparator();
    cbAsscript = new QCheckBox(QStringLiteral("Run as script"), ToolBar1);
    cbAsscript->setObjectName(QStringLiteral("cbAsscript"));
    cbFetchOnly = new QCheckBox(QStringLiteral("Fast fetch only rows"), ToolBar1);
    cbFetchOnly->setObjectName(QStringLiteral("cbFetchOnly"));
    // Fast fetch is on by default, which reads seFetchRows rows at a time instead of every row.
    cbFetchOnly->setChecked(true);
    seFetchRows = new QSpinBox(ToolBar1);
    seFetchRows->setObjectName(QStringLiteral("seFetchRows"));
    seFetchRows->setRange(1, 99999999);
    seFetchRows->setValue(25);
    edPlanTable = new QLineEdit(ToolBar1);
    edPlanTable->setObjectName(QStringLiteral("edPlanTable"));
    ToolBar1->addWidget(cbAsscript);
    ToolBar1->addWidget(cbFetchOnly);
    ToolBar1->addWidget(seFetchRows);
    // The plan table edit stays on the tool bar but hidden. Its QAction is what is made invisible.
    ToolBar1->addWidget(edPlanTable)->setVisible(false);
    outer->addWidget(ToolBar1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tsQueryPan = namedPage(QStringLiteral("tsQueryPan"));
    tsResultPan = namedPage(QStringLiteral("tsResultPan"));
    PageControl1->addTab(tsQueryPan, QStringLiteral("Editor"));
    PageControl1->addTab(tsResultPan, QStringLiteral("Results"));
    auto* resultLayout = new QVBoxLayout(tsResultPan);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(PageControl1, 1);

    auto* queryLayout = new QVBoxLayout(tsQueryPan);
    queryLayout->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Vertical, tsQueryPan);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setChildrenCollapsible(false);
    queryLayout->addWidget(Splitter2);

    // Result area.
    GridPanel = namedPage(QStringLiteral("GridPanel"));
    auto* gridLayout = new QVBoxLayout(GridPanel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    DataPage = new QTabWidget(GridPanel);
    DataPage->setObjectName(QStringLiteral("DataPage"));
    tsDataView = namedPage(QStringLiteral("tsDataView"));
    tsPlanView = namedPage(QStringLiteral("tsPlanView"));
    tsLogMiner = namedPage(QStringLiteral("tsLogMiner"));
    tsBlobMemo = namedPage(QStringLiteral("tsBlobMemo"));
    DataPage->addTab(tsDataView, QStringLiteral("Data"));
    DataPage->addTab(tsPlanView, QStringLiteral("Plan"));
    DataPage->addTab(tsLogMiner, QStringLiteral("LogMiner Results"));
    DataPage->addTab(tsBlobMemo, QStringLiteral("Blob/Memo Viewer"));
    // The plan, LogMiner and Blob/Memo pages are hidden at first.
    for (QWidget* page : {tsPlanView, tsLogMiner, tsBlobMemo})
        DataPage->setTabVisible(DataPage->indexOf(page), false);
    auto* dataLayout = new QVBoxLayout(tsDataView);
    dataLayout->setContentsMargins(0, 0, 0, 0);
    DataGrid = new QTableView(tsDataView);
    DataGrid->setObjectName(QStringLiteral("DataGrid"));
    // ResultModel is shown first. ChangeView swaps TableModel into the grid for table-data mode.
    ResultModel = new TQueryModel(this);
    TableModel = new TTableModel(this);
    DataGrid->setModel(ResultModel);
    DataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid->verticalHeader()->setDefaultSectionSize(DataGrid->fontMetrics().height() + 6);
    InstallGridLook(DataGrid);
    dataLayout->addWidget(DataGrid, 1);
    auto* dataButtons = new QHBoxLayout;
    spbnExport = new QPushButton(QStringLiteral("Export grid data"), tsDataView);
    spbnExport->setObjectName(QStringLiteral("spbnExport"));
    spbnExport->setEnabled(false);
    buCancel2 = new QPushButton(QStringLiteral("Cancel"), tsDataView);
    buCancel2->setObjectName(QStringLiteral("buCancel2"));
    cbViewAsQuery = new QCheckBox(QStringLiteral("View as query"), tsDataView);
    cbViewAsQuery->setObjectName(QStringLiteral("cbViewAsQuery"));
    dataButtons->addWidget(spbnExport);
    dataButtons->addWidget(buCancel2);
    dataButtons->addWidget(cbViewAsQuery);
    dataButtons->addStretch(1);
    dataLayout->addLayout(dataButtons);
    gridLayout->addWidget(DataPage, 1);
    DBNavigator = namedPage(QStringLiteral("DBNavigator"));
    auto* navLayout = new QHBoxLayout(DBNavigator);
    navLayout->setContentsMargins(0, 0, 0, 0);
    // Each navigator button is named "nb" plus its caption. navigatorButton finds it by that name,
    // and a click passes the caption to navigatorClick.
    for (const char* name : {"First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Post",
                             "Cancel", "Refresh"}) {
        auto* b = new QToolButton(DBNavigator);
        b->setObjectName(QStringLiteral("nb") + QLatin1String(name));
        b->setText(QLatin1String(name));
        navLayout->addWidget(b);
        connect(b, &QToolButton::clicked, this,
                [this, n = QString::fromLatin1(name)] { navigatorClick(n); });
    }
    navLayout->addStretch(1);
    // The navigator is shown only in table-data mode.
    DBNavigator->hide();
    gridLayout->addWidget(DBNavigator);
    Splitter2->addWidget(GridPanel);

    // Editor area.
    QueryPan = namedPage(QStringLiteral("QueryPan"));
    QueryPan->setMinimumHeight(kEditorMinHeight);
    auto* queryPanLayout = new QVBoxLayout(QueryPan);
    queryPanLayout->setContentsMargins(0, 0, 0, 0);
    auto* editorLabel = new QLabel(QStringLiteral("SQL Editor"), QueryPan);
    queryPanLayout->addWidget(editorLabel);
    HistorySplitter = new QSplitter(Qt::Horizontal, QueryPan);
    HistorySplitter->setObjectName(QStringLiteral("HistorySplitter"));
    queryPanLayout->addWidget(HistorySplitter, 1);
    pcScriptRuler = new QTabWidget(HistorySplitter);
    pcScriptRuler->setObjectName(QStringLiteral("pcScriptRuler"));
    tsSQLText = namedPage(QStringLiteral("tsSQLText"));
    tsScriptLog = namedPage(QStringLiteral("tsScriptLog"));
    pcScriptRuler->addTab(tsSQLText, QStringLiteral("SQL "));
    pcScriptRuler->addTab(tsScriptLog, QStringLiteral("Script error log"));
    // The script error log tab is hidden until a script reports errors.
    pcScriptRuler->setTabVisible(1, false);
    auto* sqlLayout = new QVBoxLayout(tsSQLText);
    sqlLayout->setContentsMargins(0, 0, 0, 0);
    reQuerySQL = new QsciScintilla(tsSQLText);
    reQuerySQL->setObjectName(QStringLiteral("reQuerySQL"));
    reQuerySQL->setUtf8(true);
    reQuerySQL->setMarginLineNumbers(0, true);
    // The line-number margin is as wide as five digits.
    reQuerySQL->setMarginWidth(0, QStringLiteral("00000"));
    SQLLexer = new QsciLexerSQL(reQuerySQL);
    SQLLexer->setObjectName(QStringLiteral("SQLLexer"));
    sqlLayout->addWidget(reQuerySQL, 1);
    CancelPan = namedPage(QStringLiteral("CancelPan"));
    auto* cancelLayout = new QHBoxLayout(CancelPan);
    cancelLayout->setContentsMargins(0, 0, 0, 0);
    buCancel1 = new QPushButton(QStringLiteral("Cancel"), CancelPan);
    buCancel1->setObjectName(QStringLiteral("buCancel1"));
    cancelLayout->addStretch(1);
    cancelLayout->addWidget(buCancel1);
    cancelLayout->addStretch(1);
    sqlLayout->addWidget(CancelPan);
    auto* logLayout = new QVBoxLayout(tsScriptLog);
    logLayout->setContentsMargins(0, 0, 0, 0);
    meScriptLog = new QPlainTextEdit(tsScriptLog);
    meScriptLog->setObjectName(QStringLiteral("meScriptLog"));
    meScriptLog->setReadOnly(true);
    logLayout->addWidget(meScriptLog);
    HistoryPad = namedPage(QStringLiteral("HistoryPad"));
    auto* historyLayout = new QVBoxLayout(HistoryPad);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    lvHistory = new QTreeWidget(HistoryPad);
    lvHistory->setObjectName(QStringLiteral("lvHistory"));
    lvHistory->setHeaderLabels({QStringLiteral("QUERY HISTORY")});
    lvHistory->setRootIsDecorated(false);
    lvHistory->setSelectionMode(QAbstractItemView::ExtendedSelection);
    historyLayout->addWidget(lvHistory, 1);
    spbnClearHistory = new QPushButton(QStringLiteral("Clear History"), HistoryPad);
    spbnClearHistory->setObjectName(QStringLiteral("spbnClearHistory"));
    historyLayout->addWidget(spbnClearHistory);
    HistorySplitter->addWidget(pcScriptRuler);
    HistorySplitter->addWidget(HistoryPad);
    HistorySplitter->setStretchFactor(0, 3);
    HistoryPad->hide();
    Splitter2->addWidget(QueryPan);
    // The result area takes any extra height, and the editor panel keeps its own.
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);

    reErrors = new TOutputLog(this);
    reErrors->setObjectName(QStringLiteral("reErrors"));
    // The error log is at most four lines tall.
    reErrors->setMaximumHeight(reErrors->fontMetrics().height() * 4 + 12);
    outer->addWidget(reErrors);
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    outer->addWidget(StatusBar);

    QueryTimer = new QTimer(this);
    QueryTimer->setObjectName(QStringLiteral("QueryTimer"));
    // The timer ticks every 100 ms. Comon starts it, and QueryTimerTimer shows the elapsed time
    // and acts on a cancel request at each tick.
    QueryTimer->setInterval(100);

    // Wiring.
    connect(tbRunQuery, &QToolButton::clicked, this, &TEditFrameF::tbRunQueryClick);
    connect(tbDefaultQuery, &QToolButton::clicked, this, &TEditFrameF::tbDefaultQueryClick);
    connect(tbRunStatement, &QToolButton::clicked, this, &TEditFrameF::RunStatementAtCaret);
    connect(tbPlan, &QToolButton::clicked, this, &TEditFrameF::ToolButton4Click);
    connect(btCommit, &QToolButton::clicked, this, &TEditFrameF::btCommitClick);
    connect(btRollback, &QToolButton::clicked, this, &TEditFrameF::btRollbackClick);
    connect(ToolButton3, &QToolButton::clicked, this, &TEditFrameF::ToolButton3Click);
    connect(btManualHistory, &QToolButton::clicked, this, &TEditFrameF::btManualHistoryClick);
    connect(buCancel1, &QPushButton::clicked, this, &TEditFrameF::buCancel1Click);
    // Both cancel buttons share one slot, so either one asks the same question.
    connect(buCancel2, &QPushButton::clicked, this, &TEditFrameF::buCancel1Click);
    connect(cbFetchOnly, &QCheckBox::toggled, this, &TEditFrameF::cbFetchOnlyClick);
    connect(seFetchRows, &QSpinBox::valueChanged, this, &TEditFrameF::seFetchRowsChange);
    connect(cbAsscript, &QCheckBox::toggled, this, &TEditFrameF::cbAsscriptClick);
    connect(spbnClearHistory, &QPushButton::clicked, this, &TEditFrameF::spbnClearHistoryClick);
    // Moving to a history row loads its text into the editor.
    connect(lvHistory, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { lvHistoryChange(item); });
    connect(HistorySplitter, &QSplitter::splitterMoved, this,
            [this] { lvHistory->setColumnWidth(0, std::max(0, lvHistory->width() - 5)); });
    connect(QueryTimer, &QTimer::timeout, this, &TEditFrameF::QueryTimerTimer);
    connect(ResultModel, &TQueryModel::rowsFetched, this, &TEditFrameF::rowsFetched);
    // The model is told which rows are on screen. rowAt gives -1 when the viewport reaches past
    // the last row, and then the last row stands in. For example, with 10 rows that all fit, the
    // range is (0, 9).
    ResultModel->setVisibleRows([this] {
        const int first = DataGrid->rowAt(0);
        const int last = DataGrid->rowAt(DataGrid->viewport()->height() - 1);
        return qMakePair(first, last < 0 ? ResultModel->rowCount() - 1 : last);
    });
    connect(ResultModel, &TQueryModel::fetchFailed, this,
            [this](const QString& message) { WriteLog(message, reErrors, clRed); });
    connect(TableModel, &TTableModel::failed, this,
            [this](const QString& message) { WriteLog(message, reErrors, clRed); });
    connect(cbViewAsQuery, &QCheckBox::clicked, this, &TEditFrameF::cbViewAsQueryClick);

    // Open, save, find, replace, go to, the caret read-out, drops and completion.
    TextTools = new TTextTools(reQuerySQL, TTextFrameKind::Edit);
    // The text tools' buttons go onto the frame's own tool bar. setButtonsVisible hides them while
    // a main tool bar exists.
    TextTools->addButtons(ToolBar1);
    // The status bar may go before the editor while the frame is torn down.
    TextTools->setCaretSink([bar = QPointer<QStatusBar>(StatusBar)](const QString& text) {
        if (bar) bar->showMessage(text);
    });
    TextTools->styleLexer(SQLLexer);
    // F9, Ctrl+H and Ctrl+Q belong to the editor itself, whatever window holds the frame.
    reQuerySQL->installEventFilter(this);
    reQuerySQL->viewport()->installEventFilter(this);
    DataGrid->installEventFilter(this);
    lvHistory->installEventFilter(this);
    // Last: the frame's event filter expects the controls above.
    buildPlanPage();
}

orv::access::Query* TEditFrameF::FQuery() const {
    // A background fetch is waited out before the query is handed over, so no caller uses it while
    // the model is still reading rows.
    if (ResultModel->isFetching()) ResultModel->waitForFetch();
    return query_.get();
}

bool TEditFrameF::isRunning() const {
    // The frame counts as running exactly while thread_ is set, and threadFinished clears it.
    return !thread_.isNull();
}

// ---- settings ----

void TEditFrameF::ApplySettings() {
    const TAppSettings& s = AppSettings();
    const QFont font = s.editorFont();
    const QColor colour = s.fontColour();
    // With highlighting on, the font and colour go to the lexer. With it off, the lexer is removed
    // and the editor is styled directly.
    if (s.SyntaxHighLight) {
        SQLLexer->setDefaultFont(font);
        SQLLexer->setFont(font);
        SQLLexer->setDefaultColor(colour);
        SQLLexer->setColor(colour, QsciLexerSQL::Default);
        SQLLexer->setColor(colour, QsciLexerSQL::Identifier);
        // The lexer is set again only when it changed.
        if (reQuerySQL->lexer() != SQLLexer) reQuerySQL->setLexer(SQLLexer);
    } else {
        if (reQuerySQL->lexer()) reQuerySQL->setLexer(nullptr);
        reQuerySQL->setFont(font);
        reQuerySQL->setColor(colour);
    }
    reQuerySQL->setMarginsFont(font);
    // The history panel is put away when history is no longer kept. It is never opened here.
    if (!s.KeepHistory) HistoryPad->hide();
    DataGrid->viewport()->update();
    setCommandsEnabled();
    updateMainToolbar();
}

void TEditFrameF::setCommandsEnabled() {
    const TAppSettings& s = AppSettings();
    const bool running = isRunning();
    tbRunQuery->setEnabled(!running);
    tbRunStatement->setEnabled(!running);
    // Commit and rollback are possible only with transactions in use, outside script mode and
    // while nothing runs.
    const bool transactions = s.UseTransactions && !cbAsscript->isChecked() && !running;
    btCommit->setEnabled(transactions);
    btRollback->setEnabled(transactions);
    ToolButton3->setEnabled(s.KeepHistory);
    // Saving to the history by hand is offered only for history kind 1. Kind 0 saves on every run
    // in runText.
    btManualHistory->setEnabled(s.KeepHistory && s.HistoryKind == 1);
    // The main tool bar carries these commands once it is there.
    const bool own = theMainToolbar.isNull();
    for (QToolButton* b :
         {tbRunQuery, tbPlan, tbDefaultQuery, btCommit, btRollback, ToolButton3, btManualHistory})
        SetToolBarWidgetVisible(ToolBar1, b, own);
    TextTools->setButtonsVisible(own);
}

// ---- running ----

bool TEditFrameF::closeEditorSession() {
    // Having no session counts as closed.
    if (!editorSession_) return true;
    // The commit happens only when the session is connected and not in auto-commit.
    if (editorSession_->isConnected() && !editorSession_->autoCommit()) {
        // The session's open transaction is committed explicitly, never left to how a client
        // library ends a session.
        try {
            editorSession_->commit();
        } catch (const DatabaseError& e) {
            WriteLog(e.message(), reErrors, clRed);
            // A failed commit keeps the session and returns false, so PrepareSession abandons the
            // run.
            return false;
        }
    }
    editorSession_->disconnect();
    editorSession_.reset();
    return true;
}

bool TEditFrameF::PrepareSession() {
    TOrabase* db = currentDatabase();
    // Coming from table-data mode, the grid goes back to the query model.
    if (tableView_) {
        DataGrid->setModel(ResultModel);
        tableView_ = false;
    }
    // The old query is detached and destroyed before the session it may run on is closed.
    ResultModel->detach();
    query_.reset();
    if (!closeEditorSession()) return false;
    if (!db) {
        WriteLog(kNoDatabase, reErrors, clRed);
        return false;
    }
    // Without transactions, every statement commits on its own.
    const bool autoCommit = !AppSettings().UseTransactions;
    // The new session copies the connection settings of the current database. No connect call is
    // made here.
    auto session = std::make_unique<Session>();
    session->setUserName(db->userName());
    session->setPassword(db->password());
    session->setServer(db->server());
    session->setConnectMode(db->connectMode());
    session->setHome(db->home());
    session->setCharset(db->charset());
    session->setDateFormat(db->dateFormat());
    session->setDateLanguage(db->dateLanguage());
    session->setAutoCommit(autoCommit);
    editorSession_ = std::move(session);
    // With FUseSharedSession set, the query runs on the database's own session. The editor session
    // is still made, and later closed, in either case.
    query_ = std::make_unique<Query>(FUseSharedSession ? static_cast<Session*>(db)
                                                       : editorSession_.get());
    query_->setFetchAll(!cbFetchOnly->isChecked());
    query_->setFetchRows(seFetchRows->value());
    return true;
}

void TEditFrameF::tbRunQueryClick() {
    // Base 0: the whole text starts at the editor's first character.
    runText(reQuerySQL->text(), 0, cbAsscript->isChecked());
}

void TEditFrameF::RunStatementAtCaret() {
    const QString whole = reQuerySQL->text();
    int line = 0;
    int index = 0;
    reQuerySQL->getCursorPosition(&line, &index);
    // The editor gives a byte position, so that many UTF-8 bytes are taken and decoded to count
    // characters. For example, with the caret after "é;", 3 bytes give 2 characters.
    const int caret = int(QString::fromUtf8(
                              whole.toUtf8().left(reQuerySQL->positionFromLineIndex(line, index)))
                              .size());
    const CaretStatement statement = StatementAtCaret(whole, caret);
    // A negative offset means no statement lies at the caret, so nothing runs.
    if (statement.offset < 0) return;
    // A single statement is never run as a script.
    runText(statement.text, statement.offset, false);
}

void TEditFrameF::runText(const QString& text, int base, bool script) {
    // One statement at a time: the query and session of a running statement stay untouched.
    if (isRunning()) return;
    if (!PrepareSession()) return;
    // runBase_ is remembered so that selectErrorCharacter can place an error offset within the
    // editor's whole text.
    runBase_ = base;
    // The completion list is closed so it does not float over a running statement.
    TextTools->Compl()->close();
    ArrangeResults(false);
    pcScriptRuler->setTabVisible(pcScriptRuler->indexOf(tsScriptLog), false);
    // A blank text stops here, after the old query and session have already been let go.
    if (text.trimmed().isEmpty()) return;
    WriteLog(QStringLiteral("Please wait..."), reErrors, clBlack);
    FCancelRequested = false;
    // Scripts show no cancel panel: they run on this thread until done.
    if (!script) ShowCancel(true);
    query_->close();
    query_->setSql(text);
    // Script mode asks IsSelectText and a single statement asks IsQueryText. UsualrunScript
    // refuses the text when the answer is yes.
    const bool isSelect = script ? IsSelectText(text) : IsQueryText(text);
    // The elapsed time counts from here, and QueryTimerTimer reads it.
    startTick_.start();
    spbnExport->setEnabled(false);
    if (script) {
        // The script holds this thread: show the note before it starts.
        reErrors->viewport()->repaint();
        UsualrunScript(isSelect);
    } else {
        UsualRun(isSelect, query_.get());
        const TAppSettings& s = AppSettings();
        // With history kind 0, every single-statement run is added to the history as it starts,
        // before the result is known.
        if (s.KeepHistory && s.HistoryKind == 0) AddToHistory();
    }
    // Statements that return no rows get the grid hidden.
    ArrangeResults(!isSelect);
}

void TEditFrameF::UsualRun(bool isSelect, Query* query) {
    Comon(isSelect, query);
}

void TEditFrameF::Comon(bool isSelect, Query* query, bool withClock) {
    // The clock is left off when the fetch-mode box reopens a query.
    if (withClock) QueryTimer->start();
    auto* thread = new TQueryThread(isSelect, query);
    connect(thread, &TQueryThread::succeeded, this, &TEditFrameF::threadSucceeded);
    connect(thread, &TQueryThread::failed, this, &TEditFrameF::threadFailed);
    connect(thread, &QThread::finished, this, &TEditFrameF::threadFinished);
    // thread_ is set before setCommandsEnabled, so the run buttons are disabled while the thread
    // works.
    thread_ = thread;
    // The model fetches no rows while the thread owns the query. threadFinished turns fetching
    // back on.
    ResultModel->setFetchEnabled(false);
    setCommandsEnabled();
    updateMainToolbar();
    thread->start();
}

void TEditFrameF::threadSucceeded(const QString& message, bool opened) {
    WriteLog(message, reErrors, clGreen);
    QueryTimer->stop();
    ShowCancel(false);
    if (opened) {
        // Only a statement that opened a result set is attached to the grid. Any other statement
        // hides the grid.
        ResultModel->attach(query_.get());
        // The rows come to the front, not left behind an earlier plan.
        DataPage->setCurrentWidget(tsDataView);
        FitColumnWidths(DataGrid);
        spbnExport->setEnabled(true);
        ArrangeResults(false);
    } else {
        ArrangeResults(true);
    }
}

void TEditFrameF::StoppingTimer() {
    QueryTimer->stop();
    StatusBar->clearMessage();
    ShowCancel(false);
}

void TEditFrameF::threadFailed(const QString& message, int offset) {
    StoppingTimer();
    WriteLog(message, reErrors, clRed);
    // A non-negative offset marks the character where the error was reported.
    if (offset >= 0) selectErrorCharacter(offset);
    // With the results-tab setting on, the editor page comes to the front so the marked error is
    // visible.
    if (AppSettings().ResultTab) PageControl1->setCurrentWidget(tsQueryPan);
}

void TEditFrameF::threadFinished() {
    TQueryThread* thread = thread_;
    // thread_ is cleared before deleteLater, so isRunning turns false at once, and the object is
    // deleted only after its signal has returned.
    thread_ = nullptr;
    if (thread) thread->deleteLater();
    ResultModel->setFetchEnabled(true);
    FCancelRequested = false;
    setCommandsEnabled();
    updateMainToolbar();
    // runFinished is emitted last, once the commands are enabled again.
    emit runFinished();
}

void TEditFrameF::selectErrorCharacter(int offset) {
    // The offset counts characters of the statement text; the editor counts bytes of its UTF-8
    // text, so convert through the text itself, whatever its line ends.
    // A statement run from the caret counts from its own start within the editor's text.
    QString text = query_ ? query_->sql() : reQuerySQL->text();
    if (runBase_ > 0) {
        // For a statement run from the caret, the offset is kept within the statement and moved
        // into the whole text. For example, base 120 and offset 5 give 125.
        offset = std::min(offset, int(text.size())) + runBase_;
        text = reQuerySQL->text();
    }
    if (offset > text.size()) offset = int(text.size());
    int end = offset;
    // The selection covers one character, or both halves of a surrogate pair.
    if (end < text.size()) end += text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    // Both ends become UTF-8 byte counts of the text before them. For example, in "é x" offset 2
    // gives from = 3 and to = 4.
    const long from = long(QStringView(text).left(offset).toUtf8().size());
    const long to = long(QStringView(text).left(end).toUtf8().size());
    reQuerySQL->SendScintilla(QsciScintillaBase::SCI_SETSEL, from, to);
}

void TEditFrameF::QueryTimerTimer() {
    StatusBar->showMessage(QStringLiteral("Elapsed time: ") + ElapsedText(startTick_.elapsed()));
    // A cancel asked for in the dialog is acted on at the next tick, at most 100 ms later.
    if (FCancelRequested) {
        if (query_ && thread_) {
            WriteLog(QStringLiteral("Canceling..."), reErrors, clBlack);
            thread_->cancel();
        }
        // The request is cleared whether or not a thread was still there to cancel.
        FCancelRequested = false;
        ShowCancel(false);
    }
}

void TEditFrameF::buCancel1Click() {
    if (dialogs().askYesNo(QStringLiteral("Do you wish cancel execution?"),
                           QStringLiteral("Confirm"), Dialogs::Icon::Warning))
        FCancelRequested = true;
}

void TEditFrameF::rowsFetched(int rows) {
    WriteLog(RefetchedText(rows, reErrors->text()), reErrors, clGreen);
}

void TEditFrameF::cbFetchOnlyClick() {
    const bool fast = cbFetchOnly->isChecked();
    if (!fast) {
        if (!dialogs().askYesNo(
                QStringLiteral("All fetching perhaps require many time and memory. Continue?"),
                QStringLiteral("Warning"), Dialogs::Icon::Warning)) {
            // Putting the tick back is itself a change of the box: fast fetch applies again.
            cbFetchOnly->setChecked(true);
            return;
        }
    }
    // The rows-per-fetch box applies only in fast mode.
    seFetchRows->setEnabled(fast);
    // The running statement keeps the mode it started with; the box applies to the next run.
    if (!query_ || isRunning()) return;
    query_->setFetchAll(!fast);
    // The last query is detached, closed and opened again with the new mode through Comon, without
    // the elapsed-time clock.
    ResultModel->detach();
    query_->close();
    // Only a query that returns rows is reopened. Any other statement is not run again.
    if (!IsQueryText(query_->sql())) return;
    startTick_.start();
    Comon(true, query_.get(), false);
}

void TEditFrameF::seFetchRowsChange() {
    // While a statement runs, the new size waits until the next PrepareSession or idle change.
    if (query_ && !isRunning()) query_->setFetchRows(seFetchRows->value());
}

// ---- layout ----

void TEditFrameF::ArrangeResults(bool hideGrid) {
    // While tableHost_ is set, the frame's layout is left alone.
    if (tableHost_) return;
    const bool resultTab = AppSettings().ResultTab;
    const bool onResultTab = resultTab && !hideGrid;
    PageControl1->setTabVisible(PageControl1->indexOf(tsResultPan), onResultTab);
    if (onResultTab) {
        // GridPanel is moved into the Results tab or back to the top of the splitter, only when it
        // is not already there.
        if (GridPanel->parentWidget() != tsResultPan) tsResultPan->layout()->addWidget(GridPanel);
    } else if (GridPanel->parentWidget() != Splitter2) {
        Splitter2->insertWidget(0, GridPanel);
    }
    GridPanel->setVisible(!hideGrid);
    DataPage->setTabVisible(DataPage->indexOf(tsDataView), !hideGrid);
    // The query view is always what follows a run, so the view box is ticked and hidden.
    cbViewAsQuery->setChecked(true);
    cbViewAsQuery->setVisible(false);
    const bool gridHere = !hideGrid && !resultTab;
    // The splitter sizes are set only when the grid newly appears in the editor page, so sizes the
    // user chose survive later runs.
    if (gridHere && !gridShown_) {
        // The result area takes the room, the editor sits below at its minimum height.
        const int total = std::max(Splitter2->height(), kEditorMinHeight * 3);
        Splitter2->setSizes({total - kEditorMinHeight, kEditorMinHeight});
    }
    gridShown_ = gridHere;
    // The Results tab comes to the front unless the log shows an error in red or the editor is
    // empty.
    if (onResultTab && reErrors->colour() != clRed && !reQuerySQL->text().trimmed().isEmpty())
        PageControl1->setCurrentWidget(tsResultPan);
}

void TEditFrameF::ShowCancel(bool on) {
    CancelPan->setVisible(on);
    buCancel1->setEnabled(on);
    buCancel2->setEnabled(on);
    // The second cancel button sits under the grid, so it shows only when the grid is on the
    // Results tab.
    buCancel2->setVisible(on && AppSettings().ResultTab && !tableHost_);
}

void TEditFrameF::tbDefaultQueryClick() {
    reErrors->write(QString(), clBlack);
    // When both the owner and the object are known, the default text is SELECT * FROM
    // "OWNER"."NAME". Otherwise the editor is emptied.
    const QString text = !FOwnerName.isEmpty() && !FObjectName.isEmpty()
                             ? QStringLiteral("SELECT * FROM \"") + FOwnerName +
                                   QStringLiteral("\".\"") + FObjectName + u'"'
                             : QString();
    // One step of the editor's undo history, so Ctrl+Z brings the old text back.
    reQuerySQL->beginUndoAction();
    reQuerySQL->selectAll();
    reQuerySQL->removeSelectedText();
    reQuerySQL->insert(text);
    reQuerySQL->endUndoAction();
    if (reQuerySQL->isVisible() && reQuerySQL->isEnabled()) reQuerySQL->setFocus();
}

// ---- scripts ----

void TEditFrameF::UsualrunScript(bool isSelect) {
    QElapsedTimer clock;
    clock.start();
    scriptErrors_.clear();
    // A query that returns rows is refused in script mode and pointed to the usual run.
    if (isSelect) {
        WriteLog(QStringLiteral("Use usual run for this statement "), reErrors, clRed);
        return;
    }
    TOrabase* db = scriptDatabase_ ? scriptDatabase_.data() : currentDatabase();
    // The wait cursor is restored after both catches, whichever way the script ends.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (!db) throw DatabaseError(0, kNoDatabase);
        // Scripts commit each statement as they go, on the database's own session.
        const bool autoCommit = db->autoCommit();
        db->setAutoCommit(true);
        orv::access::Script script(db);
        // The script is always the editor's whole text.
        script.setText(reQuerySQL->text());
        script.setErrorHandler([this](const DatabaseError& e, const QString& statement) {
            return OraScriptError(e, statement);
        });
        try {
            script.execute();
        } catch (...) {
            db->setAutoCommit(autoCommit);
            throw;
        }
        db->setAutoCommit(autoCommit);
    } catch (const DatabaseError& e) {
        WriteLog(e.message(), reErrors, clRed);
    } catch (const std::exception& e) {
        WriteLog(QString::fromUtf8(e.what()), reErrors, clRed);
    }
    QGuiApplication::restoreOverrideCursor();
    const QString seconds = FormatSeconds(clock.elapsed());
    // The run button is enabled here because no thread's finish will do it for a script.
    tbRunQuery->setEnabled(true);
    if (!scriptErrors_.isEmpty()) {
        WriteLog(QStringLiteral("Executing completed with errors (") + seconds +
                     QStringLiteral(" sec.) "),
                 reErrors, clRed);
        pcScriptRuler->setTabVisible(pcScriptRuler->indexOf(tsScriptLog), true);
        pcScriptRuler->setCurrentWidget(tsScriptLog);
        QStringList shown = scriptErrors_;
        // CRLF becomes LF for the plain-text log. For example, two errors show as message,
        // statement, blank line, message, statement.
        for (QString& entry : shown)
            entry.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        meScriptLog->setPlainText(shown.join(u'\n'));
    } else if (db) {
        WriteLog(QStringLiteral("Executing complete (") + seconds + QStringLiteral(" sec.) "),
                 reErrors, clGreen);
    }
}

orv::access::Script::ErrorAction TEditFrameF::OraScriptError(const DatabaseError& error,
                                                             const QString& statement) {
    bool goOn = true;
    // Only the first error asks the question. Once the user answers yes, later errors continue
    // without asking.
    if (scriptErrors_.isEmpty())
        goOn = dialogs().askYesNo(QStringLiteral("Error was raised. Continue executing?"),
                                  QStringLiteral("Error"), Dialogs::Icon::Error);
    // The log shows the failing statement: its passwords are masked as in the SQL monitor.
    scriptErrors_.append(StatementMonitor::maskSecrets(error.message()) + QStringLiteral("\r\n") +
                         StatementMonitor::maskSecrets(statement));
    // The blank entry leaves an empty line between errors when the log is joined.
    scriptErrors_.append(QStringLiteral(" "));
    return goOn ? orv::access::Script::ErrorAction::Continue
                : orv::access::Script::ErrorAction::Stop;
}

void TEditFrameF::cbAsscriptClick() {
    setCommandsEnabled();
    updateMainToolbar();
}

// ---- transactions ----

Session* TEditFrameF::transactionSession() const {
    // The editor session comes first, and without one the database's own session is used.
    if (editorSession_) return editorSession_.get();
    return currentDatabase();
}

void TEditFrameF::endTransaction(bool commit) {
    // No transaction is ended while a statement runs.
    if (isRunning()) return;
    const QString question = commit ? QStringLiteral("Are you sure to commit transaction?")
                                    : QStringLiteral("Are you sure to rollback transaction?");
    if (!dialogs().askYesNo(question, QStringLiteral("Confirm"), Dialogs::Icon::Warning)) return;
    // A fetch of further rows may be using the editor session.
    ResultModel->waitForFetch();
    QElapsedTimer clock;
    clock.start();
    try {
        Session* session = transactionSession();
        if (!session) throw DatabaseError(0, kNoDatabase);
        // A session that has not connected yet holds no transaction.
        if (session->isConnected()) commit ? session->commit() : session->rollback();
        // The log reports the time the commit or rollback took, even when the session was not
        // connected.
        WriteLog((commit ? QStringLiteral("Commited (") : QStringLiteral("Rollbacked (")) +
                     FormatSeconds(clock.elapsed()) + QStringLiteral(" sec.)"),
                 reErrors, clGreen);
    } catch (const DatabaseError& e) {
        WriteLog(e.message(), reErrors, clRed);
    }
}

void TEditFrameF::btCommitClick() {
    endTransaction(true);
}

void TEditFrameF::btRollbackClick() {
    endTransaction(false);
}

bool TEditFrameF::BeforeDelete() {
    // Without the confirmation setting, every delete goes ahead.
    if (!AppSettings().ConfirmDeleteRecords) return true;
    return dialogs().askYesNo(QStringLiteral("Do you really wish delete record?"),
                              QStringLiteral("Confirm"), Dialogs::Icon::Warning);
}

// ---- history ----

QTreeWidgetItem* TEditFrameF::addHistoryRow(const QString& text) {
    auto* item = new QTreeWidgetItem(lvHistory, {text});
    SetItemImage(item, kHistoryImage);
    item->setToolTip(0, QStringLiteral("Double click to move in editor"));
    return item;
}

void TEditFrameF::LoadHistory() {
    // Signals are blocked so that rebuilding the list does not load a text into the editor through
    // currentItemChanged.
    const QSignalBlocker block(lvHistory);
    lvHistory->clear();
    for (const QString& text : QueryHistoryStore::load())
        addHistoryRow(text);
}

void TEditFrameF::AddToHistory() {
    const QString text = reQuerySQL->text();
    // Texts that carry a password are never written to the store.
    if (HoldsSecret(text)) return;
    // A text already in the list, compared exactly, is not added again.
    for (int i = 0; i < lvHistory->topLevelItemCount(); ++i)
        if (lvHistory->topLevelItem(i)->text(0) == text) return;
    {
        const QSignalBlocker block(lvHistory);
        addHistoryRow(text);
    }
    // A failed write to the store leaves the row in the list and shows an error.
    if (!QueryHistoryStore::append(text))
        dialogs().showError(QStringLiteral("The query history could not be written to ") +
                            orv::settings::rootPath() + QStringLiteral("\\QueryHistory"));
}

void TEditFrameF::SaveHistory() {
    QStringList texts;
    // The store is rewritten in the list's current order.
    for (int i = 0; i < lvHistory->topLevelItemCount(); ++i)
        texts.append(lvHistory->topLevelItem(i)->text(0));
    QueryHistoryStore::rewrite(texts);
}

void TEditFrameF::SelectInHistory() {
    const QString text = reQuerySQL->text();
    QTreeWidgetItem* found = nullptr;
    for (int i = 0; i < lvHistory->topLevelItemCount() && !found; ++i)
        if (lvHistory->topLevelItem(i)->text(0) == text) found = lvHistory->topLevelItem(i);
    const QSignalBlocker block(lvHistory);
    // A text that is not in the list yet and is not blank is added, so it can be selected.
    if (!found && !text.trimmed().isEmpty()) found = addHistoryRow(text);
    if (found) {
        lvHistory->clearSelection();
        lvHistory->setCurrentItem(found);
        found->setSelected(true);
        lvHistory->scrollToItem(found);
    }
    // Focus moves to the list, so the arrow keys, Delete and Enter act on the history.
    lvHistory->setFocus();
}

void TEditFrameF::ToolButton3Click() {
    // The list is offered only while the history is kept; it can always be put away.
    if (!AppSettings().KeepHistory && HistoryPad->isHidden()) return;
    PageControl1->setCurrentWidget(tsQueryPan);
    // Each call toggles the panel, and opening it selects the editor's text.
    HistoryPad->setVisible(HistoryPad->isHidden());
    if (!HistoryPad->isHidden()) SelectInHistory();
}

void TEditFrameF::btManualHistoryClick() {
    const TAppSettings& s = AppSettings();
    if (!s.KeepHistory || s.HistoryKind != 1) return;
    // The secret check is repeated here so the user is told. AddToHistory would only skip the text
    // without a word.
    if (HoldsSecret(reQuerySQL->text())) {
        dialogs().inform(
            QStringLiteral("The query text holds a password and is not saved in the history"));
        return;
    }
    AddToHistory();
    dialogs().inform(QStringLiteral("Current query text has been saved in the history list"));
}

void TEditFrameF::lvHistoryChange(QTreeWidgetItem* item) {
    if (!item || item->text(0).trimmed().isEmpty()) return;
    // The editor's whole text is replaced by the row's text.
    reQuerySQL->setText(item->text(0));
}

void TEditFrameF::deleteSelectedHistory() {
    const QList<QTreeWidgetItem*> selected = lvHistory->selectedItems();
    if (selected.isEmpty()) return;
    {
        const QSignalBlocker block(lvHistory);
        // Deleting items removes them from the list, and the store is then rewritten and read
        // back.
        qDeleteAll(selected);
    }
    SaveHistory();
    LoadHistory();
}

void TEditFrameF::spbnClearHistoryClick() {
    {
        const QSignalBlocker block(lvHistory);
        lvHistory->clear();
    }
    // The store is cleared only when it exists.
    if (QueryHistoryStore::exists()) QueryHistoryStore::clear();
}

bool TEditFrameF::eventFilter(QObject* watched, QEvent* event) {
    if (watched == reQuerySQL || watched == reQuerySQL->viewport()) {
        const auto type = event->type();
        // ShortcutOverride is taken as well as KeyPress, but the command runs only on the
        // KeyPress, so each key runs it once.
        if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The keypad flag is dropped, so Ctrl with the keypad's Enter counts the same as
            // Ctrl+Return.
            const auto mods = key->modifiers() & ~Qt::KeypadModifier;
            void (TEditFrameF::*command)() = nullptr;
            // F9 runs whatever modifier keys are held; Ctrl+Enter runs the statement at the caret.
            if (key->key() == Qt::Key_F9)
                command = &TEditFrameF::tbRunQueryClick;
            else if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                     mods == Qt::ControlModifier)
                command = &TEditFrameF::RunStatementAtCaret;
            else if (key->key() == Qt::Key_H && mods == Qt::ControlModifier)
                command = &TEditFrameF::ToolButton3Click;
            else if (key->key() == Qt::Key_Q && mods == Qt::ControlModifier)
                command = &TEditFrameF::btManualHistoryClick;
            else if (key->key() == Qt::Key_E && mods == Qt::ControlModifier)
                command = &TEditFrameF::ToolButton4Click;
            if (command) {
                // Taking the override keeps application shortcuts from stealing the key.
                event->accept();
                if (type == QEvent::KeyPress) (this->*command)();
                return true;
            }
        }
    }
    // In the grid these keys act only in table-data mode. Delete acts only while the navigator's
    // Delete is shown, that is, while editing is allowed.
    if (watched == DataGrid && event->type() == QEvent::KeyPress && tableView_) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier &&
            !navigatorButton("Delete")->isHidden()) {
            navigatorClick(QStringLiteral("Delete"));
            return true;
        }
        if (key->key() == Qt::Key_F5) {
            navigatorClick(QStringLiteral("Refresh"));
            return true;
        }
    }
    if (watched == lvPlanStatement && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            deleteSelectedPlan();
            return true;
        }
        // The list moves first; the plan of the row it moved to follows.
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
            QMetaObject::invokeMethod(this, &TEditFrameF::lvPlanStatementClick,
                                      Qt::QueuedConnection);
    }
    if (watched == lvHistory && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            deleteSelectedHistory();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter in the history puts the focus back in the editor and toggles the panel, which
            // hides it because it is showing.
            reQuerySQL->setFocus();
            ToolButton3Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- the main tool bar ----

void TEditFrameF::setMainToolbar(QToolBar* toolbar) {
    // Any frame bound to the old tool bar is unbound first, which disables that tool bar's
    // actions.
    if (theBoundFrame) theBoundFrame->BindMainToolbar(false);
    theMainToolbar = toolbar;
}

QToolBar* TEditFrameF::mainToolbar() {
    return theMainToolbar;
}

TEditFrameF* TEditFrameF::boundFrame() {
    return theBoundFrame;
}

namespace {
QAction* mainAction(const char* name) {
    // The actions are found by object name among the tool bar's children. The result is null
    // without a tool bar or without such an action.
    return theMainToolbar ? theMainToolbar->findChild<QAction*>(QLatin1String(name)) : nullptr;
}
// Every main action that BindMainToolbar(false) disables.
const char* const kMainButtons[] = {
    "ebOpen",      "ebSave",          "ebFind",   "ebReplace",  "ebGoto", "ebPlan", "ebHistory",
    "ebPrintGrid", "ebManualHistory", "ebCommit", "ebRollback", "ebRun",  "ebHome"};
} // namespace

void TEditFrameF::BindMainToolbar(bool active) {
    if (!theMainToolbar) return;
    if (!active) {
        // Only the bound frame can unbind. A call from any other frame changes nothing.
        if (theBoundFrame != this) return;
        for (const auto& c : std::as_const(boundConnections))
            disconnect(c);
        boundConnections.clear();
        theBoundFrame = nullptr;
        for (const char* name : kMainButtons)
            if (QAction* a = mainAction(name)) a->setEnabled(false);
        return;
    }
    // Another bound frame is unbound first, then this frame's own old connections are cut, so
    // binding the same frame twice never doubles the slots.
    if (theBoundFrame && theBoundFrame != this) theBoundFrame->BindMainToolbar(false);
    for (const auto& c : std::as_const(boundConnections))
        disconnect(c);
    boundConnections.clear();
    theBoundFrame = this;
    auto bind = [this](const char* name, void (TEditFrameF::*slot)()) {
        if (QAction* a = mainAction(name))
            boundConnections.append(connect(a, &QAction::triggered, this, slot));
    };
    bind("ebRun", &TEditFrameF::tbRunQueryClick);
    bind("ebHome", &TEditFrameF::tbDefaultQueryClick);
    bind("ebCommit", &TEditFrameF::btCommitClick);
    bind("ebRollback", &TEditFrameF::btRollbackClick);
    bind("ebHistory", &TEditFrameF::ToolButton3Click);
    bind("ebManualHistory", &TEditFrameF::btManualHistoryClick);
    bind("ebPlan", &TEditFrameF::ToolButton4Click);
    auto bindTool = [this](const char* name, auto command) {
        if (QAction* a = mainAction(name))
            boundConnections.append(connect(a, &QAction::triggered, this, command));
    };
    bindTool("ebOpen", [this] { TextTools->OpenFile(); });
    bindTool("ebSave", [this] { TextTools->SaveFile(); });
    bindTool("ebFind", [this] { TextTools->btFindClick(); });
    bindTool("ebReplace", [this] { TextTools->btReplaceClick(); });
    bindTool("ebGoto", [this] { TextTools->btGotoClick(); });
    bindTool("ebPrintGrid", [this] { TGridTools::of(this)->btPrintGridClick(); });
    // Changing tabs updates the main actions, because the editor tools depend on which page is in
    // front.
    boundConnections.append(
        connect(PageControl1, &QTabWidget::currentChanged, this, &TEditFrameF::updateMainToolbar));
    updateMainToolbar();
}

void TEditFrameF::updateMainToolbar() {
    // Only the bound frame writes the main actions' states.
    if (!theMainToolbar || theBoundFrame != this) return;
    const TAppSettings& s = AppSettings();
    const bool editorVisible = QueryPan->isVisibleTo(this);
    auto enable = [](const char* name, bool on) {
        if (QAction* a = mainAction(name)) a->setEnabled(on);
    };
    const bool editorInFront = PageControl1->currentWidget() == tsQueryPan;
    // The file and search actions work only while the editor page is in front.
    for (const char* name : {"ebOpen", "ebSave", "ebFind", "ebReplace", "ebGoto"})
        enable(name, editorInFront);
    enable("ebPrintGrid", true);
    enable("ebPlan", true);
    enable("ebHistory", s.KeepHistory && editorVisible);
    enable("ebManualHistory", s.KeepHistory && s.HistoryKind == 1 && editorVisible);
    // These follow the same rules as the frame's own commit and rollback buttons.
    const bool transactions = s.UseTransactions && !cbAsscript->isChecked() && !isRunning();
    enable("ebCommit", transactions);
    enable("ebRollback", transactions);
    enable("ebRun", !isRunning());
    enable("ebHome", true);
}

// ---- table-data mode ----

TOrabase* TEditFrameF::ownDatabase() const {
    // A script database, when one is set, is used before the current database.
    return scriptDatabase_ ? scriptDatabase_.data() : currentDatabase();
}

QToolButton* TEditFrameF::navigatorButton(const QString& name) const {
    return DBNavigator->findChild<QToolButton*>(QStringLiteral("nb") + name);
}

void TEditFrameF::SetNavigatorButtons() {
    // Editing is allowed only without transactions. Insert, Delete, Edit, Post and Cancel are
    // shown only then.
    const bool editing = !AppSettings().UseTransactions;
    for (const char* name : {"Insert", "Delete", "Edit", "Post", "Cancel"})
        navigatorButton(QLatin1String(name))->setVisible(editing);
    TableModel->setEditable(editing);
    // The grid starts editing only in table-data mode with editing allowed.
    DataGrid->setEditTriggers(tableView_ && editing ? QAbstractItemView::DoubleClicked |
                                                          QAbstractItemView::EditKeyPressed |
                                                          QAbstractItemView::AnyKeyPressed
                                                    : QAbstractItemView::NoEditTriggers);
}

void TEditFrameF::ChangeView(bool showAsQuery, const QString& owner, const QString& name) {
    // The view is not switched while a statement runs.
    if (isRunning()) return;
    {
        // Signals are blocked so that ticking the box does not call cbViewAsQueryClick again.
        const QSignalBlocker block(cbViewAsQuery);
        cbViewAsQuery->setChecked(showAsQuery);
    }
    QueryPan->setVisible(showAsQuery);
    TOrabase* db = ownDatabase();
    if (!showAsQuery) {
        // In table-data mode the query view's query is closed, and TableModel takes the grid.
        ResultModel->detach();
        if (query_) query_->close();
        tableView_ = true;
        DataGrid->setModel(TableModel);
        SetNavigatorButtons();
        DBNavigator->show();
        TableModel->detach();
        // The old table is destroyed only after the model has let go of it.
        oraTable_.reset();
        if (!db) {
            WriteLog(kNoDatabase, reErrors, clRed);
        } else {
            oraTable_ = std::make_unique<orv::access::EditableTable>(db);
            oraTable_->setTable(owner, name);
            // Each delete from the table first asks BeforeDelete, which may ask the user.
            oraTable_->setBeforeDelete([this](int) { return BeforeDelete(); });
            TableModel->setDateFormat(db->dateFormat());
            // Without explicit transactions every change is committed as it is posted.
            TableModel->setChangeGuard([db](const std::function<void()>& work) {
                // The earlier auto-commit setting is put back both after the work and when it
                // throws.
                const bool autoCommit = db->autoCommit();
                db->setAutoCommit(true);
                try {
                    work();
                } catch (...) {
                    db->setAutoCommit(autoCommit);
                    throw;
                }
                db->setAutoCommit(autoCommit);
            });
            try {
                // An error when opening is logged, and the model is still attached to the table.
                oraTable_->open();
            } catch (const DatabaseError& e) {
                WriteLog(e.message(), reErrors, clRed);
            }
            TableModel->attach(oraTable_.get());
            FitColumnWidths(DataGrid); // the table's rows read whole, as a query's are
        }
    } else {
        if (tableView_) {
            TableModel->detach();
            if (oraTable_) oraTable_->close();
            DataGrid->setModel(ResultModel);
            tableView_ = false;
        }
        DBNavigator->hide();
        // The query text is filled in and opened only when there is no query yet and both names
        // are given.
        if (!query_ && !owner.isEmpty() && !name.isEmpty()) {
            reQuerySQL->setText(QStringLiteral("SELECT  * FROM \"") + owner +
                                QStringLiteral("\".\"") + name + u'"');
            openQueryView();
        }
    }
    GridPanel->show();
    DataPage->setTabVisible(DataPage->indexOf(tsDataView), true);
    Splitter2->show();
    // Only the query view binds the main tool bar. Table-data mode unbinds it, which disables the
    // main actions.
    BindMainToolbar(showAsQuery);
}

bool TEditFrameF::openQueryView() {
    TOrabase* db = ownDatabase();
    if (!db) {
        WriteLog(kNoDatabase, reErrors, clRed);
        return false;
    }
    ResultModel->detach();
    // The query replaces query_ and runs on the database's session on this thread, not through
    // TQueryThread.
    query_ = std::make_unique<Query>(db);
    query_->setFetchAll(!cbFetchOnly->isChecked());
    query_->setFetchRows(seFetchRows->value());
    query_->setSql(reQuerySQL->text());
    try {
        query_->open();
    } catch (const DatabaseError& e) {
        WriteLog(e.message(), reErrors, clRed);
        // On failure query_ is kept but not attached to the grid.
        return false;
    }
    ResultModel->attach(query_.get());
    return true;
}

void TEditFrameF::cbViewAsQueryClick() {
    ChangeView(cbViewAsQuery->isChecked(), FOwnerName, FObjectName);
    // The navigator buttons are refreshed after the switch, whichever view it chose.
    SetNavigatorButtons();
}

void TEditFrameF::navigatorClick(const QString& name) {
    if (!tableView_) return;
    const int columns = TableModel->columnCount();
    const int rows = TableModel->rowCount();
    const QModelIndex at = DataGrid->currentIndex();
    const int column = at.isValid() ? at.column() : 0;
    auto go = [&](int row) {
        // Moves are ignored on an empty table and clamped to the rows there are. For example,
        // Prior on row 0 asks for -1 and stays on 0.
        if (rows == 0 || columns == 0) return;
        row = std::clamp(row, 0, TableModel->rowCount() - 1);
        DataGrid->setCurrentIndex(TableModel->index(row, column));
    };
    if (name == QLatin1String("First")) {
        go(0);
    } else if (name == QLatin1String("Prior")) {
        go(at.isValid() ? at.row() - 1 : 0);
    } else if (name == QLatin1String("Next")) {
        go(at.isValid() ? at.row() + 1 : 0);
    } else if (name == QLatin1String("Last")) {
        // Last reads every remaining row first, so it goes to the table's real last row.
        while (TableModel->canFetchMore(QModelIndex()))
            TableModel->fetchMore(QModelIndex());
        go(TableModel->rowCount() - 1);
    } else if (name == QLatin1String("Refresh")) {
        TableModel->refresh();
    } else if (!TableModel->editable()) {
        return;
    } else if (name == QLatin1String("Insert")) {
        TableModel->insertNewRow();
        go(TableModel->rowCount() - 1);
    } else if (name == QLatin1String("Delete")) {
        if (at.isValid()) TableModel->removeRowAt(at.row());
    } else if (name == QLatin1String("Edit")) {
        if (at.isValid()) DataGrid->edit(at);
    } else if (name == QLatin1String("Post")) {
        TableModel->post();
    } else if (name == QLatin1String("Cancel")) {
        TableModel->cancel();
    }
}

void ApplyEditorSettings(QWidget* window) {
    // Settings are applied to the window itself when it is one of the three frame kinds, and to
    // every such frame inside it.
    if (!window) return;
    if (auto* frame = qobject_cast<TEditFrameF*>(window)) frame->ApplySettings();
    for (TEditFrameF* frame : window->findChildren<TEditFrameF*>())
        frame->ApplySettings();
    if (auto* frame = qobject_cast<TSourceFrame*>(window)) frame->ApplySettings();
    for (TSourceFrame* frame : window->findChildren<TSourceFrame*>())
        frame->ApplySettings();
    if (auto* frame = qobject_cast<TDDLFrame*>(window)) frame->ApplySettings();
    for (TDDLFrame* frame : window->findChildren<TDDLFrame*>())
        frame->ApplySettings();
}
