// House ads, the publisher's own cross-promotion: listed in the ad configuration like any
// network, always filled from the shipped promotions, shown as a card with the promotion's
// creative, opening its address on a tap and reporting what every family reports.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AdsFixture.h"
#include "ads/networks/SandboxScreen.h"

namespace adtest {
namespace {

using sb::SandboxScreen;

// The opener is a plain function that can carry no state, so the addresses it receives are kept in
// this shared list. It outlives a single test and therefore has to be emptied in SetUp.
std::vector<std::string>& opened() {
    static std::vector<std::string> urls;
    return urls;
}
// Stands in for opening a browser: it notes the address and returns true, as if the page had
// opened.
bool recordOpen(const std::string& url) {
    opened().push_back(url);
    return true;
}

class HouseAdsTest : public AdsTest {
protected:
    // The opener is set after the base set-up and before any ad can be tapped, so no test opens a
    // real page.
    void SetUp() override {
        AdsTest::SetUp();
        opened().clear();
        eng::Shell::setOpener(&recordOpen);
    }
    // Takes the recorder out again, so that tests of other suites do not write into this list.
    void TearDown() override {
        eng::Shell::setOpener(nullptr);
        AdsTest::TearDown();
    }
    /// A manager whose one placement `name` of `type` has house units with these ids.
    ad::AdvertPlacement* houseOnly(const std::string& type, const std::vector<std::string>& ids) {
        // Joins the units with commas, putting none before the first: ids "a" and "b" give two
        // objects with one comma between them, and no ids give an empty adList.
        std::string units;
        for (const auto& id : ids)
            units += (units.empty() ? "" : ",") + std::string(R"({"source":"House","adid":")") + id +
                     R"(","loadSecond":0,"showTimes":0})";
        const std::string doc =
            R"({"vendorList":[{"name":"House","appid":"house"}],"placeList":[{"name":"p","type":")" + type +
            R"(","launchTime":0,"show":true,"adList":[)" + units + "]}]}";
        return managerWith(doc)->getPlacement(std::string("p"));
    }
};

TEST_F(HouseAdsTest, AnInterstitialShowsThePromotionItsUnitNamesAndATapOpensItsAddress) {
    auto* p = houseOnly("Interstitial", {"timberline-bullseye"});
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->controllers().size(), 1u);
    RecordingListener game;
    ASSERT_TRUE(p->load({}, game.ref()));
    settle();
    ASSERT_TRUE(p->isLoaded());
    ASSERT_TRUE(p->show({}, game.ref()));
    settle();
    const auto ad = SandboxScreen::current();
    // Both parts are needed: the screen may be empty, and the creative is itself optional, yet the
    // lines below read through both.
    ASSERT_TRUE(ad && ad->creative);
    EXPECT_EQ(ad->kind, sb::AdKind::Interstitial);
    EXPECT_EQ(ad->network, "House");
    EXPECT_EQ(ad->creative->title, "Bullseye: every throw counts");
    EXPECT_EQ(ad->creative->address, "https://vessa.example.com/games/bullseye");
    EXPECT_EQ(ad->creative->picture, "target");

    ASSERT_TRUE(SandboxScreen::clickPressed());
    settle();
    // Comparing the whole list also proves that one tap opens the address once.
    EXPECT_EQ(opened(), std::vector<std::string>{"https://vessa.example.com/games/bullseye"});
    // Five seconds are enough for the card to run out, which is what brings "finished" and
    // onAdClosed.
    SandboxScreen::advance(5.0);
    settle();
    EXPECT_FALSE(SandboxScreen::current());
    EXPECT_EQ(game.names(), (std::vector<std::string>{"loaded", "showed", "clicked", "finished"}));
    // The part shared by all reports of this unit. Only the closing report carries a value after
    // its event name.
    const std::string unit = "reporter,unity|ad-id,timberline-bullseye|event-name,";
    EXPECT_EQ(reported("House-Interstitial"),
              (std::vector<std::string>{unit + "request", unit + "onAdReady", unit + "onAdShow", unit + "onAdClick",
                                        unit + "onAdClosed|event-value,House finished"}));
    // Shown once: the unit loads again before its next show.
    EXPECT_FALSE(p->controllers()[0]->state() == ad::AdvertBaseController::STATE_LOADED);
}

