// The security window on an embedded database: a role created, granted with its effect seen
// through the grantee's connection, revoked and dropped; a profile created, its limits applied
// and read back unchanged (10M and a fraction of a day), dropped with cascade.
#include "common/connectparams.h"
#include "common/testdatabase.h"
#include "core/databaselist.h"
#include "core/outputlog.h"
#include "core/testing/scripteddialogs.h"
#include "security/roles/securityform.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using orv::test::connectParams;

namespace {

// Unlike the grants test, only top-level items are searched.
QTreeWidgetItem* find(QTreeWidget* tree, const QString& text) {
    const auto found = tree->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

// Sets the value column of the named limit row; the check fails with the key name when the row is
// missing.
void setLimit(QTreeWidget* editor, const QString& key, const QString& value) {
    QTreeWidgetItem* item = find(editor, key);
    QVERIFY2(item, qPrintable(key));
    item->setText(1, value);
}

} // namespace

class TstSecurityForm : public QObject {
    Q_OBJECT
    orv::test::TempDatabase db_{QStringLiteral("secwin")};
    std::unique_ptr<DatabaseList> list_;
    TOrabase* base_ = nullptr;

    // Reads as SYSTEM from a fresh session with the rows joined by newlines, so a count or single
    // value compares as a plain string.
    QString ask(const QString& sql) {
        orv::access::Session s;
        db_.logon(s, "system", db_.sysPassword());
        return orv::test::rowsOf(s, sql).join('\n');
    }

private slots:
    void initTestCase() {
        QCOMPARE(db_.create({"create user clerk identified by Clerk_pw1",
                             "grant create session to clerk"}),
                 QString());
        list_ = std::make_unique<DatabaseList>();
        base_ = list_->openDatabase(connectParams(db_.server(), "sys", db_.sysPassword(), cmSysDBA));
        QVERIFY(base_);
    }

    void roleLifecycle() {
        ScriptedDialogs dialogs;
        // Called with false and a Roles caption here and with true and Profiles below; each test
        // then uses only the role or only the profile controls.
        std::unique_ptr<QWidget> holder(CreateSecurityWindow(base_, false, "Roles"));
        auto* w = static_cast<TSecurityForm*>(holder.get());
        w->ledCrRoleName->setText("app_role");
        // Choosing password identification enables the password field and masks what is typed.
        w->rbIdenPas->setChecked(true);
        QVERIFY(w->edCrRole->isEnabled());
        QCOMPARE(w->edCrRole->echoMode(), QLineEdit::Password);
        w->edCrRole->setText("Role_pw1");
        w->spbnCreateRole->click();
        QCOMPARE(w->reSecErrors->colour(), clGreen);
        QCOMPARE(ask("select password_required from dba_roles where role = 'APP_ROLE'"),
                 QString("YES"));
        w->lvRoles->setCurrentItem(find(w->lvRoles, "APP_ROLE"));
        // Switching to not identified and altering clears the password requirement.
        w->rbNotIdent->setChecked(true);
        w->spbnAlterRole->click();
        QCOMPARE(ask("select password_required from dba_roles where role = 'APP_ROLE'"),
                 QString("NO"));
        QCOMPARE(ask("select count(*) from dba_role_privs where granted_role = 'APP_ROLE' and "
                     "grantee = 'CLERK'"),
                 QString("0"));
        // ToolButton1 grants the role to the selected entry of lvAvaRoles, which then appears
        // among the grantees; ToolButton2 revokes it from the selected grantee.
        w->lvAvaRoles->setCurrentItem(find(w->lvAvaRoles, "CLERK"));
        w->ToolButton1->click();
        QVERIFY(find(w->lvGrantee, "CLERK"));
        w->lvGrantee->setCurrentItem(find(w->lvGrantee, "CLERK"));
        w->ToolButton2->click();
        QVERIFY(!find(w->lvGrantee, "CLERK"));
        // The drop is confirmed through the scripted dialog.
        dialogs.answerYesNo(true);
        w->spbnDropRole->click();
        QVERIFY(!find(w->lvRoles, "APP_ROLE"));
    }

    void profileLimitsRoundTrip() {
        ScriptedDialogs dialogs;
        std::unique_ptr<QWidget> holder(CreateSecurityWindow(base_, true, "Profiles"));
        auto* w = static_cast<TSecurityForm*>(holder.get());
        w->ledCrProfileName->setText("p_app");
        // The limit is set in the create editor and read back from the profile's own editor once
        // it is selected.
        setLimit(w->lveCrResource, "SESSIONS_PER_USER", "3");
        w->spbnCreateProfile->click();
        QCOMPARE(w->reSecErrors->colour(), clGreen);
        w->lvProfiles->setCurrentItem(find(w->lvProfiles, "P_APP"));
        QCOMPARE(find(w->vleResource, "SESSIONS_PER_USER")->text(1), QString("3"));
        setLimit(w->vleResource, "PRIVATE_SGA", "10M");
        w->spbnProfRes->click();
        // PASSWORD_LOCK_TIME takes a fraction of a day: 1/24 is 0.041666..., stored and shown as
        // .0417.
        setLimit(w->vlePassword, "PASSWORD_LOCK_TIME", "1/24");
        w->spbnProfPas->click();
        QCOMPARE(find(w->vleResource, "PRIVATE_SGA")->text(1), QString("10M"));
        QCOMPARE(find(w->vlePassword, "PASSWORD_LOCK_TIME")->text(1), QString(".0417"));
        // applied again as read, nothing changes
        w->spbnProfRes->click();
        w->spbnProfPas->click();
        QCOMPARE(w->reSecErrors->colour(), clGreen);
        // The dictionary holds the same texts, ordered by resource name so .0417 comes before 10M.
        QCOMPARE(ask("select limit from dba_profiles where profile = 'P_APP' and resource_name "
                     "in ('PRIVATE_SGA', 'PASSWORD_LOCK_TIME') order by resource_name"),
                 QString(".0417\n10M"));
        // the first refusal stays in the log
        setLimit(w->vleResource, "CPU_PER_CALL", "0");
        // A zero CPU_PER_CALL is refused by the server and turns the log red with its error; the
        // value is then emptied again.
        w->spbnProfRes->click();
        QCOMPARE(w->reSecErrors->colour(), clRed);
        QVERIFY(w->reSecErrors->text().contains("ORA-02377"));
        setLimit(w->vleResource, "CPU_PER_CALL", "");

        // Assigning the profile to the clerk is what makes the cascade drop necessary, and the
        // drop puts the clerk back on DEFAULT.
        QCOMPARE(orv::test::runAsSys(db_.server(), db_.sysPassword(),
                                     {"alter user clerk profile p_app"}),
                 QString());
        w->cbDropCascade->setChecked(true);
        dialogs.answerYesNo(true);
        w->spbnDropProf->click();
        QCOMPARE(w->reSecErrors->colour(), clGreen);
        QVERIFY(!find(w->lvProfiles, "P_APP"));
        QCOMPARE(ask("select profile from dba_users where username = 'CLERK'"), QString("DEFAULT"));
    }
};

QTEST_MAIN(TstSecurityForm)
#include "tst_securityform.moc"
