// levelgen: writes the generated level files from the rules below, the same bytes on every
// run. Which levels are generated and which are made by hand is the list of levels,
// assets/levels/levels.txt; into another folder the hand-made files are copied beside the
// generated ones, so the folder holds a whole set.
//
//   levelgen [--out DIR]      (default: assets/levels in the source tree)
//   levelgen --variant V --ramp R --out DIR   (candidates that scripts/tune-levels measures)
//
// The curve: chapter c (levels 10c+1 ... 10c+10) ends with a boss whose health rises with
// c. Levels 1-9 bring in one idea each (still, turning, orbiting, sliding, wood, danger),
// 11-19 add walls, random variants and pairings; from 21 on each level is a mix of
// "modules" (a target with its blockers and dangers) drawn from the ideas unlocked so
// far, faster, smaller and more of them as the levels go on. How hard each level is (its
// pressure) and which draw of the rules makes it come from levelgen_tuning.inc, chosen by
// measuring simulated players (docs/levels.md).
//
// One file past 600 lines on purpose: the rules of the whole curve read top to bottom in
// the order the levels use them, and nothing else includes them.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>
#include "content/LevelFile.h"
#include "content/LevelManifest.h"
#include "engine/platform/Platform.h"

using content::LevelData;
using content::LevelElement;
using content::Mover;
using content::Shape;

namespace {

// Depths (world z): the axe flies from the camera (z 0) into +z.
constexpr float kWoodZ = 9.0f;
constexpr float kWallZ = 10.0f;
constexpr float kFrontDangerZ = 10.0f;
constexpr float kTargetZ = 12.0f;
constexpr float kBossZ = 14.0f;

/// Deterministic on every platform: splitmix64, no library distributions.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float uniform() { return static_cast<float>(next() >> 40) / static_cast<float>(1 << 24); }
    float range(float a, float b) { return a + (b - a) * uniform(); }
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    bool chance(float p) { return uniform() < p; }
    float sign() { return chance(0.5f) ? 1.0f : -1.0f; }

private:
    std::uint64_t s_;
};

/// Rounds to a 1/20 step so the files stay readable (k / 20 is the nearest float).
float q(float v) {
    return static_cast<float>(std::lround(v * 20.0f)) / 20.0f;
}

/// How a level is tuned: which draw of the rules makes it (0 is the first) and how hard
/// its motion is, as the ramp its pressure was measured on: the pressure rises from 0 at
/// level 1 to the ramp at level 100, so level n has ramp × (n − 1) / 99. Pressure 0 is big,
/// slow boards; 1 is what level 100 had before tuning (boards of 1.0, a slide pass of
/// 1.3 s, turning at 140 degrees a second); 2 and more is fast and small.
struct Tune {
    int variant;
    float ramp;
};

/// Each level's draw and pressure, chosen by measuring simulated players on the candidates
/// (docs/levels.md, "Tuning the curve").
constexpr Tune kTuned[100] = {
#include "levelgen_tuning.inc"
};

/// `levelgen --variant V --ramp R` writes every level as draw V with a pressure rising
/// from 0 at level 1 to R at level 100: the candidates a tuning run measures.
struct Candidates {
    int variant = 0;
    float ramp = -1;  ///< below 0: the tuned table
};

/// The level's draw and its pressure, computed the same way for the table and for the
/// candidates, so a chosen candidate comes out of the table exactly as it was measured.
std::pair<int, float> tuneOf(int n, const Candidates& c) {
    const Tune t = c.ramp < 0 ? kTuned[n - 1] : Tune{c.variant, c.ramp};
    return {t.variant, t.ramp * static_cast<float>(n - 1) / 99.0f};
}

// ---- elements --------------------------------------------------------------------------

LevelElement target(float x, float y, float s, Shape shape = Shape::Default) {
    LevelElement e;
    e.position = {q(x), q(y), kTargetZ};
    e.size = {q(s), q(s), 0.4f};
    e.shape = shape;
    return e;
}

LevelElement danger(float x, float y, float z = kTargetZ, Shape shape = Shape::Default) {
    LevelElement e;
    e.position = {q(x), q(y), z};
    e.size = {0.8f, 0.8f, 0.6f};
    e.shape = shape;
    return e;
}

