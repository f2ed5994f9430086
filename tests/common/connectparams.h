// The connect parameters of a connected-database object, for tests that link the core library.
#pragma once

#include "core/orabase.h"

namespace orv::test {

inline TConnectResult connectParams(const QString& server, const QString& user,
                                    const QString& password, TConnectMode mode = cmNormal) {
    TConnectResult r;
    r.userName = user;
    r.password = password;
    r.database = server;
    r.connectMode = mode;
    r.joinConnectString();
    r.ok = true;
    return r;
}

} // namespace orv::test
