/*
 * Runs the privileges window. Its system page grants and revokes server privileges for a chosen
 * user or role. Its object page grants and revokes one privilege on a chosen table, view,
 * function, procedure or package. Lists are filled from dictionary queries, and buttons turn the
 * selections into statements through the grant builders. Statements are sent with ExecStatement,
 * and refusals go in red to the log under the tabs. CreatePrivilegesWindow fills the lists after
 * construction, since the constructor only lays out and connects the widgets.
 */
#include "security/grants/privilegesform.h"

#include "core/outputlog.h"
#include "core/runner.h"
#include "core/textconv.h"
#include "orv/access/query.h"
#include "security/common/secwidgets.h"
#include "security/grants/grantstatements.h"
#include "workspace/nodekinds.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QTreeWidget* list(QWidget* parent, const char* name, const QString& header) {
    return SecList(parent, name, {header});
}

QToolButton* tool(QWidget* parent, const char* name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

QString selected(const QTreeWidget* l) {
    return SelectedText(l);
}

} // namespace

TPrivilegesForm::TPrivilegesForm(TOrabase* db, QWidget* parent)
    : TBaseForm(db, parent) {
    setObjectName(QStringLiteral("PrivilegesForm"));
    auto* v = new QVBoxLayout(this);
    lPrivHint = new QLabel(QStringLiteral("Grant/revoke system privileges"), this);
    lPrivHint->setObjectName(QStringLiteral("lPrivHint"));
    v->addWidget(lPrivHint);
    PrivPages = new QTabWidget(this);
    PrivPages->setObjectName(QStringLiteral("PrivPages"));
    v->addWidget(PrivPages, 1);
    reUserErrors = new TOutputLog(this);
    reUserErrors->setObjectName(QStringLiteral("reUserErrors"));
    reUserErrors->setMaximumHeight(70);
    v->addWidget(reUserErrors);
    buildSystemPage();
    buildObjectPage();
    // Any page but the first counts as the object page. Its box title names the connected user,
    // read on each change, and is empty without a database.
    connect(PrivPages, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == 0) {
            lPrivHint->setText(QStringLiteral("Grant/revoke system privileges"));
            return;
        }
        lPrivHint->setText(QStringLiteral(
            "Grant/revoke object privileges (You can change only own objects privileges)"));
        gbObjPrivs->setTitle(QStringLiteral("Object privileges (OWNER: ") +
                             (database() ? database()->userName() : QString()) + ')');
    });
}

void TPrivilegesForm::buildSystemPage() {
    tsSystemPrivs = new QWidget(this);
    tsSystemPrivs->setObjectName(QStringLiteral("tsSystemPrivs"));
    PrivPages->addTab(tsSystemPrivs, QStringLiteral("System Privileges"));
    auto* g = new QGridLayout(tsSystemPrivs);
    lvUserRoles = list(tsSystemPrivs, "lvUserRoles", QStringLiteral("USER/ROLES"));
    lvAllPrivs = list(tsSystemPrivs, "lvAllPrivs", QStringLiteral("AVAILABLE PRIVILEGES"));
    lvAvaPrivs = list(tsSystemPrivs, "lvAvaPrivs", QStringLiteral("USER/ROLE  PRIVILEGES"));
    cbWithAdmin = new QCheckBox(QStringLiteral("Grant with  Admin Option"), tsSystemPrivs);
    cbWithAdmin->setObjectName(QStringLiteral("cbWithAdmin"));
    ToolButton1 = tool(tsSystemPrivs, "ToolButton1", QStringLiteral(">"),
                       QStringLiteral("Grant System Privilege"));
    ToolButton2 = tool(tsSystemPrivs, "ToolButton2", QStringLiteral("<"),
                       QStringLiteral("Revoke System Privilege"));
    // Each list spans three rows. The two arrows sit stacked between the available and the held
    // list, and the admin checkbox sits below the middle list.
    g->addWidget(lvUserRoles, 0, 0, 3, 1);
    g->addWidget(lvAllPrivs, 0, 1, 3, 1);
    g->addWidget(ToolButton1, 0, 2);
    g->addWidget(ToolButton2, 1, 2);
    g->addWidget(lvAvaPrivs, 0, 3, 3, 1);
    g->addWidget(cbWithAdmin, 3, 1);
    // Choosing a user or role reloads its held privileges; a null item, as when the list is
    // cleared, is ignored.
    connect(lvUserRoles, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item) FillUserPrivs(item->text(0));
    });
    connect(ToolButton1, &QToolButton::clicked, this, [this] { grantSystem(true); });
    connect(ToolButton2, &QToolButton::clicked, this, [this] { grantSystem(false); });
}

