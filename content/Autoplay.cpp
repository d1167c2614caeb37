#include "content/Autoplay.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include "content/LevelManifest.h"
#include "engine/anim/Tween.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UILayout.h"
#include "game/AxeController.h"
#include "game/GameController.h"
#include "game/MovementScript.h"
#include "screens/ButtonCanvas.h"
#include "screens/PausePanel.h"

namespace content {

using eng::Mat4;
using eng::Quat;
using eng::Vec2;
using eng::Vec3;

namespace {

// ---- geometry seen along the throw (world x, y) -----------------------------------------

/// A box as the axe sees it: a rectangle in x/y (turned about z) with a depth range.
struct Footprint {
    Vec2 c;
    Vec2 axis[2];   ///< unit axes
    float half[2];  ///< half extents along the axes
    float zMin, zMax;
};

Footprint footprintOf(const Mat4& world, Vec3 centre, Vec3 size) {
    Footprint f;
    Vec3 c = world.transformPoint(centre);
    f.c = {c.x, c.y};
    float hz = 0;
    for (int i = 0; i < 3; ++i) {
        Vec3 col{world.at(0, i), world.at(1, i), world.at(2, i)};
        float h = (i == 0 ? size.x : i == 1 ? size.y : size.z) * 0.5f;
        if (i < 2) {
            float len = std::hypot(col.x, col.y);
            f.axis[i] = len > 1e-6f ? Vec2{col.x / len, col.y / len} : Vec2{i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f};
            f.half[i] = h * len;
        }
        hz += std::abs(col.z) * h;
    }
    f.zMin = c.z - hz;
    f.zMax = c.z + hz;
    return f;
}

float dot2(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

/// Separation of two rectangles along the best of their four axes: above 0 they are apart
/// by at least that much, below 0 they overlap.
float gap(const Footprint& a, const Footprint& b) {
    float best = -std::numeric_limits<float>::infinity();
    const Vec2 axes[4] = {a.axis[0], a.axis[1], b.axis[0], b.axis[1]};
    for (const Vec2& n : axes) {
        auto extent = [&](const Footprint& f) {
            return f.half[0] * std::abs(dot2(f.axis[0], n)) + f.half[1] * std::abs(dot2(f.axis[1], n));
        };
        float d = std::abs(dot2({b.c.x - a.c.x, b.c.y - a.c.y}, n));
        best = std::max(best, d - extent(a) - extent(b));
    }
    return best;
}

/// How far inside the rectangle the point lies (below 0: outside).
float inside(const Footprint& f, Vec2 p) {
    Vec2 d{p.x - f.c.x, p.y - f.c.y};
    return std::min(f.half[0] - std::abs(dot2(d, f.axis[0])), f.half[1] - std::abs(dot2(d, f.axis[1])));
}

// ---- where things will be -----------------------------------------------------------------

class Predictor {
public:
    void clear() { slides_.clear(); }

    /// The transform's world matrix `tau` seconds from now, its movers and slides running on.
    Mat4 world(const eng::Transform& t, float tau) {
        Vec3 pos = t.localPosition();
        Quat rot = t.localRotation();
        const eng::GameObject& obj = t.gameObject();
        if (auto* ms = obj.getComponent<MovementScript>()) {
            // A turn is steady: the one over `tau` is its pose at `tau`. A path the mover
            // runs itself is where it will be then.
            const motion::Pose turn = motion::poseAt(*ms, ms->rot, 0, tau);
            if (turn.turn != 0) rot = rot * Quat::angleAxis(turn.turn, {0, 0, 1});
            if (ms->drivesPosition()) pos = ms->pathPosition(ms->elapsed() + tau);
        }
        if (auto* tw = obj.getComponent<eng::Tween>()) pos = slide(*tw, t, tau);
        Mat4 local = Mat4::trs(pos, rot, t.localScale());
        return t.parent() ? world(*t.parent(), tau) * local : local;
    }

private:
    Vec3 slide(const eng::Tween& tw, const eng::Transform& t, float tau) {
        // The slide's direction is fixed when it starts: note it the first time it is seen.
        auto it = slides_.find(&tw);
        if (it == slides_.end()) it = slides_.emplace(&tw, t.localRotation() * tw.offset).first;
        Vec3 delta = it->second;
        Vec3 from = t.localPosition() - delta * tw.progress();
        return from + delta * eng::pingPong(tw.elapsed() + tau, tw.duration);
    }
    std::unordered_map<const eng::Tween*, Vec3> slides_;
};

// ---- the scene as the bot reads it ------------------------------------------------------------

enum class Kind { Target, Boss, Danger, Wood, Wall };

/// One thing in the axe's way: a target or boss group (all its pieces as one box) or one
/// piece of danger, wood or wall.
struct Thing {
    Kind kind;
    const eng::Transform* frame;  ///< the group (targets, boss) or the piece
    Vec3 centre, size;            ///< box in that frame
    Footprint in, out;            ///< where it stands when the axe enters and leaves its depth
};

bool good(Kind k) {
    return k == Kind::Target || k == Kind::Boss;
}

/// The axe as thrown: speed, where its blade sits and how big it is.
struct Throw {
    float speed = 5;
    float spawnZ = 1;
    float axeOffset = 0.6f;
    Vec3 bladeOffset{};  ///< blade centre from the axe root
    Vec3 bladeHalf{0.15f, 0.15f, 0.25f};
    float latency = 2.0f / 60.0f;  ///< from the tap until the axe moves, seconds
};

Throw readThrow(const eng::Scene& scene) {
    Throw th;
    eng::Camera* cam = scene.mainCamera();
    if (cam) th.spawnZ = cam->screenToWorldPoint({0, 0, 1}).z;
    GameController* gc = nullptr;
    scene.forEachObject([&](eng::GameObject& o) {
        if (!gc) gc = o.getComponent<GameController>();
    });
    if (!gc || !gc->axe) return th;
    th.axeOffset = gc->axeOffset;
    const eng::GameObject& root = gc->axe->root();
    if (auto* axe = root.getComponentInChildren<AxeController>(true)) th.speed = axe->moveSpeed;
    if (eng::Transform* blade = root.transform().child(1)) {
        if (auto* col = blade->gameObject().getComponent<eng::BoxCollider>()) {
            Vec3 s = scale(blade->localScale(), col->size());
            th.bladeHalf = s * 0.5f;
            th.bladeOffset = blade->localPosition() + scale(blade->localScale(), col->center());
        }
    }
    return th;
}

}  // namespace

// ---- the bot ---------------------------------------------------------------------------------

struct AutoplayBot::State {
    eng::Engine& engine;
    AutoplayOptions options;
    std::vector<AutoplayLevelResult> results;
    std::function<void(const AutoplayLevelResult&)> onEnd;
    std::optional<int> interruptedAt;
    Predictor predictor;

