// "Manage Privileges": system privileges granted to and revoked from users and roles (with
// ADMIN OPTION), and object privileges on the objects of the tree (with GRANT OPTION).
#pragma once

#include "workspace/baseform.h"

class QCheckBox;
class QLabel;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QGroupBox;
class TOutputLog;

class TPrivilegesForm : public TBaseForm {
    Q_OBJECT
public:
    explicit TPrivilegesForm(TOrabase* database, QWidget* parent = nullptr);

    void FillAllObjects();
    void FillUserRoles(QTreeWidget* list);
    void FillAllPrivs();
    void FillUserPrivs(const QString& grantee);
    // Grants (true) or revokes the selected object privilege.
    void GrantRevoke(bool grant);

    QTabWidget* PrivPages;
    QWidget *tsSystemPrivs, *tsObjectPrivs;
    QLabel* lPrivHint;
    QTreeWidget *lvUserRoles, *lvAllPrivs, *lvAvaPrivs;
    QCheckBox* cbWithAdmin;
    QToolButton *ToolButton1, *ToolButton2;
    QGroupBox* gbObjPrivs;
    QTreeWidget *tvAllObjects, *lvOprivs, *lvUser;
    QCheckBox* cbGrant;
    QToolButton *ToolButton7, *ToolButton8;
    TOutputLog* reUserErrors;

private:
    void buildSystemPage();
    void buildObjectPage();
    void grantSystem(bool grant);
};

QWidget* CreatePrivilegesWindow(TOrabase* database, const QString& caption);
