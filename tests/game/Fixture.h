#pragma once
// Shared fixture of the gameplay and screens tests: a headless engine with a seeded random
// source, the game's scene list, physics, in-memory preferences, and a level scene built
// from the test level's parts. Time runs in fixed frames of 1/60 s.
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "content/AxeTemplate.h"
#include "content/Scenes.h"
#include "content/TestLevel.h"
#include "engine/anim/CameraShaker.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Preferences.h"
#include "game/AxeController.h"
#include "game/GameController.h"
#include "screens/ButtonCanvas.h"

namespace fixture {

constexpr float kDt = 1.0f / 60.0f;
constexpr std::uint64_t kSeed = 20261222;
/// Depth of the targets the tests throw at.
constexpr float kTargetZ = 12.0f;

inline int framesFor(double seconds) {
    return static_cast<int>(std::lround(seconds / kDt));
}

inline ::testing::AssertionResult near(const eng::Vec3& a, const eng::Vec3& b, float eps = 1e-3f) {
    if (eng::distance(a, b) <= eps) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

class LevelTest : public ::testing::Test {
public:
    using Layout = std::function<void(eng::Scene&)>;

    void SetUp() override {
        eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
        eng::Engine::Settings settings;
        settings.seed = kSeed;
        engine_ = std::make_unique<eng::Engine>(settings);
        content::installScenes(*engine_);
    }
    void TearDown() override { engine_.reset(); }

    eng::Engine& engine() { return *engine_; }
    eng::Scene& scene() { return *engine_->scene(); }

    /// Every level scene gets the base (camera, canvas, throw input) and then `layout`.
    void useLayout(Layout layout) {
        engine().scenes().setBuilder([layout = std::move(layout)](eng::Scene& s) {
            if (s.name() == "MainMenu" || s.name() == "LevelSelection") return true;
            content::buildLevelBase(s);
            if (layout) layout(s);
            return true;
        });
    }
    /// Loads the scene and runs its first frame, so every Start has run.
    eng::Scene& load(const std::string& name) {
        engine().scenes().loadScene(name);
        engine().frame(kDt);
        engine().frame(kDt);
        return scene();
    }
    eng::Scene& loadLevel(const std::string& name, Layout layout) {
        useLayout(std::move(layout));
        return load(name);
    }

    void frames(int n) { engine().run(n, kDt); }
    void run(double seconds) { frames(framesFor(seconds)); }
    /// Runs frames until `done` holds or `seconds` have passed; true when it held.
    bool runUntil(const std::function<bool()>& done, double seconds = 3.0) {
        for (int i = 0, n = framesFor(seconds); i < n; ++i) {
            if (done()) return true;
            engine().frame(kDt);
        }
        return done();
    }

    ButtonCanvas& canvas() { return *scene().findWithTag("ButtonCanvas")->getComponent<ButtonCanvas>(); }
    eng::Camera& camera() { return *scene().mainCamera(); }
    eng::CameraShaker& shaker() { return *eng::CameraShaker::instance(&scene()); }

    /// Screen point under which the blade of a thrown axe flies at world (x, y).
    eng::Vec2 screenPointFor(float x, float y) {
        const float tapY = y + 0.6f - content::kBladeLift;
        eng::Vec3 s = camera().worldToScreenPoint({x, tapY, 1.0f});
        return {s.x, s.y};
    }
    /// Presses and releases the pointer at a screen point within the next frame.
    void tapScreen(eng::Vec2 at) {
        engine().input().injectPointerDown(at);
        engine().input().injectPointerUp(at);
        engine().frame(kDt);
    }
    /// Taps so that the axe's blade flies at world (x, y); returns the new axe, if any.
    AxeController* throwAt(float x, float y) {
        auto before = axes();
        tapScreen(screenPointFor(x, y));
        for (AxeController* a : axes())
            if (std::find(before.begin(), before.end(), a) == before.end()) return a;
        return nullptr;
    }
    /// Every axe controller in the scene, in hierarchy order.
    std::vector<AxeController*> axes() {
        std::vector<AxeController*> out;
        scene().forEachObject([&](eng::GameObject& o) {
            if (o.destroyed()) return;
            if (auto* a = o.getComponent<AxeController>()) out.push_back(a);
        });
        return out;
    }
    /// Runs until the axe has hit something (or 2 s pass); true when it did.
    bool flyUntilHit(const eng::Weak<AxeController>& axe, double seconds = 2.0) {
        return runUntil([&] { return !axe.get() || axe->hit; }, seconds);
    }

    int pref(const std::string& key) { return eng::Preferences::shared().getInt(key, 0); }
    void setPref(const std::string& key, int v) { eng::Preferences::shared().setInt(key, v); }

    /// A target of 2 x 2 pieces at (x, y) on the targets' plane.
    static eng::GameObject& target(eng::Scene& s, float x, float y, float z = kTargetZ) {
        return content::addTarget(s, {{x, y, z}, {1.6f, 1.6f, 0.5f}, 2, 2, {}});
    }

private:
    std::unique_ptr<eng::Engine> engine_;
};

}  // namespace fixture
