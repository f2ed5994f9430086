/*
 * Builds the user window: a single Create User page, or three pages for one existing user with
 * schema facts and invalid objects, alter actions, and generated DDL. Init loads the tablespace,
 * profile and role caches and fills the lists. For an existing user it also reads the account
 * status into status_, which decides what the lock button does. Each button builds a statement
 * through the user-statement helpers and sends it through run, which logs a refusal when the
 * helper returned empty text. Some alter actions then call refresh, which reloads users and reruns
 * Init; in manage mode a tab change does the same.
 */
#include "security/users/userform.h"

#include "core/dialogs.h"
#include "core/outputlog.h"
#include "core/runner.h"
#include "orv/access/query.h"
#include "security/common/secnames.h"
#include "security/common/secwidgets.h"
#include "security/users/userstatements.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QTreeWidget* list(QWidget* parent, const char* name, const QString& header) {
    return SecList(parent, name, {header});
}

QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    return SecButton(parent, name, text);
}

// Creates a line edit with its object name; schema-page fields pass readOnly as true.
QLineEdit* edit(QWidget* parent, const char* name, bool readOnly = false) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
}

QComboBox* unitBox(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    // M is added first, so a new unit box starts with M selected.
    c->addItems({QStringLiteral("M"), QStringLiteral("K")});
    return c;
}

void fill(QTreeWidget* l, const QStringList& rows, const QString& select = QString()) {
    l->clear();
    for (const QString& r : rows) {
        auto* item = new QTreeWidgetItem(l, {r});
        // The row equal to select becomes current, which preselects the user's present tablespace
        // or profile; an empty select matches only an empty row.
        if (r == select) l->setCurrentItem(item);
    }
}

QString selected(const QTreeWidget* l) {
    return SelectedText(l);
}

// Quota edits take digits and one decimal point only.
void quotaEdit(QLineEdit* e) {
    // The validator needs the whole text to match, so '12', '12.', '.5' and an empty field are
    // accepted, while '1.2.3' or '5M' are not.
    e->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), e));
    // Stays disabled until linkQuota's checkbox turns it on.
    e->setEnabled(false);
}

// Ties a quota checkbox to its edit and unit box; both widgets start disabled.
void linkQuota(QCheckBox* box, QLineEdit* e, QComboBox* unit) {
    unit->setEnabled(false);
    QObject::connect(box, &QCheckBox::toggled, e, [e, unit](bool on) {
        e->setEnabled(on);
        unit->setEnabled(on);
        // Unchecking also empties the field, so an earlier number is not read later.
        if (!on) e->clear();
    });
}

// One value of a query with a :NAME bind, as text rows; a refusal goes to the error box.
QList<QStringList> rows(TOrabase* db, const QString& sql, const QString& bind,
                        const QString& value) {
    QList<QStringList> out;
    try {
        orv::access::Query q(db);
        q.setSql(sql);
        // The bind name comes without the colon, e.g. NAME for :NAME.
        q.setParam(bind, value);
        q.open();
        while (!q.eof()) {
            QStringList r;
            // Every column of the row becomes text, in select-list order.
            for (int i = 0; i < q.fieldCount(); ++i)
                r << q.asString(i);
            out << r;
            q.next();
        }
    } catch (const orv::access::DatabaseError& e) {
        // A DatabaseError shows a dialog and returns the rows gathered before it, possibly none.
        dialogs().showError(e.message());
    }
    return out;
}

} // namespace

TUserForm::TUserForm(TOrabase* database, Mode mode, const QString& userName, QWidget* parent)
    : TBaseForm(database, parent), mode_(mode), user_(userName) {
    setObjectName(QStringLiteral("UserForm"));
    auto* layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(Pages, 1);
    reUserErrors = new TOutputLog(this);
    reUserErrors->setObjectName(QStringLiteral("reUserErrors"));
    reUserErrors->setMaximumHeight(70);
    layout->addWidget(reUserErrors);
    buildSchemaPage();
    buildAlterPage();
    buildDdlPage();
    buildCreatePage();
    // In create mode only the create page gets a tab; the other pages are still built, so all
    // member pointers are set.
    if (mode_ == Mode::Create) {
        Pages->addTab(tsCreateUser, QStringLiteral("Create User"));
    } else {
        Pages->addTab(tsSchema, QStringLiteral("Schema Info"));
        Pages->addTab(tsUser, QStringLiteral("Alter User"));
        Pages->addTab(tsUserDDL, QStringLiteral("DDL"));
        // Any tab change reloads users and reruns Init, and opening the DDL tab also regenerates
        // the DDL.
        connect(Pages, &QTabWidget::currentChanged, this, [this](int) {
            refresh();
            if (Pages->currentWidget() == tsUserDDL) spbnGetUserDDLClick();
        });
    }
}

