/*
 * Checks configuration files given on the command line by running the game's own readers over them
 * and printing what those readers make of each. Every file is parsed and sorted into a kind;
 * service and ad files also go through a member-by-member shape check. The candidates are then
 * laid over a temporary copy of the shipped assets, and the service layer starts on that copy
 * inside a throwaway process state while its log is captured. A simulated run of 30 won levels
 * shows after which ones the level-end ad would appear. The readers work on process-wide state, so
 * the scratch states must follow one another and never overlap, and the shipped assets directory
 * is put back at the end.
 */
#include "app/CheckConfig.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "ads/AdvertBaseController.h"
#include "ads/AdvertLayer.h"
#include "ads/AdvertManager.h"
#include "ads/AdvertPlacement.h"
#include "ads/AdvertReport.h"
#include "ads/networks/Sandbox.h"
#include "ads/networks/SandboxScreen.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Preferences.h"
#include "service/ConfigComplaints.h"
#include "service/NativeHost.h"
#include "service/VESSAConsent.h"
#include "service/VESSALocalization.h"
#include "service/VESSAManager.h"
#include "service/VESSAUtil.h"
#include "service/VessaSettings.h"

namespace app {

namespace {

namespace fs = std::filesystem;
namespace ad = Vessa::advertisement;
using Json = nlohmann::ordered_json;

// Each kind stands for exactly one file in StreamingAssets, so a run takes at most one candidate
// of each.
enum class Kind { Service, Ad, Settings };

// Used in three ways that must agree: to recognise a candidate by its name, to write it into the
// assets copy, and to match the file named in a ConfigComplaint.
const char* fileNameOf(Kind k) {
    switch (k) {
        case Kind::Ad:
            return "adcfg.json";
        case Kind::Settings:
            return "settings.json";
        default:
            return "gbcfg.json";
    }
}
const char* titleOf(Kind k) {
    switch (k) {
        case Kind::Ad:
            return "ad configuration";
        case Kind::Settings:
            return "publisher settings";
        default:
            return "service configuration";
    }
}

// A file under check. The text is kept as read, because the game's readers get those bytes and not
// a re-serialised document; a file that fails to parse is still handed to them.
struct Candidate {
    Kind kind = Kind::Service;
    std::string path;
    std::string text;
    std::optional<Json> doc;  ///< none when the text is not a JSON object
    // Set whenever doc is empty: the parser's message, or a note that the top level is not an
    // object.
    std::string parseError;
};

/// One member the game cannot use: where, its value and why.
struct Problem {
    // Full path of the member, such as placeList[0].adList[1].source. It must be spelled as the
    // game's reader spells it in a ConfigComplaint, or the same fault is printed twice.
    std::string member;
    std::string value;
    std::string why;
};

// Keeps a report line short: a value of more than 60 characters is cut to its first 57 plus three
// dots, 60 in all.
std::string shown(const Json& v) {
    std::string s = v.dump();
    if (s.size() > 60) s = s.substr(0, 57) + "...";
    return s;
}

/// The kind by the file's name, else by what it holds.
Kind classify(const std::string& path, const std::optional<Json>& doc) {
    // An exact file name wins over the content, so a file named adcfg.json is an ad configuration
    // even if it holds settings members.
    const std::string name = fs::path(path).filename().string();
    for (Kind k : {Kind::Service, Kind::Ad, Kind::Settings})
        if (name == fileNameOf(k)) return k;
    // Under any other name the content decides, ad lists before settings members. Text that did
    // not parse has no members to look at and ends up as Service.
    if (doc && (doc->contains("vendorList") || doc->contains("placeList"))) return Kind::Ad;
    for (const char* key :
         {"server_root", "privacy_host", "store_page", "feedback_address", "remote_update", "ask_ad_consent"})
        if (doc && doc->contains(key)) return Kind::Settings;
    return Kind::Service;
}

// Expects a JSON integer; a float gives false, even 2.0.
bool isInt32(const Json& v) {
    // Unsigned values are compared as 64-bit unsigned first, since one above the signed 64-bit
    // range would turn negative if read as int64. For example 3000000000 is over 2147483647 and is
    // refused here.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
    if (!v.is_number_integer()) return false;
    const auto n = v.get<std::int64_t>();
    return n >= INT_MIN && n <= INT_MAX;
}

// ---- the members, kind by kind ---------------------------------------------------------------

/// What a member must be: "text", "boolean", "integer", "array" or "object".
using Shape = std::map<std::string, std::string>;

// Compares one object with a table of known members and appends a Problem for each mismatch; it
// never stops early, so one run lists every fault. The where prefix ends in a dot for nested
// objects and is empty at the top level.
void checkShape(const Json& obj, const std::string& where, const Shape& shape, std::vector<Problem>& out,
                const std::set<std::string>& required = {}) {
    // Only absence counts here. A required member that is present as null passes this loop and is
    // caught below as a wrong type.
    for (const auto& key : required)
        if (!obj.contains(key)) out.push_back({where + key, "(missing)", "required"});
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::string member = where + it.key();
        auto s = shape.find(it.key());
        if (s == shape.end()) {
            out.push_back({member, shown(it.value()), "unknown member, ignored by the game"});
            continue;
        }
        const Json& v = it.value();
        const std::string& want = s->second;
        // Range is tested before type, so a whole number that is too large is called out of range
        // and not a wrong type. A float such as 2.0 fails as a wrong type instead.
        if (want == "integer" && (v.is_number_integer() || v.is_number_unsigned()) && !isInt32(v))
            out.push_back({member, shown(v), "out of range: beyond a 32-bit integer"});
        else if ((want == "text" && !v.is_string()) || (want == "boolean" && !v.is_boolean()) ||
                 (want == "integer" && !v.is_number_integer() && !v.is_number_unsigned()) ||
                 (want == "array" && !v.is_array()) || (want == "object" && !v.is_object()))
            out.push_back({member, shown(v),
                           "wrong type: " + (want == "integer" ? "a whole number" : "a " + want) + " is expected"});
    }
}

/// A pacing value as the game reads it: a decimal 32-bit integer, as a number or a text.
std::optional<std::string> pacingValueFault(const Json& v) {
    // A JSON number needs only the range test; the parsing below is for values written as text,
    // such as "12".
    if (v.is_number_integer() || v.is_number_unsigned())
        return isInt32(v) ? std::nullopt : std::optional<std::string>("out of range: beyond a 32-bit integer");
    if (v.is_number_float()) return "wrong type: a whole number is expected";
    if (!v.is_string()) return "wrong type: a whole number or a numeric text is expected";
    const std::string s = v.get<std::string>();
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so a value left by an earlier call would
    // otherwise look like a range error.
    errno = 0;
    // strtoll already skips leading blanks; this allows trailing ones too, so "12 " passes while
    // "12x" stops at the x and is unparsable.
    const long long n = std::strtoll(s.c_str(), &end, 10);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (s.empty() || end == s.c_str() || !end || *end != '\0') return "unparsable: not a decimal integer";
    // Two limits are at work: "99999999999999999999" overflows long long and sets ERANGE, while
    // "3000000000" fits long long and fails only against INT_MAX.
    if (errno == ERANGE || n < INT_MIN || n > INT_MAX) return "out of range: beyond a 32-bit integer";
    return std::nullopt;
}

// Checks the members the game names itself plus those starting with advertparam. Other members
// pass without a word, unlike in the ad configuration, where an unknown member is a problem.
void checkService(const Json& doc, std::vector<Problem>& out) {
    static const Shape kNamed = {{"appname", "text"},  {"appdesc", "text"},     {"channel", "text"},
                                 {"debug", "boolean"}, {"uselocal", "boolean"}, {"base_application_id", "text"}};
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const std::string& key = it.key();
        if (kNamed.count(key)) {
            // The member is wrapped in an object of its own so that checkShape tests its type
            // alone. Passing the whole document would report every publisher member as unknown.
            Json one = Json::object();
            one[key] = it.value();
            checkShape(one, "", kNamed, out);
            continue;
        }
        if (!key.starts_with("advertparam")) continue;  // other members are the publisher's own
        // The prefix needs its underscore and the ending must be one of three, so
        // advertparam_levelend_it_lowerlevel is read as a pacing value and
        // advertparam_levelend_it_lower is reported as unknown.
        const bool named =
            key.starts_with("advertparam_") &&
            (key.ends_with("_lowerlevel") || key.ends_with("_levelinterval") || key.ends_with("_levelcoolingtime"));
        if (!named) {
            out.push_back({key, shown(it.value()),
                           "unknown pacing member: the game reads advertparam_<placement>_lowerlevel, "
                           "_levelinterval and _levelcoolingtime"});
            continue;
        }
        if (auto why = pacingValueFault(it.value())) out.push_back({key, shown(it.value()), *why});
    }
}

