/*
 * Puts one ad client's callbacks behind the common AdvertBaseController interface, with one
 * controller each for banner, interstitial and rewarded video. Callers use the same load, Loaded,
 * show, loadAndShow and close on each of them, while the request override and the callback
 * handlers stay private. Each handler takes a unit id first, because a callback can concern a unit
 * other than the controller's own. The handler sets differ by kind: auto-refresh exists for the
 * banner alone, and play events for the other two.
 */
#pragma once
// The three TopOn adapters. The TopOn client keeps one receiver per kind of ad; the
// adapters route each of its callbacks to the adapters of the unit id it names.
#include <string>
#include "ads/AdvertBaseController.h"

namespace Vessa::advertisement::TopOn {

class AdvertTopOnBannerController : public AdvertBaseController {
public:
    static constexpr const char* CFG_TAG_BANNERPOSITION = "bannerPosition";
    static constexpr const char* CFG_TAG_BP_TOPCENTER = "TopCenter";
    static constexpr const char* CFG_TAG_BP_BOTTOMCENTER = "BottomCenter";
    static constexpr int BANNER_HEIGHT = 100;  ///< pixels

    AdvertTopOnBannerController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
    bool load(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool Loaded() override;
    bool show(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool loadAndShow(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool close() override;

private:
    // Private although it overrides a base method: the base can still reach it by virtual
    // dispatch, but code holding this class cannot call it directly.
    void request() override;
    void onLoaded(const std::string& id);
    void onLoadFailed(const std::string& id, const std::string& code, const std::string& msg);
    void onImpression(const std::string& id);
    void onClicked(const std::string& id);
    // Auto-refresh has its own pair of handlers, apart from onLoaded and onLoadFailed, so a
    // refresh can be told from the answer to a request.
    void onAutoRefresh(const std::string& id);
    void onAutoRefreshFailed(const std::string& id, const std::string& code, const std::string& msg);
    void onClosed(const std::string& id);
    void onCloseButtonTapped(const std::string& id);
};

class AdvertTopOnInterstitialController : public AdvertBaseController {
public:
    AdvertTopOnInterstitialController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
    bool load(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool Loaded() override;
    bool show(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool loadAndShow(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool close() override;

private:
    void request() override;
    void onLoaded(const std::string& id);
    void onLoadFailed(const std::string& id, const std::string& code, const std::string& msg);
    void onShown(const std::string& id);
    // Unlike onLoadFailed, this brings no code or message, so any error text for a failed show has
    // to be made on this side.
    void onShowFailed(const std::string& id);
    void onClicked(const std::string& id);
    void onClosed(const std::string& id);
    void onVideoStarted(const std::string& id);
    void onVideoEnded(const std::string& id);
    void onVideoFailed(const std::string& id, const std::string& code, const std::string& msg);
};

class AdvertTopOnRewardedVideoController : public AdvertBaseController {
public:
    AdvertTopOnRewardedVideoController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
    bool load(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool Loaded() override;
    bool show(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool loadAndShow(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool close() override;

private:
    void request() override;
    void onLoaded(const std::string& id);
    void onLoadFailed(const std::string& id, const std::string& code, const std::string& msg);
    void onPlayStarted(const std::string& id);
    void onPlayEnded(const std::string& id);
    void onPlayFailed(const std::string& id, const std::string& code, const std::string& msg);
    // Carries a rewarded flag although onReward is a callback of its own; code that grants
    // something must not count one view twice.
    void onClosed(const std::string& id, bool rewarded);
    void onClicked(const std::string& id);
    void onReward(const std::string& id);
};

}  // namespace Vessa::advertisement::TopOn
