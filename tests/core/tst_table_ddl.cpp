// The CREATE TABLE text composed from the dictionary, the storage lines, and the table look-ups
// beside it (comment, columns, completion columns), against an embedded database made in a
// temporary folder. The DDL is also run again in another schema and the dictionary compared.
#include "common/connectparams.h"
#include "common/testdatabase.h"
#include "core/ioutputlog.h"
#include "core/managers/storage.h"
#include "core/managers/tables.h"
#include "core/orabase.h"
#include "core/testing/scripteddialogs.h"
#include "core/textconv.h"
#include "orv/access/error.h"
#include "orv/access/query.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using orv::access::DatabaseError;

namespace {
// Given when the temporary database is created, and used again for the SYSDBA connection made
// before every test.
const QString sysPassword = QStringLiteral("Sys_pw_1");

using orv::test::exec;
using orv::test::rowsOf;

// A log that keeps what was written.
class MemoLog : public IOutputLog {
public:
    // Each write replaces the kept message instead of appending, so text() holds only the last
    // one. missingTableGivesNothing relies on this: a log still reading "before" proves nothing
    // new was written.
    void write(const QString& message, LogTone tone) override {
        text_ = message;
        tone_ = tone;
    }
    QString text() const override { return text_; }
    // Splits the kept text with the program's own SplitLogLines, so line breaks count the same way
    // as in the real log.
    QStringList lines() const override { return SplitLogLines(text_); }
    LogTone colour() const override { return tone_; }

private:
    QString text_;
    // Stays clBlack until the first write.
    LogTone tone_ = clBlack;
};

// The storage lines the embedded engine gives a table of a user whose default tablespace has the
// standard extents (its PCTUSED is null, so that line is left out).
const QStringList engineStorage = {
    " PCTFREE 10",
    " INITRANS 1",
    " MAXTRANS 255",
    " STORAGE (INITIAL 65536  NEXT 1",
    "          MINEXTENTS 1 MAXEXTENTS 2147483645",
    "          PCTINCREASE 0 FREELISTS 1 FREELIST GROUPS 1",
    "          BUFFER_POOL DEFAULT)",
};
} // namespace

// One embedded database is built in initTestCase and shared by all slots. Before each test
// function, and each data row, init() opens a fresh SYSDBA connection with a new dialog recorder.
// cleanup() closes it and fails the test if an error box was recorded and not cleared.
class TstTableDdl : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void columnSizes_data();
    void columnSizes();
    void storageLines();
    void constraintGroups();
    void queryTexts();

    void everyColumnTypeWithConstraintsAndStorage();
    void plainChoiceAndSingleNumberColumn();
    void tableOwnBlockAttributes();
    void mixedCaseNamesAndDefaults();
    void missingTableGivesNothing();
    void storageNeedsARow();
    void partitionClause();
    void roundTripInAnotherSchema_data();
    void roundTripInAnotherSchema();

    void commentsAndColumns();

private:
    // Connection parameters aimed at the temporary database's server, for any user and connect
    // mode.
    TConnectResult params(const QString& user, const QString& password, TConnectMode mode) const {
        return orv::test::connectParams(demo_.server(), user, password, mode);
    }

    orv::test::TempDatabase demo_{QStringLiteral("demo"),
                                  orv::test::TempDatabase::Place::DataFolder};
    // Error boxes are recorded here instead of shown. cleanup() releases db_ first and only then
    // reads this list.
    std::unique_ptr<ScriptedDialogs> dialogs_;
    std::unique_ptr<TOrabase> db_;
    // True only when runAsSys created all three partitioned tables. The partition slot and the
    // P-named round-trip rows skip otherwise.
    bool partitions_ = false;
};

void TstTableDdl::initTestCase() {
    // Uses the C locale so that numbers in the DDL and the timing text in the log use a decimal
    // point.
    QLocale::setDefault(QLocale::c());
    const QStringList setup = {
        "create user app identified by app_pw",
        "grant connect, resource to app",
        "create user copy identified by copy_pw",
        "grant connect, resource to copy",
        "create table app.dept (id number(4), code varchar2(5), name varchar2(30) not null, "
        "constraint dept_pk primary key (id, code))",
        // Every column type the engine keeps, defaults, and every constraint kind: a two-column
        // unique key, a two-column foreign key, a check naming two columns, a single-column
        // foreign key on a lower-case column.
        "create table app.allcols (n number, p number(6), ps number(8,2), ns number(*,3), "
        "f float, f2 float(10), c char(3), v varchar2(40) default 'x', nc nchar(4), "
        "nv nvarchar2(20), r raw(16), d date default sysdate, ts timestamp, ts3 timestamp(3), "
        "b blob, cl clob, ncl nclob, ro rowid, bf binary_float, bd binary_double, "
        "\"low\" number(4), did number(4), dcode varchar2(5) not null, "
        "constraint allcols_pk primary key (p), constraint allcols_u unique (c, v), "
        "constraint allcols_fk foreign key (did, dcode) references app.dept (id, code), "
        "constraint allcols_ck check (n > 0 and ps < 10))",
        "create table app.\"lowref\" (id number(4) primary key)",
        "create table app.child (\"low\" number(4), constraint child_fk foreign key (\"low\") "
        "references app.\"lowref\" (id))",
        "create table app.longs (id number, lr long raw)",
        "create table app.one (n number)",
        "create table app.\"Mixed\" (\"a b\" varchar2(3) default 'q' , "
        "m number default (1 +\n 2), last varchar2(5) default 'z')",
        // Block attributes of its own; its extents are written from the owner's default
        // tablespace.
        "create table app.stor (id number) pctfree 20 pctused 50 initrans 3 maxtrans 100 storage "
        "(initial 128k next 64k maxextents 500 freelists 2 buffer_pool keep) tablespace system",
        "comment on table app.dept is 'Departments\r\nof the firm'",
    };
    // An empty result means every setup statement ran. Any other text becomes the failure message
    // of QCOMPARE.
    QCOMPARE(demo_.create(setup, sysPassword), QString());
    // Range, list and hash tables, one with a two-column key, partitions named against their
    // order so that listing by position shows. Kept apart: the engine may not have them yet.
    const QStringList partitioned = {
        "create table app.pr (a number(4), b number(4), v varchar2(10)) partition by range (a, b) "
        "(partition z_first values less than (10, 5) tablespace users, partition a_second values "
        "less than (MAXVALUE, MAXVALUE) tablespace system)",
        "create table app.pl (c varchar2(2), n number) partition by list (c) (partition p_east "
        "values ('E', 'NE') tablespace users, partition p_west values ('W') tablespace users)",
        "create table app.ph (id number) partition by hash (id) (partition h1 tablespace users, "
        "partition h2 tablespace users)",
    };
    // Runs on its own so a missing feature does not fail the whole fixture. An empty result means
    // the three tables exist.
    const QString noPartitions = demo_.runAsSys(partitioned);
    partitions_ = noPartitions.isEmpty();
    // This is not a failure: the log says why the partition tests will skip.
    if (!partitions_) qInfo("no partitioned tables: %s", qPrintable(noPartitions));
}

