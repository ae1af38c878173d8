#include "app/App.h"

#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/InstallPaths.h"
#include "app/Registry.h"
#include "platform/FileAnalyticsService.h"
#include "platform/FilePreferences.h"
#include "platform/Pinger.h"
#include "platform/qt/QtFonts.h"
#include "platform/qt/QtImageDecoder.h"
#include "platform/qt/QtSecretStore.h"
#include "screens/TargetFPS.h"

namespace tally {

namespace {

// An unset variable and one set to an empty string both give an empty path, so callers need only
// one test.
std::filesystem::path EnvPath(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

}  // namespace

std::filesystem::path App::DefaultAssetDir() {
    return FindAssetDir();
}

std::filesystem::path App::DefaultPrefsDir() {
    auto env = EnvPath("TALLY_PREFS_DIR");
    if (!env.empty()) return env;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return dir.isEmpty() ? std::filesystem::path(".") : std::filesystem::path(dir.toStdString());
}

std::filesystem::path App::DefaultDataDir() {
    // A preference folder given for a demo or a test keeps the app's data beside it.
    auto env = EnvPath("TALLY_PREFS_DIR");
    if (!env.empty()) return env;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return dir.isEmpty() ? std::filesystem::path(".") : std::filesystem::path(dir.toStdString());
}

// The returned struct holds a raw pointer into networkInterfaces_, so this App must outlive its
// users, and a second call would free the object the first result points to.
NetworkServices App::MakeNetworkServices(bool systemNetwork) {
    const char* loopbackOnly = std::getenv("TALLY_LOOPBACK_ONLY");
    bool real = systemNetwork && !(loopbackOnly && std::string_view(loopbackOnly) == "1");
    if (real) {
        networkInterfaces_ = std::make_unique<SystemNetworkInterfaces>();
    } else {
        NetworkInterface lo{"lo", true, true, {}};
        NetworkInterface stand{"loopback-lan", true, false, {IpAddress::Parse("127.0.0.1")}};
        networkInterfaces_ =
            std::make_unique<FixedNetworkInterfaces>(std::vector<NetworkInterface>{lo, stand});
    }
    return NetworkServices{networkInterfaces_.get(),
                           [real] { return std::make_unique<IcmpPinger>(!real); }};
}

App::App(AppOptions options)
    : log_(options.logSink ? *options.logSink : stderrSink_),
      clock_(options.clock ? options.clock : &steadyClock_),
      prefsFile_((options.prefsDir.empty() ? DefaultPrefsDir() : options.prefsDir) /
                 "preferences.json"),
      preferences_(std::make_unique<FilePreferences>(prefsFile_, log_)),
      secrets_(options.useKeychain
                   ? std::unique_ptr<ISecretStore>(std::make_unique<QtSecretStore>(log_))
                   : std::make_unique<MemorySecretStore>()),
      display_(options.width, options.height),
      urls_(log_),
      platform_{log_,  *clock_,  *preferences_, keyboard_,     display_,
                urls_, culture_, random_,       secrets_.get()},
      assets_(options.assetDir.empty() ? DefaultAssetDir() : options.assetDir, log_),
      painter_(log_) {
    platform_.launchLink = options.launchLink;
    QtFonts::Load(log_);
    auto dataDir = options.prefsDir.empty() ? DefaultDataDir() : options.prefsDir;
    analytics_ = std::make_unique<FileAnalyticsService>(dataDir / "analytics.jsonl", log_);
    RegisterAllComponents(registry_, analytics_.get(), MakeNetworkServices(options.systemNetwork));
    imageDecoder_ = std::make_unique<QtImageDecoder>(dispatcher_);
    platform_.images = imageDecoder_.get();
    screen_ = std::make_unique<Screen>(EngineContext{platform_, dispatcher_, assets_, registry_});
    ui_ = std::make_unique<UiSystem>(*screen_, keyboard_);
    loop_ = std::make_unique<FrameLoop>(*screen_, dispatcher_, *preferences_);
    loop_->AddStage(*ui_);
    painter_.SetKeepOpen(true);  // on the frame, which only Resize() replaces
    ui_->SetPainter(&painter_);
    Resize(options.width, options.height, options.scale);
}

App::~App() {
    loop_.reset();
    ui_.reset();
    screen_.reset();  // components' last hooks may still write preferences
    preferences_->Save();
}

bool App::LoadScreen(std::string_view asset) {
    TargetFPS::OnBeforeSceneLoadRuntimeMethod(display_);
    return screen_->Load(asset);
}

void App::RunFrame() {
    loop_->RunFrame();
}

void App::Resize(int width, int height, double scale) {
    width = std::max(1, width);
    height = std::max(1, height);
    // Written as a negated range so that NaN, which fails every comparison, also falls back to 1.
    if (!(scale > 0 && scale <= 8)) scale = 1;
    QSize pixels(static_cast<int>(std::lround(width * scale)),
                 static_cast<int>(std::lround(height * scale)));
    // The ratio is compared too, since 390x844 at scale 2 and 780x1688 at scale 1 need the same
    // pixels but not the same layout.
    if (frame_.size() != pixels || frame_.devicePixelRatio() != scale) {
        painter_.SetTarget(nullptr);  // the painter kept open lets go of the old image first
        frame_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        frame_.setDevicePixelRatio(scale);
        frame_.fill(Qt::black);
        painter_.SetTarget(&frame_);
        ui_->RequestPaint();
    }
    // Done even when the image is kept: at scale 0.1, widths 101 and 102 both round to 10 pixels,
    // yet the layout size differs.
    display_.SetSize(width, height);
    ui_->SetScreenSize({static_cast<float>(width), static_cast<float>(height)});
}

bool App::SaveFrame(const std::filesystem::path& png) const {
    if (!png.parent_path().empty()) {
        std::error_code ec;
        // A failure here is not reported by itself; it shows as false from the save below.
        std::filesystem::create_directories(png.parent_path(), ec);
    }
    return frame_.save(QString::fromStdString(png.string()), "PNG");
}

}  // namespace tally
