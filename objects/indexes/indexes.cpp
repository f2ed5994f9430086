/*
 * Registers one window factory for both the indexes folder and a single index: the folder opens
 * TIndexForm in create mode, and an index opens it for that owner and name.
 */
#include "objects/indexes/indexform.h"
#include "workspace/dispatcher.h"
#include "workspace/nodekinds.h"

void RegisterIndexWindows() {
    const auto factory = [](const TWindowRequest& r) -> QWidget* {
        auto* form = new TIndexForm(r.database, r.kind == NodeKind::IndexesFolder, r.owner, r.name);
        form->setWindowTitle(r.caption);
        return form;
    };
    RegisterWindowFactory(NodeKind::IndexesFolder, factory);
    RegisterWindowFactory(NodeKind::Index, factory);
}
