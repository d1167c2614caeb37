#pragma once
// Fixture of the service start, remote update and level-event tests: the service fixture
// plus the ad layer (sandbox networks answering at once and always filling), task and
// HTTP helpers, and local HTTPS servers standing in for the publisher's server.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>
#include "ServiceFixture.h"
#include "ads/AdvertManager.h"
#include "ads/networks/Sandbox.h"
#include "ads/networks/SandboxScreen.h"
#include "engine/core/Component.h"
#include "engine/core/MainThread.h"
#include "engine/core/Task.h"
#include "engine/platform/Http.h"
#include "service/AdvertListener.h"
#include "service/VESSAReport.h"
#include "support/HttpsServer.h"

namespace svctest {

using testsupport::HttpsServer;
using testsupport::TestCertificate;

namespace sb = Vessa::advertisement::sandbox;

class StartTest : public ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        sb::Sandbox::seed(11);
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
        testsupport::FreshProcess::resetLayers();  // before the tasks the ads may wait in go
        eng::Tasks::reset();
        eng::Http::configure({});
        ServiceTest::TearDown();
    }

    /// Lets the sandbox networks answer and hands their callbacks to this (the main) thread.
    static void settle() {
        for (int i = 0; i < 6; ++i) {
            sb::Sandbox::flush();
            eng::MainThread::drain();
        }
    }
    /// Lets a full-screen ad on the sandbox screen run to its end.
    static void finishScreenAd() {
        for (int i = 0; i < 1200 && sb::SandboxScreen::fullScreenShowing(); ++i) sb::SandboxScreen::advance(1.0 / 60.0);
        settle();
    }

    /// Runs a task to its end, stepping the task runner as the frame loop would.
    static void run(eng::Task<> task) {
        task.resumeNow();
        for (int i = 0; i < 5000 && !task.done(); ++i) {
            eng::Tasks::step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(task.done()) << "task never finished";
    }

    void writeFile(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    /// Parameter texts of the analytics events sent under `eventName`.
    std::vector<std::string> reported(const std::string& eventName) const {
        std::vector<std::string> out;
        for (const auto& c : host->callsOf("reportEvent"))
            if (c.args.size() == 4 && argText(c.args[2]) == eventName) out.push_back(argText(c.args[3]));
        return out;
    }
    /// Names of every analytics event sent, in order.
    std::vector<std::string> eventNames() const {
        std::vector<std::string> out;
        for (const auto& c : host->callsOf("reportEvent"))
            if (c.args.size() == 4) out.push_back(argText(c.args[2]));
        return out;
    }
    /// Index of the first log line containing `text`, or -1.
    int lineIndex(const std::string& text) const {
        const auto lines = log.lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].text.find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
};

/// The AdvertListener interface as a scene component, as the game's screens implement it.
class ListenerComponent : public eng::ComponentOf<ListenerComponent>, public Vessa::advertisement::AdvertListener {
public:
    void onAdLoaded(int, const std::string& p) override { seen.push_back("loaded " + p); }
    void onAdShowed(int, const std::string& p) override { seen.push_back("showed " + p); }
    void onAdClicked(int, const std::string& p) override { seen.push_back("clicked " + p); }
    void onAdRewarded(int, const std::string& p) override { seen.push_back("rewarded " + p); }
    void onAdError(int, const std::string& p, const std::string&) override { seen.push_back("error " + p); }
    void onAdFinished(int, const std::string& p) override { seen.push_back("finished " + p); }
    std::vector<std::string> seen;
};

}  // namespace svctest
