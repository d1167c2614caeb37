// One table per network: each callback of the network, raised through its sandbox client,
// and what the adapter makes of it: its own log lines, the base event's analytics (name and
// value), the unit's state and what the game's listener hears.
#include "AdsFixture.h"

#include <functional>

#include "ads/networks/AdmobSdk.h"
#include "ads/networks/SandboxScreen.h"
#include "ads/networks/TopOnSdk.h"
#include "ads/networks/UnitySdk.h"
#include "engine/core/Engine.h"

namespace adtest {
namespace {

using ad::AdvertBaseController;
using sb::SandboxScreen;
constexpr int LOADED = AdvertBaseController::STATE_LOADED;
constexpr int ERROR = AdvertBaseController::STATE_ERROR;
// The debug row expects the Admob banner adapter to load this unit in place of the configured
// "u-1".
constexpr const char* ADMOB_TEST_BANNER = "ca-app-pub-3940256099942544/6300978111";
// The interstitial and rewarded debug rows both expect this one unit.
constexpr const char* ADMOB_TEST_FULLSCREEN = "ca-app-pub-3940256099942544/1033173712";

// One case of a network's table, filled by position, so the order of the members matters. A row
// that ends after heard gets no extra checks and debug off; a debug row has to give also as well,
// since debug comes after it.
struct Row {
    const char* callback;
    const char* type;                 ///< the placement's type
    std::function<void()> before;     ///< brings the unit to where the callback can come
    std::function<void()> raise;      ///< makes the network raise it (answers are then let in)
    // Each line has to appear after raise, in any order and among others; an empty list checks
    // nothing.
    std::vector<std::string> lines;   ///< the adapter's own log lines, each after its tag
    // Compared as a whole and in order, so a surplus event fails the row as much as a missing one.
    std::vector<std::string> events;  ///< analytics of the unit: "event-name" or "event-name|event-value"
    int state;
    std::vector<std::string> heard;   ///< what the placement's listener heard
    std::function<void()> also = {};  ///< further checks
    bool debug = false;
};

// Changes single settings of a network and leaves the rest as they are, which lets a row combine
// two, such as a one-second refresh followed by no fill. Nothing here puts the old values back;
// that is left to the reset in the next start.
void behave(const char* network, const std::function<void(sb::NetworkBehaviour&)>& change) {
    sb::NetworkBehaviour b = sb::Sandbox::behaviour(network);
    change(b);
    sb::Sandbox::setBehaviour(network, b);
}

// Runs a table of rows against one network. For each row, check builds a new manager, brings the
// first unit to the wanted point, raises the callback and compares what that added, along with the
// unit's final state. The second placement serves to show that callbacks about another unit leave
// the first one alone.
class AdapterCallbacksTest : public AdsTest {
protected:
    /// A fresh manager with the placement "p" of `type`, served by the unit "u-1" of `source`,
    /// and the placement "q" of the same type served by "u-2" ("_rv" added for Unity videos).
    void start(const char* source, const char* type, bool debug) {
        // Comes first, so that the previous row's manager and network state are gone before the
        // new configuration is read. Until the end of start, p, q and c still hold the previous
        // row's pointers and must not be used.
        resetAll();
        sb::Sandbox::setImmediate(true);
        listener_ = std::make_unique<RecordingListener>();
        // Builds the JSON of one placement with a single unit in adList. For a banner, place("p",
        // "u-1") gives the name p, the type Banner and the one adid u-1, so controllers()[0] below
        // is that unit and no other can serve the placement.
        const auto place = [&](const char* name, const char* id) {
            return std::string(R"({"name":")") + name + R"(","type":")" + type +
                   R"(","launchTime":0,"show":true,"adList":[{"source":")" + source + R"(","adid":")" + id +
                   R"(","loadSecond":0,"showTimes":0}]})";
        };
        // The Unity sandbox plays a unit as a rewarded video when its id says so.
        const bool unityRewarded = std::string(source) == sb::Sandbox::UNITY && std::string(type) == "RewardVideo";
        // Both placements go into one document, so q exists in each row, though only askOther in
        // the Unity test loads it.
        auto* m = managerWith(configWith("[" + place("p", unityRewarded ? "u-1_rv" : "u-1") + "," +
                                         place("q", unityRewarded ? "u-2_rv" : "u-2") + "]"),
                              debug);
        p = m->getPlacement(std::string("p"));
        q = m->getPlacement(std::string("q"));
        // Borrowed from the placement, which owns its controllers; usable until the next reset.
        c = p->controllers()[0].get();
    }
    // The listener is given here, so later calls to show can leave theirs empty and the rows still
    // hear the events. A failed assertion ends only this helper; the step that called it runs on.
    void load() { ASSERT_TRUE(p->load({}, listener_->ref())); }
    void loaded() {
        load();
        (void)p->isLoaded();  // the Unity client learns its units when asked
        // Answers come from the sandbox's worker and are queued for the main thread; without this
        // the state below could be read before the unit's callback had run.
        settle();
        ASSERT_EQ(c->state(), LOADED);
    }
    // Ends with the show callbacks delivered, so onAdShow and "showed" belong to the preparation
    // and rows using it expect only what follows.
    void shown() {
        loaded();
        ASSERT_TRUE(p->show({}, {}));
        settle();
    }