// Dialogs are made before the connection, then the table cache is loaded. GetTableDDL takes the
// TABLESPACE line from that cache, as plainChoiceAndSingleNumberColumn shows after clearCache.
void TstTableDdl::init() {
    dialogs_ = std::make_unique<ScriptedDialogs>();
    db_ = std::make_unique<TOrabase>(params("sys", sysPassword, cmSysDBA));
    QVERIFY(db_->SuccessCreated());
    db_->Tables()->LoadTables();
}

void TstTableDdl::cleanup() {
    // Drops the connection before the recorder is read.
    db_.reset();
    // A dictionary query that fails shows an error box; a test that expects one clears it.
    QVERIFY2(dialogs_->errors().isEmpty(), qPrintable(dialogs_->errors().join('\n')));
    dialogs_.reset();
}

// ---- Pure rules ----

void TstTableDdl::columnSizes_data() {
    // All inputs are the dictionary columns as text (data_type, data_length, data_precision,
    // data_scale, char_length, char_used). An empty string stands for a null column.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("length");
    QTest::addColumn<QString>("precision");
    QTest::addColumn<QString>("scale");
    QTest::addColumn<QString>("charLength");
    QTest::addColumn<QString>("charUsed");
    QTest::addColumn<QString>("expected");

    // A NUMBER of any precision stays so: "(*,0)" would make it an integer column.
    QTest::newRow("number, no precision or scale") << "NUMBER"
                                                   << "22"
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << "";
    // With no precision but a scale, a star takes the place of the precision.
    QTest::newRow("number, scale only") << "NUMBER"
                                        << "22"
                                        << ""
                                        << "3"
                                        << ""
                                        << ""
                                        << "(*,3)";
    QTest::newRow("number, precision and scale") << "NUMBER"
                                                 << "22"
                                                 << "8"
                                                 << "2"
                                                 << ""
                                                 << ""
                                                 << "(8,2)";
    QTest::newRow("number, negative scale") << "NUMBER"
                                            << "22"
                                            << "5"
                                            << "-2"
                                            << ""
                                            << ""
                                            << "(5,-2)";
    // A null scale with a precision is written as scale 0. NUMBER(6) becomes (6,0), as column P
    // shows in the ALLCOLS DDL.
    QTest::newRow("number, precision, null scale") << "NUMBER"
                                                   << "22"
                                                   << "6"
                                                   << ""
                                                   << ""
                                                   << ""
                                                   << "(6,0)";
    // FLOAT writes its precision alone, and writes nothing when the precision is null.
    QTest::newRow("float") << "FLOAT"
                           << "22"
                           << "126"
                           << ""
                           << ""
                           << ""
                           << "(126)";
    QTest::newRow("float, no precision") << "FLOAT"
                                         << "22"
                                         << ""
                                         << ""
                                         << ""
                                         << ""
                                         << "";
    // Character types: the declared (character) length, not the length in bytes.
    QTest::newRow("varchar2 byte") << "VARCHAR2"
                                   << "40"
                                   << ""
                                   << ""
                                   << "40"
                                   << "B"
                                   << "(40)";
    // With char_used C the character length is written with CHAR. Here that is 40, not the 160
    // bytes.
    QTest::newRow("varchar2 char") << "VARCHAR2"
                                   << "160"
                                   << ""
                                   << ""
                                   << "40"
                                   << "C"
                                   << "(40 CHAR)";
    QTest::newRow("char char") << "CHAR"
                               << "12"
                               << ""
                               << ""
                               << "3"
                               << "C"
                               << "(3 CHAR)";
    // National types are written with their character length and no CHAR keyword, even when
    // char_used is C.
    QTest::newRow("nvarchar2") << "NVARCHAR2"
                               << "40"
                               << ""
                               << ""
                               << "20"
                               << "C"
                               << "(20)";
    QTest::newRow("nchar") << "NCHAR"
                           << "8"
                           << ""
                           << ""
                           << "4"
                           << "C"
                           << "(4)";
    // With no character length, the byte length is written.
    QTest::newRow("char, no char length (version 8)") << "CHAR"
                                                      << "7"
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << ""
                                                      << "(7)";
    // RAW and UROWID write data_length, and their zero character length is ignored.
    QTest::newRow("raw") << "RAW"
                         << "16"
                         << ""
                         << ""
                         << "0"
                         << ""
                         << "(16)";
    QTest::newRow("urowid keeps its length") << "UROWID"
                                             << "4000"
                                             << ""
                                             << ""
                                             << "0"
                                             << ""
                                             << "(4000)";
    // These types carry any size in their name or have none. A scale of 6 and a character length
    // of 0 still give no suffix, so TIMESTAMP(6) is never written twice.
    for (const char* t :
         {"DATE", "BLOB", "CLOB", "NCLOB", "BFILE", "LONG", "LONG RAW", "ROWID", "BINARY_FLOAT",
          "BINARY_DOUBLE", "TIMESTAMP(6)", "TIMESTAMP(3) WITH TIME ZONE",
          "INTERVAL DAY(2) TO SECOND(6)", "INTERVAL YEAR(2) TO MONTH"})
        QTest::newRow(t) << t << "11"
                         << ""
                         << "6"
                         << "0"
                         << ""
                         << "";
}

