// Materialized views: the container table, refreshes through DBMS_MVIEW, the MVIEWS views and
// the refresh kinds that need change logs.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

class TstEngineMviews : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    DevDatabase db_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        db_ = openDevDatabase(dir_.filePath("mviews.db"),
                              "create session, unlimited tablespace, create table, "
                              "create materialized view, create procedure");
        exec(*db_.dev, "create table sales (region varchar2(10), amount number)");
        exec(*db_.dev, "insert into sales values ('N', 10)");
        exec(*db_.dev, "insert into sales values ('N', 5)");
        exec(*db_.dev, "insert into sales values ('S', 7)");
        db_.dev->commit();
    }

    void buildAndRefresh() {
        Session& dev = *db_.dev;
        exec(dev, "create materialized view sales_mv build immediate refresh complete on demand "
                  "enable query rewrite as select region, sum(amount) total from sales group by "
                  "region");
        QCOMPARE(QString::fromStdString(query(dev, "select * from sales_mv order by region")),
                 QString("N|15\nS|7"));
        QCOMPARE(QString::fromStdString(
                     query(dev, "select object_type from user_objects where object_name = "
                                "'SALES_MV' order by object_type")),
                 QString("MATERIALIZED VIEW\nTABLE"));
        QCOMPARE(QString::fromStdString(query(
                     dev, "select container_name, refresh_method, refresh_mode, build_mode, "
                          "rewrite_enabled, last_refresh_type, staleness, nvl2(last_refresh_date, "
                          "'y', 'n') from user_mviews")),
                 QString("SALES_MV|COMPLETE|DEMAND|IMMEDIATE|Y|COMPLETE|FRESH|y"));
        exec(dev, "insert into sales values ('S', 3)");
        dev.commit();
        QCOMPARE(QString::fromStdString(query(dev, "select total from sales_mv where region = 'S'")),
                 QString("7"));
        // the refresh reads the rows again, and commits
        exec(dev, "begin dbms_mview.refresh('sales_mv', 'C'); end;");
        QCOMPARE(QString::fromStdString(query(dev, "select total from sales_mv where region = 'S'")),
                 QString("10"));
        QCOMPARE(QString::fromStdString(query(*db_.sys, "select count(*) from dba_mviews where "
                                                         "owner = 'DEV'")),
                 QString("1"));
    }

    void deferredBuild() {
        Session& dev = *db_.dev;
        exec(dev, "create materialized view later_mv build deferred refresh force on demand as "
                  "select region from sales");
        QCOMPARE(QString::fromStdString(query(dev, "select count(*) from later_mv")),
                 QString("0"));
        QCOMPARE(QString::fromStdString(query(
                     dev, "select build_mode, last_refresh_type, staleness, last_refresh_date "
                          "from user_mviews where mview_name = 'LATER_MV'")),
                 QString("DEFERRED|NA|UNUSABLE|<null>"));
        exec(dev, "begin dbms_mview.refresh(list => 'dev.later_mv'); end;");
        QCOMPARE(QString::fromStdString(query(dev, "select count(*) from later_mv")),
                 QString("4"));
        QCOMPARE(QString::fromStdString(query(
                     dev, "select staleness from user_mviews where mview_name = 'LATER_MV'")),
                 QString("FRESH"));
        exec(dev, "drop materialized view later_mv");
        QCOMPARE(QString::fromStdString(query(
                     dev, "select count(*) from user_objects where object_name = 'LATER_MV'")),
                 QString("0"));
    }

    void errors() {
        Session& dev = *db_.dev;
        struct Case {
            const char* sql;
            int code;
        } cases[] = {
            {"create materialized view f_mv refresh fast on demand as select * from sales", 23413},
            {"create materialized view c_mv refresh complete on commit as select * from sales",
             12054},
            {"create materialized view sales as select * from sales", 955},
            {"drop materialized view nope_mv", 12003},
            {"begin dbms_mview.refresh('nope_mv'); end;", 12003},
            {"begin dbms_mview.refresh('sales_mv', 'F'); end;", 12004},
            {"create materialized view log on sales with rowid", 0},
            {"drop materialized view log on sales", 0},
            // the container goes only with its view; TRUNCATE of it is allowed
            {"drop table sales_mv", 12083},
            {"truncate table sales_mv", 0},
        };
        for (const auto& c : cases)
            QVERIFY2(failure(dev, c.sql).code == c.code, c.sql);
        QCOMPARE(QString::fromStdString(failure(dev, "drop table sales_mv").text),
                 QString("ORA-12083: must use DROP MATERIALIZED VIEW to drop \"DEV\".\"SALES_MV\""));
    }
};

QTEST_GUILESS_MAIN(TstEngineMviews)
#include "tst_engine_mviews.moc"
