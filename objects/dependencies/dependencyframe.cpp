/*
 * Builds and shows the dependency trees of tables, indexes, views and triggers. Each builder
 * produces a query whose rows are a qualified name and a category letter, and build() turns those
 * rows into children of fixed category nodes. TDependencyFrame hosts one such tree and opens the
 * double-clicked object on the bound database. It also filters the tree's key presses, so Ctrl+F
 * and F3 search the node texts.
 */
#include "objects/dependencies/dependencyframe.h"

#include "core/dialogs.h"
#include "core/helpers.h"
#include "core/images.h"
#include "core/orabase.h"
#include "core/runner.h"
#include "core/textconv.h"
#include "workspace/mainform.h"
#include "workspace/nodekinds.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

// A category of a builder: its caption and folder picture, the letter of its rows in the query's
// second column and their picture.
struct Category {
    const char* caption;
    int folderImage;
    const char* letter;
    int objectImage;
};

// The category nodes are made first, in the given order, so index i in nodes matches the i-th
// category. They appear even when the query gives no rows or there is no manager.
void build(TBaseClass* manager, const QString& sql, QTreeWidget* tree,
           std::initializer_list<Category> categories) {
    if (!tree) return;
    tree->clear();
    QList<QTreeWidgetItem*> nodes;
    for (const Category& c : categories) {
        auto* node = new QTreeWidgetItem(tree, QStringList{QString::fromLatin1(c.caption)});
        SetItemImage(node, c.folderImage);
        nodes.append(node);
    }
    if (manager) {
        auto q = OpenQuery(manager, sql);
        // Column 0 is the OWNER.NAME text and column 1 the letter. A row whose letter matches no
        // category is dropped, and the first matching category wins.
        for (; q->isOpen() && !q->eof(); q->next()) {
            const QString letter = q->asString(1);
            int i = 0;
            for (const Category& c : categories) {
                // Letters are compared exactly, so the trigger builder's "TABLE" and "VIEW" must
                // equal the base object type text character for character.
                if (letter == QLatin1String(c.letter)) {
                    auto* child = new QTreeWidgetItem(nodes.at(i), QStringList{q->asString(0)});
                    SetItemImage(child, c.objectImage);
                    break;
                }
                ++i;
            }
        }
    }
    // Every category is opened, so all children show without a click.
    tree->expandAll();
}

} // namespace

// Three queries are joined with union all. Triggers and indexes come from the prefix's dictionary
// views by table and owner, with letters T and I. Views come from all_dependencies rows that
// reference the table, with letter V. Names come back as OWNER.NAME.
QString TableDependenciesSql(const QString& prefix, const QString& owner, const QString& table) {
    const QString dot = QUOTE(QStringLiteral("."));
    return "select t.OWNER||" + dot + "||t.TRIGGER_NAME, " + QUOTE(QStringLiteral("T")) +
           " from " + prefix + "triggers t " + "where t.TABLE_NAME = " + QUOTE(table) +
           " and t.TABLE_OWNER = " + QUOTE(owner) + " " + "union all " + "select i.OWNER||" + dot +
           "||i.INDEX_NAME, " + QUOTE(QStringLiteral("I")) + " from " + prefix + "indexes i " +
           "where i.TABLE_NAME = " + QUOTE(table) + " and i.TABLE_OWNER = " + QUOTE(owner) +
           "union all " + "select t.OWNER||" + dot + "||t.NAME, " + QUOTE(QStringLiteral("V")) +
           " from  all_dependencies t " + "where t.TYPE = 'VIEW' and t.REFERENCED_NAME = " +
           QUOTE(table) + " and t.REFERENCED_OWNER = " + QUOTE(owner);
}

// The index's table is the single row, with letter T.
QString IndexDependenciesSql(const QString& owner, const QString& index) {
    return "select t.TABLE_OWNER||" + QUOTE(QStringLiteral(".")) + "||t.TABLE_NAME, " +
           QUOTE(QStringLiteral("T")) + " from all_indexes t " + "where t.INDEX_NAME = " +
           QUOTE(index) + " and t.OWNER = " + QUOTE(owner);
}

// Each table the view references, with letter T.
QString ViewDependenciesSql(const QString& owner, const QString& view) {
    return "select t.REFERENCED_OWNER||" + QUOTE(QStringLiteral(".")) + "||t.REFERENCED_NAME, " +
           QUOTE(QStringLiteral("T")) + " from  all_dependencies t " +
           "where t.REFERENCED_TYPE = 'TABLE' and t.NAME = " + QUOTE(view) +
           " and t.OWNER = " + QUOTE(owner);
}

QString TriggerDependenciesSql(const QString& prefix, const QString& owner,
                               const QString& trigger) {
    // The second column is the trigger's base object type, which the trigger builder matches
    // against TABLE and VIEW.
    return "select t.TABLE_OWNER||" + QUOTE(QStringLiteral(".")) +
           "||t.TABLE_NAME, t.base_object_type from " + prefix + "triggers t " +
           "where t.TRIGGER_NAME = " + QUOTE(trigger) + " and t.OWNER = " + QUOTE(owner);
}

