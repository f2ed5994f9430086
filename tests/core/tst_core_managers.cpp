// The managers' dictionary loads, look-ups, counts and name lists, against the embedded demo
// database made in a temporary folder, on a DBA and on a normal connection.
#include "common/connectparams.h"
#include "common/testdatabase.h"
#include "core/orabase.h"
#include "core/runner.h"
#include "core/testing/scripteddialogs.h"
#include "orv/access/error.h"
#include "orv/access/monitor.h"
#include "orv/access/query.h"

#include <QDir>
#include <QLocale>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <limits>

using orv::access::DatabaseError;

namespace {
// Checks the dictionary managers reached through TOrabase: the statement texts they build, the
// parsing of yes/no, limit and file-status texts, name lists and look-ups over hand-filled caches,
// and real loads against a demo database. initTestCase creates that database once with an app and
// an other user, their tables, indexes and views, a force view that cannot compile and a profile
// with large limits; each test then opens its own sys DBA or app normal connection through params.
// init gives every test a fresh ScriptedDialogs and cleanup fails any test that left an error
// recorded there, so a load whose query fails cannot pass unnoticed. answers probes a statement
// directly, letting tests tell a statement the engine refuses from a faulty load.
const QString sysPassword = QStringLiteral("Sys_pw_1");
const QString appPassword = QStringLiteral("app_pw");

// Drops the markers so tests can check membership or order of plain names.
QStringList namesOf(const TMarkedNames& names) {
    return NamesOf(names);
}
} // namespace

class TstCoreManagers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void queryTexts();
    void queryTexts_data();
    void yesNoAndLimits();
    void namesSortAndMarkers();
    void packageMarkers();

    void indexesOnDbaConnection();
    void indexesOnNormalConnection();
    void viewsAndStatus();
    void storedCodeLoads();
    void tablespaces();
    void profiles();
    void dbaOnlyLoadsOnNormalConnection();
    void tables();
    void constraints();
    void triggers();
    void dataFilesAndRedologs();
    void needsLoadAndNameKindsWithRealCaches();
    void reloadAllOrder();

private:
    TConnectResult params(const QString& user, const QString& password, TConnectMode mode) const {
        return orv::test::connectParams(demo_.server(), user, password, mode);
    }
    // Whether the engine answers the query (run directly, so no error box is shown).
    bool answers(TOrabase& db, const QString& sql) const;

    // The demo database lives in the data folder, which is made to lie in the temporary one.
    orv::test::TempDatabase demo_{QStringLiteral("demo"),
                                  orv::test::TempDatabase::Place::DataFolder};
    // Made in init and destroyed in cleanup after its recorded errors are checked, so each test
    // starts with an empty record.
    std::unique_ptr<ScriptedDialogs> dialogs_;
};

// Opening the query is enough to learn whether the server accepts the statement; only
// DatabaseError counts as a no, and any other exception reaches the test.
bool TstCoreManagers::answers(TOrabase& db, const QString& sql) const {
    try {
        orv::access::Query q(&db);
        q.setSql(sql);
        q.open();
        return true;
    } catch (const DatabaseError&) {
        return false;
    }
}

void TstCoreManagers::initTestCase() {
    // The C locale is made the default before any load, so locale-dependent number handling does
    // not differ between machines.
    QLocale::setDefault(QLocale::c());
    // The setup gives APP a table, two indexes (one unique), a working view and a force view on a
    // missing table that stays invalid, plus a table with a quoted lower-case name. OTHER's
    // objects are hidden from APP except SHARED, on which select is granted. The profile carries a
    // size in M, a lock time of 1/24 day and a read limit beyond 32 bits.
    const QStringList setup = {
        "create user app identified by " + appPassword,
        "grant connect, resource to app",
        "create user other identified by other_pw",
        "grant connect, resource to other",
        "create table app.emp (id number(6) primary key, ename varchar2(30), dept number(4))",
        "create table app.\"lower\" (x number)",
        "create index app.emp_ename_ix on app.emp (ename)",
        "create unique index app.emp_dept_ux on app.emp (dept, ename)",
        "create view app.emp_v as select id, ename from app.emp",
        "create force view app.broken_v as select * from app.no_such_table",
        "create table other.secret (x number)",
        "create index other.secret_ix on other.secret (x)",
        "create view other.secret_v as select x from other.secret",
        "create table other.shared (x number)",
        "grant select on other.shared to app",
        "create profile big limit private_sga 10M password_lock_time 1/24 "
        "logical_reads_per_session 99999999999",
    };
    // The test expects an empty result; any other text shows in the failure message as the
    // difference.
    QCOMPARE(demo_.create(setup, sysPassword), QString());
}

void TstCoreManagers::init() {
    dialogs_ = std::make_unique<ScriptedDialogs>();
}

void TstCoreManagers::cleanup() {
    // A load whose query fails shows an error box; no test may leave one unexplained.
    QVERIFY2(dialogs_->errors().isEmpty(), qPrintable(dialogs_->errors().join('\n')));
    dialogs_.reset();
}

// ---- Statement texts (the engine answers only some of them yet) ----

