#include "workspace/mainform.h"

#include "core/appsettings.h"
#include "core/dialogs.h"
#include "core/helpers.h"
#include "core/images.h"
#include "orv/access/session.h"
#include "workspace/connectform.h"
#include "workspace/logoform.h"
#include "workspace/nodekinds.h"
#include "workspace/reginfo.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The popup entries select themselves by node kind through this tag.
const char* const kTag = "tag";

bool isEmbeddedAdmin(const TConnectResult& r) {
    if (orv::access::embeddedPathFor(r.database).isEmpty()) return false;
    const QString user = r.userName.trimmed().toUpper();
    return user == QLatin1String("SYS") || user == QLatin1String("SYSTEM");
}

} // namespace

TDatabaseNode::TDatabaseNode(const QString& name) : QTreeWidgetItem(QStringList{name}) {
    TMainForm::SetNodeKind(this, NodeKind::RegisteredDatabase);
}

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent), databaseList_(new DatabaseList(this)),
      TestConnect(std::make_unique<orv::access::Session>()) {
    setObjectName(QStringLiteral("TMainForm"));

    // 1. The splash window.
    logo_ = new TLogoForm;
    logo_->show();
    logo_->repaint();

    createTree();
    createActions();

    // 2. The registered databases, as unconnected roots.
    ReadRegisteredDatabases();

    // 3-5. Settings, title, actions.
    LoadSettings(AppSettings());
    setWindowTitle(kMainTitle);
    setDatabaseActionsEnabled(false);
    ShowAssistant(AppSettings().ShowFields);
    const int treeWidth = AppSettings().TreeWidth;
    auto* central = static_cast<QSplitter*>(centralWidget());
    central->setSizes({treeWidth, qMax(100, width() - treeWidth)});
    UpdateConnectActions();
}

TMainForm::~TMainForm() {
    // The databases go before the tree that points at them.
    databaseList_->clear();
    if (logo_) delete logo_.data();
}

void TMainForm::createTree() {
    auto* central = new QSplitter(Qt::Horizontal, this);
    central->setObjectName(QStringLiteral("splitTree"));

    paTreePad = new QWidget(central);
    paTreePad->setObjectName(QStringLiteral("paTreePad"));
    auto* padLayout = new QVBoxLayout(paTreePad);
    padLayout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, paTreePad);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    padLayout->addWidget(Splitter1);

    tvObjects = new QTreeWidget(Splitter1);
    tvObjects->setObjectName(QStringLiteral("tvObjects"));
    tvObjects->setHeaderLabel(QStringLiteral("Databases"));
    tvObjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvObjects->setContextMenuPolicy(Qt::CustomContextMenu);
    tvObjects->setToolTip(QStringLiteral("Find (Ctrl + F)"));
    tvObjects->setExpandsOnDoubleClick(true);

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
    Splitter1->setCollapsible(1, false);
    ClearAssistant();

    MDIArea = new QMdiArea(central);
    MDIArea->setObjectName(QStringLiteral("MDIArea"));
    central->addWidget(paTreePad);
    central->addWidget(MDIArea);
    central->setStretchFactor(1, 1);
    setCentralWidget(central);

    connect(tvObjects, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { tvObjectsChange(current); });
    connect(tvObjects, &QTreeWidget::itemClicked, this, [this] { UpdateConnectActions(); });
    connect(tvObjects, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* node) { tvObjectsDblClick(node); });
    connect(tvObjects, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (QTreeWidgetItem* item = tvObjects->itemAt(pos)) tvObjects->setCurrentItem(item);
        SetVisibleMenuItems();
        PopupMenu1->popup(tvObjects->viewport()->mapToGlobal(pos));
    });
}