void TUserForm::buildSchemaPage() {
    tsSchema = new QWidget(this);
    tsSchema->setObjectName(QStringLiteral("tsSchema"));
    auto* form = new QFormLayout(tsSchema);
    ledUserName = edit(tsSchema, "ledUserName", true);
    ledDefTablespace = edit(tsSchema, "ledDefTablespace", true);
    ledTempTablespace = edit(tsSchema, "ledTempTablespace", true);
    ledCreateDate = edit(tsSchema, "ledCreateDate", true);
    ledStatus = edit(tsSchema, "ledStatus", true);
    form->addRow(QStringLiteral("User Name"), ledUserName);
    form->addRow(QStringLiteral("Default TableSpace"), ledDefTablespace);
    form->addRow(QStringLiteral("Temporary TableSpace"), ledTempTablespace);
    form->addRow(QStringLiteral("Was Created"), ledCreateDate);
    form->addRow(QStringLiteral("Account Status"), ledStatus);
    lvInvalidObjects = new QTreeWidget(tsSchema);
    lvInvalidObjects->setObjectName(QStringLiteral("lvInvalidObjects"));
    lvInvalidObjects->setRootIsDecorated(false);
    lvInvalidObjects->setHeaderLabels(
        {QStringLiteral("INVALID OBJECT NAME"), QStringLiteral("TYPE"), QStringLiteral("CREATED"),
         QStringLiteral("LAST CHANGE")});
    form->addRow(lvInvalidObjects);
    lInvalidCount = new QLabel(tsSchema);
    lInvalidCount->setObjectName(QStringLiteral("lInvalidCount"));
    form->addRow(lInvalidCount);
    spbnDropUser = button(tsSchema, "spbnDropUser", QStringLiteral("Drop User with Objects"));
    spbnRecompile = button(tsSchema, "spbnRecompile", QStringLiteral("Recompile Invalid Objects"));
    // Dropping and recompiling act on user_, the name given at construction.
    form->addRow(spbnDropUser, spbnRecompile);
    connect(spbnDropUser, &QPushButton::clicked, this, &TUserForm::spbnDropUserClick);
    connect(spbnRecompile, &QPushButton::clicked, this, &TUserForm::spbnRecompileClick);
}