LevelElement wood(float x, float y, float w, float h, Shape shape = Shape::Default) {
    LevelElement e;
    e.position = {q(x), q(y), kWoodZ};
    e.size = {q(w), q(h), 0.3f};
    e.shape = shape;
    return e;
}

LevelElement wall(float x, float y, float w, float h, Shape shape = Shape::Default) {
    LevelElement e;
    e.position = {q(x), q(y), kWallZ};
    e.size = {q(w), q(h), 0.6f};
    e.shape = shape;
    return e;
}

/// Slides along x from `from` to `from + length` and back, one pass in `seconds`.
void slideX(LevelElement& e, float from, float length, float seconds, bool keep = false) {
    e.position.x = q(from);
    Mover m;
    m.X = true;
    m.moveXVal = q(length);
    m.moveTime = q(seconds);
    m.dontDestroy = keep;
    e.mover = m;
}

void slideY(LevelElement& e, float from, float length, float seconds) {
    e.position.y = q(from);
    Mover m;
    m.Y = true;
    m.moveYVal = q(length);
    m.moveTime = q(seconds);
    e.mover = m;
}

/// Turns about its own centre at `speed` degrees per second (drawn from speed ± 10).
void spin(LevelElement& e, float speed) {
    Mover m;
    m.rotate = true;
    m.rotVal = {std::round(speed - 10), std::round(speed + 10)};
    e.mover = m;
}

/// Circles around its own position at `radius`, starting `phase` degrees round.
void orbit(LevelElement& e, float radius, float speed, float phase) {
    e.offset = {q(radius), 0};
    e.rotation = std::round(phase);
    spin(e, speed);
}

// ---- placement checks ------------------------------------------------------------------

struct Box {
    float minX, maxX, minY, maxY;
    bool overlaps(const Box& o, float margin) const {
        return minX - margin < o.maxX && o.minX - margin < maxX && minY - margin < o.maxY && o.minY - margin < maxY;
    }
};

/// Everything the element's group can cover over its motion, seen along z.
Box sweep(const LevelElement& e) {
    const motion::Area a = motion::sweep(e.mover ? &*e.mover : nullptr, e.position, e.rotation, e.offset,
                                         {e.size.x * 0.5f, e.size.y * 0.5f});
    return {a.minX, a.maxX, a.minY, a.maxY};
}

bool insideField(const Box& b) {
    using content::PlayField;
    return b.minX >= PlayField::minX - 0.5f && b.maxX <= PlayField::maxX + 0.5f && b.minY >= PlayField::minY - 0.7f &&
           b.maxY <= PlayField::maxY + 0.7f;
}

/// The elements one idea places together; blockers may cover their own targets only.
struct Module {
    std::vector<LevelElement> targets, wood, danger, walls;
    std::vector<content::RandomTargetGroup> randoms;
    std::vector<Box> boxes() const {
        std::vector<Box> out;
        for (auto* list : {&targets, &wood, &danger, &walls})
            for (auto& e : *list) out.push_back(sweep(e));
        for (auto& g : randoms)
            for (auto& v : g.variants) out.push_back(sweep(v));
        return out;
    }
    int targetCount() const { return static_cast<int>(targets.size() + randoms.size()); }
};

/// The loader's rule: the group's centre stays in the play field.
bool centreInside(const LevelElement& e) {
    LevelElement point = e;
    point.size = {0, 0, e.size.z};
    Box b = sweep(point);
    using content::PlayField;
    return b.minX >= PlayField::minX && b.maxX <= PlayField::maxX && b.minY >= PlayField::minY &&
           b.maxY <= PlayField::maxY;
}

bool fits(const Module& m, const std::vector<Box>& taken) {
    for (auto* list : {&m.targets, &m.wood, &m.danger, &m.walls})
        for (auto& e : *list)
            if (!centreInside(e)) return false;
    for (auto& g : m.randoms)
        for (auto& v : g.variants)
            if (!centreInside(v)) return false;
    for (const Box& b : m.boxes()) {
        if (!insideField(b)) return false;
        for (const Box& t : taken)
            if (b.overlaps(t, 0.25f)) return false;
    }
    return true;
}