void TstTableDdl::columnSizes() {
    QFETCH(QString, type);
    QFETCH(QString, length);
    QFETCH(QString, precision);
    QFETCH(QString, scale);
    QFETCH(QString, charLength);
    QFETCH(QString, charUsed);
    QFETCH(QString, expected);
    QCOMPARE(ColumnSizeText(type, length, precision, scale, charLength, charUsed), expected);
}

// setField fills fields 0 to 11 in DDL order, so each value is its position plus one. PCTFREE gets
// 1, INITIAL (field 4) gets 5 and BUFFER_POOL gets 12. Index 12 lies past the last field and reads
// as null.
void TstTableDdl::storageLines() {
    TStorageClause s;
    for (int i = 0; i < 12; ++i)
        s.setField(i, QString::number(i + 1));
    QCOMPARE(s.BufferPool, QStringLiteral("12"));
    QCOMPARE(s.field(4), s.Initial);
    QVERIFY(s.field(12).isNull());

    // Filled starts false, and while it is false neither the table nor the index form writes
    // anything.
    QVERIFY2(TableStorageLines(s, false).isEmpty(), "an unfilled clause writes nothing");
    QVERIFY(IndexStorageLines(s).isEmpty());

    s.Filled = true;
    const QStringList extents = {
        " STORAGE (INITIAL 5  NEXT 6", "          MINEXTENTS 7 MAXEXTENTS 8",
        "          PCTINCREASE 9 FREELISTS 10 FREELIST GROUPS 11", "          BUFFER_POOL 12)"};
    // The extents take four lines, with two spaces before NEXT and the continuation lines indented
    // to sit under STORAGE.
    QCOMPARE(StorageExtentLines(s), extents);
    QCOMPARE(TableStorageLines(s, false),
             QStringList({" PCTFREE 1", " PCTUSED 2", " INITRANS 3", " MAXTRANS 4"}) + extents);
    // Partitioned: the block attributes only.
    QCOMPARE(TableStorageLines(s, true),
             QStringList({" PCTFREE 1", " PCTUSED 2", " INITRANS 3", " MAXTRANS 4"}));
    // A zero or a blank value leaves its line out (a keyword without number would not run).
    s.PctFree = "0";
    s.PctUsed = "";
    s.MaxTrans = "0";
    // Traced: PCTFREE 0, an empty PCTUSED and MAXTRANS 0 are left out, so INITRANS 3 is the only
    // block line before the extents.
    QCOMPARE(TableStorageLines(s, false), QStringList({" INITRANS 3"}) + extents);
    // An index writes its block attributes on one line, zeros included.
    QCOMPARE(IndexStorageLines(s), QStringList({" PCTFREE 0 INITRANS 3 MAXTRANS 0"}) + extents);
}

