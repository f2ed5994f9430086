// Client-library status codes turned into DatabaseError. Internal to the access layer.
#pragma once

#include "oci_api.h"
#include "orv/access/error.h"

#include <QByteArray>

namespace orv::access::oci {

// The statement a failure belongs to, for the parse offset; both may be empty.
struct ErrorSite {
    OCIStmt* stmt = nullptr;
    const QByteArray* sqlUtf8 = nullptr;
};

// Throws DatabaseError for every status but success. Success with information is a failure only
// for ORA-24344 (success with compilation error): a unit stored with errors did not work.
void check(const OciApi& api, sword status, OCIError* err, ErrorSite site = {});

// The error a status stands for (status other than success).
DatabaseError errorOf(const OciApi& api, sword status, OCIError* err, ErrorSite site = {});

// The code of the first record in the handle, 0 when none.
int errorCode(const OciApi& api, OCIError* err);

DatabaseError notConnected();

} // namespace orv::access::oci
