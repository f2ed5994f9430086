// The handles of one client connection, shared by the driver and the cursors it made (a cursor
// may outlive its driver). Internal to the access layer.
#pragma once

#include "oci_api.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <mutex>
#include <set>

namespace orv::access::oci {

class OciCursor;

struct OciLink {
    const OciApi* api = nullptr;
    OCIEnv* env = nullptr;
    OCIError* err = nullptr;
    OCIError* breakErr = nullptr; // OCIBreak comes from another thread: an error handle of its own
    OCIServer* server = nullptr;
    OCISvcCtx* svc = nullptr;
    OCISession* session = nullptr;
    bool attached = false;
    bool sessionBegun = false;
    bool autoCommit = false;
    std::atomic<bool> schemaStale = true; // ALTER SESSION may have moved the current schema
    QString userName, schema, version;
    std::mutex schemaMutex; // schema is read without the connection's lock
    // A break the client had no call to apply to (it came between two calls of a statement):
    // the statement's next call ends with ORA-01013 instead of running.
    std::atomic<bool> breakPending = false;

    // One user of the connection at a time: a window and a worker never interleave calls.
    std::recursive_mutex mutex;
    // Guards the handles against a break while they are being freed.
    std::mutex breakMutex;
    std::set<OciCursor*> cursors;

    bool live() const { return sessionBegun; }
};

} // namespace orv::access::oci
