// Reading the ad configuration: vendors, placements, ad entries, refusals, the remote body.
#include "AdsFixture.h"

#include <set>

#include "ads/networks/AdmobSdk.h"
#include "ads/networks/SandboxScreen.h"
#include "ads/networks/TopOnSdk.h"
#include "ads/networks/UnitySdk.h"

namespace adtest {
namespace {

using ad::AdvertManager;

// Holds one placement object without list brackets, so a test adds "[" and "]" or can join it to
// others. Its single TopOn unit gives controllers() exactly one entry when TopOn is registered and
// none when it is not.
const char* kInterstitial = R"({"name":"levelend_it","type":"Interstitial","launchTime":0,"show":true,"adList":[
    {"source":"TopOn","adid":"t-it","loadSecond":60,"showTimes":1}]})";

class AdvertManagerTest : public AdsTest {};

TEST_F(AdvertManagerTest, ShippedConfigurationServesTheGamesPlacements) {
    // Calls getInstance directly with no configuration of its own, so the text comes from the
    // shipped resources. The log line below proves which source was read.
    auto* m = AdvertManager::getInstance(std::string("Timberline"), std::string("desc"), false);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(log_.contains("VESSAMSG AdvertManager getPreferenceString from Resources"));
    EXPECT_TRUE(sb::TopOnSdk::started());
    EXPECT_TRUE(sb::UnityAds::initialized());
    EXPECT_TRUE(sb::MobileAds::initialized());
    const std::pair<const char*, int> placements[] = {
        {"levelend_it", AdvertManager::ADTYPE_INTERSTITIAL},
        {"pastlevel_rv", AdvertManager::ADTYPE_REWARDVIDEO},
        {"setupbanner_position", AdvertManager::ADTYPE_BANNER},
    };
    for (const auto& [name, type] : placements) {
        auto* p = m->getPlacement(std::string(name));
        ASSERT_NE(p, nullptr) << name;
        EXPECT_EQ(p->type(), type) << name;
        EXPECT_FALSE(p->controllers().empty()) << name;
    }
    // The set keeps each source name once, so two units of the same network count as one. The
    // banner placement is not held to this rule.
    for (const char* name : {"levelend_it", "pastlevel_rv"}) {
        std::set<std::string> networks;
        for (auto& c : m->getPlacement(std::string(name))->controllers()) networks.insert(c->source());
        EXPECT_GT(networks.size(), 1u) << name;
    }
}

