/*
 * Builds the security window in one of two modes. A roles page turns the chosen role,
 * identification radios and grant arrows into role statements; a profiles page turns the typed
 * limits of its key-value editors into profile statements. Statement texts come from the role,
 * grant and profile helpers; an empty text means a helper refused the input, and nothing is sent.
 * Statements run through ExecStatement on the database's Users() object, with output and errors in
 * the reSecErrors log. The lists stay empty until a Refresh method runs; choosing a role or
 * profile then reloads the Modify/Drop tab.
 */
#include "security/roles/securityform.h"

#include "core/dialogs.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "orv/access/query.h"
#include "security/common/secnames.h"
#include "security/common/secwidgets.h"
#include "security/grants/grantstatements.h"
#include "security/profiles/profilestatements.h"
#include "security/roles/rolestatements.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Sets the Qt object name and returns the same widget, so construction and naming fit one
// expression.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// Thin wrappers over SecList and SelectedText keep the calls short in this file.
QTreeWidget* list(QWidget* parent, const char* name, const QStringList& headers) {
    return SecList(parent, name, headers);
}

QString selected(const QTreeWidget* l) {
    return SelectedText(l);
}

// A key-value editor: the keys fixed, the values editable, empty at first.
QTreeWidget* limitEditor(QWidget* parent, const char* name, const QString& title,
                         const QStringList& keys) {
    auto* e = list(parent, name, {title, QStringLiteral("VALUE")});
    for (const QString& k : keys) {
        auto* item = new QTreeWidgetItem(e, {k, QString()});
        // ItemIsEditable is added to the default flags; column 0 holds the resource key that
        // limitsOf sends and ShowProfile looks up by exact match.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    return e;
}

// Checks in a fixed order; with auto-exclusive radios only one is on, and NotIdentified is the
// fallback when none of the other three is checked.
TRoleIdentification identification(QRadioButton* ext, QRadioButton* glo, QRadioButton* pw) {
    if (ext->isChecked()) return TRoleIdentification::Externally;
    if (glo->isChecked()) return TRoleIdentification::Globally;
    if (pw->isChecked()) return TRoleIdentification::Password;
    return TRoleIdentification::NotIdentified;
}

// Reads every row, filled or blank: via NormalisedLimit a blank value becomes UNLIMITED, or NULL
// for PASSWORD_VERIFY_FUNCTION, so applying an editor also resets the limits left empty.
QList<QPair<QString, QString>> limitsOf(const QTreeWidget* e) {
    QList<QPair<QString, QString>> out;
    for (int i = 0; i < e->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = e->topLevelItem(i);
        out.append({item->text(0), NormalisedLimit(item->text(0), item->text(1))});
    }
    return out;
}

} // namespace

TSecurityForm::TSecurityForm(TOrabase* database, Mode mode, QWidget* parent)
    : TBaseForm(database, parent), mode_(mode) {
    setObjectName(QStringLiteral("SecurityForm"));
    auto* v = new QVBoxLayout(this);
    auto* pages = named(new QTabWidget(this), "Pages");
    v->addWidget(pages, 1);
    reSecErrors = named(new TOutputLog(this), "reSecErrors");
    // The log is capped at 70 pixels so the pages keep most of the height.
    reSecErrors->setMaximumHeight(70);
    v->addWidget(reSecErrors);
    // Both pages are built in every mode, so all member widgets exist even when only one page is
    // shown.
    QWidget* roles = buildRolesPage();
    QWidget* profiles = buildProfilesPage();
    if (mode_ == Mode::Roles)
        pages->addTab(roles, QStringLiteral("Roles"));
    else
        pages->addTab(profiles, QStringLiteral("Profiles"));
    // The other page is built (its controls exist) but not shown: hidden, it would sit over
    // the tab bar.
    (mode_ == Mode::Roles ? profiles : roles)->hide();
}

