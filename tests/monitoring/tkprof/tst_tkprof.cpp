// The trace formatter: a small trace in the server's layout read into statements (aggregated
// cursors, recursive ones, plans, waits, two sessions in one file), the report's figures and
// sorting, and the program's parameters and exit codes.
#include "tkprof_report.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <sstream>

using namespace orv::tkprof;

namespace {

// Two sessions of one process; session 12 parses the same text on two cursors.
const char* const kTrace = R"(/tmp/udump/demo_ora_4242.trc
Oracle Database 10.2.0.1.0 - Embedded Edition
Unix process pid: 4242, image: orvistor@host

*** 2026-12-13 10:00:00.000
*** SESSION ID:(12.345) 2026-12-13 10:00:00.000
=====================
PARSING IN CURSOR #1 len=33 dep=0 uid=57 oct=3 lid=57 tim=1 hv=1 ad='1'
select * from emp where deptno=:d
END OF STMT
PARSE #1:c=1000,e=2000,p=0,cr=4,cu=0,mis=1,r=0,dep=0,og=1,tim=2
BINDS #1:
 Bind#0
  value=10
EXEC #1:c=0,e=300,p=1,cr=2,cu=0,mis=0,r=0,dep=0,og=1,tim=3
WAIT #1: nam='SQL*Net message to client' ela= 5 driver id=1650815232 #bytes=1 p3=0 obj#=-1 tim=4
FETCH #1:c=0,e=700,p=2,cr=10,cu=0,mis=0,r=3,dep=0,og=1,tim=5
WAIT #1: nam='SQL*Net message from client' ela= 1500000 driver id=1650815232 #bytes=1 p3=0 obj#=-1 tim=6
STAT #1 id=1 cnt=3 pid=0 pos=1 obj=0 op='TABLE ACCESS BY INDEX ROWID EMP (cr=12 pr=3 pw=0 time=900 us)'
STAT #1 id=2 cnt=3 pid=1 pos=1 obj=0 op='INDEX RANGE SCAN EMP_DEPT (cr=0 pr=0 pw=0 time=0 us)'
=====================
PARSING IN CURSOR #2 len=26 dep=1 uid=0 oct=3 lid=0 tim=7 hv=2 ad='2'
select obj# from obj$ x
END OF STMT
PARSE #2:c=0,e=50,p=0,cr=0,cu=0,mis=1,r=0,dep=1,og=1,tim=8
EXEC #2:c=0,e=60,p=0,cr=1,cu=0,mis=0,r=0,dep=1,og=1,tim=9
=====================
PARSING IN CURSOR #3 len=33 dep=0 uid=57 oct=3 lid=57 tim=10 hv=1 ad='1'
select * from emp where deptno=:d
END OF STMT
PARSE #3:c=0,e=100,p=0,cr=0,cu=0,mis=0,r=0,dep=0,og=1,tim=11
EXEC #3:c=0,e=400,p=0,cr=1,cu=0,mis=0,r=0,dep=0,og=1,tim=12
FETCH #3:c=2000,e=3000,p=0,cr=20,cu=0,mis=0,r=5,dep=0,og=1,tim=13
STAT #3 id=1 cnt=5 pid=0 pos=1 obj=0 op='TABLE ACCESS FULL EMP (cr=20 pr=0 pw=0 time=3000 us)'
XCTEND rlbk=0, rd_only=1

*** SESSION ID:(13.7) 2026-12-13 10:00:01.000
=====================
PARSING IN CURSOR #1 len=20 dep=0 uid=58 oct=6 lid=58 tim=14 hv=3 ad='3'
update t set a = a+1
END OF STMT
PARSE #1:c=0,e=10,p=0,cr=0,cu=0,mis=1,r=0,dep=0,og=1,tim=15
EXEC #1:c=5000,e=9000,p=4,cr=3,cu=7,mis=0,r=2,dep=0,og=1,tim=16
XCTEND rlbk=1, rd_only=0
)";

// With aggregate set, cursors with the same text become one statement; without it each parsed
// cursor stays separate.
Trace read(bool aggregate = true) {
    std::istringstream in(kTrace);
    return readTrace(in, aggregate);
}

} // namespace

class TstTkprof : public QObject {
    Q_OBJECT
private slots:
    // Worked figures for the emp query, from cursors #1 and #3. Parse count 2, with one miss from
    // mis=1. Execute elapsed 300+400 = 700. Fetch rows 3+5 = 8, query 10+20 = 30, disk 2+0 = 2.
    // The plan is #1's two STAT lines, not #3's one. XCTEND rlbk=0 and rlbk=1 count as one commit
    // and one rollback.
    void readsStatementsPerSession() {
        const Trace t = read();
        QCOMPARE(t.sessions, 2);
        QCOMPARE(t.commits, 1);
        QCOMPARE(t.rollbacks, 1);
        QCOMPARE(int(t.statements.size()), 3);
        const TracedStatement& emp = t.statements[0];
        QCOMPARE(emp.text, std::string("select * from emp where deptno=:d"));
        // two cursors of the same text are one statement
        QCOMPARE(emp.calls[kParse].count, 2);
        QCOMPARE(emp.calls[kParse].misses, 1);
        QCOMPARE(emp.calls[kExecute].elapsed, 700);
        QCOMPARE(emp.calls[kFetch].rows, 8);
        QCOMPARE(emp.calls[kFetch].query, 30);
        QCOMPARE(emp.calls[kFetch].disk, 2);
        // the first execution's plan, two row sources
        QCOMPARE(int(emp.plan.size()), 2);
        QCOMPARE(emp.plan[1].operation, std::string("INDEX RANGE SCAN EMP_DEPT (cr=0 pr=0 pw=0 time=0 us)"));
        QCOMPARE(emp.waits.at("SQL*Net message from client").total, 1500000);
        QCOMPARE(t.statements[1].dep, 1);
        // cursor #1 of session 13 is another statement than session 12's cursor #1
        QCOMPARE(t.statements[2].text, std::string("update t set a = a+1"));
        QCOMPARE(t.statements[2].calls[kExecute].current, 7);
        // Without aggregation the four parsed cursors stay four statements.
        QCOMPARE(int(read(false).statements.size()), 4);
    }

