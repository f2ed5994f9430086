#include "storage/storage.h"

#include "storage/tablespaces/storageform.h"

// Each kind's window adds its registration call here.
void RegisterStorageWindows() {
    RegisterTablespaceWindows();
}
