// The main window: the tree of registered and connected databases, connecting and disconnecting.
#pragma once

#include "core/databaselist.h"
#include "core/orabase.h"
#include "workspace/logoform.h"

#include <QList>
#include <QMainWindow>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <functional>
#include <memory>

class QAction;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QLabel;
class QMdiArea;
class QMenu;
class QSplitter;
class QTabBar;
class QToolBar;

namespace orv::access {
class Session;
}

// A root node of the tree: a registered database, holding its connected database (if any) by a
// guarded handle, so the node never depends on a position in the database list.
class TDatabaseNode : public QTreeWidgetItem {
public:
    explicit TDatabaseNode(const QString& name);
    QPointer<TOrabase> database;
    // Whether the program runs on the database's host, evaluated when the tree was built.
    bool hostInstalled = false;
};

// The tree pane: a table, a valid view, procedure, function or package drags its name as text.
class TObjectsTree : public QTreeWidget {
    Q_OBJECT
public:
    using QTreeWidget::QTreeWidget;
    std::function<void()> onDragOver;
    QPersistentModelIndex persistentIndexOf(QTreeWidgetItem* item) const {
        return QPersistentModelIndex(indexFromItem(item));
    }
    // Null when the index no longer stands for a node.
    QTreeWidgetItem* itemOf(const QPersistentModelIndex& index) const {
        return index.isValid() ? itemFromIndex(index) : nullptr;
    }

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    int sizeHintForColumn(int column) const override;
    void resizeEvent(QResizeEvent* event) override;
};

inline const QString kMainTitle = QStringLiteral("Zelqor Orvistor for Oracle");

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    QTreeWidget* tvObjects;
    QWidget* paTreePad;
    QSplitter* Splitter0; // tree pane | window area
    QSplitter* Splitter1;
    QWidget* AssPad;
    QLabel* lAssCaption;
    QTreeWidget* lvFieldAssistant = nullptr;
    QMdiArea* MDIArea;
    QToolBar* ToolBar;
    QToolBar* ToolBar1;
    QMenu* PopupMenu1;
    QTabBar* WinPage;

    QAction* aRegisterDatabase;
    QAction* aUnregisterDatabase;
    QAction* aConnect;
    QAction* aDisconnect;
    QAction* aExit;
    QAction* aFindInTree;
    QAction* aMoveTree;
    QAction* aRefreshTree;
    QAction* aShowSQLEditor;
    QAction* aLogminer;
    QAction* aExtract;
    QAction* aSQLMonitor;
    QAction* aExport;
    QAction* aImport;
    QAction* CreateUser;
    QAction* CreateTable;
    QAction* aCreateIndex;
    QAction* aCreateView;
    QAction* CreateProc;
    QAction* CreateFunc;
    QAction* CreatePackage;
    QAction* aCreateTrigger;
    QAction* ManageUser;
    QAction* ManageTable;
    QAction* aManageIndex;
    QAction* aManageView;
    QAction* aDuplicateObject;
    QAction* aDropObject;
    QAction* ShowSettings;
    QAction* tbSettings;
    QAction* aHelp;
    QAction* aAbout;

    // Hooks for the panels and dialogs built apart: the assistant panel shows a node, the
    // settings dialog opens, an object is duplicated. Unset hooks do nothing (and the duplicate
    // entry stays disabled).
    std::function<void(QTreeWidgetItem*)> ShowNodeInfo;
    std::function<void()> ShowSettingsDialog;
    std::function<void(QTreeWidgetItem*)> DuplicateObject;

    DatabaseList& databases() const { return *databaseList_; }
    // The splash window while it is shown.
    TLogoForm* logoForm() const { return logo_; }
    // The main window alive now, or nullptr.
    static TMainForm* instance();

    // Node kind of an item (-1 for none) and setting it (with its picture).
    static int NodeKind(const QTreeWidgetItem* node);
    static void SetNodeKind(QTreeWidgetItem* node, int kind);
    // The root of the node when it is a connected database (kind 1), or nullptr.
    static TDatabaseNode* DatabaseNodeOf(QTreeWidgetItem* node);
    // The connected database the node belongs to, or nullptr.
    static TOrabase* DatabaseOf(QTreeWidgetItem* node);
    // The node itself when it is a schema, else its nearest schema ancestor, or nullptr.
    static QTreeWidgetItem* SchemaNodeOf(QTreeWidgetItem* node);
    // The text of the node or its nearest ancestor of that kind; empty when none.
    static QString AncestorText(QTreeWidgetItem* node, int kind);
    TDatabaseNode* RootNamed(const QString& name) const;
    // The position in the database list of the first database whose server is exactly name.
    int IndexOfServer(const QString& name) const;

    // Trial connection on the spare session; errors go to the error box.
    // An expired password changed on the way is the result's password from then on.
    bool TrialConnect(TConnectResult& result);
    // Builds the connected database's part of the tree on its root node; with replace the node
    // is first removed and a new last root takes its place. Returns the database node.
    TDatabaseNode* BuildDatabaseTree(TDatabaseNode* node, bool replace = false);
    // Rebuilds the seven folders of a schema; noLoad answers from the caches as they are.
    void BuildSchemaFolders(QTreeWidgetItem* schema, bool noLoad);
    // Full refresh of the database holding the node (a schema rebuilds only its folders).
    void RefreshTree(QTreeWidgetItem* node);
    // Rebuilds one folder for its owner; other nodes get the full refresh.
    void RefreshFolder(QTreeWidgetItem* node);
    // What object windows call after creating, changing or dropping an object.
    void RefreshImmediate(QTreeWidgetItem* node, const QString& owner, const QString& name);
    // Selects the first node at or after the absolute position whose text contains text.
    void FindInTree(const QString& text, int start);
    // The absolute position of the node in tree order (collapsed branches included), -1 if none.
    int AbsoluteIndex(const QTreeWidgetItem* node) const;
    QString findText() const { return findText_; }
    // The name dragged last from the tree (a table, valid view, procedure, function or package).
    static QString DraggedObjectName();
    void tvObjectsDragOver();

    // Opens the window of a node kind for the selected node (kind 70 takes the table name).
    void OpenNodeWindow(int kind, const QString& parentName = QString());
    // Opens the managing window of a named object on the given database (the asking window's);
    // null uses the current database.
    void OpenObject(const QString& owner, const QString& name, int kind,
                    TOrabase* database = nullptr);
    // Puts a created window into the area, maximized, with its tab; returns its sub-window.
    QWidget* ShowObjectWindow(QWidget* window, TOrabase* database);
    // A script file (the Extract DDL wizard's) in a new SQL editor, run as a script.
    void OpenScriptFile(const QString& fileName);
    // Applies the settings to every open object window.
    void ApplySettingsToAllWindows();

    // The window bar: one tab per object window, its data the window.
    void AddWindowTab(const QString& caption, QWidget* window);
    void RemoveWindowTab(QWidget* window);
    void WinPageChange(int index);
    // Makes the database above the node current, with the caption and the database actions.
    void SelectDatabase(QTreeWidgetItem* node);
    // Closes every object window opened for the database: the MDI windows whose widget carries
    // the database in its property kWindowDatabaseProperty (a QObject* to the TOrabase).
    void CloseWindowsOfDatabase(const TOrabase* database);
    static constexpr const char* kWindowDatabaseProperty = "database";

    // The actions that need a connected database; later windows add theirs.
    void addDatabaseAction(QAction* action);
    void setDatabaseActionsEnabled(bool connected);
    bool databaseActionsEnabled() const { return databaseActionsEnabled_; }
    // aConnect only on a kind 0 node, aDisconnect only on a kind 1 node.
    void UpdateConnectActions();
    // Shows or hides the panel; coming back it fills itself for the selected node.
    void ShowAssistant(bool show);
    // The first column half the list's width minus 1, the second half minus 5.
    void ResizeAssistantColumns();
    void ClearAssistant();
    // Shows the popup entries that apply to the selected node.
    void SetVisibleMenuItems();
    static bool ForDropping(int kind, const QAction* entry);
    // The popup entry whose command is the action, or nullptr.
    QAction* PopupEntryOf(const QAction* action) const;