// The first object with a name fixes type, play model, launch time and show flag. A later object
// of that name only adds its adList to the end, so the table still holds one placement.
TEST_F(AdvertManagerTest, RepeatedPlacementNameKeepsFirstSettingsAndAppendsUnits) {
    auto* m = managerWith(configWith(R"([
        {"name":"p","type":"Interstitial","playModel":"Rotate","launchTime":0,"show":true,
         "adList":[{"source":"TopOn","adid":"first","loadSecond":0,"showTimes":0}]},
        {"name":"p","type":"RewardVideo","playModel":"Random","launchTime":9,"show":false,
         "adList":[{"source":"Admob","adid":"second","loadSecond":0,"showTimes":0},
                   {"source":"Unity","adid":"third","loadSecond":0,"showTimes":0}]}])"));
    auto* p = m->getPlacement(std::string("p"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(m->placementCount(), 1u);
    EXPECT_EQ(p->type(), AdvertManager::ADTYPE_INTERSTITIAL);
    EXPECT_EQ(p->showType(), ad::AdvertPlacement::SHOWTYPE_ROTATE);
    EXPECT_EQ(p->ValidLaunchTime(), 0);
    EXPECT_TRUE(p->ifShow());
    // Must stop the test on a wrong size, because the loop below indexes three controllers.
    ASSERT_EQ(p->controllers().size(), 3u);
    // The event tag is the source plus the placement's type. The Admob and Unity units were listed
    // under a RewardVideo object, yet carry "Interstitial" because the first object's type decides
    // which adapter is made.
    const std::pair<const char*, const char*> expected[] = {
        {"TopOn", "TopOn-Interstitial"}, {"Admob", "Admob-Interstitial"}, {"Unity", "Unity-Interstitial"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(p->controllers()[i]->source(), expected[i].first);
        EXPECT_EQ(p->controllers()[i]->EventTagName(), expected[i].second);
    }
}

TEST_F(AdvertManagerTest, NotinitRecordsTheVendorWithoutStartingIt) {
    // Nothing is split when the client is not started, so any appid form is recorded.
    for (const std::string appid : {"a|bcdefgh", "no-bar-at-all"}) {
        // Needed on each pass: getInstance hands back an existing manager, so without a reset the
        // second appid would meet the state left by the first.
        resetAll();
        auto* m = managerWith(configWith("[" + std::string(kInterstitial) + "]",
                                         R"([{"name":"TopOn","appid":")" + appid + R"(","notinit":true}])"));
        EXPECT_FALSE(sb::TopOnSdk::started());
        EXPECT_EQ(m->getAppId(std::string("TopOn")), appid);
        // A recorded vendor is enough for its units to be accepted. The TopOn client has not been
        // started, yet the placement gets its controller.
        EXPECT_EQ(m->getPlacement(std::string("levelend_it"))->controllers().size(), 1u) << appid;
    }
    // Written during the first pass and still there, since resetAll() leaves the log alone. The
    // key "bcdefgh" has 7 characters, a third of which rounds down to 2, so five stars and "gh"
    // remain.
    EXPECT_TRUE(log_.contains("VESSAMSG AdvertManager initVendor source TopOn appId a|*****gh notinit True"));
}

TEST_F(AdvertManagerTest, VendorsTakeEffectBeforePlacementsAndAThirdTableIsRefused) {
    auto* m = managerWith(configWith("[" + std::string(kInterstitial) + "]"));
    // The base for the count below: building the manager starts TopOn once, and the refused
    // document then brings it to 2.
    EXPECT_EQ(sb::TopOnSdk::initCount(), 1);
    auto* first = m->getPlacement(std::string("levelend_it"));

    // A document without "placeList" still starts its vendors, then is refused.
    EXPECT_FALSE(m->libInitByJConfig(std::string(R"({"vendorList":[{"name":"TopOn","appid":"x|yyyyyy"}]})")));
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error, "VESSAMSG AdvertManager libInitByJConfig placelist null"));
    EXPECT_EQ(sb::TopOnSdk::initCount(), 2);
    // The same pointer shows that a refused document neither replaces the table nor uses up the
    // backup slot, which the next call still needs free.
    EXPECT_EQ(m->getPlacement(std::string("levelend_it")), first);

    // The second table of the run moves the first one to the backup slot.
    EXPECT_TRUE(m->libInitByJConfig(configWith("[" + std::string(kInterstitial) + "]")));
    EXPECT_TRUE(m->hasBackup());
    // Lookup by name now answers from the newer table. Pointers fetched earlier keep naming the
    // placement of the table that moved to the backup slot.
    auto* second = m->getPlacement(std::string("levelend_it"));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // Reading a configuration starts no load: a new unit stays idle until its placement is asked
    // to load.
    EXPECT_EQ(second->controllers()[0]->state(), ad::AdvertBaseController::STATE_IDLE);

    // A third: its vendors take effect, its placements do not.
    const bool accepted = m->libInitByJConfig(
        configWith(R"([{"name":"third","type":"Interstitial","launchTime":0,"show":true,"adList":[]}])",
                   R"([{"name":"Unity","appid":"late-game"},{"name":"vivo","appid":"v"}])"));
    // The result speaks for the placements only. The vendors of this document have already been
    // applied by the time false is returned, as the checks below show.
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error,
                              "VESSAMSG AdvertManager libInitByJConfig placelist and bk placelist all not null"));
    // The Unity client was given the new game id even though the document as a whole was refused.
    EXPECT_EQ(sb::UnityAds::gameId(), "late-game");
    // A vendor name the manager does not know is logged as an error, but its app id is recorded
    // all the same and can be read back.
    EXPECT_EQ(m->getAppId(std::string("vivo")), std::string("v"));
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error, "VESSAMSG AdvertManager initVendor unknow adname vivo"));
    EXPECT_EQ(m->getPlacement(std::string("third")), nullptr);
    // The second table stays in use after the refusal, and the placement "third" is not merged
    // into it.
    EXPECT_EQ(m->getPlacement(std::string("levelend_it")), second);
}

