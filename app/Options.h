#pragma once
// Command line of the `timberline` executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool printPrefs = false;
    bool printTiming = false;
    bool verbose = false;     ///< every log line to the terminal, information included
    std::optional<int> msaa;  ///< samples per pixel; none: chosen by what they cost
    bool autoplay = false;
    bool adReport = false;     ///< print the ad units' figures after the run
    bool printScreen = false;  ///< print the screen's texts and buttons after the run
    std::optional<std::string> dataDir;
    std::optional<std::uint64_t> seed;
    std::optional<int> frames;
    std::optional<int> level;
    std::optional<std::string> screenshot;
    std::optional<std::string> lang;
    std::optional<std::string> report;
    std::optional<std::string> adSandbox;  ///< sandbox ad settings replacing the shipped ones
    std::optional<std::string> record;     ///< write the run's seed, options and inputs here
    std::optional<std::string> replay;     ///< play this recording back
    /// A screen to open and hold: main, levels, about, lose, ad or pause.
    std::optional<std::string> scene;
    int windowWidth = 540;
    int windowHeight = 960;
    int levelsFrom = 1, levelsTo = 0;  ///< levelsTo 0: the last level

    /// --player PROFILE: a simulated person plays one session (headless); with
    /// --quit-after-loss P (chance of leaving at a lose panel) and --session-levels N.
    std::optional<std::string> player;
    double quitAfterLoss = 0;
    int sessionLevels = 1000;

    /// --check-config FILE...: the candidate configuration files to check.
    std::vector<std::string> checkConfig;

    // --update-config: the remote update as a tool, with its own server, CA file and time-out.
    bool updateConfig = false;
    std::optional<std::string> server;
    std::optional<std::string> caFile;
    std::optional<double> timeoutSeconds;
};

struct ParseResult {
    Options options;
    std::string error;  ///< one line naming the flag; empty on success
    bool ok() const { return error.empty(); }
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usage();

}  // namespace app
