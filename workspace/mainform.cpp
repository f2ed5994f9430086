/*
 * The main window: a tree of registered databases on the left, the object windows in an MDI area
 * on the right, and a tab bar of open windows below. Each tree item carries its node kind in a
 * data role, and that kind drives its icon, the popup entries shown, the assistant panel and which
 * window opens. Root items are TDatabaseNode objects. A root holds its TOrabase once connected,
 * and databaseList_ owns the databases and tracks the current one, which the title and the enabled
 * actions follow. Connecting runs the connect dialog, a trial logon on TestConnect, then opens the
 * database and builds its subtree. Windows come from the dispatcher's factories and get a tab that
 * their destruction removes.
 */
#include "workspace/mainform.h"

#include "core/appsettings.h"
#include "core/dialogs.h"
#include "core/helpers.h"
#include "core/images.h"
#include "core/runner.h"
#include "core/textconv.h"
#include "editor/editframe.h"
#include "editor/editorform.h"
#include "editor/monitorform.h"
#include "editor/texttools.h"
#include "orv/access/session.h"
#include "workspace/assistant.h"
#include "workspace/baseform.h"
#include "workspace/connectform.h"
#include "workspace/dispatcher.h"
#include "workspace/editortoolbar.h"
#include "workspace/logoform.h"
#include "workspace/nodekinds.h"
#include "workspace/optionsform.h"
#include "workspace/reginfo.h"
#include "workspace/repaintsuspended.h"
#include "workspace/windowlayout.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <Qsci/qsciscintilla.h>

namespace {

// The popup entries select themselves by node kind through this tag; Duplicate carries a picture.
const char* const kTag = "tag";
const char* const kPicture = "picture";
// Property set on a window once its destroyed signal is wired to RemoveWindowTab, so adding a tab
// again does not connect twice.
const char* const kWindowTabData = "windowTab";

// Set by the constructor, and cleared by the destructor only while it still points at that form;
// instance() returns it.
TMainForm* theMainForm = nullptr;
// The name of the last draggable node seen during a drag over the tree; editors read it through
// DraggedObjectName.
QString draggedObjectName;

// Only these kinds put their name on a drag as text; the invalid variants and every other kind do
// not.
bool draggable(int kind) {
    return kind == NodeKind::Table || kind == NodeKind::View || kind == NodeKind::Procedure ||
           kind == NodeKind::Function || kind == NodeKind::Package;
}

// The keyword used in the DROP statement; an empty result makes aDropObjectClick do nothing.
QString dropWord(int kind) {
    switch (kind) {
    case NodeKind::Table:
        return QStringLiteral("TABLE");
    case NodeKind::View:
        return QStringLiteral("VIEW");
    case NodeKind::Function:
    case NodeKind::InvalidFunction:
        return QStringLiteral("FUNCTION");
    case NodeKind::Index:
        return QStringLiteral("INDEX");
    case NodeKind::Procedure:
    case NodeKind::InvalidProcedure:
        return QStringLiteral("PROCEDURE");
    case NodeKind::Package:
    case NodeKind::InvalidPackage:
        return QStringLiteral("PACKAGE");
    case NodeKind::Trigger:
    case NodeKind::InvalidTrigger:
        return QStringLiteral("TRIGGER");
    default:
        return QString();
    }
}

// The managing window kinds OpenObject serves.
bool openableObject(int kind) {
    return kind == NodeKind::Schema || NodeKind::isObject(kind);
}

// Example: user " sys " counts once trimmed and upper-cased to SYS; a database with no embedded
// path never counts, whatever the user.
bool isEmbeddedAdmin(const TConnectResult& r) {
    if (orv::access::embeddedPathFor(r.database).isEmpty()) return false;
    const QString user = r.userName.trimmed().toUpper();
    return user == QLatin1String("SYS") || user == QLatin1String("SYSTEM");
}

} // namespace

// A new root always starts as an unconnected database; aConnectExecute turns it into a connected
// one.
TDatabaseNode::TDatabaseNode(const QString& name) : QTreeWidgetItem(QStringList{name}) {
    TMainForm::SetNodeKind(this, NodeKind::RegisteredDatabase);
}

QMimeData* TObjectsTree::mimeData(const QList<QTreeWidgetItem*>& items) const {
    // Drags of several items or of other kinds keep only what the base class puts in.
    QMimeData* data = QTreeWidget::mimeData(items);
    // Only the names the editors may insert travel as text.
    if (data && items.size() == 1 && draggable(TMainForm::NodeKind(items.first())))
        data->setText(items.first()->text(0));
    return data;
}

// onDragOver records the hovered name first; only drags that start in this tree are accepted, and
// the move handler below then refuses any drop.
void TObjectsTree::dragEnterEvent(QDragEnterEvent* event) {
    if (onDragOver) onDragOver();
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TObjectsTree::dragMoveEvent(QDragMoveEvent* event) {
    if (onDragOver) onDragOver();
    // The tree itself takes no drops.
    event->ignore();
}

void TObjectsTree::dropEvent(QDropEvent* event) {
    event->ignore();
}

int TObjectsTree::sizeHintForColumn(int column) const {
    // The heading spans the pane; longer names make the tree scroll sideways.
    return std::max(QTreeWidget::sizeHintForColumn(column), viewport()->width());
}

// Re-sizing the sections after the base resize makes sizeHintForColumn count the new viewport
// width.
void TObjectsTree::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    header()->resizeSections(QHeaderView::ResizeToContents);
}

// The order matters: createPopup copies the actions made by createActions, createMenus looks up
// two of them by name, and LoadSettings runs before the splitter sizes read TreeWidth.
TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent), databaseList_(new DatabaseList(this)),
      TestConnect(std::make_unique<orv::access::Session>()) {
    setObjectName(QStringLiteral("TMainForm"));
    theMainForm = this;
    draggedObjectName.clear();

    // 1. The splash window.
    logo_ = new TLogoForm;
    logo_->show();
    // Paints the splash at once, before the rest of the construction returns to the event loop.
    logo_->repaint();

    createTree();
    createActions();
    createMenus();
    createPopup();

    // The assistant panel shows the selected node; object windows take the settings.
    assistant_ = new TAssistant(lAssCaption, lvFieldAssistant, this);
    // ShowNodeInfo is a replaceable hook; fillAssistant and aConnectExecute call through it.
    ShowNodeInfo = [this](QTreeWidgetItem* node) { assistant_->ShowNode(node, DatabaseOf(node)); };
    ShowSettingsDialog = [this] {
        if (::ShowSettings(this)) ApplySettingsToAllWindows();
    };
    // The default applier is installed only when none is set, so one set earlier is kept.
    if (!TBaseForm::settingsApplier())
        TBaseForm::settingsApplier() = [](QWidget* w) { ApplySettingsToWindow(w); };

    // 2. The registered databases, as unconnected roots.
    ReadRegisteredDatabases();

    // 3-5. Settings, title, actions.
    LoadSettings(AppSettings());
    setWindowTitle(kMainTitle);
    setDatabaseActionsEnabled(false);
    ShowAssistant(AppSettings().ShowFields);
    const int treeWidth = AppSettings().TreeWidth;
    // The MDI side gets the rest of the width and at least 100 pixels: a width of 1000 and a
    // TreeWidth of 250 give sizes 250 and 750.
    Splitter0->setSizes({treeWidth, qMax(100, width() - treeWidth)});
    UpdateConnectActions();
}

TMainForm::~TMainForm() {
    // Clears the editors' main tool bar only if it is still this form's bar.
    if (TEditFrameF::mainToolbar() == ToolBar1) TEditFrameF::setMainToolbar(nullptr);
    // Windows go first: they remove their tabs from the bar that is still here.
    for (QMdiSubWindow* w : MDIArea->subWindowList())
        delete w;
    // The databases go before the tree that points at them.
    databaseList_->clear();
    // Deletes the splash only if it is still there; it frees itself after its one-second close.
    if (logo_) delete logo_.data();
    if (theMainForm == this) theMainForm = nullptr;
}