// Rows as a server returns them, including the shapes the engine does not produce (a check with
// a row per column it names).
void TstTableDdl::constraintGroups() {
    // Builds a row the way the dictionary query returns one. The head text depends on the type,
    // and the referenced owner HR and table Dept are set only when a referenced column is given.
    const auto row = [](const QString& name, const QString& type, int group, const QString& col,
                        const QString& cond = QString(), const QString& refCol = QString(),
                        const QString& deleteRule = QString()) {
        QString head = "CONSTRAINT \"" + name + "\" ";
        if (type == "P")
            head += "PRIMARY KEY(\"" + col + "\")";
        else if (type == "U")
            head += "UNIQUE(\"" + col + "\")";
        else if (type == "C")
            head += "CHECK";
        else if (type == "R")
            head += "FOREIGN KEY(";
        else
            head += type;
        return TConstraintRow{head,
                              cond,
                              group,
                              col,
                              refCol,
                              type,
                              refCol.isEmpty() ? QString() : "HR",
                              refCol.isEmpty() ? QString() : "Dept",
                              deleteRule};
    };
    struct Case {
        const char* name;
        QList<TConstraintRow> rows;
        QStringList expected;
    };
    // ConstraintLines joins consecutive rows of one constraint into one line that starts with "
    // ,". Column names are written in double quotes, in the order the rows come. A check's
    // condition is trimmed and written once, and a NO ACTION delete rule writes no clause.
    const QList<Case> cases = {
        {"two-column primary key",
         {row("PK", "P", 2, "A"), row("PK", "P", 2, "B")},
         {"  ,CONSTRAINT \"PK\" PRIMARY KEY(\"A\",\"B\")"}},
        {"check naming two columns: the condition once",
         {row("CK", "C", 2, "A", "  a < b "), row("CK", "C", 2, "B", "  a < b ")},
         {"  ,CONSTRAINT \"CK\" CHECK(a < b)"}},
        {"two-column foreign key, pairs in key order",
         {row("FK", "R", 2, "B", "", "Y"), row("FK", "R", 2, "A", "", "x")},
         {"  ,CONSTRAINT \"FK\" FOREIGN KEY(\"B\",\"A\") REFERENCES \"HR\".\"Dept\" "
          "(\"Y\",\"x\")"}},
        {"one-column foreign key, names quoted",
         {row("FK", "R", 1, "low", "", "Id")},
         {"  ,CONSTRAINT \"FK\" FOREIGN KEY(\"low\") REFERENCES \"HR\".\"Dept\" (\"Id\")"}},
        {"groups back to back",
         {row("A_CK", "C", 1, "N", "n > 0"), row("B_FK", "R", 2, "P", "", "X"),
          row("B_FK", "R", 2, "Q", "", "Y"), row("C_U", "U", 1, "V"), row("D_PK", "P", 3, "A"),
          row("D_PK", "P", 3, "B"), row("D_PK", "P", 3, "C")},
         {"  ,CONSTRAINT \"A_CK\" CHECK(n > 0)",
          "  ,CONSTRAINT \"B_FK\" FOREIGN KEY(\"P\",\"Q\") REFERENCES \"HR\".\"Dept\" "
          "(\"X\",\"Y\")",
          "  ,CONSTRAINT \"C_U\" UNIQUE(\"V\")",
          "  ,CONSTRAINT \"D_PK\" PRIMARY KEY(\"A\",\"B\",\"C\")"}},
        {"foreign keys keep their delete rule; NO ACTION has no clause",
         {row("C_FK", "R", 1, "A", "", "X", "CASCADE"),
          row("N_FK", "R", 2, "A", "", "X", "SET NULL"),
          row("N_FK", "R", 2, "B", "", "Y", "SET NULL"),
          row("P_FK", "R", 1, "A", "", "X", "NO ACTION")},
         {"  ,CONSTRAINT \"C_FK\" FOREIGN KEY(\"A\") REFERENCES \"HR\".\"Dept\" (\"X\") ON DELETE "
          "CASCADE",
          "  ,CONSTRAINT \"N_FK\" FOREIGN KEY(\"A\",\"B\") REFERENCES \"HR\".\"Dept\" "
          "(\"X\",\"Y\") ON "
          "DELETE SET NULL",
          "  ,CONSTRAINT \"P_FK\" FOREIGN KEY(\"A\") REFERENCES \"HR\".\"Dept\" (\"X\")"}},
        {"a group cut short by the end of the rows",
         {row("PK", "P", 3, "A"), row("PK", "P", 3, "B")},
         {"  ,CONSTRAINT \"PK\" PRIMARY KEY(\"A\",\"B\")"}},
        {"no rows", {}, {}},
    };
    // On failure the produced lines are printed next to the case name.
    for (const Case& c : cases)
        QVERIFY2(ConstraintLines(c.rows) == c.expected,
                 qPrintable(QString(c.name) + ":\n" + ConstraintLines(c.rows).join('\n')));
}

// The three query forms. (false, false) reads a user's default tablespace with fixed block values
// 10, 40, 1 and 255. (true, true) reads only the block defaults of a partitioned table. (false,
// true) reads a table's own attributes, with nvl fallbacks for nulls.
void TstTableDdl::queryTexts() {
    QCOMPARE(TOTables::StorageDefaultsSql(false, false),
             QStringLiteral(
                 "select 10, 40, 1, 255, t.initial_extent, nvl(t.next_extent,1), t.min_extents, "
                 "t.max_extents, nvl(t.pct_increase,0), 1,1, 'DEFAULT' from dba_tablespaces t, "
                 "dba_users u where u.default_tablespace = t.tablespace_name and u.username = "
                 ":powner "));
    QCOMPARE(TOTables::StorageDefaultsSql(true, true),
             QStringLiteral("select def_pct_free, def_pct_used, def_ini_trans, def_max_trans from "
                            "all_part_tables where owner = :powner and table_name = :ptable"));
    QCOMPARE(TOTables::StorageDefaultsSql(false, true),
             QStringLiteral(
                 "select tb.pct_free, tb.pct_used, nvl(tb.ini_trans,'1'), "
                 "nvl(tb.max_trans,'255'), t.initial_extent, nvl(t.next_extent,1),t.min_extents, "
                 "t.max_extents, nvl(t.pct_increase,'0'), nvl(tb.freelists,'1'),"
                 "nvl(tb.freelist_groups,'1'), nvl(tb.buffer_pool, 'DEFAULT') from "
                 "dba_tablespaces t, dba_users u, dba_tables tb where u.default_tablespace = "
                 "t.tablespace_name and u.username = tb.owner and u.username = :powner and "
                 "tb.table_name = :ptable "));
    // Owner and table go in as quoted literals, so it's becomes 'it''s'.
    QCOMPARE(TOTables::TableCommentSql("APP", "it's"),
             QStringLiteral("select comments from all_tab_comments where owner = 'APP' and "
                            "table_name = 'it''s'"));
    // The decode returns data_length for any type containing CHAR and data_precision otherwise.
    // commentsAndColumns relies on this.
    QCOMPARE(TOTables::TableColumnsSql("APP", "T"),
             QStringLiteral("select a.column_name, a.data_type, decode( instr(a.data_type,'CHAR'),"
                            "0,a.data_precision,a.data_length), a.data_scale, a.nullable from "
                            "all_tab_columns a where a.owner = 'APP' and a.table_name = 'T' order "
                            "by a.column_name"));
    QCOMPARE(TOTables::ColumnsOfTableSql("T"),
             QStringLiteral("select column_name, owner, table_name from all_tab_columns a where  "
                            "a.table_name = 'T'order by column_name"));
}

