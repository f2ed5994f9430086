// Opens the Oracle client library of a home once per process and resolves its entry points.
// Internal to the access layer.
#pragma once

#include "oci_api.h"
#include "orv/access/session.h"

namespace orv::access::oci {

// The entry points of the client for the home, loading it on first use. Throws DatabaseError
// (code 0) naming what was searched when no client is found, naming the missing entry point
// when the library is not a usable client, and when another home's client is already loaded.
const OciApi& clientFor(OracleHome home);

} // namespace orv::access::oci
