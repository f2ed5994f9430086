// Passwords in the system keychain through QtKeychain, waited for synchronously with a bound, so
// a missing or hung keychain service never freezes the caller for long.
#pragma once

#include "core/settings/secretstore.h"

namespace orv::settings {

class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Zelqor Orvistor"),
                                 int timeoutMs = 15000);
    Status read(const QString& key, QString& secret) override;
    Status write(const QString& key, const QString& secret) override;
    Status remove(const QString& key) override;

private:
    QString service_;
    int timeoutMs_;
};

} // namespace orv::settings
