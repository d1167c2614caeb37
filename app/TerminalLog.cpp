/*
 * Decides which log lines reach stderr: outside verbose runs a filter holds back and counts the ad
 * units' warnings and errors, and that count becomes one closing line.
 */
#include "app/TerminalLog.h"
#include <atomic>
#include "engine/core/Log.h"

namespace app {

namespace {
std::atomic<int>& withheld() {
    static std::atomic<int> n{0};
    return n;
}
}  // namespace

bool isAdUnitLine(std::string_view text) {
    constexpr std::string_view prefix = "VESSAMSG ";
    if (!text.starts_with(prefix)) return false;
    text.remove_prefix(prefix.size());
    const std::string_view tag = text.substr(0, text.find(' '));
    // "VESSAMSG BannerController no fill" gives the tag "BannerController", which matches; the
    // length test keeps out a bare "Controller", exactly ten characters.
    return tag == "AdvertPlacement" || (tag.size() > 10 && tag.ends_with("Controller"));
}

void installTerminalLog(bool verbose) {
    // Each install counts from zero, so the summary covers only lines held back since then.
    withheld() = 0;
    if (verbose) {
        eng::Log::setStderrMinimum(eng::LogChannel::Info);
        eng::Log::setStderrFilter({});
        return;
    }
    eng::Log::setStderrMinimum(eng::LogChannel::Warning);
    eng::Log::setStderrFilter([](const eng::LogLine& line) {
        if (!isAdUnitLine(line.text)) return true;
        ++withheld();
        return false;
    });
}

std::string adUnitSummary(const std::string& logPath) {
    const int n = withheld();
    if (n == 0) return {};
    return "timberline: the ad units wrote " + std::to_string(n) +
           (n == 1 ? " warning or error" : " warnings and errors") + " (no fills, reloads, failed shows), kept in " +
           logPath + "; --verbose shows them\n";
}

}  // namespace app
