// Sessions, queries and scripts end to end on embedded databases in a temporary folder.
#include "common/testdatabase.h"
#include "orv/access/monitor.h"
#include "orv/access/query.h"
#include "orv/access/script.h"
#include "orv/access/session.h"
#include "orv/access/table.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

using namespace orv::access;
using orv::test::exec;

// Every slot opens its own Session to one embedded database file in tmp_. initTestCase creates
// that file with an items table of 250 rows; the other slots read items and create, then drop,
// their own tables.
class TestEmbedded : public QObject {
    Q_OBJECT

    QTemporaryDir tmp_;
    // "embedded:" followed by the database file's path in tmp_; set in initTestCase and used by
    // every logon.
    QString server_;
    const QString password_ = QStringLiteral("Sys_pw42");

    // Logs on as SYSTEM with the shared password unless another user or mode is given. Most slots
    // rely on this default.
    void logon(Session& s, const QString& user = QStringLiteral("system"),
               ConnectMode mode = ConnectMode::Normal) {
        orv::test::logon(s, server_, user, password_, mode);
    }

    // Row count of a table. Callers may pass a where clause along with the name, as in "ed where
    // id = 99".
    static qint64 count(Session& s, const QString& table) {
        return orv::test::scalar(s, QStringLiteral("select count(*) from ") + table);
    }

    // Returns the DatabaseError that f throws. When f returns normally it gives code -1 with "no
    // error", so a code of -1 means the call succeeded and any other code means it threw.
    static DatabaseError errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const DatabaseError& e) {
            return e;
        }
        return DatabaseError(-1, QStringLiteral("no error"));
    }

