#pragma once
// The levels' three-star times as measured: assets/levels/stars.txt, written by
// tools/difficulty --write-stars from the simulated players' wins (docs/levels.md, "Stars").
// A row is a level's number and the time in seconds its round's clock may show at most for
// three stars ("-": any time). A level without a row asks for no time.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace content {

struct StarTable {
    std::map<int, float> seconds;     ///< by level number; 0: any time
    std::vector<std::string> errors;  ///< each "<file>: line <n>: <problem>"
    /// Level `n`'s three-star time; 0 (any time) for a level without a row.
    [[nodiscard]] float secondsOf(int n) const;
};

/// Reads a table text: after "#" a line is a comment; every other line is "level seconds"
/// (seconds a number above 0 and at most 99.99, or "-"). A faulty line is named in `errors`
/// and left out.
[[nodiscard]] StarTable parseStarTable(std::string_view text, const std::string& fileName);
/// The table as the file holds it (tenths of a second), under `header`: comment lines, each
/// given without its "# ".
[[nodiscard]] std::string formatStarTable(const StarTable& table, const std::vector<std::string>& header);

/// The shipped table, read once per assets folder; a missing file has no row, and each fault
/// of a present one is logged as an error once.
[[nodiscard]] const StarTable& starTable();
/// assets/levels/stars.txt in the shipped files.
[[nodiscard]] std::string starTablePath();

}  // namespace content
