// Level files: the shipped levels read, write back byte for byte and regenerate from the
// rules; broken files are refused with errors naming file, element and field.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include "content/LevelFile.h"
#include "content/LevelManifest.h"
#include "engine/platform/Platform.h"

// Runs the level reader and writer in two directions: JSON text, from the assets folder or from
// inline tables, goes through content::parseLevel or content::loadLevelFile and its result or
// error text is compared, and LevelData built in code goes through content::writeLevel and back.
// Outcomes arrive as a result object, so each test checks ok() before it touches the level inside.
// The generator test starts a separate program, waits for it and then compares its output with the
// shipped files. The tests share no state of their own, apart from the assets directory that the
// generator test sets for the whole process.
extern char** environ;

namespace {

// The source directory is compiled in, so the path doesn't depend on where the test is started.
// Numbers aren't padded: 7 gives ".../assets/levels/7.json".
std::string shippedPath(int n) {
    return std::string(TIMBERLINE_SOURCE_DIR) + "/assets/levels/" + std::to_string(n) + ".json";
}

TEST(LevelFile, EveryShippedLevelLoads) {
    for (int n = 1; n <= content::levelCount(); ++n) {
        // ASSERT on the next line ends the test at the first level that fails, because the checks
        // after it dereference r.level, which holds a level only on success.
        auto r = content::loadLevelFile(shippedPath(n));
        ASSERT_TRUE(r.ok()) << r.message();
        EXPECT_EQ(r.level->level, n);
        // A level needs something to win: at least one target group or a boss. A boss level may
        // therefore have no targets at all.
        EXPECT_TRUE(r.level->targetGroups() > 0 || r.level->boss) << n;
    }
}

// The comparison is byte for byte, so spacing, member order and number format in the shipped files
// must be exactly what writeLevel produces. A hand edit that means the same but is laid out
// differently fails here.
TEST(LevelFile, WritingAShippedLevelGivesItsFileBack) {
    for (int n = 1; n <= content::levelCount(); ++n) {
        auto text = eng::Paths::readFile(shippedPath(n));
        ASSERT_TRUE(text);
        // Parses the text already in hand rather than loading the path again, so the bytes
        // compared below are the very ones that were parsed. The name passed in is used for error
        // messages, and n is the level the text must declare.
        auto r = content::parseLevel(*text, std::to_string(n) + ".json", n);
        ASSERT_TRUE(r.ok()) << r.message();
        EXPECT_EQ(content::writeLevel(*r.level), *text) << n;
    }
}

TEST(LevelFile, CurveHasABossEveryTenthLevelWithRisingHealth) {
    // Starting at 0 makes the first boss need a health above 0; after that each boss must have
    // strictly more than the one before, so equal health fails too.
    float lastHealth = 0;
    for (int n = 1; n <= content::levelCount(); ++n) {
        auto r = content::loadLevelFile(shippedPath(n));
        ASSERT_TRUE(r.ok());
        const content::LevelData& L = *r.level;
        // Tests both directions: level 20 must have a boss, and level 21 must not.
        EXPECT_EQ(L.boss.has_value(), n % 10 == 0) << n;
        if (L.boss) {
            EXPECT_GT(L.boss->health, lastHealth) << n;
            lastHealth = L.boss->health;
        }
    }
    // Level 1 is the plainest one: a single still target with no wood, danger or walls. The count
    // is asserted first because targets[0] is read next.
    auto first = content::loadLevelFile(shippedPath(1));
    ASSERT_TRUE(first.ok());
    ASSERT_EQ(first.level->targets.size(), 1u);
    EXPECT_FALSE(first.level->targets[0].mover);
    EXPECT_TRUE(first.level->wood.empty() && first.level->danger.empty() && first.level->walls.empty());
}

// Runs the built levelgen program into an empty directory and compares each generated level with
// the shipped one. A change to the rules without a fresh run of the tool, or a hand edit to a
// generated file, shows up as a difference.
TEST(LevelFile, GeneratorReproducesTheShippedFiles) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes running at the same time from writing into
    // each other's directory.
    const fs::path out = fs::temp_directory_path() / ("timberline-levels-" + std::to_string(::getpid()));
    fs::create_directories(out);
    const std::string exe = std::string(TIMBERLINE_BINARY_DIR) + "/tools/levelgen";
    const std::string dir = out.string();
    // posix_spawn takes pointers to non-const char and a list ended by a null pointer, hence the
    // casts and the last entry. The pointers refer into exe and dir, so both strings must stay
    // alive and unchanged until the spawn.
    std::vector<char*> argv{const_cast<char*>(exe.c_str()), const_cast<char*>("--out"), const_cast<char*>(dir.c_str()),
                            nullptr};
    pid_t pid = 0;
    // posix_spawn returns its error number directly, with 0 for success. It doesn't search PATH,
    // so exe has to be a full path. The child gets this process's environment through environ.
    ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ), 0) << exe;
    int status = 0;
    // Blocks until the child has ended, so the files are completely written before they are read
    // below.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit code means something only when the child exited normally, so WIFEXITED is tested
    // first; a child ended by a signal fails here as well.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The generated levels; the hand-made ones are copied (LevelManifestTest).
    eng::Paths::setAssetsDir(std::string(TIMBERLINE_SOURCE_DIR) + "/assets");
    int generated = 0;
    for (const content::LevelEntry& e : content::levelManifest().levels) {
        if (e.source != content::LevelSource::Generated) continue;
        const int n = e.level;
        auto made = eng::Paths::readFile(dir + "/" + std::to_string(n) + ".json");
        auto shipped = eng::Paths::readFile(shippedPath(n));
        // Both files must exist before they are dereferenced; a level the tool didn't write stops
        // the test here with its number.
        ASSERT_TRUE(made && shipped) << n;
        EXPECT_EQ(*made, *shipped) << "level " << n << " differs from its rules: run levelgen";
        ++generated;
    }
    // Keeps the loop from passing on nothing: if the manifest marked few levels as generated, or
    // none, the comparisons above would hardly run and the test would still look good.
    EXPECT_GE(generated, 90);
    fs::remove_all(out);
}

