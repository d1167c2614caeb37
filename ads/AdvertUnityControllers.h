#pragma once
// The three "Unity" adapters. The interstitial and rewarded-video adapters join the
// client's listener list; every listener receives every callback and keeps those for its
// own unit id (an error that names no unit reaches all of them). The client loads its
// units by itself, so their `load` makes no request, except to replace an expired ad.
#include <string>
#include "ads/AdvertBaseController.h"
#include "ads/networks/UnitySdk.h"

namespace Vessa::advertisement::Unity {

class AdvertUnityBannerController : public AdvertBaseController {
public:
    AdvertUnityBannerController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
    bool load(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool Loaded() override;
    bool show(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool loadAndShow(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool close() override;

private:
    void request() override;
    void onBannerLoaded();
    void onBannerError(const std::string& message);
    void onBannerShown();
    void onBannerHidden();

    sandbox::UnityBannerOptions m_options;
    sandbox::UnityBannerLoadOptions m_loadOptions;
};

/// Shared by the interstitial and rewarded-video adapters: they differ only in what a
/// completed show raises.
class AdvertUnityFullScreenController : public AdvertBaseController {
public:
    bool load(eng::ObjectRef host, AdvertControllerListener* listener) override;
    bool Loaded() override;
    bool show(eng::ObjectRef host, AdvertControllerListener* listener) override;

protected:
    AdvertUnityFullScreenController(AdvertAdapter adapter, AdvertEntry cfgObj, OptString appName, OptString appDesc,
                                    bool ifDebug, bool rewarded);

private:
    void onReady(const std::string& id);
    void onError(const std::string& message);
    void onFailedToLoad(const std::string& id, const std::string& message);
    void onStart(const std::string& id);
    void onFinish(const std::string& id, sandbox::UnityShowResult result);

    bool m_rewarded;
};

class AdvertUnityInterstitialController : public AdvertUnityFullScreenController {
public:
    AdvertUnityInterstitialController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
};

class AdvertUnityRewardedVideoController : public AdvertUnityFullScreenController {
public:
    AdvertUnityRewardedVideoController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug);
};

}  // namespace Vessa::advertisement::Unity