    const eng::Scene* scene = nullptr;  // the scene being played
    std::string sceneName;
    int level = 0;
    bool ended = false;
    bool playing = false;  // a level of the range was entered
    bool finished = false;
    bool releasePending = false;
    double levelTime = 0;
    double sinceEnd = 0;
    double sinceThrow = 0;
    int axesAtStart = -1;
    Throw th;

    State(eng::Engine& e, AutoplayOptions o) : engine(e), options(o) {
        if (options.to <= 0) options.to = levelCount();
    }

    ButtonCanvas* canvas() const {
        eng::GameObject* obj = scene->findWithTag("ButtonCanvas");
        return obj ? obj->getComponent<ButtonCanvas>() : nullptr;
    }

    void enter(const eng::Scene& sc) {
        // A level left before it ended (its file refused, say) counts as lost.
        endUnfinished();
        scene = &sc;
        sceneName = sc.name();
        predictor.clear();
        ended = false;
        levelTime = sinceEnd = sinceThrow = 0;
        axesAtStart = -1;
        int n = std::atoi(sceneName.c_str());
        bool numeric = !sceneName.empty() && std::to_string(n) == sceneName;
        if (!numeric && options.followGame && level == 0) return;  // the menu leads to the first level
        if (!numeric || n < options.from || n > options.to || finished) {
            finished = true;
            return;
        }
        level = n;
        playing = true;
        th = readThrow(sc);
    }

