// Passwords in the system keychain through QtKeychain, waited for synchronously with a bound, so
// a missing or hung keychain service never freezes the caller for long.
#pragma once

#include "core/settings/secretstore.h"

namespace orv::settings {

class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Zelqor Orvistor"),
                                 int timeoutMs = 10000);
    Status read(const QString& key, QString& secret) override;
    Status write(const QString& key, const QString& secret) override;
    Status remove(const QString& key) override;

private:
    // Once the service is found missing or hung, later calls answer at once instead of waiting.
    Status remember(Status st);
    QString service_;
    int timeoutMs_;
    bool gone_ = false;
};

} // namespace orv::settings
