#include "ads/AdvertManagerRemote.h"
#include "ads/AdvertManager.h"
#include "engine/platform/Http.h"
#include "service/VessaSettings.h"

namespace Vessa::advertisement {

eng::Task<> AdvertManagerRemote::updateRemoteConfig(OptString channel) {
    const WebForm form = VESSAUtil::getWebRequestParam(channel);
    const std::string url = VessaSettings::adConfigEndpoint();
    VESSAUtil::VESSALog(VESSAUtil::LOG_TYPE_DEBUG, TAG, "updateRemoteConfig " + url);
    const eng::HttpResponse response = co_await eng::Http::post(url, VESSAUtil::encodeForm(form));
    if (!response.ok()) {
        VESSAUtil::VESSALog(VESSAUtil::LOG_TYPE_ERROR, TAG, "get remote config netRequest error " + response.error);
        co_return;
    }
    // Looked up now, not at the start: the manager in force when the answer arrives.
    if (AdvertManager* manager = AdvertManager::Instance()) (void)manager->applyRemoteConfigBody(response.body);
}

}  // namespace Vessa::advertisement
