// The object tree, its menus, the dispatcher and the window bar of the real main window, on
// embedded databases made in a temporary folder.
#include "core/appsettings.h"
#include "core/settings/secretstore.h"
#include "core/settings/settingsstore.h"
#include "core/testing/scripteddialogs.h"
#include "editor/editframe.h"
#include "orv/access/monitor.h"
#include "orv/access/query.h"
#include "orv/access/session.h"
#include "workspace/baseform.h"
#include "workspace/connectform.h"
#include "workspace/dispatcher.h"
#include "workspace/mainform.h"
#include "workspace/nodekinds.h"
#include "workspace/optionsform.h"
#include "workspace/reginfo.h"
#include "workspacefixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QKeySequence>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#include <QtTest>
#include <memory>

using namespace orv::settings;
using namespace wsfixture;

namespace {

// An object window as a later issue would register it: an editor with a highlighter and a
// commit button, made after the base class, as real windows make their controls.
class TProbeForm : public TBaseForm {
public:
    // The controls are made after TBaseForm's constructor has returned, so any setting reaching
    // them (lexer font, commit button) has to be applied once the factory has built the window;
    // settingsFromFirstStartToTheNextRun checks both a window open at the change and one made
    // afterwards.
    TProbeForm(const TWindowRequest& r) : TBaseForm(r.database), request(r) {
        setWindowTitle(r.caption);
        editor = new QsciScintilla(this);
        editor->setLexer(new QsciLexerSQL(editor));
        commit = new QToolButton(this);
        // Found by this name through the form's children; the settings test sees it turned off
        // when transactions are disabled.
        commit->setObjectName(QStringLiteral("btCommit"));
    }
    // A copy of the request the dispatcher passed in, so tests can read the caption, database,
    // owner and name it received.
    TWindowRequest request;
    QsciScintilla* editor;
    QToolButton* commit;
};

// Every kind a window may be registered for.
const QList<int> kAllKinds{0,  1,  2,  3,  4,  5,  8,  10, 11, 12, 13, 15, 16, 17, 20, 21, 23, 24,
                           49, 51, 53, 57, 58, 60, 63, 64, 65, 66, 68, 69, 70, 79, 81, 92, 93};

// A menu or tool bar as "objectName=caption" per entry and "-" per separator.
// A caption as read, without the mnemonic marks ("&Connect To..." reads "Connect To...").
QString plain(const QString& caption) {
    // A copy is made because remove() changes the string in place and the argument is const.
    return QString(caption).remove(u'&');
}

// Separators become "-" and other entries "objectName=caption" with mnemonics stripped, so a whole
// menu compares as one list.
QStringList layoutOf(const QList<QAction*>& actions) {
    QStringList out;
    for (QAction* a : actions)
        out << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + "=" + plain(a->text()));
    return out;
}

// A null node yields an empty list instead of a crash, so a missing branch fails the comparison
// with a readable message.
QStringList childTexts(QTreeWidgetItem* node) {
    QStringList out;
    for (int i = 0; node && i < node->childCount(); ++i)
        out << node->child(i)->text(0);
    return out;
}

// Each child's kind is read through TMainForm::NodeKind, the same accessor the main window uses.
QList<int> childKinds(QTreeWidgetItem* node) {
    QList<int> out;
    for (int i = 0; node && i < node->childCount(); ++i)
        out << TMainForm::NodeKind(node->child(i));
    return out;
}

// Matches by prefix because folder captions carry counts: "Tables" finds "Tables (APP) (3)". The
// first match wins, so under the tables folder "EMP" finds EMP, which sorts before EMPLOYEES.
QTreeWidgetItem* childNamed(QTreeWidgetItem* node, const QString& prefix) {
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->text(0).startsWith(prefix)) return node->child(i);
    return nullptr;
}

} // namespace

// Each test builds its own databases and main window through WorkspaceFixture; probe windows stand
// in for object windows and record every request they receive.
class TestTree : public QObject, protected WorkspaceFixture {
    Q_OBJECT
private:
    // Every request that reached a probe factory, in order; cleared by init() before each test.
    QList<TWindowRequest> opened_;

    // A new embedded database with the schema APP: three tables, an index, a valid and an
    // invalid view; and the schema LONE without objects.
    QString newDatabase(const QStringList& more = {}) {
        // Statements run in order: users and grants come before the objects they own. "Indexes
        // (APP) (2)" later counts both emp_name_ix and the index Oracle makes for the primary key,
        // and "create force view" keeps broken_v although its table is missing, so it is invalid.
        // Extra statements are appended after these.
        return WorkspaceFixture::newDatabase(
            QStringList{"create user app identified by App_pw1",
                        "grant create session, create table, create view to app",
                        "create user lone identified by Lone_pw1",
                        "grant create session, create view to lone",
                        "create table app.emp (id number primary key, name varchar2(20))",
                        "create table app.employees (id number, dept number)",
                        "create table app.dept_emp (dept number)",
                        "create index app.emp_name_ix on app.emp (name)",
                        "create view app.emp_v as select id, name from app.emp",
                        "create force view app.broken_v as select x from app.missing_table"} +
            more);
    }

    // The first child of a database node is the "Schemas (Users)" folder; the user node is found
    // by prefix under it.
    QTreeWidgetItem* schema(const QString& db, const QString& user) {
        return childNamed(root(db)->child(0), user);
    }

    // The factory captures this, so requests land in the running test's opened_ list before the
    // probe window is built.
    void registerProbe(int kind) {
        RegisterWindowFactory(kind, [this](const TWindowRequest& r) -> QWidget* {
            opened_ << r;
            return new TProbeForm(r);
        });
    }

    // Only visible non-separator entries count, so popupRulesByKind compares the entries a user
    // would actually see.
    QStringList visibleEntries() {
        QStringList names;
        for (QAction* a : main_->PopupMenu1->actions())
            if (a->isVisible() && !a->isSeparator()) names << a->objectName();
        return names;
    }

    // Tab captions in bar order, compared against window captions.
    QStringList tabs() {
        QStringList out;
        for (int i = 0; i < main_->WinPage->count(); ++i)
            out << main_->WinPage->tabText(i);
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(fixtureInitCase()); }
    void init() {
        fixtureInit();
        opened_.clear();
    }
    // Factories go first so that nothing registered here outlives the test; fixtureCleanup's
    // result must then be 0.
    void cleanup() {
        for (int kind : kAllKinds)
            UnregisterWindowFactory(kind);
        QCOMPARE(fixtureCleanup(), 0);
    }
    void cleanupTestCase() { fixtureCleanupCase(); }

    // A sys connection shows the five categories; each childKinds comparison lists the kinds in
    // the same order as the texts checked on the line before.
    void dbaTreeAndLazyFolders() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        QVERIFY2(dialogs_->errors().isEmpty(), qPrintable(dialogs_->errors().join("\n")));
        TDatabaseNode* node = root(db);
        QCOMPARE(childTexts(node),
                 (QStringList{"Schemas (Users)", "Security", "Sessions", "Storage", "Utilities"}));
        QCOMPARE(childKinds(node), (QList<int>{3, 72, 20, 73, 44}));
        QCOMPARE(childTexts(node->child(1)), (QStringList{"Privileges", "Roles", "Profiles"}));
        QCOMPARE(childKinds(node->child(1)), (QList<int>{17, 49, 21}));
        QCOMPARE(childTexts(node->child(3)),
                 (QStringList{"Controlfiles", "Redologs", "Tablespaces"}));
        QCOMPARE(childKinds(node->child(3)), (QList<int>{79, 81, 8}));
        QStringList utilities = childTexts(node->child(4));
        QCOMPARE(utilities.mid(utilities.size() - 2), (QStringList{"Log Miner", "SGA Monitor"}));
        // The Utilities folder holds exactly 4 entries when hostInstalled is set, otherwise fewer,
        // and the last two are always Log Miner and SGA Monitor.
        QCOMPARE(utilities.size() == 4, node->hostInstalled);
        if (node->hostInstalled) QCOMPARE(utilities.mid(0, 2), (QStringList{"Export", "Import"}));
        // A DBA connection selects its database node.
        QCOMPARE(m.tvObjects->currentItem(), node);

