// An embedded database in a temporary folder with a user APP (and whatever the test adds), opened
// through the database list as APP, with the scripted dialogs service installed; a session of
// APP's own reads what the windows did.
#pragma once

#include "common/connectparams.h"
#include "common/testdatabase.h"
#include "core/databaselist.h"
#include "core/settings/settingsstore.h"
#include "core/testing/scripteddialogs.h"
#include "orv/access/session.h"

#include <QtTest>
#include <memory>

struct ObjectsFixture {
    orv::test::TempDatabase db{QStringLiteral("objects")};
    std::unique_ptr<DatabaseList> list;
    std::unique_ptr<ScriptedDialogs> dialogs;
    orv::access::Session app;
    const QString appPassword = QStringLiteral("app_pw");

    // Creates the database, runs the statements as APP and connects the list; false (with a
    // message) when something failed.
    bool setUp(const QStringList& appStatements = {}) {
        const QString made = db.create({"create user app identified by " + appPassword,
                                        "grant connect, resource, create view to app"});
        if (!made.isEmpty()) return fail(made);
        orv::settings::setStoreFile(db.filePath("settings.ini"));
        db.logon(app, "app", appPassword);
        const QString filled = orv::test::execAll(app, appStatements);
        if (!filled.isEmpty()) return fail(filled);
        app.commit();
        dialogs = std::make_unique<ScriptedDialogs>();
        list = std::make_unique<DatabaseList>();
        return list->openDatabase(orv::test::connectParams(db.server(), "app", appPassword)) !=
               nullptr;
    }

    TOrabase* database() const { return list ? list->current() : nullptr; }
    QStringList rows(const QString& sql) { return orv::test::rowsOf(app, sql); }

private:
    static bool fail(const QString& message) {
        qWarning("%s", qPrintable(message));
        return false;
    }
};
