#pragma once
// Shared fixture of the ad-layer tests: the fresh-process state (a data folder of its own,
// the shipped assets, in-memory preferences, a recording native host, every process-wide
// state of the service and ad layers and the sandbox networks reset), a captured log and a fake clock. The sandbox
// answers at once (on its worker) and fills every request unless a test says otherwise.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdvertBaseController.h"
#include "ads/AdvertManager.h"
#include "ads/AdvertPlacement.h"
#include "ads/networks/Sandbox.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "service/AdvertListener.h"
#include "service/NativeHost.h"
#include "service/VESSAManager.h"
#include "service/VESSAUtil.h"
#include "support/FreshProcess.h"

namespace adtest {

namespace ad = Vessa::advertisement;
namespace sb = Vessa::advertisement::sandbox;

/// One event as a game listener saw it.
struct SeenEvent {
    std::string name;  ///< "loaded", "showed", "clicked", "rewarded", "error", "finished"
    int type = 0;
    std::string position;
    std::thread::id thread;
};

/// Events seen by a listener; kept apart from it so a test can read them after it has ended.
using EventLog = std::shared_ptr<std::vector<SeenEvent>>;

/// The AdvertListener interface on a plain object with its own liveness.
class RecordingListener : public ad::AdvertListener {
public:
    explicit RecordingListener(EventLog log = std::make_shared<std::vector<SeenEvent>>()) : log_(std::move(log)) {}
    void onAdLoaded(int t, const std::string& p) override { add("loaded", t, p); }
    void onAdShowed(int t, const std::string& p) override { add("showed", t, p); }
    void onAdClicked(int t, const std::string& p) override { add("clicked", t, p); }
    void onAdRewarded(int t, const std::string& p) override { add("rewarded", t, p); }
    void onAdError(int t, const std::string& p, const std::string&) override { add("error", t, p); }
    void onAdFinished(int t, const std::string& p) override { add("finished", t, p); }
    std::weak_ptr<eng::AliveToken> aliveToken() const { return alive_; }
    ad::AdvertListenerRef ref() { return ad::advertListenerOf(this); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto& e : *log_) out.push_back(e.name);
        return out;
    }
    const EventLog& log() const { return log_; }

private:
    void add(const char* n, int t, const std::string& p) { log_->push_back({n, t, p, std::this_thread::get_id()}); }
    EventLog log_;
    std::shared_ptr<eng::AliveToken> alive_ = std::make_shared<eng::AliveToken>();
};

/// The same as a scene component, as the game's screens implement it.
class ListenerComponent : public eng::ComponentOf<ListenerComponent>, public RecordingListener {
public:
    explicit ListenerComponent(EventLog log = std::make_shared<std::vector<SeenEvent>>())
        : RecordingListener(std::move(log)) {}
    using eng::Component::aliveToken;
};

/// A controller whose readiness the test sets; counts loads and shows.
class FakeController : public ad::AdvertBaseController {
public:
    FakeController(const std::string& id, int type = ad::AdvertManager::ADTYPE_INTERSTITIAL, int loadSecond = 0,
                   int showTimes = 0)
        : AdvertBaseController(*ad::AdvertEntry::parse("{\"source\":\"Fake\",\"adid\":\"" + id +
                                                       "\",\"loadSecond\":" + std::to_string(loadSecond) +
                                                       ",\"showTimes\":" + std::to_string(showTimes) + "}"),
                               std::string("app"), std::string("desc"), false) {
        m_type = type;
        m_source = "Fake";
        m_controllerName = "FakeController";
    }
    bool load(eng::ObjectRef host, ad::AdvertControllerListener* listener) override {
        ++loads;
        return AdvertBaseController::load(host, listener);
    }
    bool Loaded() override { return AdvertBaseController::Loaded() && ready; }
    bool show(eng::ObjectRef host, ad::AdvertControllerListener* listener) override {
        if (!AdvertBaseController::show(host, listener)) return false;
        ++shows;
        return true;
    }
    using AdvertBaseController::baseOnClicked;
    using AdvertBaseController::baseOnDislike;
    using AdvertBaseController::baseOnError;
    using AdvertBaseController::baseOnFinish;
    using AdvertBaseController::baseOnLoaded;
    using AdvertBaseController::baseOnRequest;
    using AdvertBaseController::baseOnRewarded;
    using AdvertBaseController::baseOnShowed;

    bool ready = true;
    int loads = 0;
    int shows = 0;
};

/// A placement that takes controllers made by the test.
class TestPlacement : public ad::AdvertPlacement {
public:
    using AdvertPlacement::AdvertPlacement;
    void append(std::unique_ptr<ad::AdvertBaseController> controller) { appendController(std::move(controller)); }
    FakeController& add(const std::string& id) {
        auto c = std::make_unique<FakeController>(id);
        auto& ref = *c;
        appendController(std::move(c));
        return ref;
    }
};

class AdsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(process_.start("timberline-ads"));
        host_ = process_.host;
        fakeNow_ = ad::AdvertBaseController::Clock::now();
        ad::AdvertBaseController::setNow([this] { return fakeNow_; });
        sb::Sandbox::seed(7);
        ad::AdvertPlacement::seedRandom(7);
        sb::Sandbox::setImmediate(true);
        sb::NetworkBehaviour always;
        always.fillRate = 1.0;
        always.showFailRate = 0.0;
        always.rewardedSkipRate = 0.0;
        for (const char* n : {sb::Sandbox::TOPON, sb::Sandbox::ADMOB, sb::Sandbox::UNITY})
            sb::Sandbox::setBehaviour(n, always);
        eng::MainThread::adoptCurrentThread();
    }

    void TearDown() override {
        resetAll();
        ad::AdvertBaseController::setNow({});
        process_.end();
    }

    static void resetAll() { testsupport::FreshProcess::resetLayers(); }

    /// Lets the networks answer and hands their callbacks to this (the main) thread.
    static void settle() {
        for (int i = 0; i < 6; ++i) {
            sb::Sandbox::flush();
            eng::MainThread::drain();
        }
    }

    void advanceSeconds(int s) { fakeNow_ += std::chrono::seconds(s); }

    /// A manager read from `config` (stored as if remote documents had never come).
    ad::AdvertManager* managerWith(const std::string& config, bool ifDebug = false) {
        Vessa::VESSAUtil::setPreferenceString(Vessa::VESSAUtil::PREFERENCE_TAG_ADCONFIG, config);
        auto* m = ad::AdvertManager::getInstance(std::string("Timberline"), std::string("desc"), ifDebug);
        Vessa::VESSAUtil::delPreference(Vessa::VESSAUtil::PREFERENCE_TAG_ADCONFIG);
        return m;
    }

    /// Parameter texts of the analytics events sent under `eventName`.
    std::vector<std::string> reported(const std::string& eventName) const { return process_.reported(eventName); }

    eng::LogCapture log_;
    Vessa::RecordingHost* host_ = nullptr;
    ad::AdvertBaseController::Clock::time_point fakeNow_;

private:
    testsupport::FreshProcess process_;
};

/// A document with the three sandbox vendors and the given placements (JSON array text).
inline std::string configWith(const std::string& placeList,
                              const std::string& vendors = R"([{"name":"TopOn","appid":"app-1|key-abcdef-9876"},)"
                                                           R"({"name":"Admob","appid":"admob-app"},)"
                                                           R"({"name":"Unity","appid":"unity-game"}])") {
    return R"({"vendorList":)" + vendors + R"(,"placeList":)" + placeList + "}";
}

}  // namespace adtest
