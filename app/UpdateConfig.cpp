/*
 * Runs the remote configuration update either to its end in a headless engine of its own, or as a
 * task left to the game's frame loop. The command-line path applies the server and HTTP settings
 * first, starts the service layer, then steps frames until the update is done. An observer prints
 * each step and keeps the latest one per configuration, from which the summary and the exit code
 * are made. The background path starts no service itself: it waits until that has happened.
 */
#include "app/UpdateConfig.h"
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>
#include "ads/AdvertLayer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Task.h"
#include "engine/platform/Http.h"
#include "service/ConfigComplaints.h"
#include "service/RemoteUpdateSteps.h"
#include "service/VESSAManager.h"
#include "service/VessaSettings.h"

namespace app {

namespace {

using Vessa::RemoteUpdateStep;
using Step = RemoteUpdateStep;

constexpr float kFrameSeconds = 1.0f / 60.0f;

const char* configName(Step::Config c) {
    return c == Step::Config::Service ? "service configuration" : "ad configuration";
}

/// "updated (57 bytes)", "unchanged (same with local)", "failed: HTTP status 500".
std::string outcome(const Step& s) {
    switch (s.kind) {
        case Step::Kind::Updated:
            return "updated (" + std::to_string(s.bytes) + " bytes)";
        case Step::Kind::Unchanged:
            return "unchanged (same with local)";
        case Step::Kind::Failed:
            return "failed: " + s.detail;
        case Step::Kind::Skipped:
            return "not requested (the service configuration was not accepted)";
        // A request that is still the last step got no outcome, so it falls through to "not
        // finished".
        case Step::Kind::Request:
            break;
    }
    return "not finished";
}

// Unchanged counts as success; Failed, Skipped and a request without an outcome do not.
bool fine(const Step& s) {
    return s.kind == Step::Kind::Updated || s.kind == Step::Kind::Unchanged;
}

void say(const std::string& line) {
    std::cout << line << std::endl;  // as it goes, also into a pipe
}

// Checks for the service start before asking for the update, so it may be started ahead of the
// service; if the service never starts, no update is requested.
eng::Task<> updateAfterStart() {
    co_await eng::Until{[] { return Vessa::VESSAManager::ifInit(); }};
    co_await Vessa::VESSAManager::updateRemoteConfig();
}

}  // namespace

int runUpdateConfig(const Options& opt) {
    Vessa::VessaSettings::read();
    if (opt.server && !Vessa::VessaSettings::overrideServerRoot(*opt.server)) {
        std::fprintf(stderr, "timberline: --server needs an https address\n");
        return 2;
    }
    eng::HttpSettings http;
    if (opt.timeoutSeconds) http.timeoutSeconds = *opt.timeoutSeconds;
    // --ca-file for this run, else the settings' "ca_file" as the game's own update uses it.
    http.caFile = opt.caFile ? *opt.caFile : Vessa::VessaSettings::caFile();
    if (!eng::Http::configure(http)) {
        std::fprintf(stderr, "timberline: --ca-file %s cannot be read\n", http.caFile.c_str());
        return 2;
    }

    eng::Engine::Settings settings;
    settings.headless = true;
    eng::Engine engine(settings);

    // The last step of each configuration is its outcome.
    Step last[2] = {{Step::Config::Service, Step::Kind::Request, {}, {}, 0},
                    {Step::Config::Ad, Step::Kind::Request, {}, {}, 0}};
    Vessa::RemoteUpdateSteps::setObserver([&](const Step& s) {
        // The enum value is the index, so the rows of `last` must stand in the enum's order. Each
        // later step overwrites the request before it.
        last[static_cast<int>(s.config)] = s;
        if (s.kind == Step::Kind::Request)
            say(std::string(configName(s.config)) + ": POST " + s.detail + " (channel " + s.channel + ")");
        else
            say(std::string(configName(s.config)) + ": " + outcome(s));
    });

    say("service start: VESSAManager.init");
    Vessa::advertisement::AdvertLayer::install();
    Vessa::VESSAManager::initWithoutRunCount();  // a tool run is no run of the game
    say("service start: done (channel " + Vessa::VESSAManager::channel().value_or("") + ")");

    eng::Task<> update = Vessa::VESSAManager::updateRemoteConfig();
    // Gets the task going by hand; the frames below then carry it on until it is done.
    update.resumeNow();
    while (!update.done()) {
        engine.frame(kFrameSeconds);
        // Paces the loop to at most about 60 frames a second, so waiting for the server does not
        // keep a core busy.
        std::this_thread::sleep_for(std::chrono::duration<float>(kFrameSeconds));
    }
    // The observer holds references to this function's locals and must be gone before they are.
    Vessa::RemoteUpdateSteps::setObserver(nullptr);

    // What the reader found wrong in the server's answer, as a start of the game would say it.
    for (const Vessa::ConfigComplaint& c : Vessa::ConfigComplaints::all())
        if (c.file == Vessa::VessaSettings::gbConfigEndpoint())
            say(std::string(configName(Step::Config::Service)) + ": " + c.member + " " + c.value + " " + c.why);
    for (const Step& s : last) say(std::string("summary: ") + configName(s.config) + " " + outcome(s));
    // Both configurations must be fine: one updated and one failed still gives 1.
    return fine(last[0]) && fine(last[1]) ? 0 : 1;
}

void startBackgroundRemoteUpdate() {
    if (!Vessa::VessaSettings::remoteUpdate()) return;
    // An empty setting leaves the HTTP configuration as it is.
    if (const std::string& ca = Vessa::VessaSettings::caFile(); !ca.empty()) {
        eng::HttpSettings http;
        http.caFile = ca;
        if (eng::Http::configure(http))
            eng::Log::info("Remote update trusts the CA file " + ca + " (settings ca_file)");
    }
    eng::Log::info("Remote update after the service start (settings remote_update)");
    eng::Tasks::start(updateAfterStart());
}

}  // namespace app
