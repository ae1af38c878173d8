/*
 * Works out keychain presence in one of two builds. With TALLY_KEYCHAIN_PROBE_DBUS defined it puts
 * blocking questions to the session bus, first for a KWallet name, then for the secret service,
 * and last it tries to load a client library. Without the macro it returns the default result,
 * Unknown.
 */
#include "platform/qt/KeychainProbe.h"

#ifdef TALLY_KEYCHAIN_PROBE_DBUS
#include <QDBusConnection>
#include <QDBusMessage>
#include <QLibrary>
#include <QStringList>
#endif

namespace tally {

#ifdef TALLY_KEYCHAIN_PROBE_DBUS

namespace {

constexpr int kTimeoutMs = 1000;

QDBusMessage AskBus(const QDBusConnection& bus, const QString& method, const QVariantList& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), method);
    call.setArguments(args);
    return bus.call(call, QDBus::Block, kTimeoutMs);
}

bool HasOwner(const QDBusConnection& bus, const QString& name) {
    QDBusMessage reply = AskBus(bus, QStringLiteral("NameHasOwner"), {name});
    // An error reply, which a timeout also produces, counts as no owner.
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().front().toBool();
}

// Libraries load once per process; QtKeychain opens the same ones by these names.
bool LoadsLibrary(const char* name) {
    QLibrary library(QString::fromLatin1(name), 0);
    return library.load();
}

}  // namespace

KeychainProbeResult ProbeKeychain() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return {KeychainPresence::Absent, "no session bus"};
    QDBusMessage listed = AskBus(bus, QStringLiteral("ListActivatableNames"), {});
    // Stays empty when the listing fails; names are then judged by ownership alone.
    QStringList activatable;
    if (listed.type() == QDBusMessage::ReplyMessage && !listed.arguments().isEmpty())
        activatable = listed.arguments().front().toStringList();
    auto answers = [&](const char* name) {
        QString n = QString::fromLatin1(name);
        return activatable.contains(n) || HasOwner(bus, n);
    };
    // A wallet settles it at once, since only the secret service path needs a client library.
    for (const char* wallet : {"org.kde.kwalletd5", "org.kde.kwalletd"})
        if (answers(wallet)) return {KeychainPresence::Present, {}};
    if (!answers("org.freedesktop.secrets"))
        return {KeychainPresence::Absent, "no secret service on the session bus"};
    // Either library is enough; the probe gives up only when both fail to load.
    if (!LoadsLibrary("secret-1") && !LoadsLibrary("gnome-keyring"))
        return {KeychainPresence::Absent,
                "a secret service is on the session bus but libsecret is not installed"};
    return {KeychainPresence::Present, {}};
}

#else

KeychainProbeResult ProbeKeychain() {
    return {};
}

#endif

}  // namespace tally
