#include "screens/LosePanel.h"
#include <utility>
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "screens/ButtonCanvas.h"
#include "service/VESSALocalization.h"
#include "service/VESSAManager.h"
#include "service/VESSAReport.h"
#include "service/VESSAUtil.h"

namespace {

/// The button on the named child of `panel`; none when the child or its button is missing.
eng::Weak<eng::Button> buttonAt(eng::Transform& panel, std::string_view child) {
    eng::Transform* t = panel.find(child);
    eng::Button* b = t ? t->gameObject().getComponent<eng::Button>() : nullptr;
    return b ? b->weakSelf() : eng::Weak<eng::Button>{};
}

void setLabel(eng::Button& button, const std::string& text, std::string_view child = "Text") {
    if (eng::Transform* t = button.transform().find(child))
        if (auto* label = t->gameObject().getComponent<eng::TextWidget>()) label->text = text;
}

}  // namespace

// --- start -------------------------------------------------------------------------------

void LosePanel::Start() {
    if (eng::Transform* parent = transform().parent())
        if (auto* canvas = parent->gameObject().getComponent<ButtonCanvas>()) m_buttonCanvas = canvas->weakSelf();

    m_watchAd = buttonAt(transform(), "WatchAd");
    if (eng::Button* watchAd = m_watchAd.get()) {
        setLabel(*watchAd, Vessa::VESSALocalization::getString("continue"));
        setCaption("watchvideo");
        // Decided once: the offer stays as it is for the rest of the scene.
        if (Vessa::VESSAManager::isLoadAdvertment(std::string(AD_REWARDNAME))) {
            watchAd->addListener([self = weakSelf()] {
                if (LosePanel* p = self.get()) p->onWatchAdClicked();
            });
        } else {
            watchAd->gameObject().setActive(false);
            (void)Vessa::VESSAManager::loadAdvertment(std::string(AD_REWARDNAME), &gameObject());
        }
    }

    m_retry = buttonAt(transform(), "Retry");
    if (eng::Button* retry = m_retry.get()) {
        setLabel(*retry, Vessa::VESSALocalization::getString("restart"));
        setLabel(*retry, Vessa::VESSALocalization::getString("scoreresets"), "Caption");
        retry->addListener([canvas = m_buttonCanvas] {
            if (ButtonCanvas* c = canvas.get()) c->FailRestart();
        });
    }
}

void LosePanel::onWatchAdClicked() {
    // The player waits for this video: its loads go out now, whatever failed loads before.
    const Vessa::AdLayer::PlayerRequest asked;
    const bool ready = Vessa::VESSAManager::isLoadAdvertment(std::string(AD_REWARDNAME));
    (void)Vessa::VESSAManager::showOrLoadAdvertment(std::string(AD_REWARDNAME), &gameObject());
    // Not ready: a load was asked for; say whether one is on its way.
    if (!ready)
        setCaption(Vessa::VESSAManager::isLoadingAdvertment(std::string(AD_REWARDNAME)) ? "videoloading" : "videonone");
}

void LosePanel::Update() {
    // "Loading" holds only while a request is on its way: the answer may have been no video.
    if (m_caption == "videoloading" && !Vessa::VESSAManager::isLoadingAdvertment(std::string(AD_REWARDNAME)))
        setCaption("videonone");
}

void LosePanel::setCaption(const char* id) {
    m_caption = id;
    if (eng::Button* watchAd = m_watchAd.get()) setLabel(*watchAd, Vessa::VESSALocalization::getString(id), "Caption");
}

// --- the video's events --------------------------------------------------------------------
// The ad layer holds this panel weakly, so none of these runs once the scene has ended.

void LosePanel::onAdLoaded(int type, const std::string& position) {
    log(" onAdLoaded ", type, position);
    setCaption("watchvideo");
}

void LosePanel::onAdShowed(int type, const std::string& position) {
    log(" onAdShowed ", type, position);
    m_ifRewarded = false;  // a video earns its own reward: none of an earlier one carries over
}

void LosePanel::onAdClicked(int type, const std::string& position) {
    log(" onAdClicked ", type, position);
}

void LosePanel::onAdRewarded(int type, const std::string& position) {
    log(" onAdRewarded ", type, position);
    m_ifRewarded = true;
}

void LosePanel::onAdError(int type, const std::string& position, const std::string& /*error*/) {
    log(" onAdErrored ", type, position);
}

void LosePanel::onAdFinished(int type, const std::string& position) {
    log(" onAdFinished ", type, position);
    // The reward flag is not read here but after the sequence's delay, so a reward event that
    // arrives shortly after the finish still counts.
    startSequence(dealWithRewardFinish());
}

eng::Sequence LosePanel::dealWithRewardFinish() {
    co_await eng::waitSeconds(REWARD_FINISH_DELAY);
    ButtonCanvas* canvas = m_buttonCanvas.get();
    if (!canvas) co_return;
    // Only a video that granted its reward revives; one closed before it leaves the round
    // lost with the panel up, its two ways on still there.
    if (!std::exchange(m_ifRewarded, false)) co_return;
    canvas->PostRewardAd();
    Vessa::VESSAReport::reportBouns(Vessa::VESSAReport::VIRCOIN_CHANNEL_REWARDVIDEO, 1, canvas->levelName(),
                                    std::string("0"));
}

void LosePanel::log(const char* word, int type, const std::string& position) const {
    // With word " onAdLoaded ", type 1 and position "pastlevel_rv" the line reads " onAdLoaded 1
    // pastlevel_rv"; the space after the word comes from the caller.
    Vessa::VESSAUtil::VESSALog(Vessa::VESSAUtil::LOG_TYPE_DEBUG, TAG, word + std::to_string(type) + " " + position);
}
