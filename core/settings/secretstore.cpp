#include "core/settings/secretstore.h"

namespace orv::settings {

namespace {

class NoSecretStore : public SecretStore {
public:
    Status read(const QString&, QString& secret) override {
        secret.clear();
        return Status::Unavailable;
    }
    Status write(const QString&, const QString&) override { return Status::Unavailable; }
    Status remove(const QString&) override { return Status::Unavailable; }
};

NoSecretStore& noStore() {
    static NoSecretStore store;
    return store;
}

SecretStore*& installed() {
    static SecretStore* store = nullptr;
    return store;
}

} // namespace

SecretStore& secretStore() {
    return installed() ? *installed() : noStore();
}

void setSecretStore(SecretStore* store) {
    installed() = store;
}

SecretStore::Status MemorySecretStore::read(const QString& key, QString& secret) {
    secret.clear();
    if (!available_) return Status::Unavailable;
    const auto it = secrets_.constFind(key);
    if (it == secrets_.constEnd()) return Status::NotFound;
    secret = *it;
    return Status::Ok;
}

SecretStore::Status MemorySecretStore::write(const QString& key, const QString& secret) {
    if (!available_) return Status::Unavailable;
    secrets_.insert(key, secret);
    return Status::Ok;
}

SecretStore::Status MemorySecretStore::remove(const QString& key) {
    if (!available_) return Status::Unavailable;
    return secrets_.remove(key) ? Status::Ok : Status::NotFound;
}

} // namespace orv::settings