TEST_F(AdvertManagerTest, GetInstanceAgainKeepsDebugFlagAndReplacesGivenTexts) {
    auto* m = managerWith(configWith("[]"));
    // An empty optional means "keep the present text": the name stays, while the given description
    // replaces the old one. The debug flag is fixed when the manager is created, so the true
    // passed here has no effect.
    EXPECT_EQ(AdvertManager::getInstance(std::nullopt, std::string("desc2"), true), m);
    EXPECT_EQ(m->AppName(), std::string("Timberline"));
    EXPECT_EQ(m->AppDesc(), std::string("desc2"));
    EXPECT_FALSE(m->ifDebug());
}

TEST_F(AdvertManagerTest, InstanceBeforeGetInstanceIsNullWithAnErrorLine) {
    // Instance() only looks up the manager and never creates it. A caller that may run before
    // getInstance() has to handle null.
    EXPECT_EQ(AdvertManager::Instance(), nullptr);
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error, "VESSAMSG AdvertManager getInstance return null"));
}

// One ad entry that must be refused, with the error it must log. The test puts a valid Admob entry
// behind it to see whether that one survives.
struct AdEntryCase {
    const char* name;
    // Goes into the placement's "type" as it stands, so it also decides whether the valid Admob
    // entry can be served.
    const char* placementType;
    const char* entry;
    // Only the part after the common prefix "VESSAMSG AdvertPlacement adver ", which the check
    // adds.
    const char* expectedLine;
};

