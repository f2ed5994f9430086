// The owner box of the create windows: editable, its list the database's users, read again
// each time it drops down.
#pragma once

#include <QComboBox>

class TOrabase;

class TOwnerCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TOwnerCombo(TOrabase* database, QWidget* parent = nullptr);
    // Reloads the users (LoadUsers) and makes them the items, keeping the typed text.
    void reloadUsers();
    // Whether the text is exactly one of the user names of the last load.
    bool isKnownUser(const QString& text) const;
    void showPopup() override;

private:
    TOrabase* database_;
};
