// The start of a benchmark schema: a new embedded database, SYS connected as SYSDBA, and the
// user BENCH (password bench_pw) that will own the schema.
#pragma once

#include "orv/access/query.h"
#include "orv/access/session.h"

// One statement; a database error is thrown.
inline void run(orv::access::Session& s, const QString& sql) {
    orv::access::Query q(&s);
    q.setSql(sql);
    q.execute();
}

// Creates the database at server with SYS and SYSTEM holding the password; throws DatabaseError.
inline void openBenchDatabase(orv::access::Session& sys, const QString& server,
                              const QString& password) {
    sys.setUserName(QStringLiteral("SYS"));
    sys.setPassword(password);
    sys.setServer(server);
    sys.setConnectMode(orv::access::ConnectMode::SysDba);
    sys.setCreateIfMissing(true);
    sys.connect();
    run(sys, QStringLiteral("create user bench identified by bench_pw"));
    run(sys, QStringLiteral("grant connect, resource to bench"));
}