void TPrivilegesForm::buildObjectPage() {
    tsObjectPrivs = new QWidget(this);
    tsObjectPrivs->setObjectName(QStringLiteral("tsObjectPrivs"));
    PrivPages->addTab(tsObjectPrivs, QStringLiteral("Object Privileges"));
    auto* outer = new QVBoxLayout(tsObjectPrivs);
    gbObjPrivs = new QGroupBox(QStringLiteral("Object Privileges"), tsObjectPrivs);
    gbObjPrivs->setObjectName(QStringLiteral("gbObjPrivs"));
    outer->addWidget(gbObjPrivs);
    auto* g = new QGridLayout(gbObjPrivs);
    tvAllObjects = new QTreeWidget(gbObjPrivs);
    tvAllObjects->setObjectName(QStringLiteral("tvAllObjects"));
    tvAllObjects->setHeaderLabels({QStringLiteral("On Object")});
    lvOprivs = list(gbObjPrivs, "lvOprivs", QStringLiteral("PRIVILEGE"));
    // The privilege rows are fixed rather than queried, so they match what GrantObjectSql accepts.
    for (const QString& p : ObjectPrivilegeNames())
        new QTreeWidgetItem(lvOprivs, {p});
    lvUser = list(gbObjPrivs, "lvUser", QStringLiteral("USER/ROLE"));
    cbGrant = new QCheckBox(QStringLiteral("Grant Option"), gbObjPrivs);
    cbGrant->setObjectName(QStringLiteral("cbGrant"));
    ToolButton7 = tool(gbObjPrivs, "ToolButton7", QStringLiteral("Grant"),
                       QStringLiteral("Grant Privilege"));
    ToolButton8 = tool(gbObjPrivs, "ToolButton8", QStringLiteral("Revoke"),
                       QStringLiteral("Revoke Privilege"));
    g->addWidget(tvAllObjects, 0, 0, 3, 1);
    g->addWidget(lvOprivs, 0, 1, 3, 1);
    g->addWidget(lvUser, 0, 2, 3, 1);
    g->addWidget(ToolButton7, 0, 3);
    g->addWidget(ToolButton8, 1, 3);
    g->addWidget(cbGrant, 3, 1);
    connect(ToolButton7, &QToolButton::clicked, this, [this] { GrantRevoke(true); });
    connect(ToolButton8, &QToolButton::clicked, this, [this] { GrantRevoke(false); });
}

void TPrivilegesForm::FillUserRoles(QTreeWidget* target) {
    // Fills either user list; the window calls it for both, so the same rows appear on each page.
    target->clear();
    auto q = OpenQuery(database()->Users(), UsersAndRolesSql());
    for (; q->isOpen() && !q->eof(); q->next()) {
        auto* item = new QTreeWidgetItem(target, {q->asString(0)});
        // Rows whose kind column is 1 get NodeKind::Roles as item data; all others get 50.
        item->setData(0, Qt::UserRole, q->asInteger(1) == 1 ? NodeKind::Roles : 50);
    }
}

void TPrivilegesForm::FillAllPrivs() {
    // The held list is cleared here too, so it stays empty until FillUserPrivs runs again, as
    // grantSystem does right after.
    lvAvaPrivs->clear();
    lvAllPrivs->clear();
    auto q = OpenQuery(database()->Users(), GrantableSystemPrivilegesSql());
    for (; q->isOpen() && !q->eof(); q->next())
        new QTreeWidgetItem(lvAllPrivs, {q->asString(0)});
}

void TPrivilegesForm::FillUserPrivs(const QString& grantee) {
    // With no user or role chosen, only the header returns to its plain text and nothing is
    // queried.
    if (!lvUserRoles->currentItem()) {
        lvAvaPrivs->setHeaderLabels({QStringLiteral("USER/ROLE PRIVILEGES")});
        return;
    }
    lvAvaPrivs->clear();
    try {
        orv::access::Query q(database());
        q.setSql(HeldSystemPrivilegesSql());
        // The grantee is bound as a parameter, so it is compared as a value and needs no quoting.
        q.setParam(QStringLiteral("GRANTEE"), grantee);
        q.open();
        for (; !q.eof(); q.next())
            new QTreeWidgetItem(lvAvaPrivs, {q.asString(0)});
    } catch (const orv::access::DatabaseError& e) {
        // A failed query keeps the rows already read and logs the message; the header below still
        // names the grantee.
        WriteLog(e.message(), reUserErrors, clRed);
    }
    lvAvaPrivs->setHeaderLabels({QStringLiteral("USER/ROLE PRIVILEGES (") + grantee + ')'});
}

