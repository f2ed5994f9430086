/*
 * Registers two window factories with the dispatcher: a tables folder node opens a table designer
 * for the request's database and owner, and a table node opens a table form that also gets the
 * object name.
 */
#include "objects/tables/tabledesigner.h"
#include "objects/tables/tableform.h"
#include "workspace/dispatcher.h"
#include "workspace/nodekinds.h"

void RegisterTableWindows() {
    RegisterWindowFactory(NodeKind::TablesFolder, [](const TWindowRequest& r) -> QWidget* {
        auto* w = new TTableDesigner(r.database, r.owner);
        // An empty caption leaves the window title as the widget already has it.
        if (!r.caption.isEmpty()) w->setWindowTitle(r.caption);
        return w;
    });
    RegisterWindowFactory(NodeKind::Table, [](const TWindowRequest& r) -> QWidget* {
        auto* w = new TTableForm(r.database, r.owner, r.name);
        if (!r.caption.isEmpty()) w->setWindowTitle(r.caption);
        return w;
    });
}
