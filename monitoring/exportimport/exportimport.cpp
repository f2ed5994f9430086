#include "exportimport.h"

#include "exportwizard.h"
#include "importwizard.h"
#include "workspace/dispatcher.h"
#include "workspace/mainform.h"
#include "workspace/nodekinds.h"

#include <QTreeWidget>

// Both run modally and return no window; after an import the parent of the selected node is
// refreshed so new objects show.
void RegisterExportImportWindows() {
    RegisterWindowFactory(NodeKind::Export, [](const TWindowRequest& r) -> QWidget* {
        TOraExport wizard(r.database, r.main);
        wizard.DefDef();
        wizard.exec();
        return nullptr;
    });
    RegisterWindowFactory(NodeKind::Import, [](const TWindowRequest& r) -> QWidget* {
        TOraImport wizard(r.database, r.main);
        wizard.DefDef();
        bool ran = false;
        QObject::connect(&wizard, &TOraImport::imported, &wizard, [&ran] { ran = true; });
        wizard.exec();
        if (ran && r.main && r.main->tvObjects->currentItem()) {
            QTreeWidgetItem* parent = r.main->tvObjects->currentItem()->parent();
            if (parent) r.main->RefreshTree(parent);
        }
        return nullptr;
    });
}
