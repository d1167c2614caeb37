// Files the player asks for (--screenshot, --record) on a disk that takes no more bytes:
// the run says so and exits 1, and leaves no empty or cut-short file behind.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include "GameProcess.h"

namespace {

namespace fs = std::filesystem;
using gametest::Launch;

TEST(FailedWritesTest, AFileAskedForThatCannotBeWrittenFailsTheRun) {
    const fs::path root = fs::temp_directory_path() / ("tl-writes-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const std::string data = (root / "data").string();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        fs::path file;
        std::string says;
    } cases[] = {
        {"--screenshot",
         {"--frames", "3", "--screenshot", (root / "shot.png").string(), "--data-dir", data},
         root / "shot.png",
         "Screenshot: could not write"},
        {"--record",
         {"--headless", "--frames", "30", "--record", (root / "run.rec").string(), "--data-dir", data},
         root / "run.rec",
         "--record " + (root / "run.rec").string() + ": cannot be written (File too large)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Launch l{c.args, {{"SDL_VIDEODRIVER", "offscreen"}}};
        l.fileSizeLimit = 0;  // every write past 0 bytes fails, as on a full disk
        auto r = gametest::run(l);
        EXPECT_EQ(r.exitCode, 1) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(c.file));
        // The same run with room to write makes the file.
        r = gametest::run({c.args, {{"SDL_VIDEODRIVER", "offscreen"}}});
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_GT(fs::file_size(c.file), 0u);
        fs::remove(c.file);
    }
    fs::remove_all(root);
}

}  // namespace