    void endUnfinished() {
        if (playing && !ended) end(false, nullptr);
        playing = false;
    }

    /// Follows a change of the active scene.
    void noteScene() {
        const eng::Scene* sc = engine.scene();
        if (sc && !finished && (sc != scene || sc->name() != sceneName)) enter(*sc);
    }

    void stop() {
        noteScene();
        endUnfinished();
    }

    void interrupt() {
        noteScene();
        if (!finished) interruptedAt = level;
        playing = false;
        finished = true;
    }

    void end(bool won, const ButtonCanvas* bc) {
        ended = true;
        AutoplayLevelResult r;
        r.level = level;
        r.won = won;
        if (bc) {
            r.axes = axesAtStart >= 0 ? axesAtStart - bc->axes : 0;
            r.seconds = std::round(bc->m_gameSeconds * 100.0) / 100.0;
        }
        r.score = eng::Preferences::shared().getInt("Score");
        results.push_back(r);
        if (onEnd) onEnd(r);
        // A won level is stored and reported by its win sequence, so the run ends once the
        // game has moved on from the last level (`enter`), not at the win itself.
        if (level >= options.to && !won) finished = true;
    }

    void moveOn() {
        if (finished) return;
        engine.scenes().loadScene(std::to_string(level + 1));
    }

    bool axeInFlight() const {
        for (eng::GameObject* o : scene->findGameObjectsWithTag("Player")) {
            auto* axe = o->getComponent<AxeController>();
            if (axe && !axe->hit && o->transform().position().z < 40) return true;
        }
        return false;
    }

    /// Seconds from the tap until the blade's front reaches depth z.
    float arrival(float z, bool front) const {
        float bladeZ = th.spawnZ + th.bladeOffset.z + (front ? th.bladeHalf.z : -th.bladeHalf.z);
        return th.latency + std::max(0.0f, z - bladeZ) / std::max(th.speed, 0.1f);
    }

    /// Everything tagged that the axe can meet, with where it will stand when the axe gets there.
    std::vector<Thing> readThings() {
        std::vector<Thing> things;
        std::map<const eng::Transform*, std::size_t> groups;
        auto addGroupPiece = [&](eng::GameObject* piece, Kind kind) {
            const eng::Transform* group = piece->transform().parent();
            auto* col = piece->getComponent<eng::BoxCollider>();
            if (!group || !col || !col->isEnabled()) return;
            Vec3 s = scale(piece->transform().localScale(), col->size());
            Vec3 c = piece->transform().localPosition() + scale(piece->transform().localScale(), col->center());
            Vec3 lo = c - s * 0.5f, hi = c + s * 0.5f;
            auto it = groups.find(group);
            if (it == groups.end()) {
                groups[group] = things.size();
                things.push_back({kind, group, c, s, {}, {}});
                return;
            }
            Thing& g = things[it->second];
            Vec3 glo = g.centre - g.size * 0.5f, ghi = g.centre + g.size * 0.5f;
            glo = {std::min(glo.x, lo.x), std::min(glo.y, lo.y), std::min(glo.z, lo.z)};
            ghi = {std::max(ghi.x, hi.x), std::max(ghi.y, hi.y), std::max(ghi.z, hi.z)};
            g.centre = (glo + ghi) * 0.5f;
            g.size = ghi - glo;
        };
        for (auto* o : scene->findGameObjectsWithTag("Target")) addGroupPiece(o, Kind::Target);
        for (auto* o : scene->findGameObjectsWithTag("Boss")) addGroupPiece(o, Kind::Boss);
        auto addPieces = [&](const char* tag, Kind kind) {
            for (auto* o : scene->findGameObjectsWithTag(tag)) {
                auto* col = o->getComponent<eng::BoxCollider>();
                if (col && col->isEnabled())
                    things.push_back({kind, &o->transform(), col->center(), col->size(), {}, {}});
            }
        };
        addPieces("Danger", Kind::Danger);
        addPieces("Wood", Kind::Wood);
        addPieces("Wall", Kind::Wall);
        for (Thing& t : things) {
            Footprint now = footprintOf(predictor.world(*t.frame, 0), t.centre, t.size);
            float tin = arrival(now.zMin, true), tout = arrival(now.zMax, false);
            t.in = footprintOf(predictor.world(*t.frame, tin), t.centre, t.size);
            t.out = footprintOf(predictor.world(*t.frame, tout), t.centre, t.size);
        }
        std::sort(things.begin(), things.end(), [](const Thing& a, const Thing& b) { return a.in.zMin < b.in.zMin; });
        return things;
    }

