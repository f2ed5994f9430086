// Space figures: segments sized from their data, the ALTER clauses that change them, data and
// temporary files kept in the catalog, free space, quotas, and the sessions of a database.
#include "common/enginetest.h"

#include <sqlite3.h>

#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {
long long number(Session& s, const std::string& sql) {
    const std::string v = query(s, sql);
    bool ok = false;
    const long long n = QString::fromStdString(v).toLongLong(&ok);
    if (!ok) throw std::runtime_error("not a number: " + v + " from " + sql);
    return n;
}

// Runs SQL on the file behind the engine, as an older version or another tool would.
void raw(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    const QString msg = err ? QString::fromUtf8(err) : QString();
    sqlite3_free(err);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(msg));
}
} // namespace

class TstEngineSegments : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<Session> sys_, dev_;

    long long bytes(const std::string& segment) {
        return number(*sys_, "select sum(bytes) from dba_segments where owner = 'DEV' and "
                             "segment_name = '" +
                                 segment + "'");
    }
    void fill(const std::string& table, int rows) {
        exec(*dev_, "begin for i in 1.." + std::to_string(rows) + " loop insert into " + table +
                        " values (i, rpad('x', 1000, 'y')); end loop; commit; end;");
    }
    void drop(const char* table) {
        try {
            exec(*dev_, std::string("drop table ") + table);
        } catch (const OraError&) {
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath("seg.db");
        sys_ = openDb(path_, "sys", "Change_me1", ConnectMode::SysDba, true);
        exec(*sys_, "create user dev identified by Dev_pw1 default tablespace users");
        exec(*sys_, "grant create session, create table to dev");
        dev_ = openDb(path_, "dev", "Dev_pw1");
    }

    void cleanup() {
        dev_->rollback();
        for (const char* t : {"t", "p", "big"})
            drop(t);
    }

    // An empty segment has its initial extents; data makes it grow in whole extents and never
    // below what the rows take; the table's and the index's rows carry their own attributes.
    void sizesFollowTheData() {
        exec(*dev_, "create table t (id number, txt varchar2(1000)) storage (initial 128K "
                    "next 64K minextents 1)");
        exec(*dev_, "create index t_txt on t (txt) tablespace sysaux");
        QCOMPARE(query(*dev_, "select segment_name, partition_name, segment_type, "
                              "tablespace_name, bytes, blocks, extents, initial_extent, "
                              "next_extent, min_extents, buffer_pool from user_segments order "
                              "by segment_name"),
                 std::string("T|<null>|TABLE|USERS|131072|16|2|131072|65536|1|DEFAULT\n"
                             "T_TXT|<null>|INDEX|SYSAUX|65536|8|1|65536|<null>|1|DEFAULT"));
        fill("t", 2000);
        const long long table = bytes("T");
        QVERIFY2(table >= 2000 * 1000, qPrintable(QString::number(table)));
        QVERIFY(table % 65536 == 0);
        QVERIFY(bytes("T_TXT") >= 2000 * 1000);
        // the figures agree with one another and with the file the segment lies in
        QCOMPARE(query(*sys_, "select count(*) from dba_segments s, dba_data_files f where "
                              "s.owner = 'DEV' and f.file_id = s.header_file and "
                              "f.tablespace_name = s.tablespace_name and s.blocks * 8192 = "
                              "s.bytes and s.extents between 1 and s.blocks / 8"),
                 std::string("2"));
        // ANALYZE counts the same blocks as allocated
        exec(*dev_, "analyze table t compute statistics");
        QCOMPARE(number(*dev_, "select blocks + empty_blocks + 1 from user_tables where "
                               "table_name = 'T'") *
                     8192,
                 table);
        // MINEXTENTS keeps NEXT extents on top of the initial one
        exec(*dev_, "create table p (id number, txt varchar2(1000)) storage (initial 64K next "
                    "128K minextents 3)");
        QCOMPARE(bytes("P"), 65536LL + 2 * 131072);
    }

    // ALLOCATE EXTENT adds to what the segment has, DEALLOCATE UNUSED gives back what lies
    // above the data (but KEEP), TRUNCATE drops or keeps the space, MOVE and REBUILD compact.
    void alterChangesTheAllocation() {
        exec(*dev_, "create table t (id number, txt varchar2(1000))");
        exec(*dev_, "create index t_id on t (id)");
        const long long empty = bytes("T");
        QCOMPARE(empty, 65536LL);
        exec(*dev_, "alter table t allocate extent (size 512K)");
        QCOMPARE(bytes("T"), empty + 512 * 1024);
        exec(*dev_, "alter table t allocate extent");
        QCOMPARE(bytes("T"), empty + 512 * 1024 + 65536);
        exec(*dev_, "alter table t deallocate unused keep 128K");
        // header and data block (16K) and the 128K kept, in 64K extents
        QCOMPARE(bytes("T"), 196608LL);
        exec(*dev_, "alter table t deallocate unused");
        QCOMPARE(bytes("T"), empty);

        fill("t", 1500);
        const long long full = bytes("T");
        const long long fullIndex = bytes("T_ID");
        QVERIFY(full > 1024 * 1024);
        exec(*dev_, "truncate table t reuse storage");
        QCOMPARE(bytes("T"), full);
        QCOMPARE(bytes("T_ID"), fullIndex);
        exec(*dev_, "truncate table t");
        QCOMPARE(bytes("T"), empty);
        QCOMPARE(bytes("T_ID"), 65536LL);

        exec(*dev_, "alter table t allocate extent (size 1M)");
        QVERIFY(bytes("T") > empty + 1000 * 1024);
        exec(*dev_, "alter table t move tablespace sysaux");
        QCOMPARE(query(*dev_, "select tablespace_name, bytes from user_segments where "
                              "segment_name = 'T'"),
                 std::string("SYSAUX|65536"));

        exec(*dev_, "alter index t_id allocate extent (size 256K)");
        QCOMPARE(bytes("T_ID"), 65536LL + 256 * 1024);
        exec(*dev_, "alter index t_id rebuild");
        QCOMPARE(bytes("T_ID"), 65536LL);
        // sizes too large for any counter are refused, not a crash
        QCOMPARE(failure(*dev_, "alter table t allocate extent (size 99999999999999999999K)").code,
                 2143);
    }

    // A partitioned table has a segment per partition (in the partition's tablespace), none of
    // its own, and the partitions share the table's data.
    void partitions() {
        exec(*dev_, "create table p (id number, txt varchar2(1000)) partition by range (id) "
                    "(partition p1 values less than (1000) tablespace sysaux storage (initial "
                    "256K), partition p2 values less than (maxvalue))");
        QCOMPARE(query(*dev_, "select segment_name, partition_name, segment_type, "
                              "tablespace_name, bytes from user_segments order by 2"),
                 std::string("P|P1|TABLE PARTITION|SYSAUX|262144\n"
                             "P|P2|TABLE PARTITION|USERS|65536"));
        // so has a local index, per index partition
        exec(*dev_, "create index p_loc on p (id) local (partition a tablespace users, "
                    "partition b tablespace sysaux)");
        QCOMPARE(query(*dev_, "select partition_name, segment_type, tablespace_name, bytes from "
                              "user_segments where segment_name = 'P_LOC' order by 1"),
                 std::string("A|INDEX PARTITION|USERS|65536\nB|INDEX PARTITION|SYSAUX|65536"));
        fill("p", 1200);
        exec(*dev_, "analyze table p compute statistics");
        // 999 rows in P1, 201 in P2
        const long long p1 = number(*dev_, "select bytes from user_segments where "
                                           "partition_name = 'P1'");
        const long long p2 = number(*dev_, "select bytes from user_segments where "
                                           "partition_name = 'P2'");
        QVERIFY2(p1 > 3 * p2, qPrintable(QString("%1 %2").arg(p1).arg(p2)));
        QVERIFY(p1 + p2 >= 1200 * 1000);
    }

    // Files are catalog rows; a data file grows to hold its segments when it may, and its free
    // space is its size less what it holds, never below zero.
    void filesAndFreeSpace() {
        QCOMPARE(query(*sys_, "select tablespace_name, file_id, autoextensible from "
                              "dba_data_files order by file_id"),
                 std::string("SYSTEM|1|YES\nUNDOTBS1|2|YES\nSYSAUX|3|YES\nUSERS|4|YES"));
        QCOMPARE(query(*sys_, "select d.tablespace_name, d.file_id, v.file#, t.bytes_used from "
                              "dba_temp_files d, v$tempfile v, v$temp_extent_pool t where "
                              "d.file_id = v.file# and t.file_id = d.file_id"),
                 std::string("TEMP|1|1|0"));
        const std::string perFile =
            "select f.file_id, f.bytes, nvl(sum(s.bytes), 0), (select nvl(sum(fs.bytes), 0) "
            "from dba_free_space fs where fs.file_id = f.file_id) from dba_data_files f, "
            "dba_segments s where s.header_file (+) = f.file_id and f.tablespace_name = 'USERS' "
            "group by f.file_id, f.bytes";
        const long long before = number(*sys_, "select bytes from dba_data_files where "
                                               "tablespace_name = 'USERS'");
        exec(*dev_, "create table big (id number, txt varchar2(1000))");
        exec(*dev_, "alter table big allocate extent (size 8M)");
        const QStringList row = QString::fromStdString(query(*sys_, perFile)).split('|');
        QCOMPARE(row.size(), 4);
        const long long size = row[1].toLongLong(), used = row[2].toLongLong(),
                        free = row[3].toLongLong();
        QVERIFY2(size > before && size >= used, qPrintable(row.join(' ')));
        QVERIFY(size % (160 * 8192) == before % (160 * 8192)); // grown by whole increments
        QVERIFY(free >= 0 && used + free <= size);
        // V$DATAFILE shows the same file with the same size, joined by name as the program does
        QCOMPARE(number(*sys_, "select v.bytes from v$datafile v, dba_data_files d where "
                               "d.file_name = v.name and d.tablespace_name = 'USERS'"),
                 size);
        // the tablespace window's file query
        const QStringList q = QString::fromStdString(
                                  query(*sys_,
                                        "SELECT /*+ ordered */ d.file_name filename, v.status "
                                        "status, ROUND((d.bytes / 1024 / 1024),2)  valall, "
                                        "NVL(ROUND(((d.bytes - s.bytes) / 1024 / 1024),2), "
                                        "ROUND((d.bytes / 1024 / 1024),2))  valused, d.file_id "
                                        "fileid, d.autoextensible exte, d.increment_by incby, "
                                        "d.maxblocks maxblo FROM sys.dba_data_files d, "
                                        "v$datafile v, (SELECT file_id, SUM(bytes) bytes  FROM "
                                        "sys.dba_free_space WHERE tablespace_name = :tabb  "
                                        "GROUP BY file_id) s WHERE (s.file_id (+)= d.file_id) "
                                        "AND (d.tablespace_name = :tabb) AND (d.file_name = "
                                        "v.name) ",
                                        {Value(std::string("USERS"))}))
                                  .split('|');
        QCOMPARE(q.size(), 8);
        QVERIFY(q[0].endsWith("/seg_users01.dbf"));
        QCOMPARE(q.mid(4).join('|'), QString("4|YES|160|4194302"));
        QVERIFY(q[3].toDouble() <= q[2].toDouble() && q[3].toDouble() >= 8.0);

        // a file that may not grow is full: no free space row, never a negative one
        raw(path_, "UPDATE orv_file SET autoextensible = 'NO' WHERE name LIKE '%users01.dbf'");
        exec(*dev_, "alter table big allocate extent (size 8M)");
        QCOMPARE(query(*sys_, "select bytes, maxbytes, increment_by from dba_data_files where "
                              "tablespace_name = 'USERS'"),
                 std::to_string(before) + "|0|0");
        QCOMPARE(query(*sys_, "select count(*) from dba_free_space where tablespace_name = "
                              "'USERS'"),
                 std::string("0"));
        raw(path_, "UPDATE orv_file SET autoextensible = 'YES' WHERE name LIKE '%users01.dbf'");
    }

    // The storage window's statements: files added to a tablespace, resized, autoextension
    // switched; the new file's space shows at once as free.
    void addAndResizeFiles() {
        exec(*sys_, "ALTER TABLESPACE \"USERS\" ADD  DATAFILE '/u02/users02.dbf' SIZE 50M "
                    "AUTOEXTEND ON NEXT 10M");
        exec(*sys_, "ALTER TABLESPACE \"TEMP\" ADD  TEMPFILE 'temp02.dbf' SIZE 512K REUSE");
        QCOMPARE(query(*sys_, "select file_id, bytes, autoextensible, increment_by, maxblocks "
                              "from dba_data_files where file_name = '/u02/users02.dbf'"),
                 std::string("5|52428800|YES|1280|4194302"));
        QCOMPARE(query(*sys_, "select bytes from dba_free_space where file_id = 5"),
                 std::to_string(52428800 - 8 * 8192));
        QCOMPARE(query(*sys_, "select d.file_id, d.autoextensible, v.status from "
                              "dba_temp_files d, v$tempfile v where d.file_id = v.file# and "
                              "d.file_name like '%/temp02.dbf'"),
                 std::string("2|NO|ONLINE"));
        exec(*sys_, "alter database datafile '/u02/users02.dbf' resize 200 M");
        exec(*sys_, "alter database datafile 5 autoextend off");
        QCOMPARE(query(*sys_, "select bytes, autoextensible, increment_by from dba_data_files "
                              "where file_id = 5"),
                 std::string("209715200|NO|0"));
        // a file named as V$DATAFILE shows it
        const std::string users01 =
            query(*sys_, "select name from v$datafile where file# = 4");
        exec(*sys_, "alter database datafile '" + users01 + "' autoextend on maxsize 100M");
        QCOMPARE(query(*sys_, "select autoextensible, increment_by, maxbytes from "
                              "dba_data_files where file_id = 4"),
                 std::string("YES|1|104857600"));

        struct Bad {
            const char* sql;
            int code;
        };
        for (const Bad& b :
             {Bad{"alter tablespace users add datafile '/u02/users02.dbf' size 1M", 1537},
              Bad{"alter tablespace temp add datafile 'x.dbf' size 1M", 3217},
              Bad{"alter tablespace users add tempfile 'x.dbf' size 1M", 2142},
              Bad{"alter tablespace nowhere add datafile 'x.dbf' size 1M", 959},
              Bad{"alter tablespace users add datafile 'x.dbf'", 2236},
              Bad{"alter tablespace users add datafile 'x.dbf' size 64G", 1144},
              Bad{"alter database datafile '/u01/none.dbf' resize 10M", 1516},
              Bad{"alter database tempfile 5 resize 10M", 1516},
              Bad{"alter database datafile 1 resize 1M", 3297}}) {
            QCOMPARE(failure(*sys_, b.sql).code, b.code);
        }
        QCOMPARE(failure(*dev_, "alter tablespace users add datafile 'x.dbf' size 1M").code,
                 1031);
        QCOMPARE(failure(*dev_, "alter database datafile 5 resize 300M").code, 1031);
        QCOMPARE(query(*sys_, "select count(*) from dba_data_files"), std::string("5"));
    }

    // Databases made before the file catalog get it, named as before, when they are opened.
    void olderDatabaseGetsTheFileCatalog() {
        const QString older = dir_.filePath("older.db");
        {
            auto s = openDb(older, "system", "Change_me1", ConnectMode::Normal, true);
            exec(*s, "create user q identified by Q_pw1 quota 1M on users");
        }
        const std::string files = "select file_name, tablespace_name, bytes from dba_data_files "
                                  "order by file_id";
        std::string want;
        {
            auto s = openDb(older, "system", "Change_me1");
            want = query(*s, files);
        }
        raw(older, "DROP TABLE orv_file; DROP TABLE orv_log; DROP TABLE orv_logfile; "
                   "DROP TABLE orv_ctlfile; DROP TABLE orv_quota");
        auto s = openDb(older, "system", "Change_me1");
        QCOMPARE(query(*s, files), want);
        QVERIFY(want.find(QDir(dir_.path()).absolutePath().toStdString() + "/older_users01.dbf") !=
                std::string::npos);
        QCOMPARE(query(*s, "select (select count(*) from v$log), (select count(*) from "
                           "v$logfile), (select count(*) from v$controlfile), (select count(*) "
                           "from dba_ts_quotas) from dual"),
                 std::string("3|3|2|0"));
    }

    // QUOTA clauses of CREATE and ALTER USER; the used figure is the user's segments there.
    void quotas() {
        exec(*sys_, "create user qa identified by Qa_pw1 default tablespace users quota 10M on "
                    "users quota unlimited on sysaux");
        exec(*sys_, "grant create session, create table to qa");
        QCOMPARE(query(*sys_, "select tablespace_name, username, bytes, max_bytes, blocks, "
                              "max_blocks from dba_ts_quotas where username = 'QA' order by 1"),
                 std::string("SYSAUX|QA|0|-1|0|-1\nUSERS|QA|0|10485760|0|1280"));
        {
            auto qa = openDb(path_, "qa", "Qa_pw1");
            exec(*qa, "create table qt (a number) storage (initial 192K)");
            QCOMPARE(query(*qa, "select tablespace_name, bytes, max_bytes from user_ts_quotas "
                                "order by 1"),
                     std::string("SYSAUX|0|-1\nUSERS|196608|10485760"));
        }
        exec(*sys_, "alter user qa quota 512K on users quota 0 on sysaux");
        QCOMPARE(query(*sys_, "select tablespace_name, max_bytes from dba_ts_quotas where "
                              "username = 'QA'"),
                 std::string("USERS|524288"));
        // the user window's script query
        QCOMPARE(query(*sys_, "select a.name,b.name,c.name,u.profile,nvl(q.max_bytes,-1) from "
                              "sys.user$ a,v$tablespace b,v$tablespace c,dba_users u,"
                              "dba_ts_quotas q where a.datats#=b.ts# and a.user# = u.user_id "
                              "and a.tempts#=c.ts# and a.type#=1 and a.name='QA' and "
                              "a.name=q.username(+)"),
                 std::string("QA|USERS|TEMP|DEFAULT|524288"));

        struct Bad {
            const char* sql;
            int code;
        };
        for (const Bad& b : {Bad{"alter user qa quota 1M on nowhere", 959},
                             Bad{"alter user qa quota 1M on temp", 30041},
                             Bad{"alter user qa quota lots on users", 2187},
                             Bad{"create user qb identified by Qb_pw1 quota 1M on nowhere", 959}}) {
            QCOMPARE(failure(*sys_, b.sql).code, b.code);
        }
        QCOMPARE(query(*sys_, "select count(*) from dba_users where username = 'QB'"),
                 std::string("0"));
        // a user may not raise a quota of his own
        {
            auto qa = openDb(path_, "qa", "Qa_pw1");
            QCOMPARE(failure(*qa, "alter user qa quota unlimited on users").code, 1031);
        }
        exec(*sys_, "drop user qa cascade");
        QCOMPARE(query(*sys_, "select count(*) from dba_ts_quotas where username = 'QA'"),
                 std::string("0"));
    }

    // V$SESSION lists the sessions open on the database file and the background processes;
    // V$PROCESS joins them by address; a closed session's SID comes back with a new SERIAL#.
    void sessions() {
        const std::string mine = "select sid || ',' || serial# from v$session where audsid = "
                                 "userenv('sessionid')";
        const std::string users = "select username, status, type, schemaname, command from "
                                  "v$session where type = 'USER' order by sid";
        QCOMPARE(query(*sys_, users), std::string("SYS|ACTIVE|USER|SYS|3\nDEV|INACTIVE|USER|DEV|0"));
        QCOMPARE(query(*sys_, "select count(*), count(distinct sid), count(username), "
                              "min(user#), max(status) from v$session where type = 'BACKGROUND'"),
                 std::string("5|5|0|0|ACTIVE"));
        // the sessions window's query and its trace dialog's process lookup
        QCOMPARE(query(*sys_, "select usern, protype from (select s.sid, s.serial#, u.username "
                              "usern, s.osuser osus, s.program prog, s.status stat, s.machine "
                              "mach, s.server serv, s.type protype, s.terminal, s.logon_time "
                              "from v$session s, all_users u where s.user#=u.user_id) where "
                              "osus is not null and mach is not null and logon_time is not null "
                              "and serv = 'DEDICATED' order by sid"),
                 std::string("SYS|BACKGROUND\nSYS|BACKGROUND\nSYS|BACKGROUND\nSYS|BACKGROUND\n"
                             "SYS|BACKGROUND\nSYS|USER\nDEV|USER"));
        const QStringList sidSerial = QString::fromStdString(
                                          query(*sys_, "select sid || ',' || serial# from "
                                                       "v$session where username = 'DEV'"))
                                          .split(',');
        QCOMPARE(sidSerial.size(), 2);
        QCOMPARE(query(*sys_, "select count(*), count(distinct p.addr), min(p.spid) from "
                              "v$session s, v$process p where s.paddr = p.addr"),
                 "7|7|" + query(*sys_, "select min(spid) from v$process"));
        QCOMPARE(query(*sys_, "select count(*) from v$session s, v$process p where s.paddr = "
                              "p.addr and s.sid = " +
                                  sidSerial[0].toStdString() + " and s.serial# = " +
                                  sidSerial[1].toStdString()),
                 std::string("1"));

        // the schema follows ALTER SESSION; another session comes and goes
        exec(*dev_, "alter session set current_schema = system");
        QCOMPARE(query(*sys_, "select schemaname from v$session where username = 'DEV'"),
                 std::string("SYSTEM"));
        exec(*dev_, "alter session set current_schema = dev");
        std::string gone;
        {
            auto other = openDb(path_, "system", "Change_me1");
            gone = query(*other, mine);
            QCOMPARE(query(*sys_, "select count(*) from v$session where type = 'USER'"),
                     std::string("3"));
        }
        QCOMPARE(query(*sys_, "select count(*) from v$session where username = 'SYSTEM'"),
                 std::string("0"));
        auto again = openDb(path_, "system", "Change_me1");
        const QStringList before = QString::fromStdString(gone).split(',');
        const QStringList after = QString::fromStdString(query(*again, mine)).split(',');
        QCOMPARE(after[0], before[0]);
        QVERIFY(after[1].toInt() > before[1].toInt());

        // the sessions window's kill: the session shows KILLED, its next call fails and its
        // open work is undone
        exec(*dev_, "create table kv (a number)");
        {
            auto victim = openDb(path_, "dev", "Dev_pw1");
            exec(*victim, "insert into kv values (1)");
            const std::string id = query(*sys_, "select sid || ',' || serial# from v$session "
                                                "where username = 'DEV' and sid <> " +
                                                    sidSerial[0].toStdString());
            exec(*sys_, "alter system kill session '" + id + "'");
            QCOMPARE(query(*sys_, "select status from v$session where sid || ',' || serial# = '" +
                                      id + "'"),
                     std::string("KILLED"));
            QCOMPARE(failure(*victim, "select 1 from dual").code, 28);
            QCOMPARE(failure(*victim, "select 1 from dual").code, 1012);
        }
        QCOMPARE(query(*sys_, "select count(*) from dev.kv"), std::string("0"));
        exec(*dev_, "drop table kv");
        struct Bad {
            std::string sql;
            int code;
        };
        for (const Bad& b : {Bad{"alter system kill session '" + query(*sys_, mine) + "'", 27},
                             Bad{"alter system kill session '3,1'", 29},
                             Bad{"alter system kill session '999,1'", 30},
                             Bad{"alter system kill session 'ten,1'", 26}})
            QCOMPARE(failure(*sys_, b.sql).code, b.code);
        QCOMPARE(failure(*dev_, "alter system kill session '10,1'").code, 1031);

        // a log switch moves CURRENT on to the next group with the next sequence
        exec(*sys_, "alter system switch logfile");
        QCOMPARE(query(*sys_, "select group#, sequence#, status from v$log order by 1"),
                 std::string("1|4|CURRENT\n2|2|INACTIVE\n3|3|ACTIVE"));

        // another database file has sessions of its own; a normal user may not look
        auto elsewhere = openDb(dir_.filePath("elsewhere.db"), "sys", "Change_me1",
                                ConnectMode::SysDba, true);
        QCOMPARE(query(*elsewhere, "select count(*) from v$session where type = 'USER'"),
                 std::string("1"));
        QCOMPARE(failure(*dev_, "select count(*) from v$session").code, 942);
        QCOMPARE(failure(*dev_, "select count(*) from v$process").code, 942);
    }

    // Who sees what: DBA_ needs the dictionary right, USER_ and ALL_ show one's own.
    void visibility() {
        exec(*dev_, "create table t (a number)");
        QCOMPARE(failure(*dev_, "select count(*) from dba_segments").code, 942);
        QCOMPARE(failure(*dev_, "select count(*) from dba_free_space").code, 942);
        QCOMPARE(query(*dev_, "select owner, segment_name from all_segments"),
                 std::string("DEV|T"));
        QCOMPARE(query(*dev_, "select segment_name from user_segments"), std::string("T"));
    }
};

QTEST_GUILESS_MAIN(TstEngineSegments)
#include "tst_engine_segments.moc"