void add(LevelData& L, std::vector<Box>& taken, const Module& m) {
    for (auto& e : m.targets) L.targets.push_back(e);
    for (auto& e : m.wood) L.wood.push_back(e);
    for (auto& e : m.danger) L.danger.push_back(e);
    for (auto& e : m.walls) L.walls.push_back(e);
    for (auto& g : m.randoms) L.randomTargets.push_back(g);
    for (const Box& b : m.boxes()) taken.push_back(b);
}

// ---- modules: one idea each, placed around (x, y) --------------------------------------

struct Tuning {
    float size;        ///< target side, world units
    float slideTime;   ///< seconds per pass
    float spinSpeed;   ///< degrees per second
    float orbitSpeed;  ///< degrees per second
    /// `p` is the level's pressure, `n` its number.
    Tuning(float p, int n)
        : size(q(std::max(0.7f, 1.5f - 0.5f * p) + kFirstLevelsBonus * std::max(0.0f, 1.0f - (n - 1) / 19.0f))),
          slideTime(q(std::max(0.8f, 2.4f - 1.1f * p))),
          spinSpeed(40 + 100 * p),
          orbitSpeed(45 + 75 * p) {}
    /// The first levels' targets are bigger: easy to hit while the throw is being learnt,
    /// the bonus gone by level 20.
    static constexpr float kFirstLevelsBonus = 0.4f;
};

using ModuleFn = std::function<Module(Rng&, const Tuning&, float x, float y)>;

Module still(Rng&, const Tuning& t, float x, float y) {
    Module m;
    m.targets.push_back(target(x, y, t.size));
    return m;
}

Module spinner(Rng& r, const Tuning& t, float x, float y) {
    Module m;
    m.targets.push_back(target(x, y, t.size, Shape::Square));
    spin(m.targets.back(), t.spinSpeed * r.sign());
    return m;
}

Module orbiter(Rng& r, const Tuning& t, float x, float y) {
    Module m;
    m.targets.push_back(target(x, y, t.size * 0.9f));
    orbit(m.targets.back(), 0.6f, t.orbitSpeed * r.sign(), r.range(0, 360));
    return m;
}

Module slider(Rng& r, const Tuning& t, float x, float y) {
    Module m;
    float len = 2.0f + r.range(0, 1.2f);
    float dir = r.sign();
    m.targets.push_back(target(x, y, t.size));
    slideX(m.targets.back(), x - dir * len * 0.5f, dir * len, t.slideTime);
    return m;
}

Module ySlider(Rng& r, const Tuning& t, float x, float y) {
    Module m;
    float len = 1.6f + r.range(0, 0.8f);
    float dir = r.sign();
    m.targets.push_back(target(x, y, t.size));
    slideY(m.targets.back(), y - dir * len * 0.5f, dir * len, t.slideTime);
    return m;
}

/// A static plank covers one side of a still target; the other side stays open.
Module woodCover(Rng& r, const Tuning& t, float x, float y) {
    Module m;
    m.targets.push_back(target(x, y, t.size));
    float side = r.sign();
    float w = t.size * 0.5f + 0.3f;
    m.wood.push_back(wood(x - side * (t.size * 0.5f + 0.3f - w * 0.5f - 0.05f), y, w, t.size + 0.5f,
                          r.chance(0.5f) ? Shape::Log : Shape::Plank));
    return m;
}

/// A plank that keeps sliding (an axe in it does not stop it) across a still target.
Module movingWood(Rng& r, const Tuning& t, float x, float y) {
    Module m;
    m.targets.push_back(target(x, y, t.size));
    float dir = r.sign();
    m.wood.push_back(wood(x, y, 1.1f, t.size + 0.4f));
    slideX(m.wood.back(), x - dir * 1.9f, dir * 3.8f, t.slideTime * 0.9f, true);
    return m;
}

/// A target with a danger object beside it.
Module dangerBeside(Rng& r, const Tuning& t, float x, float y) {
    Module m;
    m.targets.push_back(target(x, y, t.size));
    float side = r.sign();
    m.danger.push_back(
        danger(x + side * (t.size * 0.5f + 0.85f), y, kTargetZ, r.chance(0.5f) ? Shape::Barrel : Shape::Bomb));
    return m;
}

