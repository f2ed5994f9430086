#include "core/settings/keychainsecretstore.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace orv::settings {

namespace {

struct Outcome {
    bool done = false;
    QKeychain::Error error = QKeychain::NoError;
    QString text;
    QPointer<QEventLoop> loop;
};

SecretStore::Status statusOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
        return SecretStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Status::NotFound;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
    case QKeychain::CouldNotDeleteEntry:
        return SecretStore::Status::Failed;
    default:
        // No backend, or no way to reach one (no session bus gives OtherError).
        return SecretStore::Status::Unavailable;
    }
}

// Starts the job and waits for it, at most timeoutMs. The job deletes itself when it ends, even
// after we stopped waiting; the shared outcome outlives this call for that case.
SecretStore::Status runJob(QKeychain::Job* job, int timeoutMs, QString* text) {
    auto outcome = std::make_shared<Outcome>();
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never a plain-text file instead of the keychain
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job* j) {
        outcome->done = true;
        outcome->error = j->error();
        if (auto* r = qobject_cast<QKeychain::ReadPasswordJob*>(j)) outcome->text = r->textData();
        if (outcome->loop) outcome->loop->quit();
    });
    QEventLoop loop;
    outcome->loop = &loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!outcome->done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    outcome->loop = nullptr;
    if (!outcome->done) return SecretStore::Status::Unavailable; // hung service
    if (text) *text = outcome->text;
    return statusOf(outcome->error);
}

} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, int timeoutMs)
    : service_(std::move(service)), timeoutMs_(timeoutMs) {}

SecretStore::Status KeychainSecretStore::remember(Status st) {
    if (st == Status::Unavailable) gone_ = true;
    return gone_ ? Status::Unavailable : st;
}

SecretStore::Status KeychainSecretStore::read(const QString& key, QString& secret) {
    secret.clear();
    if (gone_) return Status::Unavailable;
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    QString text;
    const Status st = remember(runJob(job, timeoutMs_, &text));
    if (st == Status::Ok) secret = text;
    return st;
}

SecretStore::Status KeychainSecretStore::write(const QString& key, const QString& secret) {
    if (gone_) return Status::Unavailable;
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(secret);
    return remember(runJob(job, timeoutMs_, nullptr));
}

SecretStore::Status KeychainSecretStore::remove(const QString& key) {
    if (gone_) return Status::Unavailable;
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    return remember(runJob(job, timeoutMs_, nullptr));
}

} // namespace orv::settings
