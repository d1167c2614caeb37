/*
 * Advances the game one frame at a time and swaps scenes at the frame's end. Load requests are
 * just noted by the scene manager, and frame applies them after updates, sequences and tasks have
 * run, so code in the old scene can finish its frame. The engine constructed last is the one that
 * Engine::current() returns.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Task.h"

namespace eng {

namespace {
Engine* g_current = nullptr;
}

// --- SceneManager ------------------------------------------------------------------------

int SceneManager::indexOf(const std::string& name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int>(i);
    return -1;
}

// Either form of request clears the other, so the latest one wins.
void SceneManager::loadScene(const std::string& name) {
    pendingName_ = name;
    pending_ = -1;
}

void SceneManager::loadScene(int index) {
    pending_ = index;
    pendingName_.clear();
}

Scene& SceneManager::createEmptyScene(const std::string& name, int index) {
    active_.reset();
    active_ = std::make_unique<Scene>(name, index < 0 ? indexOf(name) : index);
    for (auto& h : hooks_) h(*active_);
    return *active_;
}

void SceneManager::endActive() {
    active_.reset();
}

bool SceneManager::applyPending() {
    if (!hasPendingLoad()) return false;
    int index = pending_;
    std::string name = pendingName_;
    // The request is cleared before hooks and builder run, so a load they ask for is kept for the
    // next frame.
    pending_ = -1;
    pendingName_.clear();
    if (name.empty()) {
        if (index < 0 || index >= static_cast<int>(names_.size())) {
            Log::error("Scene index " + std::to_string(index) + " is not in the scene list");
            return false;
        }
        name = names_[static_cast<std::size_t>(index)];
    } else {
        index = indexOf(name);
        if (index < 0) {
            Log::error("Scene '" + name + "' is not in the scene list");
            return false;
        }
    }
    // The old scene and every object in it go before the new one is built.
    active_.reset();
    active_ = std::make_unique<Scene>(name, index);
    // Hooks run before the builder, so systems they add are told of the components it attaches. A
    // failed build is logged but the new scene stays active.
    for (auto& h : hooks_) h(*active_);
    if (builder_ && !builder_(*active_)) Log::error("Scene '" + name + "' could not be built");
    for (auto& sys : active_->systems()) sys->onSceneBuilt(*active_);
    return true;
}

// --- Engine ------------------------------------------------------------------------------

Engine::Engine() : Engine(Settings{}) {}

Engine::Engine(Settings s) : settings_(s), random_(s.seed) {
    g_current = this;
    MainThread::adoptCurrentThread();
}

Engine::~Engine() {
    // The scene goes first, while current() still returns this engine to destructors that ask for
    // it.
    scenes_.endActive();
    Tasks::reset();
    if (g_current == this) g_current = nullptr;
}

Engine* Engine::current() {
    return g_current;
}

void Engine::notifyQuit() {
    if (quitNotified_) return;
    quitNotified_ = true;
    Scene* s = scene();
    if (!s) return;
    // Components are gathered before any is called, so a handler may attach or remove others
    // without disturbing the walk. One removed by an earlier handler is skipped.
    std::vector<Component*> hearing;
    s->forEachObject([&](GameObject& o) {
        if (o.destroyed() || !o.activeInHierarchy()) return;
        for (auto& c : o.components())
            if (!c->removed()) hearing.push_back(c.get());
    });
    for (Component* c : hearing)
        if (!c->removed()) c->OnApplicationQuit();
}

void Engine::frame(float dt) {
    if (dt < 0) dt = 0;
    unscaledDeltaTime_ = dt;
    dt *= timeScale;
    deltaTime_ = dt;
    time_ += dt;
    ++frameCount_;

    input_.beginFrame();
    MainThread::drain();
    for (auto& h : preUpdate_) h(*this);

    if (Scene* s = scene()) {
        physicsAccumulator_ += dt;
        int steps = 0;
        const double fixed = settings_.fixedDeltaTime;
        // Runs whole fixed steps and carries the rest over; the small tolerance keeps rounding
        // from delaying a step that is due.
        while (physicsAccumulator_ + 1e-9 >= fixed && steps < settings_.maxStepsPerFrame) {
            for (auto& sys : s->systems()) sys->fixedStep(*s, settings_.fixedDeltaTime);
            physicsAccumulator_ -= fixed;
            ++steps;
        }
        // A 0.5 s frame runs 8 steps of 1/60 s, and the 0.37 s left is dropped rather than chased
        // in later frames.
        if (steps == settings_.maxStepsPerFrame && physicsAccumulator_ > fixed) physicsAccumulator_ = 0;

        // Start must come before updateAll so that new components are ready for their first
        // Update.
        s->startPending();
        s->updateAll();
        s->stepSequences(time_);
    }
    Tasks::step();
    // The scene is fetched again because createEmptyScene replaces it at once, even in the middle
    // of a frame.
    if (Scene* s = scene()) s->endOfFrame(time_);
    if (scenes_.hasPendingLoad())
        for (auto& h : preSwitch_) h(*this);
    // Leftover physics time belongs to the old scene and must not step the new one.
    if (scenes_.applyPending()) physicsAccumulator_ = 0;
    for (auto& h : postFrame_) h(*this);
}

void Engine::run(int n, float dt) {
    for (int i = 0; i < n && !quit_; ++i) frame(dt);
}

}  // namespace eng