        // Built at connection time from empty caches: the folders have no counts.
        QTreeWidgetItem* app = schema(db, "APP");
        QVERIFY(app);
        // Folders are in alphabetical order and, before any expansion, carry no counts.
        QCOMPARE(childTexts(app), (QStringList{"Functions (APP)", "Indexes (APP)", "Packages (APP)",
                                               "Procedures (APP)", "Tables (APP)", "Triggers (APP)",
                                               "Views (APP)"}));
        QCOMPARE(childKinds(app), (QList<int>{12, 23, 64, 57, 4, 70, 10}));

        // Expanding loads the caches and shows the counts, with the valid and invalid pictures.
        app->setExpanded(true);
        // Only folders that contain objects get a count after expansion: 2 indexes, 3 tables and 2
        // views here.
        QCOMPARE(childTexts(app),
                 (QStringList{"Functions (APP)", "Indexes (APP) (2)", "Packages (APP)",
                              "Procedures (APP)", "Tables (APP) (3)", "Triggers (APP)",
                              "Views (APP) (2)"}));
        QTreeWidgetItem* tables = app->child(4);
        QCOMPARE(childTexts(tables), (QStringList{"DEPT_EMP", "EMP", "EMPLOYEES"}));
        QCOMPARE(childKinds(tables), (QList<int>{5, 5, 5}));
        QTreeWidgetItem* views = app->child(6);
        QCOMPARE(childTexts(views), (QStringList{"BROKEN_V", "EMP_V"}));
        // The invalid view gets kind 53 and the valid one kind 11, the distinction that picks
        // their pictures.
        QCOMPARE(childKinds(views), (QList<int>{53, 11}));
        QVERIFY(childKinds(app->child(1)) == (QList<int>{24, 24}));
        // The assistant panel shows the selected folder; a category clears it.
        m.tvObjects->setCurrentItem(tables);
        // Selecting a folder fills the assistant panel, while selecting the Security category
        // empties it.
        QVERIFY(m.lvFieldAssistant->topLevelItemCount() > 0);
        m.tvObjects->setCurrentItem(node->child(1));
        QCOMPARE(m.lvFieldAssistant->topLevelItemCount(), 0);
        // Another schema expands from the caches now filled: no objects, no counts.
        QTreeWidgetItem* empty = schema(db, "LONE");
        empty->setExpanded(true);
        QCOMPARE(empty->child(6)->text(0), QStringLiteral("Views (LONE)"));
        QCOMPARE(empty->child(6)->childCount(), 0);
    }

    // A non-DBA login shows only the schemas folder, and only its own schema in it.
    void normalConnectionHasNoCategories() {
        const QString db = newDatabase();
        registerRaw(db);
        openMain();
        QVERIFY(connectAs(db, QStringLiteral("app"), QStringLiteral("App_pw1"), 0));
        QCOMPARE(childTexts(root(db)), (QStringList{"Schemas (Users)"}));
        QCOMPARE(childTexts(root(db)->child(0)), (QStringList{"APP"}));
    }

    // A folder refreshed by itself shows its count after two blanks ("Views (LONE)  (1)"), unlike
    // the single blank used when a whole schema is built; the test pins both forms.
    void folderRefreshUsesTheSecondCaptionForm() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        QTreeWidgetItem* empty = schema(db, "LONE");
        empty->setExpanded(true);
        QTreeWidgetItem* views = empty->child(6);
        QCOMPARE(views->text(0), QStringLiteral("Views (LONE)"));
        // The view is made behind the window's back, so only the refresh can make it appear.
        run(db, {"create view lone.v1 as select 1 x from dual"});
        m.tvObjects->setCurrentItem(views);
        m.aRefreshTree->trigger();
        // The folder is looked up again after the folder refresh; the object refresh below keeps
        // the same item, as the later checks use the same pointer.
        views = empty->child(6);
        QCOMPARE(views->text(0), QStringLiteral("Views (LONE)  (1)"));
        QCOMPARE(childTexts(views), (QStringList{"V1"}));
        QCOMPARE(childKinds(views), (QList<int>{11}));
        // The cache holds every owner again: APP's views are still known.
        QVERIFY(m.databases().at(0)->Views()->find("APP", "EMP_V").Name == "EMP_V");

        // An object refresh rebuilds the folder and selects the object again.
        run(db, {"create view lone.v2 as select 2 x from dual"});
        m.tvObjects->setCurrentItem(views->child(0));
        // F5 on an object rebuilds its folder, keeps it expanded and selects the same object
        // again, now the first of two.
        QTest::keyClick(m.tvObjects, Qt::Key_F5);
        QCOMPARE(views->text(0), QStringLiteral("Views (LONE)  (2)"));
        QCOMPARE(m.tvObjects->currentItem(), views->child(0));
        QCOMPARE(m.tvObjects->currentItem()->text(0), QStringLiteral("V1"));
        QVERIFY(views->isExpanded());
    }

    // The caches are filled by hand and BuildSchemaFolders is called directly, so the validity
    // rule is tested without the database dictionary.
    void oneValidityRuleForCode() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        TOrabase* base = m.databases().at(0);
        auto source = [](const QString& name, const QString& status) {
            TOSource s;
            s.Name = name;
            s.Owner = QStringLiteral("APP");
            s.Status = status;
            return s;
        };
        base->Functions()->setCache(
            {source("F_OK", "VALID"), source("F_BAD", "INVALID"), source("F_ODD", "")});
        base->Procedures()->setCache({source("P_BAD", "INVALID"), source("P_OK", "VALID")});
        // A package without body (valid spec), one with an invalid body, one with both valid.
        base->Packages()->setCache({source("PK_NOBODY", "VALID"), source("PK_BADBODY", "VALID"),
                                    source("PK_OK", "VALID")});
        // The first body entry is an empty record, standing for a package that has no body.
        base->Packages()->setBodies(
            {TOSource{}, source("PK_BADBODY", "INVALID"), source("PK_OK", "VALID")});
        TOTrigger t1, t2;
        t1.Owner = t2.Owner = QStringLiteral("APP");
        t1.TriggerName = QStringLiteral("T_OK");
        t1.Status = QStringLiteral("VALID");
        t2.TriggerName = QStringLiteral("T_BAD");
        t2.Status = QStringLiteral("INVALID");
        base->Triggers()->setCache({t1, t2});
        QTreeWidgetItem* app = schema(db, "APP");
        m.BuildSchemaFolders(app, true);
        QCOMPARE(app->child(0)->text(0), QStringLiteral("Functions (APP) (3)"));
        // Names are sorted, F_BAD first; kind 63 marks the invalid function, and 13 is shared by
        // F_ODD and F_OK.
        QCOMPARE(childTexts(app->child(0)), (QStringList{"F_BAD", "F_ODD", "F_OK"}));
        QCOMPARE(childKinds(app->child(0)), (QList<int>{63, 13, 13}));
        // Procedures sort P_BAD, P_OK, giving the invalid kind 60 and then the valid kind 58.
        QCOMPARE(childKinds(app->child(3)), (QList<int>{60, 58}));
        QCOMPARE(childTexts(app->child(2)), (QStringList{"PK_BADBODY", "PK_NOBODY", "PK_OK"}));
        // Only the package whose body is invalid gets kind 66; the one without body and the fully
        // valid one both get 65.
        QCOMPARE(childKinds(app->child(2)), (QList<int>{66, 65, 65}));
        QCOMPARE(childTexts(app->child(5)), (QStringList{"T_BAD", "T_OK"}));
        QCOMPARE(childKinds(app->child(5)), (QList<int>{69, 68}));
    }

    // The same rule, this time on objects read from the dictionary; create procedure is granted
    // first, because APP could not create code otherwise.
    void codeFoldersFromTheDictionary() {
        const QString db = newDatabase();
        run(db, {"grant create procedure to app",
                 "create function app.f_ok return number is begin return 1; end;",
                 "create procedure app.p_ok is begin null; end;",
                 "create package app.pk_spec is procedure p; end;"});
        registerRaw(db);
        TMainForm& m = openMain();
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        QTreeWidgetItem* app = schema(db, "APP");
        app->setExpanded(true);
        QCOMPARE(app->child(0)->text(0), QStringLiteral("Functions (APP) (1)"));
        QCOMPARE(childKinds(app->child(0)), (QList<int>{13}));
        QCOMPARE(childKinds(app->child(3)), (QList<int>{58}));
        QTreeWidgetItem* packages = app->child(2);
        QCOMPARE(childTexts(packages), (QStringList{"PK_SPEC"}));
        QCOMPARE(childKinds(packages), (QList<int>{65}));
        // A package without body stays valid when its folder is rebuilt by itself.
        m.tvObjects->setCurrentItem(packages);
        m.aRefreshTree->trigger();
        // Rebuilt by itself, the folder uses the two-blank caption form and keeps the package
        // without body valid.
        QCOMPARE(packages->text(0), QStringLiteral("Packages (APP)  (1)"));
        QCOMPARE(childKinds(packages), (QList<int>{65}));
    }

    // Ctrl+F searches for a case-sensitive substring and also looks into collapsed branches; F3
    // repeats the last Ctrl+F text from the current node, and the selection stays put when nothing
    // further matches.
    void findInTree() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        // Expanding once loads the folders; collapsing again sets up a search that has to enter a
        // collapsed branch.
        schema(db, "APP")->setExpanded(true);
        schema(db, "APP")->setExpanded(false);
        QTreeWidgetItem* start = root(db);
        m.tvObjects->setCurrentItem(start);
        // F3 before any Ctrl+F search finds nothing.
        QTest::keyClick(m.tvObjects, Qt::Key_F3);
        QCOMPARE(m.tvObjects->currentItem(), start);
        // Ctrl+F: substring, case-sensitive, into collapsed branches.
        dialogs_->answerText(QStringLiteral("EMP"));
        QTest::keyClick(m.tvObjects, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(dialogs_->shown(ScriptedDialogs::Kind::AskText).last().caption,
                 QStringLiteral("Find in Tree"));
        QCOMPARE(dialogs_->shown(ScriptedDialogs::Kind::AskText).last().text,
                 QStringLiteral("Find:"));
        QCOMPARE(m.findText(), QStringLiteral("EMP"));
        QStringList found;
        found << m.tvObjects->currentItem()->text(0);
        // Four more F3 presses after the first match collect the rest of the matches in tree
        // order.
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(m.tvObjects, Qt::Key_F3);
            found << m.tvObjects->currentItem()->text(0);
        }
        // The index EMP_NAME_IX comes first (Indexes before Tables), then the tables, the view.
        QCOMPARE(found, (QStringList{"EMP_NAME_IX", "DEPT_EMP", "EMP", "EMPLOYEES", "EMP_V"}));
        // Finding a node inside the collapsed schema expanded it.
        QVERIFY(schema(db, "APP")->isExpanded());
        // No further match: the selection stays.
        QTest::keyClick(m.tvObjects, Qt::Key_F3);
        QCOMPARE(m.tvObjects->currentItem()->text(0), QStringLiteral("EMP_V"));
        // Lower case finds nothing.
        m.tvObjects->setCurrentItem(start);
        m.FindInTree(QStringLiteral("emp_v"), 0);
        QCOMPARE(m.tvObjects->currentItem(), start);

        // Find in Tree has its own box and does not feed F3.
        dialogs_->answerText(QStringLiteral("Roles"));
        m.aFindInTree->trigger();
        QCOMPARE(dialogs_->shown(ScriptedDialogs::Kind::AskText).last().caption,
                 QStringLiteral("Find Object in Tree"));
        QCOMPARE(dialogs_->shown(ScriptedDialogs::Kind::AskText).last().text,
                 QStringLiteral("Object name:"));
        QCOMPARE(m.tvObjects->currentItem()->text(0), QStringLiteral("Roles"));
        QCOMPARE(m.findText(), QStringLiteral("EMP"));

        // Show/Hide Objects Tree.
        m.aMoveTree->trigger();
        QVERIFY(m.paTreePad->isHidden());
        QVERIFY(!m.aFindInTree->isEnabled());
        m.aMoveTree->trigger();
        QVERIFY(!m.paTreePad->isHidden());
        QVERIFY(m.aFindInTree->isEnabled());
    }

    // With two connected databases, a full refresh moves the refreshed database to the last
    // top-level place and selects the node at the same path again.
    void fullRefreshReselectsAndMovesTheDatabaseLast() {
        const QString first = newDatabase();
        const QString second = newDatabase();
        registerRaw(first);
        registerRaw(second);
        TMainForm& m = openMain();
        QVERIFY(connectAs(first, QStringLiteral("sys"), kPassword));
        QVERIFY(connectAs(second, QStringLiteral("sys"), kPassword));
        QCOMPARE(m.tvObjects->topLevelItem(1)->text(0), second);
        // Child 1 of the database node is Security, and its child 1 is Roles.
        QTreeWidgetItem* roles = root(first)->child(1)->child(1);
        QCOMPARE(roles->text(0), QStringLiteral("Roles"));
        m.tvObjects->setCurrentItem(roles);
        run(first, {"create table app.extra (x number)"});
        m.aRefreshTree->trigger();
        QCOMPARE(m.tvObjects->topLevelItem(1)->text(0), first);
        QTreeWidgetItem* selected = m.tvObjects->currentItem();
        QVERIFY(selected);
        QCOMPARE(selected->text(0), QStringLiteral("Roles"));
        // The reselected "Roles" lies under the first database, not under the second one's node of
        // the same name.
        QCOMPARE(TMainForm::DatabaseNodeOf(selected), root(first));
        // Every schema shows its counts from the reloaded caches.
        QCOMPARE(childNamed(schema(first, "APP"), "Tables")->text(0),
                 QStringLiteral("Tables (APP) (4)"));
    }

    // Rows map a node kind to the popup entries visible for it: r is Refresh alone, dupDrop adds
    // Duplicate and Drop. Pairs such as 13 and 63, 58 and 60, 65 and 66, or 68 and 69 differ in
    // that the second kind of each pair loses Duplicate; kind 53 shows no Manage View.
    void popupRulesByKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("entries");
        const QStringList r{"aRefreshTree1"};
        const QStringList dupDrop{"DuplicateObject1", "aDropObject"};
        QTest::newRow("0") << 0
                           << QStringList{"ConnectTo2", "RegisterDatabase1", "UnregisterDatabase1"};
        QTest::newRow("1") << 1
                           << QStringList{"DisconnectFrom2", "RegisterDatabase1",
                                          "UnregisterDatabase1", "aRefreshTree1"};
        QTest::newRow("2") << 2 << r + QStringList{"ManageUser1"};
        QTest::newRow("3") << 3 << r + QStringList{"CreateUser1"};
        QTest::newRow("4") << 4 << r + QStringList{"CreateTable1"};
        QTest::newRow("5") << 5 << r + QStringList{"ManageTable1"} + dupDrop;
        QTest::newRow("10") << 10 << r + QStringList{"CreateView1"};
        QTest::newRow("11") << 11 << r + QStringList{"ManageView1"} + dupDrop;
        QTest::newRow("53") << 53 << r;
        QTest::newRow("12") << 12 << r + QStringList{"CreateFunction1"};
        QTest::newRow("13") << 13 << r + dupDrop;
        QTest::newRow("63") << 63 << r + QStringList{"aDropObject"};
        QTest::newRow("23") << 23 << r + QStringList{"CreateIndex2"};
        QTest::newRow("24") << 24 << r + QStringList{"ManageIndex1", "aDropObject"};
        QTest::newRow("57") << 57 << r + QStringList{"CreateProcedure1"};
        QTest::newRow("58") << 58 << r + dupDrop;
        QTest::newRow("60") << 60 << r + QStringList{"aDropObject"};
        QTest::newRow("64") << 64 << r + QStringList{"CreatePackage1"};
        QTest::newRow("65") << 65 << r + dupDrop;
        QTest::newRow("66") << 66 << r + QStringList{"aDropObject"};
        QTest::newRow("68") << 68 << r + dupDrop;
        QTest::newRow("69") << 69 << r + QStringList{"aDropObject"};
        QTest::newRow("70") << 70 << r + QStringList{"CreateTrigger1"};
        // These kinds show only Refresh.
        for (int k : {72, 17, 49, 21, 73, 79, 81, 8, 44, 15, 16, 51})
            QTest::newRow(qPrintable(QString::number(k))) << k << r;
        QTest::newRow("20") << 20 << r + QStringList{"ManageSessions1"};
        QTest::newRow("92") << 92 << r + QStringList{"ShowSGAMonitor1"};
    }

    // A hand-made node of the row's kind needs no database, and SetVisibleMenuItems is called
    // directly after the selection changes.
    void popupRulesByKind() {
        QFETCH(int, kind);
        QFETCH(QStringList, entries);
        TMainForm& m = openMain();
        auto* node = new QTreeWidgetItem(QStringList{QStringLiteral("NODE")});
        TMainForm::SetNodeKind(node, kind);
        m.tvObjects->addTopLevelItem(node);
        m.tvObjects->setCurrentItem(node);
        m.SetVisibleMenuItems();
        QCOMPARE(visibleEntries(), entries);
        // With no selection only the register and unregister entries remain visible.
        m.tvObjects->setCurrentItem(nullptr);
        m.SetVisibleMenuItems();
        QCOMPARE(visibleEntries(), (QStringList{"RegisterDatabase1", "UnregisterDatabase1"}));
    }

    // Manage Table needs both a connection and a window factory for tables; the probe is
    // registered after connecting, so nothing changes until setDatabaseActionsEnabled is called
    // again. The popup entry follows its command through PopupEntryOf.
    void windowEntriesNeedTheirWindowAndAConnection() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        QVERIFY(!m.ManageTable->isEnabled());
        QVERIFY(!m.PopupEntryOf(m.ManageTable)->isEnabled());
        // The SQL editor needs no factory, only the connection.
        QVERIFY(m.aShowSQLEditor->isEnabled());
        registerProbe(NodeKind::Table);
        m.setDatabaseActionsEnabled(true);
        QVERIFY(m.ManageTable->isEnabled());
        QVERIFY(m.PopupEntryOf(m.ManageTable)->isEnabled());
        m.setDatabaseActionsEnabled(false);
        QVERIFY(!m.ManageTable->isEnabled());
        QVERIFY(!m.aShowSQLEditor->isEnabled());
        // Captions and hints of the menus and tool bars.
        QCOMPARE(plain(m.CreateTable->text()), QStringLiteral("CreateTable"));
        QCOMPARE(plain(m.PopupEntryOf(m.CreateTable)->text()), QStringLiteral("Create Table"));
        QCOMPARE(m.aLogminer->toolTip(), QStringLiteral("LogMiner wizard"));
        QCOMPARE(m.aExtract->toolTip(), QStringLiteral("Extract DDL wizard"));
        QVERIFY(m.ToolBar1->findChild<QAction*>("ebRun"));
        // The tooltip keeps its two blanks before the plus sign.
        QCOMPARE(m.ToolBar1->findChild<QAction*>("ebSave")->toolTip(),
                 QStringLiteral("Save SQL (Ctrl  + S)"));
        QVERIFY(!m.ToolBar1->findChild<QAction*>("ebOpen")->isEnabled());
    }

    void menusAndToolBars() {
        TMainForm& m = openMain();
        QStringList bar;
        for (QAction* a : m.menuBar()->actions())
            bar << plain(a->text());
        QCOMPARE(bar, (QStringList{"Database", "Tools", "New Object", "Settings", "About"}));
        // Every entry of the menu bar and of each menu has an Alt key of its own there.
        auto ownKeys = [](const QList<QAction*>& actions) {
            QStringList keys;
            for (QAction* a : actions)
                if (!a->isSeparator())
                    keys << QKeySequence::mnemonic(a->text()).toString(QKeySequence::PortableText);
            const bool ok = !keys.contains(QString()) && keys.removeDuplicates() == 0;
            return ok ? QString() : keys.join(u' ');
        };
        QCOMPARE(ownKeys(m.menuBar()->actions()), QString());
        // A picture on the menu bar would hide the entry's text.
        for (QAction* a : m.menuBar()->actions())
            QVERIFY2(a->icon().isNull(), qPrintable(a->text()));
        // The first menu, Database, opens with Alt+D.
        QCOMPARE(QKeySequence::mnemonic(m.menuBar()->actions().first()->text()),
                 QKeySequence(Qt::ALT | Qt::Key_D));
        for (const char* name : {"Database1", "Tools1", "NewObject1"})
            QCOMPARE(ownKeys(m.menuBar()->findChild<QMenu*>(QLatin1String(name))->actions()),
                     QString());
        // Both tool bars fit beside each other on a 1280-pixel screen, and show pictures.
        QVERIFY2(m.ToolBar->sizeHint().width() + m.ToolBar1->sizeHint().width() <= 1280,
                 qPrintable(QStringLiteral("%1 + %2").arg(m.ToolBar->sizeHint().width())
                                .arg(m.ToolBar1->sizeHint().width())));
        for (QToolBar* toolBar : {m.ToolBar, m.ToolBar1})
            for (QAction* a : toolBar->actions())
                QVERIFY2(a->isSeparator() || !a->icon().isNull(), qPrintable(a->objectName()));
        // A missing menu yields "<missing>", so the comparison fails with a readable list instead
        // of a crash.
        auto menu = [&m](const char* name) {
            auto* found = m.menuBar()->findChild<QMenu*>(QLatin1String(name));
            return found ? layoutOf(found->actions()) : QStringList{"<missing>"};
        };
        QCOMPARE(menu("Database1"),
                 (QStringList{"aConnect=Connect To...", "aDisconnect=Disconnect From...", "-",
                              "aRegisterDatabase=Add Database to Tree",
                              "aUnregisterDatabase=Remove Database from Tree", "-",
                              "aFindInTree=Find in Tree", "aMoveTree=Show/Hide Objects Tree", "-",
                              "Exit1=Exit"}));
        QCOMPARE(menu("Tools1"),
                 (QStringList{"aShowSQLEditor=Show New SQL Editor", "aLogminer=Logminer Wizard",
                              "aExtract=Extract DDL Wizard", "aSQLMonitor=SQL Monitor",
                              "aExport=Oracle Export", "aImport=Oracle Import", "-",
                              "aSessions=Sessions", "aSGAMonitor=SGA Monitor"}));
        QCOMPARE(menu("NewObject1"),
                 (QStringList{"CreateUser=Create User", "CreateTable=CreateTable",
                              "aCreateIndex=Create Index", "aCreateView=Create View",
                              "CreateProc=Create Procedure", "CreateFunc=Create Function",
                              "CreatePackage=Create Package", "aCreateTrigger=Create Trigger"}));
        QCOMPARE(m.ShowSettings->toolTip(), QStringLiteral("Show Settings"));

        // The tool bar, with the hints it shows.
        QStringList tools;
        for (QAction* a : m.ToolBar->actions())
            tools << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
        QCOMPARE(tools,
                 (QStringList{"aRegisterDatabase", "aUnregisterDatabase", "aConnect", "aDisconnect",
                              "-", "aFindInTree", "aMoveTree", "-", "aShowSQLEditor", "aSQLMonitor",
                              "aLogminer", "aExtract", "-", "tbSettings", "aHelp"}));
        const QList<std::pair<QAction*, const char*>> hints{
            {m.aRegisterDatabase, "Add Database To Tree"},
            {m.aConnect, "Connect to Database"},
            {m.aDisconnect, "Disconnect from Database"},
            {m.aLogminer, "LogMiner wizard"},
            {m.aExtract, "Extract DDL wizard"},
            {m.tbSettings, "Settings"},
            {m.aHelp, "Help"}};
        for (const auto& [action, hint] : hints)
            QCOMPARE(action->toolTip(), QString::fromLatin1(hint));
        // The tool bar's settings button opens the dialog as the menu entry does.
        int opened = 0;
        // The dialog opener is replaced by a counter, so neither trigger opens a real dialog; both
        // the tool button and the menu entry must reach it.
        m.ShowSettingsDialog = [&opened] { ++opened; };
        m.tbSettings->trigger();
        m.ShowSettings->trigger();
        QCOMPARE(opened, 2);

        // The editor tool bar: every button disabled until an SQL editor takes it over.
        QStringList editor;
        // With no SQL editor open every button of the editor bar must be disabled.
        for (QAction* a : m.ToolBar1->actions()) {
            editor << (a->isSeparator() ? QStringLiteral("-")
                                        : a->objectName() + "=" + a->toolTip());
            if (!a->isSeparator()) QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        }
        QCOMPARE(editor,
                 (QStringList{"ebOpen=Open SQL (Ctrl + O)", "ebSave=Save SQL (Ctrl  + S)", "-",
                              "ebFind=Find (Ctrl  + F)", "ebReplace=Replace (Ctrl + R)",
                              "ebGoto=Goto Line (Ctrl + G)", "-", "ebPlan=Show Plan (Ctrl + E)",
                              "ebHistory=History (Ctrl + H)", "ebPrintGrid=Print Grid", "-",
                              "ebCommit=Commit", "ebRollback=Rollback", "-",
                              "ebRun=Run Query/Script (F9)", "ebHome=Default query text",
                              "ebManualHistory=Save current query in history  (Ctrl + Q)"}));

        // The popup: entries, tags, captions and the commands they run.
        QStringList popup;
        // Each popup entry carries a "tag" property and a "command" property pointing at the
        // action it runs, written as "name tag caption command". For the create, manage, sessions
        // and SGA entries the tag equals the one kind popupRulesByKind shows them for, e.g.
        // CreateTable1 has 4.
        for (QAction* e : m.PopupMenu1->actions()) {
            // The command is stored as a QObject pointer and cast back to QAction; separators have
            // none and print "-".
            const auto* command = qobject_cast<QAction*>(e->property("command").value<QObject*>());
            popup << QStringLiteral("%1 %2 %3 %4")
                         .arg(e->objectName(), e->property("tag").toString(),
                              e->isSeparator() ? QStringLiteral("-") : plain(e->text()),
                              command ? command->objectName() : QStringLiteral("-"));
        }
        QCOMPARE(popup, (QStringList{
                            "ConnectTo2 0 Connect To... aConnect",
                            "DisconnectFrom2 1 Disconnect From... aDisconnect",
                            "N2 0 - -",
                            "RegisterDatabase1 99 Add Database to Tree aRegisterDatabase",
                            "UnregisterDatabase1 99 Remove Database from Tree aUnregisterDatabase",
                            "N4 0 - -",
                            "aRefreshTree1 98 Refresh aRefreshTree",
                            "N3 0 - -",
                            "CreateTable1 4 Create Table CreateTable",
                            "ManageTable1 5 Manage Table ManageTable",
                            "CreateUser1 3 Create User CreateUser",
                            "ManageUser1 2 Manage User ManageUser",
                            "CreateIndex2 23 Create Index aCreateIndex",
                            "ManageIndex1 24 Manage Index aManageIndex",
                            "CreateView1 10 Create View aCreateView",
                            "ManageView1 11 Manage View aManageView",
                            "CreateProcedure1 57 Create Procedure CreateProc",
                            "CreateFunction1 12 Create Function CreateFunc",
                            "CreatePackage1 64 Create Package CreatePackage",
                            "CreateTrigger1 70 Create Trigger aCreateTrigger",
                            "ManageSessions1 20 Sessions aSessions",
                            "ShowSGAMonitor1 92 SGA Monitor aSGAMonitor",
                            "DuplicateObject1 91 Duplicate Object aDuplicateObject",
                            "aDropObject 190 Drop Object aDropObjectAction"}));
    }

    // Probes are registered for every kind, so factory-gated actions depend only on the selected
    // database: the actions in always follow any connected node, Log Miner only a DBA connection,
    // Export and Import only hostInstalled.
    void enablingFollowsTheSelectedDatabase() {
        const QString dba = newDatabase();
        const QString normal = newDatabase();
        registerRaw(dba);
        registerRaw(normal);
        for (int kind : kAllKinds)
            registerProbe(kind);
        TMainForm& m = openMain();
        const QList<QAction*> always{
            m.aCreateIndex, m.aManageIndex,   m.CreateUser,    m.CreateTable,    m.ManageUser,
            m.ManageTable,  m.aShowSQLEditor, m.aExtract,      m.aCreateView,    m.aManageView,
            m.CreateProc,   m.CreateFunc,     m.CreatePackage, m.aCreateTrigger, m.aSQLMonitor};
        auto enabled = [&m, &always] {
            QStringList out;
            for (QAction* a : always + QList<QAction*>{m.aLogminer, m.aExport, m.aImport})
                if (a->isEnabled()) out << a->objectName();
            return out;
        };
        QStringList every;
        for (QAction* a : always)
            every << a->objectName();
        // At start nothing that needs a database is on.
        QCOMPARE(enabled(), QStringList{});

        QVERIFY(connectAs(dba, QStringLiteral("sys"), kPassword));
        QVERIFY(connectAs(normal, QStringLiteral("app"), QStringLiteral("App_pw1"), 0));
        // Export and Import are expected only when the database reports hostInstalled.
        const bool host = root(dba)->hostInstalled;
        QStringList onDba = every + QStringList{"aLogminer"};
        if (host)
            onDba << "aExport"
                  << "aImport";
        // A node of the DBA database: Log Miner too; the normal one: no Log Miner.
        m.tvObjects->setCurrentItem(schema(dba, "APP"));
        QCOMPARE(enabled(), onDba);
        m.tvObjects->setCurrentItem(schema(normal, "APP"));
        QStringList onNormal = every;
        if (root(normal)->hostInstalled)
            onNormal << "aExport"
                     << "aImport";
        QCOMPARE(enabled(), onNormal);
        m.tvObjects->setCurrentItem(root(dba));
        QCOMPARE(enabled(), onDba);
        // Connect and disconnect follow the node kind only.
        QVERIFY(!m.aConnect->isEnabled() && m.aDisconnect->isEnabled());
        m.tvObjects->setCurrentItem(schema(dba, "APP"));
        QVERIFY(!m.aConnect->isEnabled() && !m.aDisconnect->isEnabled());

        // Disconnecting: everything off again, Connect on for the node.
        m.tvObjects->setCurrentItem(root(dba));
        // After disconnecting, the selected root is again in the not-connected state, so only
        // Connect is on.
        m.aDisconnect->trigger();
        QCOMPARE(enabled(), QStringList{});
        QVERIFY(m.aConnect->isEnabled() && !m.aDisconnect->isEnabled());
    }

    // A real double click on a folder row only expands it, even though the tables folder has a
    // probe; object nodes open their windows through the dispatcher.
    void doubleClicksOpenThroughTheDispatcher() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        registerProbe(NodeKind::Table);
        registerProbe(NodeKind::TablesFolder);
        registerProbe(NodeKind::InvalidView);
        QTreeWidgetItem* app = schema(db, "APP");
        app->setExpanded(true);
        QTreeWidgetItem* tables = childNamed(app, "Tables");
        // A folder only expands (a real double click on its row).
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        m.tvObjects->scrollToItem(tables);
        QVERIFY(!tables->isExpanded());
        const QPoint at = m.tvObjects->visualItemRect(tables).center();
        QTest::mouseClick(m.tvObjects->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(m.tvObjects->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(tables->isExpanded());
        QVERIFY(opened_.isEmpty());
        QCOMPARE(m.MDIArea->subWindowList().size(), 0);
        QTreeWidgetItem* emp = childNamed(tables, "EMP");
        m.tvObjects->setCurrentItem(emp);
        // The signal is emitted directly for object nodes, without needing a position on screen.
        emit m.tvObjects->itemDoubleClicked(emp, 0);
        QCOMPARE(opened_.size(), 1);
        // Captions read "<Kind> OWNER.NAME on <DATABASE>", with the database name upper-cased.
        const QString caption = "Table APP.EMP on " + db.toUpper();
        QCOMPARE(opened_[0].caption, caption);
        QCOMPARE(opened_[0].database, m.databases().at(0));
        QCOMPARE(tabs(), (QStringList{caption}));
        QCOMPARE(m.MDIArea->subWindowList().size(), 1);
        QVERIFY(m.MDIArea->subWindowList().first()->isMaximized());
        // An invalid view opens by double click although its popup has no Manage View.
        QTreeWidgetItem* broken = childNamed(childNamed(app, "Views"), "BROKEN_V");
        m.tvObjects->setCurrentItem(broken);
        emit m.tvObjects->itemDoubleClicked(broken, 0);
        QCOMPARE(opened_.size(), 2);
        QCOMPARE(opened_[1].caption, "View APP.BROKEN_V on " + db.toUpper());

        // OpenObject on behalf of a window: its database, the server name as the session has it.
        m.OpenObject("APP", "DEPT_EMP", NodeKind::Table, m.databases().at(0));
        QCOMPARE(opened_.last().caption, "Table APP.DEPT_EMP on " + m.databases().at(0)->server());
        // Tablespaces has no probe registered in this test, so nothing opens and opened_ stays at
        // 3.
        m.OpenObject("APP", "X", NodeKind::Tablespaces);
        QCOMPARE(opened_.size(), 3);

        // A failing window is not shown and its error is.
        RegisterWindowFactory(NodeKind::TablesFolder, [](const TWindowRequest&) -> QWidget* {
            throw std::runtime_error("set-up failed");
        });
        m.tvObjects->setCurrentItem(tables);
        m.CreateTable->trigger();
        QCOMPARE(dialogs_->errors().last(), QStringLiteral("set-up failed"));
        QCOMPARE(m.MDIArea->subWindowList().size(), 3);

        // Closing a window removes its tab.
        m.MDIArea->subWindowList().first()->close();
        // Polled, since the tab disappears only once the close has been processed.
        QTRY_COMPARE(m.WinPage->count(), 2);

        // Enter on a node opens it as a double click does.
        m.tvObjects->setFocus();
        m.tvObjects->setCurrentItem(emp);
        const int before = opened_.size();
        // Return on the focused tree opens the node with the same caption as the double click.
        QTest::keyClick(m.tvObjects, Qt::Key_Return);
        QCOMPARE(opened_.size(), before + 1);
        QCOMPARE(opened_.last().caption, caption);
    }

    // Cancelling the name prompt opens nothing; an answered name goes into the request with owner
    // APP, the create flag set and a "Create Function on <DB>" caption.
    void createCodeAsksForTheName() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        registerProbe(NodeKind::FunctionsFolder);
        QTreeWidgetItem* functions = childNamed(schema(db, "APP"), "Functions");
        m.tvObjects->setCurrentItem(functions);
        dialogs_->cancelText();
        m.CreateFunc->trigger();
        QCOMPARE(dialogs_->shown(ScriptedDialogs::Kind::AskText).last().caption,
                 QStringLiteral("Function name (APP)"));
        QCOMPARE(dialogs_->shown(ScriptedDialogs::Kind::AskText).last().text,
                 QStringLiteral("Enter function name:"));
        QVERIFY(opened_.isEmpty());
        dialogs_->answerText(QStringLiteral("F1"));
        m.CreateFunc->trigger();
        QCOMPARE(opened_.size(), 1);
        QCOMPARE(opened_[0].owner, QStringLiteral("APP"));
        QCOMPARE(opened_[0].name, QStringLiteral("F1"));
        QVERIFY(opened_[0].create);
        QCOMPARE(opened_[0].caption, "Create Function on " + db.toUpper());
    }

    // Answering No sends no statement and leaves the cache and folder alone; Yes sends a quoted
    // DROP, rebuilds the folder in the two-blank form and selects the folder.
    void dropAnsweredNoThenYes() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        QTreeWidgetItem* app = schema(db, "APP");
        app->setExpanded(true);
        QTreeWidgetItem* tables = childNamed(app, "Tables");
        m.tvObjects->setCurrentItem(childNamed(tables, "EMPLOYEES"));
        int sentOnNo = 0;
        // The handle is kept so the lambda, which holds a reference to a local, can be
        // disconnected before the next stage.
        auto watchNo = connect(orv::access::StatementMonitor::instance(),
                               &orv::access::StatementMonitor::statementSent, this,
                               [&sentOnNo] { ++sentOnNo; });
        dialogs_->answerYesNo(false);
        m.aDropObject->trigger();
        disconnect(watchNo);
        QCOMPARE(sentOnNo, 0);
        QCOMPARE(dialogs_->shown(ScriptedDialogs::Kind::YesNo).last().text,
                 QStringLiteral("Really drop object APP.EMPLOYEES?"));
        QCOMPARE(dialogs_->shown(ScriptedDialogs::Kind::YesNo).last().icon, Dialogs::Icon::Warning);
        QCOMPARE(tables->childCount(), 3);
        QVERIFY(m.databases().at(0)->Tables()->find("APP", "EMPLOYEES").Found);

        QStringList sent;
        auto watch = connect(orv::access::StatementMonitor::instance(),
                             &orv::access::StatementMonitor::statementSent, this,
                             [&sent](const QString& sql) { sent << sql; });
        dialogs_->answerYesNo(true);
        m.aDropObject->trigger();
        disconnect(watch);
        QVERIFY2(dialogs_->errors().isEmpty(), qPrintable(dialogs_->errors().join("\n")));
        // The statement is matched exactly, with owner and name both quoted.
        QVERIFY2(sent.contains(QStringLiteral("DROP TABLE \"APP\".\"EMPLOYEES\"")),
                 qPrintable(sent.join("\n")));
        QCOMPARE(tables->text(0), QStringLiteral("Tables (APP)  (2)"));
        QCOMPARE(childTexts(tables), (QStringList{"DEPT_EMP", "EMP"}));
        QCOMPARE(m.tvObjects->currentItem(), tables);
        QVERIFY(!m.databases().at(0)->Tables()->find("APP", "EMPLOYEES").Found);

        // A failing drop shows the server's error and still rebuilds the folder.
        run(db, {"drop view app.emp_v"});
        QTreeWidgetItem* views = childNamed(app, "Views");
        m.tvObjects->setCurrentItem(childNamed(views, "EMP_V"));
        dialogs_->answerYesNo(true);
        m.aDropObject->trigger();
        QCOMPARE(dialogs_->errors().size(), 1);
        // The server's own error is shown, and the folder is still rebuilt without EMP_V.
        QVERIFY(dialogs_->errors().first().startsWith("ORA-"));
        QCOMPARE(childTexts(views), (QStringList{"BROKEN_V"}));
    }

    // Only valid objects become the drag name: the invalid view and the index leave "EMP" in
    // place, and the valid view then replaces it.
    void dragRemembersValidObjectsOnly() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        QTreeWidgetItem* app = schema(db, "APP");
        app->setExpanded(true);
        m.tvObjects->setCurrentItem(childNamed(childNamed(app, "Tables"), "EMP"));
        m.tvObjectsDragOver();
        QCOMPARE(TMainForm::DraggedObjectName(), QStringLiteral("EMP"));
        m.tvObjects->setCurrentItem(childNamed(childNamed(app, "Views"), "BROKEN_V"));
        m.tvObjectsDragOver();
        m.tvObjects->setCurrentItem(childNamed(app, "Indexes")->child(0));
        m.tvObjectsDragOver();
        QCOMPARE(TMainForm::DraggedObjectName(), QStringLiteral("EMP"));
        m.tvObjects->setCurrentItem(childNamed(childNamed(app, "Views"), "EMP_V"));
        m.tvObjectsDragOver();
        QCOMPARE(TMainForm::DraggedObjectName(), QStringLiteral("EMP_V"));
    }

    // Two databases with windows interleaved as A, B, A: the tab bar switches the current database
    // and window, and a disconnect closes only its own windows and tabs.
    void windowBarSwitchesDatabasesAndDisconnectClosesExactlyItsWindows() {
        const QString a = newDatabase();
        const QString b = newDatabase();
        registerRaw(a);
        registerRaw(b);
        TMainForm& m = openMain();
        QVERIFY(connectAs(a, QStringLiteral("sys"), kPassword));
        QVERIFY(connectAs(b, QStringLiteral("system"), kPassword));
        registerProbe(NodeKind::Table);
        QPointer<TOrabase> baseA = m.databases().at(0);
        QPointer<TOrabase> baseB = m.databases().at(1);
        // Returns a guarded pointer to the new window's widget, which becomes null once the window
        // is deleted.
        auto openTable = [&](const QString& db, const QString& table) {
            QTreeWidgetItem* app = schema(db, "APP");
            app->setExpanded(true);
            QTreeWidgetItem* node = childNamed(childNamed(app, "Tables"), table);
            m.tvObjects->setCurrentItem(node);
            m.ManageTable->trigger();
            return QPointer<QWidget>(m.MDIArea->subWindowList().last()->widget());
        };
        QPointer<QWidget> a1 = openTable(a, "EMP");
        QPointer<QWidget> b1 = openTable(b, "EMP");
        QPointer<QWidget> a2 = openTable(a, "DEPT_EMP");
        QCOMPARE(qobject_cast<TBaseForm*>(b1.data())->database(), baseB.data());
        QCOMPARE(qobject_cast<TBaseForm*>(a2.data())->tag(), 0);
        QCOMPARE(m.WinPage->count(), 3);
        // The last window opened belongs to A, so A is current.
        QCOMPARE(m.databases().current(), baseA.data());

        // Picking B's tab makes B current, with its caption; then back to A.
        QTest::mouseClick(m.WinPage, Qt::LeftButton, {}, m.WinPage->tabRect(1).center());
        QCOMPARE(m.databases().current(), baseB.data());
        // (the area adds the maximized window's title after the caption)
        QVERIFY2(m.windowTitle().startsWith("Zelqor Orvistor for Oracle(system@" + b + ")"),
                 qPrintable(m.windowTitle()));
        QCOMPARE(m.MDIArea->activeSubWindow()->widget(), b1.data());
        QVERIFY(m.MDIArea->activeSubWindow()->isMaximized());
        QTest::mouseClick(m.WinPage, Qt::LeftButton, {}, m.WinPage->tabRect(0).center());
        QCOMPARE(m.databases().current(), baseA.data());
        QVERIFY2(m.windowTitle().startsWith("Zelqor Orvistor for Oracle(sys@" + a + ")"),
                 qPrintable(m.windowTitle()));
        QCOMPARE(m.MDIArea->activeSubWindow()->widget(), a1.data());

        // Activating a window in the area marks its tab.
        m.MDIArea->setActiveSubWindow(m.MDIArea->subWindowList().at(2));
        QCOMPARE(m.WinPage->currentIndex(), 2);

        // Disconnecting A closes exactly A's windows and tabs.
        m.tvObjects->setCurrentItem(root(a));
        m.aDisconnect->trigger();
        // The database object is gone right after the disconnect; its windows close later, hence
        // the polling.
        QVERIFY(baseA.isNull());
        QTRY_VERIFY(a1.isNull() && a2.isNull());
        QVERIFY(b1);
        QCOMPARE(tabs(), (QStringList{"Table APP.EMP on " + b.toUpper()}));
        QCOMPARE(qobject_cast<TBaseForm*>(b1.data())->database(), baseB.data());
        // The tab still reaches its window and B.
        QTest::mouseClick(m.WinPage, Qt::LeftButton, {}, m.WinPage->tabRect(0).center());
        QCOMPARE(m.databases().current(), baseB.data());
    }

    void sqlEditorGetsATabAndClosesWithItsDatabase() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        // The SQL editor gets a tab like an object window and is closed when its database
        // disconnects.
        m.aShowSQLEditor->trigger();
        QCOMPARE(m.WinPage->count(), 1);
        QPointer<QMdiSubWindow> sub = m.MDIArea->subWindowList().value(0);
        QVERIFY(sub);
        m.tvObjects->setCurrentItem(root(db));
        m.aDisconnect->trigger();
        QTRY_VERIFY(sub.isNull());
        QCOMPARE(m.WinPage->count(), 0);
    }

    void historySwitchReachesOpenEditors() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        m.aShowSQLEditor->trigger();
        auto* frame = m.MDIArea->subWindowList().value(0)->widget()->findChild<TEditFrameF*>();
        QVERIFY(frame);
        QAction* history = m.ToolBar1->findChild<QAction*>("ebHistory");
        QVERIFY(!frame->ToolButton3->isEnabled() && !history->isEnabled());
        // setShowHook drives the options dialog in place of a user; it is cleared afterwards so
        // later opens are not scripted.
        auto keepHistory = [&m](bool on) {
            TOptionsForm::setShowHook([on](TOptionsForm& f) {
                f.cbKeepHistory->setChecked(on);
                f.spbnOKAY->click();
            });
            m.ShowSettings->trigger();
            TOptionsForm::setShowHook({});
        };
        // Switched on in the dialog: the open editor offers its history at once.
        keepHistory(true);
        QVERIFY(frame->ToolButton3->isEnabled());
        QVERIFY(history->isEnabled());
        frame->ToolButton3Click();
        QVERIFY(frame->HistoryPad->isVisible());
        // Switched off again: the list goes away with the command.
        keepHistory(false);
        QVERIFY(!frame->ToolButton3->isEnabled() && !history->isEnabled());
        QVERIFY(!frame->HistoryPad->isVisible());
    }

    // Expanding the selected schema reloads its folders, and the assistant panel updates its
    // counts without the schema being selected again.
    void assistantCountsFollowAnExpansion() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        QTreeWidgetItem* app = schema(db, "APP");
        m.tvObjects->setCurrentItem(app);
        auto countOf = [&m](const QString& row) {
            for (int i = 0; i < m.lvFieldAssistant->topLevelItemCount(); ++i)
                if (m.lvFieldAssistant->topLevelItem(i)->text(0) == row)
                    return m.lvFieldAssistant->topLevelItem(i)->text(1);
            return QStringLiteral("<none>");
        };
        QCOMPARE(m.lAssCaption->text(), QStringLiteral("Schema Objects (APP)"));
        const QString before = countOf(QStringLiteral("Tables"));
        // A table made meanwhile: expanding the schema loads its folders again, and the panel
        // shows the new count without the schema being selected again.
        run(db, {"create table app.extra (x number)"});
        app->setExpanded(true);
        // Polled, since the panel may fill after the expansion returns.
        QTRY_COMPARE(countOf(QStringLiteral("Tables")), QStringLiteral("4"));
        // Proves the count really changed: before the table was made the value was not 4.
        QVERIFY2(before != QStringLiteral("4"), qPrintable(before));
        QCOMPARE(m.tvObjects->currentItem(), app);
    }

    void scriptFileOpensInAnEditor() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        // A blank path opens nothing and shows no window.
        m.OpenScriptFile(QStringLiteral("   "));
        QCOMPARE(m.MDIArea->subWindowList().size(), 0);
        const QString missing = dir_.filePath(QStringLiteral("missing.sql"));
        m.OpenScriptFile(missing);
        // A missing file gives an error naming the path and opens no window.
        QCOMPARE(dialogs_->errors().last(), "File " + missing + " not found");
        QCOMPARE(m.MDIArea->subWindowList().size(), 0);
        const QString path = dir_.filePath(QStringLiteral("ddl.sql"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("create table t (x number);\n");
        f.close();
        m.OpenScriptFile(path);
        QCOMPARE(m.MDIArea->subWindowList().size(), 1);
        QCOMPARE(m.WinPage->count(), 1);
        auto* editor = m.MDIArea->subWindowList().first()->widget()->findChild<QsciScintilla*>(
            QStringLiteral("reQuerySQL"));
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("create table t (x number);\n"));
        // The editor opens with the file's text and with its script checkbox set.
        auto* script = m.MDIArea->subWindowList().first()->widget()->findChild<QCheckBox*>(
            QStringLiteral("cbAsscript"));
        QVERIFY(script && script->isChecked());
    }

    void settingsFromFirstStartToTheNextRun() {
        // A first start with nothing stored.
        LoadSettings(AppSettings());
        const TAppSettings fresh = AppSettings();
        QVERIFY(fresh.ConfirmExit && fresh.ShowFields && !fresh.KeepHistory);
        QCOMPARE(fresh.OutputDir, DefaultOutputDir());
        QCOMPARE(fresh.TreeWidth, 250);
        QCOMPARE(fresh.HistoryKind, 0);
        QVERIFY(fresh.SyntaxHighLight && fresh.CodeCompletion && fresh.UseTransactions);
        QCOMPARE(fresh.Font, QStringLiteral("Courier New"));
        QCOMPARE(fresh.FontSize, 10);
        QCOMPARE(fresh.FontColor, 0);
        QCOMPARE(fresh.CodeDelay, 500);
        QVERIFY(!fresh.ResultTab && fresh.ConfirmDeleteRecords);

        const QString db = newDatabase();
        registerRaw(db);
        registerProbe(NodeKind::Table);
        TMainForm& m = openMain();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        QVERIFY(m.AssPad->isVisible());
        // The tree pane starts at the stored default width of 250.
        QCOMPARE(m.paTreePad->width(), 250);
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        QTreeWidgetItem* app = schema(db, "APP");
        app->setExpanded(true);
        m.tvObjects->setCurrentItem(childNamed(childNamed(app, "Tables"), "EMP"));
        m.ManageTable->trigger();
        // The window is the probe, so its editor and commit button can be inspected.
        auto* window = dynamic_cast<TProbeForm*>(m.MDIArea->subWindowList().value(0)->widget());
        QVERIFY(window);
        // Taken at creation: the editor font, highlighting, the commit button.
        QCOMPARE(window->editor->lexer()->font(0).pointSize(), 10);
        QVERIFY(window->commit->isEnabled());

        // Changed in the dialog opened from the menu: applied to the open window and the panel.
        TOptionsForm::setShowHook([](TOptionsForm& f) {
            f.cbConfirmExit->click();
            f.cbShowFields->click();
            f.cbTransaction->click();
            f.cbSyntaxHighlight->click();
            f.seDelay->setValue(800);
            f.spbnOKAY->click();
        });
        m.ShowSettings->trigger();
        TOptionsForm::setShowHook({});
        QVERIFY(!m.AssPad->isVisible());
        // Transactions off disables the commit button, and highlighting off removes the lexer.
        QVERIFY(!window->commit->isEnabled());
        QVERIFY(!window->editor->lexer());
        // While hidden the panel runs nothing; shown again, it fills itself for the selection.
        m.tvObjects->setCurrentItem(app);
        QVERIFY(m.lAssCaption->text() != QStringLiteral("Schema Objects (APP)"));
        // Showing it again through ApplySettingsToAllWindows fills the panel for the current
        // selection.
        AppSettings().ShowFields = true;
        m.ApplySettingsToAllWindows();
        QVERIFY(m.AssPad->isVisible());
        QCOMPARE(m.lAssCaption->text(), QStringLiteral("Schema Objects (APP)"));
        AppSettings().ShowFields = false;
        m.ApplySettingsToAllWindows();
        // A window opened now takes them as well.
        m.tvObjects->setCurrentItem(childNamed(childNamed(app, "Tables"), "DEPT_EMP"));
        m.ManageTable->trigger();
        auto* second = dynamic_cast<TProbeForm*>(m.MDIArea->subWindowList().value(1)->widget());
        QVERIFY(second && !second->commit->isEnabled() && !second->editor->lexer());

        // The pane's width is kept at exit; confirm-exit is off now, so nothing is asked.
        m.Splitter0->setSizes({310, 600});
        const int width = m.paTreePad->width();
        // Closing succeeds without a question because confirm-exit is off now; the settings are
        // saved on the way out, as the next window reads them back.
        QVERIFY(m.close());
        main_.reset();

        // The next run reads what was saved.
        AppSettings() = TAppSettings{};
        TMainForm& next = openMain();
        QVERIFY(QTest::qWaitForWindowExposed(&next));
        const TAppSettings& back = AppSettings();
        QVERIFY(!back.ConfirmExit && !back.ShowFields && !back.UseTransactions);
        QVERIFY(!back.SyntaxHighLight);
        QCOMPARE(back.CodeDelay, 800);
        QCOMPARE(back.TreeWidth, width);
        QCOMPARE(back.Font, fresh.Font);
        QVERIFY(!next.AssPad->isVisible());
        QCOMPARE(next.paTreePad->width(), width);
        LoadSettings(AppSettings());
    }

    // The first column is round(w/2) - 1 and the second at least round(w/2) - 5; with a 400-pixel
    // viewport, 199 and at least 195.
    void assistantColumnsFollowTheList() {
        TMainForm& m = openMain();
        m.resize(900, 700);
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        // The first column is half the list minus 1; the second at least half minus 5 (the
        // list stretches its last column over what is left).
        auto widths = [&m] {
            const int w = m.lvFieldAssistant->viewport()->width();
            const int first = m.lvFieldAssistant->columnWidth(0);
            const int second = m.lvFieldAssistant->columnWidth(1);
            return first == qRound(w / 2.0) - 1 && second >= qRound(w / 2.0) - 5 && w > 150
                       ? QString()
                       : QStringLiteral("list %1: columns %2, %3").arg(w).arg(first).arg(second);
        };
        // Waits until the layout has given the list a usable width.
        QTRY_VERIFY(m.lvFieldAssistant->viewport()->width() > 150);
        QVERIFY2(widths().isEmpty(), qPrintable(widths()));
        // Moving the splitter (no resize of the main window) widens the list: the columns follow.
        m.Splitter0->setSizes({500, 400});
        // Lets the splitter's resize reach the list before the widths are measured.
        QApplication::processEvents();
        QVERIFY2(widths().isEmpty(), qPrintable(widths()));
    }

    // With the manual missing next to the executable, Help shows one error naming kManualFile and
    // calls no opener; once the file exists the opener gets its path and no new error appears.
    void helpFromTheMainWindow() {
        TMainForm& m = openMain();
        QString opened;
        // The opener is replaced, so no real viewer starts; it is reset at the end.
        setDocumentOpener([&opened](const QString& path) {
            opened = path;
            return true;
        });
        const QString shipped = QDir(QCoreApplication::applicationDirPath()).filePath(kManualFile);
        QFile::remove(shipped);
        m.aHelp->trigger();
        QCOMPARE(dialogs_->errors().size(), 1);
        QVERIFY(dialogs_->errors().first().contains(kManualFile));
        QVERIFY(opened.isEmpty());
        QFile f(shipped);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        m.aHelp->trigger();
        QCOMPARE(opened, shipped);
        QCOMPARE(dialogs_->errors().size(), 1);
        QFile::remove(shipped);
        setDocumentOpener({});
    }

    void aboutExportAndExit() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        m.aAbout->trigger();
        QCOMPARE(dialogs_->shown(ScriptedDialogs::Kind::Inform).last().caption,
                 QStringLiteral("About"));
        QVERIFY(dialogs_->messages().last().contains("Zelqor Orvistor for Oracle"));
        QVERIFY(dialogs_->messages().last().contains("(2.8.0.1)"));
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        // Only without a host installation does Export answer with the message and open no window.
        if (!root(db)->hostInstalled) {
            registerProbe(NodeKind::Export);
            m.aExportExecute();
            QCOMPARE(dialogs_->messages().last(),
                     QStringLiteral("This ability supported only with database-host-installed "
                                    "\nversion of program. Sorry."));
            QVERIFY(opened_.isEmpty());
            // Removed here at once, so the factory lasts only for this check.
            UnregisterWindowFactory(NodeKind::Export);
        }
        // ConfirmExit off: closing asks nothing.
        AppSettings().ConfirmExit = false;
        const int asked = dialogs_->shown(ScriptedDialogs::Kind::YesNo).size();
        QVERIFY(m.close());
        QCOMPARE(dialogs_->shown(ScriptedDialogs::Kind::YesNo).size(), asked);
    }
};

// The tree tests use widgets, so a full application object is created.
QTEST_MAIN(TestTree)
#include "tst_tree.moc"