TMainForm* TMainForm::instance() {
    return theMainForm;
}

// Lays out the central widget: a horizontal splitter with the tree pad (tree over assistant, in a
// vertical splitter) on the left and the MDI area on the right, and the window tab bar below both.
void TMainForm::createTree() {
    auto* centralPad = new QWidget(this);
    auto* centralLayout = new QVBoxLayout(centralPad);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    centralLayout->setSpacing(0);
    auto* central = new QSplitter(Qt::Horizontal, centralPad);
    central->setObjectName(QStringLiteral("splitTree"));
    Splitter0 = central;

    paTreePad = new QWidget(central);
    paTreePad->setObjectName(QStringLiteral("paTreePad"));
    auto* padLayout = new QVBoxLayout(paTreePad);
    padLayout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, paTreePad);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    padLayout->addWidget(Splitter1);

    auto* tree = new TObjectsTree(Splitter1);
    tvObjects = tree;
    tvObjects->setObjectName(QStringLiteral("tvObjects"));
    tvObjects->setHeaderLabel(QStringLiteral("Databases"));
    // Long names scroll sideways rather than being cut.
    tvObjects->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvObjects->header()->setStretchLastSection(false);
    tvObjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The popup is shown by the customContextMenuRequested handler below, after the entries are
    // filtered for the node.
    tvObjects->setContextMenuPolicy(Qt::CustomContextMenu);
    tvObjects->setToolTip(QStringLiteral("Find (Ctrl + F)"));
    tvObjects->setExpandsOnDoubleClick(true);
    tvObjects->setDragEnabled(true);
    tvObjects->setDragDropMode(QAbstractItemView::DragOnly);
    // Black on a light palette; a dark palette keeps its own light text so names stay readable.
    const bool dark = palette().color(QPalette::Base).lightness() < 128;
    tvObjects->setStyleSheet(dark ? QStringLiteral("QTreeView::item:selected { color: white; }")
                                  : QStringLiteral("QTreeView::item { color: black; } "
                                                   "QTreeView::item:selected { color: white; }"));
    // This filter sends the tree's key presses to tvObjectsKeyDown.
    tvObjects->installEventFilter(this);
    // The tree calls back on drag enter and move so the hovered name is recorded.
    tree->onDragOver = [this] { tvObjectsDragOver(); };

    AssPad = new QWidget(Splitter1);
    AssPad->setObjectName(QStringLiteral("AssPad"));
    AssPad->setMinimumHeight(115);
    auto* assLayout = new QVBoxLayout(AssPad);
    assLayout->setContentsMargins(0, 0, 0, 0);
    assLayout->setSpacing(0);
    lAssCaption = new QLabel(AssPad);
    lAssCaption->setObjectName(QStringLiteral("lAssCaption"));
    lAssCaption->setStyleSheet(
        QStringLiteral("QLabel { font-weight: bold; color: white; background: #203050; }"));
    lvFieldAssistant = new QTreeWidget(AssPad);
    lvFieldAssistant->setObjectName(QStringLiteral("lvFieldAssistant"));
    lvFieldAssistant->setColumnCount(2);
    lvFieldAssistant->setRootIsDecorated(false);
    lvFieldAssistant->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvFieldAssistant->setEditTriggers(QAbstractItemView::NoEditTriggers);
    assLayout->addWidget(lAssCaption);
    assLayout->addWidget(lvFieldAssistant);
    // The splitter may shrink the assistant pane to its 115-pixel minimum but cannot collapse it.
    Splitter1->setCollapsible(1, false);
    // The viewport's own resize is watched because it carries the width the columns must share.
    lvFieldAssistant->viewport()->installEventFilter(this);
    ClearAssistant();

    MDIArea = new QMdiArea(central);
    MDIArea->setObjectName(QStringLiteral("MDIArea"));
    central->addWidget(paTreePad);
    central->addWidget(MDIArea);
    central->setStretchFactor(1, 1);

    WinPage = new QTabBar(centralPad);
    WinPage->setObjectName(QStringLiteral("WinPage"));
    WinPage->setShape(QTabBar::RoundedSouth);
    WinPage->setDrawBase(false);
    WinPage->setExpanding(false);
    centralLayout->addWidget(central, 1);
    centralLayout->addWidget(WinPage);
    setCentralWidget(centralPad);

    // The bar marks the window the user activates inside the area.
    connect(MDIArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // Null comes when no window is active; the bar then keeps its current tab.
        if (!sub) return;
        // Tabs are matched by the inner widget stored as tab data, not by the sub-window that
        // wraps it.
        for (int i = 0; i < WinPage->count(); ++i)
            if (WinPage->tabData(i).value<QObject*>() == sub->widget()) WinPage->setCurrentIndex(i);
    });
    connect(WinPage, &QTabBar::tabBarClicked, this, [this](int index) {
        // tabBarClicked sends -1 for a click outside any tab, which is ignored.
        if (index >= 0) WinPageChange(index);
    });
    connect(tvObjects, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { tvObjectsChange(current); });
    connect(tvObjects, &QTreeWidget::itemClicked, this, [this] { UpdateConnectActions(); });
    connect(tvObjects, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* node) { tvObjectsDblClick(node); });
    connect(tvObjects, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) {
        tvObjectsExpanding(node);
        // What the expansion loaded can change the counts the assistant shows.
        QTimer::singleShot(0, this, [this] {
            // Deferred so the count reflects what the expansion just loaded.
            if (!AssPad->isHidden()) fillAssistant(tvObjects->currentItem());
        });
    });
    connect(tvObjects, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // A right-click on an item selects it first, so the entries shown and the actions follow
        // that node; a click on empty space keeps the old selection.
        if (QTreeWidgetItem* item = tvObjects->itemAt(pos)) tvObjects->setCurrentItem(item);
        SetVisibleMenuItems();
        PopupMenu1->popup(tvObjects->viewport()->mapToGlobal(pos));
    });
}

