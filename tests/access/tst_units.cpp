// Parts of the access layer that need no database: masking, connect strings, embedded names,
// value texts and error offsets.
#include "driver.h"
#include "orv/access/format.h"
#include "orv/access/monitor.h"
#include "orv/access/session.h"
#include "rowstore.h"

#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

using namespace orv::access;

// Tests parts of the access layer that run without a database: the row store and packed dates,
// masking of passwords in statement text, connect strings and embedded database paths, number and
// date texts, byte-to-character error offsets, and the failure raised for compilation warnings.
// Most checks are data-driven, where a _data slot builds named rows and the matching slot fetches
// them with QFETCH and compares one function's output. initTestCase runs before every other slot
// and switches QStandardPaths to test mode, so the embedded data folder resolves to a test
// location instead of the user's own.
class TestUnits : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Cells of every kind over several row blocks and text pools, large values among small
    // ones, cells left unset, and the store emptied and filled again.
    void rowStore() {
        // reset sets the column count, four here; the reads at column 4 and below 0 later check
        // that cells past the edges read as NULL.
        RowStore st;
        st.reset(4);
        const int rows = 5000; // several blocks of rows
        // The r % 97 test comes first, so r = 0 gives 70000 letters rather than an empty text, and
        // r = 970 is large although divisible by 10.
        auto text = [](int r) {
            // Mostly short, sometimes empty, now and then larger than a pool.
            if (r % 97 == 0) return QString(70000 + r, QChar(u'a' + r % 26));
            if (r == 1) return QString(40000, QChar(u'x')); // more than a new pool's first size
            if (r % 10 == 0) return QString();
            // The non-ASCII letter makes the UTF-8 byte length differ from the character count, so
            // decoding must use the byte length given.
            return QStringLiteral("värde %1").arg(r);
        };
        // Days stop at 28 so every month and year gives a valid date; r = 4999 gives year 5000,
        // month 8, day 16, 07:19:19.999.
        auto date = [](int r) {
            return QDateTime(QDate(1 + r % 9999, 1 + r % 12, 1 + r % 28),
                             QTime(r % 24, r % 60, r % 60, r % 1000));
        };
        // The second pass checks that clear followed by refilling reads back the same as a fresh
        // store.
        for (int pass = 0; pass < 2; ++pass) {
            st.clear();
            for (int r = 0; r < rows; ++r) {
                st.addRow();
                // Every fifth row leaves column 0 unset, which must read back as a NULL kind and a
                // null value.
                if (r % 5 != 4)
                    st.setInteger(0, r % 2 ? std::numeric_limits<qint64>::min() + r
                                           : std::numeric_limits<qint64>::max() - r);
                const QByteArray utf8 = text(r).toUtf8();
                // setText takes UTF-8 bytes and their length; value() must give back the same
                // QString.
                st.setText(1, utf8.constData(), utf8.size());
                if (r % 3 == 0) {
                    const QDateTime d = date(r);
                    st.setDateTime(2, PackedDateTime::pack(d.date().year(), d.date().month(),
                                                           d.date().day(), d.time().hour(),
                                                           d.time().minute(), d.time().second(),
                                                           d.time().msec()));
                } else {
                    // Odd rows store small negatives such as -0.1, even rows huge values such as
                    // 1e300 / 3 for r = 2, both compared exactly on read.
                    st.setFloat(2, r % 2 ? -0.1 * r : 1e300 / (r + 1));
                }
                // Length r % 7 filled with r % 3, so r = 3 stores three zero bytes and r = 0 an
                // empty array; the explicit size keeps the zeros.
                const QByteArray bytes(r % 7, char(r % 3)); // zero bytes inside
                st.setBytes(3, bytes.constData(), bytes.size());
            }
            QCOMPARE(st.rows(), qsizetype(rows));
            for (int r = 0; r < rows; ++r) {
                if (r % 5 == 4) {
                    QCOMPARE(st.kind(r, 0), CellKind::Null);
                    QVERIFY(st.value(r, 0).isNull());
                } else {
                    QCOMPARE(st.value(r, 0).toLongLong(),
                             r % 2 ? std::numeric_limits<qint64>::min() + r
                                   : std::numeric_limits<qint64>::max() - r);
                }
                QCOMPARE(st.value(r, 1).toString(), text(r));
                if (r % 3 == 0) {
                    // Rows with r % 3 == 0 hold dates in column 2, the rest hold floats, so one
                    // column carries two cell kinds.
                    QCOMPARE(st.kind(r, 2), CellKind::DateTime);
                    const QDateTime got = st.value(r, 2).toDateTime();
                    // Date and time are compared separately, so milliseconds must survive the
                    // packing too.
                    QCOMPARE(got.date(), date(r).date());
                    QCOMPARE(got.time(), date(r).time());
                } else {
                    QCOMPARE(st.value(r, 2).toDouble(), r % 2 ? -0.1 * r : 1e300 / (r + 1));
                }
                QCOMPARE(st.value(r, 3).toByteArray(), QByteArray(r % 7, char(r % 3)));
            }
        }
        // Outside the store reads as NULL.
        for (auto [r, c] : {std::pair{-1, 0}, {rows, 0}, {0, -1}, {0, 4}})
            QCOMPARE(st.kind(r, c), CellKind::Null);
        // A reset with fewer columns also empties the store, and the new row starts with both
        // cells NULL.
        st.reset(2);
        QCOMPARE(st.rows(), qsizetype(0));
        st.addRow();
        QVERIFY(st.value(0, 0).isNull() && st.value(0, 1).isNull());
    }

    // Dates before the common era and on the last day of a year keep every field.
    void packedDates() {
        // Each triple of arrays is unpacked into year, month, day, hour, minute, second and
        // millisecond; the years reach below zero and up to 9999.
        for (auto [y, mo, d, h, mi, s, ms] :
             {std::array{-4712, 1, 1, 0, 0, 0, 0}, std::array{9999, 12, 31, 23, 59, 59, 999},
              std::array{1, 2, 28, 12, 30, 5, 1}}) {
            // Packing then unpacking must return every field unchanged.
            const QDateTime got =
                PackedDateTime::unpack(PackedDateTime::pack(y, mo, d, h, mi, s, ms));
            QCOMPARE(got.date(), QDate(y, mo, d));
            QCOMPARE(got.time(), QTime(h, mi, s, ms));
        }
    }

    // Each row pairs a text with its expected masked form; a secret of any length becomes exactly
    // five asterisks.
    void mask_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("create user") << "create user bob identified by secret1"
                                     << "create user bob identified by *****";
        QTest::newRow("case and blanks") << "ALTER USER bob\n  Identified   By Tiger;"
                                         << "ALTER USER bob\n  Identified   By *****;";
        // A quoted password with a doubled quote and a blank is replaced whole, quotes included.
        QTest::newRow("quoted") << "alter user bob identified by \"pa ss\"\"w\" account unlock"
                                << "alter user bob identified by ***** account unlock";
        QTest::newRow("replace old") << "alter user bob identified by new1 replace old1"
                                     << "alter user bob identified by ***** replace *****";
        // The VALUES keyword stays and only the literal after it is masked.
        QTest::newRow("values hash") << "create user x identified by values 'AB12CD'"
                                     << "create user x identified by values *****";
        QTest::newRow("two in one text")
            << "create user a identified by p1;\ncreate user b identified by p2;"
            << "create user a identified by *****;\ncreate user b identified by *****;";
        QTest::newRow("database link")
            << "create database link l connect to u identified by pw using 'db'"
            << "create database link l connect to u identified by ***** using 'db'";
        QTest::newRow("logon") << "scott/tiger@orcl"
                               << "scott/*****@orcl";
        // The password runs from the first slash to the last @, so "a/b@c" is hidden and the
        // server kept.
        QTest::newRow("logon, password with / and @")
            << "connect sys/a/b@c@embedded:demo as sysdba"
            << "connect sys/*****@embedded:demo as sysdba";
        QTest::newRow("connect without server") << "CONN scott/tiger"
                                                << "CONN scott/*****";
        // A slash between names and an @ inside a literal are not taken for a logon.
        QTest::newRow("nothing to hide") << "select a/b from t where c = '@x'"
                                         << "select a/b from t where c = '@x'";
        QTest::newRow("identified externally") << "create user ops$x identified externally"
                                               << "create user ops$x identified externally";

        // Comments and line breaks between the words, as the engine reads them.
        QTest::newRow("block comment between") << "alter user x identified /**/ by pw"
                                               << "alter user x identified /**/ by *****";
        QTest::newRow("comments and lines")
            << "alter user x identified -- the new one\n/* set by ops */ by\n  pw account unlock"
            << "alter user x identified -- the new one\n/* set by ops */ by\n  ***** account "
               "unlock";
        // A comment right before the password stays and only the quoted password is replaced.
        QTest::newRow("comment before the password") << "create user x identified by/*x*/\"Pw 1\""
                                                     << "create user x identified by/*x*/*****";
        QTest::newRow("comment inside replace")
            << "alter user x identified by n1 /*a*/ replace /*b*/ o1"
            << "alter user x identified by ***** /*a*/ replace /*b*/ *****";
        QTest::newRow("values on its own line") << "create user x identified by\nvalues\n'S:AB12'"
                                                << "create user x identified by\nvalues\n*****";
        // With nothing after it, VALUES itself is taken as the password.
        QTest::newRow("values as the password") << "alter user x identified by values;"
                                                << "alter user x identified by *****;";
        QTest::newRow("role")
            << "create role r identified  by \"rp\"; alter role r identified by q2"
            << "create role r identified  by *****; alter role r identified by *****";
        // Each password in a comma list is masked separately.
        QTest::newRow("grant with passwords") << "grant connect to a, b identified by pa, pb"
                                              << "grant connect to a, b identified by *****, *****";
        QTest::newRow("password of odd characters")
            << "alter user x identified by p&w!d|x#1 account lock"
            << "alter user x identified by ***** account lock";
        QTest::newRow("non-ASCII text around")
            << "create user \"Jürgen\" identified by Grüße1 -- ä\n"
            << "create user \"Jürgen\" identified by ***** -- ä\n";
        // A bind placeholder holds no secret in the text, so it is left as it is.
        QTest::newRow("bind holds the password") << "alter user x identified by :pw"
                                                 << "alter user x identified by :pw";

        // Statements set aside in comments.
        QTest::newRow("in a line comment")
            << "select 1 from dual -- was: alter user x identified by pw\n;"
            << "select 1 from dual -- was: alter user x identified by *****\n;";
        QTest::newRow("in a block comment") << "/* connect scott/tiger\n */ select 1 from dual"
                                            << "/* connect scott/*****\n */ select 1 from dual";

        // Scripts: CONNECT lines and logons among statements.
        QTest::newRow("connect in a script") << "select 1 from dual;\nconn hr/Hr_pw1\nselect 2 "
                                                "from dual;\nconnect sys/\"s p\"@db as sysdba\n"
                                             << "select 1 from dual;\nconn hr/*****\nselect 2 from "
                                                "dual;\nconnect sys/*****@db as sysdba\n";
        // An empty password between slash and @ leaves nothing to replace.
        QTest::newRow("connect with an empty password") << "connect system/@embedded:x"
                                                        << "connect system/@embedded:x";
        // The semicolon after the password ends it and stays visible.
        QTest::newRow("connect, password with ;") << "connect a/b;\n"
                                                  << "connect a/*****;\n";
        QTest::newRow("logon to a file database") << "sys/pw@embedded:/tmp/a.odb"
                                                  << "sys/*****@embedded:/tmp/a.odb";

        // String literals that build such a statement (dynamic SQL).
        QTest::newRow("literal holds it")
            << "begin execute immediate 'alter user x identified by pw'; end;"
            << "begin execute immediate 'alter user x identified by *****'; end;";
        // The literal joined right after "identified by " is taken as the password and masked.
        QTest::newRow("concatenated literal")
            << "begin\n  execute immediate 'alter user x identified by ' || 'pw';\nend;"
            << "begin\n  execute immediate 'alter user x identified by ' || '*****';\nend;";
        QTest::newRow("concatenated, quoted, with chr")
            << "begin execute immediate 'alter user x identified by ' || chr(34) || 'p w' || "
               "chr(34); end;"
            << "begin execute immediate 'alter user x identified by ' || chr(34) || '*****' || "
               "chr(34); end;";
        QTest::newRow("words split over literals")
            << "execute immediate 'create role r identified' || ' by ' || 'pw'"
            << "execute immediate 'create role r identified' || ' by ' || '*****'";
        QTest::newRow("comment in the literal")
            << "execute immediate 'alter user x identified /**/ by \"p''w\" replace old1'"
            << "execute immediate 'alter user x identified /**/ by ***** replace *****'";
        // The secret is found even when the statement is built across two statements in the same
        // text.
        QTest::newRow("built in two statements")
            << "declare s varchar2(99) := 'alter user x identified by ';\nbegin s := s || 'pw';\n"
               "execute immediate s; end;"
            << "declare s varchar2(99) := 'alter user x identified by ';\nbegin s := s || "
               "'*****';\n"
               "execute immediate s; end;";
        QTest::newRow("q-quoted literal")
            << "execute immediate q'[alter user x identified by pw]'"
            << "execute immediate q'[alter user x identified by *****]'";
        // The doubled quotes of the nested literal are read as one level deeper, and the password
        // inside is masked.
        QTest::newRow("dynamic SQL inside dynamic SQL")
            << "execute immediate 'begin execute immediate ''alter user x identified by pw''; end;'"
            << "execute immediate 'begin execute immediate ''alter user x identified by *****''; "
               "end;'";
        // The password comes from a variable, so there is nothing to mask; holdsSecret still flags
        // this text.
        QTest::newRow("password in a variable")
            << "execute immediate 'alter user x identified by ' || p;"
            << "execute immediate 'alter user x identified by ' || p;";

        // Texts the engine cannot read: masked from IDENTIFIED on when in doubt.
        QTest::newRow("unterminated quoted password") << "alter user x identified by \"pw"
                                                      << "alter user x identified by *****";
        QTest::newRow("unterminated after the password")
            << "alter user x identified by pw replace 'old"
            << "alter user x identified by ***** replace *****";
        // The first quote never closes, so all after IDENTIFIED, "by" and the semicolon included,
        // becomes one masked run.
        QTest::newRow("unterminated literal holding it")
            << "select 'a from dual;\ncreate user x identified by pw;"
            << "select 'a from dual;\ncreate user x identified *****";

        // Ordinary statements stay as they are.
        QTest::newRow("column named identified") << "select identified, by_x from t identified "
                                                    "where identified = 'BY' order by identified"
                                                 << "select identified, by_x from t identified "
                                                    "where identified = 'BY' order by identified";
        QTest::newRow("literal naming the words") << "select 'identified by' from dual"
                                                  << "select 'identified by' from dual";
        QTest::newRow("division and a link") << "select a/b, c/d from t@remote where e = 'x@y'"
                                             << "select a/b, c/d from t@remote where e = 'x@y'";
        QTest::newRow("connect by") << "select level from dual connect by level <= 3"
                                    << "select level from dual connect by level <= 3";
    }
    void mask() {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        // Called without a position pointer, the second parameter left at its default.
        QCOMPARE(StatementMonitor::maskSecrets(text), masked);
    }

    // Kept out of the query history even where nothing is masked.
    void holdsSecret_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("holds");
        QTest::newRow("password") << "alter user x identified /* */ by pw" << true;
        QTest::newRow("ends at identified by") << "alter user x identified by" << true;
        QTest::newRow("literal naming the words") << "select 'identified by' from dual" << true;
        QTest::newRow("built from a variable")
            << "execute immediate 'alter user x identified by ' || p" << true;
        QTest::newRow("unreadable with identified")
            << "create user x IDENTIFIED externally '" << true;
        QTest::newRow("unreadable without") << "select 'a from dual" << false;
        // A bind placeholder carries no password in the text, so the text may be kept.
        QTest::newRow("bind") << "alter user x identified by :pw" << false;
        QTest::newRow("column named identified") << "select identified from t" << false;
        QTest::newRow("ordinary") << "select a/b from t where c = '@x'" << false;
    }
    void holdsSecret() {
        QFETCH(QString, text);
        QFETCH(bool, holds);
        QCOMPARE(StatementMonitor::holdsSecret(text), holds);
    }

    // A position in the text lands on the same place of the masked text.
    void maskKeepsPosition() {
        // The twelve-character password becomes five asterisks, so text after it moves back by
        // seven characters.
        const QString text =
            QStringLiteral("create user ä identified by longpassword\nquota 1 on nosuch");
        int at = int(text.indexOf(QLatin1String("nosuch")));
        // maskSecrets rewrites the position in place so it points at the same spot in the masked
        // text.
        const QString masked = StatementMonitor::maskSecrets(text, &at);
        QCOMPARE(masked.mid(at, 6), QStringLiteral("nosuch"));
        // A position inside the password lands on the start of its "*****" in the masked text.
        at = int(text.indexOf(QLatin1String("password")));
        StatementMonitor::maskSecrets(text, &at);
        QCOMPARE(masked.mid(at, 5), QStringLiteral("*****"));
        // A position before any secret is returned unchanged.
        at = 3;
        StatementMonitor::maskSecrets(text, &at);
        QCOMPARE(at, 3);
    }

    void monitorMasksWhatItSends() {
        // The spy records each statementSent emission with its arguments.
        QSignalSpy spy(StatementMonitor::instance(), &StatementMonitor::statementSent);
        StatementMonitor::instance()->report(QStringLiteral("alter user x identified by hush"));
        // report emits at once, so the signal is already recorded when report returns.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy[0][0].toString(), QStringLiteral("alter user x identified by *****"));
        // The second argument is the time the statement was sent.
        QVERIFY(spy[0][1].toDateTime().isValid());
    }

    void connectString_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("server");
        QTest::newRow("plain") << "scott/tiger@orcl"
                               << "scott"
                               << "tiger"
                               << "orcl";
        // The user ends at the first slash and the password at the last @, giving "p/w@x" and
        // server "embedded:demo".
        QTest::newRow("slash and at in password") << "sys/p/w@x@embedded:demo"
                                                  << "sys"
                                                  << "p/w@x"
                                                  << "embedded:demo";
        QTest::newRow("empty password") << "system/@embedded:/tmp/a.odb"
                                        << "system"
                                        << ""
                                        << "embedded:/tmp/a.odb";
        QTest::newRow("no server") << "scott/tiger"
                                   << "scott"
                                   << "tiger"
                                   << "";
        // Without a slash the user runs up to the @ and the password is empty.
        QTest::newRow("no password") << "scott@db"
                                     << "scott"
                                     << ""
                                     << "db";
    }
    void connectString() {
        QFETCH(QString, text);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, server);
        Session s;
        s.setConnectString(text);
        QCOMPARE(s.userName(), user);
        QCOMPARE(s.password(), password);
        QCOMPARE(s.server(), server);
        // The rebuilt connect string is compared only when the text has both separators.
        if (text.contains(u'/') && text.contains(u'@')) QCOMPARE(s.connectString(), text);
    }

    // The prefix is matched in any case, the name is lowercased and gets ".odb", and any name with
    // a path part, "..", a backslash, a leading dot or nothing at all is refused with an empty
    // path.
    void embeddedNames_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>(
            "file"); // relative to the data folder, or absolute; empty: refused
        QTest::newRow("name") << "embedded:demo"
                              << "demo.odb";
        QTest::newRow("case folded") << "EMBEDDED:Sales_2"
                                     << "sales_2.odb";
        QTest::newRow("dots allowed") << "embedded:a.b-c"
                                      << "a.b-c.odb";
        // An absolute path is normalized, so /tmp/x/../y.odb resolves to /tmp/y.odb.
        QTest::newRow("absolute") << "embedded:/tmp/x/../y.odb"
                                  << "/tmp/y.odb";
        QTest::newRow("parent") << "embedded:.."
                                << "";
        QTest::newRow("dot dot inside") << "embedded:a..b"
                                        << "";
        QTest::newRow("relative path") << "embedded:../x"
                                       << "";
        QTest::newRow("sub folder") << "embedded:a/b"
                                    << "";
        QTest::newRow("backslash") << "embedded:a\\b"
                                   << "";
        QTest::newRow("hidden") << "embedded:.x"
                                << "";
        QTest::newRow("empty") << "embedded:"
                               << "";
        QTest::newRow("not embedded") << "orcl"
                                      << "";
    }
    void embeddedNames() {
        QFETCH(QString, server);
        QFETCH(QString, file);
        const QString path = embeddedPathFor(server);
        // An empty expected file means refusal; the failure message shows the path that was
        // returned instead.
        if (file.isEmpty())
            QVERIFY2(path.isEmpty(), qPrintable(path));
        else if (file.startsWith(u'/'))
            QCOMPARE(path, file);
        else
            QCOMPARE(path, embeddedDataFolder() + u'/' + file);
    }

    void dataFolder() {
        // The folder must end with the application's databases path and exist as a directory after
        // the call.
        const QString folder = embeddedDataFolder();
        QVERIFY(folder.endsWith(QLatin1String("/Zelqor/Orvistor/databases")));
        QVERIFY(QFileInfo(folder).isDir());
    }

    void refusedNameIsAClearError() {
        Session s;
        // A name that climbs out of the data folder must be refused when connecting, not just when
        // building the path.
        s.setConnectString(QStringLiteral("system/x@embedded:../../etc/passwd"));
        try {
            s.connect();
            QFAIL("connected");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.message().contains(QLatin1String("Invalid embedded database name")),
                     qPrintable(e.message()));
        }
        // After the refusal the session must remain unconnected.
        QVERIFY(!s.isConnected());
    }

    // The test expects no client library in the environment, so a network server fails with code 0
    // and a message naming the library.
    void noOracleClient() {
        Session s;
        s.setConnectString(QStringLiteral("scott/tiger@orcl"));
        try {
            s.connect();
            QFAIL("connected");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.code(), 0);
            QVERIFY2(e.message().contains(QLatin1String("libclntsh")), qPrintable(e.message()));
        }
    }

    // 0.1 + 0.2 is stored as 0.30000000000000004 and must print as 0.3; 1e20 is written in full,
    // while 1.5e40 switches to "E+" form.
    void numbers_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1.0 << "1";
        QTest::newRow("1.5") << 1.5 << "1.5";
        QTest::newRow("-0.25") << -0.25 << "-0.25";
        QTest::newRow("0") << 0.0 << "0";
        QTest::newRow("sum") << 0.1 + 0.2 << "0.3";
        QTest::newRow("big") << 123456789012.0 << "123456789012";
        QTest::newRow("1e20") << 1e20 << "100000000000000000000";
        QTest::newRow("small") << 0.000125 << "0.000125";
        QTest::newRow("third") << 1.0 / 3 << "0.333333333333333";
        QTest::newRow("huge") << 1.5e40 << "1.5E+40";
    }
    void numbers() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(numberText(value), text);
    }

    // Between 1e-4 and 1e15 (exclusive) the text is the value's 15 significant digits without trailing
    // zeros, which %.15g writes too: a sweep of decimals, sums that miss their decimal by an
    // ulp, and values that only look short.
    void numbersAgreeWithFifteenDigits() {
        std::vector<double> values;
        // Scales run from 10 to 1e7, and i steps by 7 from -2000 to 2000, so values range from
        // -200 down to tiny fractions such as 3e-7.
        for (int k = 1; k <= 7; ++k) {
            const double scale = std::pow(10.0, k);
            for (long long i = -2000; i <= 2000; i += 7)
                values.push_back(double(i) / scale);
            // Fifteen-digit integers divided by a scale give values like 99999999999999.9 that use
            // all fifteen digits.
            for (long long i : {999999999999999LL, 123456789012345LL, 100000000000001LL})
                values.push_back(double(i) / scale);
        }
        double sum = 0;
        // The running sum picks up rounding error, so ten additions give 0.9999999999999999, which
        // must print as 1.
        for (int i = 0; i < 1000; ++i)
            values.push_back(sum += 0.1);
        // These values are stored a little off the decimal they look like; 4.35 * 100 is
        // 434.99999999999994.
        for (double v : {1.005, 2.675, 1.0 - 1e-16, 0.1 + 0.7, 4.35 * 100, 0.0001,
                         99999999999999.9, 1.0 / 3, 2.0 / 3})
            values.push_back(v);
        for (double v : values) {
            // from 999999999999999.5 on the digits round to 1e15, which %.15g writes as 1e+15
            if (v == 0 || std::abs(v) < 1e-4 || std::abs(v) >= 999999999999999.0) continue;
            // QString::number with 'g' and 15 digits serves as the reference for each value kept.
            QCOMPARE(numberText(v), QString::number(v, 'g', 15));
        }
    }

    // Every mask is applied to 2024-03-05 07:08:09.
    void dates_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("text");
        QTest::newRow("default") << ""
                                 << "2024-03-05 07:08:09";
        QTest::newRow("oracle default") << "DD-MON-RR"
                                        << "05-MAR-24";
        QTest::newRow("full") << "YYYY-MM-DD HH24:MI:SS"
                              << "2024-03-05 07:08:09";
        // Day and Month are padded to the longest name, nine characters, so "Tuesday" gets two
        // blanks and "March" four.
        QTest::newRow("words") << "Day, Month DD YYYY HH:MI AM"
                               << "Tuesday  , March     05 2024 07:08 AM";
        // fm drops the padding and leading zeros, and a lowercase "pm" in the mask gives a
        // lowercase "am".
        QTest::newRow("fill mode") << "fmDay, Month DD HH:MI pm"
                                   << "Tuesday, March 5 7:8 am";
        // The quoted word is copied as is, and DDD is the day of the year: 31 + 29 + 5 = 65 in
        // leap year 2024.
        QTest::newRow("quoted text") << "\"day\" DDD"
                                     << "day 065";
    }
    void dates() {
        QFETCH(QString, mask);
        QFETCH(QString, text);
        const QDateTime dt(QDate(2024, 3, 5), QTime(7, 8, 9));
        QCOMPARE(dateText(dt, mask), text);
    }

    void charOffsets() {
        // Ä and Ö take 2 bytes, € 3 and the clef 4 in UTF-8, but 1, 1, 1 and 2 QChars, so
        // "nowhere" starts at byte 28 and character 22.
        const QByteArray utf8 = QStringLiteral("select 'ÄÖ€𝄞' x from nowhere").toUtf8();
        const int byteAt = int(utf8.indexOf("nowhere"));
        const int charAt = int(QStringLiteral("select 'ÄÖ€𝄞' x from nowhere").indexOf(u"nowhere"));
        QCOMPARE(Driver::charOffset(utf8, byteAt), charAt);
        QCOMPARE(Driver::charOffset(utf8, 0), 0);
        // A negative offset is passed through unchanged.
        QCOMPARE(Driver::charOffset(utf8, -1), -1);
        // Byte 9 is the second byte of "Ä", which starts at byte 8, so it maps to that character's
        // position.
        QCOMPARE(Driver::charOffset(utf8, 9), 8); // inside "Ä": the character's own position
    }

    // A stored unit kept with compilation errors is a failure with the server's code, whichever
    // driver reported it as a success with info; other infos leave the execute successful.
    void compilationWarningFails() {
        // The stub cursor does nothing except report the info code held in its field.
        struct InfoCursor : Cursor {
            int info = 0;
            StatementType type() const override { return StatementType::Ddl; }
            QStringList parameterNames() const override { return {}; }
            void bind(const QString&, const QVariant&) override {}
            void execute() override {}
            int fetch(RowStore&, int) override { return 0; }
            QList<ColumnInfo> columns() const override { return {}; }
            qint64 rowsAffected() const override { return 0; }
            int successInfo() const override { return info; }
        } cursor;
        // These codes must pass without any exception.
        for (int info : {0, 1403, 24347}) {
            cursor.info = info;
            failOnCompilationWarning(cursor);
        }
        // This code must turn the success into a DatabaseError with the same code and the message
        // shown.
        cursor.info = 24344;
        try {
            failOnCompilationWarning(cursor);
            QFAIL("no error");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.code(), 24344);
            QCOMPARE(e.message(), QStringLiteral("ORA-24344: success with compilation error"));
        }
    }
};

// Creates a QCoreApplication before running the slots, unlike the application-less main of the
// script tests.
QTEST_GUILESS_MAIN(TestUnits)
#include "tst_units.moc"
