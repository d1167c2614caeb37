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

int elementCount(const Json& doc) {
    std::size_t n = 0;
    for (const char* key : {"targets", "wood", "danger", "walls"})
        if (auto it = doc.find(key); it != doc.end() && it->is_array()) n += it->size();
    if (auto it = doc.find("randomTargets"); it != doc.end() && it->is_array()) n += 3 * it->size();
    if (doc.contains("boss")) ++n;
    return static_cast<int>(std::min<std::size_t>(n, INT32_MAX));
}

namespace {

eng::Vec3 rotateZ(eng::Vec3 v, float degrees) {
    float a = degrees * eng::kDeg2Rad;
    float c = std::cos(a), s = std::sin(a);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

void checkPlacement(LevelReader& r, const LevelElement& e, const std::string& element) {
    std::vector<eng::Vec3> spots;
    eng::Vec3 local{e.offset.x, e.offset.y, 0};
    spots.push_back(e.position + rotateZ(local, e.rotation));
    if (e.mover) {
        const Mover& m = *e.mover;
        eng::Vec3 slide{};
        if (m.X)
            slide = {m.moveXVal, 0, 0};
        else if (m.Y)
            slide = {0, m.moveYVal, 0};
        eng::Vec3 far = e.position + rotateZ(slide, e.rotation);
        spots.push_back(far + rotateZ(local, e.rotation));
        if (m.rotate) {
            float radius = std::hypot(e.offset.x, e.offset.y);
            for (eng::Vec3 c : {e.position, far})
                for (eng::Vec3 d : {eng::Vec3{radius, 0, 0}, {-radius, 0, 0}, {0, radius, 0}, {0, -radius, 0}})
                    spots.push_back(c + d);
        }
    }
    for (const eng::Vec3& p : spots) {
        if (p.x < PlayField::minX - 1e-4f || p.x > PlayField::maxX + 1e-4f || p.y < PlayField::minY - 1e-4f ||
            p.y > PlayField::maxY + 1e-4f) {
            r.fail(element, e.mover ? "mover" : "position",
                   "takes the element out of the play field (x " + numberText(PlayField::minX) + " to " +
                       numberText(PlayField::maxX) + ", y " + numberText(PlayField::minY) + " to " +
                       numberText(PlayField::maxY) + ")");
            break;
        }
    }
    if (e.position.z - e.size.z * 0.5f < PlayField::minZ || e.position.z + e.size.z * 0.5f > PlayField::maxZ)
        r.fail(element, "position",
               "depth must keep the element between z " + numberText(PlayField::minZ) + " and " +
                   numberText(PlayField::maxZ));
}

int bossHits(float health, float damage) {
    int hits = 0;
    while (health > 0 && hits <= kMaxBossHits) {
        health -= damage;
        ++hits;
    }
    return hits;
}

}  // namespace content