TEST_F(AdvertManagerTest, AdEntriesThatCannotBeServedAreSkippedAlone) {
    // The type text is matched with its case. "banner" is not recognised and ends up as type 1,
    // the same number that "Splash" gives, so both are refused with "unknow type 1". The two
    // counts must be present and whole numbers: the text "60" and the fraction 1.5 are refused,
    // not converted.
    const AdEntryCase cases[] = {
        {"no source", "Interstitial", R"({"adid":"a","loadSecond":0,"showTimes":0})",
         "addAdvertController param invalid"},
        {"unregistered", "Interstitial", R"({"source":"GDT","adid":"a","loadSecond":0,"showTimes":0})",
         "addAdvertController not init"},
        {"no adapter", "Interstitial", R"({"source":"TT","adid":"a","loadSecond":0,"showTimes":0})",
         "addAdvertController unknow source TT"},
        {"splash", "Splash", R"({"source":"TopOn","adid":"a","loadSecond":0,"showTimes":0})",
         "addAdvertController TopOn unknow type 1"},
        {"lower-case banner", "banner", R"({"source":"Unity","adid":"a","loadSecond":0,"showTimes":0})",
         "addAdvertController Unity unknow type 1"},
        {"no loadSecond", "Interstitial", R"({"source":"TopOn","adid":"a","showTimes":0})",
         "addAdvertController loadSecond missing or not an integer"},
        {"text loadSecond", "Interstitial", R"({"source":"Admob","adid":"a","loadSecond":"60","showTimes":0})",
         "addAdvertController loadSecond missing or not an integer"},
        {"no showTimes", "RewardVideo", R"({"source":"Admob","adid":"a","loadSecond":60})",
         "addAdvertController showTimes missing or not an integer"},
        {"fraction showTimes", "RewardVideo", R"({"source":"Admob","adid":"a","loadSecond":60,"showTimes":1.5})",
         "addAdvertController showTimes missing or not an integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetAll();
        // The valid entry and the vendors stay the same from case to case, so lines left from an
        // earlier case could satisfy this one's check.
        log_.clear();
        // The refused entry comes first in adList. If it ended the reading of the list, the Admob
        // entry after it would be lost and the count at the end would show it.
        const std::string places = std::string(R"([{"name":"p","type":")") + c.placementType +
                                   R"(","launchTime":0,"show":true,"adList":[)" + c.entry +
                                   R"(,{"source":"Admob","adid":"ok","loadSecond":0,"showTimes":0}]}])";
        // Registers TopOn, Admob, Unity and TT but not GDT. GDT therefore fails as "not init",
        // while TT passes that step and fails later because no adapter exists for it.
        auto* m = managerWith(configWith(places, R"([{"name":"TopOn","appid":"a|bbbbbb"},)"
                                                 R"({"name":"Admob","appid":"x"},{"name":"Unity","appid":"u"},)"
                                                 R"({"name":"TT","appid":"t"}])"));
        auto* p = m->getPlacement(std::string("p"));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(
            log_.contains(eng::LogChannel::Error, std::string("VESSAMSG AdvertPlacement adver ") + c.expectedLine));
        // In a "Splash" or "banner" placement the Admob entry is refused as well, because its type
        // cannot be served either. Those placements exist with no controllers, and the others keep
        // exactly one.
        const bool servable = std::string(c.placementType) != "Splash" && std::string(c.placementType) != "banner";
        EXPECT_EQ(p->controllers().size(), servable ? 1u : 0u);
    }
}

TEST_F(AdvertManagerTest, PlacementsWithMissingOrWrongTypedRequiredMembersAreSkipped) {
    // Each pair holds the members given to the placement and the one member the error must name.
    // launchTime has to be a whole number, so "3" and 2.5 fail. show has to be a JSON boolean, so
    // "true" and 1 fail.
    const std::pair<const char*, const char*> cases[] = {
        {R"("show":true)", "launchTime"},
        {R"("launchTime":"3","show":true)", "launchTime"},
        {R"("launchTime":2.5,"show":true)", "launchTime"},
        {R"("launchTime":0)", "show"},
        {R"("launchTime":0,"show":"true")", "show"},
        {R"("launchTime":0,"show":1)", "show"},
    };
    for (const auto& [members, missing] : cases) {
        SCOPED_TRACE(members);
        resetAll();
        log_.clear();
        // The bad placement stands before the good one, so finding "good" proves that skipping
        // does not end the list. "good" has no adList at all, which is a lesser fault than a
        // missing launchTime or show.
        const std::string places = std::string(R"([{"name":"bad","type":"Interstitial",)") + members +
                                   R"(,"adList":[]},{"name":"good","type":"Interstitial","launchTime":0,"show":true}])";
        auto* m = managerWith(configWith(places));
        EXPECT_EQ(m->getPlacement(std::string("bad")), nullptr);
        ASSERT_NE(m->getPlacement(std::string("good")), nullptr);
        EXPECT_TRUE(log_.contains(eng::LogChannel::Error,
                                  std::string("VESSAMSG AdvertManager libInitByJConfig place bad skipped: ") + missing +
                                      " missing or of the wrong type"));
        // A placement without adList is reported as an error but kept, unlike "bad", which is
        // dropped.
        EXPECT_TRUE(log_.contains(eng::LogChannel::Error, "libInitByJConfig place good without adlist "));
    }
}

TEST_F(AdvertManagerTest, DocumentsThatAreNotJsonObjectsAreRefused) {
    auto* m = managerWith(configWith("[" + std::string(kInterstitial) + "]"));
    // Covers empty text, text that is not JSON, JSON that is a list or a string, and an object cut
    // short. All of them give the same error line.
    const char* texts[] = {"", "not json", "[1,2]", "\"text\"", "{\"vendorList\": ["};
    for (const char* t : texts) {
        // Each text must produce the error line itself, since all of them expect the same one.
        log_.clear();
        EXPECT_FALSE(m->libInitByJConfig(std::string(t))) << t;
        EXPECT_TRUE(
            log_.contains(eng::LogChannel::Error, "VESSAMSG AdvertManager libInitByJConfig config not a json object"))
            << t;
    }
    EXPECT_FALSE(m->libInitByJConfig(std::nullopt));
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error, "VESSAMSG AdvertManager libInitByJConfig param null"));
    // vendorList is required even when placeList is there. A missing list is a refusal, while an
    // empty placeList next to vendors is accepted elsewhere in these tests.
    EXPECT_FALSE(m->libInitByJConfig(std::string(R"({"placeList":[]})")));
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error, "VESSAMSG AdvertManager libInitByJConfig vendorlist null"));
    // None of the refusals above moved the table to the backup slot, so a good document could
    // still be taken afterwards.
    EXPECT_FALSE(m->hasBackup());
    EXPECT_NE(m->getPlacement(std::string("levelend_it")), nullptr);
}

