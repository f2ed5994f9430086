// The busy indicator of the program: the wait cursor over every window while a statement runs.
#pragma once

#include "core/busy.h"

class WaitCursor : public BusyIndicator {
public:
    // Sets and restores the application's override cursor; nothing without a GUI application.
    void begin() override;
    void end() override;
};
