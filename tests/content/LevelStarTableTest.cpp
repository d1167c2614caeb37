// The levels' three-star times: how the table reads and writes, what the shipped one holds,
// and that a level scene carries its level's time to the round.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "content/LevelManifest.h"
#include "content/LevelStarTable.h"
#include "content/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "screens/ButtonCanvas.h"

namespace {

// Tries the star table's reader and writer on short texts, then follows the shipped times into the
// canvas of real level scenes. A dash and a missing row both read as 0, which stands for any time,
// so only the size of the table tells them apart. Faulty rows end up in errors and not in the
// table. The tests on shipped data need the assets directory set first, which their fixture does.
TEST(LevelStarTable, ReadsRowsWithCommentsAndFallsBackToAnyTime) {
    const auto t = content::parseStarTable("# times\r\n1 -\n\n  7\t4.3   # a slide\r\n12 0.5\n", "stars.txt");
    ASSERT_TRUE(t.errors.empty()) << t.errors[0];
    EXPECT_EQ(t.seconds.size(), 3u);
    EXPECT_EQ(t.secondsOf(1), 0.0f);
    EXPECT_EQ(t.secondsOf(7), 4.3f);
    EXPECT_EQ(t.secondsOf(12), 0.5f);
    EXPECT_EQ(t.secondsOf(2), 0.0f) << "a level without a row: any time";
}

// Each text holds a single fault. A time of 0 is refused because a dash is the way to write any
// time, and 120 because it lies above 99.99.
TEST(LevelStarTable, NamesEachFaultyLineAndLeavesItOut) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"3\n", "stars.txt: line 1: \"3\" is not \"level seconds\""},
        {"3 0 4.5\n", "stars.txt: line 1: \"3 0 4.5\" is not \"level seconds\""},
        {"x 4.5\n", "stars.txt: line 1: \"x\" is not a level number"},
        {"0 4.5\n", "stars.txt: line 1: \"0\" is not a level number"},
        {"1 -\n3 0\n", "stars.txt: line 2: level 3: \"0\" is not a time in seconds (above 0, at most 99.99) or -"},
        {"3 4.5s\n", "stars.txt: line 1: level 3: \"4.5s\" is not a time"},
        {"3 120\n", "stars.txt: line 1: level 3: \"120\" is not a time"},
        {"3 nan\n", "stars.txt: line 1: level 3: \"nan\" is not a time"},
        {"3 4.5\n3 5\n", "stars.txt: line 2: level 3 twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto t = content::parseStarTable(c.text, "stars.txt");
        ASSERT_EQ(t.errors.size(), 1u);
        // Compares only the beginning of the message, so several expected texts stop before its
        // end.
        EXPECT_EQ(t.errors[0].rfind(c.error, 0), 0u) << t.errors[0];
    }
    // The repeated row is reported and dropped, so 4.5 stays and 5 is ignored.
    EXPECT_EQ(content::parseStarTable("3 4.5\n3 5\n", "stars.txt").secondsOf(3), 4.5f) << "the first row holds";
}

TEST(LevelStarTable, WritesWhatItReads) {
    content::StarTable t;
    t.seconds = {{1, 0.0f}, {5, 1.8f}, {100, 9.9f}};
    // An empty header line is written as a bare #, so it still reads back as a comment. The 0 for
    // level 1 becomes a dash and returns as 0.
    const std::string text = content::formatStarTable(t, {"made by a test", "", "level seconds"});
    EXPECT_EQ(text, "# made by a test\n#\n# level seconds\n1 -\n5 1.8\n100 9.9\n");
    const auto back = content::parseStarTable(text, "stars.txt");
    EXPECT_TRUE(back.errors.empty());
    // Times are compared exactly, so the writer must give enough digits for 1.8 to parse back to
    // the same float.
    EXPECT_EQ(back.seconds, t.seconds);
}

class ShippedStarTable : public ::testing::Test {
protected:
    void SetUp() override { eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets"); }
};

TEST_F(ShippedStarTable, GivesEveryLevelARowAndTimesOnlyWhereMeasured) {
    const content::StarTable& t = content::starTable();
    EXPECT_TRUE(t.errors.empty()) << t.errors[0];
    // As many rows as levels, with each number within 1 to the level count and none repeated,
    // leaves no level without a row.
    ASSERT_EQ(static_cast<int>(t.seconds.size()), content::levelCount());
    int timed = 0;
    for (const auto& [level, limit] : t.seconds) {
        EXPECT_GE(level, 1);
        EXPECT_LE(level, content::levelCount());
        timed += limit > 0;
    }
    EXPECT_GT(timed, 0) << "some levels ask for a quick round";
    EXPECT_LT(timed, content::levelCount()) << "most ask for a clean one only";
}

TEST_F(ShippedStarTable, ALevelSceneGivesItsRoundTheLevelsTime) {
    eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
    const content::StarTable& t = content::starTable();
    int timed = 0, untimed = 0;
    for (const auto& [level, limit] : t.seconds) {
        // A reference to the counter of the row's kind, so the limit of two applies to timed and
        // untimed levels separately and no more than four engines are started.
        int& seen = limit > 0 ? timed : untimed;
        if (seen >= 2) continue;
        ++seen;
        SCOPED_TRACE("level " + std::to_string(level));
        eng::Engine engine;
        content::installScenes(engine);
        engine.scenes().loadScene(std::to_string(level));
        engine.frame(1.0f / 60.0f);
        engine.frame(1.0f / 60.0f);
        eng::GameObject* obj = engine.scene()->findWithTag("ButtonCanvas");
        ASSERT_NE(obj, nullptr);
        auto* bc = obj->getComponent<ButtonCanvas>();
        ASSERT_NE(bc, nullptr);
        EXPECT_EQ(bc->starSeconds, limit);
        EXPECT_EQ(bc->starThresholds().seconds, limit);
        // Three stars also take a number of spare axes, which must match what a perfect round
        // leaves.
        EXPECT_EQ(bc->starThresholds().three, bc->perfectSpare());
    }
    // Fails if the table has fewer than two levels of a kind, which the loop itself would pass
    // over silently.
    EXPECT_EQ(timed, 2);
    EXPECT_EQ(untimed, 2);
}

}  // namespace
