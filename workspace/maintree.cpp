// The main window's object tree: a database's nodes and a schema's folders built, and parts of
// the tree refreshed after a window changed what they show.
#include "workspace/mainform.h"

#include "core/appsettings.h"
#include "core/helpers.h"
#include "core/images.h"
#include "core/textconv.h"
#include "workspace/nodekinds.h"
#include "workspace/repaintsuspended.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// The seven folders of a schema, in the order they are built.
const int kFolderOrder[] = {NodeKind::FunctionsFolder, NodeKind::IndexesFolder,
                            NodeKind::PackagesFolder,  NodeKind::ProceduresFolder,
                            NodeKind::TablesFolder,    NodeKind::TriggersFolder,
                            NodeKind::ViewsFolder};

// Gives the word that starts a folder's caption, so the tables folder of owner HR reads "Tables
// (HR)"; any kind outside the seven folders gives an empty string.
QString folderWord(int folder) {
    switch (folder) {
    case NodeKind::FunctionsFolder:
        return QStringLiteral("Functions");
    case NodeKind::IndexesFolder:
        return QStringLiteral("Indexes");
    case NodeKind::PackagesFolder:
        return QStringLiteral("Packages");
    case NodeKind::ProceduresFolder:
        return QStringLiteral("Procedures");
    case NodeKind::TablesFolder:
        return QStringLiteral("Tables");
    case NodeKind::TriggersFolder:
        return QStringLiteral("Triggers");
    case NodeKind::ViewsFolder:
        return QStringLiteral("Views");
    default:
        return QString();
    }
}

// Runs f on the manager behind a folder kind.
template <typename F> auto withManager(TOrabase* db, int folder, F f) {
    // Every branch returns what f returns, so f must return one type for all seven managers. Any
    // kind not listed, the tables folder or a non-folder kind alike, lands on the table manager.
    switch (folder) {
    case NodeKind::FunctionsFolder:
        return f(*db->Functions());
    case NodeKind::IndexesFolder:
        return f(*db->Indexes());
    case NodeKind::PackagesFolder:
        return f(*db->Packages());
    case NodeKind::ProceduresFolder:
        return f(*db->Procedures());
    case NodeKind::TriggersFolder:
        return f(*db->Triggers());
    case NodeKind::ViewsFolder:
        return f(*db->Views());
    default:
        return f(*db->Tables());
    }
}

// The object kind of a name by its validity marker (tables and indexes have one picture).
int kindByMarker(int folder, int marker) {
    // A negative marker means invalid, zero or more valid. For tables and indexes invalidKindOf
    // falls back to the valid kind, so both markers give the same kind and picture.
    return marker < 0 ? NodeKind::invalidKindOf(folder) : NodeKind::validKindOf(folder);
}

// The node goes into the tree at once as the last child of parent; used for the few fixed nodes,
// while object lists go through newNode.
QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, int kind) {
    auto* node = new QTreeWidgetItem(parent, QStringList{text});
    TMainForm::SetNodeKind(node, kind);
    return node;
}

// A node not yet in the tree: a folder's children are made apart and put in with one insertion,
// so the view lays out once per folder rather than once per object.
QTreeWidgetItem* newNode(const QString& text, int kind) {
    auto* node = new QTreeWidgetItem(QStringList{text});
    TMainForm::SetNodeKind(node, kind);
    return node;
}

} // namespace

