/*
 * Runs one ad position: it holds the controllers built from the configured entries, chooses which
 * of them shows, and turns their events into listener calls that carry the placement's type and
 * name. Entries come in through `addAdvertController`; `load` and `loadAndShow` then start every
 * controller, and `show` uses the first loaded one from a chosen starting index. Loading and
 * showing both pass `refused` first. Controllers receive `this` with each load or show and report
 * back through the `onAd...` methods. One listener serves the whole placement and stays until a
 * later call brings another.
 */
#include "ads/AdvertPlacement.h"

#include <algorithm>
#include <mutex>
#include <random>

#include "ads/AdvertManager.h"
#include "ads/AdvertNetworkFamily.h"

namespace Vessa::advertisement {
namespace {

// Seeded once per run: from the run's seed when one is given, else from the system.
std::mt19937& rng() {
    static std::mt19937 gen(std::random_device{}());
    return gen;
}

}  // namespace

// Reseeds the one generator that all placements share, so a seed fixes the order of random choices
// across them, not per placement. Only the low 32 bits count: 1 and 4294967297 give the same
// sequence.
void AdvertPlacement::seedRandom(std::optional<std::uint64_t> seed) {
    rng().seed(seed ? static_cast<std::mt19937::result_type>(*seed) : std::random_device{}());
}

AdvertPlacement::AdvertPlacement(int type, std::string position, int showType, int validLaunchTimes, bool ifShow,
                                 bool ifDebug)
    : m_type(type),
      m_position(std::move(position)),
      m_showType(showType),
      m_validLaunchTimes(validLaunchTimes),
      m_ifShow(ifShow),
      m_ifDebug(ifDebug) {}

AdvertPlacement::~AdvertPlacement() = default;

void AdvertPlacement::log(int type, const std::string& msg) const {
    VESSAUtil::VESSALog(type, TAG, msg);
}

int AdvertPlacement::ValidLaunchTime() const {
    return m_validLaunchTimes;
}

// A null controller is dropped here, which lets every loop below dereference the list without a
// check. The order of appending is the index order that rotation follows.
void AdvertPlacement::appendController(std::unique_ptr<AdvertBaseController> controller) {
    if (controller) m_controllerList.push_back(std::move(controller));
}

// Each failed check logs and returns with the list unchanged, so one bad entry does not stop the
// others from being added.
void AdvertPlacement::addAdvertController(const AdvertEntry& cfgObj, const OptString& source) {
    AdvertManager* manager = AdvertManager::Instance();
    if (VESSAUtil::isNullorEmptyString(source)) {
        log(VESSAUtil::LOG_TYPE_ERROR, "addAdvertController param invalid");
        return;
    }
    // The source's vendor must be recorded with the manager before its entries are added; an entry
    // of an unrecorded vendor ends here.
    if (!manager || !manager->getAppId(source)) {
        log(VESSAUtil::LOG_TYPE_ERROR, "addAdvertController not init");
        return;
    }
    // "loadSecond" and "showTimes" are required integers: an entry without them is skipped.
    for (const char* key : {AdvertBaseController::CFG_TAG_ADLOADSECOND, AdvertBaseController::CFG_TAG_ADSHOWTIMES})
        if (!cfgObj.getInt(key)) {
            log(VESSAUtil::LOG_TYPE_ERROR,
                std::string("addAdvertController ") + key + " missing or not an integer " + cfgObj.text());
            return;
        }
    const std::string& src = *source;
    const AdvertNetworkFamily* family = findAdvertNetworkFamily(src);
    if (!family) {
        log(VESSAUtil::LOG_TYPE_ERROR, "addAdvertController unknow source " + src);
        return;
    }
    // The placement's type picks the factory, not the entry: type 6 gets the interstitial one,
    // while type 1 has none and ends in the error below.
    const AdvertControllerFactory make = advertControllerFactory(*family, m_type);
    if (!make) {
        log(VESSAUtil::LOG_TYPE_ERROR, "addAdvertController " + src + " unknow type " + std::to_string(m_type));
        return;
    }
    appendController(make(cfgObj, manager->AppName(), manager->AppDesc(), m_ifDebug));
}

// True means the caller must stop. The launch gate lets the run equal to the limit through: with
// 3, runs 1 and 2 are refused and run 3 passes. A limit of 0 or less turns the gate off.
bool AdvertPlacement::refused(const char* what) {
    if (!m_ifShow) {
        log(VESSAUtil::LOG_TYPE_ERROR, std::string("AdvertPlacement ") + what + " with ifShow false");
        return true;
    }
    const int runs = VESSAUtil::AppRunCount();
    if (m_validLaunchTimes >= 1 && runs < m_validLaunchTimes) {
        log(VESSAUtil::LOG_TYPE_INFO, std::string("AdvertPlacement ") + what + " with invalid launch time, validtime " +
                                          std::to_string(m_validLaunchTimes) + " launchtimes " + std::to_string(runs));
        return true;
    }
    return false;
}

bool AdvertPlacement::load(const eng::ObjectRef& host, AdvertListenerRef listener) {
    return internalLoad(host, std::move(listener), false);
}

bool AdvertPlacement::loadAndShow(const eng::ObjectRef& host, AdvertListenerRef listener) {
    return internalLoad(host, std::move(listener), true);
}

// True means that every controller was asked, not that any of them accepted: their own results are
// dropped, and the outcome arrives later through the events.
bool AdvertPlacement::internalLoad(const eng::ObjectRef& host, AdvertListenerRef listener, bool ifLoadAndShow) {
    if (refused("loadAndShow")) return false;
    if (m_controllerList.empty()) {
        log(VESSAUtil::LOG_TYPE_ERROR, "load no controller ");
        return false;
    }
    // Stored only after the checks, so a refused call leaves the earlier listener in place, as
    // does a null one.
    if (listener) m_listener = std::move(listener);
    for (auto& c : m_controllerList) {
        if (ifLoadAndShow)
            (void)c->loadAndShow(host, this);
        else
            (void)c->load(host, this);
    }
    return true;
}

bool AdvertPlacement::isLoading() {
    return std::any_of(m_controllerList.begin(), m_controllerList.end(),
                       [](const auto& c) { return c->state() == AdvertBaseController::STATE_LOADING; });
}

bool AdvertPlacement::isLoaded() {
    if (m_controllerList.empty()) {
        log(VESSAUtil::LOG_TYPE_ERROR, "isLoaded no controller ");
        return false;
    }
    bool any = false;
    // `Loaded()` has to stay on the left of `||`; the other way round, the first loaded controller
    // would keep the rest from being asked.
    for (auto& c : m_controllerList) any = c->Loaded() || any;  // every controller is asked
    return any;
}

// Wraps at the end: with 3 controllers 0 leads to 1 and 2 leads to 0.
int AdvertPlacement::getNextControllerIndex(int currentIndex) const {
    return currentIndex + 1 < static_cast<int>(m_controllerList.size()) ? currentIndex + 1 : 0;
}

// Gives the index where `show` starts looking; show types other than random and rotate start at 0.
int AdvertPlacement::CurrentShowIndexByShowType() {
    const int count = static_cast<int>(m_controllerList.size());
    if (m_showType == SHOWTYPE_RANDOM) return count <= 1 ? 0 : std::uniform_int_distribution<int>(0, count - 1)(rng());
    if (m_showType != SHOWTYPE_ROTATE) return 0;
    const std::string key = std::string(VESSAUtil::PREFERENCE_TAG_LASTSHOWINDEX) + m_position;
    int value = VESSAUtil::getPreferenceInt(key);
    // The index shown last is written to the preferences here, at the next choice, not at the
    // moment of showing. With 3 controllers, a stored 0 and `m_lastIndex` 2, it stores 2 and
    // returns 0.
    if (m_lastIndex >= 0 && m_lastIndex != value) {
        VESSAUtil::setPreferenceInt(key, m_lastIndex);
        value = m_lastIndex;
    }
    // A stored index may not fit the present list, for example 4 when only 3 controllers are
    // configured; the rotation then restarts at 0.
    return value >= 0 && value < count ? getNextControllerIndex(value) : 0;
}

bool AdvertPlacement::show(eng::ObjectRef host, AdvertListenerRef listener) {
    if (refused("show")) return false;
    if (!isLoaded()) {
        log(VESSAUtil::LOG_TYPE_ERROR, "AdvertPlacement show isLoaded false");
        return false;
    }
    if (listener) m_listener = std::move(listener);
    int index = CurrentShowIndexByShowType();
    log(VESSAUtil::LOG_TYPE_DEBUG, "AdvertPlacement show get show index " + std::to_string(index));
    // `i` only limits the tries to one per controller, while `index` walks the ring: starting at 2
    // of 3 it visits 2, 0, 1. Controllers passed over are asked to load again, ready for a later
    // call.
    for (std::size_t i = 0; i < m_controllerList.size(); ++i) {
        auto& c = *m_controllerList[static_cast<std::size_t>(index)];
        if (c.Loaded()) {
            // Set before the result of `show` is known, so rotation moves past this controller
            // even when showing fails.
            m_lastIndex = index;
            return c.show(host, this);
        }
        log(VESSAUtil::LOG_TYPE_DEBUG, "AdvertPlacement show index " + std::to_string(index) + " Loaded false");
        (void)c.load(host, this);
        index = getNextControllerIndex(index);
    }
    log(VESSAUtil::LOG_TYPE_ERROR, "AdvertPlacement show isLoaded true but nothing isloaded, maybe some cache timeout");
    return false;
}

bool AdvertPlacement::close() {
    for (auto& c : m_controllerList) (void)c->close();
    return true;
}

void AdvertPlacement::retire() {
    for (auto& c : m_controllerList) c->retire();
}

// Compares with `Equals`, not by address, and returns the first match, or -1 when there is none.
int AdvertPlacement::getControllerIndex(const AdvertBaseController& controller) const {
    for (std::size_t i = 0; i < m_controllerList.size(); ++i)
        if (m_controllerList[i]->Equals(controller)) return static_cast<int>(i);
    return -1;
}

// ---- controller events

void AdvertPlacement::onAdLoaded(AdvertBaseController&) {
    log(VESSAUtil::LOG_TYPE_DEBUG, " placement " + m_position + " onAdLoaded");
    if (auto* l = m_listener.get()) l->onAdLoaded(m_type, m_position);
}

void AdvertPlacement::onAdShowed(AdvertBaseController&) {
    log(VESSAUtil::LOG_TYPE_DEBUG, " placement " + m_position + " onAdShowed");
    if (auto* l = m_listener.get()) l->onAdShowed(m_type, m_position);
}

void AdvertPlacement::onAdClicked(AdvertBaseController&) {
    log(VESSAUtil::LOG_TYPE_DEBUG, " placement " + m_position + " onAdClicked");
    if (auto* l = m_listener.get()) l->onAdClicked(m_type, m_position);
}

void AdvertPlacement::onAdRewarded(AdvertBaseController&, const OptString&) {
    log(VESSAUtil::LOG_TYPE_DEBUG, " placement " + m_position + " onAdRewarded");
    // Set before the listener is called, so the flag already holds during its callback.
    m_ifRewarded = true;
    if (auto* l = m_listener.get()) l->onAdRewarded(m_type, m_position);
}

// The listener is not told of errors here; the latest one replaces the one before in `m_error`.
void AdvertPlacement::onAdError(AdvertBaseController&, const OptString& error) {
    log(VESSAUtil::LOG_TYPE_ERROR, " placement " + m_position + " onAdError " + error.value_or(""));
    m_error = error;
}

void AdvertPlacement::onAdFinish(AdvertBaseController&) {
    log(VESSAUtil::LOG_TYPE_DEBUG, " placement " + m_position + " onAdFinish");
    if (auto* l = m_listener.get()) l->onAdFinished(m_type, m_position);
}

}  // namespace Vessa::advertisement
