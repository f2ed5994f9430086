// Registers the windows of this subsystem with the dispatcher; the program calls it once at start.
#pragma once

void RegisterSecurityWindows();
