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
    bool autoplay = false;
    std::optional<std::string> dataDir;
    std::optional<std::uint64_t> seed;
    std::optional<int> frames;
    std::optional<int> level;
    std::optional<std::string> screenshot;
    std::optional<std::string> lang;
    std::optional<std::string> report;
    int windowWidth = 540;
    int windowHeight = 960;
    int levelsFrom = 1, levelsTo = 100;
};

struct ParseResult {
    Options options;
    std::string error;  ///< one line naming the flag; empty on success
    bool ok() const { return error.empty(); }
};

ParseResult parseOptions(const std::vector<std::string>& args);
std::string usage();

}  // namespace app
