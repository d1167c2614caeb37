#pragma once
// One level as a designer writes it: assets/levels/<n>.json, read into plain data.
// The format is described in docs/levels.md. Reading never throws: a file that breaks
// the format, or a layout the gameplay cannot work with, is refused with errors that
// name the file, the element ("targets[2]") and the field.
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "engine/core/Math.h"
#include "game/Motion.h"

namespace content {

/// The fields of a `MovementScript`, as the level sets them (described in game/Motion.h).
using Mover = motion::MoverFields;

/// How an element is drawn; each kind allows its own shapes (docs/levels.md).
enum class Shape { Default, Round, Square, Plank, Log, Bomb, Barrel, Stone, Metal };

/// A target, a piece of wood, a danger object, a wall or the boss's body: a root at
/// `position` (world units), turned `rotation` degrees about z, whose group stands at
/// `offset` from the root (so a turning root swings the group around `position`).
struct LevelElement {
    eng::Vec3 position{};
    eng::Vec3 size{1, 1, 1};  ///< width, height, depth of the group, world units
    float rotation = 0;       ///< degrees about the view axis (z)
    eng::Vec2 offset{};       ///< group position in the root's frame, world units
    int pieces = 0;           ///< pieces it shatters into; 0: the kind's default
    Shape shape = Shape::Default;
    std::optional<Mover> mover;  ///< on the root
    bool operator==(const LevelElement&) const;
};

/// A `RandomTarget`: one of three alternative targets, chosen when the level starts.
struct RandomTargetGroup {
    std::vector<LevelElement> variants;  ///< exactly 3
    bool operator==(const RandomTargetGroup&) const = default;
};

/// The boss: its body and the numbers of its `BossScript`.
struct Boss {
    LevelElement body;
    float health = 0;
    float damage = 0;
    int noOfAxeRequired = 0;
    bool operator==(const Boss&) const = default;
};

struct LevelData {
    int level = 0;      ///< 1 ... levelCount(), the scene's name
    std::string title;  ///< a designer's name for the level (not shown in the game)
    std::vector<LevelElement> targets;
    std::vector<LevelElement> wood;
    std::vector<LevelElement> danger;
    std::vector<LevelElement> walls;
    std::vector<RandomTargetGroup> randomTargets;
    std::optional<Boss> boss;

    /// Target roots the round counts: every target plus one per random group.
    [[nodiscard]] int targetGroups() const { return static_cast<int>(targets.size() + randomTargets.size()); }
    /// Axes the round hands out: noOfAxeRequired (boss) or the target count, plus 2.
    [[nodiscard]] int axeBudget() const { return (boss ? boss->noOfAxeRequired : targetGroups()) + 2; }
    bool operator==(const LevelData&) const = default;
};

/// Where elements may stand: the part of the scene the throw can reach and the camera
/// shows (world units).
struct PlayField {
    static constexpr float minX = -2.6f, maxX = 2.6f;
    static constexpr float minY = -4.0f, maxY = 2.2f;
    static constexpr float minZ = 4.0f, maxZ = 30.0f;
};

struct LevelLoadResult {
    std::optional<LevelData> level;
    std::vector<std::string> errors;  ///< each "<file>: <element>: <field>: <problem>"
    [[nodiscard]] bool ok() const { return level.has_value(); }
    /// The errors joined by newlines.
    [[nodiscard]] std::string message() const;
};

/// Reads and checks a level text. `fileName` prefixes every error; `expectedLevel`, when
/// above 0, must equal the file's "level".
[[nodiscard]] LevelLoadResult parseLevel(std::string_view text, const std::string& fileName, int expectedLevel = 0);
/// Reads and checks a level file; a file named "<n>.json" must hold level n.
[[nodiscard]] LevelLoadResult loadLevelFile(const std::string& path);
/// assets/levels/<n>.json in the shipped files.
[[nodiscard]] std::string levelFilePath(int level);
/// The level as its file text: one element per line, fields in the documented order,
/// optional fields only when set, numbers in their shortest exact form.
[[nodiscard]] std::string writeLevel(const LevelData& level);

[[nodiscard]] std::string_view shapeName(Shape s);

}  // namespace content
