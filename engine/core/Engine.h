#pragma once
// The frame loop. One Engine per process (tests make one per test); components reach it
// through `Engine::current()` or the static helpers of `Time`.
//
// One frame, `frame(dt)`:
//   input -> main-thread queue -> fixed physics steps (contact events dispatched) ->
//   Start of new components -> Update -> timed sequences -> tasks ->
//   end-of-frame destroys -> scene switch.
// Rendering is done by the caller after `frame` returns.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "engine/core/Input.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"

namespace eng {

class Engine;

/// The app's scene list and the active scene. Loads are requests applied after the frame.
class SceneManager {
public:
    /// Builds the content of a scene by name; returns false for an unknown scene.
    using Builder = std::function<bool(Scene&)>;

    void setSceneList(std::vector<std::string> names) { names_ = std::move(names); }
    const std::vector<std::string>& sceneList() const { return names_; }
    /// Builds every scene (by name); the builder decides what each scene holds.
    void setBuilder(Builder b) { builder_ = std::move(b); }
    int indexOf(const std::string& name) const;

    void loadScene(const std::string& name);
    void loadScene(int index);
    bool hasPendingLoad() const { return pending_ >= 0 || !pendingName_.empty(); }
    /// Drops a requested load: the active scene stays (a tool holding one screen).
    void cancelPendingLoad() {
        pending_ = -1;
        pendingName_.clear();
    }

    Scene* activeScene() const { return active_.get(); }
    std::string activeSceneName() const { return active_ ? active_->name() : std::string(); }
    int activeSceneIndex() const { return active_ ? active_->buildIndex() : -1; }

    /// Makes an empty scene active at once (tests and tools that build content by hand).
    Scene& createEmptyScene(const std::string& name, int index = -1);
    /// Applies a pending load; returns true if the scene changed. Called by the frame loop.
    bool applyPending();
    /// Called once per new scene, after the builder ran (the physics layer adds its world).
    void addSceneHook(std::function<void(Scene&)> hook) { hooks_.push_back(std::move(hook)); }
    void endActive();

private:
    std::vector<std::string> names_;
    Builder builder_;
    std::unique_ptr<Scene> active_;
    int pending_ = -1;
    std::string pendingName_;
    std::vector<std::function<void(Scene&)>> hooks_;
};

class Engine {
public:
    struct Settings {
        bool headless = true;
        int screenWidth = 540;                ///< pixels
        int screenHeight = 960;               ///< pixels
        float fixedDeltaTime = 1.0f / 60.0f;  ///< seconds per physics step
        int maxStepsPerFrame = 8;             ///< cap so a long frame does not spiral
        std::uint64_t seed = 12345;
    };
    Engine();
    explicit Engine(Settings s);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine of this process; nullptr when none exists.
    static Engine* current();

    /// Runs one frame of `dt` seconds of game time.
    void frame(float dt);
    /// Runs `n` frames of a fixed `dt` (headless driver).
    void run(int n, float dt);

    SceneManager& scenes() { return scenes_; }
    Scene* scene() const { return scenes_.activeScene(); }
    Input& input() { return input_; }
    Random& random() { return random_; }
    const Settings& settings() const { return settings_; }
    void setFixedDeltaTime(float dt) { settings_.fixedDeltaTime = dt; }
    void setScreenSize(int w, int h) {
        settings_.screenWidth = w;
        settings_.screenHeight = h;
    }

    float deltaTime() const { return deltaTime_; }
    /// This frame's time before `timeScale` (what overlays that run while the game is
    /// paused count in).
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    double time() const { return time_; }
    std::uint64_t frameCount() const { return frameCount_; }
    /// Time scale applied to dt (1 normal, 0 paused while an ad overlay plays).
    float timeScale = 1.0f;

    /// Frame-rate request (frames per second); -1 for the platform default.
    int targetFrameRate = -1;
    void requestQuit() { quit_ = true; }
    bool quitRequested() const { return quit_; }
    /// The run has ended: every component of the active scene's active objects hears
    /// OnApplicationQuit, once per process, before the app shuts down.
    void notifyQuit();

    /// Hook run after input, before physics (the UI routes taps to widgets here).
    void addPreUpdateHook(std::function<void(Engine&)> h) { preUpdate_.push_back(std::move(h)); }
    /// Hook run at the end of a frame that switches scenes, while the old scene is still
    /// active (the window draws the old scene's last frame here).
    void addPreSwitchHook(std::function<void(Engine&)> h) { preSwitch_.push_back(std::move(h)); }
    /// Hook run after the scene switch at the end of a frame.
    void addPostFrameHook(std::function<void(Engine&)> h) { postFrame_.push_back(std::move(h)); }

private:
    Settings settings_;
    SceneManager scenes_;
    Input input_;
    Random random_;
    float deltaTime_ = 0;
    float unscaledDeltaTime_ = 0;
    double time_ = 0;
    double physicsAccumulator_ = 0;
    std::uint64_t frameCount_ = 0;
    bool quit_ = false;
    bool quitNotified_ = false;
    std::vector<std::function<void(Engine&)>> preUpdate_, preSwitch_, postFrame_;
};

/// Frame time, read by components.
struct Time {
    static float deltaTime() { return Engine::current() ? Engine::current()->deltaTime() : 0.0f; }
    static double time() { return Engine::current() ? Engine::current()->time() : 0.0; }
    static std::uint64_t frameCount() { return Engine::current() ? Engine::current()->frameCount() : 0; }
};

}  // namespace eng
