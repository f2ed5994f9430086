// The command-line SQL runner, run as a separate program against databases in a temporary folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Outcome of one run of the SQL tool: the exit code, -1 when it did not start or did not exit
// normally, with standard output and standard error kept apart so tests can tell which stream a
// message went to.
struct Run {
    int code = -1;
    QString out;
    QString err;
};

} // namespace

// All databases, scripts and per-user files live under tmp_, which lasts for the whole test case.
// initTestCase fills main.odb with two EMP rows that many later tests read. The script tests build
// their own databases (shop, app, library, install, bysys) so they do not disturb those rows.
class TestOrvistorSql : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    QString dbPath_; // a database made once by initTestCase
    // The SYSTEM logon for main.odb, with its password inline, as the tool takes it:
    // "system/Secret_1@embedded:<path>".
    QString logon_;

    // HOME and the XDG data and config folders are pointed into tmp_, so anything the tool keeps
    // per user (such as demoDatabase's file) stays inside the temporary folder. ORV_PASSWORD is
    // removed unless extraEnv sets it. Each extra entry is split at its first '='.
    Run run(const QStringList& args, const QString& input = QString(),
            const QStringList& extraEnv = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), tmp_.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), tmp_.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), tmp_.filePath(QStringLiteral("config")));
        env.remove(QStringLiteral("ORV_PASSWORD"));
        for (const QString& kv : extraEnv)
            env.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(tmp_.path());
        p.start(QStringLiteral(ORVISTOR_SQL), args);
        if (!p.waitForStarted()) return {};
        // The whole input is written before standard input is closed, so prompts and ACCEPT read
        // these lines first and then see end of input.
        p.write(input.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(120000);
        Run r;
        r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = QString::fromUtf8(p.readAllStandardOutput());
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }

    // Creates any missing parent folders, so a name such as "scripts/sub/part.sql" works. It
    // returns an empty path when the file cannot be opened. The file is flushed and closed when f
    // is destroyed on return.
    QString writeFile(const QString& name, const QString& text) {
        const QString path = tmp_.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(text.toUtf8());
        return path;
    }

    static QString show(const Run& r) {
        return QStringLiteral("exit %1\n--- out\n%2--- err\n%3").arg(r.code).arg(r.out, r.err);
    }