// Walks both lists down to the single ad units. A list or entry of the wrong type is reported once
// and not entered, so the walk only ever indexes real arrays and objects.
void checkAd(const Json& doc, std::vector<Problem>& out) {
    checkShape(doc, "", {{"vendorList", "array"}, {"placeList", "array"}}, out, {"vendorList", "placeList"});
    if (auto v = doc.find("vendorList"); v != doc.end() && v->is_array())
        for (std::size_t i = 0; i < v->size(); ++i) {
            // The trailing dot lets member names be appended, giving vendorList[0].name. When the
            // entry itself is at fault the dot is cut off again, giving vendorList[0].
            const std::string at = "vendorList[" + std::to_string(i) + "].";
            if (!(*v)[i].is_object()) {
                out.push_back({at.substr(0, at.size() - 1), shown((*v)[i]), "wrong type: an object is expected"});
                continue;
            }
            checkShape((*v)[i], at, {{"name", "text"}, {"appid", "text"}, {"notinit", "boolean"}}, out, {"name"});
        }
    const Shape place = {{"name", "text"},          {"type", "text"},    {"playModel", "text"},
                         {"launchTime", "integer"}, {"show", "boolean"}, {"adList", "array"}};
    const Shape entry = {{"source", "text"},
                         {"adid", "text"},
                         {"loadSecond", "integer"},
                         {"showTimes", "integer"},
                         {"bannerPosition", "text"}};
    auto p = doc.find("placeList");
    // A missing or mistyped placeList was already reported by the top-level shape check, so there
    // is nothing to add here.
    if (p == doc.end() || !p->is_array()) return;
    for (std::size_t i = 0; i < p->size(); ++i) {
        const Json& pl = (*p)[i];
        const std::string at = "placeList[" + std::to_string(i) + "].";
        if (!pl.is_object()) {
            out.push_back({at.substr(0, at.size() - 1), shown(pl), "wrong type: an object is expected"});
            continue;
        }
        checkShape(pl, at, place, out, {"name", "launchTime", "show"});
        // The game's own conversion is asked, so this check follows it. It gives 1 for Splash and
        // also for a text it does not know, hence the comparison with the word itself to tell the
        // two apart.
        if (auto t = pl.find("type"); t != pl.end() && t->is_string() &&
                                      ad::AdvertManager::getPlaceTypeByConfig(t->get<std::string>()) == 1 &&
                                      t->get<std::string>() != "Splash")
            out.push_back({at + "type", shown(*t),
                           "not an ad type (Banner, Interstitial, RewardVideo, FullVideo): read as Splash, which "
                           "no network serves"});
        // The same test as for the type: 0 is both Priority and the answer for an unknown text, so
        // only a text other than "Priority" that still yields 0 is reported.
        if (auto m = pl.find("playModel"); m != pl.end() && m->is_string() && m->get<std::string>() != "Priority" &&
                                           ad::AdvertManager::getPlayModelByConfig(m->get<std::string>()) == 0)
            out.push_back(
                {at + "playModel", shown(*m), "not a play model (Priority, Rotate, Random): read as Priority"});
        // adList is not a required member: a placement without one gets no problem here, and
        // printPlacements shows it as having no unit.
        auto list = pl.find("adList");
        if (list == pl.end() || !list->is_array()) continue;
        for (std::size_t j = 0; j < list->size(); ++j) {
            const std::string eat = at + "adList[" + std::to_string(j) + "].";
            if (!(*list)[j].is_object()) {
                out.push_back({eat.substr(0, eat.size() - 1), shown((*list)[j]), "wrong type: an object is expected"});
                continue;
            }
            checkShape((*list)[j], eat, entry, out, {"source", "loadSecond", "showTimes"});
        }
    }
}

