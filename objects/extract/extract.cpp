/*
 * Registers the factories for two tree node kinds. ExtractDDL runs the extraction wizard modally
 * and, when it is accepted, opens the written script in the main window. DuplicateObject builds
 * the current node's DDL, runs the Duplicate Object dialog, then refreshes the object tree. Both
 * return nullptr because their dialogs are modal and already closed when the factory returns.
 */
#include "objects/extract/extract.h"

#include "objects/extract/core/duplicate.h"
#include "objects/extract/duplicateobject.h"
#include "objects/extract/extractwizard.h"
#include "workspace/dispatcher.h"
#include "workspace/mainform.h"
#include "workspace/nodekinds.h"

#include <QPointer>
#include <QScreen>
#include <QTreeWidget>
#include <optional>

using orv::extract::TExtractKind;

namespace {

// The kinds a node may be duplicated as; invalid objects and other nodes are not.
std::optional<TExtractKind> duplicateKind(int nodeKind) {
    // Only these six node kinds can be duplicated. Every other kind gives nullopt, and the factory
    // then does nothing.
    switch (nodeKind) {
    case NodeKind::Table:
        return TExtractKind::Table;
    case NodeKind::View:
        return TExtractKind::View;
    case NodeKind::Function:
        return TExtractKind::Function;
    case NodeKind::Procedure:
        return TExtractKind::Procedure;
    case NodeKind::Package:
        return TExtractKind::Package;
    case NodeKind::Trigger:
        return TExtractKind::Trigger;
    default:
        return std::nullopt;
    }
}

QWidget* runExtractor(const TWindowRequest& request) {
    TExtractor dialog(request.database, request.owner, request.main);
    // Centres the dialog on its screen's available area, and keeps its current position when it
    // has no screen.
    dialog.move(dialog.screen() ? dialog.screen()->availableGeometry().center() -
                                      dialog.rect().center()
                                : dialog.pos());
    if (dialog.exec() == QDialog::Accepted && request.main)
        request.main->OpenScriptFile(dialog.fileName());
    return nullptr;
}

QWidget* runDuplicate(const TWindowRequest& request) {
    if (!request.main || !request.database) return nullptr;
    QTreeWidgetItem* node = request.main->tvObjects->currentItem();
    const auto kind = duplicateKind(TMainForm::NodeKind(node));
    if (!node || !kind) return nullptr;
    // The object is built from the node's first column and the request's owner.
    const orv::extract::TExtractObject object{*kind, request.owner, node->text(0), true};
    const QString ddl = orv::extract::DuplicateSourceText(request.database, object);
    // The guard turns null if the main window is destroyed while the modal dialog runs, so the
    // refresh is skipped.
    QPointer<TMainForm> main = request.main;
    {
        // The scope destroys the dialog before the tree is refreshed.
        TDuplicateObject dialog(request.database, object, ddl, request.main);
        dialog.exec();
    }
    if (main) main->RefreshImmediate(main->tvObjects->currentItem(), request.owner, QString());
    return nullptr;
}

} // namespace

void RegisterExtractWindows() {
    RegisterWindowFactory(NodeKind::ExtractDDL, runExtractor);
    RegisterWindowFactory(NodeKind::DuplicateObject, runDuplicate);
}
