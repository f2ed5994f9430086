#include "objects/objects.h"

#include "objects/tables/tabledesigner.h"

// Each kind's window adds its registration call here.
void RegisterObjectWindows() {
    RegisterTableWindows();
}
