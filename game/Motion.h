#pragma once
// The movers' motions, described once. `MoverFields` are the values a level gives a mover;
// `moverFields()` describes each of them (its name in the level file, its type, when a level
// must give it, the rule its value follows), and `motionKinds()` lists the kinds of motion (turn,
// slide along x or y, circle), each a pure "where is the object t seconds after it started".
// MovementScript, the level file's reader, writer and rules, the autoplay bot and levelgen
// all walk these two tables, so a new motion is a row in each (docs/extending.md).
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>
#include "engine/core/Math.h"

namespace motion {

/// What a level sets on a mover. `rot`, the turning speed, is not here: the mover draws it
/// from `rotVal` when it starts.
struct MoverFields {
    bool rotate = false;               ///< turn the object about its own z axis
    bool X = false;                    ///< slide along the object's own x axis
    bool Y = false;                    ///< slide along its own y axis (only when X is false)
    std::pair<float, float> rotVal{};  ///< (minimum, maximum) turning speed, degrees per second
    float moveXVal = 0;                ///< length of the x slide, world units
    float moveYVal = 0;                ///< length of the y slide, world units
    float moveTime = 0;                ///< seconds for one pass of the slide
    bool dontDestroy = false;          ///< an axe hit leaves the mover (and its slide) running
    bool circle = false;               ///< run round a circle about the object's place, kept upright
    float circleRadius = 0;            ///< world units
    float circleTime = 0;              ///< seconds for one round; negative runs clockwise
    float circleStart = 0;             ///< degrees round the circle where it starts: 0 right, 90 above
    bool operator==(const MoverFields&) const = default;
};

/// The rule a field's value follows once the field is needed (`Ordered`: whenever given).
enum class FieldRule { Any, NotZero, AboveZero, Ordered };

/// One field of a mover: how the level file names it and what it may hold.
struct MoverField {
    std::string_view name;
    std::variant<bool MoverFields::*, float MoverFields::*, std::pair<float, float> MoverFields::*> member;
    bool (*needed)(const MoverFields&);  ///< when a level must give it; null: never
    std::string_view neededWhen;         ///< why, as a refused file says it: "X is true"
    FieldRule rule;
    std::string_view meaning;  ///< one line for the docs
};

/// Every field, in the order the level file writes them.
[[nodiscard]] std::span<const MoverField> moverFields();

/// Where a motion has taken the object: an offset from its place (in its parent's frame)
/// and a turn about its own z axis, in degrees.
struct Pose {
    eng::Vec3 offset{};
    float turn = 0;
};

/// One kind of motion.
struct MotionKind {
    std::string_view name;  ///< "turn", "slide x", "slide y", "circle"
    std::string_view flag;  ///< the field that switches it on
    bool (*active)(const MoverFields&);
    /// It moves the object along a path (a mover follows one path at most); otherwise it
    /// turns the object in place.
    bool path;
    /// MovementScript runs it as a Tween on its object (the slide an axe hit removes with
    /// the mover); otherwise the mover sets the pose itself every frame.
    bool tweened;
    /// The pose `t` seconds after the start, for a root turned `rotation` degrees about z
    /// whose turning speed was drawn as `rot`.
    Pose (*at)(const MoverFields&, float rot, float rotation, float t);
    /// The path's far points (offsets in the parent's frame): the path stays in the box
    /// around them and the object's place.
    std::vector<eng::Vec2> (*reach)(const MoverFields&, float rotation);
};

[[nodiscard]] std::span<const MotionKind> motionKinds();

/// The pose of all the mover's motions at `t`.
[[nodiscard]] Pose poseAt(const MoverFields& m, float rot, float rotation, float t);

/// An axis-aligned box in the level's plane, world units.
struct Area {
    float minX, maxX, minY, maxY;
};

/// Everything a group covers over its mover's whole motion, seen along z: a root at
/// `position` turned `rotation` degrees, its group at `offset` in the root's frame with
/// half-size `half`, moved by `m` (none: it stands still). With a zero `half` the box is
/// where the group's centre goes.
[[nodiscard]] Area sweep(const MoverFields* m, eng::Vec3 position, float rotation, eng::Vec2 offset, eng::Vec2 half);

}  // namespace motion
