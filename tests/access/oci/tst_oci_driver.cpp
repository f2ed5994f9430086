// The client-library driver end to end, through the tests' own client library over the engine:
// finding the client, logons, binds and fetches of every type, errors, breaks and NLS settings.
#include "common/testdatabase.h"
#include "orv/access/oracleclient.h"
#include "orv/access/query.h"
#include "orv/access/session.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <thread>

using namespace orv::access;
using orv::test::exec;
using orv::test::rowsOf;
using orv::test::scalar;

namespace {

// Runs f and returns the DatabaseError it throws. When nothing is thrown it returns code -1,
// because 0 is a real code here (the loader's refusals), so tests compare with -1 for success.
DatabaseError errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const DatabaseError& e) {
        return e;
    }
    return DatabaseError(-1, QStringLiteral("no error"));
}

} // namespace

class TestOciDriver : public QObject {
    Q_OBJECT

    QTemporaryDir data_; // the client's databases: NAME.odb for service or alias NAME
    // SYS's password in the created database; the sysdba logon row reuses it.
    const QString sysPassword_ = QStringLiteral("Sys_pw_7");
    // Resolved by the client to orcl.odb in data_, the database initTestCase creates.
    const QString server_ = QStringLiteral("localhost:1521/orcl");

    void logon(Session& s, const QString& user = QStringLiteral("app"),
               const QString& password = QStringLiteral("app_pw"),
               ConnectMode mode = ConnectMode::Normal, const QString& server = {}) {
        // An empty server means server_, so most tests log on as app to the one created database.
        orv::test::logon(s, server.isEmpty() ? server_ : server, user, password, mode);
    }

private slots:
    void initTestCase() {
        QVERIFY(data_.isValid());
        // Set before any logon, because the client resolves every service or alias to NAME.odb in
        // this folder.
        qputenv("ORV_TESTCLIENT_DATA", QFile::encodeName(data_.path()));
        // Creates orcl.odb with the user app and the user old, whose password is already expired
        // for expiredPasswordChangedAtLogon; a non-empty result is the error text.
        const QString made = orv::test::createDatabase(
            QStringLiteral("embedded:") + data_.filePath(QStringLiteral("orcl.odb")), sysPassword_,
            {QStringLiteral("create user app identified by app_pw"),
             QStringLiteral("grant connect, resource, create view to app"),
             QStringLiteral("create user old identified by Old_pw1 password expire"),
             QStringLiteral("grant create session to old")});
        QVERIFY2(made.isEmpty(), qPrintable(made));
    }

    // Run first: nothing is loaded yet, so each refusal is the loader's own.
    void clientSearch() {
        QTemporaryDir empty;
        // With an empty folder the loader must fail with code 0, name the library files it tried
        // (19.1 and 10.1), and load nothing.
        setClientFolder(OracleHome::Home1, empty.path());
        Session s;
        s.setHome(OracleHome::Home1);
        DatabaseError e = errorOf([&] { logon(s); });
        QCOMPARE(e.code(), 0);
        QVERIFY2(e.message().contains(empty.path() + QStringLiteral("/libclntsh.so.19.1")) &&
                     e.message().contains(QLatin1String("libclntsh.so.10.1")),
                 qPrintable(e.message()));
        QVERIFY(loadedClientFile().isEmpty());

        s.setHome(OracleHome::Home2); // no folder set for it
        e = errorOf([&] { logon(s); });
        QVERIFY2(e.message().contains(QLatin1String("No Oracle client folder is set for home "
                                                    "HOME2")),
                 qPrintable(e.message()));

        // The folder of the tests' own client; from here on that client stays loaded for the rest
        // of the process.
        setClientFolder(OracleHome::Default, QStringLiteral(ORV_TESTCLIENT_DIR));
        s.setHome(OracleHome::Default);
        logon(s);
        QVERIFY(s.isConnected());
        QVERIFY(loadedClientFile().startsWith(QStringLiteral(ORV_TESTCLIENT_DIR)));

        // One client per process: a home naming another folder is refused, with the reason.
        Session other;
        // HOME1 still names the empty folder, which differs from the loaded one.
        other.setHome(OracleHome::Home1);
        e = errorOf([&] { logon(other); });
        QVERIFY2(e.message().contains(QLatin1String("already loaded")) &&
                     e.message().contains(QLatin1String("HOME1")),
                 qPrintable(e.message()));
        setClientFolder(OracleHome::Home3, QStringLiteral(ORV_TESTCLIENT_DIR));
        other.setHome(OracleHome::Home3); // the same folder: the loaded client serves it
        logon(other);
        QVERIFY(other.isConnected());
    }