QWidget* TSecurityForm::buildRolesPage() {
    auto* page = named(new QWidget(this), "tsRoles");
    auto* h = new QHBoxLayout(page);
    lvRoles = list(page, "lvRoles", {QStringLiteral("ROLES")});
    h->addWidget(lvRoles);
    pcRoles = named(new QTabWidget(page), "pcRoles");
    h->addWidget(pcRoles, 1);

    auto* info = named(new QWidget(pcRoles), "tsRolesInfo");
    auto* g = new QGridLayout(info);
    // The four radios share the parent info and so form one auto-exclusive group, separate from
    // the four on the create tab.
    rbNotIdent = named(new QRadioButton(QStringLiteral("Not identified"), info), "rbNotIdent");
    rbIdentExternally =
        named(new QRadioButton(QStringLiteral("Identified externally"), info), "rbIdentExternally");
    rbIdentGlobally =
        named(new QRadioButton(QStringLiteral("Identified globally"), info), "rbIdentGlobally");
    rbIdentPassword = named(new QRadioButton(QStringLiteral("Identified by"), info), "rbIdentPassword");
    rbNotIdent->setChecked(true);
    edRolePassword = named(new QLineEdit(info), "edRolePassword");
    edRolePassword->setEchoMode(QLineEdit::Password);
    edRolePassword->setEnabled(false);
    // The password field is enabled exactly while Identified by is checked.
    connect(rbIdentPassword, &QRadioButton::toggled, edRolePassword, &QWidget::setEnabled);
    spbnAlterRole = named(new QPushButton(QStringLiteral("Alter role"), info), "spbnAlterRole");
    spbnDropRole = named(new QPushButton(QStringLiteral("Drop role"), info), "spbnDropRole");
    lvGrantee = list(info, "lvGrantee",
                     {QStringLiteral("GRANTEE"), QStringLiteral("ADMIN OPTION"),
                      QStringLiteral("IS DEFAULT")});
    lvAvaRoles = list(info, "lvAvaRoles", {QStringLiteral("AVAILABLE USERS AND ROLES")});
    ToolButton1 = named(new QToolButton(info), "ToolButton1");
    ToolButton1->setText(QStringLiteral("<"));
    ToolButton1->setToolTip(QStringLiteral("Grant the role"));
    ToolButton2 = named(new QToolButton(info), "ToolButton2");
    ToolButton2->setText(QStringLiteral(">"));
    ToolButton2->setToolTip(QStringLiteral("Revoke the role"));
    g->addWidget(rbNotIdent, 0, 0);
    g->addWidget(rbIdentExternally, 1, 0);
    g->addWidget(rbIdentGlobally, 2, 0);
    g->addWidget(rbIdentPassword, 3, 0);
    g->addWidget(edRolePassword, 3, 1);
    g->addWidget(spbnAlterRole, 4, 0);
    g->addWidget(spbnDropRole, 4, 1);
    g->addWidget(lvGrantee, 5, 0);
    // Both arrows share the cell between the two lists, one aligned to the top and one to the
    // bottom.
    g->addWidget(ToolButton1, 5, 1, Qt::AlignTop);
    g->addWidget(ToolButton2, 5, 1, Qt::AlignBottom);
    g->addWidget(lvAvaRoles, 5, 2);
    pcRoles->addTab(info, QStringLiteral("Modify/Drop Role"));

    auto* create = named(new QWidget(pcRoles), "tsCreateRole");
    auto* c = new QGridLayout(create);
    ledCrRoleName = named(new QLineEdit(create), "ledCrRoleName");
    ledCrRoleName->setPlaceholderText(QStringLiteral("New role name"));
    // The create tab has its own radios and password field, wired the same way as the Modify/Drop
    // tab.
    rbNotIden = named(new QRadioButton(QStringLiteral("Not identified"), create), "rbNotIden");
    rbIdenExt = named(new QRadioButton(QStringLiteral("Identified externally"), create), "rbIdenExt");
    rbIdenGlo = named(new QRadioButton(QStringLiteral("Identified globally"), create), "rbIdenGlo");
    rbIdenPas = named(new QRadioButton(QStringLiteral("Identified by"), create), "rbIdenPas");
    rbNotIden->setChecked(true);
    edCrRole = named(new QLineEdit(create), "edCrRole");
    edCrRole->setEchoMode(QLineEdit::Password);
    edCrRole->setEnabled(false);
    connect(rbIdenPas, &QRadioButton::toggled, edCrRole, &QWidget::setEnabled);
    spbnCreateRole = named(new QPushButton(QStringLiteral("Create role"), create), "spbnCreateRole");
    c->addWidget(ledCrRoleName, 0, 0, 1, 2);
    c->addWidget(rbNotIden, 1, 0);
    c->addWidget(rbIdenExt, 2, 0);
    c->addWidget(rbIdenGlo, 3, 0);
    c->addWidget(rbIdenPas, 4, 0);
    c->addWidget(edCrRole, 4, 1);
    c->addWidget(spbnCreateRole, 5, 1);
    pcRoles->addTab(create, QStringLiteral("Create Role"));

    // Returns the selected role name, or an empty string after logging a prompt; callers stop on
    // empty.
    const auto needRole = [this]() {
        const QString r = selected(lvRoles);
        if (r.isEmpty()) WriteLog(QStringLiteral("Select necessary role "), reSecErrors, clRed);
        return r;
    };
    // An empty statement means a statement helper refused the name or password; otherwise
    // ExecStatement's result is passed back.
    const auto run = [this](const QString& sql) {
        if (sql.isEmpty()) {
            WriteLog(QStringLiteral("A name or password is empty or contains a double quote; "
                                    "nothing was sent"),
                     reSecErrors, clRed);
            return false;
        }
        return ExecStatement(database()->Users(), sql, reSecErrors);
    };
    // Selecting a role switches to the Modify/Drop tab and reloads its grantees; a null current
    // item is ignored.
    connect(lvRoles, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item) return;
        pcRoles->setCurrentIndex(0);
        ShowGrantees(item->text(0));
    });
    connect(spbnAlterRole, &QPushButton::clicked, this, [=, this] {
        const QString r = needRole();
        if (r.isEmpty()) return;
        // Alter reads the radios and password field of the Modify/Drop tab; an Identified-by
        // choice with an empty field becomes NOT IDENTIFIED.
        run(CreateAlterRoleSql(r, identification(rbIdentExternally, rbIdentGlobally, rbIdentPassword),
                               edRolePassword->text(), false));
    });
    connect(spbnDropRole, &QPushButton::clicked, this, [=, this] {
        const QString r = needRole();
        if (r.isEmpty()) return;
        if (!dialogs().askYesNo(QStringLiteral("Really drop role ") + r + '?',
                                QStringLiteral("Drop Role")))
            return;
        run(DropRoleSql(r));
        // The role list is reloaded whether or not the drop succeeded.
        RefreshRoles();
    });
    connect(spbnCreateRole, &QPushButton::clicked, this, [=, this] {
        // The typed name is trimmed and upper-cased before quoting, so ' app_role ' creates the
        // role APP_ROLE.
        run(CreateAlterRoleSql(ledCrRoleName->text().trimmed().toUpper(),
                               identification(rbIdenExt, rbIdenGlo, rbIdenPas), edCrRole->text(),
                               true));
        RefreshRoles();
    });
    const auto grantRole = [=, this](bool grant) {
        const QString r = needRole();
        if (r.isEmpty()) return;
        // Granting takes the grantee from the available list on the right, revoking from the
        // current grantees on the left.
        const QString grantee = selected(grant ? lvAvaRoles : lvGrantee);
        if (grantee.isEmpty()) return;
        run(GrantRoleSql(r, grantee, grant));
        lvRoles->setFocus();
        // The grantee list is reloaded after either outcome, so it shows what the server now
        // holds.
        ShowGrantees(r);
    };
    // Grant and revoke share grantRole and differ only in the flag.
    connect(ToolButton1, &QToolButton::clicked, this, [=] { grantRole(true); });
    connect(ToolButton2, &QToolButton::clicked, this, [=] { grantRole(false); });
    return page;
}

