/*
 * Turns a JSON configuration into started ad networks and a table of named placements filled with
 * ad controllers. getInstance makes the one manager and reads the stored document, or the shipped
 * file when none is stored; a remote body takes the same route through libInitByJConfig and is
 * stored only once accepted. Vendors are read before placements, so a network is started before
 * the controllers that need it are made. A second document moves the live placements to a backup
 * table, and a further one is refused while both tables are filled.
 */
#include "ads/AdvertManager.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <nlohmann/json.hpp>

#include "ads/AdvertNetworkFamily.h"
#include "engine/platform/Platform.h"
#include "service/VESSAConsent.h"

namespace Vessa::advertisement {
namespace {

/// The player's answer on personalised ads, as the network clients take it.
sandbox::AdConsent consentNow() {
    // No answer yet is kept apart from a refusal: nullopt gives Unset, false gives
    // NonPersonalised.
    const std::optional<bool> yes = VESSAConsent::personalised();
    if (!yes) return sandbox::AdConsent::Unset;
    return *yes ? sandbox::AdConsent::Personalised : sandbox::AdConsent::NonPersonalised;
}

using Json = nlohmann::ordered_json;

// The instance: owned here, published through an atomic for the lock-free first look.
std::unique_ptr<AdvertManager>& owner() {
    // Local to the function, so it is constructed on first use, whatever order the program's other
    // statics are initialised in.
    static std::unique_ptr<AdvertManager> p;
    return p;
}
// The release store in getInstance pairs with the acquire loads, so a thread that sees the pointer
// also sees a fully constructed manager.
std::atomic<AdvertManager*> g_instance{nullptr};
// Held while the manager is made or destroyed; Instance() and existing() read the pointer without
// it.
std::mutex g_lock;

void logLine(int type, const std::string& msg) {
    VESSAUtil::VESSALog(type, AdvertManager::TAG, msg);
}

const char* trueFalse(bool b) {
    return b ? "True" : "False";
}

std::string maskSecret(const std::string& secret) {
    return VESSAUtil::maskedSecret(secret);
}

// Text that does not parse (a cut or broken document) still carries its keys.
std::string maskAppKeysInText(std::string text) {
    return VESSAUtil::maskedAppKeys(std::move(text));
}

// The document as it may appear in a log line: TopOn application keys masked.
std::string redactedForLog(const std::string& text) {
    Json doc;
    try {
        doc = Json::parse(text);
    } catch (const std::exception&) {
        return maskAppKeysInText(text);
    }
    if (!doc.is_object() || !doc.contains(AdvertManager::CFG_TAG_VENDORLIST)) return maskAppKeysInText(text);
    auto& vendors = doc[AdvertManager::CFG_TAG_VENDORLIST];
    if (!vendors.is_array()) return maskAppKeysInText(text);
    bool changed = false;
    for (auto& v : vendors) {
        if (!v.is_object() || !v.contains(AdvertManager::CFG_TAG_APPID) || !v[AdvertManager::CFG_TAG_APPID].is_string())
            continue;
        // Read as Json and not as a string, because value() with a string default throws when the
        // member has another type. A missing name becomes JSON null, and then no family is looked
        // up.
        const Json name = v.value(AdvertManager::CFG_TAG_NAME, Json());
        const AdvertNetworkFamily* family =
            name.is_string() ? findAdvertNetworkFamily(name.get<std::string>()) : nullptr;
        if (family && family->shownAppId) {
            v[AdvertManager::CFG_TAG_APPID] = family->shownAppId(v[AdvertManager::CFG_TAG_APPID].get<std::string>());
            changed = true;
        }
    }
    // Once a family has rewritten an id, the document is dumped again, compact but in its original
    // key order thanks to ordered_json. With nothing rewritten, the original text goes through the
    // textual masking instead.
    return changed ? doc.dump() : maskAppKeysInText(text);
}

OptString stringMember(const Json& obj, const char* key) {
    auto it = obj.find(key);
    // A member of the wrong type reads the same as a missing one; an empty string still counts as
    // present.
    if (it == obj.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<std::int32_t> intMember(const Json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_number_integer()) return std::nullopt;  // unsigned counts as integer
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        // Unsigned values need their own check before any conversion: 18446744073709551615 read as
        // int64_t would become -1 and pass the range test below. 3000000000 is over INT_MAX
        // (2147483647) and gives nullopt.
        if (v > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;
        return static_cast<std::int32_t>(v);
    }
    const auto v = it->get<std::int64_t>();
    if (v < INT_MIN || v > INT_MAX) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::optional<bool> boolMember(const Json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

}  // namespace

// Keeps everything up to and including the first bar and masks the rest: "app|key" becomes "app|"
// followed by the masked form of "key". An id without a bar comes back unchanged.
std::string maskTopOnAppId(const std::string& appId) {
    const auto bar = appId.find('|');
    if (bar == std::string::npos) return appId;
    return appId.substr(0, bar + 1) + maskSecret(appId.substr(bar + 1));
}

// Only nlohmann's destructor could throw here (a bad_alloc while it frees a deep document),
// which ends the program whatever is done.
// NOLINTNEXTLINE(bugprone-exception-escape)
struct AdvertManager::Document {
    Json json;
};

// ---- instance

AdvertManager::AdvertManager(OptString appName, OptString appDesc, bool ifDebug)
    : m_appName(std::move(appName)), m_appDesc(std::move(appDesc)), m_ifDebug(ifDebug) {
    m_localPath = eng::Paths::persistentDataPath() + "/" + LOCALPATHNAME;
    // With an error_code the filesystem calls report failure instead of throwing it, so a folder
    // that cannot be made costs a log line and not the manager. create_directories returns true
    // only when it made something, so a folder that already exists keeps its permissions.
    std::error_code ec;
    // Private whatever the umask, as the data folder around it.
    if (std::filesystem::create_directories(m_localPath, ec))
        std::filesystem::permissions(m_localPath, std::filesystem::perms::owner_all, ec);
    if (ec) logLine(VESSAUtil::LOG_TYPE_ERROR, "create " + m_localPath + " failed " + ec.message());
}

AdvertManager::~AdvertManager() = default;

AdvertManager* AdvertManager::getInstance(const OptString& appName, const OptString& appDesc, bool ifDebug) {
    AdvertManager* m = g_instance.load(std::memory_order_acquire);
    if (!m) {
        std::lock_guard lock(g_lock);
        // Second look, under the lock: another thread may have made the manager since the first
        // one. Relaxed order is enough, because the mutex already orders this thread after that
        // store.
        m = g_instance.load(std::memory_order_relaxed);
        if (!m) {
            // The constructor is protected, so make_unique cannot reach it; the unique_ptr owns it at once.
            // NOLINTNEXTLINE(cppcoreguidelines-owning-memory)
            owner().reset(new AdvertManager(appName, appDesc, ifDebug));
            m = owner().get();
            g_instance.store(m, std::memory_order_release);
        }
    }
    // A later call replaces the name or description it gives and keeps the one it passes as null.
    // ifDebug counts only in the call that makes the manager.
    if (appName) m->m_appName = appName;
    if (appDesc) m->m_appDesc = appDesc;
    // Runs on each call, not just the first. A second call therefore moves the placements read by
    // the first to the backup table and builds them anew, and pointers taken from getPlacement
    // before it then refer to retired placements.
    m->readConfigAtStart();
    return m;
}

AdvertManager* AdvertManager::Instance() {
    AdvertManager* m = g_instance.load(std::memory_order_acquire);
    if (!m) logLine(VESSAUtil::LOG_TYPE_ERROR, "getInstance return null");
    return m;
}

// The quiet form of Instance(), for callers to whom a missing manager is a normal state and not an
// error to log.
AdvertManager* AdvertManager::existing() {
    return g_instance.load(std::memory_order_acquire);
}

void AdvertManager::reset() {
    std::lock_guard lock(g_lock);
    // Cleared before the manager is destroyed, so a lookup from here on finds null and not an
    // object being torn down. Pointers to the manager or its placements obtained earlier must not
    // be used after this.
    g_instance.store(nullptr, std::memory_order_release);
    owner().reset();
}

void AdvertManager::readConfigAtStart() {
    // applyRemoteConfigBody keeps the last accepted remote document here, and it takes precedence
    // over the shipped file. The choice rests on emptiness alone: a stored text that fails to read
    // is not followed by the shipped one.
    std::string text = VESSAUtil::getPreferenceString(VESSAUtil::PREFERENCE_TAG_ADCONFIG);
    if (text.empty()) {
        logLine(VESSAUtil::LOG_TYPE_DEBUG, "getPreferenceString from Resources");
        text = VESSAUtil::getStringFromStreamingAssets(CONFIG_FILE);
    }
    if (text.empty()) {
        logLine(VESSAUtil::LOG_TYPE_ERROR, "Init config can not find config");
        return;
    }
    logLine(VESSAUtil::LOG_TYPE_DEBUG, "Init config by " + redactedForLog(text));
    (void)libInitByJConfig(text);
}

// ---- reading a document

bool AdvertManager::libInitByJConfig(const OptString& config) {
    if (!config) {
        logLine(VESSAUtil::LOG_TYPE_ERROR, "libInitByJConfig param null");
        return false;
    }
    Document doc;
    try {
        doc.json = Json::parse(*config);
    } catch (const std::exception&) {
        // Broken text becomes JSON null, so it leaves through the same exit below as valid JSON
        // that is not an object, such as [1,2].
        doc.json = nullptr;
    }
    if (!doc.json.is_object()) {
        logLine(VESSAUtil::LOG_TYPE_ERROR, "libInitByJConfig config not a json object");
        return false;
    }
    try {
        // Nothing is rolled back: whatever was handled before a false return or an exception stays
        // in effect, such as vendors started ahead of a missing placement list.
        return readDocument(doc);
    } catch (const std::exception& e) {
        // Nothing of the reading may escape into the service start.
        logLine(VESSAUtil::LOG_TYPE_ERROR, std::string("libInitByJConfig failed ") + e.what());
        return false;
    }
}

// A missing list makes the whole reading fail, while a bad entry inside a list is logged and
// skipped. True therefore means that both lists were there, not that every entry was taken.
bool AdvertManager::readDocument(Document& doc) {
    const Json& cfg = doc.json;
    auto vendors = cfg.find(CFG_TAG_VENDORLIST);
    if (vendors == cfg.end() || !vendors->is_array()) {
        logLine(VESSAUtil::LOG_TYPE_ERROR, "libInitByJConfig vendorlist null");
        return false;
    }
    for (const auto& v : *vendors) {
        if (!v.is_object()) {
            logLine(VESSAUtil::LOG_TYPE_ERROR, "libInitByJConfig vendor entry not an object " + v.dump());
            continue;
        }
        // A missing or non-boolean notinit counts as false, so the network is started.
        initVendorByAppID(stringMember(v, CFG_TAG_NAME), stringMember(v, CFG_TAG_APPID),
                          boolMember(v, CFG_TAG_NOTINIT).value_or(false));
    }

    auto places = cfg.find(CFG_TAG_PLACEMENTLIST);
    if (places == cfg.end() || !places->is_array()) {
        logLine(VESSAUtil::LOG_TYPE_ERROR, "libInitByJConfig placelist null");
        return false;
    }
    // The first document finds the table empty and passes this block over. The second turns the
    // live table into the backup. With both filled, the document is refused before any placement
    // changes.
    if (!m_placementList.empty()) {
        if (m_bkplacementList) {
            logLine(VESSAUtil::LOG_TYPE_ERROR, "libInitByJConfig placelist and bk placelist all not null");
            return false;
        }
        // The placements are moved and not copied, so the objects stay at their addresses and
        // pointers already handed out remain valid. The table is then assigned empty, since a
        // moved-from container has no guaranteed content and createPlacement searches it by name.
        m_bkplacementList = std::make_unique<PlacementTable>(std::move(m_placementList));
        m_placementList = PlacementTable{};
        // The networks keep one receiver for all units: the moved table's controllers must
        // not take the callbacks of the new ones, which often name the same units.
        for (auto& [name, placement] : *m_bkplacementList) placement->retire();
    }

    for (const auto& p : *places) {
        if (!p.is_object()) {
            logLine(VESSAUtil::LOG_TYPE_ERROR, "libInitByJConfig place entry not an object " + p.dump());
            continue;
        }
        const OptString name = stringMember(p, CFG_TAG_NAME);
        const int type = getPlaceTypeByConfig(stringMember(p, CFG_TAG_TYPE));
        const int playModel = getPlayModelByConfig(stringMember(p, CFG_TAG_PLACEMENTPLAYMODEL));
        const auto launchTime = intMember(p, CFG_TAG_PLACEMENTLAUNCHTIME);
        const auto ifShow = boolMember(p, CFG_TAG_PLACEMENTIFSHOW);
        // "launchTime" and "show" are required: an entry without them (or with another
        // JSON type) is skipped whole rather than read with made-up values.
        if (!VESSAUtil::isNullorEmptyString(name) && (!launchTime || !ifShow)) {
            logLine(VESSAUtil::LOG_TYPE_ERROR, "libInitByJConfig place " + *name +
                                                   " skipped: " + (!launchTime ? "launchTime" : "show") +
                                                   " missing or of the wrong type");
            continue;
        }
        // The fallbacks 0 and false get here only with an entry that has no name, which
        // createPlacement refuses, so no placement is made with them. A non-null result also means
        // that name is set, which the dereferences below rely on.
        AdvertPlacement* placement =
            createPlacement(type, name, playModel, launchTime.value_or(0), ifShow.value_or(false));
        if (!placement) continue;
        auto adList = p.find(CFG_TAG_ADLIST);
        if (adList == p.end() || !adList->is_array()) {
            logLine(VESSAUtil::LOG_TYPE_ERROR, "libInitByJConfig place " + *name + " without adlist ");
            continue;
        }
        for (const auto& ad : *adList) {
            // AdvertEntry takes text, as its header exposes no JSON type, so the object is dumped
            // and parsed again. One bad ad entry is skipped and the rest of the list still counts.
            auto entry = ad.is_object() ? AdvertEntry::parse(ad.dump()) : std::nullopt;
            if (!entry) {
                logLine(VESSAUtil::LOG_TYPE_ERROR, "libInitByJConfig place " + *name + " ad entry not an object");
                continue;
            }
            placement->addAdvertController(*entry, entry->getString(CFG_TAG_ADSOURCE));
        }
    }
    return true;
}

// True only when a new document was read and stored. False covers an empty body, one equal to the
// stored text and one that was refused.
bool AdvertManager::applyRemoteConfigBody(const OptString& body) {
    if (!body || body->empty()) {
        logLine(VESSAUtil::LOG_TYPE_ERROR, "get remote config error");
        return false;
    }
    const std::string stored = VESSAUtil::getPreferenceString(VESSAUtil::PREFERENCE_TAG_ADCONFIG);
    // The comparison is exact, so a body that differs only in whitespace counts as new. Without
    // it, fetching the same document again would push the current placements into the backup table
    // for nothing.
    if (!stored.empty() && stored == *body) {
        logLine(VESSAUtil::LOG_TYPE_DEBUG, "get remote config same with local");
        return false;
    }
    logLine(VESSAUtil::LOG_TYPE_DEBUG, "get remote config " + redactedForLog(*body));
    // Stored only after it was accepted, so a body that cannot be read does not replace the
    // document the next start will use.
    if (!libInitByJConfig(body)) return false;
    VESSAUtil::setPreferenceString(VESSAUtil::PREFERENCE_TAG_ADCONFIG, *body);
    return true;
}

// ---- vendors

void AdvertManager::initVendorByAppID(const OptString& source, const OptString& appId, bool notinit) {
    // This is logged before the source is checked, hence the empty name as a fallback. Only the
    // log gets the shown form of the id; m_vendorList keeps the real one.
    const std::string shownId = appId ? advertShownAppId(source.value_or(""), *appId) : std::string();
    logLine(VESSAUtil::LOG_TYPE_DEBUG,
            "initVendor source " + source.value_or("") + " appId " + shownId + " notinit " + trueFalse(notinit));
    if (VESSAUtil::isNullorEmptyString(source)) {
        logLine(VESSAUtil::LOG_TYPE_ERROR, "initVendor error source");
        return;
    }
    const std::string& src = *source;
    if (!notinit) {
        // A family may refuse an entry it cannot start (it says why); it is then not recorded.
        if (const AdvertNetworkFamily* family = findAdvertNetworkFamily(src)) {
            if (!family->start(appId, m_ifDebug, consentNow())) return;
        } else {
            // An unknown name is logged but still recorded below, so getAppId can answer for it.
            logLine(VESSAUtil::LOG_TYPE_ERROR, "initVendor unknow adname " + src);
        }
    }
    // The last entry for a source wins. With notinit set, the id is recorded without starting
    // anything; after a refused start this line is not reached, and an earlier record stays as it
    // was.
    m_vendorList[src] = appId;
}

void AdvertManager::initVendor(const OptString& source,
                               const std::map<std::string, std::map<std::string, std::string>>& param) {
    if (VESSAUtil::isNullorEmptyString(source)) {
        logLine(VESSAUtil::LOG_TYPE_ERROR, "initVendor error source " + source.value_or(""));
        return;
    }
    // The outer key is the source and the inner one the parameter name, so only the application id
    // listed under this very source is used.
    auto it = param.find(*source);
    if (it != param.end()) {
        auto id = it->second.find(CFG_TAG_APPID);
        if (id != it->second.end()) {
            // Passes notinit as true: this route records the id and does not start the network.
            initVendorByAppID(source, id->second, true);
            return;
        }
    }
    logLine(VESSAUtil::LOG_TYPE_ERROR, "initVendor param error source " + *source);
}

// ---- placements

AdvertPlacement* AdvertManager::createPlacement(int type, const OptString& position, int showType, int validLaunchTimes,
                                                bool ifShow) {
    if (VESSAUtil::isNullorEmptyString(position)) {
        logLine(VESSAUtil::LOG_TYPE_ERROR, "createPlacement param error ");
        return nullptr;
    }
    auto it = m_placementList.find(*position);
    // A repeated name returns the first placement and ignores the new settings. Two entries of one
    // document with the same name thus give one placement, with the settings of the first and the
    // ad lists of both.
    if (it != m_placementList.end()) return it->second.get();
    auto p = std::make_unique<AdvertPlacement>(type, *position, showType, validLaunchTimes, ifShow, m_ifDebug);
    auto* raw = p.get();
    m_placementList.emplace(*position, std::move(p));
    return raw;
}

AdvertPlacement* AdvertManager::getPlacement(const OptString& position) {
    if (VESSAUtil::isNullorEmptyString(position)) {
        logLine(VESSAUtil::LOG_TYPE_ERROR, "createPlacement param error ");
        return nullptr;
    }
    // Searches the live table only, so placements moved to the backup are no longer found. The
    // manager keeps ownership of the result.
    auto it = m_placementList.find(*position);
    return it != m_placementList.end() ? it->second.get() : nullptr;
}

OptString AdvertManager::getAppId(const OptString& source) const {
    if (!source) return std::nullopt;
    auto it = m_vendorList.find(*source);
    // nullopt can mean an unrecorded source or one recorded without an application id.
    return it != m_vendorList.end() ? it->second : std::nullopt;
}

// ---- code tables

int AdvertManager::getPlaceTypeByConfig(const OptString& type) {
    // Names match exactly, case included. A missing or unknown type, such as "banner" in lower
    // case, falls back to Splash and the entry is still used.
    if (!type) return ADTYPE_SPLASH;
    if (*type == "Splash") return ADTYPE_SPLASH;
    if (*type == "Banner") return ADTYPE_BANNER;
    if (*type == "Interstitial") return ADTYPE_INTERSTITIAL;
    if (*type == "RewardVideo") return ADTYPE_REWARDVIDEO;
    if (*type == "FullVideo") return ADTYPE_FULLVIDEO;
    return ADTYPE_SPLASH;
}

// Anything but an exact "Rotate" or "Random" means priority, including a missing value.
int AdvertManager::getPlayModelByConfig(const OptString& model) {
    if (!model) return AdvertPlacement::SHOWTYPE_PRIORITY;
    if (*model == "Rotate") return AdvertPlacement::SHOWTYPE_ROTATE;
    if (*model == "Random") return AdvertPlacement::SHOWTYPE_RANDOM;
    return AdvertPlacement::SHOWTYPE_PRIORITY;
}

// The inverse of getPlaceTypeByConfig for the five known types; an unknown code gets a name of its
// own here instead of falling back to Splash.
std::string AdvertManager::getAdTtypeString(int adtype) {
    switch (adtype) {
        case ADTYPE_SPLASH:
            return "Splash";
        case ADTYPE_BANNER:
            return "Banner";
        case ADTYPE_INTERSTITIAL:
            return "Interstitial";
        case ADTYPE_REWARDVIDEO:
            return "RewardVideo";
        case ADTYPE_FULLVIDEO:
            return "FullVideo";
        default:
            return "UnknowType";
    }
}

// ---- permissions

std::vector<AdvertPlacement*> AdvertManager::placements() const {
    // A snapshot of the live table without the backup; the pointers are not owned by the caller.
    std::vector<AdvertPlacement*> out;
    for (const auto& [name, placement] : m_placementList) out.push_back(placement.get());
    return out;
}

int AdvertManager::MinValidLaunchtime() const {
    // With no placements, -1 keeps the test in getNeededPermissionByAdSource from holding anything
    // back, as a run count of 0 or more is never below it. With launch times 3, 1 and 5 the result
    // is 1.
    if (m_placementList.empty()) return -1;
    int least = INT_MAX;
    for (const auto& [name, p] : m_placementList) least = std::min(least, p->ValidLaunchTime());
    return least;
}

void AdvertManager::addNeededPermission(std::vector<std::string>& permissionList, const std::string& permission) {
    // Adds a permission once and keeps the order of first request, so several sources can share
    // one list.
    if (std::find(permissionList.begin(), permissionList.end(), permission) == permissionList.end())
        permissionList.push_back(permission);
}

void AdvertManager::getNeededPermissionByAdSource(const OptString& source, std::vector<std::string>& permissionList) {
    // The limit is the least launch time over all placements, not that of this source. With
    // placements at 2 and 5, a run count of 1 adds nothing, and from 2 on the permissions are
    // added.
    if (VESSAUtil::AppRunCount() < MinValidLaunchtime()) {
        logLine(VESSAUtil::LOG_TYPE_DEBUG, "getNeededPermissionByAdSource launchtime lower then min valid launch time");
        return;
    }
    if (source && (*source == ADSOURCE_VIVO || *source == ADSOURCE_GDT || *source == ADSOURCE_TT)) {
        addNeededPermission(permissionList, PERMISSION_READ_PHONE_STATE);
        addNeededPermission(permissionList, PERMISSION_WRITE_EXTERNAL_STORAGE);
    }
}

// ---- conventional placements

eng::Task<bool> AdvertManager::loadConventional(const char* position, const char* missing, eng::ObjectRef host,
                                                AdvertListenerRef listener) {
    // A coroutine may outlive its caller's arguments, so host and listener are taken by value into
    // its frame, while position and missing must point to text that outlasts the task.
    AdvertManager* m = Instance();
    AdvertPlacement* p = m ? m->getPlacement(std::string(position)) : nullptr;
    if (!p) {
        logLine(VESSAUtil::LOG_TYPE_ERROR, missing);
        co_return false;
    }
    co_return p->internalLoad(host, std::move(listener), true);
}

eng::Task<bool> AdvertManager::LoadAndShowSplash(eng::ObjectRef host, AdvertListenerRef listener) {
    // A plain function that returns the task of loadConventional, as are the two below, so none of
    // them needs a coroutine frame of its own.
    return loadConventional(ADPOSITION_DEFSPLASH, "LoadAndShowSplash can not find placement", std::move(host),
                            std::move(listener));
}

eng::Task<bool> AdvertManager::LoadSetupBanner(eng::ObjectRef host, AdvertListenerRef listener) {
    return loadConventional(ADPOSITION_DEFSETUPBANNER, "LoadBanner can not find placement", std::move(host),
                            std::move(listener));
}

eng::Task<bool> AdvertManager::LoadSetupInterstitial(eng::ObjectRef host, AdvertListenerRef listener) {
    return loadConventional(ADPOSITION_DEFSETUPRETINTERSTITIAL, "LoadSetupInterstitial can not find placement",
                            std::move(host), std::move(listener));
}

bool AdvertManager::closeSplash() {
    // The placement is looked up at the time of the call, so after a new document it is the new
    // table's splash that is asked to close.
    AdvertManager* m = Instance();
    AdvertPlacement* p = m ? m->getPlacement(std::string(ADPOSITION_DEFSPLASH)) : nullptr;
    if (!p) {
        logLine(VESSAUtil::LOG_TYPE_ERROR, "closesplash can not find placement");
        return false;
    }
    return p->close();
}

bool AdvertManager::CloseSetupBanner() {
    AdvertManager* m = Instance();
    AdvertPlacement* p = m ? m->getPlacement(std::string(ADPOSITION_DEFSETUPBANNER)) : nullptr;
    if (!p) {
        logLine(VESSAUtil::LOG_TYPE_ERROR, "LoadBanner can not find placement");
        return false;
    }
    // False can thus mean that no placement was found or that close() itself returned false; only
    // the first is logged here.
    return p->close();
}

}  // namespace Vessa::advertisement