private slots:
    // Creates the file and fills items for every other slot. Test mode makes QStandardPaths use
    // test locations, which embeddedByName depends on through embeddedDataFolder.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(tmp_.isValid());
        // The same file serves all slots; it is deleted with tmp_ when the test object goes away.
        server_ = QStringLiteral("embedded:") + tmp_.filePath(QStringLiteral("t.odb"));
        Session s;
        // Only the first logon is allowed to create the file; logonErrors shows that without this
        // flag a missing file is an error.
        s.setCreateIfMissing(true);
        logon(s);
        exec(s, QStringLiteral("create table items (id number(10), name varchar2(40), "
                               "made date, price number(10,2))"));
        Query ins(&s);
        ins.setSql(QStringLiteral("insert into items values (:id, :name, :made, :price)"));
        // Bind names are matched without regard to case or a leading colon: "NAME" and ":made"
        // bind :name and :made. Each row i has made = 2024-01-01 plus i days at 12:30:05, so id 1
        // falls on 2024-01-02. Its price is i * 0.5, except that every tenth id (10, 20, ...) gets
        // NULL.
        for (int i = 1; i <= 250; ++i) {
            ins.setParam(QStringLiteral("id"), i);
            ins.setParam(QStringLiteral("NAME"), QStringLiteral("item %1").arg(i));
            ins.setParam(QStringLiteral(":made"),
                         QDateTime(QDate(2024, 1, 1).addDays(i), QTime(12, 30, 5)));
            ins.setParam(QStringLiteral("price"), i % 10 == 0 ? QVariant() : QVariant(i * 0.5));
            ins.execute();
            QCOMPARE(ins.rowsAffected(), 1);
        }
        // Committed so that sessions opened by later slots see the rows.
        s.commit();
    }

    // The spy counts two connectedChanged signals, one for connect and one for disconnect. After
    // disconnecting, commit fails with 3114 (not connected).
    void connectAndDisconnect() {
        Session s;
        QSignalSpy spy(&s, &Session::connectedChanged);
        logon(s);
        QVERIFY(s.isConnected());
        QVERIFY(s.driver());
        QCOMPARE(s.serverVersion(), QStringLiteral("10.2.0.1.0"));
        QCOMPARE(s.schema(), QStringLiteral("SYSTEM"));
        QVERIFY(!s.autoCommit());
        s.disconnect();
        QVERIFY(!s.isConnected());
        QCOMPARE(s.serverVersion(), QString());
        QCOMPARE(spy.size(), 2);
        QCOMPARE(errorOf([&] { s.commit(); }).code(), 3114);
    }

    // A wrong password gives 1017, and the message carries the "ORA-01017: " prefix.
    void logonErrors() {
        Session s;
        s.setConnectString(QStringLiteral("system/wrong@") + server_);
        DatabaseError e = errorOf([&] { s.connect(); });
        QCOMPARE(e.code(), 1017);
        QVERIFY2(e.message().startsWith(QLatin1String("ORA-01017: ")), qPrintable(e.message()));
        QVERIFY(!s.isConnected());

        // A missing file is created only when asked, and only by SYS or SYSTEM.
        const QString missing = tmp_.filePath(QStringLiteral("missing.odb"));
        s.setConnectString(QStringLiteral("system/x@embedded:") + missing);
        // Without setCreateIfMissing, a missing file gives 12154, and the check below confirms no
        // file was left behind.
        QCOMPARE(errorOf([&] { s.connect(); }).code(), 12154);
        QVERIFY(!QFileInfo::exists(missing));
        s.setConnectString(QStringLiteral("scott/tiger@embedded:") + missing);
        s.setCreateIfMissing(true);
        // Even with creation allowed, SCOTT cannot create the file; any code other than -1 means
        // connect threw.
        QVERIFY(errorOf([&] { s.connect(); }).code() != -1);
        QVERIFY(!s.isConnected());
    }

    void sysdba() {
        Session s;
        logon(s, QStringLiteral("sys"), ConnectMode::SysDba);
        Query q(&s);
        q.setSql(QStringLiteral("select user from dual"));
        q.open();
        QCOMPARE(q.asString(0), QStringLiteral("SYS"));
    }

    // :k and :K name one bind. k = 10 selects ids 10 and 110, and k = 3 selects ids 3 and 103, so
    // each open yields exactly two rows. statementType is Unknown until the first open classifies
    // the SQL. Dates read as text use yyyy-MM-dd hh:mm:ss.
    void bindsAndValues() {
        Session s;
        logon(s);
        Query q(&s);
        q.setSql(QStringLiteral("select id, name, made, price from items where id = :k or id = "
                                ":K + 100 order by id"));
        QCOMPARE(q.statementType(), StatementType::Unknown);
        for (int k : {10, 3}) {
            q.setParam(QStringLiteral("k"), k);
            q.open();
            QCOMPARE(q.statementType(), StatementType::Select);
            QCOMPARE(q.recordCount(), 2);
            QCOMPARE(q.asInteger(0), k);
            QCOMPARE(q.asString(1), QStringLiteral("item %1").arg(k));
            QCOMPARE(q.asDateTime(2), QDateTime(QDate(2024, 1, 1).addDays(k), QTime(12, 30, 5)));
            QCOMPARE(q.asString(2),
                     QDate(2024, 1, 1).addDays(k).toString(QStringLiteral("yyyy-MM-dd")) +
                         QStringLiteral(" 12:30:05"));
            q.next();
            QCOMPARE(q.asInteger(0), k + 100);
            q.next();
            QVERIFY(q.eof());
        }
        // 10 has a NULL price, 3 has 1.5.
        QCOMPARE(q.valueAt(0, 3), QVariant(1.5));
        QCOMPARE(q.fieldName(3), QStringLiteral("PRICE"));
        QCOMPARE(q.fieldIndex(QStringLiteral("made")), 2);
        QCOMPARE(q.fieldType(2), FieldType::DateTime);
        QCOMPARE(q.fieldType(1), FieldType::String);
        q.setParam(QStringLiteral("k"), 10);
        q.open();
        // id 10 has a NULL price; asString gives an empty string and asInteger gives 0.
        QVERIFY(q.isNull(3));
        QCOMPARE(q.asString(3), QString());
        QCOMPARE(q.asInteger(3), 0);

        q.clearParams();
        // clearParams removes the value for :k, so open fails with 1008.
        QCOMPARE(errorOf([&] { q.open(); }).code(), 1008);

        // A session date format changes the text form, on the server as here.
        Session f;
        // The format is set before logon, so it is applied when the session starts. Both the
        // client's text and the server's to_char show id 1's date, 2024-01-02, as 02-JAN-2024.
        f.setDateFormat(QStringLiteral("DD-MON-YYYY"));
        logon(f);
        Query fq(&f);
        fq.setSql(QStringLiteral("select made, to_char(made) from items where id = 1"));
        fq.open();
        QCOMPARE(fq.asString(0), QStringLiteral("02-JAN-2024"));
        QCOMPARE(fq.asString(1), QStringLiteral("02-JAN-2024"));
        Session bad;
        bad.setDateFormat(QStringLiteral("no such ' format"));
        // An invalid format makes the logon itself fail with a positive server code, and the
        // session stays disconnected.
        QVERIFY(errorOf([&] { logon(bad); }).code() > 0);
        QVERIFY(!bad.isConnected());
    }

    // Numbers a double cannot hold come through as their exact text and bind back unchanged.
    void exactDecimals() {
        // 1/3 comes back with 40 decimal places of 3 and no leading zero. 0.1 + 0.2 comes back as
        // the exact "0.3", not a double's rounding. The wide value read by valueAt is bound back
        // and compares equal to the literal, so the count is 1.
        Session s;
        logon(s);
        Query q(&s);
        q.setSql(QStringLiteral("select 1/3, 12345678901234567890.123456789012345678, 0.1 + 0.2 "
                                "from dual"));
        q.open();
        QCOMPARE(q.asString(0), QStringLiteral(".3333333333333333333333333333333333333333"));
        QCOMPARE(q.asString(1), QStringLiteral("12345678901234567890.123456789012345678"));
        QCOMPARE(q.asString(2), QStringLiteral("0.3"));
        const QVariant wide = q.valueAt(0, 1);
        Query back(&s);
        back.setSql(QStringLiteral("select count(*) from dual "
                                   "where :v = 12345678901234567890.123456789012345678"));
        back.setParam(QStringLiteral("v"), wide);
        back.open();
        QCOMPARE(back.asInteger(0), 1);
    }

    // Intervals and values with a time zone come as the server's text and bind back as text;
    // a local time zone value is a timestamp in the session's zone.
    void intervalsAndTimeZones() {
        // The session time zone is set first, so the local-time-zone column is stored and read in
        // +01:00 and comes back as the same 10:00.
        Session s;
        logon(s);
        Query setup(&s);
        for (const char* sql :
             {"alter session set time_zone = '+01:00'",
              "create table dt_kinds (ym interval year to month, ds interval day to second, "
              "tz timestamp with time zone, ltz timestamp with local time zone)",
              "insert into dt_kinds values (interval '1-2' year to month, interval "
              "'3 04:05:06.7' day to second, timestamp '2004-01-01 10:00:00 -05:00', "
              "timestamp '2004-01-01 10:00:00')"}) {
            setup.setSql(QString::fromUtf8(sql));
            setup.execute();
        }
        Query q(&s);
        q.setSql(QStringLiteral("select ym, ds, tz, ltz from dt_kinds"));
        q.open();
        QCOMPARE(q.fieldType(0), FieldType::String);
        QCOMPARE(q.fieldType(2), FieldType::String);
        QCOMPARE(q.fieldType(3), FieldType::DateTime);
        // Year-to-month and day-to-second intervals come back in their signed text forms, with the
        // seconds padded to six digits.
        QCOMPARE(q.asString(0), QStringLiteral("+01-02"));
        QCOMPARE(q.asString(1), QStringLiteral("+03 04:05:06.700000"));
        QCOMPARE(q.asString(2), QStringLiteral("01-JAN-04 10.00.00.000000 AM -05:00"));
        QCOMPARE(q.asDateTime(3), QDateTime(QDate(2004, 1, 1), QTime(10, 0)));
        // The values read as text are bound back and match the stored row, which gives a count of
        // 1.
        const QVariant ds = q.valueAt(0, 1), tz = q.valueAt(0, 2);
        Query back(&s);
        back.setSql(QStringLiteral("select count(*) from dt_kinds where ds = :d and tz = :t"));
        back.setParam(QStringLiteral("d"), ds);
        back.setParam(QStringLiteral("t"), tz);
        back.open();
        QCOMPARE(back.asInteger(0), 1);
    }

    // With fetchAll off and fetchRows 100, open loads only the first 100 rows. Stepping past the
    // buffered rows fetches the next batch, until all 250 are in and fetchMore returns false.
    void batchFetch() {
        Session s;
        logon(s);
        Query q(&s);
        q.setSql(QStringLiteral("select id from items order by id"));
        q.setFetchAll(false);
        q.setFetchRows(100);
        q.open();
        QCOMPARE(q.recordCount(), 100);
        QVERIFY(!q.fetchedAll());
        int seen = 0;
        qint64 last = 0;
        for (; !q.eof(); q.next()) {
            ++seen;
            QCOMPARE(q.asInteger(0), last + 1);
            last = q.asInteger(0);
        }
        QCOMPARE(seen, 250);
        QCOMPARE(q.recordCount(), 250);
        QVERIFY(q.fetchedAll());
        QVERIFY(!q.fetchMore());

        // Fetching on demand without moving.
        q.open();
        QVERIFY(q.fetchMore());
        QCOMPARE(q.recordCount(), 200);
        QCOMPARE(q.valueAt(150, 0).toLongLong(), 151);
    }

    // Forward-only reading lets each batch go once read past, yet sees every row once.
    void forwardOnly() {
        // Reading row 150 has loaded the second batch (indexes 100 to 199), so recordCount is 200.
        // Index 0 from the first batch is already released and reads as null, while index 149 in
        // the current batch still holds id 150.
        Session s;
        logon(s);
        Query q(&s);
        q.setSql(QStringLiteral("select id, name from items order by id"));
        q.setForwardOnly(true);
        q.setFetchAll(false);
        q.setFetchRows(100);
        q.open();
        qint64 expect = 1;
        for (; !q.eof(); q.next()) {
            QCOMPARE(q.asInteger(0), expect);
            QCOMPARE(q.asString(1), QStringLiteral("item %1").arg(expect));
            if (expect == 150) {
                QVERIFY(q.valueAt(0, 0).isNull());             // the first batch is gone
                QCOMPARE(q.valueAt(149, 0).toLongLong(), 150); // the present one is not
                QCOMPARE(q.recordCount(), 200);
            }
            ++expect;
        }
        QCOMPARE(expect, 251);
        QCOMPARE(q.recordCount(), 250);
        QVERIFY(q.fetchedAll());

        // Opened again, it starts over from the first row.
        q.open();
        QCOMPARE(q.asInteger(0), 1);
        QCOMPARE(q.recordCount(), 100);
    }

    // The bulk text form of every kind of cell is asString's, in UTF-8; date-times are left to
    // the caller.
    void textInBulk() {
        // For each cell, appendText after the current row's "<" prefix must match appendTextAt
        // with an explicit row. When it reports plain text, it must equal asString in UTF-8. Only
        // the date column (index 2) may decline, leaving the buffer untouched. Rows are ids 1, 10
        // and 77, so index 2 is id 77.
        Session s;
        logon(s);
        Query q(&s);
        q.setSql(QStringLiteral("select id, name, made, price, price / 7, -id * 1e30, "
                                "hextoraw('0aff'), 'ünï ' || id, null from items "
                                "where id in (1, 10, 77) order by id"));
        q.open();
        int row = 0;
        for (; !q.eof(); q.next(), ++row) {
            for (int c = 0; c < q.fieldCount(); ++c) {
                QByteArray current("<"), at("<");
                const bool plain = q.appendText(c, current);
                QCOMPARE(q.appendTextAt(row, c, at), plain);
                QCOMPARE(at, current);
                if (plain)
                    QCOMPARE(current, "<" + q.asString(c).toUtf8());
                else
                    QVERIFY2(c == 2 && current == "<", qPrintable(QString::number(c)));
            }
        }
        QCOMPARE(row, 3);
        // hextoraw('0aff') comes back as the two raw bytes 0x0a and 0xff.
        QCOMPARE(q.valueAt(0, 6), QVariant(QByteArray("\x0a\xff", 2)));
        QCOMPARE(q.valueAt(2, 7).toString(), QStringLiteral("ünï 77"));
    }

    // Error offsets count in the SQL's QString characters, not UTF-8 bytes. In "select 'ß',
    // bad_column", bad_column starts at index 12, although ß takes two bytes, which would put it
    // at byte 13.
    void errorOffsetsInCharacters() {
        Session s;
        logon(s);
        const QString sql = QStringLiteral("select 'äöü€ 𝄞', name from no_such_table");
        Query q(&s);
        q.setSql(sql);
        const DatabaseError e = errorOf([&] { q.open(); });
        QCOMPARE(e.code(), 942);
        QCOMPARE(e.message(), QStringLiteral("ORA-00942: table or view does not exist"));
        QCOMPARE(e.offset(), int(sql.indexOf(QLatin1String("no_such_table"))));

        q.setSql(QStringLiteral("select 'ß', bad_column from items"));
        const DatabaseError e2 = errorOf([&] { q.open(); });
        QCOMPARE(e2.code(), 904);
        QCOMPARE(e2.offset(), 12);
    }

    void breakFromAnotherThread() {
        // A four-way cross join of items is 250^4 rows, far too many to finish in 300 ms.
        // breakExecution, called from another thread, cancels the open with 1013. The thread is
        // joined before any check so it cannot outlive the captured session.
        Session s;
        logon(s);
        Query q(&s);
        // Far too many rows to count before the break arrives.
        q.setSql(QStringLiteral("select count(*) from items a, items b, items c, items d"));
        std::thread breaker([&s] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            s.breakExecution();
        });
        const DatabaseError e = errorOf([&] { q.open(); });
        breaker.join();
        QCOMPARE(e.code(), 1013);
        QVERIFY(e.message().startsWith(QLatin1String("ORA-01013: ")));
        // The session is usable afterwards.
        QCOMPARE(count(s, QStringLiteral("items")), 250);
    }

    // A grid fetching in a worker while the window runs DDL and queries on the same session:
    // the calls take turns instead of racing inside the engine.
    void oneSessionFromTwoThreads() {
        // The reader uses fetchRows 1, so it calls into the session once per row and interleaves
        // tightly with the DDL on the main thread. Error 8103, raised when DDL ends open cursors,
        // is tolerated; any other error sets failed. done stops the reader, and it is joined
        // before the asserts.
        Session s;
        logon(s);
        std::atomic<int> readRows = 0;
        std::atomic<bool> failed = false;
        std::atomic<bool> done = false;
        std::thread reader([&] {
            while (!done) {
                try {
                    Query q(&s);
                    q.setSql(QStringLiteral("select id, name from items order by id"));
                    q.setFetchAll(false);
                    q.setFetchRows(1);
                    q.open();
                    for (; !q.eof(); q.next())
                        ++readRows;
                } catch (const DatabaseError& e) {
                    // DDL ends the session's open cursors; anything else is a fault
                    if (e.code() != 8103) failed = true;
                }
            }
        });
        for (int i = 0; i < 40; ++i) {
            exec(s, QStringLiteral("create table race_%1 (id number)").arg(i));
            exec(s, QStringLiteral("insert into race_%1 select id from items").arg(i));
            QCOMPARE(count(s, QStringLiteral("race_%1").arg(i)), 250);
            exec(s, QStringLiteral("drop table race_%1").arg(i));
        }
        done = true;
        reader.join();
        QVERIFY(!failed);
        QVERIFY(readRows > 0);
    }

    void commitAndRollback() {
        // Session b does not see a's rows until a commits. Rollback discards the second insert,
        // and disconnecting commits the third, so b counts rows 1 and 3.
        Session a, b;
        logon(a);
        logon(b);
        exec(a, QStringLiteral("create table tx (n number)"));
        exec(a, QStringLiteral("insert into tx values (1)"));
        QCOMPARE(count(b, QStringLiteral("tx")), 0);
        a.commit();
        QCOMPARE(count(b, QStringLiteral("tx")), 1);
        exec(a, QStringLiteral("insert into tx values (2)"));
        a.rollback();
        QCOMPARE(count(a, QStringLiteral("tx")), 1);
        // Disconnecting commits.
        exec(a, QStringLiteral("insert into tx values (3)"));
        a.disconnect();
        QCOMPARE(count(b, QStringLiteral("tx")), 2);
        exec(b, QStringLiteral("drop table tx"));
    }

    void queryOutlivesItsConnection() {
        // Once its session disconnects, the query fails with 3114 rather than using the old
        // connection. After a new logon it is prepared again. Once the Session object itself is
        // destroyed, it still reports 3114.
        auto s = std::make_unique<Session>();
        logon(*s);
        Query q(s.get());
        q.setSql(QStringLiteral("select id from items"));
        q.setFetchAll(false);
        q.setFetchRows(10);
        q.open();
        s->disconnect();
        QCOMPARE(errorOf([&] { q.open(); }).code(), 3114);
        logon(*s);
        q.open(); // prepared again on the new connection
        QCOMPARE(q.recordCount(), 10);
        s.reset();
        QCOMPARE(errorOf([&] { q.open(); }).code(), 3114);
    }

    void monitorSeesStatementsMasked() {
        // statementSent fires once for each statement sent; the password after "identified by" is
        // replaced with asterisks in what the monitor reports.
        Session s;
        logon(s);
        QSignalSpy spy(StatementMonitor::instance(), &StatementMonitor::statementSent);
        exec(s, QStringLiteral("create user mon_u identified by Hidden_9"));
        exec(s, QStringLiteral("drop user mon_u"));
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("create user mon_u identified by *****"));
    }

    void scriptRun() {
        // Statements end at ';'. "prompt hello" goes to the directive handler instead of the
        // server. With Continue, the failing insert is reported and later statements still run.
        // statementDone fires only for the three that succeeded (create and two inserts), which
        // leaves 2 rows.
        Session s;
        logon(s);
        Script sc(&s);
        sc.setText(QStringLiteral("create table sc (n number);\nprompt hello\n"
                                  "insert into sc values (1);\ninsert into nowhere values (1);\n"
                                  "insert into sc values (2);\n"));
        QStringList directives, errors;
        QList<qint64> done;
        sc.setDirectiveHandler([&](const ScriptStatement& d) { directives << d.text; });
        sc.setStatementDone([&](const ScriptStatement&, qint64 rows) { done << rows; });
        sc.setErrorHandler([&](const DatabaseError& e, const QString& st) {
            errors << e.message().left(9) + u' ' + st;
            return Script::ErrorAction::Continue;
        });
        sc.execute();
        QCOMPARE(directives, QStringList{QStringLiteral("prompt hello")});
        QCOMPARE(errors, QStringList{QStringLiteral("ORA-00942 insert into nowhere values (1)")});
        QCOMPARE(done.size(), 3);
        QCOMPARE(count(s, QStringLiteral("sc")), 2);

        // EXEC runs as a block (whether or not the server accepts the call).
        QStringList sent;
        // EXEC and EXECUTE lines are sent wrapped in BEGIN ... END;. Whichever handler fires, the
        // text recorded is the wrapped block.
        sc.setText(QStringLiteral("exec dbms_output.put_line('x');\nexecute null"));
        sc.setStatementDone([&](const ScriptStatement& st, qint64) { sent << st.text; });
        sc.setErrorHandler([&](const DatabaseError&, const QString& st) {
            sent << st;
            return Script::ErrorAction::Continue;
        });
        sc.execute();
        QCOMPARE(sent, (QStringList{QStringLiteral("BEGIN dbms_output.put_line('x'); END;"),
                                    QStringLiteral("BEGIN null; END;")}));

        // Stop: the error comes out and later statements do not run.
        sc.setText(QStringLiteral("insert into nowhere values (1);\ninsert into sc values (3);"));
        // Stop makes execute throw the error itself, so the second insert never runs and sc still
        // holds 2 rows.
        sc.setErrorHandler(
            [](const DatabaseError&, const QString&) { return Script::ErrorAction::Stop; });
        QCOMPARE(errorOf([&] { sc.execute(); }).code(), 942);
        QCOMPARE(count(s, QStringLiteral("sc")), 2);
        exec(s, QStringLiteral("drop table sc"));
    }

    void plsqlBlock() {
        // execute on an anonymous block returns normally (code -1), classifies it as PlSql and
        // leaves no open result set.
        Session s;
        logon(s);
        Query q(&s);
        q.setSql(QStringLiteral("begin\n  null;\nend;"));
        const DatabaseError e = errorOf([&] { q.execute(); });
        QCOMPARE(e.code(), -1);
        QCOMPARE(q.statementType(), StatementType::PlSql);
        QVERIFY(!q.isOpen());
    }

    // A procedure that does not compile is kept, INVALID, and its CREATE fails with ORA-24344.
    void createWithCompilationErrorsFails() {
        // The server answers 24344, yet the procedure is stored with status INVALID. It is dropped
        // so the file stays clean for later runs.
        Session s;
        logon(s);
        Query q(&s);
        q.setSql(QStringLiteral("create or replace procedure broken_unit is\nbegin\n  nothing_here;\nend;"));
        const DatabaseError e = errorOf([&] { q.execute(); });
        QCOMPARE(e.code(), 24344);
        QCOMPARE(orv::test::rowsOf(s, QStringLiteral("select status from user_objects where "
                                                     "object_name = 'BROKEN_UNIT'")),
                 QStringList{QStringLiteral("INVALID")});
        exec(s, QStringLiteral("drop procedure broken_unit"));
    }

    void editableTable() {
        Session s;
        logon(s);
        exec(s, QStringLiteral("create table ed (id number(5), txt varchar2(20))"));
        for (int i = 1; i <= 5; ++i)
            exec(s, QStringLiteral("insert into ed values (%1, 'r%1')").arg(i));
        // With fetchRows 2, open loads two of the five rows. Walking with next fetches the rest,
        // after which fetchedAll is true.
        EditableTable t(&s);
        t.setTable(QStringLiteral("SYSTEM"), QStringLiteral("ED"));
        t.setFetchRows(2);
        t.open();
        QCOMPARE(t.fieldCount(), 2);
        QCOMPARE(t.fieldName(1), QStringLiteral("TXT"));
        QCOMPARE(t.rowCount(), 2);
        int walked = 0;
        for (t.first(); !t.eof(); t.next())
            ++walked;
        QCOMPARE(walked, 5);
        QVERIFY(t.fetchedAll());

        // Update through the ROWID.
        t.moveTo(2);
        const int id = t.value(0).toInt();
        t.setField(QStringLiteral("txt"), QStringLiteral("changed"));
        QCOMPARE(t.state(), EditableTable::State::Edit);
        t.post();
        QCOMPARE(t.value(1).toString(), QStringLiteral("changed"));
        Query q(&s);
        q.setSql(QStringLiteral("select txt from ed where id = :id"));
        q.setParam(QStringLiteral("id"), id);
        q.open();
        QCOMPARE(q.asString(0), QStringLiteral("changed"));

        // Delete, with a check that first refuses.
        t.setBeforeDelete([](int) { return false; });
        t.remove();
        QCOMPARE(t.rowCount(), 5);
        t.setBeforeDelete({});
        t.remove();
        QCOMPARE(t.rowCount(), 4);
        QCOMPARE(count(s, QStringLiteral("ed")), 4);

        // Insert; cancel drops a pending change.
        t.insert();
        t.setField(0, 99);
        t.setField(1, QStringLiteral("new"));
        t.post();
        QCOMPARE(count(s, QStringLiteral("ed where id = 99")), 1);
        t.first();
        t.setField(1, QStringLiteral("never"));
        t.cancel();
        QVERIFY(t.value(1).toString() != QStringLiteral("never"));
        t.refresh();
        t.moveTo(1000);
        QCOMPARE(t.rowCount(), 5);
        QCOMPARE(t.currentRow(), 4);

        // A name that would break out of its quotes is refused.
        t.setTable(QStringLiteral("SYSTEM"), QStringLiteral("ED\" from dual --"));
        // A name that would break out of its quotes is refused with code 0, which marks a
        // client-side refusal rather than a server error code.
        QCOMPARE(errorOf([&] { t.open(); }).code(), 0);
        exec(s, QStringLiteral("drop table ed"));
    }

    void embeddedByName() {
        // A connect string with a bare name (Unit_Named) resolves to unit_named.odb in
        // embeddedDataFolder(). The file and its -wal and -shm companions are removed before and
        // after, so the run starts fresh and leaves nothing behind. A code of -1 means connect
        // succeeded.
        const QString file = embeddedDataFolder() + QStringLiteral("/unit_named.odb");
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(file + suffix);
        Session s;
        s.setConnectString(QStringLiteral("system/Pw_12345@embedded:Unit_Named"));
        s.setCreateIfMissing(true);
        const DatabaseError e = errorOf([&] { s.connect(); });
        QVERIFY2(e.code() == -1, qPrintable(e.message()));
        QVERIFY(QFileInfo::exists(file));
        s.disconnect();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(file + suffix);
    }
};

// Runs the slots without a GUI application object, since no slot here needs widgets.
QTEST_GUILESS_MAIN(TestEmbedded)
#include "tst_embedded.moc"