    void check(const char* source, const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(source) + " " + row.type + ": " + row.callback);
            start(source, row.type, row.debug);
            row.before();
            // Marks where the three records stand after the preparation. For a click on a shown
            // interstitial the listener has already heard loaded and showed, so heard is 2 and
            // only the third entry, clicked, is compared.
            const std::size_t lines = log_.lines().size();
            const std::size_t events = eventsOfUnit().size();
            const std::size_t heard = listener_->names().size();
            row.raise();
            settle();
            const auto all = log_.lines();
            for (const std::string& line : row.lines) {
                // VESSALog's prefix, then the controller's name as the tag, then the text. The
                // whole line is compared, so a different code or message fails the row.
                const std::string text = "VESSAMSG " + c->Name() + " " + line;
                // The capture belongs to the fixture and not to the row, so the search starts at
                // the saved count; otherwise an identical line from an earlier row could satisfy
                // this one.
                EXPECT_TRUE(std::any_of(all.begin() + static_cast<std::ptrdiff_t>(lines), all.end(),
                                        [&](const eng::LogLine& l) { return l.text == text; }))
                    << text;
            }
            const auto seen = eventsOfUnit();
            EXPECT_EQ(std::vector<std::string>(seen.begin() + static_cast<std::ptrdiff_t>(events), seen.end()),
                      row.events);
            EXPECT_EQ(c->state(), row.state);
            const auto names = listener_->names();
            EXPECT_EQ(std::vector<std::string>(names.begin() + static_cast<std::ptrdiff_t>(heard), names.end()),
                      row.heard);
            if (row.also) row.also();
        }
    }

    /// The analytics of the unit "u-1" (or its sample unit), as "event-name[|event-value]".
    std::vector<std::string> eventsOfUnit() const {
        std::vector<std::string> out;
        // The reporter part is "unity" for all three networks. The "|" after the id keeps u-1 from
        // matching u-1_rv, and events of u-2 are left out.
        const std::string prefix = "reporter,unity|ad-id," + c->ID() + "|event-name,";
        for (const std::string& param : reported(c->EventTagName())) {
            if (param.rfind(prefix, 0) != 0) continue;
            std::string rest = param.substr(prefix.size());
            const auto value = rest.find("|event-value,");
            // Drops the 13 characters of "|event-value,". In "onAdFailed|event-value,No fill"
            // value is 10, so the result is "onAdFailed|No fill". An event without a value stays
            // as it is.
            if (value != std::string::npos) rest = rest.substr(0, value) + "|" + rest.substr(value + 13);
            out.push_back(rest);
        }
        return out;
    }

    // Set by start and replaced for each row, like q and c. The rows' steps reach them through the
    // captured this and not by copy, so a table built before the first start still sees the
    // current ones.
    ad::AdvertPlacement* p = nullptr;
    ad::AdvertPlacement* q = nullptr;
    AdvertBaseController* c = nullptr;
    std::unique_ptr<RecordingListener> listener_;
};

// Returns the step instead of doing it, so a row can give it as before, or run it at once with a
// second pair of brackets after loading. A fill rate of 0 makes the network refuse each request.
auto noFill(const char* network) {
    return [network] { behave(network, [](sb::NetworkBehaviour& b) { b.fillRate = 0; }); };
}
auto showFails(const char* network) {
    return [network] { behave(network, [](sb::NetworkBehaviour& b) { b.showFailRate = 1; }); };
}
// For rows that raise the load itself, where the preparation must leave the unit unasked.
void nothing() {}

