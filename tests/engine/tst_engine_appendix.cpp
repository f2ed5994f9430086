// The program's dictionary statement templates for tables, partitions, indexes and constraints,
// run as they are sent against the demo database, on a DBA and on a normal connection.
#include "common/enginetest.h"
#include "core/managers/constraints.h"
#include "core/managers/indexes.h"
#include "core/managers/tables.h"

#include <QTemporaryDir>
#include <QtTest>
#include <set>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

// The statements as the managers build them.
std::string text(const QString& sql) {
    return sql.toStdString();
}

const std::string kLoadTables = text(TOTables::LoadTablesSql("OE"));
// bound by :powner and :ptable, in that order
const std::string kPartitions = text(TOTables::PartitionSql());
const std::string kStorageExisting = text(TOTables::StorageDefaultsSql(false, true));
const std::string kPartTable = text(TOTables::StorageDefaultsSql(true, true));
const std::vector<Value> kOrderHistory = {Value("OE"), Value("ORDER_HISTORY")};
const std::string kLoadIndexes = text(TOIndexes::LoadIndexesSql("OE"));
const std::string kLoadConstraints =
    text(TOConstraints::LoadConstraintsSql(kServerVersion, "OE", "ORDERS"));

// The rows of a query whose first column is in `keys`, with only the listed columns.
std::string pick(Session& s, const std::string& sql, const std::vector<int>& cols,
                 const std::set<std::string>& keys = {}) {
    auto st = s.prepare(sql);
    st->execute();
    std::string out;
    while (st->fetch()) {
        if (!keys.empty() && !keys.count(render(st->value(0)))) continue;
        std::string line;
        for (size_t i = 0; i < cols.size(); ++i)
            line += (i ? "|" : "") + render(st->value(cols[i]));
        out += (out.empty() ? "" : "\n") + line;
    }
    return out;
}

} // namespace

class TstEngineAppendix : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<Session> dba_, user_;

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        const QString path = dir_.filePath("demo.db");
        dba_ = openDb(path, "system", "Demo_pw1", ConnectMode::Normal, true, true);
        exec(*dba_, "alter user hr identified by Hr_pw1 account unlock");
        user_ = openDb(path, "hr", "Hr_pw1");
    }

    void loadTables() {
        auto st = dba_->prepare(kLoadTables);
        st->execute();
        QCOMPARE(int(st->columns().size()), 24);
        // name, tablespace, pct_free, initial, next, logging, cache, partitioned, temporary,
        // sample size, default tablespace of the partitions
        const std::vector<int> cols = {0, 2, 4, 6, 7, 11, 16, 18, 19, 20, 23};
        QCOMPARE(pick(*dba_, kLoadTables, cols, {"ORDERS", "ORDER_HISTORY"}),
                 std::string("ORDERS|USERS|10|65536|<null>|Y|N|N|N|-1|<null>\n"
                             "ORDER_HISTORY|<null>|<null>|<null>|<null>|<null>|N|Y|N|150|USERS"));
        // the normal user sees only what was granted
        QCOMPARE(pick(*user_, kLoadTables, {0, 1}), std::string("CUSTOMERS|OE"));
    }

    void partitions() {
        const std::string rows = "ORDER_DATE|OH_2005|RANGE|1|TO_DATE('2006-01-01', "
                                 "'YYYY-MM-DD')|USERS\n"
                                 "ORDER_DATE|OH_2006|RANGE|2|TO_DATE('2007-01-01', "
                                 "'YYYY-MM-DD')|USERS\n"
                                 "ORDER_DATE|OH_REST|RANGE|3|MAXVALUE|SYSAUX";
        QCOMPARE(query(*dba_, kPartitions, kOrderHistory), rows);
        QCOMPARE(query(*user_, kPartitions, kOrderHistory), std::string());
        QCOMPARE(query(*dba_, kPartTable, kOrderHistory), std::string("5|40|1|255"));
    }

    void storageDefaults() {
        QCOMPARE(query(*dba_, kStorageExisting, kOrderHistory),
                 std::string("<null>|<null>|1|255|65536|1|1|2147483645|0|1|1|DEFAULT"));
        QCOMPARE(failure(*user_, kStorageExisting).code, 942);
    }

    void loadIndexes() {
        QCOMPARE(pick(*dba_, kLoadIndexes, {0, 2, 3, 4, 5, 13, 22}),
                 std::string("CUSTOMERS_PK|CUSTOMERS|UNIQUE|USERS|NORMAL|YES|NO\n"
                             "ITEM_PRODUCT_IX|ORDER_ITEMS|NONUNIQUE|USERS|NORMAL|YES|NO\n"
                             "ORDER_ITEMS_PK|ORDER_ITEMS|UNIQUE|USERS|NORMAL|YES|NO\n"
                             "ORDER_PK|ORDERS|UNIQUE|USERS|NORMAL|YES|NO\n"
                             "ORD_CUSTOMER_IX|ORDERS|NONUNIQUE|USERS|NORMAL|YES|NO\n"
                             "ORD_MODE_IX|ORDERS|NONUNIQUE|USERS|BITMAP|NO|NO\n"
                             "PRODUCT_INFORMATION_PK|PRODUCT_INFORMATION|UNIQUE|USERS|NORMAL|"
                             "YES|NO\n"
                             "PROD_NAME_UK|PRODUCT_INFORMATION|UNIQUE|USERS|NORMAL|YES|NO"));
        QCOMPARE(pick(*user_, kLoadIndexes, {0}), std::string("CUSTOMERS_PK"));
    }

    void loadConstraints() {
        const std::string got = pick(*dba_, kLoadConstraints, {0, 2, 8, 11, 17});
        QVERIFY2(got.find("ORDER_PK|P|ENABLED|VALIDATED|0") == 0, got.c_str());
        QVERIFY2(got.find("ORDER_TOTAL_MIN|C|DISABLED|NOT VALIDATED|2") != std::string::npos,
                 got.c_str());
    }
};

QTEST_GUILESS_MAIN(TstEngineAppendix)
#include "tst_engine_appendix.moc"
