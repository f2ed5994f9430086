// Extraction against embedded databases: a schema with data extracted by orvistor-sql, run into
// a new empty user, extracted again gives the same text (owner aside) and the same rows; the
// same for the demo schemas. Also what a run reports while it goes and how it stops.
#include "common/testdatabase.h"
#include "core/orabase.h"
#include "objects/extract/core/extraction.h"
#include "orv/access/error.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

using namespace orv::extract;

namespace {

// The password given to every user these tests create and log on as.
const QString kPw = QStringLiteral("Fix_pw_1");

// Every object kind, quoted mixed-case names, a 38-digit number, dates, timestamps with
// fractions, NULLs, quotes, "&" and line breaks inside values, a disabled trigger.
const QStringList kFixture = {
    "create table dept (deptno number(4) constraint dept_pk primary key, dname varchar2(30) "
    "constraint dept_dname_nn not null, note clob)",
    "create table \"Mixed Case\" (\"Id\" number(10) constraint \"Mixed_PK\" primary key, "
    "\"Big\" number, \"When\" date, \"At\" timestamp(6), \"Text\" varchar2(200), deptno number(4), "
    "code char(1) constraint mixed_code_ck check (code in ('A', 'B')))",
    "alter table \"Mixed Case\" add constraint mixed_dept_fk foreign key (deptno) references "
    "dept (deptno)",
    "create table pair (a number, b number, constraint pair_pk primary key (a, b))",
    "create table pair_child (id number constraint pair_child_pk primary key, x number, y number, "
    "constraint pair_child_fk foreign key (x, y) references pair (a, b) on delete cascade)",
    "create index mixed_text_ix on \"Mixed Case\" (\"Text\")",
    "create index pair_child_xy_ix on pair_child (y, x)",
    "create view dept_v as select deptno, dname from dept",
    "create view \"Mixed View\" as select \"Id\", \"Text\" from \"Mixed Case\"",
    "create function f_double (n number) return number is\nbegin\n  return n * 2;\nend;",
    "create procedure p_touch (n number) is\nbegin\n  null;\nend;",
    "create package pk_util is\n  function one return number;\nend pk_util;",
    "create package body pk_util is\n  function one return number is\n  begin\n    return 1;\n"
    "  end;\nend pk_util;",
    "create trigger dept_bi before insert on dept for each row\nbegin\n  :new.dname := "
    "upper(:new.dname);\nend;",
    "insert into dept values (10, 'O''Brien', 'line one' || chr(10) || 'line ''two''')",
    "insert into dept values (20, 'Plain', null)",
    "insert into dept values (30, 'R&D', 'a &b && c &')",
    "insert into \"Mixed Case\" values (1, 12345678901234567890123456789012345678, "
    "to_date('17.03.2004 09:05:00', 'DD.MM.YYYY HH24:MI:SS'), to_timestamp('2004-03-17 "
    "09:05:00.123456', 'YYYY-MM-DD HH24:MI:SS.FF6'), 'a''b' || chr(10) || 'c', 10, 'A')",
    "insert into \"Mixed Case\" values (2, null, null, null, null, null, null)",
    "insert into \"Mixed Case\" values (3, -0.000125, to_date('01.01.1999', 'DD.MM.YYYY'), "
    "to_timestamp('1999-12-31 23:59:59', 'YYYY-MM-DD HH24:MI:SS'), '', 20, 'B')",
    "insert into pair values (1, 1)",
    "insert into pair values (1, 2)",
    "insert into pair_child values (1, 1, 2)",
    "insert into pair_child values (2, null, null)",
    "alter trigger dept_bi disable",
};

// Makes the user and grants its rights; create view is among them because the fixture creates
// views.
QStringList ownerGrants(const QString& user) {
    return {"create user " + user + " identified by " + kPw,
            "grant connect, resource, create view to " + user};
}

// code stays -1 when the tool does not finish in time.
struct ToolRun {
    int code = -1;
    QString out, err;
};

// Runs the tool built at ORVISTOR_SQL. The write channel is closed so the tool reads end of input
// at once. The wait allows 600000 ms, ten minutes; on a timeout the result keeps code -1 and empty
// output.
ToolRun orvistorSql(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral(ORVISTOR_SQL), args);
    p.closeWriteChannel();
    ToolRun r;
    if (!p.waitForFinished(600000)) return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Reads the file's bytes and decodes them as UTF-8.
QString readText(const QString& path) {
    return QString::fromUtf8(orv::test::readFile(path));
}

// Writes UTF-8 and returns false only if the open fails or write returns -1; the file is closed
// when f goes out of scope.
bool writeText(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) >= 0;
}