void TUserForm::buildAlterPage() {
    tsUser = new QWidget(this);
    tsUser->setObjectName(QStringLiteral("tsUser"));
    auto* grid = new QGridLayout(tsUser);
    lbDefTabSpace = list(tsUser, "lbDefTabSpace", QStringLiteral("DEFAULT TABLESPACE"));
    lbTempTabSpace = list(tsUser, "lbTempTabSpace", QStringLiteral("TEMPORARY TABLESPACE"));
    lvAlUserProfile = list(tsUser, "lvAlUserProfile", QStringLiteral("PROFILE"));
    lvDefRole = list(tsUser, "lvDefRole", QStringLiteral("DEFAULT ROLE"));
    spbnChangeDef = button(tsUser, "spbnChangeDef", QStringLiteral("Change Default Tablespace"));
    spbnChangeTemp =
        button(tsUser, "spbnChangeTemp", QStringLiteral("Change Temporary Tablespace"));
    spbnChangeProfile = button(tsUser, "spbnChangeProfile", QStringLiteral("Change Profile"));
    spbnDefRole = button(tsUser, "spbnDefRole", QStringLiteral("Change Default Role"));
    grid->addWidget(lbDefTabSpace, 0, 0);
    grid->addWidget(lbTempTabSpace, 0, 1);
    grid->addWidget(lvAlUserProfile, 0, 2);
    grid->addWidget(lvDefRole, 0, 3);
    grid->addWidget(spbnChangeDef, 1, 0);
    grid->addWidget(spbnChangeTemp, 1, 1);
    grid->addWidget(spbnChangeProfile, 1, 2);
    grid->addWidget(spbnDefRole, 1, 3);
    cbQuota = new QCheckBox(QStringLiteral("Limit Tablespace Quota"), tsUser);
    cbQuota->setObjectName(QStringLiteral("cbQuota"));
    edQuota = edit(tsUser, "edQuota");
    quotaEdit(edQuota);
    cbKiloMega = unitBox(tsUser, "cbKiloMega");
    // The quota field and unit box follow the checkbox; while it is unchecked, Change Quota sends
    // UNLIMITED.
    linkQuota(cbQuota, edQuota, cbKiloMega);
    spbnQuota = button(tsUser, "spbnQuota", QStringLiteral("Change Quota"));
    grid->addWidget(cbQuota, 2, 0);
    grid->addWidget(edQuota, 2, 1);
    grid->addWidget(cbKiloMega, 2, 2);
    grid->addWidget(spbnQuota, 2, 3);
    spbnLock = button(tsUser, "spbnLock", QStringLiteral("Lock Account"));
    ledNewPassword = edit(tsUser, "ledNewPassword");
    ledNewPassword->setEchoMode(QLineEdit::Password);
    ledNewPassword->setPlaceholderText(QStringLiteral("New Password"));
    spbnChangePassword = button(tsUser, "spbnChangePassword", QStringLiteral("Change Password"));
    grid->addWidget(spbnLock, 3, 0);
    grid->addWidget(ledNewPassword, 3, 1, 1, 2);
    grid->addWidget(spbnChangePassword, 3, 3);
    connect(spbnLock, &QPushButton::clicked, this, &TUserForm::spbnLockClick);
    connect(spbnChangePassword, &QPushButton::clicked, this, &TUserForm::spbnChangePasswordClick);
    connect(spbnChangeDef, &QPushButton::clicked, this, &TUserForm::spbnChangeDefClick);
    connect(spbnChangeTemp, &QPushButton::clicked, this, &TUserForm::spbnChangeTempClick);
    connect(spbnChangeProfile, &QPushButton::clicked, this, &TUserForm::spbnChangeProfileClick);
    connect(spbnQuota, &QPushButton::clicked, this, &TUserForm::spbnQuotaClick);
    connect(spbnDefRole, &QPushButton::clicked, this, &TUserForm::spbnDefRoleClick);
}

void TUserForm::buildDdlPage() {
    tsUserDDL = new QWidget(this);
    tsUserDDL->setObjectName(QStringLiteral("tsUserDDL"));
    auto* v = new QVBoxLayout(tsUserDDL);
    UserDDL = new QPlainTextEdit(tsUserDDL);
    UserDDL->setObjectName(QStringLiteral("UserDDL"));
    spbnGetUserDDL = button(tsUserDDL, "spbnGetUserDDL", QStringLiteral("Get DDL"));
    v->addWidget(UserDDL, 1);
    v->addWidget(spbnGetUserDDL);
    connect(spbnGetUserDDL, &QPushButton::clicked, this, &TUserForm::spbnGetUserDDLClick);
}

