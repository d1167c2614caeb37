// Journeys: recorded runs in tests/journeys/, each replayed through the executable on a
// fresh data folder and checked on what the player sees and the publisher receives: the
// exit code, the screen the run ends on, the saved progress, the analytics in order and the
// addresses opened. A journey with a settings.json of its own runs on it. A journey whose
// outputs change names the first line that differs from its expected.txt;
// TIMBERLINE_UPDATE_JOURNEYS=1 writes them anew (then read the diff).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include "ShellRun.h"
#include "app/GameProcess.h"
#include "app/Recording.h"
#include "app/Replay.h"

namespace {

namespace fs = std::filesystem;
using shelltest::readAll;

// Turns a run of the game into text that can be compared, and tests the recording format behind
// it. journeyNames finds the folders that become test parameters; replay runs one recording on a
// data folder and joins its outputs in a fixed order; expectAsRecorded compares that text with
// expected.txt through firstDifference, or writes it. Other tests call app::parseRecording and
// app::replayOptions directly, hand the executable bad recordings, or record a run in a window and
// replay it headless.
const fs::path kJourneys = fs::path(TIMBERLINE_SOURCE_DIR) / "tests" / "journeys";

// A newline at the very end adds no empty line: "a\nb\n" and "a\nb" both give two lines, so
// firstDifference does not see a missing last newline.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Called while the suite is instantiated, before any test runs. A folder without recording.txt is
// passed over, and sorting gives the tests a fixed order whatever the file system lists first.
std::vector<std::string> journeyNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kJourneys))
        if (entry.is_directory() && fs::exists(entry.path() / "recording.txt"))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

/// The analytics as "service event param" lines: everything but the time stamp.
std::string analyticsLines(const std::string& jsonl) {
    std::string out;
    for (const std::string& line : linesOf(jsonl)) {
        // With exceptions switched off, a broken line comes back as a discarded value. It then
        // goes into the text as "unreadable", where it shows up as a difference instead of ending
        // the test.
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) {
            out += "unreadable " + line + '\n';
            continue;
        }
        // A key that is absent counts as empty, so a line without param ends in a space.
        out += j.value("service", "") + ' ' + j.value("event", "") + ' ' + j.value("param", "") + '\n';
    }
    return out;
}

/// The addresses the game had the desktop open, sorted: the openers run side by side, and on
/// after a short run ends, so the file is read once it has stopped growing.
std::string openedAddresses(const fs::path& file) {
    std::string last = readAll(file);
    // The file counts as finished after three reads in a row, 100 ms apart, that bring nothing
    // new. A change sets the count back to 0, so the wait is at least 300 ms.
    for (int still = 0; still < 3;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string now = readAll(file);
        still = now == last ? still + 1 : 0;
        last = now;
    }
    auto lines = linesOf(last);
    // Sorting removes the chance order of the openers but keeps duplicates: an address opened
    // twice gives two lines.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& l : lines) out += l + '\n';
    return out;
}

/// Where the expected and the observed outputs first differ, as a message; empty when alike.
std::string firstDifference(const std::string& expected, const std::string& observed) {
    const auto want = linesOf(expected), got = linesOf(observed);
    for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
        const std::string w = i < want.size() ? want[i] : "(nothing)", g = i < got.size() ? got[i] : "(nothing)";
        if (w != g)
            return "expected.txt line " + std::to_string(i + 1) + " differs\n  expected: " + w + "\n  observed: " + g;
    }
    return {};
}

class JourneyTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/timberline-journey-XXXXXX";
        // mkdtemp writes the chosen name into pattern, so dir_ can be set only after it has
        // succeeded.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // A desktop opener that writes down what it was asked to open.
        fs::create_directories(dir_ / "bin");
        // The stream is a temporary and closes at the end of the statement, so the script is
        // complete before a game can start it. Each call appends its first argument as one line.
        std::ofstream(dir_ / "bin" / "xdg-open")
            << "#!/bin/sh\necho \"$1\" >> '" << (dir_ / "opened.txt").string() << "'\n";
        // Without the execute bit the search along PATH would pass the script over.
        fs::permissions(dir_ / "bin" / "xdg-open", fs::perms::owner_all);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    /// Replays the journey on a fresh data folder with `extra` options; its outputs as text.
    std::string replay(const std::string& name, const std::string& data, std::vector<std::string> extra) {
        gametest::Launch l;
        l.args = {"--data-dir", (dir_ / data).string(), "--replay", (kJourneys / name / "recording.txt").string(),
                  "--print-screen"};
        l.args.insert(l.args.end(), extra.begin(), extra.end());
        l.env = {{"PATH", (dir_ / "bin").string() + ":" + std::getenv("PATH")}};
        // A journey of a publisher's build brings its settings.json: the shipped one gives no
        // address to the about panel.
        if (const fs::path settings = kJourneys / name / "settings.json"; fs::exists(settings))
            l.env.emplace_back("TIMBERLINE_ASSETS", gametest::assetsWithSettings(dir_ / ("assets-" + data), settings));
        l.timeoutSeconds = 120;
        const auto run = gametest::run(l);
        std::string out = "exit " + std::to_string(run.exitCode) + "\n--- screen\n";
        // stdout holds the screen; the log's warnings and errors go to stderr, not compared.
        for (const std::string& line : linesOf(run.output))
            if (line.starts_with("screen ") || line.starts_with("text ") || line.starts_with("button "))
                out += line + '\n';
        gametest::Launch prefs;
        prefs.args = {"--data-dir", (dir_ / data).string(), "--print-prefs"};
        out += "--- saved progress\n" + gametest::run(prefs).output;
        out += "--- analytics\n" + analyticsLines(readAll(dir_ / data / "analytics.jsonl"));
        out += "--- opened\n" + openedAddresses(dir_ / "opened.txt");
        fs::remove(dir_ / "opened.txt");
        return out;
    }

    void expectAsRecorded(const std::string& name, const std::string& observed) {
        const fs::path expectedFile = kJourneys / name / "expected.txt";
        // Only the value "1" writes the file, and then nothing is compared. With any other value
        // the comparison goes ahead.
        if (const char* update = std::getenv("TIMBERLINE_UPDATE_JOURNEYS"); update && std::string(update) == "1") {
            std::ofstream(expectedFile) << observed;
            return;
        }
        ASSERT_TRUE(fs::exists(expectedFile)) << "journey " << name << " has no expected.txt";
        const std::string diff = firstDifference(readAll(expectedFile), observed);
        EXPECT_TRUE(diff.empty()) << "journey " << name << ": " << diff;
    }

    fs::path dir_;
};

TEST_P(JourneyTest, HeadlessReplayGivesTheExpectedOutputsAndRecordsItselfAgain) {
    const std::string name = GetParam();
    const std::string observed = replay(name, "headless", {"--headless", "--record", (dir_ / "again.txt").string()});
    expectAsRecorded(name, observed);
    // The replay's own recording holds the same seed, options and inputs.
    std::string error;
    const auto original = app::parseRecording(readAll(kJourneys / name / "recording.txt"), &error);
    ASSERT_TRUE(original) << error;
    const auto again = app::parseRecording(readAll(dir_ / "again.txt"), &error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->seed, original->seed);
    EXPECT_EQ(again->options.size(), original->options.size());
    std::string want, got;
    // The inputs are compared as recording lines, so a failure prints them in the form they have
    // in the file.
    for (const auto& i : original->inputs) want += app::recordingLine(i) + '\n';
    for (const auto& i : again->inputs) got += app::recordingLine(i) + '\n';
    EXPECT_EQ(got, want);
    // Without an end line a replay runs 120 frames past the last input: an input at frame 40 gives
    // 160, and a recording without inputs gives 120.
    const std::uint64_t lastInput = original->inputs.empty() ? 0 : original->inputs.back().frame;
    EXPECT_EQ(again->end, original->end.value_or(lastInput + 120));
}

// GoogleTest allows only letters, digits and underscores in these names, so
// "fresh-install-levels-1-3" becomes "fresh_install_levels_1_3". Two folders that differ only in
// "-" and "_" would clash.
INSTANTIATE_TEST_SUITE_P(Journeys, JourneyTest, ::testing::ValuesIn(journeyNames()), [](const auto& info) {
    std::string n = info.param;
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
});

// One journey in a window too (software rendering makes it the slow one): the window loop
// steps the recorded frames as a headless run does.
class WindowJourneyTest : public JourneyTest {};

TEST_F(WindowJourneyTest, ReplayInAWindowEndsAsTheHeadlessOne) {
    const std::string name = "fresh-install-levels-1-3";
    // Skipped whatever the variable's value, so that expected.txt is written by the headless
    // replay alone.
    if (std::getenv("TIMBERLINE_UPDATE_JOURNEYS")) GTEST_SKIP() << "writing the expected outputs";
    // Without --headless the game opens a window, which --screenshot requires.
    const std::string observed = replay(name, "window", {"--screenshot", (dir_ / "last.png").string()});
    expectAsRecorded(name, observed);
    EXPECT_TRUE(fs::exists(dir_ / "last.png")) << "the window drew the journey's last frame";
}