// One malformed level and the message it must cause. The members are plain pointers to string
// literals, which live as long as the program, so rows can be copied freely.
struct BrokenCase {
    const char* what;
    const char* text;
    const char* error;  ///< expected in the message
};

// A valid target to build cases from.
#define T0 R"({"position": [0, 0.5, 12], "size": [1.2, 1.2, 0.4]})"

// Rows are spliced from adjacent literals, with T0 standing in for a whole valid target. In
// "missing field" the valid T0 is targets[0], so the error must name targets[1], which shows that
// indexes count from 0 and point at the faulty element. The axe rule is checked with health 5 and
// damage 1: 5 hits are needed, so 3 axes are too few. Some expected texts stop before the end of
// the message, such as the depth row, which leaves the limits themselves open.
const BrokenCase kBroken[] = {
    {"missing field", R"({"level": 1, "targets": [)" T0 R"(, {"size": [1, 1, 0.4]}]})",
     "1.json: targets[1]: position: missing"},
    {"wrong type", R"({"level": 1, "targets": [{"position": [0, 0, 12], "size": "big"}]})",
     "1.json: targets[0]: size: expected 3 numbers, got a string"},
    {"wrong item type", R"({"level": 1, "targets": [{"position": [0, "up", 12], "size": [1, 1, 1]}]})",
     "1.json: targets[0]: position: expected 3 numbers, item 1 is a string"},
    {"unknown element", R"({"level": 1, "targets": [)" T0 R"(], "ghosts": []})", "1.json: ghosts: unknown element"},
    {"unknown member",
     R"({"level": 1, "targets": [)" T0 R"(, {"position": [1, 2, 12], "size": [1, 1, 0.4], "colour": "red"}]})",
     "1.json: targets[1]: colour: unknown member of a target"},
    {"boss without noOfAxeRequired",
     R"({"level": 1, "boss": {"position": [0, 1, 14], "size": [2, 3, 1], "health": 3, "damage": 1}})",
     "1.json: boss: noOfAxeRequired: missing"},
    {"boss with noOfAxeRequired 0",
     R"({"level": 1, "boss": {"position": [0, 1, 14], "size": [2, 3, 1], "health": 3, "damage": 1, "noOfAxeRequired": 0}})",
     "1.json: boss: noOfAxeRequired: must be at least 1"},
    {"boss with fewer axes than hits",
     R"({"level": 1, "boss": {"position": [0, 1, 14], "size": [2, 3, 1], "health": 5, "damage": 1, "noOfAxeRequired": 3}})",
     "1.json: boss: noOfAxeRequired: is 3 but the level needs 5 hits"},
    {"boss numbers as text",
     R"({"level": 1, "boss": {"position": [0, 1, 14], "size": [2, 3, 1], "health": "3", "damage": 1, "noOfAxeRequired": 3}})",
     "1.json: boss: health: expected a number, got a string"},
    {"random target with two variants", R"({"level": 1, "randomTargets": [{"variants": [)" T0 "," T0 R"(]}]})",
     "1.json: randomTargets[0]: variants: needs exactly 3 targets, has 2"},
    {"size not above 0", R"({"level": 1, "targets": [{"position": [0, 0, 12], "size": [1, 0, 0.4]}]})",
     "1.json: targets[0]: size: every side must be above 0"},
    {"nothing to win", R"({"level": 1, "wood": [{"position": [0, 0, 9], "size": [1, 1, 0.3]}]})",
     "1.json: level: nothing to win"},
    {"not JSON", "{\n  \"level\": 1,\n  \"targets\": [\n}", "1.json: line 4: not valid JSON"},
    {"number beyond a double", R"({"level": 1, "targets": [{"position": [0, 0, 1e400], "size": [1, 1, 0.4]}]})",
     "1.json: level: a number is out of range (number overflow parsing '1e400')"},
    {"level of another file", R"({"level": 5, "targets": [)" T0 "]}",
     "1.json: level: level: is 5 in the file of level 1"},
    {"level missing", R"({"targets": [)" T0 "]}", "1.json: level: level: missing"},
    {"level as a fraction", R"({"level": 1.5, "targets": [)" T0 "]}",
     "1.json: level: level: expected a whole number, got a fraction"},
    {"mover with rot",
     R"({"level": 1, "targets": [{"position": [0, 0, 12], "size": [1, 1, 0.4], "mover": {"rotate": true, "rotVal": [10, 20], "rot": 15}}]})",
     "1.json: targets[0].mover: rot: not a level value"},
    {"sliding mover without moveTime",
     R"({"level": 1, "targets": [{"position": [0, 0, 12], "size": [1, 1, 0.4], "mover": {"X": true, "moveXVal": 2}}]})",
     "1.json: targets[0].mover: moveTime: missing"},
    {"mover flag as text",
     R"({"level": 1, "targets": [{"position": [0, 0, 12], "size": [1, 1, 0.4], "mover": {"rotate": "yes", "rotVal": [1, 2]}}]})",
     "1.json: targets[0].mover: rotate: expected true or false, got a string"},
    {"circle without its radius",
     R"({"level": 1, "targets": [{"position": [0, 0, 12], "size": [1, 1, 0.4], "mover": {"circle": true, "circleTime": 2}}]})",
     "1.json: targets[0].mover: circleRadius: missing (circle is true)"},
    {"circle of no time",
     R"({"level": 1, "targets": [{"position": [0, 0, 12], "size": [1, 1, 0.4], "mover": {"circle": true, "circleRadius": 1, "circleTime": 0}}]})",
     "1.json: targets[0].mover: circleTime: must not be 0 when circle is true"},
    {"circle and a slide",
     R"({"level": 1, "targets": [{"position": [0, 0, 12], "size": [1, 1, 0.4], "mover": {"X": true, "moveXVal": 1, "moveTime": 1, "circle": true, "circleRadius": 1, "circleTime": 2}}]})",
     "1.json: targets[0].mover: circle: X and circle are both true: a mover follows one path; set one"},
    {"mover that moves nothing",
     R"({"level": 1, "targets": [{"position": [0, 0, 12], "size": [1, 1, 0.4], "mover": {"dontDestroy": true}}]})",
     "1.json: targets[0].mover: moves nothing: set rotate, X, Y or circle"},
    {"circle out of the play field",
     R"({"level": 1, "targets": [{"position": [2, 0, 12], "size": [1, 1, 0.4], "mover": {"circle": true, "circleRadius": 1, "circleTime": 2}}]})",
     "1.json: targets[0]: mover: takes the element out of the play field"},
    {"out of the play field", R"({"level": 1, "targets": [{"position": [9, 0, 12], "size": [1, 1, 0.4]}]})",
     "1.json: targets[0]: position: takes the element out of the play field"},
    {"slide out of the play field",
     R"({"level": 1, "targets": [{"position": [2, 0, 12], "size": [1, 1, 0.4], "mover": {"X": true, "moveXVal": 3, "moveTime": 1}}]})",
     "1.json: targets[0]: mover: takes the element out of the play field"},
    {"behind the camera", R"({"level": 1, "targets": [{"position": [0, 0, 0.5], "size": [1, 1, 0.4]}]})",
     "1.json: targets[0]: position: depth must keep the element between z"},
    {"unknown shape", R"({"level": 1, "targets": [{"position": [0, 0, 12], "size": [1, 1, 0.4], "shape": "star"}]})",
     "1.json: targets[0]: shape: \"star\" is not a target shape (round or square)"},
    {"pieces on wood",
     R"({"level": 1, "targets": [)" T0 R"(], "wood": [{"position": [0, 0, 9], "size": [1, 1, 0.3], "pieces": 3}]})",
     "1.json: wood[0]: pieces: unknown member of a wood"},
    {"element not an object", R"({"level": 1, "targets": [)" T0 R"(], "danger": [3]})",
     "1.json: danger[0]: expected an object, got a whole number"},
    {"list not an array", R"({"level": 1, "targets": )" T0 "}", "1.json: targets: expected an array, got an object"},
    {"document not an object", "[1, 2]", "1.json: level: expected an object, got an array"},
};