// The owner's name in any case (stored code names it as it was typed) becomes the new owner's.
QString renamed(const QString& text, const QString& from, const QString& to) {
    // The whole-word match keeps longer words intact: with from "FIX" and to "FIX2", "FIX"."DEPT"
    // and fix.f_double change, but a word such as FIXED does not. from is used as a pattern as
    // given.
    return QString(text).replace(
        QRegularExpression("\\b" + from + "\\b", QRegularExpression::CaseInsensitiveOption), to);
}

// The row count and a checksum of every table of the owner, by table name.
QStringList tableChecksums(const QString& server, const QString& owner) {
    // Logs on as SYS with SYSDBA so that any owner's tables can be read.
    orv::access::Session s;
    orv::test::logon(s, server, "SYS", orv::test::kSysPassword, orv::access::ConnectMode::SysDba);
    QStringList out;
    for (const QString& table : orv::test::rowsOf(
             s, "select table_name from dba_tables where owner = '" + owner + "' order by 1")) {
        // The rows are sorted before hashing, so the row order of a table does not affect the
        // result. A line reads, for example, "PAIR: 2 rows, " followed by the SHA-1 in hex.
        QStringList rows = orv::test::rowsOf(s, "select * from \"" + owner + "\".\"" + table + "\"");
        rows.sort();
        out.append(table + ": " + QString::number(rows.size()) + " rows, " +
                   QCryptographicHash::hash(rows.join('\n').toUtf8(), QCryptographicHash::Sha1)
                       .toHex());
    }
    return out;
}

// A progress that records what it is told and can stop after some objects.
class Recorder : public TExtractProgress {
public:
    // A value of -1 never stops. With 2, stopRequested turns true once two advances have been
    // reported.
    int stopAfter = -1;
    // One entry per startKind call, holding the object count of that kind in call order.
    QList<int> kinds;
    QStringList statuses;
    int advances = 0;
    void startKind(int objects) override { kinds.append(objects); }
    void status(const QString& text) override { statuses.append(text); }
    void advance() override { ++advances; }
    bool stopRequested() override { return stopAfter >= 0 && advances >= stopAfter; }
};

} // namespace

class TstExtractRoundTrip : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fixtureSchema();
    void demoSchemas_data();
    void demoSchemas();
    void progressAndStop();
    void pickedObjects();
    void errors();

private:
    // Extracts owner with its rows, runs the script as newOwner, extracts again; compares.
    void roundTrip(const QString& server, const QString& logon, const QString& owner,
                   const QString& newOwner);
    // Builds a TOrabase on the test database for the given user, in normal or SYSDBA mode.
    std::unique_ptr<TOrabase> connect(const QString& user, const QString& password,
                                      bool sysdba = false);

    // The database is created once in initTestCase and shared by every test; dir_ holds the
    // scripts they write.
    orv::test::TempDatabase db_;
    QTemporaryDir dir_;
};

