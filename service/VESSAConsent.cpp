/*
 * Keeps the consent answer as a stored 0 or 1 and pushes each new answer to three ad network
 * clients. The permission to ask is separate: a process-wide flag that starts false and is not
 * stored.
 */
#include "service/VESSAConsent.h"

#include "ads/networks/AdmobSdk.h"
#include "ads/networks/TopOnSdk.h"
#include "ads/networks/UnitySdk.h"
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
    VESSAUtil::setPreferenceInt(PREFERENCE_TAG_ADCONSENT, yes ? 1 : 0);
    VESSAUtil::VESSALog(VESSAUtil::LOG_TYPE_INFO, TAG, std::string("setPersonalised ") + (yes ? "True" : "False"));
    namespace sb = advertisement::sandbox;
    const sb::AdConsent c = yes ? sb::AdConsent::Personalised : sb::AdConsent::NonPersonalised;
    sb::TopOnSdk::setConsent(c);
    sb::MobileAds::setConsent(c);
    sb::UnityAds::setConsent(c);
}

void VESSAConsent::setAskingAllowed(bool allowed) {
    askingAllowed() = allowed;
}

bool VESSAConsent::shouldAsk() {
    // The `!` tests for a missing answer, not for "no": a stored 0 ends the asking just as a
    // stored 1 does.
    return askingAllowed() && VessaSettings::askAdConsent() && !personalised();
}

// Withdraws the permission only; the stored answer stays.
void VESSAConsent::reset() {
    askingAllowed() = false;
}

}  // namespace Vessa
