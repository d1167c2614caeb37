// The rules a level layout follows: the kinds' shapes and pieces, the play field, the boss's hits.
#include "content/LevelRules.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include "engine/core/NumberText.h"

namespace content {

const KindRules kTargetRules{"target", {Shape::Round, Shape::Square}, true};
const KindRules kWoodRules{"wood", {Shape::Plank, Shape::Log}, false};
const KindRules kDangerRules{"danger", {Shape::Bomb, Shape::Barrel}, true};
const KindRules kWallRules{"wall", {Shape::Stone, Shape::Metal}, false};
const KindRules kBossRules{"boss", {}, true};

std::string numberText(float v) {
    if (v == 0) v = 0;  // no "-0"
    return eng::shortestText(v);
}

std::optional<Shape> shapeByName(const std::string& s) {
    for (Shape sh : {Shape::Round, Shape::Square, Shape::Plank, Shape::Log, Shape::Bomb, Shape::Barrel, Shape::Stone,
                     Shape::Metal})
        if (shapeName(sh) == s) return sh;
    return std::nullopt;
}

// Counts before the elements are read, so a member that is not an array adds nothing, while "boss"
// adds one whatever its type. Four targets, two random groups and a boss give 4 + 2 * 3 + 1 = 11.
// The sum is capped to fit an int.
int elementCount(const Json& doc) {
    std::size_t n = 0;
    for (const char* key : {"targets", "wood", "danger", "walls"})
        if (auto it = doc.find(key); it != doc.end() && it->is_array()) n += it->size();
    if (auto it = doc.find("randomTargets"); it != doc.end() && it->is_array()) n += 3 * it->size();
    if (doc.contains("boss")) ++n;
    return static_cast<int>(std::min<std::size_t>(n, INT32_MAX));
}

void checkPlacement(LevelReader& r, const LevelElement& e, const std::string& element) {
    // Where the group's centre goes over the whole motion.
    const motion::Area a = motion::sweep(e.mover ? &*e.mover : nullptr, e.position, e.rotation, e.offset, {});
    // Keeps float rounding in the swept position from refusing an element that sits exactly on the
    // edge of the field.
    constexpr float slack = 1e-4f;
    if (a.minX < PlayField::minX - slack || a.maxX > PlayField::maxX + slack || a.minY < PlayField::minY - slack ||
        a.maxY > PlayField::maxY + slack) {
        r.fail(element, e.mover ? "mover" : "position",
               "takes the element out of the play field (x " + numberText(PlayField::minX) + " to " +
                   numberText(PlayField::maxX) + ", y " + numberText(PlayField::minY) + " to " +
                   numberText(PlayField::maxY) + ")");
    }
    // Depth is checked with half the element's size on both sides of its own position, unlike x
    // and y, where the centre alone must stay inside.
    if (e.position.z - e.size.z * 0.5f < PlayField::minZ || e.position.z + e.size.z * 0.5f > PlayField::maxZ)
        r.fail(element, "position",
               "depth must keep the element between z " + numberText(PlayField::minZ) + " and " +
                   numberText(PlayField::maxZ));
}

// Subtracts hit by hit rather than dividing, so float rounding adds up as it does in play: health
// 1 with damage 0.4 goes 0.6, 0.2, below 0, which is 3 hits. Damage of zero or less would never
// end the loop, so it stops at kMaxBossHits + 1, a result the caller can tell from an allowed
// count. Health of zero or less gives 0.
int bossHits(float health, float damage) {
    int hits = 0;
    while (health > 0 && hits <= kMaxBossHits) {
        health -= damage;
        ++hits;
    }
    return hits;
}

}  // namespace content
