/*
 * Checks how VESSALocalization turns lines of the form id|English|Chinese into a table, picks a
 * text by the device language and falls back when that text is absent. Some tests pass lines
 * straight to the parser through build, others write resource files or use the shipped ones and
 * let the first lookup build the table. The table and the chosen language are static state, so a
 * test that changes the language resets them and sets the device language before building again.
 */
#include <fstream>
#include "ServiceFixture.h"
#include "engine/ui/Widgets.h"
#include "service/VESSALocalization.h"

using namespace Vessa;
using svctest::ServiceTest;

namespace {

class VESSALocalizationTest : public ServiceTest {
protected:
    /// An empty table (no resources shipped) in `lang`, then the given resource texts.
    void build(const std::string& lang, std::initializer_list<std::string> texts) {
        useOwnAssets();
        // Set before init, so that the table is built for this language.
        eng::Device::setLanguage(lang);
        VESSALocalization::init();
        for (const auto& t : texts) VESSALocalization::parseStringData(t);
        // init reports the two absent resource files as errors; clearing them lets a test count
        // exactly the lines its own lookups write.
        log.clear();
    }
    void writeResource(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a lookup reads it.
        std::ofstream(eng::Paths::resourcesPath() + "/localizations/" + name + ".txt", std::ios::binary) << text;
    }
};

TEST_F(VESSALocalizationTest, ChineseVariantsSelectTheSecondText) {
    struct Case {
        const char* lang;
        const char* expected;
    };
    // The zh tags select the second text with or without a region or an encoding suffix.
    // Everything else here, including an empty language and ja_JP, gets English.
    const Case cases[] = {{"en_US", "Hello"}, {"fr_FR.UTF-8", "Hello"}, {"", "Hello"},
                          {"zh", "你好"},     {"zh_CN", "你好"},        {"zh_TW", "你好"},
                          {"zh_HK", "你好"},  {"zh_CN.UTF-8", "你好"},  {"ja_JP", "Hello"}};
    for (const Case& c : cases) {
        VESSALocalization::reset();
        build(c.lang, {"hi|Hello|你好"});
        EXPECT_EQ(VESSALocalization::getString("hi"), c.expected) << c.lang;
    }
}

TEST_F(VESSALocalizationTest, NotBuiltBeforeTheFirstLookup) {
    EXPECT_FALSE(VESSALocalization::stringData().has_value());
    // The index counts the fields of a line from the id at 0: 1 is English and also the value
    // before anything is built, 2 is Chinese.
    EXPECT_EQ(VESSALocalization::currentLanguageIndex(), 1);
    // The lookup that follows builds the table, so this is still early enough to take effect.
    eng::Device::setLanguage("zh_CN");
    (void)VESSALocalization::getString("appname");
    EXPECT_TRUE(VESSALocalization::stringData().has_value());
    EXPECT_EQ(VESSALocalization::currentLanguageIndex(), 2);
}

TEST_F(VESSALocalizationTest, BlanksAroundIdsAndTextsDoNotReachTheScreen) {
    // The Chinese text ends in a full-width space as well as a plain one; trimming only ASCII
    // blanks would leave it on the screen.
    build("zh_CN", {"  hi \t|  Hello  |\t 你好　 "});
    EXPECT_EQ(VESSALocalization::getString("hi"), "你好");
    VESSALocalization::reset();
    build("en_US", {"  hi \t|  Hello  |  你好  "});
    EXPECT_EQ(VESSALocalization::getString("hi"), "Hello");
}

TEST_F(VESSALocalizationTest, CommentsAndTabBeforeHash) {
    // A # at the start of a line or after spaces makes a comment. After a tab it does not: that
    // line is an entry, and trimming the tab away leaves the id "#tab". With the blank lines
    // skipped, two entries remain.
    build("en_US", {"# heading|x|y\n   # indented|x|y\n\n   \n\t#tab|Tab|制表\nreal|Real|真"});
    const auto& table = *VESSALocalization::stringData();
    EXPECT_EQ(table.size(), 2u);
    EXPECT_TRUE(table.contains("#tab"));
    EXPECT_EQ(VESSALocalization::getString("#tab"), "Tab");
    EXPECT_EQ(VESSALocalization::getString("real"), "Real");
}

TEST_F(VESSALocalizationTest, EmptyFieldsKeepPositions) {
    // Empty fields are kept when splitting, so the Chinese text of p stays at index 2 although its
    // English is empty. The other lines lack a Chinese text in three ways: e has an empty field,
    // two has no such field, and only has nothing but the id.
    build("zh_CN", {"p||中文\ne|English||\ntwo|Two\nonly"});
    EXPECT_EQ(VESSALocalization::getString("p"), "中文");
    EXPECT_EQ(VESSALocalization::getString("e"), "English");
    // An empty field and an absent one show the same fallback but are logged with different words.
    EXPECT_TRUE(log.contains(eng::LogChannel::Info, "VESSAMSG VESSALocalization adver this language is empty e"));
    EXPECT_EQ(VESSALocalization::getString("two"), "Two");
    EXPECT_TRUE(log.contains(eng::LogChannel::Info, "VESSAMSG VESSALocalization adver can not find this language two"));
    EXPECT_EQ(VESSALocalization::getString("only"), "only");
    EXPECT_TRUE(log.contains(eng::LogChannel::Info, "can not find this language only"));
}

TEST_F(VESSALocalizationTest, EmptyEnglishFallsBackToTheId) {
    build("en_US", {"p||中文\nonly"});
    // The fallback goes from the selected language to English and then to the id. An English user
    // sees "p", not the Chinese text.
    EXPECT_EQ(VESSALocalization::getString("p"), "p");
    EXPECT_TRUE(log.contains("this language is empty p"));
    EXPECT_EQ(VESSALocalization::getString("only"), "only");
}

TEST_F(VESSALocalizationTest, UnknownIdIsShownAsItselfWithAnErrorLine) {
    build("en_US", {"hi|Hello|你好"});
    EXPECT_EQ(VESSALocalization::getString("nope"), "nope");
    // An unknown id is an error, while the gaps in a known line are logged as information.
    EXPECT_TRUE(log.contains(eng::LogChannel::Error, "VESSAMSG VESSALocalization adver can not find this id nope"));
}

TEST_F(VESSALocalizationTest, EachFallbackIsReportedOncePerIdNotAtEveryLookup) {
    // The line for ok is complete, so looking it up must not log anything.
    build("zh_CN", {"e|English||\ntwo|Two\nonly\nok|OK|好"});
    struct Case {
        const char* id;
        const char* shown;
        const char* line;
    } cases[] = {
        {"nope", "nope", "can not find this id nope"},       {"other", "other", "can not find this id other"},
        {"e", "English", "this language is empty e"},        {"two", "Two", "can not find this language two"},
        {"only", "only", "can not find this language only"},
    };
    // Labels look their ids up every frame: 200 frames of lookups.
    for (int frame = 0; frame < 200; ++frame)
        for (const Case& c : cases) EXPECT_EQ(VESSALocalization::getString(c.id), c.shown);
    EXPECT_EQ(VESSALocalization::getString("ok"), "好");
    // The loop makes 200 lookups of each id, 1000 in all, and each id may leave just one line.
    for (const Case& c : cases) EXPECT_EQ(log.count(c.line), 1) << c.line;
    EXPECT_EQ(log.lines().size(), std::size(cases)) << "nothing else is written";
}

TEST_F(VESSALocalizationTest, BackslashNBreaksOnlyTheSelectedLanguage) {
    const std::string text = "nl|One\\nTwo|一\\n二\nfb|A\\nB|";
    build("en_US", {text});
    EXPECT_EQ(VESSALocalization::getString("nl"), "One\nTwo");
    VESSALocalization::reset();
    build("zh_CN", {text});
    EXPECT_EQ(VESSALocalization::getString("nl"), "一\n二");
    // This text is the English fallback in a Chinese run. Only the selected language's field has
    // its backslash and n turned into a line break, so here the two characters stay.
    EXPECT_EQ(VESSALocalization::getString("fb"), "A\\nB");
}

TEST_F(VESSALocalizationTest, CrLfLinesReadLikeLfLines) {
    build("zh_CN", {"a|Alpha|阿尔法\r\nb|Beta|贝塔\r\n"});
    EXPECT_EQ(VESSALocalization::getString("a"), "阿尔法");
    EXPECT_EQ(VESSALocalization::getString("b"), "贝塔");
    // Looks at the stored field itself: a carriage return left at the end of a line would sit in
    // its last field.
    EXPECT_EQ(VESSALocalization::stringData()->at("b").back(), "贝塔");
}

TEST_F(VESSALocalizationTest, LaterLineAndTheGameResourceWin) {
    useOwnAssets();
    // Later entries replace earlier ones, within a file and between files. The service resource is
    // read before the game's, so y takes its second line and x the game's text.
    writeResource("vessastring", "# service\nx|Service|服务\ny|First|一\ny|Second|二\n");
    writeResource("string", "# game\r\nx|Game|游戏\r\n");
    EXPECT_EQ(VESSALocalization::getString("x"), "Game");
    EXPECT_EQ(VESSALocalization::getString("y"), "Second");
}

TEST_F(VESSALocalizationTest, MissingResourcesLeaveAnEmptyTable) {
    useOwnAssets();
    EXPECT_EQ(VESSALocalization::getString("appname"), "appname");
    EXPECT_TRUE(log.contains(eng::LogChannel::Error, "confirm Resources/localizations/vessastring.* is exist."));
    EXPECT_TRUE(log.contains(eng::LogChannel::Error, "confirm Resources/localizations/string.* is exist."));
    EXPECT_TRUE(log.contains(eng::LogChannel::Error, "can not find this id appname"));
}

// Does not call useOwnAssets, so it reads the real resource files of the repository.
TEST_F(VESSALocalizationTest, ShippedResourcesDefineEveryLookedUpIdInBothLanguages) {
    const char* ids[] = {"appname", "bestscore",    "level",     "selectlevel", "About",   "continue",
                         "restart", "sharesubject", "sharebody", "Privacy",     "Feedback"};
    std::map<std::string, std::string> english;
    // English has to come first: that pass fills the map which the Chinese pass compares against.
    for (const char* lang : {"en_US", "zh_CN"}) {
        VESSALocalization::reset();
        eng::Device::setLanguage(lang);
        log.clear();
        for (const char* id : ids) {
            std::string text = VESSALocalization::getString(id);
            const auto& table = *VESSALocalization::stringData();
            // Stops the test here, because at() below would throw for an id that is not in the
            // table.
            ASSERT_TRUE(table.contains(id)) << id;
            EXPECT_GE(table.at(id).size(), 3u) << id << " needs an English and a Chinese text";
            if (std::string(lang) == "en_US") {
                english[id] = text;
            } else {
                // Equal texts would mean that the lookup fell back to English or that the line was
                // never translated.
                EXPECT_NE(text, english[id]) << id;
                // In UTF-8 each byte of a non-ASCII character is 0x80 or above. The cast is needed
                // because char may be signed, which would make those bytes negative.
                EXPECT_TRUE(
                    std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
                    << id << " has no Chinese text";
            }
        }
        // A fallback or an unreadable resource would have written a line, so an empty log shows
        // that neither happened.
        EXPECT_TRUE(log.lines().empty()) << lang << ": " << (log.lines().empty() ? "" : log.lines()[0].text);
    }
    EXPECT_EQ(english["appname"], "Timberline");
}

TEST_F(VESSALocalizationTest, SetStringAppliesTheTableToLabelsInOrder) {
    build("en_US", {"title|Title|标题\nplay|Play|开始"});
    eng::TextWidget a, b, c;
    // The pair without a label is skipped and the ones after it are still applied; an unknown id
    // appears as itself.
    VESSAUtil::setString({{&a, "title"}, {&b, "play"}, {nullptr, "title"}, {&c, "missing"}});
    EXPECT_EQ(a.text, "Title");
    EXPECT_EQ(b.text, "Play");
    EXPECT_EQ(c.text, "missing");
    a.text = "kept";
    VESSAUtil::setString(nullptr);
    EXPECT_EQ(a.text, "kept");
}

}  // namespace
