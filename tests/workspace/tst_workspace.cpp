// The main window and the connect dialog, driven as a user would: registered databases, connecting
// and disconnecting against embedded databases in a temporary folder.
#include "core/appsettings.h"
#include "core/helpers.h"
#include "core/settings/secretstore.h"
#include "core/settings/settingsstore.h"
#include "core/testing/scripteddialogs.h"
#include "orv/access/monitor.h"
#include "orv/access/query.h"
#include "orv/access/session.h"
#include "workspace/connectform.h"
#include "workspace/logoform.h"
#include "workspace/mainform.h"
#include "workspace/nodekinds.h"
#include "workspace/passwordchangeform.h"
#include "workspace/reginfo.h"
#include "workspacefixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

using namespace orv::settings;
using namespace wsfixture;

namespace {

// Opens the key and returns the stored string exactly as written, so tests can see what was saved
// before ReadRegInfo parses it. When the key is absent it returns "<no key>" rather than an empty
// string, so a check that expects a value fails visibly.
QString readRaw(const KeyPath& path, const QString& value) {
    auto key = RegKey::open(path);
    return key ? key->readString(value) : QStringLiteral("<no key>");
}

} // namespace

// Each private slot is a test. QtTest calls initTestCase once, then init, the test and cleanup
// around every test, and cleanupTestCase at the end. The fixture base supplies registerRaw,
// openMain, connectAs, newDatabase and the scripted dialogs, secrets and temporary folder used
// below.
class TestWorkspace : public QObject, protected WorkspaceFixture {
    Q_OBJECT

private slots:
    // If fixture setup fails here, QtTest runs none of the test functions.
    void initTestCase() { QVERIFY(fixtureInitCase()); }
    void init() { fixtureInit(); }
    // fixtureCleanup must return zero; any other count fails the test that has just run.
    void cleanup() { QCOMPARE(fixtureCleanup(), 0); }
    void cleanupTestCase() { fixtureCleanupCase(); }

    // ---- start ----