void TMainForm::createActions() {
    using SharedImages::Action;
    // Each action gets an object name so findChild and the popup can find it; an empty hint leaves
    // the tooltip unset and no icon leaves it empty.
    auto make = [this](const char* name, const QString& text, const QString& hint,
                       const QIcon& icon = QIcon()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty()) a->setToolTip(hint);
        a->setIcon(icon);
        return a;
    };
    auto kindIcon = [](int kind) { return SharedImages::icon(kind); };
    auto newIcon = [](int kind) { return SharedImages::create(kind); };
    aRegisterDatabase = make("aRegisterDatabase", QStringLiteral("&Add Database to Tree"),
                             QStringLiteral("Add Database To Tree"), SharedImages::action(Action::AddDatabase));
    aUnregisterDatabase =
        make("aUnregisterDatabase", QStringLiteral("&Remove Database from Tree"), QString(),
             SharedImages::action(Action::RemoveDatabase));
    aConnect =
        make("aConnect", QStringLiteral("&Connect To..."), QStringLiteral("Connect to Database"),
             SharedImages::action(Action::Connect));
    aDisconnect = make("aDisconnect", QStringLiteral("&Disconnect From..."),
                       QStringLiteral("Disconnect from Database"), SharedImages::action(Action::Disconnect));
    aExit = make("Exit1", QStringLiteral("E&xit"), QString(), SharedImages::action(Action::Exit));
    aFindInTree = make("aFindInTree", QStringLiteral("&Find in Tree"), QString(),
                       SharedImages::action(Action::FindInTree));
    aMoveTree = make("aMoveTree", QStringLiteral("&Show/Hide Objects Tree"), QString(),
                     SharedImages::action(Action::TreePane));
    aRefreshTree = make("aRefreshTree", QStringLiteral("Refresh"), QString(),
                        SharedImages::action(Action::Refresh));
    aShowSQLEditor = make("aShowSQLEditor", QStringLiteral("Show New SQL &Editor"), QString(),
                          SharedImages::action(Action::NewEditor));
    aLogminer = make("aLogminer", QStringLiteral("&Logminer Wizard"),
                     QStringLiteral("LogMiner wizard"), kindIcon(NodeKind::LogMiner));
    aExtract = make("aExtract", QStringLiteral("Extract &DDL Wizard"),
                    QStringLiteral("Extract DDL wizard"), kindIcon(NodeKind::ExtractDDL));
    aSQLMonitor = make("aSQLMonitor", QStringLiteral("SQL &Monitor"), QString(),
                       kindIcon(NodeKind::SQLMonitor));
    // the monitoring windows, also reached from their nodes
    QAction* aSessions = make("aSessions", QStringLiteral("&Sessions"),
                              QStringLiteral("Sessions of the instance"), kindIcon(NodeKind::Sessions));
    QAction* aSGAMonitor = make("aSGAMonitor", QStringLiteral("S&GA Monitor"),
                                QStringLiteral("SGA Monitor"), kindIcon(NodeKind::SGAMonitor));
    aExport = make("aExport", QStringLiteral("Oracle E&xport"), QString(), kindIcon(NodeKind::Export));
    aImport = make("aImport", QStringLiteral("Oracle &Import"), QString(), kindIcon(NodeKind::Import));
    CreateUser = make("CreateUser", QStringLiteral("Create &User"), QString(), newIcon(NodeKind::Schema));
    CreateTable = make("CreateTable", QStringLiteral("Create&Table"), QString(), newIcon(NodeKind::Table));
    aCreateIndex = make("aCreateIndex", QStringLiteral("Create &Index"), QString(), newIcon(NodeKind::Index));
    aCreateView = make("aCreateView", QStringLiteral("Create &View"), QString(), newIcon(NodeKind::View));
    CreateProc = make("CreateProc", QStringLiteral("Create &Procedure"), QString(), newIcon(NodeKind::Procedure));
    CreateFunc = make("CreateFunc", QStringLiteral("Create &Function"), QString(), newIcon(NodeKind::Function));
    CreatePackage = make("CreatePackage", QStringLiteral("Create P&ackage"), QString(), newIcon(NodeKind::Package));
    aCreateTrigger = make("aCreateTrigger", QStringLiteral("Create T&rigger"), QString(), newIcon(NodeKind::Trigger));
    ManageUser = make("ManageUser", QStringLiteral("Manage User"), QString(), kindIcon(NodeKind::Schema));
    ManageTable = make("ManageTable", QStringLiteral("Manage Table"), QString(), kindIcon(NodeKind::Table));
    aManageIndex = make("aManageIndex", QStringLiteral("Manage Index"), QString(), kindIcon(NodeKind::Index));
    aManageView = make("aManageView", QStringLiteral("Manage View"), QString(), kindIcon(NodeKind::View));
    aDuplicateObject = make("aDuplicateObject", QStringLiteral("Duplicate Object"), QString(), kindIcon(91));
    aDropObject = make("aDropObjectAction", QStringLiteral("Drop Object"), QString(), kindIcon(90));
    ShowSettings =
        make("ShowSettings", QStringLiteral("&Settings"), QStringLiteral("Show Settings"));
    // The tool bar's own settings button, with its own hint.
    tbSettings = make("tbSettings", QStringLiteral("Settings"), QStringLiteral("Settings"),
                    SharedImages::action(Action::Settings));
    aHelp = make("aHelp", QStringLiteral("Help"), QStringLiteral("Help"),
                 SharedImages::action(Action::Help));
    aHelp->setShortcut(QKeySequence::HelpContents);
    // On the menu bar an entry with a picture shows only the picture: these two keep their text.
    aAbout = make("About1", QStringLiteral("&About"), QString());

    // The create and manage commands: each opens the window of its node kind.
    const QList<QPair<QAction*, int>> windows = {{CreateUser, NodeKind::SchemasFolder},
                                                 {CreateTable, NodeKind::TablesFolder},
                                                 {aCreateIndex, NodeKind::IndexesFolder},
                                                 {aCreateView, NodeKind::ViewsFolder},
                                                 {CreateProc, NodeKind::ProceduresFolder},
                                                 {CreateFunc, NodeKind::FunctionsFolder},
                                                 {CreatePackage, NodeKind::PackagesFolder},
                                                 {aCreateTrigger, NodeKind::TriggersFolder},
                                                 {ManageUser, NodeKind::Schema},
                                                 {ManageTable, NodeKind::Table},
                                                 {aManageIndex, NodeKind::Index},
                                                 {aManageView, NodeKind::View},
                                                 {aLogminer, NodeKind::LogMiner},
                                                 {aExtract, NodeKind::ExtractDDL},
                                                 {aSessions, NodeKind::Sessions},
                                                 {aSGAMonitor, NodeKind::SGAMonitor}};
    // Each window command carries its kind as kTag, which updateCommandActions reads to enable it
    // only when a factory exists; the kind is copied into k because the lambda captures a plain
    // int.
    for (const auto& [action, kind] : windows) {
        action->setProperty(kTag, kind);
        const int k = kind;
        // Tagged actions go through OpenNodeWindow, which takes owner, name and database from the
        // tree selection.
        connect(action, &QAction::triggered, this, [this, k] { OpenNodeWindow(k); });
        addDatabaseAction(action);
    }
    // These four follow the connection state but carry no tag, so no factory check applies to them
    // in updateCommandActions.
    for (QAction* a : {aShowSQLEditor, aSQLMonitor, aExport, aImport})
        addDatabaseAction(a);

    connect(aRegisterDatabase, &QAction::triggered, this, &TMainForm::aRegisterDatabaseExecute);
    connect(aUnregisterDatabase, &QAction::triggered, this, &TMainForm::aUnregisterDatabaseExecute);
    connect(aConnect, &QAction::triggered, this, &TMainForm::aConnectExecute);
    connect(aDisconnect, &QAction::triggered, this, &TMainForm::aDisconnectExecute);
    connect(aExit, &QAction::triggered, this, &QWidget::close);
    connect(aFindInTree, &QAction::triggered, this, &TMainForm::aFindInTreeExecute);
    connect(aMoveTree, &QAction::triggered, this, &TMainForm::aMoveTreeExecute);
    connect(aRefreshTree, &QAction::triggered, this, &TMainForm::aRefreshTreeExecute);
    connect(aShowSQLEditor, &QAction::triggered, this, &TMainForm::aShowSQLEditorExecute);
    connect(aSQLMonitor, &QAction::triggered, this, &TMainForm::aSQLMonitorExecute);
    connect(aExport, &QAction::triggered, this, &TMainForm::aExportExecute);
    connect(aImport, &QAction::triggered, this, &TMainForm::aImportExecute);
    connect(aHelp, &QAction::triggered, this, &TMainForm::aHelpExecute);
    connect(aAbout, &QAction::triggered, this, &TMainForm::About1Click);
    connect(aDropObject, &QAction::triggered, this, &TMainForm::aDropObjectClick);
    connect(aDuplicateObject, &QAction::triggered, this, [this] {
        QTreeWidgetItem* node = tvObjects->currentItem();
        if (!node) return;
        // A DuplicateObject hook, when set, takes precedence over a registered window; with
        // neither the command does nothing.
        if (DuplicateObject)
            DuplicateObject(node);
        else if (HasWindowFactory(NodeKind::DuplicateObject))
            OpenNodeWindow(NodeKind::DuplicateObject);
    });
    connect(ShowSettings, &QAction::triggered, this, [this] {
        if (ShowSettingsDialog) ShowSettingsDialog();
    });
    // The tool bar button only re-fires ShowSettings, so both share one handler.
    connect(tbSettings, &QAction::triggered, ShowSettings, &QAction::trigger);
}

