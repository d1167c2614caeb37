/*
 * Supplies the service layer's shared helpers: logging, reading packaged text, preference access,
 * number parsing, request forms, downloads and label texts. Log messages pass through
 * maskedAppKeys before they reach the engine log. File names are checked before the disk is
 * touched, by isContainedName for packaged text and by downloadTarget for downloads. A download
 * settles its target first, then waits for the response, and then swaps the finished file in
 * through writeFileReplacing. What has to outlast the run goes to the shared preferences store.
 */
#include "service/VESSAUtil.h"
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <vector>
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Http.h"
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
    // The empty test comes first because front() needs a character. A NUL would end the name early
    // in C file calls, so the name checked and the name opened would differ.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    // The bound includes size() so that the empty part after a trailing slash is still visited;
    // the step past the last part then ends the loop.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        // Whole parts are compared, so "a/../b" is refused at its second part while "a..b" passes.
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

/// Where a download may go: `name` below the data folder, or an absolute path inside it;
/// none for anything with a ".." part or outside the folder.
std::optional<std::filesystem::path> downloadTarget(const std::string& name) {
    namespace fs = std::filesystem;
    if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
    const fs::path given(name);
    // This has to look at the name as given: weakly_canonical folds ".." away, and "a/../b" would
    // no longer show it.
    for (const auto& part : given)
        if (part == "..") return std::nullopt;
    std::error_code ec;
    // The weak form accepts paths whose last parts do not exist yet, as for a first download. Root
    // and target are resolved the same way, so their parts can be compared.
    const fs::path root = fs::weakly_canonical(fs::absolute(eng::Paths::dataDir(), ec), ec);
    if (ec) return std::nullopt;
    const fs::path target = fs::weakly_canonical(given.is_absolute() ? given : root / given, ec);
    if (ec || target == root) return std::nullopt;
    // Inside when the root is a leading part of the target (symbolic links resolved).
    auto r = root.begin(), t = target.begin();
    // Comparing part by part keeps a sibling out: with root /data/app, the target /data/app2/x
    // shares the leading text, but "app2" differs from "app".
    for (; r != root.end(); ++r, ++t)
        if (t == target.end() || *r != *t) return std::nullopt;
    return target;
}

/// Writes `bytes` to `path` through a temporary file, so a failed write leaves the old file.
bool writeFileReplacing(const std::filesystem::path& path, const std::string& bytes, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // The temporary file sits beside the target, so the rename below stays within one file system.
    const fs::path part = path.string() + ".part";
    {
        // The temporary name is ours: whatever is left there (a link, say) goes first,
        // and the new file is never opened through a link.
        ::unlink(part.c_str());
        int fd = eng::DataFolder::openForWrite(part.string());
        std::size_t done = 0;
        // A single write may take fewer bytes than asked, so the loop goes on from `done`. An
        // interrupted call is repeated; another error or a zero result ends the loop with `done`
        // short of the size.
        while (fd >= 0 && done < bytes.size()) {
            ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        // close runs here only once all bytes are out, and its failure counts as a failed write,
        // since some errors are reported only then. Empty `bytes` pass with done 0 and give an
        // empty file.
        const bool written = fd >= 0 && done == bytes.size() && ::close(fd) == 0;
        if (!written) {
            // Closes the descriptor only when the condition above stopped before its own close; a
            // second close could hit a descriptor another thread has just been given.
            if (fd >= 0 && done != bytes.size()) ::close(fd);
            error = "cannot write " + part.string();
            fs::remove(part, ec);
            return false;
        }
    }
    // The rename replaces an existing file in one step, so a reader finds either the old contents
    // or the complete new ones.
    fs::rename(part, path, ec);
    if (ec) {
        // The message is put together before the removal, which overwrites `ec`.
        error = "cannot replace " + path.string() + ": " + ec.message();
        fs::remove(part, ec);
        return false;
    }
    return true;
}

void stripByteOrderMark(std::string& text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
}

}  // namespace

std::string VESSAUtil::maskedSecret(const std::string& secret) {
    // A 10-character secret shows min(4, 3) = 3 characters after 7 stars; one of 2 characters
    // shows none. From 12 characters on, 4 are shown.
    const std::size_t shown = std::min<std::size_t>(4, secret.size() / 3);
    return std::string(secret.size() - shown, '*') + secret.substr(secret.size() - shown);
}

// Works by text search instead of JSON parsing, in two passes: the first collects the keys, the
// second masks them. The text stays unchanged while the first pass walks it by position.
std::string VESSAUtil::maskedAppKeys(std::string text) {
    static const std::string member = "\"appid\"";
    std::vector<std::string> keys;
    for (std::size_t at = text.find(member); at != std::string::npos; at = text.find(member, at + 1)) {
        std::size_t i = text.find_first_not_of(" \t\r\n", at + member.size());
        // Without a colon the match is not a member name, for example when "appid" stands as a
        // value, and the search moves on.
        if (i == std::string::npos || text[i] != ':') continue;
        i = text.find_first_not_of(" \t\r\n", i + 1);
        if (i == std::string::npos || text[i] != '"') continue;
        // A backslash skips the character after it, so an escaped quote does not end the value.
        // That skip can carry `end` beyond the text, hence the min below; a value cut off before
        // its closing quote runs to the end of the text.
        std::size_t end = i + 1;
        while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
        const std::string value = text.substr(i + 1, std::min(end, text.size()) - i - 1);
        // For "app-1|key-abcdef-9876" the key is the 15 characters after the bar, logged as 11
        // stars and "9876". A value without a bar, or with nothing after it, adds no key.
        const auto bar = value.find('|');
        if (bar != std::string::npos && bar + 1 < value.size() && value[bar + 1] != '*')
            keys.push_back(value.substr(bar + 1));
    }
    for (const auto& key : keys) {
        const std::string masked = maskedSecret(key);
        // A mask is as long as its key, so the rest of the text does not shift, and the search
        // resumes behind the mask. Keys are not empty here, which keeps the loop advancing.
        for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + masked.size()))
            text.replace(at, key.size(), masked);
    }
    return text;
}