// An empty fixture whose use is to carry the parameter type, so that each table row becomes a test
// of its own.
class BrokenLevel : public ::testing::TestWithParam<BrokenCase> {};

// Every row is parsed as file "1.json" of level 1. Rows must therefore declare level 1 unless the
// level itself is what they break, as the row with level 5 does.
TEST_P(BrokenLevel, IsRefusedWithANamedError) {
    const BrokenCase& c = GetParam();
    auto r = content::parseLevel(c.text, "1.json", 1);
    EXPECT_FALSE(r.ok()) << c.what;
    // Looks for the expected text anywhere in the message, so a row may give just part of it and
    // further errors may stand beside it. This is an EXPECT like the one above, so a failure still
    // prints what came back.
    EXPECT_NE(r.message().find(c.error), std::string::npos) << c.what << "\n got: " << r.message();
}

// Tests are numbered by row, starting at 0, so a row inserted in the middle shifts the numbers of
// those after it. The `what` text in the failure output identifies the row.
INSTANTIATE_TEST_SUITE_P(Table, BrokenLevel, ::testing::ValuesIn(kBroken));

// The reader at the edges of what it takes: array lengths one short and one over, numbers
// at and past their limits. Empty `error`: the level is taken.
struct EdgeCase {
    const char* what;
    // A std::string, unlike in BrokenCase, because many of these texts are put together at run
    // time by the helpers below.
    std::string text;
    const char* error;
};

