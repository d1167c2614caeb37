#pragma once
// The three Admob adapters. Each load creates a fresh network object for the unit and
// attaches this adapter's handlers to that object only. In debug mode they use the
// network's published sample units.
#include <memory>
#include <string>
#include "ads/AdvertBaseController.h"

namespace Vessa::advertisement::sandbox {
class AdmobBannerView;
class AdmobInterstitialAd;
class AdmobRewardedAd;
struct AdmobReward;
}  // namespace Vessa::advertisement::sandbox

namespace Vessa::advertisement::Admob {

class AdvertAdmobBannerController : public AdvertBaseController {
public:
    AdvertAdmobBannerController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
    ~AdvertAdmobBannerController() override;
    bool load(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool Loaded() override;
    bool show(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool loadAndShow(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool close() override;
    [[nodiscard]] bool hasBannerView() const { return m_BannerAd != nullptr; }

private:
    void request() override;
    void onLoaded();
    void onFailedToLoad(const std::string& message);
    void onOpening();
    void onClosed(const std::string& arg);
    void onLeavingApplication();

    std::unique_ptr<sandbox::AdmobBannerView> m_BannerAd;
};

class AdvertAdmobInterstitialController : public AdvertBaseController {
public:
    AdvertAdmobInterstitialController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
    ~AdvertAdmobInterstitialController() override;
    bool load(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool Loaded() override;
    bool show(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool loadAndShow(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool close() override;

private:
    void request() override;
    void onLoaded();
    void onFailedToLoad(const std::string& message);
    void onOpening();
    void onClosed();
    void onLeavingApplication();

    std::unique_ptr<sandbox::AdmobInterstitialAd> m_InterstitialAd;
    bool m_onScreen = false;       ///< opened and not closed yet
    bool m_reloadAtClose = false;  ///< a load came while it was on screen
};

class AdvertAdmobRewardedVideoController : public AdvertBaseController {
public:
    // The network's sample id as the rewarded unit uses it (the same text as the interstitial's).
    AdvertAdmobRewardedVideoController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
    ~AdvertAdmobRewardedVideoController() override;
    bool load(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool Loaded() override;
    bool show(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool loadAndShow(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool close() override;

private:
    void request() override;
    void onLoaded();
    void onFailedToLoad(const std::string& message);
    void onOpening();
    void onFailedToShow(const std::string& message);
    void onEarnedReward(const std::string& reward);
    void onClosed();

    std::unique_ptr<sandbox::AdmobRewardedAd> m_RewardedAd;
};

}  // namespace Vessa::advertisement::Admob
