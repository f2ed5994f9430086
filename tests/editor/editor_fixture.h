// An embedded database in a temporary folder with a user APP and a table of 100 rows, opened
// through the database list so that it is the current database.
#pragma once

#include "common/connectparams.h"
#include "common/testdatabase.h"
#include "core/appsettings.h"
#include "core/databaselist.h"
#include "core/settings/settingsstore.h"
#include "orv/access/query.h"
#include "orv/access/session.h"

#include <QtTest>
#include <memory>

struct EditorFixture {
    orv::test::TempDatabase db{QStringLiteral("editor")};
    QString server;
    std::unique_ptr<DatabaseList> list;
    const QString appPassword = QStringLiteral("app_pw");

    // Creates the database; false (with a message) when that failed.
    bool setUp() {
        server = db.server();
        const QString made = db.create(
            {"create user app identified by " + appPassword, "grant connect, resource to app"});
        if (!made.isEmpty()) {
            qWarning("%s", qPrintable(made));
            return false;
        }
        orv::settings::setStoreFile(db.filePath("settings.ini"));

        orv::access::Session app;
        logon(app);
        QStringList fill = {"create table t (id number, name varchar2(30))",
                            "create table s (id number)"};
        for (int i = 1; i <= 100; ++i)
            fill.append(QStringLiteral("insert into t values (%1, 'row %1')").arg(i));
        const QString filled = orv::test::execAll(app, fill);
        if (!filled.isEmpty()) {
            qWarning("%s", qPrintable(filled));
            return false;
        }
        app.commit();

        list = std::make_unique<DatabaseList>();
        return list->openDatabase(orv::test::connectParams(server, "app", appPassword)) != nullptr;
    }

    void logon(orv::access::Session& s) const { db.logon(s, "app", appPassword); }

    // A number from a fresh session of its own: what other sessions see.
    qint64 scalar(const QString& sql) const {
        orv::access::Session s;
        logon(s);
        return orv::test::scalar(s, sql);
    }

    TOrabase* database() const { return list ? list->current() : nullptr; }
};
