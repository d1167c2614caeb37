// The question on personalised ads over the first level of a played game: asked once, the
// game still meanwhile, the answer stored and given to every network client, whose next
// requests carry it; changed in the pause panel; never asked when the run or the
// publisher's settings say not to.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <map>
#include "ServiceLevelFixture.h"
#include "ads/AdvertManager.h"
#include "engine/ui/UILayout.h"
#include "screens/ConsentPanel.h"
#include "screens/PausePanel.h"
#include "service/VESSAConsent.h"
#include "service/VessaSettings.h"

namespace {

namespace fs = std::filesystem;
namespace sb = Vessa::advertisement::sandbox;
using Vessa::VESSAConsent;

// The three networks whose stored consent the tests compare. The requests themselves are compared
// for TOPON and ADMOB only where consentOfNextRequests() gathers them.
const char* const kNetworks[] = {sb::Sandbox::TOPON, sb::Sandbox::ADMOB, sb::Sandbox::UNITY};

// Each test loads level 1, finds the panel by its path under the canvas and answers it with a tap
// on the screen. The result is then read in three places: the stored preference, the consent each
// sandbox network holds, and the consent its requests carried. Permission to ask is switched on
// before every test and reset after it, because it outlives the loaded scene.
class ConsentPanelTest : public svclevel::ServiceLevelTest {
protected:
    void SetUp() override {
        ServiceLevelTest::SetUp();
        eng::installTapRouting(engine());
        VESSAConsent::setAskingAllowed(true);
    }
    void TearDown() override {
        VESSAConsent::reset();
        ServiceLevelTest::TearDown();
        // assets_ is filled only by useSettings(), so the other tests skip this and keep the
        // shipped folder throughout.
        if (!assets_.empty()) {
            // The next test of the process reads the shipped assets again, not a removed folder.
            eng::Paths::setAssetsDir(TIMBERLINE_SOURCE_DIR "/assets");
            // The reset follows the change of folder, as in useSettings(), so that settings read
            // from here on come from the folder now in force.
            Vessa::VessaSettings::reset();
            std::error_code ec;
            fs::remove_all(assets_, ec);
        }
    }
    void loadFirstLevel() {
        loadLevel("1", [](eng::Scene& s) { target(s, 0, 0); });
    }
    // Null when nothing lies at the path: asked() takes that as no question, tap() as a failure.
    eng::GameObject* part(const std::string& path) {
        eng::Transform* t = canvas().transform().find(path);
        return t ? &t->gameObject() : nullptr;
    }
    // The panel must exist and be active together with all its parents; a hidden panel counts as
    // not asked.
    bool asked() {
        eng::GameObject* panel = part("ConsentPanel");
        return panel && panel->activeInHierarchy();
    }
    /// A tap on the button at `path`, through the engine's tap routing.
    void tap(const std::string& path) {
        eng::GameObject* obj = part(path);
        ASSERT_NE(obj, nullptr) << path;
        // The button's rectangle is laid out for the current screen size, so its centre is a point
        // tapScreen() can use directly.
        const eng::Vec2 screen{float(engine().settings().screenWidth), float(engine().settings().screenHeight)};
        tapScreen(eng::layoutRect(*obj->getComponent<eng::Button>(), screen).center());
    }
    /// The consent the last request of each network carried, after a load of every unit.
    std::vector<sb::AdConsent> consentOfNextRequests() {
        // Requests still pending (the game's clock stood still) are answered first.
        sb::Sandbox::advance(1.0);
        frames(1);
        auto* placement = Vessa::advertisement::AdvertManager::Instance()->getPlacement(std::string(svclevel::kRevive));
        // Loading every unit by hand makes fresh requests after the consent has changed, instead
        // of relying on ones made earlier.
        for (const auto& unit : placement->controllers()) unit->load({}, placement);
        std::vector<sb::AdConsent> out;
        for (const char* n : {sb::Sandbox::TOPON, sb::Sandbox::ADMOB}) {  // Unity units load by themselves
            // The list holds the earlier requests too, so the last entry is the one to read. A
            // network without requests yields Unset.
            const auto requests = sb::Sandbox::requestConsents(n);
            out.push_back(requests.empty() ? sb::AdConsent::Unset : requests.back());
        }
        return out;
    }
    /// The shipped assets in a folder of the test's own, with `settings` as settings.json.
    void useSettings(const std::string& settings) {
        assets_ = fs::path(dataDirOfTest()) / "assets";
        fs::copy(TIMBERLINE_SOURCE_DIR "/assets", assets_, fs::copy_options::recursive);
        // The copy must come first: it brings the StreamingAssets folder, which a stream does not
        // create. The unnamed stream closes at the end of this statement, so the file is fully
        // written before the settings are reset.
        std::ofstream(assets_ / "StreamingAssets" / "settings.json") << settings;
        eng::Paths::setAssetsDir(assets_.string());
        Vessa::VessaSettings::reset();
    }
    std::string dataDirOfTest() const { return eng::Paths::dataDir(); }