// ---- running the game's readers --------------------------------------------------------------

/// A scratch process state: the data folder, in-memory preferences, a recording host and
/// the layers as at start. The player's own folder and store are never opened.
class Scratch {
public:
    // Points the process-wide paths, preferences and host at throwaway ones, then clears the
    // layers. Since all of this is global, a second Scratch made while one is alive would wipe the
    // first one's state; callers keep each in its own block.
    explicit Scratch(const std::string& assets) {
        // mkdtemp writes the final name over the X characters in place, so the pattern has to be a
        // mutable string.
        std::string pattern = (fs::temp_directory_path() / "timberline-check-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
        eng::Paths::setDataDir(dir_);
        eng::Paths::setAssetsDir(assets);
        eng::Preferences::setShared(std::make_unique<eng::Preferences>(":memory:"));
        auto host = std::make_unique<Vessa::RecordingHost>();
        // Ownership passes to NativeHost on the next line; the raw pointer kept here is only for
        // reading the recorded calls and is good until the destructor replaces the host.
        host_ = host.get();
        Vessa::NativeHost::setHost(std::move(host));
        reset();
    }
    ~Scratch() {
        // The layers are cleared while the recording host is still set, and the folder goes last.
        // The assets directory is not put back here; runCheckConfig does that once at its end.
        reset();
        Vessa::NativeHost::setHost(nullptr);
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // Clears every layer the check touches, then installs the advert layer on the cleared state. A
    // new layer with static state has to be added here, or one scratch run leaks into the next.
    static void reset() {
        ad::sandbox::Sandbox::reset();
        ad::sandbox::SandboxScreen::reset();
        ad::AdvertManager::reset();
        Vessa::VESSAManager::reset();
        Vessa::VESSALocalization::reset();
        Vessa::VessaSettings::reset();
        Vessa::VESSAConsent::reset();
        eng::MainThread::reset();
        Vessa::ConfigComplaints::clear();
        ad::AdvertLayer::install();
    }
    // Number of reportEvent calls recorded so far whose third argument is the given event. The
    // count only grows within one Scratch, so callers compare it before and after a step.
    [[nodiscard]] int count(const std::string& event) const {
        int n = 0;
        for (const auto& c : host_->callsOf("reportEvent"))
            if (c.args.size() == 4 && std::holds_alternative<std::string>(c.args[2]) &&
                std::get<std::string>(c.args[2]) == event)
                ++n;
        return n;
    }

private:
    std::string dir_;
    Vessa::RecordingHost* host_ = nullptr;
};

/// A copy of the shipped StreamingAssets with the candidates in place of their files (the
/// rest of the assets linked), so the game reads them exactly as it would shipped ones.
class CandidateAssets {
public:
    // Must be built while Paths still names the shipped assets, as that is where it copies from.
    // With withCandidates false the result is a plain copy of the shipped files.
    CandidateAssets(const std::vector<Candidate>& candidates, bool withCandidates) {
        std::string pattern = (fs::temp_directory_path() / "timberline-assets-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        dir_ = pattern;
        const fs::path shipped = eng::Paths::assetsDir();
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(shipped, ec))
            if (entry.path().filename() != "StreamingAssets")
                fs::create_symlink(entry.path(), dir_ / entry.path().filename(), ec);
        // StreamingAssets is a real folder with copied files, not a link: the candidates are
        // written into it below, and writing through a link would change the shipped files.
        fs::create_directory(dir_ / "StreamingAssets", ec);
        for (const auto& entry : fs::directory_iterator(shipped / "StreamingAssets", ec))
            fs::copy_file(entry.path(), dir_ / "StreamingAssets" / entry.path().filename(), ec);
        if (!withCandidates) return;
        for (const Candidate& c : candidates) {
            std::ofstream f(dir_ / "StreamingAssets" / fileNameOf(c.kind), std::ios::binary | std::ios::trunc);
            f << c.text;
        }
    }
    ~CandidateAssets() {
        std::error_code ec;
        // remove_all deletes the symbolic links themselves and does not follow them, so the
        // shipped assets stay in place.
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    CandidateAssets(const CandidateAssets&) = delete;
    CandidateAssets& operator=(const CandidateAssets&) = delete;
    [[nodiscard]] std::string dir() const { return dir_.string(); }

private:
    fs::path dir_;
};

/// A line a reader wrote at error level (a complaint: the file is not usable) or warning level.
struct Said {
    bool error = false;
    std::string text;
};

/// The file a reader's line is about, by the reader's log tag.
Kind kindOfLine(const std::string& text) {
    // Sorting relies on the tags at the start of the log lines. A line with any tag not listed
    // here is put down to the ad configuration.
    if (text.starts_with("VessaSettings")) return Kind::Settings;
    if (text.starts_with("VESSAManager") || text.starts_with("VESSAUtil")) return Kind::Service;
    return Kind::Ad;
}

// Groups the captured warnings and errors by the file they concern, keeping their order; Info
// lines are dropped.
std::map<Kind, std::vector<Said>> saidBy(const eng::LogCapture& capture) {
    std::map<Kind, std::vector<Said>> out;
    for (const auto& line : capture.lines()) {
        if (line.channel == eng::LogChannel::Info) continue;
        std::string text = line.text;
        // Cuts the nine characters of "VESSAMSG " so that the reader's own tag comes first, which
        // kindOfLine needs.
        if (text.starts_with("VESSAMSG ")) text = text.substr(9);
        out[kindOfLine(text)].push_back({line.channel == eng::LogChannel::Error, text});
    }
    return out;
}

// Alternates between the sandbox networks and the main-thread queue, so that work queued by one
// can be carried on by the other. Six rounds is a fixed bound, not a wait until both are empty.
void settle() {
    for (int i = 0; i < 6; ++i) {
        ad::sandbox::Sandbox::flush();
        eng::MainThread::drain();
    }
}

/// Whether a device whose shipped service configuration is today's would take `candidate`
/// when it arrives from the server (it is then stored, and the start compares channels).
bool channelTaken(const Candidate& candidate) {
    // Takes the current assets directory as the shipped one, so this must run before any Scratch
    // is pointed at the candidates' copy.
    Scratch scratch(eng::Paths::assetsDir());
    Vessa::VESSAUtil::setPreferenceString(Vessa::VESSAUtil::PREFERENCE_TAG_GBCONFIG, candidate.text);
    eng::LogCapture capture;
    (void)Vessa::VESSAManager::init();
    // The answer rests on the wording of one log line: if that message changes, every candidate
    // would seem to be taken.
    return !capture.contains("Init with diff channel");
}

// ---- pacing ----------------------------------------------------------------------------------

constexpr int kPacingLevels = 30;
constexpr double kAdSeconds = 5;   // a level-end ad on screen, as the sandbox shows one
constexpr double kWinSeconds = 2;  // the win sequence before the level ends

/// The levels of 1-30 after which the level-end ad shows, for a player who wins every level
/// in `levelSeconds`, an ad always ready, on the run the placement's gate first lets through.
std::vector<int> pacedLevels(const Scratch& scratch, double levelSeconds, int runCount) {
    using Ticks = std::int64_t;
    constexpr Ticks kTicksPerSecond = 10'000'000;
    // Both clocks are held by shared pointers because the callbacks handed to VESSAManager can
    // outlive this call. They move only through advance, always by the same amount: 20 s adds
    // 200,000,000 ticks to the wall clock.
    auto wall = std::make_shared<Ticks>(1'700'000'000LL * kTicksPerSecond);
    auto steady = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::hours(1));
    auto advance = [&](double s) {
        *wall += static_cast<Ticks>(s * static_cast<double>(kTicksPerSecond));
        *steady += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
    };
    Vessa::VESSAManager::setWallClock([wall] { return *wall; });
    Vessa::VESSAManager::setLevelClock([steady] { return *steady; });
    // Immediate answers, full fill, no failed shows and no latency leave the pacing rules and the
    // run gate as what decides whether an ad appears.
    ad::sandbox::Sandbox::setImmediate(true);
    (void)ad::sandbox::Sandbox::loadSettingsText(
        R"({"default": {"fillRate": 1, "showFailRate": 0, "latencyMin": 0, "latencyMax": 0}})");
    // The stored count is one below the wanted run and never negative: run 3 stores 2, run 1
    // stores 0. It has to be written before init.
    Vessa::VESSAUtil::setPreferenceInt(Vessa::VESSAUtil::PREFERENCE_TAG_APPRUNCOUNT, std::max(0, runCount - 1));
    std::vector<int> shown;
    if (!Vessa::VESSAManager::init()) return shown;
    const std::string placement = Vessa::VESSAManager::AD_LEVELEND_INTERTISITIAL;
    for (int level = 1; level <= kPacingLevels; ++level) {
        const std::string name = std::to_string(level);
        Vessa::VESSAManager::levelStart(nullptr, name, level, std::string("0"));
        // Each level follows a fixed order: start, play time, ad load, win sequence, level end.
        // The load is settled before the level ends, so the ad is ready when levelSuccess asks for
        // it.
        settle();
        advance(levelSeconds);
        (void)Vessa::VESSAManager::loadAdvertment(placement, nullptr);
        settle();
        advance(kWinSeconds);
        // An ad counts as shown when levelSuccess raises the number of recorded iner_trigger
        // events; otherwise the loop goes on to the next level.
        const int before = scratch.count("iner_trigger");
        Vessa::VESSAManager::levelSuccess(nullptr, name, level, std::nullopt, std::string("0"), true);
        if (scratch.count("iner_trigger") == before) continue;
        // The ad is then played out in steps of 1/60 s, 1200 at most, which is 20 s, so one that
        // never closes cannot hang the check.
        shown.push_back(level);
        // The game's receiver restarts the cooling time when the ad ends.
        for (int i = 0; i < 1200 && ad::sandbox::SandboxScreen::fullScreenShowing(); ++i)
            ad::sandbox::SandboxScreen::advance(1.0 / 60.0);
        settle();
        advance(kAdSeconds);
        // Cooling runs from the end of the ad. For a 20 s player with the 2 s win sequence the
        // next level ends fall 22, 44 and 66 s later, so a long cooling time skips several levels.
        Vessa::VESSAManager::setAdvertShowCoolingTime(placement);
    }
    return shown;
}

std::string levelsText(const std::vector<int>& levels) {
    if (levels.empty()) return "none";
    std::string s;
    for (int l : levels) s += (s.empty() ? "" : " ") + std::to_string(l);
    return s;
}

std::string pacingRow(const char* label, const std::vector<int>& levels) {
    // The label must be as wide as the one in pacingHeader, and every cell takes three characters
    // like the header's %3d, or the columns no longer line up.
    std::string row = label;
    for (int l = 1; l <= kPacingLevels; ++l)
        row += std::find(levels.begin(), levels.end(), l) != levels.end() ? " AD" : "  .";
    return row + "   (" + std::to_string(levels.size()) + " ads)";
}

std::string pacingHeader() {
    std::string row = "    level          ";
    for (int l = 1; l <= kPacingLevels; ++l) {
        char b[8];
        std::snprintf(b, sizeof b, "%3d", l);
        row += b;
    }
    return row;
}

// ---- the placements --------------------------------------------------------------------------

std::string gateText(int launchTime) {
    // Zero or below means no gate; 3 gives "from run 3".
    return launchTime > 0 ? "from run " + std::to_string(launchTime) : std::string("every run");
}

std::string unitLine(const ad::AdvertBaseController& unit) {
    const int type = unit.type();
    // Load lifetime and show count are printed only for cached types; for splash and banner units
    // they are left out. In both values zero or below means no limit.
    const bool cached = type != ad::AdvertManager::ADTYPE_SPLASH && type != ad::AdvertManager::ADTYPE_BANNER;
    std::string line = "      " + unit.source() + "  " + unit.cfgObj().getString("adid").value_or("(no adid)");
    if (cached) {
        const int ls = unit.validLoadSeconds(), st = unit.validShowTimes();
        line += ", cached ad kept " + (ls > 0 ? std::to_string(ls) + " s" : std::string("without limit"));
        line += ", " + (st > 0 ? std::to_string(st) + (st == 1 ? " show" : " shows") + " a load"
                               : std::string("shows without limit"));
    }
    return line;
}

// Reads the live manager, so it has to be called while the Scratch that started it still exists.
// Without a manager it prints nothing.
void printPlacements(const ad::AdvertManager* manager) {
    if (!manager) return;
    std::printf("  networks:");
    for (const auto& [name, appid] : manager->vendors())
        std::printf(" %s (%s)", name.c_str(),
                    !appid                           ? "no appid: its units are refused"
                    : ad::advertNetworkStarted(name) ? "started"
                                                     : "recorded, not started");
    std::printf("\n");
    const auto placements = manager->placements();
    if (placements.empty()) std::printf("  no placement\n");
    for (const ad::AdvertPlacement* p : placements) {
        std::printf("  placement %s: %s, %s, %s, %s\n", p->position().c_str(),
                    ad::AdvertManager::getAdTtypeString(p->type()).c_str(), ad::advertPlayModelName(p->showType()),
                    gateText(p->ValidLaunchTime()).c_str(), p->ifShow() ? "shown" : "switched off (\"show\": false)");
        if (p->controllers().empty()) std::printf("      no unit: every load and show fails\n");
        int n = 0;
        // unitLine starts with six spaces; cutting five leaves one after the number, as in "1.
        // source". Its indentation and this offset have to change together.
        for (const auto& unit : p->controllers()) std::printf("    %d.%s\n", ++n, unitLine(*unit).substr(5).c_str());
    }
}

void printProblems(const std::vector<Problem>& problems) {
    for (const Problem& p : problems)
        std::printf("  NOT USABLE %s = %s: %s\n", p.member.c_str(), p.value.c_str(), p.why.c_str());
}

}  // namespace

// Returns 0 when every file is usable, 1 when one is not or cannot be read, and 2 when two files
// are of the same kind. Problems do not end the run: the remaining files and the pacing are still
// reported.
int runCheckConfig(const std::vector<std::string>& files) {
    eng::Log::setStderr(false);  // the readers' own lines are summed up below, not echoed
    std::vector<Candidate> candidates;
    bool unreadable = false;
    for (const std::string& path : files) {
        Candidate c;
        c.path = path;
        auto text = eng::Paths::readFile(path);
        if (!text) {
            std::printf("%s: cannot be read (not a regular file of at most 1 MiB, or no such file)\n", path.c_str());
            unreadable = true;
            continue;
        }
        c.text = *text;
        // A parse failure does not drop the candidate: it stays in the list so that its error is
        // printed and the game's reader gets to complain about it as well.
        try {
            Json doc = Json::parse(c.text);
            if (doc.is_object())
                c.doc = std::move(doc);
            else
                c.parseError = "not a JSON object";
        } catch (const nlohmann::json::exception& e) {
            c.parseError = e.what();
        }
        c.kind = classify(path, c.doc);
        // A second file of the same kind would overwrite the first in the assets copy, so the run
        // ends here, before any temporary folder is made.
        for (const Candidate& other : candidates)
            if (other.kind == c.kind) {
                std::fprintf(stderr, "timberline: --check-config: %s and %s are both a %s (one of each kind)\n",
                             other.path.c_str(), path.c_str(), fileNameOf(c.kind));
                return 2;
            }
        candidates.push_back(std::move(c));
    }

    // The game's readers over the candidates, as if they were shipped.
    const std::string shippedAssets = eng::Paths::assetsDir();
    bool usable = !unreadable;
    std::map<Kind, std::vector<Problem>> problems;
    for (Candidate& c : candidates) {
        if (!c.doc) continue;
        if (c.kind == Kind::Service) checkService(*c.doc, problems[c.kind]);
        // Settings files get no shape check of their own; they are judged by what VessaSettings
        // logs when it reads them.
        if (c.kind == Kind::Ad) checkAd(*c.doc, problems[c.kind]);
    }
    // Done before the candidates' assets come into use, because channelTaken compares against
    // whatever assets directory is set at that moment.
    std::map<Kind, bool> channelOk;
    for (const Candidate& c : candidates)
        if (c.kind == Kind::Service && c.doc) channelOk[c.kind] = channelTaken(c);

    // Lives to the end of the function, since the two pacing runs below read the same folder
    // again.
    CandidateAssets assets(candidates, true);
    std::map<Kind, std::vector<Said>> said;
    std::string channel;
    int launchTime = 0;
    bool levelEndPlacement = false;
    int lowest = 0, interval = 0, cooling = 0;
    {
        Scratch scratch(assets.dir());
        // Starts after the Scratch is set up and before the first reader runs, so it holds the
        // lines of this start alone.
        eng::LogCapture capture;
        Vessa::VessaSettings::read();
        (void)Vessa::VESSAManager::init();
        settle();
        channel = Vessa::VESSAManager::channel().value_or("");
        const std::string levelEnd = Vessa::VESSAManager::AD_LEVELEND_INTERTISITIAL;
        lowest = Vessa::VESSAManager::getAdvertParamLowestLevel(levelEnd);
        interval = Vessa::VESSAManager::getAdvertParamLevelInterval(levelEnd);
        cooling = Vessa::VESSAManager::getAdvertParamLevelCoolingTime(levelEnd);
        said = saidBy(capture);
        // Where the game's reader names a member itself, its words stand for ours.
        for (const Vessa::ConfigComplaint& complaint : Vessa::ConfigComplaints::all())
            for (auto& [kind, list] : problems)
                if (complaint.file == fileNameOf(kind))
                    std::erase_if(list, [&](const Problem& p) { return p.member == complaint.member; });
        // Without a manager or the placement launchTime stays 0, and the pacing below is then
        // worked out for a first run.
        if (auto* p = ad::AdvertManager::existing() ? ad::AdvertManager::existing()->getPlacement(
                                                          std::string(Vessa::VESSAManager::AD_LEVELEND_INTERTISITIAL))
                                                    : nullptr) {
            launchTime = p->ValidLaunchTime();
            levelEndPlacement = true;
        }

        // Printing happens inside the scratch block because printPlacements needs the manager,
        // which the Scratch destructor resets.
        for (const Candidate& c : candidates) {
            std::printf("%s (%s):\n", c.path.c_str(), titleOf(c.kind));
            if (!c.doc) {
                std::printf("  NOT USABLE: %s\n", c.parseError.c_str());
                usable = false;
            }
            printProblems(problems[c.kind]);
            // Problems left after the game's own complaints were taken out make the file unusable.
            // Where the reader's words replaced one, the verdict depends on their level: an error
            // counts, a warning is only printed.
            if (!problems[c.kind].empty()) usable = false;
            for (const Said& line : said[c.kind]) {
                std::printf("  %s %s\n", line.error ? "the game says:" : "the game warns:", line.text.c_str());
                if (line.error) usable = false;
            }
            // Lines already printed are removed, so that what remains in the map concerns shipped
            // files that had no candidate.
            said.erase(c.kind);
            if (!c.doc) continue;
            if (c.kind == Kind::Service) {
                const bool taken = channelOk[c.kind];
                std::printf("  channel \"%s\": %s\n", channel.c_str(),
                            taken ? "a device with the shipped channel takes it from the server"
                                  : "differs from the shipped channel: a device keeps its shipped file");
            }
            if (c.kind == Kind::Ad) printPlacements(ad::AdvertManager::existing());
        }
    }
    // Lines about shipped files that were not given (they are what the candidates go with).
    for (const auto& [kind, lines] : said)
        for (const Said& line : lines)
            std::printf("shipped %s: the game %s %s\n", fileNameOf(kind),
                        line.error ? "says:" : "warns:", line.text.c_str());

    // The level-end ad over levels 1-30, for a quick and a slow player.
    {
        std::printf("level-end ad (levelend_it): lowest level %d, every %d level ends, cooling time %d s\n", lowest,
                    interval, cooling);
        std::printf("  an ad always ready, %s:\n",
                    launchTime > 1
                        ? ("on run " + std::to_string(launchTime) + ", the first its gate lets through").c_str()
                        : "on a first run");
        // Each player gets a fresh Scratch, as stored preferences, cooling times and recorded
        // events from the quick run would distort the slow one. The run number is at least 1, also
        // when the placement has no gate.
        std::vector<int> quick, slow;
        {
            Scratch scratch(assets.dir());
            eng::LogCapture quiet;
            quick = pacedLevels(scratch, 20, std::max(1, launchTime));
        }
        {
            Scratch scratch(assets.dir());
            eng::LogCapture quiet;
            slow = pacedLevels(scratch, 60, std::max(1, launchTime));
        }
        std::printf("%s\n%s\n%s\n", pacingHeader().c_str(), pacingRow("    won in 20 s    ", quick).c_str(),
                    pacingRow("    won in 60 s    ", slow).c_str());
        if (!levelEndPlacement) std::printf("  no placement levelend_it in the ad configuration: never shown\n");
        std::printf("  after levels %s (20 s a level); %s (60 s a level)\n", levelsText(quick).c_str(),
                    levelsText(slow).c_str());
    }
    // Put back before the temporary folder is deleted on return, so Paths does not name a folder
    // that is gone.
    eng::Paths::setAssetsDir(shippedAssets);
    std::printf("%s\n", usable ? "usable" : "NOT USABLE: see the lines above");
    return usable ? 0 : 1;
}

}  // namespace app