// A null node gives nullptr, and an unconnected node (guarded pointer cleared) comes back
// unchanged. With replace the passed node and its subtree are deleted and the fresh root is
// appended last, so callers must carry on with the returned pointer, never the one they passed.
TDatabaseNode* TMainForm::BuildDatabaseTree(TDatabaseNode* node, bool replace) {
    if (!node) return nullptr;
    TOrabase* database = node->database;
    if (!database) return node;
    const bool host = IsHostInstalled(database);
    RepaintSuspended suspended(tvObjects);
    if (replace) {
        auto* fresh = new TDatabaseNode(node->text(0));
        fresh->database = database;
        delete node;
        tvObjects->addTopLevelItem(fresh);
        node = fresh;
    }
    node->hostInstalled = host;
    SetNodeKind(node, NodeKind::ConnectedDatabase);
    QTreeWidgetItem* schemas =
        addNode(node, QStringLiteral("Schemas (Users)"), NodeKind::SchemasFolder);
    // The database becomes current in the list before its caches load; a database no longer in the
    // list is built anyway.
    const int position = databaseList_->indexOf(database);
    if (position >= 0) databaseList_->setCurrentDatabase(position);
    database->Users()->LoadUsers();
    const bool dba = database->isDbaConnection();
    // Only a DBA connection loads these four caches and gets the Security, Sessions, Storage and
    // Utilities branches below.
    if (dba) {
        database->Tablespaces()->LoadTablespaces();
        database->Profiles()->LoadProfiles();
        database->Roles()->LoadRoles();
        database->Redologs()->LoadRedologs();
    }
    // All schema nodes are inserted in one call, then each gets its folders from the caches as
    // they are (noLoad true).
    QList<QTreeWidgetItem*> users;
    for (const TOUser& user : database->Users()->Users())
        users.append(newNode(user.UserName, NodeKind::Schema));
    schemas->addChildren(users);
    for (QTreeWidgetItem* user : users)
        BuildSchemaFolders(user, true);
    if (dba) {
        QTreeWidgetItem* security = addNode(node, QStringLiteral("Security"), NodeKind::Security);
        addNode(node, QStringLiteral("Sessions"), NodeKind::Sessions);
        addNode(security, QStringLiteral("Privileges"), NodeKind::Privileges);
        addNode(security, QStringLiteral("Roles"), NodeKind::Roles);
        addNode(security, QStringLiteral("Profiles"), NodeKind::Profiles);
        QTreeWidgetItem* storage = addNode(node, QStringLiteral("Storage"), NodeKind::Storage);
        addNode(storage, QStringLiteral("Controlfiles"), NodeKind::Controlfiles);
        addNode(storage, QStringLiteral("Redologs"), NodeKind::Redologs);
        addNode(storage, QStringLiteral("Tablespaces"), NodeKind::Tablespaces);
        QTreeWidgetItem* utilities =
            addNode(node, QStringLiteral("Utilities"), NodeKind::Utilities);
        // Export and Import appear only when the host test above found the program on the
        // database's host.
        if (host) {
            addNode(utilities, QStringLiteral("Export"), NodeKind::Export);
            addNode(utilities, QStringLiteral("Import"), NodeKind::Import);
        }
        addNode(utilities, QStringLiteral("Log Miner"), NodeKind::LogMiner);
        addNode(utilities, QStringLiteral("SGA Monitor"), NodeKind::SGAMonitor);
    }
    // Only a DBA connection moves the selection to the root and makes it current through
    // SelectDatabase; otherwise the current item stays as it was.
    if (dba) {
        tvObjects->setCurrentItem(node);
        SelectDatabase(node);
    }
    return node;
}

void TMainForm::BuildSchemaFolders(QTreeWidgetItem* schema, bool noLoad) {
    // The database above the node, which need not be the current one.
    TOrabase* database = DatabaseOf(schema);
    if (!schema || !database) return;
    RepaintSuspended suspended(tvObjects);
    // Folders (and objects) that are there already stay, so a node being selected survives.
    bool reuse = schema->childCount() == int(std::size(kFolderOrder));
    for (int i = 0; reuse && i < schema->childCount(); ++i)
        reuse = NodeKind(schema->child(i)) == kFolderOrder[i];
    if (!reuse) qDeleteAll(schema->takeChildren());
    const QString owner = schema->text(0);
    int position = 0;
    for (int folder : kFolderOrder) {
        const int objectKind = NodeKind::validKindOf(folder);
        const bool reload = NeedsLoad(database, objectKind, noLoad);
        const TMarkedNames names =
            withManager(database, folder, [&](auto& m) { return m.names(owner, reload, false); });
        // With three names in the views folder of HR the caption is "Views (HR) (3)"; an empty
        // folder gets no count.
        QString caption = folderWord(folder) + " (" + owner + ")";
        if (!names.isEmpty()) caption += " (" + QString::number(names.size()) + ")";
        QTreeWidgetItem* node = reuse ? schema->child(position) : addNode(schema, caption, folder);
        ++position;
        node->setText(0, caption);
        // The children are compared in order by text and kind. When all match the folder is left
        // alone, keeping selection and expansion; any difference rebuilds all its children.
        bool same = node->childCount() == names.size();
        for (int i = 0; same && i < names.size(); ++i)
            same = node->child(i)->text(0) == names[i].name &&
                   NodeKind(node->child(i)) == kindByMarker(folder, names[i].marker);
        if (same) continue;
        qDeleteAll(node->takeChildren());
        QList<QTreeWidgetItem*> children;
        children.reserve(names.size());
        for (const TMarkedName& n : names)
            children.append(newNode(n.name, kindByMarker(folder, n.marker)));
        node->addChildren(children);
    }
}

