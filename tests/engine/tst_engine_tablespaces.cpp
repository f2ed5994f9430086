// CREATE, ALTER and DROP TABLESPACE: the rows the dictionary shows for them, their errors, and
// the space figures of their files and segments.
#include "common/enginetest.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

// Every slot works on one database file, ts.db. SYS runs the tablespace statements and DEV the
// ordinary ones. cleanup drops the tablespace names the slots use, so each slot can create them
// again.
class TstEngineTablespaces : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Connected as SYSDBA, and the session that issues all tablespace DDL and dictionary queries.
    std::unique_ptr<Session> sys_;
    // Opened once in initTestCase. privileges opens its own DEV session after its grant instead of
    // using this one.
    std::unique_ptr<Session> dev_;

    // Returns the ten attributes as one '|'-joined row. The name is pasted into the literal, so it
    // must be given in the upper case the dictionary stores.
    std::string tablespace(const std::string& name) {
        return query(*sys_, "select contents, status, logging, force_logging, extent_management, "
                            "allocation_type, initial_extent, next_extent, min_extlen, "
                            "pct_increase from dba_tablespaces where tablespace_name = '" +
                                name + "'");
    }
    // Data files and temp files are merged so one helper serves every kind of tablespace. The rows
    // are ordered by file name, which fixes the order of a two-file result.
    std::string files(const std::string& name) {
        return query(*sys_, "select file_name, bytes, autoextensible, increment_by, maxbytes from "
                            "dba_data_files where tablespace_name = '" + name +
                                "' union all select file_name, bytes, autoextensible, "
                                "increment_by, maxbytes from dba_temp_files where "
                                "tablespace_name = '" + name + "' order by 1");
    }
    // Errors are swallowed, so dropping a name that does not exist, or a drop that fails, leaves
    // the test running.
    void dropQuietly(const std::string& ts) {
        try {
            exec(*sys_, "drop tablespace " + ts + " including contents cascade constraints");
        } catch (const OraError&) {
        }
    }