    void logons_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("userName");
        const int normal = int(ConnectMode::Normal);
        // Each row goes through resolveConnectIdentifier. The ezconnect forms, the descriptor and
        // the alias ORCL all reach orcl.odb because the service is lower-cased; nowhere.odb
        // doesn't exist, so the alias fails with 12154 and the host/service form with 12514.
        QTest::newRow("ezconnect") << "localhost:1521/orcl" << "app" << "app_pw" << normal << 0
                                   << "APP";
        QTest::newRow("ezconnect without port")
            << "//dbhost/ORCL" << "app" << "app_pw" << normal << 0 << "APP";
        QTest::newRow("descriptor")
            << "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=db)(PORT=1521))"
               "(CONNECT_DATA=(SERVICE_NAME=orcl)))"
            << "app" << "app_pw" << normal << 0 << "APP";
        QTest::newRow("tns alias") << "ORCL" << "app" << "app_pw" << normal << 0 << "APP";
        QTest::newRow("unknown alias") << "nowhere" << "app" << "app_pw" << normal << 12154 << "";
        QTest::newRow("unknown service")
            << "db:1521/nowhere" << "app" << "app_pw" << normal << 12514 << "";
        // These codes come from the logon itself rather than from the lookup: a wrong password,
        // and SYSOPER requested by a user without it.
        QTest::newRow("wrong password") << server_ << "app" << "nope" << normal << 1017 << "";
        QTest::newRow("sysdba") << server_ << "sys" << sysPassword_ << int(ConnectMode::SysDba)
                                << 0 << "SYS";
        QTest::newRow("sysoper without the privilege")
            << server_ << "app" << "app_pw" << int(ConnectMode::SysOper) << 1031 << "";
    }

    void logons() {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, mode);
        QFETCH(int, code);
        QFETCH(QString, userName);
        Session s;
        const DatabaseError e =
            errorOf([&] { logon(s, user, password, ConnectMode(mode), server); });
        // A code of 0 in the data means success, which errorOf reports as -1.
        QCOMPARE(e.code(), code == 0 ? -1 : code);
        QCOMPARE(s.isConnected(), code == 0);
        if (code != 0) {
            // The message starts with the code padded to five digits: 1017 gives "ORA-01017:".
            QVERIFY2(e.message().startsWith(QStringLiteral("ORA-%1:").arg(code, 5, 10, QChar(u'0'))),
                     qPrintable(e.message()));
            return;
        }
        // A successful logon is checked through the current user, the server version and the
        // schema, all against the upper-case user name.
        QCOMPARE(rowsOf(s, QStringLiteral("select user from dual")), QStringList{userName});
        QCOMPARE(s.serverVersion(), QStringLiteral("10.2.0.1.0"));
        QCOMPARE(s.schema(), userName);
    }

    // An expired password is changed as the session begins (OCIPasswordChange); the session
    // then holds the new one.
    void expiredPasswordChangedAtLogon() {
        Session s;
        // The first try must fail with 28001; connect() then retries with the new password given.
        QCOMPARE(errorOf([&] { logon(s, QStringLiteral("old"), QStringLiteral("Old_pw1")); })
                     .code(),
                 28001);
        s.setNewPassword(QStringLiteral("New_pw1"));
        s.connect();
        QVERIFY(s.isConnected());
        // The session's stored password becomes the new one, so a later reconnect uses it.
        QCOMPARE(s.password(), QStringLiteral("New_pw1"));
        QCOMPARE(rowsOf(s, QStringLiteral("select user from dual")), QStringList{"OLD"});
        s.disconnect();
        Session again;
        logon(again, QStringLiteral("old"), QStringLiteral("New_pw1"));
        QVERIFY(again.isConnected());
    }

    // Every kind of value the program binds goes in and comes back as the embedded driver
    // gives it; long texts and bytes take the LONG binds.
    void bindAndFetchEveryType() {
        Session s;
        logon(s);
        exec(s, QStringLiteral("create table everything (i number(10), f number(12,2), n number, "
                               "big number(38), v varchar2(100), c char(3), d date, "
                               "ts timestamp, r raw(16), cl clob, bl blob)"));
        // 3003 characters, which are 6003 bytes in UTF-8.
        const QString longText = QString(3000, QChar(u'é')) + QStringLiteral("end");
        QByteArray longBytes(5000, '\0');
        // 5000 bytes cycling through 0..250, so zero bytes and high bytes are both included.
        for (int i = 0; i < longBytes.size(); ++i)
            longBytes[i] = char(i % 251);
        Query ins(&s);
        ins.setSql(QStringLiteral("insert into everything values (:i, :f, :n, :big, :v, :c, :d, "
                                  ":ts, :r, :cl, :bl)"));
        ins.setParam(QStringLiteral("i"), 42);
        ins.setParam(QStringLiteral("f"), 1234.5);
        ins.setParam(QStringLiteral("n"), -0.25);
        ins.setParam(QStringLiteral("big"), QStringLiteral("1180591620717411303424")); // 2^70
        ins.setParam(QStringLiteral("v"), QStringLiteral("Grüße, 日本"));
        ins.setParam(QStringLiteral("c"), QStringLiteral("ab"));
        ins.setParam(QStringLiteral("d"), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)));
        ins.setParam(QStringLiteral("ts"),
                     QDateTime(QDate(2024, 2, 29), QTime(10, 11, 12, 345)));
        ins.setParam(QStringLiteral("r"), QByteArray::fromHex("00ff10"));
        ins.setParam(QStringLiteral("cl"), longText);
        ins.setParam(QStringLiteral("bl"), longBytes);
        ins.execute();
        QCOMPARE(ins.rowsAffected(), 1);
        ins.setParam(QStringLiteral("i"), QVariant()); // a row of NULLs but for the key column
        for (const char* name : {"f", "n", "big", "v", "c", "d", "ts", "r", "cl", "bl"})
            ins.setParam(QString::fromLatin1(name), QVariant());
        ins.execute();

        Query q(&s);
        // With nulls last, the row with key 42 comes first and the NULL row second.
        q.setSql(QStringLiteral("select * from everything order by i nulls last"));
        q.open();
        QCOMPARE(q.fieldType(0), FieldType::Integer);
        QCOMPARE(q.fieldType(1), FieldType::Float);
        QCOMPARE(q.fieldType(6), FieldType::DateTime);
        QCOMPARE(q.fieldType(9), FieldType::Memo);
        QCOMPARE(q.fieldType(10), FieldType::Blob);
        QCOMPARE(q.value(0), QVariant(qint64(42)));
        QCOMPARE(q.asFloat(1), 1234.5);
        // -0.25 read as text keeps its leading zero.
        QCOMPARE(q.asString(2), QStringLiteral("-0.25"));
        QCOMPARE(q.value(3), QVariant(QStringLiteral("1180591620717411303424"))); // exact text
        QCOMPARE(q.asString(4), QStringLiteral("Grüße, 日本"));
        // CHAR(3) pads "ab" with one space.
        QCOMPARE(q.asString(5), QStringLiteral("ab "));
        QCOMPARE(q.asDateTime(6), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 58)));
        QCOMPARE(q.asDateTime(7), QDateTime(QDate(2024, 2, 29), QTime(10, 11, 12, 345)));
        QCOMPARE(q.asBytes(8), QByteArray::fromHex("00ff10"));
        QCOMPARE(q.asString(9), longText);
        QCOMPARE(q.asBytes(10), longBytes);
        q.next();
        QVERIFY(!q.eof());
        // Every column of the second row must be NULL, the key included.
        for (int i = 0; i < q.fieldCount(); ++i)
            QVERIFY2(q.isNull(i), qPrintable(q.fieldName(i)));
    }

    void longColumns() {
        Session s;
        logon(s);
        exec(s, QStringLiteral("create table longs (id number(5), l long)"));
        // 20001 characters, 40001 bytes in UTF-8, stored in a LONG column and read back whole as a
        // memo.
        const QString text = QString(20000, QChar(u'ж')) + QStringLiteral("!");
        Query ins(&s);
        ins.setSql(QStringLiteral("insert into longs values (:id, :l)"));
        ins.setParam(QStringLiteral("id"), 1);
        ins.setParam(QStringLiteral("l"), text);
        ins.execute();
        Query q(&s);
        q.setSql(QStringLiteral("select l from longs"));
        q.open();
        QCOMPARE(q.fieldType(0), FieldType::Memo);
        QCOMPARE(q.asString(0), text);
    }

    void numbersExactWherePrecisionMatters_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("value");
        // Small integers come as qint64 and fractions as doubles; values beyond 64 bits, or beyond
        // what a double holds exactly, come as their exact decimal text.
        QTest::newRow("integer") << "7 * 6" << QVariant(qint64(42));
        QTest::newRow("fraction below one") << "1 / 4" << QVariant(0.25);
        QTest::newRow("negative fraction") << "-3 / 4" << QVariant(-0.75);
        QTest::newRow("beyond 64 bits") << "99999999999999999999 + 1"
                                        << QVariant(QStringLiteral("100000000000000000000"));
        QTest::newRow("more digits than a double keeps exactly")
            << "power(2, 70)" << QVariant(QStringLiteral("1180591620717411303424"));
    }

    void numbersExactWherePrecisionMatters() {
        QFETCH(QString, expression);
        QFETCH(QVariant, value);
        Session s;
        logon(s);
        Query q(&s);
        q.setSql(QStringLiteral("select ") + expression + QStringLiteral(" from dual"));
        q.open();
        QCOMPARE(q.value(0), value);
    }

    // Batches of the client and of the query fall on different rows; every row comes once,
    // in order, also when rows read past are let go of.
    void fetchAcrossBatches() {
        Session s;
        logon(s);
        Query q(&s);
        // 2600 rows read 700 at a time by the query: three full batches and one of 500, while
        // forward-only lets read rows go.
        q.setSql(QStringLiteral("select level, 'row ' || level from dual connect by level <= 2600"));
        q.setFetchAll(false);
        q.setFetchRows(700);
        q.setForwardOnly(true);
        q.open();
        qint64 expected = 1;
        // expected ends one past the last row, so reaching 2601 shows that every row came once and
        // in order.
        for (; !q.eof(); q.next(), ++expected) {
            QCOMPARE(q.asInteger(0), expected);
            QCOMPARE(q.asString(1), QStringLiteral("row %1").arg(expected));
        }
        QCOMPARE(expected, 2601);
        QCOMPARE(q.recordCount(), 2600);
    }

    void statementTypes_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("type");
        // The driver must report Select for WITH, although the client's statementKind gives
        // unknown for it.
        QTest::newRow("with query") << "with x as (select 1 n from dual) select n from x"
                                    << int(StatementType::Select);
        // A query wrapped in parentheses still counts as a query.
        QTest::newRow("query in parentheses") << "(select 1 from dual)" << int(StatementType::Select);
        QTest::newRow("insert") << "insert into t1 values (1)" << int(StatementType::Insert);
        QTest::newRow("block") << "begin null; end;" << int(StatementType::PlSql);
        QTest::newRow("ddl") << "create table t2 (n number)" << int(StatementType::Ddl);
        QTest::newRow("alter session") << "alter session set nls_date_format = 'YYYY'"
                                       << int(StatementType::Other);
        QTest::newRow("commit") << "commit" << int(StatementType::Commit);
        // The words 'alter session' inside a literal must not make the statement Other.
        QTest::newRow("alter table naming a session")
            << "alter table t1 add (c varchar2(20) default 'alter session')"
            << int(StatementType::Ddl);
    }

    void statementTypes() {
        QFETCH(QString, sql);
        QFETCH(int, type);
        Session s;
        logon(s);
        // t1 exists so the insert and alter rows prepare against a real table; it is dropped at
        // the end so the next row can create it again.
        exec(s, QStringLiteral("create table t1 (n number)"));
        Query q(&s);
        q.setSql(sql);
        q.prepare();
        QCOMPARE(int(q.statementType()), type);
        exec(s, QStringLiteral("drop table t1"));
    }

    void withQueryReturnsRows() {
        Session s;
        logon(s);
        // A WITH query returns its rows: 2 * 3 gives 6.
        QCOMPARE(rowsOf(s, QStringLiteral("with x as (select 2 n from dual) select n * 3 from x")),
                 QStringList{QStringLiteral("6")});
    }

    // The server counts bytes of the UTF-8 text; the editor wants characters.
    void errorOffsetsInMultibyteText() {
        Session s;
        logon(s);
        // Before the table name, ä, ö and ü take two bytes each, € three, the space one and 𝄞
        // four: 14 bytes against 7 UTF-16 units. The server's byte offset is therefore 7 past the
        // QString index the test expects.
        const QString sql = QStringLiteral("select 'äöü€ 𝄞', name from no_such_table");
        Query q(&s);
        q.setSql(sql);
        DatabaseError e = errorOf([&] { q.open(); });
        QCOMPARE(e.code(), 942);
        QCOMPARE(e.message(), QStringLiteral("ORA-00942: table or view does not exist"));
        QCOMPARE(e.offset(), int(sql.indexOf(QLatin1String("no_such_table"))));

        // A syntax error in a text with multi-byte characters must still give a positive code and
        // offset.
        q.setSql(QStringLiteral("insert into nowhere values ('日本', 1 +)"));
        e = errorOf([&] { q.execute(); });
        QVERIFY(e.code() > 0);
        QVERIFY(e.offset() > 0);
    }

    void compiledWithErrorsIsAFailure() {
        Session s;
        logon(s);
        // A forced view over a missing table compiles with errors, and the driver must raise 24344
        // for it.
        DatabaseError e = errorOf([&] {
            exec(s, QStringLiteral("create or replace force view broken as select * from gone"));
        });
        QCOMPARE(e.code(), 24344);
        QVERIFY2(e.message().startsWith(QLatin1String("ORA-24344: success with compilation")),
                 qPrintable(e.message()));
        // Stored with errors all the same, as the server does.
        QCOMPARE(scalar(s, QStringLiteral("select count(*) from user_objects where object_name = "
                                          "'BROKEN' and status = 'INVALID'")),
                 1);
        // A package body with no package for it must also give 24344.
        e = errorOf([&] { exec(s, QStringLiteral("create package body lonely as end;")); });
        QCOMPARE(e.code(), 24344);
        e = errorOf([&] {
            exec(s, QStringLiteral("create or replace view fine as select 1 n from dual"));
        });
        // A view that compiles must raise nothing, hence -1.
        QCOMPARE(e.code(), -1);
    }

    void breakFromAnotherThread() {
        Session s;
        logon(s);
        Query q(&s);
        // A count over two billion generated rows runs long enough for a break to arrive.
        q.setSql(QStringLiteral("select count(*) from dual connect by level <= 2000000000"));
        std::atomic<bool> done = false;
        std::thread breaker([&] {
            // Again until the statement is over: a break before it starts has nothing to end.
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                s.breakExecution();
            }
        });
        const DatabaseError e = errorOf([&] { q.open(); });
        // done is set only after open returns, so the thread keeps breaking until the statement is
        // over; it is then joined before the checks.
        done = true;
        breaker.join();
        QCOMPARE(e.code(), 1013);
        QVERIFY(e.message().startsWith(QLatin1String("ORA-01013: ")));
        QCOMPARE(scalar(s, QStringLiteral("select 5 from dual")), 5); // usable afterwards

        // A break between two calls of a statement is not lost: the next call ends it.
        Query between(&s);
        between.setSql(QStringLiteral("select 6 from dual"));
        between.prepare();
        s.breakExecution();
        QCOMPARE(errorOf([&] { between.open(); }).code(), 1013);
        // One from before a statement is not for it.
        s.breakExecution();
        QCOMPARE(scalar(s, QStringLiteral("select 7 from dual")), 7);
    }

    void transactions() {
        // Two sessions on the same database; b sees only what a has committed.
        Session a, b;
        logon(a);
        logon(b);
        exec(a, QStringLiteral("create table tx (n number)"));
        exec(a, QStringLiteral("insert into tx values (1)"));
        // a's uncommitted row is invisible to b, and the rollback then discards it, so after the
        // commit b counts only row 2.
        QCOMPARE(scalar(b, QStringLiteral("select count(*) from tx")), 0);
        a.rollback();
        exec(a, QStringLiteral("insert into tx values (2)"));
        a.commit();
        QCOMPARE(scalar(b, QStringLiteral("select count(*) from tx")), 1);
        a.setAutoCommit(true);
        // With autocommit each statement commits at once, so b counts row 3 straight away.
        exec(a, QStringLiteral("insert into tx values (3)"));
        QCOMPARE(scalar(b, QStringLiteral("select count(*) from tx")), 2);
        a.setAutoCommit(false);
        exec(a, QStringLiteral("insert into tx values (4)"));
        a.disconnect(); // a clean logoff commits
        QCOMPARE(scalar(b, QStringLiteral("select count(*) from tx")), 3);
        exec(b, QStringLiteral("drop table tx"));
    }

    void nlsSettingsPerSession() {
        Session s;
        // The settings are given before logon and apply to this session only.
        s.setDateFormat(QStringLiteral("DD.MM.YYYY"));
        s.setDateLanguage(QStringLiteral("GERMAN"));
        logon(s);
        // to_char without a format uses the session's DD.MM.YYYY.
        QCOMPARE(rowsOf(s, QStringLiteral("select to_char(date '2020-01-02') from dual")),
                 QStringList{QStringLiteral("02.01.2020")});
        Session plain;
        logon(plain);
        // The session without settings passes an explicit format, so its result doesn't depend on
        // the first session's settings.
        QCOMPARE(rowsOf(plain, QStringLiteral("select to_char(date '2020-01-02', 'YYYY-MM-DD') "
                                              "from dual")),
                 QStringList{QStringLiteral("2020-01-02")});

        Session refused;
        // An invalid format must make the logon fail and leave the session unconnected.
        refused.setDateFormat(QStringLiteral("not a format"));
        const DatabaseError e = errorOf([&] { logon(refused); });
        QVERIFY(e.code() > 0);
        QVERIFY(!refused.isConnected());
    }

    void cursorOutlivesItsConnection() {
        Session s;
        logon(s);
        Query q(&s);
        q.setSql(QStringLiteral("select level from dual connect by level <= 10"));
        q.setFetchAll(false);
        // Three rows per fetch out of ten, so the cursor still has rows left when the connection
        // goes.
        q.setFetchRows(3);
        q.open();
        s.disconnect();
        // Fetching after the disconnect must fail with 3114.
        QCOMPARE(errorOf([&] { q.fetchMore(); }).code(), 3114);
        logon(s);
        q.open(); // prepared again on the new connection
        // The reopened query starts again from the first row.
        QCOMPARE(q.asInteger(0), 1);
    }
};

// Runs the test slots without a GUI application; each _data slot feeds its rows to the slot of the
// same name.
QTEST_GUILESS_MAIN(TestOciDriver)
#include "tst_oci_driver.moc"
