// orvistor-exp and orvistor-imp run as separate programs against an embedded database: a schema
// exported and imported into another user with everything it holds, the switches that leave parts
// out, and the error exits with their messages.
#include "common/testdatabase.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace orv::test;
using orv::access::Session;

namespace {

// Outcome of one tool run: the exit code, left at -1 when the program did not start or did not
// exit normally, and everything it wrote to standard output and standard error together.
struct Run {
    int code = -1;
    QString out;
};

// Statements that initTestCase runs once through db_.create to build the HR schema that every
// later test exports or compares against. The rows carry awkward values: a tab, a newline built
// with chr(10), a backslash, an empty string, raw bytes and nulls. The view is created without an
// owner while the session's current schema is HR, so it lands in HR before the session returns to
// SYS.
const QStringList kSchema{
    "create user hr identified by Hr_pw_1",
    "grant connect, resource to hr",
    "create user reader identified by Reader_pw_1",
    "create table hr.dept (id number(4) constraint dept_pk primary key, name varchar2(30) not "
    "null, founded date)",
    "create table hr.emp (id number(6) primary key, dept_id number(4) constraint emp_dept_fk "
    "references hr.dept(id), name varchar2(40) not null, salary number(9,2) default 1000 "
    "constraint emp_salary_ck check (salary > 0), note varchar2(200), photo raw(16))",
    "create index hr.emp_name_ix on hr.emp(name, salary desc)",
    "create sequence hr.emp_seq start with 100 increment by 5",
    "alter session set current_schema = hr",
    "create view emp_view as select id, name from emp",
    "create procedure hr.raise_all is begin update hr.emp set salary = salary * 1.1; end;",
    "create trigger hr.emp_trg before insert on hr.emp for each row begin null; end;",
    "alter session set current_schema = sys",
    "comment on table hr.emp is 'People; it''s a table'",
    "grant select on hr.emp to reader",
    "insert into hr.dept values (10, 'Sales', date '2001-02-03')",
    "insert into hr.dept values (20, 'Tab\there', null)",
    "insert into hr.emp values (1, 10, 'Ann', 1234.5, 'line one' || chr(10) || 'line two', "
    "hextoraw('00FF10'))",
    "insert into hr.emp values (2, 20, 'Bob', 0.01, null, null)",
    "insert into hr.emp values (3, null, 'Back\\slash', 99999.99, '', null)",
};

} // namespace

// QtTest runs the private slots in declaration order against one temporary database. initTestCase
// writes hr.dmp and exp.log, and exportLog, importIntoAnotherUser, existingObjects, errorExits and
// truncatedDump all read those files, so that export must succeed first. Each import test creates
// its own target user (copy1, copy2, copy3) so the tests do not collide.
class TestToolsExpImp : public QObject {
    Q_OBJECT

    TempDatabase db_;

    // Runs one tool to the end and collects its merged output. Every "KEY=VALUE" entry is split at
    // its first '=', so "ORV_PASSWORD=a=b" sets ORV_PASSWORD to "a=b". ORV_PASSWORD is removed
    // from the inherited environment, so a password reaches the tool only through the arguments or
    // the env list of that one call.
    Run tool(const char* program, const QStringList& args, const QStringList& env = {}) {
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.remove(QStringLiteral("ORV_PASSWORD"));
        for (const QString& kv : env)
            e.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(db_.path());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QString::fromUtf8(program), args);
        // A program that cannot start gives a default Run, so callers see exit code -1 rather than
        // a hang.
        if (!p.waitForStarted()) return {};
        // Standard input is closed at once, so a tool that asks for anything reads end of input
        // instead of waiting out the 300-second limit.
        p.closeWriteChannel();
        p.waitForFinished(300000);
        Run r;
        // A crash or kill counts as -1, which can never equal a code the tests expect.
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAll());
        return r;
    }
    // ORVISTOR_EXP names the export program's path, handed in by the build as a string.
    Run exp(const QStringList& args, const QStringList& env = {}) {
        return tool(ORVISTOR_EXP, args, env);
    }
    Run imp(const QStringList& args, const QStringList& env = {}) {
        return tool(ORVISTOR_IMP, args, env);
    }
    // SYSTEM's logon, with the password in the argument. exportLog checks that this password never
    // reaches the log.
    QString system() const { return "system/" + db_.sysPassword() + "@" + db_.server(); }
    QString file(const QString& name) const { return db_.filePath(name); }
    // Opens a fresh SYSTEM session for each query, so it sees only what the tools committed. The
    // expected lists below write each row as its columns joined by " | ", with null as "<null>".
    QStringList rows(const QString& sql) {
        Session s;
        db_.logon(s, "system", db_.sysPassword());
        return rowsOf(s, sql);
    }
    // Text for the failure message of QVERIFY2: the exit code, then the whole output.
    static QByteArray show(const Run& r) {
        return QString("exit %1\n%2").arg(r.code).arg(r.out).toUtf8();
    }