// The TopOn adapters treat failures differently: a failed interstitial show is only logged and the
// unit stays LOADED, whereas a failed rewarded show is reported and ends in ERROR. A banner
// refresh, good or failed, is logged without an event and without the listener hearing of it.
TEST_F(AdapterCallbacksTest, TopOn) {
    eng::Engine::Settings screen;
    screen.screenWidth = 480;
    eng::Engine engine(screen);  // the banner asks for the screen's width
    eng::MainThread::adoptCurrentThread();
    const char* T = sb::Sandbox::TOPON;
    auto tap = [] { ASSERT_TRUE(SandboxScreen::bannerPressed(sb::BannerEdge::Bottom)); };
    auto refreshing = [this] {
        // Set before loading, with a period of one second, so that one advance(1.0) in a row
        // covers one refresh.
        behave(sb::Sandbox::TOPON, [](sb::NetworkBehaviour& b) { b.bannerRefreshSeconds = 1; });
        loaded();
    };
    auto show = [this] { ASSERT_TRUE(p->show({}, {})); };
    auto click = [] { ASSERT_TRUE(SandboxScreen::clickPressed()); };
    auto runOut = [] { SandboxScreen::advance(5.0); };
    // Some steps below capture T and the helpers by reference; check calls them before it returns,
    // while these locals are alive.
    check(
        T,
        {
            {"banner loaded after a plain load: on screen at once",
             "Banner",
             nothing,
             [this] { load(); },
             {"VESSATopOnBannerController load with u-1", "Developer callback onAdImpress :u-1"},
             {"request", "onAdReady"},
             LOADED,
             {"loaded"},
             [] {
                 // Stops here when there is no banner, because the next line reads the first
                 // entry. The row never calls show: loading alone puts the banner on screen.
                 ASSERT_EQ(SandboxScreen::banners().size(), 1u);
                 EXPECT_EQ(SandboxScreen::banners()[0].edge, sb::BannerEdge::Bottom);
                 // 480 is the screenWidth given to the engine above, so the banner spans the whole
                 // width.
                 EXPECT_EQ(sb::TopOnSdk::lastBannerSize().width, 480);
                 EXPECT_EQ(sb::TopOnSdk::lastBannerSize().height, 100);
                 EXPECT_TRUE(sb::TopOnSdk::lastBannerSize().inPixels);
             }},
            {"banner load failed",
             "Banner",
             noFill(T),
             [this] { load(); },
             {"Banner onAdFailed message No fill"},
             {"request", "onAdFailed|No fill"},
             ERROR,
             {},
             [] { EXPECT_TRUE(SandboxScreen::banners().empty()); }},
            {"banner clicked",
             "Banner",
             [this] { loaded(); },
             tap,
             {"Banner HandleOnAdLeavingApplication message"},
             {"onAdClick"},
             LOADED,
             {"clicked"}},
            {"banner auto refresh",
             "Banner",
             refreshing,
             [] { SandboxScreen::advance(1.0); },
             {"Developer callback onAdAutoRefresh :u-1"},
             {},
             LOADED,
             {}},
            {"banner auto refresh failed",
             "Banner",
             [&] {
                 // The load has to succeed first, since loaded checks for it; only then is filling
                 // turned off, so just the refresh fails. behave keeps the one-second period, and
                 // the unit is expected to stay LOADED.
                 refreshing();
                 noFill(T)();
             },
             [] { SandboxScreen::advance(1.0); },
             {"Developer callback onAdAutoRefreshFail : u-1--code:3--msg:No fill"},
             {},
             LOADED,
             {}},
            {"banner close button tapped, then closed",
             "Banner",
             [this] {
                 // Gives the banner a close button before it is loaded. One press then yields two
                 // closing callbacks, hence two onAdClosed events with different values and two
                 // finished.
                 behave(sb::Sandbox::TOPON, [](sb::NetworkBehaviour& b) { b.bannerClosable = true; });
                 loaded();
             },
             [] { ASSERT_TRUE(SandboxScreen::bannerClosePressed(sb::BannerEdge::Bottom)); },
             {},
             {"onAdClosed|onAdCloseButtonTapped", "onAdClosed|onAdClose"},
             LOADED,
             {"finished", "finished"},
             [] { EXPECT_TRUE(SandboxScreen::banners().empty()); }},
            {"interstitial loaded",
             "Interstitial",
             nothing,
             [this] { load(); },
             {"Interstitial onInteractionAdLoad u-1"},
             {"request", "onAdReady"},
             LOADED,
             {"loaded"}},
            {"full-screen video served by the interstitial adapter",
             "FullVideo",
             nothing,
             [this] { load(); },
             {"Interstitial onInteractionAdLoad u-1"},
             {"request", "onAdReady"},
             LOADED,
             {"loaded"},
             [this] {
                 // The unit is an interstitial while the placement is a full-screen video: the
                 // listener gets the placement's type, the controller keeps its own.
                 EXPECT_EQ(c->type(), ad::AdvertManager::ADTYPE_INTERSTITIAL);
                 EXPECT_EQ(listener_->log()->back().type, ad::AdvertManager::ADTYPE_FULLVIDEO);
             }},
            {"interstitial load failed",
             "Interstitial",
             noFill(T),
             [this] { load(); },
             {"Interstitial onError message No fill"},
             {"request", "onAdFailed|No fill"},
             ERROR,
             {}},
            {"interstitial shown, its video started",
             "Interstitial",
             [this] { loaded(); },
             show,
             {"Interstitial onAdShow u-1", "Developer callback onInterstitialAdStartPlayingVideo :u-1"},
             {"onAdShow"},
             LOADED,
             {"showed"}},
            {"interstitial show failed",
             "Interstitial",
             [&] {
                 loaded();
                 // From here shows fail although the unit has loaded. The show call still returns
                 // true, as the failure arrives by callback, and neither an event nor a listener
                 // call follows.
                 showFails(T)();
             },
             show,
             {"Developer callback onInterstitialAdFailedToShow :u-1"},
             {},
             LOADED,
             {}},
            {"interstitial clicked",
             "Interstitial",
             [this] { shown(); },
             click,
             {"Interstitial onAdLeftApplication u-1"},
             {"onAdClick"},
             LOADED,
             {"clicked"}},
            {"interstitial video ended, closed",
             "Interstitial",
             [this] { shown(); },
             runOut,
             {"Developer callback onInterstitialAdEndPlayingVideo :u-1", "Interstitial onAdClosed u-1"},
             {"onAdClosed|AdClosed"},
             LOADED,
             {"finished"}},
            {"interstitial video failed",
             "Interstitial",
             [this] {
                 // The show itself succeeds and only the video fails, so the row expects onAdShow
                 // and showed, and the failure just in the log.
                 behave(sb::Sandbox::TOPON, [](sb::NetworkBehaviour& b) { b.videoFailRate = 1; });
                 loaded();
             },
             show,
             {"Interstitial onAdShow u-1",
              "Developer callback onInterstitialAdFailedToPlayVideo :u-1--code:5--msg:Show failed"},
             {"onAdShow"},
             LOADED,
             {"showed"}},
            {"rewarded loaded; not ready and asked once while pending",
             "RewardVideo",
             nothing,
             [this] {
                 load();
                 // The answer is still waiting for settle, so the unit is not ready even though
                 // the sandbox answers at once. The second load is accepted too, yet the row
                 // expects a single request event.
                 EXPECT_FALSE(p->isLoaded());
                 load();
             },
             {"VESSATopOnRewardVideoController ID u-1 isLoaded called state 1", "RewardVideo onInteractionAdLoad u-1"},
             {"request", "onAdReady"},
             LOADED,
             {"loaded"},
             [this] { EXPECT_TRUE(p->isLoaded()); }},
            {"rewarded load failed",
             "RewardVideo",
             noFill(T),
             [this] { load(); },
             {"RewardVideo onError message No fill"},
             {"request", "onAdFailed|No fill"},
             ERROR,
             {}},
            {"rewarded playback started",
             "RewardVideo",
             [this] { loaded(); },
             show,
             {"Rewardvideo onAdShow u-1"},
             {"onAdShow"},
             LOADED,
             {"showed"}},
            {"rewarded playback failed",
             "RewardVideo",
             [&] {
                 loaded();
                 // The order is the same as for the interstitial, but here the failure is reported
                 // as onAdFailed and the unit ends in ERROR.
                 showFails(T)();
             },
             show,
             {"Rewardvideo onErrorShow message Show failed"},
             {"onAdFailed|Show failed"},
             ERROR,
             {}},
            {"rewarded played to its end: reward, closed",
             "RewardVideo",
             [this] { shown(); },
             runOut,
             {"Developer onRewardedVideoAdPlayEnd------ u-1", "Rewardvideo onAdReward u-1",
              "Rewardvideo onAdClosed u-1"},
             {"onAdRewarded", "onAdClosed|onRewardedVideoAdPlayClosed"},
             LOADED,
             {"rewarded", "finished"}},
            {"rewarded closed early",
             "RewardVideo",
             [this] { shown(); },
             [] { ASSERT_TRUE(SandboxScreen::closePressed()); },
             {"Rewardvideo onAdClosed u-1"},
             {"onAdClosed|onRewardedVideoAdPlayClosed"},
             LOADED,
             {"finished"}},
            {"rewarded clicked",
             "RewardVideo",
             [this] { shown(); },
             click,
             {"Rewardvideo onAdClicked u-1"},
             {"onAdClick"},
             LOADED,
             {"clicked"}},
        });
}