// ---- GetTableDDL on the fixture ----

void TstTableDdl::everyColumnTypeWithConstraintsAndStorage() {
    MemoLog log;
    // Arguments: owner, table, whether to write storage lines, whether to write constraints, and
    // the log for the timing message.
    const QStringList ddl = db_->Tables()->GetTableDDL("APP", "ALLCOLS", true, true, &log);
    const QStringList expected =
        QStringList{
            "CREATE TABLE \"APP\".\"ALLCOLS\"",
            " (",
            "  \"N\" NUMBER ,",
            "  \"P\" NUMBER (6,0),",
            "  \"PS\" NUMBER (8,2),",
            "  \"NS\" NUMBER (*,3),",
            "  \"F\" FLOAT (126),",
            "  \"F2\" FLOAT (10),",
            "  \"C\" CHAR (3),",
            "  \"V\" VARCHAR2 (40) DEFAULT 'x',",
            "  \"NC\" NCHAR (4),",
            "  \"NV\" NVARCHAR2 (20),",
            "  \"R\" RAW (16),",
            "  \"D\" DATE  DEFAULT sysdate,",
            "  \"TS\" TIMESTAMP(6) ,",
            "  \"TS3\" TIMESTAMP(3) ,",
            "  \"B\" BLOB ,",
            "  \"CL\" CLOB ,",
            "  \"NCL\" NCLOB ,",
            "  \"RO\" ROWID ,",
            "  \"BF\" BINARY_FLOAT ,",
            "  \"BD\" BINARY_DOUBLE ,",
            "  \"low\" NUMBER (4,0),",
            "  \"DID\" NUMBER (4,0),",
            "  \"DCODE\" VARCHAR2 (5)",
            // by constraint name, columns in key order
            "  ,CONSTRAINT \"ALLCOLS_CK\" CHECK(n > 0 and ps < 10)",
            "  ,CONSTRAINT \"ALLCOLS_FK\" FOREIGN KEY(\"DID\",\"DCODE\") REFERENCES "
            "\"APP\".\"DEPT\" (\"ID\",\"CODE\")",
            "  ,CONSTRAINT \"ALLCOLS_PK\" PRIMARY KEY(\"P\")",
            "  ,CONSTRAINT \"ALLCOLS_U\" UNIQUE(\"C\",\"V\")",
        } +
        QStringList{} // the NOT NULL check has an engine-made name: compared apart below
    ;
    // Compares the fixed prefix first. The full length is that prefix plus the generated NOT NULL
    // check, " )", the engine's storage lines and the TABLESPACE line.
    QCOMPARE(ddl.mid(0, expected.size()), expected);
    QCOMPARE(ddl.size(), expected.size() + 1 + 1 + engineStorage.size() + 1);
    // A not-null column becomes a check with an engine-made name, SYS_C followed by digits. It
    // sorts after the ALLCOLS_ names, so it comes last.
    QVERIFY2(QRegularExpression(R"(^  ,CONSTRAINT "SYS_C\d+" CHECK\("DCODE" IS NOT NULL\)$)")
                 .match(ddl.at(expected.size()))
                 .hasMatch(),
             qPrintable(ddl.at(expected.size())));
    QCOMPARE(ddl.at(expected.size() + 1), QStringLiteral(" )"));
    QCOMPARE(ddl.mid(expected.size() + 2, engineStorage.size()), engineStorage);
    QCOMPARE(ddl.last(), QStringLiteral("TABLESPACE \"USERS\""));

    // A successful run logs green with the elapsed seconds, whole or with a decimal part.
    QCOMPARE(log.colour(), clGreen);
    QVERIFY2(QRegularExpression(R"(^Statement complete \(\d+(\.\d+)? sec\.\)$)")
                 .match(log.text())
                 .hasMatch(),
             qPrintable(log.text()));
    // The time spent in dictionary queries is above zero and never exceeds the total.
    const TDdlTimings t = db_->Tables()->LastDdlTimings();
    QVERIFY(t.dictionaryNs > 0 && t.dictionaryNs <= t.totalNs);
}

void TstTableDdl::plainChoiceAndSingleNumberColumn() {
    // Without storage and constraints: head, columns, " )" and the tablespace.
    QCOMPARE(db_->Tables()->GetTableDDL("APP", "ONE", false, false),
             QStringList({"CREATE TABLE \"APP\".\"ONE\"", " (", "  \"N\" NUMBER", " )",
                          "TABLESPACE \"USERS\""}));
    QCOMPARE(db_->Tables()->GetTableDDL("APP", "ONE", true, false),
             QStringList({"CREATE TABLE \"APP\".\"ONE\"", " (", "  \"N\" NUMBER", " )"}) +
                 engineStorage + QStringList{"TABLESPACE \"USERS\""});
    // Two-column primary key on one line; a single-column foreign key names its columns quoted,
    // so a lower-case one survives.
    QCOMPARE(db_->Tables()->GetTableDDL("APP", "DEPT", false, true).mid(5, 1),
             QStringList({"  ,CONSTRAINT \"DEPT_PK\" PRIMARY KEY(\"ID\",\"CODE\")"}));
    QCOMPARE(db_->Tables()->GetTableDDL("APP", "CHILD", false, true),
             QStringList({"CREATE TABLE \"APP\".\"CHILD\"", " (", "  \"low\" NUMBER (4,0)",
                          "  ,CONSTRAINT \"CHILD_FK\" FOREIGN KEY(\"low\") REFERENCES "
                          "\"APP\".\"lowref\" (\"ID\")",
                          " )", "TABLESPACE \"USERS\""}));
    // A column with no size keeps a space before its comma, and LONG RAW is written whole, with no
    // length.
    QCOMPARE(db_->Tables()->GetTableDDL("APP", "LONGS", false, false).mid(2, 2),
             QStringList({"  \"ID\" NUMBER ,", "  \"LR\" LONG RAW"}));
    // A table missing from the cache gets no tablespace line.
    db_->Tables()->clearCache();
    // The cache no longer knows ONE, so the list ends at " )".
    QCOMPARE(db_->Tables()->GetTableDDL("APP", "ONE", false, false),
             QStringList({"CREATE TABLE \"APP\".\"ONE\"", " (", "  \"N\" NUMBER", " )"}));
}

