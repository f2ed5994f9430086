#include "monitoring/monitoring.h"

// Each kind's window adds its registration call here.
void RegisterMonitoringWindows() {}
