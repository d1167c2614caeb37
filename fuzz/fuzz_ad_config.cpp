// The ad configuration (the stored "adconfig", as the start reads it) together with the
// sandbox networks' settings (adsandbox.json): the input is the configuration, a NUL
// byte, then the settings (none: the shipped settings). Every placement it names is
// loaded and shown, and two seconds of frames let the networks answer and the ads end.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include "FuzzProcess.h"
#include "ads/AdvertManager.h"
#include "ads/AdvertPlacement.h"
#include "engine/core/ObjectRef.h"
#include "service/AdvertListener.h"
#include "service/VESSAUtil.h"

namespace {

namespace ad = Vessa::advertisement;
namespace sb = Vessa::advertisement::sandbox;

class Listener : public ad::AdvertListener {
public:
    void onAdLoaded(int, const std::string&) override {}
    void onAdShowed(int, const std::string&) override {}
    void onAdClicked(int, const std::string&) override {}
    void onAdRewarded(int, const std::string&) override {}
    void onAdError(int, const std::string&, const std::string&) override {}
    void onAdFinished(int, const std::string&) override {}
    std::weak_ptr<eng::AliveToken> aliveToken() const { return alive_; }

private:
    std::shared_ptr<eng::AliveToken> alive_ = std::make_shared<eng::AliveToken>();
};

/// The placement names the document lists, and the ones the game asks for.
std::set<std::string> placementNames(const std::string& config) {
    std::set<std::string> names{"levelend_it", "pastlevel_rv", ad::AdvertManager::ADPOSITION_DEFSETUPBANNER,
                                ad::AdvertManager::ADPOSITION_DEFSPLASH};
    auto doc = nlohmann::json::parse(config, nullptr, false);
    if (!doc.is_object() || !doc.contains("placeList") || !doc["placeList"].is_array()) return names;
    for (const auto& p : doc["placeList"])
        if (p.is_object() && p.contains("name") && p["name"].is_string() && names.size() < 64)
            names.insert(p["name"].get<std::string>());
    return names;
}

void frames(int n) {
    for (int i = 0; i < n; ++i) {
        sb::SandboxScreen::advance(1.0 / 30.0);
        eng::MainThread::drain();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::startProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::resetLayers();
    const auto [config, settings] = fuzzing::split(fuzzing::text(data, size));
    if (settings) (void)sb::Sandbox::loadSettingsText(*settings);
    // Answers are delivered by the frames below, whatever clock the settings ask for.
    sb::Sandbox::setClock(sb::SandboxClock::Game);
    sb::Sandbox::seed(size);
    ad::AdvertPlacement::seedRandom(size);
    Vessa::VESSAUtil::setPreferenceString(Vessa::VESSAUtil::PREFERENCE_TAG_ADCONFIG, config);

    ad::AdvertManager* manager = ad::AdvertManager::getInstance(std::string("Timberline"), std::string("fuzz"), false);
    fuzzing::require(manager != nullptr, "no ad manager");
    Listener listener;
    for (const std::string& name : placementNames(config)) {
        ad::AdvertPlacement* placement = manager->getPlacement(name);
        if (!placement) continue;
        (void)placement->loadAndShow(eng::ObjectRef{}, ad::advertListenerOf(&listener));
    }
    frames(20);
    for (const std::string& name : placementNames(config))
        if (ad::AdvertPlacement* placement = manager->getPlacement(name)) {
            (void)placement->show(eng::ObjectRef{}, ad::advertListenerOf(&listener));
            (void)sb::SandboxScreen::clickPressed();
            (void)sb::SandboxScreen::closePressed();
        }
    frames(40);
    // The remote copy of the same text is the second table of the run.
    (void)manager->applyRemoteConfigBody(config + " ");
    fuzzing::resetLayers();
    return 0;
}
