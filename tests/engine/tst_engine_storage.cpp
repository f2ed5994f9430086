// Segment attributes of tables and indexes (PCTFREE, STORAGE, TABLESPACE, LOGGING, CACHE ...),
// global temporary tables, partitioned tables, and the ALTER TABLE clauses that change them.
#include "common/enginetest.h"

#include <sqlite3.h>

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

class TstEngineStorage : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<Session> s_;

    void drop(const char* table) {
        try {
            exec(*s_, std::string("drop table ") + table + " cascade constraints");
        } catch (const OraError&) {
        }
    }
    std::string tableRow(const std::string& name) {
        return query(*s_, "select tablespace_name, pct_free, pct_used, ini_trans, max_trans, "
                          "initial_extent, next_extent, min_extents, max_extents, pct_increase, "
                          "freelists, freelist_groups, logging, cache, temporary, buffer_pool, "
                          "partitioned, duration from user_tables where table_name = '" +
                              name + "'");
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        s_ = openDb(dir_.filePath("storage.db"), "system", "Change_me1", ConnectMode::Normal, true);
    }

    void cleanup() {
        // a failed check leaves its tables behind; the next test starts clean
        s_->rollback();
        for (const char* t : {"t", "storage_base", "src", "copy", "it", "seg", "gt", "sales", "mc",
                              "h", "l", "bp", "st"})
            drop(t);
    }

    void tableAttributes_data() {
        QTest::addColumn<QString>("ddl");
        QTest::addColumn<QString>("row");
        QTest::newRow("defaults") << "create table t (a number)"
                                  << "SYSTEM|10|<null>|1|255|65536|<null>|1|2147483645|<null>|"
                                     "<null>|<null>|YES|    N|N|DEFAULT|NO|<null>";
        QTest::newRow("every clause")
            << "create table t (a number) pctfree 20 pctused 50 initrans 3 maxtrans 100 "
               "storage (initial 128K next 1M minextents 2 maxextents 50 pctincrease 5 "
               "freelists 2 freelist groups 3 buffer_pool keep) tablespace sysaux nologging cache"
            << "SYSAUX|20|50|3|100|131072|1048576|2|50|5|2|3|NO|    Y|N|KEEP|NO|<null>";
        QTest::newRow("attributes before the column list's end are not needed in order")
            << "create table t (a number) cache tablespace users storage (initial 2M "
               "maxextents unlimited) logging pctfree 0"
            << "USERS|0|<null>|1|255|2097152|<null>|1|2147483645|<null>|<null>|<null>|YES|    "
               "Y|N|DEFAULT|NO|<null>";
        QTest::newRow("temporary, rows for a transaction")
            << "create global temporary table t (a number) on commit delete rows"
            << "<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|"
               "<null>|NO|    N|Y|DEFAULT|NO|SYS$TRANSACTION";
        QTest::newRow("temporary, rows for a session")
            << "create global temporary table t (a number) on commit preserve rows"
            << "<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|"
               "<null>|NO|    N|Y|DEFAULT|NO|SYS$SESSION";
        QTest::newRow("index organized")
            << "create table t (a number primary key, b varchar2(5)) organization index"
            << "SYSTEM|10|<null>|1|255|65536|<null>|1|2147483645|<null>|<null>|<null>|YES|    "
               "N|N|DEFAULT|NO|<null>";
    }
    void tableAttributes() {
        QFETCH(QString, ddl);
        QFETCH(QString, row);
        drop("t");
        exec(*s_, ddl.toStdString());
        QCOMPARE(QString::fromStdString(tableRow("T")), row);
        // the table works as a table
        exec(*s_, "insert into t (a) values (1)");
        QCOMPARE(query(*s_, "select count(*) from t"), std::string("1"));
        s_->rollback();
        drop("t");
    }

    void badAttributes_data() {
        QTest::addColumn<QString>("ddl");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("at"); // text the error offset points at
        QTest::newRow("pctfree range") << "create table t (a number) pctfree 100" << 2211 << "100";
        QTest::newRow("initrans range") << "create table t (a number) initrans 0" << 2207 << "0";
        QTest::newRow("unknown storage option")
            << "create table t (a number) storage (initial 1K bogus 2)" << 2143 << "bogus";
        QTest::newRow("empty storage") << "create table t (a number) storage ()" << 2143 << "()";
        QTest::newRow("unknown tablespace")
            << "create table t (a number) tablespace nowhere" << 959 << "nowhere";
        QTest::newRow("temporary tablespace")
            << "create table t (a number) tablespace temp" << 2195 << "temp";
        QTest::newRow("undo tablespace")
            << "create table t (a number) tablespace undotbs1" << 30022 << "undotbs1";
        QTest::newRow("on commit without temporary")
            << "create table t (a number) on commit delete rows" << 14451 << "on commit";
        QTest::newRow("temporary table in a tablespace")
            << "create global temporary table t (a number) tablespace users" << 14451 << "users";
        QTest::newRow("index organized without a key")
            << "create table t (a number) organization index" << 25175 << "create";
        QTest::newRow("index in a bad tablespace")
            << "create index t_i on storage_base (a) tablespace nowhere" << 959 << "nowhere";
    }
    void badAttributes() {
        QFETCH(QString, ddl);
        QFETCH(int, code);
        QFETCH(QString, at);
        exec(*s_, "create table storage_base (a number)");
        const std::string sql = ddl.toStdString();
        Failure f = failure(*s_, sql);
        QCOMPARE(f.code, code);
        QCOMPARE(f.offset, int(sql.find(at.toStdString())));
        // nothing of the failed statement is left behind
        QCOMPARE(query(*s_, "select count(*) from user_objects where object_name in ('T', "
                            "'T_I')"),
                 std::string("0"));
        drop("storage_base");
    }

    void createAsSelectTakesAttributes() {
        exec(*s_, "create table src (id number, name varchar2(10))");
        exec(*s_, "insert into src values (1, 'one')");
        exec(*s_, "insert into src values (2, 'two')");
        s_->commit();
        exec(*s_, "create table copy tablespace sysaux nologging pctfree 5 as select * from src "
                  "where id > 1");
        QCOMPARE(query(*s_, "select id, name from copy"), std::string("2|two"));
        QCOMPARE(query(*s_, "select tablespace_name, logging, pct_free from user_tables where "
                            "table_name = 'COPY'"),
                 std::string("SYSAUX|NO|5"));
        drop("copy");
        drop("src");
    }

    void indexAttributes() {
        exec(*s_, "create table it (a number, b varchar2(10))");
        exec(*s_, "create index it_a on it (a) pctfree 5 initrans 4 storage (initial 256K next "
                  "512K buffer_pool recycle) nologging compress 1 reverse tablespace sysaux "
                  "compute statistics online");
        exec(*s_, "create index it_b on it (b)");
        QCOMPARE(query(*s_, "select index_name, index_type, tablespace_name, pct_free, ini_trans, "
                            "initial_extent, next_extent, logging, compression, prefix_length, "
                            "buffer_pool from user_indexes where table_name = 'IT' order by 1"),
                 std::string("IT_A|NORMAL/REV|SYSAUX|5|4|262144|524288|NO|ENABLED|1|RECYCLE\n"
                             "IT_B|NORMAL|SYSTEM|10|2|65536|<null>|YES|DISABLED|<null>|DEFAULT"));
        // ALTER INDEX changes the same attributes, the tablespace and the name
        exec(*s_, "alter index it_b rebuild tablespace sysaux pctfree 25 nologging online "
                  "compute statistics");
        exec(*s_, "alter index it_b coalesce");
        exec(*s_, "alter index it_b allocate extent (size 1M)");
        exec(*s_, "alter index it_b deallocate unused");
        exec(*s_, "alter index it_b logging");
        exec(*s_, "alter index it_b rename to it_b2");
        QCOMPARE(query(*s_, "select index_name, tablespace_name, pct_free, logging from "
                            "user_indexes where table_name = 'IT' order by 1"),
                 std::string("IT_A|SYSAUX|5|NO\nIT_B2|SYSAUX|25|YES"));
        QCOMPARE(failure(*s_, "alter index it_b2 rename to it_a").code, 955);
        QCOMPARE(failure(*s_, "alter index nothing rebuild").code, 1418);
        const std::string bad = "alter index it_a rebuild tablespace nowhere";
        Failure f = failure(*s_, bad);
        QCOMPARE(f.code, 959);
        QCOMPARE(f.offset, int(bad.find("nowhere")));
        drop("it");
    }

    void alterSegment() {
        exec(*s_, "create table seg (a number) tablespace users");
        exec(*s_, "insert into seg values (1)");
        s_->commit();
        exec(*s_, "alter table seg move tablespace sysaux pctfree 30");
        exec(*s_, "alter table seg nologging");
        exec(*s_, "alter table seg cache");
        exec(*s_, "alter table seg storage (next 2M) initrans 5");
        exec(*s_, "alter table seg allocate extent (size 1M)");
        exec(*s_, "alter table seg allocate extent");
        exec(*s_, "alter table seg deallocate unused keep 0");
        QCOMPARE(query(*s_, "select tablespace_name, pct_free, logging, cache, next_extent, "
                            "ini_trans from user_tables where table_name = 'SEG'"),
                 std::string("SYSAUX|30|NO|    Y|2097152|5"));
        QCOMPARE(query(*s_, "select a from seg"), std::string("1"));
        exec(*s_, "alter table seg logging");
        exec(*s_, "alter table seg nocache");
        QCOMPARE(query(*s_, "select logging, cache from user_tables where table_name = 'SEG'"),
                 std::string("YES|    N"));
        const std::string bad = "alter table seg move tablespace nowhere";
        Failure f = failure(*s_, bad);
        QCOMPARE(f.code, 959);
        QCOMPARE(f.offset, int(bad.find("nowhere")));
        QCOMPARE(query(*s_, "select tablespace_name from user_tables where table_name = 'SEG'"),
                 std::string("SYSAUX"));
        exec(*s_, "truncate table seg reuse storage");
        QCOMPARE(query(*s_, "select count(*) from seg"), std::string("0"));
        exec(*s_, "truncate table seg drop storage");
        drop("seg");
        exec(*s_, "create global temporary table gt (a number)");
        QCOMPARE(failure(*s_, "alter table gt move tablespace users").code, 14451);
        drop("gt");
    }

    void rangePartitions() {
        exec(*s_, "create table sales (id number, sold date, amount number(10,2)) "
                  "pctfree 15 partition by range (sold) ("
                  "partition s2000 values less than (to_date('2001-01-01','YYYY-MM-DD')) "
                  "tablespace users,"
                  "partition s2001 values less than (to_date('2002-01-01','YYYY-MM-DD')) "
                  "tablespace sysaux pctfree 40 nologging,"
                  "partition smax values less than (maxvalue))");
        QCOMPARE(query(*s_, "select tablespace_name, partitioned, logging, pct_free from "
                            "user_tables where table_name = 'SALES'"),
                 std::string("<null>|YES|<null>|<null>"));
        QCOMPARE(query(*s_, "select partitioning_type, partition_count, partitioning_key_count, "
                            "def_tablespace_name, def_pct_free from user_part_tables"),
                 std::string("RANGE|3|1|SYSTEM|15"));
        QCOMPARE(query(*s_, "select partition_name, partition_position, high_value, "
                            "tablespace_name, pct_free, logging from user_tab_partitions "
                            "where table_name = 'SALES' order by partition_position"),
                 std::string("S2000|1|to_date('2001-01-01','YYYY-MM-DD')|USERS|15|YES\n"
                             "S2001|2|to_date('2002-01-01','YYYY-MM-DD')|SYSAUX|40|NO\n"
                             "SMAX|3|maxvalue|SYSTEM|15|YES"));
        QCOMPARE(query(*s_, "select name, object_type, column_name, column_position from "
                            "user_part_key_columns"),
                 std::string("SALES|TABLE|SOLD|1"));
        for (const char* row : {"1, date '2000-06-01', 10", "2, date '2001-06-01', 20",
                                "3, date '2001-12-31', 30", "4, date '2009-01-01', 40"})
            exec(*s_, std::string("insert into sales values (") + row + ")");
        s_->commit();
        // a bound below the last one, and one past MAXVALUE
        const std::string low = "alter table sales add partition s1999 values less than "
                                "(to_date('2000-01-01','YYYY-MM-DD'))";
        Failure f = failure(*s_, low);
        QCOMPARE(f.code, 14074);
        QCOMPARE(f.offset, int(low.find("s1999")));
        QCOMPARE(failure(*s_, "alter table sales add partition s9 values less than "
                              "(to_date('3000-01-01','YYYY-MM-DD'))")
                     .code,
                 14074);
        QCOMPARE(failure(*s_, "alter table sales drop partition nothing").code, 2149);
        QCOMPARE(failure(*s_, "alter table sales move tablespace users").code, 14511);
        // dropping a partition takes its rows, and only those
        exec(*s_, "alter table sales drop partition s2001");
        QCOMPARE(query(*s_, "select id from sales order by id"), std::string("1\n4"));
        QCOMPARE(query(*s_, "select partition_name, partition_position from user_tab_partitions "
                            "order by partition_position"),
                 std::string("S2000|1\nSMAX|2"));
        exec(*s_, "alter table sales drop partition smax");
        exec(*s_, "alter table sales add partition s2010 values less than "
                  "(to_date('2011-01-01','YYYY-MM-DD')) tablespace sysaux");
        QCOMPARE(query(*s_, "select partition_name, partition_position, tablespace_name from "
                            "user_tab_partitions order by partition_position"),
                 std::string("S2000|1|USERS\nS2010|2|SYSAUX"));
        QCOMPARE(query(*s_, "select id from sales"), std::string("1"));
        exec(*s_, "alter table sales drop partition s2010");
        QCOMPARE(failure(*s_, "alter table sales drop partition s2000").code, 14083);
        drop("sales");
        QCOMPARE(query(*s_, "select count(*) from user_tab_partitions"), std::string("0"));
        QCOMPARE(query(*s_, "select count(*) from user_part_key_columns"), std::string("0"));
    }

    void multiColumnRangeDropsTheRightRows() {
        exec(*s_, "create table mc (y number, m number, v varchar2(5)) partition by range (y, m) "
                  "(partition p1 values less than (2000, 6), partition p2 values less than "
                  "(2000, maxvalue), partition p3 values less than (maxvalue, maxvalue))");
        for (const char* row :
             {"1999, 12, 'a'", "2000, 5, 'b'", "2000, 6, 'c'", "2000, 11, 'd'", "2001, 1, 'e'"})
            exec(*s_, std::string("insert into mc values (") + row + ")");
        exec(*s_, "alter table mc drop partition p2");
        QCOMPARE(query(*s_, "select v from mc order by v"), std::string("a\nb\ne"));
        drop("mc");
    }

    void hashAndListPartitions() {
        exec(*s_, "create table h (id number primary key, v varchar2(5)) partition by hash (id) "
                  "partitions 3 store in (users, sysaux)");
        QCOMPARE(query(*s_, "select count(*), count(distinct partition_name), min(high_value), "
                            "sum(high_value_length) from user_tab_partitions where table_name = "
                            "'H'"),
                 std::string("3|3|<null>|0"));
        QCOMPARE(query(*s_, "select partition_position, tablespace_name, substr(partition_name, "
                            "1, 5) from user_tab_partitions where table_name = 'H' order by 1"),
                 std::string("1|USERS|SYS_P\n2|SYSAUX|SYS_P\n3|USERS|SYS_P"));
        QCOMPARE(failure(*s_, "alter table h drop partition " +
                                  query(*s_, "select min(partition_name) from "
                                             "user_tab_partitions where table_name = 'H'"))
                     .code,
                 14255);
        exec(*s_, "alter table h add partition h4 tablespace sysaux");
        QCOMPARE(query(*s_, "select partition_count from user_part_tables where table_name = "
                            "'H'"),
                 std::string("4"));
        drop("h");

        exec(*s_, "create table l (region varchar2(10), v number) partition by list (region) ("
                  "partition east values ('NY', 'NJ'), partition west values ('CA'), "
                  "partition other values (default))");
        QCOMPARE(query(*s_, "select partition_name, high_value from user_tab_partitions where "
                            "table_name = 'L' order by partition_position"),
                 std::string("EAST|'NY', 'NJ'\nWEST|'CA'\nOTHER|default"));
        for (const char* row : {"'NY', 1", "'CA', 2", "'TX', 3", "NULL, 4", "'NJ', 5"})
            exec(*s_, std::string("insert into l values (") + row + ")");
        exec(*s_, "alter table l drop partition other");
        QCOMPARE(query(*s_, "select v from l order by v"), std::string("1\n2\n5"));
        exec(*s_, "alter table l drop partition east");
        QCOMPARE(query(*s_, "select v from l order by v"), std::string("2"));
        QCOMPARE(failure(*s_, "alter table l add partition w2 values ('CA', 'OR')").code, 14310);
        QCOMPARE(failure(*s_, "alter table l add partition r values less than (5)").code, 922);
        drop("l");
    }

    void badPartitioning_data() {
        QTest::addColumn<QString>("ddl");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("at");
        QTest::newRow("bounds not ascending")
            << "create table bp (a number) partition by range (a) (partition p1 values less "
               "than (10), partition p2 values less than (5))"
            << 14037 << "p2";
        QTest::newRow("equal bounds")
            << "create table bp (a number) partition by range (a) (partition p1 values less "
               "than (10), partition p2 values less than (10))"
            << 14037 << "p2";
        QTest::newRow("too many bound values")
            << "create table bp (a number) partition by range (a) (partition p1 values less "
               "than (10, 20))"
            << 14017 << "p1";
        QTest::newRow("too few bound values")
            << "create table bp (a number, b number) partition by range (a, b) (partition p1 "
               "values less than (10))"
            << 14018 << "p1";
        QTest::newRow("unknown key column")
            << "create table bp (a number) partition by range (zz) (partition p1 values less "
               "than (10))"
            << 904 << "zz";
        QTest::newRow("duplicate partition name")
            << "create table bp (a number) partition by range (a) (partition p1 values less "
               "than (10), partition p1 values less than (20))"
            << 14013 << "p1 values less than (20)";
        QTest::newRow("partition in an unknown tablespace")
            << "create table bp (a number) partition by range (a) (partition p1 values less "
               "than (10) tablespace users, partition p2 values less than (20) tablespace nope)"
            << 959 << "nope";
        QTest::newRow("list on two columns")
            << "create table bp (a number, b number) partition by list (a, b) (partition p1 "
               "values (1))"
            << 14304 << "b)";
        QTest::newRow("temporary and partitioned")
            << "create global temporary table bp (a number) partition by hash (a) partitions 2"
            << 14451 << "create";
    }
    void badPartitioning() {
        QFETCH(QString, ddl);
        QFETCH(int, code);
        QFETCH(QString, at);
        const std::string sql = ddl.toStdString();
        Failure f = failure(*s_, sql);
        QCOMPARE(f.code, code);
        QCOMPARE(f.offset, int(sql.find(at.toStdString())));
        QCOMPARE(query(*s_, "select count(*) from user_objects where object_name = 'BP'"),
                 std::string("0"));
        QCOMPARE(query(*s_, "select count(*) from user_tab_partitions"), std::string("0"));
    }

    void analyzeStatistics() {
        exec(*s_, "create table st (a number, b varchar2(20)) partition by range (a) (partition "
                  "lo values less than (31), partition hi values less than (maxvalue))");
        exec(*s_, "begin for i in 1..100 loop insert into st values (i, 'name' || mod(i, 10)); "
                  "end loop; end;");
        exec(*s_, "create index st_b on st (b)");
        s_->commit();
        const std::string tableStats =
            "select num_rows, sample_size, nvl2(last_analyzed, 'dated', 'never'), "
            "sign(avg_row_len), sign(blocks) from user_tables where table_name = 'ST'";
        const std::string indexStats =
            "select num_rows, distinct_keys, sign(leaf_blocks), sample_size, "
            "nvl2(last_analyzed, 'dated', 'never') from user_indexes where index_name = 'ST_B'";
        QCOMPARE(query(*s_, tableStats), std::string("<null>|<null>|never|<null>|<null>"));
        exec(*s_, "analyze table st compute statistics");
        QCOMPARE(query(*s_, tableStats), std::string("100|100|dated|1|1"));
        QCOMPARE(query(*s_, indexStats), std::string("100|10|1|100|dated"));
        QCOMPARE(query(*s_, "select partition_name, num_rows from user_tab_partitions order by "
                            "partition_position"),
                 std::string("LO|30\nHI|70"));
        exec(*s_, "analyze table st estimate statistics sample 10 percent");
        QCOMPARE(query(*s_, tableStats), std::string("100|10|dated|1|1"));
        exec(*s_, "analyze table st estimate statistics sample 5 rows");
        QCOMPARE(query(*s_, tableStats), std::string("100|5|dated|1|1"));
        exec(*s_, "analyze table st estimate statistics for table for all indexed columns");
        QCOMPARE(query(*s_, tableStats), std::string("100|100|dated|1|1"));

        exec(*s_, "analyze index st_b validate structure");
        QCOMPARE(query(*s_, "select name, height, lf_rows, distinct_keys, most_repeated_key, "
                            "rows_per_key, sign(btree_space - used_space) from index_stats"),
                 std::string("ST_B|1|100|10|10|10|1"));
        {
            // INDEX_STATS belongs to the session that validated
            auto other = openDb(dir_.filePath("storage.db"), "system", "Change_me1");
            QCOMPARE(query(*other, "select count(*) from index_stats"), std::string("0"));
        }
        exec(*s_, "analyze table st delete statistics");
        QCOMPARE(query(*s_, tableStats), std::string("<null>|<null>|never|<null>|<null>"));
        QCOMPARE(query(*s_, indexStats), std::string("<null>|<null>|<null>|<null>|never"));
        QCOMPARE(query(*s_, "select count(num_rows) from user_tab_partitions"), std::string("0"));
        exec(*s_, "analyze table st validate structure cascade");
        QCOMPARE(failure(*s_, "analyze index nothing compute statistics").code, 1418);
        QCOMPARE(failure(*s_, "analyze table nothing compute statistics").code, 942);
        QCOMPARE(failure(*s_, "analyze table st estimate statistics sample 101 percent").code,
                 1490);
        drop("st");
    }

    void olderDatabaseGetsTheNewCatalogTables() {
        // a file whose catalog predates segment attributes opens and shows defaults
        const QString path = dir_.filePath("old.db");
        {
            auto s = openDb(path, "system", "Change_me1", ConnectMode::Normal, true);
            exec(*s, "create table kept (a number)");
            exec(*s, "drop table kept");
            exec(*s, "create table kept (a number) pctfree 30");
        }
        {
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            QCOMPARE(sqlite3_exec(db,
                                  "DROP TABLE orv_seg; DROP TABLE orv_part; DROP TABLE "
                                  "orv_partkey",
                                  nullptr, nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        }
        auto s = openDb(path, "system", "Change_me1");
        QCOMPARE(query(*s, "select pct_free, logging, partitioned from user_tables where "
                           "table_name = 'KEPT'"),
                 std::string("10|YES|NO"));
        exec(*s, "alter table kept pctfree 25");
        QCOMPARE(query(*s, "select pct_free from user_tables where table_name = 'KEPT'"),
                 std::string("25"));
    }
};

QTEST_GUILESS_MAIN(TstEngineStorage)
#include "tst_engine_storage.moc"
