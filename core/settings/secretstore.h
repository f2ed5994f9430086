// Where passwords go: never into the settings store. One process-wide instance, injectable; the
// program installs the keychain one, tests an in-memory one.
#pragma once

#include <QHash>
#include <QString>

namespace orv::settings {

class SecretStore {
public:
    enum class Status {
        Ok,
        NotFound,    // read or delete of a key that holds nothing
        Unavailable, // no keychain service, or it did not answer in time: nothing stored or read
        Failed       // the service refused (access denied, entry not deletable)
    };

    virtual ~SecretStore() = default;
    virtual Status read(const QString& key, QString& secret) = 0;
    virtual Status write(const QString& key, const QString& secret) = 0;
    virtual Status remove(const QString& key) = 0;
};

// The installed store. Until one is installed this is a store that keeps nothing and answers
// Unavailable. The caller keeps ownership of what it installs; nullptr goes back to that default.
SecretStore& secretStore();
void setSecretStore(SecretStore* store);

// Keeps secrets in memory for the life of the object; for tests.
class MemorySecretStore : public SecretStore {
public:
    Status read(const QString& key, QString& secret) override;
    Status write(const QString& key, const QString& secret) override;
    Status remove(const QString& key) override;

    // Simulates a machine without a keychain service.
    void setAvailable(bool on) { available_ = on; }
    bool contains(const QString& key) const { return secrets_.contains(key); }
    int size() const { return int(secrets_.size()); }

private:
    QHash<QString, QString> secrets_;
    bool available_ = true;
};

} // namespace orv::settings
