/*
 * Helpers that act on a TSourceFrame and on the main window's object tree. StatusPanelOf makes a
 * label named "StatusPanel1" in the frame's status bar the first time it is asked for one, and
 * relabels the compile and drop buttons at that moment; ShowStatus writes through that label.
 * PutCaret and SetSourceText work on the frame's QScintilla editor, and RefreshObjectFolder walks
 * the tree to rebuild one schema folder.
 */
#include "objects/code/objectwindow.h"

#include "editor/textframes.h"
#include "workspace/mainform.h"
#include "workspace/nodekinds.h"

#include <QLabel>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <Qsci/qsciscintilla.h>

QLabel* StatusPanelOf(TSourceFrame* frame) {
    if (!frame) return nullptr;
    // The findChild lookup makes repeat calls return the same label, so the button captions below
    // are set only once, when the panel is first made.
    if (auto* panel = frame->StatusBar->findChild<QLabel*>(QStringLiteral("StatusPanel1")))
        return panel;
    auto* panel = new QLabel(frame->StatusBar);
    panel->setObjectName(QStringLiteral("StatusPanel1"));
    // Stretch 1 lets the label take the status bar's spare width.
    frame->StatusBar->addWidget(panel, 1);
    frame->tbCompile->setText(QStringLiteral("Create/Compile"));
    frame->tbCompile->setToolTip(QStringLiteral("Create/Compile (Ctrl + F9)"));
    frame->tbDrop->setToolTip(QStringLiteral("Drop"));
    return panel;
}

void ShowStatus(TSourceFrame* frame, const QString& status) {
    if (QLabel* panel = StatusPanelOf(frame))
        panel->setText(status.trimmed().isEmpty() ? QString()
                                                  : QStringLiteral("Status: ") + status);
}

void PutCaret(TSourceFrame* frame, TTextSpot spot) {
    if (!frame) return;
    QsciScintilla* editor = frame->reSource;
    editor->setFocus();
    const int line = std::clamp(spot.line, 0, std::max(0, editor->lines() - 1));
    editor->setCursorPosition(line, std::max(0, spot.column));
    editor->ensureCursorVisible();
}

void SetSourceText(TSourceFrame* frame, const QString& text) {
    // Because the texts are compared first, an editor that already holds the text gets no setText
    // call and keeps its caret.
    if (frame && frame->reSource->text() != text) frame->reSource->setText(text);
}

void RefreshObjectFolder(TMainForm* main, TOrabase* database, int folderKind, const QString& owner,
                         const QString& name) {
    if (!main || !database) return;
    QTreeWidget* tree = main->tvObjects;
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* root = tree->topLevelItem(r);
        // Only top-level items belonging to this database are searched; the iterator then visits
        // every node below that root, looking for the schema node whose text is the owner.
        if (TMainForm::DatabaseOf(root) != database) continue;
        for (QTreeWidgetItemIterator it(root); *it; ++it) {
            QTreeWidgetItem* schema = *it;
            if (TMainForm::NodeKind(schema) != NodeKind::Schema || schema->text(0) != owner)
                continue;
            for (int i = 0; i < schema->childCount(); ++i) {
                QTreeWidgetItem* folder = schema->child(i);
                if (TMainForm::NodeKind(folder) != folderKind) continue;
                // The folder is rebuilt before its children are searched, so the lookup below sees
                // the reloaded object list.
                main->RefreshImmediate(folder, owner, QString());
                // An empty name skips the search and leaves the current item as it is.
                for (int c = 0; !name.isEmpty() && c < folder->childCount(); ++c) {
                    if (folder->child(c)->text(0) == name) {
                        tree->setCurrentItem(folder->child(c));
                        break;
                    }
                }
                // The walk stops at the first folder of the kind under the first matching schema.
                return;
            }
        }
    }
}