// Admob event values carry the error code along with the message, such as "errcode 3 No fill" for
// a banner and "3 No fill" for the full-screen kinds. A tapped banner opens, leaves the app and
// closes in one go, so a single press gives three events and three listener calls.
TEST_F(AdapterCallbacksTest, Admob) {
    const char* A = sb::Sandbox::ADMOB;
    auto show = [this] { ASSERT_TRUE(p->show({}, {})); };
    auto runOut = [] { SandboxScreen::advance(5.0); };
    auto created = [](const char* id) {
        // Compares the whole list, so the given unit must be the only one created in the row and
        // u-1 must not have reached the network.
        return [id] { EXPECT_EQ(sb::MobileAds::createdUnitIds(), std::vector<std::string>{id}); };
    };
    check(A, {
                 {"banner loaded, on screen by itself",
                  "Banner",
                  nothing,
                  [this] { load(); },
                  {"VESSAAdAdmobBannerController show with u-1"},
                  {"request", "onAdReady"},
                  LOADED,
                  {"loaded"},
                  [] { EXPECT_EQ(SandboxScreen::banners().size(), 1u); }},
                 {"banner failed to load",
                  "Banner",
                  noFill(A),
                  [this] { load(); },
                  {"Banner onAdFailed message errcode 3 No fill"},
                  {"request", "onAdFailed|errcode 3 No fill"},
                  ERROR,
                  {}},
                 {"banner tapped: opening, leaving the app, closed",
                  "Banner",
                  [this] { loaded(); },
                  [] { ASSERT_TRUE(SandboxScreen::bannerPressed(sb::BannerEdge::Bottom)); },
                  {"Banner HandleOnAdLeavingApplication message"},
                  {"onAdShow", "onAdClick", "onAdClosed|Banner page closed"},
                  LOADED,
                  {"showed", "clicked", "finished"}},
                 {"banner in debug mode",
                  "Banner",
                  nothing,
                  [this] { load(); },
                  {std::string("VESSAAdAdmobBannerController show with ") + ADMOB_TEST_BANNER},
                  {"request", "onAdReady"},
                  LOADED,
                  {"loaded"},
                  created(ADMOB_TEST_BANNER),
                  true},
                 {"interstitial loaded",
                  "Interstitial",
                  nothing,
                  [this] { load(); },
                  {"VESSAAdAdmobInterstitialController load with u-1", "Interstitial onInteractionAdLoad"},
                  {"request", "onAdReady"},
                  LOADED,
                  {"loaded"}},
                 {"interstitial failed to load",
                  "Interstitial",
                  noFill(A),
                  [this] { load(); },
                  {"Interstitial onError message 3 No fill"},
                  {"request", "onAdFailed|3 No fill"},
                  ERROR,
                  {}},
                 {"interstitial opening",
                  "Interstitial",
                  [this] { loaded(); },
                  show,
                  {"Interstitial onAdShow"},
                  {"onAdShow"},
                  LOADED,
                  {"showed"}},
                 {"interstitial leaving the app",
                  "Interstitial",
                  [this] { shown(); },
                  [] { ASSERT_TRUE(SandboxScreen::clickPressed()); },
                  {"Interstitial onAdLeftApplication"},
                  {"onAdClick"},
                  LOADED,
                  {"clicked"}},
                 {"interstitial closed",
                  "Interstitial",
                  [this] { shown(); },
                  runOut,
                  {"Interstitial onAdClosed"},
                  {"onAdClosed|AdClosed"},
                  LOADED,
                  {"finished"}},
                 {"interstitial in debug mode",
                  "Interstitial",
                  nothing,
                  [this] { load(); },
                  {std::string("VESSAAdAdmobInterstitialController load with ") + ADMOB_TEST_FULLSCREEN},
                  {"request", "onAdReady"},
                  LOADED,
                  {"loaded"},
                  created(ADMOB_TEST_FULLSCREEN),
                  true},
                 {"rewarded loaded",
                  "RewardVideo",
                  nothing,
                  [this] { load(); },
                  {"VESSAAdAdmobRewardVideoController load with u-1", "RewardVideo onInteractionAdLoad"},
                  {"request", "onAdReady"},
                  LOADED,
                  {"loaded"}},
                 {"rewarded failed to load",
                  "RewardVideo",
                  noFill(A),
                  [this] { load(); },
                  {"RewardVideo onError message 3 No fill"},
                  {"request", "onAdFailed|3 No fill"},
                  ERROR,
                  {}},
                 {"rewarded opening",
                  "RewardVideo",
                  [this] { loaded(); },
                  show,
                  {"Rewardvideo onAdShow"},
                  {"onAdShow"},
                  LOADED,
                  {"showed"}},
                 {"rewarded failed to show",
                  "RewardVideo",
                  [&] {
                      loaded();
                      // Set after loading, which must succeed for the row to reach the show; the
                      // event value then holds code 5 and the message.
                      showFails(A)();
                  },
                  show,
                  {"Rewardvideo onErrorShow message 5 Show failed"},
                  {"onAdFailed|5 Show failed"},
                  ERROR,
                  {}},
                 {"rewarded: the user earned the reward, closed",
                  "RewardVideo",
                  [this] { shown(); },
                  runOut,
                  {"Rewardvideo onAdReward", "Rewardvideo onAdClosed"},
                  {"onAdRewarded", "onAdClosed|AdClosed"},
                  LOADED,
                  {"rewarded", "finished"}},
                 {"rewarded closed early",
                  "RewardVideo",
                  [this] { shown(); },
                  [] { ASSERT_TRUE(SandboxScreen::closePressed()); },
                  {"Rewardvideo onAdClosed"},
                  {"onAdClosed|AdClosed"},
                  LOADED,
                  {"finished"}},
                 {"rewarded in debug mode",
                  "RewardVideo",
                  nothing,
                  [this] { load(); },
                  {std::string("VESSAAdAdmobRewardVideoController load with ") + ADMOB_TEST_FULLSCREEN},
                  {"request", "onAdReady"},
                  LOADED,
                  {"loaded"},
                  created(ADMOB_TEST_FULLSCREEN),
                  true},
             });
}