private slots:
    // Creates the database as SYS, then DEV with quota on USERS and the rights its tables need,
    // before DEV connects.
    void initTestCase() {
        QVERIFY(dir_.isValid());
        sys_ = openDb(dir_.filePath("ts.db"), "sys", "Change_me1", ConnectMode::SysDba, true);
        exec(*sys_, "create user dev identified by Dev_pw1 quota unlimited on users");
        exec(*sys_, "grant create session, create table to dev");
        dev_ = openDb(dir_.filePath("ts.db"), "dev", "Dev_pw1");
    }

    // Runs after every test function. The "two files" and "every option" rows both create DATA, so
    // this must also run between data rows.
    void cleanup() {
        for (const char* ts : {"DATA", "TMP2", "UNDO2", "DICT", "GONE", "MOVED"})
            dropQuietly(ts);
    }

    // File figures use 8192-byte blocks for increment_by. NEXT 10M is 10485760 / 8192 = 1280
    // blocks, and the temporary row's NEXT 1M is 128. A file without autoextend shows 0 and 0.
    // SIZE 100M gives 104857600 and 512K gives 524288.
    void create_data() {
        QTest::addColumn<QString>("ddl");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<QString>("fileRows");
        QTest::newRow("two files as the window writes them")
            << "CREATE  TABLESPACE \"DATA\" DATAFILE\n '/u01/data01.dbf' SIZE 100M REUSE "
               "AUTOEXTEND ON NEXT 10M,\n '/u01/data02.dbf' SIZE 512K\n"
            << "DATA"
            << "PERMANENT|ONLINE|LOGGING|NO|LOCAL|SYSTEM|65536|<null>|65536|<null>"
            << "/u01/data01.dbf|104857600|YES|1280|34359721984\n"
               "/u01/data02.dbf|524288|NO|0|0";
        // INITIAL 128K becomes initial_extent 131072. UNIFORM SIZE 256K sets next_extent to
        // 262144. MINIMUM EXTENT 64K gives min_extlen 65536. FORCE LOGGING shows as YES next to
        // NOLOGGING.
        QTest::newRow("every option")
            << "CREATE  TABLESPACE \"DATA\" DATAFILE\n '/u01/d1.dbf' SIZE 10M\n\n MINIMUM EXTENT "
               "64K\n BLOCKSIZE 8192\n NOLOGGING\n FORCE LOGGING\nDEFAULT STORAGE \n(INITIAL 128 "
               "K\nNEXT 256 K\nMINEXTENTS 1\nPCTINCREASE 5\nBUFFER_POOL KEEP)\n PERMANENT\n "
               "EXTENT MANAGEMENT LOCAL UNIFORM  SIZE 256K"
            << "DATA"
            << "PERMANENT|ONLINE|NOLOGGING|YES|LOCAL|UNIFORM|131072|262144|65536|5"
            << "/u01/d1.dbf|10485760|NO|0|0";
        // A relative file name is placed in the database's directory, hence dir_.path() in the
        // expected row. pct_increase shows 50 though the DDL gives none.
        QTest::newRow("dictionary managed")
            << "create tablespace dict datafile 'dict.dbf' size 1M extent management dictionary "
               "default storage (initial 40K next 40K)"
            << "DICT" << "PERMANENT|ONLINE|LOGGING|NO|DICTIONARY|USER|40960|40960|40960|50"
            << (dir_.path() + "/dict.dbf|1048576|NO|0|0").toStdString().c_str();
        // The temporary tablespace's contents are TEMPORARY, it shows NOLOGGING, and all three
        // extent figures are the uniform 524288. Its file is reported from DBA_TEMP_FILES.
        QTest::newRow("temporary in a group")
            << "create temporary tablespace tmp2 tempfile '/u01/tmp2.dbf' size 2M autoextend on "
               "next 1M maxsize 20M tablespace group tgroup extent management local uniform "
               "size 512K"
            << "TMP2" << "TEMPORARY|ONLINE|NOLOGGING|NO|LOCAL|UNIFORM|524288|524288|524288|<null>"
            << "/u01/tmp2.dbf|2097152|YES|128|20971520";
        QTest::newRow("undo")
            << "create undo tablespace undo2 datafile '/u01/undo2.dbf' size 5M"
            << "UNDO2" << "UNDO|ONLINE|LOGGING|NO|LOCAL|SYSTEM|65536|<null>|65536|<null>"
            << "/u01/undo2.dbf|5242880|NO|0|0";
    }
    // Runs each row's DDL as SYS, then checks the tablespace attributes and the file rows
    // separately, so a mismatch shows which part differs.
    void create() {
        QFETCH(QString, ddl);
        QFETCH(QString, name);
        QFETCH(QString, attributes);
        QFETCH(QString, fileRows);
        exec(*sys_, ddl.toStdString());
        QCOMPARE(QString::fromStdString(tablespace(name.toStdString())), attributes);
        QCOMPARE(QString::fromStdString(files(name.toStdString())), fileRows);
        // V$TABLESPACE knows it as well, with the backup flag the window reads
        QCOMPARE(query(*sys_, "select count(*) from v$tablespace v, dba_tablespaces t where "
                              "v.name = t.tablespace_name and v.name = '" +
                                  name.toStdString() + "'"),
                 std::string("1"));
    }

    // DBA_TABLESPACE_GROUPS must list the group named in CREATE. V$TABLESPACE must report the
    // temporary tablespace as included in backup.
    void groups() {
        exec(*sys_, "create temporary tablespace tmp2 tempfile 't2.dbf' size 1M tablespace "
                    "group tgroup");
        QCOMPARE(query(*sys_, "select group_name, tablespace_name from dba_tablespace_groups"),
                 std::string("TGROUP|TMP2"));
        QCOMPARE(query(*sys_, "select included_in_database_backup from v$tablespace where name "
                              "= 'TMP2'"),
                 std::string("YES"));
    }

    // setup holds ';'-separated statements run as SYS before sql. at is matched at its first
    // occurrence in sql, so it must not appear earlier in the text. For "exists", "create
    // tablespace " is 18 characters, so the offset must be 18.
    void errors_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("at"); // the text the offset points at; empty: not checked
        const QString data = "create tablespace data datafile 'data01.dbf' size 1M";
        QTest::newRow("exists") << data << "create tablespace data datafile 'x.dbf' size 1M"
                                << 1543 << "data datafile";
        QTest::newRow("file taken") << data << "create tablespace gone datafile 'data01.dbf' "
                                               "size 1M"
                                    << 1537 << "'data01.dbf'";
        QTest::newRow("tempfile for a permanent one")
            << "" << "create tablespace gone tempfile 'g.dbf' size 1M" << 2180 << "tempfile";
        QTest::newRow("datafile for a temporary one")
            << "" << "create temporary tablespace gone datafile 'g.dbf' size 1M" << 25139
            << "datafile";
        QTest::newRow("unknown option")
            << "" << "create tablespace gone datafile 'g.dbf' size 1M bogus" << 2180 << "bogus";
        QTest::newRow("block size") << "" << "create tablespace gone datafile 'g.dbf' size 1M "
                                             "blocksize 16K"
                                    << 29339 << "gone";
        QTest::newRow("drop system") << "" << "drop tablespace system" << 1550 << "system";
        QTest::newRow("drop sysaux") << "" << "drop tablespace sysaux" << 13501 << "sysaux";
        QTest::newRow("drop undo in use") << "" << "drop tablespace undotbs1" << 30013 << "";
        QTest::newRow("drop default temporary") << "" << "drop tablespace temp" << 12906 << "";
        QTest::newRow("drop default permanent") << "" << "drop tablespace users" << 12919 << "";
        QTest::newRow("drop unknown") << "" << "drop tablespace nowhere" << 959 << "nowhere";
        QTest::newRow("not empty")
            << data + ";create table dev.t1 (a number) tablespace data"
            << "drop tablespace data" << 1549 << "data";
        QTest::newRow("referenced from outside")
            << data + ";create table dev.p (a number primary key) tablespace data;"
                      "create table dev.c (a number references dev.p) tablespace users"
            << "drop tablespace data including contents" << 2449 << "";
        QTest::newRow("system offline") << "" << "alter tablespace system offline" << 1541 << "";
        QTest::newRow("temporary offline") << "" << "alter tablespace temp offline" << 3217 << "";
        QTest::newRow("undo read only") << "" << "alter tablespace undotbs1 read only" << 30021
                                        << "";
        QTest::newRow("already read only") << data + ";alter tablespace data read only"
                                           << "alter tablespace data read only" << 1644 << "";
        QTest::newRow("read write when writable")
            << data << "alter tablespace data read write" << 1646 << "";
        QTest::newRow("local made temporary")
            << data << "alter tablespace data temporary" << 3217 << "";
        QTest::newRow("non-empty made temporary")
            << "create tablespace dict datafile 'dict.dbf' size 1M extent management "
               "dictionary;create table dev.t1 (a number) tablespace dict"
            << "alter tablespace dict temporary" << 1662 << "";
        QTest::newRow("rename onto another")
            << data << "alter tablespace data rename to users" << 2154 << "users";
        QTest::newRow("rename system") << "" << "alter tablespace system rename to s2" << 712
                                       << "";
        QTest::newRow("bad option") << "" << "alter tablespace users bogus" << 2142 << "bogus";
        QTest::newRow("table in a read-only tablespace")
            << data + ";alter tablespace data read only"
            << "create table dev.t1 (a number) tablespace data" << 1647 << "data";
        QTest::newRow("insert into a read-only tablespace")
            << data + ";create table dev.t1 (a number) tablespace data;alter tablespace data read only"
            << "insert into dev.t1 values (1)" << 372 << "dev.t1";
        QTest::newRow("query of an offline tablespace")
            << data + ";create table dev.t1 (a number) tablespace data;alter tablespace data offline"
            << "select * from dev.t1" << 376 << "dev.t1";
        QTest::newRow("table in an offline tablespace")
            << data + ";alter tablespace data offline"
            << "create table dev.t1 (a number) tablespace data" << 1542 << "data";
    }
    // Runs the setup, checks the code and, when at is given, the offset, then drops any tables the
    // setup created. cleanup drops the tablespaces afterwards.
    void errors() {
        QFETCH(QString, setup);
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(QString, at);
        // SkipEmptyParts makes an empty setup run nothing.
        for (const QString& s : setup.split(';', Qt::SkipEmptyParts))
            exec(*sys_, s.toStdString());
        const std::string text = sql.toStdString();
        const Failure f = failure(*sys_, text);
        QCOMPARE(f.code, code);
        // When "at" is not empty, the error's offset must equal the position of the first match of
        // "at" in the statement.
        if (!at.isEmpty()) QCOMPARE(f.offset, int(text.find(at.toStdString())));
        // c goes before p because c references p. cascade constraints and the ignored errors cover
        // tables a row never created.
        for (const char* t : {"dev.c", "dev.p", "dev.t1"})
            try {
                exec(*sys_, std::string("drop table ") + t + " cascade constraints");
            } catch (const OraError&) {
            }
    }

    // Without MANAGE TABLESPACE, DEV gets 1031 for create, drop and alter alike.
    void privileges() {
        QCOMPARE(failure(*dev_, "create tablespace gone datafile 'g.dbf' size 1M").code, 1031);
        QCOMPARE(failure(*dev_, "drop tablespace users").code, 1031);
        QCOMPARE(failure(*dev_, "alter tablespace users offline").code, 1031);
        exec(*sys_, "grant manage tablespace to dev");
        exec(*sys_, "create tablespace data datafile 'data01.dbf' size 1M");
        // A fresh DEV session opened after the grant, used for the statements the grant now
        // allows.
        auto dev = openDb(dir_.filePath("ts.db"), "dev", "Dev_pw1");
        exec(*dev, "alter tablespace data read only");
        // Even with the grant, changing logging must still be refused with 1031, while read only
        // was allowed.
        QCOMPARE(failure(*dev, "alter tablespace data nologging").code, 1031);
        // Revoked so that DEV has its original rights in the slots that follow.
        exec(*sys_, "revoke manage tablespace from dev");
    }

    // What the window's alter page sends, one after the other, as the dictionary shows it.
    void alterSequence() {
        // status joins the tablespace, its one data file and V$DATAFILE, so each step checks the
        // tablespace and the file together.
        exec(*sys_, "create tablespace data datafile 'data01.dbf' size 1M");
        const std::string status = "select t.status, t.logging, t.force_logging, t.contents, "
                                   "v.status, v.enabled from dba_tablespaces t, v$datafile v, "
                                   "dba_data_files d where t.tablespace_name = 'DATA' and "
                                   "d.tablespace_name = t.tablespace_name and d.file_name = "
                                   "v.name";
        // One ALTER and the status row expected right after it.
        struct Step {
            const char* sql;
            const char* row;
        };
        // Order matters: after OFFLINE IMMEDIATE, ONLINE must bring DATA back as READ ONLY,
        // because the earlier read-only state is kept.
        for (const Step& s : {
                 Step{"alter tablespace \"DATA\" offline normal",
                      "OFFLINE|LOGGING|NO|PERMANENT|OFFLINE|DISABLED"},
                 Step{"alter tablespace \"DATA\" online",
                      "ONLINE|LOGGING|NO|PERMANENT|ONLINE|READ WRITE"},
                 Step{"alter tablespace \"DATA\" read only",
                      "READ ONLY|LOGGING|NO|PERMANENT|ONLINE|READ ONLY"},
                 Step{"alter tablespace \"DATA\" offline immediate",
                      "OFFLINE|LOGGING|NO|PERMANENT|OFFLINE|DISABLED"},
                 Step{"alter tablespace \"DATA\" online",
                      "READ ONLY|LOGGING|NO|PERMANENT|ONLINE|READ ONLY"},
                 Step{"alter tablespace \"DATA\" read write",
                      "ONLINE|LOGGING|NO|PERMANENT|ONLINE|READ WRITE"},
                 Step{"alter tablespace \"DATA\" nologging",
                      "ONLINE|NOLOGGING|NO|PERMANENT|ONLINE|READ WRITE"},
                 Step{"alter tablespace \"DATA\" force logging",
                      "ONLINE|NOLOGGING|YES|PERMANENT|ONLINE|READ WRITE"},
                 Step{"alter tablespace \"DATA\" logging",
                      "ONLINE|LOGGING|YES|PERMANENT|ONLINE|READ WRITE"},
                 Step{"alter tablespace \"DATA\" coalesce",
                      "ONLINE|LOGGING|YES|PERMANENT|ONLINE|READ WRITE"},
                 Step{"alter tablespace \"DATA\" permanent",
                      "ONLINE|LOGGING|YES|PERMANENT|ONLINE|READ WRITE"},
             }) {
            // Each step runs on the state left by the one before, so steps cannot be reordered
            // without changing the expected rows.
            exec(*sys_, s.sql);
            QCOMPARE(query(*sys_, status), std::string(s.row));
        }
        // After the rename, the data file must be listed under the new name. cleanup drops MOVED.
        exec(*sys_, "alter tablespace data rename to moved");
        QCOMPARE(query(*sys_, "select count(*) from dba_data_files where tablespace_name = "
                              "'MOVED'"),
                 std::string("1"));
        // a dictionary-managed empty one may hold temporary segments and back
        exec(*sys_, "create tablespace dict datafile 'dict.dbf' size 1M extent management "
                    "dictionary");
        // Allowed because DICT is dictionary managed and empty. The "local made temporary" and
        // "non-empty made temporary" rows show the errors otherwise.
        exec(*sys_, "alter tablespace dict temporary");
        QCOMPARE(query(*sys_, "select contents from dba_tablespaces where tablespace_name = "
                              "'DICT'"),
                 std::string("TEMPORARY"));
        // A tablespace that is TEMPORARY must refuse a permanent table with 2195, until it is made
        // PERMANENT again.
        QCOMPARE(failure(*sys_, "create table dev.t1 (a number) tablespace dict").code, 2195);
        exec(*sys_, "alter tablespace dict permanent");
        exec(*sys_, "create table dev.t1 (a number) tablespace dict");
        exec(*sys_, "drop table dev.t1");
    }

    // INCLUDING CONTENTS takes the tables, their indexes and indexes on tables elsewhere; the
    // users whose default it was move to the database's default.
    void dropWithContents() {
        // Two files, so the drop below must remove both, as checked by the '%data0%' count.
        exec(*sys_, "create tablespace data datafile 'data01.dbf' size 5M, 'data02.dbf' size 1M");
        // With DATA as DEV's default, P and its primary-key index land there without a tablespace
        // clause.
        exec(*sys_, "alter user dev default tablespace data quota unlimited on data");
        exec(*dev_, "create table p (a number primary key, b varchar2(10))");
        exec(*dev_, "create table c (a number references p) tablespace users");
        exec(*dev_, "create index c_a on c (a) tablespace data");
        exec(*dev_, "create table elsewhere (x number) tablespace users");
        exec(*dev_, "insert into p values (1, 'x')");
        dev_->commit();
        // Three segments: table P, its primary-key index and C_A, the index on C, which is in
        // USERS.
        QCOMPARE(query(*sys_, "select count(*) from dba_segments where tablespace_name = 'DATA'"),
                 std::string("3"));
        // CASCADE CONSTRAINTS lets the drop remove P even though C, outside DATA, references it.
        exec(*sys_, "drop tablespace \"DATA\" including contents  cascade constraints");
        // C and ELSEWHERE survive in USERS. P is gone with the tablespace.
        QCOMPARE(query(*sys_, "select table_name from dba_tables where owner = 'DEV' order by 1"),
                 std::string("C\nELSEWHERE"));
        // No DEV indexes remain, C_A included, even though its table C is elsewhere.
        QCOMPARE(query(*sys_, "select count(*) from dba_indexes where owner = 'DEV'"),
                 std::string("0"));
        // C's foreign key to P is removed by the cascade.
        QCOMPARE(query(*sys_, "select count(*) from dba_constraints where owner = 'DEV' and "
                              "constraint_type = 'R'"),
                 std::string("0"));
        // DEV's default tablespace falls back to USERS, the database default.
        QCOMPARE(query(*sys_, "select default_tablespace from dba_users where username = 'DEV'"),
                 std::string("USERS"));
        // Both data files and DEV's quota on DATA are gone. The union lists the two counts in that
        // order.
        QCOMPARE(query(*sys_, "select count(*) from dba_data_files where file_name like "
                              "'%data0%' union all select count(*) from dba_ts_quotas where "
                              "tablespace_name = 'DATA'"),
                 std::string("0\n0"));
        // Removes DEV's remaining tables so later slots start without them.
        exec(*dev_, "drop table c");
        exec(*dev_, "drop table elsewhere");
        // an empty one goes without INCLUDING CONTENTS
        exec(*sys_, "create tablespace gone datafile 'gone.dbf' size 1M");
        exec(*sys_, "drop tablespace gone");
        QCOMPARE(query(*sys_, "select count(*) from dba_tablespaces where tablespace_name = "
                              "'GONE'"),
                 std::string("0"));
    }

    // The demo database: a second user tablespace of two files, one growing, holding a table and
    // an index, and a temporary tablespace in a group of its own.
    void demoStorage() {
        // A separate file, demo.db, so the demo objects do not mix with ts.db.
        auto demo = openDb(dir_.filePath("demo.db"), "sys", "Change_me1", ConnectMode::SysDba,
                           true, true);
        // instr with -1 finds the last '/', so only the file's base name is compared.
        QCOMPARE(query(*demo, "select substr(file_name, instr(file_name, '/', -1) + 1), "
                              "autoextensible from dba_data_files where tablespace_name = "
                              "'EXAMPLE' order by file_id"),
                 std::string("example01.dbf|YES\nexample02.dbf|NO"));
        QCOMPARE(query(*demo, "select segment_name from dba_segments where tablespace_name = "
                              "'EXAMPLE' order by 1"),
                 std::string("ORDER_ARCHIVE\nORDER_ARCHIVE_DATE_IX"));
        QCOMPARE(query(*demo, "select group_name, tablespace_name from dba_tablespace_groups"),
                 std::string("TEMP_GRP|TEMP_OE"));
    }

    // The file sizes are the segments, the free space and each file's header blocks; the
    // information page's used figure is the file size less the free space.
    void spaceFigures() {
        // data01 can grow to 50M and data02 cannot, so growth must land in data01.
        exec(*sys_, "create tablespace data datafile 'data01.dbf' size 2M autoextend on next "
                    "1M maxsize 50M, 'data02.dbf' size 1M");
        exec(*sys_, "alter user dev quota unlimited on data");
        exec(*dev_, "create table big (a varchar2(220)) tablespace data");
        exec(*dev_, "create index big_a on big (a) tablespace data");
        // 20000 rows of 200 characters plus the level's digits need about 4 MB, more than data01's
        // initial 2 MB.
        exec(*dev_, "insert into big select rpad('x', 200, 'y') || level from dual connect by "
                    "level <= 20000");
        dev_->commit();
        // Each file's size must equal segments plus free space plus 8 header blocks of 8192 bytes
        // each. For two files, that is 2 × 65536 bytes.
        const std::string sums =
            "select (select sum(bytes) from dba_data_files where tablespace_name = 'DATA'), "
            "(select sum(bytes) from dba_segments where tablespace_name = 'DATA') + "
            "(select nvl(sum(bytes), 0) from dba_free_space where tablespace_name = 'DATA') + "
            "(select count(*) * 8 * 8192 from dba_data_files where tablespace_name = 'DATA') "
            "from dual";
        const std::string row = query(*sys_, sums);
        const auto bar = row.find('|');
        // Both sides of the sums must be identical text.
        QCOMPARE(row.substr(0, bar), row.substr(bar + 1));
        // the first file grew past its 2 MB to hold the segments; the second is still empty
        QVERIFY(std::stoll(query(*sys_, "select bytes from dba_data_files where file_name like "
                                        "'%data01.dbf'")) > 2 * 1024 * 1024);
        // Empty data02 has all its 1048576 bytes free except the 65536-byte header: 983040.
        QCOMPARE(query(*sys_, "select bytes from dba_free_space where file_id = (select file_id "
                              "from dba_data_files where file_name like '%data02.dbf')"),
                 std::to_string(1024 * 1024 - 8 * 8192));
        // the extents make up each segment
        QCOMPARE(query(*sys_, "select s.segment_name, s.extents, s.bytes from dba_segments s "
                              "where s.tablespace_name = 'DATA' minus select e.segment_name, "
                              "count(*), sum(e.bytes) from dba_extents e where e.tablespace_name "
                              "= 'DATA' group by e.segment_name"),
                 std::string());
        // BIG's first 16 extents, ids 0 to 15, are 65536 bytes each.
        QCOMPARE(query(*dev_, "select count(*) from user_extents where segment_name = 'BIG' and "
                              "extent_id < 16 and bytes = 65536"),
                 std::string("16"));
        // Dropped so the space figures of other slots do not include BIG.
        exec(*dev_, "drop table big");
    }

    // A full tablespace that may not grow, and a quota used up: the statement that needed the
    // space fails with Oracle's error and leaves nothing behind.
    void fullTablespaceAndQuota() {
        // AUTOEXTEND OFF keeps DATA at 1M, so enough inserts must fill it.
        exec(*sys_, "create tablespace data datafile 'data01.dbf' size 1M autoextend off");
        exec(*sys_, "create user qu identified by Qu_pw1 quota 256K on data quota unlimited on "
                    "users");
        exec(*sys_, "grant create session, create table to qu");
        auto qu = openDb(dir_.filePath("ts.db"), "qu", "Qu_pw1");
        // %T is replaced by fillOf with the table name. Each fill adds 100 rows of about 900
        // bytes, about 90 KB.
        const std::string fill =
            "insert into %T select level, rpad('x', 900, 'x') from dual connect by level <= 100";
        auto fillOf = [&](const std::string& table) {
            std::string sql = fill;
            sql.replace(sql.find("%T"), 2, table);
            return sql;
        };
        // q1 is in DATA under qu's 256K quota and must fail with 1536. q2 is in USERS with
        // unlimited quota, so 40 more fills of about 90 KB must all succeed (code 0).
        const struct {
            const char* create;
            const char* table;
            int code;
            const char* text;
        } cases[] = {
            {"create table q1 (id number, v varchar2(1000)) tablespace data", "q1", 1536,
             "ORA-01536: space quota exceeded for tablespace 'DATA'"},
            {"create table q2 (id number, v varchar2(1000)) tablespace users", "q2", 0, ""},
        };
        for (const auto& c : cases) {
            exec(*qu, c.create);
            exec(*qu, fillOf(c.table)); // 100 rows fit
            qu->commit();
            // Code 0 means no failure yet. failure reports 0 when the statement succeeds, which
            // stops the loop only once an error appears.
            Failure f{};
            for (int i = 0; i < 40 && f.code == 0; ++i)
                f = failure(*qu, fillOf(c.table));
            QCOMPARE(f.code, c.code);
            if (c.code) {
                QCOMPARE(QString::fromStdString(f.text), QString(c.text));
                // Rolling back drops any uncommitted fills. Since each fill inserts 100 rows, the
                // count must be a multiple of 100.
                qu->rollback();
                // the failing statement left no rows; the ones before it may be committed
                const long long rows = std::stoll(query(*qu, std::string("select count(*) from ") + c.table));
                QCOMPARE(rows % 100, 0LL);
            }
            // Commits q2's rows, and leaves no open transaction between cases.
            qu->commit();
        }
        // the tablespace itself full: SYS has no quota to run out of
        exec(*sys_, "create table big_full (id number, v varchar2(1000)) tablespace data");
        // SYS has no quota on DATA, so what stops the inserts here is the 1M file that cannot
        // grow. q1's rows already take part of it.
        Failure full{};
        for (int i = 0; i < 40 && full.code == 0; ++i)
            full = failure(*sys_, "insert into big_full select level, rpad('y', 900, 'y') from "
                                  "dual connect by level <= 100");
        QCOMPARE(full.code, 1653);
        // The full message names the owner, table and tablespace in upper case.
        QCOMPARE(full.text, std::string("ORA-01653: unable to extend table SYS.BIG_FULL by 8 in tablespace DATA"));
        // Closes qu's session before the user is dropped.
        qu.reset();
        exec(*sys_, "drop user qu cascade");
    }
};

// Builds the test's main function without a GUI application object.
QTEST_GUILESS_MAIN(TstEngineTablespaces)
#include "tst_engine_tablespaces.moc"
