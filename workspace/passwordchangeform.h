// Offered when a logon fails because the password has expired (ORA-28001): the old password is
// the one just typed; the new one is typed twice. The logon then goes on with the new password.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orv::access {
class Session;
}

class TPasswordChangeF : public QDialog {
    Q_OBJECT
public:
    TPasswordChangeF(const QString& user, const QString& oldPassword, QWidget* parent = nullptr);

    QLineEdit* leOldPassword;
    QLineEdit* leNewPassword;
    QLineEdit* leConfirmPassword;
    QLabel* lMessage; // why OK was refused, in red
    QPushButton* sbtOkay;
    QPushButton* sbtCancel;

    QString newPassword() const;
    // Accepts only a new password typed the same twice; otherwise says why in red.
    void okayClick();

    // Called with every dialog about to run modally; tests use it to type and close it.
    static void setShowHook(std::function<void(TPasswordChangeF&)> hook);
};

// Connects the session; on ORA-28001 for a normal logon, offers the change of the expired
// password and connects again with it. Returns the new password when it was changed, else an
// empty string. Throws the DatabaseError of a logon that still fails (the original ORA-28001
// when the user cancels the change).
QString ConnectChangingExpiredPassword(orv::access::Session& session, QWidget* parent);