    /// How safe a throw along (x, y) is: the room to spare around the first target or boss it
    /// meets and around everything bad before it; below 0 it misses or meets something bad.
    float rate(const std::vector<Thing>& things, Vec2 p) const {
        Footprint blade{{p.x, p.y + th.bladeOffset.y}, {{1, 0}, {0, 1}}, {th.bladeHalf.x, th.bladeHalf.y}, 0, 0};
        blade.c.x += th.bladeOffset.x;
        float score = std::numeric_limits<float>::infinity();
        for (const Thing& t : things) {
            if (good(t.kind)) {
                float depth = inside(t.in, blade.c);
                if (depth >= 0) return std::min(score, depth);
                if (gap(blade, t.in) < 0) return -1;  // a graze: may or may not count
                continue;
            }
            float g = std::min(gap(blade, t.in), gap(blade, t.out));
            score = std::min(score, g);
            if (score < 0) return -1;
        }
        return -1;
    }

    /// The best spot to tap now, and how safe it is.
    std::pair<Vec2, float> bestShot(const std::vector<Thing>& things) const {
        Vec2 best{};
        float bestScore = -1;
        static constexpr float fractions[] = {0.0f, -0.3f, 0.3f, -0.15f, 0.15f, -0.42f, 0.42f};
        for (const Thing& t : things) {
            if (!good(t.kind)) continue;
            for (float u : fractions)
                for (float v : fractions) {
                    Vec2 at{t.in.c.x + t.in.axis[0].x * u * 2 * t.in.half[0] + t.in.axis[1].x * v * 2 * t.in.half[1],
                            t.in.c.y + t.in.axis[0].y * u * 2 * t.in.half[0] + t.in.axis[1].y * v * 2 * t.in.half[1]};
                    at = {at.x - th.bladeOffset.x, at.y - th.bladeOffset.y};
                    float s = rate(things, at);
                    if (s > bestScore) {
                        bestScore = s;
                        best = at;
                    }
                }
        }
        return {best, bestScore};
    }

    /// Taps where the axe will fly along (x, y); false when that spot cannot be tapped.
    bool tap(Vec2 p) {
        eng::Camera* cam = scene->mainCamera();
        if (!cam) return false;
        Vec3 world{p.x, p.y + th.axeOffset, th.spawnZ};
        Vec3 sp = cam->worldToScreenPoint(world);
        const auto& st = engine.settings();
        Vec2 screen{static_cast<float>(st.screenWidth), static_cast<float>(st.screenHeight)};
        if (sp.x < 1 || sp.y < 1 || sp.x > screen.x - 1 || sp.y > screen.y - 1) return false;
        if (eng::buttonAt(*scene, screen, {sp.x, sp.y})) return false;
        engine.input().injectPointerDown({sp.x, sp.y});
        releasePending = true;
        return true;
    }

    void play(float dt, ButtonCanvas& bc) {
        sinceThrow += dt;
        if (levelTime < 0.1 || sinceThrow < options.pause || bc.axeOver || bc.axes <= 0 || axeInFlight()) return;
        auto things = readThings();
        auto [at, score] = bestShot(things);
        // Wait for a clean shot; the longer nothing comes, the less room is asked for.
        const double waited = sinceThrow - options.pause;
        float need = waited < 5 ? 0.12f : waited < 10 ? 0.06f : 0.02f;
        if (score < need) return;
        if (tap(at)) sinceThrow = 0;
    }