void TUserForm::buildCreatePage() {
    tsCreateUser = new QWidget(this);
    tsCreateUser->setObjectName(QStringLiteral("tsCreateUser"));
    auto* grid = new QGridLayout(tsCreateUser);
    ledNewUsername = edit(tsCreateUser, "ledNewUsername");
    ledNewUsername->setPlaceholderText(QStringLiteral("User Name"));
    ledPassword = edit(tsCreateUser, "ledPassword");
    ledPassword->setEchoMode(QLineEdit::Password);
    ledPassword->setPlaceholderText(QStringLiteral("User Password"));
    grid->addWidget(ledNewUsername, 0, 0);
    grid->addWidget(ledPassword, 0, 1);
    cbPasswordExpired = new QCheckBox(QStringLiteral("Password Expired"), tsCreateUser);
    cbPasswordExpired->setObjectName(QStringLiteral("cbPasswordExpired"));
    grid->addWidget(cbPasswordExpired, 0, 2);
    lvCrDefTab = list(tsCreateUser, "lvCrDefTab", QStringLiteral("DEFAULT TABLESPACE"));
    lvCrTempTab = list(tsCreateUser, "lvCrTempTab", QStringLiteral("TEMPORARY TABLESPACE"));
    lvCrUserProfile = list(tsCreateUser, "lvCrUserProfile", QStringLiteral("PROFILE"));
    grid->addWidget(lvCrDefTab, 1, 0);
    grid->addWidget(lvCrTempTab, 1, 1);
    grid->addWidget(lvCrUserProfile, 1, 2);
    cbCrQuota = new QCheckBox(QStringLiteral("Limit Tablespace Quota"), tsCreateUser);
    cbCrQuota->setObjectName(QStringLiteral("cbCrQuota"));
    edCrQuota = edit(tsCreateUser, "edCrQuota");
    quotaEdit(edCrQuota);
    CrKiloMega = unitBox(tsCreateUser, "CrKiloMega");
    linkQuota(cbCrQuota, edCrQuota, CrKiloMega);
    grid->addWidget(cbCrQuota, 2, 0);
    grid->addWidget(edCrQuota, 2, 1);
    grid->addWidget(CrKiloMega, 2, 2);
    spbnCreateUser = button(tsCreateUser, "spbnCreateUser", QStringLiteral("Create User"));
    grid->addWidget(spbnCreateUser, 3, 2);
    connect(spbnCreateUser, &QPushButton::clicked, this, &TUserForm::spbnCreateUserClick);
}

void TUserForm::Init() {
    TOrabase* db = database();
    // Without a database nothing is filled.
    if (!db) return;
    db->Tablespaces()->LoadTablespaces();
    db->Profiles()->LoadProfiles();
    db->Roles()->LoadRoles();
    const QStringList permanent = TablespaceNames(db, 2), temporary = TablespaceNames(db, 1);
    // NONE and ALL lead the role list, so the default-role button can choose them besides a single
    // role.
    QStringList roles = {QStringLiteral("NONE"), QStringLiteral("ALL")};
    for (const TORole& r : db->Roles()->Roles())
        roles << r.RoleName;
    const QStringList profiles = db->Profiles()->ProfileNames();
    // Create mode needs only the three selection lists.
    if (mode_ == Mode::Create) {
        fill(lvCrDefTab, permanent);
        fill(lvCrTempTab, temporary);
        fill(lvCrUserProfile, profiles);
        return;
    }
    // The cached user is looked up by the name given at construction; its fields fill the
    // read-only schema page.
    const TOUser u = db->Users()->FindUser(user_);
    ledUserName->setText(u.UserName);
    ledDefTablespace->setText(u.DefaultTablespace);
    ledTempTablespace->setText(u.TemporaryTablespace);
    // Only the creation date is shown, in the locale's short format.
    ledCreateDate->setText(QLocale().toString(u.Created.date(), QLocale::ShortFormat));
    // The status is read with its own query, not taken from the cached user.
    const auto status = rows(db, QStringLiteral("select account_status from dba_users where "
                                                "username = :NAME"),
                             QStringLiteral("NAME"), user_);
    // With no row, status_ stays empty, which makes the button lock.
    status_ = status.isEmpty() ? QString() : status.first().value(0);
    ledStatus->setText(status_);
    // A status containing LOCKED, such as LOCKED or EXPIRED & LOCKED, offers Unlock; spbnLockClick
    // reads the same status_.
    spbnLock->setText(status_.contains(QLatin1String("LOCKED")) ? QStringLiteral("Unlock Account")
                                                                : QStringLiteral("Lock Account"));
    fill(lbDefTabSpace, permanent, u.DefaultTablespace);
    fill(lbTempTabSpace, temporary, u.TemporaryTablespace);
    fill(lvAlUserProfile, profiles, u.Profile);
    fill(lvDefRole, roles);
    fillInvalidObjects();
}

