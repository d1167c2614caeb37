#pragma once
// The list of the game's levels: assets/levels/levels.txt, one row a level in play order,
// its number and where its file comes from (made by tools/levelgen from its rules, or by
// hand). Everything that needs the number of levels or a level's origin reads it here: the
// scene list, the menus, the command line, the bot, levelgen and the tools.
#include <string>
#include <string_view>
#include <vector>

namespace content {

enum class LevelSource {
    Generated,  ///< tools/levelgen writes the file; a test checks it still does, byte for byte
    HandMade,   ///< a designer wrote the file; levelgen leaves it alone
};

struct LevelEntry {
    int level = 0;
    LevelSource source = LevelSource::Generated;
};

struct LevelManifest {
    std::vector<LevelEntry> levels;   ///< levels[i] is level i + 1
    std::vector<std::string> errors;  ///< each "<file>: line <n>: <problem>"
    [[nodiscard]] bool ok() const { return errors.empty() && !levels.empty(); }
    [[nodiscard]] int count() const { return static_cast<int>(levels.size()); }
    /// Where level `n`'s file comes from; Generated for a number outside the list.
    [[nodiscard]] LevelSource sourceOf(int n) const;
};

/// Reads a manifest text: after "#" a line is a comment; every other line is a level's
/// number and its source ("generated" or "hand-made"), the numbers 1, 2, 3 ... in order.
[[nodiscard]] LevelManifest parseLevelManifest(std::string_view text, const std::string& fileName);

/// The shipped manifest, read once per assets folder. A missing or broken one is logged as
/// an error and stands for 100 generated levels, so the game still has its levels.
[[nodiscard]] const LevelManifest& levelManifest();
/// The number of levels the game has: the rows of the shipped manifest.
[[nodiscard]] int levelCount();
/// assets/levels/levels.txt in the shipped files.
[[nodiscard]] std::string levelManifestPath();
[[nodiscard]] std::string_view sourceName(LevelSource s);

}  // namespace content
