#pragma once
// Publisher settings shipped in StreamingAssets/settings.json: the server root, the
// privacy host, the store page, the feedback address and whether the game runs the remote
// update. Read once, at start (or on first use); a missing or unreadable file, or a member
// that is not usable, falls back to the built-in value with one error line then; a member
// the game does not know is named once the same way. The lines are `ConfigComplaints`.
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

    /// Reads the file now, so that its faults are reported at start; later calls and
    /// accesses use what was read.
    static void read();

    /// Root of the publisher's application server, an https address ending in "/".
    [[nodiscard]] static const std::string& serverRoot();
    /// Replaces the server root for this run. False, nothing changed, unless `root` is an
    /// https address.
    [[nodiscard]] static bool overrideServerRoot(const std::string& root);
    /// "remote_update": run the remote update in the background after the service start.
    [[nodiscard]] static bool remoteUpdate();
    /// "ask_ad_consent": ask the player once whether ads may be personalised (default true).
    [[nodiscard]] static bool askAdConsent();
    /// "ca_file": the PEM certificate file the remote update trusts beside the system's
    /// (a staging server's private CA), as a path; empty when none is set or it cannot be read.
    [[nodiscard]] static const std::string& caFile();
    /// Root of the host of the privacy page, an https address ending in "/"; empty when
    /// the settings leave it empty (the about panel then shows no privacy button).
    [[nodiscard]] static const std::string& privacyHost();
    [[nodiscard]] static std::string privacyPage() {
        return privacyHost().empty() ? std::string() : privacyHost() + PRIVACY_PATH;
    }
    [[nodiscard]] static std::string forumPage() { return serverRoot() + FORUM_PATH; }
    [[nodiscard]] static std::string gbConfigEndpoint() { return serverRoot() + GBCONFIG_PATH; }
    [[nodiscard]] static std::string adConfigEndpoint() { return serverRoot() + ADCONFIG_PATH; }
    /// The game's store page (an http or https address); empty: the main menu's about panel
    /// offers no sharing.
    [[nodiscard]] static const std::string& storePage();
    /// E-mail address of the publisher's support, for feedback mails; empty: no feedback button.
    [[nodiscard]] static const std::string& feedbackAddress();

    /// Forgets what was read, so the next access reads the file again (tests).
    static void reset();
};

}  // namespace Vessa