private slots:
    // If the schema cannot be built, or the owner-mode export fails, the whole test case stops
    // here, because every later function depends on hr.dmp.
    void initTestCase() {
        QVERIFY(db_.isValid());
        const QString failure = db_.create(kSchema);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const Run r =
            exp({system(), "owner=hr", "file=" + file("hr.dmp"), "log=" + file("exp.log")});
        QVERIFY2(r.code == 0, show(r));
    }

    // The regular expression allows any run of spaces between the table name and its count, since
    // the log pads those columns.
    void exportLog() {
        const QByteArray log = readFile(file("exp.log"));
        QVERIFY2(log.contains("About to export specified users ..."), log);
        QVERIFY2(QString::fromUtf8(log).contains(
                     QRegularExpression("\\. \\. exporting table\\s+EMP\\s+3 rows exported")),
                 log);
        QVERIFY2(log.endsWith("Export terminated successfully without warnings.\n"), log);
        // The password was given on the command line, yet it must not appear anywhere in the log.
        QVERIFY(!log.contains(db_.sysPassword().toUtf8()));
    }

    // Everything the schema holds arrives in another user, the owner's name replaced.
    void importIntoAnotherUser() {
        // HR's procedure updates HR.EMP: stored code uses direct grants only
        QVERIFY(db_.runAsSys({"create user copy1 identified by Copy_pw_1",
                              "grant connect, resource to copy1", "grant update on hr.emp to copy1"})
                    .isEmpty());
        // FROMUSER/TOUSER makes the import create HR's objects as COPY1's, and the console line
        // names both users.
        const Run r = imp({system(), "file=" + file("hr.dmp"), "fromuser=hr", "touser=copy1",
                           "log=" + file("imp.log")});
        QVERIFY2(r.code == 0, show(r));
        QVERIFY2(r.out.contains(". importing HR's objects into COPY1"), show(r));
        QVERIFY2(QString::fromUtf8(readFile(file("imp.log")))
                     .contains(QRegularExpression("importing table\\s+\"EMP\"\\s+3 rows imported")),
                 show(r));
        // Each table's rows in COPY1 must match HR's exactly, including the tab, newline,
        // backslash, raw and null values.
        for (const char* t : {"dept order by id", "emp order by id"})
            QCOMPARE(rows(QString("select * from copy1.") + t),
                     rows(QString("select * from hr.") + t));
        // Generated SYS names are filtered out because the unnamed primary key and the NOT NULL
        // checks get system names. EMP_DEPT_FK's referenced owner must now be COPY1, not HR.
        QCOMPARE(rows("select constraint_name, constraint_type, r_owner from all_constraints "
                      "where owner = 'COPY1' and constraint_name not like 'SYS%' order by 1"),
                 (QStringList{"DEPT_PK | P | <null>", "EMP_DEPT_FK | R | COPY1",
                              "EMP_SALARY_CK | C | <null>"}));
        // The descending key of the second index column must survive the round trip.
        QCOMPARE(rows("select column_name, descend from all_ind_columns where index_owner = "
                      "'COPY1' and index_name = 'EMP_NAME_IX' order by column_position"),
                 (QStringList{"NAME | ASC", "SALARY | DESC"}));
        QCOMPARE(rows("select nullable from all_tab_columns where owner = 'COPY1' and table_name "
                      "= 'EMP' and column_name = 'NAME'"),
                 QStringList{"N"});
        // LAST_NUMBER 100 shows that the sequence arrives at its start value with its step of 5,
        // because the source sequence was never used.
        QCOMPARE(rows("select last_number, increment_by from all_sequences where sequence_owner "
                      "= 'COPY1'"),
                 QStringList{"100 | 5"});
        QCOMPARE(rows("select count(*) from copy1.emp_view"), QStringList{"3"});
        // Code and triggers are made in the target schema; the source's stay as they were.
        QCOMPARE(rows("select owner, object_name from all_objects where object_type in "
                      "('PROCEDURE','TRIGGER') and owner in ('HR','COPY1') order by 1, 2"),
                 (QStringList{"COPY1 | EMP_TRG", "COPY1 | RAISE_ALL", "HR | EMP_TRG",
                              "HR | RAISE_ALL"}));
        // The copied trigger must fire on COPY1's own EMP and not on HR's.
        QCOMPARE(rows("select table_owner from all_triggers where owner = 'COPY1'"),
                 QStringList{"COPY1"});
        // The comment was written with a doubled quote and must come back as a single apostrophe.
        QCOMPARE(rows("select comments from all_tab_comments where owner = 'COPY1' and "
                      "table_name = 'EMP'"),
                 QStringList{"People; it's a table"});
        // READER's SELECT grant on HR.EMP is recreated on COPY1's table.
        QCOMPARE(rows("select grantee, privilege from dba_tab_privs where owner = 'COPY1'"),
                 QStringList{"READER | SELECT"});
    }

    // Again into the same user: existing objects are errors unless IGNORE=Y.
    void existingObjects() {
        // Unlike copy1, COPY2 gets no UPDATE grant on HR.EMP, so the copied RAISE_ALL cannot
        // compile cleanly.
        QVERIFY(db_.runAsSys({"create user copy2 identified by Copy_pw_2",
                              "grant connect, resource to copy2"})
                    .isEmpty());
        const QStringList base{system(), "file=" + file("hr.dmp"), "fromuser=hr", "touser=copy2"};
        // without a grant on HR.EMP the procedure is created, with errors: a warning, not a failure
        const Run first = imp(base);
        // Exit code 3 means the import finished with warnings. The compile problem must show as
        // IMP-00041 alone and never as the IMP-00017 error code as well.
        QVERIFY2(first.code == 3, show(first));
        QVERIFY2(first.out.contains("IMP-00041: Warning: object created with compilation warnings"),
                 show(first));
        QVERIFY2(!first.out.contains("IMP-00017"), show(first));
        // ROWS=N makes the second pass pure DDL, so every object already exists and each one
        // reports IMP-00015. The run still ends with warnings (3) rather than failing.
        const Run again = imp(base + QStringList{"rows=n"});
        QVERIFY2(again.code == 3, show(again));
        QVERIFY2(again.out.contains("IMP-00015: following statement failed because the object "
                                    "already exists:"),
                 show(again));
        QVERIFY2(again.out.contains("Import terminated successfully with warnings."), show(again));
        // IGNORE=Y hides the existing-object errors, and CONSTRAINTS=N keeps the import from
        // adding the key again. DEPT's primary key from the first import rejects both duplicate
        // rows with ORA-00001, so the count stays at 2.
        const Run ignored = imp(base + QStringList{"ignore=y", "tables=dept", "constraints=n"});
        // DEPT's rows go into the existing table: its primary key refuses the copies.
        QVERIFY2(ignored.out.contains("IMP-00019: row rejected due to ORACLE error 1"),
                 show(ignored));
        QVERIFY2(!ignored.out.contains("IMP-00015"), show(ignored));
        QCOMPARE(rows("select count(*) from copy2.dept"), QStringList{"2"});
    }

    // Switches leave parts out on either side.
    void switches() {
        QVERIFY(db_.runAsSys({"create user copy3 identified by Copy_pw_3",
                              "grant connect, resource to copy3"})
                    .isEmpty());
        // A table-mode export of HR.EMP only, without rows or indexes, gives a dump holding little
        // more than the table's DDL.
        Run r =
            exp({system(), "tables=(hr.emp)", "rows=n", "indexes=n", "file=" + file("emp.dmp")});
        QVERIFY2(r.code == 0, show(r));
        // SHOW=Y prints the DDL with the new owner's name substituted but creates nothing, as the
        // count of 0 tables then confirms.
        r = imp({system(), "file=" + file("emp.dmp"), "fromuser=hr", "touser=copy3", "show=y"});
        QVERIFY2(r.code == 0 && r.out.contains("\"CREATE TABLE \"COPY3\".\"EMP\""), show(r));
        QCOMPARE(rows("select count(*) from all_tables where owner = 'COPY3'"), QStringList{"0"});
        // This time the import is real but CONSTRAINTS=N. The table exists yet is empty because
        // the export had ROWS=N, the index is missing because of INDEXES=N, and there are no named
        // foreign-key or check constraints.
        r = imp(
            {system(), "file=" + file("emp.dmp"), "fromuser=hr", "touser=copy3", "constraints=n"});
        QVERIFY2(r.code == 0, show(r));
        QCOMPARE(rows("select count(*) from copy3.emp"), QStringList{"0"});
        QCOMPARE(rows("select count(*) from all_indexes where owner = 'COPY3' and index_name = "
                      "'EMP_NAME_IX'"),
                 QStringList{"0"});
        QCOMPARE(rows("select count(*) from all_constraints where owner = 'COPY3' and "
                      "constraint_type in ('R','C') and constraint_name not like 'SYS%'"),
                 QStringList{"0"});
    }

    // The password from a parameter file or the environment, never needed on the command line.
    void passwordWithoutCommandLine() {
        // USERID goes in double quotes inside the parameter file, so the '/' and '@' of the logon
        // string stay one value.
        const QString par = file("userid.par");
        QFile f(par);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QString("userid=\"%1\"\n").arg(system()).toUtf8());
        f.close();
        Run r = exp({"parfile=" + par, "owner=hr", "rows=n", "file=" + file("p.dmp")});
        QVERIFY2(r.code == 0, show(r));
        // USERID without a password: the password comes only from ORV_PASSWORD, which tool() sets
        // for this single call.
        r = exp({"userid=system@" + db_.server(), "owner=hr", "rows=n", "file=" + file("e.dmp")},
                {"ORV_PASSWORD=" + db_.sysPassword()});
        QVERIFY2(r.code == 0, show(r));
    }

    // Each row names the tool, its arguments, the expected exit code and the substrings its output
    // must contain. The codes used are 0 for success, 1 for failure and 3 for a run that finished
    // with warnings.
    void errorExits_data() {
        QTest::addColumn<bool>("isExport");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("messages");
        const QString sys = system();
        QTest::newRow("exp unknown parameter")
            << true << QStringList{sys, "colour=blue"} << 1
            << QStringList{"LRM-00101: unknown parameter name 'colour'", "EXP-00019",
                           "EXP-00000: Export terminated unsuccessfully"};
        QTest::newRow("exp owner and tables")
            << true << QStringList{sys, "owner=hr", "tables=emp"} << 1
            << QStringList{"EXP-00026: conflicting modes specified"};
        QTest::newRow("exp wrong password")
            << true << QStringList{"system/wrong@" + db_.server(), "file=" + file("w.dmp")} << 1
            << QStringList{"EXP-00056: ORACLE error 1017 encountered", "ORA-01017"};
        // One missing table out of two is only a warning: HR.EMP is still exported and the exit
        // code is 3.
        QTest::newRow("exp missing table")
            << true << QStringList{sys, "tables=(hr.emp,hr.nope)", "file=" + file("m.dmp")} << 3
            << QStringList{"EXP-00011: HR.NOPE does not exist",
                           "Export terminated successfully with warnings."};
        QTest::newRow("exp unknown owner")
            << true << QStringList{sys, "owner=nobody", "file=" + file("n.dmp")} << 1
            << QStringList{"EXP-00010: NOBODY is not a valid username"};
        // The directory does not exist, so opening the dump file for writing must fail before
        // anything is exported.
        QTest::newRow("exp unwritable file")
            << true << QStringList{sys, "owner=hr", "file=/nonexistent/dir/x.dmp"} << 1
            << QStringList{"EXP-00028: failed to open /nonexistent/dir/x.dmp for write"};
        // HELP=Y needs no logon and exits 0. The check looks only for a parameter name that each
        // tool lists.
        QTest::newRow("exp help") << true << QStringList{"help=y"} << 0 << QStringList{"OWNER"};
        QTest::newRow("imp help") << false << QStringList{"help=y"} << 0 << QStringList{"FROMUSER"};
        QTest::newRow("imp missing file")
            << false << QStringList{sys, "full=y", "file=" + file("absent.dmp")} << 1
            << QStringList{"IMP-00002: failed to open",
                           "IMP-00000: Import terminated unsuccessfully"};
        // exp.log is a plain text file, so it stands as input that is not an export file.
        QTest::newRow("imp not a dump")
            << false << QStringList{sys, "full=y", "file=" + file("exp.log")} << 1
            << QStringList{"IMP-00010: not a valid export file"};
        // With no FULL, FROMUSER or TABLES the import has no mode, and it must refuse with
        // IMP-00031.
        QTest::newRow("imp no mode")
            << false << QStringList{sys, "file=" + file("hr.dmp")} << 1 << QStringList{"IMP-00031"};
        // TOUSER without FROMUSER also gives no mode, so it fails in the same way.
        QTest::newRow("imp touser alone")
            << false << QStringList{sys, "touser=copy1", "file=" + file("hr.dmp")} << 1
            << QStringList{"IMP-00031"};
        // "perhaps" is not a yes/no value: the LRM-00121 value error comes with IMP-00022.
        QTest::newRow("imp bad flag") << false << QStringList{sys, "ignore=perhaps"} << 1
                                      << QStringList{"LRM-00121", "IMP-00022"};
        // A FROMUSER that the dump does not hold is only a warning (exit 3), not a failure.
        QTest::newRow("imp unknown user")
            << false << QStringList{sys, "file=" + file("hr.dmp"), "fromuser=nobody", "touser=x"}
            << 3 << QStringList{"IMP-00034: Warning: FromUser \"NOBODY\" not found in export file"};
    }
    // Each expected substring is checked on its own, and the failure message names the one that is
    // missing.
    void errorExits() {
        QFETCH(bool, isExport);
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QStringList, messages);
        const Run r = isExport ? exp(args) : imp(args);
        QVERIFY2(r.code == code, show(r));
        for (const QString& m : messages)
            QVERIFY2(r.out.contains(m), show(r) + "\nwanted: " + m.toUtf8());
    }

    // A dump cut off in the middle of a table's rows is an abnormal end, not a quiet success.
    void truncatedDump() {
        const QByteArray whole = readFile(file("hr.dmp"));
        // The cut falls just after the newline that comes before the first line starting with
        // "ROW" and a tab. If there is no such line, indexOf gives -1, cut becomes 0 and the
        // QVERIFY stops the test.
        const qsizetype cut = whole.indexOf("\nROW\t") + 1;
        QVERIFY(cut > 0);
        QFile f(file("cut.dmp"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Keeps everything up to and including that first row line, so the file ends inside a
        // table's rows. For example, if "\nROW\t" starts at 500, cut is 501 and the copy ends at
        // the newline that closes that line.
        f.write(whole.left(whole.indexOf('\n', cut) + 1));
        f.close();
        // SHOW=Y keeps the import from creating anything, so only reading the file can fail, and
        // it must fail with exit 1 and IMP-00009.
        const Run r =
            imp({system(), "file=" + file("cut.dmp"), "fromuser=hr", "touser=copy3", "show=y"});
        QVERIFY2(r.code == 1 && r.out.contains("IMP-00009: abnormal end of export file"), show(r));
    }
};

// Builds main() for the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestToolsExpImp)
#include "tst_tools_expimp.moc"
