#pragma once
// Common setup of the service tests: a fresh data folder, the repository's assets, an
// in-memory preference store, the recording host and the layer's state at process start.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "service/NativeHost.h"
#include "service/VESSALocalization.h"
#include "service/VESSAManager.h"
#include "service/VessaSettings.h"

namespace svctest {

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/timberline-svc-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dataDir = pattern;
        eng::Paths::setDataDir(dataDir);
        eng::Paths::setAssetsDir(TIMBERLINE_SOURCE_DIR "/assets");
        eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
        auto recording = std::make_unique<Vessa::RecordingHost>();
        host = recording.get();
        Vessa::NativeHost::setHost(std::move(recording));
        eng::Device::setLanguage("en_US");
        resetLayer();
    }
    void TearDown() override {
        Vessa::NativeHost::setHost(nullptr);
        eng::Shell::setOpener(nullptr);
        eng::Shell::setClipboardHandler(nullptr);
        eng::Device::setLanguage(std::nullopt);
        resetLayer();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
    static void resetLayer() {
        Vessa::VESSAManager::reset();
        Vessa::VESSALocalization::reset();
        Vessa::VessaSettings::reset();
    }
    /// Points the assets folder at a fresh folder below the data folder and returns it.
    std::string useOwnAssets() {
        std::string dir = dataDir + "/assets";
        std::filesystem::create_directories(dir + "/StreamingAssets");
        std::filesystem::create_directories(dir + "/Resources/localizations");
        eng::Paths::setAssetsDir(dir);
        return dir;
    }

    std::string dataDir;
    Vessa::RecordingHost* host = nullptr;  ///< owned by NativeHost while the test runs
    eng::LogCapture log;
};

/// The text of a host argument; "<none>" or "<int>" for the other kinds.
inline std::string argText(const Vessa::HostArg& a) {
    if (const auto* s = std::get_if<std::string>(&a)) return *s;
    return std::holds_alternative<std::monostate>(a) ? "<none>" : "<int>";
}

}  // namespace svctest
