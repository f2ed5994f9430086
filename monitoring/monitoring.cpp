#include "monitoring/monitoring.h"

#include "monitoring/exportimport/exportimport.h"

// Each kind's window adds its registration call here.
void RegisterMonitoringWindows() {
    RegisterExportImportWindows();
}
