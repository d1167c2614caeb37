#pragma once
// Common setup of the service tests: the fresh-process state (a data folder of its own, the
// repository's assets, in-memory preferences, the recording host, the layers at start).
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "service/NativeHost.h"
#include "support/FreshProcess.h"

namespace svctest {

class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(process.start("timberline-svc"));
        dataDir = process.dataDir;
        host = process.host;
    }
    void TearDown() override { process.end(); }
    /// Points the assets folder at a fresh folder below the data folder and returns it.
    std::string useOwnAssets() {
        std::string dir = dataDir + "/assets";
        std::filesystem::create_directories(dir + "/StreamingAssets");
        std::filesystem::create_directories(dir + "/Resources/localizations");
        eng::Paths::setAssetsDir(dir);
        return dir;
    }

    testsupport::FreshProcess process;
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
