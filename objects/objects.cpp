#include "objects/objects.h"

#include "objects/code/code.h"
#include "objects/triggers/triggers.h"

// Each kind's window adds its registration call here.
void RegisterObjectWindows() {
    RegisterCodeWindows();
    RegisterTriggerWindows();
}
