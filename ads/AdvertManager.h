#pragma once
// The one ad manager of the process: it reads the ad configuration (stored "adconfig",
// else the shipped "adcfg.json"), starts the listed networks, builds the placements with
// their controllers and finds them by name. A second configuration in a run (the remote
// one) moves the first placement table to a backup slot; a third is refused.
//
// Process-wide state lives behind `getInstance` / `Instance`; `reset` drops it (tests).
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "ads/AdvertPlacement.h"
#include "engine/core/ObjectRef.h"
#include "engine/core/Task.h"
#include "service/AdvertListener.h"
#include "service/VESSAUtil.h"

namespace Vessa::advertisement {

class AdvertManager {
public:
    static constexpr const char* TAG = "AdvertManager";
    static constexpr const char* LOCALPATHNAME = "Vessa/";
    static constexpr const char* CONFIG_FILE = "adcfg.json";
    static constexpr const char* PERMISSION_READ_PHONE_STATE = "android.permission.READ_PHONE_STATE";
    static constexpr const char* PERMISSION_WRITE_EXTERNAL_STORAGE = "android.permission.WRITE_EXTERNAL_STORAGE";
    static constexpr const char* ADPOSITION_DEFSPLASH = "splash_position";
    static constexpr const char* ADPOSITION_DEFSETUPBANNER = "setupbanner_position";
    static constexpr const char* ADPOSITION_DEFSETUPRETINTERSTITIAL = "setupinterstitial_position";

    static constexpr int ADTYPE_SPLASH = 1;
    static constexpr int ADTYPE_BANNER = 2;
    static constexpr int ADTYPE_INTERSTITIAL = 3;
    static constexpr int ADTYPE_REWARDVIDEO = 5;
    static constexpr int ADTYPE_FULLVIDEO = 6;

    static constexpr const char* ADSOURCE_TOPON = "TopOn";
    static constexpr const char* ADSOURCE_ADMOB = "Admob";
    static constexpr const char* ADSOURCE_UNITY = "Unity";
    static constexpr const char* ADSOURCE_VIVO = "vivo";
    static constexpr const char* ADSOURCE_GDT = "GDT";
    static constexpr const char* ADSOURCE_TT = "TT";

    static constexpr const char* CFG_TAG_VENDORLIST = "vendorList";
    static constexpr const char* CFG_TAG_NAME = "name";
    static constexpr const char* CFG_TAG_APPID = "appid";
    static constexpr const char* ADAPPID = "appid";
    static constexpr const char* CFG_TAG_NOTINIT = "notinit";
    static constexpr const char* CFG_TAG_PLACEMENTLIST = "placeList";
    static constexpr const char* CFG_TAG_TYPE = "type";
    static constexpr const char* CFG_TAG_PLACEMENTPLAYMODEL = "playModel";
    static constexpr const char* CFG_TAG_PLACEMENTLAUNCHTIME = "launchTime";
    static constexpr const char* CFG_TAG_PLACEMENTIFSHOW = "show";
    static constexpr const char* CFG_TAG_ADLIST = "adList";
    static constexpr const char* CFG_TAG_ADSOURCE = "source";

    /// Creates the instance on the first call (the debug flag counts only then), replaces
    /// name and description when given, then chooses and reads the configuration (at
    /// every call).
    static AdvertManager* getInstance(const OptString& appName, const OptString& appDesc, bool ifDebug);
    /// The instance; nullptr (with an error line) before `getInstance`.
    [[nodiscard]] static AdvertManager* Instance();
    /// The instance, or nullptr before `getInstance`, without a line (the report, the inspector).
    [[nodiscard]] static AdvertManager* existing();
    /// Drops the instance and everything it owns (tests).
    static void reset();

    virtual ~AdvertManager();
    AdvertManager(const AdvertManager&) = delete;
    AdvertManager& operator=(const AdvertManager&) = delete;

    /// Reads a configuration document (JSON text). False, with an error line, when refused:
    /// none, not a JSON object, no "vendorList", no "placeList", or a third table in a run.
    virtual bool libInitByJConfig(const OptString& config);
    /// The reading step of the remote update for a received body: ignored when equal to
    /// the stored "adconfig", otherwise read and stored verbatim only when accepted.
    /// True when the body was accepted and stored.
    bool applyRemoteConfigBody(const OptString& body);

    void initVendorByAppID(const OptString& source, const OptString& appId, bool notinit);
    void initVendor(const OptString& source, const std::map<std::string, std::map<std::string, std::string>>& param);
    virtual AdvertPlacement* createPlacement(int type, const OptString& position, int showType, int validLaunchTimes,
                                             bool ifShow);
    [[nodiscard]] virtual AdvertPlacement* getPlacement(const OptString& position);
    [[nodiscard]] virtual OptString getAppId(const OptString& source) const;
    [[nodiscard]] virtual OptString AppName() const { return m_appName; }
    [[nodiscard]] virtual OptString AppDesc() const { return m_appDesc; }

    [[nodiscard]] static int getPlaceTypeByConfig(const OptString& type);
    [[nodiscard]] static int getPlayModelByConfig(const OptString& model);
    [[nodiscard]] static std::string getAdTtypeString(int adtype);

    /// Smallest launch gate of the current placements; -1 when there are none.
    [[nodiscard]] int MinValidLaunchtime() const;
    static void addNeededPermission(std::vector<std::string>& permissionList, const std::string& permission);
    virtual void getNeededPermissionByAdSource(const OptString& source, std::vector<std::string>& permissionList);

    eng::Task<bool> LoadAndShowSplash(eng::ObjectRef host, AdvertListenerRef listener);
    eng::Task<bool> LoadSetupBanner(eng::ObjectRef host, AdvertListenerRef listener);
    eng::Task<bool> LoadSetupInterstitial(eng::ObjectRef host, AdvertListenerRef listener);
    virtual bool closeSplash();
    virtual bool CloseSetupBanner();

    // Read-only views.
    [[nodiscard]] bool ifDebug() const { return m_ifDebug; }
    [[nodiscard]] const std::string& localPath() const { return m_localPath; }
    [[nodiscard]] std::size_t placementCount() const { return m_placementList.size(); }
    [[nodiscard]] bool hasBackup() const { return m_bkplacementList != nullptr; }
    [[nodiscard]] const std::map<std::string, OptString>& vendors() const { return m_vendorList; }
    /// The current placements, by name.
    [[nodiscard]] std::vector<AdvertPlacement*> placements() const;

protected:
    AdvertManager(OptString appName, OptString appDesc, bool ifDebug);

private:
    using PlacementTable = std::map<std::string, std::unique_ptr<AdvertPlacement>>;
    struct Document;
    bool readDocument(Document& doc);
    void readConfigAtStart();
    eng::Task<bool> loadConventional(const char* position, const char* missing, eng::ObjectRef host,
                                     AdvertListenerRef listener);

    std::string m_localPath;
    OptString m_appName;
    OptString m_appDesc;
    bool m_ifDebug = false;
    std::map<std::string, OptString> m_vendorList;
    PlacementTable m_placementList;
    std::unique_ptr<PlacementTable> m_bkplacementList;
};

/// A TopOn "id|key" as it may be shown (log lines, reports): the key masked but for its last
/// 4 characters, or a third of a key shorter than 12; a text without "|" unchanged.
[[nodiscard]] std::string maskTopOnAppId(const std::string& appId);

}  // namespace Vessa::advertisement
