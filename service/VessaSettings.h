#pragma once
// Publisher settings shipped in StreamingAssets/settings.json: the server root, the
// privacy host, the store page and the feedback address. Read once, on first use; a
// missing or unreadable file (or a member that is not a usable address) falls back to
// the built-in value with an error line.
#include <string>

namespace Vessa {

class VessaSettings {
public:
    static constexpr const char* TAG = "VessaSettings";
    static constexpr const char* FILE_NAME = "settings.json";
    static constexpr const char* PRIVACY_PATH = "appserver/index.php/Privacy/Timberline";
    static constexpr const char* FORUM_PATH = "bbs/m";
    static constexpr const char* GBCONFIG_PATH = "appserver/index.php/GetGBConfig";
    static constexpr const char* ADCONFIG_PATH = "appserver/index.php/GetADConfig";

    /// Root of the publisher's application server, an https address ending in "/".
    [[nodiscard]] static const std::string& serverRoot();
    /// Root of the host of the privacy page, an https address ending in "/".
    [[nodiscard]] static const std::string& privacyHost();
    [[nodiscard]] static std::string privacyPage() { return privacyHost() + PRIVACY_PATH; }
    [[nodiscard]] static std::string forumPage() { return serverRoot() + FORUM_PATH; }
    [[nodiscard]] static std::string gbConfigEndpoint() { return serverRoot() + GBCONFIG_PATH; }
    [[nodiscard]] static std::string adConfigEndpoint() { return serverRoot() + ADCONFIG_PATH; }
    /// The game's store page (an http or https address).
    [[nodiscard]] static const std::string& storePage();
    /// E-mail address of the publisher's support, for feedback mails.
    [[nodiscard]] static const std::string& feedbackAddress();

    /// Forgets what was read, so the next access reads the file again (tests).
    static void reset();
};

}  // namespace Vessa