void VESSAUtil::VESSALog(int type, const OptString& tag, const OptString& msg) {
    // Masking covers the message only; the tag is written as given, so no key may be put there.
    std::string line = "VESSAMSG " + tag.value_or("") + " " + maskedAppKeys(msg.value_or(""));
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
    // A missing file leaves no log line here, so a caller that needs the file has to report the
    // empty result itself.
    return eng::Paths::readFile(eng::Paths::streamingAssetsPath() + "/" + filename).value_or("");
}

OptString VESSAUtil::getStringFromAssets(const std::string& filename) {
    if (isContainedName(filename)) {
        // A resource name has no extension; text resources ship as .txt (or .json).
        for (const char* ext : {".txt", ".json"}) {
            auto text = eng::Paths::readFile(eng::Paths::resourcesPath() + "/" + filename + ext);
            if (!text) continue;
            // The mark goes before the empty test, so a file holding nothing else counts as empty
            // and the next extension is tried.
            stripByteOrderMark(*text);
            if (!text->empty()) return text;
        }
    }
    // Refused names end here too, with the same message as missing or empty files.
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
    // Covers the -1 that getPreferenceInt gives for an absent count.
    return count < 0 ? 0 : count;
}

void VESSAUtil::AppRunCount(std::int32_t value) {
    setPreferenceInt(PREFERENCE_TAG_APPRUNCOUNT, value);
}

void VESSAUtil::countAppRun() {
    eng::Preferences::shared().raiseInt(PREFERENCE_TAG_APPRUNCOUNT, 1);
}

std::string VESSAUtil::DeviceID() {
    return eng::Device::deviceId();
}

// Trims blanks, takes one sign, then accepts digits alone: " -42 " gives -42, while "-", "+ 5" and
// "4x" give none.
std::optional<std::int32_t> VESSAUtil::parseDecimalInt(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checking after each digit keeps the 64-bit sum small however long the text is. The limit
        // is one above INT32_MAX so that "-2147483648" gets through; the range test after the sign
        // refuses the positive 2147483648.
        if (value > static_cast<std::int64_t>(INT32_MAX) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool VESSAUtil::isNullorEmptyString(const OptString& s) {
    return !s || s->empty();
}

// --- Requests to the publisher's servers ----------------------------------------------

WebForm VESSAUtil::getWebRequestParam(const OptString& channel) {
    std::string did = DeviceID();
    // A configured id wins over the device's package name whenever it is present.
    std::string packageName =
        VESSAManager::getGBConfigString("base_application_id").value_or(eng::Device::packageName());
    // An absent channel is sent as an empty field, not left out.
    std::string channelText = channel.value_or("");
    WebForm form = {{"did", did}, {"package_name", packageName}, {"channel", channelText}, {"os", "Android"}};
    VESSALog(LOG_TYPE_DEBUG, TAG,
             "getWebRequestParam did " + did + " package_name " + packageName + " channel " + channelText);
    return form;
}

std::string VESSAUtil::encodeForm(const WebForm& form) {
    std::string body;
    for (const auto& [key, value] : form) {
        // Each field adds at least "=", so the body is empty only before the first one: a=1 and an
        // empty b give "a=1&b=".
        if (!body.empty()) body += '&';
        body += formEncode(key) + "=" + formEncode(value);
    }
    return body;
}

// The parameters are taken by value because the coroutine still uses them after the wait, when the
// caller's strings may be gone. Failures are logged and not returned.
eng::Task<> VESSAUtil::netRequest(std::string url, std::string filename) {
    // Resolved before the request, so a refused name causes no network traffic.
    const auto target = downloadTarget(filename);
    if (!target) {
        VESSALog(LOG_TYPE_ERROR, TAG, "Download refused, file outside the data folder " + filename);
        co_return;
    }
    VESSALog(LOG_TYPE_DEBUG, TAG, "Download url " + url);
    const eng::HttpResponse response = co_await eng::Http::get(url);
    VESSALog(LOG_TYPE_DEBUG, TAG, "Download url " + url + " return ");
    // A successful response without a body still replaces the file, with an empty one.
    if (!response.ok()) {
        VESSALog(LOG_TYPE_ERROR, TAG, "PollenNetLoader netRequest error " + response.error);
    } else if (std::string error; !writeFileReplacing(*target, response.body.value_or(""), error)) {
        VESSALog(LOG_TYPE_ERROR, TAG, "Download file save failed " + error);
    } else {
        VESSALog(LOG_TYPE_DEBUG, TAG, "Download file save file " + filename);
    }
    VESSALog(LOG_TYPE_DEBUG, TAG, "Download file return call");
}

// --- Localized labels -----------------------------------------------------------------

void VESSAUtil::setString(const StringList* stringList) {
    // Null labels inside the list are skipped as well, so a screen may leave some unset.
    if (!stringList) return;
    for (const auto& [label, id] : *stringList)
        if (label) label->text = VESSALocalization::getString(id);
}

}  // namespace Vessa