TEST(RecordingFile, ReadsWhatItWritesAndNamesTheLineOfAFault) {
    app::Recording r;
    r.seed = 42;
    r.options = {"--level", "7", "--lang", "zh"};
    // 141.99998f printed with the usual six digits would read back as 142, so it shows whether
    // positions are written in full. Two inputs share frame 9: equal frames are allowed and their
    // order is kept.
    r.inputs = {{3, {eng::InputEvent::Kind::PointerDown, {141.99998f, 0.5f}}},
                {4, {eng::InputEvent::Kind::PointerUp, {270, 480}}},
                {9, {eng::InputEvent::Kind::KeyDown, {}, eng::Key::Escape}},
                {9, {eng::InputEvent::Kind::KeyUp, {}, eng::Key::P}},
                {12, {eng::InputEvent::Kind::FocusLost}}};
    // The file is put together in its required order: header, inputs, then the end line, after
    // which nothing may follow.
    std::string text = app::recordingHeader(r);
    for (const auto& i : r.inputs) text += app::recordingLine(i) + '\n';
    text += "end 20\n";
    std::string error;
    const auto back = app::parseRecording(text, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->seed, 42u);
    EXPECT_EQ(back->options, r.options);
    ASSERT_EQ(back->inputs.size(), r.inputs.size());
    for (std::size_t i = 0; i < r.inputs.size(); ++i) {
        EXPECT_EQ(back->inputs[i].frame, r.inputs[i].frame);
        EXPECT_EQ(back->inputs[i].event.kind, r.inputs[i].event.kind);
        EXPECT_EQ(back->inputs[i].event.pos.x, r.inputs[i].event.pos.x) << "positions read back exactly";
        EXPECT_EQ(back->inputs[i].event.pos.y, r.inputs[i].event.pos.y);
        EXPECT_EQ(back->inputs[i].event.key, r.inputs[i].event.key);
    }
    EXPECT_EQ(back->end, 20u);
    // "+N" counts from the line above.
    const auto relative = app::parseRecording("timberline-recording 1\nseed 1\n10 key P\n+5 key-up P\n", &error);
    ASSERT_TRUE(relative) << error;
    // 10 from the line above plus 5.
    EXPECT_EQ(relative->inputs.at(1).frame, 15u);

    struct Bad {
        const char* text;
        const char* error;
    };
    const Bad bad[] = {
        {"seed 1\n", "line 1: a recording begins with"},
        {"timberline-recording 2\nseed 1\n", "line 1: version 2"},
        {"timberline-recording 1\n", "the recording has no seed"},
        {"timberline-recording 1\nseed 1\n\n# note\n5 tap 1 2\n", "line 5: unknown input \"tap\""},
        {"timberline-recording 1\nseed 1\n5 down 1\n", "line 3: down needs a position"},
        {"timberline-recording 1\nseed 1\n5 key F13\n", "line 3: key needs a key name"},
        {"timberline-recording 1\nseed 1\n5 key P\n4 key-up P\n", "line 4: frame 4 comes before frame 5"},
        {"timberline-recording 1\nseed 1\n0 key P\n", "line 3: frames count from 1"},
        {"timberline-recording 1\nseed 1\nend 5\n6 key P\n", "line 4: nothing may follow"},
        {"timberline-recording 1\nseed 1\n9 key P\nend 5\n", "line 4: end comes before"},
        {"timberline-recording 1\nseed 1\nscreen 10 10\n", "line 3: screen needs"},
        {"timberline-recording 1\nseed x\n", "line 2: seed needs"},
    };
    for (const Bad& b : bad) {
        // The string is shared by all rows; a message left from the row before could otherwise
        // pass for this one's.
        error.clear();
        EXPECT_FALSE(app::parseRecording(b.text, &error)) << b.text;
        EXPECT_NE(error.find(b.error), std::string::npos) << b.text << " gave: " << error;
    }
}

}  // namespace