QWidget* TSecurityForm::buildProfilesPage() {
    auto* page = named(new QWidget(this), "tsProfiles");
    auto* h = new QHBoxLayout(page);
    lvProfiles = list(page, "lvProfiles", {QStringLiteral("PROFILES")});
    h->addWidget(lvProfiles);
    pcProfiles = named(new QTabWidget(page), "pcProfiles");
    h->addWidget(pcProfiles, 1);

    auto* modify = named(new QWidget(pcProfiles), "tsModifyProfile");
    auto* g = new QGridLayout(modify);
    vleResource = limitEditor(modify, "vleResource", QStringLiteral("RESOURCE PARAMETER"),
                              ProfileResourceKeys());
    vlePassword = limitEditor(modify, "vlePassword", QStringLiteral("PASSWORD PARAMETER"),
                              ProfilePasswordKeys());
    spbnProfRes = named(new QPushButton(QStringLiteral("Apply resource limits"), modify), "spbnProfRes");
    spbnProfPas = named(new QPushButton(QStringLiteral("Apply password limits"), modify), "spbnProfPas");
    spbnDropProf = named(new QPushButton(QStringLiteral("Drop profile"), modify), "spbnDropProf");
    cbDropCascade = named(new QCheckBox(QStringLiteral("Drop cascade"), modify), "cbDropCascade");
    g->addWidget(vleResource, 0, 0);
    g->addWidget(vlePassword, 0, 1);
    g->addWidget(spbnProfRes, 1, 0);
    g->addWidget(spbnProfPas, 1, 1);
    g->addWidget(spbnDropProf, 2, 0);
    g->addWidget(cbDropCascade, 2, 1);
    pcProfiles->addTab(modify, QStringLiteral("Modify/Drop Profile"));

    auto* create = named(new QWidget(pcProfiles), "tsCreateProfile");
    auto* c = new QGridLayout(create);
    ledCrProfileName = named(new QLineEdit(create), "ledCrProfileName");
    ledCrProfileName->setPlaceholderText(QStringLiteral("New profile name"));
    lveCrResource = limitEditor(create, "lveCrResource", QStringLiteral("RESOURCE PARAMETER"),
                                ProfileResourceKeys());
    lveCrPassword = limitEditor(create, "lveCrPassword", QStringLiteral("PASSWORD PARAMETER"),
                                ProfilePasswordKeys());
    spbnCreateProfile =
        named(new QPushButton(QStringLiteral("Create profile"), create), "spbnCreateProfile");
    c->addWidget(ledCrProfileName, 0, 0);
    c->addWidget(lveCrResource, 1, 0);
    c->addWidget(lveCrPassword, 1, 1);
    c->addWidget(spbnCreateProfile, 2, 1);
    pcProfiles->addTab(create, QStringLiteral("Create Profile"));

    // As for roles: choosing a profile opens the Modify/Drop tab and loads its limits into the two
    // editors.
    connect(lvProfiles, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item) return;
        pcProfiles->setCurrentIndex(0);
        ShowProfile(item->text(0));
    });
    // Each apply button sends one ALTER PROFILE per row, from its own editor only.
    connect(spbnProfRes, &QPushButton::clicked, this, [this] { applyLimits(vleResource); });
    connect(spbnProfPas, &QPushButton::clicked, this, [this] { applyLimits(vlePassword); });
    connect(spbnCreateProfile, &QPushButton::clicked, this, &TSecurityForm::createProfile);
    connect(spbnDropProf, &QPushButton::clicked, this, [this] {
        const QString p = selected(lvProfiles);
        if (p.isEmpty()) {
            WriteLog(QStringLiteral("Select necessary profile "), reSecErrors, clRed);
            return;
        }
        if (!dialogs().askYesNo(QStringLiteral("Really drop profile ") + p + '?',
                                QStringLiteral("Drop Profile")))
            return;
        ExecStatement(database()->Users(), DropProfileSql(p, cbDropCascade->isChecked()),
                      reSecErrors);
        // After the drop the profile list is reloaded and all editors are blanked, whatever the
        // outcome.
        RefreshProfiles();
        clearEditors();
    });
    return page;
}

