// The shared pictures: one per image index of tree and list rows (the node kinds and the few list
// pictures the windows use), one per command of the menus and tool bars, and the application's
// own. A row keeps its image index in ImageIndexRole; the icon shown is SharedImages::icon(index).
// Every picture is drawn from the SVG glyphs compiled into the program, so it is sharp at any
// size and screen scale.
#pragma once

#include <QIcon>
#include <Qt>

class QTreeWidgetItem;

namespace SharedImages {
inline constexpr int ImageIndexRole = Qt::UserRole + 77;
inline constexpr int Count = 100;
// The picture of an image index (0 .. Count-1); an empty icon for an index no picture uses.
QIcon icon(int index);
// Whether an index has a picture of its own.
bool hasPicture(int index);

// Commands of the menus and tool bars that have no node kind of their own.
enum class Action {
    Open,
    Save,
    Find,
    Replace,
    GoToLine,
    Plan,
    History,
    PrintGrid,
    Commit,
    Rollback,
    Run,
    RunStatement,
    DefaultText,
    SaveInHistory,
    Cancel,
    Exit,
    About,
    Help,
    Settings,
    NewEditor,
    AddDatabase,
    RemoveDatabase,
    Connect,
    Disconnect,
    Refresh,
    FindInTree,
    TreePane,
    Export,
};
QIcon action(Action which);
// The picture of an object kind marked as "new", for the create commands.
QIcon create(int kind);
// The program's own icon (window, About box, desktop entry).
QIcon appIcon();
} // namespace SharedImages

// Sets the item's image index (kept in ImageIndexRole) and icon in the column.
void SetItemImage(QTreeWidgetItem* item, int index, int column = 0);
// The image index kept in the item, -1 when none.
int ItemImage(const QTreeWidgetItem* item, int column = 0);
