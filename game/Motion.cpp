/*
 * Computes where a mover's motions put its object at a given time, and the box a group covers over
 * the whole motion. One constant table holds a row per kind of motion, with function pointers for
 * whether it is active, its pose and its far points; another describes the mover's fields. poseAt
 * adds up the poses of the active rows, while sweep reads the far points of the same rows, so both
 * follow one definition of each motion. Nothing here keeps state between calls: results depend on
 * the arguments alone.
 */
#include "game/Motion.h"
#include <algorithm>
#include <array>
#include <cmath>
#include "engine/anim/Tween.h"

namespace motion {

namespace {

// Positive degrees turn counterclockwise: (1, 0) at 90 becomes (0, 1).
eng::Vec2 rotateZ(eng::Vec2 v, float degrees) {
    float a = degrees * eng::kDeg2Rad;
    float c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

bool slides(const MoverFields& m) {
    return m.X || m.Y;
}

// ---- the kinds ----------------------------------------------------------------------------

Pose turnAt(const MoverFields&, float rot, float, float t) {
    // The angle grows without wrapping: 90 degrees per second gives 450 after 5 seconds.
    return {{}, rot * t};
}

std::vector<eng::Vec2> noReach(const MoverFields&, float) {
    // Fills the turn row's reach column; sweep skips rows without a path, so it never asks for
    // these points.
    return {};
}

// Shared by slideXAt and the row's reach, so the path and the box built around it agree on the far
// point.
eng::Vec2 slideXEnd(const MoverFields& m, float rotation) {
    return rotateZ({m.moveXVal, 0}, rotation);
}

eng::Vec2 slideYEnd(const MoverFields& m, float rotation) {
    return rotateZ({0, m.moveYVal}, rotation);
}

Pose slideXAt(const MoverFields& m, float, float rotation, float t) {
    eng::Vec2 end = slideXEnd(m, rotation);
    return {eng::Vec3{end.x, end.y, 0} * eng::pingPong(t, m.moveTime), 0};
}

Pose slideYAt(const MoverFields& m, float, float rotation, float t) {
    eng::Vec2 end = slideYEnd(m, rotation);
    return {eng::Vec3{end.x, end.y, 0} * eng::pingPong(t, m.moveTime), 0};
}

Pose circleAt(const MoverFields& m, float, float, float t) {
    // A zero circleTime would divide by zero, so the object then rests at circleStart. With
    // circleStart 90 and circleTime 4, one second gives 180 degrees, left of the centre; with -4
    // it gives 0, right of it.
    float degrees = m.circleStart + (m.circleTime != 0 ? 360.0f * t / m.circleTime : 0.0f);
    float a = degrees * eng::kDeg2Rad;
    return {{m.circleRadius * std::cos(a), m.circleRadius * std::sin(a), 0}, 0};
}

std::vector<eng::Vec2> circleReach(const MoverFields& m, float) {
    float r = m.circleRadius;
    // These four extremes bound the full circle, so neither circleStart nor the direction matters.
    return {{r, 0}, {-r, 0}, {0, r}, {0, -r}};
}

// When X and Y are both set, only the x slide is active.
const MotionKind kKinds[] = {
    {"turn", "rotate", [](const MoverFields& m) { return m.rotate; }, false, false, turnAt, noReach},
    {"slide x", "X", [](const MoverFields& m) { return m.X; }, true, true, slideXAt,
     [](const MoverFields& m, float rotation) { return std::vector<eng::Vec2>{slideXEnd(m, rotation)}; }},
    {"slide y", "Y", [](const MoverFields& m) { return m.Y && !m.X; }, true, true, slideYAt,
     [](const MoverFields& m, float rotation) { return std::vector<eng::Vec2>{slideYEnd(m, rotation)}; }},
    {"circle", "circle", [](const MoverFields& m) { return m.circle; }, true, false, circleAt, circleReach},
};

// ---- the fields ---------------------------------------------------------------------------

const MoverField kFields[] = {
    {"rotate", &MoverFields::rotate, nullptr, "", FieldRule::Any, "turn about the root's own z axis"},
    {"X", &MoverFields::X, nullptr, "", FieldRule::Any, "slide along the root's own x axis, out by moveXVal and back"},
    {"Y", &MoverFields::Y, nullptr, "", FieldRule::Any, "the same along y with moveYVal (not together with X)"},
    {"rotVal", &MoverFields::rotVal, [](const MoverFields& m) { return m.rotate; }, "rotate is true",
     FieldRule::Ordered, "degrees per second (min, max); the speed is drawn between them at start"},
    {"moveXVal", &MoverFields::moveXVal, [](const MoverFields& m) { return m.X; }, "X is true", FieldRule::NotZero,
     "world units of the x slide (negative: the other way)"},
    {"moveYVal", &MoverFields::moveYVal, [](const MoverFields& m) { return m.Y && !m.X; }, "Y is true",
     FieldRule::NotZero, "world units of the y slide (negative: the other way)"},
    {"moveTime", &MoverFields::moveTime, slides, "the mover slides", FieldRule::AboveZero,
     "seconds of one pass of the slide"},
    {"dontDestroy", &MoverFields::dontDestroy, nullptr, "", FieldRule::Any, "an axe hit leaves the mover running"},
    {"circle", &MoverFields::circle, nullptr, "", FieldRule::Any,
     "run round a circle about the root's position, the root kept upright"},
    {"circleRadius", &MoverFields::circleRadius, [](const MoverFields& m) { return m.circle; }, "circle is true",
     FieldRule::AboveZero, "world units from the position to the root"},
    {"circleTime", &MoverFields::circleTime, [](const MoverFields& m) { return m.circle; }, "circle is true",
     FieldRule::NotZero, "seconds of one round (negative: clockwise)"},
    {"circleStart", &MoverFields::circleStart, nullptr, "", FieldRule::Any,
     "degrees round the circle where the root starts: 0 right of the position, 90 above"},
};

}  // namespace

std::span<const MoverField> moverFields() {
    return kFields;
}

std::span<const MotionKind> motionKinds() {
    return kKinds;
}

Pose poseAt(const MoverFields& m, float rot, float rotation, float t) {
    Pose pose;
    for (const MotionKind& k : kKinds) {
        if (!k.active(m)) continue;
        // The slide's direction comes from the fixed rotation, not from the turn summed here, so a
        // turning object still slides in a straight line.
        Pose p = k.at(m, rot, rotation, t);
        pose.offset = pose.offset + p.offset;
        pose.turn += p.turn;
    }
    return pose;
}

Area sweep(const MoverFields* m, eng::Vec3 position, float rotation, eng::Vec2 offset, eng::Vec2 half) {
    bool turns = false;
    if (m)
        for (const MotionKind& k : kKinds) turns = turns || (!k.path && k.active(*m));
    float hx = half.x, hy = half.y;
    float cx = position.x, cy = position.y;
    // With half (3, 4) and offset (0, 2) the half-size becomes 5 + 2 = 7 both ways, centred on the
    // root.
    if (turns) {
        // The group swings round the root: every way it can face, at the offset's radius.
        hx = hy = std::hypot(hx, hy) + std::hypot(offset.x, offset.y);
    } else {
        // The offset is in the root's frame and the position is not, so it is rotated before being
        // added.
        eng::Vec2 at = rotateZ(offset, rotation);
        cx += at.x;
        cy += at.y;
    }
    // Kept unchanged because each far point shifts this box, not the growing one. For x from -1 to
    // 1 and a circle of radius 2, the result is -3 to 3; shifting the grown box would add up the
    // points.
    const Area still{cx - hx, cx + hx, cy - hy, cy + hy};
    Area a = still;
    if (!m) return a;
    for (const MotionKind& k : kKinds) {
        // Turning in place is already covered by the widened half-size.
        if (!k.path || !k.active(*m)) continue;
        for (eng::Vec2 p : k.reach(*m, rotation)) {
            a.minX = std::min(a.minX, still.minX + p.x);
            a.maxX = std::max(a.maxX, still.maxX + p.x);
            a.minY = std::min(a.minY, still.minY + p.y);
            a.maxY = std::max(a.maxY, still.maxY + p.y);
        }
    }
    return a;
}

}  // namespace motion
