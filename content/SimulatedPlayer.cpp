#include "content/SimulatedPlayer.h"
#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <random>
#include <unordered_map>
#include "content/Scenes.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UILayout.h"
#include "game/AxeController.h"
#include "game/GameController.h"
#include "screens/ButtonCanvas.h"

namespace content {

using eng::Mat4;
using eng::Vec2;
using eng::Vec3;

std::optional<PlayerProfile> PlayerProfile::named(const std::string& name) {
    PlayerProfile p;
    p.name = name;
    if (name == "novice") {
        p.reaction = 0.4;
        p.aimSpread = 0.05;
        p.timingSpread = 0.09;
        p.speedError = 0.3;
        p.earlyChance = 0.35;
        p.earlyMin = 0.15;
        p.earlyMax = 0.45;
        p.margin = 0.02;
        p.patience = 2;
        p.throwGap = 0.4;
        p.study = 0.2;
        p.caution = 0.04;
    } else if (name == "expert") {
        p.reaction = 0.18;
        p.aimSpread = 0.015;
        p.timingSpread = 0.025;
        p.speedError = 0.07;
        p.earlyChance = 0.04;
        p.earlyMin = 0.08;
        p.earlyMax = 0.2;
        p.margin = 0.03;
        p.patience = 8;
        p.throwGap = 0.25;
        p.study = 1.5;
        p.caution = 0.15;
        p.wary = true;
    } else if (name != "casual") {
        return std::nullopt;
    }
    return p;
}

std::vector<PlayerProfile> PlayerProfile::all() {
    return {*named("novice"), *named("casual"), *named("expert")};
}

namespace {

constexpr float kLookFrames = 6;  // frames between the two looks a speed is judged from

float dot2(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

enum class Look { Target, Boss, Danger, Wood, Wall };

bool good(Look k) {
    return k == Look::Target || k == Look::Boss;
}

/// One thing as drawn on the screen: a turned rectangle in pixels and how far away it is.
struct Seen {
    const eng::GameObject* id;  ///< to follow it from one look to the next
    Look look;
    Vec2 c;
    Vec2 axis[2];     ///< unit axes on the screen
    float half[2];    ///< half extents along them, pixels
    float depth;      ///< world units in front of the camera
    Vec2 velocity{};  ///< pixels per second, judged by the player
};

/// How far inside the rectangle a point lies, pixels (below 0: outside).
float inside(const Seen& s, Vec2 p) {
    Vec2 d{p.x - s.c.x, p.y - s.c.y};
    return std::min(s.half[0] - std::abs(dot2(d, s.axis[0])), s.half[1] - std::abs(dot2(d, s.axis[1])));
}

/// Distance from a point to the rectangle, pixels (0 on or inside it).
float distance(const Seen& s, Vec2 p) {
    Vec2 d{p.x - s.c.x, p.y - s.c.y};
    float u = std::max(0.0f, std::abs(dot2(d, s.axis[0])) - s.half[0]);
    float v = std::max(0.0f, std::abs(dot2(d, s.axis[1])) - s.half[1]);
    return std::hypot(u, v);
}

struct Picture {
    std::vector<Seen> things;
    int flying = 0;    ///< axes in the air
    int axesLeft = 0;  ///< icons not yet spent
};

/// The axe as a player learns it by throwing: where it lands from the tap, how wide its
/// blade is and how fast it flies.
struct Throw {
    Vec2 landing{};        ///< from the tapped pixel to where the blade flies, pixels
    float bladeHalf = 12;  ///< pixels
    float speed = 30;      ///< world units per second
    float startDepth = 1;
    float latency = 2.0f / 60.0f;
    float flight(float depth) const { return latency + std::max(0.0f, depth - startDepth) / std::max(speed, 0.1f); }
};

using Bounds = std::pair<Vec3, Vec3>;

Bounds unite(Bounds a, Vec3 p) {
    return {{std::min(a.first.x, p.x), std::min(a.first.y, p.y), std::min(a.first.z, p.z)},
            {std::max(a.second.x, p.x), std::max(a.second.y, p.y), std::max(a.second.z, p.z)}};
}

constexpr Bounds kEmpty{
    {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
    {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()}};

}  // namespace

struct SimulatedPlayer::State {
    eng::Engine& engine;
    PlayerProfile p;
    std::mt19937_64 rng;
    const eng::Scene* scene = nullptr;
    Throw th;
    float width = 540, height = 960;
    std::deque<Picture> seen;  // oldest first, one a frame
    std::unordered_map<const eng::Mesh*, Bounds> meshBounds;
    struct Track {
        float lo[2]{}, hi[2]{};
        float pace[2]{};     ///< fastest seen, pixels per second
        float lastDir[2]{};  ///< the way it last went: 1, -1, or 0 (never seen moving)
        bool up[2]{}, down[2]{}, bothWays[2]{};
    };
    std::map<std::pair<const eng::GameObject*, Look>, Track> tracks;
    double time = 0, sinceThrow = 1e9, cycleStart = -1;
    bool early = false;
    double earlyBy = 0, speedGain = 1;
    bool tapPending = false, releasePending = false;
    double tapIn = 0;
    Vec2 tapAt{};
    int thrown = 0;

    State(eng::Engine& e, PlayerProfile profile, std::uint64_t seed) : engine(e), p(std::move(profile)), rng(seed) {}

    double normal() { return std::normal_distribution<double>(0, 1)(rng); }
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
    int lag() const { return static_cast<int>(std::lround(p.reaction * 60)); }

    // ---- learning the axe ------------------------------------------------------------------

    void learnThrow(const eng::Scene& sc) {
        th = Throw{};
        eng::Camera* cam = sc.mainCamera();
        GameController* gc = nullptr;
        sc.forEachObject([&](eng::GameObject& o) {
            if (!gc) gc = o.getComponent<GameController>();
        });
        if (!cam || !gc || !gc->axe) return;
        const eng::GameObject& root = gc->axe->root();
        Vec3 bladeOffset{}, bladeHalf{0.15f, 0.15f, 0.25f};
        if (auto* axe = root.getComponentInChildren<AxeController>(true)) th.speed = axe->moveSpeed;
        if (eng::Transform* blade = root.transform().child(1))
            if (auto* col = blade->gameObject().getComponent<eng::BoxCollider>()) {
                bladeHalf = scale(blade->localScale(), col->size()) * 0.5f;
                bladeOffset = blade->localPosition() + scale(blade->localScale(), col->center());
            }
        Vec2 mid{width * 0.5f, height * 0.5f};
        Vec3 spawn = cam->screenToWorldPoint({mid.x, mid.y, 1});
        th.startDepth = spawn.z + bladeOffset.z + bladeHalf.z;
        Vec3 lands = cam->worldToScreenPoint(spawn + Vec3{bladeOffset.x, bladeOffset.y - gc->axeOffset, 0});
        th.landing = {lands.x - mid.x, lands.y - mid.y};
        Vec3 edge = cam->worldToScreenPoint(spawn + Vec3{bladeHalf.x, 0, 0});
        th.bladeHalf = std::abs(edge.x - mid.x);
    }

    // ---- looking ---------------------------------------------------------------------------

    const Bounds& boundsOf(const eng::Mesh& m) {
        auto it = meshBounds.find(&m);
        if (it != meshBounds.end()) return it->second;
        Bounds b = kEmpty;
        for (const Vec3& v : m.positions) b = unite(b, v);
        return meshBounds.emplace(&m, b).first->second;
    }

    /// The box `b` in the frame `world`, as the camera draws it.
    Seen project(const eng::Camera& cam, const Mat4& world, const Bounds& b, const eng::GameObject* id, Look look) {
        Vec3 c = (b.first + b.second) * 0.5f, h = (b.second - b.first) * 0.5f;
        Vec3 sc = cam.worldToScreenPoint(world.transformPoint(c));
        Seen s{id, look, {sc.x, sc.y}, {}, {}, sc.z};
        const Vec3 ends[2] = {{c.x + h.x, c.y, c.z}, {c.x, c.y + h.y, c.z}};
        for (int i = 0; i < 2; ++i) {
            Vec3 e = cam.worldToScreenPoint(world.transformPoint(ends[i]));
            Vec2 d{e.x - sc.x, e.y - sc.y};
            float len = std::hypot(d.x, d.y);
            s.half[i] = len;
            s.axis[i] = len > 1e-4f ? Vec2{d.x / len, d.y / len} : Vec2{i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f};
        }
        return s;
    }

    const eng::MeshRenderer* drawn(const eng::GameObject& o) const {
        auto* mr = o.getComponent<eng::MeshRenderer>();
        return mr && mr->isEnabled() && mr->mesh && !mr->mesh->positions.empty() ? mr : nullptr;
    }

    Picture look(const ButtonCanvas& bc) {
        Picture pic;
        pic.axesLeft = bc.axes;
        eng::Camera* cam = scene->mainCamera();
        if (!cam) return pic;
        // Targets and the boss are seen whole: every drawn piece of a group together.
        for (auto [tag, kind] : {std::pair{"Target", Look::Target}, std::pair{"Boss", Look::Boss}}) {
            // In the order the scene lists them, so ties between shots break the same way
            // in every process.
            std::vector<std::pair<const eng::GameObject*, Bounds>> groups;
            for (eng::GameObject* piece : scene->findGameObjectsWithTag(tag)) {
                const eng::MeshRenderer* mr = drawn(*piece);
                const eng::Transform* group = piece->transform().parent();
                if (!mr || !group) continue;
                const eng::Transform& t = piece->transform();
                Mat4 local = Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
                const Bounds& mb = boundsOf(*mr->mesh);
                auto it = std::find_if(groups.begin(), groups.end(),
                                       [&](const auto& g) { return g.first == &group->gameObject(); });
                if (it == groups.end()) it = groups.insert(groups.end(), {&group->gameObject(), kEmpty});
                for (int k = 0; k < 8; ++k) {
                    Vec3 corner{k & 1 ? mb.second.x : mb.first.x, k & 2 ? mb.second.y : mb.first.y,
                                k & 4 ? mb.second.z : mb.first.z};
                    it->second = unite(it->second, local.transformPoint(corner));
                }
            }
            for (auto& [group, b] : groups)
                pic.things.push_back(project(*cam, group->transform().localToWorld(), b, group, kind));
        }
        for (auto [tag, kind] :
             {std::pair{"Danger", Look::Danger}, std::pair{"Wood", Look::Wood}, std::pair{"Wall", Look::Wall}})
            for (eng::GameObject* piece : scene->findGameObjectsWithTag(tag))
                if (const eng::MeshRenderer* mr = drawn(*piece))
                    pic.things.push_back(
                        project(*cam, piece->transform().localToWorld(), boundsOf(*mr->mesh), piece, kind));
        for (eng::GameObject* o : scene->findGameObjectsWithTag("Player")) {
            auto* axe = o->getComponent<AxeController>();
            if (axe && !axe->hit && o->transform().position().z < 40) ++pic.flying;
        }
        return pic;
    }

    /// The picture `reaction` seconds old, with speeds judged against an older look.
    std::optional<Picture> recalled() const {
        const int now = static_cast<int>(seen.size()) - 1 - lag();
        const int before = now - static_cast<int>(kLookFrames);
        if (before < 0) return std::nullopt;
        Picture view = seen[now];
        const Picture& old = seen[before];
        for (Seen& s : view.things)
            for (const Seen& o : old.things)
                if (o.id == s.id && o.look == s.look) {
                    const float perSecond = 60.0f / kLookFrames;
                    s.velocity = {(s.c.x - o.c.x) * perSecond, (s.c.y - o.c.y) * perSecond};
                    break;
                }
        return view;
    }

    // ---- deciding ----------------------------------------------------------------------------

    /// Where the thing will be drawn `after` seconds past the recalled picture, by the
    /// player's guess: straight on, turning back where it has been seen to turn before.
    /// With `turned`, the guess that whatever has not yet been seen to turn turns now: a
    /// wary player keeps clear of both.
    Seen guess(const Seen& s, double after, bool turned = false) const {
        Seen g = s;
        const float k = static_cast<float>(after * speedGain);
        auto it = tracks.find({s.id, s.look});
        const float at[2] = {s.c.x, s.c.y}, v[2] = {s.velocity.x, s.velocity.y};
        float* c[2] = {&g.c.x, &g.c.y};
        for (int a = 0; a < 2; ++a) {
            *c[a] = at[a] + v[a] * k;
            if (it == tracks.end()) continue;
            const Track& tr = it->second;
            // Something that moved and now slows to a stop is turning: it comes back at its
            // pace. Seen going back and forth, it keeps its pace and turns at the ends.
            float vel = v[a];
            if (tr.pace[a] > 5 && std::abs(v[a]) < 0.5f * tr.pace[a] && tr.lastDir[a] != 0)
                vel = -tr.lastDir[a] * tr.pace[a];
            else if (tr.bothWays[a] && std::abs(v[a]) > 5)
                vel = (v[a] > 0 ? 1.0f : -1.0f) * tr.pace[a];
            else if (turned)
                vel = (v[a] > 0 ? -1.0f : 1.0f) * std::max(std::abs(v[a]), tr.pace[a]);
            *c[a] = at[a] + vel * k;
            const float span = tr.hi[a] - tr.lo[a];
            if (!tr.bothWays[a] || span < 4) continue;
            float u = std::fmod(*c[a] - tr.lo[a], 2 * span);
            if (u < 0) u += 2 * span;
            *c[a] = tr.lo[a] + (u <= span ? u : 2 * span - u);
        }
        return g;
    }

    /// Remembers how far each thing has been seen to go each way, and whether it has been
    /// seen going both ways: a slide's ends, learnt by watching.
    void remember(const Picture& view) {
        for (const Seen& s : view.things) {
            auto [it, fresh] = tracks.try_emplace({s.id, s.look});
            Track& tr = it->second;
            const float at[2] = {s.c.x, s.c.y}, v[2] = {s.velocity.x, s.velocity.y};
            for (int a = 0; a < 2; ++a) {
                if (fresh) tr.lo[a] = tr.hi[a] = at[a];
                tr.lo[a] = std::min(tr.lo[a], at[a]);
                tr.hi[a] = std::max(tr.hi[a], at[a]);
                tr.pace[a] = std::max(tr.pace[a], std::abs(v[a]));
                if (std::abs(v[a]) > 5 && std::abs(v[a]) >= 0.5f * tr.pace[a]) tr.lastDir[a] = v[a] > 0 ? 1.0f : -1.0f;
                if (v[a] > 5) tr.up[a] = true;
                if (v[a] < -5) tr.down[a] = true;
                tr.bothWays[a] = tr.up[a] && tr.down[a];
            }
        }
    }

    /// Seconds from the recalled picture until an axe tapped as planned meets depth `z`;
    /// a `rushed` player thinks it has longer than it has (the throw goes out too early).
    double horizon(float z, bool rushed) const {
        return p.reaction + 2 * p.timingSpread + th.flight(z) + (rushed ? earlyBy : 0);
    }

    bool moving(const Seen& s) const {
        if (std::hypot(s.velocity.x, s.velocity.y) > 5) return true;
        auto it = tracks.find({s.id, s.look});
        return it != tracks.end() && std::max(it->second.pace[0], it->second.pace[1]) > 5;
    }

    /// How good a throw landing at `at` looks: room inside the target and around the bad
    /// things in front of it, pixels; below 0 it looks like a miss or worse.
    float rate(const Picture& view, const Seen& aimed, const Seen& target, Vec2 at, bool rushed) const {
        // A hit only needs part of the blade on the board; the player wants half of it there.
        float score = inside(target, at) + th.bladeHalf * 0.5f;
        for (const Seen& s : view.things) {
            if (s.id == aimed.id || s.depth > target.depth + 0.5f) continue;
            const double h = horizon(s.depth, rushed);
            Seen there = guess(s, h);
            if (good(s.look)) {
                // Another target in front takes the axe: that is a throw at it, not this one.
                if (inside(there, at) > -th.bladeHalf) return -1e9f;
                continue;
            }
            // The faster it goes, the more room the player leaves it; a wary player also keeps
            // clear of where it would be if it turned back now.
            const float unsure = static_cast<float>(p.caution * std::hypot(s.velocity.x, s.velocity.y) * h);
            float clear = distance(there, at);
            if (p.wary) {
                // It may turn at any moment until then: anywhere between the two guesses.
                const Seen back = guess(s, h, true);
                for (float f = 0.25f; f <= 1.0f; f += 0.25f) {
                    Seen mid = there;
                    mid.c = {there.c.x + (back.c.x - there.c.x) * f, there.c.y + (back.c.y - there.c.y) * f};
                    clear = std::min(clear, distance(mid, at));
                }
            }
            score = std::min(score, clear - th.bladeHalf - unsure);
        }
        return score;
    }

    std::pair<Vec2, float> bestShot(const Picture& view) const {
        Vec2 best{};
        float bestScore = -std::numeric_limits<float>::infinity();
        // The middle first, then further out: what shows of a half-covered board.
        static constexpr float spots[] = {0, -0.1f, 0.1f, -0.2f, 0.2f, -0.3f, 0.3f, -0.4f, 0.4f};
        for (const Seen& t : view.things) {
            if (!good(t.look)) continue;
            // Too early is a throw at a moving target before it gets there.
            const bool rushed = early && moving(t);
            Seen there = guess(t, horizon(t.depth, rushed));
            for (float u : spots)
                for (float v : spots) {
                    Vec2 at{
                        there.c.x + (there.axis[0].x * u * there.half[0] + there.axis[1].x * v * there.half[1]) * 2,
                        there.c.y + (there.axis[0].y * u * there.half[0] + there.axis[1].y * v * there.half[1]) * 2};
                    float s = rate(view, t, there, at, rushed);
                    if (s > bestScore) {
                        bestScore = s;
                        best = at;
                    }
                }
        }
        return {best, bestScore};
    }

    /// Room the player asks for after waiting `waited` seconds: less and less, then none.
    float need(double waited) const {
        const float room = static_cast<float>(p.margin * width);
        if (waited < p.patience) return room;
        if (waited < 2 * p.patience) return room * 0.3f;
        if (waited < 3 * p.patience) return 0;
        return -std::numeric_limits<float>::infinity();
    }

    void startCycle() {
        cycleStart = time;
        early = uniform(0, 1) < p.earlyChance;
        earlyBy = uniform(p.earlyMin, p.earlyMax);
        speedGain = std::max(0.2, 1 + p.speedError * normal());
    }

    void decide(const ButtonCanvas& bc, const std::optional<Picture>& view) {
        if (bc.win || bc.lose || sinceThrow < p.throwGap || time < p.study) return;
        // The player waits to see its last axe land before the next.
        if (!view || view->flying > 0 || view->axesLeft <= 0 || sinceThrow < p.reaction + 2.0 / 60) return;
        if (cycleStart < 0) startCycle();
        auto [at, score] = bestShot(*view);
        if (!(score >= need(time - cycleStart))) return;
        const double sigma = p.aimSpread * width;
        tapAt = {static_cast<float>(at.x - th.landing.x + sigma * normal()),
                 static_cast<float>(at.y - th.landing.y + sigma * normal())};
        tapAt = {std::clamp(tapAt.x, 1.0f, width - 1), std::clamp(tapAt.y, 1.0f, height - 1)};
        tapIn = std::max(0.0, 2 * p.timingSpread + p.timingSpread * normal());
        tapPending = true;
        cycleStart = -1;
    }

    void tap() {
        tapPending = false;
        // A tap meant for the field that would land on a button is held back, not pressed.
        if (eng::buttonAt(*scene, {width, height}, tapAt)) return;
        engine.input().injectPointerDown(tapAt);
        releasePending = true;
        sinceThrow = 0;
        ++thrown;
    }

    void frame(float dt) {
        if (releasePending) {
            engine.input().injectPointerUp(tapAt);
            releasePending = false;
        }
        const eng::Scene* sc = engine.scene();
        if (!sc) return;
        if (sc != scene) {
            scene = sc;
            width = static_cast<float>(engine.settings().screenWidth);
            height = static_cast<float>(engine.settings().screenHeight);
            seen.clear();
            learnThrow(*sc);
        }
        eng::GameObject* obj = scene->findWithTag("ButtonCanvas");
        auto* bc = obj ? obj->getComponent<ButtonCanvas>() : nullptr;
        if (!bc || !bc->started()) return;
        time += dt;
        sinceThrow += dt;
        seen.push_back(look(*bc));
        while (seen.size() > static_cast<std::size_t>(lag() + kLookFrames + 2)) seen.pop_front();
        auto view = recalled();
        if (view) remember(*view);
        if (tapPending) {
            tapIn -= dt;
            if (tapIn <= 1e-6) tap();
            return;
        }
        decide(*bc, view);
        if (tapPending && tapIn <= 1e-6) tap();
    }
};

SimulatedPlayer::SimulatedPlayer(eng::Engine& engine, PlayerProfile profile, std::uint64_t seed)
    : s_(std::make_unique<State>(engine, std::move(profile), seed)) {}
SimulatedPlayer::~SimulatedPlayer() = default;

void SimulatedPlayer::beforeFrame(float dt) {
    s_->frame(dt);
}

int SimulatedPlayer::throws() const {
    return s_->thrown;
}

TrialResult playLevelOnce(int level, const PlayerProfile& profile, std::uint64_t seed, double timeLimit) {
    eng::Engine::Settings settings;
    settings.headless = true;
    settings.seed = seed;
    eng::Engine engine(settings);
    installScenes(engine);
    engine.scenes().loadScene(std::to_string(level));
    // The player's own hand and eye draw from a source apart from the game's.
    SimulatedPlayer player(engine, profile, seed ^ 0xA5A5F00DC0FFEEull);
    constexpr float dt = 1.0f / 60.0f;
    TrialResult r;
    const long long frames = static_cast<long long>((timeLimit + 4) * 60);
    for (long long f = 0; f < frames && !engine.quitRequested(); ++f) {
        player.beforeFrame(dt);
        engine.frame(dt);
        const eng::Scene* sc = engine.scene();
        eng::GameObject* obj = sc ? sc->findWithTag("ButtonCanvas") : nullptr;
        auto* bc = obj ? obj->getComponent<ButtonCanvas>() : nullptr;
        if (!bc || !bc->started()) continue;
        r.seconds = static_cast<double>(f + 1) * dt;
        r.clock = bc->m_gameSeconds;
        if (bc->win || bc->lose) {
            r.won = bc->win && !bc->lose;
            break;
        }
        if (r.seconds > timeLimit) break;
    }
    r.axes = player.throws();
    return r;
}

}  // namespace content