void TMainForm::createActions() {
    auto make = [this](const char* name, const QString& text, const QString& hint) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!hint.isEmpty()) a->setToolTip(hint);
        return a;
    };
    aRegisterDatabase = make("aRegisterDatabase", QStringLiteral("Add Database to Tree"),
                             QStringLiteral("Add Database To Tree"));
    aUnregisterDatabase =
        make("aUnregisterDatabase", QStringLiteral("Remove Database from Tree"), QString());
    aConnect =
        make("aConnect", QStringLiteral("Connect To..."), QStringLiteral("Connect to Database"));
    aDisconnect = make("aDisconnect", QStringLiteral("Disconnect From..."),
                       QStringLiteral("Disconnect from Database"));
    aExit = make("Exit1", QStringLiteral("Exit"), QString());
    aRegisterDatabase->setIcon(SharedImages::icon(0));
    aUnregisterDatabase->setIcon(SharedImages::icon(30));
    aConnect->setIcon(SharedImages::icon(1));
    aDisconnect->setIcon(SharedImages::icon(31));

    connect(aRegisterDatabase, &QAction::triggered, this, &TMainForm::aRegisterDatabaseExecute);
    connect(aUnregisterDatabase, &QAction::triggered, this, &TMainForm::aUnregisterDatabaseExecute);
    connect(aConnect, &QAction::triggered, this, &TMainForm::aConnectExecute);
    connect(aDisconnect, &QAction::triggered, this, &TMainForm::aDisconnectExecute);
    connect(aExit, &QAction::triggered, this, &QWidget::close);

    QMenu* database = menuBar()->addMenu(QStringLiteral("Database"));
    database->setObjectName(QStringLiteral("Database1"));
    database->addAction(aConnect);
    database->addAction(aDisconnect);
    database->addSeparator();
    database->addAction(aRegisterDatabase);
    database->addAction(aUnregisterDatabase);
    database->addSeparator();
    database->addAction(aExit);

    ToolBar = addToolBar(QStringLiteral("ToolBar"));
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar->addAction(aRegisterDatabase);
    ToolBar->addAction(aUnregisterDatabase);
    ToolBar->addAction(aConnect);
    ToolBar->addAction(aDisconnect);

    // The tree's popup: entries of their own (they hide per node), each running its action.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto entry = [this](const char* name, QAction* action, int tag) {
        QAction* e = PopupMenu1->addAction(action->text());
        e->setObjectName(QString::fromLatin1(name));
        e->setProperty(kTag, tag);
        e->setEnabled(action->isEnabled());
        connect(e, &QAction::triggered, action, &QAction::trigger);
        connect(action, &QAction::changed, e, [e, action] { e->setEnabled(action->isEnabled()); });
    };
    auto separator = [this](const char* name, int tag) {
        QAction* s = PopupMenu1->addSeparator();
        s->setObjectName(QString::fromLatin1(name));
        s->setProperty(kTag, tag);
    };
    entry("ConnectTo2", aConnect, 0);
    entry("DisconnectFrom2", aDisconnect, 1);
    separator("N2", 0);
    entry("RegisterDatabase1", aRegisterDatabase, 99);
    entry("UnregisterDatabase1", aUnregisterDatabase, 99);
}

void TMainForm::SetVisibleMenuItems() {
    QTreeWidgetItem* node = tvObjects->currentItem();
    const int kind = NodeKind(node);
    for (QAction* e : PopupMenu1->actions()) {
        const int tag = e->property(kTag).toInt();
        bool visible;
        if (!node)
            visible = tag == 99;
        else
            visible = tag == kind || (tag == 98 && kind != 0) ||
                      (tag == 99 && (kind == 0 || kind == 1) && e->text() != "Refresh");
        e->setVisible(visible);
    }
}

int TMainForm::NodeKind(const QTreeWidgetItem* node) {
    if (!node) return -1;
    bool ok = false;
    const int kind = node->data(0, NodeKindRole).toInt(&ok);
    return ok ? kind : -1;
}

void TMainForm::SetNodeKind(QTreeWidgetItem* node, int kind) {
    node->setData(0, NodeKindRole, kind);
    SetItemImage(node, kind);
}

TDatabaseNode* TMainForm::DatabaseNodeOf(QTreeWidgetItem* node) {
    for (QTreeWidgetItem* n = node; n; n = n->parent()) {
        if (NodeKind(n) == NodeKind::ConnectedDatabase) return dynamic_cast<TDatabaseNode*>(n);
    }
    return nullptr;
}

TOrabase* TMainForm::DatabaseOf(QTreeWidgetItem* node) {
    TDatabaseNode* root = DatabaseNodeOf(node);
    return root ? root->database.data() : nullptr;
}

TDatabaseNode* TMainForm::RootNamed(const QString& name) const {
    for (int i = 0; i < tvObjects->topLevelItemCount(); ++i) {
        auto* root = static_cast<TDatabaseNode*>(tvObjects->topLevelItem(i));
        if (root->text(0) == name) return root;
    }
    return nullptr;
}

void TMainForm::ReadRegisteredDatabases() {
    for (const QString& name : RegisteredDatabases())
        tvObjects->addTopLevelItem(new TDatabaseNode(name));
}

void TMainForm::addDatabaseAction(QAction* action) {
    databaseActions_.append(action);
    action->setEnabled(databaseActionsEnabled_);
}

void TMainForm::setDatabaseActionsEnabled(bool connected) {
    databaseActionsEnabled_ = connected;
    for (const QPointer<QAction>& a : databaseActions_) {
        if (a) a->setEnabled(connected);
    }
    UpdateConnectActions();
}

void TMainForm::UpdateConnectActions() {
    const int kind = NodeKind(tvObjects->currentItem());
    aConnect->setEnabled(kind == NodeKind::RegisteredDatabase);
    aDisconnect->setEnabled(kind == NodeKind::ConnectedDatabase);
}

