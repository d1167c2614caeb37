// SQLite preferences: typed values, durability across SIGKILL, a corrupt store set aside.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include "engine/core/Log.h"
#include "engine/platform/Preferences.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

struct PreferencesTest : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        dir = fs::temp_directory_path() / ("tl-prefs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string db() const { return (dir / "prefs.db").string(); }
};

TEST_F(PreferencesTest, TypedValuesDefaultsAndDeletion) {
    Preferences p(db());
    EXPECT_EQ(p.getInt("Score", -1), -1);
    EXPECT_EQ(p.getString("gbconfig"), "");
    p.setInt("Score", 30);
    p.setInt("Score", 40);  // replaces
    p.setString("gbconfig", "{\"channel\":\"desktop\"}");
    p.setInt("7", 1);
    EXPECT_EQ(p.getInt("Score"), 40);
    EXPECT_EQ(p.getString("gbconfig"), "{\"channel\":\"desktop\"}");
    // A key holds one type: reading it as the other gives the default.
    EXPECT_EQ(p.getInt("gbconfig", -1), -1);
    EXPECT_EQ(p.getString("Score", "none"), "none");
    EXPECT_TRUE(p.hasKey("7"));
    p.deleteKey("7");
    EXPECT_FALSE(p.hasKey("7"));
    auto all = p.all();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0], (std::pair<std::string, std::string>{"Score", "40"}));
    p.deleteAll();
    EXPECT_TRUE(p.all().empty());
}

TEST_F(PreferencesTest, WriteSurvivesSigkillRightAfterIt) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Preferences p(db());
        for (int i = 0; i < 50; ++i) p.setInt("k" + std::to_string(i), i);
        p.setString("last", "written");
        raise(SIGKILL);  // no destructor, no close, no checkpoint
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    Preferences p(db());
    EXPECT_EQ(p.getString("last"), "written");
    EXPECT_EQ(p.getInt("k49", -1), 49);
    EXPECT_EQ(p.all().size(), 51u);
}

TEST_F(PreferencesTest, CorruptStoreIsSetAsideAndANewOneStarted) {
    {
        std::ofstream f(db(), std::ios::binary);
        f << "this is not a database, just some bytes that happen to be here ............";
    }
    LogCapture log;
    Preferences p(db());
    EXPECT_TRUE(log.contains(LogChannel::Error, "unreadable"));
    p.setInt("Score", 10);
    EXPECT_EQ(p.getInt("Score"), 10);
    int aside = 0;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find("prefs.db.corrupt-") == 0) {
            ++aside;
            std::ifstream in(e.path());
            std::string content((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(content.rfind("this is not a database", 0), 0u);  // kept as it was
        }
    EXPECT_EQ(aside, 1);
}

}  // namespace
