/*
 * Reads the publisher settings over built-in defaults and serves them from one process-wide cache.
 * The first access runs load through values(), and later ones reuse its result. Members are
 * checked one by one, so an unusable one is reported and keeps its default while the others still
 * apply. overrideServerRoot changes the cached copy alone, not the file. The references handed out
 * point into the cache and end with reset.
 */
#include "service/VessaSettings.h"
#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include "engine/platform/Platform.h"
#include "service/ConfigComplaints.h"
#include "service/VESSAUtil.h"

namespace Vessa {

namespace {

// The initial values double as the fallbacks: a member that is missing or refused leaves its field
// untouched.
struct Values {
    std::string serverRoot = "https://vessa.example.com/";
    // The about panel's addresses are the publisher's to give: none is made up here.
    std::string privacyHost;
    std::string storePage;
    std::string feedbackAddress;
    bool remoteUpdate = false;
    bool askAdConsent = true;
    std::string caFile;  ///< empty: the system's certificates only
};

// An empty slot means the settings have not been read yet, which differs from having been read
// with all defaults.
std::optional<Values>& slot() {
    static std::optional<Values> v;
    return v;
}

// Refuses blanks, control characters and the empty text. The cast matters where char is signed:
// UTF-8 bytes from 0x80 up would otherwise be negative and fail the test.
bool hasPrintableText(const std::string& s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    return !s.empty();
}

bool isHttps(const std::string& s) {
    // The prefix is 8 characters long, so the bare scheme with nothing behind it is refused.
    return s.starts_with("https://") && s.size() > 8 && hasPrintableText(s);
}
bool isWebAddress(const std::string& s) {
    return isHttps(s) || (s.starts_with("http://") && hasPrintableText(s));
}
// Needs text on both sides of the first "@". The excluded characters keep out addresses that carry
// more than a mailbox, such as "a@b?subject=x".
bool isMailAddress(const std::string& s) {
    auto at = s.find('@');
    return hasPrintableText(s) && at != std::string::npos && at > 0 && at + 1 < s.size() &&
           s.find_first_of("?&/:") == std::string::npos;
}

// Lets a root and a path be joined by plain concatenation. An empty text would turn into "/", so a
// setting that may be empty has to be tested before the call.
std::string withTrailingSlash(std::string s) {
    if (!s.ends_with('/')) s += '/';
    return s;
}

void complain(const std::string& member, const std::string& value, const std::string& why) {
    ConfigComplaints::complain(VessaSettings::TAG, {VessaSettings::FILE_NAME, member, value, why});
}

void complainOfFile(const std::string& why) {
    ConfigComplaints::complain(VessaSettings::TAG, {VessaSettings::FILE_NAME, {}, {}, why});
}

std::string jsonText(const nlohmann::ordered_json& v) {
    // With the replace handler, invalid UTF-8 is substituted; the default handler would throw
    // while a complaint is being written.
    return v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

/// Takes the member `key` into `out` when it is a text that `valid` accepts.
void take(const nlohmann::ordered_json& doc, const char* key, const std::function<bool(const std::string&)>& valid,
          std::string& out) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    // The type is tested first because get<std::string> throws on a value of another type.
    if (it->is_string() && valid(it->get<std::string>())) {
        out = it->get<std::string>();
        return;
    }
    complain(key, jsonText(*it), "is not usable, kept " + (out.empty() ? std::string("none") : out));
}

void takeFlag(const nlohmann::ordered_json& doc, const char* key, bool& out) {
    auto it = doc.find(key);
    if (it == doc.end()) return;
    // Only JSON true and false count; 1 or "true" in quotes is reported and the default stays.
    if (it->is_boolean()) {
        out = it->get<bool>();
        return;
    }
    complain(key, jsonText(*it), std::string("is not true or false, kept ") + (out ? "true" : "false"));
}

/// The members the game reads; any other one is a typo or a setting of another version.
constexpr const char* KNOWN_MEMBERS[] = {"server_root",   "privacy_host",   "store_page", "feedback_address",
                                         "remote_update", "ask_ad_consent", "ca_file"};

/// "ca_file": a PEM file that can be read, named absolutely or relative to the folder of
/// settings.json (where a publisher ships it).
void takeCaFile(const nlohmann::ordered_json& doc, std::string& out) {
    auto it = doc.find("ca_file");
    if (it == doc.end()) return;
    if (!it->is_string() || !hasPrintableText(it->get<std::string>())) {
        complain("ca_file", jsonText(*it), "is not usable, only the system's certificates are trusted");
        return;
    }
    std::string path = it->get<std::string>();
    if (!path.starts_with('/')) path = eng::Paths::streamingAssetsPath() + "/" + path;
    // The read only proves that the file can be opened. Its text is dropped and the path is what
    // gets stored, so the contents are not judged here.
    if (!eng::Paths::readFile(path)) {
        complain("ca_file", jsonText(*it), "cannot be read (" + path + "), only the system's certificates are trusted");
        return;
    }
    out = path;
}

// A new setting has to be added to KNOWN_MEMBERS as well, or it is reported as unknown even though
// load reads it.
void complainOfUnknownMembers(const nlohmann::ordered_json& doc) {
    for (const auto& [key, value] : doc.items())
        if (std::find(std::begin(KNOWN_MEMBERS), std::end(KNOWN_MEMBERS), key) == std::end(KNOWN_MEMBERS))
            complain(key, jsonText(value), "is not a setting the game knows, ignored");
}

Values load() {
    Values v;
    std::string text = VESSAUtil::getStringFromStreamingAssets(VessaSettings::FILE_NAME);
    if (text.empty()) {
        complainOfFile(std::string("no ") + VessaSettings::FILE_NAME + ", built-in settings used");
        return v;
    }
    auto doc = nlohmann::ordered_json::parse(text, nullptr, false);
    // With exceptions switched off, a syntax error yields a discarded value, which is not an
    // object either, so broken text and a top-level array both end here.
    if (!doc.is_object()) {
        complainOfFile(std::string(VessaSettings::FILE_NAME) + " is not a JSON object, built-in settings used");
        return v;
    }
    // Unlike the addresses below, the server root may not be empty: an empty text is refused and
    // the built-in root stays.
    take(doc, "server_root", isHttps, v.serverRoot);
    // An about panel's address may be left empty: its button is then not shown.
    auto orNone = [](bool (*valid)(const std::string&)) {
        return [valid](const std::string& s) { return s.empty() || valid(s); };
    };
    take(doc, "privacy_host", orNone(isHttps), v.privacyHost);
    take(doc, "store_page", orNone(isWebAddress), v.storePage);
    take(doc, "feedback_address", orNone(isMailAddress), v.feedbackAddress);
    takeFlag(doc, "remote_update", v.remoteUpdate);
    takeFlag(doc, "ask_ad_consent", v.askAdConsent);
    takeCaFile(doc, v.caFile);
    complainOfUnknownMembers(doc);
    v.serverRoot = withTrailingSlash(v.serverRoot);
    // An empty host has to stay empty, since privacyPage() takes that as having no page.
    if (!v.privacyHost.empty()) v.privacyHost = withTrailingSlash(v.privacyHost);
    return v;
}

const Values& values() {
    auto& v = slot();
    // The slot is still empty while load runs, so load must not use the accessors: they would
    // start it again without end.
    if (!v) v = load();
    return *v;
}

}  // namespace

void VessaSettings::read() {
    (void)values();
}

const std::string& VessaSettings::serverRoot() {
    return values().serverRoot;
}

bool VessaSettings::overrideServerRoot(const std::string& root) {
    if (!isHttps(root)) return false;
    (void)values();
    // The values() call above has filled the slot, so it can be dereferenced here, and no later
    // first read can overwrite the new root.
    slot()->serverRoot = withTrailingSlash(root);
    return true;
}

bool VessaSettings::askAdConsent() {
    return values().askAdConsent;
}

bool VessaSettings::remoteUpdate() {
    return values().remoteUpdate;
}
const std::string& VessaSettings::caFile() {
    return values().caFile;
}
const std::string& VessaSettings::privacyHost() {
    return values().privacyHost;
}
const std::string& VessaSettings::storePage() {
    return values().storePage;
}
const std::string& VessaSettings::feedbackAddress() {
    return values().feedbackAddress;
}
void VessaSettings::reset() {
    // This drops an overridden server root too, and references obtained earlier must not be used
    // afterwards.
    slot().reset();
}

}  // namespace Vessa