// Wraps one target object, braces included, in an otherwise valid level 1. It is the sole target,
// so its errors start with targets[0].
std::string withTarget(const std::string& target) {
    return R"({"level": 1, "targets": [)" + target + "]}";
}
// Supplies a valid position and size; `numbers` is the rest of the boss's members without braces.
// The fixed part ends in a comma, so an empty string would make broken JSON.
std::string withBoss(const std::string& numbers) {
    return R"({"level": 1, "boss": {"position": [0, 1, 14], "size": [2, 3, 1], )" + numbers + "}}";
}
// Takes the mover as a complete object with its braces and hangs it on a valid target, so an error
// can come only from the mover or from where it takes that target.
std::string withMover(const std::string& mover) {
    return withTarget(R"({"position": [0, 0, 12], "size": [1, 1, 0.4], "mover": )" + mover + "}");
}

TEST(LevelFile, TheReaderAtItsEdges) {
    // Limits are tested from both sides: pieces 1 and 12 are taken, 0 and 13 refused. Pieces
    // 4294967297 is 2^32 + 1, which would become a valid 1 if cut to 32 bits before the range
    // check. 1e39 fits a double but not a float. Damage 1e-30 taken from health 3 leaves a float
    // at 3, so the boss would never fall. With damage 1, health 1000 means 1000 hits and passes;
    // 1001 is refused for its damage although 1001 axes is within the limit of 1100.
    const EdgeCase cases[] = {
        {"position of 2 numbers", withTarget(R"({"position": [0, 0], "size": [1, 1, 0.4]})"),
         "targets[0]: position: expected 3 numbers, got 2"},
        {"position of 4 numbers", withTarget(R"({"position": [0, 0, 12, 1], "size": [1, 1, 0.4]})"),
         "targets[0]: position: expected 3 numbers, got 4"},
        {"empty size", withTarget(R"({"position": [0, 0, 12], "size": []})"),
         "targets[0]: size: expected 3 numbers, got 0"},
        {"offset of 3 numbers", withTarget(R"({"position": [0, 0, 12], "size": [1, 1, 0.4], "offset": [0, 0, 0]})"),
         "targets[0]: offset: expected 2 numbers, got 3"},
        {"offset of 2 numbers", withTarget(R"({"position": [0, 0, 12], "size": [1, 1, 0.4], "offset": [0.1, 0]})"), ""},
        {"rotVal of 1 number", withMover(R"({"rotate": true, "rotVal": [10]})"),
         "targets[0].mover: rotVal: expected 2 numbers, got 1"},
        {"rotVal of 3 numbers", withMover(R"({"rotate": true, "rotVal": [10, 20, 30]})"),
         "targets[0].mover: rotVal: expected 2 numbers, got 3"},
        {"four variants", R"({"level": 1, "randomTargets": [{"variants": [)" T0 "," T0 "," T0 "," T0 R"(]}]})",
         "randomTargets[0]: variants: needs exactly 3 targets, has 4"},
        {"no variants", R"({"level": 1, "randomTargets": [{"variants": []}]})",
         "randomTargets[0]: variants: needs exactly 3 targets, has 0"},
        {"empty target list and nothing else", R"({"level": 1, "targets": []})", "level: nothing to win"},
        {"a side of 0.001", withTarget(R"({"position": [0, 0, 12], "size": [0.001, 1, 0.4]})"), ""},
        {"a negative side", withTarget(R"({"position": [0, 0, 12], "size": [1, -1, 0.4]})"),
         "targets[0]: size: every side must be above 0"},
        {"a side beyond a float", withTarget(R"({"position": [0, 0, 12], "size": [1e39, 1, 0.4]})"),
         "targets[0]: size"},
        {"pieces 1", withTarget(R"({"position": [0, 0, 12], "size": [1, 1, 0.4], "pieces": 1})"), ""},
        {"pieces 12", withTarget(R"({"position": [0, 0, 12], "size": [1, 1, 0.4], "pieces": 12})"), ""},
        {"pieces 0", withTarget(R"({"position": [0, 0, 12], "size": [1, 1, 0.4], "pieces": 0})"),
         "targets[0]: pieces: must be 1 to 12"},
        {"pieces 13", withTarget(R"({"position": [0, 0, 12], "size": [1, 1, 0.4], "pieces": 13})"),
         "targets[0]: pieces: must be 1 to 12"},
        {"pieces 2.5", withTarget(R"({"position": [0, 0, 12], "size": [1, 1, 0.4], "pieces": 2.5})"),
         "targets[0]: pieces: expected a whole number, got a fraction"},
        {"pieces beyond 32 bits", withTarget(R"({"position": [0, 0, 12], "size": [1, 1, 0.4], "pieces": 4294967297})"),
         "targets[0]: pieces: out of range"},
        {"level 0", R"({"level": 0, "targets": [)" T0 "]}", "level: level: must be 1 to"},
        {"level 101", R"({"level": 101, "targets": [)" T0 "]}", "level: level: must be 1 to"},
        {"boss health 0", withBoss(R"("health": 0, "damage": 1, "noOfAxeRequired": 3)"),
         "boss: health: must be above 0"},
        {"boss damage below 0", withBoss(R"("health": 3, "damage": -1, "noOfAxeRequired": 3)"),
         "boss: damage: must be above 0"},
        {"boss needing exactly its hits", withBoss(R"("health": 3, "damage": 1, "noOfAxeRequired": 3)"), ""},
        {"boss of 1000 hits", withBoss(R"("health": 1000, "damage": 1, "noOfAxeRequired": 1000)"), ""},
        {"boss of 1001 hits", withBoss(R"("health": 1001, "damage": 1, "noOfAxeRequired": 1001)"),
         "boss: damage: too small for the boss's health"},
        {"boss damage that never wears it down", withBoss(R"("health": 3, "damage": 1e-30, "noOfAxeRequired": 3)"),
         "boss: damage: too small for the boss's health"},
        {"boss needing 1100 axes", withBoss(R"("health": 3, "damage": 1, "noOfAxeRequired": 1100)"), ""},
        {"boss needing 1101 axes", withBoss(R"("health": 3, "damage": 1, "noOfAxeRequired": 1101)"),
         "boss: noOfAxeRequired: must be at most 1100"},
        {"boss needing a million axes", withBoss(R"("health": 3, "damage": 1, "noOfAxeRequired": 1000000)"),
         "boss: noOfAxeRequired: must be at most 1100"},
        {"moveTime below 0", withMover(R"({"X": true, "moveXVal": 1, "moveTime": -1})"),
         "targets[0].mover: moveTime: must be above 0"},
        {"moveTime 0", withMover(R"({"X": true, "moveXVal": 1, "moveTime": 0})"),
         "targets[0].mover: moveTime: must be above 0"},
    };
    for (const EdgeCase& c : cases) {
        // All rows run inside one test, so the trace adds the row's name to any failure in this
        // pass of the loop.
        SCOPED_TRACE(c.what);
        const auto r = content::parseLevel(c.text, "1.json", 1);
        // Tests the first character: a terminating zero there means an empty `error`, so the level
        // must be taken.
        if (!*c.error) {
            EXPECT_TRUE(r.ok()) << r.message();
        } else {
            EXPECT_FALSE(r.ok());
            // The file name is put in front here, which is why these rows leave it out while those
            // of kBroken spell it out.
            EXPECT_NE(r.message().find(std::string("1.json: ") + c.error), std::string::npos) << r.message();
        }
    }
}

