// Level titles in the player's language: a title is shown in one language, so a language
// the string table has only part of keeps the English title whole, spaces and all.
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include "content/LevelTitles.h"
#include "support/FreshProcess.h"

namespace {

namespace fs = std::filesystem;

// Gives levelTitleText small string tables and checks that a title comes out wholly in the chosen
// language or exactly as written. Each case pairs a locale and a table with the title before and
// after. The test writes the table into a temporary assets folder, sets the language and only then
// resets the localization, so that the lookup starts from the new files.
struct TitleCase {
    const char* what;
    const char* locale;
    const char* strings;  ///< the game's string table
    const char* title;    ///< as the level file has it
    const char* shown;
};

// Each row runs key, English, Chinese, Japanese.
const char* kFull =
    "lt.slide|slide|横移|スライド\nlt.lift|lift|升降|リフト\nlt.bomb run|bomb run|炸弹快跑|爆弾ダッシュ\n"
    "lt.and|and|和|と\nlt.comma|,|、|、\nlt.first throw|First throw|第一斧|はじめの一投\n";
// Japanese is left empty for one idea, while Chinese is complete: the same title stays English in
// ja_JP and is translated in zh_CN.
const char* kNoJapaneseBombRun =
    "lt.slide|slide|横移|スライド\nlt.lift|lift|升降|リフト\nlt.bomb run|bomb run|炸弹快跑|\n"
    "lt.and|and|和|と\nlt.comma|,|、|、\n";
// The row for the joiner stops after Chinese, so here the Japanese column is absent, not empty.
const char* kNoJapaneseAnd =
    "lt.slide|slide|横移|スライド\nlt.lift|lift|升降|リフト\nlt.and|and|和\nlt.comma|,|、|、\n";

// A joined title is translated part by part: "Slide, lift and bomb run" gives スライド, 、, リフト, と and
// 爆弾ダッシュ, set together without the English spaces.
const TitleCase kCases[] = {
    {"whole title", "ja_JP", kFull, "First throw", "はじめの一投"},
    {"ideas joined", "ja_JP", kFull, "Slide, lift and bomb run", "スライド、リフトと爆弾ダッシュ"},
    {"an idea untranslated", "ja_JP", kNoJapaneseBombRun, "Slide and bomb run", "Slide and bomb run"},
    {"the joiner untranslated", "ja_JP", kNoJapaneseAnd, "Slide and lift", "Slide and lift"},
    {"Chinese as before", "zh_CN", kNoJapaneseBombRun, "Slide and bomb run", "横移和炸弹快跑"},
    {"English as written", "en_US", kFull, "Slide and lift", "Slide and lift"},
    {"a title the table lacks", "ja_JP", kFull, "Made by hand", "Made by hand"},
};

class LevelTitles : public ::testing::TestWithParam<TitleCase> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(process.start("timberline-titles")); }
    void TearDown() override { process.end(); }
    testsupport::FreshProcess process;
};

TEST_P(LevelTitles, ShowInOneLanguage) {
    const TitleCase& c = GetParam();
    const fs::path assets = fs::path(process.dataDir) / "assets";
    fs::create_directories(assets / "Resources" / "localizations");
    // The list of languages is the shipped one; only the string table is replaced.
    fs::copy_file(fs::path(TIMBERLINE_SOURCE_DIR) / "assets/Resources/localizations/languages.txt",
                  assets / "Resources/localizations/languages.txt");
    std::ofstream(assets / "Resources/localizations/string.txt") << c.strings;
    eng::Paths::setAssetsDir(assets.string());
    eng::Device::setLanguage(c.locale);
    Vessa::VESSALocalization::reset();
    EXPECT_EQ(content::levelTitleText(c.title), c.shown) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, LevelTitles, ::testing::ValuesIn(kCases));

}  // namespace
