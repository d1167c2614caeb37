#pragma once
// Entry point of the publisher service layer: the start (run count, stored or shipped
// configuration, the ad manager), the remote update, the service configuration record
// (names, channel, flags, the configuration in force), the level events with the
// level-end ad pacing, the ad operations the game uses, and the host calls for sharing,
// mail, quitting and the run count. All state is process-wide and sits in one `State`.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>
#include "engine/core/Task.h"
#include "service/AdLayer.h"
#include "service/AdvertListener.h"
#include "service/VESSAUtil.h"

namespace eng {
class GameObject;
}

namespace Vessa {

class VESSAManager {
public:
    static constexpr const char* TAG = "VESSAManager adver";
    static constexpr const char* javaClassName = "com.corvid.larkin.CVDInterfManager";
    static constexpr const char* GBCONFIG_FILE = "gbcfg.json";

    static constexpr const char* AD_LEVELEND_INTERTISITIAL = "levelend_it";
    static constexpr const char* ADVERTPARAM_PREFIX = "advertparam";
    static constexpr const char* ADVERTPARAM_LL_SUFFIX = "lowerlevel";
    static constexpr const char* ADVERTPARAM_LI_SUFFIX = "levelinterval";
    static constexpr const char* ADVERTPARAM_LCT_SUFFIX = "levelcoolingtime";
    /// What a pacing member that is not a decimal 32-bit integer counts as: the values the
    /// game ships with, not 0, which would show the level-end ad at every level end.
    static constexpr std::int32_t ADVERTPARAM_LL_DEFAULT = 3;
    static constexpr std::int32_t ADVERTPARAM_LI_DEFAULT = 2;
    static constexpr std::int32_t ADVERTPARAM_LCT_DEFAULT = 30;

    // --- Start and remote update ------------------------------------------------------

    /// Counts the run, reads the stored configuration ("gbconfig") or the shipped
    /// "gbcfg.json" (the shipped one when the channels differ) and creates the ad manager.
    /// True when this call did it; false (nothing done) once done in this process.
    static bool init();
    /// `init` for a tool run of the executable (`--update-config`): the same start without
    /// counting a run of the game, whose count gates placements ("launchTime").
    static bool initWithoutRunCount();
    [[nodiscard]] static bool ifInit();
    /// Fetches the service configuration from the publisher's server; a new one is read,
    /// stored under "gbconfig" and handed to the host, then the ad manager's own remote
    /// update runs. A body that is not a JSON object ends the update there.
    [[nodiscard]] static eng::Task<> updateRemoteConfig();

    // --- Service configuration --------------------------------------------------------

    /// Makes `cfgString` (a JSON object) the configuration in force. None or empty changes
    /// nothing. A text that is not a JSON object is reported with an error line and leaves
    /// the record as it was; only then the result is false, and `why` (when given) gets
    /// the reason. A pacing member ("advertparam…") that is not a decimal 32-bit integer is
    /// a complaint naming `source` (`ConfigComplaints`) and counts as its default.
    static bool readGbConfig(const OptString& cfgString, std::string* why = nullptr,
                             const std::string& source = GBCONFIG_FILE);
    /// The pacing default of a member name by its suffix (`ADVERTPARAM_…_DEFAULT`); 0 for others.
    [[nodiscard]] static std::int32_t advertParamDefault(const std::string& paramName);
    /// Member `tag` of the configuration in force as text (a string's own text, other
    /// values as JSON); none without a configuration, for a missing member or a null.
    [[nodiscard]] static OptString getGBConfigString(const std::string& tag);
    /// Every member of the configuration in force, in document order, value as text
    /// (as `getGBConfigString` gives it); empty without a configuration.
    [[nodiscard]] static std::vector<std::pair<std::string, std::string>> gbConfigMembers();
    /// The pacing members of the configuration in force as the pacing reads them: decimal
    /// texts, each bad value replaced by its default.
    [[nodiscard]] static std::vector<std::pair<std::string, std::string>> advertParamMembers();
    /// True once a configuration is in force.
    [[nodiscard]] static bool hasGbConfig();

    [[nodiscard]] static bool ifDebug();
    [[nodiscard]] static bool ifLocal();
    [[nodiscard]] static const OptString& channel();
    [[nodiscard]] static const OptString& appname();
    [[nodiscard]] static const OptString& appdesc();
    [[nodiscard]] static bool isUnityMode();
    static void isUnityMode(bool value);

    // --- Host calls -------------------------------------------------------------------

    static void shareString(const OptString& shareSubject, const OptString& shareBody);
    static void mailString(const OptString& address, const OptString& subject, const OptString& body);
    static void CallQuit(const OptString& gameObject);
    static void setAppRunCount(std::int32_t appRunCount);

    // --- Level events ------------------------------------------------------------------
    // `gameObject` is the caller's scene object (may be none); its AdvertListener component,
    // if any, receives the events of the ads loaded or shown for it.

    static void levelStart(eng::GameObject* gameObject, const std::string& level, std::int32_t levelNum,
                           const OptString& user_level);
    /// `level` none or `levelNum` negative: the level last started. `duration` none: the
    /// milliseconds since that level's start.
    static void levelSuccess(eng::GameObject* gameObject, const OptString& level, std::int32_t levelNum,
                             const OptString& duration, const OptString& user_level, bool ifShowAd);
    static void levelFailure(eng::GameObject* gameObject, const OptString& level, std::int32_t levelNum,
                             const OptString& duration, const OptString& user_level, bool ifShowAd);
    /// Whole milliseconds since the level's last start, as decimal text; "0" if never started.
    [[nodiscard]] static std::string getLevelDuration(const std::string& level);

