#include "app/PlayerSession.h"

#include <cstdio>
#include <random>
#include <string>

#include "content/SimulatedPlayer.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/UILayout.h"
#include "screens/ButtonCanvas.h"
#include "screens/LosePanel.h"

namespace app {

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr double kDecideSeconds = 1.5;  // a person reads the lose panel before pressing
constexpr double kReviveChance = 0.6;   // offered the video, most players take it
constexpr double kMaxSessionSeconds = 3600;

/// The level of a level scene's name; 0 for the menus.
int levelOf(const eng::Scene* scene) {
    if (!scene) return 0;
    const std::string& name = scene->name();
    const int n = std::atoi(name.c_str());
    return n > 0 && std::to_string(n) == name ? n : 0;
}

ButtonCanvas* canvasOf(const eng::Scene* scene) {
    eng::GameObject* obj = scene ? scene->findWithTag("ButtonCanvas") : nullptr;
    return obj ? obj->getComponent<ButtonCanvas>() : nullptr;
}

class Session {
public:
    Session(eng::Engine& engine, const Options& o)
        : engine_(engine),
          options_(o),
          player_(engine, *content::PlayerProfile::named(*o.player), o.seed.value_or(1) ^ 0x5EEDF00Dull),
          choice_(o.seed.value_or(1) * 0x9E3779B97F4A7C15ull + 17) {}

    /// Acts for the frame to come; false once the session is over.
    bool beforeFrame() {
        if (releaseAt_) {
            engine_.input().injectPointerUp(*releaseAt_);
            releaseAt_.reset();
        }
        const eng::Scene* scene = engine_.scene();
        const int level = levelOf(scene);
        ButtonCanvas* bc = canvasOf(scene);
        // A new round (the next level, or the same one restarted) has a canvas of its own;
        // a weak handle tells it from one that took the old one's place.
        eng::GameObject* canvasObject = bc ? &bc->gameObject() : nullptr;
        if (canvasObject != round_.get()) {
            round_ = canvasObject ? canvasObject->ref() : eng::ObjectRef();
            ended_ = false;
            lostFor_ = 0;
            // A level won as the session's last: over once the game has stored it and moved on.
            if (endAfterMove_) return finish("session over");
        }
        if (!level || !bc || !bc->started()) return true;
        level_ = level;
        if (bc->win) {
            if (!ended_) {
                ended_ = true;
                ++won_;
                ++ends_;
                if (level == 100) endAfterMove_ = true, outcome_ = "every level won";
                if (ends_ >= options_.sessionLevels) endAfterMove_ = true;
            }
            return true;
        }
        if (bc->lose) return lost(*bc);
        if (ended_) revived_ += watched_;  // the round goes on: the video revived it
        watched_ = false;
        ended_ = false;
        lostFor_ = 0;
        player_.beforeFrame(kDt);
        return true;
    }

    [[nodiscard]] bool over() const { return over_; }

    void report() const {
        std::printf("player %s: %d level ends, %d won, %d lost, %d revived; %s\n", options_.player->c_str(), ends_,
                    won_, lost_, revived_, outcome_.c_str());
    }

private:
    bool lost(ButtonCanvas& bc) {
        eng::GameObject* panel = bc.losePanel.get();
        if (!panel || !panel->activeInHierarchy()) return true;
        if (!ended_) {
            ended_ = true;
            ++lost_;
            ++ends_;
        }
        lostFor_ += kDt;
        if (lostFor_ < kDecideSeconds) return true;
        if (std::uniform_real_distribution<double>(0, 1)(choice_) < options_.quitAfterLoss)
            return finish("left after a loss at level " + std::to_string(level_));
        if (ends_ >= options_.sessionLevels) return finish("session over");
        auto* lp = panel->getComponent<LosePanel>();
        eng::Button* watch = lp ? lp->m_watchAd.get() : nullptr;
        eng::Button* retry = lp ? lp->m_retry.get() : nullptr;
        const bool offered = watch && watch->gameObject().activeInHierarchy() && watch->interactable;
        eng::Button* press =
            offered && std::uniform_real_distribution<double>(0, 1)(choice_) < kReviveChance ? watch : retry;
        if (!press) return finish("no way on from the lose panel");
        watched_ = press == watch;
        tap(*press);
        lostFor_ = -30;  // the video plays (or the level reloads) meanwhile
        return true;
    }

    void tap(const eng::Button& button) {
        const auto& st = engine_.settings();
        const eng::Vec2 screen{static_cast<float>(st.screenWidth), static_cast<float>(st.screenHeight)};
        const eng::Vec2 at = eng::layoutRect(button, screen).center();
        engine_.input().injectPointerDown(at);
        releaseAt_ = at;
    }

    bool finish(std::string outcome) {
        if (outcome_.empty()) outcome_ = std::move(outcome);
        over_ = true;
        return false;
    }

    eng::Engine& engine_;
    const Options& options_;
    content::SimulatedPlayer player_;
    std::mt19937_64 choice_;
    eng::ObjectRef round_;  ///< the canvas of the round under way
    std::optional<eng::Vec2> releaseAt_;
    int level_ = 0, ends_ = 0, won_ = 0, lost_ = 0, revived_ = 0;
    bool ended_ = false, watched_ = false, endAfterMove_ = false, over_ = false;
    double lostFor_ = 0;
    std::string outcome_;
};

}  // namespace

int runPlayerSession(eng::Engine& engine, const Options& options) {
    Session session(engine, options);
    const long long cap = static_cast<long long>(kMaxSessionSeconds * 60);
    long long f = 0;
    for (; f < cap && !engine.quitRequested(); ++f) {
        if (!session.beforeFrame()) break;
        engine.frame(kDt);
    }
    if (f == cap) eng::Log::warning("Player session: stopped after an hour of game time");
    session.report();
    return 0;
}

}  // namespace app