/// Two targets with a danger object between them.
Module dangerBetween(Rng& r, const Tuning& t, float x, float y) {
    Module m;
    float gap = t.size * 0.5f + 0.85f;
    m.targets.push_back(target(x - gap, y, t.size));
    m.targets.push_back(target(x + gap, y, t.size));
    m.danger.push_back(danger(x, y, kTargetZ, r.chance(0.5f) ? Shape::Barrel : Shape::Bomb));
    return m;
}

/// A danger object sliding up to a still target's side and back.
Module dangerSlider(Rng& r, const Tuning& t, float x, float y) {
    Module m;
    float side = r.sign();
    m.targets.push_back(target(x, y, t.size));
    m.danger.push_back(danger(0, y));
    float nearX = x + side * (t.size * 0.5f + 0.8f);
    slideX(m.danger.back(), nearX, side * 1.8f, t.slideTime);
    return m;
}

/// A danger object in front of a still target, crossing its face.
Module dangerFront(Rng& r, const Tuning& t, float x, float y) {
    Module m;
    m.targets.push_back(target(x, y, t.size));
    float dir = r.sign();
    m.danger.push_back(danger(0, y, kFrontDangerZ));
    slideX(m.danger.back(), x - dir * 1.8f, dir * 3.6f, t.slideTime);
    return m;
}

/// Stone pillars at both sides of a still target: a window to throw through.
Module wallWindow(Rng&, const Tuning& t, float x, float y) {
    Module m;
    m.targets.push_back(target(x, y, t.size));
    float off = t.size * 0.5f + 0.35f;
    m.walls.push_back(wall(x - off, y, 0.45f, t.size + 0.8f));
    m.walls.push_back(wall(x + off, y, 0.45f, t.size + 0.8f));
    return m;
}

/// A metal shutter sliding in front of a still target.
Module wallShutter(Rng& r, const Tuning& t, float x, float y) {
    Module m;
    m.targets.push_back(target(x, y, t.size));
    float dir = r.sign();
    m.walls.push_back(wall(x, y, 1.2f, t.size + 0.5f, Shape::Metal));
    slideX(m.walls.back(), x - dir * 1.9f, dir * 3.8f, t.slideTime);
    return m;
}

/// One of three targets, left, middle or right; later ones move.
Module randomTriple(Rng& r, const Tuning& t, float x, float y) {
    Module m;
    content::RandomTargetGroup g;
    float s = t.size * 0.9f;
    for (int k = 0; k < 3; ++k) g.variants.push_back(target(x + (k - 1) * 1.55f, y, s));
    if (t.slideTime < 2.0f) spin(g.variants[r.below(3)], t.spinSpeed * r.sign());
    m.randoms.push_back(g);
    return m;
}

/// One of three targets: still, sliding or orbiting, in the same place.
Module randomMotion(Rng& r, const Tuning& t, float x, float y) {
    Module m;
    content::RandomTargetGroup g;
    g.variants.push_back(target(x, y, t.size));
    g.variants.push_back(target(x, y, t.size));
    slideX(g.variants.back(), x - 1.0f, 2.0f, t.slideTime);
    g.variants.push_back(target(x, y, t.size * 0.9f));
    orbit(g.variants.back(), 0.55f, t.orbitSpeed * r.sign(), r.range(0, 360));
    m.randoms.push_back(g);
    return m;
}

/// Two targets sliding side by side in step.
Module twinSlider(Rng& r, const Tuning& t, float x, float y) {
    Module m;
    float dir = r.sign();
    float s = t.size * 0.85f;
    for (int k = 0; k < 2; ++k) {
        m.targets.push_back(target(x + (k - 0.5f) * (s + 0.5f), y, s));
        slideX(m.targets.back(), m.targets.back().position.x - dir * 0.8f, dir * 1.6f, t.slideTime);
    }
    return m;
}

struct Idea {
    const char* name;
    ModuleFn make;
    int unlockedAt;  ///< first level whose mix may use it
};

