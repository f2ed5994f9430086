// The instance seen from inside: sessions of other processes in V$SESSION and V$PROCESS, killing
// them (also in the middle of a call), SQL trace files written for event 10046, the measured
// figures of V$SYSSTAT, V$LIBRARYCACHE, V$ROWCACHE and V$SGASTAT, flushing the shared pool.
#include "common/enginetest.h"

#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace orv::engine;
using namespace orv::engine::test;

namespace {

long long number(Session& s, const std::string& sql) {
    return QString::fromStdString(query(s, sql)).toLongLong();
}

// A call that runs until it is stopped.
const char* const kLongQuery = "begin loop null; end loop; end;";

void writeAll(int fd, const std::string& text) {
    const std::string line = text + "\n";
    if (::write(fd, line.data(), line.size()) != ssize_t(line.size())) ::perror("write");
}

std::string readLine(int fd) {
    std::string out;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        out += c;
    return out;
}

int codeOf(Session& s, const std::string& sql) {
    try {
        auto st = s.prepare(sql);
        st->execute();
        while (st->fetch()) {
        }
        return 0;
    } catch (const OraError& e) {
        return e.code();
    }
}

} // namespace

class TstEngineMonitoring : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<Session> sys_, dev_;

    QString dumpDir() {
        return QString::fromStdString(
            query(*sys_, "select value from v$parameter where name = 'user_dump_dest'"));
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        path_ = dir_.filePath("mon.odb");
        sys_ = openDb(path_, "sys", "Change_me1", ConnectMode::SysDba, true);
        exec(*sys_, "create user dev identified by Dev_pw1");
        exec(*sys_, "grant connect, resource, select any dictionary to dev");
        dev_ = openDb(path_, "dev", "Dev_pw1");
    }

    // A session of another process: listed with that process's id, ACTIVE while its statement
    // runs, killed in the middle of it (ORA-00028, then ORA-01012), gone when the process ends.
    void otherProcessListedAndKilled() {
        int toChild[2], fromChild[2];
        QCOMPARE(::pipe(toChild), 0);
        QCOMPARE(::pipe(fromChild), 0);
        // a process of its own: this program again, as the victim (SQLite connections must not
        // cross a fork)
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            const QByteArray self = QFileInfo("/proc/self/exe").symLinkTarget().toLocal8Bit();
            const QByteArray db = path_.toLocal8Bit();
            ::execl(self.constData(), self.constData(), "--victim", db.constData(), nullptr);
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        const std::string id = readLine(fromChild[0]);
        QVERIFY2(id.find(',') != std::string::npos, id.c_str());
        const std::string where = " where sid || ',' || serial# = '" + id + "'";
        QCOMPARE(query(*sys_, "select s.username, s.process, p.spid, s.status from v$session s, "
                              "v$process p where s.paddr = p.addr and s.sid || ',' || s.serial# "
                              "= '" + id + "'"),
                 "DEV|" + std::to_string(child) + "|" + std::to_string(child) + "|INACTIVE");
        writeAll(toChild[1], "go");
        QElapsedTimer t;
        t.start();
        while (query(*sys_, "select status from v$session" + where) != "ACTIVE" &&
               t.elapsed() < 10000)
            QThread::msleep(20);
        QCOMPARE(query(*sys_, "select status from v$session" + where), std::string("ACTIVE"));
        exec(*sys_, "alter system kill session '" + id + "'");
        QCOMPARE(readLine(fromChild[0]), std::string("28"));
        QCOMPARE(readLine(fromChild[0]), std::string("1012"));
        QCOMPARE(query(*sys_, "select status from v$session" + where), std::string("KILLED"));
        writeAll(toChild[1], "end");
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QCOMPARE(query(*sys_, "select count(*) from v$session" + where), std::string("0"));
        ::close(toChild[1]);
        ::close(fromChild[0]);
    }

    // Event 10046 set on another session writes its trace in the dump folder, in the layout the
    // formatter reads; level 12 adds binds and waits; level 0 ends it.
    void traceOfAnotherSession() {
        const std::string me = "select sid, serial# from v$session where audsid = "
                               "userenv('SESSIONID')";
        const QStringList id = QString::fromStdString(query(*dev_, me)).split('|');
        QCOMPARE(id.size(), 2);
        exec(*sys_, "begin sys.dbms_system.set_ev(" + id[0].toStdString() + ", " +
                        id[1].toStdString() + ", 10046, 12, ''); end;");
        exec(*dev_, "create table traced (n number, t varchar2(10))");
        exec(*dev_, "insert into traced values (:n, 'x')", {Value(7)});
        exec(*dev_, "insert into traced values (8, 'y')");
        QCOMPARE(query(*dev_, "select n from traced where n >= :low order by n", {Value(1)}),
                 std::string("7\n8"));
        exec(*dev_, "commit");
        exec(*sys_, "begin sys.dbms_system.set_ev(" + id[0].toStdString() + ", " +
                        id[1].toStdString() + ", 10046, 0, ''); end;");
        QCOMPARE(query(*dev_, "select count(*) from traced"), std::string("2"));
        exec(*dev_, "drop table traced");

        const QString pid = QString::number(::getpid());
        const QString file = dumpDir() + "/mon_ora_" + pid + ".trc";
        QFile f(file);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
        const QString text = QString::fromUtf8(f.readAll());
        QCOMPARE(f.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        for (const char* expected :
             {"*** SESSION ID:(", "PARSING IN CURSOR #", "select n from traced where n >= :low",
              "END OF STMT", "BINDS #", "value=7", "EXEC #", "FETCH #", "r=2",
              "WAIT #", "SQL*Net message from client", "STAT #", "XCTEND rlbk=0"})
            QVERIFY2(text.contains(QString::fromLatin1(expected)), expected);
        // after level 0 nothing more is written
        QVERIFY(!text.contains("select count(*) from traced"));
    }

    void ownTraceAndRefusals() {
        exec(*dev_, "alter session set sql_trace = true");
        QCOMPARE(query(*dev_, "select 'own' from dual"), std::string("own"));
        exec(*dev_, "alter session set events '10046 trace name context off'");
        QFile f(dumpDir() + "/mon_ora_" + QString::number(::getpid()) + ".trc");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("select 'own' from dual"));

        // DBMS_SYSTEM is SYS's; a session that does not exist is refused
        const Failure notDeclared =
            failure(*dev_, "begin sys.dbms_system.set_ev(1, 1, 10046, 12, ''); end;");
        QCOMPARE(notDeclared.code, 6550);
        QVERIFY2(notDeclared.text.find("PLS-00201: identifier 'SYS.DBMS_SYSTEM' must be declared") !=
                     std::string::npos,
                 notDeclared.text.c_str());
        QCOMPARE(failure(*sys_, "begin sys.dbms_system.set_ev(999, 1, 10046, 12, ''); end;").code,
                 30);
        QCOMPARE(failure(*dev_, "alter session set sql_trace = maybe").code, 96);
    }

    // The figures follow the work done; a flush empties the statement caches, so statements
    // parsed again count as reloads.
    void measuredFigures() {
        const std::string stat = "select value from v$sysstat where name = ";
        const long long executes = number(*sys_, stat + "'execute count'");
        const long long gets = number(*sys_, stat + "'consistent gets'");
        for (int i = 0; i < 5; ++i)
            QCOMPARE(query(*dev_, "select count(*) from user_tables where table_name = 'NONE'"),
                     std::string("0"));
        QVERIFY(number(*sys_, stat + "'execute count'") >= executes + 5);
        QVERIFY(number(*sys_, stat + "'consistent gets'") > gets);
        QVERIFY(number(*sys_, stat + "'logons current'") >= 2);

        const std::string lib = "select sum(pins), sum(reloads) from v$librarycache";
        const long long reloads =
            number(*sys_, "select sum(reloads) from v$librarycache");
        exec(*sys_, "alter system flush shared_pool");
        QCOMPARE(query(*dev_, "select count(*) from user_tables where table_name = 'NONE'"),
                 std::string("0"));
        QVERIFY(number(*sys_, "select sum(reloads) from v$librarycache") > reloads);
        QVERIFY(number(*sys_, "select round((sum(pins-reloads)/sum(pins))*100,2) from "
                              "v$librarycache") < 100);
        QVERIFY(number(*sys_, "select sum(gets) - sum(getmisses) from v$rowcache") > 0);

        QCOMPARE(query(*sys_, "select count(*), count(distinct name) from v$sgastat where pool = "
                              "'shared pool' and name in ('sql area', 'library cache', 'free "
                              "memory', 'dictionary cache', 'sessions', 'processes') and bytes > 0"),
                 std::string("6|6"));
        QCOMPARE(failure(*dev_, "alter system flush shared_pool").code, 1031);
        QCOMPARE(failure(*sys_, "alter system flush everything").code, 2000);
        QCOMPARE(failure(*dev_, "alter system kill session '1,1'").code, 1031);
    }
};

// The other process of otherProcessListedAndKilled: logs on, tells its SID and SERIAL#, runs the
// long call when asked and tells the codes of that call and of the next one.
int victim(const QString& path) {
    auto s = openDb(path, "dev", "Dev_pw1");
    writeAll(1, query(*s, "select sid || ',' || serial# from v$session where audsid = "
                          "userenv('SESSIONID')"));
    readLine(0);
    writeAll(1, std::to_string(codeOf(*s, kLongQuery)));
    writeAll(1, std::to_string(codeOf(*s, "select 1 from dual")));
    readLine(0);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--victim") return victim(QString::fromLocal8Bit(argv[2]));
    TstEngineMonitoring t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_engine_monitoring.moc"
