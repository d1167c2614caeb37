/*
 * Keeps the stored answer apart from this run's permission to ask: the answer lives in a
 * preference, the permission in a process-wide flag.
 */
#include "service/VESSAConsent.h"

#include "service/AdLayer.h"
#include "service/VESSAUtil.h"
#include "service/VessaSettings.h"

namespace Vessa {

namespace {

bool& askingAllowed() {
    static bool allowed = false;
    return allowed;
}

}  // namespace

std::optional<bool> VESSAConsent::personalised() {
    const std::int32_t v = VESSAUtil::getPreferenceInt(PREFERENCE_TAG_ADCONSENT);
    if (v == 0 || v == 1) return v == 1;
    return std::nullopt;  // absent (-1) or not ours
}

void VESSAConsent::setPersonalised(bool yes) {
    // Written as 1 or 0, the two values personalised() accepts as an answer.
    VESSAUtil::setPreferenceInt(PREFERENCE_TAG_ADCONSENT, yes ? 1 : 0);
    VESSAUtil::VESSALog(VESSAUtil::LOG_TYPE_INFO, TAG, std::string("setPersonalised ") + (yes ? "True" : "False"));
    if (AdLayer* ads = AdLayer::installed()) ads->setConsent(yes);
}

void VESSAConsent::setAskingAllowed(bool allowed) {
    askingAllowed() = allowed;
}

// `!personalised()` tests for a missing answer, not for "no": a stored 0 also stops the question.
bool VESSAConsent::shouldAsk() {
    return askingAllowed() && VessaSettings::askAdConsent() && !personalised();
}

// Clears the permission only; a stored answer stays.
void VESSAConsent::reset() {
    askingAllowed() = false;
}

}  // namespace Vessa
