#include "service/VESSAManager.h"
#include <nlohmann/json.hpp>
#include "engine/core/Timing.h"
#include "engine/platform/Http.h"
#include "service/ConfigComplaints.h"
#include "service/NativeHost.h"
#include "service/RemoteUpdateSteps.h"
#include "service/VessaSettings.h"

namespace Vessa {

using Json = nlohmann::ordered_json;

struct VESSAManager::GbConfigJson {
    Json doc;
    /// The pacing members as the pacing table takes them: decimal texts, a bad value
    /// replaced by its default.
    std::vector<std::pair<std::string, std::string>> advertParam;
};

namespace {

void log(int type, const std::string& msg) {
    VESSAUtil::VESSALog(type, VESSAManager::TAG, msg);
}

/// A member's value as text: a string's own text, other values as compact JSON; none for null.
OptString valueText(const Json& v) {
    if (v.is_null()) return std::nullopt;
    if (v.is_string()) return v.get<std::string>();
    // Bytes that are not valid UTF-8 are replaced here, since a strict dump would throw. The
    // number 5 and the string "5" both come out as the text 5.
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A missing member and a null one both give none.
OptString memberText(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? std::nullopt : valueText(*it);
}

/// Takes a boolean member into `flag` when present; any other type is reported and ignored.
void readFlag(const Json& obj, const char* key, bool& flag) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if (it->is_boolean())
        flag = it->get<bool>();
    else
        log(VESSAUtil::LOG_TYPE_WARNING, std::string("readGbConfig ") + key + " is not a boolean, kept");
}

/// The "channel" member of a configuration text; none when missing. Empty result (no
/// value at all) when the text is not a JSON object.
std::optional<OptString> channelOf(const std::string& text) {
    // With exceptions off, a bad text yields a discarded value, tested on the next line. The two
    // levels of optional differ: the outer one is empty for an unusable text, the inner one for an
    // object without a channel.
    Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    return memberText(doc, "channel");
}

/// Chooses between a non-empty stored text and the shipped one by their channels.
const std::string& chooseByChannel(const std::string& stored, const std::string& shipped) {
    const auto storedChannel = channelOf(stored);
    const auto shippedChannel = channelOf(shipped);
    // A text that does not parse cannot name a channel; the other one is used instead of
    // failing the start.
    if (!storedChannel) {
        log(VESSAUtil::LOG_TYPE_ERROR, "VESSAManager localCFG is not a JSON object, use assets");
        return shipped;
    }
    if (!shippedChannel) {
        log(VESSAUtil::LOG_TYPE_ERROR, "VESSAManager assetsCFG is not a JSON object, use local");
        return stored;
    }
    const std::string local = storedChannel->value_or(""), assets = shippedChannel->value_or("");
    log(VESSAUtil::LOG_TYPE_DEBUG, "VESSAManager read localChannel " + local + " assetsChannel " + assets);
    // Compares the optionals, not the logged texts: a missing channel and an empty one look alike
    // in the log but count as different. Two missing channels are equal, so the stored text is
    // kept.
    if (*storedChannel != *shippedChannel) {
        log(VESSAUtil::LOG_TYPE_ERROR, "Init with diff channel local " + local + " assets " + assets);
        return shipped;
    }
    return stored;
}

/// The pacing members of `doc` with their values as decimal texts. A value the pacing
/// cannot read ("abc", 1e30, a number past 32 bits) is named in a complaint and replaced by
/// its default: read as 0 it would show the level-end ad at every level end.
std::vector<std::pair<std::string, std::string>> pacingMembers(const Json& doc, const std::string& source) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [name, value] : doc.items()) {
        if (!name.starts_with(VESSAManager::ADVERTPARAM_PREFIX)) continue;
        const OptString text = valueText(value);
        const bool number = value.is_string() || value.is_number_integer();
        if (number && text && VESSAUtil::parseDecimalInt(*text)) {
            out.emplace_back(name, *text);
            continue;
        }
        const std::string fallback = std::to_string(VESSAManager::advertParamDefault(name));
        ConfigComplaints::complain(VESSAManager::TAG,
                                   {source, name, value.dump(-1, ' ', false, Json::error_handler_t::replace),
                                    "is not a whole number from -2147483648 to 2147483647, " + fallback + " used"});
        out.emplace_back(name, fallback);
    }
    return out;
}

/// Without any pacing member the level-end interstitial is due at every level end: said
/// once at start, where a publisher sees it, rather than discovered in play.
void warnIfLevelEndUnpaced() {
    // The prefix comes out as "advertparam_levelend_it_". One member starting with it is enough to
    // silence the warning; without a configuration there are no members and the warning is
    // written.
    const std::string prefix =
        std::string(VESSAManager::ADVERTPARAM_PREFIX) + "_" + VESSAManager::AD_LEVELEND_INTERTISITIAL + "_";
    for (const auto& [name, value] : VESSAManager::gbConfigMembers())
        if (name.starts_with(prefix)) return;
    log(VESSAUtil::LOG_TYPE_WARNING, std::string("no pacing parameters (") + prefix +
                                         "*) in the configuration: the level-end interstitial will show at every "
                                         "level end");
}

}  // namespace

