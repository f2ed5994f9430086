// Triggers on a schema or on the database: DDL events (CREATE, ALTER, DROP, DDL ...) and
// system events (LOGON, LOGOFF, SERVERERROR, STARTUP, SHUTDOWN).
#pragma once

#include "catalog/catalog.h"

namespace orv::engine {

struct EventTrigger {
    TableTrigger trigger; // timing BEFORE or AFTER; event "CREATE OR DROP", "LOGON" ...
    int ownerId = -1;
    bool database = false; // ON DATABASE; else ON SCHEMA (the owner's own events)
};

// The enabled ones, in the order they were created.
std::vector<EventTrigger> eventTriggers(Catalog& catalog);

} // namespace orv::engine
