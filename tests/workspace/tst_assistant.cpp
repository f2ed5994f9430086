// The assistant panel on the embedded demo database (made in a temporary folder), for every node
// kind, on a DBA and on a normal connection; the name-list builders and their stop check.
#include "common/connectparams.h"
#include "common/testdatabase.h"
#include "core/images.h"
#include "core/orabase.h"
#include "core/testing/scripteddialogs.h"
#include "orv/access/error.h"
#include "orv/access/query.h"
#include "workspace/assistant.h"
#include "workspace/nodekinds.h"

#include <QLabel>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace {
const QString kServer = QStringLiteral("embedded:demo");
const QString kSysPassword = QStringLiteral("Sys_pw_1");
const QString kAppPassword = QStringLiteral("app_pw");

TConnectResult params(const QString& user, const QString& password, TConnectMode mode) {
    return orv::test::connectParams(kServer, user, password, mode);
}

QTreeWidgetItem* node(QTreeWidgetItem* parent, const QString& text, int kind) {
    auto* n = new QTreeWidgetItem(parent);
    n->setText(0, text);
    n->setData(0, NodeKindRole, kind);
    return n;
}

TOSource source(const QString& owner, const QString& name, const QString& status = "VALID") {
    TOSource s;
    s.Owner = owner;
    s.Name = name;
    s.Status = status;
    s.Found = true;
    return s;
}
} // namespace

class TstAssistant : public QObject {
    Q_OBJECT
    orv::test::TempDatabase demo_{QStringLiteral("demo"),
                                  orv::test::TempDatabase::Place::DataFolder};
    std::unique_ptr<ScriptedDialogs> dialogs_;
    QLabel caption_;
    QTreeWidget list_;
    QTreeWidget tree_;
    QTreeWidgetItem* root_ = nullptr;

    // The tree shape above an object: database / "Schemas (Users)" / schema / folder / object.
    QTreeWidgetItem* schemaNode(const QString& schema) {
        delete root_;
        root_ = new QTreeWidgetItem(&tree_);
        root_->setText(0, kServer);
        root_->setData(0, NodeKindRole, 1);
        return node(node(root_, "Schemas (Users)", 3), schema, 2);
    }