const std::vector<Idea>& ideas() {
    static const std::vector<Idea> list{
        {"still", still, 1},
        {"spinner", spinner, 4},
        {"orbiter", orbiter, 5},
        {"slider", slider, 6},
        {"ySlider", ySlider, 7},
        {"woodCover", woodCover, 8},
        {"dangerBeside", dangerBeside, 9},
        {"wallWindow", wallWindow, 11},
        {"movingWood", movingWood, 12},
        {"randomTriple", randomTriple, 13},
        {"dangerBetween", dangerBetween, 14},
        {"dangerSlider", dangerSlider, 16},
        {"randomMotion", randomMotion, 17},
        {"dangerFront", dangerFront, 18},
        {"wallShutter", wallShutter, 21},
        {"twinSlider", twinSlider, 31},
    };
    return list;
}

const Idea& idea(const std::string& name) {
    for (const Idea& i : ideas())
        if (name == i.name) return i;
    std::fprintf(stderr, "levelgen: no idea named %s\n", name.c_str());
    std::exit(1);
}

/// Places the module somewhere free, trying spots near (x, y) first. False if none fits.
bool place(LevelData& L, std::vector<Box>& taken, Rng& r, const Idea& i, const Tuning& t, float x, float y) {
    for (int attempt = 0; attempt < 60; ++attempt) {
        float px = attempt == 0 ? x : r.range(-1.6f, 1.6f);
        float py = attempt == 0 ? y : r.range(-3.6f, 1.9f);
        Module m = i.make(r, t, px, py);
        if (fits(m, taken)) {
            add(L, taken, m);
            return true;
        }
    }
    return false;
}

// ---- levels ----------------------------------------------------------------------------

/// Levels 1-9 and 11-19: each brings in or pairs ideas, at fixed spots.
struct Scripted {
    const char* title;
    std::vector<std::pair<const char*, std::pair<float, float>>> parts;  // idea at (x, y)
};

const Scripted* scripted(int n) {
    static const std::vector<std::pair<int, Scripted>> table{
        {1, {"First throw", {{"still", {0, -0.6f}}}}},
        {2, {"Two boards", {{"still", {-1.2f, 0.6f}}, {"still", {1.2f, -2.2f}}}}},
        {3, {"Three in a row", {{"still", {-1.6f, -0.8f}}, {"still", {0, 1.0f}}, {"still", {1.6f, -0.8f}}}}},
        {4, {"It turns", {{"spinner", {0, -0.4f}}}}},
        {5, {"Round and round", {{"orbiter", {0, 0.8f}}, {"still", {0, -2.6f}}}}},
        {6, {"On the move", {{"slider", {0, -0.4f}}}}},
        {7, {"Up and down", {{"ySlider", {-1.4f, -0.6f}}, {"still", {1.4f, -0.6f}}}}},
        {8, {"Wood in the way", {{"woodCover", {0, 0.4f}}, {"still", {0, -2.4f}}}}},
        {9, {"Mind the bomb", {{"dangerBeside", {-0.6f, -0.4f}}}}},
        {11, {"Stone window", {{"wallWindow", {0, 0.6f}}, {"slider", {0, -2.4f}}}}},
        {12, {"Sliding plank", {{"movingWood", {0, 1.0f}}, {"slider", {0, -2.0f}}}}},
        {13, {"Which one?", {{"randomTriple", {0, 0.6f}}, {"slider", {0, -2.6f}}}}},
        {14, {"Bomb in the middle", {{"dangerBetween", {0, 1.0f}}, {"orbiter", {0, -2.2f}}}}},
        {15, {"Orbit and plank", {{"orbiter", {-1.3f, 1.0f}}, {"woodCover", {1.3f, -1.8f}}}}},
        {16, {"Rolling bomb", {{"dangerSlider", {-1.5f, 0.8f}}, {"ySlider", {1.3f, -2.2f}}}}},
        {17, {"Still or not", {{"randomMotion", {0, 1.0f}}, {"slider", {0, -2.2f}}}}},
        {18, {"Bomb run", {{"dangerFront", {0, 1.0f}}, {"spinner", {-1.2f, -2.2f}}, {"still", {1.3f, -2.2f}}}}},
        {19,
         {"Everything at once",
          {{"movingWood", {0, 1.6f}}, {"randomTriple", {0, -0.6f}}, {"dangerBeside", {-0.7f, -2.8f}}}}},
    };
    for (auto& [level, s] : table)
        if (level == n) return &s;
    return nullptr;
}

