// Marks the time the program waits for the database. The statement runner marks every statement;
// what the user sees (the wait cursor) comes from the indicator the program installs, so the
// runner needs no widget.
#pragma once

class BusyIndicator {
public:
    virtual ~BusyIndicator();
    virtual void begin() = 0;
    virtual void end() = 0; // once for every begin, in reverse order
};

// Not owned; nullptr: nothing is shown.
void setBusyIndicator(BusyIndicator* indicator);
BusyIndicator* busyIndicator();

// Busy for the lifetime of the object, on the indicator installed when it was made.
class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    BusyIndicator* indicator_;
};
