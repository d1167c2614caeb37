#include "ads/AdvertLayer.h"

#include "ads/AdvertManager.h"
#include "ads/AdvertManagerRemote.h"
#include "ads/AdvertPlacement.h"
#include "ads/networks/AdmobSdk.h"
#include "ads/networks/TopOnSdk.h"
#include "ads/networks/UnitySdk.h"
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
        namespace sb = sandbox;
        const sb::AdConsent c = personalised ? sb::AdConsent::Personalised : sb::AdConsent::NonPersonalised;
        sb::TopOnSdk::setConsent(c);
        sb::MobileAds::setConsent(c);
        sb::UnityAds::setConsent(c);
    }
};

}  // namespace

void AdvertLayer::install() {
    static Layer layer;
    AdLayer::install(&layer);
}

}  // namespace Vessa::advertisement