void TMainForm::createMenus() {
    QMenu* database = menuBar()->addMenu(QStringLiteral("&Database"));
    database->setObjectName(QStringLiteral("Database1"));
    database->addAction(aConnect);
    database->addAction(aDisconnect);
    database->addSeparator();
    database->addAction(aRegisterDatabase);
    database->addAction(aUnregisterDatabase);
    database->addSeparator();
    database->addAction(aFindInTree);
    database->addAction(aMoveTree);
    database->addSeparator();
    database->addAction(aExit);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("Tools1"));
    for (QAction* a : {aShowSQLEditor, aLogminer, aExtract, aSQLMonitor, aExport, aImport})
        tools->addAction(a);
    tools->addSeparator();
    // aSessions and aSGAMonitor are locals of createActions, so they are found again by object
    // name.
    for (const char* name : {"aSessions", "aSGAMonitor"})
        tools->addAction(findChild<QAction*>(QString::fromLatin1(name)));

    QMenu* newObject = menuBar()->addMenu(QStringLiteral("&New Object"));
    newObject->setObjectName(QStringLiteral("NewObject1"));
    for (QAction* a : {CreateUser, CreateTable, aCreateIndex, aCreateView, CreateProc, CreateFunc,
                       CreatePackage, aCreateTrigger})
        newObject->addAction(a);

    menuBar()->addAction(ShowSettings);
    menuBar()->addAction(aAbout);

    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    // Icons with their hints: both bars fit beside each other on a 1280-pixel screen.
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar->addAction(aRegisterDatabase);
    ToolBar->addAction(aUnregisterDatabase);
    ToolBar->addAction(aConnect);
    ToolBar->addAction(aDisconnect);
    ToolBar->addSeparator();
    ToolBar->addAction(aFindInTree);
    ToolBar->addAction(aMoveTree);
    ToolBar->addSeparator();
    ToolBar->addAction(aShowSQLEditor);
    ToolBar->addAction(aSQLMonitor);
    ToolBar->addAction(aLogminer);
    ToolBar->addAction(aExtract);
    ToolBar->addSeparator();
    ToolBar->addAction(tbSettings);
    ToolBar->addAction(aHelp);

    // The editor tool bar: its buttons start disabled; the active SQL editor takes them over.
    ToolBar1 = AddEditorToolBar(this);
    TEditFrameF::setMainToolbar(ToolBar1);
    // Editors ask the main form for the dragged node's name through this static function.
    TTextTools::setDraggedNameProvider(&TMainForm::DraggedObjectName);
}

void TMainForm::createPopup() {
    // The tree's popup: entries of their own (they hide per node), each running its action.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // An entry mirrors its action: it copies icon, text and enabled state, triggers the action,
    // and follows the action's later enable changes; the command property lets PopupEntryOf find
    // it again.
    auto entry = [this](const char* name, QAction* action, int tag) {
        QAction* e = PopupMenu1->addAction(action->icon(), action->text());
        e->setObjectName(QString::fromLatin1(name));
        e->setProperty(kTag, tag);
        e->setProperty("command", QVariant::fromValue<QObject*>(action));
        e->setEnabled(action->isEnabled());
        connect(e, &QAction::triggered, action, &QAction::trigger);
        connect(action, &QAction::changed, e, [e, action] { e->setEnabled(action->isEnabled()); });
        return e;
    };
    auto separator = [this](const char* name, int tag) {
        QAction* s = PopupMenu1->addSeparator();
        s->setObjectName(QString::fromLatin1(name));
        s->setProperty(kTag, tag);
    };
    // Tags drive SetVisibleMenuItems: an entry shows when its tag equals the node's kind, and the
    // tags 98 and 99 and the duplicate and drop entries follow their own rules there.
    entry("ConnectTo2", aConnect, 0);
    entry("DisconnectFrom2", aDisconnect, 1);
    separator("N2", 0);
    entry("RegisterDatabase1", aRegisterDatabase, 99);
    entry("UnregisterDatabase1", aUnregisterDatabase, 99);
    separator("N4", 0);
    entry("aRefreshTree1", aRefreshTree, 98);
    separator("N3", 0);
    // The action's text "Create&Table" would read without a space, so the entry gets its own.
    entry("CreateTable1", CreateTable, 4)->setText(QStringLiteral("Create Table"));
    entry("ManageTable1", ManageTable, 5);
    entry("CreateUser1", CreateUser, 3);
    entry("ManageUser1", ManageUser, 2);
    entry("CreateIndex2", aCreateIndex, 23);
    entry("ManageIndex1", aManageIndex, 24);
    entry("CreateView1", aCreateView, 10);
    entry("ManageView1", aManageView, 11);
    entry("CreateProcedure1", CreateProc, 57);
    entry("CreateFunction1", CreateFunc, 12);
    entry("CreatePackage1", CreatePackage, 64);
    entry("CreateTrigger1", aCreateTrigger, 70);
    entry("ManageSessions1", findChild<QAction*>(QStringLiteral("aSessions")), NodeKind::Sessions);
    entry("ShowSGAMonitor1", findChild<QAction*>(QStringLiteral("aSGAMonitor")),
          NodeKind::SGAMonitor);
    entry("DuplicateObject1", aDuplicateObject, 91)->setProperty(kPicture, 91);
    entry("aDropObject", aDropObject, 190);
}

// A linear scan over the popup's entries; null when no entry mirrors the action.
QAction* TMainForm::PopupEntryOf(const QAction* action) const {
    for (QAction* e : PopupMenu1->actions())
        if (e->property("command").value<QObject*>() == action) return e;
    return nullptr;
}

bool TMainForm::ForDropping(int kind, const QAction* entry) {
    // Only the entry named aDropObject can pass, and only for the kinds listed below; any other
    // entry or kind gives false.
    if (!entry || entry->objectName() != QLatin1String("aDropObject")) return false;
    switch (kind) {
    case 5:
    case 11:
    case 13:
    case 24:
    case 58:
    case 60:
    case 63:
    case 65:
    case 66:
    case 68:
    case 69:
        return true;
    default:
        return false;
    }
}

// Example for a node of kind 11: entries tagged 11 show, Refresh (tag 98) shows since the kind is
// not 0, register entries (99) hide, Duplicate shows as 11 is in its list, and Drop shows through
// ForDropping. With no node only the tag 99 entries show.
void TMainForm::SetVisibleMenuItems() {
    QTreeWidgetItem* node = tvObjects->currentItem();
    const int kind = NodeKind(node);
    for (QAction* e : PopupMenu1->actions()) {
        const int tag = e->property(kTag).toInt();
        bool visible;
        if (!node)
            visible = tag == 99;
        else
            visible =
                tag == kind || (tag == 98 && kind != 0) ||
                (tag == 99 && (kind == 0 || kind == 1) && e->text() != "Refresh") ||
                (e->property(kPicture).toInt() == 91 && (kind == 5 || kind == 11 || kind == 13 ||
                                                         kind == 58 || kind == 65 || kind == 68)) ||
                ForDropping(kind, e);
        e->setVisible(visible);
    }
}

// The kind lives in NodeKindRole of column 0; -1 for null or for an item whose role does not
// convert to an int.
int TMainForm::NodeKind(const QTreeWidgetItem* node) {
    if (!node) return -1;
    bool ok = false;
    const int kind = node->data(0, NodeKindRole).toInt(&ok);
    return ok ? kind : -1;
}

void TMainForm::SetNodeKind(QTreeWidgetItem* node, int kind) {
    // Setting the kind also sets the picture, so the two always change together.
    node->setData(0, NodeKindRole, kind);
    SetItemImage(node, kind);
}

// Walks up to the connected database root; a node under an unconnected root, or under no root,
// gives null.
TDatabaseNode* TMainForm::DatabaseNodeOf(QTreeWidgetItem* node) {
    for (QTreeWidgetItem* n = node; n; n = n->parent()) {
        if (NodeKind(n) == NodeKind::ConnectedDatabase) return dynamic_cast<TDatabaseNode*>(n);
    }
    return nullptr;
}

