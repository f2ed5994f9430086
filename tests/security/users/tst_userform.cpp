// The user window on an embedded database, driven as an operator would: create a user with a
// quota, change each attribute (the lock state staying as it was), lock and unlock, the DDL's
// quota lines, dropping answered No and Yes.
#include "common/connectparams.h"
#include "common/testdatabase.h"
#include "core/databaselist.h"
#include "core/outputlog.h"
#include "core/testing/scripteddialogs.h"
#include "security/users/userform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using orv::test::connectParams;

namespace {

// findItems looks only at column 0 and needs the whole text to match. If nothing matches, the
// failed check returns from pick and leaves the current item as it was.
void pick(QTreeWidget* list, const QString& text) {
    const auto found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(text));
    list->setCurrentItem(found.first());
}

} // namespace

// The slots share CLERK and run in order. createWithQuota creates the user, alterKeepsTheLock adds
// the SYSAUX quota, ddlHasOneLinePerQuota expects both quotas, and the last slot drops the user.
class TstUserForm : public QObject {
    Q_OBJECT
    orv::test::TempDatabase db_{QStringLiteral("users")};
    std::unique_ptr<DatabaseList> list_;
    // sys's database opened through list_. The forms are built on it.
    TOrabase* base_ = nullptr;

    // Each call logs on as system in a new session, so it sees only what the form's own connection
    // has committed. Columns are joined as "A | B" and rows by newlines.
    QString ask(const QString& sql) {
        orv::access::Session s;
        db_.logon(s, "system", db_.sysPassword());
        const QStringList r = orv::test::rowsOf(s, sql);
        return r.join(QLatin1Char('\n'));
    }

private slots:
    void initTestCase() {
        // create() returns an empty text on success and an error message otherwise.
        QCOMPARE(db_.create(), QString());
        list_ = std::make_unique<DatabaseList>();
        base_ = list_->openDatabase(connectParams(db_.server(), "sys", db_.sysPassword(), cmSysDBA));
        QVERIFY(base_);
    }

    void createWithQuota() {
        TUserForm w(base_, TUserForm::Mode::Create, QString());
        w.Init();
        QCOMPARE(w.ledPassword->echoMode(), QLineEdit::Password);
        // The name is typed in lower case, and the queries below find it stored as CLERK.
        w.ledNewUsername->setText("clerk");
        w.ledPassword->setText("Clerk#pw1");
        pick(w.lvCrDefTab, "USERS");
        pick(w.lvCrTempTab, "TEMP");
        w.cbCrQuota->setChecked(true);
        // No unit is chosen, and the stored 10485760 bytes is 10 × 1048576, so a bare number is
        // taken as megabytes.
        w.edCrQuota->setText("10");
        w.spbnCreateUser->click();
        // The error pane turns green after a successful statement and red after a refused one.
        QCOMPARE(w.reUserErrors->colour(), clGreen);
        QCOMPARE(ask("select default_tablespace, temporary_tablespace from dba_users where "
                     "username = 'CLERK'"),
                 QString("USERS | TEMP"));
        QCOMPARE(ask("select max_bytes from dba_ts_quotas where username = 'CLERK'"),
                 QString("10485760"));
        // a password with a double quote is never sent
        w.ledNewUsername->setText("other");
        // The same form is reused with a new name. The password holds a double quote, so the
        // statement is never built and no OTHER user appears.
        w.ledPassword->setText("a\"b");
        w.spbnCreateUser->click();
        QCOMPARE(w.reUserErrors->colour(), clRed);
        QCOMPARE(ask("select count(*) from dba_users where username = 'OTHER'"), QString("0"));
    }

