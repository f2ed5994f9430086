// An embedded database in a temporary folder with a user APP, a small table T whose values
// need escaping, and a table BIG of 100 numbered rows.
#pragma once

#include "common/testdatabase.h"
#include "orv/access/query.h"
#include "orv/access/session.h"

#include <QtTest>
#include <memory>

struct DatamoveFixture {
    orv::test::TempDatabase db{QStringLiteral("datamove")};
    orv::access::Session app;

    bool setUp() {
        const QString made =
            db.create({"create user app identified by app_pw", "grant connect, resource to app"});
        if (!made.isEmpty()) {
            qWarning("%s", qPrintable(made));
            return false;
        }
        db.logon(app, "app", "app_pw");
        QStringList fill = {
            "create table t (a number, b varchar2(30), c varchar2(30))",
            "insert into t values (1, 'one', 'p')", "insert into t values (2, 'two; half', 'q')",
            "insert into t values (3, null, 'r\"s')", "create table big (id number)"};
        for (int i = 1; i <= 100; ++i)
            fill.append(QStringLiteral("insert into big values (%1)").arg(i));
        const QString filled = orv::test::execAll(app, fill);
        if (!filled.isEmpty()) {
            qWarning("%s", qPrintable(filled));
            return false;
        }
        app.commit();
        return true;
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
