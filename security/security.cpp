#include "security/security.h"

// Each kind's window adds its registration call here.
void RegisterSecurityWindows() {}
