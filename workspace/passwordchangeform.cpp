/*
 * Connects a session and, when the connection fails with the error code kPasswordExpired on a
 * normal-mode connection, asks for a new password in a dialog and retries with it. The dialog
 * shows the old password read-only, and accepts only when the new password is non-empty and typed
 * the same way twice; newPassword reads it back. A static hook, set through setShowHook, is called
 * with each dialog once it is up.
 */
#include "workspace/passwordchangeform.h"

#include "orv/access/error.h"
#include "orv/access/session.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

std::function<void(TPasswordChangeF&)>& hookSlot() {
    static std::function<void(TPasswordChangeF&)> hook;
    return hook;
}

// Every password field masks its input and carries an object name for lookup.
QLineEdit* passwordEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEchoMode(QLineEdit::Password);
    return e;
}

constexpr int kPasswordExpired = 28001;

} // namespace

TPasswordChangeF::TPasswordChangeF(const QString& user, const QString& oldPassword,
                                   QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("TPasswordChangeF"));
    setWindowTitle(QStringLiteral("Change Password"));
    auto* intro = new QLabel(
        QStringLiteral("The password of %1 has expired. Enter a new password.").arg(user), this);
    intro->setObjectName(QStringLiteral("lIntro"));
    intro->setWordWrap(true);
    leOldPassword = passwordEdit(this, "leOldPassword");
    leOldPassword->setText(oldPassword);
    leOldPassword->setReadOnly(true);
    leNewPassword = passwordEdit(this, "leNewPassword");
    leConfirmPassword = passwordEdit(this, "leConfirmPassword");
    lMessage = new QLabel(this);
    lMessage->setObjectName(QStringLiteral("lMessage"));
    // Validation messages show in red under the fields.
    QPalette red = lMessage->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lMessage->setPalette(red);
    lMessage->setWordWrap(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Old Password"), leOldPassword);
    form->addRow(QStringLiteral("New Password"), leNewPassword);
    form->addRow(QStringLiteral("Confirm Password"), leConfirmPassword);

    sbtOkay = new QPushButton(QStringLiteral("OK"), this);
    sbtOkay->setObjectName(QStringLiteral("sbtOkay"));
    sbtOkay->setDefault(true);
    sbtCancel = new QPushButton(QStringLiteral("Cancel"), this);
    sbtCancel->setObjectName(QStringLiteral("sbtCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(sbtOkay);
    buttons->addWidget(sbtCancel);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(intro);
    outer->addLayout(form);
    outer->addWidget(lMessage);
    outer->addLayout(buttons);
    // The dialog sizes itself to its contents and cannot be resized; it grows when a message
    // wraps.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(sbtOkay, &QPushButton::clicked, this, &TPasswordChangeF::okayClick);
    connect(sbtCancel, &QPushButton::clicked, this, &QDialog::reject);
    leNewPassword->setFocus();
}

QString TPasswordChangeF::newPassword() const {
    return leNewPassword->text();
}

// The empty check comes first, so an empty new password with an empty confirmation reports the
// missing password, not a mismatch. On either failure the dialog stays open.
void TPasswordChangeF::okayClick() {
    if (leNewPassword->text().isEmpty()) {
        lMessage->setText(QStringLiteral("Enter the new password"));
    } else if (leNewPassword->text() != leConfirmPassword->text()) {
        lMessage->setText(QStringLiteral("The new password and its confirmation differ"));
    } else {
        lMessage->clear();
        accept();
    }
}

void TPasswordChangeF::setShowHook(std::function<void(TPasswordChangeF&)> hook) {
    hookSlot() = std::move(hook);
}

// Returns an empty string when the first connect succeeds, or the new password after a successful
// retry.
QString ConnectChangingExpiredPassword(orv::access::Session& session, QWidget* parent) {
    try {
        session.connect();
        return {};
    } catch (const orv::access::DatabaseError& e) {
        // Any other error, or an expired password on a connect mode other than normal, is rethrown
        // unchanged.
        if (e.code() != kPasswordExpired ||
            session.connectMode() != orv::access::ConnectMode::Normal)
            throw;
        auto* dlg = new TPasswordChangeF(session.userName(), session.password(), parent);
        // The guard detects whether the dialog was destroyed during exec; in that case the result
        // counts as rejected.
        QPointer<TPasswordChangeF> guard(dlg);
        if (const auto& hook = hookSlot())
            QTimer::singleShot(0, dlg, [dlg, hook] { hook(*dlg); });
        const bool accepted = dlg->exec() == QDialog::Accepted && guard;
        const QString changed = guard ? dlg->newPassword() : QString();
        // Deleting through the guard does nothing when the dialog is already gone.
        delete guard.data();
        // This is still inside the handler, so when the user cancels it rethrows the original
        // expiry error.
        if (!accepted) throw;
        // If the second connect fails, its error propagates to the caller as it is.
        session.setNewPassword(changed);
        session.connect();
        return changed;
    }
}