    void frame(float dt) {
        if (releasePending) {
            engine.input().injectPointerUp(engine.input().pointerPosition());
            releasePending = false;
        }
        noteScene();
        if (!scene || finished || scene != engine.scene()) return;
        ButtonCanvas* bc = canvas();
        if (!bc || !bc->started()) return;
        // A window that loses the focus pauses the level; nobody is there to press P.
        if (auto* pause = bc->gameObject().getComponent<PausePanel>(); pause && pause->pausedByFocusLoss())
            pause->Resume();
        if (axesAtStart < 0) axesAtStart = bc->axes;
        levelTime += dt;
        if (ended) {
            // The game moves on by itself after a win; a lost level is left at once.
            sinceEnd += dt;
            if (options.followGame) {
                // The game moves on by itself after a win (after the level-end ad, if one plays).
                if (!results.back().won || sinceEnd > 30) finished = true;
                return;
            }
            if (sinceEnd > 3) {
                if (level >= options.to) finished = true;  // the win sequence never moved on
                moveOn();
            }
            return;
        }
        if (bc->win) {
            end(true, bc);
        } else if (bc->lose || levelTime > options.levelTimeout) {
            end(false, bc);
            if (!options.followGame) moveOn();
        } else {
            play(dt, *bc);
        }
    }
};

AutoplayBot::AutoplayBot(eng::Engine& engine, AutoplayOptions options) : s_(std::make_unique<State>(engine, options)) {}
AutoplayBot::~AutoplayBot() = default;

void AutoplayBot::begin() {
    if (s_->options.followGame) return;
    s_->engine.scenes().loadScene(std::to_string(s_->options.from));
}
void AutoplayBot::beforeFrame(float dt) {
    s_->frame(dt);
}
void AutoplayBot::stop() {
    s_->stop();
    s_->finished = true;
}
void AutoplayBot::interrupt() {
    s_->interrupt();
}
std::optional<int> AutoplayBot::interruptedLevel() const {
    return s_->interruptedAt;
}
bool AutoplayBot::done() const {
    return s_->finished;
}
const std::vector<AutoplayLevelResult>& AutoplayBot::results() const {
    return s_->results;
}
void AutoplayBot::onLevelEnd(std::function<void(const AutoplayLevelResult&)> fn) {
    s_->onEnd = std::move(fn);
}

std::vector<AutoplayLevelResult> runAutoplayHeadless(eng::Engine& engine, const AutoplayOptions& options, bool progress,
                                                     std::optional<int>* interrupted) {
    AutoplayBot bot(engine, options);
    if (progress)
        bot.onLevelEnd([](const AutoplayLevelResult& r) { std::printf("%s\n", autoplayProgressLine(r).c_str()); });
    bot.begin();
    constexpr float dt = 1.0f / 60.0f;
    const int levels = std::max(0, (options.to > 0 ? options.to : levelCount()) - options.from + 1);
    // Beyond every level's timeout and the moves between levels, something is wrong.
    const long long cap = static_cast<long long>((options.levelTimeout + 5) * 60) * std::max(levels, 1) + 600;
    for (long long f = 0; f < cap && !bot.done() && !engine.quitRequested(); ++f) {
        bot.beforeFrame(dt);
        engine.frame(dt);
    }
    if (!bot.done() && !engine.quitRequested())
        eng::Log::error("Autoplay: stopped after " + std::to_string(cap) + " frames without finishing");
    if (!bot.done() && engine.quitRequested())
        bot.interrupt();
    else
        bot.stop();
    if (interrupted) *interrupted = bot.interruptedLevel();
    return bot.results();
}

std::string autoplayReportJson(const std::vector<AutoplayLevelResult>& results) {
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    for (const auto& r : results) {
        levels.push_back({{"level", r.level},
                          {"won", r.won},
                          {"axes", r.axes},
                          {"seconds", std::round(r.seconds * 10) / 10},
                          {"score", r.score}});
    }
    nlohmann::ordered_json doc;
    doc["levels"] = levels;
    return doc.dump(2) + "\n";
}

bool writeAutoplayReport(const std::string& path, const std::vector<AutoplayLevelResult>& results) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << autoplayReportJson(results);
    f.close();
    if (!f) {
        eng::Log::error("Autoplay: cannot write the report " + path);
        return false;
    }
    return true;
}

std::string autoplayProgressLine(const AutoplayLevelResult& r) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "level %d: %s, %d axes, %.1f s, score %d", r.level, r.won ? "won" : "lost", r.axes,
                  r.seconds, r.score);
    return buf;
}

}  // namespace content
