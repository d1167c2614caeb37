#include "service/VESSAUtil.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/Widgets.h"
#include "service/UrlEncoding.h"
#include "service/VESSALocalization.h"
#include "service/VESSAManager.h"

namespace Vessa {

namespace {

/// A relative name that stays inside its folder: not absolute, no ".." part, no NUL.
bool isContainedName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

void stripByteOrderMark(std::string& text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
}

}  // namespace

void VESSAUtil::VESSALog(int type, const OptString& tag, const OptString& msg) {
    std::string line = "VESSAMSG " + tag.value_or("") + " " + msg.value_or("");
    switch (type) {
        case LOG_TYPE_ERROR:
            eng::Log::error(line);
            break;
        case LOG_TYPE_WARNING:
            eng::Log::warning(line);
            break;
        default:
            eng::Log::info(line);
            break;
    }
}

// --- Shipped text files ---------------------------------------------------------------

std::string VESSAUtil::getStringFromStreamingAssets(const std::string& filename) {
    if (!isContainedName(filename)) {
        VESSALog(LOG_TYPE_ERROR, TAG, "Refused streaming-assets file name outside the folder: " + filename);
        return {};
    }
    return eng::Paths::readFile(eng::Paths::streamingAssetsPath() + "/" + filename).value_or("");
}

OptString VESSAUtil::getStringFromAssets(const std::string& filename) {
    if (isContainedName(filename)) {
        // A resource name has no extension; text resources ship as .txt (or .json).
        for (const char* ext : {".txt", ".json"}) {
            auto text = eng::Paths::readFile(eng::Paths::resourcesPath() + "/" + filename + ext);
            if (!text) continue;
            stripByteOrderMark(*text);
            if (!text->empty()) return text;
        }
    }
    VESSALog(LOG_TYPE_ERROR, TAG, "Read Local Config file failed, confirm Resources/" + filename + ".* is exist.");
    return std::nullopt;
}

// --- Preferences ----------------------------------------------------------------------

std::string VESSAUtil::getPreferenceString(const std::string& tag) {
    return eng::Preferences::shared().getString(tag, "");
}

void VESSAUtil::setPreferenceString(const std::string& tag, const std::string& value) {
    eng::Preferences::shared().setString(tag, value);
}

std::int32_t VESSAUtil::getPreferenceInt(const std::string& tag) {
    return eng::Preferences::shared().getInt(tag, -1);
}

void VESSAUtil::setPreferenceInt(const std::string& tag, std::int32_t value) {
    eng::Preferences::shared().setInt(tag, value);
}

void VESSAUtil::delPreference(const std::string& tag) {
    eng::Preferences::shared().deleteKey(tag);
}

std::int32_t VESSAUtil::AppRunCount() {
    std::int32_t count = getPreferenceInt(PREFERENCE_TAG_APPRUNCOUNT);
    return count < 0 ? 0 : count;
}

void VESSAUtil::AppRunCount(std::int32_t value) {
    setPreferenceInt(PREFERENCE_TAG_APPRUNCOUNT, value);
}

std::string VESSAUtil::DeviceID() {
    return eng::Device::deviceId();
}

bool VESSAUtil::isNullorEmptyString(const OptString& s) {
    return !s || s->empty();
}

// --- Requests to the publisher's servers ----------------------------------------------

WebForm VESSAUtil::getWebRequestParam(const OptString& channel) {
    std::string did = DeviceID();
    std::string packageName =
        VESSAManager::getGBConfigString("base_application_id").value_or(eng::Device::packageName());
    std::string channelText = channel.value_or("");
    WebForm form = {{"did", did}, {"package_name", packageName}, {"channel", channelText}, {"os", "Android"}};
    VESSALog(LOG_TYPE_DEBUG, TAG,
             "getWebRequestParam did " + did + " package_name " + packageName + " channel " + channelText);
    return form;
}

std::string VESSAUtil::encodeForm(const WebForm& form) {
    std::string body;
    for (const auto& [key, value] : form) {
        if (!body.empty()) body += '&';
        body += formEncode(key) + "=" + formEncode(value);
    }
    return body;
}

// --- Localized labels -----------------------------------------------------------------

void VESSAUtil::setString(const StringList* stringList) {
    if (!stringList) return;
    for (const auto& [label, id] : *stringList)
        if (label) label->text = VESSALocalization::getString(id);
}

}  // namespace Vessa