void TSecurityForm::RefreshRoles() {
    lvRoles->clear();
    // Roles are reloaded into the database's cache first, then the list is rebuilt from that
    // cache.
    database()->Roles()->LoadRoles();
    for (const TORole& r : database()->Roles()->Roles())
        new QTreeWidgetItem(lvRoles, {r.RoleName});
    lvAvaRoles->clear();
    // The available list holds every name UsersAndRolesSql returns; the loop stops at once if the
    // query did not open.
    auto q = OpenQuery(database()->Users(), UsersAndRolesSql());
    for (; q->isOpen() && !q->eof(); q->next())
        new QTreeWidgetItem(lvAvaRoles, {q->asString(0)});
}

void TSecurityForm::ShowGrantees(const QString& role) {
    lvGrantee->clear();
    try {
        // The role is bound to :ROLE; a DatabaseError is written to the log and leaves the list
        // with the rows read so far.
        orv::access::Query q(database());
        q.setSql(RoleGranteesSql());
        q.setParam(QStringLiteral("ROLE"), role);
        q.open();
        for (; !q.eof(); q.next())
            new QTreeWidgetItem(lvGrantee, {q.asString(0), q.asString(1), q.asString(2)});
    } catch (const orv::access::DatabaseError& e) {
        WriteLog(e.message(), reSecErrors, clRed);
    }
}