TEST(LevelFile, ALevelHoldsAtMostAHundredElements) {
    // Each random group counts its three targets.
    auto level = [](int targets) {
        // The fixed random group adds 3 to the count, so a call with n targets makes n + 3
        // elements.
        std::string text = R"({"level": 1, "randomTargets": [{"variants": [)" T0 "," T0 "," T0 R"(]}], "targets": [)";
        // The comma goes before every target but the first, which keeps the list valid JSON for
        // any count, including 0.
        for (int i = 0; i < targets; ++i) text += std::string(i ? "," : "") + T0;
        return text + "]}";
    };
    // 97 + 3 = 100, exactly the limit, is still taken.
    EXPECT_TRUE(content::parseLevel(level(97), "1.json", 1).ok())
        << content::parseLevel(level(97), "1.json", 1).message();
    // 998 + 3 = 1001. The message must give the full count, so counting may not stop once the
    // limit is passed.
    auto refused = content::parseLevel(level(998), "1.json", 1);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.message(), "1.json: level: holds 1001 elements; a level holds at most 100");
    // 98 + 3 = 101, the first count that is refused. Here and above the whole message is compared,
    // so no other error may come with it.
    EXPECT_EQ(content::parseLevel(level(98), "1.json", 1).message(),
              "1.json: level: holds 101 elements; a level holds at most 100");
}

