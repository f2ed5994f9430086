// Registers the stored-code window for the procedure, function and package kinds and folders.
#pragma once

void RegisterCodeWindows();
