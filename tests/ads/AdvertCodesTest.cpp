// The code tables shared by the ad layer: placement type, play model, type display name.
#include <gtest/gtest.h>

#include "ads/AdvertManager.h"
#include "ads/AdvertPlacement.h"

namespace {

using Vessa::OptString;
using Vessa::advertisement::AdvertManager;
using Vessa::advertisement::AdvertPlacement;

// The text is optional so that a row can tell an absent setting from an empty one.
struct TextCode {
    OptString text;
    int code;
};

TEST(AdvertCodes, PlacementTypeTable) {
    // Matching is exact and case-sensitive. Any other text here, even the digit "4", falls back to
    // 1, the code of "Splash", so a misspelt "banner" is handled as a splash placement and not
    // refused.
    const TextCode table[] = {
        {std::string("Splash"), 1},
        {std::string("Banner"), 2},
        {std::string("Interstitial"), 3},
        {std::string("RewardVideo"), 5},
        {std::string("FullVideo"), 6},
        {std::string("banner"), 1},
        {std::string("interstitial"), 1},
        {std::string(""), 1},
        {std::nullopt, 1},
        {std::string("4"), 1},
    };
    for (const auto& row : table)
        EXPECT_EQ(AdvertManager::getPlaceTypeByConfig(row.text), row.code) << row.text.value_or("<none>");
}

TEST(AdvertCodes, PlayModelTable) {
    // The fallback here is 0, and again a difference in case alone is enough to reach it: "Rotate"
    // matches, "rotate" does not.
    const TextCode table[] = {
        {std::string("Priority"), AdvertPlacement::SHOWTYPE_PRIORITY},
        {std::string("Rotate"), AdvertPlacement::SHOWTYPE_ROTATE},
        {std::string("Random"), AdvertPlacement::SHOWTYPE_RANDOM},
        {std::string("rotate"), 0},
        {std::string("Sequence"), 0},
        {std::nullopt, 0},
    };
    for (const auto& row : table)
        EXPECT_EQ(AdvertManager::getPlayModelByConfig(row.text), row.code) << row.text.value_or("<none>");
}

TEST(AdvertCodes, TypeDisplayNames) {
    // The codes have a gap at 4, between Interstitial and RewardVideo, which gives the same
    // fallback name as 0, 7 and -1 outside the range.
    const std::pair<int, const char*> table[] = {{1, "Splash"},     {2, "Banner"},      {3, "Interstitial"},
                                                 {4, "UnknowType"}, {5, "RewardVideo"}, {6, "FullVideo"},
                                                 {0, "UnknowType"}, {7, "UnknowType"},  {-1, "UnknowType"}};
    for (const auto& [code, text] : table) EXPECT_EQ(AdvertManager::getAdTtypeString(code), text) << code;
}

}  // namespace
