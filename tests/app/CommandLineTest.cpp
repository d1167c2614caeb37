// The timberline command line: flags, bad values, and --print-prefs on a real data folder.
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include "ShellRun.h"
#include "app/Options.h"
#include "app/SceneShot.h"
#include "engine/platform/Preferences.h"

namespace {

// Tests the command line in two ways. The first tests hand argument lists to app::parseOptions
// inside the test process and look at the options or the error that comes back. The later ones
// start the built program through a shell and judge it by exit status, printed text and files in
// its data folder. Those runs work in temp folders named after the process id, which are removed
// before use so that leftovers of an earlier run cannot change the result.
TEST(CommandLineTest, GoodFlagsAreRead) {
    auto r = app::parseOptions({"--headless", "--data-dir", "/tmp/x", "--seed", "42", "--frames", "10", "--level", "7",
                                "--window", "720x1280", "--lang", "zh", "--levels", "3-9"});
    // An ASSERT, not an EXPECT: after a failed parse the options dereferenced below may hold
    // nothing.
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(*r.options.dataDir, "/tmp/x");
    EXPECT_EQ(*r.options.seed, 42u);
    EXPECT_EQ(*r.options.frames, 10);
    EXPECT_EQ(*r.options.level, 7);
    // The text is split at the x with the width first: 720x1280 gives a width of 720 and a height
    // of 1280.
    EXPECT_EQ(r.options.windowWidth, 720);
    EXPECT_EQ(r.options.windowHeight, 1280);
    EXPECT_EQ(*r.options.lang, "zh");
    EXPECT_EQ(r.options.levelsFrom, 3);
    EXPECT_EQ(r.options.levelsTo, 9);
    EXPECT_FALSE(r.options.updateConfig);
    EXPECT_FALSE(r.options.msaa);  // chosen by cost unless asked for
    EXPECT_EQ(app::parseOptions({"--msaa", "2"}).options.msaa, 2);
    for (const char* screen : {"main", "levels", "about", "lose", "ad", "pause"})
        EXPECT_EQ(app::parseOptions({"--scene", screen}).options.scene, std::string(screen));
    // "auto" leaves msaa as it is when the flag is not given at all, so both come out false.
    EXPECT_FALSE(app::parseOptions({"--msaa", "auto"}).options.msaa);

    // --server, --ca-file and --timeout are accepted here because --update-config stands beside
    // them; the table of bad flags has the same three refused on their own.
    r = app::parseOptions(
        {"--update-config", "--server", "https://staging.example.com/", "--ca-file", "ca.pem", "--timeout", "2.5"});
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_TRUE(r.options.updateConfig);
    EXPECT_EQ(*r.options.server, "https://staging.example.com/");
    EXPECT_EQ(*r.options.caFile, "ca.pem");
    // 2.5 has an exact binary form, so comparing the parsed double for equality holds without a
    // tolerance.
    EXPECT_EQ(*r.options.timeoutSeconds, 2.5);
}

TEST(CommandLineTest, BadFlagsNameTheFlag) {
    // The flag text is searched for in the error, so a row can ask for more than the flag's name,
    // as "--level given twice" does. Rows with a number sit on the edges: level 0 and 101 are
    // refused, a timeout of 0 is refused as well as -1, and the range 9-3 is refused where 3-9
    // passes above.
    struct Case {
        std::vector<std::string> args;
        const char* flag;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--seed", "-3"}, "--seed"},
        {{"--seed"}, "--seed"},
        {{"--frames", "ten"}, "--frames"},
        {{"--level", "101"}, "--level"},
        {{"--level", "0"}, "--level"},
        {{"--window", "540"}, "--window"},
        {{"--lang", "fr"}, "--lang"},
        {{"--data-dir"}, "--data-dir"},
        {{"--levels", "9-3"}, "--levels"},
        {{"--msaa", "3"}, "--msaa"},
        {{"--msaa"}, "--msaa"},
        {{"--update-config", "--server", "http://plain.example.com/"}, "--server"},
        {{"--update-config", "--timeout", "-1"}, "--timeout"},
        {{"--update-config", "--timeout", "0"}, "--timeout"},
        {{"--update-config", "--ca-file"}, "--ca-file"},
        {{"--server", "https://staging.example.com/"}, "--server"},  // only with --update-config
        {{"--timeout", "5"}, "--timeout"},
        {{"--ca-file", "ca.pem"}, "--ca-file"},
        {{"--scene", "shop"}, "--scene"},
        {{"--scene"}, "--scene"},
        {{"--record"}, "--record"},
        {{"--replay", ""}, "--replay"},
        {{"--headless", "--screenshot", "shot.png"}, "--screenshot"},  // nothing is drawn without a window
        {{"--autoplay", "--screenshot", "shot.png", "--headless"}, "--screenshot"},
        {{"--print-timing", "--headless"}, "--print-timing"},
        {{"--level", "3", "--headless", "--level", "4"}, "--level given twice"},
        {{"--headless", "--headless"}, "--headless given twice"},
        {{"--data-dir", "--print-screen"}, "--data-dir needs a folder"},
        {{"--report", "--headless"}, "--report needs a file name"},
    };
    for (auto& c : cases) {
        auto r = app::parseOptions(c.args);
        // args[0] names the failing row in the output; each row has at least one argument, so the
        // index is valid.
        EXPECT_FALSE(r.ok()) << c.args[0];
        EXPECT_NE(r.error.find(c.flag), std::string::npos) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << "one line: " << r.error;
    }
}

TEST(CommandLineTest, SceneTakesTheViewsOfItsTable) {
    const std::vector<std::string> views = app::sceneViewNames();
    // Without a lower bound an empty table would let the loop below pass with nothing checked.
    // Eight is the number of names spelled out in the error text further down.
    ASSERT_GE(views.size(), 8u);
    for (const std::string& v : views) EXPECT_TRUE(app::parseOptions({"--scene", v}).ok()) << v;
    auto r = app::parseOptions({"--scene", "shop"});
    // find has to return 0, so the error must begin with this text, while what follows it is left
    // open. A change to the names or their order in the message has to be made here too.
    EXPECT_EQ(r.error.find("--scene needs main, levels, about, lose, ad, pause, axes or locked"), 0u) << r.error;
}

using shelltest::run;

TEST(CommandLineTest, ExecutableExitCodesAndPrintPrefs) {
    namespace fs = std::filesystem;
    const std::string exe = std::string(TIMBERLINE_BINARY_DIR) + "/timberline";
    fs::path dir = fs::temp_directory_path() / ("tl-cli-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        // p lives in a block of its own so that it is destroyed, and the store closed, before the
        // program opens the same file.
        eng::Preferences p((dir / "prefs.db").string());
        p.setInt("Score", 20);
        p.setInt("BestScore", 30);
        p.setString("gbconfig", "{}");
    }
    int status = 0;
    std::string out = run(exe + " --data-dir " + dir.string() + " --print-prefs", &status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The entries come out sorted by bytes and not in the order they were set: Score was stored
    // first but follows BestScore, and gbconfig is last because capitals sort before small
    // letters. Numbers and strings print alike, as key, tab, value.
    EXPECT_EQ(out, "BestScore\t30\nScore\t20\ngbconfig\t{}\n");
    run(exe + " --no-such-flag 2>/dev/null", &status);
    // Status 2 stands for a command line that is refused, as in the two other refusals below;
    // status 1 is what the timing test expects of a run that started but could not deliver.
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string shot = (dir / "shot.png").string();
    run(exe + " --data-dir " + dir.string() + " --headless --screenshot " + shot + " 2>/dev/null", &status);
    EXPECT_EQ(WEXITSTATUS(status), 2) << "a screenshot that cannot be taken is no success";
    // The help names every key a player can press, the data folder and the exit codes.
    out = run(exe + " --help", &status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (const char* part :
         {"tap or click", "Escape", "  P ", "  M ", "F11", "D, U", "debug mode", "Data folder", "XDG_DATA_HOME",
          "./timberline-data", "Exit codes", "--scene", "--verbose", "y from the bottom"})
        EXPECT_NE(out.find(part), std::string::npos) << part;
    // A flag is never taken for a folder: no folder named after it is made.
    out = run("cd " + dir.string() + " && " + exe + " --data-dir --print-screen 2>&1", &status);
    EXPECT_EQ(WEXITSTATUS(status), 2) << out;
    // The whole output is compared, so it also pins what the program puts around the parser's
    // message: its name in front and the hint at --help behind.
    EXPECT_EQ(out, "timberline: --data-dir needs a folder (see --help)\n");
    // The command changed into dir first, so a folder made from the relative name would turn up
    // here.
    EXPECT_FALSE(fs::exists(dir / "--print-screen"));
    out = run(exe + " --version", &status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // rfind with position 0 can match at the start only, so this is a test for the prefix and
    // leaves the version itself open.
    EXPECT_EQ(out.rfind("timberline ", 0), 0u);
    fs::remove_all(dir);
}

TEST(CommandLineTest, PrintTimingGivesTheStartAndItsSteps) {
    namespace fs = std::filesystem;
    const std::string exe = std::string(TIMBERLINE_BINARY_DIR) + "/timberline";
    fs::path dir = fs::temp_directory_path() / ("tl-timing-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    int status = 0;
    // SDL's offscreen video driver gives the run a window without a display, and the dummy audio
    // driver does without a sound device. Stderr is dropped so that only the figures reach the
    // parsing below.
    const std::string out = run("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + exe + " --data-dir " +
                                    dir.string() + " --frames 3 --print-timing 2>/dev/null",
                                &status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Filled from pairs of a name and a number; reading stops at the first text that does not fit,
    // so a stray line would leave the figures after it missing.
    std::map<std::string, double> figures;
    std::istringstream lines(out);
    std::string key;
    double ms = 0;
    while (lines >> key >> ms) figures[key] = ms;
    // Presence is checked with count because figures[k] on a missing key would quietly add it with
    // the value 0. service_start_ms only has to be there; it is not part of the sum below.
    for (const char* k : {"start_to_first_frame_ms", "before_main_ms", "window_ms", "renderer_ms", "service_start_ms"})
        EXPECT_EQ(figures.count(k), 1u) << k << " in:\n" << out;
    // This figure also enters the sum below, from which 10 ms are taken off for coarse clocks:
    // with steps of 120, 80 and 60 ms the sum is 260, and the whole start must be over 250.
    EXPECT_GT(figures["before_main_ms"], 0);
    // The whole start holds each of its steps.
    EXPECT_GT(figures["start_to_first_frame_ms"],
              figures["before_main_ms"] + figures["window_ms"] + figures["renderer_ms"] - 10);  // 10 ms clock steps
    fs::remove_all(dir);
}

TEST(CommandLineTest, PrintTimingInARunTooShortToShowAFrameSaysSoAndFails) {
    namespace fs = std::filesystem;
    const std::string exe = std::string(TIMBERLINE_BINARY_DIR) + "/timberline";
    const fs::path dir = fs::temp_directory_path() / ("tl-timing-short-" + std::to_string(::getpid()));
    // figures tells which of two outputs is expected: the timing lines, or the message that no
    // scene was shown. A row must produce one and not the other.
    struct Case {
        int frames;
        int exitCode;
        bool figures;
    };
    // The two rows sit on either side of the limit: one frame ends the run before its first scene
    // is shown and gives status 1, two frames are enough for the figures and status 0.
    for (const Case c : {Case{1, 1, false}, Case{2, 0, true}}) {
        SCOPED_TRACE(c.frames);
        fs::remove_all(dir);
        int status = 0;
        // Stderr is joined to stdout here, so the search finds the message whichever of the two it
        // is written to.
        const std::string out = run("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + exe + " --data-dir " +
                                        dir.string() + " --frames " + std::to_string(c.frames) + " --print-timing 2>&1",
                                    &status);
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << out;
        EXPECT_EQ(out.find("start_to_first_frame_ms ") != std::string::npos, c.figures) << out;
        EXPECT_EQ(out.find("--print-timing: the run ended after 1 frames, before its first scene was shown") !=
                      std::string::npos,
                  !c.figures)
            << out;
    }
    fs::remove_all(dir);
}

TEST(CommandLineTest, MsaaIsKeptByTheBotsWindowedRun) {
    namespace fs = std::filesystem;
    const std::string exe = std::string(TIMBERLINE_BINARY_DIR) + "/timberline";
    const fs::path dir = fs::temp_directory_path() / ("tl-msaa-" + std::to_string(::getpid()));
    // 0 is tried as well as 2 because it is a choice too: the log must then say 0x, not a count
    // the program picked itself.
    for (const char* samples : {"2", "0"}) {
        SCOPED_TRACE(samples);
        // A new folder for each value, so the log read below cannot hold the line of the round
        // before.
        fs::remove_all(dir);
        int status = 0;
        run("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + exe + " --data-dir " + dir.string() +
                " --autoplay --levels 1-1 --frames 30 --msaa " + samples + " >/dev/null 2>&1",
            &status);
        const std::string log = shelltest::readAll(dir / "timberline.log");
        // The leading comma and space tie the match to the whole number: a log saying 12x would
        // not pass for 2x.
        EXPECT_NE(log.find(std::string(", ") + samples + "x multisampling"), std::string::npos) << log;
    }
    fs::remove_all(dir);
}

}  // namespace
