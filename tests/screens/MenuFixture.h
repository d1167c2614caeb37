#pragma once
// Fixture of the main menu and level selection tests: a headless engine with the game's
// scene list and content builder, tap routing, and the fresh-process state (a data folder of
// its own, the repository's assets, in-memory preferences, the recording host, the layers at start).
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "content/Scenes.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/Widgets.h"
#include "service/NativeHost.h"
#include "support/FreshProcess.h"

namespace menutest {

constexpr float kDt = 1.0f / 60.0f;

/// Addresses handed to the desktop opener during a test.
inline std::vector<std::string>& openedUrls() {
    static std::vector<std::string> urls;
    return urls;
}
inline bool recordOpen(const std::string& url) {
    openedUrls().push_back(url);
    return true;
}

class MenuTest : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(process_.start("timberline-menu"));
        host = process_.host;
        openedUrls().clear();
        eng::Shell::setOpener(&recordOpen);
        startApp();
    }
    /// A new engine and service layer, as at a start of the app; the stored values stay.
    void startApp() {
        engine_.reset();
        testsupport::FreshProcess::resetLayers();
        eng::MainThread::adoptCurrentThread();
        engine_ = std::make_unique<eng::Engine>();
        content::installScenes(*engine_);
        eng::installTapRouting(*engine_);
    }
    void TearDown() override {
        engine_.reset();
        process_.end();
    }

    eng::Engine& engine() { return *engine_; }
    eng::Scene& scene() { return *engine_->scene(); }
    std::string sceneName() { return engine_->scenes().activeSceneName(); }

    /// Requests the scene and runs two frames: it is built after the first and started in
    /// the second.
    void load(const std::string& name) {
        engine().scenes().loadScene(name);
        engine().frame(kDt);
        engine().frame(kDt);
    }
    void frames(int n) { engine().run(n, kDt); }

    eng::GameObject& object(const std::string& path) {
        eng::Transform* t = nullptr;
        for (eng::Transform* root : scene().roots()) {
            if (root->gameObject().name == path) return root->gameObject();
            if (!t) t = root->find(path);
        }
        if (!t) ADD_FAILURE() << "no object " << path;
        return t->gameObject();
    }
    eng::Button& button(const std::string& path) { return *object(path).getComponent<eng::Button>(); }

    /// Presses and releases the pointer over the centre of the widget within one frame, as
    /// a player's tap.
    void tap(const eng::Widget& w) {
        const eng::Vec2 screen{float(engine().settings().screenWidth), float(engine().settings().screenHeight)};
        const eng::Vec2 at = eng::layoutRect(w, screen).center();
        engine().input().injectPointerDown(at);
        engine().input().injectPointerUp(at);
        engine().frame(kDt);
    }

    int pref(const std::string& key) { return eng::Preferences::shared().getInt(key, 0); }
    void setPref(const std::string& key, int v) { eng::Preferences::shared().setInt(key, v); }
    void winLevels(int first, int last) {
        for (int n = first; n <= last; ++n) setPref(std::to_string(n), 1);
    }

    /// Parameter texts of the analytics events sent under `eventName`.
    std::vector<std::string> reported(const std::string& eventName) const { return process_.reported(eventName); }

    /// The settings of a publisher who gave every address (the shipped ones give none).
    void usePublisherSettings() const { process_.usePublisherSettings(); }

    Vessa::RecordingHost* host = nullptr;  ///< owned by NativeHost while the test runs
    eng::LogCapture log;

private:
    testsupport::FreshProcess process_;
    std::unique_ptr<eng::Engine> engine_;
};

}  // namespace menutest
