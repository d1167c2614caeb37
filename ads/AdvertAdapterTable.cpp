#include "ads/AdvertAdapterTable.h"

#include <array>

#include "ads/AdvertManager.h"

namespace Vessa::advertisement {
namespace {

using M = AdvertManager;
// The Admob rewarded unit uses the same sample id as the interstitial, as shipped by the
// network's own samples at the time.
constexpr const char* ADMOB_TEST_BANNER = "ca-app-pub-3940256099942544/6300978111";
constexpr const char* ADMOB_TEST_INTERSTITIAL = "ca-app-pub-3940256099942544/1033173712";

// In the order of AdvertAdapter.
constexpr std::array<AdvertAdapterIdentity, 9> kAdapters{{
    {M::ADTYPE_BANNER, M::ADSOURCE_TOPON, "TopOnBannerController adver", nullptr},
    {M::ADTYPE_INTERSTITIAL, M::ADSOURCE_TOPON, "TopOnIntersController adver", nullptr},
    {M::ADTYPE_REWARDVIDEO, M::ADSOURCE_TOPON, "TopOnRewaredController adver", nullptr},
    {M::ADTYPE_BANNER, M::ADSOURCE_ADMOB, "AdmobBannerController", ADMOB_TEST_BANNER},
    {M::ADTYPE_INTERSTITIAL, M::ADSOURCE_ADMOB, "AdmobIntersController", ADMOB_TEST_INTERSTITIAL},
    {M::ADTYPE_REWARDVIDEO, M::ADSOURCE_ADMOB, "AdmobRewaredController", ADMOB_TEST_INTERSTITIAL},
    {M::ADTYPE_BANNER, M::ADSOURCE_UNITY, "UnityBannerController adver", nullptr},
    {M::ADTYPE_INTERSTITIAL, M::ADSOURCE_UNITY, "UnityIntersController adver", nullptr},
    {M::ADTYPE_REWARDVIDEO, M::ADSOURCE_UNITY, "UnityRewardController adver", nullptr},
}};

}  // namespace

const AdvertAdapterIdentity& advertAdapterIdentity(AdvertAdapter adapter) {
    return kAdapters.at(static_cast<std::size_t>(adapter));
}

}  // namespace Vessa::advertisement
