// Text conventions, account status decoding and the runner's timing text.
#include "core/orabase.h"
#include "core/runner.h"
#include "core/textconv.h"

#include <QLocale>
#include <QTest>

// Each *_data slot declares columns and adds rows, and QtTest then runs the slot of the same name
// once per row, reading that row's values with QFETCH.
class TstCoreText : public QObject {
    Q_OBJECT
private slots:
    void quote_data();
    void quote();
    void ownerAndName_data();
    void ownerAndName();
    void versions_data();
    void versions();
    void dictPrefix();
    void accountStatus_data();
    void accountStatus();
    void seconds_data();
    void seconds();
    void secondsUseTheUsersDecimalSeparator();
};

// Each row fixes the quoting rule: the text is wrapped in single quotes and every quote inside is
// doubled. For example, O'Brien becomes 'O''Brien', and the two quotes of "only quotes" become
// four, plus the outer pair, six in all.
void TstCoreText::quote_data() {
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("plain") << "SCOTT"
                           << "'SCOTT'";
    QTest::newRow("embedded quote") << "O'Brien"
                                    << "'O''Brien'";
    QTest::newRow("only quotes") << "''"
                                 << "''''''";
    QTest::newRow("empty") << ""
                           << "''";
    // Every inner quote is doubled, so the quotes in this row stay inside one literal and cannot
    // end it early.
    QTest::newRow("injection stays literal") << "x' or '1'='1"
                                             << "'x'' or ''1''=''1'";
}

void TstCoreText::quote() {
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(QUOTE(in), out);
}

// The rows fix the split at the first point only. The owner is upper-cased and unquoted, while the
// name keeps its case once its quotes are dropped. So "a.b.c" gives owner A and name b.c, and text
// with no point or a leading point gives an empty owner.
void TstCoreText::ownerAndName_data() {
    QTest::addColumn<QString>("qualified");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("name");
    QTest::newRow("no point") << "EMP"
                              << ""
                              << "EMP";
    QTest::newRow("two points") << "a.b.c"
                                << "A"
                                << "b.c";
    QTest::newRow("quoted parts") << "\"App\".\"EMP\""
                                  << "APP"
                                  << "EMP";
    QTest::newRow("name case kept") << "app.Emp"
                                    << "APP"
                                    << "Emp";
    QTest::newRow("quoted without point") << "\"Mixed\""
                                          << ""
                                          << "Mixed";
    QTest::newRow("leading point") << ".x"
                                   << ""
                                   << "x";
    QTest::newRow("empty") << ""
                           << ""
                           << "";
}

void TstCoreText::ownerAndName() {
    QFETCH(QString, qualified);
    QFETCH(QString, owner);
    QFETCH(QString, name);
    QCOMPARE(OwnerOf(qualified), owner);
    QCOMPARE(NameOf(qualified), name);
}

// The major number decides: 8 sets is8, 9 and 10 set is9or10, and 11, an empty text and "1.0" set
// neither. The last shows a leading 1 is not read as 10 or 11.
void TstCoreText::versions_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("is8");
    QTest::addColumn<bool>("is9or10");
    QTest::newRow("8i") << "8.1.7.0.0" << true << false;
    QTest::newRow("9i") << "9.2.0.1.0" << false << true;
    QTest::newRow("10g") << "10.2.0.1.0" << false << true;
    QTest::newRow("11g") << "11.1.0.6.0" << false << false;
    QTest::newRow("1 alone") << "1.0" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TstCoreText::versions() {
    QFETCH(QString, version);
    QFETCH(bool, is8);
    QFETCH(bool, is9or10);
    QCOMPARE(IsVersion8(version), is8);
    QCOMPARE(IsVersion9or10(version), is9or10);
}

// The connect mode picks the view family: a normal connection reads ALL_ views, and both SYSOPER
// and SYSDBA read DBA_ views.
void TstCoreText::dictPrefix() {
    orv::access::Session s;
    s.setConnectMode(cmNormal);
    QCOMPARE(DictPrefix(&s), QStringLiteral("ALL_"));
    s.setConnectMode(cmSysOper);
    QCOMPARE(DictPrefix(&s), QStringLiteral("DBA_"));
    s.setConnectMode(cmSysDBA);
    QCOMPARE(DictPrefix(&s), QStringLiteral("DBA_"));
    // An unconnected session reports no version, so neither variant is chosen.
    QVERIFY(!IsVersion8(&s));
    QVERIFY(!IsVersion9or10(&s));
}

// The rows show exact, case-sensitive matching. Only "OPEN" gives asOpen, and the three EXPIRED
// texts, even "EXPIRED & LOCKED", give asExpired. Anything else, including a date, an empty text
// or lower-case "open", falls back to asLocked.
void TstCoreText::accountStatus_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("status");
    QTest::newRow("open") << "OPEN" << int(asOpen);
    QTest::newRow("locked") << "LOCKED" << int(asLocked);
    QTest::newRow("locked timed") << "LOCKED(TIMED)" << int(asLocked);
    QTest::newRow("expired") << "EXPIRED" << int(asExpired);
    QTest::newRow("expired grace") << "EXPIRED(GRACE)" << int(asExpired);
    QTest::newRow("expired and locked") << "EXPIRED & LOCKED" << int(asExpired);
    QTest::newRow("a date") << "13-DEC-26" << int(asLocked);
    QTest::newRow("empty") << "" << int(asLocked);
    QTest::newRow("lower case open") << "open" << int(asLocked);
}

void TstCoreText::accountStatus() {
    QFETCH(QString, text);
    QFETCH(int, status);
    QCOMPARE(int(ParseAccountStatus(text)), status);
}

// The rows fix milliseconds as seconds with trailing zeros and a bare point dropped. 1500 gives
// 1.5, 3000 gives 3, 47 gives 0.047, and 123456789 gives 123456.789 with no group separators.
void TstCoreText::seconds_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << qint64(0) << "0";
    QTest::newRow("47 ms") << qint64(47) << "0.047";
    QTest::newRow("half") << qint64(500) << "0.5";
    QTest::newRow("no trailing zeros") << qint64(1500) << "1.5";
    QTest::newRow("whole") << qint64(3000) << "3";
    QTest::newRow("long") << qint64(123456789) << "123456.789";
}

void TstCoreText::seconds() {
    // The C locale is set in every row because the German slot below changes the process-wide
    // default. If a compare there fails, its closing restore never runs.
    QLocale::setDefault(QLocale::c());
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(FormatSeconds(ms), text);
    // CompletedText wraps the same seconds text in a fixed sentence, so one row checks both.
    QCOMPARE(CompletedText(ms), "Statement completed. (" + text + " sec.)");
}

// Under a German default locale the separator becomes a comma, both alone and inside the sentence,
// and still no group separator appears.
void TstCoreText::secondsUseTheUsersDecimalSeparator() {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(CompletedText(47), QStringLiteral("Statement completed. (0,047 sec.)"));
    QCOMPARE(FormatSeconds(123456789), QStringLiteral("123456,789"));
    QLocale::setDefault(QLocale::c());
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstCoreText)
#include "tst_core_text.moc"
