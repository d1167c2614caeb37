// Test runner: quiet stderr log (errors only), and a data folder of its own so no test
// writes saved progress, logs or analytics into the player's real data folder.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    eng::Log::setStderrMinimum(eng::LogChannel::Error);
    namespace fs = std::filesystem;
    fs::path data = fs::temp_directory_path() / ("timberline-tests-" + std::to_string(::getpid()));
    eng::Paths::setDataDir(data.string());
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(data, ec);
    return rc;
}
