#pragma once
// Entry point of the publisher service layer: the service configuration record (names,
// channel, flags, the configuration in force) and the host calls for sharing, mail,
// quitting and the run count. All state is process-wide and sits in one `State`.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "service/VESSAUtil.h"

namespace Vessa::advertisement {
class AdvertManager;
}

namespace Vessa {

class VESSAManager {
public:
    static constexpr const char* TAG = "VESSAManager adver";
    static constexpr const char* javaClassName = "com.corvid.larkin.CVDInterfManager";

    // --- Service configuration --------------------------------------------------------

    /// Makes `cfgString` (a JSON object) the configuration in force. None or empty changes
    /// nothing. A text that is not a JSON object is reported with an error line and leaves
    /// the record as it was; only then the result is false.
    static bool readGbConfig(const OptString& cfgString);
    /// Member `tag` of the configuration in force as text (a string's own text, other
    /// values as JSON); none without a configuration, for a missing member or a null.
    [[nodiscard]] static OptString getGBConfigString(const std::string& tag);
    /// Every member of the configuration in force, in document order, value as text
    /// (as `getGBConfigString` gives it); empty without a configuration.
    [[nodiscard]] static std::vector<std::pair<std::string, std::string>> gbConfigMembers();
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

    /// Back to the state at process start (tests).
    static void reset();

private:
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
    };
    static State& state();
};

}  // namespace Vessa
