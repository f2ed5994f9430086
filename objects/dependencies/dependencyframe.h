// The dependency frame: the objects related to one object, grouped under category nodes, shown on
// the "Dependencies" page of the table, index, view and trigger windows. A window places the frame,
// binds it to its database and, when the page is chosen, fills it with the builder of its kind.
// Double-clicking an object opens its window on that database; Ctrl+F and F3 find in the tree.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class TBaseClass;
class TOrabase;

// The queries of the four builders; prefix is "DBA_" or "ALL_" (DictPrefix).
QString TableDependenciesSql(const QString& prefix, const QString& owner, const QString& table);
QString IndexDependenciesSql(const QString& owner, const QString& index);
QString ViewDependenciesSql(const QString& owner, const QString& view);
QString TriggerDependenciesSql(const QString& prefix, const QString& owner,
                               const QString& trigger);

// The builders: clear the tree, add the categories, one child per row of the query (run on the
// manager without a log) and expand everything.
void TableDependencies(TBaseClass* manager, const QString& owner, const QString& table,
                       QTreeWidget* tree);
void IndexDependencies(TBaseClass* manager, const QString& owner, const QString& index,
                       QTreeWidget* tree);
void ViewDependencies(TBaseClass* manager, const QString& owner, const QString& view,
                      QTreeWidget* tree);
void TriggerDependencies(TBaseClass* manager, const QString& owner, const QString& trigger,
                         QTreeWidget* tree);

class TDependencyFrame : public QWidget {
    Q_OBJECT
public:
    explicit TDependencyFrame(QWidget* parent = nullptr);

    QLabel* lHeading;
    QTreeWidget* tvDependency;

    // The database whose objects a double click opens (the hosting window's).
    void setDatabase(TOrabase* database) { database_ = database; }
    TOrabase* database() const { return database_; }

    // Opens the node's object (nothing for a category node).
    void tvDependencyDblClick(QTreeWidgetItem* node);
    // Ctrl+F asks for a text and finds it; F3 finds the remembered text again. True when handled.
    bool tvDependencyKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // Selects the first node after the selected one (or from the first) whose text contains text.
    bool FindInTree(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<TOrabase> database_;
};