// Null when the node is not under a connected database.
TOrabase* TMainForm::DatabaseOf(QTreeWidgetItem* node) {
    TDatabaseNode* root = DatabaseNodeOf(node);
    return root ? root->database.data() : nullptr;
}

QTreeWidgetItem* TMainForm::SchemaNodeOf(QTreeWidgetItem* node) {
    for (QTreeWidgetItem* n = node; n; n = n->parent())
        if (NodeKind(n) == NodeKind::Schema) return n;
    return nullptr;
}

// The nearest node of the kind, the node itself included, walking up; an empty string if none.
QString TMainForm::AncestorText(QTreeWidgetItem* node, int kind) {
    for (QTreeWidgetItem* n = node; n; n = n->parent())
        if (NodeKind(n) == kind) return n->text(0);
    return QString();
}

// An exact, case-sensitive match on the root's text; null if none matches.
TDatabaseNode* TMainForm::RootNamed(const QString& name) const {
    for (int i = 0; i < tvObjects->topLevelItemCount(); ++i) {
        auto* root = static_cast<TDatabaseNode*>(tvObjects->topLevelItem(i));
        if (root->text(0) == name) return root;
    }
    return nullptr;
}

// Returns UnicalIndex of the first database whose server equals name, not its position in the
// list; -1 if none matches.
int TMainForm::IndexOfServer(const QString& name) const {
    for (int i = 0; i < databaseList_->count(); ++i) {
        TOrabase* db = databaseList_->at(i);
        if (db && db->server() == name) return db->UnicalIndex();
    }
    return -1;
}

// One unconnected root per registered name, in the order RegisteredDatabases gives them.
void TMainForm::ReadRegisteredDatabases() {
    for (const QString& name : RegisteredDatabases())
        tvObjects->addTopLevelItem(new TDatabaseNode(name));
}

// An action added late gets the current connection state at once and then its factory check.
void TMainForm::addDatabaseAction(QAction* action) {
    databaseActions_.append(action);
    action->setEnabled(databaseActionsEnabled_);
    updateCommandActions();
}

// Actions are held as guarded pointers, so ones already destroyed are skipped.
void TMainForm::setDatabaseActionsEnabled(bool connected) {
    databaseActionsEnabled_ = connected;
    for (const QPointer<QAction>& a : databaseActions_) {
        if (a) a->setEnabled(connected);
    }
    updateCommandActions();
    UpdateConnectActions();
}

// True only when the current database sits on a root whose hostInstalled is set.
bool TMainForm::currentHostInstalled() const {
    TOrabase* current = databaseList_->current();
    if (!current) return false;
    for (int i = 0; i < tvObjects->topLevelItemCount(); ++i) {
        auto* root = dynamic_cast<TDatabaseNode*>(tvObjects->topLevelItem(i));
        if (root && root->database == current) return root->hostInstalled;
    }
    return false;
}

// Commands whose window is not there yet stay disabled; the rest follow the database rule.
void TMainForm::updateCommandActions() {
    const bool connected = databaseActionsEnabled_;
    for (const QPointer<QAction>& a : databaseActions_) {
        if (!a) continue;
        const QVariant tag = a->property(kTag);
        // A tagged action needs both a connection and a factory, so being connected is not enough
        // when no window registered for its kind.
        if (tag.isValid()) a->setEnabled(connected && HasWindowFactory(tag.toInt()));
    }
    TOrabase* current = databaseList_->current();
    // LogMiner also needs a DBA connection on the current database; Export and Import need the
    // host install flag of its root.
    if (aLogminer)
        aLogminer->setEnabled(connected && current && current->isDbaConnection() &&
                              HasWindowFactory(NodeKind::LogMiner));
    const bool host = connected && currentHostInstalled();
    if (aExport) aExport->setEnabled(host && HasWindowFactory(NodeKind::Export));
    if (aImport) aImport->setEnabled(host && HasWindowFactory(NodeKind::Import));
    // Duplicate does not depend on the connection at all, only on the hook or a registered window.
    if (aDuplicateObject)
        aDuplicateObject->setEnabled(bool(DuplicateObject) ||
                                     HasWindowFactory(NodeKind::DuplicateObject));
}

void TMainForm::UpdateConnectActions() {
    const int kind = NodeKind(tvObjects->currentItem());
    // Connect is offered only on an unconnected root, Disconnect only on a connected root itself,
    // not on the nodes below it.
    aConnect->setEnabled(kind == NodeKind::RegisteredDatabase);
    aDisconnect->setEnabled(kind == NodeKind::ConnectedDatabase);
}

void TMainForm::ShowAssistant(bool show) {
    const bool wasHidden = AssPad->isHidden();
    AssPad->setVisible(show);
    // While hidden it followed no selection: coming back it shows the selected node.
    if (show && wasHidden) {
        if (QTreeWidgetItem* node = tvObjects->currentItem()) fillAssistant(node);
    }
}

void TMainForm::ClearAssistant() {
    lvFieldAssistant->clear();
    lAssCaption->clear();
    lvFieldAssistant->setHeaderLabels({QString(), QString()});
}

void TMainForm::setMainCaption(const TOrabase* database) {
    // Example: user SCOTT on server ORCL adds "(SCOTT@ORCL)" after the main title.
    if (database)
        setWindowTitle(kMainTitle + "(" + database->userName() + "@" + database->server() + ")");
    else
        setWindowTitle(kMainTitle);
}

// Makes the node's database current, then updates the title and actions; a node outside any
// connected database leaves the current database as it was.
void TMainForm::SelectDatabase(QTreeWidgetItem* node) {
    if (TDatabaseNode* root = DatabaseNodeOf(node)) {
        const int position = databaseList_->indexOf(root->database);
        if (position >= 0) databaseList_->setCurrentDatabase(position);
    }
    TOrabase* current = databaseList_->current();
    setMainCaption(current);
    if (current) setDatabaseActionsEnabled(current->isConnected());
}

void TMainForm::tvObjectsChange(QTreeWidgetItem* node) {
    UpdateConnectActions();
    const int kind = NodeKind(node);
    // Unconnected roots do not change the current database.
    if (node && kind != NodeKind::RegisteredDatabase) SelectDatabase(node);
    // Repaints of the tree stay off until the method returns, which covers the assistant fill.
    RepaintSuspended suspended(tvObjects);
    if (AssPad->isHidden()) return; // filled when it is shown again
    fillAssistant(node);
}

void TMainForm::fillAssistant(QTreeWidgetItem* node) {
    const int kind = NodeKind(node);
    // Only the listed kinds fill the assistant; any other kind, or no node, clears it.
    const bool shown = kind == 0 || kind == 1 || (kind >= 2 && kind <= 5) ||
                       (kind >= 10 && kind <= 13) || kind == 23 || kind == 24 || kind == 53 ||
                       kind == 57 || kind == 58 || kind == 60 || (kind >= 63 && kind <= 66) ||
                       (kind >= 68 && kind <= 70);
    if (node && shown && ShowNodeInfo)
        ShowNodeInfo(node);
    else
        ClearAssistant();
}

void TMainForm::tvObjectsDblClick(QTreeWidgetItem* node) {
    const int kind = NodeKind(node);
    if (kind == NodeKind::RegisteredDatabase) {
        // aConnectExecute reads the current item, hence it is set first.
        tvObjects->setCurrentItem(node);
        // The name is kept, not the item, so the deferred step finds the root again through
        // RootNamed after the connect.
        const QString name = node->text(0);
        aConnectExecute();
        // The view toggles a double-clicked node after this handler, which would fold the
        // freshly connected database again; expand it once the click is done.
        QTimer::singleShot(0, this, [this, name] {
            if (TDatabaseNode* root = RootNamed(name))
                if (NodeKind(root) == NodeKind::ConnectedDatabase) root->setExpanded(true);
        });
        return;
    }
    // A schema and its folders only expand or collapse (the tree does that itself).
    if (!node || kind == NodeKind::Schema || NodeKind::isFolder(kind)) return;
    OpenNodeWindow(kind);
    // Runs after the window opened, so the new window gets the settings too.
    ApplySettingsToAllWindows();
}

