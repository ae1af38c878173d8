/*
 * Sends each request either to an in-memory store or to a new QtKeychain job, whose finished
 * signal passes the result to the caller's callback. The choice is made at every call, but once
 * the memory store exists all later calls use it. A job that fails because no keychain is there
 * creates that store and repeats its own request in it, so the callback gets the memory store's
 * answer instead of the keychain's error.
 */
#include "platform/qt/QtSecretStore.h"

#include <qt6keychain/keychain.h>

#include "platform/qt/KeychainProbe.h"

namespace tally {

namespace {

QString ToQt(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToStd(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace

QtSecretStore::QtSecretStore(Log& log, QString service) : log_(log), service_(std::move(service)) {}

QtSecretStore::~QtSecretStore() {
    life_.End();
}

// Const because Remembers() asks it too, hence the mutable members. The probe here runs once per
// store; a keychain that goes away later is noticed only when a job fails and FellBack() looks
// into it.
bool QtSecretStore::UseMemory() const {
    if (!probed_) {
        probed_ = true;
        if (auto probe = ProbeKeychain(); probe.presence == KeychainPresence::Absent)
            SwitchToMemory(probe.reason);
    }
    return fallback_ != nullptr;
}

void QtSecretStore::SwitchToMemory(const std::string& reason) const {
    // Several jobs can be under way at once, so a second one may fail after the switch; a new
    // store would then drop the secrets already written to the first.
    if (fallback_) return;
    log_.Warning("No keychain available (" + reason + "): passwords are kept for this run only");
    fallback_ = std::make_unique<MemorySecretStore>();
}

bool QtSecretStore::FellBack(int error, const QString& text) {
    switch (error) {
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
            SwitchToMemory(ToStd(text));
            return true;
        case QKeychain::OtherError:
            // The keychain may have gone (its daemon ended) or never been reachable; a keychain
            // that still answers has failed for its own reasons, which the caller hears.
            if (auto probe = ProbeKeychain(); probe.presence == KeychainPresence::Absent) {
                SwitchToMemory(probe.reason + "; " + ToStd(text));
                return true;
            }
            return false;
        default:
            return false;
    }
}

void QtSecretStore::Read(const std::string& key, Done done) {
    if (UseMemory()) return fallback_->Read(key, std::move(done));
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setAutoDelete(true);
    job->setKey(ToQt(key));
    Lifetime::Token alive = life_.Watch();
    QObject::connect(job, &QKeychain::Job::finished,
                     [this, alive, job, key, done = std::move(done)](QKeychain::Job*) {
                         // This test has to come before any use of `this`, and when it fails the
                         // callback is dropped without a call.
                         if (!alive) return;
                         if (job->error() == QKeychain::NoError)
                             return done(SecretResult{ToStd(job->textData()), std::nullopt});
                         // A key with no entry is not a failure: value and error both stay empty,
                         // which differs from a stored empty secret, where the value is set.
                         if (job->error() == QKeychain::EntryNotFound) return done(SecretResult{});
                         // FellBack() returns true only once fallback_ is set, so the retry can
                         // use it directly.
                         if (FellBack(job->error(), job->errorString()))
                             return fallback_->Read(key, done);
                         done(SecretResult{std::nullopt, ToStd(job->errorString())});
                     });
    job->start();
}

void QtSecretStore::Write(const std::string& key, const std::string& secret, Done done) {
    if (UseMemory()) return fallback_->Write(key, secret, std::move(done));
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setAutoDelete(true);
    job->setKey(ToQt(key));
    job->setTextData(ToQt(secret));
    Lifetime::Token alive = life_.Watch();
    // The secret is captured along with the key so that the write can be repeated in memory.
    QObject::connect(job, &QKeychain::Job::finished,
                     [this, alive, job, key, secret, done = std::move(done)](QKeychain::Job*) {
                         if (!alive) return;
                         if (job->error() == QKeychain::NoError) return done(SecretResult{});
                         if (FellBack(job->error(), job->errorString()))
                             return fallback_->Write(key, secret, done);
                         done(SecretResult{std::nullopt, ToStd(job->errorString())});
                     });
    job->start();
}

void QtSecretStore::Remove(const std::string& key, Done done) {
    if (UseMemory()) return fallback_->Remove(key, std::move(done));
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setAutoDelete(true);
    job->setKey(ToQt(key));
    Lifetime::Token alive = life_.Watch();
    QObject::connect(
        job, &QKeychain::Job::finished,
        [this, alive, job, key, done = std::move(done)](QKeychain::Job*) {
            if (!alive) return;
            // Removing an entry that does not exist counts as success, since the key is absent
            // afterwards either way.
            if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
                return done(SecretResult{});
            if (FellBack(job->error(), job->errorString())) return fallback_->Remove(key, done);
            done(SecretResult{std::nullopt, ToStd(job->errorString())});
        });
    job->start();
}

}  // namespace tally