    // Times in the trace are microseconds, shown as seconds. For the total row: count 2+2+2 = 6;
    // elapsed 2000+100+300+400+700+3000 = 6500, printed 0.01; disk 1+2 = 3; query 4+3+30 = 37. The
    // wait's 1500000 prints as 1.50.
    void reportLayoutAndSorting() {
        ReportOptions o;
        o.traceName = "demo_ora_4242.trc";
        const QString r = QString::fromStdString(formatReport(read(), o));
        QVERIFY(r.contains("call     count       cpu    elapsed       disk      query    current        rows"));
        QVERIFY2(r.contains("Parse        2      0.00       0.00          0          4          0           0"), qPrintable(r));
        QVERIFY2(r.contains("Fetch        2      0.00       0.00          2         30          0           8"), qPrintable(r));
        QVERIFY(r.contains("total        6      0.00       0.01          3         37          0           8"));
        QVERIFY(r.contains("Misses in library cache during parse: 1"));
        QVERIFY(r.contains("      3  TABLE ACCESS BY INDEX ROWID EMP"));
        QVERIFY(r.contains("      3   INDEX RANGE SCAN EMP_DEPT"));
        QVERIFY(r.contains("  SQL*Net message from client                     1        1.50          1.50"));
        QVERIFY(r.contains("OVERALL TOTALS FOR ALL NON-RECURSIVE STATEMENTS"));
        QVERIFY(r.contains("Parsing user id: 0     (recursive depth: 1)"));
        QVERIFY(r.contains("       2  sessions in tracefile."));
        // by execute elapsed: the update (9000) before the query (700)
        o.sort = {"exeela"};
        const QString sorted = QString::fromStdString(formatReport(read(), o));
        QVERIFY(sorted.indexOf("update t set") < sorted.indexOf("select * from emp"));
        // sys=no leaves SYS's recursive statement out
        o.sys = false;
        QVERIFY(!QString::fromStdString(formatReport(read(), o)).contains("obj$"));
        o.sys = true;
        o.sort.clear();
        // With no sort the statements keep trace order, and print=1 keeps only the first one.
        o.print = 1;
        const QString first = QString::fromStdString(formatReport(read(), o));
        QVERIFY(first.contains("select * from emp") && !first.contains("obj$"));
    }

    // Each row is an argument list and the expected error text; an empty error means the arguments
    // are accepted.
    void parameters_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        QTest::newRow("sort list") << QStringList{"a.trc", "out.txt", "sort=(prsela,exeela)"} << "";
        QTest::newRow("unknown sort") << QStringList{"a.trc", "b", "sort=fastest"}
                                      << "unknown sort option: fastest";
        QTest::newRow("print") << QStringList{"a.trc", "b", "print=x"}
                               << "print must be a whole number: x";
        QTest::newRow("sys") << QStringList{"a.trc", "b", "sys=maybe"} << "sys must be yes or no: maybe";
        QTest::newRow("unknown") << QStringList{"a.trc", "b", "colour=red"} << "unknown parameter: colour";
        QTest::newRow("one file") << QStringList{"a.trc"} << "a trace file and an output file are needed";
    }
    // parseArguments reports a problem as its returned text, which is empty on success.
    void parameters() {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        std::vector<std::string> a;
        for (const QString& s : args)
            a.push_back(s.toStdString());
        Arguments out;
        QCOMPARE(QString::fromStdString(parseArguments(a, out)), error);
    }

    // An output name without an extension gets ".prf". explain= is accepted and only recorded in
    // notes, one entry here.
    void outputNameAndIgnoredOptions() {
        Arguments out;
        QCOMPARE(parseArguments({"x.trc", "/tmp/report", "explain=scott/tiger"}, out), std::string());
        QCOMPARE(out.outputFile, std::string("/tmp/report.prf"));
        QCOMPARE(int(out.notes.size()), 1);
    }

    // The program itself: a report written, and its exit codes.
    void programExitCodes() {
        QTemporaryDir dir;
        const QString trace = dir.filePath("demo_ora_4242.trc");
        QFile f(trace);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(kTrace);
        f.close();
        auto run = [](const QStringList& args) {
            QProcess p;
            p.start(QStringLiteral(ORVISTOR_TKPROF), args);
            p.waitForFinished();
            return p.exitCode();
        };
        const QString out = dir.filePath("report.prf");
        QCOMPARE(run({trace, out, "sort=fchela"}), 0);
        QFile report(out);
        QVERIFY(report.open(QIODevice::ReadOnly));
        QVERIFY(report.readAll().contains("Sort options: fchela"));
        QCOMPARE(run({}), 1);
        QCOMPARE(run({trace, out, "waits=perhaps"}), 1);
        QCOMPARE(run({dir.filePath("missing.trc"), out}), 2);
        QCOMPARE(run({trace, dir.filePath("no/such/folder/out.prf")}), 3);
    }
};

// The formatter's functions need no QApplication.
QTEST_APPLESS_MAIN(TstTkprof)
#include "tst_tkprof.moc"
