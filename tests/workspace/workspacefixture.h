// What the main-window tests share: a settings store and a secret store of their own per test,
// the scripted dialogs service, embedded databases made in a temporary folder, registering them
// and connecting through the real connect dialog.
#pragma once

#include "common/testdatabase.h"
#include "core/settings/secretstore.h"
#include "core/settings/settingsstore.h"
#include "core/testing/scripteddialogs.h"
#include "workspace/connectform.h"
#include "workspace/mainform.h"
#include "workspace/nodekinds.h"
#include "workspace/reginfo.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>
#include <functional>
#include <memory>
#include <stdexcept>

namespace wsfixture {

inline const QString kPassword = QStringLiteral("Secret_1");

// What the user does in the next connect dialog: change it, then press Connect/Register or Cancel.
struct DialogScript {
    std::function<void(TConnectF&)> fill;
    bool confirm = true;
    // What the dialog showed when it came up, for checks.
    QString shownUser, shownPassword, shownBase, shownButton;
    int shownMode = -2, shownHome = -2;
    bool baseEnabled = false;
    int runs = 0;
};

inline void scriptDialog(const std::shared_ptr<DialogScript>& script) {
    TConnectF::setShowHook([script](TConnectF& dlg) {
        script->runs++;
        script->shownUser = dlg.leUserName->text();
        script->shownPassword = dlg.lePassword->text();
        script->shownBase = dlg.leBase->text();
        script->shownButton = dlg.sbtOkay->text();
        script->shownMode = dlg.connectIndex();
        script->shownHome = dlg.cbHome->currentIndex();
        script->baseEnabled = dlg.leBase->isEnabled();
        if (script->fill) script->fill(dlg);
        (script->confirm ? dlg.sbtOkay : dlg.sbtCancel)->click();
    });
}

// The next connect dialog gets this user, password and mode (0 normal, 1 SYSDBA, 2 SYSOPER).
inline std::shared_ptr<DialogScript> typeLogon(const QString& user, const QString& password,
                                               int mode = 1, bool confirm = true) {
    auto s = std::make_shared<DialogScript>();
    s->confirm = confirm;
    s->fill = [=](TConnectF& dlg) {
        dlg.leUserName->setText(user);
        dlg.lePassword->setText(password);
        dlg.setConnectIndex(mode);
    };
    scriptDialog(s);
    return s;
}

// A failed set-up step ends the running test, as a thrown database error does.
inline void requireDone(const QString& failure) {
    if (failure.isEmpty()) return;
    qWarning("%s", qPrintable(failure));
    throw std::runtime_error(failure.toStdString());
}

// Runs statements as SYS on an embedded database.
inline void runAsSys(const QString& db, const QStringList& statements) {
    requireDone(orv::test::runAsSys(db, kPassword, statements));
}

// Derive a test class from this (besides QObject) and call its init/cleanup from the slots.
class WorkspaceFixture {
protected:
    QTemporaryDir dir_;
    std::unique_ptr<ScriptedDialogs> dialogs_;
    orv::settings::MemorySecretStore* secrets_ = nullptr;
    std::unique_ptr<TMainForm> main_;
    int dbCounter_ = 0;

    bool fixtureInitCase() {
        QStandardPaths::setTestModeEnabled(true);
        return dir_.isValid();
    }

    // A settings file of the test's own, empty; fresh dialogs and secret stores.
    void fixtureInit() {
        const QString file =
            dir_.filePath(QStringLiteral("store-%1.ini").arg(QTest::currentTestFunction()));
        QFile::remove(file);
        orv::settings::setStoreFile(file);
        dialogs_ = std::make_unique<ScriptedDialogs>();
        secrets_ = new orv::settings::MemorySecretStore;
        orv::settings::setSecretStore(secrets_);
    }

    // Returns the number of questions the test left unanswered (to be compared with 0).
    int fixtureCleanup() {
        main_.reset();
        TConnectF::setShowHook({});
        orv::settings::setSecretStore(nullptr);
        delete secrets_;
        secrets_ = nullptr;
        const int unanswered = dialogs_ ? dialogs_->unanswered() : 0;
        dialogs_.reset();
        return unanswered;
    }

    void fixtureCleanupCase() { orv::settings::setStoreFile(QString()); }

    // A new embedded database in the temporary folder, SYS and SYSTEM holding kPassword, then
    // the statements run as SYS.
    QString newDatabase(const QStringList& statements = {}) {
        const QString name = QStringLiteral("embedded:") +
                             dir_.filePath(QStringLiteral("db%1.odb").arg(++dbCounter_));
        requireDone(orv::test::createDatabase(name, kPassword, statements));
        return name;
    }

    void run(const QString& db, const QStringList& statements) { runAsSys(db, statements); }

    // Registers the database as the register dialog would, as SYSDBA, without a password.
    void registerRaw(const QString& name, const QString& user = QStringLiteral("SYS")) {
        TConnectResult r;
        r.userName = user;
        r.database = name;
        r.connectMode = cmSysDBA;
        r.joinConnectString();
        SaveRegInfo(r);
    }

    TMainForm& openMain() {
        main_ = std::make_unique<TMainForm>();
        main_->show();
        return *main_;
    }

    TDatabaseNode* root(const QString& name) { return main_->RootNamed(name); }

    // Selects the database's root and connects it through the dialog; true when the dialog ran
    // once and the node is a connected database afterwards.
    bool connectAs(const QString& name, const QString& user, const QString& password,
                   int mode = 1) {
        QTreeWidgetItem* node = root(name);
        if (!node) return false;
        main_->tvObjects->setCurrentItem(node);
        auto s = typeLogon(user, password, mode);
        main_->aConnect->trigger();
        return s->runs == 1 && TMainForm::NodeKind(root(name)) == NodeKind::ConnectedDatabase;
    }
};

} // namespace wsfixture
