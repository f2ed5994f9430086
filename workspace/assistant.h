// The assistant panel below the object tree: a caption line and a two-column list describing the
// selected node (instance information, counts per kind, a folder's names, a table's columns, an
// object's dictionary entry), plus the name-list builders it shares with code completion.
#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

class TOrabase;

// Picture of every information row.
inline constexpr int kInfoImage = 88;
// Picture of every table column row.
inline constexpr int kColumnImage = 9;

// The column query of the table node: parameters :powner and :ptable.
QString TabColSql();
// "NUMBER" + " " + "(10,2)": the second column of a table column row. An empty size gives the
// type and the blank alone.
QString ColumnTypeText(const QString& dataType, const QString& sizeText);

// Lines "label:value" of the object's first dictionary entry, or "Object not found".
QStringList ObjectInfo(TOrabase* database, const QString& owner, const QString& name);
// Lines "label:value" of the instance, or "Obtained invalid info".
QStringList InstanceInfo(TOrabase* database);

// Cached objects of one kind whose owner is exactly `owner`. Kinds are the object node kinds:
// 5 tables, 11 views, 13 functions, 24 indexes, 58 procedures, 65 packages, 68 triggers (their
// own owner); other kinds count 0.
int CountOwned(const TOrabase* database, int kind, const QString& owner);
// Cached users.
int UserCount(const TOrabase* database);

// Sorted names of the cached objects whose owner is `owner` as given or in upper case. Between
// records pending events may run (so typing can set the database's StopCompletion); the names
// collected so far come back as soon as StopCompletion is set or the database goes away. They
// read a snapshot of the cache, so a reload while events run cannot pull it from under them.
QStringList OwnedTableNames(TOrabase* database, const QString& owner);
QStringList OwnedViewNames(TOrabase* database, const QString& owner);
QStringList OwnedFunctionNames(TOrabase* database, const QString& owner);
QStringList OwnedProcedureNames(TOrabase* database, const QString& owner);
QStringList OwnedPackageNames(TOrabase* database, const QString& owner);
// Sorted names of the cached indexes / triggers whose owner is exactly `owner` (no events run).
QStringList OwnedIndexNames(const TOrabase* database, const QString& owner);
QStringList OwnedTriggerNames(const TOrabase* database, const QString& owner);

class TAssistant : public QObject {
    Q_OBJECT
public:
    // Neither widget is owned; both may go away before the assistant does.
    TAssistant(QLabel* caption, QTreeWidget* list, QObject* parent = nullptr);

    // What the tree's selection change shows: kinds 0 and 1 the database information, the kinds
    // of ShowsNodeInfo their information, any other kind (or no node) a cleared panel.
    void ShowNode(QTreeWidgetItem* node, TOrabase* database);
    // Kind 0 clears the rows only; kind 1 fills the instance information.
    void ShowDatabaseInfo(QTreeWidgetItem* node, TOrabase* database);
    // Schema, schemas folder, the seven folders, tables and the other objects.
    void ShowNodeInfo(QTreeWidgetItem* node, TOrabase* database);
    void FillObjInfoInAssistant(TOrabase* database, const QString& owner, const QString& name);
    // Empties the rows, the caption and both column captions.
    void Clear();
    void ClearRows();
    // First column half the list's width minus 1, second half minus 5.
    void ResizeColumns();

    static bool ShowsNodeInfo(int kind);
    static int KindOf(const QTreeWidgetItem* node);

private:
    void setColumns(const QString& first, const QString& second);
    void addRow(int image, const QString& first, const QString& second);
    void addInfoLines(const QStringList& lines);
    void showSchema(const QString& schema, TOrabase* database);
    void showFolder(int kind, const QString& schema, TOrabase* database);
    void showTable(const QString& owner, const QString& table, TOrabase* database);
    bool alive() const { return caption_ && list_; }

    QPointer<QLabel> caption_;
    QPointer<QTreeWidget> list_;
    // Bumped by every fill, so a fill that let events run gives way to a newer one.
    quint64 generation_ = 0;
};