    // Empty while the shipped assets are in use; otherwise the folder TearDown() has to remove.
    fs::path assets_;
};

TEST_F(ConsentPanelTest, AskedOnceTheAnswerIsStoredAndReachesEveryNetworkClient) {
    struct Case {
        const char* button;
        int stored;
        sb::AdConsent consent;
    };
    for (const Case& k : {Case{"ConsentPanel/Yes", 1, sb::AdConsent::Personalised},
                          Case{"ConsentPanel/No", 0, sb::AdConsent::NonPersonalised}}) {
        SCOPED_TRACE(k.button);
        // Both answers are tried in one test, so the second round must not find the first one's
        // answer, neither in the preferences nor in the networks.
        eng::Preferences::shared().deleteKey(VESSAConsent::PREFERENCE_TAG_ADCONSENT);
        for (const char* n : kNetworks) sb::Sandbox::setConsent(n, sb::AdConsent::Unset);
        loadFirstLevel();
        ASSERT_TRUE(asked());
        EXPECT_EQ(engine().timeScale, 0.0f);
        const double before = engine().time();
        run(1.0);
        EXPECT_EQ(engine().time(), before) << "the game waits for the answer";
        EXPECT_EQ(pref(VESSAConsent::PREFERENCE_TAG_ADCONSENT), 0);
        // A missing key and a stored No both read as 0 above; only hasKey() tells an open question
        // from a refusal.
        EXPECT_FALSE(eng::Preferences::shared().hasKey(VESSAConsent::PREFERENCE_TAG_ADCONSENT));

        tap(k.button);
        EXPECT_FALSE(asked());
        EXPECT_EQ(engine().timeScale, 1.0f);
        EXPECT_EQ(pref(VESSAConsent::PREFERENCE_TAG_ADCONSENT), k.stored);
        for (const char* n : kNetworks) EXPECT_EQ(sb::Sandbox::consent(n), k.consent) << n;
        for (sb::AdConsent c : consentOfNextRequests()) EXPECT_EQ(c, k.consent);
        EXPECT_TRUE(axes().empty()) << "the tap on the answer threw no axe";

        // A second load with the answer stored, the consent panel must stay away.
        loadFirstLevel();
        EXPECT_FALSE(asked()) << "asked once";
    }
}

TEST_F(ConsentPanelTest, TheFirstRequestsWaitForTheAnswerAndCarryIt) {
    // Counts taken before the level loads, so that requests already on record are not mistaken for
    // new ones. With 2 before and 4 after, only entries 2 and 3 are examined.
    std::map<std::string, std::size_t> before;
    for (const char* n : kNetworks) before[n] = sb::Sandbox::requestConsents(n).size();
    loadFirstLevel();  // its start asks for the level-end ad and the revive video
    ASSERT_TRUE(asked());
    // Thirty steps of 0.1 s give the networks 3 s of their own time while the game's clock stands
    // still, long enough for a load that was not held back to show.
    for (int i = 0; i < 30; ++i) {
        sb::Sandbox::advance(0.1);
        frames(1);
    }
    for (const char* n : kNetworks)
        EXPECT_EQ(sb::Sandbox::requestConsents(n).size(), before[n]) << n << ": a request before the answer";
    tap("ConsentPanel/No");
    sb::Sandbox::advance(1.0);
    frames(2);
    for (const char* n : kNetworks) {
        const auto requests = sb::Sandbox::requestConsents(n);
        EXPECT_GT(requests.size(), before[n]) << n << ": the held loads go out with the answer";
        for (std::size_t i = before[n]; i < requests.size(); ++i)
            EXPECT_EQ(requests[i], sb::AdConsent::NonPersonalised) << n;
    }
    auto* revive = Vessa::advertisement::AdvertManager::Instance()->getPlacement(std::string(svclevel::kRevive));
    EXPECT_TRUE(revive->isLoaded()) << "and fill the revive video";
}

TEST_F(ConsentPanelTest, NoPauseWhileTheQuestionIsUp) {
    loadFirstLevel();
    ASSERT_TRUE(asked());
    auto* pause = canvas().gameObject().getComponent<PausePanel>();
    engine().input().injectKeyDown(eng::Key::P);
    frames(1);
    EXPECT_FALSE(pause->paused()) << "key P";
    // Calls the method directly, so the refusal has to come from Pause() itself and not from the
    // panel covering the button.
    pause->Pause();  // what the HUD's pause button calls
    frames(1);
    EXPECT_FALSE(pause->paused()) << "the pause button";
    EXPECT_FALSE(part("PausePanel")->activeInHierarchy());
    EXPECT_TRUE(asked());
    tap("ConsentPanel/Yes");
    engine().input().injectKeyDown(eng::Key::P);
    frames(1);
    EXPECT_TRUE(pause->paused()) << "once answered, P pauses";
}

TEST_F(ConsentPanelTest, ThePausePanelChangesTheAnswerAndSaysIt) {
    loadFirstLevel();
    ASSERT_TRUE(asked());
    tap("ConsentPanel/No");
    tap("PauseButton");
    ASSERT_TRUE(canvas().gameObject().getComponent<PausePanel>()->paused());
    auto label = [&] { return part("PausePanel/AdConsent/Text")->getComponent<eng::TextWidget>()->text; };
    EXPECT_EQ(label(), "Personalised ads: off");
    // The order matters: the answer so far is No, so the first tap must turn the ads on and the
    // second off again.
    const std::pair<int, sb::AdConsent> toggles[] = {{1, sb::AdConsent::Personalised},
                                                     {0, sb::AdConsent::NonPersonalised}};
    for (const auto& [stored, consent] : toggles) {
        tap("PausePanel/AdConsent");
        EXPECT_EQ(pref(VESSAConsent::PREFERENCE_TAG_ADCONSENT), stored);
        EXPECT_EQ(label(), stored ? "Personalised ads: on" : "Personalised ads: off");
        for (const char* n : kNetworks) EXPECT_EQ(sb::Sandbox::consent(n), consent) << n;
        for (sb::AdConsent c : consentOfNextRequests()) EXPECT_EQ(c, consent);
    }
}

TEST_F(ConsentPanelTest, NotAskedWhenTheRunOrThePublisherSaysNot) {
    VESSAConsent::setAskingAllowed(false);  // a tool's or a test's run
    loadFirstLevel();
    EXPECT_FALSE(asked());
    EXPECT_EQ(engine().timeScale, 1.0f);

    // Asking is allowed again, so that only the publisher's setting can keep the panel away in the
    // second half.
    VESSAConsent::setAskingAllowed(true);
    useSettings(R"({"ask_ad_consent": false})");
    loadFirstLevel();
    EXPECT_FALSE(asked());
    EXPECT_FALSE(eng::Preferences::shared().hasKey(VESSAConsent::PREFERENCE_TAG_ADCONSENT)) << "stays unset";
    for (const char* n : kNetworks) EXPECT_EQ(sb::Sandbox::consent(n), sb::AdConsent::Unset) << n;
    for (sb::AdConsent c : consentOfNextRequests()) EXPECT_EQ(c, sb::AdConsent::Unset);
}

}  // namespace
