/*
 * TOwnerCombo starts with the names in the database's cached Users() list. It fetches them again
 * through LoadUsers each time its popup is shown, keeping whatever text was typed.
 */
#include "objects/common/ownercombo.h"

#include "core/orabase.h"

TOwnerCombo::TOwnerCombo(TOrabase* database, QWidget* parent)
    : QComboBox(parent), database_(database) {
    setObjectName(QStringLiteral("cbOwner"));
    setEditable(true);
    // NoInsert keeps typed text out of the items, so the list stays the loaded user names and
    // isKnownUser compares against those alone.
    setInsertPolicy(QComboBox::NoInsert);
    if (database_) {
        QStringList users;
        for (const TOUser& u : database_->Users()->Users())
            users.append(u.UserName);
        addItems(users);
    }
}

void TOwnerCombo::reloadUsers() {
    if (!database_) return;
    const QString typed = currentText();
    QStringList users;
    database_->Users()->LoadUsers(&users);
    // Signals are blocked so that clearing and refilling the list do not send change signals for
    // what is only a reload.
    blockSignals(true);
    clear();
    addItems(users);
    setEditText(typed);
    blockSignals(false);
}

bool TOwnerCombo::isKnownUser(const QString& text) const {
    // The match is exact and case-sensitive, so "scott" does not match "SCOTT".
    return findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0;
}

void TOwnerCombo::showPopup() {
    reloadUsers();
    QComboBox::showPopup();
}