TEST(LevelFile, UnreadableFileIsRefused) {
    auto r = content::loadLevelFile("/nonexistent/7.json");
    EXPECT_FALSE(r.ok());
    // When the file can't be read the message carries the path as it was given, not just the file
    // name, and nothing else.
    EXPECT_EQ(r.message(), "/nonexistent/7.json: cannot be read");
}

// loadLevelFile takes the expected level from the file name: 8.json must declare level 8, so a
// file copied to another number without changing its content is refused.
TEST(LevelFile, FileNameFixesTheLevel) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("timberline-lf-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::FILE* f = std::fopen((dir / "8.json").c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs(R"({"level": 9, "targets": [)" T0 "]}", f);
        // Closing flushes the buffered text to disk; loading before that could find an empty file.
        std::fclose(f);
    }
    auto r = content::loadLevelFile((dir / "8.json").string());
    EXPECT_FALSE(r.ok());
    // The search starts at "8.json", so the check holds whether or not the message puts the
    // directory in front of it.
    EXPECT_NE(r.message().find("8.json: level: level: is 9 in the file of level 8"), std::string::npos) << r.message();
    fs::remove_all(dir);
}

// Goes from a struct to text and back, the reverse of the shipped file test, and fills optional
// fields so that one dropped by either the writer or the reader makes the final comparison fail.
TEST(LevelFile, OptionalFieldsReadAndWriteBack) {
    content::LevelData L;
    L.level = 3;
    // The quotes inside the title must be escaped by the writer, or the text would end the string
    // early and not parse.
    L.title = "A \"quoted\" title";
    content::LevelElement t;
    t.position = {0.25f, -1.5f, 12};
    // 1.1f and 0.4f have no exact binary value, so the writer must print enough digits for the
    // reader to arrive at the same floats.
    t.size = {1.1f, 1.1f, 0.4f};
    t.rotation = 30;
    t.offset = {0.6f, 0};
    t.pieces = 5;
    t.shape = content::Shape::Square;
    content::Mover m;
    m.rotate = true;
    m.rotVal = {-60, -40};
    m.dontDestroy = true;
    t.mover = m;
    L.targets.push_back(t);
    content::Boss b;
    b.body.position = {0, 1, 14};
    b.body.size = {2, 3, 1};
    // Two hits of damage 1 leave 0.5 of the 2.5, so a third is needed; the 4 axes cover it. With
    // fewer than 3 the reader would refuse the level.
    b.health = 2.5f;
    b.damage = 1;
    b.noOfAxeRequired = 4;
    L.boss = b;
    // The level number passed in must equal L.level, or the text is refused as belonging to
    // another file.
    auto r = content::parseLevel(content::writeLevel(L), "3.json", 3);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(*r.level, L);
}

