// The scratch database the session-level fuzz targets run against: made on first use in a
// folder of its own that goes when the process ends.
#pragma once

#include "orv/engine/engine.h"

namespace orv::engine::fuzz {

// A SYS session on a database with a few tables, a view, sequences and a synonym.
Session& scratchSession();

} // namespace orv::engine::fuzz
