// The table of languages: which system language chooses which, what --lang may name, and
// how a broken table is refused.
#include <fstream>
#include "ServiceFixture.h"
#include "engine/ui/FontLookup.h"
#include "service/VESSALanguages.h"
#include "service/VESSALocalization.h"

using namespace Vessa;
using svctest::ServiceTest;

namespace {

class VESSALanguagesTest : public ServiceTest {};

// The language part alone does not decide: zh and zh_TW give Chinese, but zh_MO gets English. An
// encoding after the dot, a part after the at sign or a hyphen for the underscore changes nothing,
// so ja_JP.UTF-8, ja_JP@euro and ja-JP all reach ja.
TEST_F(VESSALanguagesTest, SystemLanguagesChooseTheirRowTheRestGetEnglish) {
    struct Case {
        const char* locale;
        const char* code;
    } cases[] = {{"zh_CN.UTF-8", "zh"}, {"zh_TW", "zh"},      {"zh_HK.UTF-8", "zh"}, {"zh", "zh"},
                 {"zh-Hant", "zh"},     {"zh_MO", "en"},      {"en_US.UTF-8", "en"}, {"", "en"},
                 {"C", "en"},           {"zu_ZA", "en"},      {"ja_JP.UTF-8", "ja"}, {"ja", "ja"},
                 {"ja-JP", "ja"},       {"ja_JP@euro", "ja"}, {"jv_ID", "en"}};
    for (const Case& c : cases) EXPECT_EQ(VESSALanguages::forLocale(c.locale).code, c.code) << c.locale;
    ASSERT_NE(VESSALanguages::byCode("ja"), nullptr);
    // Columns count from 1 after the string's id: in hi|Hello|你好|こんにちは the Japanese text is field
    // 3.
    EXPECT_EQ(VESSALanguages::byCode("ja")->column, 3);
    EXPECT_EQ(VESSALanguages::byCode("ja")->locales.front(), "ja_JP");
    // An unknown code gives null here, while forLocale falls back to the English row, so callers
    // of byCode have to check.
    EXPECT_EQ(VESSALanguages::byCode("fr"), nullptr);
    EXPECT_EQ(VESSALanguages::codeList(), "en, zh or ja");
    EXPECT_EQ(VESSALanguages::all().front().code, "en");
}

TEST_F(VESSALanguagesTest, TheChosenLanguageAsksForItsFace) {
    for (const char* locale : {"ja_JP", "zh_CN", "en_US"}) {
        // Without the reset, a later turn could still see the language chosen in the turn before.
        // The getString call is made only for its side effect, the choice of language and face.
        VESSALocalization::reset();
        eng::Device::setLanguage(locale);
        (void)VESSALocalization::getString("appname");
        const Language& l = VESSALanguages::forLocale(locale);
        EXPECT_EQ(eng::requestedTextFace(), (eng::TextFaceRequest{l.face, l.webFace})) << locale;
        EXPECT_EQ(VESSALocalization::currentLanguageIndex(), l.column) << locale;
    }
    // English and Chinese keep the face they had; Japanese has its own.
    EXPECT_EQ(VESSALanguages::byCode("en")->face, "WenQuanYi Micro Hei:lang=zh-cn");
    EXPECT_EQ(VESSALanguages::byCode("zh")->face, VESSALanguages::byCode("en")->face);
    EXPECT_EQ(VESSALanguages::byCode("ja")->face, "Noto Sans CJK JP:lang=ja");
}

TEST_F(VESSALanguagesTest, JapaneseReadsItsColumnAndFallsBackToEnglish) {
    eng::Device::setLanguage("ja_JP.UTF-8");
    VESSALocalization::init();
    // The row two has no third column and the third column of empty holds only blanks. Both fall
    // back to column 1, trimmed, so " Empty " comes out as "Empty", and each case logs its own
    // message.
    VESSALocalization::parseStringData(std::string("hi|Hello|你好|こんにちは\ntwo|Two|二\nempty| Empty |空|  \n"));
    EXPECT_EQ(VESSALocalization::getString("hi"), "こんにちは");
    EXPECT_EQ(VESSALocalization::getString("two"), "Two");
    EXPECT_EQ(VESSALocalization::getString("empty"), "Empty");
    EXPECT_TRUE(log.contains("can not find this language two"));
    EXPECT_TRUE(log.contains("this language is empty empty"));
    EXPECT_TRUE(VESSALocalization::hasText("hi"));
    // hasText asks about the current language only: it is false for two although getString
    // returned the English text.
    EXPECT_FALSE(VESSALocalization::hasText("two"));
    EXPECT_FALSE(VESSALocalization::hasText("nope"));
    // Every shipped string has its Japanese text.
    VESSALocalization::reset();
    (void)VESSALocalization::getString("appname");
    // Checked with hasText because getString would hide a missing translation behind the English
    // one.
    for (const auto& [id, fields] : *VESSALocalization::stringData()) EXPECT_TRUE(VESSALocalization::hasText(id)) << id;
}

TEST_F(VESSALanguagesTest, JapaneseIsDrawnWithAJapaneseFace) {
    const Language& ja = *VESSALanguages::byCode("ja");
    // findTextFace takes no argument and works on the face requested last, so each request has to
    // come before its lookup. The second request replaces the first.
    eng::requestTextFace({ja.face, ja.webFace});
    auto face = eng::findTextFace();
    ASSERT_TRUE(face.has_value());
    EXPECT_NE(face->file.find("NotoSansCJK"), std::string::npos) << face->file;
    const Language& en = *VESSALanguages::byCode("en");
    eng::requestTextFace({en.face, en.webFace});
    face = eng::findTextFace();
    ASSERT_TRUE(face.has_value());
    EXPECT_NE(face->file.find("wqy-microhei"), std::string::npos) << face->file;
}

TEST_F(VESSALanguagesTest, BrokenLinesAreNamed) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"en|English|1|sans|text.ttf", "line 1: needs 6 fields"},
        {"# head\nen|English|one|sans|text.ttf|en_US", "line 2: column \"one\" is not a field number from 1"},
        {"en|English|1|sans|text.ttf|", "line 1: code, face, web face and locales must not be empty"},
        {"en|English|1|sans|text.ttf|en_US\nen|Again|2|sans|text.ttf|en_GB", "line 2: the code en comes twice"},
        {"# nothing\n", "line 2: lists no language"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        (void)VESSALanguages::parse(c.text, errors);
        ASSERT_FALSE(errors.empty()) << c.text;
        EXPECT_EQ(errors.front().rfind(c.error, 0), 0u) << errors.front();
    }
    std::vector<std::string> errors;
    // Blanks around fields and the carriage return before the line feed are dropped, and locales
    // are split at any run of blanks, so two spaces give no empty entry.
    auto list = VESSALanguages::parse(" ja | 日本語 | 3 | Noto Sans CJK JP | text-ja.ttf | ja_JP  ja \r\n", errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "日本語");
    EXPECT_EQ(list[0].locales, (std::vector<std::string>{"ja_JP", "ja"}));
}

TEST_F(VESSALanguagesTest, WithoutATableEnglishAndChineseAsTheStringTableServesThem) {
    useOwnAssets();  // no resources at all
    // With no table the fallback knows columns 1 and 2 only, so a Japanese system reads the
    // English column.
    EXPECT_EQ(VESSALanguages::forLocale("zh_TW").column, 2);
    EXPECT_EQ(VESSALanguages::forLocale("ja_JP").column, 1);
    EXPECT_EQ(VESSALanguages::codeList(), "en or zh");
    EXPECT_TRUE(log.contains("no table of languages"));
}

}  // namespace
