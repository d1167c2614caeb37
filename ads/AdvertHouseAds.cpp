// The House family: the publisher's own cross-promotion, the fill of last resort. It needs
// no network: every load fills from the promotions of "houseads.json" (streaming assets),
// the one the ad entry's "adid" names, or else each in turn. A shown promotion is a card in
// the game's look (its picture from the game's own art, its title and its address), as an
// interstitial or as a rewarded video; a tap on the card opens the address with the
// system's opener. Nothing is personalised, so the family takes no consent.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdvertBaseController.h"
#include "ads/AdvertManager.h"
#include "ads/AdvertNetworkFamily.h"
#include "ads/networks/SandboxScreen.h"
#include "engine/platform/Platform.h"

namespace Vessa::advertisement::House {
namespace {

using M = AdvertManager;
constexpr const char* SOURCE = "House";
constexpr const char* TAG = "HouseAds";
constexpr const char* PROMOTIONS_FILE = "houseads.json";
constexpr int kDebugLine = VESSAUtil::LOG_TYPE_DEBUG;
constexpr int kErrorLine = VESSAUtil::LOG_TYPE_ERROR;
constexpr AdvertAdapterIdentity kInterstitial{M::ADTYPE_INTERSTITIAL, SOURCE, "HouseIntersController", nullptr};
constexpr AdvertAdapterIdentity kRewardedVideo{M::ADTYPE_REWARDVIDEO, SOURCE, "HouseRewardController", nullptr};

struct Promotion {
    std::string id;
    sandbox::AdCreative creative;
};

/// The family's state; touched on the main thread only.
struct State {
    bool started = false;
    std::vector<Promotion> promotions;
    std::size_t next = 0;  ///< the promotion a unit that names none gets next
};

State& state() {
    static State s;
    return s;
}

void log(int type, const std::string& msg) {
    VESSAUtil::VESSALog(type, TAG, msg);
}

/// The promotions of the shipped file: {"promotions": [{"id", "title", "address",
/// "picture"}]}. An entry without an id, a title or an http(s) address is left out.
std::vector<Promotion> readPromotions() {
    using Json = nlohmann::json;
    const std::string text = VESSAUtil::getStringFromStreamingAssets(PROMOTIONS_FILE);
    const Json doc = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    const auto list = doc.is_object() ? doc.find("promotions") : doc.end();
    if (!doc.is_object() || list == doc.end() || !list->is_array()) {
        log(kErrorLine, std::string(PROMOTIONS_FILE) + " has no promotions list");
        return {};
    }
    auto text_of = [](const Json& entry, const char* key) {
        auto it = entry.find(key);
        return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    std::vector<Promotion> out;
    for (const Json& entry : *list) {
        if (!entry.is_object()) continue;
        Promotion p{text_of(entry, "id"),
                    {text_of(entry, "title"), text_of(entry, "address"), text_of(entry, "picture")}};
        const std::string& address = p.creative.address;
        // The address goes to the system's opener: web pages only.
        const bool web = address.starts_with("https://") || address.starts_with("http://");
        if (p.id.empty() || p.creative.title.empty() || !web) {
            log(kErrorLine, "promotion left out (id, title and an http(s) address are required): " + entry.dump());
            continue;
        }
        out.push_back(std::move(p));
    }
    return out;
}

bool start(const OptString&, bool, sandbox::AdConsent) {
    State& s = state();
    s.promotions = readPromotions();
    s.next = 0;
    s.started = true;
    log(kDebugLine, "started with " + std::to_string(s.promotions.size()) + " promotions");
    return true;
}

bool started() {
    return state().started;
}

void reset() {
    state() = State{};
}

/// The promotion for a unit: the one its id names, else the next in turn; none when the
/// family has none.
std::optional<Promotion> choose(const std::string& unitId) {
    State& s = state();
    for (const Promotion& p : s.promotions)
        if (p.id == unitId) return p;
    if (s.promotions.empty()) return std::nullopt;
    return s.promotions[s.next++ % s.promotions.size()];
}

/// A promotion shown as a full-screen card of one kind.
class AdvertHouseController : public AdvertBaseController {
public:
    AdvertHouseController(const AdvertAdapterIdentity& identity, sandbox::AdKind kind, AdvertEntry cfgObj,
                          OptString appName, OptString appDesc, bool ifDebug)
        : AdvertBaseController(identity, std::move(cfgObj), std::move(appName), std::move(appDesc), ifDebug),
          m_kind(kind) {}

    bool load(eng::ObjectRef host, AdvertControllerListener* listener) override { return requestLoad(host, listener); }
    bool Loaded() override { return AdvertBaseController::Loaded() && m_state == STATE_LOADED; }
    bool show(eng::ObjectRef host, AdvertControllerListener* listener) override;

private:
    void request() override;
    void onFilled();
    void onNoFill();
    void onShown();
    void onShowFailed();
    void onClicked();
    void onEnded(sandbox::AdOutcome outcome);

    sandbox::AdKind m_kind;
    std::optional<Promotion> m_promotion;  ///< the loaded one, until it is shown
    std::string m_address;                 ///< of the one on screen
};

// The answers come on the main thread at its next turn, as a network's would.
void AdvertHouseController::request() {
    m_promotion = started() ? choose(m_id) : std::nullopt;
    adapterLog(kDebugLine, "load with " + ID() + (m_promotion ? " promotion " + m_promotion->id : " no promotion"));
    handOver(this, m_promotion ? &AdvertHouseController::onFilled : &AdvertHouseController::onNoFill)();
}

void AdvertHouseController::onFilled() {
    baseOnLoaded();
}

void AdvertHouseController::onNoFill() {
    adapterLog(kErrorLine, std::string("no promotion to show (") + PROMOTIONS_FILE + ")");
    baseOnLoadFailed(std::string("no promotion"));
}

bool AdvertHouseController::show(eng::ObjectRef host, AdvertControllerListener* listener) {
    if (!AdvertBaseController::show(host, listener) || !m_promotion) return false;
    const Promotion promotion = *m_promotion;
    // A promotion is shown once; the next load picks again.
    m_promotion.reset();
    m_state = STATE_IDLE;
    sandbox::SandboxScreen::Handlers h;
    h.ended = handOver(this, &AdvertHouseController::onEnded);
    h.clicked = handOver(this, &AdvertHouseController::onClicked);
    if (!sandbox::SandboxScreen::present(m_kind, SOURCE, ID(), sandbox::AdOutcome::Completed, std::move(h),
                                         promotion.creative)) {
        handOver(this, &AdvertHouseController::onShowFailed)();
        return true;
    }
    m_address = promotion.creative.address;
    adapterLog(kDebugLine, "show promotion " + promotion.id);
    handOver(this, &AdvertHouseController::onShown)();
    return true;
}

void AdvertHouseController::onShown() {
    baseOnShowed();
}

void AdvertHouseController::onShowFailed() {
    adapterLog(kErrorLine, "show failed: another ad is on screen");
    baseOnError(std::string("another ad is on screen"));
}

void AdvertHouseController::onClicked() {
    adapterLog(kDebugLine, "clicked, opening " + m_address);
    if (!eng::Shell::openURL(m_address)) adapterLog(kErrorLine, "the address could not be opened");
    baseOnClicked();
}

void AdvertHouseController::onEnded(sandbox::AdOutcome outcome) {
    const bool completed = outcome == sandbox::AdOutcome::Completed;
    if (m_kind == sandbox::AdKind::RewardedVideo && completed) baseOnRewarded(std::string("House reward"));
    baseOnFinish(std::string(completed ? "House finished" : "House skipped"));
}

class AdvertHouseInterstitialController : public AdvertHouseController {
public:
    AdvertHouseInterstitialController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug)
        : AdvertHouseController(kInterstitial, sandbox::AdKind::Interstitial, std::move(cfgObj), std::move(appName),
                                std::move(appDesc), ifDebug) {}
};

class AdvertHouseRewardedVideoController : public AdvertHouseController {
public:
    AdvertHouseRewardedVideoController(AdvertEntry cfgObj, OptString appName, OptString appDesc, bool ifDebug)
        : AdvertHouseController(kRewardedVideo, sandbox::AdKind::RewardedVideo, std::move(cfgObj), std::move(appName),
                                std::move(appDesc), ifDebug) {}
};

}  // namespace
}  // namespace Vessa::advertisement::House

namespace Vessa::advertisement {

const AdvertNetworkFamily& houseFamily() {
    static constexpr AdvertNetworkFamily family{
        .source = House::SOURCE,
        .start = House::start,
        .setConsent = nullptr,
        .started = House::started,
        .reset = House::reset,
        .shownAppId = nullptr,
        .banner = nullptr,
        .interstitial = makeAdvertController<House::AdvertHouseInterstitialController>,
        .rewardedVideo = makeAdvertController<House::AdvertHouseRewardedVideoController>,
        .sandboxed = false,
    };
    return family;
}

}  // namespace Vessa::advertisement
