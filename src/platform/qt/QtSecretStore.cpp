#include "platform/qt/QtSecretStore.h"

#include <qt6keychain/keychain.h>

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

bool QtSecretStore::FellBack(int error, const QString& text) {
    // Without a Secret Service on the bus QtKeychain reports NoBackendAvailable or, from D-Bus,
    // OtherError naming the missing service.
    const bool missing =
        error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented ||
        (error == QKeychain::OtherError && text.contains(QStringLiteral("org.freedesktop")));
    if (!missing) return false;
    if (!fallback_) {
        log_.Warning("No keychain available (" + ToStd(text) +
                     "): passwords are kept for this run only");
        fallback_ = std::make_unique<MemorySecretStore>();
    }
    return true;
}

void QtSecretStore::Read(const std::string& key, Done done) {
    if (fallback_) return fallback_->Read(key, std::move(done));
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setAutoDelete(true);
    job->setKey(ToQt(key));
    Lifetime::Token alive = life_.Watch();
    QObject::connect(job, &QKeychain::Job::finished,
                     [this, alive, job, key, done = std::move(done)](QKeychain::Job*) {
                         if (!alive) return;
                         if (job->error() == QKeychain::NoError)
                             return done(SecretResult{ToStd(job->textData()), std::nullopt});
                         if (job->error() == QKeychain::EntryNotFound) return done(SecretResult{});
                         if (FellBack(job->error(), job->errorString()))
                             return fallback_->Read(key, done);
                         done(SecretResult{std::nullopt, ToStd(job->errorString())});
                     });
    job->start();
}

void QtSecretStore::Write(const std::string& key, const std::string& secret, Done done) {
    if (fallback_) return fallback_->Write(key, secret, std::move(done));
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setAutoDelete(true);
    job->setKey(ToQt(key));
    job->setTextData(ToQt(secret));
    Lifetime::Token alive = life_.Watch();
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
    if (fallback_) return fallback_->Remove(key, std::move(done));
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setAutoDelete(true);
    job->setKey(ToQt(key));
    Lifetime::Token alive = life_.Watch();
    QObject::connect(
        job, &QKeychain::Job::finished,
        [this, alive, job, key, done = std::move(done)](QKeychain::Job*) {
            if (!alive) return;
            if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
                return done(SecretResult{});
            if (FellBack(job->error(), job->errorString())) return fallback_->Remove(key, done);
            done(SecretResult{std::nullopt, ToStd(job->errorString())});
        });
    job->start();
}

}  // namespace tally