TEST_F(AdvertManagerTest, AStoredTextThatIsNotJsonDoesNotStopTheStart) {
    // Has to be stored before getInstance, which reads the stored text while it creates the
    // manager.
    Vessa::VESSAUtil::setPreferenceString(Vessa::VESSAUtil::PREFERENCE_TAG_ADCONFIG, "{broken");
    auto* m = AdvertManager::getInstance(std::string("a"), std::string("b"), false);
    ASSERT_NE(m, nullptr);
    // A broken stored text does not fall back to the shipped configuration: the manager exists but
    // has no placements at all.
    EXPECT_EQ(m->placementCount(), 0u);
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error, "libInitByJConfig config not a json object"));
}

// To start TopOn its appid is split at the bar into app id and key. Without a bar the vendor is
// not recorded either, unlike a notinit vendor, whose appid is kept in whatever form it has.
TEST_F(AdvertManagerTest, TopOnAppIdWithoutBarIsReportedAndSkipped) {
    auto* m = managerWith(configWith("[" + std::string(kInterstitial) + "]", R"([{"name":"TopOn","appid":"no-bar"}])"));
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error, "VESSAMSG AdvertManager initVendor TopOn appid without |"));
    EXPECT_FALSE(sb::TopOnSdk::started());
    EXPECT_FALSE(m->getAppId(std::string("TopOn")));
    // The placement itself is still created. Only its TopOn unit is refused, because the vendor
    // was never registered.
    EXPECT_TRUE(m->getPlacement(std::string("levelend_it"))->controllers().empty());
}

TEST_F(AdvertManagerTest, TopOnApplicationKeyNeverReachesTheLogInTheClear) {
    managerWith(configWith("[]"));  // key "key-abcdef-9876"
    // The key has 15 characters and at most 4 may be shown, which leaves 11 stars before "9876".
    const std::string masked = std::string(11, '*') + "9876";
    EXPECT_TRUE(
        log_.contains("VESSAMSG AdvertManager initVendor source TopOn appId app-1|" + masked + " notinit False"));
    EXPECT_TRUE(log_.contains("VESSAMSG AdvertManager initVendor init TopOn channel  appid app-1 appkey " + masked +
                              " ifdebug False"));
    // Goes through every line written, not only the two vendor lines above, so a new log call that
    // prints the key fails here too.
    for (const auto& line : log_.lines()) EXPECT_EQ(line.text.find("key-abcdef"), std::string::npos) << line.text;
    EXPECT_EQ(sb::TopOnSdk::appId(), "app-1");
}

