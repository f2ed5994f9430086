// An embedded database in a temporary folder with a user APP, a small table T whose values
// need escaping, and a table BIG of 100 numbered rows.
#pragma once

#include "orv/access/query.h"
#include "orv/access/session.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

struct DatamoveFixture {
    QTemporaryDir dir;
    QString server;
    orv::access::Session app;

    bool setUp() {
        QStandardPaths::setTestModeEnabled(true);
        if (!dir.isValid()) return false;
        server = "embedded:" + dir.filePath("datamove.odb");
        orv::access::Session sys;
        sys.setUserName("SYS");
        sys.setPassword("Sys_pw_1");
        sys.setServer(server);
        sys.setConnectMode(orv::access::ConnectMode::SysDba);
        sys.setCreateIfMissing(true);
        sys.connect();
        exec(sys, "create user app identified by app_pw");
        exec(sys, "grant connect, resource to app");
        sys.commit();
        sys.disconnect();

        app.setUserName("app");
        app.setPassword("app_pw");
        app.setServer(server);
        app.connect();
        exec(app, "create table t (a number, b varchar2(30), c varchar2(30))");
        exec(app, "insert into t values (1, 'one', 'p')");
        exec(app, "insert into t values (2, 'two; half', 'q')");
        exec(app, "insert into t values (3, null, 'r\"s')");
        exec(app, "create table big (id number)");
        for (int i = 1; i <= 100; ++i)
            exec(app, QStringLiteral("insert into big values (%1)").arg(i));
        app.commit();
        return true;
    }

    static void exec(orv::access::Session& s, const QString& sql) {
        orv::access::Query q(&s);
        q.setSql(sql);
        q.execute();
    }

    // An opened query on the APP session, as the grid holds it.
    std::unique_ptr<orv::access::Query> open(const QString& sql) {
        auto q = std::make_unique<orv::access::Query>(&app);
        q->setSql(sql);
        q->setFetchAll(false);
        q->setFetchRows(25);
        q->open();
        return q;
    }
};
