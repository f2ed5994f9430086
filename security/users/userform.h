// The user window: one user's schema facts and invalid objects (manage mode), the changes to
// the account, its CREATE script, or a new user (create mode). Statements come from
// userstatements.h and run through the statement runner into reUserErrors.
#pragma once

#include "workspace/baseform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TOutputLog;

class TUserForm : public TBaseForm {
    Q_OBJECT
public:
    enum class Mode { Manage, Create };
    TUserForm(TOrabase* database, Mode mode, const QString& userName, QWidget* parent = nullptr);

    // Fills the window from the database's caches and dictionary; called again on refresh.
    void Init();
    Mode mode() const { return mode_; }
    const QString& userName() const { return user_; }

    QTabWidget* Pages;
    QWidget *tsSchema, *tsUser, *tsUserDDL, *tsCreateUser;
    QLineEdit *ledUserName, *ledDefTablespace, *ledTempTablespace, *ledCreateDate, *ledStatus;
    QTreeWidget* lvInvalidObjects;
    QLabel* lInvalidCount;
    QPushButton *spbnDropUser, *spbnRecompile;
    // TODO(storage): the shared tablespace picker of objects/common replaces these lists
    QTreeWidget *lbDefTabSpace, *lbTempTabSpace, *lvAlUserProfile, *lvDefRole;
    QPushButton *spbnChangeDef, *spbnChangeTemp, *spbnChangeProfile, *spbnDefRole;
    QCheckBox* cbQuota;
    QLineEdit* edQuota;
    QComboBox* cbKiloMega;
    QPushButton *spbnQuota, *spbnLock, *spbnChangePassword;
    QLineEdit* ledNewPassword;
    QPlainTextEdit* UserDDL;
    QPushButton* spbnGetUserDDL;
    QLineEdit *ledNewUsername, *ledPassword;
    QTreeWidget *lvCrDefTab, *lvCrTempTab, *lvCrUserProfile;
    QCheckBox *cbCrQuota, *cbPasswordExpired;
    QLineEdit* edCrQuota;
    QComboBox* CrKiloMega;
    QPushButton* spbnCreateUser;
    TOutputLog* reUserErrors;

private:
    Mode mode_;
    QString user_;
    QString status_; // ACCOUNT_STATUS as read

    void buildSchemaPage();
    void buildAlterPage();
    void buildDdlPage();
    void buildCreatePage();
    void fillInvalidObjects();
    // Runs a built statement; an empty one (a value that cannot be sent) is refused in red.
    bool run(const QString& sql, const QString& refused);
    void refresh();

    void spbnLockClick();
    void spbnChangePasswordClick();
    void spbnChangeDefClick();
    void spbnChangeTempClick();
    void spbnChangeProfileClick();
    void spbnQuotaClick();
    void spbnDefRoleClick();
    void spbnDropUserClick();
    void spbnRecompileClick();
    void spbnGetUserDDLClick();
    void spbnCreateUserClick();
};

// The window of a user (manage) or a new user (create) on the database.
QWidget* CreateUserWindow(TOrabase* database, bool create, const QString& userName,
                          const QString& caption);