    void startShowsRegisteredDatabases() {
        // The entry is written straight to the store before the main form opens, because the tree
        // is built from the store at start.
        registerRaw(QStringLiteral("ORCL"));
        // An old entry whose connect string has no "@": the node still shows the key name.
        RegKey::create(regInfoPath(QStringLiteral("embedded:/tmp/x.odb")))
            .writeString("ConStr", QStringLiteral("scott/tiger"));
        TMainForm& m = openMain();
        QCOMPARE(m.windowTitle(), QStringLiteral("Zelqor Orvistor for Oracle"));
        QCOMPARE(m.tvObjects->headerItem()->text(0), QStringLiteral("Databases"));
        // The store gives no fixed order, so the names are sorted before they are compared below.
        QCOMPARE(m.tvObjects->topLevelItemCount(), 2);
        QStringList names;
        for (int i = 0; i < 2; ++i) {
            QTreeWidgetItem* n = m.tvObjects->topLevelItem(i);
            names << n->text(0);
            // Registered but unconnected nodes carry the RegisteredDatabase kind and get no
            // children until a connection is made.
            QCOMPARE(n->data(0, NodeKindRole).toInt(), NodeKind::RegisteredDatabase);
            QCOMPARE(n->childCount(), 0);
        }
        names.sort();
        QCOMPARE(names, (QStringList{"ORCL", "embedded:/tmp/x.odb"}));
        // The user and password part of an old connect string never becomes the node text.
        QVERIFY(!names.contains("scott/tiger"));

        // Database actions off, connect actions follow the selection.
        QAction probe(QStringLiteral("probe"));
        // The probe action joins the database action group, so the test can check that enabling
        // the group also reaches actions added from outside.
        m.addDatabaseAction(&probe);
        QVERIFY(!m.databaseActionsEnabled());
        QVERIFY(!probe.isEnabled());
        QVERIFY(!m.aConnect->isEnabled());
        QVERIFY(!m.aDisconnect->isEnabled());
        // Selecting an unconnected registered node enables Connect and leaves Disconnect off.
        m.tvObjects->setCurrentItem(root("ORCL"));
        QVERIFY(m.aConnect->isEnabled());
        QVERIFY(!m.aDisconnect->isEnabled());
        // Captions as read, without their mnemonic marks.
        auto plain = [](const QAction* a) { return QString(a->text()).remove(u'&'); };
        QCOMPARE(plain(m.aRegisterDatabase), QStringLiteral("Add Database to Tree"));
        QCOMPARE(plain(m.aUnregisterDatabase), QStringLiteral("Remove Database from Tree"));
        QCOMPARE(plain(m.aConnect), QStringLiteral("Connect To..."));
        QCOMPARE(plain(m.aDisconnect), QStringLiteral("Disconnect From..."));

        // The splash: borderless, on top, gone after its second.
        QPointer<TLogoForm> logo = m.logoForm();
        QVERIFY(logo);
        QVERIFY(logo->isVisible());
        QVERIFY(logo->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(logo->windowFlags() & Qt::WindowStaysOnTopHint);
        // Polls for up to 5000 ms while running the event loop, so the splash's timer can fire and
        // delete it.
        QTRY_VERIFY_WITH_TIMEOUT(logo.isNull(), 5000);
    }

    void startAppliesTheSettings() {
        // The settings are written before openMain because the form reads them at start.
        // ShowFields is stored as the string "0".
        RegKey g = RegKey::create({"Settings", "General"});
        g.writeString("ShowFields", "0");
        g.writeInteger("TreeWidth", 180);
        TMainForm& m = openMain();
        // Waits until the window is exposed, because widget visibility and geometry are only final
        // once it is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        QVERIFY(!m.AssPad->isVisible());
        QCOMPARE(m.paTreePad->width(), 180);
        // AppSettings reports the same width that the tree pad was given.
        QCOMPARE(AppSettings().TreeWidth, 180);
    }

    void firstStartOffersTheDemoOnce() {
        // With an empty store the first call returns true and registers "embedded:demo" with the
        // user "system".
        QVERIFY(OfferDemoDatabase());
        {
            TMainForm& m = openMain();
            QCOMPARE(m.tvObjects->topLevelItemCount(), 1);
            QCOMPARE(m.tvObjects->topLevelItem(0)->text(0), QStringLiteral("embedded:demo"));
            // A kind of 0 is what these tests expect of any node that is not connected.
            QCOMPARE(TMainForm::NodeKind(m.tvObjects->topLevelItem(0)), 0);
            QCOMPARE(ReadRegInfo("embedded:demo").value(riUserName), QStringLiteral("system"));
            // Removing it is for good.
            m.tvObjects->setCurrentItem(m.tvObjects->topLevelItem(0));
            // Unregister acts on the selected node and removes both the node and its store entry.
            m.aUnregisterDatabase->trigger();
            QCOMPARE(m.tvObjects->topLevelItemCount(), 0);
        }
        // The store is empty again, yet the offer is not repeated. The fact that it was made
        // outlives the removal of the entry.
        QVERIFY(!OfferDemoDatabase());
        QVERIFY(RegisteredDatabases().isEmpty());
    }

    void noDemoWhenSomethingIsRegistered() {
        registerRaw(QStringLiteral("ORCL"));
        // Any registered entry suppresses the offer, and the store is left as it was.
        QVERIFY(!OfferDemoDatabase());
        QCOMPARE(RegisteredDatabases(), QStringList{"ORCL"});
    }

    // ---- the store ----

    void readRegInfoDefaults() {
        // An unknown name yields an empty list, not riCount empty fields.
        QVERIFY(ReadRegInfo(QStringLiteral("NOPE")).isEmpty());
        RegKey k = RegKey::create(regInfoPath(QStringLiteral("ORCL")));
        k.writeString("ConStr", QStringLiteral("scott/@ORCL"));
        k.writeString("ConMode", QString());
        // "scott/@ORCL" is split at "/" and "@": user "scott", an empty password and database
        // "ORCL". An empty ConMode reads as "1" and a missing ConHome reads as "0".
        const QStringList info = ReadRegInfo(QStringLiteral("ORCL"));
        QCOMPARE(info.size(), int(riCount));
        QCOMPARE(info[riUserName], QStringLiteral("scott"));
        QCOMPARE(info[riPassword], QString());
        QCOMPARE(info[riDatabase], QStringLiteral("ORCL"));
        QCOMPARE(info[riMode], QStringLiteral("1"));
        QCOMPARE(info[riHome], QStringLiteral("0"));

        // The dialog comes up on SysDBA and DEFAULT, Connect, the name fixed; cancel saves nothing.
        k.writeString("ConMode", QStringLiteral("0"));
        // These stored values must come through unchanged into what the dialog shows.
        k.writeString("ConHome", QStringLiteral("2"));
        // The script is shared with the dialog hook, so the shown* fields it records are readable
        // here afterwards. With confirm set to false the dialog is cancelled.
        auto s = std::make_shared<DialogScript>();
        s->confirm = false;
        scriptDialog(s);
        // In this call the dialog shows the stored entry with the Connect button and the base
        // field disabled.
        const TConnectResult r = RunConnectDialog(false, QStringLiteral("ORCL"));
        QVERIFY(!r.ok);
        QCOMPARE(s->shownUser, QStringLiteral("scott"));
        QCOMPARE(s->shownMode, 0);
        QCOMPARE(s->shownHome, 2);
        QCOMPARE(s->shownBase, QStringLiteral("ORCL"));
        QCOMPARE(s->shownButton, QStringLiteral("Connect"));
        QVERIFY(!s->baseEnabled);
        // Cancelling leaves the stored connect string untouched.
        QCOMPARE(readRaw(regInfoPath("ORCL"), "ConStr"), QStringLiteral("scott/@ORCL"));

        // NOHOME has only an empty ConMode, and BADHOME has a ConHome that is not a number. Both
        // must show home 0, and NOHOME must show mode 1.
        RegKey::create(regInfoPath(QStringLiteral("NOHOME"))).writeString("ConMode", "");
        RegKey::create(regInfoPath(QStringLiteral("BADHOME"))).writeString("ConHome", "x");
        auto s2 = std::make_shared<DialogScript>();
        s2->confirm = false;
        scriptDialog(s2);
        RunConnectDialog(false, QStringLiteral("NOHOME"));
        QCOMPARE(s2->shownMode, 1);
        QCOMPARE(s2->shownHome, 0);
        // The same script is installed again for a second run, so runs counts both showings and
        // ends at 2.
        scriptDialog(s2);
        RunConnectDialog(false, QStringLiteral("BADHOME"));
        QCOMPARE(s2->runs, 2);
        QCOMPARE(s2->shownHome, 0);
    }

    void passwordsGoToTheSecretStore() {
        TConnectResult r;
        r.userName = QStringLiteral("scott");
        // The password contains "/" and "@", the two separators of the connect string, so any copy
        // of it left in ConStr would break the split.
        r.password = QStringLiteral("ti/g@er");
        r.database = QStringLiteral("embedded:/tmp/a.odb");
        r.connectMode = cmSysOper;
        r.homeChoice = 3;
        r.charset = QStringLiteral("AL32UTF8");
        // Builds ConStr from the user, password and database fields before saving.
        r.joinConnectString();
        SaveRegInfo(r);
        const KeyPath path = regInfoPath(r.database);
        // The saved connect string keeps the user and "/@" but leaves the password out. cmSysOper
        // is stored as "2".
        QCOMPARE(readRaw(path, "ConStr"), QStringLiteral("scott/@embedded:/tmp/a.odb"));
        QCOMPARE(readRaw(path, "ConMode"), QStringLiteral("2"));
        QCOMPARE(readRaw(path, "ConHome"), QStringLiteral("3"));
        QCOMPARE(readRaw(path, "ConCharset"), QStringLiteral("AL32UTF8"));
        QString secret;
        // Secrets are keyed by the database name.
        QCOMPARE(secretStore().read(r.database, secret), SecretStore::Status::Ok);
        QCOMPARE(secret, r.password);
        const QStringList info = ReadRegInfo(r.database);
        QCOMPARE(info[riPassword], r.password);
        QCOMPARE(info[riMode], QStringLiteral("2"));
        // The fixture's settings file for this test is read as raw bytes; the password must not
        // appear in it anywhere.
        QFile f(dir_.filePath(QStringLiteral("store-passwordsGoToTheSecretStore.ini")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(!f.readAll().contains("ti/g@er"));

        // DeleteRegInfo removes both the key and the secret.
        DeleteRegInfo(r.database);
        QVERIFY(!RegKey::exists(path));
        QVERIFY(!secrets_->contains(r.database));
    }

    void legacyConnectStringIsMigrated_data() {
        // The test runs once with the secret store available and once without it.
        QTest::addColumn<bool>("keychain");
        QTest::newRow("keychain") << true;
        QTest::newRow("no keychain") << false;
    }
    void legacyConnectStringIsMigrated() {
        QFETCH(bool, keychain);
        secrets_->setAvailable(keychain);
        // An old-style entry with the password written inline.
        RegKey::create(regInfoPath(QStringLiteral("ORCL")))
            .writeString("ConStr", QStringLiteral("scott/tiger@ORCL"));
        // The first read returns the inline password and rewrites ConStr without it, whether or
        // not the keychain can hold the password.
        QStringList info = ReadRegInfo(QStringLiteral("ORCL"));
        QCOMPARE(info[riUserName], QStringLiteral("scott"));
        QCOMPARE(info[riPassword], QStringLiteral("tiger"));
        QCOMPARE(readRaw(regInfoPath("ORCL"), "ConStr"), QStringLiteral("scott/@ORCL"));
        // The password reaches the secret store only when the store is available.
        QCOMPARE(secrets_->contains(QStringLiteral("ORCL")), keychain);
        // Next time the password comes from the keychain, or the user types it again.
        info = ReadRegInfo(QStringLiteral("ORCL"));
        QCOMPARE(info[riPassword], keychain ? QStringLiteral("tiger") : QString());
    }

    // ---- the dialog ----

    void connectDialogControls() {
        // Built directly with no stored settings, so every field shows its built-in default.
        TConnectF dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Connect To..."));
        QCOMPARE(dlg.leUserName->text(), QStringLiteral("system"));
        QCOMPARE(dlg.lePassword->text(), QString()); // no password built in
        QCOMPARE(dlg.lePassword->echoMode(), QLineEdit::Password);
        QCOMPARE(dlg.leBase->text(), QStringLiteral("baza"));
        // Four home choices, with "DEFAULT" current.
        QCOMPARE(dlg.cbHome->count(), 4);
        QCOMPARE(dlg.cbHome->currentText(), QStringLiteral("DEFAULT"));
        QCOMPARE(dlg.rgConnect->title(), QStringLiteral("Connect as..."));
        // The default connect index 1 maps to cmSysDBA.
        QCOMPARE(dlg.connectIndex(), 1);
        QCOMPARE(dlg.connectMode(), cmSysDBA);
        QCOMPARE(dlg.cbChangeDefault->text(), QStringLiteral("Change Default"));
        QCOMPARE(dlg.sbtCancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(dlg.lCharset->text(), QStringLiteral("Charset"));
        // Every control must exist under its object name; QVERIFY2 reports the name that is
        // missing.
        for (QString name :
             {"leUserName", "lePassword", "leBase", "cbHome", "rgConnect", "cbChangeDefault",
              "cbCharset", "lCharset", "ledDateFormat", "ledDateLang", "sbtOkay", "sbtCancel"})
            QVERIFY2(dlg.findChild<QWidget*>(name), qPrintable(name));

        // These four widgets are enabled only while Change Default is checked, so a second click
        // disables them again.
        QList<QWidget*> governed{dlg.lCharset, dlg.cbCharset, dlg.ledDateFormat, dlg.ledDateLang};
        for (QWidget* w : governed)
            QVERIFY(!w->isEnabled());
        dlg.cbChangeDefault->click();
        for (QWidget* w : governed)
            QVERIFY(w->isEnabled());
        dlg.cbChangeDefault->click();
        for (QWidget* w : governed)
            QVERIFY(!w->isEnabled());
        // With no connect index chosen, the mode falls back to cmNormal.
        dlg.setConnectIndex(-1);
        QCOMPARE(dlg.connectMode(), cmNormal);

        // A prefilled password is a setting of the user's.
        RegKey::create({"Settings", "General"}).writeString("ConnectDialogPassword", "mine");
        // The default password is read when the dialog is constructed, so a new dialog is needed
        // to see it.
        TConnectF withDefault;
        QCOMPARE(withDefault.lePassword->text(), QStringLiteral("mine"));
    }

    void enterConfirmsTheDialog() {
        // The hook runs when the dialog is shown. Return in the user field triggers the default
        // button and accepts the dialog with its built-in values.
        TConnectF::setShowHook(
            [](TConnectF& dlg) { QTest::keyClick(dlg.leUserName, Qt::Key_Return); });
        // The result carries the defaults: user "system", no database, cmSysDBA and home 0.
        const TConnectResult r = RunConnectDialog(true, QString());
        QVERIFY(r.ok);
        QCOMPARE(r.userName, QStringLiteral("system"));
        QCOMPARE(r.database, QString());
        QCOMPARE(r.connectMode, cmSysDBA);
        QCOMPARE(r.homeChoice, 0);
    }

    void charsetListNeedsUserAndDatabase() {
        // newDatabase creates a fresh embedded database in the temporary folder and returns the
        // name used to connect to it.
        const QString db = newDatabase();
        TConnectF dlg;
        // The "KEEP" marker shows whether the list was replaced.
        dlg.cbCharset->addItem(QStringLiteral("KEEP"));
        dlg.leBase->setText(db);
        // The user name is cleared, so one of the two required fields is missing.
        dlg.leUserName->clear();
        int sent = 0;
        // Counting the monitor's statementSent signals shows whether any query reached the
        // database.
        auto c = connect(orv::access::StatementMonitor::instance(),
                         &orv::access::StatementMonitor::statementSent, this, [&] { ++sent; });
        // The drop-down handler is called directly. Without a user name it sends no query and
        // leaves the list and the errors untouched.
        dlg.cbCharsetDropDown();
        QCOMPARE(sent, 0);
        QCOMPARE(dlg.cbCharset->count(), 1);
        QCOMPARE(dlg.cbCharset->itemText(0), QStringLiteral("KEEP"));
        QVERIFY(dialogs_->errors().isEmpty());

        // With both: the character sets of the database, sorted, one query per id 0..100.
        dlg.leUserName->setText(QStringLiteral("sys"));
        dlg.lePassword->setText(kPassword);
        // Typed text must survive the repopulation of the list.
        dlg.cbCharset->setEditText(QStringLiteral("typed"));
        dlg.cbCharsetDropDown();
        // Disconnects before the checks, because the lambda holds a reference to the local counter
        // and would outlive it if the signal fired later.
        disconnect(c);
        QVERIFY2(dialogs_->errors().isEmpty(), qPrintable(dialogs_->errors().join("\n")));
        // At least 101 statements, one per id from 0 to 100, plus whatever the logon itself sends.
        QVERIFY(sent >= 101);
        QStringList items;
        for (int i = 0; i < dlg.cbCharset->count(); ++i)
            items << dlg.cbCharset->itemText(i);
        QVERIFY(!items.isEmpty());
        QVERIFY(!items.contains("KEEP"));
        QStringList sorted = items;
        sorted.sort();
        // The items must already be in sorted order.
        QCOMPARE(items, sorted);
        QCOMPARE(dlg.cbCharset->currentText(), QStringLiteral("typed"));

        // A wrong password shows the error and keeps the list.
        dlg.lePassword->setText(QStringLiteral("wrong"));
        // With a wrong password, exactly one ORA-01017 error is shown and the earlier list is
        // kept.
        dlg.cbCharsetDropDown();
        QCOMPARE(dialogs_->errors().size(), 1);
        QVERIFY(dialogs_->errors().first().contains("ORA-01017"));
        QCOMPARE(dlg.cbCharset->count(), items.size());
    }

    // ---- registering ----

    void registering_data() {
        // The columns are the text typed as the base, whether the dialog is confirmed, the single
        // expected message (empty means none) and the expected number of tree roots.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("roots");
        // "orcl" collides with the registered "ORCL" regardless of case. A name of spaces only
        // counts as empty.
        QTest::newRow("duplicate, other case")
            << "orcl" << true << "Database orcl already registered." << 1;
        QTest::newRow("empty") << "   " << true << "Not defined database SID (server name)" << 1;
        QTest::newRow("cancel") << "NEWDB" << false << "" << 1;
        QTest::newRow("new") << "embedded:/tmp/new.odb" << true << "" << 2;
    }
    void registering() {
        QFETCH(QString, typed);
        QFETCH(bool, confirm);
        QFETCH(QString, message);
        QFETCH(int, roots);
        // ORCL is registered in every row, so the duplicate row has something to collide with.
        registerRaw(QStringLiteral("ORCL"));
        TMainForm& m = openMain();
        auto s = std::make_shared<DialogScript>();
        s->confirm = confirm;
        // The fill callback types into the dialog before it is confirmed or cancelled.
        s->fill = [typed](TConnectF& dlg) {
            dlg.leBase->setText(typed);
            dlg.leUserName->setText(QStringLiteral("scott"));
            dlg.lePassword->setText(QStringLiteral("tiger"));
        };
        scriptDialog(s);
        // Register opens the dialog once, with the Register caption and an enabled, empty base
        // field.
        m.aRegisterDatabase->trigger();
        QCOMPARE(s->runs, 1);
        QCOMPARE(s->shownButton, QStringLiteral("Register"));
        QVERIFY(s->baseEnabled);
        QCOMPARE(s->shownBase, QString());
        // Either exactly one message or none was shown.
        QCOMPARE(dialogs_->messages(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(m.tvObjects->topLevelItemCount(), roots);
        QStringList expected{"ORCL"};
        if (roots == 2) expected << typed;
        QStringList stored = RegisteredDatabases();
        stored.sort();
        expected.sort();
        QCOMPARE(stored, expected);
        if (roots == 2) {
            QCOMPARE(TMainForm::NodeKind(root(typed)), 0);
            // The new entry stores "scott/@" plus the name, and its password is read back from the
            // secret store.
            QCOMPARE(readRaw(regInfoPath(typed), "ConStr"), "scott/@" + typed);
            QCOMPARE(ReadRegInfo(typed).value(riPassword), QStringLiteral("tiger"));
        }
        // registerRaw stored ORCL as "SYS/@ORCL". None of the rows, the duplicate included, may
        // overwrite it.
        QCOMPARE(readRaw(regInfoPath("ORCL"), "ConStr"), QStringLiteral("SYS/@ORCL"));
    }

    // ---- connecting ----

    void wrongPasswordChangesNothing() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        // connectAs scripts the logon dialog, triggers Connect and returns whether a connection
        // was made.
        QVERIFY(!connectAs(db, QStringLiteral("sys"), QStringLiteral("bad")));
        QCOMPARE(dialogs_->errors().size(), 1);
        QVERIFY2(dialogs_->errors().first().startsWith("ORA-01017"),
                 qPrintable(dialogs_->errors().first()));
        // After a failed logon nothing has changed: no database, an unconnected node, the plain
        // title and no secret.
        QCOMPARE(m.databases().count(), 0);
        QCOMPARE(TMainForm::NodeKind(root(db)), 0);
        QCOMPARE(m.windowTitle(), QStringLiteral("Zelqor Orvistor for Oracle"));
        QVERIFY(!secrets_->contains(db));
        // The stored user keeps registerRaw's "SYS" rather than the typed "sys", because nothing
        // is saved on failure.
        QCOMPARE(readRaw(regInfoPath(db), "ConStr"), "SYS/@" + db);
        QVERIFY(!m.databaseActionsEnabled());
    }

    void unknownEmbeddedDatabaseIsAnError() {
        // Names a file that does not exist in the temporary folder.
        const QString db = QStringLiteral("embedded:") + dir_.filePath("missing.odb");
        registerRaw(db);
        TMainForm& m = openMain();
        // A normal-mode logon by an ordinary user to a missing file fails and creates no file.
        QVERIFY(!connectAs(db, QStringLiteral("scott"), QStringLiteral("tiger"), 0));
        QCOMPARE(dialogs_->errors().size(), 1);
        QVERIFY(!QFile::exists(dir_.filePath("missing.odb")));
        QCOMPARE(m.databases().count(), 0);
    }

    void administratorCreatesANewEmbeddedDatabase() {
        const QString file = dir_.filePath("fresh.odb");
        const QString db = QStringLiteral("embedded:") + file;
        // Unlike the previous test, the logon here is "system" with the fixture password, and the
        // file is created.
        registerRaw(db, QStringLiteral("system"));
        TMainForm& m = openMain();
        QVERIFY2(connectAs(db, QStringLiteral("system"), kPassword),
                 qPrintable(dialogs_->errors().join("\n")));
        QVERIFY(QFile::exists(file));
        // After connecting, the title gains "(user@database)".
        QCOMPARE(m.windowTitle(), "Zelqor Orvistor for Oracle(system@" + db + ")");
    }

    // ORA-28001 at connect: the change of the expired password is offered with the old one
    // filled in; a confirmation that differs is refused in red; then the logon goes on with the
    // new password, which is the one remembered. Cancelling shows the error and connects nothing.
    void expiredPasswordIsChangedAtConnect() {
        // The setup statements run when the database is created, leaving the user "exp" with an
        // already expired password.
        const QString db = newDatabase({"create user exp identified by Old_pw1 password expire",
                                        "grant create session to exp"});
        registerRaw(db, QStringLiteral("EXP"));
        openMain();
        // Shared with the hook through a shared_ptr, so the recorded values outlive the hook's
        // lambda and can be checked here.
        struct Seen {
            int runs = 0;
            QString oldPassword, refusal;
            QColor color;
            bool stayedOpen = false, masked = false;
        };
        auto seen = std::make_shared<Seen>();
        // Installs the password-change hook. With cancel set it clicks Cancel. Otherwise it first
        // submits a confirmation that does not match, records the message, its colour and whether
        // the dialog stayed open, then submits matching passwords.
        auto change = [seen](bool cancel) {
            TPasswordChangeF::setShowHook([seen, cancel](TPasswordChangeF& d) {
                ++seen->runs;
                if (cancel) return d.sbtCancel->click();
                seen->oldPassword = d.leOldPassword->text();
                seen->masked = d.leNewPassword->echoMode() == QLineEdit::Password &&
                               d.leConfirmPassword->echoMode() == QLineEdit::Password;
                d.leNewPassword->setText(QStringLiteral("New_pw1"));
                d.leConfirmPassword->setText(QStringLiteral("New_pw2"));
                d.sbtOkay->click();
                seen->refusal = d.lMessage->text();
                seen->color = d.lMessage->palette().color(QPalette::WindowText);
                seen->stayedOpen = d.isVisible();
                d.leConfirmPassword->setText(QStringLiteral("New_pw1"));
                d.sbtOkay->click();
            });
        };
        // In the cancelled run the connection fails and exactly one error starting with ORA-28001
        // is shown.
        change(true);
        QVERIFY(!connectAs(db, QStringLiteral("exp"), QStringLiteral("Old_pw1"), 0));
        QCOMPARE(seen->runs, 1);
        QCOMPARE(dialogs_->errors().size(), 1);
        QVERIFY(dialogs_->errors()[0].startsWith(QStringLiteral("ORA-28001")));

        change(false);
        QVERIFY(connectAs(db, QStringLiteral("exp"), QStringLiteral("Old_pw1"), 0));
        // The hook is static, so it is cleared to keep it from firing on later showings of the
        // dialog.
        TPasswordChangeF::setShowHook({});
        QCOMPARE(seen->runs, 2);
        QCOMPARE(seen->oldPassword, QStringLiteral("Old_pw1"));
        QVERIFY(seen->masked);
        QVERIFY(seen->stayedOpen);
        QVERIFY(!seen->refusal.isEmpty());
        QCOMPARE(seen->color, QColor(Qt::red));
        // the refusal of the change is the only ORA-28001 shown
        QCOMPARE(dialogs_->errors().filter(QStringLiteral("ORA-28001")).size(), 1);
        // The remembered password is the new one.
        QCOMPARE(ReadRegInfo(db)[riPassword], QStringLiteral("New_pw1"));
        // A separate session logs on with the new password, showing that the change reached the
        // database itself and not only the store.
        orv::access::Session again;
        again.setServer(db);
        again.setUserName(QStringLiteral("exp"));
        again.setPassword(QStringLiteral("New_pw1"));
        again.connect();
        QVERIFY(again.isConnected());
    }

    void connectingBuildsTheDatabaseNode() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        // The probe checks that the database actions are enabled once a connection is made.
        QAction probe(QStringLiteral("probe"));
        m.addDatabaseAction(&probe);
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        QVERIFY2(dialogs_->errors().isEmpty(), qPrintable(dialogs_->errors().join("\n")));
        // The note was up while connecting and goes as soon as the event loop runs again.
        auto notes = [] {
            int n = 0;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* note = qobject_cast<TfPleaseWait*>(w))
                    n += note->isVisible() && note->lNote->text() == "Please wait...";
            return n;
        };
        // Straight after connectAs the event loop has not run yet, so the note is still visible.
        // The QTRY below runs the loop until it is gone.
        QVERIFY(notes() >= 1);
        QTRY_COMPARE(notes(), 0);
        QCOMPARE(m.windowTitle(), "Zelqor Orvistor for Oracle(sys@" + db + ")");
        QTreeWidgetItem* node = root(db);
        QCOMPARE(TMainForm::NodeKind(node), NodeKind::ConnectedDatabase);
        QVERIFY(node->isExpanded());
        // The schemas, then the categories of a DBA connection.
        QCOMPARE(node->childCount(), 5);
        QTreeWidgetItem* schemas = node->child(0);
        QCOMPARE(schemas->text(0), QStringLiteral("Schemas (Users)"));
        QCOMPARE(TMainForm::NodeKind(schemas), NodeKind::SchemasFolder);
        QStringList users;
        for (int i = 0; i < schemas->childCount(); ++i) {
            QCOMPARE(TMainForm::NodeKind(schemas->child(i)), NodeKind::Schema);
            users << schemas->child(i)->text(0);
        }
        // A DBA connection lists SYS and SYSTEM among the schemas.
        QVERIFY2(users.contains("SYS") && users.contains("SYSTEM"), qPrintable(users.join(",")));
        QVERIFY(m.databaseActionsEnabled());
        QVERIFY(probe.isEnabled());
        QVERIFY(!m.aConnect->isEnabled());
        QVERIFY(m.aDisconnect->isEnabled());
        QCOMPARE(m.databases().count(), 1);
        TOrabase* base = m.databases().at(0);
        QVERIFY(base && base->isConnected());
        // The first connected database gets index 0 and becomes current.
        QCOMPARE(base->UnicalIndex(), 0);
        QCOMPARE(m.databases().CurrentDatabase(), 0);
        QCOMPARE(base->connectMode(), cmSysDBA);
        // What the user entered is stored, the password apart.
        QCOMPARE(readRaw(regInfoPath(db), "ConStr"), "sys/@" + db);
        QCOMPARE(readRaw(regInfoPath(db), "ConMode"), QStringLiteral("1"));
        QString secret;
        QCOMPARE(secretStore().read(db, secret), SecretStore::Status::Ok);
        QCOMPARE(secret, kPassword);
    }

    // A normal-mode connection (mode 0) lists only the connecting user, in uppercase, and stores
    // ConMode "0".
    void normalConnectionShowsOnlyItsUser() {
        const QString db =
            newDatabase({"create user app identified by App_pw1", "grant create session to app"});
        registerRaw(db);
        TMainForm& m = openMain();
        QVERIFY2(connectAs(db, QStringLiteral("app"), QStringLiteral("App_pw1"), 0),
                 qPrintable(dialogs_->errors().join("\n")));
        QTreeWidgetItem* schemas = root(db)->child(0);
        QCOMPARE(schemas->childCount(), 1);
        QCOMPARE(schemas->child(0)->text(0), QStringLiteral("APP"));
        QCOMPARE(readRaw(regInfoPath(db), "ConMode"), QStringLiteral("0"));
        QCOMPARE(m.databases().at(0)->connectMode(), cmNormal);
    }

    void sysOperIsStoredAsTwo() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        // Mode 2 is stored as "2" and gives cmSysOper.
        QVERIFY2(connectAs(db, QStringLiteral("sys"), kPassword, 2),
                 qPrintable(dialogs_->errors().join("\n")));
        QCOMPARE(readRaw(regInfoPath(db), "ConMode"), QStringLiteral("2"));
        QCOMPARE(m.databases().at(0)->connectMode(), cmSysOper);
    }

    void doubleClickConnects() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        QTreeWidgetItem* node = root(db);
        // typeLogon scripts the logon dialog with this user and password and returns the script,
        // so its runs can be counted.
        auto s = typeLogon(QStringLiteral("system"), kPassword);
        // The item's rectangle is only meaningful once the window is exposed and laid out.
        const QRect r = m.tvObjects->visualItemRect(node);
        // A real double click: the first click, then the double-click event.
        QTest::mouseClick(m.tvObjects->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(m.tvObjects->viewport(), Qt::LeftButton, {}, r.center());
        // The single click and the double click together show the logon dialog only once.
        QCOMPARE(s->runs, 1);
        QCOMPARE(TMainForm::NodeKind(node), NodeKind::ConnectedDatabase);
        // The connected database stays unfolded and the assistant shows it.
        QTRY_VERIFY(node->isExpanded());
        QVERIFY(m.lvFieldAssistant->topLevelItemCount() > 0);
    }

    void disconnectAndUnregisterTheSelectedDatabase() {
        // Three databases are connected in order, getting indexes 0, 1 and 2. The last one, C, is
        // current.
        const QString a = newDatabase();
        const QString b = newDatabase();
        const QString c = newDatabase();
        registerRaw(a);
        registerRaw(b);
        registerRaw(c);
        TMainForm& m = openMain();
        QVERIFY(connectAs(a, QStringLiteral("sys"), kPassword));
        QVERIFY(connectAs(b, QStringLiteral("sys"), kPassword));
        QVERIFY(connectAs(c, QStringLiteral("sys"), kPassword));
        QPointer<TOrabase> baseA = m.databases().at(0);
        QPointer<TOrabase> baseB = m.databases().at(1);
        QPointer<TOrabase> baseC = m.databases().at(2);
        QCOMPARE(m.databases().CurrentDatabase(), 2);
        // One object window for A and one for B.
        auto windowFor = [&m](TOrabase* base) {
            auto* w = new QWidget;
            w->setProperty(TMainForm::kWindowDatabaseProperty, QVariant::fromValue<QObject*>(base));
            QMdiSubWindow* sub = m.MDIArea->addSubWindow(w);
            sub->show();
            return QPointer<QMdiSubWindow>(sub);
        };
        QPointer<QMdiSubWindow> windowA = windowFor(baseA);
        QPointer<QMdiSubWindow> windowB = windowFor(baseB);

        // Disconnect A through a node below it, while C is current.
        m.tvObjects->setCurrentItem(root(a)->child(0));
        // C is made current again while A's node is selected, so Disconnect must act on the
        // selected node's database and not on the current one.
        m.databases().setCurrentDatabase(2);
        m.tvObjects->setCurrentItem(root(a));
        QVERIFY(m.aDisconnect->isEnabled());
        m.aDisconnect->trigger();
        // The database object is gone at once, while its window closes only after the event loop
        // runs, hence the QTRY.
        QVERIFY(baseA.isNull());
        QTRY_VERIFY(windowA.isNull());
        QVERIFY(windowB && windowB->isVisible());
        QCOMPARE(TMainForm::NodeKind(root(a)), 0);
        QCOMPARE(root(a)->childCount(), 0);
        QCOMPARE(m.databases().count(), 2);
        QVERIFY(baseB && baseB->isConnected() && baseC && baseC->isConnected());
        // The remaining databases are renumbered: B becomes 0 and C becomes 1.
        QCOMPARE(baseB->UnicalIndex(), 0);
        QCOMPARE(baseC->UnicalIndex(), 1);
        // With A's unconnected node selected, the title is plain and the database actions are off,
        // even though B and C are still connected.
        QCOMPARE(m.windowTitle(), QStringLiteral("Zelqor Orvistor for Oracle"));
        QVERIFY(!m.databaseActionsEnabled());
        QVERIFY(m.aConnect->isEnabled());
        QCOMPARE(TMainForm::NodeKind(root(b)), NodeKind::ConnectedDatabase);

        // Selecting B's schema makes it current again.
        m.tvObjects->setCurrentItem(root(b)->child(0)->child(0));
        // Selecting a schema under B makes B the current database.
        QCOMPARE(m.databases().current(), baseB.data());
        QVERIFY(m.databaseActionsEnabled());
        QCOMPARE(m.windowTitle(), "Zelqor Orvistor for Oracle(sys@" + b + ")");

        // Unregister B from a schema node while C is current: exactly B goes, with its key.
        m.databases().setCurrentDatabase(1);
        // With B's schema selected and C current, Unregister removes B, the one chosen by the
        // selection.
        m.aUnregisterDatabase->trigger();
        QVERIFY(baseB.isNull());
        QTRY_VERIFY(windowB.isNull());
        QVERIFY(!root(b));
        QVERIFY(!RegKey::exists(regInfoPath(b)));
        QVERIFY(!secrets_->contains(b));
        QVERIFY(baseC && baseC->isConnected());
        // C is renumbered to 0 and becomes current.
        QCOMPARE(baseC->UnicalIndex(), 0);
        QCOMPARE(m.databases().count(), 1);
        QCOMPARE(m.databases().current(), baseC.data());

        // Unregistering an unconnected database removes its node and key only.
        m.tvObjects->setCurrentItem(root(a));
        // An unconnected database loses its node and key, and the connected C is left alone.
        m.aUnregisterDatabase->trigger();
        QVERIFY(!root(a));
        QVERIFY(!RegKey::exists(regInfoPath(a)));
        QCOMPARE(m.databases().count(), 1);
        QCOMPARE(m.tvObjects->topLevelItemCount(), 1);
    }

    void closingAsksThenReleasesEverything() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        QPointer<TOrabase> base = m.databases().at(0);
        // The scripted confirmation answers No, so close returns false and the window and its
        // database stay.
        dialogs_->answerYesNo(false);
        QVERIFY(!m.close());
        QVERIFY(m.isVisible());
        QVERIFY(base);
        QCOMPARE(dialogs_->shown(ScriptedDialogs::Kind::YesNo).last().text,
                 QStringLiteral("Really close application?"));
        // Settings are not written when the close is refused; they are written only on an accepted
        // close.
        QVERIFY(!RegKey::exists({"Settings", "General"}));
        dialogs_->answerYesNo(true);
        QVERIFY(m.close());
        // An accepted close releases every database.
        QVERIFY(base.isNull());
        QCOMPARE(m.databases().count(), 0);
        // The settings are saved on the way out.
        QVERIFY(RegKey::exists({"Settings", "General"}));
    }

    void popupShowsTheEntriesOfTheNode() {
        const QString db = newDatabase();
        registerRaw(db);
        TMainForm& m = openMain();
        // Lists the object names of the popup entries that are visible and not separators.
        auto visible = [&m] {
            QStringList names;
            for (QAction* a : m.PopupMenu1->actions())
                if (a->isVisible() && !a->isSeparator()) names << a->objectName();
            return names;
        };
        m.tvObjects->setCurrentItem(nullptr);
        // SetVisibleMenuItems is called after each change of selection, because the menu is never
        // shown and the test reads its result directly.
        m.SetVisibleMenuItems();
        QCOMPARE(visible(), (QStringList{"RegisterDatabase1", "UnregisterDatabase1"}));
        m.tvObjects->setCurrentItem(root(db));
        m.SetVisibleMenuItems();
        QCOMPARE(visible(),
                 (QStringList{"ConnectTo2", "RegisterDatabase1", "UnregisterDatabase1"}));
        // The selection stays on the database node, which is now connected, so Disconnect and
        // Refresh replace Connect.
        QVERIFY(connectAs(db, QStringLiteral("sys"), kPassword));
        m.SetVisibleMenuItems();
        QCOMPARE(visible(), (QStringList{"DisconnectFrom2", "RegisterDatabase1",
                                         "UnregisterDatabase1", "aRefreshTree1"}));
    }
};

// Generates main, which creates the application and runs every slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