void TUserForm::fillInvalidObjects() {
    lvInvalidObjects->clear();
    // Items take each row's columns in order, matching the four headers set on the schema page.
    for (const QStringList& r :
         rows(database(), InvalidObjectsSql(), QStringLiteral("OWNER"), user_))
        new QTreeWidgetItem(lvInvalidObjects, r);
    // Worked case: three rows give the label '3 objects.'.
    lInvalidCount->setText(QString::number(lvInvalidObjects->topLevelItemCount()) +
                           QStringLiteral(" objects."));
}

// Returns false without sending when the helper gave empty text; otherwise returns ExecStatement's
// result, with its output in reUserErrors.
bool TUserForm::run(const QString& sql, const QString& refused) {
    if (sql.isEmpty()) {
        WriteLog(refused, reUserErrors, clRed);
        return false;
    }
    return ExecStatement(database()->Users(), sql, reUserErrors);
}

void TUserForm::refresh() {
    if (!database()) return;
    // Users are reloaded before Init so FindUser sees the statement's effect.
    database()->Users()->LoadUsers();
    Init();
}

namespace {
const QString kBadName = QStringLiteral("A name is empty or contains a double quote; nothing was sent");
}

// Only this button sends an ACCOUNT clause.
void TUserForm::spbnLockClick() {
    const bool locked = status_.contains(QLatin1String("LOCKED"));
    // The lock state is inverted from status_ as last read; refresh then rereads it and relabels
    // the button.
    run(AlterUserSql(user_, {.lock = !locked}), kBadName);
    refresh();
}

void TUserForm::spbnChangePasswordClick() {
    run(AlterUserSql(user_, {.password = ledNewPassword->text()}), PasswordRefusedText());
    // The field is cleared whether the change succeeded or not.
    ledNewPassword->clear();
}

void TUserForm::spbnChangeDefClick() {
    const QString ts = selected(lbDefTabSpace);
    if (ts.isEmpty()) return;
    // Changing a tablespace reloads the data, so the schema page shows the new value.
    run(AlterUserSql(user_, {.defaultTablespace = ts}), kBadName);
    refresh();
}

void TUserForm::spbnChangeTempClick() {
    const QString ts = selected(lbTempTabSpace);
    if (ts.isEmpty()) return;
    run(AlterUserSql(user_, {.temporaryTablespace = ts}), kBadName);
    refresh();
}

void TUserForm::spbnChangeProfileClick() {
    const QString p = selected(lvAlUserProfile);
    if (p.isEmpty()) return;
    run(AlterUserSql(user_, {.profile = p}), kBadName);
}

void TUserForm::spbnQuotaClick() {
    // The quota applies to the tablespace selected in the default tablespace list.
    const QString ts = selected(lbDefTabSpace);
    if (ts.isEmpty()) return;
    TUserChange c;
    c.quotaTablespace = ts;
    c.quota = cbQuota->isChecked() ? QuotaClauseValue(edQuota->text(), cbKiloMega->currentText())
                                   : QStringLiteral("UNLIMITED");
    // An empty value here means QuotaClauseValue refused the typed text.
    if (c.quota.isEmpty()) {
        WriteLog(QStringLiteral("The quota is not a number"), reUserErrors, clRed);
        return;
    }
    run(AlterUserSql(user_, c), kBadName);
}

void TUserForm::spbnDefRoleClick() {
    const QString role = selected(lvDefRole);
    if (role.isEmpty()) {
        WriteLog(QStringLiteral("Select necessary role "), reUserErrors, clRed);
        return;
    }
    // role may also be NONE or ALL from the head of the list.
    run(SetDefaultRoleSql(user_, role), kBadName);
}

// The window closes only when the user is gone.
void TUserForm::spbnDropUserClick() {
    if (!dialogs().askYesNo(QStringLiteral("Really drop user ") + user_ + '?',
                            QStringLiteral("Drop User")))
        return;
    // A refused or failed drop returns here, and the window stays open.
    if (!run(DropUserSql(user_), kBadName)) return;
    database()->Users()->LoadUsers();
    close();
}

