// "Manage Privileges" on an embedded database: system and object privileges granted and
// revoked, the grantee then able or unable to act through a connection of its own.
#include "common/connectparams.h"
#include "common/testdatabase.h"
#include "core/databaselist.h"
#include "core/outputlog.h"
#include "security/grants/privilegesform.h"

#include <QCheckBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using orv::test::connectParams;

namespace {

// Searches every level of the tree for an exact text match and returns the first hit, or nullptr.
QTreeWidgetItem* find(QTreeWidget* tree, const QString& text) {
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// Works as SYS on a temporary database; the clerk has a quota so that a granted CREATE TABLE can
// really create a table.
class TstPrivilegesForm : public QObject {
    Q_OBJECT
    orv::test::TempDatabase db_{QStringLiteral("grants")};
    std::unique_ptr<DatabaseList> list_;
    TOrabase* base_ = nullptr;

    // what the grantee may do, from a connection of its own
    int clerkError(const QString& sql) {
        orv::access::Session s;
        db_.logon(s, "clerk", "Clerk_pw1");
        try {
            orv::test::exec(s, sql);
        } catch (const orv::access::DatabaseError& e) {
            return e.code();
        }
        s.rollback();
        return 0;
    }

private slots:
    void initTestCase() {
        // create returns an empty string when every setup statement ran.
        QCOMPARE(db_.create({"create user clerk identified by Clerk_pw1",
                             "grant create session to clerk",
                             "alter user clerk quota unlimited on users",
                             "create user app identified by App_pw1",
                             "grant connect, resource to app", "create table app.emp (id number)"}),
                 QString());
        list_ = std::make_unique<DatabaseList>();
        base_ = list_->openDatabase(connectParams(db_.server(), "sys", db_.sysPassword(), cmSysDBA));
        QVERIFY(base_);
    }

    void systemPrivilege() {
        std::unique_ptr<QWidget> holder(CreatePrivilegesWindow(base_, "Manage Privileges "));
        auto* w = static_cast<TPrivilegesForm*>(holder.get());
        // a privilege nobody holds is still offered
        QVERIFY(find(w->lvAllPrivs, "BECOME USER"));
        // Selecting a grantee relabels the right-hand list with its name; before any grant the
        // clerk's create table fails with 1031.
        w->lvUserRoles->setCurrentItem(find(w->lvUserRoles, "CLERK"));
        QCOMPARE(w->lvAvaPrivs->headerItem()->text(0), QString("USER/ROLE PRIVILEGES (CLERK)"));
        QCOMPARE(clerkError("create table t (x number)"), 1031);
        w->lvAllPrivs->setCurrentItem(find(w->lvAllPrivs, "CREATE TABLE"));
        w->cbWithAdmin->setChecked(true);
        // ToolButton1 grants the selected privilege to the selected grantee, with the admin option
        // from the checkbox; ToolButton2 revokes the one selected on the right.
        w->ToolButton1->click();
        QCOMPARE(w->reUserErrors->colour(), clGreen);
        QVERIFY(find(w->lvAvaPrivs, "CREATE TABLE"));
        QCOMPARE(clerkError("create table t (x number)"), 0);
        w->lvAvaPrivs->setCurrentItem(find(w->lvAvaPrivs, "CREATE TABLE"));
        w->ToolButton2->click();
        QVERIFY(!find(w->lvAvaPrivs, "CREATE TABLE"));
        // A new table name is needed because t was created after the grant and stays.
        QCOMPARE(clerkError("create table t2 (x number)"), 1031);
    }

    void objectPrivilege() {
        std::unique_ptr<QWidget> holder(CreatePrivilegesWindow(base_, "Manage Privileges "));
        auto* w = static_cast<TPrivilegesForm*>(holder.get());
        // The object tree has five top-level roots.
        QCOMPARE(w->tvAllObjects->topLevelItemCount(), 5);
        // a root names no object
        w->tvAllObjects->setCurrentItem(w->tvAllObjects->topLevelItem(0));
        w->lvOprivs->setCurrentItem(find(w->lvOprivs, "SELECT"));
        w->lvUser->setCurrentItem(find(w->lvUser, "CLERK"));
        // ToolButton7 refuses with a message while no object is chosen, and the clerk still gets
        // 942.
        w->ToolButton7->click();
        QCOMPARE(w->reUserErrors->text(), QString("Not all conditions defined..."));
        QCOMPARE(clerkError("select * from app.emp"), 942);
        w->tvAllObjects->setCurrentItem(find(w->tvAllObjects, "APP.EMP"));
        // ToolButton7 grants SELECT on APP.EMP to CLERK, cbGrant adding the grant option;
        // ToolButton8 revokes it with the same selections.
        w->cbGrant->setChecked(true);
        w->ToolButton7->click();
        QCOMPARE(w->reUserErrors->colour(), clGreen);
        QCOMPARE(clerkError("select * from app.emp"), 0);
        w->ToolButton8->click();
        QCOMPARE(w->reUserErrors->colour(), clGreen);
        QCOMPARE(clerkError("select * from app.emp"), 942);
    }
};

QTEST_MAIN(TstPrivilegesForm)
#include "tst_privilegesform.moc"
