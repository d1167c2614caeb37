#pragma once
// What every fuzz target starts from: a data folder of its own (removed at exit), the
// shipped assets of the source tree, in-memory preferences, a recording native host, the
// log kept off stderr, and a way to put the service and ad layers back as at start
// before each input.
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include "ads/AdvertLayer.h"
#include "ads/AdvertManager.h"
#include "ads/networks/Sandbox.h"
#include "ads/networks/SandboxScreen.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "service/NativeHost.h"
#include "service/VESSALocalization.h"
#include "service/VESSAManager.h"
#include "service/VessaSettings.h"

namespace fuzzing {

inline std::string& dataDirectory() {
    static std::string dir;
    return dir;
}

/// Once per process, from LLVMFuzzerInitialize.
inline void startProcess() {
    eng::Log::setStderr(false);
    std::string pattern = (std::filesystem::temp_directory_path() / "timberline-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dataDirectory() = pattern;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dataDirectory(), ec);
    });
    eng::Paths::setDataDir(pattern);
    eng::Paths::setAssetsDir(TIMBERLINE_SOURCE_DIR "/assets");
    eng::Device::setLanguage("en_US");
    eng::MainThread::adoptCurrentThread();
}

/// The service and ad layers, the sandbox networks, the preferences and the host as a
/// freshly started game has them.
inline void resetLayers() {
    namespace sb = Vessa::advertisement::sandbox;
    sb::Sandbox::reset();
    sb::SandboxScreen::reset();
    Vessa::advertisement::AdvertManager::reset();
    Vessa::VESSAManager::reset();
    Vessa::advertisement::AdvertLayer::install();  // as the app does at its start
    Vessa::VESSALocalization::reset();
    Vessa::VessaSettings::reset();
    eng::MainThread::reset();
    eng::MainThread::adoptCurrentThread();
    eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
    Vessa::NativeHost::setHost(std::make_unique<Vessa::RecordingHost>());
}

/// The input as text.
inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// Splits an input of two documents at its first NUL byte: {before, after}; with no NUL
/// the second is none.
inline std::pair<std::string, std::optional<std::string>> split(std::string_view in) {
    auto nul = in.find('\0');
    if (nul == std::string_view::npos) return {std::string(in), std::nullopt};
    return {std::string(in.substr(0, nul)), std::string(in.substr(nul + 1))};
}

/// Ends the run with a message when a property does not hold (libFuzzer keeps the input).
inline void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

}  // namespace fuzzing
