// The service configuration: the input is the stored copy ("gbconfig") that the start
// weighs against the shipped gbcfg.json, then read on its own as a remote copy would be.
// What it holds then drives the level-end pacing over a few level ends.
#include <cstddef>
#include <cstdint>
#include <string>
#include "FuzzProcess.h"
#include "service/VESSAManager.h"
#include "service/VESSAUtil.h"

namespace {

using Vessa::VESSAManager;

/// Every member is found again by its key, with the text the member list gave.
void checkMembers() {
    for (const auto& [key, value] : VESSAManager::gbConfigMembers()) {
        const Vessa::OptString found = VESSAManager::getGBConfigString(key);
        // A null member reads as none and is listed as the empty text.
        fuzzing::require(found.value_or("") == value, "a member's text differs from its listing");
    }
}

void levelEnds() {
    std::int64_t now = 1'700'000'000LL * 10'000'000LL;
    VESSAManager::setWallClock([&now] { return now; });
    for (int level = 1; level <= 4; ++level) {
        const std::string name = std::to_string(level);
        VESSAManager::levelStart(nullptr, name, level, std::nullopt);
        VESSAManager::levelSuccess(nullptr, name, level, std::string("1000"), std::nullopt, true);
        now += 40LL * 10'000'000LL;
    }
    VESSAManager::levelFailure(nullptr, std::nullopt, -1, std::nullopt, std::nullopt, true);
    VESSAManager::setWallClock({});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::startProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::resetLayers();
    const std::string config(fuzzing::text(data, size));
    Vessa::VESSAUtil::setPreferenceString(Vessa::VESSAUtil::PREFERENCE_TAG_GBCONFIG, config);
    (void)VESSAManager::init();
    checkMembers();

    std::string why;
    const bool accepted = VESSAManager::readGbConfig(config, &why);
    fuzzing::require(accepted || !why.empty(), "a refused configuration gives no reason");
    checkMembers();
    for (const char* placement : {VESSAManager::AD_LEVELEND_INTERTISITIAL, "pastlevel_rv"}) {
        (void)VESSAManager::getAdvertParamLowestLevel(placement);
        (void)VESSAManager::getAdvertParamLevelInterval(placement);
        (void)VESSAManager::getAdvertParamLevelCoolingTime(placement);
    }
    levelEnds();
    fuzzing::resetLayers();
    return 0;
}
