#pragma once
// The process-wide state a test starts from, as in a freshly started game: a data folder of
// its own, the repository's assets, in-memory preferences, a recording native host, the
// language "en_US", and the service and ad layers as at start. The fixtures of the service,
// ad, menu and level-with-service tests hold one.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>
#include "ads/AdvertLayer.h"
#include "ads/AdvertManager.h"
#include "ads/networks/Sandbox.h"
#include "ads/networks/SandboxScreen.h"
#include "engine/core/MainThread.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "service/ConfigComplaints.h"
#include "service/NativeHost.h"
#include "service/VESSAConsent.h"
#include "service/VESSALocalization.h"
#include "service/VESSAManager.h"
#include "service/VessaSettings.h"

namespace testsupport {

class FreshProcess {
public:
    /// Sets the state up; the data folder is /tmp/<prefix>-XXXXXX. Call from SetUp through
    /// ASSERT_NO_FATAL_FAILURE.
    void start(const std::string& prefix) {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dataDir = pattern;
        eng::Paths::setDataDir(dataDir);
        eng::Paths::setAssetsDir(TIMBERLINE_SOURCE_DIR "/assets");
        eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
        auto recording = std::make_unique<Vessa::RecordingHost>();
        host = recording.get();
        Vessa::NativeHost::setHost(std::move(recording));
        eng::Device::setLanguage("en_US");
        resetLayers();
    }

    /// Points the assets folder at the repository's with the settings of a publisher who gave
    /// every address (tests/support/publisher-settings.json): the shipped settings.json leaves
    /// the about panel's addresses empty. The other files are links to the repository's.
    void usePublisherSettings() const {
        namespace fs = std::filesystem;
        const fs::path shipped = TIMBERLINE_SOURCE_DIR "/assets", dir = fs::path(dataDir) / "publisher-assets";
        fs::create_directories(dir / "StreamingAssets");
        for (const auto& e : fs::directory_iterator(shipped))
            if (e.path().filename() != "StreamingAssets") fs::create_symlink(e.path(), dir / e.path().filename());
        for (const auto& e : fs::directory_iterator(shipped / "StreamingAssets"))
            if (e.path().filename() != "settings.json")
                fs::create_symlink(e.path(), dir / "StreamingAssets" / e.path().filename());
        fs::copy_file(TIMBERLINE_SOURCE_DIR "/tests/support/publisher-settings.json",
                      dir / "StreamingAssets" / "settings.json");
        eng::Paths::setAssetsDir(dir.string());
        Vessa::VessaSettings::reset();
    }

    /// Puts the layers, host, opener, clipboard, language and preferences back and removes
    /// the data folder.
    void end() {
        resetLayers();
        Vessa::NativeHost::setHost(nullptr);
        host = nullptr;
        eng::Shell::setOpener(nullptr);
        eng::Shell::setClipboardHandler(nullptr);
        eng::Device::setLanguage(std::nullopt);
        eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    /// The service and ad layers' process-wide state, the sandbox networks and the
    /// main-thread queue as at start.
    static void resetLayers() {
        Vessa::advertisement::sandbox::Sandbox::reset();
        Vessa::advertisement::sandbox::SandboxScreen::reset();
        Vessa::advertisement::AdvertManager::reset();
        Vessa::VESSAManager::reset();
        Vessa::advertisement::AdvertLayer::install();  // as the app does at its start
        Vessa::VESSALocalization::reset();
        Vessa::VessaSettings::reset();
        Vessa::VESSAConsent::reset();
        Vessa::ConfigComplaints::clear();
        eng::MainThread::reset();
    }

    /// Parameter texts of the analytics events the host received under `eventName`, in order.
    [[nodiscard]] std::vector<std::string> reported(const std::string& eventName) const {
        std::vector<std::string> out;
        for (const auto& c : host->callsOf("reportEvent"))
            if (c.args.size() == 4 && text(c.args[2]) == eventName) out.push_back(text(c.args[3]));
        return out;
    }

    std::string dataDir;
    Vessa::RecordingHost* host = nullptr;  ///< owned by NativeHost while the test runs

private:
    static std::string text(const Vessa::HostArg& a) {
        const auto* s = std::get_if<std::string>(&a);
        return s ? *s : std::string();
    }
};

}  // namespace testsupport