void TstExtractRoundTrip::initTestCase() {
    QVERIFY(dir_.isValid());
    // db_.create returns error text, so an empty string means the users fix, fix2 and fix3 were
    // created.
    QCOMPARE(db_.create(ownerGrants("fix") + ownerGrants("fix2") + ownerGrants("fix3")), QString());
    orv::access::Session s;
    // The fixture is built as FIX and committed so that other sessions, including the tool's, see
    // its rows.
    db_.logon(s, "FIX", kPw);
    QCOMPARE(orv::test::execAll(s, kFixture), QString());
    s.commit();
}

std::unique_ptr<TOrabase> TstExtractRoundTrip::connect(const QString& user,
                                                       const QString& password, bool sysdba) {
    TConnectResult params;
    params.userName = user;
    params.password = password;
    params.database = db_.server();
    params.connectMode = sysdba ? cmSysDBA : cmNormal;
    // The connect string is joined only after all the fields above are set.
    params.joinConnectString();
    return std::make_unique<TOrabase>(params);
}

void TstExtractRoundTrip::roundTrip(const QString& server, const QString& logon,
                                    const QString& owner, const QString& newOwner) {
    // The three file names come from the owner: the first extraction, the renamed script and the
    // second extraction.
    const QString first = dir_.filePath(owner + "-1.sql");
    const QString again = dir_.filePath(owner + "-2.sql");
    const QString script = dir_.filePath(owner + "-in.sql");
    ToolRun r = orvistorSql({"--extract=" + owner, "--with-data", logon + "@" + server, first});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains("written to"), qPrintable(r.out));
    // The expected text is the first extraction with the owner renamed; it must have no CR,
    // because both texts are compared split on '\n'.
    const QString expected = renamed(readText(first), owner, newOwner);
    QVERIFY(!expected.contains('\r'));
    QVERIFY(writeText(script, expected));

    r = orvistorSql({newOwner + "/" + kPw + "@" + server, script});
    // On failure the message shows up to 1000 characters of output, starting 500 before the first
    // "ERROR". max clamps the start to 0 when "ERROR" is near the start or absent, since -1 - 500
    // becomes 0.
    const qsizetype failed = r.out.indexOf("ERROR");
    QVERIFY2(r.code == 0, qPrintable(QString::number(r.code) + ": " + r.err +
                                     r.out.mid(std::max<qsizetype>(0, failed - 500), 1000)));

    r = orvistorSql({"--extract=" + newOwner, "--with-data", logon + "@" + server, again});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Lines are compared one by one first, so a failure points at the first differing line; the
    // sizes are checked afterwards.
    const QStringList got = readText(again).split('\n'), want = expected.split('\n');
    for (qsizetype i = 0; i < std::min(got.size(), want.size()); ++i)
        QCOMPARE(got.at(i), want.at(i));
    QCOMPARE(got.size(), want.size());
    // The data must match table by table in row count and checksum; the table names agree because
    // only the owner changed.
    QCOMPARE(tableChecksums(server, newOwner), tableChecksums(server, owner));
}

