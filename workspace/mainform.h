// The main window: the tree of registered and connected databases, connecting and disconnecting.
#pragma once

#include "core/databaselist.h"
#include "core/orabase.h"
#include "workspace/logoform.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QTreeWidgetItem>
#include <memory>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QSplitter;
class QToolBar;
class QTreeWidget;

namespace orv::access {
class Session;
}

// A root node of the tree: a registered database, holding its connected database (if any) by a
// guarded handle, so the node never depends on a position in the database list.
class TDatabaseNode : public QTreeWidgetItem {
public:
    explicit TDatabaseNode(const QString& name);
    QPointer<TOrabase> database;
};

inline const QString kMainTitle = QStringLiteral("Zelqor Orvistor for Oracle");

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    QTreeWidget* tvObjects;
    QWidget* paTreePad;
    QSplitter* Splitter1;
    QWidget* AssPad;
    QLabel* lAssCaption;
    QTreeWidget* lvFieldAssistant;
    QMdiArea* MDIArea;
    QToolBar* ToolBar;
    QMenu* PopupMenu1;

    QAction* aRegisterDatabase;
    QAction* aUnregisterDatabase;
    QAction* aConnect;
    QAction* aDisconnect;
    QAction* aExit;

    DatabaseList& databases() const { return *databaseList_; }
    // The splash window while it is shown.
    TLogoForm* logoForm() const { return logo_; }

    // Node kind of an item (-1 for none) and setting it (with its picture).
    static int NodeKind(const QTreeWidgetItem* node);
    static void SetNodeKind(QTreeWidgetItem* node, int kind);
    // The root of the node when it is a connected database (kind 1), or nullptr.
    static TDatabaseNode* DatabaseNodeOf(QTreeWidgetItem* node);
    // The connected database the node belongs to, or nullptr.
    static TOrabase* DatabaseOf(QTreeWidgetItem* node);
    TDatabaseNode* RootNamed(const QString& name) const;

    // Trial connection on the spare session; errors go to the error box.
    bool TrialConnect(const TConnectResult& result);
    // Builds the connected database's part of the tree on its root node.
    void BuildDatabaseTree(TDatabaseNode* node);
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
    void ShowAssistant(bool show);
    void ClearAssistant();
    // Shows the popup entries that apply to the selected node.
    void SetVisibleMenuItems();

public slots:
    void aRegisterDatabaseExecute();
    void aUnregisterDatabaseExecute();
    void aConnectExecute();
    void aDisconnectExecute();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createActions();
    void createTree();
    void ReadRegisteredDatabases();
    void tvObjectsChange(QTreeWidgetItem* node);
    void tvObjectsDblClick(QTreeWidgetItem* node);
    void setMainCaption(const TOrabase* database);
    void forgetDatabase(TOrabase* database);

    DatabaseList* databaseList_;
    std::unique_ptr<orv::access::Session> TestConnect;
    QList<QPointer<QAction>> databaseActions_;
    bool databaseActionsEnabled_ = false;
    QPointer<TLogoForm> logo_;
};