VESSAManager::State& VESSAManager::state() {
    static State s;
    return s;
}

// Replaces the whole `State`, so `m_ifInit` is false again and a following `init` runs in full,
// counting another run.
void VESSAManager::reset() {
    state() = State{};
}

// --- Start and remote update ------------------------------------------------------------

bool VESSAManager::init() {
    return start(true);
}

bool VESSAManager::initWithoutRunCount() {
    return start(false);
}

bool VESSAManager::start(bool countRun) {
    log(VESSAUtil::LOG_TYPE_DEBUG, "VESSAManager init");
    State& s = state();
    if (s.m_ifInit) return false;
    eng::Timing::Scope timing("service start");

    if (countRun) VESSAUtil::countAppRun();

    const std::string stored = VESSAUtil::getPreferenceString(VESSAUtil::PREFERENCE_TAG_GBCONFIG);
    log(VESSAUtil::LOG_TYPE_DEBUG, "VESSAManager read localCFG " + stored);
    std::string chosen;
    std::string source = GBCONFIG_FILE;  // named in complaints about the chosen text
    if (!stored.empty()) {
        const std::string shipped = VESSAUtil::getStringFromStreamingAssets(GBCONFIG_FILE);
        log(VESSAUtil::LOG_TYPE_DEBUG, "VESSAManager read assetsCFG " + shipped);
        const std::string& pick = shipped.empty() ? stored : chooseByChannel(stored, shipped);
        if (&pick == &stored) source = VESSAUtil::PREFERENCE_TAG_GBCONFIG;
        chosen = pick;
    } else {
        chosen = VESSAUtil::getStringFromStreamingAssets(GBCONFIG_FILE);
        log(VESSAUtil::LOG_TYPE_DEBUG, "VESSAManager read localCFG null use assets " + chosen);
    }
    if (!chosen.empty())
        (void)readGbConfig(chosen, nullptr, source);
    else
        log(VESSAUtil::LOG_TYPE_ERROR, "Can not find gbcfg.json");
    warnIfLevelEndUnpaced();

    if (AdLayer* ads = AdLayer::installed()) {
        ads->start(s.m_appname, s.m_appdesc, s.m_ifDebug);
        s.m_adManager = ads;
    } else {
        log(VESSAUtil::LOG_TYPE_ERROR, "VESSAManager init without an ad layer: no ads in this run");
    }
    s.m_ifInit = true;
    return true;
}

bool VESSAManager::ifInit() {
    return state().m_ifInit;
}

eng::Task<> VESSAManager::updateRemoteConfig() {
    using Step = RemoteUpdateStep;
    auto report = [](Step::Kind kind, std::string detail = {}, std::size_t bytes = 0) {
        RemoteUpdateSteps::report(
            {Step::Config::Service, kind, std::move(detail), state().m_channel.value_or(""), bytes});
    };
    const WebForm form = VESSAUtil::getWebRequestParam(state().m_channel);
    const std::string url = VessaSettings::gbConfigEndpoint();
    log(VESSAUtil::LOG_TYPE_DEBUG, "updateRemoteConfig " + url);
    report(Step::Kind::Request, url);
    const eng::HttpResponse response = co_await eng::Http::post(url, VESSAUtil::encodeForm(form));

    if (!response.ok()) {
        log(VESSAUtil::LOG_TYPE_ERROR, "get remote config netRequest error " + response.error);
        report(Step::Kind::Failed, response.error);
    } else if (!response.body) {
        log(VESSAUtil::LOG_TYPE_ERROR, "get remote config error");
        report(Step::Kind::Failed, "no body in the answer");
    } else if (const std::string& body = *response.body;
               body == VESSAUtil::getPreferenceString(VESSAUtil::PREFERENCE_TAG_GBCONFIG)) {
        log(VESSAUtil::LOG_TYPE_DEBUG, "get remote config same with local");
        report(Step::Kind::Unchanged);
    } else {
        log(VESSAUtil::LOG_TYPE_DEBUG, "get remote config " + body);
        // A body that is not a JSON object ends the update (readGbConfig has said why).
        if (std::string why; !readGbConfig(body, &why, url)) {
            report(Step::Kind::Failed, why);
            RemoteUpdateSteps::report({Step::Config::Ad, Step::Kind::Skipped, {}, {}, 0});
            co_return;
        }
        VESSAUtil::setPreferenceString(VESSAUtil::PREFERENCE_TAG_GBCONFIG, body);
        NativeHost::call(javaClassName, "setGBConfig", {hostNone, body});
        report(Step::Kind::Updated, {}, body.size());
    }

    if (AdLayer* ads = AdLayer::installed()) co_await ads->updateRemoteConfig(state().m_channel);
}

// --- Service configuration ------------------------------------------------------------