void TMainForm::ShowAssistant(bool show) {
    AssPad->setVisible(show);
}

void TMainForm::ClearAssistant() {
    lvFieldAssistant->clear();
    lAssCaption->clear();
    lvFieldAssistant->setHeaderLabels({QString(), QString()});
}

void TMainForm::setMainCaption(const TOrabase* database) {
    if (database)
        setWindowTitle(kMainTitle + "(" + database->userName() + "@" + database->server() + ")");
    else
        setWindowTitle(kMainTitle);
}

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
    if (node && NodeKind(node) != NodeKind::RegisteredDatabase) SelectDatabase(node);
    // The assistant panel's contents come with its own window work; for now it starts empty.
    ClearAssistant();
}

void TMainForm::tvObjectsDblClick(QTreeWidgetItem* node) {
    if (NodeKind(node) == NodeKind::RegisteredDatabase) {
        tvObjects->setCurrentItem(node);
        aConnectExecute();
    }
}

void TMainForm::CloseWindowsOfDatabase(const TOrabase* database) {
    if (!database) return;
    for (QMdiSubWindow* w : MDIArea->subWindowList()) {
        QWidget* inner = w->widget();
        const auto* owner = inner ? qobject_cast<TOrabase*>(
                                        inner->property(kWindowDatabaseProperty).value<QObject*>())
                                  : nullptr;
        if (owner == database) w->close();
    }
}

bool TMainForm::TrialConnect(const TConnectResult& result) {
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
        if (tvObjects->topLevelItem(i)->text(0).compare(name, Qt::CaseInsensitive) == 0) {
            dialogs().inform("Database " + name + " already registered.");
            return;
        }
    }
    if (name.trimmed().isEmpty()) {
        dialogs().inform(QStringLiteral("Not defined database SID (server name)"));
        return;
    }
    tvObjects->addTopLevelItem(new TDatabaseNode(name));
    SaveRegInfo(result);
}

void TMainForm::aConnectExecute() {
    auto* node = dynamic_cast<TDatabaseNode*>(tvObjects->currentItem());
    if (!node || NodeKind(node) != NodeKind::RegisteredDatabase) return;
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
    if (!database || !database->SuccessCreated()) return;

    node->database = database;
    BuildDatabaseTree(node);
    setDatabaseActionsEnabled(true);
    node->setExpanded(true);
    setMainCaption(database);
    tvObjects->setFocus();
    UpdateConnectActions();
}

void TMainForm::BuildDatabaseTree(TDatabaseNode* node) {
    TOrabase* database = node->database;
    if (!database) return;
    tvObjects->setUpdatesEnabled(false);
    SetNodeKind(node, NodeKind::ConnectedDatabase);
    auto* schemas = new QTreeWidgetItem(node, QStringList{QStringLiteral("Schemas (Users)")});
    SetNodeKind(schemas, NodeKind::SchemasFolder);
    const int position = databaseList_->indexOf(database);
    if (position >= 0) databaseList_->setCurrentDatabase(position);
    database->Users()->LoadUsers();
    for (const TOUser& user : database->Users()->Users()) {
        auto* schema = new QTreeWidgetItem(schemas, QStringList{user.UserName});
        SetNodeKind(schema, NodeKind::Schema);
    }
    tvObjects->setUpdatesEnabled(true);
}

void TMainForm::forgetDatabase(TOrabase* database) {
    if (!database) return;
    CloseWindowsOfDatabase(database);
    const int position = databaseList_->indexOf(database);
    if (position >= 0) databaseList_->remove(position);
}

void TMainForm::aDisconnectExecute() {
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
    QTreeWidgetItem* root = selected;
    if (TDatabaseNode* node = DatabaseNodeOf(selected)) {
        TOrabase* database = node->database;
        node->database = nullptr;
        forgetDatabase(database);
        root = node;
    }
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
    if (AppSettings().ConfirmExit &&
        !dialogs().askYesNo(QStringLiteral("Really close application?"), kMainTitle,
                            Dialogs::Icon::Warning)) {
        event->ignore();
        return;
    }
    if (paTreePad->isVisible()) AppSettings().TreeWidth = paTreePad->width();
    SaveSettings(AppSettings());
    for (QMdiSubWindow* w : MDIArea->subWindowList())
        w->close();
    databaseList_->clear();
    event->accept();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    const int w = lvFieldAssistant->viewport()->width();
    lvFieldAssistant->setColumnWidth(0, qRound(w / 2.0) - 1);
    lvFieldAssistant->setColumnWidth(1, qRound(w / 2.0) - 5);
    if (isVisible() && paTreePad->isVisible()) AppSettings().TreeWidth = paTreePad->width();
}