void TMainForm::tvObjectsExpanding(QTreeWidgetItem* node) {
    if (NodeKind(node) != NodeKind::Schema) return;
    // Selecting a node inside a collapsed schema expands it while the view still works on that
    // node: the folders are then rebuilt once the selection is done.
    for (QTreeWidgetItem* n = tvObjects->currentItem(); n; n = n->parent()) {
        // The rebuild is deferred only when the current item lies inside the schema that expands.
        if (n != node) continue;
        auto* tree = static_cast<TObjectsTree*>(tvObjects);
        // A persistent index follows the item through model changes in between; itemOf gives null
        // if the schema is gone and nothing is rebuilt.
        const QPersistentModelIndex index = tree->persistentIndexOf(node);
        QTimer::singleShot(0, this, [this, tree, index] {
            if (QTreeWidgetItem* schema = tree->itemOf(index)) BuildSchemaFolders(schema, false);
        });
        return;
    }
    BuildSchemaFolders(node, false);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    // The list gets its real width only once the panes are laid out (and again whenever a
    // splitter moves), after the main window's own resize: the columns follow the list itself.
    if (lvFieldAssistant && watched == lvFieldAssistant->viewport() &&
        event->type() == QEvent::Resize)
        ResizeAssistantColumns();
    if (watched == tvObjects && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A key that is handled is consumed, so the tree does not also act on it.
        if (tvObjectsKeyDown(key->key(), key->modifiers())) return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::tvObjectsKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Searches start just after the selection, so repeated searches move forward; with nothing
    // selected they start at the first item.
    auto nextStart = [this] {
        QTreeWidgetItem* selected = tvObjects->currentItem();
        return selected ? AbsoluteIndex(selected) + 1 : 0;
    };
    // Enter does what a double click does: opens the object or connects the database. Taken
    // from the key itself, not a shortcut, so it works before the window is first activated.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
        !(modifiers & (Qt::ControlModifier | Qt::AltModifier))) {
        if (QTreeWidgetItem* node = tvObjects->currentItem()) tvObjectsDblClick(node);
        return true;
    }
    if (key == Qt::Key_F && (modifiers & Qt::ControlModifier)) {
        // An empty tree consumes the key without asking.
        if (tvObjects->topLevelItemCount() == 0) return true;
        // The dialog opens with the last text; a cancel keeps that text for F3.
        QString text = findText_;
        if (!dialogs().askText(QStringLiteral("Find in Tree"), QStringLiteral("Find:"), text))
            return true;
        findText_ = text;
        FindInTree(text, nextStart());
        return true;
    }
    // F3 repeats the last text; before any search it is empty and FindInTree does nothing.
    if (key == Qt::Key_F3) {
        FindInTree(findText_, nextStart());
        return true;
    }
    if (key == Qt::Key_F5) {
        aRefreshTree->trigger();
        return true;
    }
    return false;
}

// The position in a pre-order walk over all items, collapsed ones included: the first root is 0
// and its first child 1; -1 if absent.
int TMainForm::AbsoluteIndex(const QTreeWidgetItem* node) const {
    if (!node) return -1;
    int i = 0;
    for (QTreeWidgetItemIterator it(tvObjects); *it; ++it, ++i)
        if (*it == node) return i;
    return -1;
}

void TMainForm::FindInTree(const QString& text, int start) {
    // An empty text matches nothing (F3 before any search).
    if (text.isEmpty()) return;
    int i = 0;
    for (QTreeWidgetItemIterator it(tvObjects); *it; ++it, ++i) {
        // A case-sensitive substring match: "EMP" finds "EMPLOYEES" but not "emp". The walk stops
        // at the last item and does not wrap to the top.
        if (i < start || !(*it)->text(0).contains(text, Qt::CaseSensitive)) continue;
        // Opens every ancestor so the found item can be shown.
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            p->setExpanded(true);
        tvObjects->setCurrentItem(*it);
        tvObjects->scrollToItem(*it);
        tvObjects->setFocus();
        return;
    }
}

QString TMainForm::DraggedObjectName() {
    return draggedObjectName;
}

void TMainForm::tvObjectsDragOver() {
    QTreeWidgetItem* selected = tvObjects->currentItem();
    // Other kinds leave the previous name in place.
    if (selected && draggable(NodeKind(selected))) draggedObjectName = selected->text(0);
}

void TMainForm::aFindInTreeExecute() {
    // Unlike Ctrl+F this starts empty and does not keep the text for F3.
    QString text;
    if (!dialogs().askText(QStringLiteral("Find Object in Tree"), QStringLiteral("Object name:"),
                           text))
        return;
    QTreeWidgetItem* selected = tvObjects->currentItem();
    FindInTree(text, selected ? AbsoluteIndex(selected) + 1 : 0);
}

void TMainForm::aMoveTreeExecute() {
    paTreePad->setVisible(!paTreePad->isVisible());
    // Find stays disabled while the tree is hidden.
    aFindInTree->setEnabled(!paTreePad->isHidden());
}

void TMainForm::aRefreshTreeExecute() {
    QTreeWidgetItem* node = tvObjects->currentItem();
    if (!node) return;
    RepaintSuspended suspended(tvObjects);
    // An object is refreshed by its schema and name; anything else is refreshed as a folder.
    if (NodeKind::isObject(NodeKind(node)))
        RefreshImmediate(node, AncestorText(node, NodeKind::Schema), node->text(0));
    else
        RefreshFolder(node);
}

// ---- windows ----

void TMainForm::ApplySettingsToAllWindows() {
    // The assistant's visibility follows the settings together with the windows.
    ShowAssistant(AppSettings().ShowFields);
    for (QMdiSubWindow* w : MDIArea->subWindowList())
        TBaseForm::ApplySettingsTo(w->widget());
    ApplySettingsToAll();
}

QWidget* TMainForm::ShowObjectWindow(QWidget* window, TOrabase* database) {
    if (!window) return nullptr;
    // The database property is set only when the factory left it unset, so a window may name its
    // own database.
    if (window->property(kWindowDatabaseProperty).isNull())
        window->setProperty(kWindowDatabaseProperty, QVariant::fromValue<QObject*>(database));
    // The base class's constructor ran before the window made its controls: apply now.
    TBaseForm::ApplySettingsTo(window);
    QMdiSubWindow* sub = MDIArea->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowTitle(window->windowTitle());
    sub->move(0, sub->y());
    // The window opens maximized, like the ones WinPageChange brings forward.
    sub->showMaximized();
    // The tab takes the title as it is now; later title changes do not reach the tab.
    AddWindowTab(window->windowTitle(), window);
    return sub;
}

namespace {
// Runs a factory; an exception discards what it built and shows the message.
QWidget* runFactory(const TWindowFactory& factory, const TWindowRequest& request) {
    try {
        return factory(request);
    } catch (const orv::access::DatabaseError& e) {
        dialogs().showError(e.message());
    } catch (const std::exception& e) {
        dialogs().showError(QString::fromUtf8(e.what()));
    }
    return nullptr;
}
} // namespace