// A Unity interstitial or rewarded unit gets its answer when isLoaded asks for it, so the rows
// load first and raise the callback with ask. The request event then falls into the preparation,
// and the ready row expects onAdReady alone. After a completed or skipped show the client fills
// the unit again, which adds another onAdReady and loaded.
TEST_F(AdapterCallbacksTest, Unity) {
    const char* U = sb::Sandbox::UNITY;
    // isLoaded is called for its effect on the client; its result is not needed.
    auto ask = [this] { (void)p->isLoaded(); };
    auto askOther = [this] {
        // Loads q without a listener, so anything the row's listener hears would have been
        // credited to u-1 by mistake. Both rows using this step expect nothing.
        ASSERT_TRUE(q->load({}, {}));
        (void)q->isLoaded();
    };
    auto show = [this] { ASSERT_TRUE(p->show({}, {})); };
    auto runOut = [] { SandboxScreen::advance(5.0); };
    // The rewarded rows expect values beginning with AdvertUnityInterstitial too, as both kinds
    // report the end of a show in the same words. A reward comes before the close, and a skipped
    // video gives none.
    check(U, {
                 {"banner loaded",
                  "Banner",
                  nothing,
                  [this] { load(); },
                  {"AdvertUnityBanner On Ready"},
                  {"request", "onAdReady"},
                  LOADED,
                  {"loaded"}},
                 {"banner load error",
                  "Banner",
                  noFill(U),
                  [this] { load(); },
                  {"No fill"},
                  {"request", "onAdFailed|No fill"},
                  ERROR,
                  {}},
                 {"banner shown, at the top",
                  "Banner",
                  [this] { loaded(); },
                  show,
                  {"AdvertUnityBanner Show called", "AdvertUnityBanner On Start"},
                  {"onAdShow"},
                  LOADED,
                  {"showed"},
                  [] {
                      ASSERT_EQ(SandboxScreen::banners().size(), 1u);
                      // Unity's banner is expected at the top and only after show, unlike TopOn's,
                      // which appears at the bottom on loading.
                      EXPECT_EQ(SandboxScreen::banners()[0].edge, sb::BannerEdge::Top);
                  }},
                 {"banner hidden and destroyed at close",
                  "Banner",
                  [this] {
                      loaded();
                      ASSERT_TRUE(p->show({}, {}));
                      // Lets the show be answered first, so onAdShow counts as preparation and
                      // only the closing is left to compare.
                      settle();
                  },
                  [this] { ASSERT_TRUE(p->close()); },
                  {"AdvertUnityBanner On Finish"},
                  {"onAdClosed|AdverUnityBanner On Finish"},
                  LOADED,
                  {"finished"},
                  [] {
                      EXPECT_TRUE(SandboxScreen::banners().empty());
                      EXPECT_FALSE(sb::UnityAds::IsReady("u-1")) << "destroyed: the client has to load it anew";
                  }},
                 {"interstitial ready", "Interstitial", [this] { load(); }, ask, {}, {"onAdReady"}, LOADED, {"loaded"}},
                 {"another unit ready", "Interstitial", [this] { load(); }, askOther, {}, {}, LOADED, {}},
                 {"interstitial failed to load",
                  "Interstitial",
                  [&] {
                      load();
                      // Refusing starts after the load call but before ask, the moment when the
                      // client answers, so the failure is raised by ask.
                      noFill(U)();
                  },
                  ask,
                  {"No fill"},
                  {"onAdFailed|No fill"},
                  ERROR,
                  {}},
                 {"another unit failed to load",
                  "Interstitial",
                  [&] {
                      load();
                      // The refusal meets u-2 here: u-1 has not been asked, so it gets no event
                      // and is expected to be LOADED.
                      noFill(U)();
                  },
                  askOther,
                  {},
                  {},
                  LOADED,
                  {}},
                 {"an error of no unit",
                  "Interstitial",
                  [this] { load(); },
                  [] { sb::UnityAds::raiseError("network down"); },
                  {"network down"},
                  {"onAdFailed|network down"},
                  ERROR,
                  {}},
                 {"interstitial show started",
                  "Interstitial",
                  [this] { loaded(); },
                  show,
                  {},
                  {"onAdShow"},
                  LOADED,
                  {"showed"}},
                 {"interstitial show finished completed (and filled again)",
                  "Interstitial",
                  [this] { shown(); },
                  runOut,
                  {},
                  {"onAdClosed|AdvertUnityInterstitial Finished", "onAdReady"},
                  LOADED,
                  {"finished", "loaded"}},
                 {"interstitial show failed",
                  "Interstitial",
                  [&] {
                      loaded();
                      // The show call is accepted and fails later by callback: the unit ends in
                      // ERROR with a Failed event, while the listener is expected to hear nothing.
                      showFails(U)();
                  },
                  show,
                  {},
                  {"onAdFailed|AdvertUnityInterstitial Failed"},
                  ERROR,
                  {}},
                 {"rewarded show finished completed",
                  "RewardVideo",
                  [this] { shown(); },
                  runOut,
                  {},
                  {"onAdRewarded", "onAdClosed|AdvertUnityInterstitial Finished", "onAdReady"},
                  LOADED,
                  {"rewarded", "finished", "loaded"}},
                 {"rewarded show skipped",
                  "RewardVideo",
                  [this] { shown(); },
                  [] { ASSERT_TRUE(SandboxScreen::closePressed()); },
                  {},
                  {"onAdClosed|AdvertUnityInterstitial Skipped", "onAdReady"},
                  LOADED,
                  {"finished", "loaded"}},
             });
}

}  // namespace
}  // namespace adtest
