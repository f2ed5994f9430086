/*
 * Builds the editor tool bar from a fixed table of rows, each giving the action's object name,
 * tooltip, icon and whether a separator follows. Every action is created disabled and parented to
 * the bar. Its object name is the key by which other code can find it on the bar.
 */
#include "workspace/editortoolbar.h"

#include "core/images.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>

QToolBar* AddEditorToolBar(QMainWindow* window) {
    QToolBar* bar = window->addToolBar(QStringLiteral("ToolBar1"));
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    using SharedImages::Action;
    // The rows' order is the order of the buttons; separatorAfter puts a divider right after that
    // button.
    const struct {
        const char* name;
        const char* hint;
        bool separatorAfter;
        Action icon;
    } buttons[] = {{"ebOpen", "Open SQL (Ctrl + O)", false, Action::Open},
                   {"ebSave", "Save SQL (Ctrl  + S)", true, Action::Save},
                   {"ebFind", "Find (Ctrl  + F)", false, Action::Find},
                   {"ebReplace", "Replace (Ctrl + R)", false, Action::Replace},
                   {"ebGoto", "Goto Line (Ctrl + G)", true, Action::GoToLine},
                   {"ebPlan", "Show Plan (Ctrl + E)", false, Action::Plan},
                   {"ebHistory", "History (Ctrl + H)", false, Action::History},
                   {"ebPrintGrid", "Print Grid", true, Action::PrintGrid},
                   {"ebCommit", "Commit", false, Action::Commit},
                   {"ebRollback", "Rollback", true, Action::Rollback},
                   {"ebRun", "Run Query/Script (F9)", false, Action::Run},
                   {"ebHome", "Default query text", false, Action::DefaultText},
                   {"ebManualHistory", "Save current query in history  (Ctrl + Q)", false,
                    Action::SaveInHistory}};
    for (const auto& b : buttons) {
        // The visible text drops the first two letters of the name, so "ebOpen" becomes "Open";
        // with icon-only buttons it shows only where the text is used.
        auto* a = new QAction(QString::fromLatin1(b.name).mid(2), bar);
        a->setObjectName(QString::fromLatin1(b.name));
        a->setToolTip(QString::fromLatin1(b.hint));
        a->setIcon(SharedImages::action(b.icon));
        // Disabled until an editor enables the buttons it handles.
        a->setEnabled(false);
        bar->addAction(a);
        if (b.separatorAfter) bar->addSeparator();
    }
    return bar;
}