void TstExtractRoundTrip::fixtureSchema() {
    // Extraction logs on as system, while the script runs as FIX2.
    roundTrip(db_.server(), "system/" + orv::test::kSysPassword, "FIX", "FIX2");
    const QString text = readText(dir_.filePath("FIX-1.sql"));
    // Every kind is there, and the code ends as a script wants it.
    for (const char* part :
         {"CREATE TABLE \"FIX\".\"Mixed Case\"", " ALTER TABLE \"FIX\".\"PAIR_CHILD\" ADD CONSTRAINT "
          "\"PAIR_CHILD_FK\" FOREIGN KEY(\"X\",\"Y\") REFERENCES \"FIX\".\"PAIR\" (\"A\",\"B\") ON "
          "DELETE CASCADE;",
          "VALUES(30,'R&D','a &b && c &');",
          "CREATE OR REPLACE VIEW", "PAIR_CHILD_XY_IX",
          "CREATE OR REPLACE TRIGGER \"FIX\".\"DEPT_BI\"",
          // The trigger upper-cased the name as the row went in.
          "INSERT INTO \"FIX\".\"DEPT\" VALUES(10,'O''BRIEN','line one\nline ''two''');",
          "to_timestamp('2004-03-17 09:05:00.123456000', 'YYYY-MM-DD HH24:MI:SS.FF9')",
          "to_date('17.03.2004 09:05:00', 'DD.MM.RRRR HH24:MI:SS')",
          "VALUES(2,NULL,NULL,NULL,'',NULL,'');"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), part);
    // Stored code keeps its names as they were typed.
    for (const char* code : {"function FIX.f_double", "procedure FIX.p_touch",
                             "package FIX.pk_util", "package body FIX.pk_util"})
        QVERIFY2(text.contains(QString::fromUtf8(code), Qt::CaseInsensitive), code);
    // The key's own index comes with its constraint, not as an index of its own.
    QVERIFY(!text.contains("INDEX \"FIX\".\"DEPT_PK\""));
    // "&" in the values is no substitution variable for the tool that runs the script, and the
    // disabled trigger is disabled again once made.
    QVERIFY(text.startsWith("SET DEFINE OFF\n"));
    // The script must end with a code block closed by END; and "/", then the trigger's disable
    // statement and a blank line.
    QVERIFY2(text.contains(QRegularExpression(
                 "(?i)END;\\n/\\nalter trigger \"FIX\".\"DEPT_BI\" disable;\\n\\n$")),
             qPrintable(text.right(200)));
}

void TstExtractRoundTrip::demoSchemas_data() {
    QTest::addColumn<QString>("owner");
    QTest::newRow("HR") << "HR";
    QTest::newRow("OE") << "OE";
}

void TstExtractRoundTrip::demoSchemas() {
    QFETCH(QString, owner);
    // The demo database is static so that it is created once and shared by the HR and OE rows; its
    // server is addressed with the "embedded:" prefix.
    static std::unique_ptr<orv::test::TempDatabase> demo;
    static QString server;
    if (!demo) {
        demo = std::make_unique<orv::test::TempDatabase>("demo",
                                                         orv::test::TempDatabase::Place::DataFolder);
        QCOMPARE(demo->create(), QString());
        server = "embedded:" + orv::access::embeddedPathFor(demo->server());
    }
    const QString copy = owner + "2";
    // The copy user gets the owner grants plus select any table before the round trip.
    QCOMPARE(orv::test::runAsSys(server, orv::test::kSysPassword,
                                 ownerGrants(copy) + QStringList{"grant select any table to " + copy}),
             QString());
    roundTrip(server, "system/" + orv::test::kSysPassword, owner, copy);
}

void TstExtractRoundTrip::progressAndStop() {
    auto db = connect("FIX", kPw);
    TExtractOptions o;
    o.schema = "FIX";
    o.fileName = dir_.filePath("progress.sql");
    o.withIndexes = true;
    o.loadCaches = TCacheLoad::Owner;
    Recorder all;
    const TExtractOutcome done = TDdlExtraction(db.get(), o, &all).extractSchema();
    QVERIFY(done.ok());
    // Tables, views, indexes (those of keys left out), functions, procedures, packages, triggers.
    QCOMPARE(all.kinds, (QList<int>{4, 2, 2, 1, 1, 1, 1}));
    QCOMPARE(all.advances, 12);
    QCOMPARE(done.objects, 12);
    QVERIFY(all.statuses.contains("Extract table FIX.Mixed Case"));
    QVERIFY(all.statuses.contains("Extract constraints..."));
    QVERIFY(all.statuses.contains("Extract package/package body FIX.PK_UTIL"));

    Recorder stopping;
    stopping.stopAfter = 2;
    // With stopAfter 2, the stop is asked for after the second advance. Tables come first, so the
    // run stops after two tables.
    const TExtractOutcome stopped = TDdlExtraction(db.get(), o, &stopping).extractSchema();
    QVERIFY(stopped.stopped);
    // A stopped run reports no file name, yet what it wrote is still on disk at o.fileName.
    QVERIFY(stopped.fileName.isEmpty());
    QCOMPARE(stopped.objects, 2);
    // What was written is a whole prefix: two tables, nothing cut.
    const QString prefix = readText(o.fileName);
    QCOMPARE(prefix.count("CREATE TABLE"), 2);
    QVERIFY(prefix.endsWith(";\n\n"));
}