TEST(TopOnAppIdMask, ShortKeysShowAtMostAThirdOfThemselves) {
    // The shown tail is a third of the key's length, rounded down and at most 4 characters. "key"
    // has 3, so 1 is shown; "key-5678" has 8, so 2; "a-much-longer-key" has 17, a third would be
    // 5, and the limit makes it 4. Text without a bar is returned unchanged.
    const struct {
        const char* appId;
        const char* shown;
    } cases[] = {
        {"app|", "app|"},
        {"app|k", "app|*"},
        {"app|ke", "app|**"},
        {"app|key", "app|**y"},
        {"app|keys", "app|***s"},
        {"app|key-5", "app|****5"},
        {"app|key-56", "app|****56"},
        {"app|key-5678", "app|******78"},
        {"app|key-567890", "app|*******890"},
        {"app|key-56789012", "app|********9012"},
        {"app|a-much-longer-key", "app|*************-key"},
        {"no-bar", "no-bar"},
        {"app|key|more", "app|******re"},  // everything after the first bar is the key
    };
    for (const auto& c : cases) EXPECT_EQ(ad::maskTopOnAppId(c.appId), c.shown) << c.appId;
}

// The start logs the configuration text it read, so the key has to be hidden even where no JSON
// tree can be built from that text.
TEST_F(AdvertManagerTest, TopOnKeyIsMaskedInConfigurationTextThatDoesNotParse) {
    const std::string full = configWith("[]");
    // The second text ends inside the key, with no closing quote to mark its end. The last one is
    // valid JSON, but its vendorList is an object instead of a list and the key appears again
    // alone under another member.
    const std::string texts[] = {
        full.substr(0, full.size() - 3),                                                       // cut short
        full.substr(0, full.find("9876")),                                                     // cut inside the key
        "{broken " + full,                                                                     // broken before it
        R"({"vendorList": {"appid" : "app-1|key-abcdef-9876"}, "again": "key-abcdef-9876"})",  // parses, odd shape
    };
    for (const auto& text : texts) {
        log_.clear();
        Vessa::VESSAUtil::setPreferenceString(Vessa::VESSAUtil::PREFERENCE_TAG_ADCONFIG, text);
        // Drops the manager of the previous pass. Otherwise getInstance would return it without
        // reading the text just stored.
        AdvertManager::reset();
        ASSERT_NE(AdvertManager::getInstance(std::string("a"), std::string("b"), false), nullptr);
        // Makes sure the configuration was logged at all. Without this the search below would also
        // pass on an empty log.
        EXPECT_TRUE(log_.contains("VESSAMSG AdvertManager Init config by ")) << text;
        for (const auto& line : log_.lines()) EXPECT_EQ(line.text.find("key-abcdef"), std::string::npos) << line.text;
    }
    // A stored text is read at the next start, so it is taken out again once the loop is done.
    Vessa::VESSAUtil::delPreference(Vessa::VESSAUtil::PREFERENCE_TAG_ADCONFIG);
}

TEST_F(AdvertManagerTest, RemoteBodyIsReadAndStoredOnlyWhenNewAndAccepted) {
    auto* m = managerWith(configWith("[" + std::string(kInterstitial) + "]"));
    auto* first = m->getPlacement(std::string("levelend_it"));
    const std::string key = Vessa::VESSAUtil::PREFERENCE_TAG_ADCONFIG;

    EXPECT_FALSE(m->applyRemoteConfigBody(std::string("[]")));  // not an object: nothing changes
    // An empty string means nothing is stored. The text the manager was started with is not in the
    // preferences, which matters for the comparison further down.
    EXPECT_EQ(Vessa::VESSAUtil::getPreferenceString(key), "");
    EXPECT_FALSE(m->applyRemoteConfigBody(std::nullopt));
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error, "VESSAMSG AdvertManager get remote config error"));
    // This is a JSON object but has no placeList, so it is refused after reading and must not be
    // stored.
    EXPECT_FALSE(m->applyRemoteConfigBody(std::string(R"({"vendorList":[]})")));
    EXPECT_EQ(Vessa::VESSAUtil::getPreferenceString(key), "");
    EXPECT_EQ(m->getPlacement(std::string("levelend_it")), first);

    const std::string body = configWith("[" + std::string(kInterstitial) + "]");
    // The body equals the text the manager was started with and is still taken as new. Sameness is
    // judged against the stored text, and so far nothing has been stored.
    EXPECT_TRUE(m->applyRemoteConfigBody(body));
    EXPECT_EQ(Vessa::VESSAUtil::getPreferenceString(key), body);
    // Accepting the body built a new table, so the same name now leads to another placement
    // object.
    EXPECT_NE(m->getPlacement(std::string("levelend_it")), first);

    // The calls above wrote libInitByJConfig lines, which would break the check that none appears
    // for an unchanged body.
    log_.clear();
    // False here means "nothing to do", not a fault. The body matches the stored text, so it is
    // dropped before any parsing and no vendor is started again.
    EXPECT_FALSE(m->applyRemoteConfigBody(body));
    EXPECT_TRUE(log_.contains("VESSAMSG AdvertManager get remote config same with local"));
    EXPECT_FALSE(log_.contains("libInitByJConfig"));
    EXPECT_FALSE(log_.contains("key-abcdef"));
}

