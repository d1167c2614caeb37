// VESSAManager: level events, the level-end ad pacing and the ad operations of the game.
#include <climits>
#include <string_view>
#include "engine/core/GameObject.h"
#include "service/AdvertListener.h"
#include "service/VESSAManager.h"
#include "service/VESSAReport.h"

namespace Vessa {

using advertisement::AdvertListenerRef;
using Placement = AdLayer::Placement;

namespace {

// One second is 10,000,000 of these ticks. The constant sets the unit coolingTicks returns and the
// divisor in ifAdvertShowCooled, so a clock given to setWallClock must count in the same unit.
constexpr std::int64_t TICKS_PER_SECOND = 10'000'000;  // 100-ns units

void log(int type, const std::string& msg) {
    VESSAUtil::VESSALog(type, VESSAManager::TAG, msg);
}
void debug(const std::string& msg) {
    log(VESSAUtil::LOG_TYPE_DEBUG, msg);
}

const char* trueFalse(bool b) {
    return b ? "True" : "False";
}

// Builds both the configuration member name and, for the level interval, the preference key of the
// saved countdown, for example "advertparam_levelend_it_levelinterval". Changing the format would
// therefore miss the configured values and also abandon countdowns already saved.
std::string paramName(const std::string& placement, const char* suffix) {
    return std::string(VESSAManager::ADVERTPARAM_PREFIX) + "_" + placement + "_" + suffix;
}

// The cooling table lives in this process only: a monotonic clock, so a wall clock set
// back (or forward) changes no cooling.
std::int64_t coolingTicks() {
    using namespace std::chrono;
    return duration_cast<duration<std::int64_t, std::ratio<1, TICKS_PER_SECOND>>>(
               steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Stamps already in the cooling table are kept, so after a swap they are compared with readings of
// the new clock.
void VESSAManager::setWallClock(WallClock clock) {
    state().wallNow = std::move(clock);
}

void VESSAManager::setLevelClock(SteadyClock clock) {
    state().levelNow = std::move(clock);
}

// --- Level events -----------------------------------------------------------------------

void VESSAManager::levelStart(eng::GameObject* gameObject, const std::string& level, std::int32_t levelNum,
                              const OptString& user_level) {
    debug("levelstart level " + level);
    State& s = state();
    // A restart of the same level overwrites its entry, so the duration counts from the latest
    // start.
    s.m_levelTimeDic[level] = s.levelNow ? s.levelNow() : std::chrono::steady_clock::now();
    s.m_levelNum = levelNum;
    // Loading at the start gives the ad the length of the level to arrive before levelEnd asks for
    // it. The result is dropped because the enter reports below go out whether or not a load could
    // begin.
    if (!isLoadAdvertment(std::string(AD_LEVELEND_INTERTISITIAL)))
        (void)loadAdvertment(std::string(AD_LEVELEND_INTERTISITIAL), gameObject);
    VESSAReport::reportLevel(level, VESSAReport::LEVEL_STATUS_ENTER, std::string("0"), user_level);
    VESSAReport::reportEvent("level" + level + "_enter");
}

namespace {

// What differs between a won and a lost level. The pointers are not owned, so they must refer to
// text that outlives the call, as the literals and constants of the two callers do.
struct LevelEnd {
    const char* logText;
    const char* status;
    const char* eventSuffix;
};

void levelEnd(const LevelEnd& kind, eng::GameObject* gameObject, OptString level, std::int32_t levelNum,
              OptString duration, const OptString& user_level, bool ifShowAd, std::int32_t lastLevelNum) {
    // Text and number are replaced together even if just one is missing, so they cannot name
    // different levels. With a last number of 7 the level becomes "7", and the duration lookup
    // below then searches for a start recorded under exactly that text.
    if (!level || levelNum < 0) {
        levelNum = lastLevelNum;
        level = std::to_string(levelNum);
    }
    // Has to follow the fallback above, which guarantees that `level` holds a value to
    // dereference.
    if (!duration) duration = VESSAManager::getLevelDuration(*level);
    debug(std::string(kind.logText) + *level + " duration " + *duration + " ifShowAd " + trueFalse(ifShowAd));
    VESSAReport::reportLevel(level, std::string(kind.status), duration, user_level);
    VESSAReport::reportEvent("level" + *level + kind.eventSuffix);
    if (!ifShowAd) return;
    // "iner_arrive" counts each level end that asked for an ad, "iner_trigger" just those where
    // one was shown. A level end skipped by the pacing yields the first event alone.
    VESSAReport::reportEvent("iner_arrive");
    if (VESSAManager::showOrLoadAdvertmentByParam(VESSAManager::AD_LEVELEND_INTERTISITIAL, gameObject, levelNum))
        VESSAReport::reportEvent("iner_trigger");
}

}  // namespace

void VESSAManager::levelSuccess(eng::GameObject* gameObject, const OptString& level, std::int32_t levelNum,
                                const OptString& duration, const OptString& user_level, bool ifShowAd) {
    // The last level number is handed over as an argument because state() is private and levelEnd
    // is a free function.
    levelEnd({"levelsuccess level ", VESSAReport::LEVEL_STATUS_WIN, "_success"}, gameObject, level, levelNum, duration,
             user_level, ifShowAd, state().m_levelNum);
}

void VESSAManager::levelFailure(eng::GameObject* gameObject, const OptString& level, std::int32_t levelNum,
                                const OptString& duration, const OptString& user_level, bool ifShowAd) {
    levelEnd({"levelfailure level ", VESSAReport::LEVEL_STATUS_LOST, "_fail"}, gameObject, level, levelNum, duration,
             user_level, ifShowAd, state().m_levelNum);
}

std::string VESSAManager::getLevelDuration(const std::string& level) {
    const State& s = state();
    auto it = s.m_levelTimeDic.find(level);
    if (it == s.m_levelTimeDic.end()) return "0";
    // Must read the same clock as levelStart, otherwise the difference is meaningless. The cast
    // drops fractions, so 1999.9 ms gives "1999". The entry stays in the table, and a later call
    // returns a larger value.
    const auto now = s.levelNow ? s.levelNow() : std::chrono::steady_clock::now();
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now - it->second).count());
}

// --- Ad operations ----------------------------------------------------------------------

namespace {

/// The placement of that name from the ad manager; none, with its line, when unknown or
/// when the service has not been started yet.
Placement* findPlacement(AdLayer* ads, const OptString& name) {
    if (!ads) {
        debug("ad manager not created, call init first; placement " + name.value_or(""));
        return nullptr;
    }
    Placement* placement = ads->placement(name);
    if (!placement) debug("can not find placement name " + name.value_or(""));
    return placement;
}

}  // namespace

// False covers an unknown placement as well as one that is not loaded. Callers that react by
// loading then get a second refusal from findPlacement inside loadAdvertment.
bool VESSAManager::isLoadAdvertment(const OptString& placementname) {
    Placement* placement = findPlacement(state().m_adManager, placementname);
    if (!placement) return false;
    const bool loaded = placement->isLoaded();
    debug("isLoadAdvertment placement " + placementname.value_or("") + " return " + trueFalse(loaded));
    return loaded;
}

bool VESSAManager::isLoadingAdvertment(const OptString& placementname) {
    // Looks the placement up directly because findPlacement would log a line on every frame for an
    // unknown name.
    AdLayer* ads = state().m_adManager;
    Placement* placement = ads ? ads->placement(placementname) : nullptr;
    return placement && placement->isLoading();
}

bool VESSAManager::loadAdvertment(const OptString& placementname, eng::GameObject* gameObject) {
    return loadAdvertment(placementname, gameObject, advertisement::findAdvertListener(gameObject));
}

bool VESSAManager::loadAdvertment(const OptString& placementname, eng::GameObject* gameObject,
                                  AdvertListenerRef listener) {
    Placement* placement = findPlacement(state().m_adManager, placementname);
    // The short circuit keeps load from being called on a null placement; otherwise its own result
    // is returned.
    return placement && placement->load(eng::ObjectRef(gameObject), std::move(listener));
}

bool VESSAManager::showAdvertment(const OptString& placementname, eng::GameObject* gameObject) {
    return showAdvertment(placementname, gameObject, advertisement::findAdvertListener(gameObject));
}

bool VESSAManager::showAdvertment(const OptString& placementname, eng::GameObject* gameObject,
                                  AdvertListenerRef listener) {
    Placement* placement = findPlacement(state().m_adManager, placementname);
    return placement && placement->show(eng::ObjectRef(gameObject), std::move(listener));
}

bool VESSAManager::showOrLoadAdvertment(const OptString& placement, eng::GameObject* gameObject) {
    return showOrLoadAdvertment(placement, gameObject, advertisement::findAdvertListener(gameObject));
}

bool VESSAManager::showOrLoadAdvertment(const OptString& placement, eng::GameObject* gameObject,
                                        AdvertListenerRef listener) {
    // Built before any lookup, so the event records which path was taken, not whether the ad layer
    // accepted the request. `listener` is moved in just one of the two branches, so it is handed
    // on once.
    const std::string event = std::string(VESSAReport::EVENTNAME_ADSHOW) + "_" + placement.value_or("");
    if (isLoadAdvertment(placement)) {
        VESSAReport::reportEvent(event + "_show");
        return showAdvertment(placement, gameObject, std::move(listener));
    }
    VESSAReport::reportEvent(event + "_load");
    (void)loadAdvertment(placement, gameObject, std::move(listener));
    return false;
}

bool VESSAManager::loadAdvertmentIfNot(const OptString& placement, eng::GameObject* gameObject) {
    return loadAdvertmentIfNot(placement, gameObject, advertisement::findAdvertListener(gameObject));
}

bool VESSAManager::loadAdvertmentIfNot(const OptString& placement, eng::GameObject* gameObject,
                                       AdvertListenerRef listener) {
    if (isLoadAdvertment(placement)) return true;
    (void)loadAdvertment(placement, gameObject, std::move(listener));
    return false;
}

// --- Level-end pacing -------------------------------------------------------------------

bool VESSAManager::showOrLoadAdvertmentByParam(const std::string& placement, eng::GameObject* gameObject,
                                               std::int32_t level) {
    // With an interval of 2, a show saves 2. The next level end leaves 1 and stops, the one after
    // reaches 0 and tries to show, so an ad can appear at every second level end. Intervals of 1
    // and 0 both allow an attempt each time.
    const std::int32_t low = getAdvertParamLowestLevel(placement);
    const std::int32_t interval = getAdvertParamLevelInterval(placement);
    if (level < 0) level = state().m_levelNum;
    debug("showOrLoadAdvertmentByParam advert param lowerlevel " + std::to_string(low) + " levelinterval " +
          std::to_string(interval) + " level " + std::to_string(level) + " placement " + placement);
    // The lowest level itself passes: with 3, level 3 goes on and level 2 stops. Returning before
    // the countdown is read means that levels below the limit do not use it up.
    if (level < low) return false;

    const std::string countdownKey = paramName(placement, ADVERTPARAM_LI_SUFFIX);
    const std::int32_t saved = VESSAUtil::getPreferenceInt(countdownKey);
    // Keeps counting down while attempts fail; stops at the bottom of the range.
    const std::int32_t remaining = saved == INT32_MIN ? saved : saved - 1;
    debug("showOrLoadAdvertmentByParam interval is " + std::to_string(remaining));
    if (remaining > 0) {
        VESSAUtil::setPreferenceInt(countdownKey, remaining);
        return false;
    }
    if (!ifAdvertShowCooled(placement)) {
        // Saving 1 makes the next level end count down to 0 and check the cooling again, instead
        // of waiting for a whole new interval.
        VESSAUtil::setPreferenceInt(countdownKey, 1);
        return false;
    }
    if (showOrLoadAdvertment(placement, gameObject)) {
        // Relies on the ifAdvertShowCooled call above, which created the table entry that is
        // stamped here. The interval restarts only after a successful show.
        setAdvertShowCoolingTime(placement);
        VESSAUtil::setPreferenceInt(countdownKey, interval);
        return true;
    }
    // `remaining` is 0 or less here, so the next level end tries again at once, by which time the
    // load just requested may have finished.
    VESSAUtil::setPreferenceInt(countdownKey, remaining);
    return false;
}

bool VESSAManager::ifAdvertShowCooled(const std::string& placement) {
    const std::int32_t coolingTime = getAdvertParamLevelCoolingTime(placement);
    // Leaves before an entry is made, so for a placement without a cooling time
    // setAdvertShowCoolingTime finds nothing to stamp.
    if (coolingTime <= 0) {
        debug("ifAdvertShowCooled not set return true " + placement);
        return true;
    }
    State& s = state();
    auto it = s.m_advertCoolingTimeTable.find(placement);
    if (it == s.m_advertCoolingTimeTable.end()) {
        debug("ifAdvertShowCooled first check return true " + placement);
        // This check also registers the placement. The 0 marks it as not yet shown and lets
        // further checks pass until a show replaces it.
        s.m_advertCoolingTimeTable.emplace(placement, 0);
        return true;
    }
    if (it->second == 0) {
        debug("ifAdvertShowCooled never shown return true " + placement);
        return true;
    }
    const std::int64_t now = s.wallNow ? s.wallNow() : coolingTicks();
    if (now < it->second) {
        // A show stamped in the future (the clock was set back): counted as long ago.
        debug("ifAdvertShowCooled last show in the future return true " + placement);
        return true;
    }
    // Division drops the fraction and the comparison is strict. With a cooling time of 30, 30.9
    // seconds count as 30 and still block, while 31 seconds pass.
    const std::int64_t elapsed = (now - it->second) / TICKS_PER_SECOND;
    debug("ifAdvertShowCooled elapse " + std::to_string(elapsed) + " seconds coolingtime " +
          std::to_string(coolingTime));
    return elapsed > coolingTime;
}

void VESSAManager::setAdvertShowCoolingTime(const std::string& placement) {
    State& s = state();
    auto it = s.m_advertCoolingTimeTable.find(placement);
    if (it == s.m_advertCoolingTimeTable.end()) return;
    const std::int64_t now = s.wallNow ? s.wallNow() : coolingTicks();
    debug("setAdvertShowCoolingTime " + std::to_string(now) + " placement " + placement);
    // A replacement clock must not return 0 here, since ifAdvertShowCooled reads 0 as never shown.
    it->second = now;
}

// --- Pacing parameters ------------------------------------------------------------------

void VESSAManager::readAdvertParam() {
    State& s = state();
    if (s.m_advertParam) return;
    // Created before the configuration is checked, because getAdvertIntParam dereferences the
    // table even when there is nothing to put in it. Its presence also marks the read as done, so
    // later calls do not refill it.
    s.m_advertParam.emplace();
    if (!hasGbConfig()) return;
    // emplace keeps the first value if a name occurs twice.
    for (auto& [name, value] : advertParamMembers()) s.m_advertParam->emplace(name, std::move(value));
}

std::int32_t VESSAManager::getAdvertIntParam(const std::string& paramName) {
    readAdvertParam();
    const auto& table = *state().m_advertParam;
    auto it = table.find(paramName);
    // A missing member switches its rule off: a lowest level of 0 admits every level from 0 up, an
    // interval of 0 never holds an ad back, and a cooling time of 0 means none.
    if (it == table.end()) return 0;
    return VESSAUtil::parseDecimalInt(it->second).value_or(0);
}

std::int32_t VESSAManager::getAdvertParamLowestLevel(const std::string& placement) {
    return getAdvertIntParam(paramName(placement, ADVERTPARAM_LL_SUFFIX));
}

std::int32_t VESSAManager::getAdvertParamLevelInterval(const std::string& placement) {
    return getAdvertIntParam(paramName(placement, ADVERTPARAM_LI_SUFFIX));
}

std::int32_t VESSAManager::getAdvertParamLevelCoolingTime(const std::string& placement) {
    return getAdvertIntParam(paramName(placement, ADVERTPARAM_LCT_SUFFIX));
}

std::int32_t VESSAManager::parseAdvertParam(const OptString& param, std::string& placement) {
    const std::string text = param.value_or("");
    const auto bar = text.find('|');
    placement = text.substr(0, bar);
    if (bar == std::string::npos) return 0;
    const auto next = text.find('|', bar + 1);
    // Only the second field is parsed and later ones are ignored. For "levelend_it|15|x" the bars
    // are at 11 and 14, so two characters, "15", are taken. Without a second bar the field runs to
    // the end of the text.
    const std::string field = text.substr(bar + 1, next == std::string::npos ? std::string::npos : next - bar - 1);
    return VESSAUtil::parseDecimalInt(field).value_or(0);
}

OptString VESSAManager::getPlacementByCallbackParam(const OptString& param) {
    // None stays none here, whereas parseAdvertParam turns it into an empty placement name.
    if (!param) return std::nullopt;
    return param->substr(0, param->find('|'));
}

}  // namespace Vessa