void TSecurityForm::RefreshProfiles() {
    lvProfiles->clear();
    // Profiles are reloaded into the cache before the list is rebuilt from ProfileNames.
    database()->Profiles()->LoadProfiles();
    for (const QString& p : database()->Profiles()->ProfileNames())
        new QTreeWidgetItem(lvProfiles, {p});
}

// The limits exactly as DBA_PROFILES gives them (10M, .0417): shown and sent back unchanged.
void TSecurityForm::ShowProfile(const QString& profile) {
    try {
        orv::access::Query q(database());
        q.setSql(QStringLiteral("select resource_name, limit from dba_profiles where profile = "
                                ":PROFILE"));
        q.setParam(QStringLiteral("PROFILE"), profile);
        q.open();
        // Each row's resource name is looked up by exact match in column 0 of both editors; names
        // found in neither are skipped.
        for (; !q.eof(); q.next())
            for (QTreeWidget* e : {vleResource, vlePassword})
                for (auto* item : e->findItems(q.asString(0), Qt::MatchExactly))
                    item->setText(1, q.asString(1));
    } catch (const orv::access::DatabaseError& e) {
        WriteLog(e.message(), reSecErrors, clRed);
    }
}

// One statement per line; the first refusal stays in the log rather than being overwritten by
// the later successes.
void TSecurityForm::applyLimits(QTreeWidget* editor) {
    // The profile altered is the one selected in the list, not a typed name.
    const QString p = selected(lvProfiles);
    if (p.isEmpty()) {
        WriteLog(QStringLiteral("Select necessary profile "), reSecErrors, clRed);
        return;
    }
    QString firstError;
    for (const auto& [resource, value] : limitsOf(editor)) {
        const QString sql = AlterProfileLimitSql(p, resource, value);
        if (sql.isEmpty()) {
            // Worked case: CONNECT_TIME typed as 'abc' normalises to ABC, fails the limit pattern
            // and records 'CONNECT_TIME: invalid limit ABC', while later rows are still sent.
            if (firstError.isEmpty()) firstError = resource + QStringLiteral(": invalid limit ") + value;
            continue;
        }
        // On a failed statement, the log's text at that moment is kept as the first error.
        if (!ExecStatement(database()->Users(), sql, reSecErrors) && firstError.isEmpty())
            firstError = reSecErrors->text();
    }
    if (!firstError.isEmpty()) WriteLog(firstError, reSecErrors, clRed);
    lvProfiles->setFocus();
    // The editors are reloaded from DBA_PROFILES, so rows that were refused show the stored value
    // again.
    ShowProfile(p);
}

void TSecurityForm::createProfile() {
    const QString name = ledCrProfileName->text().trimmed().toUpper();
    if (name.isEmpty()) {
        WriteLog(QStringLiteral("Not specified new profile name "), reSecErrors, clRed);
        return;
    }
    // Both editors are sent as one list; a single unsendable value empties the whole statement.
    const QString sql = CreateProfileSql(name, limitsOf(lveCrResource) + limitsOf(lveCrPassword));
    if (sql.isEmpty()) {
        WriteLog(QStringLiteral("A name or limit cannot be sent"), reSecErrors, clRed);
        return;
    }
    const bool ok = ExecStatement(database()->Users(), sql, reSecErrors);
    // Editors are blanked even when the statement fails, but the profile list is reloaded only on
    // success.
    clearEditors();
    if (ok) RefreshProfiles();
}

void TSecurityForm::clearEditors() {
    // Column 1, the value, of every row in all four editors is set empty; the keys stay.
    for (QTreeWidget* e : {vleResource, vlePassword, lveCrResource, lveCrPassword})
        for (int i = 0; i < e->topLevelItemCount(); ++i)
            e->topLevelItem(i)->setText(1, QString());
    ledCrProfileName->clear();
}

QWidget* CreateSecurityWindow(TOrabase* database, bool profiles, const QString& caption) {
    // Only the chosen mode's list is filled; WA_DeleteOnClose frees the window when it closes.
    auto* w = new TSecurityForm(database, profiles ? TSecurityForm::Mode::Profiles
                                                   : TSecurityForm::Mode::Roles);
    w->setWindowTitle(caption);
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (profiles)
        w->RefreshProfiles();
    else
        w->RefreshRoles();
    return w;
}