void TPrivilegesForm::FillAllObjects() {
    tvAllObjects->clear();
    // Each root carries its NodeKind, and its position matches the second column of
    // GrantableObjectsSql.
    const QList<QPair<QString, int>> roots = {{QStringLiteral("Tables"), NodeKind::Table},
                                              {QStringLiteral("Views"), NodeKind::View},
                                              {QStringLiteral("Functions"), NodeKind::Function},
                                              {QStringLiteral("Procedures"), NodeKind::Procedure},
                                              {QStringLiteral("Packages"), NodeKind::Package}};
    QList<QTreeWidgetItem*> rootItems;
    for (const auto& [text, kind] : roots) {
        auto* r = new QTreeWidgetItem(tvAllObjects, {text});
        r->setData(0, Qt::UserRole, kind);
        rootItems << r;
    }
    auto q = OpenQuery(database()->Users(), GrantableObjectsSql());
    for (; q->isOpen() && !q->eof(); q->next()) {
        const int root = int(q->asInteger(1));
        // Rows whose position falls outside the roots are skipped.
        if (root < 0 || root >= rootItems.size()) continue;
        auto* item = new QTreeWidgetItem(rootItems[root], {q->asString(0)});
        // Objects take their root's kind, so a table row holds NodeKind::Table.
        item->setData(0, Qt::UserRole, roots[root].second);
    }
}

void TPrivilegesForm::grantSystem(bool grant) {
    const QString grantee = selected(lvUserRoles);
    // Granting takes the privilege from the available list and revoking takes it from the held
    // list, so ToolButton1 moves right and ToolButton2 moves left.
    const QString privilege = selected(grant ? lvAllPrivs : lvAvaPrivs);
    if (grantee.isEmpty() || privilege.isEmpty()) return;
    const QString sql = grant ? GrantSystemSql(privilege, grantee, cbWithAdmin->isChecked())
                              : RevokeSystemSql(privilege, grantee);
    // An empty statement means the builder refused the grantee or the privilege text, and nothing
    // is sent.
    if (sql.isEmpty())
        WriteLog(QStringLiteral("The grantee or privilege cannot be sent"), reUserErrors, clRed);
    else
        ExecStatement(database()->Users(), sql, reUserErrors);
    // After a revoke the available list is reloaded as well. Since that clears the held list,
    // FillUserPrivs refills it for the same grantee in every case.
    if (!grant) FillAllPrivs();
    FillUserPrivs(grantee);
}

void TPrivilegesForm::GrantRevoke(bool grant) {
    const QString privilege = selected(lvOprivs);
    const QString grantee = selected(lvUser);
    const QTreeWidgetItem* node = tvAllObjects->currentItem();
    // a root node names no object
    const QString object = node && node->parent() ? node->text(0) : QString();
    if (privilege.isEmpty() || grantee.isEmpty() || object.isEmpty()) {
        WriteLog(QStringLiteral("Not all conditions defined..."), reUserErrors, clRed);
        return;
    }
    // The node text goes through OwnerOf and NameOf. For owner SCOTT, name EMP, privilege SELECT
    // and grantee HR, the builder gives grant SELECT on "SCOTT"."EMP" to "HR".
    const QString owner = OwnerOf(object), name = NameOf(object);
    const QString sql = grant ? GrantObjectSql(privilege, owner, name, grantee, cbGrant->isChecked())
                              : RevokeObjectSql(privilege, owner, name, grantee);
    if (sql.isEmpty()) {
        WriteLog(QStringLiteral("The object or grantee cannot be sent"), reUserErrors, clRed);
        return;
    }
    // No list is refreshed after an object grant, since the page shows no held object privileges.
    ExecStatement(database()->Users(), sql, reUserErrors);
}

QWidget* CreatePrivilegesWindow(TOrabase* database, const QString& caption) {
    auto* w = new TPrivilegesForm(database);
    w->setWindowTitle(caption);
    // Qt deletes the window when it closes, so callers must not keep the pointer past that.
    w->setAttribute(Qt::WA_DeleteOnClose);
    // Every list is filled once, both user lists from the same query, and the window then opens on
    // the system page.
    w->FillAllObjects();
    w->FillUserRoles(w->lvUserRoles);
    w->FillUserRoles(w->lvUser);
    w->FillAllPrivs();
    w->PrivPages->setCurrentWidget(w->tsSystemPrivs);
    return w;
}