/// The boss of chapter `chapter`; `p` (the level's pressure) speeds up its slide and its
/// guards.
void addBoss(LevelData& L, Rng& r, int chapter, float p) {
    const float guardTime = std::max(0.3f, 1.1f - 0.25f * p);  // a factor on the guards' pass times
    content::Boss b;
    b.body.position = {0, -0.3f, kBossZ};
    b.body.size = {2.6f, 2.6f, 1.0f};
    b.body.pieces = 6;
    b.damage = 1;
    b.health = static_cast<float>(3 + chapter);
    b.noOfAxeRequired = 3 + chapter;
    // The boss starts on the right and its guards on the left, so nothing covers its face
    // when the level opens; they cross it on their way.
    const float pace = std::max(1.2f, 3.0f - 1.5f * p);  // seconds a pass of its slide
    if (chapter >= 1 || p > 0.1f) slideX(b.body, 1.0f, -2.0f, q(pace));
    // From the middle chapters each boss moves its own way: the root warden and the king go
    // round, the great trunk walks up and down.
    if (chapter == 5 || chapter == 9) {
        b.body.position.x = 0;
        Mover m;
        m.circle = true;
        m.circleRadius = chapter == 9 ? 0.7f : 0.8f;
        m.circleTime = q((chapter == 9 ? 2.6f : 2.0f) * pace);
        m.circleStart = 0;  // on the right, clear of the guards
        b.body.mover = m;
    } else if (chapter == 6) {
        b.body.position.x = 0.9f;
        slideY(b.body, -1.2f, 1.8f, q(pace * 0.8f));
    }
    L.boss = b;
    // Guards crossing in front: a bomb, a log, a shutter, a barrel; later chapters, or more
    // pressure, bring more of them.
    if (chapter >= 3 || p > 0.3f) {
        LevelElement d = danger(0, r.chance(0.5f) ? 0.6f : -1.0f, kFrontDangerZ);
        slideX(d, -2.0f, 4.0f, q((2.6f - 0.1f * chapter) * guardTime));
        L.danger.push_back(d);
    }
    if (chapter >= 5 || p > 0.8f) {
        LevelElement w = wood(0, -1.3f, 1.0f, 0.6f, Shape::Log);
        slideX(w, -1.8f, 3.6f, q(1.8f * guardTime), true);
        L.wood.push_back(w);
    }
    if (chapter >= 7 || p > 1.3f) {
        LevelElement w = wall(0, 0.9f, 1.2f, 0.5f, Shape::Metal);
        slideX(w, -1.6f, 3.2f, q(2.0f * guardTime));
        L.walls.push_back(w);
    }
    if (chapter >= 8 || p > 1.8f) {
        LevelElement d = danger(0, -0.3f, kFrontDangerZ, Shape::Barrel);
        slideX(d, -2.0f, 4.0f, q(2.2f * guardTime));
        L.danger.push_back(d);
    }
    // Each boss's own guard: the bomb bark a second bomb the other way, the iron bark a
    // shutter rising and falling, the shuttered oak a second shutter, the twin fuse a twin
    // bomb half a pass behind the first.
    if (chapter == 3) {
        LevelElement d = danger(0, -1.4f, kFrontDangerZ);
        slideX(d, 2.0f, -4.0f, q(2.4f * guardTime));
        L.danger.push_back(d);
    } else if (chapter == 4) {
        LevelElement w = wall(-1.3f, 0, 0.9f, 0.5f, Shape::Metal);
        slideY(w, -1.6f, 2.6f, q(1.8f * guardTime));
        L.walls.push_back(w);
    } else if (chapter == 7) {
        LevelElement w = wall(0, -1.5f, 1.0f, 0.5f, Shape::Metal);
        slideX(w, 1.6f, -3.2f, q(2.2f * guardTime));
        L.walls.push_back(w);
    } else if (chapter == 8) {
        LevelElement d = danger(0, 0.6f, kFrontDangerZ);
        slideX(d, 2.0f, -4.0f, q(2.2f * guardTime));
        L.danger.push_back(d);
    }
    if (p > 2.4f) {
        // Under the most pressure a second bomb, quicker, low across the face.
        LevelElement d = danger(0, -1.2f, kFrontDangerZ);
        slideX(d, -2.3f, 4.4f, q(1.6f * guardTime));
        L.danger.push_back(d);
    }
}

