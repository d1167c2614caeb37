// The registry of ad network families: every family is found by its key, makes adapters of
// its own key for the ad types it serves, starts, takes the player's consent and resets.
#include <string>

#include "AdsFixture.h"
#include "ads/AdvertNetworkFamily.h"
#include "ads/AdvertReport.h"
#include "service/VESSAConsent.h"

namespace adtest {
namespace {

class AdvertNetworkFamilyTest : public AdsTest {};

TEST_F(AdvertNetworkFamilyTest, EveryFamilyIsFoundByItsKeyAndMakesAdaptersOfItsKey) {
    ASSERT_FALSE(ad::advertNetworkFamilies().empty());
    EXPECT_EQ(ad::findAdvertNetworkFamily("NoSuchNetwork"), nullptr);
    // Pairs the type a placement asks for with the type the adapter reports, since the two can
    // differ.
    struct TypeCase {
        int type;
        int madeType;  ///< the adapter's type; 0: the family serves none
    };
    // A full-screen video is served by an interstitial adapter, so its expected type is
    // INTERSTITIAL. No family may offer a splash.
    const TypeCase types[] = {{ad::AdvertManager::ADTYPE_SPLASH, 0},
                              {ad::AdvertManager::ADTYPE_BANNER, ad::AdvertManager::ADTYPE_BANNER},
                              {ad::AdvertManager::ADTYPE_INTERSTITIAL, ad::AdvertManager::ADTYPE_INTERSTITIAL},
                              {ad::AdvertManager::ADTYPE_FULLVIDEO, ad::AdvertManager::ADTYPE_INTERSTITIAL},
                              {ad::AdvertManager::ADTYPE_REWARDVIDEO, ad::AdvertManager::ADTYPE_REWARDVIDEO}};
    for (const ad::AdvertNetworkFamily* family : ad::advertNetworkFamilies()) {
        SCOPED_TRACE(family->source);
        // Compares addresses, not contents. If two families shared a key, the lookup could return
        // only one of them and the other would fail here.
        EXPECT_EQ(ad::findAdvertNetworkFamily(family->source), family);
        // The other tests of this suite call start through the table without checking it, so a new
        // family has to fill in all three.
        ASSERT_NE(family->start, nullptr);
        ASSERT_NE(family->started, nullptr);
        ASSERT_NE(family->reset, nullptr);
        // The smallest entry that parses: source, adid and the two whole numbers. The result is
        // dereferenced unchecked, so a newly required member has to be added here too.
        const auto entry = *ad::AdvertEntry::parse(std::string(R"({"source":")") + family->source +
                                                   R"(","adid":"u-1","loadSecond":0,"showTimes":0})");
        for (const TypeCase& t : types) {
            // A null factory is how a family says it does not serve a type, so callers must test
            // it before making a unit.
            const ad::AdvertControllerFactory make = ad::advertControllerFactory(*family, t.type);
            if (t.madeType == 0) {
                EXPECT_EQ(make, nullptr) << t.type;
                continue;
            }
            if (!make) continue;  // a family may leave a type out
            const auto unit = make(entry, std::string("Timberline"), std::nullopt, false);
            EXPECT_EQ(unit->source(), family->source);
            EXPECT_EQ(unit->type(), t.madeType);
            EXPECT_EQ(unit->ID(), "u-1");
        }
    }
}

TEST_F(AdvertNetworkFamilyTest, StartedFamiliesAreReportedStartedUntilTheSandboxResets) {
    for (const ad::AdvertNetworkFamily* family : ad::advertNetworkFamilies()) {
        SCOPED_TRACE(family->source);
        // Checked before the family's own start, which also shows that starting the families
        // earlier in the loop did not mark this one.
        EXPECT_FALSE(ad::advertNetworkStarted(family->source));
        // One text is used for every family. It carries a bar because TopOn cannot start without
        // one.
        ASSERT_TRUE(family->start(std::string("app-1|key-1"), false, sb::AdConsent::Unset));
        EXPECT_TRUE(ad::advertNetworkStarted(family->source));
    }
    // A single call has to clear every family, so the check runs in a second loop after all have
    // been started.
    sb::Sandbox::reset();
    for (const ad::AdvertNetworkFamily* family : ad::advertNetworkFamilies())
        EXPECT_FALSE(ad::advertNetworkStarted(family->source)) << family->source;
}

TEST_F(AdvertNetworkFamilyTest, TheConsentReachesEverySandboxedFamily) {
    // No family is started in this test, so the consent has to arrive without a running client.
    Vessa::VESSAConsent::setPersonalised(false);
    for (const ad::AdvertNetworkFamily* family : ad::advertNetworkFamilies()) {
        if (family->sandboxed) {
            EXPECT_EQ(sb::Sandbox::consent(family->source), sb::AdConsent::NonPersonalised) << family->source;
        }
    }
    // The opposite choice must replace the first one in each family, which a value taken only once
    // would fail.
    Vessa::VESSAConsent::setPersonalised(true);
    for (const ad::AdvertNetworkFamily* family : ad::advertNetworkFamilies()) {
        if (family->sandboxed) {
            EXPECT_EQ(sb::Sandbox::consent(family->source), sb::AdConsent::Personalised) << family->source;
        }
    }
}

}  // namespace
}  // namespace adtest
