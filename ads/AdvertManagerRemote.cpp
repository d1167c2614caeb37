#include "ads/AdvertManagerRemote.h"
#include "ads/AdvertManager.h"
#include "engine/core/Log.h"
#include "engine/platform/Http.h"
#include "service/RemoteUpdateSteps.h"
#include "service/VessaSettings.h"

namespace Vessa::advertisement {

namespace {

using Step = RemoteUpdateStep;

void report(Step::Kind kind, const OptString& channel, std::string detail = {}, std::size_t bytes = 0) {
    RemoteUpdateSteps::report({Step::Config::Ad, kind, std::move(detail), channel.value_or(""), bytes});
}

/// Hands the body to the manager and reports what came of it. A refusal's reason is the
/// manager's own last error line, which is where the reading explains itself.
void apply(AdvertManager& manager, const OptString& body, const OptString& channel) {
    const bool same =
        body && !body->empty() && *body == VESSAUtil::getPreferenceString(VESSAUtil::PREFERENCE_TAG_ADCONFIG);
    std::string lastError;
    const std::string prefix = std::string("VESSAMSG ") + AdvertManagerRemote::TAG + " ";
    const int sink = eng::Log::addSink([&](const eng::LogLine& line) {
        if (line.channel == eng::LogChannel::Error && line.text.starts_with(prefix))
            lastError = line.text.substr(prefix.size());
    });
    const bool accepted = manager.applyRemoteConfigBody(body);
    eng::Log::removeSink(sink);
    if (accepted)
        report(Step::Kind::Updated, channel, {}, body->size());
    else if (same)
        report(Step::Kind::Unchanged, channel);
    else if (!body || body->empty())
        report(Step::Kind::Failed, channel, "no body in the answer");
    else
        report(Step::Kind::Failed, channel, "not accepted: " + lastError);
}

}  // namespace

eng::Task<> AdvertManagerRemote::updateRemoteConfig(OptString channel) {
    const WebForm form = VESSAUtil::getWebRequestParam(channel);
    const std::string url = VessaSettings::adConfigEndpoint();
    VESSAUtil::VESSALog(VESSAUtil::LOG_TYPE_DEBUG, TAG, "updateRemoteConfig " + url);
    report(Step::Kind::Request, channel, url);
    const eng::HttpResponse response = co_await eng::Http::post(url, VESSAUtil::encodeForm(form));
    if (!response.ok()) {
        VESSAUtil::VESSALog(VESSAUtil::LOG_TYPE_ERROR, TAG, "get remote config netRequest error " + response.error);
        report(Step::Kind::Failed, channel, response.error);
        co_return;
    }
    // Looked up now, not at the start: the manager in force when the answer arrives.
    if (AdvertManager* manager = AdvertManager::Instance())
        apply(*manager, response.body, channel);
    else
        report(Step::Kind::Failed, channel, "no ad manager");
}

}  // namespace Vessa::advertisement