TEST_F(AdvertManagerTest, AReplacedTableHearsOnlyTheShowItHadStarted) {
    // The same units before and after, one TopOn and one Unity placement.
    const std::string places = R"([{"name":"it","type":"Interstitial","launchTime":0,"show":true,"adList":[
        {"source":"TopOn","adid":"t-it","loadSecond":0,"showTimes":0}]},
        {"name":"rv","type":"RewardVideo","launchTime":0,"show":true,"adList":[
        {"source":"Unity","adid":"u_rv","loadSecond":0,"showTimes":0}]}])";
    auto* m = managerWith(configWith(places));
    // "before" listens on the first table and "after" on the second, so each event can be traced
    // to the table that delivered it.
    RecordingListener before, after;
    // Asking whether it is loaded is how the Unity client learns a unit, as the game asks.
    for (const char* name : {"it", "rv"}) {
        ASSERT_TRUE(m->getPlacement(std::string(name))->load({}, before.ref()));
        (void)m->getPlacement(std::string(name))->isLoaded();
    }
    settle();
    ASSERT_EQ(before.names(), (std::vector<std::string>{"loaded", "loaded"}));
    // A show starts on the first table; the second configuration arrives while it plays.
    ASSERT_TRUE(m->getPlacement(std::string("it"))->show({}, before.ref()));
    settle();
    ASSERT_TRUE(m->libInitByJConfig(configWith(places)));
    ASSERT_TRUE(m->hasBackup());
    for (const char* name : {"it", "rv"}) {
        (void)m->getPlacement(std::string(name))->load({}, after.ref());
        (void)m->getPlacement(std::string(name))->isLoaded();
    }
    // Discards what the show has reported so far, so that everything "before" holds from here on
    // arrived after the tables were exchanged.
    before.log()->clear();
    settle();
    // The Unity client keeps its ready unit and says nothing new: TopOn's fill only.
    EXPECT_EQ(after.names(), (std::vector<std::string>{"loaded"})) << "the new TopOn unit's fill, once";
    EXPECT_TRUE(before.names().empty()) << "the old table hears none of the new table's fills";

    // Long enough for the running ad to end. The finish goes to the listener given with the show,
    // though its placement now sits in the backup table.
    sb::SandboxScreen::advance(30.0);  // the old table's ad runs out
    settle();
    EXPECT_EQ(before.names(), (std::vector<std::string>{"finished"})) << "the show the old table started ends there";
    EXPECT_EQ(after.names(), (std::vector<std::string>{"loaded"})) << "and only there";

    before.log()->clear();
    // Works although "after" has heard no fill for "rv": both tables name the unit "u_rv", and the
    // Unity client still holds the ad it filled for the first one.
    ASSERT_TRUE(m->getPlacement(std::string("rv"))->show({}, after.ref()));
    settle();
    sb::SandboxScreen::advance(30.0);
    settle();
    // The Unity client fills the unit again after its show: that fill too is the new table's.
    EXPECT_EQ(after.names(), (std::vector<std::string>{"loaded", "showed", "rewarded", "finished", "loaded"}));
    EXPECT_TRUE(before.names().empty());
}