private slots:
    // Row 2 has a comma and double quotes in its name, a null date and a negative pay, which gives
    // the CSV and width tests their edge cases. The explicit commit makes both rows visible to
    // every later run.
    void initTestCase() {
        QVERIFY(tmp_.isValid());
        dbPath_ = tmp_.filePath(QStringLiteral("main.odb"));
        logon_ = QStringLiteral("system/Secret_1@embedded:") + dbPath_;
        const Run r = run({QStringLiteral("--create"), logon_},
                          QStringLiteral("create table emp (id number(6), name varchar2(30), "
                                         "hired date, pay number(8,2));\n"
                                         "insert into emp values (1, 'Ann', to_date('2024-03-05 "
                                         "07:08:09', 'YYYY-MM-DD HH24:MI:SS'), 1500.5);\n"
                                         "insert into emp values (2, 'Bo, \"the\" best', null, "
                                         "-0.25);\n"
                                         "commit;\n"));
        QVERIFY2(r.code == 0, qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("Table created.")), qPrintable(show(r)));
        // Each insert reports its own feedback line, so exactly two appear.
        QCOMPARE(r.out.count(QLatin1String("1 row created.")), 2);
        QVERIFY(r.out.contains(QLatin1String("Commit complete.")));
        QVERIFY(QFileInfo::exists(dbPath_));
    }

    // The second query matches no row, and the tool must print "no rows selected" instead of a
    // heading.
    void plainQuery() {
        const QString script = QStringLiteral("select id, name, pay from emp order by id;\n"
                                              "select name from emp where id = 99;\n");
        const Run r = run({logon_}, script);
        QVERIFY2(r.code == 0, qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("ID NAME")), qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("-- ")), qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String(" 1 Ann")), qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("1500.5")), qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("-0.25")), qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("2 rows selected.")), qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("no rows selected")), qPrintable(show(r)));
        // Numbers right-aligned under a header that is as wide as the widest value.
        const QStringList lines = r.out.split(u'\n');
        // The first output line that starts with "ID" and NAME is taken as the heading.
        const int header = int(lines.indexOf(QRegularExpression(QStringLiteral("^ID +NAME.*"))));
        QVERIFY2(header >= 0, qPrintable(show(r)));
        // A column is as wide as the wider of its heading and its widest value, not its declared
        // size. NAME is 14 because "Bo, \"the\" best" has 14 characters, though it is
        // VARCHAR2(30). PAY is 6 for "1500.5". ID stays 2 for its heading, since the values are
        // one digit.
        QCOMPARE(lines[header + 1],
                 QStringLiteral("-- ") + QString(14, u'-') + u' ' + QString(6, u'-'));
        QCOMPARE(lines[header], QStringLiteral("ID NAME              PAY"));
        // The number 1 is right-aligned in the two-character ID column, and "1500.5" fills the
        // whole PAY column.
        QCOMPARE(lines[header + 2], QStringLiteral(" 1 Ann            1500.5"));
    }

    // CSV output uses CRLF line ends and a heading of column names. Dates come out as "YYYY-MM-DD
    // HH24:MI:SS" and null as an empty field. A field with a comma or a quote is quoted, with each
    // inner quote doubled. The feedback line goes to standard error, so standard output holds only
    // the CSV.
    void csvQuery() {
        const Run r = run({QStringLiteral("--csv"), logon_},
                          QStringLiteral("select id, name, hired, pay from emp order by id;"));
        QVERIFY2(r.code == 0, qPrintable(show(r)));
        QCOMPARE(r.out, QStringLiteral("ID,NAME,HIRED,PAY\r\n"
                                       "1,Ann,2024-03-05 07:08:09,1500.5\r\n"
                                       "2,\"Bo, \"\"the\"\" best\",,-0.25\r\n"));
        QVERIFY2(r.err.contains(QLatin1String("2 rows selected.")), qPrintable(show(r)));
    }

    void errorsAndExitCodes() {
        const QString script = QStringLiteral("select 1 from dual;\n"
                                              "select *\n  from no_such_table;\n"
                                              "prompt after the error\n");
        Run r = run({logon_}, script);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.out.contains(QLatin1String("ERROR at line 2:\nORA-00942: table or view does "
                                              "not exist")),
                 qPrintable(show(r)));
        // The caret sits under the first character of the unknown name: "  from " is 7 characters
        // wide, so there are 7 spaces before the '*'.
        QVERIFY2(r.out.contains(QLatin1String("  from no_such_table\n       *\n")),
                 qPrintable(show(r)));
        QVERIFY(r.out.contains(QLatin1String("after the error")));

        // --stop-on-error ends the run at the first error, so the later PROMPT never prints.
        r = run({QStringLiteral("--stop-on-error"), logon_}, script);
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.contains(QLatin1String("ORA-00942")));
        QVERIFY2(!r.out.contains(QLatin1String("after the error")), qPrintable(show(r)));

        r = run({logon_}, QStringLiteral("whenever sqlerror exit 7\nselect * from nothing_here;\n"
                                         "prompt not reached\n"));
        QCOMPARE(r.code, 7);
        QVERIFY(!r.out.contains(QLatin1String("not reached")));

        // SQL.SQLCODE exits with 942, which the process exit status cuts to 8 bits: 942 % 256 =
        // 174.
        r = run({logon_}, QStringLiteral("whenever sqlerror exit sql.sqlcode rollback\n"
                                         "select * from nothing_here;\n"));
        QCOMPARE(r.code, 942 % 256);

        // An unknown command gets SP2-0734 on standard error, the rest of the script still runs,
        // and the exit code becomes 1.
        r = run({logon_}, QStringLiteral("frobnicate the database;\nprompt still here\n"));
        QCOMPARE(r.code, 1);
        QVERIFY2(
            r.err.contains(QLatin1String("SP2-0734: unknown command beginning \"frobnicate...\" "
                                         "- rest of line ignored.")),
            qPrintable(show(r)));
        QVERIFY(r.out.contains(QLatin1String("still here")));
    }

    // Error echoes, VERIFY lines and unknown-command notes show no password, also where
    // IDENTIFIED is on an earlier line than the error or a comment stands between the words.
    void echoesMaskPasswords() {
        // Five routes by which a password could be echoed: a comment between IDENTIFIED and BY, BY
        // on the next line, a string literal inside PL/SQL, a VERIFY line after substitution, and
        // an unknown command that looks like user/password@db.
        const QString script = QStringLiteral(
            "create user echo_u identified /* new */ by Echo_Pw_1 default tablespace nosuch;\n"
            "create user echo_u identified\nby Echo_Pw_2 default tablespace nosuch;\n"
            "begin execute immediate 'alter user nobody identified by ' || 'Echo_Pw_3'; end;\n"
            "/\n"
            "set verify on\n"
            "define p = Echo_Pw_4\n"
            "alter user nobody identified by &p;\n"
            "scott/Echo_Pw_5@db\n");
        const Run r = run({logon_}, script);
        QCOMPARE(r.code, 1);
        // No fragment of any of the five passwords may appear on either stream.
        QVERIFY2(!(r.out + r.err).contains(QLatin1String("Echo_Pw")), qPrintable(show(r)));
        // The caret stays under the failing word of the masked line.
        QVERIFY2(r.out.contains(QLatin1String(
                     "create user echo_u identified /* new */ by ***** default tablespace nosuch\n"
                     "                                                                    *\n"
                     "ERROR at line 1:\nORA-00959")),
                 qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("by ***** default tablespace nosuch\n"
                                              "                            *\n"
                                              "ERROR at line 2:\nORA-00959")),
                 qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("|| '*****'; end;")), qPrintable(show(r)));
        // With VERIFY on, the "new" line shows the masked value that &p stood for.
        QVERIFY2(r.out.contains(QLatin1String("alter user nobody identified by *****\n")),
                 qPrintable(show(r)));
        // The unknown-command note quotes the start of the line, and the password after '/' is
        // masked there too.
        QVERIFY2(r.err.contains(QLatin1String("unknown command beginning \"scott/****...\"")),
                 qPrintable(show(r)));
    }

    // Each of these command lines must exit 2 with the usage text on standard error: no arguments,
    // an unknown option, a logon with no password and none in the environment, an unknown role
    // after "as", and two script files.
    void usageErrors() {
        for (const QStringList& args :
             {QStringList{}, QStringList{QStringLiteral("--bogus"), logon_},
              QStringList{QStringLiteral("system@embedded:x")},
              QStringList{logon_, QStringLiteral("as"), QStringLiteral("sysadmin")},
              QStringList{logon_, QStringLiteral("a.sql"), QStringLiteral("b.sql")}}) {
            const Run r = run(args);
            QVERIFY2(r.code == 2, qPrintable(args.join(u' ') + u'\n' + show(r)));
            QVERIFY(r.err.contains(QLatin1String("Usage:")));
        }
    }

    void createAsSysdba() {
        const QString path = tmp_.filePath(QStringLiteral("bysys.odb"));
        // "as sysdba" is passed here as one argument. passwordFromEnvironmentAndSysdba passes "as"
        // and "sysdba" separately, and both forms are expected to work.
        Run r = run({QStringLiteral("--create"), QStringLiteral("sys/Sys_pw1@embedded:") + path,
                     QStringLiteral("as sysdba")},
                    QStringLiteral("select user from dual;\n"));
        QVERIFY2(r.code == 0, qPrintable(show(r)));
        QVERIFY(r.out.contains(QLatin1String("\nSYS\n")));
        // SYSTEM got the same password; a user other than SYS or SYSTEM cannot create one.
        r = run({QStringLiteral("system/Sys_pw1@embedded:") + path},
                QStringLiteral("select 1 from dual;"));
        QVERIFY2(r.code == 0, qPrintable(show(r)));
        const QString other = tmp_.filePath(QStringLiteral("byscott.odb"));
        // Creating a database as a user other than SYS or SYSTEM must fail with exit 2 and an ORA-
        // error, and it must leave no file behind.
        r = run({QStringLiteral("--create"), QStringLiteral("scott/tiger@embedded:") + other},
                QStringLiteral("select 1 from dual;"));
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains(QLatin1String("ORA-")));
        QVERIFY(!QFileInfo::exists(other));
    }

    // Without --create, a path that does not exist is a connect error (exit 2, ORA-12154), not a
    // new database.
    void missingDatabaseNeedsCreate() {
        const QString path = tmp_.filePath(QStringLiteral("absent.odb"));
        const Run r =
            run({QStringLiteral("sys/pw@embedded:") + path}, QStringLiteral("select 1 from dual;"));
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QLatin1String("ORA-12154")), qPrintable(show(r)));
        QVERIFY(!QFileInfo::exists(path));
    }

    // A failed logon exits 2 and must not repeat the wrong password on either stream.
    void wrongPassword() {
        const Run r = run({QStringLiteral("system/Wrong_pw9@embedded:") + dbPath_},
                          QStringLiteral("select 1 from dual;"));
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QLatin1String("ORA-01017")), qPrintable(show(r)));
        QVERIFY(!r.err.contains(QLatin1String("Wrong_pw9")));
        QVERIFY(!r.out.contains(QLatin1String("Wrong_pw9")));
    }

    // The logon holds no password: it comes from ORV_PASSWORD. Connecting as SYSTEM with "as
    // sysdba" makes the session user SYS.
    void passwordFromEnvironmentAndSysdba() {
        const Run r = run({QStringLiteral("system@embedded:") + dbPath_, QStringLiteral("as"),
                           QStringLiteral("sysdba")},
                          QStringLiteral("select user from dual;"),
                          {QStringLiteral("ORV_PASSWORD=Secret_1")});
        QVERIFY2(r.code == 0, qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("\nSYS\n")), qPrintable(show(r)));
    }

    // part.sql sits in a subfolder of the calling script. "@@sub/part one" must find it next to
    // main.sql and pass "one" as &1. In "&id.!" the period ends the variable name and is dropped,
    // giving "id is 2!". SET DEFINE OFF leaves "a&b" alone, and EXIT stops before the last PROMPT.
    void scriptFileDirectivesAndIncludes() {
        writeFile(QStringLiteral("scripts/sub/part.sql"),
                  QStringLiteral("prompt in part &1\nselect name from emp where id = &id;\n"));
        const QString main = writeFile(
            QStringLiteral("scripts/main.sql"),
            QStringLiteral("REM a remark\nset echo on\nset pagesize 100\ncolumn name format a10\n"
                           "define id = 2\nprompt id is &id.!\n@@sub/part one\n"
                           "set define off\nselect 'a&b' x from dual;\nexit\n"
                           "prompt never printed\n"));
        const Run r = run({logon_, main});
        QVERIFY2(r.code == 0, qPrintable(show(r)));
        QVERIFY(r.out.contains(QLatin1String("id is 2!\n")));
        QVERIFY(r.out.contains(QLatin1String("in part one\n")));
        QVERIFY(r.out.contains(QLatin1String("Bo, \"the\" best")));
        QVERIFY(r.out.contains(QLatin1String("a&b")));
        QVERIFY(!r.out.contains(QLatin1String("never printed")));
        QVERIFY2(r.err.isEmpty(), qPrintable(show(r)));
    }

    // Each kind of statement gets its own feedback. The UPDATE matches both EMP rows and the
    // DELETE matches none of T2's.
    void ddlAndDmlOutcomes() {
        const Run r = run({logon_}, QStringLiteral("create table t2 (a number);\n"
                                                   "update emp set pay = pay where id > 0;\n"
                                                   "delete from t2;\n"
                                                   "drop table t2;\nrollback;\n"));
        QVERIFY2(r.code == 0, qPrintable(show(r)));
        for (const char* line : {"Table created.", "2 rows updated.", "0 rows deleted.",
                                 "Table dropped.", "Rollback complete."})
            QVERIFY2(r.out.contains(QLatin1String(line)), qPrintable(show(r)));
    }

    void transactionAtTheEnd() {
        run({logon_}, QStringLiteral("create table ta (n number);\n"));
        // The end of a run commits; EXIT ROLLBACK and a failing WHENEVER ... ROLLBACK do not.
        run({logon_}, QStringLiteral("insert into ta values (1);\n"));
        run({logon_}, QStringLiteral("insert into ta values (2);\nexit rollback\n"));
        run({logon_}, QStringLiteral("whenever sqlerror exit failure rollback\n"
                                     "insert into ta values (3);\nselect * from nowhere;\n"));
        // A plain EXIT commits like the end of input. Only values 1 and 4 survive: 2 was undone by
        // EXIT ROLLBACK, and 3 by the WHENEVER SQLERROR rollback.
        run({logon_}, QStringLiteral("insert into ta values (4);\nexit\n"));
        const Run r = run({QStringLiteral("--csv"), logon_},
                          QStringLiteral("select n from ta order by n;\ndrop table ta;\n"));
        QCOMPARE(r.out, QStringLiteral("N\r\n1\r\n4\r\n"));
    }

    // With HEADING and FEEDBACK off, only the values print. PAGESIZE 0 then hides the heading even
    // with HEADING on, yet the ID column still takes the heading's width, hence " 1". FEEDBACK ON
    // brings back "1 row selected.".
    void settingsForRawOutput() {
        const Run r = run({logon_}, QStringLiteral("set heading off feedback off\n"
                                                   "select name from emp order by id;\n"
                                                   "set pagesize 0 heading on feedback on\n"
                                                   "select id from emp where id = 1;\n"));
        QVERIFY2(r.code == 0, qPrintable(show(r)));
        QCOMPARE(r.out, QStringLiteral("Ann\nBo, \"the\" best\n 1\n\n1 row selected.\n\n"));

        const Run csv = run({QStringLiteral("--csv"), logon_},
                            QStringLiteral("set heading off\nselect id from emp order by id;\n"));
        QCOMPARE(csv.out, QStringLiteral("1\r\n2\r\n"));
    }

    void autocommit() {
        run({logon_}, QStringLiteral("create table ac (n number);\n"));
        // Killed before the end, the run would lose nothing that was committed as it went; here
        // the proof is another session seeing the row while the first holds no transaction.
        const Run r = run({logon_}, QStringLiteral("set autocommit on\ninsert into ac values (1);\n"
                                                   "exit rollback\n"));
        // With AUTOCOMMIT on, each insert is followed at once by "Commit complete.", so the later
        // EXIT ROLLBACK finds nothing to undo and the check sees the row.
        QVERIFY2(r.out.contains(QLatin1String("1 row created.\n\nCommit complete.")),
                 qPrintable(show(r)));
        const Run check = run({QStringLiteral("--csv"), logon_},
                              QStringLiteral("select count(*) n from ac;\ndrop table ac;\n"));
        QCOMPARE(check.out, QStringLiteral("N\r\n1\r\n"));
    }

    // DESCRIBE of a missing object gives ORA-04043 and makes the run exit 1, while the first DESC
    // still prints. Nullable columns leave the "Null?" column blank.
    void describeTable() {
        const Run r = run({logon_}, QStringLiteral("desc emp\ndescribe system.no_such\n"));
        QCOMPARE(r.code, 1);
        QVERIFY2(r.out.contains(QLatin1String(" Name  Null?    Type\n")), qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String(" NAME           VARCHAR2(30)\n")),
                 qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String(" PAY            NUMBER(8,2)\n")),
                 qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("ORA-04043: object system.no_such does not exist")),
                 qPrintable(show(r)));
        // an INTEGER column reads as NUMBER(38), a plain NUMBER without a size
        const Run k = run({logon_}, QStringLiteral("create table dk (i integer, n number);\n"
                                                   "desc dk\ndrop table dk;\n"));
        QVERIFY2(k.out.contains(QRegularExpression(QStringLiteral("\n I +NUMBER\\(38\\)\n"))),
                 qPrintable(show(k)));
        QVERIFY2(k.out.contains(QRegularExpression(QStringLiteral("\n N +NUMBER\n"))),
                 qPrintable(show(k)));
    }

    // A block ended by "/" and an EXEC each report completion once, so the message appears exactly
    // twice.
    void plsqlBlock() {
        const Run r = run({logon_}, QStringLiteral("begin\n  null;\nend;\n/\nexec null\n"));
        QVERIFY2(r.code == 0, qPrintable(show(r)));
        QCOMPARE(r.out.count(QLatin1String("PL/SQL procedure successfully completed.")), 2);
    }

    // A schema script as shops write them: directives, substitution, stored code, blocks, "/".
    void schemaCreationScript() {
        const QString logon =
            QStringLiteral("system/Secret_1@embedded:") + tmp_.filePath(QStringLiteral("shop.odb"));
        // The script path is built from the ORV_TOOLS_SCRIPTS folder that the build provides.
        const QString script = QStringLiteral(ORV_TOOLS_SCRIPTS "/shop_schema.sql");
        Run r = run({QStringLiteral("--create"), logon, script});
        // A clean run must show no ORA error echo, no SP2- message and nothing at all on standard
        // error.
        QVERIFY2(r.code == 0, qPrintable(show(r)));
        QVERIFY2(!r.out.contains(QLatin1String("ERROR")) && !r.out.contains(QLatin1String("SP2-")),
                 qPrintable(show(r)));
        QVERIFY2(r.err.isEmpty(), qPrintable(show(r)));
        QVERIFY(r.out.contains(QLatin1String("Loaded order 1\n")));
        QVERIFY2(r.out.contains(QLatin1String("       1 Customer 1 2005-02-01          20\n"
                                              "       2 Customer 2 2005-03-01      199.98\n")),
                 qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("-------\n     19\n")), qPrintable(show(r)));

        // what the script made, read back
        r = run({QStringLiteral("--csv"), logon},
                QStringLiteral("select comments from user_tab_comments where table_name = "
                               "'SHOP_CUSTOMERS';\n"
                               "select country_code || '|' || credit_limit || '|' || "
                               "to_char(created_on, 'YYYY-MM-DD HH24:MI') from shop_customers "
                               "order by customer_id;\n"
                               "select shop_customer_seq.currval from dual;\n"));
        QVERIFY2(r.out.contains(QLatin1String("People and companies that place orders")),
                 qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("US|1000|2005-01-15 09:30\r\n"
                                              "US|1000|2005-02-15 09:30\r\n"
                                              "US|1000|2005-03-15 09:30\r\n")),
                 qPrintable(show(r)));
        // CURRVAL belongs to the session that took NEXTVAL
        QVERIFY2(r.err.contains(QLatin1String("ORA-08002")), qPrintable(show(r)));

        // run again: the first CREATE fails and WHENEVER SQLERROR ends the run with the code
        r = run({logon, script});
        // ORA-00955 ends the run with 955 cut to its low 8 bits: 955 & 0xFF = 187.
        QCOMPARE(r.code, 955 & 0xFF);
        QVERIFY(r.out.contains(QLatin1String("ORA-00955")));
        QVERIFY(!r.out.contains(QLatin1String("Creating tables")));
    }

    // A second schema script: q-quoted strings holding ";" and "/", views with a check option
    // and read only, a MERGE, an error the script chose to pass over.
    // An application schema with packages, procedures and triggers runs as written, and what
    // the triggers did is in the tables afterwards.
    void applicationSchemaScript() {
        const QString logon =
            QStringLiteral("system/Secret_1@embedded:") + tmp_.filePath(QStringLiteral("app.odb"));
        Run r = run({QStringLiteral("--create"), logon,
                     QStringLiteral(ORV_TOOLS_SCRIPTS "/hr_app_schema.sql")});
        // This script must run through with exit 0, nothing on standard error and neither an error
        // nor a compilation warning in the output.
        QVERIFY2(r.code == 0 && r.err.isEmpty(), qPrintable(show(r)));
        QVERIFY2(!r.out.contains(QLatin1String("ERROR")) && !r.out.contains(QLatin1String("Warning")),
                 qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("Last hired 102\n")), qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("Refused: ORA-20100: Raise of 50% is too much\n")),
                 qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("Research pays 4300\n")), qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("Changes noted 2\n")), qPrintable(show(r)));

        // Reads back what the script and its triggers left: UPDATED_BY is set to SYSTEM, the
        // salary history keeps old and new pay, and the audit rows come in insert, update, delete
        // order.
        r = run({QStringLiteral("--csv"), logon},
                QStringLiteral(
                    "select emp_id || '|' || full_name || '|' || dept_id || '|' || salary || '|' "
                    "|| updated_by from app_emps order by emp_id;\n"
                    "select dept_id || '|' || dept_name from app_depts order by dept_id;\n"
                    "select emp_id || '|' || old_salary || '|' || new_salary from "
                    "app_salary_history order by emp_id;\n"
                    "select action || ':' || row_key from app_audit order by audit_id;\n"
                    "select count(*) from user_errors;\n"));
        QVERIFY2(r.out.contains(QLatin1String("100|Ada Lovelace|10|3300|SYSTEM\r\n"
                                              "102|Grace Hopper|20|3000|SYSTEM\r\n")),
                 qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("10|Research\r\n20|Sales\r\n")), qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("100|3000|3300\r\n102|2500|3000\r\n")),
                 qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("INSERT:100\r\nINSERT:101\r\nINSERT:102\r\n"
                                              "UPDATE:100\r\nUPDATE:102\r\nDELETE:101\r\n")),
                 qPrintable(show(r)));
    }

    void librarySchemaScript() {
        const QString logon = QStringLiteral("system/Secret_1@embedded:") +
                              tmp_.filePath(QStringLiteral("library.odb"));
        const QString script = QStringLiteral(ORV_TOOLS_SCRIPTS "/library_schema.sql");
        Run r = run({QStringLiteral("--create"), logon, script});
        // one statement failed on purpose, so the run ends with 1 (see tools/README.md)
        QVERIFY2(r.code == 1, qPrintable(show(r)));
        QVERIFY2(!r.out.contains(QLatin1String("SP2-")) && r.err.isEmpty(), qPrintable(show(r)));
        // the one error is the one the script expects, and it went on after it
        QCOMPARE(r.out.count(QLatin1String("ORA-")), 1);
        QVERIFY2(r.out.contains(
                     QLatin1String("ORA-01402: view WITH CHECK OPTION where-clause violation")),
                 qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("Members up to 102\n")), qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("Notices loaded; it's done\n")), qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("2 rows merged.")), qPrintable(show(r)));
        // A column of full names padded to its width, followed by a count, as the script's own
        // report prints it.
        QVERIFY2(r.out.contains(QLatin1String("Alan Turing          2\n")), qPrintable(show(r)));

        r = run({QStringLiteral("--csv"), logon},
                QStringLiteral(
                    // the member with the most loans: a top-n over a sorted inline view
                    "select full_name, n from (select m.full_name, count(*) n from lib_loans l, "
                    "lib_members m where l.member_id = m.member_id group by m.full_name "
                    "order by n desc, m.full_name) where rownum <= 1;\n"
                    "select member_id, full_name from lib_active_members order by member_id;\n"
                    "select title, copies from lib_books where isbn in ('9780441013593', "
                    "'9780156027328') order by title;\n"
                    "select body from lib_notices where notice_id < 3 order by notice_id;\n"
                    "select instr(body, chr(10)), substr(body, -11) from lib_notices "
                    "where notice_id = 3;\n"
                    "select loan_id, title, to_char(due_on, 'YYYY-MM-DD') from (select * from "
                    "lib_open_loans order by due_on) where rownum <= 2;\n"
                    "select constraint_type from user_constraints where table_name = "
                    "'LIB_ACTIVE_MEMBERS';\n"
                    "delete from lib_open_loans;\n"));
        // Only one row survives ROWNUM <= 1 over the ordered inline view. The ties are broken by
        // name.
        QVERIFY2(r.out.contains(QLatin1String("FULL_NAME,N\r\nAda Byron,3\r\n")),
                 qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("100,Ada Byron\r\n101,Alan Turing\r\n"
                                              "103,Edsger Dijkstra\r\n")),
                 qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("Dune,5\r\nLife of Pi,1\r\n")), qPrintable(show(r)));
        // Notices that hold ';' and '/' must come back whole, so the script's quoting kept them
        // inside the strings.
        QVERIFY2(r.out.contains(QLatin1String("Closed on 25/12; open again on 27/12\r\n"
                                              "Rule: one;two;three / four\r\n")),
                 qPrintable(show(r)));
        // The newline in notice 3 is at position 37, and its last 11 characters are "fines apply".
        QVERIFY2(r.out.contains(QLatin1String("37,fines apply\r\n")), qPrintable(show(r)));
        QVERIFY2(r.out.contains(QLatin1String("2,A Wizard of Earthsea,2006-04-24\r\n"
                                              "3,Pride and Prejudice,2006-04-26\r\n")),
                 qPrintable(show(r)));
        // The view's only constraint is expected to be of type V.
        QVERIFY2(r.out.contains(QLatin1String("CONSTRAINT_TYPE\r\nV\r\n")), qPrintable(show(r)));
        // a read-only view refuses DML with the code 10g gives
        QVERIFY2(r.err.contains(QLatin1String("ORA-01752")), qPrintable(show(r)));
    }

    // DEFINE, &name, &&name, ACCEPT and SET VERIFY, with values read from standard input.
    void substitutionVariables() {
        // The ACCEPT prompts print without a newline and HIDE does not echo the answer, so "Name?
        // Pay? " appears as one run of text.
        const QString script =
            writeFile(QStringLiteral("subst.sql"),
                      QStringLiteral("accept who char prompt 'Name? ' hide\n"
                                     "accept pay number default 7 prompt 'Pay? '\n"
                                     "select '&who' a, &pay + 1 b from dual;\n"
                                     "select &&id c from dual;\n"
                                     "select &id + &&id d from dual;\n"
                                     "select '&once' e from dual;\n"
                                     "set verify off\n"
                                     "select '&once' f from dual;\n"
                                     "set define ^\n"
                                     "select '^who&' g from dual;\n"
                                     "set define '~'\n"
                                     "select '~who^' h from dual;\n"
                                     "set define on\n"
                                     "select '&who.~' i from dual;\n"));
        // Name, Pay (empty: default), id (asked once), once (asked twice)
        const Run r = run({logon_, script}, QStringLiteral("Zed\n\n5\nx1\nx2\n"));
        QVERIFY2(r.code == 0, qPrintable(show(r)));
        QVERIFY(r.out.contains(QLatin1String("Name? Pay? ")));
        // "&pay + 1" is 7 + 1 = 8, shown next to the hidden name.
        QVERIFY2(r.out.contains(QLatin1String("\nZed 8\n")), qPrintable(show(r)));
        QCOMPARE(r.out.count(QLatin1String("Enter value for id: ")), 1);
        QVERIFY2(r.out.contains(QLatin1String("old   1: select &&id c from dual\n"
                                              "new   1: select 5 c from dual\n")),
                 qPrintable(show(r)));
        // "&id + &&id" reuses the kept 5: 5 + 5 = 10.
        QVERIFY2(r.out.contains(QLatin1String("\n10\n")), qPrintable(show(r)));
        QCOMPARE(r.out.count(QLatin1String("Enter value for once: ")), 2);
        QVERIFY(r.out.contains(QLatin1String("\nx1\n")));
        QVERIFY(r.out.contains(QLatin1String("\nx2\n")));
        // With VERIFY off, the old/new lines for the second "&once" are suppressed.
        QVERIFY2(!r.out.contains(QLatin1String("old   1: select '&once' f")), qPrintable(show(r)));
        // With "^" as the prefix, "^who&" substitutes who and leaves '&' as a plain character.
        QVERIFY2(r.out.contains(QLatin1String("\nZed&\n")), qPrintable(show(r)));
        // a quoted prefix; ON brings "&" back
        QVERIFY2(r.out.contains(QLatin1String("\nZed^\n")), qPrintable(show(r)));
        // After SET DEFINE ON, "&who.~" uses the period to end the name and keeps '~' as text.
        QVERIFY2(r.out.contains(QLatin1String("\nZed~\n")), qPrintable(show(r)));

        // without input an undefined variable is an error; ACCEPT falls back to its default
        const Run none = run({logon_, writeFile(QStringLiteral("subst2.sql"),
                                                QStringLiteral("accept v default 3\n"
                                                               "select &v + 1 x from dual;\n"
                                                               "select &nope from dual;\n"))});
        QCOMPARE(none.code, 1);
        QVERIFY2(none.out.contains(QLatin1String("\n4\n")), qPrintable(show(none)));
        QVERIFY2(none.out.contains(QLatin1String("SP2-0546")), qPrintable(show(none)));
    }

    // An install script in the SQL*Plus manner, answered on standard input: ACCEPT with a
    // default and HIDE, "-" continuation, a nested @@ call with arguments, NEW_VALUE with
    // NOPRINT, "." then "/", SQLBLANKLINES, an unknown command, TERMOUT, SPOOL, EXIT n.
    void installScript() {
        const QString logon = QStringLiteral("system/Secret_1@embedded:") +
                              tmp_.filePath(QStringLiteral("install.odb"));
        const QString script = QStringLiteral(ORV_TOOLS_SCRIPTS "/install/install.sql");
        // The answers are an empty line, which takes the prefix default "inv", then 10 for the
        // first item number, then the hidden password.
        const QString answers = QStringLiteral("\n10\nHidden_pw_9\n");
        Run r = run({QStringLiteral("--create"), logon, script}, answers);
        // The script's own EXIT with a number gives 3 here.
        QVERIFY2(r.code == 3, qPrintable(show(r)));
        for (const char* expected :
             {"Table prefix [inv]: First item number: Password: ",
              "Creating the tables of inv from number 10\n", "Filled 3 rows from 10\n",
              "Item label\n----------\nitem 10\nitem 11\nitem 12\n", "Last number is 12\n",
              "Update not run yet\n", "ITEM_COUNT\n----------\n         4\n",
              "DEFINE PREFIX          = \"inv\" (CHAR)\n",
              "DEFINE SECRET          = \"*****\" (CHAR)\n", "Not in the spool file\n"})
            QVERIFY2(r.out.contains(QLatin1String(expected)), qPrintable(expected + show(r)));
        // The password must not appear on screen, on standard error or in the spool file. Text
        // written while TERMOUT is off goes only to the spool.
        QVERIFY2(!r.out.contains(QLatin1String("TOP")) &&
                     !r.out.contains(QLatin1String("Only in the spool file")) &&
                     !(r.out + r.err).contains(QLatin1String("Hidden_pw_9")),
                 qPrintable(show(r)));
        QVERIFY2(r.err.contains(QLatin1String("SP2-0734: unknown command beginning \"frobnicate...\"")),
                 qPrintable(show(r)));

        // The spool file is written in tmp_, the tool's working directory, and it holds the
        // reverse split: the spool-only line, without the screen-only one.
        QFile spool(tmp_.filePath(QStringLiteral("install_log.lst")));
        QVERIFY(spool.open(QIODevice::ReadOnly));
        const QString spooled = QString::fromUtf8(spool.readAll());
        QVERIFY2(spooled.contains(QLatin1String("Creating the tables of inv from number 10\n")) &&
                     spooled.contains(QLatin1String("Only in the spool file\n")) &&
                     !spooled.contains(QLatin1String("Not in the spool file")) &&
                     !spooled.contains(QLatin1String("Hidden_pw_9")),
                 qPrintable(spooled));

        r = run({QStringLiteral("--csv"), logon},
                QStringLiteral("select item_no || ':' || label from inv_items order by item_no;\n"));
        QVERIFY2(r.out.endsWith(QLatin1String("10:item 10\r\n11:item 11\r\n12:ITEM 12\r\n"
                                              "99:after a blank line\r\n")),
                 qPrintable(show(r)));

        // again: the table exists, WHENEVER SQLERROR ends the run with the error's code
        r = run({logon, script}, answers);
        // The second run stops at the existing table with 955 & 0xFF = 187, before any rows are
        // filled.
        QCOMPARE(r.code, 955 & 0xFF);
        QVERIFY2(r.out.contains(QLatin1String("ORA-00955")) &&
                     !r.out.contains(QLatin1String("Filled")),
                 qPrintable(show(r)));
    }

    // Smaller SQL*Plus behaviours, each a script on standard input (or a file when it echoes).
    void sqlPlusCommands_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const QStringList none;
        // "/" runs the buffer again, so the whole result, heading included, prints a second time.
        QTest::newRow("slash runs the buffer again")
            << "select 'again' w from dual;\n/\n" << none << 0
            << QStringList{"again\n\n1 row selected.\n\nW\n-----\nagain\n"} << none;
        // "." ends the buffer without running it. RUN then lists it, marking the current line with
        // '*', and executes it.
        QTest::newRow("run lists then runs")
            << "select 'listed' w\n  from dual\n.\nrun\n" << none << 0
            << QStringList{"  1  select 'listed' w\n  2*   from dual\nW\n------\nlisted\n"} << none;
        QTest::newRow("nothing to run") << "/\n" << none << 0
                                        << QStringList{"SP2-0103: Nothing in SQL buffer to run."}
                                        << none;
        // Without --allow-host, HOST is refused with SP2-0738 and a hint naming that option. The
        // script goes on and the run exits 1.
        QTest::newRow("host refused by default")
            << "host echo from-the-shell\nprompt after\n" << none << 1
            << QStringList{"SP2-0738", "--allow-host", "after\n"}
            << QStringList{"from-the-shell\n"};
        QTest::newRow("host allowed") << "host echo from-the-shell\n"
                                      << QStringList{"--allow-host"} << 0
                                      << QStringList{"from-the-shell\n"} << QStringList{"SP2-"};
        // The missing @@ script triggers WHENEVER OSERROR, so the run exits 5 before the PROMPT.
        QTest::newRow("oserror exit") << "whenever oserror exit 5\n@@no_such_script\nprompt no\n"
                                      << none << 5
                                      << QStringList{"SP2-0310: unable to open file"}
                                      << QStringList{"no\n"};
        // WHENEVER SQLERROR CONTINUE keeps the error from ending the run, and "exit rc" takes its
        // code from the defined variable, 4.
        QTest::newRow("sqlerror continue, exit with a variable")
            << "whenever sqlerror continue\nselect * from nothing_here;\ndefine rc = 4\n"
               "exit rc\n"
            << none << 4 << QStringList{"ORA-00942"} << none;
        // An unknown SET option gives SP2-0158 and exit 1, but the known options after it still
        // apply. FEEDBACK 2 hides the count for a one-row result, and LONG 3 cuts the CLOB to
        // "abc".
        QTest::newRow("unknown set option")
            << "set frobnication on\nset feedback 2 linesize 120 trimspool on tab off long 3\n"
               "select 'one' w from dual;\ncreate table lt (c clob);\n"
               "insert into lt values ('abcdef');\nselect c from lt;\ndrop table lt;\n"
            << none << 1 << QStringList{"SP2-0158: unknown SET option \"frobnication\"", "\nabc\n"}
            << QStringList{"1 row selected", "abcdef"};
        // DBMS_OUTPUT text prints before the completion message, and TIMING adds an elapsed line
        // after it.
        QTest::newRow("serveroutput and timing")
            << "set serveroutput on size unlimited\nset timing on\n"
               "exec dbms_output.put_line('from the block')\n"
            << none << 0
            << QStringList{"from the block\nPL/SQL procedure successfully completed.\n\nElapsed: 00:00:"}
            << none;
        // CONNECT without "@database" stays on the current database. After the failed CONNECT the
        // session is gone, so the next SELECT gets SP2-0640, and neither password is echoed.
        QTest::newRow("connect without a database")
            << "create user conn_u identified by Conn_pw_1;\ngrant create session to conn_u;\n"
               "connect conn_u/Conn_pw_1\nselect user from dual;\nconnect conn_u/Wrong_pw\n"
               "select 1 from dual;\n"
            << none << 1
            << QStringList{"Connected.", "\nCONN_U\n", "ORA-01017", "SP2-0640: Not connected"}
            << QStringList{"Wrong_pw", "Conn_pw_1"};
        // Substitution happens before the @@ call: "&part." becomes sub_arg, and the predefined
        // &_user passes SYSTEM as &1.
        QTest::newRow("substitution in @ arguments")
            << "define part = sub_arg\n@@&part. &_user\n" << none << 0
            << QStringList{"argument SYSTEM\n"} << none;
        // The heading is padded to A12, and null prints as "(none)". With ESCAPE set to '\', "\&"
        // is a literal '&'. "column v" on its own lists the column's settings.
        QTest::newRow("column options, null text, escape")
            << "column v heading 'The value' format a12 null '(none)'\nset escape \\\n"
               "select null v, 'a\\&b' w from dual;\ncolumn v\nclear columns\n"
               "select null v from dual;\n"
            << none << 0
            << QStringList{"The value    W\n------------ ---\n(none)       a&b\n", "COLUMN V ON\n"}
            << none;
    }
    void sqlPlusCommands() {
        QFETCH(QString, script);
        QFETCH(QStringList, options);
        QFETCH(int, code);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        // Written before every row, since "substitution in @ arguments" calls it through @@
        // relative to tmp_, the tool's working directory.
        writeFile(QStringLiteral("sub_arg.sql"), QStringLiteral("prompt argument &1\n"));
        // Options go before the logon on the command line.
        const Run r = run(options + QStringList{logon_}, script);
        QVERIFY2(r.code == code, qPrintable(show(r)));
        for (const QString& p : present)
            QVERIFY2((r.out + r.err).contains(p), qPrintable(p + u'\n' + show(r)));
        for (const QString& a : absent)
            QVERIFY2(!(r.out + r.err).contains(a), qPrintable(a + u'\n' + show(r)));
    }

    // SET ECHO shows the lines of a script file as SQL*Plus does, its commands unsubstituted.
    void echoFromFile() {
        // The script comes from a file because echo shows lines only as they are read from a
        // script file.
        const QString script = writeFile(
            QStringLiteral("echo.sql"),
            QStringLiteral("set echo on\ndefine t = dual\nselect 'e' x\n  from &t;\n"
                           "prompt done -\nnow\n"));
        const Run r = run({logon_, script});
        QVERIFY2(r.code == 0, qPrintable(show(r)));
        // Echo shows each line after "SQL> " as written, with "&t" unsubstituted and continuation
        // lines numbered "  2". The VERIFY old/new lines then show the substitution.
        QVERIFY2(r.out.contains(QLatin1String("SQL> define t = dual\nSQL> select 'e' x\n"
                                              "  2    from &t;\nold   2:   from &t\n"
                                              "new   2:   from dual\n")),
                 qPrintable(show(r)));
        // A PROMPT ending in "-" continues on the next line, which is echoed after "> ", and the
        // joined text prints as "done now".
        QVERIFY2(r.out.contains(QLatin1String("SQL> prompt done -\n> now\ndone now\n")),
                 qPrintable(show(r)));
    }

    // "embedded:demo" is a name with no path, and it resolves to a databases folder under
    // XDG_DATA_HOME, which run() points into tmp_.
    void demoDatabase() {
        const Run r =
            run({QStringLiteral("--create"), QStringLiteral("system/Demo_pw1@embedded:demo")},
                QStringLiteral("select count(*) from dba_users;\n"));
        QVERIFY2(r.code == 0, qPrintable(show(r)));
        QVERIFY(QFileInfo::exists(
            tmp_.filePath(QStringLiteral("data/Zelqor/Orvistor/databases/demo.odb"))));
        const QStringList lines = r.out.split(u'\n');
        // The count is the line just below the dashed underline of its heading. A fresh database
        // is expected to have more than two users.
        const int dash = int(lines.indexOf(QRegularExpression(QStringLiteral("^-+$"))));
        QVERIFY2(dash > 0 && dash + 1 < lines.size(), qPrintable(show(r)));
        QVERIFY2(lines[dash + 1].trimmed().toInt() > 2, qPrintable(show(r)));
    }
};

// Builds main() for the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestOrvistorSql)
#include "tst_orvistor_sql.moc"
