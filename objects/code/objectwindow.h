// What the stored-code and trigger windows share: the source frame's status panel and caret, and
// refreshing the object tree's folder after a change (closing is objects/common's).
#pragma once

#include "objects/code/codetext.h"

#include <QString>

class QLabel;
class QWidget;
class TMainForm;
class TOrabase;
class TSourceFrame;

// The frame's second status panel ("StatusPanel1"), made on first use; the compile button's
// caption and hint set for an object window.
QLabel* StatusPanelOf(TSourceFrame* frame);
// "Status: " + status; a blank status clears the panel.
void ShowStatus(TSourceFrame* frame, const QString& status);
// Focuses the frame's editor with the caret at the 0-based spot.
void PutCaret(TSourceFrame* frame, TTextSpot spot);
// Replaces the editor's text when it differs (the caret stays at the start otherwise untouched).
void SetSourceText(TSourceFrame* frame, const QString& text);

// Rebuilds the owner's folder of that kind in the tree when the database's schema is shown there,
// selecting the named object (or the folder). No main window: nothing.
void RefreshObjectFolder(TMainForm* main, TOrabase* database, int folderKind, const QString& owner,
                         const QString& name = QString());
