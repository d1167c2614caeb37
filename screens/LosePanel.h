#pragma once
// LosePanel: the panel the canvas shows while a round is lost. It offers "Retry" (the
// level again with the running score at 0) and, when the revive video "pastlevel_rv" was
// ready at the panel's first showing, "WatchAd": the video plays with the panel as its
// listener and, when it grants its reward, revives the round; one closed before its reward
// leaves the panel up. Sits on the canvas's child "LosePanel".
#include <string>
#include "engine/core/Component.h"
#include "engine/core/ObjectRef.h"
#include "engine/core/Sequence.h"
#include "engine/ui/Widgets.h"
#include "service/AdvertListener.h"

class ButtonCanvas;

class LosePanel final : public eng::ComponentOf<LosePanel>, public Vessa::advertisement::AdvertListener {
public:
    static constexpr const char* TAG = "LosePanel adver";
    static constexpr const char* AD_REWARDNAME = "pastlevel_rv";
    /// Seconds of game time between the video's end and the revive or the restart.
    static constexpr double REWARD_FINISH_DELAY = 0.5;

    eng::Weak<eng::Button> m_watchAd;        ///< child "WatchAd", looked up at start
    eng::Weak<eng::Button> m_retry;          ///< child "Retry", looked up at start; its caption says the score resets
    eng::Weak<ButtonCanvas> m_buttonCanvas;  ///< the canvas on the parent object, looked up at start
    bool m_ifRewarded = false;               ///< the video being watched granted its reward; used by its revive

    /// Runs once, the first time the panel shows: labels, and the choice of the offer.
    void Start() override;
    /// While the panel shows: the caption follows the video's load.
    void Update() override;

    // AdvertListener: each writes its line; the reward is remembered, the finish decides.
    void onAdLoaded(int type, const std::string& position) override;
    void onAdShowed(int type, const std::string& position) override;
    void onAdClicked(int type, const std::string& position) override;
    void onAdRewarded(int type, const std::string& position) override;
    void onAdError(int type, const std::string& position, const std::string& error) override;
    void onAdFinished(int type, const std::string& position) override;

private:
    void onWatchAdClicked();
    /// The small line under "WatchAd"'s label (its child "Caption"): what the button plays,
    /// that its video is on its way, or that none came (press again).
    void setCaption(const char* id);
    std::string m_caption;  ///< the string id the caption shows
    /// After the video: revive when it granted its reward; otherwise the panel stays.
    eng::Sequence dealWithRewardFinish();
    void log(const char* word, int type, const std::string& position) const;
};