TEST_F(HouseAdsTest, ARewardedCardRewardsWhenItRunsOutAndNotWhenClosedEarly) {
    // A card that runs out gives "rewarded" and then "finished". One closed early still gives
    // "finished", so the game must not take that event as a sign of a reward.
    const struct {
        bool closeEarly;
        std::vector<std::string> events;
    } cases[] = {{false, {"loaded", "showed", "rewarded", "finished"}}, {true, {"loaded", "showed", "finished"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closeEarly);
        resetAll();
        auto* p = houseOnly("RewardVideo", {"timberline-boss-rush"});
        RecordingListener game;
        ASSERT_TRUE(p->load({}, game.ref()));
        settle();
        ASSERT_TRUE(p->show({}, game.ref()));
        settle();
        ASSERT_TRUE(SandboxScreen::current());
        EXPECT_EQ(SandboxScreen::current()->kind, sb::AdKind::RewardedVideo);
        if (c.closeEarly) {
            EXPECT_TRUE(SandboxScreen::closePressed());
        } else
            SandboxScreen::advance(5.0);
        settle();
        EXPECT_EQ(game.names(), c.events);
    }
}

TEST_F(HouseAdsTest, UnitsThatNameNoPromotionTakeThemInTurnAndEveryLoadFills) {
    // "any" matches no promotion's id, which makes the unit take the next one in turn at each
    // load.
    auto* p = houseOnly("Interstitial", {"any"});
    std::vector<std::string> titles;
    // There are three promotions, so the fourth pass must come back to the first title. The unit
    // is loaded anew each time because a show uses up its ad.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(p->load({}, {}));
        settle();
        ASSERT_TRUE(p->isLoaded()) << "load " << i;
        ASSERT_TRUE(p->show({}, {}));
        settle();
        ASSERT_TRUE(SandboxScreen::current());
        titles.push_back(SandboxScreen::current()->creative->title);
        SandboxScreen::advance(5.0);
        settle();
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Boss Rush: ten bosses, one axe", "Bullseye: every throw counts",
                                                "Powder Keg: mind the barrels", "Boss Rush: ten bosses, one axe"}));
}

TEST_F(HouseAdsTest, PromotionsWithoutAWebAddressAreLeftOutAndNoneLeftFailsTheLoad) {
    // Builds a separate assets folder whose only promotions have addresses that are not web
    // addresses.
    const std::string dir = eng::Paths::persistentDataPath() + "/assets";
    std::filesystem::create_directories(dir + "/StreamingAssets");
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before it is read. The second literal needs the delimiter j because its text contains a
    // parenthesis followed by a quote, which would end a plain raw string.
    std::ofstream(dir + "/StreamingAssets/houseads.json")
        << R"({"promotions":[{"id":"a","title":"A","address":"file:///etc/passwd","picture":"axe"},)"
           R"j({"id":"b","title":"B","address":"javascript:alert(1)"}]})j";
    // Must come before the manager is made and the unit loads, so that the promotions are read
    // from this folder.
    eng::Paths::setAssetsDir(dir);
    auto* p = houseOnly("Interstitial", {"a"});
    ASSERT_TRUE(p->load({}, {}));
    settle();
    EXPECT_FALSE(p->isLoaded());
    EXPECT_EQ(p->controllers()[0]->state(), ad::AdvertBaseController::STATE_ERROR);
    // The failure is the last report. Promotion "a" is named by the unit and present in the file,
    // but having been left out it cannot be used, and no other is left to take its place.
    EXPECT_EQ(reported("House-Interstitial").back(),
              "reporter,unity|ad-id,a|event-name,onAdFailed|event-value,no promotion");
    EXPECT_EQ(log_.count("promotion left out"), 2);
}

}  // namespace
}  // namespace adtest
