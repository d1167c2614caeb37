#pragma once
// `timberline --check-config FILE...`: what candidate gbcfg.json, adcfg.json and
// settings.json files would do, before they are shipped or served. Each file is read by
// the game's own readers (in a scratch data folder, the player's is never touched); every
// member that cannot be used is named with its value and why, and what the files imply is
// printed: the channel and whether a device with the shipped one takes the file, the
// level-end ad's pacing over levels 1-30, and every placement's units, gates and play model.
#include <string>
#include <vector>

namespace app {

/// Prints the check on stdout. Exit code: 0 when everything is usable, 1 when anything is
/// not (a file that cannot be read or parsed, a member the game cannot use), 2 for a wrong
/// command line (no file, or two files of one kind).
[[nodiscard]] int runCheckConfig(const std::vector<std::string>& files);

}  // namespace app