void TstTableDdl::tableOwnBlockAttributes() {
    // The block attributes, FREELISTS 2 and BUFFER_POOL KEEP come from the table. The extents
    // (65536, NEXT 1) come from APP's default tablespace, and the tablespace is the table's own,
    // SYSTEM.
    QCOMPARE(db_->Tables()->GetTableDDL("APP", "STOR", true, true),
             QStringList({"CREATE TABLE \"APP\".\"STOR\"", " (", "  \"ID\" NUMBER", " )",
                          " PCTFREE 20", " PCTUSED 50", " INITRANS 3", " MAXTRANS 100",
                          " STORAGE (INITIAL 65536  NEXT 1",
                          "          MINEXTENTS 1 MAXEXTENTS 2147483645",
                          "          PCTINCREASE 0 FREELISTS 2 FREELIST GROUPS 1",
                          "          BUFFER_POOL KEEP)", "TABLESPACE \"SYSTEM\""}));
}

void TstTableDdl::mixedCaseNamesAndDefaults() {
    // Lower-case or spaced names keep their case in quotes, and unquoted M and LAST show
    // upper-case.
    const QStringList ddl = db_->Tables()->GetTableDDL("APP", "Mixed", false, false);
    // Names as stored, in double quotes; a default that spans lines is kept as the dictionary
    // holds it; only the last column is trimmed.
    QCOMPARE(ddl, QStringList(
                      {"CREATE TABLE \"APP\".\"Mixed\"", " (",
                       "  \"a b\" VARCHAR2 (3) DEFAULT 'q',", "  \"M\" NUMBER  DEFAULT (1 +\n 2),",
                       "  \"LAST\" VARCHAR2 (5) DEFAULT 'z'", " )", "TABLESPACE \"USERS\""}));
}

void TstTableDdl::missingTableGivesNothing() {
    MemoLog log;
    log.write("before", clBlack);
    // An unknown table gives an empty list and writes no timing message.
    QVERIFY(db_->Tables()->GetTableDDL("APP", "NO_SUCH", true, true, &log).isEmpty());
    QCOMPARE(log.text(), QStringLiteral("before"));
    // A table that is not partitioned gets no partition clause.
    QVERIFY(db_->Tables()->GetPartitionClause("APP", "ONE").isEmpty());
}

void TstTableDdl::storageNeedsARow() {
    // Defaults of a new table of a user: read from the user's default tablespace.
    const TStorageClause fresh = db_->Tables()->GetStorageDefaults("APP", false);
    QVERIFY(fresh.Filled);
    // PCTUSED is the fixed 40 of the default query, and INITIAL comes from the tablespace.
    QCOMPARE(fresh.PctUsed, QStringLiteral("40"));
    QCOMPARE(fresh.Initial, QStringLiteral("65536"));
    QCOMPARE(fresh.BufferPool, QStringLiteral("DEFAULT"));
    // No row: not filled, no storage lines.
    QVERIFY(!db_->Tables()->GetStorageDefaults("APP", false, "NO_SUCH").Filled);
    QVERIFY(!db_->Tables()->GetStorageDefaults("NOBODY", false).Filled);

    // A normal user may not read the DBA_ views: the error box is shown, the DDL comes without
    // storage lines rather than with empty ones.
    TOrabase app(params("app", "app_pw", cmNormal));
    app.Tables()->LoadTables("APP");
    const QStringList ddl = app.Tables()->GetTableDDL("APP", "ONE", true, false);
    QCOMPARE(ddl, QStringList({"CREATE TABLE \"APP\".\"ONE\"", " (", "  \"N\" NUMBER", " )",
                               "TABLESPACE \"USERS\""}));
    // Exactly one error box, for the missing DBA_ views. The DDL continues without them.
    QCOMPARE(dialogs_->errors().size(), 1);
    QVERIFY2(dialogs_->errors().first().startsWith("ORA-00942"),
             qPrintable(dialogs_->errors().first()));
    // Cleared, so cleanup() does not count this expected error.
    dialogs_->clear();
}