    // --- Ad operations ---------------------------------------------------------------
    // Each refuses with a line and false when the placement is unknown or before `init`.
    // Without a listener argument the listener is the AdvertListener component of
    // `gameObject` (none when there is none).

    static bool isLoadAdvertment(const OptString& placementname);
    /// A load of one of the placement's units is on its way. Asked every frame, so it asks
    /// no unit for its cache and writes no line; false when the placement is unknown.
    [[nodiscard]] static bool isLoadingAdvertment(const OptString& placementname);
    static bool loadAdvertment(const OptString& placementname, eng::GameObject* gameObject);
    static bool loadAdvertment(const OptString& placementname, eng::GameObject* gameObject,
                               advertisement::AdvertListenerRef listener);
    static bool showAdvertment(const OptString& placementname, eng::GameObject* gameObject);
    static bool showAdvertment(const OptString& placementname, eng::GameObject* gameObject,
                               advertisement::AdvertListenerRef listener);
    /// Shows the placement when loaded ("ADSHOW_" + P + "_show"); otherwise starts loading
    /// it ("ADSHOW_" + P + "_load") and returns false.
    static bool showOrLoadAdvertment(const OptString& placement, eng::GameObject* gameObject);
    static bool showOrLoadAdvertment(const OptString& placement, eng::GameObject* gameObject,
                                     advertisement::AdvertListenerRef listener);
    /// True when loaded; otherwise starts loading it and returns false.
    static bool loadAdvertmentIfNot(const OptString& placement, eng::GameObject* gameObject);
    static bool loadAdvertmentIfNot(const OptString& placement, eng::GameObject* gameObject,
                                    advertisement::AdvertListenerRef listener);
    /// The level-end pacing: lowest level, a saved countdown of level ends and the cooling
    /// time. `level` negative: the level last started. True when an ad was shown.
    static bool showOrLoadAdvertmentByParam(const std::string& placement, eng::GameObject* gameObject,
                                            std::int32_t level);
    /// Whole seconds since the placement's last show exceed its cooling time (or none is set).
    [[nodiscard]] static bool ifAdvertShowCooled(const std::string& placement);
    /// Starts the placement's cooling time now; only for placements checked in this process.
    static void setAdvertShowCoolingTime(const std::string& placement);
    /// A pacing member as a decimal 32-bit integer; 0 when missing, its default when not such
    /// a number.
    [[nodiscard]] static std::int32_t getAdvertIntParam(const std::string& paramName);
    [[nodiscard]] static std::int32_t getAdvertParamLowestLevel(const std::string& placement);
    [[nodiscard]] static std::int32_t getAdvertParamLevelInterval(const std::string& placement);
    [[nodiscard]] static std::int32_t getAdvertParamLevelCoolingTime(const std::string& placement);
    /// Fills the pacing table from the configuration in force, once per process.
    static void readAdvertParam();
    /// "placement|number": the placement into `placement`, the number as result (0 when
    /// missing or not a decimal integer).
    static std::int32_t parseAdvertParam(const OptString& param, std::string& placement);
    /// The text before the first "|" (the whole text without one); none for none.
    [[nodiscard]] static OptString getPlacementByCallbackParam(const OptString& param);

    // --- Clocks (tests replace them) -----------------------------------------------------

    /// Time in 100-nanosecond units; only differences within the run are used (the system's
    /// clock is a monotonic one).
    using WallClock = std::function<std::int64_t()>;
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
    /// The clock of the cooling table; empty restores the system's monotonic clock.
    static void setWallClock(WallClock clock);
    /// The clock of the level start times; empty restores the system's steady clock.
    static void setLevelClock(SteadyClock clock);

    /// Back to the state at process start (tests). The ad manager itself is not dropped.
    static void reset();

private:
    static bool start(bool countRun);
    /// The parsed configuration; defined where the JSON reader is included.
    struct GbConfigJson;

    struct State {
        OptString m_appname;
        OptString m_appdesc;
        OptString m_channel;
        bool m_ifDebug = false;
        bool m_ifLocal = false;
        bool m_isUnityMode = false;
        /// The configuration in force; null until one was read.
        std::shared_ptr<const GbConfigJson> m_gbcfgJson;

        /// The ad layer that `init` started (it holds the ad manager); nullptr before.
        AdLayer* m_adManager = nullptr;
        bool m_ifInit = false;

        /// Configuration members beginning with "advertparam", as text; filled once.
        std::optional<std::map<std::string, std::string>> m_advertParam;
        /// Placement -> time of its last show (WallClock units); 0: checked, not shown yet.
        std::map<std::string, std::int64_t> m_advertCoolingTimeTable;
        /// Level -> its last start in this process.
        std::map<std::string, std::chrono::steady_clock::time_point> m_levelTimeDic;
        std::int32_t m_levelNum = 0;

        WallClock wallNow;
        SteadyClock levelNow;
    };
    static State& state();
};

}  // namespace Vessa