void TstCoreManagers::queryTexts_data() {
    // Each row pairs a built statement with its expected text, spacing and line breaks included,
    // since the two are compared character for character.
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");

    const QString tables =
        "select a.table_name, a.owner, a.tablespace_name, a.cluster_name, a.pct_free, "
        "a.pct_used, a.initial_extent,a.next_extent, a.min_extents, a.max_extents, "
        "a.pct_increase, decode(a.logging,'NO','N','YES','Y'),a.num_rows,a.avg_space, "
        "a.chain_cnt, a.avg_row_len, trim(a.cache), a.last_analyzed, decode(a.partitioned, "
        "'NO','N','YES','Y'), trim(a.temporary), nvl(a.sample_size,-1), nvl(a.blocks,-1), "
        "nvl(a.empty_blocks,-1), b.def_tablespace_name from all_tables a, (select owner, "
        "table_name, def_tablespace_name from all_part_tables) b where a.OWNER = b.owner(+) and  "
        "a.TABLE_NAME = b.table_name(+) ";
    QTest::newRow("tables, all owners")
        << TOTables::LoadTablesSql("") << tables + "order by a.table_name";
    // A single quote in the owner is doubled, so O'X becomes 'O''X', and the owner condition is
    // followed by order by with no space between them.
    QTest::newRow("tables, one owner (quote doubled)")
        << TOTables::LoadTablesSql("O'X") << tables + "and a.owner='O''X'order by a.table_name";

    const QString indexes =
        "select a.index_name, a.owner, a.table_name, a.uniqueness, a.tablespace_name, "
        "a.index_type, a.pct_free,\n"
        "nvl(a.pct_threshold, -1), a.initial_extent, nvl(a.next_extent,-1), a.min_extents, "
        "a.max_extents, a.pct_increase,\n"
        "a.logging, nvl(a.num_rows,0), nvl(a.distinct_keys,-1), nvl(a.leaf_blocks, -1), "
        "nvl(a.avg_leaf_blocks_per_key,-1),\n"
        "nvl(a.avg_data_blocks_per_key, -1),\n"
        "a.status, nvl(a.sample_size,-1), a.last_analyzed, a.partitioned\n"
        "from all_indexes a\n"
        "where a.tablespace_name is not null and ((a.index_type like '%NORMAL%') or "
        "(a.index_type like '%BITMAP%') or (a.index_type like '%UNIQUE%'))\n";
    // Indexes are ordered by owner descending, then index name; an owner adds its condition on its
    // own line before the order.
    QTest::newRow("indexes, all owners")
        << TOIndexes::LoadIndexesSql("") << indexes + "order by a.owner desc,a.index_name";
    QTest::newRow("indexes, one owner")
        << TOIndexes::LoadIndexesSql("HR")
        << indexes + "and a.owner='HR'\norder by a.owner desc,a.index_name";

    const QString views = "select v.owner, v.view_name, v.text, a.object_id,  a.status  from "
                          "all_views v, all_objects a where v.owner = a.owner and v.view_name = "
                          "a.object_name and a.object_type = 'VIEW'";
    // The view statement carries no order by, with or without an owner.
    QTest::newRow("views, all owners") << TOViews::LoadViewsSql("") << views;
    QTest::newRow("views, one owner")
        << TOViews::LoadViewsSql("HR") << views + " and  v.owner = 'HR'";

    const QString code = "select a.object_name, a.owner, a.status, a.created, a.last_ddl_time "
                         "from all_objects a where a.object_type = ";
    // Without the third argument no order is added; with it, as for packages, rows are ordered by
    // owner and name after any owner condition.
    QTest::newRow("procedures") << TOSourceManager::LoadSourcesSql("PROCEDURE", "")
                                << code + "'PROCEDURE'";
    QTest::newRow("functions, one owner") << TOSourceManager::LoadSourcesSql("FUNCTION", "APP")
                                          << code + "'FUNCTION' and  a.owner = 'APP'";
    QTest::newRow("packages") << TOSourceManager::LoadSourcesSql("PACKAGE", "", true)
                              << code + "'PACKAGE' order by a.owner, a.object_name";
    QTest::newRow("packages, one owner")
        << TOSourceManager::LoadSourcesSql("PACKAGE", "APP", true)
        << code + "'PACKAGE' and  a.owner = 'APP' order by a.owner, a.object_name";
    const QString bodies =
        " select nvl(bb.object_name,99), bb.owner, bb.status, bb.created, bb.last_ddl_time from "
        "(select * from all_objects a where a.object_type = 'PACKAGE')aa, (select * from "
        "all_objects a where a.object_type = 'PACKAGE BODY')bb where aa.owner = bb.owner(+) and "
        "aa.object_name = bb.object_name(+) ";
    // Bodies come from an outer join of packages to bodies, so a package without a body still
    // yields a row, with the body columns empty and nvl supplying the name.
    QTest::newRow("package bodies")
        << TOPackages::LoadPackageBodiesSql("") << bodies + "order by aa.owner, aa.object_name";
    QTest::newRow("package bodies, one owner")
        << TOPackages::LoadPackageBodiesSql("APP")
        << bodies + " and  aa.owner = 'APP'order by aa.owner, aa.object_name";

    const QString cons10 =
        "select c.constraint_name, c.owner,c.constraint_type, c.table_name, c.search_condition, "
        "c.r_owner, c.r_constraint_name,c.delete_rule, c.status, c.deferrable, c.deferred, "
        "c.validated, c.generated, c.last_change, c.index_owner, c.index_name,c.invalid, "
        "decode(c.CONSTRAINT_TYPE, 'P', 0, 'U', 1, 'C', 2, 'O', 3, 'R', 4, 5) priority from "
        "all_constraints c ";
    const QString cons8 =
        "select c.constraint_name, c.owner,c.constraint_type, c.table_name, c.search_condition, "
        "c.r_owner, c.r_constraint_name, c.delete_rule, c.status, c.deferrable, c.deferred, "
        "c.validated, c.generated, c.last_change, decode(c.CONSTRAINT_TYPE, 'P', 0, 'U', 1, 'C', "
        "2, 'O', 3, 'R', 4, 5) priority from all_constraints c ";
    // The version text picks the column list: 9, 10 and 11 read index_owner, index_name and
    // invalid, 8 does not. The owner condition is spaced differently in the two forms, and passing
    // a table, as in the 8 row, adds a table_name condition.
    QTest::newRow("constraints 10, all")
        << TOConstraints::LoadConstraintsSql("10.2.0.1.0", "", "") << cons10 + " order by priority";
    QTest::newRow("constraints 9, owner")
        << TOConstraints::LoadConstraintsSql("9.2.0.8.0", "HR", "")
        << cons10 + " where c.owner ='HR' order by priority";
    QTest::newRow("constraints 8, owner and table")
        << TOConstraints::LoadConstraintsSql("8.1.7.4.0", "HR", "EMP")
        << cons8 + " where c.owner = 'HR' and c.table_name = 'EMP' order by priority";
    // Later servers have the columns of 9 and 10.
    QTest::newRow("constraints 11")
        << TOConstraints::LoadConstraintsSql("11.2.0.4.0", "", "") << cons10 + " order by priority";

    // The %1 slot holds the backup column for version 10 and the constant 'N' for version 8.
    const QString ts = "select v.name, %1, t.contents, t.extent_management, t.logging, t.status, "
                       "v.ts# from dba_tablespaces t, v$tablespace v where "
                       "v.name=t.tablespace_name";
    QTest::newRow("tablespaces 10") << TOTablespaces::LoadTablespacesSql("10.2.0.1.0")
                                    << ts.arg("v.included_in_database_backup");
    QTest::newRow("tablespaces 8") << TOTablespaces::LoadTablespacesSql("8.1.7") << ts.arg("'N'");

    QTest::newRow("data files")
        << TODataFiles::LoadDataFilesSql()
        << "select a.name, a.creation_time, a.status, a.enabled, a.checkpoint_change#, "
           "a.checkpoint_time, a.bytes, a.blocks, a.block_size from v$datafile a";
    QTest::newRow("profile count")
        << TOProfiles::ProfileCountSql() << "select count (distinct d.profile) from dba_profiles d";
    QTest::newRow("profiles") << TOProfiles::LoadProfilesSql()
                              << "select d.profile, d.resource_name, d.limit from dba_profiles d "
                                 "order by d.profile,d.resource_name";
    QTest::newRow("redo logs 10")
        << TORedologs::LoadRedologsSql("10.2.0.1.0")
        << "select l.group#, f.status, f.type, f.member,l.thread#, l.sequence#, l.bytes, "
           "l.members, l.archived, l.status, l.first_change#, l.first_time from v$logfile f, "
           "v$log l where f.group# = l.group# order by l.group#";
    // For 11 the type column is replaced by null, and the text ends with a space after the order
    // by.
    QTest::newRow("redo logs 11")
        << TORedologs::LoadRedologsSql("11.2.0.4.0")
        << "select l.group#, f.status, null, f.member,l.thread#, l.sequence#, l.bytes, "
           "l.members, l.archived, l.status, l.first_change#, l.first_time from v$logfile f, "
           "v$log l where f.group# = l.group# order by l.group# ";
}

