// The change journal: SQL_REDO and SQL_UNDO of committed changes, work that never committed,
// log groups, switches and archived logs, the control file backups and their errors.
#include "common/enginetest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

// Named for single-value queries; a query with several rows would give them joined by newlines.
std::string scalar(Session& s, const std::string& sql) { return query(s, sql); }

// LogMiner over the current online log from the SCN after `after`.
void startMining(Session& s, const std::string& after, const std::string& options = "") {
    // min() picks exactly one member of the current group even when it has several, so only one
    // file is added.
    const std::string member = scalar(
        s, "select min(f.member) from v$logfile f, v$log l where f.group# = l.group# and "
           "l.status = 'CURRENT'");
    // NEW starts a fresh list of log files. after is a string, so the + 1 is done in SQL, and
    // options is added to the dictionary flag, e.g. "dict_from_online_catalog +
    // dbms_logmnr.no_rowid_in_stmt". Each caller ends the session with end_logmnr before the next
    // start.
    exec(s, "begin sys.dbms_logmnr.add_logfile(logfilename => '" + member +
                "', options => dbms_logmnr.new); sys.dbms_logmnr.start_logmnr(startscn => " +
                after + " + 1, options => dbms_logmnr.dict_from_online_catalog" +
                (options.empty() ? "" : " + " + options) + "); end;");
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    // Empty input gives no elements rather than one empty line, so an empty query result has size
    // 0.
    if (text.empty()) return out;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find('\n', from);
        // With no newline left, npos as the length takes the rest; "a\nb" gives {"a","b"}, while
        // "a\n" gives {"a",""}.
        out.push_back(text.substr(from, at == std::string::npos ? at : at - from));
        if (at == std::string::npos) return out;
        from = at + 1;
    }
}

} // namespace