    void alterKeepsTheLock() {
        // Manage mode loads CLERK's current attributes into the form.
        TUserForm w(base_, TUserForm::Mode::Manage, "CLERK");
        w.Init();
        QCOMPARE(w.ledStatus->text(), QString("OPEN"));
        QCOMPARE(w.spbnLock->text(), QString("Lock Account"));
        // The same button locks and unlocks the account, and its caption follows the account
        // status.
        w.spbnLock->click();
        QCOMPARE(ask("select account_status from dba_users where username = 'CLERK'"),
                 QString("LOCKED"));
        QCOMPARE(w.spbnLock->text(), QString("Unlock Account"));
        QCOMPARE(w.ledNewPassword->echoMode(), QLineEdit::Password);
        w.ledNewPassword->setText("Clerk#pw2");
        // The password, default tablespace and profile are each changed with their own button. The
        // status query below shows none of them reopened the locked account.
        w.spbnChangePassword->click();
        pick(w.lbDefTabSpace, "SYSAUX");
        w.spbnChangeDef->click();
        pick(w.lvAlUserProfile, "DEFAULT");
        w.spbnChangeProfile->click();
        QCOMPARE(w.reUserErrors->colour(), clGreen);
        QCOMPARE(ask("select account_status, default_tablespace from dba_users where username = "
                     "'CLERK'"),
                 QString("LOCKED | SYSAUX"));
        // a new default tablespace brings no quota with it
        QCOMPARE(ask("select count(*) from dba_ts_quotas where username = 'CLERK' and "
                     "tablespace_name = 'SYSAUX'"),
                 QString("0"));
        w.cbQuota->setChecked(true);
        w.edQuota->setText("512");
        w.cbKiloMega->setCurrentText("K");
        // 512 with the unit K is stored as 512 × 1024 = 524288 bytes on the new default
        // tablespace, SYSAUX.
        w.spbnQuota->click();
        QCOMPARE(ask("select max_bytes from dba_ts_quotas where username = 'CLERK' and "
                     "tablespace_name = 'SYSAUX'"),
                 QString("524288"));
        // Clicking a second time unlocks the account.
        w.spbnLock->click();
        QCOMPARE(ask("select account_status from dba_users where username = 'CLERK'"),
                 QString("OPEN"));
        // NONE is picked from the default-role list and sent as the bare keyword.
        pick(w.lvDefRole, "NONE");
        w.spbnDefRole->click();
        QCOMPARE(w.reUserErrors->colour(), clGreen);
    }

    void ddlHasOneLinePerQuota() {
        TUserForm w(base_, TUserForm::Mode::Manage, "CLERK");
        w.Init();
        // The DDL is written into UserDDL as lines separated by newlines. The quota lines come
        // from the USERS and SYSAUX quotas set in the earlier slots.
        w.spbnGetUserDDL->click();
        const QStringList lines = w.UserDDL->toPlainText().split('\n');
        QCOMPARE(lines.mid(0, 2), QStringList({"CREATE USER \"CLERK\"", "IDENTIFIED BY <Password>"}));
        QVERIFY(lines.contains("ALTER USER \"CLERK\" QUOTA 524288 ON \"SYSAUX\""));
        QVERIFY(lines.contains("ALTER USER \"CLERK\" QUOTA 10485760 ON \"USERS\""));
        // Neither quota is unlimited and no UNLIMITED TABLESPACE privilege was granted, so the
        // word must not appear anywhere.
        QVERIFY(!lines.join('\n').contains("UNLIMITED"));
    }

    void dropAnsweredNoThenYes() {
        // ScriptedDialogs gives the confirmation answers in place of a person, one answer set
        // before each click.
        ScriptedDialogs dialogs;
        // QPointer becomes null once the form is deleted. With WA_DeleteOnClose, that shows
        // whether the drop closed the form.
        QPointer<TUserForm> w = new TUserForm(base_, TUserForm::Mode::Manage, "CLERK");
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->Init();
        w->show();
        dialogs.answerYesNo(false);
        w->spbnDropUser->click();
        // Answering No leaves the form open and the user in place.
        QVERIFY(w);
        QCOMPARE(ask("select count(*) from dba_users where username = 'CLERK'"), QString("1"));
        dialogs.answerYesNo(true);
        w->spbnDropUser->click();
        // The form's deletion is posted as a deferred event. Processing it now lets the QPointer
        // check below see the deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QCOMPARE(ask("select count(*) from dba_users where username = 'CLERK'"), QString("0"));
    }
};

QTEST_MAIN(TstUserForm)
#include "tst_userform.moc"
