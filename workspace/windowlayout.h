// The main window's layout across runs: its geometry and tool bar places, and the height of the
// assistant panel under the tree. The tree pane's width is the "TreeWidth" setting, kept apart.
#pragma once

class QMainWindow;
class QSplitter;

// Puts back what SaveWindowLayout kept; false when nothing was kept (a first start).
bool RestoreWindowLayout(QMainWindow* window, QSplitter* assistantSplitter);
void SaveWindowLayout(const QMainWindow* window, const QSplitter* assistantSplitter);