void TMainForm::fillFolderForOwner(QTreeWidgetItem* folder, TOrabase* database,
                                   const QString& owner) {
    // The folder's own kind picks the manager; a non-folder kind would reach the table manager
    // with an empty caption word.
    const int kind = NodeKind(folder);
    qDeleteAll(folder->takeChildren());
    withManager(database, kind, [&](auto& m) {
        // Loads the cache for this owner only; the closing Load() below refills it for every
        // owner, so other folders read a full cache again.
        m.Load(owner);
        // The same validity rule as when the folders are built with their schema.
        QHash<QString, int> markers;
        for (const TMarkedName& n : m.names(owner, false, false))
            markers.insert(n.name, n.marker);
        QList<QTreeWidgetItem*> children;
        for (const auto& record : m.cache()) {
            if (record.Owner != owner) continue;
            // A record without a marker gets 1 and so shows as valid.
            children.append(newNode(record.objectName(),
                                    kindByMarker(kind, markers.value(record.objectName(), 1))));
        }
        folder->addChildren(children);
        const qsizetype n = children.size();
        QString caption = folderWord(kind) + " (" + owner + ")";
        // Two spaces before the count, unlike the captions built with the schema.
        if (n > 0) caption += "  (" + QString::number(n) + ")";
        folder->setText(0, caption);
        // The cache holds every owner again afterwards.
        m.Load();
        // The return value only gives the lambda one type for withManager's branches.
        return 0;
    });
}

// A node that is not an object goes to RefreshFolder, which in turn sends anything but a folder to
// the full refresh; an object without a parent gets the full refresh.
void TMainForm::RefreshImmediate(QTreeWidgetItem* node, const QString& owner, const QString& name) {
    if (!node) return;
    RepaintSuspended suspended(tvObjects);
    if (!NodeKind::isObject(NodeKind(node))) {
        RefreshFolder(node);
        return;
    }
    QTreeWidgetItem* folder = node->parent();
    if (!folder) {
        RefreshTree(node);
        return;
    }
    TOrabase* database = DatabaseOf(folder);
    if (!database) return;
    // The selection goes with the children; keep the folder selected meanwhile.
    tvObjects->setCurrentItem(folder);
    qDeleteAll(folder->takeChildren());
    // With an empty owner the folder is left with no children.
    if (!owner.isEmpty()) fillFolderForOwner(folder, database, owner);
    folder->setExpanded(true);
    if (name.isEmpty()) {
        tvObjects->setCurrentItem(folder);
    } else {
        // The first child whose text contains name, case-sensitive, is selected: name "EMP" picks
        // "EMP" or "EMPLOYEES", whichever the cache puts first. With no match the folder stays
        // selected.
        for (int i = 0; i < folder->childCount(); ++i) {
            if (folder->child(i)->text(0).contains(name, Qt::CaseSensitive)) {
                tvObjects->setCurrentItem(folder->child(i));
                break;
            }
        }
    }
    // The selection change handlers run for the node now selected.
    tvObjectsChange(tvObjects->currentItem());
}

void TMainForm::RefreshFolder(QTreeWidgetItem* node) {
    if (!node) return;
    if (!NodeKind::isFolder(NodeKind(node))) {
        RefreshTree(node);
        return;
    }
    QTreeWidgetItem* schema = node->parent();
    TOrabase* database = DatabaseOf(node);
    if (!schema || !database) return;
    RepaintSuspended suspended(tvObjects);
    QTreeWidgetItem* folder = node;
    // Picks the schema's first child of the same kind as node, which is node itself or an earlier
    // sibling of that kind; the owner is the schema's text.
    for (int i = 0; i < schema->childCount(); ++i) {
        if (NodeKind(schema->child(i)) == NodeKind(node)) {
            folder = schema->child(i);
            break;
        }
    }
    fillFolderForOwner(folder, database, schema->text(0));
}

void TMainForm::RefreshTree(QTreeWidgetItem* node) {
    if (!node) return;
    // A schema only rebuilds its folders from the caches, without a reload.
    if (NodeKind(node) == NodeKind::Schema) {
        BuildSchemaFolders(node, true);
        return;
    }
    // The text is kept because the rebuild deletes node along with the old root.
    const QString remembered = node->text(0);
    TDatabaseNode* root = DatabaseNodeOf(node);
    // A database that is not connected has nothing to refresh.
    if (!root || !root->database) return;
    RepaintSuspended suspended(tvObjects);
    ReloadAll(root->database);
    TDatabaseNode* rebuilt = BuildDatabaseTree(root, true);
    QTreeWidgetItem* last = rebuilt;
    // The rebuilt root is the last root, so the walk from it covers just its subtree. The first
    // node in tree order whose text equals the remembered one wins, even when a name repeats in
    // two schemas; its ancestors are expanded so it shows.
    for (QTreeWidgetItemIterator it(rebuilt); *it; ++it) {
        last = *it;
        if ((*it)->text(0) == remembered) {
            for (QTreeWidgetItem* p = *it; p; p = p->parent())
                p->setExpanded(true);
            tvObjects->setCurrentItem(*it);
            return;
        }
    }
    // With no match the last node walked is selected, the root itself when it has no children.
    tvObjects->setCurrentItem(last);
}