void TMainForm::OpenNodeWindow(int kind, const QString& parentName) {
    const TWindowFactory factory = WindowFactoryOf(kind);
    if (!factory) return;
    QTreeWidgetItem* selection = tvObjects->currentItem();
    TWindowRequest request;
    request.main = this;
    request.kind = kind;
    // The database comes from the selection, else from the current one; owner and name come from
    // the selection as well.
    request.database = DatabaseOf(selection);
    if (!request.database) request.database = databaseList_->current();
    request.owner = selection ? AncestorText(selection, NodeKind::Schema) : QString();
    request.name = selection ? selection->text(0) : QString();
    request.parentName = parentName;
    request.create = kind == NodeKind::SchemasFolder || NodeKind::isFolder(kind);
    // The upper-cased text of the connected root above the selection, used after " on " in the
    // caption; empty with no selection.
    const QString dbText = AncestorText(selection, NodeKind::ConnectedDatabase).toUpper();

    // New stored code asks for its name first.
    if (kind == NodeKind::FunctionsFolder || kind == NodeKind::ProceduresFolder ||
        kind == NodeKind::PackagesFolder) {
        const QString word = kind == NodeKind::FunctionsFolder    ? QStringLiteral("function")
                             : kind == NodeKind::ProceduresFolder ? QStringLiteral("procedure")
                                                                  : QStringLiteral("package");
        QString owner = request.owner;
        // With no schema above the selection the prompt names the logged-in user, for example
        // "Function name (SCOTT)".
        if (owner.isEmpty() && request.database) owner = request.database->userName();
        QString caption = word;
        caption[0] = caption[0].toUpper();
        QString name;
        // A cancel returns before any factory runs.
        if (!dialogs().askText(caption + " name (" + owner + ")", "Enter " + word + " name:", name))
            return;
        // Still empty only when there is no database either; the owner then becomes, for example,
        // "function_name".
        if (owner.isEmpty()) owner = word + "_name";
        request.owner = owner;
        request.name = name;
    }
    request.caption = WindowCaption(kind, request.owner, request.name, dbText);
    QPointer<QWidget> window = runFactory(factory, request);
    // A factory that ran a modal dialog, or threw, gives null and nothing is shown.
    if (!window) return;
    ShowObjectWindow(window, request.database);
}

void TMainForm::OpenObject(const QString& owner, const QString& name, int kind,
                           TOrabase* database) {
    // Only schemas and object kinds open here; unlike OpenNodeWindow nothing is asked, the caption
    // uses the database's server, and with no database at all it returns.
    if (!openableObject(kind)) return;
    const TWindowFactory factory = WindowFactoryOf(kind);
    if (!factory) return;
    TWindowRequest request;
    request.main = this;
    request.kind = kind;
    request.database = database ? database : databaseList_->current();
    if (!request.database) return;
    request.owner = owner;
    request.name = name;
    request.caption = WindowCaption(kind, owner, name, request.database->server());
    QPointer<QWidget> window = runFactory(factory, request);
    if (!window) return;
    ShowObjectWindow(window, request.database);
}

void TMainForm::aShowSQLEditorExecute() {
    TOrabase* database = databaseList_->current();
    TEditorForm* form = nullptr;
    try {
        // The editor is created inside the area by ShowNewSQLEditor, so this method adds its tab
        // rather than calling ShowObjectWindow.
        form = ShowNewSQLEditor(MDIArea);
    } catch (const std::exception& e) {
        dialogs().showError(QString::fromUtf8(e.what()));
        return;
    }
    if (!form) return;
    // The editor is tied to the database current when the command ran.
    form->setProperty(kWindowDatabaseProperty, QVariant::fromValue<QObject*>(database));
    AddWindowTab(form->windowTitle(), form);
    ApplySettingsToAllWindows();
}

void TMainForm::OpenScriptFile(const QString& fileName) {
    const QString name = fileName.trimmed();
    if (name.isEmpty()) return;
    QFile file(name);
    // A file that exists but cannot be opened gets the same "not found" message.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        dialogs().showError("File " + name + " not found");
        return;
    }
    // The file is read as UTF-8 and loaded in script mode into a new editor.
    const QString text = QString::fromUtf8(file.readAll());
    TOrabase* database = databaseList_->current();
    TEditorForm* form = ShowNewSQLEditor(MDIArea);
    if (!form) return;
    form->setProperty(kWindowDatabaseProperty, QVariant::fromValue<QObject*>(database));
    form->EditorFrame->cbAsscript->setChecked(true);
    form->EditorFrame->reQuerySQL->setText(text);
    AddWindowTab(form->windowTitle(), form);
    ApplySettingsToAllWindows();
    form->EditorFrame->reQuerySQL->setFocus();
}

void TMainForm::aSQLMonitorExecute() {
    TOrabase* database = databaseList_->current();
    auto* form = new TMonitorForm;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setProperty(kWindowDatabaseProperty, QVariant::fromValue<QObject*>(database));
    ShowObjectWindow(form, database);
    ApplySettingsToAllWindows();
}

void TMainForm::aExportExecute() {
    // Export is refused with a message when the current root lacks the host install; Import has no
    // such check here.
    if (!currentHostInstalled()) {
        dialogs().inform(QStringLiteral("This ability supported only with database-host-installed "
                                        "\nversion of program. Sorry."));
        return;
    }
    OpenNodeWindow(NodeKind::Export);
}

void TMainForm::aImportExecute() {
    OpenNodeWindow(NodeKind::Import);
}

void TMainForm::aHelpExecute() {
    // Says itself when no manual is shipped.
    OpenManual();
}

void TMainForm::About1Click() {
    dialogs().about(kMainTitle + QStringLiteral("\n(2.8.0.1)"), QStringLiteral("About"));
}

void TMainForm::aDropObjectClick() {
    QTreeWidgetItem* selection = tvObjects->currentItem();
    if (!selection) return;
    const int kind = NodeKind(selection);
    const QString name = selection->text(0);
    const QString owner = AncestorText(selection, NodeKind::Schema);
    const QString word = dropWord(kind);
    TOrabase* database = DatabaseOf(selection);
    // Any missing piece, including a kind with no drop keyword, quietly does nothing.
    if (name.isEmpty() || owner.isEmpty() || word.isEmpty() || !database) return;
    if (!dialogs().askYesNo("Really drop object " + owner + "." + name + "?", kMainTitle,
                            Dialogs::Icon::Warning))
        return;
    // Owner and name are quoted, so their case is kept: EMP of SCOTT gives DROP TABLE
    // "SCOTT"."EMP".
    ExecQuiet(database->Immediator(), "DROP " + word + " \"" + owner + "\".\"" + name + "\"");
    RefreshImmediate(selection, owner, QString());
}

// ---- the window bar ----

void TMainForm::AddWindowTab(const QString& caption, QWidget* window) {
    if (!window) return;
    const int index = WinPage->addTab(caption);
    WinPage->setTabData(index, QVariant::fromValue<QObject*>(window));
    WinPage->setCurrentIndex(index);
    // The destroyed connection is made only once per window; closing the window later removes its
    // tab.
    if (!window->property(kWindowTabData).toBool()) {
        window->setProperty(kWindowTabData, true);
        connect(window, &QObject::destroyed, this,
                [this](QObject* gone) { RemoveWindowTab(static_cast<QWidget*>(gone)); });
    }
}

// Removes the first tab pointing at the window; if none does, nothing changes.
void TMainForm::RemoveWindowTab(QWidget* window) {
    for (int i = 0; i < WinPage->count(); ++i) {
        if (WinPage->tabData(i).value<QObject*>() == window) {
            WinPage->removeTab(i);
            return;
        }
    }
}

void TMainForm::WinPageChange(int index) {
    // Out-of-range indexes, or an empty bar, do nothing.
    if (WinPage->count() == 0 || index < 0 || index >= WinPage->count()) return;
    QObject* window = WinPage->tabData(index).value<QObject*>();
    for (QMdiSubWindow* sub : MDIArea->subWindowList()) {
        if (sub->widget() != window) {
            // Other maximized windows are restored first, so only the chosen one ends up
            // maximized.
            if (sub->isMaximized()) sub->showNormal();
            continue;
        }
        auto* database = qobject_cast<TOrabase*>(
            sub->widget()->property(kWindowDatabaseProperty).value<QObject*>());
        const int position = databaseList_->indexOf(database);
        // A window of another database makes that database current, with the title and actions
        // following it.
        if (position >= 0 && position != databaseList_->CurrentDatabase()) {
            databaseList_->setCurrentDatabase(position);
            setMainCaption(database);
            setDatabaseActionsEnabled(database->isConnected());
        }
        sub->showMaximized();
        MDIArea->setActiveSubWindow(sub);
        sub->raise();
        return;
    }
}