void TstCoreManagers::queryTexts() {
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void TstCoreManagers::yesNoAndLimits() {
    struct YN {
        const char* text;
        TYesNo value;
    };
    // Only exact upper-case Y, YES, N and NO are read; lower case, a leading blank, empty text and
    // other words all give ynUnknown, which YesNoText turns back into an empty string.
    for (YN c : {YN{"Y", ynYes}, YN{"YES", ynYes}, YN{"N", ynNo}, YN{"NO", ynNo}, YN{"", ynUnknown},
                 YN{"y", ynUnknown}, YN{" Y", ynUnknown}, YN{"MAYBE", ynUnknown}})
        QVERIFY2(ParseYesNo(c.text) == c.value, c.text);
    QCOMPARE(YesNoText(ynYes), QStringLiteral("Y"));
    QCOMPARE(YesNoText(ynNo), QStringLiteral("N"));
    QCOMPARE(YesNoText(ynUnknown), QString());

    struct L {
        const char* text;
        qint64 value;
    };
    // DEFAULT gives 0 and UNLIMITED -1. Fractions are cut off, so 1.5 gives 1 and .0416666667
    // gives 0. K and M multiply by 1024 and 1048576: 10M is 10485760 and 9999999999M is 9999999999
    // times 1048576, 10485759998951424. A value past the 64-bit range such as 1E30 stops at the
    // qint64 maximum, and unreadable text gives 0.
    for (L c : {L{"DEFAULT", 0}, L{"UNLIMITED", -1}, L{"10", 10}, L{"0", 0}, L{"180", 180},
                L{".0416666667", 0}, L{"1.5", 1}, L{"nonsense", 0}, L{"99999999999", 99999999999},
                L{"10M", 10485760}, L{"64K", 65536}, L{"9999999999M", 10485759998951424},
                L{"1E30", std::numeric_limits<qint64>::max()}})
        QVERIFY2(ParseLimit(c.text) == c.value, c.text);
    // Only the two special values are turned back into words, so a parsed 0 reads back as DEFAULT
    // whether it came from DEFAULT or from 0.
    QCOMPARE(LimitText(-1), QStringLiteral("UNLIMITED"));
    QCOMPARE(LimitText(0), QStringLiteral("DEFAULT"));
    QCOMPARE(LimitText(25), QStringLiteral("25"));

    // ONLINE and SYSTEM ONLINE give 0, OFFLINE 1, SYSTEM alone 2, and RECOVER or empty text 3.
    for (auto [text, status] :
         {std::pair{"ONLINE", 0}, std::pair{"SYSTEM ONLINE", 0}, std::pair{"OFFLINE", 1},
          std::pair{"SYSTEM", 2}, std::pair{"RECOVER", 3}, std::pair{"", 3}})
        QVERIFY2(ParseFileStatus(text) == status, text);
}

void TstCoreManagers::namesSortAndMarkers() {
    TOrabase db(params("app", appPassword, cmNormal));
    auto trig = [](const QString& owner, const QString& name, const QString& status) {
        TOTrigger t;
        t.Owner = owner;
        t.TriggerName = name;
        t.Status = status;
        t.Found = true;
        return t;
    };
    // setCache fills a manager directly, so the listing and look-up rules are tested without
    // running any load statement.
    db.Triggers()->setCache({trig("APP", "T_b", "VALID"), trig("APP", "T_A", "INVALID"),
                             trig("X", "T_X", "VALID"), trig("APP", "t_a", ""),
                             trig("APP", "T_C", "INVALID"), trig("APP", "T_C", "VALID")});
    // names starts with an entry to show that TriggerNames replaces the list rather than
    // appending; T_X of owner X is left out.
    TMarkedNames names{{"stale", 1}};
    db.Triggers()->TriggerNames(&names, "APP");
    // Case-insensitive order, ties by case; only INVALID marks -1.
    QCOMPARE(names, (TMarkedNames{{"T_A", -1}, {"t_a", 1}, {"T_b", 1}, {"T_C", -1}, {"T_C", 1}}));
    // The fourth argument prefixes each name with its owner, keeping the marker of the INVALID
    // trigger.
    db.Triggers()->TriggerNames(&names, "APP", false, true);
    QCOMPARE(names.first(), (TMarkedName{"APP.T_A", -1}));
    // Triggers are looked up from the end, tables from the start.
    QCOMPARE(db.Triggers()->FindTrigger("APP", "T_C").Status, QStringLiteral("VALID"));
    QVERIFY(!db.Triggers()->FindTrigger("APP", "t_b").Found);
    // The count covers every cached trigger, other owners and duplicates included.
    QCOMPARE(db.Triggers()->TriggerCount(), 6);

    auto table = [](const QString& name, const QString& ts) {
        TOTable t;
        t.Owner = "APP";
        t.TableName = name;
        t.Tablespace = ts;
        t.Found = true;
        return t;
    };
    db.Tables()->setCache({table("B", "FIRST"), table("A", ""), table("B", "SECOND")});
    // The first B, in FIRST, wins here. A miss gives a record with Found false and each yes/no
    // field ynUnknown, so callers can read it without checks.
    QCOMPARE(db.Tables()->FindTable("APP", "B").Tablespace, QStringLiteral("FIRST"));
    const TOTable none = db.Tables()->FindTable("APP", "Z");
    QVERIFY(!none.Found);
    QCOMPARE(none.Logging, ynUnknown);
    QCOMPARE(none.Cache, ynUnknown);
    QCOMPARE(none.Partitioned, ynUnknown);
    QCOMPARE(none.Temporary, ynUnknown);
    db.Tables()->TableNames(&names, "APP");
    // Duplicates stay in the list, and tables carry no invalid marker.
    QCOMPARE(names, (TMarkedNames{{"A", 1}, {"B", 1}, {"B", 1}}));
    QVERIFY(db.Tables()->TableExists("APP", "A"));
    // The owner is compared case-sensitively, so app does not match APP.
    QVERIFY(!db.Tables()->TableExists("app", "A"));

    auto view = [](const QString& name, bool valid, const QString& text) {
        TOView v;
        v.Owner = "APP";
        v.Name = name;
        v.Valid = valid;
        v.Text = text;
        v.Found = true;
        return v;
    };
    db.Views()->setCache({view("V", true, "old"), view("W", false, ""), view("V", true, "new")});
    // Views, like triggers, resolve to the later duplicate; the list keeps both V entries and
    // marks the invalid W with -1.
    QCOMPARE(db.Views()->FindView("APP", "V").Text, QStringLiteral("new"));
    db.Views()->ViewNames(&names, "APP");
    QCOMPARE(names, (TMarkedNames{{"V", 1}, {"V", 1}, {"W", -1}}));
}

void TstCoreManagers::packageMarkers() {
    TOrabase db(params("app", appPassword, cmNormal));
    auto src = [](const QString& name, const QString& status) {
        TOSource s;
        s.Owner = name.isEmpty() ? QString() : QStringLiteral("APP");
        s.Name = name;
        s.Status = status;
        s.Found = true;
        return s;
    };
    const TOSource noBody = src("", "VALID");
    db.Packages()->setCache({src("P_NOBODY_OK", "VALID"), src("P_NOBODY_BAD", "INVALID"),
                             src("P_OK", "VALID"), src("P_BODY_BAD", "VALID"),
                             src("P_SPEC_BAD", "INVALID"), src("P_NOBODY_ODD", "COMPILED"),
                             src("P_LATE", "VALID")});
    // The body list is one short: a package created between the two queries.
    db.Packages()->setBodies({noBody, noBody, src("P_OK", "VALID"), src("P_BODY_BAD", "INVALID"),
                              src("P_SPEC_BAD", "VALID"), noBody});
    TMarkedNames names;
    db.Packages()->PackageNames(&names, "APP");
    // A package is marked -1 when its own status is anything but VALID (INVALID or COMPILED) or
    // when its body is INVALID; P_LATE, which has no body entry at all, is still 1. Names come out
    // sorted.
    QCOMPARE(names, (TMarkedNames{{"P_BODY_BAD", -1},
                                  {"P_LATE", 1},
                                  {"P_NOBODY_BAD", -1},
                                  {"P_NOBODY_ODD", -1},
                                  {"P_NOBODY_OK", 1},
                                  {"P_OK", 1},
                                  {"P_SPEC_BAD", -1}}));
    QCOMPARE(db.Packages()->FindPackageBody("APP", "P_BODY_BAD").Status, QStringLiteral("INVALID"));
    // An entry without a name is not the body of any package, so P_NOBODY_OK has none.
    QVERIFY(!db.Packages()->FindPackageBody("APP", "P_NOBODY_OK").Found);
    // The count is of packages, seven, not of the six body entries.
    QCOMPARE(db.Packages()->PackageCount(), 7);
}

// ---- Loads against the engine ----

void TstCoreManagers::indexesOnDbaConnection() {
    TOrabase db(params("sys", sysPassword, cmSysDBA));
    // A manager starts empty and fills only when a load runs.
    QCOMPARE(db.Indexes()->IndexCount(), 0);
    db.Indexes()->LoadIndexes();
    QVERIFY(db.Indexes()->IndexCount() > 0);

    const TOIndex ix = db.Indexes()->FindIndex("HR", "EMP_NAME_IX");
    QVERIFY(ix.Found);
    QCOMPARE(ix.TableName, QStringLiteral("EMPLOYEES"));
    QVERIFY(!ix.Unique);
    QVERIFY(ix.IndexType.contains("NORMAL"));
    QVERIFY(!ix.Tablespace.isEmpty());
    QCOMPARE(ix.PctFree, 10);
    QCOMPARE(ix.PctThreshold, -1); // null in the dictionary
    QCOMPARE(ix.NextExtent, -1);
    // A null row count reads as 0 while the other null statistics read as -1, as the nvl defaults
    // in the index statement give.
    QCOMPARE(ix.NumRows, 0);
    QCOMPARE(ix.DistinctKeys, -1);
    QCOMPARE(ix.LeafBlocks, -1);
    QCOMPARE(ix.AvgLeafBlocksPerKey, -1);
    QCOMPARE(ix.AvgDataBlocksPerKey, -1);
    QCOMPARE(ix.SampleSize, -1);
    QCOMPARE(ix.Logging, ynYes);
    QCOMPARE(ix.Partitioned, ynNo);
    QCOMPARE(ix.Status, QStringLiteral("VALID"));
    QVERIFY(!ix.LastAnalyzed.isValid());

    const TOIndex ux = db.Indexes()->FindIndex("APP", "EMP_DEPT_UX");
    QVERIFY(ux.Found);
    QVERIFY(ux.Unique);
    // The look-up is case-sensitive; the lower-case name finds nothing.
    QVERIFY(!db.Indexes()->FindIndex("HR", "emp_name_ix").Found);

    // Owners descending, names ascending within an owner.
    const auto& cache = db.Indexes()->cache();
    for (qsizetype i = 1; i < cache.size(); ++i) {
        const TOIndex& a = cache.at(i - 1);
        const TOIndex& b = cache.at(i);
        QVERIFY2(a.Owner > b.Owner || (a.Owner == b.Owner && a.IndexName < b.IndexName),
                 qPrintable(a.Owner + "." + a.IndexName + " / " + b.Owner + "." + b.IndexName));
    }

    TMarkedNames names;
    db.Indexes()->IndexNames(&names, "APP");
    QVERIFY(namesOf(names).contains("EMP_ENAME_IX"));
    QVERIFY(namesOf(names).contains("EMP_DEPT_UX"));
    for (const TMarkedName& n : names)
        QCOMPARE(n.marker, 1);

    // An owner load replaces the cache with that owner's indexes only, at least the three checked.
    db.Indexes()->LoadIndexes("HR");
    QVERIFY(db.Indexes()->IndexCount() >= 3);
    for (const TOIndex& x : db.Indexes()->cache()) {
        QCOMPARE(x.Owner, QStringLiteral("HR"));
        QVERIFY(x.Found);
    }
    db.Indexes()->IndexNames(&names, "APP", true, true); // reload reads every owner again
    QVERIFY(namesOf(names).contains("APP.EMP_ENAME_IX"));
}

void TstCoreManagers::indexesOnNormalConnection() {
    TOrabase db(params("app", appPassword, cmNormal));
    db.Indexes()->LoadIndexes();
    QVERIFY(db.Indexes()->FindIndex("APP", "EMP_ENAME_IX").Found);
    // On a normal connection the load reads only what APP may see, so OTHER's index is absent, and
    // asking for OTHER by name leaves the cache empty.
    QVERIFY2(!db.Indexes()->FindIndex("OTHER", "SECRET_IX").Found, "not visible to APP");
    db.Indexes()->LoadIndexes("OTHER");
    QCOMPARE(db.Indexes()->IndexCount(), 0);
}

void TstCoreManagers::viewsAndStatus() {
    {
        TOrabase db(params("sys", sysPassword, cmSysDBA));
        db.Views()->LoadViews();
        const TOView good = db.Views()->FindView("HR", "EMP_DETAILS_VIEW");
        QVERIFY(good.Found);
        QVERIFY(good.Valid);
        QVERIFY(good.Text.contains("hr.employees", Qt::CaseInsensitive));
        QVERIFY(good.ObjectId > 0);
        const TOView bad = db.Views()->FindView("OE", "OLD_PROMOTIONS");
        QVERIFY(bad.Found);
        QVERIFY(!bad.Valid);
        // ObjectStatus gives the dictionary status for owner, name and type, and an empty string
        // when nothing matches, whether the type is wrong or the name does not exist; the name
        // with a quote must not break the statement.
        QCOMPARE(ObjectStatus(&db, "OE", "OLD_PROMOTIONS", "VIEW"), QStringLiteral("INVALID"));
        QCOMPARE(ObjectStatus(&db, "HR", "EMP_DETAILS_VIEW", "VIEW"), QStringLiteral("VALID"));
        QCOMPARE(ObjectStatus(&db, "HR", "EMP_DETAILS_VIEW", "TABLE"), QString());
        QCOMPARE(ObjectStatus(&db, "HR", "NO'SUCH", "VIEW"), QString());

        // The object id is the view's own, as ALL_OBJECTS gives it.
        auto q = OpenQuery(db.Immediator(), "select object_id from all_objects where owner = "
                                            "'HR' and object_name = 'EMP_DETAILS_VIEW'");
        QVERIFY(q->isOpen() && !q->eof());
        QCOMPARE(good.ObjectId, int(q->asInteger(0)));

        TMarkedNames names;
        db.Views()->ViewNames(&names, "APP");
        // The force view on a missing table lists as invalid, marked -1.
        QCOMPARE(names, (TMarkedNames{{"BROKEN_V", -1}, {"EMP_V", 1}}));
        db.Views()->ViewNames(&names, "OE", false, true);
        QVERIFY(names.contains(TMarkedName{"OE.OLD_PROMOTIONS", -1}));

        db.Views()->LoadViews("APP");
        // An owner load replaces the cache with APP's two views.
        QCOMPARE(db.Views()->ViewCount(), 2);
    }
    TOrabase db(params("app", appPassword, cmNormal));
    db.Views()->LoadViews();
    QVERIFY(db.Views()->FindView("APP", "EMP_V").Found);
    // A normal connection lists the same APP views and none of OTHER's.
    QVERIFY(!db.Views()->FindView("OTHER", "SECRET_V").Found);
    TMarkedNames names;
    db.Views()->ViewNames(&names, "APP");
    QCOMPARE(names, (TMarkedNames{{"BROKEN_V", -1}, {"EMP_V", 1}}));
}

void TstCoreManagers::storedCodeLoads() {
    // The engine keeps no stored code of the demo yet: the loads must run cleanly and give
    // empty caches, and a package load fills both lists alike.
    TOrabase db(params("sys", sysPassword, cmSysDBA));
    db.Procedures()->LoadProcedures();
    db.Functions()->LoadFunctions("APP");
    db.Packages()->LoadPackages();
    QCOMPARE(db.Packages()->bodies().size(), db.Packages()->cache().size());
    QVERIFY(dialogs_->errors().isEmpty());
    // Should the engine ever return stored code, each record must be found and carry a name and a
    // status.
    for (const TOSource& s :
         db.Procedures()->cache() + db.Functions()->cache() + db.Packages()->cache())
        QVERIFY(s.Found && !s.Name.isEmpty() && !s.Status.isEmpty());
}

void TstCoreManagers::tablespaces() {
    TOrabase db(params("sys", sysPassword, cmSysDBA));
    QCOMPARE(db.Tablespaces()->TablespaceCount(), 0);
    db.Tablespaces()->LoadTablespaces();
    // Selector 0 lists every loaded tablespace, as many as the count; selectors 1 and 2 are
    // checked only by which names they include.
    const QStringList all = TablespaceNames(&db, 0);
    for (const char* name : {"SYSTEM", "SYSAUX", "UNDOTBS1", "TEMP", "USERS"})
        QVERIFY2(all.contains(name), name);
    QCOMPARE(all.size(), db.Tablespaces()->TablespaceCount());
    QVERIFY(TablespaceNames(&db, 1).contains("TEMP"));
    QVERIFY(!TablespaceNames(&db, 1).contains("USERS"));
    QVERIFY(TablespaceNames(&db, 2).contains("USERS"));
    QVERIFY(!TablespaceNames(&db, 2).contains("UNDOTBS1"));

    const TOTablespace temp = db.Tablespaces()->FindTablespace("TEMP");
    QVERIFY(temp.Found);
    QCOMPARE(temp.Contents, QStringLiteral("TEMPORARY"));
    QCOMPARE(temp.IncludedInBackup, ynYes);
    QVERIFY(!temp.ExtentManagement.isEmpty());
    QVERIFY(!temp.Logging.isEmpty());
    QCOMPARE(temp.Status, QStringLiteral("ONLINE"));
    // Tablespace names are compared case-sensitively.
    QVERIFY(!db.Tablespaces()->FindTablespace("temp").Found);

    auto q = OpenQuery(db.Immediator(), "select ts# from v$tablespace where name = 'USERS'");
    QVERIFY(q->isOpen() && !q->eof());
    // TsNumber must equal the ts# the server reports for the same tablespace.
    QCOMPARE(db.Tablespaces()->FindTablespace("USERS").TsNumber, int(q->asInteger(0)));
}

void TstCoreManagers::profiles() {
    TOrabase db(params("sys", sysPassword, cmSysDBA));
    db.Profiles()->LoadProfiles();
    QVERIFY(db.Profiles()->ProfileNames().contains("DEFAULT"));
    QCOMPARE(db.Profiles()->ProfileNames().size(), db.Profiles()->ProfileCount());
    const TOProfile p = db.Profiles()->FindProfile("DEFAULT");
    QVERIFY(p.Found);
    QCOMPARE(p.Name, QStringLiteral("DEFAULT"));
    QCOMPARE(p.FailedLoginAttempts, 10);
    // UNLIMITED limits read as -1, while the verify function keeps its text, so a NULL setting
    // comes back as the word NULL.
    QCOMPARE(p.SessionsPerUser, -1);
    QCOMPARE(p.PrivateSga, -1);
    QCOMPARE(p.PasswordLifeTime, -1);
    QCOMPARE(p.PasswordVerifyFunction, QStringLiteral("NULL"));
    QVERIFY(!db.Profiles()->FindProfile("default").Found);
    // past 32 bits, with a unit, a fraction of a day: the numbers, and the texts as read
    const TOProfile big = db.Profiles()->FindProfile("BIG");
    QCOMPARE(big.LogicalReadsPerSession, Q_INT64_C(99999999999));
    QCOMPARE(big.PrivateSga, Q_INT64_C(10485760));
    // The 1/24-day lock time is kept as .0417 in text but is cut to 0 as a number; 10M gives
    // 10485760 bytes.
    QCOMPARE(big.PasswordLockTime, Q_INT64_C(0));
    QCOMPARE(big.LimitTexts.value("LOGICAL_READS_PER_SESSION"), QStringLiteral("99999999999"));
    QCOMPARE(big.LimitTexts.value("PRIVATE_SGA"), QStringLiteral("10M"));
    QCOMPARE(big.LimitTexts.value("PASSWORD_LOCK_TIME"), QStringLiteral(".0417"));
    // A limit left at its default keeps the text DEFAULT.
    QCOMPARE(big.LimitTexts.value("IDLE_TIME"), QStringLiteral("DEFAULT"));
}

void TstCoreManagers::dbaOnlyLoadsOnNormalConnection() {
    TOrabase db(params("app", appPassword, cmNormal));
    // Whatever the caches hold stays: these loads do not run on a normal connection.
    TOTablespace ts;
    ts.Name = "KEPT";
    db.Tablespaces()->setCache({ts});
    TOProfile pr;
    pr.Name = "KEPT";
    db.Profiles()->setCache({pr});
    TODataFile df;
    df.FileName = "kept.dbf";
    db.dataFiles()->setCache({df});
    TORedolog rl;
    rl.Member = "kept.log";
    db.Redologs()->setCache({rl});
    // The spy shows that none of the five loads, roles included, sends a statement to the server.
    QSignalSpy sent(orv::access::StatementMonitor::instance(),
                    &orv::access::StatementMonitor::statementSent);
    db.Tablespaces()->LoadTablespaces();
    db.Profiles()->LoadProfiles();
    db.dataFiles()->LoadDataFiles();
    db.Redologs()->LoadRedologs();
    db.Roles()->LoadRoles();
    QCOMPARE(sent.count(), 0);
    QCOMPARE(TablespaceNames(&db, 0), QStringList{"KEPT"});
    QCOMPARE(db.Profiles()->ProfileNames(), QStringList{"KEPT"});
    QCOMPARE(db.dataFiles()->DataFileNames(), QStringList{"kept.dbf"});
    // The hand-made record was never marked found, so the look-up's result reports Found false
    // although the count still includes it.
    QVERIFY(db.Redologs()->FindRedolog("kept.log").Found == false); // not a loaded record
    QCOMPARE(db.Redologs()->RedologCount(), 1);
}

void TstCoreManagers::tables() {
    TOrabase db(params("sys", sysPassword, cmSysDBA));
    // Probing first means a failure here points at the engine refusing the statement rather than
    // at the load itself.
    QVERIFY(answers(db, TOTables::LoadTablesSql("")));
    db.Tables()->LoadTables();
    const TOTable emp = db.Tables()->FindTable("HR", "EMPLOYEES");
    QVERIFY(emp.Found);
    QCOMPARE(emp.Tablespace, QStringLiteral("USERS"));
    QCOMPARE(emp.PctFree, 10);
    QCOMPARE(emp.Logging, ynYes);
    QCOMPARE(emp.Cache, ynNo);
    QCOMPARE(emp.Partitioned, ynNo);
    QCOMPARE(emp.Temporary, ynNo);
    // Missing statistics come back as -1.0 through the nvl defaults of the table statement.
    QCOMPARE(emp.SampleSize, -1.0);
    QCOMPARE(emp.Blocks, -1.0);
    QCOMPARE(emp.EmptyBlocks, -1.0);
    // The quoted lower-case table is found only under its exact name.
    QVERIFY(db.Tables()->FindTable("APP", "lower").Found);
    TMarkedNames names;
    db.Tables()->TableNames(&names, "APP");
    QCOMPARE(namesOf(names), (QStringList{"EMP", "lower"}));
    db.Tables()->LoadTables("HR");
    // An owner load replaces the cache, leaving only HR tables.
    for (const TOTable& t : db.Tables()->cache())
        QCOMPARE(t.Owner, QStringLiteral("HR"));

    TOrabase app(params("app", appPassword, cmNormal));
    app.Tables()->LoadTables();
    // APP sees OTHER.SHARED through the granted select but not SECRET.
    QVERIFY(app.Tables()->TableExists("OTHER", "SHARED"));
    QVERIFY(!app.Tables()->TableExists("OTHER", "SECRET"));
}

void TstCoreManagers::constraints() {
    TOrabase db(params("sys", sysPassword, cmSysDBA));
    QVERIFY(answers(db, TOConstraints::LoadConstraintsSql(db.serverVersion(), "", "")));
    db.Constraints()->LoadConstraints("HR", "EMPLOYEES");
    const auto& cache = db.Constraints()->cache();
    QVERIFY(!cache.isEmpty());
    // The cache keeps the statement's order by priority, so priorities never decrease.
    for (qsizetype i = 1; i < cache.size(); ++i)
        QVERIFY(cache.at(i - 1).Priority <= cache.at(i).Priority);
    const TOConstraint pk = db.Constraints()->FindConstraint("HR", "EMP_EMP_ID_PK");
    QVERIFY(pk.Found);
    QCOMPARE(pk.ConstraintType, QStringLiteral("P"));
    QCOMPARE(pk.Priority, 0);
    QCOMPARE(pk.TableName, QStringLiteral("EMPLOYEES"));
    const TOConstraint fk = db.Constraints()->FindConstraint("HR", "EMP_DEPT_FK");
    QCOMPARE(fk.Priority, 4);
    QCOMPARE(fk.ROwner, QStringLiteral("HR"));
    QCOMPARE(fk.RConstraintName, QStringLiteral("DEPT_ID_PK"));
    // The priorities follow the statement's decode: primary key 0, check 2 and foreign key 4.
    QCOMPARE(db.Constraints()->FindConstraint("HR", "EMP_SALARY_MIN").Priority, 2);
    QVERIFY(db.Constraints()->ConstraintNames("HR", "EMPLOYEES").contains("EMP_EMAIL_UK"));
    // Names are taken from the loaded cache for the given table; only EMPLOYEES was loaded, so
    // JOBS yields none.
    QVERIFY(db.Constraints()->ConstraintNames("HR", "JOBS").isEmpty());
}

void TstCoreManagers::triggers() {
    TOrabase db(params("sys", sysPassword, cmSysDBA));
    QVERIFY(answers(db, db.Triggers()->LoadTriggersSql("")));
    db.Triggers()->LoadTriggers();
    for (const TOTrigger& t : db.Triggers()->cache()) {
        QVERIFY(t.Found);
        QVERIFY(!t.TriggerName.isEmpty());
        // Each loaded trigger reads back with one of two states and one of two statuses.
        QVERIFY(t.State == "ENABLED" || t.State == "DISABLED");
        QVERIFY(t.Status == "VALID" || t.Status == "INVALID");
    }
    // The source view depends on the connection: DBA_triggers on a DBA connection, ALL_triggers on
    // a normal one.
    QVERIFY(db.Triggers()->LoadTriggersSql("").contains(" from DBA_triggers t,"));
    TOrabase app(params("app", appPassword, cmNormal));
    QVERIFY(app.Triggers()->LoadTriggersSql("APP").contains(" from ALL_triggers t,"));
}

void TstCoreManagers::dataFilesAndRedologs() {
    TOrabase db(params("sys", sysPassword, cmSysDBA));
    QVERIFY(answers(db, TODataFiles::LoadDataFilesSql()));
    db.dataFiles()->LoadDataFiles();
    QVERIFY(db.dataFiles()->DataFileCount() > 0);
    for (const TODataFile& f : db.dataFiles()->cache()) {
        QVERIFY(f.Found);
        QVERIFY(!f.FileName.isEmpty());
        QVERIFY(f.Bytes > 0);
    }
    QVERIFY(answers(db, TORedologs::LoadRedologsSql(db.serverVersion())));
    db.Redologs()->LoadRedologs();
    QVERIFY(db.Redologs()->RedologCount() > 0);
    const TORedolog first = db.Redologs()->cache().first();
    // Redo logs are looked up by member name.
    QVERIFY(db.Redologs()->FindRedolog(first.Member).Found);
}

void TstCoreManagers::needsLoadAndNameKindsWithRealCaches() {
    TOrabase db(params("sys", sysPassword, cmSysDBA));
    // Both codes report a load is needed while the caches are empty and stop once the view and
    // index loads fill them.
    QVERIFY(NeedsLoad(&db, 11, false));
    QVERIFY(NeedsLoad(&db, 24, false));
    db.Views()->LoadViews();
    db.Indexes()->LoadIndexes();
    QVERIFY(!NeedsLoad(&db, 11, false));
    QVERIFY(!NeedsLoad(&db, 24, false));
    // Loading views for an owner who has none empties the cache: the tree loads again.
    db.Views()->LoadViews("NOBODY");
    QVERIFY(NeedsLoad(&db, 11, false));
    // Stored code: the engine has none, so every expansion loads again.
    db.Procedures()->LoadProcedures();
    // The expectation follows the real procedure count, so it holds whether or not the engine
    // returns stored code.
    QCOMPARE(NeedsLoad(&db, 58, false), db.Procedures()->ProcedureCount() == 0);

    db.Views()->LoadViews();
    // Lower-case names are matched, and the result is a set of bits: the view name sets 4, the
    // user hr sets 1, and an unknown name gives 0.
    QCOMPARE(NameKinds(&db, "emp_details_view") & 4, 4);
    QCOMPARE(NameKinds(&db, "hr") & 1, 1);
    QCOMPARE(NameKinds(&db, "no_such_thing"), 0);
}

void TstCoreManagers::reloadAllOrder() {
    TOrabase db(params("sys", sysPassword, cmSysDBA));
    // The statements are listed in the order ReloadAll is expected to send them.
    const QStringList loads = {
        db.Users()->LoadUsersSql(),
        TOTables::LoadTablesSql(""),
        TOTablespaces::LoadTablespacesSql(db.serverVersion()),
        TOIndexes::LoadIndexesSql(""),
        TODataFiles::LoadDataFilesSql(),
        TOProfiles::ProfileCountSql(),
        TOProfiles::LoadProfilesSql(),
        TOViews::LoadViewsSql(""),
        TOConstraints::LoadConstraintsSql(db.serverVersion(), "", ""),
        TOSourceManager::LoadSourcesSql("FUNCTION", ""),
        TOSourceManager::LoadSourcesSql("PROCEDURE", ""),
        TOSourceManager::LoadSourcesSql("PACKAGE", "", true),
        TOPackages::LoadPackageBodiesSql(""),
        db.Triggers()->LoadTriggersSql(""),
        QStringLiteral("select role, password_required from dba_roles"),
        TORedologs::LoadRedologsSql(db.serverVersion()),
    };
    // The monitor reports the statements the server accepted; the loads whose dictionary views
    // the engine lacks show the error box instead and leave their caches empty.
    QStringList expected;
    int missing = 0;
    // Each statement is probed first; those the engine refuses are counted, as ReloadAll must then
    // report one error for each.
    for (const QString& sql : loads) {
        if (answers(db, sql))
            expected.append(sql);
        else
            ++missing;
    }

    // The spy is created after the probes, so their statements are not counted among what
    // ReloadAll sends.
    QSignalSpy sent(orv::access::StatementMonitor::instance(),
                    &orv::access::StatementMonitor::statementSent);
    ReloadAll(&db);
    QCOMPARE(dialogs_->errors().size(), missing);
    for (const QString& e : dialogs_->errors())
        QVERIFY2(e.startsWith("ORA-00942") || e.startsWith("ORA-00904"), qPrintable(e));
    // Clearing the recorded errors keeps cleanup from failing the test over these expected ones.
    dialogs_->clear();

    QStringList texts;
    // The statement text is the first argument of each statementSent signal.
    for (const QList<QVariant>& args : sent)
        texts.append(args.at(0).toString());
    QCOMPARE(texts, expected);

    // After the reload the caches hold records from each kind of load that the server answered.
    QVERIFY(db.Users()->FindUser("HR").Found);
    QVERIFY(db.Tablespaces()->FindTablespace("USERS").Found);
    QVERIFY(db.Indexes()->FindIndex("HR", "EMP_NAME_IX").Found);
    QVERIFY(db.Profiles()->FindProfile("DEFAULT").Found);
    QVERIFY(db.Views()->FindView("HR", "EMP_DETAILS_VIEW").Found);
    QVERIFY(db.Roles()->FindRole("DBA").Found);
}

QTEST_MAIN(TstCoreManagers)
#include "tst_core_managers.moc"
