#pragma once
// Toolbox of the publisher service layer and the ad mediation: the one log function,
// typed preference access, the run counter, the device id and shipped-text reading.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include "engine/core/Task.h"

namespace eng {
class TextWidget;
}

namespace Vessa {

/// Text that may be absent ("none"), kept distinct from the empty text.
using OptString = std::optional<std::string>;
/// An ordered list of form fields sent to the publisher's servers.
using WebForm = std::vector<std::pair<std::string, std::string>>;

class VESSAUtil {
public:
    static constexpr const char* TAG = "VESSAUtil";
    static constexpr int LOG_TYPE_DEBUG = 1;
    static constexpr int LOG_TYPE_WARNING = 2;
    static constexpr int LOG_TYPE_ERROR = 3;
    static constexpr int LOG_TYPE_INFO = 5;
    static constexpr const char* PREFERENCE_TAG_ADCONFIG = "adconfig";
    static constexpr const char* PREFERENCE_TAG_GBCONFIG = "gbconfig";
    static constexpr const char* PREFERENCE_TAG_LASTSHOWINDEX = "last_show_index_";
    static constexpr const char* PREFERENCE_TAG_APPRUNCOUNT = "appruncount";

    /// Writes "VESSAMSG " + tag + " " + msg: type 3 error, 2 warning, anything else info.
    /// An ad network's key in the message (a configuration text) is masked (maskedAppKeys).
    static void VESSALog(int type, const OptString& tag, const OptString& msg);
    /// `text` with the key of every "appid" member ("id|key") masked wherever that key
    /// appears, parsed or not (a text cut short still carries it); a key shown masked
    /// already is left. For every configuration text that is logged or printed.
    [[nodiscard]] static std::string maskedAppKeys(std::string text);
    /// All but the last characters of `secret` as '*': at most 4 shown and never more than
    /// a third, so a short key is not all but given away.
    [[nodiscard]] static std::string maskedSecret(const std::string& secret);

    /// The file's text from the streaming-assets folder; empty when missing or unreadable.
    static std::string getStringFromStreamingAssets(const std::string& filename);
    /// A packaged text resource by name without extension ("localizations/string");
    /// none (with an error line) when missing or empty.
    static OptString getStringFromAssets(const std::string& filename);

    static std::string getPreferenceString(const std::string& tag);  ///< empty when absent
    static void setPreferenceString(const std::string& tag, const std::string& value);
    static std::int32_t getPreferenceInt(const std::string& tag);  ///< -1 when absent
    static void setPreferenceInt(const std::string& tag, std::int32_t value);
    static void delPreference(const std::string& tag);

    /// Run count; never negative (absent and negative values read 0).
    static std::int32_t AppRunCount();
    static void AppRunCount(std::int32_t value);
    /// Adds one to the run count in one statement of the store, so two starts never count once.
    static void countAppRun();
    static std::string DeviceID();
    static bool isNullorEmptyString(const OptString& s);
    /// A decimal 32-bit integer: optional sign, digits, blanks around; none otherwise.
    [[nodiscard]] static std::optional<std::int32_t> parseDecimalInt(std::string_view text);

    /// The request form identifying device, package and channel to the servers.
    static WebForm getWebRequestParam(const OptString& channel);
    /// URL-encodes a form as UTF-8 "application/x-www-form-urlencoded".
    static std::string encodeForm(const WebForm& form);
    /// Downloads `url` into `filename` (byte for byte, replacing it). The file must lie in
    /// the data folder: a relative name is taken below it, an absolute one must point into
    /// it, and ".." is refused. Nothing is written when the download fails.
    [[nodiscard]] static eng::Task<> netRequest(std::string url, std::string filename);

    /// Text labels paired with string ids, in the order `setString` applies them.
    using StringList = std::vector<std::pair<eng::TextWidget*, std::string>>;
    /// Sets each label's text to the localized string of its id; none does nothing.
    static void setString(const StringList* stringList);
    static void setString(const StringList& stringList) { setString(&stringList); }
};

}  // namespace Vessa