TEST_F(AdvertManagerTest, PermissionsAndConventionalPlacements) {
    auto* m = managerWith(configWith(R"([{"name":"splash_position","type":"Splash","launchTime":0,"show":true,
        "adList":[{"source":"TopOn","adid":"s","loadSecond":0,"showTimes":0}]}])"));
    // The list starts with one permission already in it. The call adds to the caller's list
    // without repeating an entry, so each permission appears once at the end.
    std::vector<std::string> list{AdvertManager::PERMISSION_READ_PHONE_STATE};
    m->getNeededPermissionByAdSource(std::string("TT"), list);
    EXPECT_EQ(list, (std::vector<std::string>{AdvertManager::PERMISSION_READ_PHONE_STATE,
                                              AdvertManager::PERMISSION_WRITE_EXTERNAL_STORAGE}));
    // LoadAndShowSplash finds the placement named splash_position, but its TopOn unit was refused
    // as a splash and it has no controllers. The task does nothing until resumed, and one resume
    // is enough because there is no load to wait for.
    auto task = m->LoadAndShowSplash({}, {});
    task.resumeNow();
    ASSERT_TRUE(task.done());
    EXPECT_EQ(task.result(), false);
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error, "VESSAMSG AdvertPlacement adver load no controller "));
    // No banner placement is configured here, so the call returns false and logs an error.
    EXPECT_FALSE(m->CloseSetupBanner());
    EXPECT_TRUE(log_.contains(eng::LogChannel::Error, "VESSAMSG AdvertManager LoadBanner can not find placement"));
    EXPECT_TRUE(std::filesystem::is_directory(m->localPath()));
}

}  // namespace
}  // namespace adtest

namespace adtest {
namespace {

TEST_F(AdvertManagerTest, MinValidLaunchtimeIsTheLowestGateAndHoldsBackPermissions) {
    // Builds a placement with a launch time and no units. The launch time belongs to the
    // placement, so an empty adList does not keep it out of the minimum.
    const auto gated = [](const char* name, int launchTime) {
        return std::string(R"({"name":")") + name + R"(","type":"Interstitial","launchTime":)" +
               std::to_string(launchTime) + R"(,"show":true,"adList":[]})";
    };
    struct Case {
        std::string places;
        int min;
    };
    // With no placements the result is -1. Gates 3, 1 and 5 give 1, so the order does not matter,
    // and 4 with -2 gives -2, so a negative launch time counts like any other number.
    const Case cases[] = {{"[]", -1},
                          {"[" + gated("a", 3) + "]", 3},
                          {"[" + gated("a", 3) + "," + gated("b", 1) + "," + gated("c", 5) + "]", 1},
                          {"[" + gated("a", 4) + "," + gated("b", -2) + "]", -2}};
    for (const Case& k : cases) {
        resetAll();
        auto* m = managerWith(configWith(k.places));
        EXPECT_EQ(m->MinValidLaunchtime(), k.min) << k.places;
    }
    resetAll();
    auto* m = managerWith(configWith("[" + gated("a", 3) + "]"));
    // The gate is 3 and is inclusive: on run 2 the list stays empty, and on run 3 both permissions
    // for vivo are added.
    for (const auto& [runs, added] : {std::pair{2, false}, std::pair{3, true}}) {
        Vessa::VESSAUtil::AppRunCount(runs);
        std::vector<std::string> list;
        m->getNeededPermissionByAdSource(std::string("vivo"), list);
        EXPECT_EQ(list.size(), added ? 2u : 0u) << "run count " << runs;
    }
    // Comes from the pass with run count 2, the one that was held back.
    EXPECT_TRUE(log_.contains("getNeededPermissionByAdSource launchtime lower then min valid launch time"));
}

}  // namespace
}  // namespace adtest