// The bosses' names, shown as their titles.
const char* kBossTitles[] = {"The stump",   "Walking stump",   "Old oak",       "Bomb bark", "Iron bark",
                             "Root warden", "The great trunk", "Shuttered oak", "Twin fuse", "King of the forest"};

/// Titles of the mixed levels (21-29, 31-39, ... 91-99), a name a person would give each.
const char* kMixTitles[] = {
    "Shutters up",  "Busy boards",       "Left and right",   "Eyes on it",   "Timber!",        "Crossing lines",
    "Near miss",    "Knots and notches", "Almost the oak",   "Twin trouble", "Sawdust",        "Quick hands",
    "Heartwood",    "Windy ridge",       "Lumber yard",      "Split second", "Tight squeeze",  "Before the storm",
    "Noon sun",     "Chips fly",         "Moving day",       "Fuse lit",     "Deep woods",     "Timber trail",
    "Steady now",   "Pinecone rain",     "Iron ahead",       "Golden hour",  "Long shadows",   "Bramble patch",
    "Log jam",      "Woodpecker",        "Sap and sparks",   "Hollow log",   "Mill race",      "Root cellar",
    "Sunset run",   "Red sky",           "Ember glow",       "Fox trot",     "Crooked pine",   "Split rail",
    "Last light",   "Owl call",          "The trunk awaits", "Dusk",         "Falling leaves", "Firefly",
    "Moonrise",     "Cold snap",         "Cinder path",      "Bats",         "Night shift",    "Iron shutters",
    "Autumn gold",  "Harvest moon",      "Woodsmoke",        "Acorns",       "Gale",           "Copper leaves",
    "Wolf tracks",  "Frost line",        "Short fuse",       "First snow",   "Icicles",        "White out",
    "Sleigh bells", "Frozen lake",       "Deep winter",      "Long night",   "Steel nerves",   "The last stand",
};

const char* mixTitle(int n) {
    const int index = (n / 10 - 2) * 9 + (n % 10 - 1);
    return kMixTitles[index];
}