bool VESSAManager::readGbConfig(const OptString& cfgString, std::string* why, const std::string& source) {
    log(VESSAUtil::LOG_TYPE_DEBUG, "read gbcfg " + cfgString.value_or(""));
    if (VESSAUtil::isNullorEmptyString(cfgString)) return true;

    auto refuse = [why](const std::string& reason) {
        log(VESSAUtil::LOG_TYPE_ERROR, "read gbcfg failed: " + reason);
        if (why) *why = reason;
        return false;
    };
    Json doc;
    try {
        doc = Json::parse(*cfgString);
    } catch (const Json::parse_error& e) {
        // The parser's message names the line, the column and what it read there.
        return refuse(std::string("the text is not valid JSON: ") + e.what());
    } catch (const Json::out_of_range& e) {
        // A number beyond a double ("1e400") is good JSON the reader cannot hold.
        return refuse(std::string("a number in the text is out of range: ") + e.what());
    }
    if (!doc.is_object()) return refuse("the text is not a JSON object");

    State& s = state();
    s.m_appname = memberText(doc, "appname");
    s.m_appdesc = memberText(doc, "appdesc");
    s.m_channel = memberText(doc, "channel");
    readFlag(doc, "debug", s.m_ifDebug);
    readFlag(doc, "uselocal", s.m_ifLocal);
    auto pacing = pacingMembers(doc, source);
    s.m_gbcfgJson = std::make_shared<const GbConfigJson>(GbConfigJson{std::move(doc), std::move(pacing)});
    return true;
}

OptString VESSAManager::getGBConfigString(const std::string& tag) {
    const auto& cfg = state().m_gbcfgJson;
    if (!cfg) return std::nullopt;
    auto it = cfg->doc.find(tag);
    return it == cfg->doc.end() ? std::nullopt : valueText(*it);
}

std::int32_t VESSAManager::advertParamDefault(const std::string& paramName) {
    const auto suffix = paramName.substr(paramName.rfind('_') + 1);
    if (suffix == ADVERTPARAM_LL_SUFFIX) return ADVERTPARAM_LL_DEFAULT;
    if (suffix == ADVERTPARAM_LI_SUFFIX) return ADVERTPARAM_LI_DEFAULT;
    if (suffix == ADVERTPARAM_LCT_SUFFIX) return ADVERTPARAM_LCT_DEFAULT;
    return 0;
}

std::vector<std::pair<std::string, std::string>> VESSAManager::advertParamMembers() {
    if (const auto& cfg = state().m_gbcfgJson) return cfg->advertParam;
    return {};
}

std::vector<std::pair<std::string, std::string>> VESSAManager::gbConfigMembers() {
    std::vector<std::pair<std::string, std::string>> out;
    // A null member is listed with an empty text here, whereas `getGBConfigString` gives none for
    // it.
    if (const auto& cfg = state().m_gbcfgJson)
        for (const auto& [key, value] : cfg->doc.items()) out.emplace_back(key, valueText(value).value_or(""));
    return out;
}

bool VESSAManager::hasGbConfig() {
    return state().m_gbcfgJson != nullptr;
}
bool VESSAManager::ifDebug() {
    return state().m_ifDebug;
}
bool VESSAManager::ifLocal() {
    return state().m_ifLocal;
}
const OptString& VESSAManager::channel() {
    return state().m_channel;
}
const OptString& VESSAManager::appname() {
    return state().m_appname;
}
const OptString& VESSAManager::appdesc() {
    return state().m_appdesc;
}
bool VESSAManager::isUnityMode() {
    return state().m_isUnityMode;
}
void VESSAManager::isUnityMode(bool value) {
    state().m_isUnityMode = value;
}

// --- Host calls -----------------------------------------------------------------------

void VESSAManager::shareString(const OptString& shareSubject, const OptString& shareBody) {
    log(VESSAUtil::LOG_TYPE_DEBUG,
        "shareString subject " + shareSubject.value_or("") + " body " + shareBody.value_or(""));
    // A none argument leads the list and must keep its place, as the host gets its arguments by
    // position. `hostText` keeps none apart from the empty text, though the log line above shows
    // both as empty.
    NativeHost::call(javaClassName, "shareString", {hostNone, hostText(shareSubject), hostText(shareBody)});
}

void VESSAManager::mailString(const OptString& address, const OptString& subject, const OptString& body) {
    // The address stays out of the log.
    log(VESSAUtil::LOG_TYPE_DEBUG, "mailString subject " + subject.value_or("") + " body " + body.value_or(""));
    NativeHost::call(javaClassName, "mailString", {hostNone, hostText(address), hostText(subject), hostText(body)});
}

void VESSAManager::CallQuit(const OptString& gameObject) {
    // Unlike the share and mail calls, this list has no leading none: the object's name is the
    // first argument.
    NativeHost::call(javaClassName, "Quit", {hostText(gameObject)});
}

void VESSAManager::setAppRunCount(std::int32_t appRunCount) {
    NativeHost::call(javaClassName, "setAppRunCount", {appRunCount});
}

}  // namespace Vessa
