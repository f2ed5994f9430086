#include "storage/storage.h"

// Each kind's window adds its registration call here.
void RegisterStorageWindows() {}
