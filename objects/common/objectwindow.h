// What the object windows share in dealing with the main window: closing themselves, refreshing
// the tree after a change, and owner lists read again each time they drop down.
#pragma once

#include <QString>

class QComboBox;
class QWidget;
class TOrabase;

// Closes the window's sub-window in the main window's area, or the window itself.
void CloseObjectWindow(QWidget* window);
// The main window refreshes the selected tree node for the owner and shows the named object.
void RefreshSelectedNode(const QString& owner, const QString& name);
// The list holds the database's users, read again each time it is opened; the text stays.
void ReloadOwnersOnDropDown(QComboBox* box, TOrabase* database);
class TEditorForm;
// A new SQL editor window in the main window's area for the database, holding the text (checked
// to run as a script when asked); nothing runs. Null without a main window.
TEditorForm* OpenEditorWith(TOrabase* database, const QString& text, bool asScript);