// Works from the rows already listed; each row's column 0 is the name and column 1 the type passed
// to CompileObjectSql.
void TUserForm::spbnRecompileClick() {
    const int n = lvInvalidObjects->topLevelItemCount();
    for (int i = 0; i < n; ++i) {
        const QTreeWidgetItem* item = lvInvalidObjects->topLevelItem(i);
        // Worked case: a row PKG_A, PACKAGE BODY shows 'Compile package body PKG_A ...'.
        lInvalidCount->setText(QStringLiteral("Compile ") + item->text(1).toLower() + ' ' +
                               item->text(0) + QStringLiteral(" ..."));
        // repaint draws the label at once, since the loop keeps control until every row has been
        // tried.
        lInvalidCount->repaint();
        // A failing compile is logged, and the loop moves on to the next row.
        run(CompileObjectSql(user_, item->text(0), item->text(1)), kBadName);
    }
    // Rereads the list and its count after all attempts.
    fillInvalidObjects();
}

void TUserForm::spbnGetUserDDLClick() {
    UserDDL->clear();
    TOrabase* db = database();
    // All three DDL queries bind the user to :NAME.
    const QString name = QStringLiteral("NAME");
    const auto account = rows(db, UserDdlAccountSql(), name, user_);
    // With no account row, the DDL pane stays empty.
    if (account.isEmpty()) return;
    TUserDdlFacts f;
    // The account row's columns are read by position: name, default tablespace, temporary
    // tablespace, profile.
    f.name = account[0].value(0);
    f.defaultTablespace = account[0].value(1);
    f.temporaryTablespace = account[0].value(2);
    f.profile = account[0].value(3);
    // toLongLong gives 0 for text that is not a whole number.
    for (const QStringList& q : rows(db, UserDdlQuotasSql(), name, user_))
        f.quotas.append({q.value(0), q.value(1).toLongLong()});
    const auto unlimited = rows(db, UserDdlUnlimitedSql(), name, user_);
    // True only when a row came back and its first column is not '0'.
    f.unlimitedTablespace = !unlimited.isEmpty() && unlimited[0].value(0) != QLatin1String("0");
    // UserDdlLines turns the facts into lines, which are joined with newlines for the pane.
    UserDDL->setPlainText(UserDdlLines(f).join(QLatin1Char('\n')));
}

void TUserForm::spbnCreateUserClick() {
    TNewUser u;
    // The name is trimmed but keeps its case until after the existence check.
    u.name = ledNewUsername->text().trimmed();
    u.password = ledPassword->text();
    u.defaultTablespace = selected(lvCrDefTab);
    u.temporaryTablespace = selected(lvCrTempTab);
    u.profile = selected(lvCrUserProfile);
    // A checked box with an empty field sends no quota.
    if (cbCrQuota->isChecked() && !edCrQuota->text().isEmpty()) {
        // The unit box text, K or M, goes with the number to QuotaClauseValue.
        u.quota = QuotaClauseValue(edCrQuota->text(), CrKiloMega->currentText());
        if (u.quota.isEmpty()) {
            WriteLog(QStringLiteral("The quota is not a number"), reUserErrors, clRed);
            return;
        }
    }
    // The password is checked before the existence test, so a refused password is reported first.
    if (QuotedPassword(u.password).isEmpty()) {
        WriteLog(PasswordRefusedText(), reUserErrors, clRed);
        return;
    }
    // Existence is tested on the upper-cased name, the form the user is created under.
    if (database()->Users()->FindUser(u.name.toUpper()).Found) {
        WriteLog(QStringLiteral("User already exists"), reUserErrors, clRed);
        return;
    }
    // a name typed in lower case is the upper-case user, as unquoted names are
    u.name = u.name.toUpper();
    // The user cache is reloaded only when the create succeeded.
    if (run(CreateUserSql(u), kBadName)) database()->Users()->LoadUsers();
}

QWidget* CreateUserWindow(TOrabase* database, bool create, const QString& userName,
                          const QString& caption) {
    auto* w = new TUserForm(database, create ? TUserForm::Mode::Create : TUserForm::Mode::Manage,
                            userName);
    w->setWindowTitle(caption);
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Init runs before the window is returned, so its lists are filled when it first shows.
    w->Init();
    return w;
}