void TableDependencies(TBaseClass* manager, const QString& owner, const QString& table,
                       QTreeWidget* tree) {
    // Without a manager, build runs no query, so the ALL_ fallback only completes the text.
    const QString prefix = manager ? DictPrefix(manager->Database()) : QStringLiteral("ALL_");
    build(manager, TableDependenciesSql(prefix, owner, table), tree,
          {{"Triggers", NodeKind::TriggersFolder, "T", NodeKind::Trigger},
           {"Indexes", NodeKind::IndexesFolder, "I", NodeKind::Index},
           {"Views", NodeKind::ViewsFolder, "V", NodeKind::View}});
}

void IndexDependencies(TBaseClass* manager, const QString& owner, const QString& index,
                       QTreeWidget* tree) {
    build(manager, IndexDependenciesSql(owner, index), tree,
          {{"Tables", NodeKind::TablesFolder, "T", NodeKind::Table}});
}

void ViewDependencies(TBaseClass* manager, const QString& owner, const QString& view,
                      QTreeWidget* tree) {
    build(manager, ViewDependenciesSql(owner, view), tree,
          {{"Tables", NodeKind::TablesFolder, "T", NodeKind::Table}});
}

void TriggerDependencies(TBaseClass* manager, const QString& owner, const QString& trigger,
                         QTreeWidget* tree) {
    const QString prefix = manager ? DictPrefix(manager->Database()) : QStringLiteral("ALL_");
    build(manager, TriggerDependenciesSql(prefix, owner, trigger), tree,
          {{"Tables", NodeKind::TablesFolder, "TABLE", NodeKind::Table},
           {"Views", NodeKind::ViewsFolder, "VIEW", NodeKind::View}});
}

TDependencyFrame::TDependencyFrame(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DepFr"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lHeading = new QLabel(QStringLiteral("View object dependencies"), this);
    lHeading->setObjectName(QStringLiteral("lHeading"));
    QFont bold = lHeading->font();
    bold.setBold(true);
    lHeading->setFont(bold);
    tvDependency = new QTreeWidget(this);
    tvDependency->setObjectName(QStringLiteral("tvDependency"));
    tvDependency->setHeaderHidden(true);
    tvDependency->setRootIsDecorated(false);
    // The tree is read-only, so a double click opens the object rather than editing the text.
    tvDependency->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Selection stays visible (white on the highlight) when the tree loses the focus.
    QPalette pal = tvDependency->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Active, QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    tvDependency->setPalette(pal);
    layout->addWidget(lHeading);
    layout->addWidget(tvDependency, 1);
    connect(tvDependency, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* node) { tvDependencyDblClick(node); });
    // Key presses reach eventFilter first, so Ctrl+F and F3 are taken before the tree's own
    // handling.
    tvDependency->installEventFilter(this);
}

void TDependencyFrame::tvDependencyDblClick(QTreeWidgetItem* node) {
    if (!node) return;
    // The node's picture is its kind, as build set it from NodeKind, and it chooses the window to
    // open.
    const int kind = ItemImage(node);
    // Category nodes carry folder pictures, which open nothing.
    if (!NodeKind::isObject(kind)) return;
    TMainForm* main = TMainForm::instance();
    if (!main || !database_) return;
    const QString text = node->text(0);
    // The text is OWNER.NAME as the queries build it, and OwnerOf and NameOf split it.
    main->OpenObject(OwnerOf(text), NameOf(text), kind, database_);
}

bool TDependencyFrame::FindInTree(const QString& text) {
    if (text.isEmpty()) return false;
    QTreeWidgetItem* current = tvDependency->currentItem();
    // With no current node the search starts at the first node. Otherwise it starts just after the
    // current one, so F3 moves on to the next match. It does not wrap: past the last match it
    // returns false and keeps the selection.
    bool started = current == nullptr;
    for (QTreeWidgetItemIterator it(tvDependency); *it; ++it) {
        if (!started) {
            started = *it == current;
            continue;
        }
        // This is a case-sensitive substring test: "IDX" finds "S.EMP_IDX" but "idx" does not.
        if (!(*it)->text(0).contains(text, Qt::CaseSensitive)) continue;
        tvDependency->setCurrentItem(*it);
        tvDependency->scrollToItem(*it);
        tvDependency->setFocus();
        return true;
    }
    return false;
}

bool TDependencyFrame::tvDependencyKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_F && (modifiers & Qt::ControlModifier)) {
        // The key is swallowed, with no dialog, when the tree is empty.
        if (tvDependency->topLevelItemCount() == 0) return true;
        QString text = ListFindText();
        // The dialog starts with the remembered text. A confirmed text is stored, so a later F3
        // repeats it.
        if (dialogs().askText(QStringLiteral("Find in Tree"), QStringLiteral("Find:"), text)) {
            SetListFindText(text);
            FindInTree(text);
        }
        return true;
    }
    if (key == Qt::Key_F3) {
        FindInTree(ListFindText());
        return true;
    }
    return false;
}

bool TDependencyFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tvDependency && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A handled key stops here; every other event goes to the base filter.
        if (tvDependencyKeyDown(key->key(), key->modifiers())) return true;
    }
    return QWidget::eventFilter(watched, event);
}
