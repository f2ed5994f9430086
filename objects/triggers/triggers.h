// Registers the trigger window for trigger nodes and the create wizard for the triggers folder.
#pragma once

void RegisterTriggerWindows();
