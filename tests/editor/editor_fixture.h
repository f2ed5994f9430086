// An embedded database in a temporary folder with a user APP and a table of 100 rows, opened
// through the database list so that it is the current database.
#pragma once

#include "core/appsettings.h"
#include "core/databaselist.h"
#include "core/settings/settingsstore.h"
#include "orv/access/query.h"
#include "orv/access/session.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

struct EditorFixture {
    QTemporaryDir dir;
    QString server;
    std::unique_ptr<DatabaseList> list;
    const QString appPassword = QStringLiteral("app_pw");

    // Creates the database; false (with a message) when that failed.
    bool setUp() {
        QStandardPaths::setTestModeEnabled(true);
        if (!dir.isValid()) return false;
        orv::settings::setStoreFile(dir.filePath("settings.ini"));
        server = "embedded:" + dir.filePath("editor.odb");
        orv::access::Session sys;
        sys.setUserName("SYS");
        sys.setPassword("Sys_pw_1");
        sys.setServer(server);
        sys.setConnectMode(orv::access::ConnectMode::SysDba);
        sys.setCreateIfMissing(true);
        sys.connect();
        exec(sys, "create user app identified by " + appPassword);
        exec(sys, "grant connect, resource to app");
        sys.commit();
        sys.disconnect();

        orv::access::Session app;
        logon(app);
        exec(app, "create table t (id number, name varchar2(30))");
        exec(app, "create table s (id number)");
        for (int i = 1; i <= 100; ++i)
            exec(app, QStringLiteral("insert into t values (%1, 'row %1')").arg(i));
        app.commit();

        list = std::make_unique<DatabaseList>();
        TConnectResult p;
        p.userName = "app";
        p.password = appPassword;
        p.database = server;
        p.joinConnectString();
        p.ok = true;
        return list->openDatabase(p) != nullptr;
    }

    void logon(orv::access::Session& s) const {
        s.setUserName("app");
        s.setPassword(appPassword);
        s.setServer(server);
        s.connect();
    }

    static void exec(orv::access::Session& s, const QString& sql) {
        orv::access::Query q(&s);
        q.setSql(sql);
        q.execute();
    }

    // A number from a fresh session of its own: what other sessions see.
    qint64 scalar(const QString& sql) const {
        orv::access::Session s;
        logon(s);
        orv::access::Query q(&s);
        q.setSql(sql);
        q.open();
        return q.eof() ? -1 : q.asInteger(0);
    }

    TOrabase* database() const { return list ? list->current() : nullptr; }
};
