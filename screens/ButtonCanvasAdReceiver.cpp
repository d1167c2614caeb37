/*
 * Turns ad events into debug log lines under the canvas's tag, and a finished ad also into the
 * start of its placement's cooling time. Each handler builds its line with the shared helpers and
 * touches no scene. The single instance is made on first use and handed out with a token that it
 * owns, so holders can keep the handle across scene changes.
 */
#include "screens/ButtonCanvasAdReceiver.h"

#include "screens/ButtonCanvas.h"
#include "service/VESSAManager.h"
#include "service/VESSAUtil.h"

namespace {

void adLog(const std::string& msg) {
    Vessa::VESSAUtil::VESSALog(Vessa::VESSAUtil::LOG_TYPE_DEBUG, ButtonCanvas::TAG, msg);
}

// The word brings its own spaces: " onAdLoaded ", 2 and "end" give " onAdLoaded 2 end".
std::string adLine(const char* word, int type, const std::string& position) {
    return word + std::to_string(type) + " " + position;
}

}  // namespace

ButtonCanvasAdReceiver& ButtonCanvasAdReceiver::instance() {
    // Never destroyed: an ad's finish may still reach it while other statics end at exit.
    static ButtonCanvasAdReceiver* receiver = new ButtonCanvasAdReceiver;  // NOLINT(cppcoreguidelines-owning-memory)
    return *receiver;
}

Vessa::advertisement::AdvertListenerRef ButtonCanvasAdReceiver::ref() {
    ButtonCanvasAdReceiver& r = instance();
    // The token belongs to an object that is never destroyed, so it cannot expire.
    return {&r, r.alive_};
}

void ButtonCanvasAdReceiver::onAdLoaded(int type, const std::string& position) {
    adLog(adLine(" onAdLoaded ", type, position));
}

void ButtonCanvasAdReceiver::onAdShowed(int type, const std::string& position) {
    adLog(adLine(" onAdShowed ", type, position));
}

void ButtonCanvasAdReceiver::onAdClicked(int type, const std::string& position) {
    adLog(adLine(" onAdClicked ", type, position));
}

void ButtonCanvasAdReceiver::onAdRewarded(int type, const std::string& position) {
    adLog(adLine(" onAdRewarded ", type, position));
}

void ButtonCanvasAdReceiver::onAdError(int type, const std::string& position, const std::string& /*error*/) {
    adLog(adLine(" onAdErrored ", type, position));
}

void ButtonCanvasAdReceiver::onAdFinished(int type, const std::string& position) {
    adLog(adLine(" onAdFinished ", type, position));
    // Without a placement there is nothing to cool, so the event is only logged.
    if (!position.empty()) startCoolingTime(position);
}

// Static so that the canvas's text version of the finish can use it without the instance.
void ButtonCanvasAdReceiver::startCoolingTime(const std::string& placement) {
    adLog(" onAdFinished set adfinish time placement " + placement);
    Vessa::VESSAManager::setAdvertShowCoolingTime(placement);
}
