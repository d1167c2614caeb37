#pragma once
// The receiver of the canvas's ad events for the whole process. The level-end interstitial
// is shown once the next level has been requested, so its finish comes after the canvas's
// scene has ended; its handler must still run then, because it starts the placement's
// cooling time. The handlers need nothing of the scene (log lines with the canvas's tag and
// the service layer), so one receiver serves every canvas and outlives them all.
#include <memory>
#include <string>
#include "service/AdvertListener.h"

class ButtonCanvasAdReceiver final : public Vessa::advertisement::AdvertListener {
public:
    /// The one receiver, and a handle to it that never reads as gone.
    static ButtonCanvasAdReceiver& instance();
    [[nodiscard]] static Vessa::advertisement::AdvertListenerRef ref();

    void onAdLoaded(int type, const std::string& position) override;
    void onAdShowed(int type, const std::string& position) override;
    void onAdClicked(int type, const std::string& position) override;
    void onAdRewarded(int type, const std::string& position) override;
    void onAdError(int type, const std::string& position, const std::string& error) override;
    /// Its log line; with a placement, also starts the placement's cooling time.
    void onAdFinished(int type, const std::string& position) override;

    /// The finish of a placement: the cooling line and the cooling time's start.
    static void startCoolingTime(const std::string& placement);

private:
    ButtonCanvasAdReceiver() = default;
    std::shared_ptr<eng::AliveToken> alive_ = std::make_shared<eng::AliveToken>();
};