void TstTableDdl::partitionClause() {
    if (!partitions_) QSKIP("the engine does not create partitioned tables yet");
    db_->Tables()->LoadTables();
    // Partitions come in position order, so Z_FIRST precedes A_SECOND despite the names. Range
    // bounds are written as the dictionary holds them.
    QCOMPARE(
        db_->Tables()->GetPartitionClause("APP", "PR"),
        QStringList({"  PARTITION BY RANGE(\"A\",\"B\") (",
                     "    PARTITION \"Z_FIRST\" VALUES LESS THAN (10, 5) TABLESPACE \"USERS\",",
                     "    PARTITION \"A_SECOND\" VALUES LESS THAN (MAXVALUE, MAXVALUE) "
                     "TABLESPACE \"SYSTEM\"",
                     "  )"}));
    QCOMPARE(db_->Tables()->GetPartitionClause("APP", "PL"),
             QStringList({"  PARTITION BY LIST(\"C\") (",
                          "    PARTITION \"P_EAST\" VALUES ('E', 'NE') TABLESPACE \"USERS\",",
                          "    PARTITION \"P_WEST\" VALUES ('W') TABLESPACE \"USERS\"", "  )"}));
    // A partitioned table: block attributes from its partition defaults, no STORAGE and no
    // TABLESPACE line, then the clause.
    const QStringList ddl = db_->Tables()->GetTableDDL("APP", "PH", true, false);
    // Position of the line closing the column list. Everything after it and before the last four
    // lines is the block-attribute section.
    const int close = int(ddl.indexOf(" )"));
    QVERIFY(close > 0);
    QVERIFY2(ddl.filter("STORAGE").isEmpty() && ddl.filter("TABLESPACE \"USERS\"\"").isEmpty(),
             qPrintable(ddl.join('\n')));
    QCOMPARE(
        ddl.mid(ddl.size() - 4),
        QStringList({"  PARTITION BY HASH(\"ID\") (", "    PARTITION \"H1\" TABLESPACE \"USERS\",",
                     "    PARTITION \"H2\" TABLESPACE \"USERS\"", "  )"}));
    // With four clause lines at the end, at least one block line must sit between " )" and the
    // clause, and each must be a keyword with a whole number.
    QVERIFY2(ddl.size() - 4 - close - 1 >= 1, "the partition defaults give block attributes");
    for (const QString& line : ddl.mid(close + 1, ddl.size() - 4 - close - 1))
        QVERIFY2(QRegularExpression(R"(^ (PCTFREE|PCTUSED|INITRANS|MAXTRANS) \d+$)")
                     .match(line)
                     .hasMatch(),
                 qPrintable(line));
}

// ---- The round trip: the DDL runs in another schema and gives the same dictionary rows ----

void TstTableDdl::roundTripInAnotherSchema_data() {
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("withStorage");
    // Each fixture table is copied with its storage, including the lower-case and mixed-case
    // names.
    for (const char* t :
         {"DEPT", "ALLCOLS", "lowref", "CHILD", "LONGS", "ONE", "Mixed", "STOR", "PR", "PL", "PH"})
        QTest::newRow(t) << "APP" << t << true;
    // The demo schemas' tables, every one of them, without storage.
    QTest::newRow("demo schemas") << "*"
                                  << "" << false;
}

void TstTableDdl::roundTripInAnotherSchema() {
    QFETCH(QString, owner);
    QFETCH(QString, table);
    QFETCH(bool, withStorage);

    // Only PR, PL and PH start with P, so only they skip without partition support.
    if (table.startsWith("P") && !partitions_)
        QSKIP("the engine does not create partitioned tables yet");
    QList<QPair<QString, QString>> tables;
    if (owner == "*") {
        // Splits at the first point into owner and table name.
        for (const QString& row :
             rowsOf(*db_, "select owner || '.' || table_name from all_tables where owner in "
                          "('HR', 'OE') order by 1"))
            tables.append({row.section('.', 0, 0), row.section('.', 1)});
        // At least five demo tables must be found, so an empty demo set cannot pass unnoticed.
        QVERIFY(tables.size() >= 5);
    } else {
        tables.append({owner, table});
    }

    // Ordered by column_id, so a copy with the right columns in another order fails.
    const auto columns = [this](const QString& o, const QString& t) {
        return rowsOf(*db_, "select column_id, column_name, data_type, data_length, "
                            "data_precision, data_scale, char_length, data_default from "
                            "all_tab_columns where owner = " +
                                QUOTE(o) + " and table_name = " + QUOTE(t) + " order by column_id");
    };
    // Constraints by name, and the key columns in key order; the copy keeps the names, so the
    // rows must be equal. (A check's columns are in its condition.)
    const auto constraints = [this](const QString& o, const QString& t) {
        // Column rows for checks are left out of the second query. A check's condition is compared
        // through search_condition in the first.
        return rowsOf(*db_, "select constraint_name, constraint_type, search_condition, r_owner, "
                            "r_constraint_name from all_constraints where owner = " +
                                QUOTE(o) + " and table_name = " + QUOTE(t) +
                                " order by constraint_name") +
               rowsOf(*db_, "select k.constraint_name, c.column_name, c.position from "
                            "all_constraints k, all_cons_columns c where k.owner = c.owner and "
                            "k.constraint_name = c.constraint_name and k.constraint_type <> 'C' "
                            "and k.owner = " +
                                QUOTE(o) + " and k.table_name = " + QUOTE(t) +
                                " order by k.constraint_name, c.position");
    };

    // Where the table lies, its block attributes (no free lists given means one) and how it is
    // partitioned.
    const auto physical = [this](const QString& o, const QString& t) {
        // Free lists given as null count as one, so a copy that writes FREELISTS 1 still matches a
        // source that left them null.
        QStringList rows =
            rowsOf(*db_, "select tablespace_name, partitioned, pct_free, pct_used, "
                         "ini_trans, max_trans, nvl(freelists, 1), nvl(freelist_groups, 1), "
                         "buffer_pool from all_tables "
                         "where owner = " +
                             QUOTE(o) + " and table_name = " + QUOTE(t));
        // Partition rows are compared only when the engine supports partitions. They give
        // partitioning type and count, key columns by position, and partitions by position with
        // bounds and tablespace.
        if (partitions_)
            rows += rowsOf(*db_, "select partitioning_type, partition_count from all_part_tables "
                                 "where owner = " +
                                     QUOTE(o) + " and table_name = " + QUOTE(t)) +
                    rowsOf(*db_, "select column_name, column_position from all_part_key_columns "
                                 "where owner = " +
                                     QUOTE(o) + " and name = " + QUOTE(t) +
                                     " order by column_position") +
                    rowsOf(*db_, "select partition_name, partition_position, high_value, "
                                 "tablespace_name from all_tab_partitions where table_owner = " +
                                     QUOTE(o) + " and table_name = " + QUOTE(t) +
                                     " order by partition_position");
        return rows;
    };

    int copied = 0;
    for (const auto& [o, t] : tables) {
        // Every foreign key names its target, also one that refers to its own table.
        QCOMPARE(rowsOf(*db_, "select constraint_name from all_constraints where constraint_type = "
                              "'R' and r_constraint_name is null and owner = " +
                                  QUOTE(o) + " and table_name = " + QUOTE(t)),
                 QStringList());
        ++copied;
        const QStringList ddl = db_->Tables()->GetTableDDL(o, t, withStorage, true);
        QVERIFY2(!ddl.isEmpty(), qPrintable(o + "." + t));
        QString text = ddl.join('\n');
        const QString head = "CREATE TABLE \"" + o + "\".\"" + t + "\"";
        QVERIFY(text.startsWith(head));
        // Only the head changes owner. Constraint references keep the source schema, so ALLCOLS_FK
        // in the copy still refers to APP.DEPT.
        text.replace(0, head.size(), "CREATE TABLE \"COPY\".\"" + t + "\"");
        try {
            // If the DDL is rejected, the test fails with the server message and the full text
            // that was run.
            exec(*db_, text);
        } catch (const DatabaseError& e) {
            QFAIL(qPrintable(e.message() + "\n" + text));
        }
        const QStringList copiedColumns = columns("COPY", t);
        const QStringList copiedConstraints = constraints("COPY", t);
        const QStringList copiedPhysical = physical("COPY", t);
        // The copy is read and dropped before any compare. A failing compare returns from the
        // slot, and this order means no COPY table is left behind for the next row.
        exec(*db_, "drop table \"COPY\".\"" + t + "\"");
        QCOMPARE(copiedColumns, columns(o, t));
        QCOMPARE(copiedConstraints, constraints(o, t));
        QCOMPARE(copiedPhysical, physical(o, t));
        // Worked minimum for PH: one all_tables row, one partitioning row, one key column and two
        // partitions make five. Fewer would mean the partition rows were empty on both sides.
        if (partitions_ && o == "APP" && t.startsWith('P'))
            QVERIFY2(copiedPhysical.size() >= 5, qPrintable(copiedPhysical.join('\n')));
    }
    // Makes sure at least one table, and up to five, went through the copy loop.
    QVERIFY(copied >= std::min<qsizetype>(tables.size(), 5));
}