namespace {

TEST(ReplayOptions, TheRecordingDecidesTheGameTheCommandLineTheRun) {
    app::Recording r;
    r.seed = 9;
    r.options = {"--level", "9", "--ad-sandbox", "nofill.json", "--lang", "zh"};
    r.screenWidth = 600;
    r.screenHeight = 1000;
    r.inputs = {{40, {eng::InputEvent::Kind::KeyDown, {}, eng::Key::P}}};
    app::Options given;
    given.headless = true;
    given.dataDir = "/tmp/d";
    auto merged = app::replayOptions(given, r, "/journeys/j");
    ASSERT_TRUE(merged.ok()) << merged.error;
    const app::Options& o = merged.options;
    EXPECT_EQ(o.seed, 9u);
    EXPECT_EQ(o.level, 9);
    EXPECT_EQ(o.lang, "zh");
    EXPECT_EQ(o.adSandbox, "/journeys/j/nofill.json") << "found beside the recording";
    EXPECT_EQ(o.windowWidth, 600);
    EXPECT_EQ(o.windowHeight, 1000);
    EXPECT_EQ(o.frames, 40 + 120) << "no end: two seconds past the last input";
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    r.end = 70;
    // An end in the recording takes the place of the 120 frame rule: 70, not 160.
    EXPECT_EQ(app::replayOptions(given, r, "/j").options.frames, 70);
    // What the recording decides cannot be given again.
    for (auto set : {+[](app::Options& g) { g.level = 2; }, +[](app::Options& g) { g.seed = 1; },
                     +[](app::Options& g) { g.autoplay = true; }, +[](app::Options& g) { g.frames = 5; }}) {
        // Each setter works on a new copy, so every option is refused on its own account. The plus
        // signs turn the lambdas into plain function pointers, giving the list a single element
        // type.
        app::Options g = given;
        set(g);
        EXPECT_FALSE(app::replayOptions(g, r, "/j").ok());
    }
    // Options from the recording are checked too, and the error says that they came from there and
    // not from the command line.
    r.options = {"--level", "500"};
    EXPECT_NE(app::replayOptions(given, r, "/j").error.find("the recording's options"), std::string::npos);
}

TEST(ReplayOptions, TheExecutableRefusesABadRecordingNamingItsLine) {
    char pattern[] = "/tmp/timberline-badrec-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    std::ofstream(dir / "bad.txt") << "timberline-recording 1\nseed 1\n12 tap 3 4\n";
    gametest::Launch l;
    l.args = {"--data-dir", (dir / "data").string(), "--headless", "--replay", (dir / "bad.txt").string()};
    auto run = gametest::run(l);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("bad.txt: line 3: unknown input \"tap\""), std::string::npos) << run.output;
    // The file is made valid for the second run, which leaves --level as the only thing to refuse.
    l.args.insert(l.args.end(), {"--level", "3"});
    std::ofstream(dir / "bad.txt") << "timberline-recording 1\nseed 1\n";
    run = gametest::run(l);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.output.find("--level does not go with --replay"), std::string::npos) << run.output;
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

namespace {

// A run recorded in a window, paced as a player sees it (the bot's taps as the input),
// replayed headless: the same saved progress and the same analytics.
TEST_F(WindowJourneyTest, ARunRecordedInAWindowReplaysHeadlessToTheSameEnd) {
    const std::string recording = (dir_ / "window.txt").string();
    gametest::Launch l;
    l.args = {"--data-dir", (dir_ / "window").string(), "--autoplay", "--levels", "1-2", "--record", recording};
    // The offscreen driver sends the game through its window loop without needing a display.
    l.env = {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}};
    l.timeoutSeconds = 120;
    ASSERT_EQ(gametest::run(l).exitCode, 0);
    // The replay gets a data folder of its own, so it cannot start from the progress of the
    // recorded run. Only args is replaced; the environment and the timeout stay.
    l.args = {"--data-dir", (dir_ / "replayed").string(), "--headless", "--replay", recording};
    ASSERT_EQ(gametest::run(l).exitCode, 0);
    auto prefs = [&](const char* data) {
        gametest::Launch p;
        p.args = {"--data-dir", (dir_ / data).string(), "--print-prefs"};
        return gametest::run(p).output;
    };
    // Shows that the recorded run got somewhere: two empty stores would also be equal in the next
    // check. The search for level2_success does the same for the analytics.
    EXPECT_NE(prefs("window").find("\n2\t1\n"), std::string::npos) << "the bot won level 2 in the window";
    EXPECT_EQ(prefs("replayed"), prefs("window"));
    const std::string analytics = analyticsLines(readAll(dir_ / "window" / "analytics.jsonl"));
    EXPECT_NE(analytics.find(" level2_success "), std::string::npos);
    // analyticsLines leaves out the time stamps, which differ between a paced run and its replay.
    EXPECT_EQ(analyticsLines(readAll(dir_ / "replayed" / "analytics.jsonl")), analytics);
}

}  // namespace
