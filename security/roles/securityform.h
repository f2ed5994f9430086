// The security window: the roles of a database (create, alter identification, drop, grant or
// revoke to users and roles, their grantees) or its profiles (limits applied, created, dropped).
#pragma once

#include "workspace/baseform.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TOutputLog;

// Shows one mode's page. The constructor sets the public list, editor and button pointers for both
// modes, and as child widgets they live as long as the form.
class TSecurityForm : public TBaseForm {
    Q_OBJECT
public:
    // Roles shows the role page and Profiles the profile page; the other page is built but hidden.
    enum class Mode { Roles, Profiles };
    TSecurityForm(TOrabase* database, Mode mode, QWidget* parent = nullptr);

    // RefreshRoles and RefreshProfiles reload the database caches and rebuild the left-hand lists;
    // the Show methods fill the right-hand tab for one name.
    void RefreshRoles();
    void ShowGrantees(const QString& role);
    void RefreshProfiles();
    void ShowProfile(const QString& profile);

    QTabWidget *pcRoles, *pcProfiles;
    QTreeWidget *lvRoles, *lvGrantee, *lvAvaRoles;
    QRadioButton *rbNotIdent, *rbIdentExternally, *rbIdentGlobally, *rbIdentPassword;
    QLineEdit *edRolePassword, *ledCrRoleName, *edCrRole;
    QRadioButton *rbNotIden, *rbIdenExt, *rbIdenGlo, *rbIdenPas;
    QPushButton *spbnAlterRole, *spbnDropRole, *spbnCreateRole;
    QToolButton *ToolButton1, *ToolButton2;
    QTreeWidget *lvProfiles, *vleResource, *vlePassword, *lveCrResource, *lveCrPassword;
    QPushButton *spbnProfRes, *spbnProfPas, *spbnDropProf, *spbnCreateProfile;
    QCheckBox* cbDropCascade;
    QLineEdit* ledCrProfileName;
    TOutputLog* reSecErrors;

private:
    // Fixed at construction; chooses which page gets a tab.
    Mode mode_;
    QWidget* buildRolesPage();
    QWidget* buildProfilesPage();
    void applyLimits(QTreeWidget* editor);
    void createProfile();
    void clearEditors();
};

QWidget* CreateSecurityWindow(TOrabase* database, bool profiles, const QString& caption);