void TstExtractRoundTrip::pickedObjects() {
    auto db = connect("FIX", kPw);
    // The trigger, view and package caches are loaded before picking objects; the table is picked
    // without loading one.
    db->Triggers()->LoadTriggers("FIX");
    db->Views()->LoadViews("FIX");
    db->Packages()->LoadPackages("FIX");
    TExtractOptions o;
    o.schema = "FIX";
    o.fileName = dir_.filePath("picked.sql");
    o.withData = true;
    o.constraintNames = true;
    const TExtractOutcome out = TDdlExtraction(db.get(), o).extractSelected(
        {{TExtractKind::Table, "FIX", "PAIR"},
         {TExtractKind::Trigger, "FIX", "DEPT_BI"},
         {TExtractKind::View, "FIX", "DEPT_V"},
         {TExtractKind::Package, "FIX", "PK_UTIL"}});
    QVERIFY2(out.ok(), qPrintable(out.error));
    // The two rows are PAIR's; it is the only table picked, and data is included.
    QCOMPARE(out.rows, 2);
    const QStringList lines = readText(o.fileName).split('\n');
    QCOMPARE(lines.mid(0, 3),
             (QStringList{"SET DEFINE OFF", "", "CREATE TABLE \"FIX\".\"PAIR\""}));
    QVERIFY(lines.contains("  ,CONSTRAINT \"PAIR_PK\" PRIMARY KEY(\"A\",\"B\")"));
    // The first line that is a lone ";" closes the CREATE TABLE; a blank line and PAIR's inserts
    // follow it.
    const qsizetype semicolon = lines.indexOf(";");
    QVERIFY(semicolon > 0);
    QCOMPARE(lines.mid(semicolon, 5),
             (QStringList{";", "", "INSERT INTO \"FIX\".\"PAIR\" VALUES(1,1);",
                          "INSERT INTO \"FIX\".\"PAIR\" VALUES(1,2);", ""}));
    // The trigger ends with "/" and no ";" after END;.
    const qsizetype trigger = lines.indexOf("CREATE OR REPLACE TRIGGER \"FIX\".\"DEPT_BI\"");
    QVERIFY(trigger > 0);
    const qsizetype slash = lines.indexOf("/", trigger);
    QVERIFY(slash > trigger);
    QCOMPARE(lines.at(slash - 1).trimmed().toUpper(), QString("END;"));
    // Three lines are a lone "/".
    QCOMPARE(lines.count("/"), 3); // the trigger, the package and its body
}

void TstExtractRoundTrip::errors() {
    auto db = connect("FIX", kPw);
    TExtractOptions o;
    o.schema = "FIX";
    // A name of blanks only counts as no name and gives kNoScriptFileName.
    o.fileName = "  ";
    QCOMPARE(TDdlExtraction(db.get(), o).extractSchema().error, QString(kNoScriptFileName));
    // A folder that does not exist makes the run fail with an error naming the file.
    o.fileName = dir_.filePath("no/such/folder/x.sql");
    const TExtractOutcome out = TDdlExtraction(db.get(), o).extractSchema();
    QVERIFY(!out.ok());
    QVERIFY2(out.error.contains("x.sql"), qPrintable(out.error));

    // Without an output file argument the tool exits with code 2 and says so on stderr.
    const ToolRun r = orvistorSql({"--extract=FIX", "fix/" + kPw + "@" + db_.server()});
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains("missing output file"));
}

QTEST_GUILESS_MAIN(TstExtractRoundTrip)
#include "tst_extract_roundtrip.moc"
