// The main window's editor tool bar: the SQL editor commands, disabled until the active SQL editor
// takes them over.
#pragma once

class QMainWindow;
class QToolBar;

QToolBar* AddEditorToolBar(QMainWindow* window);