LevelData makeLevel(int n, std::pair<int, float> tune) {
    LevelData L;
    L.level = n;
    const int variant = tune.first;
    const float pressure = tune.second;
    Rng r(static_cast<std::uint64_t>(n) + 1000u * static_cast<std::uint64_t>(variant));
    const int chapter = (n - 1) / 10;
    const Tuning t(pressure, n);
    if (n % 10 == 0) {
        L.title = kBossTitles[chapter];
        addBoss(L, r, chapter, pressure);
        return L;
    }
    std::vector<Box> taken;
    if (const Scripted* s = scripted(n)) {
        L.title = s->title;
        for (auto& [name, at] : s->parts)
            if (!place(L, taken, r, idea(name), t, at.first, at.second))
                std::fprintf(stderr, "levelgen: level %d: %s does not fit\n", n, name);
        return L;
    }
    // A mix: newer ideas weigh more, no idea more than twice.
    std::vector<const Idea*> pool;
    // From chapter 4 on every target of a mix has something to it: no plain still boards.
    for (const Idea& i : ideas())
        if (i.unlockedAt <= n && (chapter < 4 || std::string(i.name) != "still")) pool.push_back(&i);
    // More modules under more pressure, and more of the moving and crossing ones, which are
    // what costs a player its throws.
    const int modules = std::min(5, 2 + static_cast<int>(pressure * 1.2f) + (r.chance(0.3f + 0.05f * chapter) ? 1 : 0));
    static const float rows[] = {1.8f, 0.0f, -1.8f, -3.5f};
    std::vector<int> used(pool.size(), 0);
    auto weight = [&](std::size_t i) {
        if (used[i] >= 2) return 0;
        const std::string name = pool[i]->name;
        float w = static_cast<float>(i) + 2;  // newer ideas weigh more
        if (name == "dangerFront") w *= 1 + 2 * pressure;
        if (name == "slider" || name == "ySlider" || name == "twinSlider" || name == "orbiter") w *= 1 + pressure;
        return static_cast<int>(std::lround(w * 4));
    };
    for (int k = 0, placed = 0; k < 12 && placed < modules; ++k) {
        int total = 0;
        for (std::size_t i = 0; i < pool.size(); ++i) total += weight(i);
        int pick = r.below(total);
        std::size_t choice = 0;
        for (std::size_t i = 0; i < pool.size(); ++i) {
            int w = weight(i);
            if (pick < w) {
                choice = i;
                break;
            }
            pick -= w;
        }
        float y = rows[placed % 4];
        if (place(L, taken, r, *pool[choice], t, r.range(-0.8f, 0.8f), y)) {
            ++used[choice];
            ++placed;
        }
    }
    L.title = mixTitle(n);
    return L;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = std::string(TIMBERLINE_SOURCE_DIR) + "/assets/levels";
    Candidates candidates;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--variant" && i + 1 < argc) {
            candidates.variant = std::atoi(argv[++i]);
        } else if (a == "--ramp" && i + 1 < argc) {
            candidates.ramp = std::strtof(argv[++i], nullptr);
        } else {
            std::fprintf(stderr, "usage: levelgen [--out DIR] [--variant V --ramp R]\n");
            return 2;
        }
    }
    if (candidates.variant < 0 || (candidates.variant > 0 && candidates.ramp < 0)) {
        std::fprintf(stderr, "levelgen: --variant needs --ramp, and 0 or more\n");
        return 2;
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    const std::string shipped = std::string(TIMBERLINE_SOURCE_DIR) + "/assets";
    eng::Paths::setAssetsDir(shipped);
    const content::LevelManifest& manifest = content::levelManifest();
    if (!manifest.ok()) return 1;  // logged by the reader
    const bool elsewhere = !std::filesystem::equivalent(out, shipped + "/levels", ec);
    if (elsewhere) {
        std::filesystem::copy_file(content::levelManifestPath(), out + "/levels.txt",
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            std::fprintf(stderr, "levelgen: cannot copy levels.txt to %s\n", out.c_str());
            return 1;
        }
    }
    int failures = 0, written = 0;
    for (const content::LevelEntry& entry : manifest.levels) {
        const int n = entry.level;
        if (entry.source == content::LevelSource::HandMade) {
            if (!elsewhere) continue;
            const std::string name = "/" + std::to_string(n) + ".json";
            std::filesystem::copy_file(shipped + "/levels" + name, out + name,
                                       std::filesystem::copy_options::overwrite_existing, ec);
            if (ec) {
                std::fprintf(stderr, "levelgen: cannot copy %s to %s\n", name.c_str() + 1, out.c_str());
                return 1;
            }
            continue;
        }
        if (n > static_cast<int>(std::size(kTuned))) {
            std::fprintf(stderr, "levelgen: level %d has no row in levelgen_tuning.inc\n", n);
            return 1;
        }
        LevelData level = makeLevel(n, tuneOf(n, candidates));
        std::string text = content::writeLevel(level);
        // What is written must read back as the same level, or the rules broke the format.
        auto check = content::parseLevel(text, std::to_string(n) + ".json", n);
        if (!check.ok() || !(*check.level == level)) {
            std::fprintf(stderr, "levelgen: level %d does not read back:\n%s\n", n, check.message().c_str());
            ++failures;
            continue;
        }
        std::ofstream f(out + "/" + std::to_string(n) + ".json", std::ios::binary | std::ios::trunc);
        f << text;
        if (!f) {
            std::fprintf(stderr, "levelgen: cannot write %s/%d.json\n", out.c_str(), n);
            return 1;
        }
        ++written;
    }
    if (failures) return 1;
    std::printf("levelgen: wrote %d generated levels to %s\n", written, out.c_str());
    return 0;
}
