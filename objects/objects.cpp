#include "objects/objects.h"

// Each kind's window adds its registration call here.
void RegisterObjectWindows() {}