TEST(LevelFile, CircleMoverWritesItsFieldsInOrderAndReadsBack) {
    content::LevelData L;
    L.level = 2;
    content::LevelElement t;
    t.position = {0, -1, 12};
    t.size = {0.9f, 0.9f, 0.4f};
    content::Mover m;
    m.circle = true;
    m.circleRadius = 1.2f;
    // A negative time is valid and must keep its sign through the text; the reader refuses a
    // circleTime of 0 when circle is true.
    m.circleTime = -3;
    m.circleStart = 45;
    // Turning may go together with a circle, whereas a slide along X may not. It is set after the
    // circle fields here, yet must be written before them.
    m.rotate = true;
    m.rotVal = {20, 30};
    t.mover = m;
    L.targets.push_back(t);
    const std::string text = content::writeLevel(L);
    // Pins the exact layout: rotate and its range come first, then the circle fields, and members
    // that weren't set, such as X or moveTime, don't appear. Changing the writer's order or
    // spacing would also break the byte comparison with the shipped files.
    EXPECT_NE(text.find(R"("mover": {"rotate": true, "rotVal": [20, 30], "circle": true, "circleRadius": 1.2, )"
                        R"("circleTime": -3, "circleStart": 45})"),
              std::string::npos)
        << text;
    auto r = content::parseLevel(text, "2.json", 2);
    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(*r.level, L);
}

}  // namespace

