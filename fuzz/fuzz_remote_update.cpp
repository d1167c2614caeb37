// The remote update's handling of the publisher's answers, through the real HTTPS client
// against a local server. The input is one byte choosing the status of the service
// configuration's answer, one for the ad configuration's, then the two bodies split by a
// NUL byte (none after it: the ad answer has no body). Whatever comes, a stored copy only
// ever changes to a body that was served and that its reader accepts.
#include <httplib.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include "FuzzProcess.h"
#include "engine/core/Task.h"
#include "engine/platform/Http.h"
#include "service/VESSAManager.h"
#include "service/VESSAUtil.h"
#include "service/VessaSettings.h"

namespace {

using Vessa::VESSAUtil;

struct Answer {
    int status = 200;
    std::optional<std::string> body;
};

/// What the server answers for the input being run.
struct Script {
    std::mutex m;
    Answer gb, ad;
};

constexpr int kStatuses[] = {200, 200, 200, 201, 204, 302, 400, 404, 500, 503};

int statusOf(std::uint8_t b) {
    return kStatuses[b % (sizeof kStatuses / sizeof kStatuses[0])];
}

class Server {
public:
    Server() {
        namespace fs = std::filesystem;
        const fs::path dir = fuzzing::dataDirectory();
        cert_ = (dir / "cert.pem").string();
        const std::string key = (dir / "key.pem").string();
        const std::string cmd =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
            "-addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " +
            key + " -out " + cert_ + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) fuzzing::require(false, "openssl could not make a certificate");
        srv_ = std::make_unique<httplib::SSLServer>(cert_.c_str(), key.c_str());
        srv_->set_tcp_nodelay(true);  // no delayed-ACK stalls between the two answers
        route("/appserver/index.php/GetGBConfig", &Script::gb);
        route("/appserver/index.php/GetADConfig", &Script::ad);
        port_ = srv_->bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { srv_->listen_after_bind(); });
        for (int i = 0; i < 1000 && !srv_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~Server() {
        srv_->stop();
        thread_.join();
    }
    Script& script() { return script_; }
    std::string root() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
    const std::string& cert() const { return cert_; }

private:
    void route(const char* path, Answer Script::*which) {
        srv_->Post(path, [this, which](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(script_.m);
            const Answer& a = script_.*which;
            res.status = a.status;
            if (a.status == 302) res.set_header("Location", "/elsewhere");
            if (a.body) res.set_content(*a.body, "application/json");
        });
    }

    std::string cert_;
    std::unique_ptr<httplib::SSLServer> srv_;
    int port_ = 0;
    std::thread thread_;
    Script script_;
};

Server* server = nullptr;

void runToEnd(eng::Task<> task) {
    task.resumeNow();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!task.done()) {
        fuzzing::require(std::chrono::steady_clock::now() < deadline, "the update never finished");
        eng::Tasks::step();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

bool isObject(const std::string& text) {
    auto doc = nlohmann::json::parse(text, nullptr, false);
    return doc.is_object();
}

/// A stored copy is the one from before, or a served body that reads as its kind.
void checkStored(const char* tag, const std::string& before, const Answer& served, bool adConfig) {
    const std::string now = VESSAUtil::getPreferenceString(tag);
    if (now == before) return;
    fuzzing::require(served.status < 400 && served.body && now == *served.body, "stored text was never served");
    fuzzing::require(isObject(now), "stored text is not a JSON object");
    if (adConfig) {
        auto doc = nlohmann::json::parse(now);
        fuzzing::require(doc.contains("vendorList") && doc.contains("placeList"), "stored ad text lacks its lists");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::startProcess();
    static Server s;
    server = &s;
    eng::Http::configure({.timeoutSeconds = 10, .caFile = server->cert()});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    fuzzing::resetLayers();
    eng::Tasks::reset();
    fuzzing::require(Vessa::VessaSettings::overrideServerRoot(server->root()), "server root refused");
    const auto [gbBody, adBody] = fuzzing::split(fuzzing::text(data + 2, size - 2));
    {
        std::lock_guard lock(server->script().m);
        server->script().gb = {statusOf(data[0]), gbBody};
        server->script().ad = {statusOf(data[1]), adBody};
    }
    (void)Vessa::VESSAManager::init();
    const std::string gbBefore = VESSAUtil::getPreferenceString(VESSAUtil::PREFERENCE_TAG_GBCONFIG);
    const std::string adBefore = VESSAUtil::getPreferenceString(VESSAUtil::PREFERENCE_TAG_ADCONFIG);

    runToEnd(Vessa::VESSAManager::updateRemoteConfig());

    std::lock_guard lock(server->script().m);
    checkStored(VESSAUtil::PREFERENCE_TAG_GBCONFIG, gbBefore, server->script().gb, false);
    checkStored(VESSAUtil::PREFERENCE_TAG_ADCONFIG, adBefore, server->script().ad, true);
    eng::Tasks::reset();
    fuzzing::resetLayers();
    return 0;
}