// ---- Comment, columns by name, completion columns ----

void TstTableDdl::commentsAndColumns() {
    TOTables* tables = db_->Tables();
    // The stored comment has a CR LF between its words, and it comes back with a single space in
    // its place.
    QCOMPARE(tables->GetTableComment("APP", "DEPT"), QStringLiteral("Departments of the firm"));
    QCOMPARE(tables->GetTableComment("APP", "ONE"), QString());
    QCOMPARE(tables->GetTableComment("APP", "NO_SUCH"), QString());

    // Columns come sorted by name: CODE, ID, NAME.
    const TColumnSet set = tables->GetTableColumns("APP", "DEPT");
    QVERIFY(set.Found);
    QCOMPARE(set.Count, 3);
    QCOMPARE(set.Columns.size(), 3);
    // By name; CHAR types give their length, the others their precision.
    QCOMPARE(set.Columns[0].Name, QStringLiteral("CODE"));
    QCOMPARE(set.Columns[0].DataType, QStringLiteral("VARCHAR2"));
    QCOMPARE(set.Columns[0].Length, 5);
    QCOMPARE(set.Columns[1].Name, QStringLiteral("ID"));
    // ID is NUMBER(4), so Length comes from its precision, 4. CODE, a CHAR type, gets its data
    // length, 5.
    QCOMPARE(set.Columns[1].Length, 4);
    QCOMPARE(set.Columns[1].Scale, 0);
    // ID belongs to DEPT_PK, so it is not nullable.
    QCOMPARE(set.Columns[1].Nullable, false);
    QCOMPARE(set.Columns[2].Name, QStringLiteral("NAME"));
    QCOMPARE(set.Columns[2].Length, 30);
    QVERIFY(set.Columns[2].Expression.isEmpty());
    const TColumnSet none = tables->GetTableColumns("APP", "NO_SUCH");
    QVERIFY(!none.Found);
    QCOMPARE(none.Count, 0);
    QVERIFY(none.Columns.isEmpty());
    // Sorted by name, the first ALLCOLS column is B, a BLOB with no constraint, so it is nullable.
    QCOMPARE(tables->GetTableColumns("APP", "ALLCOLS").Columns.at(0).Nullable, true);

    // Every table of that name the user sees, by column name.
    exec(*db_, "create table copy.dept (id number, extra date)");
    QCOMPARE(tables->FindColumnsOfTable("DEPT", true),
             QStringList({"CODE", "EXTRA", "ID", "ID", "NAME"}));
    // The full form appends the owner and table after four spaces, one entry per column of each
    // table.
    const QStringList full = tables->FindColumnsOfTable("DEPT", false);
    QCOMPARE(full.size(), 5);
    QVERIFY(full.contains("EXTRA    (COPY.DEPT)"));
    QVERIFY(full.contains("NAME    (APP.DEPT)"));
    QVERIFY(tables->FindColumnsOfTable("NO_SUCH", true).isEmpty());
    // Dropped here so COPY has no DEPT when the round trip copies one in.
    exec(*db_, "drop table copy.dept");
}

QTEST_MAIN(TstTableDdl)
#include "tst_table_ddl.moc"