namespace {

TEST(LevelFile, DamagedTextIsRefusedNeverCrashes) {
    auto text = eng::Paths::readFile(shippedPath(19));
    ASSERT_TRUE(text);
    // Every cut short copy is refused with a named error.
    for (std::size_t n = 0; n + 1 < text->size(); n += 7) {
        // Starts with the empty text and grows by 7 bytes a step. The loop bound leaves out the
        // copy that lacks just the last byte, since a text without a closing newline would still
        // be complete JSON.
        auto r = content::parseLevel(text->substr(0, n), "19.json", 19);
        EXPECT_FALSE(r.ok()) << n;
        // Must be an ASSERT: errors[0] is read on the next line, which is undefined for an empty
        // list.
        ASSERT_FALSE(r.errors.empty());
        // rfind with position 0 can match only at the very start, so this tests that the error
        // begins with the file name.
        EXPECT_EQ(r.errors[0].rfind("19.json: ", 0), 0u) << r.errors[0];
    }
    // Bytes swapped for others: read or refused, and refused with errors.
    std::uint64_t seed = 7;
    // Mostly characters that carry meaning in JSON, so that a swap tends to hit structure, strings
    // and numbers instead of merely changing a letter.
    const std::string junk = "{}[]\",:0-9.eE \\x";
    for (int round = 0; round < 300; ++round) {
        std::string damaged = *text;
        // Three swaps a round. They may fall on the same byte or put back the character that was
        // there, so a damaged text can still be valid, and the check below doesn't demand a
        // refusal.
        for (int k = 0; k < 3; ++k) {
            // A linear congruential step that wraps modulo 2^64, which is well defined for
            // unsigned numbers. The seed is fixed, so every run damages the same bytes and a
            // failure can be repeated.
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            // Position and character come from the higher bits, because the low bits of such a
            // generator repeat after short cycles. The modulo keeps both indexes in range; the
            // size doesn't change, as bytes are replaced and not inserted.
            damaged[(seed >> 33) % damaged.size()] = junk[(seed >> 17) % junk.size()];
        }
        auto r = content::parseLevel(damaged, "19.json", 19);
        // Success and an empty error list must go together: neither a level taken with errors nor
        // a refusal without a reason is allowed.
        EXPECT_EQ(r.ok(), r.errors.empty());
    }
}

}  // namespace
