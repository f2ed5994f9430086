#include "monitoring/monitoring.h"

#include "monitoring/exportimport/exportimport.h"
#include "monitoring/sessions/sessionform.h"
#include "monitoring/sga/sgamonitor.h"

// Each kind's window adds its registration call here.
void RegisterMonitoringWindows() {
    RegisterExportImportWindows();
    RegisterSessionWindows();
    RegisterSgaWindows();
}
