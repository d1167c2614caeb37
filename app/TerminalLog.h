#pragma once
// What the terminal shows of the log. The log file keeps every line with the channel the
// publisher's layers gave it; the terminal shows the warnings and errors a person needs.
// The ad units' own lines (no fills, expired caches reloading, failed shows: the normal
// run of a sandbox or a real network) are counted instead and summed up in one line at
// the end of the run. `--verbose` shows every line, information included, as it comes.
#include <string>
#include <string_view>

namespace app {

/// A line of the ad units: "VESSAMSG " followed by the tag of a controller (an adapter or
/// their base, "…Controller") or of a placement ("AdvertPlacement").
[[nodiscard]] bool isAdUnitLine(std::string_view text);

/// Sets the terminal's share of the log for this run.
void installTerminalLog(bool verbose);

/// The end-of-run line for the ad units' warnings and errors kept from the terminal, naming
/// the log file; empty when there were none (or the run was verbose).
[[nodiscard]] std::string adUnitSummary(const std::string& logPath);

}  // namespace app
