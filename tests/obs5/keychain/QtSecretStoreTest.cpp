// The keychain store against a real Secret Service (gnome-keyring on a private session bus),
// on a bus with no secret service at all, and (as on a fresh machine) without the client
// library QtKeychain reaches the service through; run through with-secret-service.sh, which
// the CTest entries do. Started any other way, the tests skip and say why.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>

#include "platform/Log.h"
#include "platform/qt/QtSecretStore.h"

namespace tally::test {
namespace {

class QtSecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* mode = std::getenv("TALLY_SECRET_SERVICE");
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") || !mode)
            GTEST_SKIP() << "needs a private session bus: run through "
                            "tests/obs5/keychain/with-secret-service.sh";
        withService = std::string(mode) == "with";
    }
    // Runs the Qt event loop until the operation's callback ran.
    SecretResult Wait(const std::function<void(ISecretStore::Done)>& start) {
        std::optional<SecretResult> result;
        start([&](const SecretResult& r) { result = r; });
        QElapsedTimer timer;
        timer.start();
        while (!result && timer.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(result) << "the keychain did not answer";
        return result.value_or(SecretResult{std::nullopt, "timed out"});
    }

    int argc = 1;
    char name[8] = "secrets";
    char* argv[1] = {name};
    QCoreApplication app{argc, argv};
    MemoryLogSink sink{false};
    Log log{sink};
    bool withService = false;
};

TEST_F(QtSecretStoreTest, KeepsAPasswordForTheNextRunOrForThisRunOnly) {
    const std::string key = "obs.password/127.0.0.1:4455";
    const std::string secret = "p\xC3\xA4ss \"word\"";
    {
        QtSecretStore store(log);
        // Known before the first operation, so the connect dialog's note is right at once.
        EXPECT_EQ(store.Remembers(), withService);
        auto first = Wait([&](auto done) { store.Read(key, done); });
        EXPECT_FALSE(first.secret);
        EXPECT_FALSE(first.error) << *first.error;
        auto written = Wait([&](auto done) { store.Write(key, secret, done); });
        EXPECT_FALSE(written.error) << *written.error;
        EXPECT_EQ(Wait([&](auto done) { store.Read(key, done); }).secret, secret);
        EXPECT_EQ(store.Remembers(), withService);
    }
    {
        // The next run: only the keychain still has it.
        QtSecretStore store(log);
        auto read = Wait([&](auto done) { store.Read(key, done); });
        EXPECT_EQ(read.secret, withService ? std::optional<std::string>(secret) : std::nullopt);
        auto removed = Wait([&](auto done) { store.Remove(key, done); });
        EXPECT_FALSE(removed.error) << *removed.error;
        EXPECT_FALSE(Wait([&](auto done) { store.Read(key, done); }).secret);
    }
    EXPECT_EQ(sink.Count(LogLevel::Warning, "No keychain available"), withService ? 0 : 2);
    EXPECT_EQ(sink.Count(LogLevel::Info, secret) + sink.Count(LogLevel::Warning, secret), 0);
}

TEST(MemorySecretStoreTest, KeepsSecretsForTheRun) {
    MemorySecretStore store;
    std::optional<std::string> read = "unset";
    auto keep = [&](const SecretResult& r) { read = r.secret; };
    store.Read("k", keep);
    EXPECT_FALSE(read);
    store.Write("k", "", [](const SecretResult&) {});
    store.Read("k", keep);
    EXPECT_EQ(read, "");  // an empty password is a password
    store.Remove("k", [](const SecretResult&) {});
    store.Read("k", keep);
    EXPECT_FALSE(read);
    EXPECT_FALSE(store.Remembers());
}

}  // namespace
}  // namespace tally::test
