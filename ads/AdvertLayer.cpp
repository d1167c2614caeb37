/*
 * Adapts the ad manager to the service layer's interface. start creates the one manager or
 * refreshes it, while placement lookups and consent reach it through existing(), so before start a
 * lookup gives null and a consent answer goes to the network families alone.
 */
#include "ads/AdvertLayer.h"

#include "ads/AdvertManager.h"
#include "ads/AdvertManagerRemote.h"
#include "ads/AdvertNetworkFamily.h"
#include "ads/AdvertPlacement.h"
#include "service/AdLayer.h"

namespace Vessa::advertisement {
namespace {

class Layer final : public AdLayer {
public:
    void start(const OptString& appName, const OptString& appDesc, bool ifDebug) override {
        (void)AdvertManager::getInstance(appName, appDesc, ifDebug);
    }

    Placement* placement(const OptString& name) override {
        AdvertManager* manager = AdvertManager::existing();
        return manager ? manager->getPlacement(name) : nullptr;
    }

    eng::Task<> updateRemoteConfig(OptString channel) override {
        return AdvertManagerRemote::updateRemoteConfig(std::move(channel));
    }

    void setConsent(bool personalised) override {
        const auto c = personalised ? sandbox::AdConsent::Personalised : sandbox::AdConsent::NonPersonalised;
        // A family that takes no consent, such as House, has a null hook and is passed over. The
        // families hear the answer before any held load is released below.
        for (const AdvertNetworkFamily* family : advertNetworkFamilies())
            if (family->setConsent) family->setConsent(c);
        // Loads held back while the question was up go out now, carrying the answer.
        if (AdvertManager* manager = AdvertManager::existing())
            for (AdvertPlacement* p : manager->placements())
                for (const auto& unit : p->controllers()) unit->consentAnswered();
    }
};

}  // namespace

void AdvertLayer::install() {
    static Layer layer;
    AdLayer::install(&layer);
}

}  // namespace Vessa::advertisement