// Closes every window whose database property is this database, removing each tab before the
// close.
void TMainForm::CloseWindowsOfDatabase(const TOrabase* database) {
    if (!database) return;
    for (QMdiSubWindow* w : MDIArea->subWindowList()) {
        QWidget* inner = w->widget();
        const auto* owner = inner ? qobject_cast<TOrabase*>(
                                        inner->property(kWindowDatabaseProperty).value<QObject*>())
                                  : nullptr;
        if (owner == database) {
            RemoveWindowTab(inner);
            w->close();
        }
    }
}

bool TMainForm::TrialConnect(const TConnectResult& result) {
    // A throwaway logon on the shared TestConnect session with the dialog's values; it is always
    // disconnected and its password cleared afterwards, whether the logon worked or threw.
    TestConnect->disconnect();
    TestConnect->setConnectMode(result.connectMode);
    TestConnect->setHome(OracleHomeOfChoice(result.homeChoice));
    TestConnect->setUserName(result.userName);
    TestConnect->setPassword(result.password);
    TestConnect->setServer(result.database);
    TestConnect->setCharset(result.charset);
    TestConnect->setDateFormat(result.dateFormat);
    TestConnect->setDateLanguage(result.dateLanguage);
    // A new embedded database is made by its first administrator logon.
    TestConnect->setCreateIfMissing(isEmbeddedAdmin(result));
    ShowPleaseWait(QStringLiteral("Please wait..."), TPleaseWaitAnimation::FindComputer);
    bool connected = false;
    try {
        TestConnect->connect();
        connected = TestConnect->isConnected();
    } catch (const orv::access::DatabaseError& e) {
        dialogs().showError(e.message());
    } catch (const std::exception& e) {
        dialogs().showError(QString::fromUtf8(e.what()));
    }
    TestConnect->disconnect();
    TestConnect->setPassword(QString());
    return connected;
}

void TMainForm::aRegisterDatabaseExecute() {
    const TConnectResult result = RunConnectDialog(true, QString(), this);
    if (!result.ok) return;
    const QString name = result.database;
    for (int i = 0; i < tvObjects->topLevelItemCount(); ++i) {
        // Names compare case-insensitively: "orcl" is refused when "ORCL" is already in the tree.
        if (tvObjects->topLevelItem(i)->text(0).compare(name, Qt::CaseInsensitive) == 0) {
            dialogs().inform("Database " + name + " already registered.");
            return;
        }
    }
    if (name.trimmed().isEmpty()) {
        dialogs().inform(QStringLiteral("Not defined database SID (server name)"));
        return;
    }
    // The new root starts unconnected; SaveRegInfo stores what the dialog returned.
    tvObjects->addTopLevelItem(new TDatabaseNode(name));
    SaveRegInfo(result);
}

void TMainForm::aConnectExecute() {
    auto* node = dynamic_cast<TDatabaseNode*>(tvObjects->currentItem());
    if (!node || NodeKind(node) != NodeKind::RegisteredDatabase) return;
    // Steps: the dialog, a trial logon, saving the registration, opening the real database, then
    // building the connected tree.
    const TConnectResult result = RunConnectDialog(false, node->text(0), this);
    if (!result.ok) return;
    if (!TrialConnect(result)) return;
    SaveRegInfo(result);

    ShowPleaseWait(QStringLiteral("Please wait..."), TPleaseWaitAnimation::FindComputer);
    TOrabase* database = nullptr;
    try {
        database = databaseList_->openDatabase(result, this);
    } catch (const orv::access::DatabaseError& e) {
        dialogs().showError(e.message());
    } catch (const std::exception& e) {
        dialogs().showError(QString::fromUtf8(e.what()));
    }
    // A failed open leaves the node unconnected, although the registration has already been saved.
    if (!database || !database->SuccessCreated()) return;

    node->database = database;
    // The node pointer is replaced by what BuildDatabaseTree returns before that node is expanded.
    node = BuildDatabaseTree(node);
    setDatabaseActionsEnabled(true);
    node->setExpanded(true);
    setMainCaption(database);
    tvObjects->setFocus();
    UpdateConnectActions();
    if (!AssPad->isHidden() && ShowNodeInfo) ShowNodeInfo(node);
}

void TMainForm::forgetDatabase(TOrabase* database) {
    if (!database) return;
    // Windows close before the database leaves the list.
    CloseWindowsOfDatabase(database);
    const int position = databaseList_->indexOf(database);
    if (position >= 0) databaseList_->remove(position);
}

void TMainForm::aDisconnectExecute() {
    // Works from any node under a connected root: the root reverts to unconnected and loses its
    // children before its database is forgotten.
    TDatabaseNode* node = DatabaseNodeOf(tvObjects->currentItem());
    if (node) {
        TOrabase* database = node->database;
        SetNodeKind(node, NodeKind::RegisteredDatabase);
        qDeleteAll(node->takeChildren());
        node->database = nullptr;
        // Exactly the database of this node, whatever is current.
        forgetDatabase(database);
        tvObjects->setCurrentItem(node);
    }
    setMainCaption(nullptr);
    ClearAssistant();
    setDatabaseActionsEnabled(false);
}

void TMainForm::aUnregisterDatabaseExecute() {
    QTreeWidgetItem* selected = tvObjects->currentItem();
    if (!selected) return;
    TOrabase* current = databaseList_->current();
    // Without a connected root the selected item itself is taken as the root to remove.
    QTreeWidgetItem* root = selected;
    if (TDatabaseNode* node = DatabaseNodeOf(selected)) {
        TOrabase* database = node->database;
        node->database = nullptr;
        forgetDatabase(database);
        root = node;
    }
    // The registration is deleted by the root's text, then the item itself.
    DeleteRegInfo(root->text(0));
    delete root;
    // The caption and the actions must not keep showing a database that is gone.
    if (current && !databaseList_->current()) {
        setMainCaption(nullptr);
        setDatabaseActionsEnabled(false);
    }
    UpdateConnectActions();
}

void TMainForm::closeEvent(QCloseEvent* event) {
    // Unless the user declines, saves the tree width, settings and layout, closes every window,
    // then clears the databases.
    if (AppSettings().ConfirmExit &&
        !dialogs().askYesNo(QStringLiteral("Really close application?"), kMainTitle,
                            Dialogs::Icon::Warning)) {
        event->ignore();
        return;
    }
    // The width is saved only while the pane is visible.
    if (paTreePad->isVisible()) AppSettings().TreeWidth = paTreePad->width();
    SaveSettings(AppSettings());
    SaveWindowLayout(this, Splitter1);
    for (QMdiSubWindow* w : MDIArea->subWindowList())
        w->close();
    databaseList_->clear();
    event->accept();
}

void TMainForm::ResizeAssistantColumns() {
    const int w = lvFieldAssistant->viewport()->width();
    // Splits the viewport width in halves less small margins: a 400-pixel viewport gives columns
    // of 199 and 195.
    lvFieldAssistant->setColumnWidth(0, qRound(w / 2.0) - 1);
    lvFieldAssistant->setColumnWidth(1, qRound(w / 2.0) - 5);
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    ResizeAssistantColumns();
    // The width is recorded only while both are shown, so resizes before the window is visible or
    // while the tree is hidden do not overwrite it.
    if (isVisible() && paTreePad->isVisible()) AppSettings().TreeWidth = paTreePad->width();
}
