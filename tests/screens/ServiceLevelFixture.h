#pragma once
// The level fixture with the publisher layer running beside it: the fresh-process state (a
// data folder of its own, the shipped assets, the recording host), a captured log, the service started
// (VESSAManager::init) over the sandbox networks in their deterministic mode: latencies
// in game time, moved on once per frame as the app does, every request filled, no show
// failures, a rewarded video left to run ends with its reward.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "ads/AdvertManager.h"
#include "ads/AdvertPlacement.h"
#include "ads/networks/Sandbox.h"
#include "ads/networks/SandboxScreen.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "game/Fixture.h"
#include "screens/LosePanel.h"
#include "service/NativeHost.h"
#include "service/VESSAManager.h"
#include "support/FreshProcess.h"

namespace svclevel {

namespace sb = Vessa::advertisement::sandbox;
using fixture::framesFor;
using fixture::kTargetZ;

constexpr const char* kRevive = "pastlevel_rv";
constexpr const char* kLevelEnd = "levelend_it";
/// Seconds of game time from a network request to its answer.
constexpr double kLatency = 0.2;

class ServiceLevelTest : public fixture::LevelTest {
public:
    /// False for a level played before the service has been started.
    virtual bool startsService() const { return true; }

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(process_.start("timberline-revive"));
        host = process_.host;
        LevelTest::SetUp();
        eng::MainThread::adoptCurrentThread();
        eng::Log::setStderr(false);  // the no-fill cases log errors by design; the capture keeps them

        sb::Sandbox::seed(5);
        sb::NetworkBehaviour always;
        always.fillRate = 1.0;
        always.latencyMin = always.latencyMax = kLatency;
        always.showFailRate = 0.0;
        always.rewardedSkipRate = 0.0;
        for (const char* n : {sb::Sandbox::TOPON, sb::Sandbox::ADMOB, sb::Sandbox::UNITY}) setBehaviour(n, always);
        // The app moves the ad screen and the networks' clock on after every frame.
        engine().addPostFrameHook([](eng::Engine& e) { sb::SandboxScreen::advance(e.deltaTime()); });
        if (startsService()) {
            ASSERT_TRUE(Vessa::VESSAManager::init());
        }
    }
    void TearDown() override {
        testsupport::FreshProcess::resetLayers();  // the ads let go of the scene before it ends
        LevelTest::TearDown();
        eng::Log::setStderr(true);
        process_.end();
    }
    static void setBehaviour(const char* network, const sb::NetworkBehaviour& b) {
        sb::Sandbox::setBehaviour(network, b);
    }
    /// Every network fills (1) or refuses (0) the requests made from now on.
    static void setFillRate(double rate) {
        for (const char* n : {sb::Sandbox::TOPON, sb::Sandbox::ADMOB, sb::Sandbox::UNITY}) {
            sb::NetworkBehaviour b = sb::Sandbox::behaviour(n);
            b.fillRate = rate;
            sb::Sandbox::setBehaviour(n, b);
        }
    }

    // --- the analytics the host received --------------------------------------------------

    /// Parameter texts of the events sent under `eventName`, in order.
    std::vector<std::string> reported(const std::string& eventName) const { return process_.reported(eventName); }
    int count(const std::string& eventName) const { return static_cast<int>(reported(eventName).size()); }
    /// The level reports ("um_plus_game_level") with the status given ("0", "1", "-1").
    std::vector<std::string> levelReports(const std::string& status) const {
        std::vector<std::string> out;
        for (const std::string& p : reported("um_plus_game_level"))
            if (p.find("|game_status," + status + "|") != std::string::npos) out.push_back(p);
        return out;
    }
    static std::string levelReport(const std::string& level, const std::string& status, const std::string& duration) {
        return "reporter,unity|game_level," + level + "|game_status," + status + "|game_duration," + duration +
               "|game_user_level,0";
    }

    // --- the scene ----------------------------------------------------------------------

    LosePanel& panel() { return *canvas().losePanel->getComponent<LosePanel>(); }
    eng::GameObject& panelChild(const std::string& name) {
        return canvas().losePanel->transform().find(name)->gameObject();
    }
    eng::Button& panelButton(const std::string& name) { return *panelChild(name).getComponent<eng::Button>(); }
    std::string buttonLabel(const std::string& name) {
        return panelChild(name).transform().find("Text")->gameObject().getComponent<eng::TextWidget>()->text;
    }
    eng::Color iconColor(int i) {
        return canvas().axesParent->transform().child(i)->gameObject().getComponent<eng::ImageWidget>()->color;
    }
    bool panelShown() { return canvas().losePanel->activeSelf(); }

    /// A throw into empty space.
    void miss() { ASSERT_NE(throwAt(-3.5f, -6), nullptr); }
    /// A throw that hits the target at (x, y) on the targets' plane.
    void hit(float x, float y) {
        AxeController* axe = throwAt(x, y);
        ASSERT_NE(axe, nullptr);
        eng::Weak<AxeController> w = axe->weakSelf();
        ASSERT_TRUE(flyUntilHit(w));
    }
    /// Spends every axe left into empty space and waits for the loss and its panel.
    void loseByMisses() {
        while (canvas().axes > 0) miss();
        ASSERT_TRUE(runUntil([&] { return canvas().lose; }, 2.5));
        frames(2);  // the panel shows, then starts
        ASSERT_TRUE(panelShown());
    }

    // --- the revive video ---------------------------------------------------------------

    /// Asking is not free: every unit never loaded is asked to load again.
    static bool videoReady() { return Vessa::VESSAManager::isLoadAdvertment(std::string(kRevive)); }
    /// Runs until the networks' answers to the requests made so far have come in.
    void waitForAnswers() { run(kLatency + 0.1); }
    static Vessa::advertisement::AdvertPlacement* placement(const char* name) {
        auto* manager = Vessa::advertisement::AdvertManager::Instance();
        return manager ? manager->getPlacement(std::string(name)) : nullptr;
    }
    /// Clicks "WatchAd" and runs until the video is on screen.
    void watchAd() {
        panelButton("WatchAd").click();
        ASSERT_TRUE(runUntil([] { return sb::SandboxScreen::fullScreenShowing(); }, 1.0));
    }
    /// Runs until the panel's finish handler has run (the video ended and its callbacks came).
    bool runUntilFinished(int finishesBefore, double seconds = 8.0) {
        return runUntil([&] { return log.count("LosePanel adver  onAdFinished ") > finishesBefore; }, seconds);
    }

    /// True when a log line reads exactly `text`.
    bool hasLine(const std::string& text) const {
        for (const eng::LogLine& l : log.lines())
            if (l.text == text) return true;
        return false;
    }

    Vessa::RecordingHost* host = nullptr;  ///< owned by NativeHost while the test runs
    eng::LogCapture log;

private:
    testsupport::FreshProcess process_;
};

/// The same level with the service never started (no main menu ran first).
class UnstartedServiceLevelTest : public ServiceLevelTest {
public:
    bool startsService() const override { return false; }
};

}  // namespace svclevel