public slots:
    void aRegisterDatabaseExecute();
    void aUnregisterDatabaseExecute();
    void aConnectExecute();
    void aDisconnectExecute();
    void aFindInTreeExecute();
    void aMoveTreeExecute();
    void aRefreshTreeExecute();
    void aShowSQLEditorExecute();
    void aSQLMonitorExecute();
    void aExportExecute();
    void aImportExecute();
    void aHelpExecute();
    void About1Click();
    void aDropObjectClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createActions();
    void createTree();
    void ReadRegisteredDatabases();
    void tvObjectsChange(QTreeWidgetItem* node);
    // The assistant panel for the node's kind (cleared for kinds it does not describe).
    void fillAssistant(QTreeWidgetItem* node);
    void tvObjectsDblClick(QTreeWidgetItem* node);
    void tvObjectsExpanding(QTreeWidgetItem* node);
    bool tvObjectsKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void createMenus();
    void createPopup();
    // Fills a folder from its kind's cache after a load for its owner (second caption form).
    void fillFolderForOwner(QTreeWidgetItem* folder, TOrabase* database, const QString& owner);
    void updateCommandActions();
    bool currentHostInstalled() const;
    void setMainCaption(const TOrabase* database);
    void forgetDatabase(TOrabase* database);

    DatabaseList* databaseList_;
    std::unique_ptr<orv::access::Session> TestConnect;
    QList<QPointer<QAction>> databaseActions_;
    bool databaseActionsEnabled_ = false;
    QString findText_;
    QPointer<TLogoForm> logo_;
    class TAssistant* assistant_ = nullptr;
};
