// The bot's runs through the real executable, with the service layer and the sandbox ads:
// what a run leaves in its data folder (preferences, log, analytics).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string run(const std::string& cmd, int* status) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    *status = p ? pclose(p) : -1;
    return out;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

class AutoplayRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/timberline-autoplay-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    /// Runs the executable on this test's data folder; stdout, and the exit code in `code`.
    std::string timberline(const std::string& args, int* code) {
        int status = 0;
        const std::string out = run(exe_ + " --data-dir " + dir_.string() + " " + args + " 2>/dev/null", &status);
        *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return out;
    }
    std::string logText() const { return readAll(dir_ / "timberline.log"); }
    std::string analytics() const { return readAll(dir_ / "analytics.jsonl"); }

    fs::path dir_;
    const std::string exe_ = std::string(TIMBERLINE_BINARY_DIR) + "/timberline";
};

TEST_F(AutoplayRunTest, TheLastLevelOfTheRangeIsStoredAndReported) {
    int code = -1;
    timberline("--headless --autoplay --levels 1-3 --seed 4", &code);
    ASSERT_EQ(code, 0);
    const std::string prefs = timberline("--print-prefs", &code);
    EXPECT_NE(prefs.find("\n3\t1\n"), std::string::npos) << prefs;
    const std::string log = logText();
    EXPECT_EQ(countOf(log, "levelsuccess level 3 "), 1);
    EXPECT_EQ(countOf(analytics(), "\"event\":\"level3_success\""), 1);
    EXPECT_EQ(countOf(analytics(), "\"event\":\"iner_arrive\""), 3) << "every won level reaches the pacing";
    // The next run goes on from level 4: level 3 is not scored again.
    timberline("--headless --autoplay --levels 3-3 --seed 4", &code);
    EXPECT_NE(timberline("--print-prefs", &code).find("\nScore\t60\n"), std::string::npos);
}

}  // namespace