// Every test opens its own SYSDBA session through sys(), but tables, rows, log groups and users
// stay in the one database file, so tests depend on what earlier ones left: acct rows, app's
// password and the group layout.
class TstEngineRedo : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString db_;

    // Opens a new session on each call; only initTestCase passes the extra true argument.
    std::unique_ptr<Session> sys() { return openDb(db_, "sys", "Redo_pw1", ConnectMode::SysDba); }
    // Returned as text, ready to concatenate into SQL; startMining adds 1, so mining covers only
    // changes made after this read.
    std::string scn(Session& s) { return scalar(s, "select current_scn from v$database"); }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        db_ = dir_.filePath("redo.db");
        auto s = openDb(db_, "sys", "Redo_pw1", ConnectMode::SysDba, true);
        // Tables are created by SYS, which is why mined statements name "SYS"."KINDS" and
        // "SYS"."ACCT".
        exec(*s, "create table kinds (n number, v varchar2(10), d date, r raw(4), c char(3), "
                 "t timestamp)");
        exec(*s, "create table acct (id number primary key, amount number)");
        exec(*s, "create user app identified by app_pw1");
        exec(*s, "grant create session to app");
    }

    // each DML kind and data type, to LogMiner's text
    void sqlRedoAndUndo() {
        auto s = sys();
        const std::string from = scn(*s);
        // The quote in it's appears doubled in the mined text, and 'ab' in char(3) comes back
        // blank-padded as 'ab '.
        exec(*s, "insert into kinds values (1, 'it''s', to_date('2024-03-05 10:20:30', "
                 "'YYYY-MM-DD HH24:MI:SS'), hextoraw('0AFF'), 'ab', null)");
        exec(*s, "insert into kinds (n, v, t) values (2.5, 'x', to_timestamp('2024-01-02 "
                 "03:04:05.5', 'YYYY-MM-DD HH24:MI:SS.FF'))");
        s->commit();
        // ROWIDs are read after the commit; the undo statements and the update's redo name them.
        const std::string r1 = scalar(*s, "select rowid from kinds where n = 1");
        const std::string r2 = scalar(*s, "select rowid from kinds where n = 2.5");
        // The mined UPDATE sets and matches only the changed columns N and V, not the whole row.
        exec(*s, "update kinds set v = null, n = 3 where n = 1");
        exec(*s, "delete from kinds where n = 2.5");
        s->commit();
        startMining(*s, from);
        // Each row reads operation|sql_redo|sql_undo, in SCN order.
        const auto rows = lines(query(
            *s, "select operation || '|' || sql_redo || '|' || sql_undo from v$logmnr_contents "
                "where seg_name = 'KINDS' order by scn"));
        const std::string t = "\"SYS\".\"KINDS\"";
        // Dates and timestamps are rendered in DD-MON-YYYY form, with nine fractional digits for
        // timestamps.
        const std::string date = "TO_DATE('05-MAR-2024 10:20:30', 'DD-MON-YYYY HH24:MI:SS')";
        const std::string ts = "TO_TIMESTAMP('02-JAN-2024 03:04:05.500000000', "
                               "'DD-MON-YYYY HH24:MI:SS.FF')";
        // An insert's undo is a delete that matches every column plus ROWID; a delete's undo is an
        // insert of every column, without ROWID.
        const std::vector<std::string> expected = {
            "INSERT|insert into " + t + "(\"N\",\"V\",\"D\",\"R\",\"C\",\"T\") values ('1','it''s'," +
                date + ",HEXTORAW('0AFF'),'ab ',NULL);|delete from " + t +
                " where \"N\" = '1' and \"V\" = 'it''s' and \"D\" = " + date +
                " and \"R\" = HEXTORAW('0AFF') and \"C\" = 'ab ' and \"T\" IS NULL and ROWID = '" +
                r1 + "';",
            "INSERT|insert into " + t + "(\"N\",\"V\",\"D\",\"R\",\"C\",\"T\") values ('2.5','x'," +
                "NULL,NULL,NULL," + ts + ");|delete from " + t +
                " where \"N\" = '2.5' and \"V\" = 'x' and \"D\" IS NULL and \"R\" IS NULL and \"C\" "
                "IS NULL and \"T\" = " + ts + " and ROWID = '" + r2 + "';",
            "UPDATE|update " + t + " set \"N\" = '3', \"V\" = NULL where \"N\" = '1' and \"V\" = "
                "'it''s' and ROWID = '" + r1 + "';|update " + t + " set \"N\" = '1', \"V\" = "
                "'it''s' where \"N\" = '3' and \"V\" IS NULL and ROWID = '" + r1 + "';",
            "DELETE|delete from " + t + " where \"N\" = '2.5' and \"V\" = 'x' and \"D\" IS NULL "
                "and \"R\" IS NULL and \"C\" IS NULL and \"T\" = " + ts + " and ROWID = '" + r2 +
                "';|insert into " + t + "(\"N\",\"V\",\"D\",\"R\",\"C\",\"T\") values ('2.5','x',"
                "NULL,NULL,NULL," + ts + ");",
        };
        // Sizes are compared first, so a missing or extra row fails before the loop indexes past
        // either vector.
        QCOMPARE(rows.size(), expected.size());
        for (size_t i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i], expected[i]);
        // the transaction around them, the session's user and the table's tablespace
        QCOMPARE(query(*s, "select count(*) from v$logmnr_contents where operation = 'START'"),
                 std::string("2"));
        QCOMPARE(query(*s, "select distinct sql_redo from v$logmnr_contents where operation = "
                           "'COMMIT'"),
                 std::string("commit;"));
        QCOMPARE(query(*s, "select distinct username || '/' || table_space from "
                           "v$logmnr_contents where seg_name = 'KINDS'"),
                 std::string("SYS/SYSTEM"));
        exec(*s, "begin dbms_logmnr.end_logmnr; end;");
        exec(*s, "delete from kinds");
        s->commit();
    }

    // rolled back work, failed statements, savepoints and failed blocks are never mined
    void uncommittedWorkIsAbsent() {
        auto s = sys();
        const std::string from = scn(*s);
        exec(*s, "insert into acct values (1, 10)");
        s->rollback();
        exec(*s, "insert into acct values (2, 20)");
        // The second generated row repeats key 2, so the statement fails with ORA-00001 and its
        // row 3 is undone too.
        QCOMPARE(failure(*s, "insert into acct select 3, 1 from dual union all select 2, 1 "
                             "from dual").code,
                 1);
        exec(*s, "savepoint a");
        exec(*s, "insert into acct values (4, 40)");
        exec(*s, "rollback to a");
        // The block inserts 5 and then raises, so the failed block's insert is undone along with
        // it (ORA-01403).
        QCOMPARE(failure(*s, "begin insert into acct values (5, 50); raise no_data_found; end;")
                     .code,
                 1403);
        // Only id 2 survives to this commit, so exactly one ACCT statement is mined.
        s->commit();
        startMining(*s, from);
        QCOMPARE(query(*s, "select sql_redo from v$logmnr_contents where seg_name = 'ACCT'"),
                 std::string("insert into \"SYS\".\"ACCT\"(\"ID\",\"AMOUNT\") values ('2','20');"));
        exec(*s, "begin dbms_logmnr.end_logmnr; end;");
    }

    // the undo statements, newest first, restore the rows; the redo ones replay them on a copy.
    // A deleted row comes back under a new ROWID, so both leave the ROWID out here.
    void undoRestoresAndRedoReplays() {
        auto s = sys();
        // Clears the id 2 left by the previous test, so acct holds just the two rows set up here.
        exec(*s, "delete from acct");
        exec(*s, "insert into acct values (10, 1)");
        exec(*s, "insert into acct values (11, 2)");
        s->commit();
        // acct_copy starts equal to acct's state before the mined changes, which is what the redo
        // replay needs.
        exec(*s, "create table acct_copy as select * from acct");
        const std::string before = query(*s, "select id, amount from acct order by id");
        const std::string from = scn(*s);
        // Two updated rows, one delete and one insert: four mined statements.
        exec(*s, "update acct set amount = amount * 10");
        exec(*s, "delete from acct where id = 10");
        exec(*s, "insert into acct values (12, 3)");
        s->commit();
        const std::string after = query(*s, "select id, amount from acct order by id");
        startMining(*s, from, "dbms_logmnr.no_rowid_in_stmt");
        const auto redo = lines(query(*s, "select sql_redo from v$logmnr_contents where "
                                          "seg_name = 'ACCT' order by scn"));
        exec(*s, "begin dbms_logmnr.end_logmnr; end;");
        startMining(*s, from, "dbms_logmnr.no_rowid_in_stmt");
        // Mined a second time in a new session, newest first, so each undo statement sees the
        // state its change left.
        const auto undo = lines(query(*s, "select sql_undo from v$logmnr_contents where "
                                          "seg_name = 'ACCT' order by scn desc"));
        exec(*s, "begin dbms_logmnr.end_logmnr; end;");
        QCOMPARE(undo.size(), size_t(4));
        // The trailing ';' is cut off before executing, and each statement must touch exactly one
        // row; undoing the insert of 12, then the delete of 10, then both updates brings back the
        // rows read in before.
        for (const auto& u : undo)
            QCOMPARE(exec(*s, u.substr(0, u.size() - 1)), std::int64_t(1));
        QCOMPARE(query(*s, "select id, amount from acct order by id"), before);
        for (auto r : redo) {
            r = r.substr(0, r.size() - 1);
            // Swaps the quoted table name; "\"ACCT\"" is 6 characters including the quotes and
            // does not match inside "ACCT_COPY".
            r.replace(r.find("\"ACCT\""), 6, "\"ACCT_COPY\"");
            QCOMPARE(exec(*s, r), std::int64_t(1));
        }
        QCOMPARE(query(*s, "select id, amount from acct_copy order by id"), after);
        s->commit();
    }

    // the journal is in the database file: it outlives the sessions that wrote it
    void survivesReopening() {
        std::string from;
        {
            // The inner scope closes the writing session before a new one mines, so the change
            // must come from the file.
            auto s = sys();
            from = scn(*s);
            exec(*s, "insert into acct values (99, 9)");
            s->commit();
        }
        auto s = sys();
        startMining(*s, from);
        QCOMPARE(query(*s, "select count(*) from v$logmnr_contents where seg_name = 'ACCT' and "
                           "operation = 'INSERT'"),
                 std::string("1"));
        exec(*s, "begin dbms_logmnr.end_logmnr; end;");
    }

    // A bulk load and updates are journaled each as its difference from the record before,
    // across more than one chunk of the log: their SQL_REDO replays them exactly on a copy.
    void bulkChangesReplayExactly() {
        auto s = sys();
        exec(*s, "create table bulk (id number, tag varchar2(20), pad varchar2(4000), f number, "
                 "d date)");
        // An empty copy with the same columns to replay the redo into.
        exec(*s, "create table bulk_copy as select * from bulk");
        const std::string from = scn(*s);
        // about 1.5 MB of records
        exec(*s, "insert into bulk select level, 'row ' || level, rpad(to_char(level), 3000, "
                 "to_char(level)), level / 4, to_date('2024-01-01', 'YYYY-MM-DD') + mod(level, "
                 "3) from dual connect by level <= 500");
        // mod(id, 50) = 0 picks 50, 100, …, 500: 10 rows.
        exec(*s, "update bulk set f = null, tag = tag || 'x' where mod(id, 50) = 0");
        exec(*s, "update bulk set d = d + 1 where id <= 3");
        // Ids 491 to 500: 10 rows, including 500, which was updated above and must replay in that
        // order.
        exec(*s, "delete from bulk where id > 490");
        s->commit();
        startMining(*s, from, "dbms_logmnr.no_rowid_in_stmt");
        const auto redo = lines(query(*s, "select sql_redo from v$logmnr_contents where "
                                          "seg_name = 'BULK' order by scn"));
        exec(*s, "begin dbms_logmnr.end_logmnr; end;");
        // 500 inserts, 10 + 3 updated rows and 10 deletes give 523 statements.
        QCOMPARE(redo.size(), size_t(500 + 10 + 3 + 10));
        for (auto r : redo) {
            r = r.substr(0, r.size() - 1);
            r.replace(r.find("\"BULK\""), 6, "\"BULK_COPY\"");
            QCOMPARE(exec(*s, r), std::int64_t(1));
        }
        QCOMPARE(scalar(*s, "select count(*) from bulk"), std::string("490"));
        // MINUS in both directions empty means the replayed copy matches bulk row for row.
        QCOMPARE(scalar(*s, "select count(*) from (select * from bulk minus select * from "
                            "bulk_copy)"),
                 std::string("0"));
        QCOMPARE(scalar(*s, "select count(*) from (select * from bulk_copy minus select * from "
                            "bulk)"),
                 std::string("0"));
        // The replayed statements were never committed, so the rollback undoes them.
        s->rollback();
    }

    // ORA_ROWSCN: the commit SCN of the last change of the row's block of rows; work rolled
    // back or not committed yet leaves it as it was
    void rowScnFollowsCommits() {
        auto s = sys();
        exec(*s, "create table scn_t (id number, v number)");
        exec(*s, "insert into scn_t values (1, 1)");
        s->commit();
        const std::string first = scn(*s);
        // Right after the commit, the current SCN equals the row's commit SCN.
        QCOMPARE(scalar(*s, "select ora_rowscn from scn_t"), first);
        // rows 2 to 101: row 101 lies in the next block
        exec(*s, "insert into scn_t select level + 1, 0 from dual connect by level <= 100");
        s->commit();
        const std::string second = scn(*s);
        QVERIFY(std::stoll(second) > std::stoll(first));
        // Row 1 shares its block with the newly inserted rows, so its ORA_ROWSCN moves on to the
        // second commit.
        QCOMPARE(scalar(*s, "select ora_rowscn from scn_t where id = 1"), second);
        exec(*s, "update scn_t set v = 5 where id = 101");
        s->commit();
        const std::string third = scn(*s);
        QCOMPARE(scalar(*s, "select t.ora_rowscn from scn_t t where t.id = 101"), third);
        // Row 101 is in another block, so changing it leaves row 1 at the second SCN.
        QCOMPARE(scalar(*s, "select ora_rowscn from scn_t where id = 1"), second);
        exec(*s, "update scn_t set v = 6 where id = 1");
        s->rollback();
        QCOMPARE(scalar(*s, "select ora_rowscn from scn_t where id = 1"), second);
        // Every row (1 to 101) was last committed at the second SCN or later.
        QCOMPARE(scalar(*s, "select count(*) from scn_t where ora_rowscn >= " + second),
                 std::string("101"));
        auto other = sys();
        // Another session's uncommitted update does not move the SCN that this session sees.
        exec(*other, "update scn_t set v = 7 where id = 101");
        QCOMPARE(scalar(*s, "select ora_rowscn from scn_t where id = 101"), third);
        other->rollback();
        // ORA_ROWSCN without a table prefix is ambiguous when the table is joined to itself:
        // ORA-00918.
        QCOMPARE(failure(*s, "select ora_rowscn from scn_t a, scn_t b").code, 918);
    }

    void ddlIsMinedAsItsText() {
        auto s = sys();
        const std::string from = scn(*s);
        exec(*s, "create table ddl_t (x number)");
        exec(*s, "alter user app identified by Secret_pw9");
        startMining(*s, from);
        const std::string ddl = query(*s, "select operation || '|' || seg_owner || '|' || "
                                          "sql_redo from v$logmnr_contents where operation = "
                                          "'DDL' order by scn");
        // rfind(…, 0) == 0 tests for a prefix; the alter user statement is compared only up to
        // "identified by ", because the rest is masked.
        QVERIFY2(ddl.rfind("DDL|SYS|create table ddl_t (x number);\nDDL|SYS|alter user app "
                           "identified by ", 0) == 0,
                 ddl.c_str());
        QVERIFY(ddl.find("Secret_pw9") == std::string::npos); // passwords are masked
        exec(*s, "begin dbms_logmnr.end_logmnr; end;");
    }

    void switchAndArchive() {
        auto s = sys();
        // Sequence and group of the current log, read before the switch so the later checks can
        // refer to them.
        const std::string seq = scalar(*s, "select sequence# from v$log where status = 'CURRENT'");
        const std::string grp = scalar(*s, "select group# from v$log where status = 'CURRENT'");
        exec(*s, "alter system switch logfile");
        // Right after a switch, the group switched out is ACTIVE.
        QCOMPARE(scalar(*s, "select status from v$log where group# = " + grp),
                 std::string("ACTIVE"));
        QCOMPARE(scalar(*s, "select sequence# - " + seq + " from v$log where status = 'CURRENT'"),
                 std::string("1"));
        // The switch records the old sequence in the log history, but nothing is archived while in
        // NOARCHIVELOG.
        QCOMPARE(scalar(*s, "select count(*) from v$log_history where sequence# = " + seq),
                 std::string("1"));
        QCOMPARE(scalar(*s, "select count(*) from v$archived_log"), std::string("0"));
        // ARCHIVELOG: the group switched out is archived with its change range
        exec(*s, "alter database archivelog");
        QCOMPARE(scalar(*s, "select log_mode from v$database"), std::string("ARCHIVELOG"));
        const std::string from = scn(*s);
        exec(*s, "insert into acct values (500, 5)");
        s->commit();
        // The sequence that holds the insert; the next switch archives it.
        const std::string archivedSeq =
            scalar(*s, "select sequence# from v$log where status = 'CURRENT'");
        exec(*s, "alter system switch logfile");
        // The archived copy must have the same change range as its history row and end at or
        // before the first change of the new current log.
        QCOMPARE(scalar(*s, "select count(*) from v$archived_log a, v$log_history h where "
                            "a.sequence# = " + archivedSeq +
                            " and h.sequence# = a.sequence# and a.first_change# = "
                            "h.first_change# and a.next_change# = h.next_change# and "
                            "a.next_change# <= (select first_change# from v$log where status = "
                            "'CURRENT')"),
                 std::string("1"));
        // After the switch, the database checkpoint sits at the current log's first change.
        QCOMPARE(scalar(*s, "select checkpoint_change# - first_change# from v$database, v$log "
                            "where status = 'CURRENT'"),
                 std::string("0"));
        // LogMiner reads the archived log
        const std::string name =
            scalar(*s, "select name from v$archived_log where sequence# = " + archivedSeq);
        // Reads the archived file rather than an online member; startscn is passed as read,
        // without the + 1 that startMining adds.
        exec(*s, "begin dbms_logmnr.add_logfile('" + name + "'); dbms_logmnr.start_logmnr("
                 "startscn => " + from + "); end;");
        QCOMPARE(query(*s, "select sql_redo from v$logmnr_contents where seg_name = 'ACCT'"),
                 std::string("insert into \"SYS\".\"ACCT\"(\"ID\",\"AMOUNT\") values ('500','5');"));
        exec(*s, "begin dbms_logmnr.end_logmnr; end;");
        exec(*s, "alter database noarchivelog");
        QCOMPARE(scalar(*s, "select log_mode from v$database"), std::string("NOARCHIVELOG"));
    }

    // groups and members; a full group switches by itself
    void groupsAndMembers() {
        auto s = sys();
        // Two members of 4M, i.e. 4194304 bytes; a group that was never current is UNUSED.
        exec(*s, "alter database add logfile group 7 ('redo07a.log', 'redo07b.log') size 4M");
        QCOMPARE(scalar(*s, "select members || '|' || bytes || '|' || status from v$log where "
                            "group# = 7"),
                 std::string("2|4194304|UNUSED"));
        exec(*s, "alter database add logfile member 'redo07c.log' to group 7");
        exec(*s, "alter database drop logfile member 'redo07c.log'");
        QCOMPARE(scalar(*s, "select count(*) from v$logfile where group# = 7"), std::string("2"));
        // switch until 7 is current, then fill it
        for (int i = 0; i < 5 && scalar(*s, "select status from v$log where group# = 7") !=
                                       "CURRENT";
             ++i)
            exec(*s, "alter system switch logfile");
        QCOMPARE(scalar(*s, "select status from v$log where group# = 7"), std::string("CURRENT"));
        exec(*s, "create table big (v varchar2(4000))");
        // rows that differ from the one before from their first bytes: records of full size
        exec(*s, "insert into big select rpad(to_char(level), 4000, to_char(level)) from dual "
                 "connect by level <= 1200");
        s->commit();
        QCOMPARE(scalar(*s, "select status from v$log where group# = 7"), std::string("ACTIVE"));
        // Switched again before the drop; dropping the current group fails (ORA-01623 in
        // errors()).
        exec(*s, "alter system switch logfile");
        exec(*s, "alter database drop logfile group 7");
        QCOMPARE(scalar(*s, "select count(*) from v$log where group# = 7"), std::string("0"));
        exec(*s, "drop table big");
    }

    void errors() {
        auto s = sys();
        const std::string current = scalar(*s, "select group# from v$log where status = 'CURRENT'");
        const std::string currentMember =
            scalar(*s, "select min(member) from v$logfile where group# = " + current);
        const std::string other = scalar(
            *s, "select min(group#) from v$log where status = 'INACTIVE'");
        const std::string otherMember =
            scalar(*s, "select min(member) from v$logfile where group# = " + other);
        struct Case {
            std::string sql;
            int code;
        };
        // Run in list order in one session. The first three need no LogMiner session active, which
        // holds because every earlier test ended its own: contents before start is ORA-01306,
        // start with no files ORA-01292, end with no session ORA-01307.
        const std::vector<Case> cases = {
            {"select * from v$logmnr_contents", 1306},
            {"begin dbms_logmnr.start_logmnr; end;", 1292},
            {"begin dbms_logmnr.end_logmnr; end;", 1307},
            {"begin dbms_logmnr.add_logfile('/no/such.log'); end;", 1284},
            {"begin dbms_logmnr.add_logfile(logfilename => 'x', nosuch => 1); end;", 6550},
            {"alter database drop logfile group " + current, 1623},
            {"alter database drop logfile group 42", 1185},
            {"alter database drop logfile member '" + otherMember + "'", 361},
            {"alter database add logfile member 'm.log' to group 42", 1185},
            {"alter database add logfile group " + other + " ('g.log') size 10M", 1184},
            {"alter database add logfile group 9 ('" + currentMember + "') size 10M", 1577},
            {"alter database add logfile group 9 ('g.log') size 1M", 336},
            {"alter database drop logfile member 'none.log'", 1516},
            {"alter database backup controlfile to ''", 2236},
        };
        for (const auto& c : cases)
            QVERIFY2(failure(*s, c.sql).code == c.code,
                     (c.sql + " gave " + std::to_string(failure(*s, c.sql).code)).c_str());
        // a member of the current group cannot be dropped while the group has others
        exec(*s, "alter database add logfile member 'cur2.log' to group " + current);
        QCOMPARE(failure(*s, "alter database drop logfile member 'cur2.log'").code, 1609);
        // After the two switches the drop succeeds, leaving the group as it was.
        exec(*s, "alter system switch logfile");
        exec(*s, "alter system switch logfile");
        exec(*s, "alter database drop logfile member 'cur2.log'");
        // ALTER DATABASE needs its privilege
        exec(*s, "alter user app identified by app_pw1");
        auto app = openDb(db_, "app", "app_pw1");
        // app has only CREATE SESSION, so ALTER DATABASE fails with ORA-01031.
        QCOMPARE(failure(*app, "alter database archivelog").code, 1031);
    }

    void controlFileBackups() {
        auto s = sys();
        // Trace files are written under the test directory, under a name derived from the database
        // file like the other files here.
        const QString udump = dir_.filePath("redo_dump/udump");
        const auto before = QDir(udump).entryList({"*.trc"}, QDir::Files).size();
        exec(*s, "alter database backup controlfile to trace  resetlogs");
        const auto traces = QDir(udump).entryList({"*.trc"}, QDir::Files);
        // At least one trace must be there after the backup; entryList returns the names sorted,
        // and the first is the one read.
        QVERIFY(traces.size() >= std::max<qsizetype>(before, 1));
        QFile f(QDir(udump).filePath(traces.front()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // The database name REDO comes from redo.db; RESETLOGS is the option requested, and
        // NOARCHIVELOG is the mode switchAndArchive left.
        QVERIFY(text.contains("CREATE CONTROLFILE REUSE DATABASE \"REDO\" RESETLOGS  NOARCHIVELOG"));
        QVERIFY(text.contains("  GROUP 1 '" + dir_.filePath("redo_redo01.log") + "'  SIZE 50M"));
        QVERIFY(text.contains(dir_.filePath("redo_system01.dbf")));
        exec(*s, "alter database backup controlfile to 'ctl.bak'");
        QVERIFY(QFile::exists(dir_.filePath("ctl.bak")));
        // A second backup to an existing file without REUSE fails with ORA-01580; with REUSE it
        // overwrites.
        QCOMPARE(failure(*s, "alter database backup controlfile to 'ctl.bak'").code, 1580);
        exec(*s, "alter database backup controlfile to 'ctl.bak' reuse");
    }

    // the dictionary file goes only into UTL_FILE_DIR, and START_LOGMNR reads it
    void dictionaryFile() {
        auto s = sys();
        const std::string dir = scalar(*s, "select value from v$parameter where name = "
                                           "'utl_file_dir'");
        // The dictionary can only be built in the UTL_FILE_DIR directory, so the parameter must be
        // set.
        QVERIFY(!dir.empty());
        exec(*s, "begin sys.dbms_logmnr_d.build('dict.ora', '" + dir + "'); end;");
        QVERIFY(QFile::exists(QString::fromStdString(dir + "/dict.ora")));
        // Any directory other than UTL_FILE_DIR is rejected with ORA-29280, even the test's own
        // directory.
        QCOMPARE(failure(*s, "begin sys.dbms_logmnr_d.build('dict.ora', '" +
                                 dir_.path().toStdString() + "'); end;")
                     .code,
                 29280);
        // A file name that climbs out with ".." is rejected with ORA-29288.
        QCOMPARE(failure(*s, "begin sys.dbms_logmnr_d.build('../dict.ora', '" + dir + "'); end;")
                     .code,
                 29288);
        const std::string member = scalar(
            *s, "select min(f.member) from v$logfile f, v$log l where f.group# = l.group# and "
                "l.status = 'CURRENT'");
        // Reads the dictionary from the built file instead of the online catalog.
        exec(*s, "begin sys.dbms_logmnr.add_logfile('" + member + "'); "
                 "sys.dbms_logmnr.start_logmnr(dictfilename => '" + dir + "/dict.ora'); end;");
        exec(*s, "begin sys.dbms_logmnr.end_logmnr; end;");
        // A missing dictionary file fails with ORA-01284, the same code as a missing log file.
        QCOMPARE(failure(*s, "begin sys.dbms_logmnr.add_logfile('" + member + "'); "
                             "sys.dbms_logmnr.start_logmnr(dictfilename => '" + dir +
                             "/none.ora'); end;")
                     .code,
                 1284);
    }
};

// Main with a non-GUI application object.
QTEST_GUILESS_MAIN(TstEngineRedo)
#include "tst_engine_redo.moc"
