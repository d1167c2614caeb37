#pragma once
// Stand-in for the Admob client package, behaving as the sandbox says: the client is
// started with a completion callback; each banner view, interstitial and rewarded ad is
// an object of its own that raises events to the handlers attached to it. Events arrive
// on the sandbox's worker thread. An object may be dropped while answers are on their
// way: they then go to nobody.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>
#include "ads/networks/Sandbox.h"

namespace Vessa::advertisement::sandbox {

/// An event with any number of attached handlers; safe to attach and raise from any thread.
template <class... Args>
class AdmobEvent {
public:
    void add(std::function<void(Args...)> handler) {
        std::lock_guard lock(m_);
        handlers_.push_back(std::move(handler));
    }
    void raise(Args... args) const {
        std::vector<std::function<void(Args...)>> copy;
        {
            std::lock_guard lock(m_);
            copy = handlers_;
        }
        for (auto& h : copy) h(args...);
    }
    [[nodiscard]] std::size_t size() const {
        std::lock_guard lock(m_);
        return handlers_.size();
    }

private:
    mutable std::mutex m_;
    std::vector<std::function<void(Args...)>> handlers_;
};

struct AdmobInitializationStatus {
    std::string text;  ///< e.g. "Ready"
};
struct AdmobAdRequest {};  ///< a request with no options
struct AdmobReward {
    std::string type;
    double amount = 0;
    [[nodiscard]] std::string toString() const;
};
enum class AdmobAdSize { Banner };
enum class AdmobAdPosition { Top, Bottom };

class MobileAds {
public:
    /// Starts the client; `done` reports the status on the worker thread.
    static void Initialize(std::function<void(const AdmobInitializationStatus&)> done);
    /// Whether ads may be personalised; given before the start and whenever the player
    /// changes it, and carried by every request from then on.
    static void setConsent(AdConsent consent);
    [[nodiscard]] static bool initialized();
    /// Unit ids of every ad object created since the last reset, in order (tests).
    [[nodiscard]] static std::vector<std::string> createdUnitIds();
    static void reset();
};

class AdmobBannerView {
public:
    AdmobBannerView(std::string unitId, AdmobAdSize size, AdmobAdPosition position);
    ~AdmobBannerView();
    AdmobBannerView(const AdmobBannerView&) = delete;
    AdmobBannerView& operator=(const AdmobBannerView&) = delete;

    /// Loads an ad; the view goes on screen by itself when it arrives.
    void LoadAd(const AdmobAdRequest& request);
    /// Takes the view off screen; no event follows.
    void Destroy();
    [[nodiscard]] const std::string& unitId() const;

    struct Events {
        AdmobEvent<> OnAdLoaded;
        AdmobEvent<const std::string&> OnAdFailedToLoad;
        AdmobEvent<> OnAdOpening;
        AdmobEvent<const std::string&> OnAdClosed;  ///< the event argument's text
        AdmobEvent<> OnAdLeavingApplication;
    };
    Events& events();

    struct State;

private:
    std::shared_ptr<State> s_;
};

class AdmobInterstitialAd {
public:
    explicit AdmobInterstitialAd(std::string unitId);
    ~AdmobInterstitialAd();
    AdmobInterstitialAd(const AdmobInterstitialAd&) = delete;
    AdmobInterstitialAd& operator=(const AdmobInterstitialAd&) = delete;

    void LoadAd(const AdmobAdRequest& request);
    [[nodiscard]] bool IsLoaded() const;
    void Show();
    void Destroy();
    [[nodiscard]] const std::string& unitId() const;

    struct Events {
        AdmobEvent<> OnAdLoaded;
        AdmobEvent<const std::string&> OnAdFailedToLoad;
        AdmobEvent<> OnAdOpening;
        AdmobEvent<> OnAdClosed;
        AdmobEvent<> OnAdLeavingApplication;
    };
    Events& events();

    struct State;

private:
    std::shared_ptr<State> s_;
};

class AdmobRewardedAd {
public:
    explicit AdmobRewardedAd(std::string unitId);
    ~AdmobRewardedAd();
    AdmobRewardedAd(const AdmobRewardedAd&) = delete;
    AdmobRewardedAd& operator=(const AdmobRewardedAd&) = delete;

    void LoadAd(const AdmobAdRequest& request);
    [[nodiscard]] bool IsLoaded() const;
    void Show();
    [[nodiscard]] const std::string& unitId() const;

    struct Events {
        AdmobEvent<> OnAdLoaded;
        AdmobEvent<const std::string&> OnAdFailedToLoad;
        AdmobEvent<> OnAdOpening;
        AdmobEvent<const std::string&> OnAdFailedToShow;
        AdmobEvent<const AdmobReward&> OnUserEarnedReward;
        AdmobEvent<> OnAdClosed;
    };
    Events& events();

    struct State;

private:
    std::shared_ptr<State> s_;
};

}  // namespace Vessa::advertisement::sandbox
