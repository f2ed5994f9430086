// The export and import wizards' entry: registered with the dispatcher for their nodes.
#pragma once

void RegisterExportImportWindows();
