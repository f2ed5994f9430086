// Rows of range and list partitioned tables must map to a partition (ORA-14400) and stay in it
// unless row movement is enabled (ORA-14402); TRUNCATE / DROP PARTITION take exactly the
// partition's rows; SPLIT / MERGE / RENAME PARTITION move the bounds, the rows and the LOCAL
// index partitions with them; partitions are objects of their own in ALL_OBJECTS; partitioned
// indexes.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

class TstEnginePartitions : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<Session> s_;

    void drop(const char* table) {
        try {
            exec(*s_, std::string("drop table ") + table + " cascade constraints");
        } catch (const OraError&) {
        }
    }
    // a range table over two columns and a list table with NULL among its values
    void makeTables() {
        exec(*s_, "create table pr (y number, m number, v varchar2(5)) partition by range (y, m) "
                  "(partition p1 values less than (2000, 6), partition p2 values less than "
                  "(2001, 1), partition p3 values less than (2010, maxvalue))");
        exec(*s_, "create table pl (region varchar2(5), v number) partition by list (region) "
                  "(partition east values ('E', 'NE'), partition west values ('W', null))");
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        s_ = openDb(dir_.filePath("part.db"), "system", "Part_pw1", ConnectMode::Normal, true);
    }

    void cleanup() {
        s_->rollback();
        for (const char* t : {"pr", "pl", "pd", "pm", "ps", "ph"})
            drop(t);
    }

    void keysMustMapToAPartition_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::newRow("range: inside") << "insert into pr values (2000, 5, 'a')" << 0;
        QTest::newRow("range: second column decides") << "insert into pr values (2000, 6, 'a')"
                                                       << 0;
        QTest::newRow("range: MAXVALUE in the second column")
            << "insert into pr values (2010, 99, 'a')" << 0;
        QTest::newRow("range: above the last bound") << "insert into pr values (2011, 1, 'a')"
                                                     << 14400;
        QTest::newRow("range: NULL key sorts above every bound")
            << "insert into pr values (null, 1, 'a')" << 14400;
        QTest::newRow("list: listed") << "insert into pl values ('NE', 1)" << 0;
        QTest::newRow("list: NULL listed") << "insert into pl values (null, 1)" << 0;
        QTest::newRow("list: not listed") << "insert into pl values ('S', 1)" << 14400;
        QTest::newRow("insert from a query") << "insert into pl select 'X', 1 from dual" << 14400;
        QTest::newRow("update to an unmapped key") << "update pr set y = 3000" << 14400;
    }
    void keysMustMapToAPartition() {
        QFETCH(QString, sql);
        QFETCH(int, code);
        makeTables();
        exec(*s_, "insert into pr values (1999, 1, 'seed')");
        QCOMPARE(failure(*s_, sql.toStdString()).code, code);
        // a refused statement leaves nothing behind
        if (code)
            QCOMPARE(query(*s_, "select (select count(*) from pr) || '/' || (select count(*) "
                                "from pl) from dual"),
                     std::string("1/0"));
    }

    void rowMovement() {
        makeTables();
        exec(*s_, "insert into pr values (1999, 1, 'a')");
        exec(*s_, "insert into pr values (2005, 1, 'b')");
        s_->commit();
        // staying in the partition is fine, leaving it is not
        QCOMPARE(exec(*s_, "update pr set m = 5 where v = 'a'"), std::int64_t(1));
        QCOMPARE(failure(*s_, "update pr set y = 2005 where v = 'a'").code, 14402);
        QCOMPARE(failure(*s_, "update pr set y = y + 6").code, 14402);
        QCOMPARE(query(*s_, "select y, m, v from pr order by v"),
                 std::string("1999|5|a\n2005|1|b"));
        QCOMPARE(query(*s_, "select row_movement from user_tables where table_name = 'PR'"),
                 std::string("DISABLED"));
        exec(*s_, "alter table pr enable row movement");
        QCOMPARE(query(*s_, "select row_movement from user_tables where table_name = 'PR'"),
                 std::string("ENABLED"));
        QCOMPARE(exec(*s_, "update pr set y = 2005 where v = 'a'"), std::int64_t(1));
        // moving still needs a partition to move to
        QCOMPARE(failure(*s_, "update pr set y = 2020").code, 14400);
        exec(*s_, "alter table pr disable row movement");
        QCOMPARE(failure(*s_, "update pr set y = 1990").code, 14402);
        // and from the start
        exec(*s_, "create table pm (k number) enable row movement partition by list (k) "
                  "(partition a values (1), partition b values (2))");
        exec(*s_, "insert into pm values (1)");
        QCOMPARE(exec(*s_, "update pm set k = 2"), std::int64_t(1));
        QCOMPARE(query(*s_, "select row_movement from user_tables where table_name = 'PM'"),
                 std::string("ENABLED"));
    }

    void partitionChangesMoveTheMap() {
        exec(*s_, "create table pd (k number, v varchar2(5)) partition by range (k) "
                  "(partition p10 values less than (10), partition p20 values less than (20))");
        QCOMPARE(failure(*s_, "insert into pd values (25, 'x')").code, 14400);
        exec(*s_, "alter table pd add partition p30 values less than (30)");
        exec(*s_, "insert into pd values (25, 'x')");
        exec(*s_, "insert into pd values (15, 'y')");
        exec(*s_, "insert into pd values (5, 'z')");
        // a dropped range is taken over by the next partition
        exec(*s_, "alter table pd drop partition p20");
        QCOMPARE(query(*s_, "select v from pd order by k"), std::string("z\nx"));
        exec(*s_, "insert into pd values (15, 'y')");
        exec(*s_, "alter table pd drop partition p30");
        QCOMPARE(failure(*s_, "insert into pd values (25, 'x')").code, 14400);
        QCOMPARE(failure(*s_, "alter table pd drop column k").code, 12984);
    }

    // NULL keys belong to the MAXVALUE partition or the list partition holding NULL
    void truncateAndDropTakeThePartitionsRows() {
        exec(*s_, "create table pd (k number, v varchar2(5)) partition by range (k) "
                  "(partition low values less than (10), partition top values less than "
                  "(maxvalue))");
        for (const char* row : {"1, 'a'", "50, 'b'", "null, 'c'"})
            exec(*s_, std::string("insert into pd values (") + row + ")");
        exec(*s_, "analyze table pd compute statistics");
        QCOMPARE(query(*s_, "select partition_name, num_rows from user_tab_partitions where "
                            "table_name = 'PD' order by partition_position"),
                 std::string("LOW|1\nTOP|2"));
        exec(*s_, "alter table pd truncate partition top");
        QCOMPARE(query(*s_, "select v from pd"), std::string("a"));
        QCOMPARE(query(*s_, "select count(*) from user_tab_partitions where table_name = 'PD'"),
                 std::string("2"));
        QCOMPARE(failure(*s_, "alter table pd truncate partition nothing").code, 2149);

        makeTables();
        for (const char* row : {"'E', 1", "null, 2", "'W', 3"})
            exec(*s_, std::string("insert into pl values (") + row + ")");
        exec(*s_, "alter table pl drop partition west");
        QCOMPARE(query(*s_, "select v from pl"), std::string("1"));
    }

    // partition, position, bound and rows after ANALYZE
    std::string layout(const char* table) {
        exec(*s_, std::string("analyze table ") + table + " compute statistics");
        return query(*s_, std::string("select partition_name, partition_position, high_value, "
                                      "num_rows from user_tab_partitions where table_name = '") +
                              table + "' order by partition_position");
    }
    std::string indexLayout(const char* index) {
        return query(*s_, std::string("select partition_name, high_value from "
                                      "user_ind_partitions where index_name = '") +
                              index + "' order by partition_position");
    }
    void makeRangeTable() {
        exec(*s_, "create table ps (k number, v varchar2(5)) partition by range (k) (partition "
                  "p10 values less than (10), partition p100 values less than (100) pctfree 30, "
                  "partition pmax values less than (maxvalue))");
        exec(*s_, "create index ps_local on ps (k) local");
        for (int k : {5, 20, 50, 70, 200})
            exec(*s_, "insert into ps values (" + std::to_string(k) + ", 'r')");
    }

    void splitAndMergeRange() {
        makeRangeTable();
        exec(*s_, "alter table ps split partition p100 at (50) into (partition p50, partition "
                  "p100b tablespace users)");
        QCOMPARE(layout("PS"), std::string("P10|1|10|1\nP50|2|50|1\nP100B|3|100|2\nPMAX|4|"
                                           "maxvalue|1"));
        // the new partitions keep the split one's attributes unless given
        QCOMPARE(query(*s_, "select partition_name, tablespace_name, pct_free from "
                            "user_tab_partitions where table_name = 'PS' and partition_name in "
                            "('P50', 'P100B') order by 1"),
                 std::string("P100B|USERS|30\nP50|SYSTEM|30"));
        QCOMPARE(indexLayout("PS_LOCAL"),
                 std::string("P10|10\nP50|50\nP100B|100\nPMAX|maxvalue"));
        QCOMPARE(query(*s_, "select count(*) from user_objects where object_name = 'PS' and "
                            "subobject_name in ('P100', 'P50', 'P100B')"),
                 std::string("2"));
        // rows keep mapping to their partitions, and the index still answers
        exec(*s_, "insert into ps values (49, 'n')");
        QCOMPARE(query(*s_, "select count(*) from ps where k between 20 and 70"),
                 std::string("4"));

        exec(*s_, "alter table ps merge partitions p50, p100b into partition pmid");
        QCOMPARE(layout("PS"), std::string("P10|1|10|1\nPMID|2|100|4\nPMAX|3|maxvalue|1"));
        QCOMPARE(indexLayout("PS_LOCAL"), std::string("P10|10\nPMID|100\nPMAX|maxvalue"));
        // the higher partition's name may be taken again; a system name when none is given
        exec(*s_, "alter table ps merge partitions p10, pmid into partition pmid");
        exec(*s_, "alter table ps split partition pmid at (10)");
        QCOMPARE(query(*s_, "select count(*) from user_tab_partitions where table_name = 'PS' "
                            "and partition_name like 'SYS!_P%' escape '!'"),
                 std::string("2"));
        QCOMPARE(query(*s_, "select count(*) from ps"), std::string("6"));
    }

    void renamePartitions() {
        makeRangeTable();
        exec(*s_, "alter table ps rename partition p100 to middle");
        QCOMPARE(query(*s_, "select partition_name from user_tab_partitions where table_name = "
                            "'PS' order by partition_position"),
                 std::string("P10\nMIDDLE\nPMAX"));
        QCOMPARE(query(*s_, "select subobject_name from user_objects where object_name = 'PS' "
                            "and subobject_name = 'MIDDLE'"),
                 std::string("MIDDLE"));
        // the index partition keeps its own name
        QCOMPARE(indexLayout("PS_LOCAL"), std::string("P10|10\nP100|100\nPMAX|maxvalue"));
        exec(*s_, "create table ph (k number) partition by hash (k) partitions 2");
        exec(*s_, "alter table ph rename partition " +
                      query(*s_, "select min(partition_name) from user_tab_partitions where "
                                 "table_name = 'PH'") +
                      " to h1");
        QCOMPARE(query(*s_, "select count(*) from user_tab_partitions where partition_name = "
                            "'H1'"),
                 std::string("1"));
    }

    void splitAndMergeList() {
        exec(*s_, "create table pl (region varchar2(5), v number) partition by list (region) "
                  "(partition east values ('E', 'NE', 'SE'), partition west values ('W', null), "
                  "partition other values (default))");
        for (const char* r : {"'E'", "'NE'", "'SE'", "'W'", "null", "'X'"})
            exec(*s_, std::string("insert into pl values (") + r + ", 1)");
        exec(*s_, "alter table pl split partition east values ('NE', 'SE') into (partition "
                  "east_n, partition east_e)");
        // a DEFAULT partition gives the values and stays DEFAULT
        exec(*s_, "alter table pl split partition other values ('X', 'Y') into (partition xy, "
                  "partition other)");
        QCOMPARE(layout("PL"), std::string("EAST_N|1|'NE', 'SE'|2\nEAST_E|2|'E'|1\nWEST|3|'W', "
                                           "null|2\nXY|4|'X', 'Y'|1\nOTHER|5|default|0"));
        exec(*s_, "alter table pl merge partitions west, east_e into partition mixed");
        QCOMPARE(layout("PL"), std::string("EAST_N|1|'NE', 'SE'|2\nMIXED|2|'W', null, 'E'|3\n"
                                           "XY|3|'X', 'Y'|1\nOTHER|4|default|0"));
        exec(*s_, "insert into pl values (null, 2)");
        QCOMPARE(failure(*s_, "alter table pl split partition xy values ('X', 'Y')").code, 14314);
    }

    void partitionChangeErrors_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("offset");
        // range table PS: P10 < 10, P100 < 100, PMAX; list table PL: EAST ('E', 'NE'), REST
        // (DEFAULT); hash table PH
        QTest::newRow("split at the lower bound")
            << "alter table ps split partition p100 at (10)" << 14080 << 40;
        QTest::newRow("split at the upper bound")
            << "alter table ps split partition p100 at (100)" << 14080 << 40;
        QTest::newRow("split above the partition")
            << "alter table ps split partition p10 at (50)" << 14080 << 39;
        QTest::newRow("split bound with too many values")
            << "alter table ps split partition p100 at (50, 1)" << 14017 << 40;
        QTest::newRow("split range by values")
            << "alter table ps split partition p100 values (50)" << 14080 << 44;
        QTest::newRow("split into a name another partition has")
            << "alter table ps split partition p100 at (50) into (partition p10, partition b)"
            << 14013 << 60;
        QTest::newRow("split into one name twice")
            << "alter table ps split partition p100 at (50) into (partition a, partition a)"
            << 14013 << 73;
        QTest::newRow("split a missing partition")
            << "alter table ps split partition nope at (50)" << 2149 << 31;
        QTest::newRow("split without a partition name")
            << "alter table ps split partition 1 at (50)" << 14006 << 31;
        QTest::newRow("merge apart")
            << "alter table ps merge partitions p10, pmax into partition x" << 14274 << 37;
        QTest::newRow("merge the wrong way round")
            << "alter table ps merge partitions p100, p10 into partition x" << 14274 << 38;
        QTest::newRow("merge into the lower name")
            << "alter table ps merge partitions p10, p100 into partition p10" << 14275 << 57;
        QTest::newRow("rename onto a taken name")
            << "alter table ps rename partition p10 to pmax" << 14082 << 39;
        QTest::newRow("rename a missing partition")
            << "alter table ps rename partition nope to x" << 2149 << 32;
        QTest::newRow("list value not in the partition")
            << "alter table pl split partition east values ('W')" << 14313 << 44;
        QTest::newRow("list split leaving nothing")
            << "alter table pl split partition east values ('E', 'NE')" << 14314 << 44;
        QTest::newRow("list split at") << "alter table pl split partition east at (1)" << 14080
                                       << 40;
        QTest::newRow("default split with a value taken")
            << "alter table pl split partition rest values ('E')" << 14310 << 44;
        QTest::newRow("split a hash partition")
            << "alter table ph split partition h1 at (1)" << 14255 << 31;
        QTest::newRow("merge hash partitions")
            << "alter table ph merge partitions h1, h2" << 14255 << 32;
        QTest::newRow("split an unpartitioned table")
            << "alter table pd split partition p at (1)" << 14501 << 12;
    }
    void partitionChangeErrors() {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(int, offset);
        makeRangeTable();
        exec(*s_, "create table pl (region varchar2(5)) partition by list (region) (partition "
                  "east values ('E', 'NE'), partition rest values (default))");
        exec(*s_, "create table ph (k number) partition by hash (k) (partition h1, partition h2)");
        exec(*s_, "create table pd (k number)");
        const std::string before = layout("PS") + indexLayout("PS_LOCAL") + layout("PL");
        const auto f = failure(*s_, sql.toStdString());
        QCOMPARE(f.code, code);
        QCOMPARE(f.offset, offset);
        QCOMPARE(layout("PS") + indexLayout("PS_LOCAL") + layout("PL"), before);
    }

    void partitionsAreObjects() {
        makeTables();
        // the table's row comes first among the rows of its name
        QCOMPARE(query(*s_, "select object_type, subobject_name from all_objects where owner = "
                            "'SYSTEM' and object_name = 'PR'"),
                 std::string("TABLE|<null>\nTABLE PARTITION|P1\nTABLE PARTITION|P2\n"
                             "TABLE PARTITION|P3"));
        // lists filtered by type see the table once
        QCOMPARE(query(*s_, "select count(*) from user_objects where object_type = 'TABLE' and "
                            "object_name = 'PR'"),
                 std::string("1"));
        QCOMPARE(query(*s_, "select count(*) from user_objects o, user_tab_partitions p where "
                            "o.object_name = p.table_name and o.subobject_name = "
                            "p.partition_name and o.object_type = 'TABLE PARTITION' and "
                            "o.data_object_id = o.object_id"),
                 std::string("5"));
        exec(*s_, "alter table pl drop partition west");
        QCOMPARE(query(*s_, "select subobject_name from user_objects where object_name = 'PL' "
                            "and subobject_name is not null"),
                 std::string("EAST"));
        drop("pl");
        QCOMPARE(query(*s_, "select count(*) from user_objects where object_name = 'PL'"),
                 std::string("0"));
    }

    void localIndexes() {
        makeTables();
        exec(*s_, "create index pr_local on pr (y, m) local");
        exec(*s_, "create index pr_named on pr (v) local (partition a tablespace users, "
                  "partition b, partition c tablespace sysaux) tablespace system");
        QCOMPARE(query(*s_, "select index_name, partitioned, tablespace_name from user_indexes "
                            "where table_name = 'PR' order by 1"),
                 std::string("PR_LOCAL|YES|<null>\nPR_NAMED|YES|<null>"));
        QCOMPARE(query(*s_, "select index_name, table_name, partitioning_type, partition_count, "
                            "partitioning_key_count, locality, alignment, def_tablespace_name "
                            "from user_part_indexes order by 1"),
                 std::string("PR_LOCAL|PR|RANGE|3|2|LOCAL|PREFIXED|<null>\n"
                             "PR_NAMED|PR|RANGE|3|2|LOCAL|NON_PREFIXED|SYSTEM"));
        QCOMPARE(query(*s_, "select index_name, partition_name, partition_position, high_value, "
                            "tablespace_name, status from user_ind_partitions order by 1, 3"),
                 std::string("PR_LOCAL|P1|1|2000, 6|SYSTEM|USABLE\n"
                             "PR_LOCAL|P2|2|2001, 1|SYSTEM|USABLE\n"
                             "PR_LOCAL|P3|3|2010, maxvalue|SYSTEM|USABLE\n"
                             "PR_NAMED|A|1|2000, 6|USERS|USABLE\n"
                             "PR_NAMED|B|2|2001, 1|SYSTEM|USABLE\n"
                             "PR_NAMED|C|3|2010, maxvalue|SYSAUX|USABLE"));
        QCOMPARE(query(*s_, "select object_type, subobject_name from user_objects where "
                            "object_name = 'PR_NAMED'"),
                 std::string("INDEX|<null>\nINDEX PARTITION|A\nINDEX PARTITION|B\n"
                             "INDEX PARTITION|C"));
        // the index partitions follow the table's
        exec(*s_, "alter table pr drop partition p2");
        exec(*s_, "alter table pr add partition p4 values less than (2020, 1)");
        QCOMPARE(query(*s_, "select partition_name, partition_position from user_ind_partitions "
                            "where index_name = 'PR_NAMED' order by 2"),
                 std::string("A|1\nC|2\nP4|3"));
        // still one working index underneath
        exec(*s_, "insert into pr values (2015, 1, 'x')");
        QCOMPARE(query(*s_, "select v from pr where v = 'x'"), std::string("x"));

        QCOMPARE(failure(*s_, "create index pl_wrong on pl (v) local (partition a)").code, 14024);
        exec(*s_, "create table pd (k number)");
        QCOMPARE(failure(*s_, "create index pd_local on pd (k) local").code, 14016);
        drop("pr");
        QCOMPARE(query(*s_, "select count(*) from user_ind_partitions"), std::string("0"));
    }

    void globalPartitionedIndexes() {
        exec(*s_, "create table pd (k number, v varchar2(5))");
        exec(*s_, "create index pd_g on pd (k, v) global partition by range (k) (partition g1 "
                  "values less than (100) tablespace users, partition gmax values less than "
                  "(maxvalue))");
        QCOMPARE(query(*s_, "select locality, partitioning_type, partition_count, alignment "
                            "from user_part_indexes"),
                 std::string("GLOBAL|RANGE|2|PREFIXED"));
        QCOMPARE(query(*s_, "select partition_name, high_value, tablespace_name from "
                            "user_ind_partitions order by partition_position"),
                 std::string("G1|100|USERS\nGMAX|maxvalue|SYSTEM"));
        QCOMPARE(query(*s_, "select name, object_type, column_name from user_part_key_columns"),
                 std::string("PD_G|INDEX|K"));
        // a plain GLOBAL index is an ordinary one
        exec(*s_, "create index pd_plain on pd (v) global");
        QCOMPARE(query(*s_, "select partitioned from user_indexes where index_name = 'PD_PLAIN'"),
                 std::string("NO"));
        struct Bad {
            const char* sql;
            int code;
        } bad[] = {
            {"create index pd_x on pd (v, k) global partition by range (k) (partition a values less "
             "than (maxvalue))",
             14038},
            {"create index pd_x on pd (k) global partition by range (k) (partition a values less "
             "than (10))",
             14021},
            {"create index pd_x on pd (k) global partition by range (k) (partition a values less "
             "than (10), partition b values less than (5), partition c values less than "
             "(maxvalue))",
             14037},
        };
        for (const auto& b : bad)
            QCOMPARE(failure(*s_, b.sql).code, b.code);
        QCOMPARE(query(*s_, "select count(*) from user_indexes where index_name = 'PD_X'"),
                 std::string("0"));
        exec(*s_, "drop index pd_g");
        QCOMPARE(query(*s_, "select count(*) from user_ind_partitions"), std::string("0"));
        QCOMPARE(query(*s_, "select count(*) from user_part_key_columns"), std::string("0"));
    }
};

QTEST_GUILESS_MAIN(TstEnginePartitions)
#include "tst_engine_partitions.moc"
