// The program's dictionary statement templates for tables, partitions, indexes and constraints,
// run as they are sent against the demo database, on a DBA and on a normal connection.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>
#include <set>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

const char* kLoadTables =
    "select a.table_name, a.owner, a.tablespace_name, a.cluster_name, a.pct_free, a.pct_used, "
    "a.initial_extent,a.next_extent, a.min_extents, a.max_extents, a.pct_increase, "
    "decode(a.logging,'NO','N','YES','Y'),a.num_rows,a.avg_space, a.chain_cnt, a.avg_row_len, "
    "trim(a.cache), a.last_analyzed, decode(a.partitioned, 'NO','N','YES','Y'), "
    "trim(a.temporary), nvl(a.sample_size,-1), nvl(a.blocks,-1), nvl(a.empty_blocks,-1), "
    "b.def_tablespace_name from all_tables a, (select owner, table_name, def_tablespace_name from "
    "all_part_tables) b where a.OWNER = b.owner(+) and  a.TABLE_NAME = b.table_name(+) and "
    "a.owner='OE'order by a.table_name";

const char* kPartitions =
    "select c.COLUMN_NAME, a.PARTITION_NAME, b.PARTITIONING_TYPE, a.PARTITION_POSITION, "
    "a.HIGH_VALUE, a.TABLESPACE_NAME from all_tab_partitions a, all_part_tables b, "
    "all_part_key_columns c where a.TABLE_OWNER = b.OWNER and a.TABLE_NAME = b.TABLE_NAME and "
    "a.TABLE_NAME = c.NAME and a.TABLE_OWNER = c.OWNER and a.TABLE_OWNER = 'OE' and a.TABLE_NAME "
    "= 'ORDER_HISTORY' order by a.TABLE_OWNER, a.TABLE_NAME, a.PARTITION_NAME, "
    "a.PARTITION_POSITION";

const char* kStorageExisting =
    "select tb.pct_free, tb.pct_used, nvl(tb.ini_trans,'1'), nvl(tb.max_trans,'255'), "
    "t.initial_extent, nvl(t.next_extent,1),t.min_extents, t.max_extents, "
    "nvl(t.pct_increase,'0'), nvl(tb.freelists,'1'),nvl(tb.freelist_groups,'1'), "
    "nvl(tb.buffer_pool, 'DEFAULT') from dba_tablespaces t, dba_users u, dba_tables tb where "
    "u.default_tablespace = t.tablespace_name and u.username = tb.owner and u.username = 'OE' "
    "and tb.table_name = 'ORDER_HISTORY' ";

const char* kPartTable = "select def_pct_free, def_pct_used, def_ini_trans, def_max_trans from "
                         "all_part_tables where owner = 'OE' and table_name = 'ORDER_HISTORY'";

const char* kLoadIndexes =
    "select a.index_name, a.owner, a.table_name, a.uniqueness, a.tablespace_name, a.index_type, "
    "a.pct_free,\nnvl(a.pct_threshold, -1), a.initial_extent, nvl(a.next_extent,-1), "
    "a.min_extents, a.max_extents, a.pct_increase,\na.logging, nvl(a.num_rows,0), "
    "nvl(a.distinct_keys,-1), nvl(a.leaf_blocks, -1), nvl(a.avg_leaf_blocks_per_key,-1),\n"
    "nvl(a.avg_data_blocks_per_key, -1),\na.status, nvl(a.sample_size,-1), a.last_analyzed, "
    "a.partitioned\nfrom all_indexes a\nwhere a.tablespace_name is not null and ((a.index_type "
    "like '%NORMAL%') or (a.index_type like '%BITMAP%') or (a.index_type like '%UNIQUE%'))\n"
    "and a.owner='OE'\norder by a.owner desc,a.index_name";

const char* kLoadConstraints =
    "select c.constraint_name, c.owner,c.constraint_type, c.table_name, c.search_condition, "
    "c.r_owner, c.r_constraint_name,c.delete_rule, c.status, c.deferrable, c.deferred, "
    "c.validated, c.generated, c.last_change, c.index_owner, c.index_name,c.invalid, "
    "decode(c.CONSTRAINT_TYPE, 'P', 0, 'U', 1, 'C', 2, 'O', 3, 'R', 4, 5) priority from "
    "all_constraints c where c.owner = 'OE' and c.table_name = 'ORDERS' order by priority";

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
        QCOMPARE(query(*dba_, kPartitions), rows);
        QCOMPARE(query(*user_, kPartitions), std::string());
        QCOMPARE(query(*dba_, kPartTable), std::string("5|40|1|255"));
    }

    void storageDefaults() {
        QCOMPARE(query(*dba_, kStorageExisting),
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
