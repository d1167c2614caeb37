#include <array>

#include "ads/AdvertManager.h"
#include "ads/AdvertNetworkFamily.h"

namespace Vessa::advertisement {

// The registry: one row per family, in the order the ad report lists them. A row names the
// family's definition, `const AdvertNetworkFamily& <row>Family()`, in the family's own file.
// clang-format off
#define TIMBERLINE_ADVERT_NETWORK_FAMILIES(row) \
    row(topOn)                                  \
    row(admob)                                  \
    row(unity)                                  \
    row(house)                                  \
    /* the list ends here */
// clang-format on

#define TIMBERLINE_DECLARE_FAMILY(name) const AdvertNetworkFamily& name##Family();
TIMBERLINE_ADVERT_NETWORK_FAMILIES(TIMBERLINE_DECLARE_FAMILY)
#undef TIMBERLINE_DECLARE_FAMILY

std::span<const AdvertNetworkFamily* const> advertNetworkFamilies() {
#define TIMBERLINE_FAMILY_ROW(name) &name##Family(),
    static const std::array kFamilies{TIMBERLINE_ADVERT_NETWORK_FAMILIES(TIMBERLINE_FAMILY_ROW)};
#undef TIMBERLINE_FAMILY_ROW
    return kFamilies;
}

const AdvertNetworkFamily* findAdvertNetworkFamily(const std::string& source) {
    for (const AdvertNetworkFamily* f : advertNetworkFamilies())
        if (source == f->source) return f;
    return nullptr;
}

AdvertControllerFactory advertControllerFactory(const AdvertNetworkFamily& family, int type) {
    switch (type) {
        case AdvertManager::ADTYPE_BANNER:
            return family.banner;
        case AdvertManager::ADTYPE_INTERSTITIAL:
        case AdvertManager::ADTYPE_FULLVIDEO:
            return family.interstitial;
        case AdvertManager::ADTYPE_REWARDVIDEO:
            return family.rewardedVideo;
        default:
            return nullptr;
    }
}

std::string advertShownAppId(const std::string& source, const std::string& appId) {
    const AdvertNetworkFamily* f = findAdvertNetworkFamily(source);
    return f && f->shownAppId ? f->shownAppId(appId) : appId;
}

}  // namespace Vessa::advertisement
