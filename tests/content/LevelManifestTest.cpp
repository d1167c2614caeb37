// The list of levels: how it reads, what the shipped one holds, and that levelgen writes
// the generated levels and leaves the hand-made ones as a designer wrote them.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "content/LevelFile.h"
#include "content/LevelManifest.h"
#include "engine/platform/Platform.h"

namespace {

namespace fs = std::filesystem;
using content::LevelSource;

// Tries the list parser on short texts, then holds the shipped list against the level files it
// names, and last runs levelgen and compares what it writes with the shipped set. A parsed list
// carries its errors beside its rows, so the tests look at ok or errors before they use an entry.
// The tests on shipped data set the assets directory before asking for the list, because its path
// depends on it. levelgen runs as a program of its own and must have been built under the binary
// directory first.
TEST(LevelManifest, ReadsNumberedRowsWithCommentsAndBlankLines) {
    // One text mixes both kinds of line end, a blank line, leading spaces, a tab, a trailing
    // comment and a last row without a newline.
    auto m = content::parseLevelManifest("# the list\r\n1 generated\n\n  2\thand-made   # a circle\r\n3 generated",
                                         "levels.txt");
    ASSERT_TRUE(m.ok()) << m.errors[0];
    ASSERT_EQ(m.count(), 3);
    EXPECT_EQ(m.sourceOf(1), LevelSource::Generated);
    EXPECT_EQ(m.sourceOf(2), LevelSource::HandMade);
    EXPECT_EQ(m.sourceOf(3), LevelSource::Generated);
    // levels is indexed from 0 while sourceOf takes a level number, so index 1 holds level 2.
    EXPECT_EQ(m.levels[1].level, 2);
}

// A faulty list and the opening words of its first error; the full message may go on after them.
struct BadList {
    const char* text;
    const char* error;
};

TEST(LevelManifest, RefusesABrokenListNamingTheLine) {
    const BadList cases[] = {
        {"1 generated\nthree generated\n", "levels.txt: line 2: \"three\" is not a level number"},
        {"2 generated\n", "levels.txt: line 1: level 2 where level 1 comes next"},
        {"1 generated\n2 generated\n2 hand-made\n", "levels.txt: line 3: level 2 where level 3 comes next"},
        {"1 handmade\n", "levels.txt: line 1: level 1: \"handmade\" is not a source (generated or hand-made)"},
        {"1\n", "levels.txt: line 1: level 1: \"\" is not a source"},
        {"# nothing\n", "levels.txt: lists no level"},
    };
    for (const BadList& c : cases) {
        auto m = content::parseLevelManifest(c.text, "levels.txt");
        EXPECT_FALSE(m.ok()) << c.text;
        ASSERT_FALSE(m.errors.empty()) << c.text;
        // rfind with position 0 looks for a match only at the very start, so the result is 0
        // exactly when the message begins with the expected words.
        EXPECT_EQ(m.errors[0].rfind(c.error, 0), 0u) << m.errors[0];
    }
}

TEST(LevelManifest, ShippedListHasAHundredLevelsAndHandMadeCirclesEarly) {
    eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    const content::LevelManifest& m = content::levelManifest();
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(content::levelCount(), 100);
    int earlyCircles = 0;
    for (const content::LevelEntry& e : m.levels) {
        if (e.source != LevelSource::HandMade) continue;
        auto file = content::loadLevelFile(content::levelFilePath(e.level));
        ASSERT_TRUE(file.ok()) << file.message();
        // One circling element is enough, be it a target, a bomb or a piece of wood.
        bool circles = false;
        for (const auto* list : {&file.level->targets, &file.level->danger, &file.level->wood})
            for (const auto& el : *list) circles = circles || (el.mover && el.mover->circle);
        EXPECT_TRUE(circles) << "hand-made level " << e.level << " shows the circle path";
        EXPECT_NE(e.level % 10, 0) << "a boss level stays generated";
        // The bool adds 1 or 0; level 30 still counts as early and 31 does not.
        earlyCircles += circles && e.level <= 30;
    }
    EXPECT_GE(earlyCircles, 2);
}

TEST(LevelManifest, LevelgenWritesTheGeneratedLevelsAndCopiesTheHandMadeOnes) {
    // A hand-made file in the folder levelgen writes to is the designer's: into another
    // folder it is copied, with the list, so the folder is a whole set of levels.
    const fs::path out = fs::temp_directory_path() / ("timberline-manifest-" + std::to_string(::getpid()));
    // The process id keeps runs at the same time apart, and clearing the folder first drops files
    // left by an earlier run with the same id.
    fs::remove_all(out);
    fs::create_directories(out);
    // The log goes into the output folder, so that folder must exist before the shell opens the
    // redirection.
    const std::string cmd = std::string(TIMBERLINE_BINARY_DIR) + "/tools/levelgen --out " + out.string() + " >" +
                            (out / "log").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    const content::LevelManifest& m = content::levelManifest();
    int handMade = 0;
    for (const content::LevelEntry& e : m.levels) {
        const std::string name = std::to_string(e.level) + ".json";
        auto made = eng::Paths::readFile((out / name).string());
        auto shipped = eng::Paths::readFile(content::levelFilePath(e.level));
        ASSERT_TRUE(made && shipped) << name;
        // Holds for generated levels too: a change to the generator that alters any byte fails
        // here until the shipped files are written anew.
        EXPECT_EQ(*made, *shipped) << name;
        handMade += e.source == LevelSource::HandMade;
    }
    EXPECT_EQ(eng::Paths::readFile((out / "levels.txt").string()), eng::Paths::readFile(content::levelManifestPath()));
    // The log must hold this one line and nothing else, error output included. With 4 hand-made
    // levels out of 100 it would say 96.
    EXPECT_EQ(
        eng::Paths::readFile((out / "log").string()).value_or(""),
        "levelgen: wrote " + std::to_string(m.count() - handMade) + " generated levels to " + out.string() + "\n");
    fs::remove_all(out);
}

}  // namespace