    QStringList rows(int column) const {
        QStringList out;
        for (int i = 0; i < list_.topLevelItemCount(); ++i)
            out << list_.topLevelItem(i)->text(column);
        return out;
    }
    QList<int> images() const {
        QList<int> out;
        for (int i = 0; i < list_.topLevelItemCount(); ++i)
            out << ItemImage(list_.topLevelItem(i));
        return out;
    }
    QStringList headers() const {
        return {list_.headerItem()->text(0), list_.headerItem()->text(1)};
    }
    QString rowValue(const QString& label) const {
        for (int i = 0; i < list_.topLevelItemCount(); ++i)
            if (list_.topLevelItem(i)->text(0) == label) return list_.topLevelItem(i)->text(1);
        return QStringLiteral("<none>");
    }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale::c());
        const QStringList setup = {
            "create user asst identified by " + kAppPassword,
            "grant connect, resource to asst",
            "create table asst.emp (id number(6,2) primary key, ename varchar2(30), hired date, "
            "photo blob, notes clob, amount number, code char(3))",
            "create table asst.zeta (x number)",
            "create table asst.\"alpha\" (x number)",
            "create index asst.emp_ename_ix on asst.emp (ename)",
            "create view asst.emp_v as select id, ename from asst.emp",
            "create force view asst.broken_v as select * from asst.no_such_table",
        };
        QCOMPARE(demo_.create(setup, kSysPassword), QString());
    }

    void init() { dialogs_ = std::make_unique<ScriptedDialogs>(); }
    void cleanup() { dialogs_.reset(); }

    void columnQueryText() {
        QCOMPARE(TabColSql(),
                 QStringLiteral(
                     "select a.column_name, a.data_type, \n"
                     "decode(a.data_type,'NUMBER','('||nvl(to_char(a.data_precision),'*')||','||"
                     "nvl(a.data_scale,0)||')','DATE','',\n'BLOB','',\n'CLOB','',\n'NCLOB','',\n"
                     "'LONG','','('||a.data_length||')'),\na.data_default\n from all_tab_columns "
                     "a \n where a.owner = :powner and a.table_name = :ptable\n order by "
                     "a.column_id"));
    }

    void databaseNodes() {
        TOrabase db(params("SYS", kSysPassword, cmSysDBA));
        TAssistant a(&caption_, &list_);
        QTreeWidgetItem* root = node(nullptr, kServer, 1);
        a.ShowNode(root, &db);
        QCOMPARE(caption_.text(), "Database Info (" + kServer + ")");
        QCOMPARE(headers(), (QStringList{"Information type", "Value"}));
        QCOMPARE(rows(0), (QStringList{"Instance name", "Host name", "Server version", "Startup at",
                                       "Archiver"}));
        QCOMPARE(rowValue("Server version"), db.serverVersion());
        QCOMPARE(images(), QList<int>(5, kInfoImage));
        QVERIFY(dialogs_->errors().isEmpty());

        // An unconnected database empties the rows and leaves the caption line as it was.
        root->setData(0, NodeKindRole, 0);
        a.ShowNode(root, nullptr);
        QCOMPARE(list_.topLevelItemCount(), 0);
        QCOMPARE(caption_.text(), "Database Info (" + kServer + ")");

        // A category node clears everything.
        a.ShowDatabaseInfo(node(nullptr, kServer, 1), &db);
        QVERIFY(list_.topLevelItemCount() > 0);
        std::unique_ptr<QTreeWidgetItem> security(node(nullptr, "Security", 72));
        a.ShowNode(security.get(), &db);
        QCOMPARE(list_.topLevelItemCount(), 0);
        QCOMPARE(caption_.text(), QString());
        QCOMPARE(headers(), (QStringList{QString(), QString()}));
        delete root;
    }

    void instanceInfoOnNormalConnection() {
        // Without access to V$INSTANCE the error box shows and the panel says so.
        TOrabase db(params("asst", kAppPassword, cmNormal));
        const QStringList lines = InstanceInfo(&db);
        QCOMPARE(lines, QStringList{"Obtained invalid info"});
        QCOMPARE(dialogs_->errors().size(), 1);
        QVERIFY(dialogs_->errors().first().startsWith("ORA-"));
        QCOMPARE(InstanceInfo(nullptr), QStringList{"Obtained invalid info"});
    }

    void schemaCountsAndSchemasFolder() {
        TOrabase db(params("SYS", kSysPassword, cmSysDBA));
        TAssistant a(&caption_, &list_);
        QTreeWidgetItem* schema = schemaNode("ASST");
        // Right after connecting nothing is loaded: all zero.
        a.ShowNode(schema, &db);
        QCOMPARE(caption_.text(), QStringLiteral("Schema Objects (ASST)"));
        QCOMPARE(headers(), (QStringList{"Schema Objects", "Count"}));
        QCOMPARE(rows(0), (QStringList{"Functions", "Indexes", "Packages", "Procedures", "Tables",
                                       "Triggers", "Views"}));
        QCOMPARE(images(), (QList<int>{12, 23, 64, 57, 4, 70, 10}));
        QCOMPARE(rows(1), QStringList(7, "0"));

        db.Tables()->LoadTables();
        db.Views()->LoadViews();
        db.Indexes()->LoadIndexes();
        db.Functions()->setCache({source("ASST", "F1"), source("ASST", "F2", "INVALID"),
                                  source("asst", "F3"), source("OTHER", "F4")});
        db.Packages()->setCache({source("ASST", "PKG")});
        TOTrigger trg;
        trg.Owner = "ASST";
        trg.TableOwner = "OTHER";
        trg.TriggerName = "TRG";
        db.Triggers()->setCache({trg});
        a.ShowNode(schema, &db);
        // The index of the primary key comes with the named one.
        QCOMPARE(rows(1), (QStringList{"2", QString::number(OwnedIndexNames(&db, "ASST").size()),
                                       "1", "0", "3", "1", "2"}));
        QVERIFY(OwnedIndexNames(&db, "ASST").contains("EMP_ENAME_IX"));
        QCOMPARE(CountOwned(&db, 5, "asst"), 0); // exact owner only

        a.ShowNode(schema->parent(), &db);
        QCOMPARE(caption_.text(), QStringLiteral("Schemas"));
        QCOMPARE(headers(), (QStringList{"Schemas", "Count"}));
        QCOMPARE(rows(0), QStringList{"Schemas"});
        QCOMPARE(rows(1), QStringList{QString::number(db.Users()->UserCount())});
        QVERIFY(db.Users()->UserCount() >= 3);
        QCOMPARE(images(), QList<int>{3});
    }

    void folders_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("image");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("tables") << 4 << "Tables" << 5 << QStringList{"alpha", "EMP", "ZETA"};
        QTest::newRow("views") << 10 << "Views" << 11 << QStringList{"BROKEN_V", "EMP_V"};
        QTest::newRow("functions") << 12 << "Functions" << 13 << QStringList{"F1", "F2"};
        QTest::newRow("packages") << 64 << "Packages" << 65 << QStringList{"PKG"};
        QTest::newRow("procedures") << 57 << "Procedures" << 58 << QStringList{};
        QTest::newRow("triggers") << 70 << "Triggers" << 68 << QStringList{"TRG"};
    }
    void folders() {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(int, image);
        QFETCH(QStringList, names);
        TOrabase db(params("SYS", kSysPassword, cmSysDBA));
        TAssistant a(&caption_, &list_);
        QTreeWidgetItem* folder = node(schemaNode("ASST"), title + " (ASST)", kind);
        // Nothing loaded yet: no names, and the panel loads nothing itself.
        a.ShowNode(folder, &db);
        QCOMPARE(caption_.text(), title + " Names (ASST)");
        QCOMPARE(headers(), (QStringList{title, QString()}));
        QCOMPARE(list_.topLevelItemCount(), 0);
        QCOMPARE(db.Tables()->count(), 0);

        db.Tables()->LoadTables();
        db.Views()->LoadViews();
        db.Functions()->setCache({source("ASST", "F2", "INVALID"), source("ASST", "F1"),
                                  source("asst", "F3"), source("OTHER", "F4")});
        db.Packages()->setCache({source("ASST", "PKG")});
        TOTrigger trg;
        trg.Owner = "ASST";
        trg.TriggerName = "TRG";
        db.Triggers()->setCache({trg});
        a.ShowNode(folder, &db);
        QCOMPARE(rows(0), names);
        QCOMPARE(rows(1), QStringList(names.size(), QString()));
        QCOMPARE(images(), QList<int>(names.size(), image));
    }

    void indexesFolderIsExactOwner() {
        TOrabase db(params("SYS", kSysPassword, cmSysDBA));
        db.Indexes()->LoadIndexes();
        TAssistant a(&caption_, &list_);
        a.ShowNode(node(schemaNode("ASST"), "Indexes (ASST)", 23), &db);
        QCOMPARE(caption_.text(), QStringLiteral("Indexes Names (ASST)"));
        QVERIFY(rows(0).contains("EMP_ENAME_IX"));
        QCOMPARE(rows(0), OwnedIndexNames(&db, "ASST"));
        QCOMPARE(images(), QList<int>(list_.topLevelItemCount(), 24));
        QVERIFY(OwnedIndexNames(&db, "asst").isEmpty());
    }

    void tableColumns_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("dba") << int(cmSysDBA);
        QTest::newRow("normal") << int(cmNormal);
    }
    void tableColumns() {
        QFETCH(int, mode);
        TOrabase db(mode == int(cmNormal) ? params("asst", kAppPassword, cmNormal)
                                          : params("SYS", kSysPassword, cmSysDBA));
        TAssistant a(&caption_, &list_);
        QTreeWidgetItem* folder = node(schemaNode("ASST"), "Tables (ASST)", 4);
        a.ShowNode(node(folder, "EMP", 5), &db);
        QCOMPARE(caption_.text(), QStringLiteral("Table Fields (EMP)"));
        QCOMPARE(headers(), (QStringList{"Field", "Type"}));
        QCOMPARE(rows(0),
                 (QStringList{"ID", "ENAME", "HIRED", "PHOTO", "NOTES", "AMOUNT", "CODE"}));
        QCOMPARE(rows(1), (QStringList{"NUMBER (6,2)", "VARCHAR2 (30)", "DATE ", "BLOB ", "CLOB ",
                                       "NUMBER (*,0)", "CHAR (3)"}));
        QCOMPARE(images(), QList<int>(7, kColumnImage));

        // A table that is not there: no rows, the captions still say what was asked.
        a.ShowNode(node(folder, "NO_SUCH", 5), &db);
        QCOMPARE(caption_.text(), QStringLiteral("Table Fields (NO_SUCH)"));
        QCOMPARE(list_.topLevelItemCount(), 0);
        QVERIFY(dialogs_->errors().isEmpty());
    }

    void objectInformation() {
        TOrabase db(params("asst", kAppPassword, cmNormal));
        TAssistant a(&caption_, &list_);
        QTreeWidgetItem* folder = node(schemaNode("ASST"), "Views (ASST)", 10);
        a.ShowNode(node(folder, "EMP_V", 11), &db);
        QCOMPARE(caption_.text(), QStringLiteral("Object Information (ASST.EMP_V)"));
        QCOMPARE(headers(), (QStringList{"EMP_V", QString()}));
        QCOMPARE(rows(0), (QStringList{"Object ID", "Object Type", "Created", "Last DDL Time"}));
        QCOMPARE(rowValue("Object Type"), QStringLiteral("VIEW"));
        QVERIFY(rowValue("Object ID").toInt() > 0);
        QVERIFY(!rowValue("Created").isEmpty());
        QCOMPARE(images(), QList<int>(4, kInfoImage));

        // Every other object kind goes the same way; an unknown one says so in the second column.
        for (int kind : {13, 24, 53, 58, 60, 63, 65, 66, 68, 69}) {
            a.ShowNode(node(folder, "NOPE'X", kind), &db);
            QCOMPARE(caption_.text(), QStringLiteral("Object Information (ASST.NOPE'X)"));
            QCOMPARE(rows(0), QStringList{QString()});
            QCOMPARE(rows(1), QStringList{"Object not found"});
        }
        QVERIFY(dialogs_->errors().isEmpty());
        QCOMPARE(ObjectInfo(&db, "ASST", "BROKEN_V").at(1), QStringLiteral("Object Type:VIEW"));
    }

    void builderStopsOnStopCompletion() {
        TOrabase db(params("SYS", kSysPassword, cmSysDBA));
        TCommonFunctions many;
        for (int i = 0; i < 200000; ++i)
            many.append(
                source(i % 2 ? "ASST" : "asst", QStringLiteral("F%1").arg(i, 6, 10, QChar('0'))));
        db.Functions()->setCache(many);
        // Owner as given or in upper case.
        QCOMPARE(OwnedFunctionNames(&db, "asst").size(), 200000);
        QCOMPARE(OwnedFunctionNames(&db, "ASST").size(), 100000);

        // Events run while collecting: a timer sets the stop flag and replaces the cache, and the
        // builder returns early with names from the list it started with.
        db.setStopCompletion(false);
        QTimer::singleShot(0, &db, [&db] {
            db.Functions()->setCache({});
            db.setStopCompletion(true);
        });
        const QStringList part = OwnedFunctionNames(&db, "asst");
        QVERIFY(db.StopCompletion());
        QCOMPARE(part, QStringList{"F000000"}); // stopped after the first record
        db.setStopCompletion(false);
        QVERIFY(OwnedFunctionNames(&db, "asst").isEmpty());
        QVERIFY(OwnedTableNames(nullptr, "ASST").isEmpty());
    }

    void builderSurvivesTheDatabaseGoing() {
        // Disconnecting while the names are collected frees the database and its caches.
        auto* db = new TOrabase(params("SYS", kSysPassword, cmSysDBA));
        TCommonTables many;
        for (int i = 0; i < 1000; ++i) {
            TOTable t;
            t.Owner = "ASST";
            t.TableName = QStringLiteral("T%1").arg(i, 4, 10, QChar('0'));
            many.append(t);
        }
        db->Tables()->setCache(many);
        QTimer::singleShot(0, [db] { CloseDatabase(db); });
        QCOMPARE(OwnedTableNames(db, "asst"), QStringList{"T0000"});
    }

    void newerSelectionWins() {
        // A folder fill that lets events run gives way when the selection moved on meanwhile.
        TOrabase db(params("SYS", kSysPassword, cmSysDBA));
        TCommonFunctions many;
        for (int i = 0; i < 300000; ++i)
            many.append(source("ASST", QString::number(i)));
        db.Functions()->setCache(many);
        TAssistant a(&caption_, &list_);
        QTreeWidgetItem* schema = schemaNode("ASST");
        QTreeWidgetItem* functions = node(schema, "Functions (ASST)", 12);
        bool fired = false;
        QTimer::singleShot(0, &db, [&] {
            fired = true;
            a.ShowNode(schema, &db);
        });
        a.ShowNode(functions, &db);
        QVERIFY(fired);
        QCOMPARE(caption_.text(), QStringLiteral("Schema Objects (ASST)"));
        QCOMPARE(list_.topLevelItemCount(), 7);
    }

    void storedCodeFromTheDictionary() {
        QCOMPARE(demo_.runAsSys(
                     {"create or replace package asst.pk as procedure p; end;",
                      "create or replace package body asst.pk as procedure p is begin null; end; "
                      "end;",
                      "create or replace function asst.f1 return number is begin return 1; end;",
                      "create or replace procedure asst.pr is begin null; end;",
                      "create or replace trigger asst.emp_trg before insert on asst.emp for each "
                      "row begin null; end;"}),
                 QString());
        TOrabase db(params("asst", kAppPassword, cmNormal));
        db.Functions()->LoadFunctions();
        db.Procedures()->LoadProcedures();
        db.Packages()->LoadPackages();
        db.Triggers()->LoadTriggers();
        TAssistant a(&caption_, &list_);
        QTreeWidgetItem* schema = schemaNode("ASST");
        a.ShowNode(schema, &db);
        QCOMPARE(rowValue("Functions"), QStringLiteral("1"));
        QCOMPARE(rowValue("Packages"), QStringLiteral("1"));
        QCOMPARE(rowValue("Procedures"), QStringLiteral("1"));
        QCOMPARE(rowValue("Triggers"), QStringLiteral("1"));
        QTreeWidgetItem* packages = node(schema, "Packages (ASST) (1)", 64);
        a.ShowNode(packages, &db);
        QCOMPARE(rows(0), QStringList{"PK"});
        // A package has two dictionary entries; the panel shows one set, the first.
        a.ShowNode(node(packages, "PK", 65), &db);
        QCOMPARE(rows(0), (QStringList{"Object ID", "Object Type", "Created", "Last DDL Time"}));
        QVERIFY(rowValue("Object Type").startsWith("PACKAGE"));
        a.ShowNode(node(node(schema, "Triggers (ASST) (1)", 70), "EMP_TRG", 68), &db);
        QCOMPARE(rowValue("Object Type"), QStringLiteral("TRIGGER"));
        QVERIFY(dialogs_->errors().isEmpty());
    }
};

QTEST_MAIN(TstAssistant)
#include "tst_assistant.moc"
